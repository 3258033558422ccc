/*
 * Keeps Python references balanced through an owning handle, and converts between Python objects
 * and C++ values on top of it. Creating functions wrap the new reference with `steal` at once, so
 * the handle's destructor gives it back. Failed conversions end in `fail`, which throws with the
 * caller's site; a Python error that the failing call set stays pending. Copying or destroying a
 * handle changes reference counts, so that too needs the interpreter's lock.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <cmath>
#include <limits>

PyObjectRef::PyObjectRef(const PyObjectRef& other) : m_object(other.m_object)
{
    Py_XINCREF(m_object);
}

PyObjectRef::~PyObjectRef()
{
    reset();
}

PyObjectRef& PyObjectRef::operator=(const PyObjectRef& other)
{
    // With the same object on both sides the count would not change, so self-assignment is covered
    // here too.
    if (other.m_object != m_object)
    {
        PyObject* old = m_object;
        m_object = other.m_object;
        Py_XINCREF(m_object);
        // Released last: dropping the final reference can run Python code, and by then this handle
        // must hold its new object.
        Py_XDECREF(old);
    }
    return *this;
}

PyObjectRef& PyObjectRef::operator=(PyObjectRef&& other) noexcept
{
    // Moving a handle onto itself would otherwise null it and release its object.
    if (this != &other)
    {
        PyObject* old = m_object;
        m_object = other.m_object;
        other.m_object = nullptr;
        Py_XDECREF(old);
    }
    return *this;
}

// Takes over a reference the caller owns, without raising the count; the caller must not release
// it afterwards.
PyObjectRef PyObjectRef::steal(PyObject* object)
{
    PyObjectRef ref;
    ref.m_object = object;
    return ref;
}

// Adds a reference of its own, so the caller's stays the caller's; null gives an empty handle.
PyObjectRef PyObjectRef::borrow(PyObject* object)
{
    Py_XINCREF(object);
    return steal(object);
}

void PyObjectRef::reset()
{
    PyObject* old = m_object;
    m_object = nullptr;
    Py_XDECREF(old);
}

// Leaves the count as it is: the caller now owns the reference and must release it.
PyObject* PyObjectRef::detach()
{
    PyObject* object = m_object;
    m_object = nullptr;
    return object;
}

namespace pyvalues
{
namespace
{
[[noreturn]] void fail(const std::string& message, Site site)
{
    throw VerifyException(message, site.file, site.line);
}
} // namespace

PyObjectRef attribute(PyObject* object, const char* name, Site site)
{
    if (!object)
        fail(std::string("No object to read \"") + name + "\" from", site);
    PyObject* value = PyObject_GetAttrString(object, name);
    if (!value)
        fail(std::string("Attribute \"") + name + "\" is missing", site);
    return PyObjectRef::steal(value);
}

// A lookup that raises counts as a missing attribute.
bool hasAttribute(PyObject* object, const char* name)
{
    return object && PyObject_HasAttrString(object, name) == 1;
}

int32_t toInt(PyObject* value, const char* what, Site site)
{
    if (value && PyFloat_Check(value))
    {
        // Truncated before the range check, so 2147483647.9 passes as 2147483647.
        const double d = std::trunc(PyFloat_AsDouble(value));
        // Written as a negation so that NaN, for which both comparisons are false, is refused.
        if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
            fail(std::string("\"") + what + "\" is out of the integer range", site);
        return int32_t(d);
    }
    if (value && PyLong_Check(value)) // bool is a subtype
    {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
        // Past 64 bits the call returns -1, which lies in range, so the overflow flag must be
        // tested as well.
        if (overflow || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            fail(std::string("\"") + what + "\" is out of the integer range", site);
        return int32_t(v);
    }
    fail(std::string("\"") + what + "\" is not an integer", site);
}

double toDouble(PyObject* value, const char* what, Site site)
{
    if (value && PyFloat_Check(value))
        return PyFloat_AsDouble(value);
    // Keeps out texts, which PyNumber_Float would parse: "1.5" is refused here.
    if (value && PyNumber_Check(value))
    {
        PyObject* number = PyNumber_Float(value);
        if (number)
        {
            const double d = PyFloat_AsDouble(number);
            Py_DECREF(number);
            return d;
        }
    }
    fail(std::string("\"") + what + "\" is not a number", site);
}

bool isString(PyObject* value)
{
    return value && PyUnicode_Check(value);
}

std::string toString(PyObject* value, const char* what, Site site)
{
    if (!isString(value))
        fail(std::string("\"") + what + "\" is not a string", site);
    // An undecodable byte such as 0xFF is held as U+DCFF and becomes 0xFF again; other lone
    // surrogates, such as U+D800, make this fail.
    PyObject* bytes = PyUnicode_AsEncodedString(value, "utf-8", "surrogateescape");
    if (!bytes)
        fail(std::string("\"") + what + "\" cannot be converted to bytes", site);
    // The explicit length keeps embedded zero bytes.
    std::string result(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

PyObjectRef makeFloat(double value, Site site)
{
    PyObject* object = PyFloat_FromDouble(value);
    if (!object)
        fail("Failed to create a Python number", site);
    return PyObjectRef::steal(object);
}

PyObjectRef makeInt(long value, Site site)
{
    PyObject* object = PyLong_FromLong(value);
    if (!object)
        fail("Failed to create a Python number", site);
    return PyObjectRef::steal(object);
}

PyObjectRef makeString(const std::string& bytes, Site site)
{
    PyObject* object =
        PyUnicode_DecodeUTF8(bytes.data(), Py_ssize_t(bytes.size()), "surrogateescape");
    if (!object)
        fail("Failed to create a Python string", site);
    return PyObjectRef::steal(object);
}

void setAttribute(PyObject* object, const char* name, PyObject* value, Site site)
{
    if (!object || PyObject_SetAttrString(object, name, value) != 0)
        fail(std::string("Failed to set attribute \"") + name + "\"", site);
}

std::string str(PyObject* value, Site site)
{
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    if (!text)
        fail("Failed to convert a value to a string", site);
    // Releases the text even when `toString` throws.
    PyObjectRef hold = PyObjectRef::steal(text);
    return toString(text, "str()", site);
}

bool isInstance(PyObject* object, PyObject* cls)
{
    if (!object || !cls)
        return false;
    const int answer = PyObject_IsInstance(object, cls);
    // A failed check, as when `cls` is no class, answers false, and its error must not linger into
    // later Python calls.
    if (answer < 0)
        PyErr_Clear();
    return answer == 1;
}
} // namespace pyvalues
