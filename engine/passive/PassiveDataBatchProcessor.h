#pragma once
#include <memory>

#include "passive/capture/MessageQueueManager.h"

class EngineConfig;
class EngineDB;
class PassiveEngineDB;
class RTPSDataBatchSubMessage;

// Splits each captured DATA_BATCH (or DATA_SESSION) into one user-data message per sample and hands them to the
// user-data processor of the writer's type, where they are decoded like samples of single DATA submessages. A split
// sample's payload is the sample list's encapsulation identifier, two zero octets and that sample's data alone; its
// sequence number is the batch's first-sample number plus the sample's index in the batch.
class PassiveDataBatchProcessor {
public:
    PassiveDataBatchProcessor(std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    ~PassiveDataBatchProcessor();
    PassiveDataBatchProcessor(const PassiveDataBatchProcessor&) = delete;
    PassiveDataBatchProcessor& operator=(const PassiveDataBatchProcessor&) = delete;

    void Init(std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> inputQueue);
    // Splits one queued batch. Lets no exception out. A batch whose lengths point beyond its bytes is split up to
    // that point and the rest dropped with a warning.
    void Operation();

private:
    void Split(const RTPSDataBatchSubMessage& batch);

    std::weak_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> m_inputQueue;
    std::shared_ptr<EngineConfig> m_engineConfig;
    std::shared_ptr<EngineDB> m_engineDB;
    PassiveEngineDB& m_passiveEngineDB;
};
