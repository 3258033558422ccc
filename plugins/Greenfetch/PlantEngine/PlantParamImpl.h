// The plant parameters: one counted object per user parameter of the plant
// script, bound to its Python value, kept over re-runs, varied with a seed
// and stored as records.
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantParam.h"

#include <map>
#include <string>
#include <vector>

class PlantParamDir;

/// The Python classes the parameters tell kinds by: the engine's lookups of
/// the running script (null when no script runs).
struct PlantParamClasses
{
    PyObject* spline = nullptr;
    PyObject* spline2D = nullptr;
    PyObject* spline3D = nullptr;
    PyObject* color = nullptr;
    PyObject* material = nullptr;
};

/// Groups nest at most this deep in a record.
constexpr int kMaxPlantParamDepth = 64;

class PlantParam : public RCObject
{
public:
    enum Flags
    {
        Flag_Public = 1,
        Flag_Variate = 2,
    };

    explicit PlantParam(PlantParamKind kind, PlantParamDir* parent) : kind(kind), parent(parent) {}
    ~PlantParam() override;

    /// Binding: a new parameter (fromPython) reads its value from the
    /// Python value, a kept one writes its value into it.
    virtual void initFromPython(PyObject* value, PyObject* info, bool fromPython);
    virtual void readPayload(ipstream& in, int depth) {}
    virtual void writePayload(opstream& out) {}
    virtual void applyToPython() {}
    virtual void detach(bool full);
    /// Writes a varied value into Python; answers the next seed.
    virtual int32_t variate(int32_t seed, float amount) { return seed; }
    virtual void rename(const std::string& oldName, const std::string& newName);
    virtual void assign(PlantParam& other);
    virtual RCPtr<PlantParam> findByObject(PyObject* object);
    virtual RCPtr<PlantParam> findByName(const std::string& key);
    virtual RCPtr<PlantParam> clone();

    /// The interface of this parameter.
    virtual IPlantParam* asInterface() = 0;
    /// The parameter behind an interface the engine handed out.
    static PlantParam* fromInterface(IPlantParam* param);

    PlantParamKind kind;
    std::string name;
    std::string label;
    std::string text;
    std::string info;
    std::string className;
    int32_t flags = 0;
    PyObjectRef pyObject;
    PlantParamDir* parent; // not counted

protected:
    void assignCommon(const PlantParam& other);
};

/// The common part of every interface, on a parameter class.
template <class Interface> class PlantParamWith : public PlantParam, public Interface
{
public:
    using PlantParam::PlantParam;
    IPlantParam* asInterface() override { return this; }
    int getKind() override { return kind; }
    std::string getName() override { return name; }
    std::string getLabel() override { return label; }
    std::string getText() override { return text; }
    std::string getInfo() override { return info; }
    std::string getClassName() override { return className; }
    void setLabel(const std::string& v) override { label = v; }
    void setInfo(const std::string& v) override { info = v; }
    bool isPublic() override { return (flags & Flag_Public) != 0; }
    bool isVariate() override { return (flags & Flag_Variate) != 0; }
    void setPublic(bool on) override { flags = on ? flags | Flag_Public : flags & ~Flag_Public; }
    void setVariate(bool on) override { flags = on ? flags | Flag_Variate : flags & ~Flag_Variate; }
    void write(opstream& out) override { writePayload(out); }
    void read(ipstream& in) override { readPayload(in, 0); }
};

class PlantParamNon : public PlantParamWith<IPlantParam>
{
public:
    explicit PlantParamNon(PlantParamDir* parent) : PlantParamWith(PlantParamKind_Non, parent) {}
};

class PlantParamDir : public PlantParamWith<IPlantParamDir>
{
public:
    explicit PlantParamDir(PlantParamDir* parent) : PlantParamWith(PlantParamKind_Dir, parent) {}
    ~PlantParamDir() override;

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void applyToPython() override;
    void detach(bool full) override;
    int32_t variate(int32_t seed, float amount) override;
    void rename(const std::string& oldName, const std::string& newName) override;
    void assign(PlantParam& other) override;
    RCPtr<PlantParam> findByObject(PyObject* object) override;
    RCPtr<PlantParam> findByName(const std::string& key) override;
    RCPtr<PlantParam> clone() override;

    int count() override { return int(children.size()); }
    IPlantParam* child(int i) override;
    bool isMaterial() override { return material; }

    std::vector<RCPtr<PlantParam>> children;
    bool material = false;
};

class PlantParamNum : public PlantParamWith<IPlantParamNum>
{
public:
    explicit PlantParamNum(PlantParamDir* parent) : PlantParamWith(PlantParamKind_Num, parent) {}

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void applyToPython() override;
    int32_t variate(int32_t seed, float amount) override;
    void assign(PlantParam& other) override;

