#include <gtest/gtest.h>

#include <stdexcept>

#include "config/EngineConfig.h"
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/RTPSGuidKey.h"
#include "support/CapturedLog.h"

namespace {

TEST(RTPSGuidKeyTest, PrefixGroupsAreLittleEndianAndTheEntityIdBigEndian) {
    const std::array<uint8_t, 16> guid{0x01, 0x0f, 0x00, 0x0a, 0x11, 0x22, 0x33, 0x44,
                                       0x55, 0x66, 0x77, 0x88, 0x00, 0x00, 0x01, 0xc1};
    EXPECT_EQ(MakeRTPSGuidKey(guid), RTPSGuidKey(0x0a000f01, 0x44332211, 0x88776655, 0x1c1));
    EXPECT_EQ(MakeRTPSGuidKey({0x0a000f01, 0x44332211, 0x88776655}, PARTICIPANT_ENTITY_ID), MakeRTPSGuidKey(guid));
}

TEST(RTPSGuidKeyTest, GuidTextsAreHexDigitPairs) {
    const struct {
        std::string text;
        RTPSGuidKey key;
    } rows[] = {
        {"01104ab451a68d8d2694369500000b02", {0xb44a1001, 0x8d8da651, 0x95369426, 0x00000b02}},
        {"01104AB451A68D8D2694369500000B02", {0xb44a1001, 0x8d8da651, 0x95369426, 0x00000b02}},
        {"01104ab451a68d8d2694369500000b02f", {0xb44a1001, 0x8d8da651, 0x95369426, 0x00000b02}}, // odd digit ignored
        {"0110", {0x1001, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MakeRTPSGuidKey(ParseGuidText(row.text)), row.key) << row.text;
    }
    for (const std::string bad : {"0x0110", "zz", "01104ab451a68d8d2694369500000b0200", "01 0"}) {
        EXPECT_THROW(
            try { ParseGuidText(bad); } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Invalid input string");
                throw;
            },
            std::invalid_argument)
            << bad;
    }
}

class PassiveEngineDBTest : public ::testing::Test {
protected:
    static std::shared_ptr<PassiveEndPointDiscoveryRecord> Writer(const std::string& guid, const std::string& type) {
        auto record = std::make_shared<PassiveEndPointDiscoveryRecord>();
        record->m_guid = guid;
        record->m_topicName = "T";
        record->m_typeName = type;
        return record;
    }

    PassiveEngineDB db{std::make_shared<EngineConfig>(), nullptr};
};

TEST_F(PassiveEngineDBTest, WritersAreReplacedAndListedInKeyOrder) {
    db.InsertEndpointDiscoveryRecord(Writer("b", "X"), {2, 0, 0, 5});
    db.InsertEndpointDiscoveryRecord(Writer("a", "X"), {1, 9, 9, 9});
    db.InsertEndpointDiscoveryRecord(Writer("c", "X"), {2, 0, 0, 3});
    db.InsertEndpointDiscoveryRecord(Writer("c2", "Y"), {2, 0, 0, 3});
    std::vector<std::string> order;
    for (const auto& [key, record] : db.GetEndpointDiscoveryRecords()) {
        order.push_back(record->m_guid);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c2", "b"}));
    EXPECT_EQ(db.GetEndpointDiscoveryRecordByKey({2, 0, 0, 3})->m_typeName, "Y");
    EXPECT_TRUE(db.IsEndpointDiscoveryRecordExists({1, 9, 9, 9}));
    EXPECT_FALSE(db.IsEndpointDiscoveryRecordExists({1, 9, 9, 8}));
    // No processor is registered for the writer's type.
    EXPECT_EQ(db.GetPassiveUserDataProcessor({2, 0, 0, 3}), nullptr);
    EXPECT_EQ(db.GetPassiveUserDataProcessor({7, 7, 7, 7}), nullptr);
    EXPECT_TRUE(db.isIdle());

    db.Terminate();
    EXPECT_TRUE(db.GetEndpointDiscoveryRecords().empty());
    EXPECT_EQ(db.GetEndpointDiscoveryRecordByKey({1, 9, 9, 9}), nullptr);
}

TEST_F(PassiveEngineDBTest, TheFirstRecordOfAParticipantStays) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    auto first = std::make_shared<PassiveParticipantDiscoveryRecord>();
    first->m_participantGuid = "p";
    first->m_domainId = 3;
    auto second = std::make_shared<PassiveParticipantDiscoveryRecord>();
    second->m_participantGuid = "p";
    second->m_domainId = 4;
    db.InsertParticipantDiscoveryRecord(first, {1, 2, 3, PARTICIPANT_ENTITY_ID});
    db.InsertParticipantDiscoveryRecord(second, {1, 2, 3, PARTICIPANT_ENTITY_ID});
    EXPECT_EQ(db.GetParticipantDiscoveryRecordByKey({1, 2, 3, PARTICIPANT_ENTITY_ID})->m_domainId, 3);
    EXPECT_EQ(log.Count("info", "Inserted a new Data(p) 0xp to DB"), 1u);
    EXPECT_EQ(log.Count("debug", "Data(p) 0xp already in DB"), 1u);
}

TEST(PassiveDiscoveryRecordTest, DefaultsSayNothingWasAnnounced) {
    const PassiveParticipantDiscoveryRecord participant;
    EXPECT_EQ(participant.m_productVersionText, "0.0.0.0");
    EXPECT_EQ(participant.m_protocolVersionText, "0.0");
    EXPECT_EQ(participant.m_domainId, 0);
    EXPECT_TRUE(participant.m_participantGuid.empty());
    EXPECT_TRUE(participant.m_guid.empty());
    EXPECT_EQ(participant.m_rtpsHeader, nullptr);
}

} // namespace

