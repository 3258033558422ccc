// The stand-in 3ds Max's parameter blocks: numbered values of a few types,
// keyed in ticks while the animate mode is on, that tell their dependents
// of every change, with the dimensions their values are shown in.
#pragma once

#include "hostsdk/max/include/MaxScene.h"

#include <string>
#include <vector>

enum ParamType
{
    TYPE_FLOAT,
    TYPE_INT,
    TYPE_RGBA,
    TYPE_POINT3,
    TYPE_BOOL
};

struct ParamBlockDescID
{
    ParamType type;
    void* user;
    BOOL animatable;
    DWORD id;
};

/// How a parameter's value is shown.
class ParamDimension
{
public:
    explicit ParamDimension(const char* name) : m_name(name) {}
    const char* Name() const { return m_name; }

private:
    const char* m_name;
};
extern ParamDimension* defaultDim;
extern ParamDimension* stdColor255Dim;
extern ParamDimension* stdAngleDim;

/// What REFMSG_GET_PARAM_NAME and REFMSG_GET_PARAM_DIM carry in their part.
struct GetParamName
{
    std::string name;
    int index;
};
struct GetParamDim
{
    ParamDimension* dim;
    int index;
};

inline constexpr SClass_ID PARAMETER_BLOCK_CLASS_ID = 0x8;

class IParamBlock : public Animatable
{
public:
    IParamBlock(const ParamBlockDescID* desc, int count, DWORD version);
    SClass_ID SuperClassID() const override { return PARAMETER_BLOCK_CLASS_ID; }
    int NumParams() const { return int(m_params.size()); }
    ParamType GetParameterType(int i) const { return m_params[size_t(i)].type; }
    DWORD Version() const { return m_version; }

    // Setting tells the dependents (REFMSG_CHANGE); false for a bad index.
    BOOL SetValue(int i, TimeValue t, float v);
    BOOL SetValue(int i, TimeValue t, int v);
    BOOL SetValue(int i, TimeValue t, const Point3& v);
    /// The value at t; `valid` narrowed to the time it holds.
    BOOL GetValue(int i, TimeValue t, float& v, Interval& valid);
    BOOL GetValue(int i, TimeValue t, int& v, Interval& valid);
    BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid);
    Control* GetController(int i);
    /// Takes the controller (the stand-in keeps the values as they are).
    void SetController(int i, Control* control, BOOL preserveFrame = TRUE);

private:
    struct Param
    {
        ParamType type;
        bool animatable;
        KeyTrack<Point3> value;
        Control* control = nullptr;
    };
    std::vector<Param> m_params;
    DWORD m_version;
    Param* At(int i);
};

IParamBlock* CreateParameterBlock(const ParamBlockDescID* desc, int count, DWORD version);
