// What the editors see of a plant's user parameters.
//
// - `PlantParam.h`, `PlantParamImpl` — the parameter interfaces the editors see and the eight kinds
//   behind them: binding to Python values, re-runs, variation, records; .
#pragma once

#include <map>
#include <string>

class opstream;
class ipstream;

/// The kinds of plant parameters; the number is stored in plant files.
enum PlantParamKind
{
    PlantParamKind_None = -1, // "no parameter" in a record
    PlantParamKind_Non = 0,
    PlantParamKind_Num = 1,
    PlantParamKind_Str = 2,
    PlantParamKind_Color = 3,
    PlantParamKind_Dir = 4,
    PlantParamKind_Spline = 5,
    PlantParamKind_Spline3D = 6,
    PlantParamKind_Spline2D = 7,
    PlantParamKind_Count = 8,
};

struct PlantPoint2
{
    float x = 0, y = 0;
};

struct PlantPoint3
{
    float x = 0, y = 0, z = 0;
};

class IPlantParam
{
public:
    virtual int getKind() = 0;
    virtual std::string getName() = 0;
    virtual std::string getLabel() = 0;
    virtual std::string getText() = 0;
    virtual std::string getInfo() = 0;
    virtual std::string getClassName() = 0;
    virtual void setLabel(const std::string& label) = 0;
    virtual void setInfo(const std::string& info) = 0;
    virtual bool isPublic() = 0;
    virtual bool isVariate() = 0;
    virtual void setPublic(bool on) = 0;
    virtual void setVariate(bool on) = 0;
    /// The payload of the parameter's record.
    virtual void write(opstream& out) = 0;
    virtual void read(ipstream& in) = 0;
    virtual ~IPlantParam() = default;
};

class IPlantParamDir : public IPlantParam
{
public:
    virtual int count() = 0;
    /// The i-th child, null for an empty entry.
    virtual IPlantParam* child(int i) = 0;
    virtual bool isMaterial() = 0;
};

class IPlantParamNum : public IPlantParam
{
public:
    virtual float getValue() = 0;
    /// Stores only; nothing is sent to Python.
    virtual void setValue(float value) = 0;
    virtual bool hasChoices() = 0;
    virtual std::map<std::string, float> getChoices() = 0;
    virtual void selectChoice(const std::string& key) = 0;
    /// The key whose number equals the value, else "ERROR!".
    virtual std::string getChoiceName() = 0;
    virtual void setRange(bool has, float min, float max) = 0;
    virtual bool hasRange() = 0;
    virtual void getRange(float& min, float& max) = 0;
    virtual float getMin() = 0;
    virtual float getMax() = 0;
};

class IPlantParamStr : public IPlantParam
{
public:
    virtual const char* getValue() = 0;
    virtual void setValue(const char* value) = 0;
    virtual bool isTexture() = 0;
};

class IPlantParamColor : public IPlantParam
{
public:
    virtual void getColor(float& r, float& g, float& b) = 0;
    virtual void setColor(float r, float g, float b) = 0;
};

class IPlantParamSpline : public IPlantParam
{
public:
    virtual int numPoints() = 0;
    virtual void allocPoints(int n) = 0;
    virtual void getPoint(int i, PlantPoint2& p) = 0;
    virtual void setPoint(int i, const PlantPoint2& p) = 0;
    virtual void rebuild() = 0;
    virtual void insertPoint(int i, const PlantPoint2& p) = 0;
    virtual void removePoint(int i) = 0;
    virtual float evaluate(float x) = 0;
    virtual bool isPeriodic() = 0;
};

class IPlantParamSpline2D : public IPlantParam
{
public:
    virtual int numPoints() = 0;
    virtual void allocPoints(int n) = 0;
    virtual void getPoint(int i, PlantPoint2& p) = 0;
    virtual void setPoint(int i, const PlantPoint2& p) = 0;
    virtual void rebuild() = 0;
    virtual void insertPoint(int i, const PlantPoint2& p) = 0;
    virtual void removePoint(int i) = 0;
    virtual int numSegm() = 0;
    virtual void evalR(double r, PlantPoint2& p) = 0;
    virtual bool isClosed() = 0;
};

class IPlantParamSpline3D : public IPlantParam
{
public:
    virtual void allocPoints(int n) = 0;
    virtual int numPoints() = 0;
    virtual void getPoint(int i, PlantPoint3& p) = 0;
    virtual void setPoint(int i, const PlantPoint3& p) = 0;
    virtual void rebuild() = 0;
    virtual void insertPoint(int i, const PlantPoint3& p) = 0;
    virtual void removePoint(int i) = 0;
    virtual int numSegm() = 0;
    virtual void evalR(double r, PlantPoint3& p) = 0;
};
