// IntrospectType: describes the layout of a type that the loaded DDS-XML files define, one element per flattened
// member, for a host that builds its own views of the data.
#include <exception>
#include <memory>
#include <stdexcept>

#include "Orvanta.h"
#include "config/EngineDDSConfig.h"
#include "core/LogAndThrow.h"
#include "core/Logger.h"
#include "core/OrvantaImpl.h"
#include "core/TypeIntrospector.h"
#include "dissection/TypeProcessor.h"

namespace Zendrix {

TypeInfo Orvanta::IntrospectType(const std::string& typeName) {
    ZLOG_DEBUG << "IntrospectType";
    // An object without its implementation (shut down, moved from) has no mode to check either.
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted) {
        LogAndThrow(error, "Cannot IntrospectType, Engine is not initialized");
    }
    if (m_impl->Mode() != EngineOperationMode::TYPE_INTROSPECTION) {
        LogAndThrow(error, "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION.");
    }
    if (!m_impl->m_initialized.load()) {
        LogAndThrow(error, "Cannot IntrospectType, Engine is not initialized");
    }
    if (!m_impl->m_running.load()) {
        LogAndThrow(error, "Cannot IntrospectType Message if the engine in not running. Call Run() before calling this "
                           "function");
    }

    const std::shared_ptr<EngineConfig>& config = m_impl->m_engineConfig;
    std::unique_ptr<TypeProcessor> processor;
    try {
        processor =
            std::make_unique<TypeProcessor>(typeName, config->m_engineDDSConfig->ExtractDynamicType(typeName), config);
    } catch (const std::exception& e) {
        LogAndThrow(error, " Error dissecting dynamic type = " + typeName + ". Error = " + e.what());
    }
    try {
        return TypeIntrospector::Introspect(*processor);
    } catch (const std::exception& e) {
        LogAndThrow(error, " Error intropsecting type = " + typeName + ". Error = " + e.what());
    }
}

} // namespace Zendrix
