#pragma once
// A named publisher and the data writers created in it, found by name.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/domain/DataWriter.h"
#include "platform/xml/QosPolicies.h"

namespace eprosima::fastdds::dds {
class Publisher;
}

namespace platform {

class Publisher {
public:
    Publisher(std::string name, eprosima::fastdds::dds::Publisher* publisher);

    const std::string& Name() const { return m_name; }

    // Whether writers created from now on start enabled.
    void SetAutoenableCreatedEntities(bool autoenable);
    bool AutoenableCreatedEntities() const;

    // A writer named `qos.entityName` (may be empty); it starts disabled unless the publisher autoenables.
    std::shared_ptr<DataWriter> CreateDataWriter(const std::shared_ptr<Topic>& topic, const QosPolicies& qos);
    std::shared_ptr<DataWriter> LookupDataWriter(const std::string& name) const;
    std::vector<std::shared_ptr<DataWriter>> DataWriters() const;

    void Enable();
    // Marks every writer closed; the participant deletes the Fast DDS entities.
    void Close();

private:
    std::string m_name;
    mutable std::mutex m_mutex;
    eprosima::fastdds::dds::Publisher* m_publisher;
    std::vector<std::shared_ptr<DataWriter>> m_writers;
};

} // namespace platform
