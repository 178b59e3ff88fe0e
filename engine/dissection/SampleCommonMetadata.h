#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The part of a sample's metadata that every engine knows: its topic and, when known, its domain.
class SampleCommonMetadata {
public:
    SampleCommonMetadata(std::string topicName, std::optional<int64_t> domainId)
        : m_topicName(std::move(topicName)), m_domainId(domainId) {}

    std::string m_topicName;
    std::optional<int64_t> m_domainId;
};
