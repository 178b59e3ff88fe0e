#pragma once
// The participant's view of the data writers of its domain, fed by Fast DDS's discovery callback.
//
// Fast DDS 2.9 has no built-in publication reader to take from and cannot return a matched publication's data, so
// each announcement that the callback reports (on Fast DDS's discovery thread) is kept here twice: as a sample in a
// queue that Take empties, and as the latest data of that writer in a map by writer GUID. The participant's own
// writers are not reported (a DDS built-in reader never reports local entities). A writer that leaves becomes a
// sample without valid data and leaves the map. The queue holds at most MAX_QUEUED samples; older ones are dropped
// when nobody takes them, each reported to the drop handler.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/domain/StatusCondition.h"
#include "platform/sample/SampleInfo.h"

namespace eprosima::fastrtps::rtps {
struct GuidPrefix_t;
struct WriterDiscoveryInfo;
} // namespace eprosima::fastrtps::rtps

namespace platform {

struct PublicationBuiltinTopicData {
    Guid key;            // the writer's GUID
    Guid participantKey; // its participant's GUID
    std::string topicName;
    std::string typeName;
    // The writer's entity name; Fast DDS 2.9 does not carry one in its discovery data, so it stays empty.
    std::string publicationName;
};

struct PublicationSample {
    PublicationBuiltinTopicData data; // only the key is meaningful when info.validData is false
    SampleInfo info;
};

class PublicationDiscoveryReader {
public:
    static constexpr size_t MAX_QUEUED = 4096;

    PublicationDiscoveryReader();

    const StatusConditionPtr& GetStatusCondition() const { return m_condition; }
    std::vector<PublicationSample> Take();
    std::optional<PublicationBuiltinTopicData> MatchedPublicationData(const Guid& writer) const;
    // Called, on the thread that reports the announcement, with each sample dropped from a full queue.
    void SetDropHandler(std::function<void(const PublicationBuiltinTopicData&)> handler);
    std::vector<PublicationBuiltinTopicData> Publications() const;

    // Called by the participant's listener.
    void OnWriterDiscovery(const eprosima::fastrtps::rtps::GuidPrefix_t& ownPrefix,
                           const eprosima::fastrtps::rtps::WriterDiscoveryInfo& info);

private:
    StatusConditionPtr m_condition;
    mutable std::mutex m_mutex;
    std::deque<PublicationSample> m_queue;
    std::function<void(const PublicationBuiltinTopicData&)> m_dropHandler;
    std::map<std::array<uint8_t, 16>, PublicationBuiltinTopicData> m_writers;
    int64_t m_sequence = 0;
};

} // namespace platform
