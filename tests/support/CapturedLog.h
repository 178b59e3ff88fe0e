#pragma once
#include <boost/log/sinks/sync_frontend.hpp>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Logger.h"

// Collects the records written to the process log while it exists, in memory, so that a test can look for the
// lines an operation wrote without configuring the log files. Records below the level of the last log
// configuration of the process are not written at all (ctest runs each test in a process of its own).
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

// Skips the running test when an earlier log configuration of this process filters out records of that severity.
#define SKIP_UNLESS_LOGGED(level)                                                                              \
    if (!::Logger::IsEnabled(level))                                                                           \
    GTEST_SKIP() << "records of this severity are filtered by an earlier log configuration; run the test alone"
