/*
 * Checks the plain types that a user of the library fills in, receives or derives from: default
 * values, equality, copying, and a listener base whose handlers do nothing until overridden. It
 * needs no engine and no test environment.
 */
#include <gtest/gtest.h>

#include <limits>

#include "EndpointInfo.h"
#include "EngineConfiguration.h"
#include "EngineListener.h"
#include "FactoryConfiguration.h"
#include "TypeInfo.h"

using namespace Zendrix;

TEST(PublicRecords, DefaultEngineConfigurationMonitorsDynamicallyWithNoOutput) {
    EngineConfiguration config;
    EXPECT_EQ(config.engineOperationMode, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING);
    EXPECT_EQ(config.threadPoolSize, 1u);
    EXPECT_EQ(config.domainId, -1);
    // The four output switches are checked in one expression, so a failure says that one is on but
    // not which.
    EXPECT_FALSE(config.enableJsonOutput || config.enableMapOutput || config.enableCSVOutput || config.enableQuarnOutput);
    EXPECT_EQ(config.booleanOutputFormat, BooleanFormat::NUMERIC);
    EXPECT_EQ(config.charArrayOutputFormat, CharArrayFormat::BYTE);
    EXPECT_EQ(config.byteArrayOutputFormat, ByteArrayFormat::ELEMENT);
    EXPECT_EQ(config.enumOutputFormat, EnumFormat::VALUE);
    EXPECT_EQ(config.jsonFieldsOrderingFormat, JsonFieldsOrderingFormat::TYPE_BASED_ORDERING);
}

TEST(PublicRecords, DefaultLoggerConfigurationKeepsOneUnboundedFileAtInfo) {
    FactoryConfiguration factory;
    const LoggerConfiguration& log = factory.loggerConfiguration;
    EXPECT_EQ(log.verbosity, info);
    EXPECT_EQ(log.maxFiles, 1u);
    // The largest value of the type stands for no size limit, which is why a single file is enough
    // by default.
    EXPECT_EQ(log.maxFileSize, std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(log.path.empty());
    EXPECT_EQ(CollectionElement().contentTypeKind, ElementTypeKind::NONE);
}

TEST(PublicRecords, EnumeratorsCompareByNameAndValueOnly) {
    Enumerator a;
    a.name = "RED";
    a.value = 1;
    Enumerator b = a;
    // Two fields now differ from a, and the enumerators must still be equal: neither the comment
    // nor the default flag takes part in the comparison.
    b.userComment = "other";
    b.isDefault = true;
    EXPECT_TRUE(a == b);
    b.value = 2;
    EXPECT_FALSE(a == b);
    // Copying a again undoes the changed value, so the name is the only difference in the last
    // comparison.
    b = a;
    b.name = "GREEN";
    EXPECT_FALSE(a == b);
}

TEST(PublicRecords, WriterInfoCopyIsIndependentOfItsSource) {
    WriterInfo source;
    source.entityName = "w";
    source.parentName = "p";
    source.entityFullName = "p::w";
    source.topicName = "t";
    source.typeName = "T";
    source.GUID = "0x01";
    WriterInfo copy = source;
    // Changed after the copy was made; storage shared between the two would make the copy read
    // "changed". The remaining checks show that each field set above was copied.
    source.entityName = "changed";
    EXPECT_EQ(copy.entityName, "w");
    EXPECT_EQ(copy.parentName, "p");
    EXPECT_EQ(copy.entityFullName, "p::w");
    EXPECT_EQ(copy.topicName, "t");
    EXPECT_EQ(copy.typeName, "T");
    EXPECT_EQ(copy.GUID, "0x01");
}

TEST(PublicRecords, ListenerOverridingOneHandlerIgnoresTheOthers) {
    struct JsonOnly : EngineListener {
        int calls = 0;
        void OnUserDataJson(const std::string&) override { ++calls; }
    } listener;
    // Calls go through the base type, as an engine would make them. One reaches the override and
    // the other five reach the base's own handlers, so the counter must end at 1.
    EngineListener& base = listener;
    base.OnUserDataJson("{}");
    base.OnUserDataMap({});
    base.OnUserDataAvailableNotification();
    base.OnDiscoveryDataJson("{}");
    base.OnDiscoveryDataMap({});
    base.OnDiscoveryDataAvailableNotification();
    EXPECT_EQ(listener.calls, 1);
}
