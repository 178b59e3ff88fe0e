/*
 * Builds each type's default sample once per thread and hands out copies of it.
 */
#include "platform/cdr/SamplePrototype.h"

#include <memory>
#include <unordered_map>

namespace platform {

DynamicData SamplePrototype::NewSample(const TypePtr& type) {
    thread_local std::unordered_map<const DynamicType*, std::unique_ptr<const DynamicData>> prototypes;
    const auto found = prototypes.find(type.get());
    if (found != prototypes.end()) {
        return *found->second;
    }
    // Clearing comes before the insertion, so the new prototype survives it and the table never
    // holds more than MAX_PROTOTYPES entries.
    if (prototypes.size() >= MAX_PROTOTYPES) {
        prototypes.clear();
    }
    const DynamicData& prototype =
        *prototypes.emplace(type.get(), std::make_unique<const DynamicData>(type)).first->second;
    return prototype;
}

} // namespace platform
