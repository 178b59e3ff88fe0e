/*
 * Records what an engine delivers in four separate lists, by user or discovery data and by JSON or
 * map. The callbacks append and the getters return copies, all under one mutex, so a test may read
 * while another thread delivers.
 */
#include "support/passive/CollectingListener.h"

void CollectingListener::OnUserDataJson(const std::string& json) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Parsing comes before the append, so malformed text throws and leaves the list unchanged.
    m_userJson.push_back(nlohmann::json::parse(json));
}

void CollectingListener::OnUserDataMap(const std::map<std::string, std::string>& values) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_userMaps.push_back(values);
}

void CollectingListener::OnDiscoveryDataJson(const std::string& json) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_discoveryJson.push_back(nlohmann::json::parse(json));
}

void CollectingListener::OnDiscoveryDataMap(const std::map<std::string, std::string>& values) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_discoveryMaps.push_back(values);
}

std::vector<nlohmann::json> CollectingListener::UserJson() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made before the lock is released.
    return m_userJson;
}

std::vector<std::map<std::string, std::string>> CollectingListener::UserMaps() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_userMaps;
}

std::vector<nlohmann::json> CollectingListener::DiscoveryJson() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_discoveryJson;
}

std::vector<std::map<std::string, std::string>> CollectingListener::DiscoveryMaps() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_discoveryMaps;
}

std::vector<nlohmann::json> CollectingListener::DiscoveryOfTopic(const std::string& topic) const {
    std::vector<nlohmann::json> found;
    // DiscoveryJson takes the lock itself; holding m_mutex here would deadlock, since it is not
    // recursive.
    for (const nlohmann::json& sample : DiscoveryJson()) {
        // The sample is const, so operator[] cannot add keys: each nested key must be present.
        if (sample["SampleMetaData"]["CommonMetaData"]["topic_name"] == topic) {
            found.push_back(sample);
        }
    }
    return found;
}