namespace {

std::shared_ptr<PassiveParticipantDiscoveryRecord> Participant(const std::string& guid) {
    auto record = std::make_shared<PassiveParticipantDiscoveryRecord>();
    record->m_participantGuid = guid;
    return record;
}

TEST_F(PassiveEngineDBTest, FullRecordMapsEvictTheirOldestRecordWithOneWarningEach) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    constexpr uint32_t extra = 3;
    for (uint32_t n = 0; n < PassiveEngineDB::MAX_ENDPOINT_RECORDS + extra; ++n) {
        // Keys that do not sort in insertion order: the oldest record goes, not the smallest key.
        const uint32_t word = (n * 7919u) % 1000003u;
        db.InsertEndpointDiscoveryRecord(Writer("w" + std::to_string(n), "X"), {word, 0, 0, 2});
        if (n == 1) {
            db.InsertEndpointDiscoveryRecord(Writer("w0 again", "X"), {0, 0, 0, 2}); // a replaced record keeps its age
        }
    }
    const auto writers = db.GetEndpointDiscoveryRecords();
    EXPECT_EQ(writers.size(), PassiveEngineDB::MAX_ENDPOINT_RECORDS);
    for (uint32_t n = 0; n < extra; ++n) {
        EXPECT_FALSE(db.IsEndpointDiscoveryRecordExists({(n * 7919u) % 1000003u, 0, 0, 2})) << n;
    }
    EXPECT_TRUE(db.IsEndpointDiscoveryRecordExists({(extra * 7919u) % 1000003u, 0, 0, 2}));
    for (uint32_t n = 0; n < PassiveEngineDB::MAX_PARTICIPANT_RECORDS + extra; ++n) {
        db.InsertParticipantDiscoveryRecord(Participant("p" + std::to_string(n)), {n, 0, 0, PARTICIPANT_ENTITY_ID});
    }
    EXPECT_FALSE(db.IsParticipantDiscoveryRecordExists({0, 0, 0, PARTICIPANT_ENTITY_ID}));
    EXPECT_TRUE(db.IsParticipantDiscoveryRecordExists({extra, 0, 0, PARTICIPANT_ENTITY_ID}));
    EXPECT_EQ(db.EvictedRecords(), 2u * extra);
    size_t warnings = 0;
    for (const auto& record : log.Records()) {
        warnings += record.severity == "warning";
    }
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(log.Count("warning", "More than 16384 data writers and readers announced: the oldest records are "
                                   "dropped, first 0xw0 again (counted in the capture summary)"),
              1u);
    EXPECT_EQ(log.Count("warning", "More than 16384 participants announced: the oldest records are dropped, first "
                                   "0xp0 (counted in the capture summary)"),
              1u);
}

// Announcements are processed on the pool, out of capture order: one captured before the participant's disposal but
// processed after it must not bring the participant back; only an announcement the router meets after the disposal
// does.
TEST_F(PassiveEngineDBTest, ADisposedParticipantComesBackOnlyThroughAnAnnouncementRoutedAfterIt) {
    db.InsertParticipantDiscoveryRecord(Participant("a"), {1, 2, 3, PARTICIPANT_ENTITY_ID});
    db.EndParticipant({1, 2, 3});
    db.ParticipantSeen({1, 2, 3, PARTICIPANT_ENTITY_ID}, 0, -1);
    EXPECT_TRUE(db.HasEndedParticipants());
    db.ParticipantAnnounced({1, 2, 3});
    EXPECT_FALSE(db.HasEndedParticipants());
}

TEST_F(PassiveEngineDBTest, AnEndedParticipantTakesItsEndpointsAlong) {
    db.InsertParticipantDiscoveryRecord(Participant("a"), {1, 2, 3, PARTICIPANT_ENTITY_ID});
    db.InsertParticipantDiscoveryRecord(Participant("b"), {1, 2, 4, PARTICIPANT_ENTITY_ID});
    db.InsertEndpointDiscoveryRecord(Writer("a1", "X"), {1, 2, 3, 0x102});
    db.InsertEndpointDiscoveryRecord(Writer("a2", "X"), {1, 2, 3, 0xffffff07});
    db.InsertEndpointDiscoveryRecord(Writer("b1", "X"), {1, 2, 4, 0x102});
    db.EndParticipant({1, 2, 3});
    EXPECT_TRUE(db.IsEndpointDiscoveryRecordExists({1, 2, 3, 0x102})) << "still read by queued user data";
    db.EraseEndedParticipantsNotSeenInCapture();
    EXPECT_FALSE(db.IsParticipantDiscoveryRecordExists({1, 2, 3, PARTICIPANT_ENTITY_ID}));
    EXPECT_TRUE(db.IsParticipantDiscoveryRecordExists({1, 2, 4, PARTICIPANT_ENTITY_ID}));
    const auto writers = db.GetEndpointDiscoveryRecords();
    ASSERT_EQ(writers.size(), 1u);
    EXPECT_EQ(writers.begin()->second->m_guid, "b1");
    // Removed records free their places: the maps fill up to their maximum again before anything is evicted.
    db.EndParticipant({9, 9, 9});
    db.EraseEndedParticipantsNotSeenInCapture();
    EXPECT_FALSE(db.HasEndedParticipants());
    EXPECT_EQ(db.EvictedRecords(), 0u);
}

} // namespace
