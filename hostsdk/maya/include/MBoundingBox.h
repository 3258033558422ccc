// MBoundingBox: an axis-aligned box; empty until a point is added.
#pragma once

#include "hostsdk/maya/include/MMatrix.h"

class MBoundingBox
{
public:
    MBoundingBox() = default;
    MBoundingBox(const MPoint& corner1, const MPoint& corner2)
    {
        expand(corner1);
        expand(corner2);
    }
    void expand(const MPoint& point)
    {
        const double p[3] = {point.x, point.y, point.z};
        for (int i = 0; i < 3; ++i)
        {
            m_min[i] = m_empty || p[i] < m_min[i] ? p[i] : m_min[i];
            m_max[i] = m_empty || p[i] > m_max[i] ? p[i] : m_max[i];
        }
        m_empty = false;
    }
    void expand(const MBoundingBox& box)
    {
        if (!box.m_empty)
        {
            expand(box.min());
            expand(box.max());
        }
    }
    /// The box of the eight corners carried through the matrix.
    void transformUsing(const MMatrix& matrix)
    {
        if (m_empty)
            return;
        MBoundingBox moved;
        for (int corner = 0; corner < 8; ++corner)
            moved.expand(MPoint(corner & 1 ? m_max[0] : m_min[0], corner & 2 ? m_max[1] : m_min[1],
                                corner & 4 ? m_max[2] : m_min[2]) *
                         matrix);
        *this = moved;
    }
    MPoint min() const { return MPoint(m_min[0], m_min[1], m_min[2]); }
    MPoint max() const { return MPoint(m_max[0], m_max[1], m_max[2]); }
    MPoint center() const
    {
        return MPoint((m_min[0] + m_max[0]) / 2, (m_min[1] + m_max[1]) / 2,
                      (m_min[2] + m_max[2]) / 2);
    }

private:
    bool m_empty = true;
    double m_min[3] = {};
    double m_max[3] = {};
};
