#include "core/Logger.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/utility/exception_handler.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>
#include <boost/log/utility/setup/formatter_parser.hpp>
#include <boost/smart_ptr/make_shared_object.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "core/LogLineText.h"
#include "core/RotatingLogFile.h"
#include "core/WritableFolder.h"
#include "platform/log/PlatformLogger.h"
#include "platform/log/PlatformVersion.h"

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace keywords = boost::log::keywords;
using Zendrix::LogSeverityLevel;

namespace {

using FileSink = sinks::synchronous_sink<RotatingLogFile>;

constexpr char kFileNamePattern[] = "Zendrix.OrvantaLog_%N.log";
constexpr char kLinePrefixFormat[] = "[%TimeStamp%] [%ThreadID%] [%Severity%] [%LineID%] ";

// The sink of the latest Init. A later Init replaces it, so that no two sinks ever write the same file.
boost::shared_ptr<FileSink> s_fileSink;

// The message is escaped where it is written, so that every record, whatever outside text it quotes, stays one
// line; only records that pass a sink's filter pay for it. A message that quotes a long outside text (a sample's
// value, a captured name) is cut, saying how much was left out: the caller still gets the whole text in its error.
void WriteEscapedMessage(const logging::record_view& record, logging::formatting_ostream& line) {
    if (const auto message = record[logging::expressions::smessage]) {
        const std::string_view text = LogLineText::Kept(*message);
        if (LogLineText::NeedsEscaping(text)) {
            line << LogLineText::Escape(text);
        } else {
            line << text;
        }
        if (text.size() < message->size()) {
            line << " [cut: " << message->size() - text.size() << " more bytes not logged]";
        }
    }
}

boost::shared_ptr<FileSink> MakeFileSink(const Zendrix::LoggerConfiguration& config,
                                         const std::filesystem::path& logDir) {
    auto file = boost::make_shared<sinks::text_file_backend>(keywords::file_name = kFileNamePattern,
                                                             keywords::auto_flush = true);
    file->set_file_collector(
        sinks::file::make_collector(keywords::target = logDir.string(), keywords::max_files = config.maxFiles));
    // Files already in the log directory (of earlier runs, or of the sink just replaced) count towards maxFiles,
    // and numbering continues after the highest one found.
    file->scan_for_files(sinks::file::scan_matching);
    auto sink = boost::make_shared<FileSink>(file, config.maxFileSize);
    sink->set_formatter([prefix = logging::parse_formatter(kLinePrefixFormat)](const logging::record_view& record,
                                                                               logging::formatting_ostream& line) {
        prefix(record, line);
        WriteEscapedMessage(record, line);
    });
    return sink;
}

using StreamSink = sinks::synchronous_sink<sinks::text_ostream_backend>;

// Set as a global attribute of the log once it is configured. The log core is shared by every copy of this file in
// the process (a test extension links the engine's layers beside the library), so the mark reaches the startup
// sinks of all of them.
constexpr char kConfiguredMark[] = "ZendrixLogConfigured";

// Until the log is configured, warnings and worse go to standard error: without any sink boost.log would print every
// record on standard output, which belongs to the host (it may be writing its data there).
boost::shared_ptr<StreamSink> MakeStartupSink() {
    auto backend = boost::make_shared<sinks::text_ostream_backend>();
    backend->add_stream(boost::shared_ptr<std::ostream>(&std::clog, [](std::ostream*) {}));
    backend->auto_flush(true);
    auto sink = boost::make_shared<StreamSink>(backend);
    sink->set_filter(logging::trivial::severity >= logging::trivial::warning &&
                     !logging::expressions::has_attr<bool>(kConfiguredMark));
    sink->set_formatter([](const logging::record_view& record, logging::formatting_ostream& line) {
        line << "Zendrix-Orvanta [" << record[logging::trivial::severity] << "] ";
        WriteEscapedMessage(record, line);
    });
    logging::core::get()->add_sink(sink);
    return sink;
}

const boost::shared_ptr<StreamSink> s_startupSink = MakeStartupSink();

void RetireFileSink() {
    if (!s_fileSink) {
        return;
    }
    logging::core::get()->remove_sink(s_fileSink);
    s_fileSink->flush();
    // Closes the file being written and hands it to the collector of its own log directory. When that file or
    // directory was removed meanwhile there is nothing left to collect, and the new sink must still be set up.
    try {
        s_fileSink->locked_backend()->rotate_file();
    } catch (const std::exception&) {
    }
    s_fileSink.reset();
}

// The file being written lies in the working directory until it is collected into the log directory; where it cannot
// be created, not one record reaches the log, and the host learns it here rather than from an empty folder.
void WarnWhenTheWorkingDirectoryIsNotWritable() {
    const std::filesystem::path workingDirectory = std::filesystem::current_path();
    const std::string problem = WritableFolder::Problem(workingDirectory);
    if (!problem.empty()) {
        std::cerr << "Zendrix-Orvanta [warning] The log file (" << kFileNamePattern
                  << ") cannot be written in the working directory " << workingDirectory.string() << " (" << problem
                  << "): nothing will be logged" << std::endl;
    }
}

} // namespace

