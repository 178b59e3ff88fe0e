#pragma once
// The type processors of the three internal metadata types and the metadata block they make up: every sample's
// buffer ends with the sample information, the common metadata and the passive metadata, so every type processor
// built afterwards counts their total sizes in its own.
#include <functional>
#include <memory>
#include <string>

#include "platform/types/DynamicType.h"

class EngineConfig;

class MetadataTypeProcessors {
public:
    MetadataTypeProcessors() = delete;

    using TypeSource = std::function<platform::TypePtr(const std::string& typeName)>;

    // Builds the processors of "SampleInfoStruct", "CommonMetadataStruct" and "PassiveMetadataStruct" from the
    // types typeSource returns, stores them in self, then adds their total sizes to self's m_metadataBlockSize.
    // A failure to obtain or flatten a type throws std::runtime_error "Error dissecting dynamic type = <name>.
    // Error = <cause>".
    static void Build(const std::shared_ptr<EngineConfig>& self, const TypeSource& typeSource);

    // The engine's set-up of its metadata types: loads the internal types into self's EngineDDSConfig (which must
    // be set) and builds the three processors from them as Build does. Failures to load pass unchanged.
    static void InitConstantTypeProcessors(const std::shared_ptr<EngineConfig>& self);
};
