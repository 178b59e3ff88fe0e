#include "support/PeerProcess.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

PeerProcess::PeerProcess(std::vector<std::string> arguments, int limitSeconds) {
    char path[] = "/tmp/zendrix-peer-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("Cannot create the output file of a peer process");
    }
    m_outputPath = path;
    arguments.insert(arguments.begin(), {"timeout", std::to_string(limitSeconds)});
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fd);
    if (m_pid < 0) {
        throw std::runtime_error("Cannot start the peer process " + arguments[2]);
    }
}

PeerProcess::~PeerProcess() {
    Stop();
    unlink(m_outputPath.c_str());
}

int PeerProcess::Wait() {
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
    }
    return m_status;
}

void PeerProcess::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        Wait();
    }
}

std::string PeerProcess::Output() const {
    std::ifstream file(m_outputPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool OnlyLoopbackIsUp() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return false;
    }
    bool onlyLoopback = true;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_UP) != 0 && std::string(entry->ifa_name) != "lo") {
            onlyLoopback = false;
        }
    }
    freeifaddrs(interfaces);
    return onlyLoopback;
}

} // namespace testing_support
