// The Python class VectorStr: a vector of text (such as the file names of ddsConfigurationFilesPath) with the list
// protocol. Every item taken from Python is a path as PathText converts it, so str, bytes and os.PathLike items
// behave as they do in the standard library's file functions; anything else is refused naming the item. Items are
// returned as os.fsdecode returns a file name, so that every item added can be read back.
#include <algorithm>
#include <string>
#include <vector>

#include "BindingTypes.h"
#include "ModuleParts.h"
#include "PathText.h"
#include "ReturnedText.h"

namespace {

using Strings = std::vector<std::string>;

std::string ItemText(py::handle item) {
    std::string text;
    if (!LoadPathBytes(item, text)) {
        throw py::type_error("VectorStr items must be str, bytes or os.PathLike, not " +
                             std::string(py::str(py::type::handle_of(item).attr("__name__"))) + " " +
                             std::string(py::repr(item)));
    }
    return text;
}

// One item, converted or refused with a TypeError that names it.
struct Item {
    std::string text;
};

// The items of any iterable but a single path (a str would otherwise give one item per character).
struct Items {
    Strings texts;
};

} // namespace

namespace pybind11::detail {

template <>
struct type_caster<Item> {
    PYBIND11_TYPE_CASTER(Item, const_name(kPathTypeName));

    bool load(handle source, bool) {
        value.text = ItemText(source);
        return true;
    }
};

template <>
struct type_caster<Items> {
    PYBIND11_TYPE_CASTER(Items, const_name("Iterable[") + const_name(kPathTypeName) + const_name("]"));

    bool load(handle source, bool) {
        std::string single;
        if (LoadPathBytes(source, single) || !py::isinstance<py::iterable>(source)) {
            throw py::type_error("VectorStr takes an iterable of str, bytes or os.PathLike items, not " +
                                 std::string(py::repr(source)));
        }
        value.texts.clear();
        for (py::handle item : py::reinterpret_borrow<py::iterable>(source)) {
            value.texts.push_back(ItemText(item));
        }
        return true;
    }
};

} // namespace pybind11::detail

namespace {

// An index counted from the end when negative, as list indices are.
size_t Position(const Strings& items, py::ssize_t index) {
    const auto size = static_cast<py::ssize_t>(items.size());
    if (index < 0) {
        index += size;
    }
    if (index < 0 || index >= size) {
        throw py::index_error("VectorStr index out of range");
    }
    return static_cast<size_t>(index);
}

// An insertion point, clamped to the list as list.insert does.
size_t InsertionPoint(const Strings& items, py::ssize_t index) {
    const auto size = static_cast<py::ssize_t>(items.size());
    if (index < 0) {
        index = std::max<py::ssize_t>(index + size, 0);
    }
    return static_cast<size_t>(std::min(index, size));
}

struct SliceRange {
    size_t start, step, length;
    bool forward;
};

SliceRange Range(const Strings& items, const py::slice& slice) {
    size_t start = 0, stop = 0, step = 0, length = 0;
    if (!slice.compute(items.size(), &start, &stop, &step, &length)) {
        throw py::error_already_set();
    }
    return {start, step, length, static_cast<py::ssize_t>(step) > 0};
}

size_t At(const SliceRange& range, size_t i) {
    return static_cast<size_t>(static_cast<py::ssize_t>(range.start) +
                               static_cast<py::ssize_t>(i) * static_cast<py::ssize_t>(range.step));
}

void AssignSlice(Strings& items, const py::slice& slice, Strings values) {
    const SliceRange range = Range(items, slice);
    if (range.step == 1) {
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(range.start);
        items.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(range.start), values.begin(), values.end());
        return;
    }
    if (values.size() != range.length) {
        throw py::value_error("attempt to assign a sequence of size " + std::to_string(values.size()) +
                              " to an extended slice of size " + std::to_string(range.length));
    }
    for (size_t i = 0; i < range.length; ++i) {
        items[At(range, i)] = std::move(values[i]);
    }
}

void DeleteSlice(Strings& items, const py::slice& slice) {
    const SliceRange range = Range(items, slice);
    std::vector<bool> deleted(items.size(), false);
    for (size_t i = 0; i < range.length; ++i) {
        deleted[At(range, i)] = true;
    }
    size_t index = 0;
    std::erase_if(items, [&](const std::string&) { return deleted[index++]; });
}

