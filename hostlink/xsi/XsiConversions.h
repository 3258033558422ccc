// The conversions between XSI's values and the link's: axes (XSI is y-up,
// the link z-up: an XSI vector (X, Y, Z) is the link vector (X, -Z, Y)),
// angles, parameters and text.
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
