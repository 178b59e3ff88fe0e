// The module entry: PYBIND11_MODULE checks the interpreter version against the one the module was built for and
// turns an exception of the definition into ImportError.
#include "BindingTypes.h"
#include "LiveEngines.h"
#include "ModuleParts.h"

PYBIND11_MODULE(Zendrix_Orvanta_Py, module) {
    module.doc() = "A Python binding of Zendrix.Orvanta";
    BindOrvanta(module);
    BindTypeRecords(module);
    BindVectorStr(module);
    BindEngineConfiguration(module);
    BindEngineOperationMode(module);
    BindUnionMemberInfo(module);
    BindElementTypeKind(module);
    BindEndpointAndFactoryRecords(module);
    BindLogSeverityLevel(module);
    BindEngineListener(module);
    BindEngineListenerEventsOptions(module);
    BindDissectedSampleInterface(module);
    BindOutputFormats(module);
    // Engine threads must not call into an interpreter that is being finalised.
    LiveEngines::ShutDownAtExit();
}
