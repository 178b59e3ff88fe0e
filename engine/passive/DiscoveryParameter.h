#pragma once
// One row of a discovery processor's parameter table: a parameter id the announcement decodes, its name as log
// lines give it, the length its value must have and what the value sets in the record. The processors walk an
// announcement's parameter list over their table instead of a case per id.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Logger.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "passive/capture/RepeatedRecords.h"

template <class Record>
struct DiscoveryParameter {
    static constexpr size_t ANY_LENGTH = 0;

    // What a value is decoded with besides the record: the announcing message (byte order, GUID prefix) and the
    // key whose word 4 an entity GUID sets.
    struct Value {
        std::span<const std::byte> bytes;
        const RTPSDataSubMessage& message;
        RTPSGuidKey& key;

        bool LittleEndian() const { return !message.header->big_endian; }
    };

    uint16_t id;
    std::string_view name;
    size_t length; // ANY_LENGTH: a value of any length is decoded
    void (*set)(Record& record, const Value& value);
    // The text of what the record keeps when the value has another length; null: such a value is skipped silently.
    std::string (*current)(const Record& record);

    // Walks the list, setting the record from every parameter of the table (a later occurrence overwrites an earlier
    // one) and skipping the others. A value of the wrong length is skipped with the error line "Dissected a
    // <announcement> message with <name> not equal to <length> bytes. Setting by default to <current>", written the
    // first few times per parameter and sending participant (`warnings`). Returns how the walk ended: End, or
    // Malformed for a list that runs past its bytes.
    static RTPSParameterListReader::Step DecodeList(std::span<const DiscoveryParameter> table,
                                                    std::string_view announcement, RTPSParameterListReader& reader,
                                                    const RTPSDataSubMessage& message, Record& record, RTPSGuidKey& key,
                                                    RepeatedRecords& warnings) {
        RTPSParameterListReader::Step step;
        while ((step = reader.Next()) == RTPSParameterListReader::Step::Parameter) {
            for (const DiscoveryParameter& row : table) {
                if (row.id == reader.Id()) {
                    row.Decode(announcement, reader.Value(), message, record, key, warnings);
                    break;
                }
            }
        }
        return step;
    }

private:
    void Decode(std::string_view announcement, std::span<const std::byte> bytes, const RTPSDataSubMessage& message,
                Record& record, RTPSGuidKey& key, RepeatedRecords& warnings) const {
        if (length == ANY_LENGTH || bytes.size() == length) {
            set(record, Value{bytes, message, key});
        } else if (current != nullptr && warnings.Write(name, message.rtps_header->guid_prefix_text)) {
            ZLOG_ERROR << "Dissected a " << announcement << " message with " << name << " not equal to " << length
                       << " bytes. Setting by default to " << current(record);
        }
    }
};
