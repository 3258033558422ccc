// BCFrame: the matrices every collision object keeps for the frame it was
// last moved to. The particle frame is the owner's place without its own
// scale (its local rotation and shift inside its parent's global frame);
// to_local maps it into the target object's local frame, to_owner turns
// the target's local directions back into the particle frame.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include "math/Matrix3D.h"

#include <cmath>

class G3D_Object;

struct BCFrame
{
    /// Particle frame -> target's local frame.
    Matrix3D to_local;
    /// Rotation only: target's local directions -> particle frame.
    Matrix3D to_owner;
    /// The target's local z axis in the particle frame.
    vec3f up{0, 0, 1};

    /// Recomputes the three from where owner and target stand now.
    void update(const G3D_Object& owner, const G3D_Object& target);
    /// A particle-frame point in the target's local frame (the frames are
    /// affine: the linear part and the shift of to_local).
    Vector3D local(const vec3f& p) const
    {
        const double* m = m_affine;
        return Vector3D(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                        m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                        m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }
    /// A local direction of the target turned into the particle frame, as
    /// to_owner * d reckons it.
    vec3f owner_dir(const Vector3D& d) const
    {
        if (m_owner_identity)
            return {float(d.x), float(d.y), float(d.z)};
        const double* m = m_owner;
        Vector3D r(m[0] * d.x + m[1] * d.y + m[2] * d.z + m[3],
                   m[4] * d.x + m[5] * d.y + m[6] * d.z + m[7],
                   m[8] * d.x + m[9] * d.y + m[10] * d.z + m[11]);
        if (!m_owner_isometry)
            r = r / (m[12] * d.x + m[13] * d.y + m[14] * d.z + m[15]);
        return {float(r.x), float(r.y), float(r.z)};
    }

private:
    /// The upper three rows of to_local.
    double m_affine[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    /// to_owner's elements and kind.
    double m_owner[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_owner_identity = true;
    bool m_owner_isometry = true;
};

/// The unit vector of d, or d itself when it has no length.
inline Vector3D BCUnit(const Vector3D& d)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return l > 0 ? d / l : d;
}
