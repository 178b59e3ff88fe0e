#pragma once
#include <fastdds/dds/log/Log.hpp>

#include <memory>

#include "platform/log/PlatformLogSettings.h"
#include "platform/log/RotatingFileSet.h"

namespace platform {

// Receives Fast DDS's own log entries on Fast DDS's logging thread and writes one line per entry into the
// platform log's file set.
class FastDdsLogConsumer : public eprosima::fastdds::dds::LogConsumer {
public:
    FastDdsLogConsumer(std::shared_ptr<RotatingFileSet> files, PlatformLogPrintFormat format);

    void Consume(const eprosima::fastdds::dds::Log::Entry& entry) override;

private:
    std::shared_ptr<RotatingFileSet> m_files;
    PlatformLogPrintFormat m_format;
};

} // namespace platform
