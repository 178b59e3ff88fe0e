#include "EndpointInfo.h"

namespace Zendrix {

EndpointInfo::EndpointInfo(const EndpointInfo& other)
    : entityName(other.entityName),
      parentName(other.parentName),
      entityFullName(other.entityFullName),
      topicName(other.topicName),
      typeName(other.typeName),
      GUID(other.GUID) {}

} // namespace Zendrix
