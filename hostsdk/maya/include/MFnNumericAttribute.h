// MFnNumericAttribute and MFnNumericData: numeric attributes of a node
// type (a number, or a compound of two or three numbers), made while the
// type's initialiser runs.
#pragma once

#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

class MFnNumericData
{
public:
    enum Type
    {
        kShort = 3,
        kInt = 7,
        kFloat = 11,
        kDouble = 14,
    };
};

class MFnNumericAttribute
{
public:
    MFnNumericAttribute() = default;

    MObject create(const MString& longName, const MString& shortName, MFnNumericData::Type type,
                   double defaultValue = 0, MStatus* status = nullptr);
    /// A compound of the two or three children.
    MObject create(const MString& longName, const MString& shortName, const MObject& child1,
                   const MObject& child2, const MObject& child3 = MObject::kNullObj,
                   MStatus* status = nullptr);
    MStatus setUsedAsColor(bool on);
    MStatus setStorable(bool on);
    MStatus setHidden(bool on);
    MStatus setReadable(bool on);
    MStatus setWritable(bool on);
    MObject object() const { return m_attribute; }

private:
    MObject m_attribute;
};
