#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Orvanta.h"
#include "core/TypeIntrospector.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;

namespace {

// Owns what IntrospectType hands out: the elements are deleted with it, as a host has to.
struct OwnedTypeInfo {
    explicit OwnedTypeInfo(TypeInfo info) : info(std::move(info)) {}
    ~OwnedTypeInfo() { TypeIntrospector::DeleteElements(info); }
    OwnedTypeInfo(const OwnedTypeInfo&) = delete;
    OwnedTypeInfo& operator=(const OwnedTypeInfo&) = delete;

    const Element& At(const std::string& fullName) const {
        const auto found = std::find_if(info.structure.begin(), info.structure.end(),
                                        [&](const Element* e) { return e->fullName == fullName; });
        if (found == info.structure.end()) {
            throw std::runtime_error("no element " + fullName);
        }
        return **found;
    }

    TypeInfo info;
};

class TypeIntrospectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Init(IntrospectionConfiguration());
        engine.Run();
    }

    EngineTestEnvironment environment;
    Orvanta engine;
};

TEST_F(TypeIntrospectionTest, TypeElementComesFirstAndTotalsCountValuesOnly) {
    const OwnedTypeInfo reading(engine.IntrospectType("weather::Reading"));
    EXPECT_EQ(reading.info.name, "weather::Reading");
    EXPECT_EQ(reading.info.fullName, "");
    EXPECT_FALSE(reading.info.isNested);
    ASSERT_FALSE(reading.info.structure.empty());
    const Element& root = *reading.info.structure.front();
    EXPECT_EQ(root.name, "weather::Reading");
    EXPECT_EQ(root.level, 1u);
    EXPECT_TRUE(root.isMetadata);
    ASSERT_EQ(root.typeKind, ElementTypeKind::STRUCTURE);
    EXPECT_EQ(static_cast<const StructureElement&>(root).dataTypeName, "weather::Reading");
    EXPECT_EQ(static_cast<const StructureElement&>(root).parentDataTypeName, "weather::Header");

    uint64_t values = 0;
    uint64_t bytes = 0;
    for (const Element* element : reading.info.structure) {
        values += element->isMetadata ? 0 : 1;
        bytes += element->memoryByteSize;
    }
    EXPECT_EQ(reading.info.elementsCount, values);
    EXPECT_EQ(reading.info.elementsCount, 25u);
    EXPECT_EQ(reading.info.byteSize, bytes);
}

struct KindRow {
    std::string fullName;
    ElementTypeKind kind;
    std::string kindName;
    uint64_t memoryByteSize;
};

