#pragma once
// The active engine's database: the EngineDB of every engine plus three registries. The reader registry (one
// record per monitored topic, by topic name) is shared by the host's thread and the discovery worker and guarded by
// a shared mutex; the writer registry (by the writer's full name) and the type-processor registry (by type name)
// are filled during Init and only read afterwards, by InjectMessage on the host's threads.
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "active/ActiveInputRecord.h"
#include "core/EngineDB.h"
#include "dissection/TypeProcessor.h"
#include "platform/domain/AsyncWaitSet.h"
#include "platform/domain/DataWriter.h"

class ActiveEngineDB : public EngineDB {
public:
    ActiveEngineDB(std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet,
                   DissectedSampleSink sampleSink);
    ~ActiveEngineDB() override;

    // The first record of a topic stays; a later one is logged and dropped.
    void InsertNewReaderRecord(std::string topicName, const std::string& typeName, std::string readerName,
                               platform::TypePtr dynamicType, std::shared_ptr<platform::Topic> topic,
                               std::shared_ptr<platform::DataReader> reader);
    std::shared_ptr<ActiveInputRecord> GetReaderRecordByTopicName(const std::string& topicName);
    bool isTopicExists(const std::string& topicName);
    // A copy of the registry, for walks in topic-name order that must not hold the lock.
    std::map<std::string, std::shared_ptr<ActiveInputRecord>> ReaderRecords();

    // Only the writer is kept, under its full name; the other arguments name what it writes.
    void InsertNewWriterRecord(std::string topicName, const std::string& typeName, std::string writerName,
                               platform::TypePtr dynamicType, std::shared_ptr<platform::Topic> topic,
                               std::shared_ptr<platform::DataWriter> writer);
    std::shared_ptr<platform::DataWriter> GetWriterByWriterName(const std::string& writerName);
    // The full names of the registered writers, in name order.
    std::vector<std::string> WriterNames() const;

    void InsertTypeProcessor(std::shared_ptr<TypeProcessor> typeProcessor);
    // registeredTypeName: the name the participant definition registers the type under (what a writer reports).
    std::shared_ptr<TypeProcessor> GetTypeProcessorByTypeName(std::string registeredTypeName);

    // Releases the wait-set and empties the three registries.
    void Terminate();

private:
    std::map<std::string, std::shared_ptr<ActiveInputRecord>> m_readerRecords;
    std::map<std::string, std::shared_ptr<platform::DataWriter>> m_writers;
    std::map<std::string, std::shared_ptr<TypeProcessor>> m_typeProcessors;
    std::shared_mutex m_readerRecordsMutex;
    std::shared_ptr<platform::AsyncWaitSet> m_asyncWaitSet;
};
