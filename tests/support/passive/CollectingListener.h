#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineEnumerations.h"
#include "EngineListener.h"

// Keeps every sample an engine delivers, as parsed JSON and as flat map, user and discovery data apart.
class CollectingListener : public Zendrix::EngineListener {
public:
    static constexpr uint64_t ALL_OUTPUTS = Zendrix::ON_USER_DATA_JSON | Zendrix::ON_USER_DATA_MAP |
                                            Zendrix::ON_DISCOVERY_DATA_JSON | Zendrix::ON_DISCOVERY_DATA_MAP;

    void OnUserDataJson(const std::string& json) override;
    void OnUserDataMap(const std::map<std::string, std::string>& values) override;
    void OnDiscoveryDataJson(const std::string& json) override;
    void OnDiscoveryDataMap(const std::map<std::string, std::string>& values) override;

    std::vector<nlohmann::json> UserJson() const;
    std::vector<std::map<std::string, std::string>> UserMaps() const;
    std::vector<nlohmann::json> DiscoveryJson() const;
    std::vector<std::map<std::string, std::string>> DiscoveryMaps() const;
    // The discovery samples (JSON) whose metadata names that topic.
    std::vector<nlohmann::json> DiscoveryOfTopic(const std::string& topic) const;

private:
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_userJson;
    std::vector<std::map<std::string, std::string>> m_userMaps;
    std::vector<nlohmann::json> m_discoveryJson;
    std::vector<std::map<std::string, std::string>> m_discoveryMaps;
};
