#pragma once
// A file name given from Python: str, bytes, bytearray or any os.PathLike (such as pathlib.Path), turned into bytes
// as os.fsencode does, so that a name that is not valid UTF-8 (a str with escaped bytes, or bytes) reaches the file
// system unchanged.
#include <string>

#include "BindingTypes.h"

struct PathText {
    std::string text;
};

// The accepted types as signatures name them.
inline constexpr char kPathTypeName[] = "Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]";

// The bytes of a path object; false, with no Python error set, when source is no path.
inline bool LoadPathBytes(py::handle source, std::string& text) {
    py::object path = py::reinterpret_borrow<py::object>(source);
    if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) && !py::isinstance<py::bytearray>(path)) {
        if (!py::hasattr(path, "__fspath__")) {
            return false;
        }
        path = py::reinterpret_steal<py::object>(PyOS_FSPath(source.ptr()));
        if (!path) {
            PyErr_Clear();
            return false;
        }
    }
    if (py::isinstance<py::str>(path)) {
        path = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(path.ptr()));
        if (!path) {
            PyErr_Clear();
            return false;
        }
    }
    if (py::isinstance<py::bytearray>(path)) {
        text = std::string(PyByteArray_AS_STRING(path.ptr()), static_cast<size_t>(PyByteArray_GET_SIZE(path.ptr())));
        return true;
    }
    text = std::string(PyBytes_AS_STRING(path.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(path.ptr())));
    return true;
}

namespace pybind11::detail {

template <>
struct type_caster<PathText> {
    PYBIND11_TYPE_CASTER(PathText, const_name(kPathTypeName));

    bool load(handle source, bool) { return LoadPathBytes(source, value.text); }
};

} // namespace pybind11::detail
