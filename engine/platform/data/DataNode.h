#pragma once
// One value inside a DynamicData tree; see DynamicData.h for the storage layout. Internal to the data module:
// callers use DynamicData, DataView and DataRef.
#include "platform/data/ByteBuffer.h"

#include <vector>

namespace platform {

class DynamicType;

struct DataNode {
    // A value of `type` (alias-resolved) holding that type's default.
    explicit DataNode(const DynamicType& type);

    const DynamicType* type; // alias-resolved; owned by the enclosing DynamicData's type
    ByteBuffer bytes;
    std::vector<DataNode> children;
};

} // namespace platform
