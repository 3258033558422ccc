// BCFrame: the matrices every collision object keeps for the frame it was
// last moved to. The particle frame is the owner's place without its own
// scale (its local rotation and shift inside its parent's global frame);
// to_local maps it into the target object's local frame, to_owner turns
// the target's local directions back into the particle frame.
#pragma once

#include "PSys.h"

#include "math/Matrix3D.h"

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
    /// A local direction of the target turned into the particle frame.
    vec3f owner_dir(const Vector3D& d) const;

private:
    /// The upper three rows of to_local.
    double m_affine[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

/// The unit vector of d, or d itself when it has no length.
Vector3D BCUnit(const Vector3D& d);
