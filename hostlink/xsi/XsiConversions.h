// The conversions between XSI's values and the link's: axes (XSI is y-up,
// the link z-up: an XSI vector (X, Y, Z) is the link vector (X, -Z, Y)),
// angles, parameters and text.
//
// Frames are those of XSI's play range: "In" and "Out" of the project's "PlayControl" (read at time
// 0), stepping by 1 from "In" while not past "Out", each kept under its whole part (0.5 under 0);
// without "PlayControl" the one frame -1. A description's value at a frame is the key in force
// there (`ValueAtFrame`, `hostlink/client/`).
//
// Transforms (`XsiAnimation.cpp`): `SampleTransform` stores one "WCSMatrix" key a frame, of the
// local (below the object asked for) or global state; `WriteKinematics` reads every frame's matrix
// first and only then replaces the curves of the nine channels (sclx ... posz, rotations in
// degrees), removing animation by "RemoveAnimation" first, so a value of the wrong type changes
// nothing; `SetKinematicKeys` adds one key a channel (Set Key Frame finds the object by its XSI
// name anywhere and answers its local description).
//
// Get Object (`XsiDescriptions.cpp`): the object by its path of names from the scene root (the last
// child of a name at each step), else the first of its first name anywhere; nulls and models as
// "WCSMatrix", meshes as one position a polygon corner with GLU's triangles and one normal a
// triangle (a polygon of fewer than three corners fails the request), NURBS surfaces as boxes,
// cameras and lights below; with the recursive flag what lies below, whose interests are their
// names alone. Names go out in the link's form ("-A1--Tree" is "[A1] Tree").
//
// Set Object (`XsiApply.cpp`): made below the named parent (the scene root for no name) or applied
// to the named object, the top node made relative to a parent other than the root (its target by
// the parent's translation only); nulls, meshes (triangles only), boxes, cameras and lights are
// made, nulls and models updated, models never made. An update that names nothing, a child of a
// node that is no object, or a child not found fails the request; what was made before stays (there
// is no undo). Remove Object deletes the object, what lies below it and the interests of its
// cameras and spot lights, each once ("DeleteObj").
//
// Cameras (`XsiCamera.cpp`): "aspect", "fov" (or the curve of "Angle"), "near" and "far" (or "Near
// Plane", "Far Plane", kept at key 0), "proj" (0 orthographic) and the interest as Target. The
// writer makes the preset "camera" or "orthographic" (updates make none), keys "fov", "near", "far"
// and the interest; the render camera "CommCamera" below the scene root looks at its local (0, 0,
// -20) at every frame.
//
// Lights (`XsiLight.cpp`): "Type" 0 omni, 1 and 3 parallel, 2 spot, any other not exchanged;
// colour, intensity, attenuation ("start", "stop", kept at key 0), "LightCone" and "spread" of the
// first shader as Hotspot and Falloff in single precision; a spot light's matrix aimed at its
// interest, a parallel light's Target 100 along its -Z. The writer makes "LightPoint", "LightSpot"
// (with its interest) or "LightInfinite", answers false when XSI makes none, and sets "atten" true
// and "mode" 0 (removing their animation first) or "spread" 0.
//
// Exceptions of the link library from a handler reach the client's routing, which logs
// "<notification> failed: <text>" and answers 1.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"
#include "hostsdk/xsi/include/xsi_math.h"
#include "hostsdk/xsi/include/xsi_value.h"

#include <cstdint>
#include <string>

double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);

void ToLinkVector(const XSI::MATH::CVector3& host, comm::uniVector3D& link);
void ToHostVector(const comm::uniVector3D& link, XSI::MATH::CVector3& host);
/// With `before`, the matrix is first `before` times `host`. The link
/// matrix's column 3 is (0, 0, 0, 1).
void ToLinkMatrix(const XSI::MATH::CMatrix4& host, comm::uniMatrix3D& link,
                  const XSI::MATH::CMatrix4* before = nullptr);
/// Writes the first three columns; column 3 keeps what the caller put.
void ToHostMatrix(const comm::uniMatrix3D& link, XSI::MATH::CMatrix4& host);

/// How a matrix changes between XSI and the link. Nulls, models, meshes,
/// boxes and omni lights change both rows and columns (an XSI vector
/// (X, Y, Z) is the link's (X, -Z, Y)); cameras and spot and parallel
/// lights change the world's axes only: the link's matrix is XSI's times
/// the turn by 90 degrees about X, and back times its inverse.
enum class AxisChange
{
    kTwoSided,
    kWorldOnly,
};
/// The change of a link object type.
AxisChange AxisChangeOf(std::int32_t objectType);
void ToLinkMatrix(const XSI::MATH::CMatrix4& host, comm::uniMatrix3D& link, AxisChange change);
void ToHostMatrix(const comm::uniMatrix3D& link, XSI::MATH::CMatrix4& host, AxisChange change);

/// A parameter holding the value at frame 0.
comm::SceneObjectParam MakeParameter(const comm::MultiValue& value, bool animated);

/// The link string as XSI's wide string, in one module-wide string that the
/// next call overwrites (used from the host thread only).
const XSI::CString& ToHostString(const std::string& text);
/// XSI's wide string as a link string, likewise in one module-wide string.
const std::string& FromHostString(const XSI::CString& text);
