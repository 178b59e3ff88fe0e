#include "platform/log/FastDdsLogConsumer.h"

#include <utility>

namespace platform {
namespace {

const char* KindName(eprosima::fastdds::dds::Log::Kind kind) {
    switch (kind) {
    case eprosima::fastdds::dds::Log::Kind::Error:
        return "ERROR";
    case eprosima::fastdds::dds::Log::Kind::Warning:
        return "WARNING";
    case eprosima::fastdds::dds::Log::Kind::Info:
        return "INFO";
    }
    return "UNKNOWN";
}

} // namespace

FastDdsLogConsumer::FastDdsLogConsumer(std::shared_ptr<RotatingFileSet> files, PlatformLogPrintFormat format)
    : m_files(std::move(files)), m_format(format) {}

void FastDdsLogConsumer::Consume(const eprosima::fastdds::dds::Log::Entry& entry) {
    std::string line;
    if (m_format == PlatformLogPrintFormat::TIMESTAMPED) {
        line += "[" + entry.timestamp + "] ";
    }
    line += KindName(entry.kind);
    line += " [";
    line += entry.context.category != nullptr ? entry.context.category : "";
    line += "] ";
    line += entry.message;
    m_files->WriteLine(line);
}

} // namespace platform
