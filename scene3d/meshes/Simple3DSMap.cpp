/*
 * Keeps the scales and the angle of a 3DS map placement in single precision and rebuilds the 2 x 2
 * matrix from them whenever a setter changes one.
 */
#include "scene3d/meshes/Simple3DSMap.h"

#include <cmath>

G_IMPLEMENT_RTTI(Simple3DSMap, GObject)
G_IMPLEMENT_RTTI(MAT_MASK, Simple3DSMap)

bool MAT_MASK::s_OldMapping = false;

Simple3DSMap::Simple3DSMap() = default;

Simple3DSMap::~Simple3DSMap() = default;

MAT_MASK::MAT_MASK() = default;

MAT_MASK::~MAT_MASK() = default;

void MAT_MASK::set_uscale(double v)
{
    m_uscale = float(v);
    set_rot_matrix();
}

void MAT_MASK::set_vscale(double v)
{
    m_vscale = float(v);
    set_rot_matrix();
}

void MAT_MASK::set_rotangle(double v)
{
    m_rotangle = float(v);
    set_rot_matrix();
}

// Changing the mapping version or the old-mapping switch leaves m_rot as it was; the next call
// here, direct or through a setter, applies them.
void MAT_MASK::set_rot_matrix()
{
    const double c = std::cos(m_rotangle), s = std::sin(m_rotangle);
    const double us = m_uscale, vs = m_vscale;
    if (m_mapping_version == mvCurrent)
    {
        m_rot[0] = float(c * us);
        m_rot[1] = float(s * us);
        m_rot[2] = float(s * vs);
        m_rot[3] = float(-c * vs);
    }
    else if (!s_OldMapping)
    {
        m_rot[0] = float(c * us);
        m_rot[1] = float(-s * us);
        m_rot[2] = float(s * vs);
        m_rot[3] = float(c * vs);
    }
    else
    {
        // Here the scales go by column instead of by row: us multiplies m00 and m10.
        m_rot[0] = float(c * us);
        m_rot[1] = float(-s * vs);
        m_rot[2] = float(s * us);
        m_rot[3] = float(c * vs);
    }
}
