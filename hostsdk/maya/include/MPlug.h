// MPlug: one attribute of one node of the stand-in Maya, its value and
// its connections.
//
// `MPlug`, `MFnAnimCurve` and `MAnimUtil::findAnimation`, `MQuaternion` and `MVector::rotateTo`.
#pragma once

#include "hostsdk/maya/include/MArrays.h"
#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

class MPlug;
using MPlugArray = mayasim::Array<MPlug>;
using MObjectArray = mayasim::Array<MObject>;

class MPlug
{
public:
    MPlug() = default;
    MPlug(const MObject& node, const MObject& attribute)
        : m_node(node.node()), m_attribute(attribute.attribute())
    {
    }

    bool isNull() const { return !m_node || !m_attribute; }
    MObject node() const { return MObject(m_node); }
    MObject attribute() const { return MObject(m_attribute); }
    /// "node.attribute", the attribute by its long name.
    MString name(MStatus* status = nullptr) const;
    /// A numeric value as it stands now.
    MStatus getValue(double& value) const;
    MStatus setValue(double value);
    /// The plugs at the other ends: the sources of a destination and the
    /// destinations of a source; false when there is none.
    bool connectedTo(MPlugArray& plugs, bool asDestination, bool asSource,
                     MStatus* status = nullptr) const;
    bool operator==(const MPlug& other) const
    {
        return m_node == other.m_node && m_attribute == other.m_attribute;
    }
    /// The plug is of that attribute.
    bool operator==(const MObject& attribute) const { return m_attribute == attribute.attribute(); }
    /// A child of a compound, and its compound's plug.
    bool isChild() const;
    MPlug parent(MStatus* status = nullptr) const;

    mayasim::Node* m_node = nullptr;
    mayasim::Attribute* m_attribute = nullptr;
};
