#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PlantParamImpl.h"

#include "base/pstream.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <cfloat>
#include <cstring>

namespace
{
const char* const kSource = "PlantEngine/PlantParamImpl";
#define PARAM_SITE (pyvalues::Site{kSource, __LINE__})

const char* const kChoiceError = "ERROR!";
// Records are read in pieces of this size, so that a length in a damaged
// record cannot make a large allocation before the stream runs out.
constexpr size_t kReadPiece = 1 << 16;
constexpr size_t kPointReserve = 4096;

[[noreturn]] void fail(int line, const char* message = "")
{
    throw VerifyException(message, kSource, line);
}

// ---- record primitives ----

int32_t readInt32(ipstream& in, int line)
{
    uint8_t b[4];
    if (in.readBytes(b, 4) != 4)
        fail(line, "The parameter record ends early");
    return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                   (uint32_t(b[3]) << 24));
}

float readFloat32(ipstream& in, int line)
{
    const uint32_t bits = uint32_t(readInt32(in, line));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint8_t readUInt8(ipstream& in, int line)
{
    uint8_t b = 0;
    if (in.readBytes(&b, 1) != 1)
        fail(line, "The parameter record ends early");
    return b;
}

/// `length` bytes, cut at the first zero byte.
std::string readBytesCut(ipstream& in, int32_t length, int line)
{
    if (length < 0)
        fail(line, "The parameter record holds a negative length");
    std::string out;
    char piece[kReadPiece];
    size_t left = size_t(length);
    while (left > 0)
    {
        const size_t n = std::min(left, kReadPiece);
        if (in.readBytes(piece, n) != n)
            fail(line, "The parameter record ends early");
        out.append(piece, n);
        left -= n;
    }
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

void writeInt32(opstream& out, int32_t v)
{
    out.writeDWord(uint32_t(v));
}

void writeFloat32(opstream& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    out.writeDWord(bits);
}

void writeBytes(opstream& out, const std::string& bytes)
{
    writeInt32(out, int32_t(bytes.size()));
    out.writeBytes(bytes.data(), bytes.size());
}

// ---- Python calls of the curves ----

PyObjectRef checkedCall(PyObject* result, int line)
{
    if (!result)
        fail(line);
    return PyObjectRef::steal(result);
}

void uncheckedCall(PyObject* result)
{
    if (result)
        Py_DECREF(result);
    else
        PyErr_Clear();
}

PyObjectRef pointObject(PyObject* curve, int i, int line)
{
    PyObject* point = PyObject_CallMethod(curve, "getPoint", "i", i);
    if (!point || point == Py_None)
    {
        Py_XDECREF(point);
        fail(line, "A point of the curve is missing");
    }
    return PyObjectRef::steal(point);
}

void readPoint(PyObject* point, PlantPoint2& p, pyvalues::Site site)
{
    p.x = float(pyvalues::toDouble(pyvalues::attribute(point, "x", site).get(), "x", site));
    p.y = float(pyvalues::toDouble(pyvalues::attribute(point, "y", site).get(), "y", site));
}

void readPoint(PyObject* point, PlantPoint3& p, pyvalues::Site site)
{
    p.x = float(pyvalues::toDouble(pyvalues::attribute(point, "x", site).get(), "x", site));
    p.y = float(pyvalues::toDouble(pyvalues::attribute(point, "y", site).get(), "y", site));
    p.z = float(pyvalues::toDouble(pyvalues::attribute(point, "z", site).get(), "z", site));
}

PyObject* callSetPoint(PyObject* curve, const char* method, int i, const PlantPoint2& p)
{
    return PyObject_CallMethod(curve, method, "iff", i, double(p.x), double(p.y));
}

PyObject* callSetPoint(PyObject* curve, const char* method, int i, const PlantPoint3& p)
{
    return PyObject_CallMethod(curve, method, "ifff", i, double(p.x), double(p.y), double(p.z));
}

void readPointRecord(ipstream& in, PlantPoint2& p, int line)
{
    p.x = readFloat32(in, line);
    p.y = readFloat32(in, line);
}

void readPointRecord(ipstream& in, PlantPoint3& p, int line)
{
    p.x = readFloat32(in, line);
    p.y = readFloat32(in, line);
    p.z = readFloat32(in, line);
}

void writePointRecord(opstream& out, const PlantPoint2& p)
{
    writeFloat32(out, p.x);
    writeFloat32(out, p.y);
}

void writePointRecord(opstream& out, const PlantPoint3& p)
{
    writeFloat32(out, p.x);
    writeFloat32(out, p.y);
    writeFloat32(out, p.z);
}

// How deep the binding of groups has gone; Python objects may refer to
// themselves through their parameter lists.
int g_bindDepth = 0;

struct BindDepth
{
    BindDepth()
    {
        if (++g_bindDepth > kMaxPlantParamDepth)
        {
            --g_bindDepth;
            fail(__LINE__, "Parameter groups nest too deep");
        }
    }
    ~BindDepth() { --g_bindDepth; }
};
} // namespace

// ---- PlantParam ----

PlantParam::~PlantParam() = default;

PlantParam* PlantParam::fromInterface(IPlantParam* param)
{
    return dynamic_cast<PlantParam*>(param);
}

void PlantParam::initFromPython(PyObject* value, PyObject* infoDict, bool)
{
    if (value != pyObject.get())
        pyObject = PyObjectRef::borrow(value);
    text = pyvalues::str(value, PARAM_SITE);
    if (pyvalues::hasAttribute(value, "__class__"))
    {
        PyObjectRef cls = pyvalues::attribute(value, "__class__", PARAM_SITE);
        if (pyvalues::hasAttribute(cls.get(), "__name__"))
        {
            PyObjectRef clsName = pyvalues::attribute(cls.get(), "__name__", PARAM_SITE);
            if (pyvalues::isString(clsName.get()))
                className = pyvalues::toString(clsName.get(), "__name__", PARAM_SITE);
        }
    }
    PyErr_Clear();
    flags = 0;
    info.clear();
    label = name;
    if (!infoDict)
        return;
    if (PyObject* v = PyDict_GetItemString(infoDict, "name"); v && pyvalues::isString(v))
        label = pyvalues::toString(v, "name", PARAM_SITE);
    if (PyObject* v = PyDict_GetItemString(infoDict, "info"); v && pyvalues::isString(v))
        info = pyvalues::toString(v, "info", PARAM_SITE);
    if (PyDict_GetItemString(infoDict, "public") == Py_True)
        flags |= Flag_Public;
    if (PyDict_GetItemString(infoDict, "variate") == Py_True)
        flags |= Flag_Variate;
}

void PlantParam::detach(bool full)
{
    pyObject.reset();
    if (full)
        parent = nullptr;
}

void PlantParam::rename(const std::string& oldName, const std::string& newName)
{
    if (name == oldName)
        name = newName;
}

void PlantParam::assignCommon(const PlantParam& other)
{
    name = other.name;
    label = other.label;
    text = other.text;
    info = other.info;
    flags = other.flags;
}

void PlantParam::assign(PlantParam& other)
{
    assignCommon(other);
}

RCPtr<PlantParam> PlantParam::findByObject(PyObject* object)
{
    return object && pyObject.get() == object ? RCPtr<PlantParam>(this) : RCPtr<PlantParam>();
}

RCPtr<PlantParam> PlantParam::findByName(const std::string& key)
{
    return name == key ? RCPtr<PlantParam>(this) : RCPtr<PlantParam>();
}

RCPtr<PlantParam> PlantParam::clone()
{
    RCPtr<PlantParam> copy = createPlantParam(kind, parent);
    copy->assign(*this);
    return copy;
}

// ---- free functions ----

PlantParamKind classifyPlantParam(PyObject* value, const PlantParamClasses& classes)
{
    if (pyvalues::isInstance(value, classes.spline))
        return PlantParamKind_Spline;
    if (pyvalues::isInstance(value, classes.spline2D))
        return PlantParamKind_Spline2D;
    if (pyvalues::isInstance(value, classes.spline3D))
        return PlantParamKind_Spline3D;
    if (pyvalues::isInstance(value, classes.color))
        return PlantParamKind_Color;
    if (pyvalues::hasAttribute(value, "__dict__"))
    {
        PyObject* list = PyObject_GetAttrString(value, "UIparams");
        const bool isList = list && PyList_Check(list);
        Py_XDECREF(list);
        PyErr_Clear();
        return isList ? PlantParamKind_Dir : PlantParamKind_Non;
    }
    if (PyNumber_Check(value))
        return PlantParamKind_Num;
    if (pyvalues::isString(value))
        return PlantParamKind_Str;
    return PlantParamKind_Non;
}

namespace
{
template <class T> RCPtr<PlantParam> make(PlantParamDir* parent)
{
    return RCPtr<PlantParam>(new T(parent));
}

using PlantParamFactory = RCPtr<PlantParam> (*)(PlantParamDir*);

// By kind; the last entry is empty.
const PlantParamFactory kFactories[] = {
    make<PlantParamNon>,      make<PlantParamNum>,      make<PlantParamStr>,
    make<PlantParamColor>,    make<PlantParamDir>,      make<PlantParamSpline>,
    make<PlantParamSpline3D>, make<PlantParamSpline2D>, nullptr,
};
} // namespace

RCPtr<PlantParam> createPlantParam(int kind, PlantParamDir* parent)
{
    if (kind < 0 || kind >= PlantParamKind_Count || !kFactories[kind])
        fail(__LINE__, "Unknown parameter kind");
    return kFactories[kind](parent);
}

void bindPlantParam(RCPtr<PlantParam>& slot, const std::string& name, PyObject* value,
                    PyObject* infoDict, PlantParamDir* parent)
{
    const PlantParamKind kind = classifyPlantParam(value, plantParamClasses());
    if (slot && slot->kind != kind)
    {
        slot->detach(true);
        slot.reset();
    }
    const bool isNew = !slot;
    if (isNew)
    {
        slot = createPlantParam(kind, parent);
        slot->name = name;
    }
    slot->initFromPython(value, infoDict, isNew);
}

void writePlantParamRecord(opstream& out, const RCPtr<PlantParam>& slot)
{
    if (!slot)
    {
        writeInt32(out, PlantParamKind_None);
        return;
    }
    writeInt32(out, slot->kind);
    writeBytes(out, slot->name);
    slot->writePayload(out);
}

void readPlantParamRecord(ipstream& in, RCPtr<PlantParam>& slot, PlantParamDir* parent, int depth)
{
    const int32_t kind = readInt32(in, __LINE__);
    if (kind == PlantParamKind_None)
    {
        if (slot)
            slot->detach(true);
        slot.reset();
        return;
    }
    if (depth > kMaxPlantParamDepth)
        fail(__LINE__, "Parameter groups nest too deep");
    RCPtr<PlantParam> made = createPlantParam(kind, parent);
    if (slot)
        slot->detach(true);
    slot = made;
    made->name = readBytesCut(in, readInt32(in, __LINE__), __LINE__);
    made->readPayload(in, depth);
}

namespace
{
/// A length and exactly that many bytes.
std::string readWholeBytes(ipstream& in, int line)
{
    const int32_t length = readInt32(in, line);
    if (length < 0)
        fail(line, "The parameter record holds a negative length");
    in.checkCount(uint64_t(length));
    std::string out(size_t(length), '\0');
    if (length && in.readBytes(out.data(), out.size()) != out.size())
        fail(line, "The parameter record ends early");
    return out;
}
} // namespace

void writeWholePlantParam(opstream& out, const RCPtr<PlantParam>& slot)
{
    if (!slot)
    {
        writeInt32(out, PlantParamKind_None);
        return;
    }
    PlantParam& p = *slot;
    writeInt32(out, p.kind);
    for (const std::string* text : {&p.name, &p.label, &p.text, &p.info, &p.className})
        writeBytes(out, *text);
    writeInt32(out, p.flags);
    if (auto* group = dynamic_cast<PlantParamDir*>(&p))
    {
        out.writeByte(group->material ? 1 : 0);
        writeInt32(out, int32_t(group->children.size()));
        for (const RCPtr<PlantParam>& child : group->children)
            writeWholePlantParam(out, child);
        return;
    }
    p.writePayload(out);
    if (auto* number = dynamic_cast<PlantParamNum*>(&p))
    {
        writeFloat32(out, number->minValue);
        writeFloat32(out, number->maxValue);
        out.writeByte(number->ranged ? 1 : 0);
        writeInt32(out, int32_t(number->choices.size()));
        for (const auto& [key, value] : number->choices)
        {
            writeBytes(out, key);
            writeFloat32(out, value);
        }
    }
    else if (auto* text = dynamic_cast<PlantParamStr*>(&p))
    {
        writeBytes(out, text->value);
        out.writeByte(text->texture ? 1 : 0);
    }
    else if (auto* curve = dynamic_cast<PlantParamSpline*>(&p))
        out.writeByte(curve->periodic ? 1 : 0);
}

void readWholePlantParam(ipstream& in, RCPtr<PlantParam>& slot, PlantParamDir* parent, int depth)
{
    const int32_t kind = readInt32(in, __LINE__);
    if (kind == PlantParamKind_None)
    {
        slot.reset();
        return;
    }
    if (depth > kMaxPlantParamDepth)
        fail(__LINE__, "Parameter groups nest too deep");
    RCPtr<PlantParam> made = createPlantParam(kind, parent);
    PlantParam& p = *made;
    for (std::string* text : {&p.name, &p.label, &p.text, &p.info, &p.className})
        *text = readWholeBytes(in, __LINE__);
    p.flags = readInt32(in, __LINE__);
    if (auto* group = dynamic_cast<PlantParamDir*>(&p))
    {
        group->material = readUInt8(in, __LINE__) != 0;
        const int32_t count = readInt32(in, __LINE__);
        if (count < 0)
            fail(__LINE__, "The parameter record holds a negative count");
        in.checkCount(uint64_t(count), 4);
        group->children.resize(size_t(count));
        for (RCPtr<PlantParam>& child : group->children)
            readWholePlantParam(in, child, group, depth + 1);
    }
    else
    {
        p.readPayload(in, depth);
        if (auto* number = dynamic_cast<PlantParamNum*>(&p))
        {
            number->minValue = readFloat32(in, __LINE__);
            number->maxValue = readFloat32(in, __LINE__);
            number->ranged = readUInt8(in, __LINE__) != 0;
            const int32_t count = readInt32(in, __LINE__);
            if (count < 0)
                fail(__LINE__, "The parameter record holds a negative count");
            in.checkCount(uint64_t(count), 8);
            for (int32_t i = 0; i < count; ++i)
            {
                std::string key = readWholeBytes(in, __LINE__);
                number->choices[key] = readFloat32(in, __LINE__);
            }
        }
        else if (auto* text = dynamic_cast<PlantParamStr*>(&p))
        {
            text->value = readWholeBytes(in, __LINE__);
            text->texture = readUInt8(in, __LINE__) != 0;
        }
        else if (auto* curve = dynamic_cast<PlantParamSpline*>(&p))
            curve->periodic = readUInt8(in, __LINE__) != 0;
    }
    slot = made;
}

void setPythonAttr(PlantParamDir* group, PlantParam* child, PyObject* value)
{
    if (!group || !group->pyObject)
        fail(__LINE__, "The parameter's group has no Python object");
    pyvalues::setAttribute(group->pyObject.get(), child->name.c_str(), value, PARAM_SITE);
}

// ---- PlantParamDir ----

PlantParamDir::~PlantParamDir()
{
    detach(true);
}

void PlantParamDir::initFromPython(PyObject* value, PyObject* infoDict, bool fromPython)
{
    BindDepth depth;
    PlantParam::initFromPython(value, infoDict, fromPython);
    material = pyvalues::isInstance(value, plantParamClasses().material);
    PyObjectRef list = pyvalues::attribute(value, "UIparams", PARAM_SITE);
    PyObjectRef cls = pyvalues::attribute(value, "__class__", PARAM_SITE);
    PyObjectRef clsName = pyvalues::attribute(cls.get(), "__name__", PARAM_SITE);
    text = pyvalues::toString(clsName.get(), "__name__", PARAM_SITE);
    if (!PyList_Check(list.get()))
        fail(__LINE__, "\"UIparams\" is not a list");
    PyObjectRef infoSource;
    if (pyvalues::hasAttribute(value, "UIparamsInfo"))
    {
        infoSource = pyvalues::attribute(value, "UIparamsInfo", PARAM_SITE);
        if (!PyDict_Check(infoSource.get()))
            fail(__LINE__, "\"UIparamsInfo\" is not a dictionary");
    }

    // Keep the list alive while its entries are bound: binding writes into
    // the Python objects and may change it.
    const Py_ssize_t n = PyList_Size(list.get());
    std::vector<RCPtr<PlantParam>> fresh(static_cast<size_t>(n));
    std::vector<bool> taken(children.size(), false);
    for (Py_ssize_t i = 0; i < n && i < PyList_Size(list.get()); ++i)
    {
        PyObjectRef entry = PyObjectRef::borrow(PyList_GetItem(list.get(), i));
        if (!pyvalues::isString(entry.get()))
            fail(__LINE__, "An entry of \"UIparams\" is not a string");
        const std::string key = pyvalues::toString(entry.get(), "UIparams", PARAM_SITE);
        PyObjectRef childValue = pyvalues::attribute(value, key.c_str(), PARAM_SITE);
        PyObject* childInfo = nullptr;
        if (infoSource)
        {
            childInfo = PyDict_GetItemWithError(infoSource.get(), entry.get());
            if (!childInfo && PyErr_Occurred())
                fail(__LINE__);
            if (childInfo && !PyDict_Check(childInfo))
                fail(__LINE__, "An entry of \"UIparamsInfo\" is not a dictionary");
        }
        PyObjectRef holdInfo = PyObjectRef::borrow(childInfo);
        for (size_t j = 0; j < children.size(); ++j)
            if (!taken[j] && children[j] && children[j]->name == key)
            {
                fresh[size_t(i)] = children[j];
                taken[j] = true;
                break;
            }
        bindPlantParam(fresh[size_t(i)], key, childValue.get(), childInfo, this);
    }
    for (size_t j = 0; j < children.size(); ++j)
        if (!taken[j] && children[j])
            children[j]->detach(true);
    children.swap(fresh);
}

void PlantParamDir::readPayload(ipstream& in, int depth)
{
    const int32_t count = readInt32(in, __LINE__);
    if (count < 0)
        fail(__LINE__, "The parameter record holds a negative count");
    for (int32_t i = 0; i < count; ++i)
    {
        if (size_t(i) >= children.size())
            children.emplace_back();
        readPlantParamRecord(in, children[size_t(i)], this, depth + 1);
    }
    for (size_t j = size_t(count); j < children.size(); ++j)
        if (children[j])
            children[j]->detach(true);
    children.resize(size_t(count));
}

void PlantParamDir::writePayload(opstream& out)
{
    writeInt32(out, int32_t(children.size()));
    for (const RCPtr<PlantParam>& child : children)
        writePlantParamRecord(out, child);
}

void PlantParamDir::applyToPython()
{
    for (const RCPtr<PlantParam>& child : children)
        if (child)
            child->applyToPython();
}

void PlantParamDir::detach(bool full)
{
    PlantParam::detach(full);
    for (const RCPtr<PlantParam>& child : children)
        if (child)
            child->detach(full);
    if (full)
        children.clear();
}

int32_t PlantParamDir::variate(int32_t seed, float amount)
{
    for (const RCPtr<PlantParam>& child : children)
        if (child && ((child->flags & Flag_Variate) || child->kind == PlantParamKind_Dir))
            seed = child->variate(seed, amount);
    return seed;
}

void PlantParamDir::rename(const std::string& oldName, const std::string& newName)
{
    PlantParam::rename(oldName, newName);
    for (const RCPtr<PlantParam>& child : children)
        if (child)
            child->rename(oldName, newName);
}

void PlantParamDir::assign(PlantParam& other)
{
    assignCommon(other);
    auto* group = dynamic_cast<PlantParamDir*>(&other);
    if (!group)
        return;
    for (const RCPtr<PlantParam>& theirs : group->children)
        if (theirs)
            for (const RCPtr<PlantParam>& mine : children)
                if (mine && mine->name == theirs->name && mine->kind == theirs->kind)
                    mine->assign(*theirs);
}

RCPtr<PlantParam> PlantParamDir::findByObject(PyObject* object)
{
    if (RCPtr<PlantParam> self = PlantParam::findByObject(object))
        return self;
    for (const RCPtr<PlantParam>& child : children)
        if (child)
            if (RCPtr<PlantParam> hit = child->findByObject(object))
                return hit;
    return RCPtr<PlantParam>();
}

RCPtr<PlantParam> PlantParamDir::findByName(const std::string& key)
{
    if (RCPtr<PlantParam> self = PlantParam::findByName(key))
        return self;
    for (const RCPtr<PlantParam>& child : children)
        if (child)
            if (RCPtr<PlantParam> hit = child->findByName(key))
                return hit;
    return RCPtr<PlantParam>();
}

RCPtr<PlantParam> PlantParamDir::clone()
{
    RCPtr<PlantParam> copy = createPlantParam(PlantParamKind_Dir, parent);
    auto* group = static_cast<PlantParamDir*>(copy.get());
    group->assignCommon(*this);
    group->material = material;
    for (const RCPtr<PlantParam>& child : children)
    {
        RCPtr<PlantParam> childCopy = child ? child->clone() : RCPtr<PlantParam>();
        // The copy's children belong to the copy, not to this group.
        if (childCopy)
            childCopy->parent = group;
        group->children.push_back(childCopy);
    }
    return copy;
}

IPlantParam* PlantParamDir::child(int i)
{
    if (i < 0 || size_t(i) >= children.size() || !children[size_t(i)])
        return nullptr;
    return children[size_t(i)]->asInterface();
}

// ---- PlantParamNum ----

void PlantParamNum::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    minValue = -FLT_MAX;
    maxValue = FLT_MAX;
    ranged = false;
    if (infoDict)
    {
        if (PyObject* range = PyDict_GetItemString(infoDict, "range");
            range && PyTuple_Check(range))
        {
            if (PyTuple_Size(range) < 2)
                fail(__LINE__, "\"range\" is not a pair of numbers");
            minValue = float(pyvalues::toDouble(PyTuple_GetItem(range, 0), "range", PARAM_SITE));
            maxValue = float(pyvalues::toDouble(PyTuple_GetItem(range, 1), "range", PARAM_SITE));
            ranged = true;
        }
        if (PyObject* strmap = PyDict_GetItemString(infoDict, "strmap");
            strmap && PyDict_Check(strmap))
        {
            Py_ssize_t pos = 0;
            PyObject *key = nullptr, *number = nullptr;
            while (PyDict_Next(strmap, &pos, &key, &number))
                if (pyvalues::isString(key))
                    choices[pyvalues::toString(key, "strmap", PARAM_SITE)] =
                        float(pyvalues::toDouble(number, "strmap", PARAM_SITE));
        }
    }
    if (fromPython)
        value = float(pyvalues::toDouble(v, name.c_str(), PARAM_SITE));
    else
        applyToPython();
}

