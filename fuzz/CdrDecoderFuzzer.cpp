// libFuzzer target for the XCDR decoder. The first input byte selects the type (and whether the payload is read as
// a key-only payload); the rest is the payload, encapsulation header included. A payload that decodes must encode
// in XCDR1 and XCDR2, and those bytes must decode and encode to themselves again. (Not to the same value: a union
// the payload never set is encoded with its default discriminator.)
// Seeds: tests/data/fuzz/CdrDecoderFuzzer/ (the recorded payloads of tests/data/cdr behind their type's selector).
#include "platform/cdr/Cdr.h"
#include "../tests/support/platform/RecordedTypes.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

using namespace platform;

namespace {

TypePtr WideSample() {
    const TypePtr small = MakeEnum("fuzz::Small", {{"A", 0}, {"B", 5}}, 8);
    const TypePtr choice = MakeUnion("fuzz::Choice", small,
                                     {{"a", MakeWString(4), {0}}, {"b", MakeArray(MakePrimitive(TypeKind::CHAR16), {2, 2}), {5}}},
                                     Extensibility::MUTABLE);
    return MakeStruct("fuzz::WideSample", nullptr,
                      {{.name = "key", .type = MakeWString(), .isKey = true},
                       {"q", MakePrimitive(TypeKind::FLOAT128)},
                       {"choice", choice},
                       {.name = "opt", .type = MakeSequence(MakeSequence(MakeString(3)), 4), .isOptional = true},
                       {"smalls", MakeSequence(small, 8)}},
                      Extensibility::APPENDABLE);
}

const std::vector<TypePtr>& Types() {
    static const std::vector<TypePtr> types{
        recorded::KeyedSeq(),         recorded::Keyed256(),      recorded::Struct256(),   recorded::CpuStats(),
        recorded::AppendableSample(), recorded::MutableSample(), recorded::FinalSample(), recorded::PlainSample(),
        WideSample()};
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::vector<TypePtr>& types = Types();
    const TypePtr& type = types[data[0] % types.size()];
    const bool keyOnly = (data[0] / types.size()) % 2 == 1;
    const std::span<const std::byte> payload(reinterpret_cast<const std::byte*>(data + 1), size - 1);
    try {
        const DynamicData sample = keyOnly ? DecodeKey(type, payload) : Decode(type, payload);
        for (const CdrVersion version : {CdrVersion::XCDR1, CdrVersion::XCDR2}) {
            const std::vector<std::byte> encoded = Encode(sample, version);
            if (Encode(Decode(type, encoded), version) != encoded) {
                std::abort(); // the encoder and the decoder disagree
            }
        }
    } catch (const std::runtime_error&) {
        // a refused payload is the expected outcome for most inputs
    }
    return 0;
}
