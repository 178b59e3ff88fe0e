// libFuzzer target for the dissection of decoded samples: whatever a peer's payload decodes to must dissect, or be
// refused with one of the dissection's own errors, and a dissected sample must have one flat-map entry per JSON
// leaf (a walk that fell out of step with the column list shows as a different count, or as std::out_of_range).
// Input: byte 0 selects the type and whether the payload is key-only, as in CdrDecoderFuzzer; byte 1 selects the
// value formats; the rest is the payload, encapsulation header included.
// Seeds: tests/data/fuzz/DissectionFuzzer/ (the recorded payloads of tests/data/cdr behind both selectors).
#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "dissection/DynamicDataDissector.h"
#include "dissection/SampleMetadata.h"
#include "dissection/SampleMetadataDissector.h"
#include "dissection/TypeProcessor.h"
#include "platform/cdr/Cdr.h"
#include "../tests/support/platform/RecordedTypes.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

TypePtr Shapes() {
    const TypePtr color = MakeEnum("fuzz::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}});
    const TypePtr point = MakeStruct("fuzz::Point", nullptr, {{"x", MakePrimitive(TypeKind::INT16)}});
    const TypePtr choice = MakeUnion("fuzz::Choice", MakePrimitive(TypeKind::INT16),
                                     {{"p", point, {-1}},
                                      {"names", MakeSequence(MakeString(4), 3), {2, 3}},
                                      {"grid", MakeArray(MakePrimitive(TypeKind::CHAR8), {2, 2}), {4}}});
    return MakeStruct("fuzz::Shapes", nullptr,
                      {{"chars", MakeArray(MakePrimitive(TypeKind::CHAR8), {3})},
                       {"octets", MakeSequence(MakePrimitive(TypeKind::BYTE), 4)},
                       {.name = "opt", .type = MakeSequence(choice, 2), .isOptional = true},
                       {"colors", MakeArray(color, {2})},
                       {"nested", MakeSequence(MakeSequence(point, 2), 2)},
                       {"flag", MakePrimitive(TypeKind::BOOLEAN)}},
                      Extensibility::APPENDABLE);
}

const std::vector<TypePtr>& Types() {
    static const std::vector<TypePtr> types{
        recorded::KeyedSeq(),         recorded::Keyed256(),      recorded::Struct256(),   recorded::CpuStats(),
        recorded::AppendableSample(), recorded::MutableSample(), recorded::FinalSample(), recorded::PlainSample(),
        Shapes()};
    return types;
}

std::shared_ptr<EngineConfig> Config(uint8_t formats) {
    auto config = std::make_shared<EngineConfig>();
    config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::FLAT_MAP | DissectionBitMap::JSON_OBJECT);
    config->m_charArrayOutputFormat =
        (formats & 1) != 0 ? Zendrix::CharArrayFormat::STRING : Zendrix::CharArrayFormat::BYTE;
    config->m_byteArrayOutputFormat =
        (formats & 2) != 0 ? Zendrix::ByteArrayFormat::BUFFER : Zendrix::ByteArrayFormat::ELEMENT;
    config->m_booleanOutputFormat =
        (formats & 4) != 0 ? Zendrix::BooleanFormat::STRING : Zendrix::BooleanFormat::NUMERIC;
    config->m_enumOutputFormat = static_cast<Zendrix::EnumFormat>((formats >> 3) % 3);
    return config;
}

// The layout of a type under one set of value formats, built once.
const TypeProcessor& Processor(size_t type, uint8_t formats, const std::shared_ptr<EngineConfig>& config) {
    static std::map<std::pair<size_t, uint8_t>, std::unique_ptr<TypeProcessor>> processors;
    auto& processor = processors[{type, formats}];
    if (!processor) {
        processor = std::make_unique<TypeProcessor>(Types()[type]->Name(), Types()[type], config);
    }
    return *processor;
}

size_t Leaves(const OrderedJson& value) {
    if (value.is_object() || value.is_array()) {
        size_t count = 0;
        for (const OrderedJson& member : value) {
            count += Leaves(member);
        }
        return count;
    }
    return value.is_null() ? 0 : 1;
}

bool IsDissectionError(const std::string& message) {
    return message.starts_with("FLOAT_128_TYPE N/A in") ||
           message == "SEQUENCE_TYPE of WSTRING_TYPE is not supported" ||
           message.starts_with("Selected Union discriminator ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::vector<TypePtr>& types = Types();
    const size_t type = data[0] % types.size();
    const bool keyOnly = (data[0] / types.size()) % 2 == 1;
    const uint8_t formats = static_cast<uint8_t>(data[1] % 24);
    const std::span<const std::byte> payload(reinterpret_cast<const std::byte*>(data + 2), size - 2);
    DynamicData sample(types[type]);
    try {
        sample = keyOnly ? DecodeKey(types[type], payload) : Decode(types[type], payload);
    } catch (const std::runtime_error&) {
        return 0; // refused by the decoder
    }

    const auto config = Config(formats);
    const TypeProcessor& processor = Processor(type, formats, config);
    auto metadata = std::make_shared<SampleMetadata>(std::make_shared<SampleInfo>(SampleInfo::Default()), "T", 0,
                                                     nullptr);
    auto dissected = std::make_shared<DDSSample>(processor.totalSize, metadata, &processor.columns, config);
    try {
        const DynamicDataDissector dissector(sample.View(), dissected, config);
        SampleMetadataDissector::FeedOutputter(dissected, config);
    } catch (const std::out_of_range&) {
        std::abort(); // the walk left its column list
    } catch (const std::runtime_error& error) {
        if (!IsDissectionError(error.what())) {
            std::abort();
        }
        return 0;
    }
    size_t entries = 0;
    for (const auto& [key, value] : dissected->m_outputter.m_outputMap) {
        entries += key.starts_with("SampleData.") ? 1 : 0;
    }
    if (entries != Leaves(dissected->m_outputter.m_sampleJson.at("SampleData"))) {
        std::abort(); // a leaf written to one output and not to the other: the walk is out of step
    }
    (void)dissected->m_outputter.m_sampleJson.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return 0;
}
