#pragma once
// Text that the module returns, decoded so that no bytes make the conversion fail: a file name as os.fsdecode
// decodes it (bytes that are not UTF-8 become lone surrogates, which os.fsencode and every path argument of this
// module turn back into the same bytes), and text of samples and of captured names as the engine's JSON output
// writes it (each byte that is not UTF-8 becomes U+FFFD).
#include <map>
#include <string>
#include <utility>

#include "BindingTypes.h"

struct FileSystemText {
    FileSystemText() = default;
    FileSystemText(std::string name) : text(std::move(name)) {} // NOLINT: as implicit as the std::string it wraps
    std::string text;
};

struct ReplacedText {
    ReplacedText() = default;
    ReplacedText(std::string value) : text(std::move(value)) {} // NOLINT: as implicit as the std::string it wraps
    std::string text;
};

struct ReplacedTextMap {
    std::map<std::string, std::string> values;
};

// A flat map handed to a Python handler without a copy; it must outlive the call.
struct ReplacedTextMapView {
    const std::map<std::string, std::string>* values = nullptr;
};

// The Python text of text decoded with the given error handler; null with a Python error set when that fails.
inline PyObject* DecodedUtf8(const std::string& text, const char* errors) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), errors);
}

// A new dict of the map's keys and values, each decoded as ReplacedText is.
inline py::dict ReplacedDict(const std::map<std::string, std::string>& map) {
    const auto decoded = [](const std::string& text) {
        PyObject* object = DecodedUtf8(text, "replace");
        if (object == nullptr) {
            throw py::error_already_set();
        }
        return py::reinterpret_steal<py::str>(object);
    };
    py::dict dict;
    for (const auto& [key, value] : map) {
        dict[decoded(key)] = decoded(value);
    }
    return dict;
}

namespace pybind11::detail {

template <>
struct type_caster<FileSystemText> {
    PYBIND11_TYPE_CASTER(FileSystemText, const_name("str"));

    bool load(handle, bool) { return false; } // only returned, never taken

    static handle cast(const FileSystemText& file, return_value_policy, handle) {
        return PyUnicode_DecodeFSDefaultAndSize(file.text.data(), static_cast<Py_ssize_t>(file.text.size()));
    }
};

template <>
struct type_caster<ReplacedText> {
    PYBIND11_TYPE_CASTER(ReplacedText, const_name("str"));

    bool load(handle, bool) { return false; } // only returned, never taken

    static handle cast(const ReplacedText& value, return_value_policy, handle) {
        return DecodedUtf8(value.text, "replace");
    }
};

template <>
struct type_caster<ReplacedTextMap> {
    PYBIND11_TYPE_CASTER(ReplacedTextMap, const_name("Dict[str, str]"));

    bool load(handle, bool) { return false; } // only returned, never taken

    static handle cast(const ReplacedTextMap& map, return_value_policy, handle) {
        return ReplacedDict(map.values).release();
    }
};

template <>
struct type_caster<ReplacedTextMapView> {
    PYBIND11_TYPE_CASTER(ReplacedTextMapView, const_name("Dict[str, str]"));

    bool load(handle, bool) { return false; } // only returned, never taken

    static handle cast(const ReplacedTextMapView& map, return_value_policy, handle) {
        return ReplacedDict(*map.values).release();
    }
};

} // namespace pybind11::detail