TEST_F(TypeIntrospectionTest, EveryMemberKindMapsToItsPublicKindAndSize) {
    const OwnedTypeInfo reading(engine.IntrospectType("weather::Reading"));
    const std::vector<KindRow> rows = {
        {"stationId", ElementTypeKind::UINT_32, "UINT_32", 4},
        {"valid", ElementTypeKind::BOOLEAN, "BOOLEAN", 1},
        {"quality", ElementTypeKind::UINT_8, "UINT_8", 1},
        {"altitude", ElementTypeKind::INT_16, "INT_16", 2},
        {"humidity", ElementTypeKind::UINT_16, "UINT_16", 2},
        {"pressure", ElementTypeKind::INT_32, "INT_32", 4},
        {"counter", ElementTypeKind::UINT_32, "UINT_32", 4},
        {"time", ElementTypeKind::INT_64, "INT_64", 8},
        {"serial", ElementTypeKind::UINT_64, "UINT_64", 8},
        {"temperature", ElementTypeKind::FLOAT_32, "FLOAT_32", 4},
        {"dewPoint", ElementTypeKind::FLOAT_64, "FLOAT_64", 8},
        {"energy", ElementTypeKind::FLOAT_128, "FLOAT_128", 16},
        {"grade", ElementTypeKind::CHAR_8, "CHAR_8", 1},
        {"symbol", ElementTypeKind::CHAR_16, "CHAR_16", 2},
        {"sky", ElementTypeKind::ENUMERATION, "ENUMERATION", 4},
        {"name", ElementTypeKind::STRING, "STRING", 16},
        {"note", ElementTypeKind::WSTRING, "WSTRING", 8},
        {"samples", ElementTypeKind::ARRAY, "ARRAY", 0},
        {"samples[1]", ElementTypeKind::INT_16, "INT_16", 2},
        {"history", ElementTypeKind::SEQUENCE, "SEQUENCE", 0},
        {"sites[i]", ElementTypeKind::STRUCTURE, "STRUCTURE", 0},
        {"sites[i].b", ElementTypeKind::INT_32, "INT_32", 4},
        {"alert", ElementTypeKind::UNION, "UNION", 0},
    };
    for (const KindRow& row : rows) {
        const Element& element = reading.At(row.fullName);
        EXPECT_EQ(element.typeKind, row.kind) << row.fullName;
        EXPECT_EQ(element.typeKindName, row.kindName) << row.fullName;
        EXPECT_EQ(element.memoryByteSize, row.memoryByteSize) << row.fullName;
    }
    EXPECT_TRUE(reading.At("stationId").isKey);
    EXPECT_EQ(reading.At("samples[1]").sequenceNotation, "[1]");
    EXPECT_EQ(reading.At("sites[i].b").sequenceNotation, "[i]");
    EXPECT_EQ(reading.At("sites[i].b").level, 4u);
}

TEST_F(TypeIntrospectionTest, KindFieldsOfStringsCollectionsAndUnions) {
    const OwnedTypeInfo reading(engine.IntrospectType("weather::Reading"));
    EXPECT_EQ(static_cast<const StringElement&>(reading.At("name")).length, 16u);
    EXPECT_EQ(static_cast<const StringElement&>(reading.At("note")).length, 4u);

    struct CollectionRow {
        std::string fullName;
        uint64_t length;
        ElementTypeKind content;
        std::string contentName;
    };
    // A sequence of an alias of a structure reports the structure as its content.
    for (const CollectionRow& row : std::vector<CollectionRow>{{"samples", 2, ElementTypeKind::INT_16, "INT_16"},
                                                               {"history", 3, ElementTypeKind::FLOAT_32, "FLOAT_32"},
                                                               {"sites", 2, ElementTypeKind::STRUCTURE, "STRUCTURE"}}) {
        const auto& collection = static_cast<const CollectionElement&>(reading.At(row.fullName));
        EXPECT_EQ(collection.length, row.length) << row.fullName;
        EXPECT_EQ(collection.contentTypeKind, row.content) << row.fullName;
        EXPECT_EQ(collection.contentTypeKindName, row.contentName) << row.fullName;
    }

    const auto& alert = static_cast<const UnionElement&>(reading.At("alert"));
    EXPECT_EQ(alert.length, 2u);
    EXPECT_EQ(alert.dataTypeName, "weather::Alert");
    EXPECT_EQ(reading.At("alert.{_d=1/2}a").unionLabels, (std::vector<int64_t>{1, 2}));
}

TEST_F(TypeIntrospectionTest, DiscriminatorListsEveryCaseLabelInMemberIdOrder) {
    const OwnedTypeInfo alert(engine.IntrospectType("weather::Alert"));
    const std::vector<UnionMemberInfo>& cases = alert.At("discriminator").unionMembersInfo;
    ASSERT_EQ(cases.size(), 3u);
    const struct {
        int64_t id;
        int64_t label;
        std::string name;
        ElementTypeKind kind;
    } expected[] = {{0, 1, "a", ElementTypeKind::FLOAT_32},
                    {0, 2, "a", ElementTypeKind::FLOAT_32},
                    {1, 3, "b", ElementTypeKind::STRING}};
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].id, expected[i].id) << i;
        EXPECT_EQ(cases[i].label, expected[i].label) << i;
        EXPECT_EQ(cases[i].name, expected[i].name) << i;
        EXPECT_EQ(cases[i].contentTypeKind, expected[i].kind) << i;
    }
    EXPECT_EQ(cases[2].contentTypeKindName, "STRING");

    // A structure member that is merely called "discriminator" lists no cases.
    const OwnedTypeInfo tagged(engine.IntrospectType("weather::Tagged"));
    EXPECT_TRUE(tagged.At("discriminator").unionMembersInfo.empty());
    EXPECT_EQ(tagged.info.elementsCount, 1u);
    EXPECT_EQ(tagged.info.byteSize, 4u);
}