void PlantParamNum::readPayload(ipstream& in, int)
{
    value = readFloat32(in, __LINE__);
}

void PlantParamNum::writePayload(opstream& out)
{
    writeFloat32(out, value);
}

void PlantParamNum::applyToPython()
{
    if (!parent)
        return; // a root has nothing to write into
    setPythonAttr(parent, this, pyvalues::makeFloat(value, PARAM_SITE).get());
}

int32_t PlantParamNum::variate(int32_t seed, float amount)
{
    if (!ranged || !parent)
        return seed;
    PlantRandom generator(seed);
    const double u1 = -1 + 2 * generator.next();
    const double u2 = generator.next() * amount;
    const double v =
        u1 > 0 ? value + u2 * (double(maxValue) - value) : value - u2 * (double(value) - minValue);
    setPythonAttr(parent, this, pyvalues::makeFloat(float(v), PARAM_SITE).get());
    return generator.state();
}

void PlantParamNum::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* num = dynamic_cast<PlantParamNum*>(&other))
    {
        value = num->value;
        minValue = num->minValue;
        maxValue = num->maxValue;
        ranged = num->ranged;
        choices = num->choices;
    }
}

void PlantParamNum::selectChoice(const std::string& key)
{
    auto it = choices.find(key);
    if (it != choices.end())
        value = it->second;
}

