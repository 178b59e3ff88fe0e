// The Python class DissectedSampleInterface: a shared handle on one dissected sample. Its methods keep the
// interpreter lock; they take no engine lock.
#include <memory>
#include <optional>

#include "BindingTypes.h"
#include "DissectedSampleInterface.h"
#include "ModuleParts.h"
#include "ReturnedText.h"

using Zendrix::DissectedSampleInterface;

void BindDissectedSampleInterface(py::module_& module) {
    Registered<DissectedSampleInterfaceClass>(module, "DissectedSampleInterface")
        .def(py::init<>(), "A handle that holds no sample.")
        .def("IsNull", &DissectedSampleInterface::IsNull, "True when the handle holds no sample.")
        .def("BufferMaxSize", &DissectedSampleInterface::BufferMaxSize,
             "Size in bytes of the fixed-layout buffer of the sample's type; 0 without a sample.")
        // The fixed-layout buffer, copied, when the sample carries one; the engine's configuration check keeps that
        // output off, so this is None.
        .def(
            "GetBuffer",
            [](const DissectedSampleInterface& sample) -> std::optional<py::bytes> {
                const uint8_t* buffer = sample.GetBuffer();
                if (buffer == nullptr) {
                    return std::nullopt;
                }
                return py::bytes(reinterpret_cast<const char*>(buffer), sample.BufferMaxSize());
            },
            "The fixed-layout buffer: None, since that output is never enabled.")
        .def(
            "TypeName", [](const DissectedSampleInterface& sample) { return ReplacedText(sample.TypeName()); },
            "The name of the sample's data type.")
        .def("ToJson", &DissectedSampleInterface::ToJson, "The sample as compact JSON text.")
        .def(
            "ToMap", [](const DissectedSampleInterface& sample) { return ReplacedTextMap{sample.ToMap()}; },
            "The sample's flat key/value map; bytes of a value that are not UTF-8 read as U+FFFD.");
}