TEST_F(TypeIntrospectionTest, EnumeratorsInValueOrderAndMemberAttributes) {
    const OwnedTypeInfo reading(engine.IntrospectType("weather::Reading"));
    const auto& sky = static_cast<const EnumElement&>(reading.At("sky"));
    EXPECT_EQ(sky.dataTypeName, "weather::Sky");
    ASSERT_EQ(sky.enumMembers.size(), 3u);
    EXPECT_EQ(sky.enumMembers[0].value, 1);
    EXPECT_EQ(sky.enumMembers[0].name, "CLEAR");
    EXPECT_TRUE(sky.enumMembers[0].isDefault);
    EXPECT_EQ(sky.enumMembers[1].value, 3);
    EXPECT_EQ(sky.enumMembers[2].value, 5);
    EXPECT_EQ(sky.enumMembers[2].name, "OVERCAST");
    EXPECT_NE(sky.userComment.find("Sky condition"), std::string::npos);

    const Element& humidity = reading.At("humidity");
    EXPECT_EQ(humidity.min, "0");
    EXPECT_EQ(humidity.max, "100");
    EXPECT_EQ(humidity.defaultValue, "50");
    const Element& temperature = reading.At("temperature");
    EXPECT_EQ(temperature.min, "-80");
    EXPECT_EQ(temperature.max, "60");
    EXPECT_EQ(reading.At("pressure").min, "");
}

TEST_F(TypeIntrospectionTest, EachCallHandsOverItsOwnElements) {
    auto first = std::make_unique<OwnedTypeInfo>(engine.IntrospectType("weather::Reading"));
    const OwnedTypeInfo second(engine.IntrospectType("weather::Reading"));
    ASSERT_EQ(first->info.structure.size(), second.info.structure.size());
    for (size_t i = 0; i < second.info.structure.size(); ++i) {
        EXPECT_NE(first->info.structure[i], second.info.structure[i]);
        EXPECT_EQ(first->info.structure[i]->fullName, second.info.structure[i]->fullName);
    }
    first.reset();
    EXPECT_EQ(static_cast<const EnumElement&>(second.At("sky")).enumMembers.size(), 3u);
    EXPECT_EQ(second.At("alert.discriminator").unionMembersInfo.size(), 3u);
}

TEST_F(TypeIntrospectionTest, UnknownTypeIsReportedWithItsName) {
    const std::string text = ErrorOf([&] { engine.IntrospectType("weather::Nope"); });
    EXPECT_EQ(text.rfind(" Error dissecting dynamic type = weather::Nope. Error = ", 0), 0u) << text;
}

TEST(TypeIntrospectionStateTest, ChecksModeThenInitialisationThenRunning) {
    EngineTestEnvironment environment;
    Orvanta fresh;
    EXPECT_EQ(ErrorOf([&] { fresh.IntrospectType("weather::Pair"); }),
              "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION.");

    Orvanta idle;
    idle.Init(IntrospectionConfiguration());
    EXPECT_EQ(ErrorOf([&] { idle.IntrospectType("weather::Pair"); }),
              "Cannot IntrospectType Message if the engine in not running. Call Run() before calling this function");

    idle.Run();
    idle.Shutdown();
    EXPECT_EQ(ErrorOf([&] { idle.IntrospectType("weather::Pair"); }),
              "Cannot IntrospectType, Engine is not initialized");
}

} // namespace
