// Engine errors reach Python with the binding library's usual exception classes, and with their whole text even
// where it quotes bytes that are not UTF-8 (a file name given as bytes, a captured name): the text is decoded as
// os.fsdecode decodes a file name, so such bytes come back from os.fsencode(str(error)) unchanged.
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "BindingTypes.h"
#include "ModuleParts.h"

namespace {

void SetError(PyObject* type, const char* text) {
    PyObject* message = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "surrogateescape");
    if (message == nullptr) {
        return; // the decoding's own error (MemoryError) stays set
    }
    PyErr_SetObject(type, message);
    Py_DECREF(message);
}

void TranslateKeepingTheText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const py::error_already_set&) {
        throw;
    } catch (const py::builtin_exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::domain_error& e) {
        SetError(PyExc_ValueError, e.what());
    } catch (const std::invalid_argument& e) {
        SetError(PyExc_ValueError, e.what());
    } catch (const std::length_error& e) {
        SetError(PyExc_ValueError, e.what());
    } catch (const std::out_of_range& e) {
        SetError(PyExc_IndexError, e.what());
    } catch (const std::range_error& e) {
        SetError(PyExc_ValueError, e.what());
    } catch (const std::overflow_error& e) {
        SetError(PyExc_OverflowError, e.what());
    } catch (const std::exception& e) {
        SetError(PyExc_RuntimeError, e.what());
    }
}

} // namespace

void TranslateErrorsKeepingTheirText() {
    py::register_local_exception_translator(&TranslateKeepingTheText);
}
