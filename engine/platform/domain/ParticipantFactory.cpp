/*
 * Reads and writes one flag in the QoS of the DomainParticipantFactory singleton, so the setting
 * lives in Fast DDS and no copy is kept here.
 */
#include "platform/domain/ParticipantFactory.h"

#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/domain/qos/DomainParticipantFactoryQos.hpp>

#include "platform/domain/ReturnCode.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;

void ParticipantFactory::SetAutoenableCreatedEntities(bool autoenable) {
    fdds::DomainParticipantFactoryQos qos;
    // The current QoS is read first, so that set_qos changes this flag alone and writes the other
    // factory settings back as they were.
    CheckReturnCode(fdds::DomainParticipantFactory::get_instance()->get_qos(qos), "get_qos of the participant factory");
    qos.entity_factory().autoenable_created_entities = autoenable;
    CheckReturnCode(fdds::DomainParticipantFactory::get_instance()->set_qos(qos), "set_qos of the participant factory");
}

bool ParticipantFactory::AutoenableCreatedEntities() {
    fdds::DomainParticipantFactoryQos qos;
    CheckReturnCode(fdds::DomainParticipantFactory::get_instance()->get_qos(qos), "get_qos of the participant factory");
    return qos.entity_factory().autoenable_created_entities;
}

} // namespace platform
