#include "active/ActiveEngineDB.h"

#include <mutex>

#include "active/ActiveTopicProcessor.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/Logger.h"

ActiveEngineDB::ActiveEngineDB(std::shared_ptr<EngineConfig> engineConfig,
                               std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet, DissectedSampleSink sampleSink)
    : EngineDB(std::move(engineConfig), std::move(sampleSink)), m_asyncWaitSet(std::move(asyncWaitSet)) {}

ActiveEngineDB::~ActiveEngineDB() {
    m_asyncWaitSet.reset();
    m_typeProcessors.clear();
    m_writers.clear();
    m_readerRecords.clear();
}

void ActiveEngineDB::InsertNewReaderRecord(std::string topicName, const std::string& typeName, std::string readerName,
                                           platform::TypePtr dynamicType, std::shared_ptr<platform::Topic> topic,
                                           std::shared_ptr<platform::DataReader> reader) {
    auto record = std::make_shared<ActiveInputRecord>(topicName, typeName, std::move(readerName), std::move(reader),
                                                      std::move(topic), std::move(dynamicType));
    const std::unique_lock lock(m_readerRecordsMutex);
    if (m_readerRecords.emplace(topicName, std::move(record)).second) {
        ZLOG_DEBUG << "Successfully inserted record of Topic " << topicName << " to DB";
    } else {
        ZLOG_INFO << "Topic " << topicName << " already exists in DB. Ignoring record";
    }
}

std::shared_ptr<ActiveInputRecord> ActiveEngineDB::GetReaderRecordByTopicName(const std::string& topicName) {
    const std::shared_lock lock(m_readerRecordsMutex);
    const auto found = m_readerRecords.find(topicName);
    return found == m_readerRecords.end() ? nullptr : found->second;
}

bool ActiveEngineDB::isTopicExists(const std::string& topicName) {
    const std::shared_lock lock(m_readerRecordsMutex);
    return m_readerRecords.count(topicName) != 0;
}

std::map<std::string, std::shared_ptr<ActiveInputRecord>> ActiveEngineDB::ReaderRecords() {
    const std::shared_lock lock(m_readerRecordsMutex);
    return m_readerRecords;
}

void ActiveEngineDB::InsertNewWriterRecord(std::string /*topicName*/, const std::string& /*typeName*/,
                                           std::string writerName, platform::TypePtr /*dynamicType*/,
                                           std::shared_ptr<platform::Topic> /*topic*/,
                                           std::shared_ptr<platform::DataWriter> writer) {
    if (m_writers.count(writerName) != 0) {
        ZLOG_WARNING << "Writer " << writerName << " already exists in DB. Ignoring record";
        return;
    }
    m_writers.emplace(writerName, std::move(writer));
    ZLOG_DEBUG << "Successfully inserted record of dataWriter " << writerName << " to DB";
}

std::shared_ptr<platform::DataWriter> ActiveEngineDB::GetWriterByWriterName(const std::string& writerName) {
    const auto found = m_writers.find(writerName);
    return found == m_writers.end() ? nullptr : found->second;
}

std::vector<std::string> ActiveEngineDB::WriterNames() const {
    std::vector<std::string> names;
    names.reserve(m_writers.size());
    for (const auto& [name, writer] : m_writers) {
        names.push_back(name);
    }
    return names;
}

void ActiveEngineDB::InsertTypeProcessor(std::shared_ptr<TypeProcessor> typeProcessor) {
    const std::string typeName = typeProcessor->typeName;
    ZLOG_DEBUG << "InsertTypeProcessor" << " for TypeName = " << typeName;
    if (!m_typeProcessors.emplace(typeName, std::move(typeProcessor)).second) {
        ZLOG_DEBUG << "Type Processor to TypeName  = " << typeName << " already exists in DB. Ignoring record";
    }
}

std::shared_ptr<TypeProcessor> ActiveEngineDB::GetTypeProcessorByTypeName(std::string registeredTypeName) {
    const std::shared_ptr<DomainInfo>& domainInfo = m_engineConfig->m_engineDDSConfig->m_domainInfo;
    if (!domainInfo) {
        return nullptr;
    }
    const auto registered = domainInfo->registeredTypes.find(registeredTypeName);
    if (registered == domainInfo->registeredTypes.end()) {
        return nullptr;
    }
    const auto found = m_typeProcessors.find(registered->second);
    return found == m_typeProcessors.end() ? nullptr : found->second;
}

void ActiveEngineDB::Terminate() {
    ZLOG_TRACE << "Terminate";
    m_asyncWaitSet.reset();
    // The entries are destroyed after the lock is released: a topic processor's destructor waits for its running
    // handler, which must not wait for this lock in turn. Declared in reverse, so that the reader records go first.
    std::map<std::string, std::shared_ptr<TypeProcessor>> typeProcessors;
    std::map<std::string, std::shared_ptr<platform::DataWriter>> writers;
    std::map<std::string, std::shared_ptr<ActiveInputRecord>> readerRecords;
    {
        const std::unique_lock lock(m_readerRecordsMutex);
        readerRecords.swap(m_readerRecords);
        writers.swap(m_writers);
        typeProcessors.swap(m_typeProcessors);
    }
}
