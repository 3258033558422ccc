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
    /// A particle-frame point in the target's local frame.
    Vector3D local(const vec3f& p) const { return to_local * Vector3D(p.x, p.y, p.z); }
    /// A local direction of the target turned into the particle frame.
    vec3f owner_dir(const Vector3D& d) const;
};

/// The unit vector of d, or d itself when it has no length.
Vector3D BCUnit(const Vector3D& d);
