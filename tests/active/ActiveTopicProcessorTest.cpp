#include <gtest/gtest.h>

#include <memory>

#include "active/ActiveTopicProcessor.h"
#include "support/active/ActiveTestSupport.h"
#include "support/platform/RecordedTypes.h"

namespace {

TEST(ActiveTopicProcessorTest, TakesTopicAndReaderNamesAndRefusesAReaderWithoutName) {
    const auto config = RegisteringConfig();
    const auto waitSet = std::make_shared<platform::AsyncWaitSet>(platform::AsyncWaitSetProperty{});
    const auto processor = std::make_shared<ActiveTopicProcessor>(
        KeyedSeqReader("T_DR", "T"), recorded::KeyedSeq(), waitSet, nullptr, config, nullptr);
    EXPECT_EQ(processor->TopicName(), "T");
    EXPECT_EQ(processor->ReaderName(), "T_DR");
    EXPECT_EQ(processor->typeName, "KeyedSeq");
    EXPECT_TRUE(processor->InitializeDissectorDataHandlers());

    EXPECT_ANY_THROW(ActiveTopicProcessor(KeyedSeqReader("", "T"), recorded::KeyedSeq(), waitSet, nullptr, config,
                                          nullptr));
}

} // namespace
