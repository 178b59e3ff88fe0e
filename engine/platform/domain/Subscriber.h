#pragma once
// A named subscriber and the data readers created in it, found by name.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/domain/DataReader.h"
#include "platform/xml/QosPolicies.h"

namespace eprosima::fastdds::dds {
class Subscriber;
}

namespace platform {

class Subscriber {
public:
    Subscriber(std::string name, eprosima::fastdds::dds::Subscriber* subscriber);

    const std::string& Name() const { return m_name; }

    // Whether readers created from now on start enabled.
    void SetAutoenableCreatedEntities(bool autoenable);
    bool AutoenableCreatedEntities() const;

    // A reader named `qos.entityName` (may be empty); it starts disabled unless the subscriber autoenables. Its
    // data-available events notify its status condition.
    std::shared_ptr<DataReader> CreateDataReader(const std::shared_ptr<Topic>& topic, const QosPolicies& qos);
    std::shared_ptr<DataReader> LookupDataReader(const std::string& name) const;
    std::vector<std::shared_ptr<DataReader>> DataReaders() const;

    void Enable();
    // Marks every reader closed; the participant deletes the Fast DDS entities.
    void Close();

private:
    std::string m_name;
    mutable std::mutex m_mutex;
    eprosima::fastdds::dds::Subscriber* m_subscriber;
    std::vector<std::shared_ptr<DataReader>> m_readers;
};

} // namespace platform