std::string PlantParamNum::getChoiceName()
{
    for (const auto& [key, number] : choices)
        if (number == value)
            return key;
    return kChoiceError;
}

void PlantParamNum::setRange(bool has, float min, float max)
{
    ranged = has;
    minValue = min;
    maxValue = max;
}

void PlantParamNum::getRange(float& min, float& max)
{
    min = minValue;
    max = maxValue;
}

// ---- PlantParamStr ----

void PlantParamStr::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    if (fromPython)
        value = pyvalues::toString(v, name.c_str(), PARAM_SITE);
    else
        applyToPython();
    if (infoDict && PyDict_GetItemString(infoDict, "texture") == Py_True)
        texture = true;
}

void PlantParamStr::readPayload(ipstream& in, int)
{
    value = readBytesCut(in, readInt32(in, __LINE__), __LINE__);
}

void PlantParamStr::writePayload(opstream& out)
{
    writeBytes(out, value);
}

void PlantParamStr::applyToPython()
{
    if (!parent)
        return;
    setPythonAttr(parent, this, pyvalues::makeString(value, PARAM_SITE).get());
}

void PlantParamStr::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* s = dynamic_cast<PlantParamStr*>(&other))
    {
        value = s->value;
        texture = s->texture;
    }
}

// ---- PlantParamColor ----

