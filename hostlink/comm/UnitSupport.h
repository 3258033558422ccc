// Scene units on the host link. A value is handed over in the sender's
// units times the factor of the one process-wide SUSSupport: writers
// convert with `inverse` clear, readers with it set. Every deliverable of
// this system answers 1.0, so no number changes, except that a matrix
// always arrives with element (3, 3) equal to 1.
//
// Each deliverable installs one instance with a static initialiser (the
// base answers 1.0); it serves while it lives, and without one the
// conversions are the base's.
#pragma once

namespace comm
{
class uniMatrix3D;

class SUSSupport
{
public:
    SUSSupport();
    virtual ~SUSSupport();
    SUSSupport(const SUSSupport&) = delete;
    SUSSupport& operator=(const SUSSupport&) = delete;

    virtual double UnitFactor() const { return 1.0; }
    /// The value times the factor, or divided by it when `inverse` is set.
    virtual double ConvertLength(double value, bool inverse) const;
    /// The matrix's elements times the factor (divided when `inverse`),
    /// except element (3, 3), which becomes 1.
    virtual uniMatrix3D ConvertMatrix(const uniMatrix3D& matrix, bool inverse) const;

    /// The instance installed now, or null.
    static const SUSSupport* Instance();
};

/// The conversions through the installed instance; with none, the base's.
double ConvertLength(double value, bool inverse);
uniMatrix3D ConvertMatrix(const uniMatrix3D& matrix, bool inverse);

/// The installed unit factor. The buffers convert their many depths as
/// ConvertLength does, asking the factor once.
double LengthFactor();
} // namespace comm
