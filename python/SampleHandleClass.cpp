// The Python class DissectedSampleInterface: a shared handle on one dissected sample. Its methods keep the
// interpreter lock; they take no engine lock.
#include <memory>

#include "BindingTypes.h"
#include "DissectedSampleInterface.h"
#include "ModuleParts.h"

using Zendrix::DissectedSampleInterface;

void BindDissectedSampleInterface(py::module_& module) {
    py::class_<DissectedSampleInterface, std::shared_ptr<DissectedSampleInterface>>(module,
                                                                                     "DissectedSampleInterface")
        .def(py::init<>())
        .def("IsNull", &DissectedSampleInterface::IsNull)
        .def("BufferMaxSize", &DissectedSampleInterface::BufferMaxSize)
        // The fixed-layout buffer, copied, when the sample carries one; the engine's configuration check keeps that
        // output off, so this is None.
        .def("GetBuffer",
             [](const DissectedSampleInterface& sample) -> py::object {
                 const uint8_t* buffer = sample.GetBuffer();
                 if (buffer == nullptr) {
                     return py::none();
                 }
                 return py::bytes(reinterpret_cast<const char*>(buffer), sample.BufferMaxSize());
             })
        .def("TypeName", &DissectedSampleInterface::TypeName)
        .def("ToJson", &DissectedSampleInterface::ToJson)
        .def("ToMap", &DissectedSampleInterface::ToMap);
}