void PlantParamColor::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    if (!fromPython)
    {
        applyToPython();
        return;
    }
    r = float(pyvalues::toDouble(pyvalues::attribute(v, "r", PARAM_SITE).get(), "r", PARAM_SITE));
    g = float(pyvalues::toDouble(pyvalues::attribute(v, "g", PARAM_SITE).get(), "g", PARAM_SITE));
    b = float(pyvalues::toDouble(pyvalues::attribute(v, "b", PARAM_SITE).get(), "b", PARAM_SITE));
}

void PlantParamColor::readPayload(ipstream& in, int)
{
    r = readFloat32(in, __LINE__);
    g = readFloat32(in, __LINE__);
    b = readFloat32(in, __LINE__);
}

void PlantParamColor::writePayload(opstream& out)
{
    writeFloat32(out, r);
    writeFloat32(out, g);
    writeFloat32(out, b);
}

void PlantParamColor::applyToPython()
{
    if (!pyObject)
        return; // detached: nothing to write into
    const float rgb[] = {r, g, b};
    const char* names[] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i)
        pyvalues::setAttribute(pyObject.get(), names[i],
                               pyvalues::makeFloat(rgb[i], PARAM_SITE).get(), PARAM_SITE);
}

void PlantParamColor::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* c = dynamic_cast<PlantParamColor*>(&other))
    {
        r = c->r;
        g = c->g;
        b = c->b;
    }
}

