#pragma once
// Included first by every translation unit of the module: vectors of text cross to Python as the VectorStr class
// (by reference, so that changes write through), never as converted lists.
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl_bind.h>

PYBIND11_MAKE_OPAQUE(std::vector<std::string>)

namespace py = pybind11;