FileSystemText Repr(const Strings& items) {
    std::string text = "VectorStr[";
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + items[i];
    }
    return FileSystemText(text + "]");
}

} // namespace

void BindVectorStr(py::module_& module) {
    py::class_<Strings>(module, "VectorStr", "A list of str; one read from a record changes that record.")
        .def(py::init<>(), "An empty list.")
        .def(py::init([](Items items) { return Strings(std::move(items.texts)); }),
             "A list of the items, each str, bytes or os.PathLike (taken as os.fsencode takes it).", py::arg("items"))
        .def(
            "__len__", [](const Strings& items) { return items.size(); }, "The number of items.")
        .def(
            "__bool__", [](const Strings& items) { return !items.empty(); }, "True when the list has items.")
        .def(
            "__iter__",
            [](const Strings& items) {
                return py::make_iterator<py::return_value_policy::copy, Strings::const_iterator,
                                         Strings::const_iterator, FileSystemText>(items.begin(), items.end());
            },
            "The items in order.", py::keep_alive<0, 1>())
        .def(
            "__getitem__",
            [](const Strings& items, py::ssize_t index) { return FileSystemText(items[Position(items, index)]); },
            "The item at the index (negative: from the end).", py::arg("index"))
        .def(
            "__getitem__",
            [](const Strings& items, const py::slice& slice) {
                const SliceRange range = Range(items, slice);
                Strings part;
                for (size_t i = 0; i < range.length; ++i) {
                    part.push_back(items[At(range, i)]);
                }
                return part;
            },
            "A new list of the items of the slice.", py::arg("slice"))
        .def(
            "__setitem__",
            [](Strings& items, py::ssize_t index, Item item) { items[Position(items, index)] = std::move(item.text); },
            "Replaces the item at the index.", py::arg("index"), py::arg("item"))
        .def(
            "__setitem__",
            [](Strings& items, const py::slice& slice, Items values) {
                AssignSlice(items, slice, std::move(values.texts));
            },
            "Replaces the items of the slice.", py::arg("slice"), py::arg("items"))
        .def(
            "__delitem__",
            [](Strings& items, py::ssize_t index) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(Position(items, index)));
            },
            "Removes the item at the index.", py::arg("index"))
        .def("__delitem__", &DeleteSlice, "Removes the items of the slice.", py::arg("slice"))
        .def(
            "__contains__",
            [](const Strings& items, Item item) {
                return std::find(items.begin(), items.end(), item.text) != items.end();
            },
            "True when the list holds the item.", py::arg("item"))
        .def(
            "__eq__", [](const Strings& items, const Strings& other) { return items == other; },
            "True when both lists hold the same items in the same order.", py::arg("other"), py::is_operator())
        .def(
            "__ne__", [](const Strings& items, const Strings& other) { return items != other; },
            "True when the lists differ.", py::arg("other"), py::is_operator())
        .def("__repr__", &Repr, "The items, without quotes.")
        .def(
            "append", [](Strings& items, Item item) { items.push_back(std::move(item.text)); },
            "Adds an item to the end.", py::arg("item"))
        .def(
            "extend",
            [](Strings& items, Items values) { items.insert(items.end(), values.texts.begin(), values.texts.end()); },
            "Adds the items to the end.", py::arg("items"))
        .def(
            "insert",
            [](Strings& items, py::ssize_t index, Item item) {
                items.insert(items.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(items, index)),
                             std::move(item.text));
            },
            "Inserts an item before the index.", py::arg("index"), py::arg("item"))
        .def(
            "pop",
            [](Strings& items, py::ssize_t index) {
                const size_t position = Position(items, index);
                FileSystemText item(std::move(items[position]));
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
                return item;
            },
            "Removes and returns the item at the index, the last one by default.", py::arg("index") = -1)
        .def(
            "clear", [](Strings& items) { items.clear(); }, "Removes every item.")
        .def(
            "count", [](const Strings& items, Item item) { return std::count(items.begin(), items.end(), item.text); },
            "How many items equal the item.", py::arg("item"))
        .def(
            "remove",
            [](Strings& items, Item item) {
                const auto found = std::find(items.begin(), items.end(), item.text);
                if (found == items.end()) {
                    throw py::value_error("VectorStr.remove(x): x not in list");
                }
                items.erase(found);
            },
            "Removes the first item that equals the item; ValueError when there is none.", py::arg("item"));
}
