#include "support/active/ActiveTestSupport.h"

#include "config/EngineDDSConfig.h"
#include "support/dissection/LayoutTypes.h"
#include "support/platform/RecordedTypes.h"

std::shared_ptr<EngineConfig> RegisteringConfig() {
    auto config = layout_types::Config();
    config->m_engineDDSConfig = layout_types::EmptyDDSConfig();
    config->m_engineDDSConfig->m_domainInfo = std::make_shared<DomainInfo>();
    config->m_engineDDSConfig->m_domainInfo->registeredTypes = {{"PerfSeq", "KeyedSeq"}, {"OneULong", "OneULong"}};
    config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::FLAT_MAP | DissectionBitMap::JSON_OBJECT);
    return config;
}

std::shared_ptr<platform::Topic> KeyedSeqTopic(const std::string& name) {
    return std::make_shared<platform::Topic>(nullptr, name, "KeyedSeq", recorded::KeyedSeq());
}

std::shared_ptr<platform::DataReader> KeyedSeqReader(const std::string& name, const std::string& topic) {
    return std::make_shared<platform::DataReader>(name, KeyedSeqTopic(topic));
}