void PlantParamColor::getColor(float& r_, float& g_, float& b_)
{
    r_ = r;
    g_ = g;
    b_ = b;
}

void PlantParamColor::setColor(float r_, float g_, float b_)
{
    r = r_;
    g = g_;
    b = b_;
}

// ---- the curves ----

template <class I, class P> void PlantParamCurve<I, P>::detach(bool full)
{
    PlantParam::detach(full);
    if (full)
        points.clear();
}

template <class I, class P> void PlantParamCurve<I, P>::applyToPython()
{
    PlantEngine::Session session;
    PyObject* curve = this->pyObject.get();
    if (!curve)
        return;
    uncheckedCall(PyObject_CallMethod(curve, "allocPoints", "i", int(points.size())));
    for (size_t i = 0; i < points.size(); ++i)
        uncheckedCall(callSetPoint(curve, "setPoint", int(i), points[i]));
    uncheckedCall(PyObject_CallMethod(curve, "rebuild", nullptr));
}

template <class I, class P> void PlantParamCurve<I, P>::readPointsFromPython(PyObject* value)
{
    PyObjectRef count = checkedCall(PyObject_CallMethod(value, "numPoints", nullptr), __LINE__);
    const int32_t n = pyvalues::toInt(count.get(), "numPoints", PARAM_SITE);
    if (n < 0)
        fail(__LINE__, "The curve answers a negative point count");
    std::vector<P> read(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        readPoint(pointObject(value, i, __LINE__).get(), read[size_t(i)], PARAM_SITE);
    points.swap(read);
}

template <class I, class P> void PlantParamCurve<I, P>::readPoints(ipstream& in)
{
    const int32_t n = readInt32(in, __LINE__);
    if (n < 0)
        fail(__LINE__, "The parameter record holds a negative count");
    std::vector<P> read;
    read.reserve(std::min(size_t(n), kPointReserve));
    for (int32_t i = 0; i < n; ++i)
    {
        P p;
        readPointRecord(in, p, __LINE__);
        read.push_back(p);
    }
    points.swap(read);
    if (this->pyObject)
        applyToPython();
}

template <class I, class P> void PlantParamCurve<I, P>::writePoints(opstream& out)
{
    writeInt32(out, int32_t(points.size()));
    for (const P& p : points)
        writePointRecord(out, p);
}

template <class I, class P> void PlantParamCurve<I, P>::allocPoints(int n)
{
    if (n < 0)
        return;
    PlantEngine::Session session;
    if (this->pyObject)
        uncheckedCall(PyObject_CallMethod(this->pyObject.get(), "allocPoints", "i", n));
    points.resize(size_t(n));
}

template <class I, class P> void PlantParamCurve<I, P>::getPoint(int i, P& p)
{
    if (i >= 0 && size_t(i) < points.size())
        p = points[size_t(i)];
}

template <class I, class P> void PlantParamCurve<I, P>::setPoint(int i, const P& p)
{
    if (i < 0 || size_t(i) >= points.size())
        return;
    PlantEngine::Session session;
    if (this->pyObject)
        uncheckedCall(callSetPoint(this->pyObject.get(), "setPoint", i, p));
    points[size_t(i)] = p;
}

template <class I, class P> void PlantParamCurve<I, P>::rebuild()
{
    PlantEngine::Session session;
    if (this->pyObject)
        uncheckedCall(PyObject_CallMethod(this->pyObject.get(), "rebuild", nullptr));
}

template <class I, class P> void PlantParamCurve<I, P>::insertPoint(int i, const P& p)
{
    if (i < 0 || size_t(i) > points.size())
        return;
    PlantEngine::Session session;
    if (this->pyObject)
        uncheckedCall(callSetPoint(this->pyObject.get(), "insertPoint", i, p));
    points.insert(points.begin() + i, p);
}

template <class I, class P> void PlantParamCurve<I, P>::removePoint(int i)
{
    if (i < 0 || size_t(i) >= points.size())
        return;
    PlantEngine::Session session;
    if (this->pyObject)
        uncheckedCall(PyObject_CallMethod(this->pyObject.get(), "removePoint", "i", i));
    points.erase(points.begin() + i);
}

namespace
{
int32_t callNumSegm(PyObject* curve)
{
    PlantEngine::Session session;
    if (!curve)
        fail(__LINE__, "The curve has no Python object");
    PyObjectRef n = checkedCall(PyObject_CallMethod(curve, "numSegm", nullptr), __LINE__);
    return pyvalues::toInt(n.get(), "numSegm", PARAM_SITE);
}

PyObjectRef callEvalR(PyObject* curve, double r)
{
    if (!curve)
        fail(__LINE__, "The curve has no Python object");
    return checkedCall(PyObject_CallMethod(curve, "evalR", "d", r), __LINE__);
}
} // namespace

void PlantParamSpline::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    periodic = pyvalues::toInt(pyvalues::attribute(v, "bIsPeriodic", PARAM_SITE).get(),
                               "bIsPeriodic", PARAM_SITE) != 0;
    if (fromPython)
        readPointsFromPython(v);
    else
        applyToPython();
}

