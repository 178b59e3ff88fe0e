#pragma once
// A file name given from Python: what a text argument takes (str, bytes, bytearray) or any os.PathLike, such as
// pathlib.Path.
#include <string>
#include <utility>

#include "BindingTypes.h"

struct PathText {
    std::string text;
};

namespace pybind11::detail {

template <>
struct type_caster<PathText> {
    PYBIND11_TYPE_CASTER(PathText, const_name("Union[str, os.PathLike[str]]"));

    bool load(handle source, bool convert) {
        if (LoadText(source, convert)) {
            return true;
        }
        if (!hasattr(source, "__fspath__")) {
            return false;
        }
        const object path = reinterpret_steal<object>(PyOS_FSPath(source.ptr()));
        if (!path) {
            PyErr_Clear();
            return false;
        }
        return LoadText(path, convert);
    }

private:
    bool LoadText(handle source, bool convert) {
        make_caster<std::string> text;
        if (!text.load(source, convert)) {
            return false;
        }
        value.text = cast_op<std::string&&>(std::move(text));
        return true;
    }
};

} // namespace pybind11::detail
