// Reading and making the Python values of plant scripts. Every reader checks
// what it gets and raises a VerifyException naming the value; the caller
// holds the interpreter's lock.
//
// - `PyValues` — the one reader of Python values: lenient integers (a float truncated, a bool 0 or
//   1), numbers, texts as bytes (UTF-8 with surrogate escapes both ways), each failure a
//   `VerifyException` naming the value; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"

#include <string>

namespace pyvalues
{
/// Where a check sits: the unit's source name and the line.
struct Site
{
    const char* file;
    int line;
};

/// The attribute `name` of `object` (a new reference); raises when missing.
PyObjectRef attribute(PyObject* object, const char* name, Site site);
/// Whether `object` has the attribute.
bool hasAttribute(PyObject* object, const char* name);

/// An integer as Python 2's int reader took it: a float is truncated toward
/// zero, a bool counts 0 or 1. Raises outside the 32-bit range or for other
/// types.
int32_t toInt(PyObject* value, const char* what, Site site);
/// A number as a double; raises for what is not a number.
double toDouble(PyObject* value, const char* what, Site site);
/// A text as 8-bit bytes: UTF-8 with surrogate escapes, so any byte string
/// made by `makeString` comes back unchanged. Raises for non-text.
std::string toString(PyObject* value, const char* what, Site site);
/// Whether the value is a text (str or a subtype).
bool isString(PyObject* value);

/// New Python values; raise when they cannot be made.
PyObjectRef makeFloat(double value, Site site);
PyObjectRef makeInt(long value, Site site);
PyObjectRef makeString(const std::string& bytes, Site site);

/// Sets the attribute; raises on failure.
void setAttribute(PyObject* object, const char* name, PyObject* value, Site site);
/// str(value) as bytes; raises on failure.
std::string str(PyObject* value, Site site);
/// Whether `object` is an instance of `cls` (answer 1 only).
bool isInstance(PyObject* object, PyObject* cls);
} // namespace pyvalues