    float getValue() override { return value; }
    void setValue(float v) override { value = v; }
    bool hasChoices() override { return !choices.empty(); }
    std::map<std::string, float> getChoices() override { return choices; }
    void selectChoice(const std::string& key) override;
    std::string getChoiceName() override;
    void setRange(bool has, float min, float max) override;
    bool hasRange() override { return ranged; }
    void getRange(float& min, float& max) override;
    float getMin() override { return minValue; }
    float getMax() override { return maxValue; }

    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool ranged = false;
    std::map<std::string, float> choices;
};

class PlantParamStr : public PlantParamWith<IPlantParamStr>
{
public:
    explicit PlantParamStr(PlantParamDir* parent) : PlantParamWith(PlantParamKind_Str, parent) {}

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void applyToPython() override;
    void assign(PlantParam& other) override;

    const char* getValue() override { return value.c_str(); }
    void setValue(const char* v) override { value = v ? v : ""; }
    bool isTexture() override { return texture; }

    std::string value;
    bool texture = false;
};

class PlantParamColor : public PlantParamWith<IPlantParamColor>
{
public:
    explicit PlantParamColor(PlantParamDir* parent) : PlantParamWith(PlantParamKind_Color, parent)
    {
    }

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void applyToPython() override;
    void assign(PlantParam& other) override;

    void getColor(float& r_, float& g_, float& b_) override;
    void setColor(float r_, float g_, float b_) override;

    float r = 0, g = 0, b = 0;
};

/// The point list and Python calls the three curve kinds share.
template <class Interface, class Point> class PlantParamCurve : public PlantParamWith<Interface>
{
public:
    using PlantParamWith<Interface>::PlantParamWith;

    void detach(bool full) override;
    void applyToPython() override;

    int numPoints() override { return int(points.size()); }
    void allocPoints(int n) override;
    void getPoint(int i, Point& p) override;
    void setPoint(int i, const Point& p) override;
    void rebuild() override;
    void insertPoint(int i, const Point& p) override;
    void removePoint(int i) override;

    std::vector<Point> points;

protected:
    void readPointsFromPython(PyObject* value);
    void readPoints(ipstream& in);
    void writePoints(opstream& out);
};

class PlantParamSpline : public PlantParamCurve<IPlantParamSpline, PlantPoint2>
{
public:
    explicit PlantParamSpline(PlantParamDir* parent)
        : PlantParamCurve(PlantParamKind_Spline, parent)
    {
    }

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void assign(PlantParam& other) override;

    float evaluate(float x) override;
    bool isPeriodic() override { return periodic; }
    void setPeriodic(bool on);

    bool periodic = false;
};

class PlantParamSpline2D : public PlantParamCurve<IPlantParamSpline2D, PlantPoint2>
{
public:
    explicit PlantParamSpline2D(PlantParamDir* parent)
        : PlantParamCurve(PlantParamKind_Spline2D, parent)
    {
    }

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void assign(PlantParam& other) override;

    int numSegm() override;
    void evalR(double r, PlantPoint2& p) override;
    bool isClosed() override { return closed; }

    bool closed = false;
};

class PlantParamSpline3D : public PlantParamCurve<IPlantParamSpline3D, PlantPoint3>
{
public:
    explicit PlantParamSpline3D(PlantParamDir* parent)
        : PlantParamCurve(PlantParamKind_Spline3D, parent)
    {
    }

    void initFromPython(PyObject* value, PyObject* info, bool fromPython) override;
    void readPayload(ipstream& in, int depth) override;
    void writePayload(opstream& out) override;
    void assign(PlantParam& other) override;

    int numSegm() override;
    void evalR(double r, PlantPoint3& p) override;
};

/// The kind a Python value is bound as.
PlantParamKind classifyPlantParam(PyObject* value, const PlantParamClasses& classes);
/// A new parameter of `kind` under `parent`; raises for a kind without one.
RCPtr<PlantParam> createPlantParam(int kind, PlantParamDir* parent);
/// Makes `slot` mirror the Python value (see PlantParam::initFromPython).
void bindPlantParam(RCPtr<PlantParam>& slot, const std::string& name, PyObject* value,
                    PyObject* info, PlantParamDir* parent);
/// One parameter record: kind (-1 for none), name, payload.
void writePlantParamRecord(opstream& out, const RCPtr<PlantParam>& slot);
/// Reads a record into `slot`; raises on a bad kind, a deep nesting or a
/// short stream. `depth` counts the groups around it.
void readPlantParamRecord(ipstream& in, RCPtr<PlantParam>& slot, PlantParamDir* parent,
                          int depth = 0);
/// The whole of a tree, every field of every parameter (the record keeps
/// the values only): how the plant scripts' own process hands over the
/// parameters a script bound.
void writeWholePlantParam(opstream& out, const RCPtr<PlantParam>& slot);
/// Reads it into `slot`; raises as readPlantParamRecord does.
void readWholePlantParam(ipstream& in, RCPtr<PlantParam>& slot, PlantParamDir* parent,
                         int depth = 0);
/// Sets the child's attribute on the group's Python object.
void setPythonAttr(PlantParamDir* group, PlantParam* child, PyObject* value);

/// The classes the parameters of the running script are told apart by; the
/// engine sets them while a script runs.
PlantParamClasses& plantParamClasses();