void PlantParamSpline::readPayload(ipstream& in, int)
{
    readPoints(in);
}

void PlantParamSpline::writePayload(opstream& out)
{
    writePoints(out);
}

void PlantParamSpline::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* s = dynamic_cast<PlantParamSpline*>(&other))
    {
        points = s->points;
        periodic = s->periodic;
    }
}

float PlantParamSpline::evaluate(float x)
{
    PlantEngine::Session session;
    if (!pyObject)
        fail(__LINE__, "The curve has no Python object");
    PyObjectRef result =
        checkedCall(PyObject_CallFunction(pyObject.get(), "f", double(x)), __LINE__);
    return float(pyvalues::toDouble(result.get(), "evaluate", PARAM_SITE));
}

void PlantParamSpline::setPeriodic(bool on)
{
    PlantEngine::Session session;
    periodic = on;
    if (pyObject)
        pyvalues::setAttribute(pyObject.get(), "bIsPeriodic", on ? Py_True : Py_False, PARAM_SITE);
}

void PlantParamSpline2D::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    if (!fromPython)
    {
        applyToPython();
        return;
    }
    readPointsFromPython(v);
    PyObjectRef isClosed = checkedCall(PyObject_CallMethod(v, "isClosed", nullptr), __LINE__);
    closed = pyvalues::toInt(isClosed.get(), "isClosed", PARAM_SITE) != 0;
}

