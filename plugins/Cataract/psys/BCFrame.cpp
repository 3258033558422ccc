/*
 * Rebuilds the particle frame's matrices against the target and mirrors their elements into plain
 * arrays for the header's inline per-particle conversions.
 */
#include "plugins/Cataract/psys/BCFrame.h"

#include "scene3d/G3D_Object.h"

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
    for (int i = 0; i < 16; ++i)
        m_owner[i] = to_owner[i];
    m_owner_identity = to_owner.getFlags() == Matrix3D::Identity;
    m_owner_isometry = to_owner.getFlags() == Matrix3D::Isometry;
    // Comes last because owner_dir() reads m_owner and both flags; any earlier it would turn the
    // axis by the previous frame's rotation.
    up = owner_dir(Vector3D(0, 0, 1));
}
