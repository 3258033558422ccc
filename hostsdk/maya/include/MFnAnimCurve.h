// MFnAnimCurve and MAnimUtil: the animation curves of the stand-in Maya.
// A curve drives one numeric attribute of one node; its keys are values
// at times, and between them the value moves linearly (before the first
// key and after the last it stays).
#pragma once

#include "hostsdk/maya/include/MPlug.h"
#include "hostsdk/maya/include/MTime.h"

class MDGModifier;

class MFnAnimCurve
{
public:
    MFnAnimCurve() = default;
    /// The curve that drives the plug; fails when none does.
    explicit MFnAnimCurve(const MPlug& plug, MStatus* status = nullptr);
    explicit MFnAnimCurve(const MObject& curve, MStatus* status = nullptr);

    /// A new curve with no key that drives the node's attribute, in place
    /// of one that drove it; fails for an attribute that is not numeric.
    MObject create(const MObject& node, const MObject& attribute, MDGModifier* modifier = nullptr,
                   MStatus* status = nullptr);
    MStatus setObject(const MObject& curve);
    unsigned int numKeys(MStatus* status = nullptr) const;
    /// A key at the time, replacing one there.
    MStatus addKeyframe(const MTime& time, double value, MDGModifier* modifier = nullptr);
    MTime time(unsigned int index, MStatus* status = nullptr) const;
    double value(unsigned int index, MStatus* status = nullptr) const;
    double evaluate(const MTime& time, MStatus* status = nullptr) const;

private:
    MObject m_curve;
};

class MAnimUtil
{
public:
    /// The curves that drive the plug; false when none does.
    static bool findAnimation(const MPlug& plug, MObjectArray& curves, MStatus* status = nullptr);
};
