#pragma once
// Layer log (Logger, ExternalLogger, LogAndThrow in engine/core; zendrix_log): the process-wide log and the
// host's external logger. Uses only the platform layer (whose log it routes) and the public headers; every other
// layer may use it.
// Naming: class data members `m_x`.
//
// The process-wide log. Every part of the engine writes through the macros below, which test the active level
// before anything of the message is evaluated, so that records below it cost one atomic load:
//   ZLOG_DEBUG << "Loaded " << count << " types";
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/trivial.hpp>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "LoggerConfiguration.h"

class Logger {
public:
    Logger() = delete;

    // Applies a logger configuration: the rotating file sink (replacing the one of an earlier call), the severity
    // filter, the record attributes and the platform layer's log. Throws std::runtime_error when the log directory
    // does not exist, or when it is named and no file can be created in it; a working directory (where the file
    // being written lies) in which no file can be created is reported on standard error.
    static void Init(const Zendrix::LoggerConfiguration& config);

    // Sets the platform layer's log from the held configuration: written into files named from logDir joined with
    // "DDSInternalLog" at verbosity trace, silent otherwise.
    static void InitConnextLogger(std::filesystem::path logDir);

    // Writes out what the sinks buffer; the sink stays in place.
    static void Shutdown();

    static std::string LoggerVerbosity();
    static std::string RTPSProtocolVersion();
    static std::string ConnextVersion();

    // True when a record of this severity passes the filter.
    static bool IsEnabled(Zendrix::LogSeverityLevel level) {
        return static_cast<int>(level) >= s_minimumLevel.load(std::memory_order_relaxed);
    }

    // Writes one record; a level outside trace..fatal is written as the nearest of them.
    static void Log(Zendrix::LogSeverityLevel level, std::string_view text);

private:
    static Zendrix::LoggerConfiguration m_loggerConfig;
    // Lowest severity that passes; every record passes before the first Init.
    static std::atomic<int> s_minimumLevel;
};

#define ZLOG(level)                                                                                           \
    if (!::Logger::IsEnabled(level)) {                                                                        \
    } else                                                                                                    \
        BOOST_LOG_SEV(::boost::log::trivial::logger::get(), static_cast<::boost::log::trivial::severity_level>(level))

#define ZLOG_TRACE ZLOG(::Zendrix::trace)
#define ZLOG_DEBUG ZLOG(::Zendrix::debug)
#define ZLOG_INFO ZLOG(::Zendrix::info)
#define ZLOG_WARNING ZLOG(::Zendrix::warning)
#define ZLOG_ERROR ZLOG(::Zendrix::error)
#define ZLOG_FATAL ZLOG(::Zendrix::fatal)
