// Our codec first: Fast DDS defines CDR_BE and CDR_LE as macros, which would rewrite its constants.
#include "platform/cdr/Cdr.h"
#include "platform/domain/DynamicTopicType.h"

#include <fastdds/dds/log/Log.hpp>
#include <fastdds/rtps/common/InstanceHandle.h>
#include <fastdds/rtps/common/SerializedPayload.h>

#include <cstring>
#include <exception>
#include <span>
#include <vector>

#include "platform/data/DynamicData.h"
#include "platform/domain/WriterRepresentations.h"
#include "platform/types/DynamicType.h"

namespace platform {

namespace {

// Fast DDS asks for the serialized size of a sample and then serializes it, on the same thread: the bytes encoded to
// answer the first call are kept for the second. The size call always encodes afresh and serialize consumes what it
// kept, so a sample changed between two writes is never sent with old bytes.
struct EncodedSample {
    const void* data = nullptr;
    std::vector<std::byte> bytes;
};
thread_local EncodedSample t_lastEncoded;

thread_local bool t_taking = false;
thread_local bool t_takingRaw = false;

size_t EncodeForSerialize(const void* data, CdrVersion version) {
    t_lastEncoded.data = nullptr;
    t_lastEncoded.bytes = Encode(*static_cast<const DynamicData*>(data), version);
    t_lastEncoded.data = data;
    return t_lastEncoded.bytes.size();
}

// What the payload pools preallocate per sample; larger samples make the pools grow.
constexpr uint32_t TYPICAL_SAMPLE_SIZE = 1024;

} // namespace

DynamicTopicType::TakeScope::TakeScope(bool raw) {
    t_taking = true;
    t_takingRaw = raw;
}

DynamicTopicType::TakeScope::~TakeScope() {
    t_taking = false;
    t_takingRaw = false;
}

DynamicTopicType::DynamicTopicType(TypePtr type, const std::string& registeredName)
    : m_type(std::move(type)),
      m_writeVersion(WriterRepresentations::NeedsXcdr2(*m_type) ? CdrVersion::XCDR2 : CdrVersion::XCDR1) {
    setName(registeredName.c_str());
    m_typeSize = TYPICAL_SAMPLE_SIZE;
    m_isGetKeyDefined = m_type->Resolved().Kind() == TypeKind::STRUCTURE && m_type->Resolved().HasKey();
    auto_fill_type_object(false);
    auto_fill_type_information(false);
}

bool DynamicTopicType::serialize(void* data, eprosima::fastrtps::rtps::SerializedPayload_t* payload) {
    try {
        if (t_lastEncoded.data != data) {
            EncodeForSerialize(data, m_writeVersion);
        }
        t_lastEncoded.data = nullptr;
        const std::vector<std::byte>& bytes = t_lastEncoded.bytes;
        if (bytes.size() > payload->max_size) {
            EPROSIMA_LOG_ERROR(ZENDRIX_TYPE, "Sample of type " << getName() << " needs " << bytes.size()
                                                               << " bytes, the payload holds " << payload->max_size);
            return false;
        }
        std::memcpy(payload->data, bytes.data(), bytes.size());
        payload->length = static_cast<uint32_t>(bytes.size());
        payload->encapsulation = (static_cast<uint8_t>(bytes[1]) & 1) != 0 ? CDR_LE : CDR_BE;
        return true;
    } catch (const std::exception& error) {
        t_lastEncoded.data = nullptr;
        EPROSIMA_LOG_ERROR(ZENDRIX_TYPE, "Cannot serialize a sample of type " << getName() << ": " << error.what());
        return false;
    }
}

bool DynamicTopicType::deserialize(eprosima::fastrtps::rtps::SerializedPayload_t* payload, void* data) {
    if (payload->length == 0) {
        return false; // a change without data (a dispose or unregister whose key Fast DDS kept aside): nothing to read
    }
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(payload->data), payload->length);
    if (t_takingRaw) {
        static_cast<std::vector<std::byte>*>(data)->assign(bytes.begin(), bytes.end());
        return true;
    }
    auto& sample = *static_cast<DynamicData*>(data);
    try {
        sample = Decode(m_type, bytes);
        return true;
    } catch (const std::exception& error) {
        if (m_isGetKeyDefined && !t_taking) {
            try {
                sample = DecodeKey(m_type, bytes);
                return true;
            } catch (const std::exception&) {
            }
        }
        EPROSIMA_LOG_ERROR(ZENDRIX_TYPE, "Cannot deserialize a sample of type " << getName() << ": " << error.what());
        return false;
    }
}

std::function<uint32_t()> DynamicTopicType::getSerializedSizeProvider(void* data) {
    return [data, version = m_writeVersion]() -> uint32_t {
        try {
            return static_cast<uint32_t>(EncodeForSerialize(data, version));
        } catch (const std::exception&) {
            // serialize reports the failure; a minimal size lets it be reached.
            t_lastEncoded.data = nullptr;
            return 4;
        }
    };
}

void* DynamicTopicType::createData() {
    return new DynamicData(m_type);
}

void DynamicTopicType::deleteData(void* data) {
    if (t_lastEncoded.data == data) {
        t_lastEncoded.data = nullptr;
    }
    delete static_cast<DynamicData*>(data);
}

bool DynamicTopicType::getKey(void* data, eprosima::fastrtps::rtps::InstanceHandle_t* handle, bool) {
    if (!m_isGetKeyDefined) {
        return false;
    }
    try {
        const std::array<uint8_t, 16> hash = ComputeKeyHash(*static_cast<const DynamicData*>(data));
        for (size_t i = 0; i < hash.size(); ++i) {
            handle->value[i] = hash[i];
        }
        return true;
    } catch (const std::exception& error) {
        EPROSIMA_LOG_ERROR(ZENDRIX_TYPE, "Cannot compute the key of a sample of type " << getName() << ": "
                                                                                        << error.what());
        return false;
    }
}

} // namespace platform
