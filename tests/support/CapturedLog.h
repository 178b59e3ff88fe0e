#pragma once
#include <boost/log/sinks/sync_frontend.hpp>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Collects the records written to the process log while it exists, in memory, so that a test can look for the
// lines an operation wrote without configuring the log files.
class CapturedLog {
public:
    struct Record {
        std::string severity; // boost.log's name: "trace" ... "fatal"
        std::string message;
    };

    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<Record> Records() const;
    // How many records of that severity have exactly that message.
    size_t Count(const std::string& severity, const std::string& message) const;

    class Backend;

private:
    boost::shared_ptr<Backend> m_backend;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<Backend>> m_sink;
};