Zendrix::LoggerConfiguration Logger::m_loggerConfig;
std::atomic<int> Logger::s_minimumLevel{0};

void Logger::Init(const Zendrix::LoggerConfiguration& config) {
    m_loggerConfig = config;
    const std::filesystem::path logDir =
        config.path.empty() ? std::filesystem::current_path() : std::filesystem::path(config.path);
    if (!std::filesystem::is_directory(logDir)) {
        throw std::runtime_error("Provided loggingDir doesn't exist: " + logDir.string());
    }
    // A log directory named by the host must be able to hold the collected files; the working directory, taken
    // when none is named, is only warned about, so that an engine can still run from a read-only one.
    if (!config.path.empty()) {
        if (const std::string problem = WritableFolder::Problem(logDir); !problem.empty()) {
            throw std::runtime_error("Provided loggingDir is not writable: " + logDir.string() + " (" + problem + ")");
        }
    }
    WarnWhenTheWorkingDirectoryIsNotWritable();

    // Absolute, so that a later change of the working directory moves no log file.
    const std::filesystem::path absoluteLogDir = std::filesystem::absolute(logDir);

    logging::register_simple_formatter_factory<logging::trivial::severity_level, char>("Severity");
    // The old sink goes first: its file is collected before the new sink looks at the log directory.
    RetireFileSink();
    auto sink = MakeFileSink(config, absoluteLogDir);
    auto core = logging::core::get();
    core->add_global_attribute(kConfiguredMark, logging::attributes::constant<bool>(true));
    // A log file that cannot be written (full disk, removed directory) must never turn a log call into a failure
    // of the operation that logs.
    core->set_exception_handler(logging::make_exception_suppressor());
    core->add_sink(sink);
    s_fileSink = sink;

    const int minimumLevel = static_cast<int>(config.verbosity);
    // Compared as numbers: a configured verbosity outside trace..fatal is no valid severity_level.
    core->set_filter([minimumLevel](const logging::attribute_value_set& attributes) {
        const auto severity = attributes[logging::trivial::severity];
        return severity && static_cast<int>(*severity) >= minimumLevel;
    });
    s_minimumLevel.store(minimumLevel, std::memory_order_relaxed);
    logging::add_common_attributes();

    InitConnextLogger(absoluteLogDir);
    ZLOG_DEBUG << "Logger initialized with verbosity level " << LoggerVerbosity();
}

void Logger::InitConnextLogger(std::filesystem::path logDir) {
    ZLOG_DEBUG << "InitConnextLogger";
    const std::string prefix = (logDir / "DDSInternalLog").string();
    const platform::PlatformLogVerbosity verbosity = m_loggerConfig.verbosity == Zendrix::trace
                                                         ? platform::PlatformLogVerbosity::STATUS_ALL
                                                         : platform::PlatformLogVerbosity::SILENT;
    platform::PlatformLogger& platformLog = platform::PlatformLogger::Instance();
    platformLog.SetVerbosity(verbosity);
    if (verbosity != platform::PlatformLogVerbosity::SILENT) {
        platformLog.SetPrintFormat(platform::PlatformLogPrintFormat::TIMESTAMPED);
        // The platform takes signed 32-bit limits: the unbounded default size arrives as -1.
        platformLog.SetOutputFileSet(prefix, ".log", static_cast<int32_t>(m_loggerConfig.maxFileSize),
                                     static_cast<int32_t>(m_loggerConfig.maxFiles));
    }
}

void Logger::Shutdown() {
    logging::core::get()->flush();
}

std::string Logger::LoggerVerbosity() {
    switch (static_cast<int>(m_loggerConfig.verbosity)) {
    case 0:
        return "TRACE";
    case 1:
        return "DEBUG";
    case 2:
        return "INFO";
    case 3:
        return "WARNING";
    case 5:
        return "FATAL";
    default:
        return "ERROR";
    }
}

std::string Logger::RTPSProtocolVersion() {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", 2, 1);
    return text;
}

std::string Logger::ConnextVersion() {
    return platform::ProductVersion();
}

void Logger::Log(LogSeverityLevel level, std::string_view text) {
    // The log's severity type holds trace..fatal only; a host's value beyond them is written as the nearest.
    const LogSeverityLevel severity = std::clamp(level, Zendrix::trace, Zendrix::fatal);
    ZLOG(severity) << text;
}
