// libFuzzer target for the passive pipeline behind the capture: the input is a sequence of RTPS messages (UDP
// payloads), each behind its length as two little-endian bytes. They are routed in order by the router into the
// participant- and endpoint-discovery processors, the data-batch processor and the user-data processors of the types
// that the announcements name, all of them working on one pool thread as in the engine, over the types of
// ddsperf plus a type with strings, a union, an enumeration and nested sequences. Every input starts from an empty
// database, and its run ends once every stage has finished.
// Seeds: tests/data/fuzz/PassivePipelineFuzzer/ (make-capture-seeds.py: the recorded captures' messages in order,
// and announcements followed by data of the richer type).
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/log/core.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "FuzzInputFolder.h"
#include "config/EngineConfig.h"
#include "passive/PassiveDataBatchProcessor.h"
#include "passive/PassiveEndpointDiscoveryProcessor.h"
#include "passive/PassiveEngine.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryProcessor.h"
#include "passive/PassiveRTPSMessageProcessor.h"
#include "passive/capture/RTPSDataBatchSubMessage.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSMessage.h"

namespace {

constexpr const char* TYPES = R"(<?xml version="1.0" encoding="UTF-8"?>
<types>
  <struct name="KeyedSeq" extensibility="final">
    <member name="seq" type="uint32"/>
    <member name="keyval" type="uint32" key="true"/>
    <member name="baggage" type="byte" sequenceMaxLength="-1"/>
  </struct>
  <enum name="Color">
    <enumerator name="RED"/>
    <enumerator name="GREEN"/>
  </enum>
  <union name="Choice">
    <discriminator type="int32"/>
    <case><caseDiscriminator value="1"/><member name="text" type="string" stringMaxLength="16"/></case>
    <case><caseDiscriminator value="2"/><member name="number" type="float64"/></case>
  </union>
  <struct name="Rich" extensibility="appendable">
    <member name="id" type="int32" key="true"/>
    <member name="name" type="string" stringMaxLength="32"/>
    <member name="color" type="nonBasic" nonBasicTypeName="Color"/>
    <member name="choice" type="nonBasic" nonBasicTypeName="Choice"/>
    <member name="values" type="int16" sequenceMaxLength="8" arrayDimensions="2"/>
    <member name="inner" type="nonBasic" nonBasicTypeName="KeyedSeq" sequenceMaxLength="4"/>
  </struct>
</types>
)";

std::shared_ptr<EngineConfig> s_config;
std::shared_ptr<boost::asio::thread_pool> s_pool;

// Returns once every run posted to the one-thread pool has executed: checked on the pool's thread, an empty stage
// queue has no run left, since each run takes exactly one item. Stages post further runs (announcement to batch to
// user data), so the check is repeated until it finds every queue empty.
void Drain(const std::function<bool()>& allQueuesEmpty) {
    for (bool empty = false; !empty;) {
        std::promise<bool> checked;
        boost::asio::post(*s_pool, [&checked, &allQueuesEmpty] { checked.set_value(allQueuesEmpty()); });
        empty = checked.get_future().get();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The log would only slow the search down.
    boost::log::core::get()->set_logging_enabled(false);
    static const FuzzInputFolder input("pipeline-fuzz");
    const std::filesystem::path types = input.Folder() / "types.xml";
    std::ofstream(types) << TYPES;
    Zendrix::EngineConfiguration configuration;
    configuration.engineOperationMode = Zendrix::EngineOperationMode::RECORD_DISSECTION;
    configuration.threadPoolSize = 1;
    configuration.enableJsonOutput = true;
    configuration.enableMapOutput = true;
    configuration.ddsConfigurationFilesPath = {types.string()};
    s_config = std::make_shared<EngineConfig>();
    s_config->InitializeAndVerifyConfiguration(configuration);
    // Loads the types into the configuration; the engine's own pipeline is not used.
    PassiveEngine engine(s_config);
    engine.Init();
    engine.Terminate();
    s_pool = std::make_shared<boost::asio::thread_pool>(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DissectedSampleSink sink = [](std::shared_ptr<DissectedSample>, DataProcessor*) {};
    auto db = std::make_shared<PassiveEngineDB>(s_config, sink);
    auto router = std::make_shared<PassiveRTPSMessageProcessor>(s_config, db);
    auto participants = std::make_shared<PassiveParticipantDiscoveryProcessor>(sink, s_config, db);
    auto endpoints = std::make_shared<PassiveEndpointDiscoveryProcessor>(s_pool, sink, s_config, db);
    auto batches = std::make_shared<PassiveDataBatchProcessor>(s_config, db);
    // The router is called here, in input order; its queue's runs do nothing.
    auto messageQueue = std::make_shared<MessageQueueManager<RTPSMessage>>(s_pool, [] {});
    auto participantQueue = std::make_shared<MessageQueueManager<RTPSDataSubMessage>>(
        s_pool, [participants] { participants->Operation(); });
    auto endpointQueue =
        std::make_shared<MessageQueueManager<RTPSDataSubMessage>>(s_pool, [endpoints] { endpoints->Operation(); });
    auto batchQueue =
        std::make_shared<MessageQueueManager<RTPSDataBatchSubMessage>>(s_pool, [batches] { batches->Operation(); });
    router->Init(messageQueue, participantQueue, endpointQueue, batchQueue);
    participants->Init(participantQueue);
    endpoints->Init(endpointQueue);
    participants->OnAnnouncementDone([router](const RTPSDataSubMessage* announcement) {
        router->ParticipantAnnouncementProcessed(announcement);
    });
    endpoints->OnAnnouncementDone([router](const RTPSDataSubMessage* announcement) {
        router->AnnouncementProcessed(announcement);
    });
    batches->Init(batchQueue);

    for (size_t position = 0; position + 2 <= size;) {
        const size_t length = std::min<size_t>(data[position] | data[position + 1] << 8, size - position - 2);
        position += 2;
        messageQueue->Enqueue(std::make_shared<RTPSMessage>(
            std::make_shared<PacketHeader>(), std::make_shared<IPHeader>(), std::make_shared<UDPHeader>(),
            std::make_shared<std::vector<uint8_t>>(data + position, data + position + length)));
        router->Operation();
        position += length;
    }
    Drain([&] {
        return participantQueue->IsEmpty() && endpointQueue->IsEmpty() && batchQueue->IsEmpty() && db->isIdle();
    });
    if (router->HeldMessages() != 0) {
        std::abort(); // every announcement was processed, so nothing may stay held
    }
    participants->OnAnnouncementDone({});
    endpoints->OnAnnouncementDone({});
    endpoints->Terminate();
    participants->Terminate();
    db->Terminate();
    return 0;
}
