// MFnTransform: a transform node's transformation.
#pragma once

#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MTransformationMatrix.h"

class MFnTransform : public MFnDagNode
{
public:
    MFnTransform() = default;
    explicit MFnTransform(const MObject& node, MStatus* status = nullptr);
    explicit MFnTransform(const MDagPath& path, MStatus* status = nullptr);

    /// A new transform, "transform1" or the next free digits, under the
    /// parent (the world when null); attaches to it and gives it.
    MObject create(MObject parent = MObject::kNullObj, MStatus* status = nullptr);
    MStatus setObject(const MDagPath& path) override;
    MTransformationMatrix transformation(MStatus* status = nullptr) const;
    MStatus set(const MTransformationMatrix& transformation);
    MStatus getScale(double scale[3]) const;
};
