// The public engine class: the topic-to-type map of a participant definition file.
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "Orvanta.h"
#include "config/CurrentDirectoryScope.h"
#include "config/XMLParser.h"
#include "core/Logger.h"

namespace Zendrix {

std::map<std::string, std::string> Orvanta::GetTopicNameToTypeNameMap(const std::string& ddsConfigurationFilePath) {
    static const std::string operation = "GetTopicNameToTypeNameMap";
    ZLOG_DEBUG << operation;
    try {
        // A relative path is resolved against the working directory, which an engine loading its DDS-XML files
        // changes while it holds this lock.
        const std::lock_guard<std::mutex> loading(CurrentDirectoryScope::LoadingMutex());
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(ddsConfigurationFilePath, error);
        if (!std::filesystem::exists(status)) {
            const std::string message = operation + " directory / file " + ddsConfigurationFilePath + " doesn't exist";
            ZLOG_ERROR << message;
            throw std::runtime_error(message);
        }
        if (!std::filesystem::is_regular_file(status)) {
            const std::string message = operation + ddsConfigurationFilePath + " isn't  a file";
            ZLOG_ERROR << message;
            throw std::runtime_error(message);
        }
        return XMLParser::MapDDSDomainParticipantConfiguration(ddsConfigurationFilePath, nullptr, "").topicTypes;
    } catch (const std::exception& e) {
        const std::string message =
            operation + " dissection error with " + ddsConfigurationFilePath + " . Error: " + e.what();
        ZLOG_ERROR << message;
        throw std::runtime_error(message);
    }
}

} // namespace Zendrix
