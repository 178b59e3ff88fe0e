// The router alone, over queues whose consumers do nothing, so that what it routed stays queued to be looked at: its
// routing table, the source time stamp that INFO_TS submessages set, and what is held while an announcement before it
// is pending. The database and its user-data processor come from a passive engine built for the purpose.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "config/EngineConfig.h"
#include "passive/PassiveEngine.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveRTPSMessageProcessor.h"
#include "passive/capture/RTPSDataBatchSubMessage.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSMessage.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"
#include "support/passive/RtpsBytes.h"

using namespace Zendrix;

namespace {

constexpr std::array<uint8_t, 12> kPrefix{0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
constexpr uint32_t kParticipantWriter = 0x000100c2;
constexpr uint32_t kPublicationsWriter = 0x000003c2;
constexpr uint32_t kSubscriptionsWriter = 0x000004c2;
constexpr uint32_t kMessageWriter = 0x000200c2; // a built-in writer that is neither discovery nor user data
constexpr uint32_t kKnownWriter = 0x00000102;
constexpr uint32_t kUnknownWriter = 0x00000202;
const std::string kKnownWriterGuid = "010f000a112233445566778800000102";

template <class T>
std::shared_ptr<MessageQueueManager<T>> IdleQueue(const std::shared_ptr<boost::asio::thread_pool>& pool) {
    return std::make_shared<MessageQueueManager<T>>(pool, [] {});
}

// A DATA_BATCH or DATA_SESSION of one sample of the known type.
Bytes Batch(uint8_t id, uint32_t writerId) {
    const Bytes payload = KeyedSeqPayload(1, 7, {});
    Bytes batch = DataBatch(writerId, 1, 1, {{0x08, Bytes(payload.begin() + 4, payload.end()), {}}}, true);
    batch[0] = id;
    return batch;
}

class PassiveRTPSMessageProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfiguration configuration;
        configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
        configuration.threadPoolSize = 2;
        configuration.enableJsonOutput = true;
        configuration.ddsConfigurationFilesPath = {
            (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
        config = std::make_shared<EngineConfig>();
        config->InitializeAndVerifyConfiguration(configuration);
        engine = std::make_unique<PassiveEngine>(config);
        engine->Init();
        engine->BindListener(&listener, ON_USER_DATA_JSON);
        engine->AddWriterDiscoveryDataInternal(kKnownWriterGuid, "Known", "KeyedSeq");
        router = std::make_shared<PassiveRTPSMessageProcessor>(config, engine->Database());
        router->Init(messages, participants, endpoints, batches);
    }
    void TearDown() override {
        router.reset();
        engine->Terminate();
        pool->join();
    }

    void Queue(const Bytes& bytes, uint32_t samples = 0) {
        auto message = std::make_shared<RTPSMessage>(std::make_shared<PacketHeader>(), std::make_shared<IPHeader>(),
                                                     std::make_shared<UDPHeader>(),
                                                     std::make_shared<std::vector<uint8_t>>(bytes));
        message->samples = samples;
        messages->Enqueue(std::move(message));
    }
    void Route(const Bytes& bytes, uint32_t samples = 0) {
        Queue(bytes, samples);
        router->Operation();
    }

    // The user samples delivered once the engine's stages are done, waiting at most 10 s.
    size_t DeliveredUserSamples() {
        for (int i = 0; i < 1000 && !engine->IsIdle(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return listener.UserJson().size();
    }

    uint64_t Counted(PipelineCounters::Kind kind) const { return engine->Database()->Counters().Take()[kind]; }

    EngineTestEnvironment environment;
    CollectingListener listener;
    std::shared_ptr<EngineConfig> config;
    std::unique_ptr<PassiveEngine> engine;
    std::shared_ptr<boost::asio::thread_pool> pool = std::make_shared<boost::asio::thread_pool>(1);
    std::shared_ptr<MessageQueueManager<RTPSMessage>> messages = IdleQueue<RTPSMessage>(pool);
    std::shared_ptr<MessageQueueManager<RTPSDataSubMessage>> participants = IdleQueue<RTPSDataSubMessage>(pool);
    std::shared_ptr<MessageQueueManager<RTPSDataSubMessage>> endpoints = IdleQueue<RTPSDataSubMessage>(pool);
    std::shared_ptr<MessageQueueManager<RTPSDataBatchSubMessage>> batches = IdleQueue<RTPSDataBatchSubMessage>(pool);
    std::shared_ptr<PassiveRTPSMessageProcessor> router;
};

TEST_F(PassiveRTPSMessageProcessorTest, SubmessagesGoToTheirStage) {
    const Bytes announcement = ParameterListPayload({}, true);
    const struct Row {
        const char* name;
        Bytes message;
        size_t participants, endpoints, batches, userSamples, unknownWriters;
    } rows[] = {
        {"participant announcement", RtpsMessage(kPrefix).Data(kParticipantWriter, 1, announcement).Message(),
         1, 0, 0, 0, 0},
        {"participant DATA without data",
         RtpsMessage(kPrefix).Data(kParticipantWriter, 1, {}, true, false).Message(), 0, 0, 0, 0, 0},
        {"publication announcement", RtpsMessage(kPrefix).Data(kPublicationsWriter, 1, announcement).Message(),
         0, 1, 0, 0, 0},
        {"publication DATA without data",
         RtpsMessage(kPrefix).Data(kPublicationsWriter, 1, {}, true, false).Message(), 0, 0, 0, 0, 0},
        {"subscription announcement", RtpsMessage(kPrefix).Data(kSubscriptionsWriter, 1, announcement).Message(),
         0, 1, 0, 0, 0},
        {"subscription DATA without data",
         RtpsMessage(kPrefix).Data(kSubscriptionsWriter, 1, {}, true, false).Message(), 0, 0, 0, 0, 0},
        {"other built-in writer", RtpsMessage(kPrefix).Data(kMessageWriter, 1, announcement).Message(), 0, 0, 0, 0,
         0},
        {"user data of a known writer",
         RtpsMessage(kPrefix).Data(kKnownWriter, 1, KeyedSeqPayload(1, 7, {})).Message(), 0, 0, 0, 1, 0},
        {"user data of an unknown writer",
         RtpsMessage(kPrefix).Data(kUnknownWriter, 1, KeyedSeqPayload(1, 7, {})).Message(), 0, 0, 0, 0, 1},
        {"DATA_BATCH of a known writer", RtpsMessage(kPrefix).Raw(Batch(0x18, kKnownWriter)).Message(), 0, 0, 1, 0,
         0},
        {"DATA_SESSION of a known writer", RtpsMessage(kPrefix).Raw(Batch(0x14, kKnownWriter)).Message(), 0, 0, 1,
         0, 0},
        {"DATA_SESSION of an unknown writer", RtpsMessage(kPrefix).Raw(Batch(0x14, kUnknownWriter)).Message(), 0, 0,
         0, 0, 1},
        {"batch of a built-in writer", RtpsMessage(kPrefix).Raw(Batch(0x18, kMessageWriter)).Message(), 0, 0, 0, 0,
         0},
    };
    for (const Row& row : rows) {
        router->ForgetDeliveries(); // rows repeat sequence numbers of one writer: each row stands alone
        const size_t samplesBefore = DeliveredUserSamples();
        const uint64_t unknownBefore = Counted(PipelineCounters::UNKNOWN_WRITERS);
        Route(row.message);
        EXPECT_EQ(participants->Size(), row.participants) << row.name;
        EXPECT_EQ(endpoints->Size(), row.endpoints) << row.name;
        EXPECT_EQ(batches->Size(), row.batches) << row.name;
        EXPECT_EQ(DeliveredUserSamples() - samplesBefore, row.userSamples) << row.name;
        EXPECT_EQ(Counted(PipelineCounters::UNKNOWN_WRITERS) - unknownBefore, row.unknownWriters) << row.name;
        while (const auto record = participants->Pop()) {
            router->ParticipantAnnouncementProcessed(record.get());
        }
        while (const auto record = endpoints->Pop()) {
            router->AnnouncementProcessed(record.get());
        }
        while (batches->Pop()) {
        }
    }
    EXPECT_EQ(router->HeldMessages(), 0u);
}

TEST_F(PassiveRTPSMessageProcessorTest, InfoTimestampSetsTheSourceTimeOfLaterSubmessages) {
    const Bytes announcement = ParameterListPayload({}, true);
    constexpr int64_t kOneAndAHalfSeconds = 1500000000;
    const struct Row {
        const char* name;
        RtpsMessage message;
        bool hasTime;
        int64_t nanoseconds;
    } rows[] = {
        {"valid", RtpsMessage(kPrefix).InfoTs(1, 0x80000000), true, kOneAndAHalfSeconds},
        {"valid, big-endian", RtpsMessage(kPrefix).InfoTs(1, 0x80000000, false), true, kOneAndAHalfSeconds},
        {"I flag", RtpsMessage(kPrefix).InfoTs(1, 0x80000000, true, true), false, 0},
        {"TIME_ZERO without the I flag", RtpsMessage(kPrefix).InfoTs(0, 0), false, 0},
        {"TIME_INVALID", RtpsMessage(kPrefix).InfoTs(-1, 0xffffffff), false, 0},
        {"TIME_INFINITE", RtpsMessage(kPrefix).InfoTs(0x7fffffff, 0xffffffff), false, 0},
        {"t = 0 from a fraction below one nanosecond", RtpsMessage(kPrefix).InfoTs(0, 1), false, 0},
        {"shorter than 12 bytes", RtpsMessage(kPrefix).Raw({0x09, 0x01, 0x04, 0x00, 1, 0, 0, 0}), false, 0},
        {"a later unusable one keeps the earlier time",
         RtpsMessage(kPrefix).InfoTs(1, 0x80000000).InfoTs(0x7fffffff, 0xffffffff), true, kOneAndAHalfSeconds},
    };
    for (const Row& row : rows) {
        Route(RtpsMessage(row.message).Data(kParticipantWriter, 1, announcement).Message());
        const std::shared_ptr<RTPSDataSubMessage> record = participants->Pop();
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(record->rtps_header->has_source_timestamp, row.hasTime) << row.name;
        EXPECT_EQ(record->rtps_header->source_timestamp, row.nanoseconds) << row.name;
    }
}

TEST_F(PassiveRTPSMessageProcessorTest, RecordsBeforeAnInfoTimestampKeepTheirTime) {
    const Bytes announcement = ParameterListPayload({}, true);
    Route(RtpsMessage(kPrefix)
              .Data(kParticipantWriter, 1, announcement)
              .InfoTs(2, 0)
              .Data(kParticipantWriter, 2, announcement)
              .Message());
    const auto first = participants->Pop();
    const auto second = participants->Pop();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->rtps_header->has_source_timestamp);
    EXPECT_EQ(second->rtps_header->source_timestamp, 2000000000);
}

TEST_F(PassiveRTPSMessageProcessorTest, DataIsHeldUntilTheAnnouncementsOfItsWriterBeforeItAreProcessed) {
    const Bytes announcement = ParameterListPayload({Parameter(0x0005, CdrString("Known", true), true),
                                                     Parameter(0x0007, CdrString("KeyedSeq", true), true),
                                                     Parameter(0x005a, GuidValue(kPrefix, kKnownWriter), true)},
                                                    true);
    // Two announcements of the writer, its data behind the first and its batch behind the second, and data of another
    // writer that is not held.
    Route(RtpsMessage(kPrefix)
              .Data(kPublicationsWriter, 1, announcement)
              .Data(kKnownWriter, 1, KeyedSeqPayload(1, 7, {}))
              .Message());
    Route(RtpsMessage(kPrefix).Data(kPublicationsWriter, 2, announcement).Raw(Batch(0x18, kKnownWriter)).Message());
    Route(RtpsMessage(kPrefix).Data(kUnknownWriter, 1, KeyedSeqPayload(1, 7, {})).Message());
    EXPECT_EQ(router->HeldMessages(), 2u);
    EXPECT_EQ(Counted(PipelineCounters::UNKNOWN_WRITERS), 1u);
    EXPECT_EQ(DeliveredUserSamples(), 0u);

    const auto first = endpoints->Pop();
    const auto second = endpoints->Pop();
    ASSERT_NE(second, nullptr);
    // Reported out of order: the data behind the first announcement still waits for it.
    router->AnnouncementProcessed(second.get());
    EXPECT_EQ(router->HeldMessages(), 2u) << "the first announcement is still pending";
    router->AnnouncementProcessed(first.get());
    EXPECT_EQ(router->HeldMessages(), 0u);
    EXPECT_EQ(DeliveredUserSamples(), 1u);
    EXPECT_EQ(batches->Size(), 1u);
    // In order: what came before the second announcement goes with the first, the rest with the second.
    Route(RtpsMessage(kPrefix)
              .Data(kPublicationsWriter, 3, announcement)
              .Data(kKnownWriter, 2, KeyedSeqPayload(2, 7, {}))
              .Data(kPublicationsWriter, 4, announcement)
              .Data(kKnownWriter, 3, KeyedSeqPayload(3, 7, {}))
              .Message());
    EXPECT_EQ(router->HeldMessages(), 2u);
    router->AnnouncementProcessed(endpoints->Pop().get());
    EXPECT_EQ(router->HeldMessages(), 1u);
    EXPECT_EQ(DeliveredUserSamples(), 2u);
    router->AnnouncementProcessed(endpoints->Pop().get());
    EXPECT_EQ(router->HeldMessages(), 0u);
    EXPECT_EQ(DeliveredUserSamples(), 3u);
    // Reported twice, or for a record it never routed: nothing happens.
    router->AnnouncementProcessed(second.get());
    router->AnnouncementProcessed(nullptr);
    EXPECT_EQ(router->HeldMessages(), 0u);
}

TEST_F(PassiveRTPSMessageProcessorTest, WhatFollowsAParticipantAnnouncementWaitsUntilItIsProcessed) {
    const Bytes participant = ParameterListPayload({}, true);
    const Bytes endpoint = ParameterListPayload({}, true);
    // A participant announces itself, then an endpoint and the known writer's data follow it; a second participant
    // announcement comes after them.
    Route(RtpsMessage(kPrefix)
              .Data(kParticipantWriter, 1, participant)
              .Data(kSubscriptionsWriter, 1, endpoint)
              .Data(kKnownWriter, 1, KeyedSeqPayload(1, 7, {}))
              .Data(kParticipantWriter, 2, participant)
              .Data(kKnownWriter, 2, KeyedSeqPayload(2, 7, {}))
              .Message());
    EXPECT_EQ(endpoints->Size(), 0u);
    EXPECT_EQ(router->HeldMessages(), 3u);
    EXPECT_EQ(DeliveredUserSamples(), 0u);

    const auto first = participants->Pop();
    const auto second = participants->Pop();
    ASSERT_NE(second, nullptr);
    router->ParticipantAnnouncementProcessed(second.get());
    EXPECT_EQ(router->HeldMessages(), 3u) << "the first announcement is still pending";
    router->ParticipantAnnouncementProcessed(first.get());
    EXPECT_EQ(router->HeldMessages(), 0u);
    EXPECT_EQ(endpoints->Size(), 1u);
    EXPECT_EQ(DeliveredUserSamples(), 2u);
    // Nothing pending: routed at once.
    Route(RtpsMessage(kPrefix).Data(kSubscriptionsWriter, 2, endpoint).Message());
    EXPECT_EQ(endpoints->Size(), 2u);
    router->ParticipantAnnouncementProcessed(first.get());
    EXPECT_EQ(router->HeldMessages(), 0u);
}

// A participant announcement of kPrefix with that domain.
Bytes ParticipantAnnouncement(uint32_t domain) {
    Bytes value;
    PutU32(value, domain, true);
    return ParameterListPayload(
        {Parameter(0x0050, GuidValue(kPrefix, 0x000001c1), true), Parameter(0x000f, value, true)}, true);
}

// The participant kPrefix is stored with domain 7: its repeats hold nothing; an announcement that would change what
// its samples get holds its data, and nothing waits for another participant.
TEST_F(PassiveRTPSMessageProcessorTest, OnlyAnAnnouncementThatChangesItsParticipantsRecordHoldsItsData) {
    auto stored = std::make_shared<PassiveParticipantDiscoveryRecord>();
    stored->m_domainId = 7;
    std::array<uint8_t, 16> guid{};
    std::copy(kPrefix.begin(), kPrefix.end(), guid.begin());
    guid[15] = 0xc1;
    guid[14] = 0x01;
    engine->Database()->InsertParticipantDiscoveryRecord(stored, MakeRTPSGuidKey(guid));
    constexpr std::array<uint8_t, 12> kOtherPrefix{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const struct Row {
        const char* name;
        Bytes announcement;
        size_t held;
    } rows[] = {
        {"a repeat", RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParticipantAnnouncement(7)).Message(), 0},
        {"another domain", RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParticipantAnnouncement(8)).Message(), 1},
        {"no domain (domain 0)",
         RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParameterListPayload({}, true)).Message(), 1},
        {"another participant",
         RtpsMessage(kOtherPrefix).Data(kParticipantWriter, 1, ParameterListPayload({}, true)).Message(), 0},
    };
    uint64_t sn = 0;
    for (const Row& row : rows) {
        const size_t delivered = DeliveredUserSamples();
        Route(row.announcement);
        Route(RtpsMessage(kPrefix).Data(kKnownWriter, ++sn, KeyedSeqPayload(1, 7, {})).Message());
        EXPECT_EQ(router->HeldMessages(), row.held) << row.name;
        router->ParticipantAnnouncementProcessed(participants->Pop().get());
        EXPECT_EQ(router->HeldMessages(), 0u) << row.name;
        EXPECT_EQ(DeliveredUserSamples() - delivered, 1u) << row.name;
    }
    // A participant that ended is new again.
    engine->Database()->EndParticipant(PrefixWordsOf(MakeRTPSGuidKey(guid)));
    Route(RtpsMessage(kPrefix).Data(kParticipantWriter, 2, ParticipantAnnouncement(7)).Message());
    Route(RtpsMessage(kPrefix).Data(kKnownWriter, ++sn, KeyedSeqPayload(1, 7, {})).Message());
    EXPECT_EQ(router->HeldMessages(), 0u) << "its own announcement brought it back when it was routed";
}

// While a live capture runs, what is held stops at the bound and the rest is counted; a capture file is never
// dropped from (its reading waits for the backlog, held data included).
TEST_F(PassiveRTPSMessageProcessorTest, DataHeldForAWritersAnnouncementStopsAtTheBoundOfALiveCaptureOnly) {
    const Bytes announcement = ParameterListPayload({Parameter(0x0005, CdrString("Known", true), true),
                                                     Parameter(0x0007, CdrString("KeyedSeq", true), true),
                                                     Parameter(0x005a, GuidValue(kPrefix, kKnownWriter), true)},
                                                    true);
    const size_t routed = PassiveRTPSMessageProcessor::MAX_HELD_MESSAGES + 3;
    for (const bool live : {false, true}) {
        if (live) {
            engine->Database()->StartDroppingAtBounds();
        }
        router->ForgetDeliveries();
        Route(RtpsMessage(kPrefix).Data(kPublicationsWriter, 1, announcement).Message());
        for (size_t i = 0; i < routed; ++i) {
            Route(RtpsMessage(kPrefix).Data(kKnownWriter, i + 1, KeyedSeqPayload(1, 7, {})).Message());
        }
        EXPECT_EQ(router->HeldMessages(), live ? PassiveRTPSMessageProcessor::MAX_HELD_MESSAGES : routed);
        EXPECT_EQ(Counted(PipelineCounters::HELD_OVER_BOUND), live ? 3u : 0u);
        router->AnnouncementProcessed(endpoints->Pop().get());
        EXPECT_EQ(router->HeldMessages(), 0u);
    }
}

TEST_F(PassiveRTPSMessageProcessorTest, DataBehindAPendingParticipantAnnouncementStopsAtTheSameBound) {
    engine->Database()->StartDroppingAtBounds();
    Route(RtpsMessage(kPrefix).Data(kParticipantWriter, 1, ParameterListPayload({}, true)).Message());
    const size_t routed = PassiveRTPSMessageProcessor::MAX_HELD_MESSAGES + 3;
    for (size_t i = 0; i < routed; ++i) {
        Route(RtpsMessage(kPrefix).Data(kKnownWriter, i + 1, KeyedSeqPayload(1, 7, {})).Message());
    }
    EXPECT_EQ(router->HeldMessages(), PassiveRTPSMessageProcessor::MAX_HELD_MESSAGES);
    EXPECT_EQ(Counted(PipelineCounters::HELD_OVER_BOUND), 3u);
    // Released, the held data is handed on; none of it is dropped on the way.
    router->ParticipantAnnouncementProcessed(participants->Pop().get());
    EXPECT_EQ(router->HeldMessages(), 0u);
    EXPECT_EQ(Counted(PipelineCounters::HELD_OVER_BOUND), 3u);
}

TEST_F(PassiveRTPSMessageProcessorTest, BrokenInputIsCountedAsDropped) {
    Route(Bytes{'R', 'T', 'P', 'S', 2, 1});
    Bytes truncated = RtpsMessage(kPrefix).Data(kKnownWriter, 1, KeyedSeqPayload(1, 7, {})).Message();
    truncated.resize(truncated.size() - 8);
    Route(truncated);
    Route(RtpsMessage(kPrefix).Raw({0x15, 0x01, 0x04, 0x00, 0, 0, 0, 0}).Message()); // DATA too short to decode
    EXPECT_EQ(Counted(PipelineCounters::TRUNCATED_MESSAGES), 2u);
    EXPECT_EQ(Counted(PipelineCounters::MALFORMED_SUBMESSAGES), 1u);
    EXPECT_EQ(DeliveredUserSamples(), 0u);
}

// A file's reader weighs the messages it queued by their samples until the router has taken them, dropped or not.
TEST_F(PassiveRTPSMessageProcessorTest, MessagesTakenAreCountedByTheirSamplesRoutedOrNot) {
    Route(RtpsMessage(kPrefix)
              .Data(kKnownWriter, 1, KeyedSeqPayload(1, 7, {}))
              .Data(kKnownWriter, 2, KeyedSeqPayload(2, 7, {}))
              .Message(),
          2);
    EXPECT_EQ(router->SamplesTaken(), 2u);
    Route(Bytes{'R', 'T', 'P', 'S', 2, 1}, 3); // too short for its header: dropped
    Route(RtpsMessage(kPrefix).Data(kUnknownWriter, 1, KeyedSeqPayload(1, 7, {})).Message(), 1);
    EXPECT_EQ(router->SamplesTaken(), 6u);
    EXPECT_EQ(DeliveredUserSamples(), 2u);
}

} // namespace
