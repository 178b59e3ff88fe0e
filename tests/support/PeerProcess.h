#pragma once
// A peer program run for a live test: started through `timeout` so that it ends by itself, stopped by its pid, its
// standard output and error kept in a file for the test to read.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class PeerProcess {
public:
    // Runs `timeout <limitSeconds> <arguments...>`.
    PeerProcess(std::vector<std::string> arguments, int limitSeconds);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Waits for the peer to end by itself; returns its exit status (124 when the time limit ended it).
    int Wait();
    // Sends SIGTERM to the peer and reaps it; nothing when it has ended.
    void Stop();
    std::string Output() const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_outputPath;
};

// True when the only network interface up is the loopback one: the only place where DDS participants may run.
bool OnlyLoopbackIsUp();

inline constexpr const char* LOOPBACK_ONLY_SKIP_MESSAGE =
    "Live DDS tests run only in a private network namespace with nothing but lo up: "
    "unshare -n sh -c 'ip link set lo up && cd build && ctest -L live --output-on-failure'";

} // namespace testing_support
