/*
 * Checks what a QosProvider holds after loading from several sources, loading again and unloading.
 * Each test has its own provider and reads the state back through lookups. A new SetProviderParams
 * call discards what the one before it loaded, while the built-in profiles stay available without
 * any document.
 */
#include "platform/xml/QosProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace platform;

namespace {

const std::string DATA = std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/";

// Restores the current directory when the test ends.
class CurrentDirectory {
public:
    // saved_ is initialised before the body changes the directory, so it holds the old one. If
    // folder does not exist, current_path throws, the directory stays as it was and the destructor
    // does not run.
    explicit CurrentDirectory(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

TEST(ProviderReload, TypeFilesReachedThroughSeveralIncludesAreLoadedOnce) {
    // The in-memory document includes the type file that the participant file includes as well, by another path.
    const std::string includes = "<dds><types><include file=\"" + DATA +
                                 "app/../app/rich_types.xml\"/>"
                                 "<include file=\"" +
                                 DATA + "common/geometry.xml\"/></types></dds>";
    QosProvider provider;
    // app/../app/ is the same folder as app/, so comparing the path texts would not show that both
    // includes name one file.
    provider.SetProviderParams({{includes}, {"file://" + DATA + "app/participant.xml"}});
    EXPECT_EQ(provider.Type("Heartbeat")->MemberCount(), 2u);
    EXPECT_EQ(provider.Type("geometry::Point")->MemberCount(), 3u);
}

TEST(ProviderReload, IncludesOfInMemoryDocumentsResolveAgainstTheCurrentDirectory) {
    // This must be a named variable that lives through the load: the directory belongs to the
    // whole process and is set back when current is destroyed.
    const CurrentDirectory current(DATA + "common");
    QosProvider provider;
    provider.SetProviderParams({{"<types><include file=\"geometry.xml\"/></types>"}, {}});
    EXPECT_EQ(provider.Type("units::LengthUnit")->Enumerators().size(), 3u);
}

TEST(ProviderReload, NewParametersReplaceTheWholeContent) {
    QosProvider provider;
    provider.SetProviderParams({{}, {DATA + "app/participant.xml"}});
    // Checked first, or the EXPECT_FALSE below could pass without anything having been removed.
    ASSERT_TRUE(provider.HasQosProfile("AppLib::Telemetry"));

    const ProviderParams perf{{}, {DATA + "ddsperf/ddsperf_types.xml"}};
    provider.SetProviderParams(perf);
    EXPECT_EQ(provider.GetProviderParams(), perf);
    EXPECT_FALSE(provider.HasQosProfile("AppLib::Telemetry"));
    EXPECT_TRUE(provider.ParticipantNames().empty());
    EXPECT_THROW(provider.Type("rich::AllTypes"), std::runtime_error);
    EXPECT_EQ(provider.Type("KeyedSeq")->Name(), "KeyedSeq");
}

TEST(ProviderReload, UnloadProfilesEmptiesTheStore) {
    QosProvider provider;
    provider.SetProviderParams({{}, {DATA + "app/participant.xml"}});
    provider.UnloadProfiles();
    EXPECT_EQ(provider.GetProviderParams(), ProviderParams{});
    EXPECT_TRUE(provider.TypeLibraries().empty());
    EXPECT_TRUE(provider.ParticipantNames().empty());
    EXPECT_TRUE(provider.HasQosProfile("BuiltinQosLib::Generic.StrictReliable"));
}

TEST(ProviderReload, EmptyTypesDocumentDefinesNoTypeLibrary) {
    QosProvider provider;
    provider.SetProviderParams({{"<dds><types></types></dds>"}, {}});
    // With no type inside, the library is absent rather than listed as empty.
    EXPECT_TRUE(provider.TypeLibraries().empty());
}

} // namespace
