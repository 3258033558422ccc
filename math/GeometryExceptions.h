// Exceptions of the geometric classes: transforms that send a point to
// infinity, half-spaces without a normal, transforms without an inverse.
#pragma once

#include "base/GException.h"

/// What geometry refuses: the base of the exceptions below.
class Geometry_Exception : public GLibraryException
{
public:
    using GLibraryException::GLibraryException;
    Geometry_Exception(const Geometry_Exception&) = default;
    ~Geometry_Exception() override;
};

/// A perspective transform met a point in its focus plane (weight 0).
class VectorInFocus3D_Exception : public Geometry_Exception
{
public:
    explicit VectorInFocus3D_Exception(const char* text);
    VectorInFocus3D_Exception(const VectorInFocus3D_Exception&) = default;
    ~VectorInFocus3D_Exception() override;
};

/// A clipping plane was given a normal of zero length (message 19).
class NormalToPlaneHasZeroLength_Exception : public Geometry_Exception
{
public:
    NormalToPlaneHasZeroLength_Exception();
    NormalToPlaneHasZeroLength_Exception(const NormalToPlaneHasZeroLength_Exception&) = default;
    ~NormalToPlaneHasZeroLength_Exception() override;
};

/// A transform matrix has no inverse (message 28).
class SingularMatrix3D_Exception : public Geometry_Exception
{
public:
    SingularMatrix3D_Exception();
    SingularMatrix3D_Exception(const SingularMatrix3D_Exception&) = default;
    ~SingularMatrix3D_Exception() override;
};
