// The key of an instance from its handle, for samples that carry no data (dispose, unregister).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cdr/Cdr.h"
#include "platform/domain/InstanceKeyCache.h"
#include "support/platform/RecordedPayloads.h"
#include "support/platform/RecordedTypes.h"

namespace platform {
namespace {

// Builds the handle from the key hash the way a received sample would carry it: 16 bytes long and
// marked valid.
InstanceHandle HandleOf(const DynamicData& sample) {
    return InstanceHandle{ComputeKeyHash(sample), 16, true};
}

TEST(InstanceKeyCacheTest, KeyOnlyKeepsTheKeyMembersAlone) {
    const DynamicData sample = Decode(recorded::PlainSample(), recorded::ReadPayload("Plain1_data_1.bin"));
    const DynamicData key = InstanceKeyCache::KeyOnly(sample);
    EXPECT_EQ(key.Get<int32_t>("id"), 30);
    EXPECT_EQ(key.Get<std::string>("name"), "plain");
    DynamicData expected(recorded::PlainSample());
    expected.Set<int32_t>("id", 30);
    expected.Set<std::string>("name", "plain");
    // Comparing whole samples also proves that the members outside the key went back to their
    // defaults, which the two checks above cannot show.
    EXPECT_EQ(key, expected);
}

TEST(InstanceKeyCacheTest, KeyThatFitsTheHandleIsReadFromTheHandleItself) {
    InstanceKeyCache cache(recorded::KeyedSeq());
    DynamicData sample(recorded::KeyedSeq());
    sample.Set<uint32_t>("keyval", 0xCAFE0001);
    sample.Set<uint32_t>("seq", 5);
    // Nothing was remembered before this call, so the answer can come only from the handle, whose
    // bytes hold the 4-byte keyval itself.
    const std::optional<DynamicData> key = cache.Find(HandleOf(sample));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Get<uint32_t>("keyval"), 0xCAFE0001u);
    // The handle carries no seq, so the 5 set above is not found again and the default stands.
    EXPECT_EQ(key->Get<uint32_t>("seq"), 0u);
}

// The name is longer than 16 bytes, so the handle is a hash that cannot be turned back into the
// key. Find() has to stay empty until Remember() has stored the key for that handle.
TEST(InstanceKeyCacheTest, HashedKeyIsKnownOnlyOnceASampleOfItsInstanceWasSeen) {
    InstanceKeyCache cache(recorded::PlainSample());
    const DynamicData sample = Decode(recorded::PlainSample(), recorded::ReadPayload("Plain1_data_2.bin"));
    const InstanceHandle handle = HandleOf(sample);
    EXPECT_FALSE(cache.Find(handle).has_value());
    cache.Remember(handle, sample);
    const std::optional<DynamicData> key = cache.Find(handle);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->Get<std::string>("name"), "a key name longer than sixteen bytes");
    EXPECT_EQ(*key, InstanceKeyCache::KeyOnly(sample));
}

// Cyclone DDS sends disposes and unregisters without key hash; Fast DDS keeps their key-only payload, when it fits,
// as the instance handle, header and all.
TEST(InstanceKeyCacheTest, KeyOnlyPayloadTakenForTheHandleIsReadAsThatPayload) {
    const struct {
        const char* file;
        TypePtr type;
        int32_t id;
    } cases[] = {
        {"Appendable2_key_5.bin", recorded::AppendableSample(), 4},
        {"Mutable2_key_3.bin", recorded::MutableSample(), 11},
        {"Final2_key_3.bin", recorded::FinalSample(), 21},
    };
    for (const auto& c : cases) {
        const std::vector<std::byte> payload = recorded::ReadPayload(c.file);
        // The copy below writes into a 16-byte array, so a longer file must end the test first.
        ASSERT_LE(payload.size(), 16u) << c.file;
        // The hash starts zero-filled, so a payload shorter than 16 bytes is followed by zeros,
        // which Find() has to tolerate.
        InstanceHandle handle{{}, 16, true};
        std::memcpy(handle.keyHash.data(), payload.data(), payload.size());
        // A new cache for each case keeps a remembered key from answering in place of the handle
        // bytes.
        InstanceKeyCache cache(c.type);
        const std::optional<DynamicData> key = cache.Find(handle);
        ASSERT_TRUE(key.has_value()) << c.file;
        EXPECT_EQ(key->Get<int32_t>("id"), c.id) << c.file;
    }
}

// Runs Remember() and Find() over appendable, mutable, final and plain types, since each can lay
// out its key members differently when encoded.
TEST(InstanceKeyCacheTest, RememberedKeysOfEveryExtensibility) {
    const struct {
        const char* file;
        TypePtr type;
        int32_t id;
    } cases[] = {
        {"Appendable2_data_1.bin", recorded::AppendableSample(), 1},
        {"Mutable2_data_1.bin", recorded::MutableSample(), 10},
        {"Final2_data_1.bin", recorded::FinalSample(), 20},
        {"Plain2_data_2.bin", recorded::PlainSample(), 31},
    };
    for (const auto& c : cases) {
        const DynamicData sample = Decode(c.type, recorded::ReadPayload(c.file));
        InstanceKeyCache cache(c.type);
        const InstanceHandle handle{{0xAB}, 16, true}; // not the key itself, so that only the cache can answer
        cache.Remember(handle, sample);
        const std::optional<DynamicData> key = cache.Find(handle);
        ASSERT_TRUE(key.has_value()) << c.file;
        EXPECT_EQ(key->Get<int32_t>("id"), c.id) << c.file;
        // The cache must give back the key members alone, not the full sample it was handed.
        EXPECT_EQ(*key, InstanceKeyCache::KeyOnly(sample)) << c.file;
    }
}

TEST(InstanceKeyCacheTest, InvalidHandleHasNoKey) {
    InstanceKeyCache cache(recorded::KeyedSeq());
    // The key of KeyedSeq is read straight from the handle bytes, so only the valid flag tells
    // that there is nothing to read.
    EXPECT_FALSE(cache.Find(InstanceHandle{}).has_value());
}

} // namespace
} // namespace platform
