// MFnCamera: a camera shape's lens and its centre of interest.
#pragma once

#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MTransformationMatrix.h"

class MFnCamera : public MFnDagNode
{
public:
    MFnCamera() = default;
    explicit MFnCamera(const MDagPath& path, MStatus* status = nullptr);

    /// A new camera, "camera1" with its shape "cameraShape1" (or the next
    /// free digits), under the world; attaches to the shape and gives the
    /// transform.
    MObject create(MStatus* status = nullptr);
    MStatus setObject(const MDagPath& path) override;
    MStatus setIsOrtho(bool ortho);
    MStatus setHorizontalFieldOfView(double angle);
    MStatus setNearClippingPlane(double distance);
    MStatus setFarClippingPlane(double distance);

    double horizontalFieldOfView(MStatus* status = nullptr) const;
    double nearClippingPlane(MStatus* status = nullptr) const;
    double farClippingPlane(MStatus* status = nullptr) const;
    bool isOrtho(MStatus* status = nullptr) const;
    /// The point the camera looks at, its centre of interest away on its
    /// -Z axis; in world space through the path's matrices.
    MPoint centerOfInterestPoint(MSpace::Space space, MStatus* status = nullptr) const;
};
