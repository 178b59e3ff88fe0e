#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "active/ActiveEngineDB.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "support/CapturedLog.h"
#include "support/active/ActiveTestSupport.h"
#include "support/platform/RecordedTypes.h"

namespace {

class ActiveEngineDBTest : public ::testing::Test {
protected:
    std::shared_ptr<EngineConfig> config = RegisteringConfig();
    ActiveEngineDB database{config, nullptr, nullptr};
};

TEST_F(ActiveEngineDBTest, SecondRecordOfATopicIsLoggedAndTheFirstStays) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    CapturedLog log;
    const auto first = KeyedSeqReader("First", "T");
    database.InsertNewReaderRecord("T", "KeyedSeq", "Subscriber::First", recorded::KeyedSeq(), nullptr,
                                   first);
    database.InsertNewReaderRecord("T", "KeyedSeq", "Subscriber::Second", recorded::KeyedSeq(), nullptr,
                                   KeyedSeqReader("Second", "T"));
    EXPECT_EQ(log.Count("info", "Topic T already exists in DB. Ignoring record"), 1u);
    const auto record = database.GetReaderRecordByTopicName("T");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_reader, first);
    EXPECT_EQ(record->m_readerName, "Subscriber::First");
    EXPECT_TRUE(database.isTopicExists("T"));
    EXPECT_FALSE(database.isTopicExists("U"));
    EXPECT_EQ(database.GetReaderRecordByTopicName("U"), nullptr);
}

TEST_F(ActiveEngineDBTest, SecondWriterOfANameIsLoggedAndTheFirstStays) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    const auto first = std::make_shared<platform::DataWriter>("W", KeyedSeqTopic("T"));
    database.InsertNewWriterRecord("T", "KeyedSeq", "Publisher::W", nullptr, nullptr, first);
    database.InsertNewWriterRecord("T", "KeyedSeq", "Publisher::W", nullptr, nullptr,
                                   std::make_shared<platform::DataWriter>("W", KeyedSeqTopic("T")));
    EXPECT_EQ(log.Count("warning", "Writer Publisher::W already exists in DB. Ignoring record"), 1u);
    EXPECT_EQ(database.GetWriterByWriterName("Publisher::W"), first);
    EXPECT_EQ(database.GetWriterByWriterName("W"), nullptr); // only the full name finds it
}

TEST_F(ActiveEngineDBTest, TypeProcessorsAreFoundByTheNameTheDefinitionRegistersThemUnder) {
    database.InsertTypeProcessor(std::make_shared<TypeProcessor>("KeyedSeq", recorded::KeyedSeq(), config));
    const struct {
        std::string registeredName;
        bool found;
    } rows[] = {{"PerfSeq", true}, {"KeyedSeq", false}, {"OneULong", false}, {"Unknown", false}};
    for (const auto& row : rows) {
        EXPECT_EQ(database.GetTypeProcessorByTypeName(row.registeredName) != nullptr, row.found) << row.registeredName;
    }
}

TEST_F(ActiveEngineDBTest, TerminateEmptiesEveryRegistryAndLeavesFetchedRecordsUsable) {
    database.InsertNewReaderRecord("T", "KeyedSeq", "Subscriber::R", recorded::KeyedSeq(), nullptr,
                                   KeyedSeqReader("R", "T"));
    database.InsertNewWriterRecord("T", "KeyedSeq", "Publisher::W", nullptr, nullptr,
                                   std::make_shared<platform::DataWriter>("W", KeyedSeqTopic("T")));
    database.InsertTypeProcessor(std::make_shared<TypeProcessor>("KeyedSeq", recorded::KeyedSeq(), config));
    const auto held = database.GetReaderRecordByTopicName("T");

    database.Terminate();
    database.Terminate();
    EXPECT_FALSE(database.isTopicExists("T"));
    EXPECT_EQ(database.GetReaderRecordByTopicName("T"), nullptr);
    EXPECT_EQ(database.GetWriterByWriterName("Publisher::W"), nullptr);
    EXPECT_EQ(database.GetTypeProcessorByTypeName("PerfSeq"), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_reader->TopicName(), "T");
}

} // namespace
