// The host's handle of a polled sample.
#include <gtest/gtest.h>

#include "DissectedSampleInterface.h"
#include "core/DDSEngine.h"
#include "core/DissectedSampleHandles.h"
#include "core/EngineDB.h"
#include "passive/PassiveDissectedSample.h"
#include "support/dissection/SampleFixture.h"

using namespace platform;

namespace {

// A default-constructed handle holds no sample, so the accessors must answer with an empty value,
// null or zero.
TEST(DissectedSampleInterfaceTest, EmptyHandleAnswersWithoutASample) {
    const Zendrix::DissectedSampleInterface handle;
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(handle.ToJson(), "");
    EXPECT_TRUE(handle.ToMap().empty());
    EXPECT_EQ(handle.GetBuffer(), nullptr);
    EXPECT_EQ(handle.TypeName(), "");
    EXPECT_EQ(handle.BufferMaxSize(), 0u);
}

// Checks lifetime: the handle is made in an inner scope and questioned after that scope has
// closed. By then the engine, the processor and the local sample pointer are gone, so the handle
// must keep alive whatever its answers need.
TEST(DissectedSampleInterfaceTest, HandleKeepsAnsweringAfterTheEngineAndItsProcessorAreGone) {
    const TypePtr type = MakeStruct("Demo::Kept", nullptr, {{"v", MakePrimitive(TypeKind::INT32)}});
    std::shared_ptr<Zendrix::DissectedSampleInterface> handle;
    std::string json;
    std::map<std::string, std::string> map;
    {
        auto config = test_dissection::MakeConfig();
        // Added to the 4 bytes of the INT32 member v, this makes the 104 expected from
        // BufferMaxSize below.
        config->m_metadataBlockSize = 100;
        DDSEngine engine(config);
        // The database and the processor are both built with this sink, so it has to exist before
        // them.
        engine.m_sampleSink = engine.MakeSampleSink();
        engine.m_engineDB = std::make_shared<EngineDB>(config, engine.m_sampleSink);
        engine.BindListener(nullptr, Zendrix::ON_USER_DATA_AVAILABLE_NOTIFICATION);
        auto processor = std::make_unique<test_dissection::TestProcessor>(type, config, engine.m_sampleSink);
        DynamicData data(type);
        data.Set("v", int32_t{42});
        const auto sample = processor->Dissect(data);
        // The expected output is taken from the sample before the engine handles it, so the handle
        // is compared with what the dissection itself produced.
        json = sample->m_outputter.m_sampleJson.dump();
        map = sample->m_outputter.m_outputMap;
        engine.HandleDissectedSample(test_dissection::Wrap(sample, processor.get()), processor.get());
        handle = DissectedSampleHandles::Make(engine.m_engineDB->TakeNextSample());
    }
    ASSERT_FALSE(handle->IsNull());
    EXPECT_EQ(handle->TypeName(), "Demo::Kept");
    EXPECT_EQ(handle->BufferMaxSize(), 4u + 100u);
    EXPECT_EQ(handle->ToJson(), json);
    EXPECT_TRUE(handle->ToJson().starts_with(R"({"SampleData":{"v":42},"SampleMetaData":)"));
    EXPECT_EQ(handle->ToMap(), map);
    EXPECT_EQ(handle->GetBuffer(), nullptr);
}

} // namespace

namespace {

TEST(DissectedSampleTest, KindTellsTheEngineAndDataTypeTheHandlers) {
    // Type follows the class that holds the sample, 0 for the active one and 1 for the passive
    // one, whatever DataType was passed in.
    const std::shared_ptr<DissectedSample> active = test_dissection::Wrap(nullptr, nullptr, DISCOVERY_DATA);
    const PassiveDissectedSample passive(nullptr, nullptr, USER_DATA);
    EXPECT_EQ(active->Type(), 0);
    EXPECT_EQ(active->DataType(), DISCOVERY_DATA);
    EXPECT_EQ(passive.Type(), 1);
    EXPECT_EQ(passive.DataType(), USER_DATA);
}

} // namespace