void PlantParamSpline2D::readPayload(ipstream& in, int)
{
    closed = readUInt8(in, __LINE__) != 0;
    readPoints(in);
}

void PlantParamSpline2D::writePayload(opstream& out)
{
    out.writeByte(closed ? 1 : 0);
    writePoints(out);
}

void PlantParamSpline2D::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* s = dynamic_cast<PlantParamSpline2D*>(&other))
    {
        points = s->points;
        closed = s->closed;
    }
}

int PlantParamSpline2D::numSegm()
{
    return callNumSegm(pyObject.get());
}

void PlantParamSpline2D::evalR(double r, PlantPoint2& p)
{
    PlantEngine::Session session;
    readPoint(callEvalR(pyObject.get(), r).get(), p, PARAM_SITE);
}

void PlantParamSpline3D::initFromPython(PyObject* v, PyObject* infoDict, bool fromPython)
{
    PlantParam::initFromPython(v, infoDict, fromPython);
    if (fromPython)
        readPointsFromPython(v);
    else
        applyToPython();
}

void PlantParamSpline3D::readPayload(ipstream& in, int)
{
    readPoints(in);
}

void PlantParamSpline3D::writePayload(opstream& out)
{
    writePoints(out);
}

void PlantParamSpline3D::assign(PlantParam& other)
{
    assignCommon(other);
    if (auto* s = dynamic_cast<PlantParamSpline3D*>(&other))
        points = s->points;
}

int PlantParamSpline3D::numSegm()
{
    return callNumSegm(pyObject.get());
}

void PlantParamSpline3D::evalR(double r, PlantPoint3& p)
{
    PlantEngine::Session session;
    readPoint(callEvalR(pyObject.get(), r).get(), p, PARAM_SITE);
}

template class PlantParamCurve<IPlantParamSpline, PlantPoint2>;
template class PlantParamCurve<IPlantParamSpline2D, PlantPoint2>;
template class PlantParamCurve<IPlantParamSpline3D, PlantPoint3>;
