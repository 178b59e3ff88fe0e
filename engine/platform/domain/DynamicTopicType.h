#pragma once
// Fast DDS type support for one registered type whose samples are DynamicData: Fast DDS moves the serialized bytes,
// our XCDR codec turns them into samples and back, and computes the instance key hash.
#include <fastdds/dds/topic/TopicDataType.hpp>

#include <string>

#include "platform/types/TypePtr.h"

namespace platform {

enum class CdrVersion : uint8_t; // platform/cdr/Encapsulation.h, whose constants Fast DDS's macros would rewrite

class DynamicTopicType : public eprosima::fastdds::dds::TopicDataType {
public:
    // registeredName: the name on the wire, which must equal the peers' (Fast DDS matches endpoints by it, since no
    // type object is announced); the topic is keyed exactly when the type has key members.
    DynamicTopicType(TypePtr type, const std::string& registeredName);

    const TypePtr& Type() const { return m_type; }

    // The data objects Fast DDS hands in and out are DynamicData of the type.
    bool serialize(void* data, eprosima::fastrtps::rtps::SerializedPayload_t* payload) override;
    // A payload that is not a full sample is read as a key-only one (dispose or unregister without a key hash, which
    // Fast DDS deserializes to compute the instance), except while a TakeScope is open on the thread: a sample taken
    // for the application is either a full sample or refused. Under a raw TakeScope the data object is a
    // std::vector<std::byte> that receives the serialized payload as it stands, to be decoded later.
    bool deserialize(eprosima::fastrtps::rtps::SerializedPayload_t* payload, void* data) override;
    std::function<uint32_t()> getSerializedSizeProvider(void* data) override;
    void* createData() override;
    void deleteData(void* data) override;
    // force_md5 is ignored: the key hash follows the key's largest serialized size, as the RTPS standard defines it.
    bool getKey(void* data, eprosima::fastrtps::rtps::InstanceHandle_t* handle, bool force_md5 = false) override;

    // Marks the thread as taking samples for the application while it lives; raw: as serialized payloads.
    class TakeScope {
    public:
        explicit TakeScope(bool raw = false);
        ~TakeScope();
        TakeScope(const TakeScope&) = delete;
        TakeScope& operator=(const TakeScope&) = delete;
    };

private:
    TypePtr m_type;
    CdrVersion m_writeVersion; // XCDR2 for types with appendable or mutable parts (WriterRepresentations)
};

} // namespace platform
