// MPxNode: the base of the dependency-node classes a plug-in registers.
// The stand-in Maya makes one for every node of the type it creates and
// asks its compute for an output plug with the inputs in a data block.
//
// Of the dependency graph `MPxNode` (`compute`, `addAttribute`, `attributeAffects`, `setMPSafe`),
// `MFnNumericAttribute`, `MDataBlock` and `MDataHandle`, `MSelectionList`, `MComputation`.
#pragma once

#include "hostsdk/maya/include/MObject.h"
#include "hostsdk/maya/include/MStatus.h"

class MPlug;
class MDataBlock;

class MPxNode
{
public:
    enum Type
    {
        kDependNode = 0,
    };
    MPxNode() = default;
    virtual ~MPxNode() = default;
    /// Called once the node is made.
    virtual void postConstructor() {}
    /// Fills the plug's value in the block; kInvalidParameter (unknown
    /// plug) by default.
    virtual MStatus compute(const MPlug& plug, MDataBlock& data);

    /// While a type's initialiser runs: adds the attribute to the type, or
    /// notes that one attribute's value changes another's.
    static MStatus addAttribute(const MObject& attribute);
    static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);

    void setMPSafe(bool safe) { m_mpSafe = safe; }
    bool mpSafe() const { return m_mpSafe; }

private:
    bool m_mpSafe = false;
};
