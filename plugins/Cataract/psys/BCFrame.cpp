#include "BCFrame.h"

#include "scene3d/G3D_Object.h"

#include <cmath>

void BCFrame::update(const G3D_Object& owner, const G3D_Object& target)
{
    const Matrix3D local = owner.get_loc_matr();
    const Matrix3D unscaled = Matrix3D::shift(local.get_shift()) * local.get_rotate();
    const auto* parent = g_cast<G3D_Object>(owner.get_owner());
    const Matrix3D parent_global = parent ? parent->make_global() : Matrix3D::gHI;
    to_local = target.make_local() * parent_global * unscaled;
    for (int i = 0; i < 12; ++i)
        m_affine[i] = to_local[i];
    to_owner = to_local.inversed().get_rotate();
    up = owner_dir(Vector3D(0, 0, 1));
}

vec3f BCFrame::owner_dir(const Vector3D& d) const
{
    const Vector3D r = to_owner * d;
    return {float(r.x), float(r.y), float(r.z)};
}

Vector3D BCUnit(const Vector3D& d)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return l > 0 ? d / l : d;
}
