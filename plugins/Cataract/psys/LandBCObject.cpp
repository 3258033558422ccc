/*
 * Tests particle steps against a height field, working in grid coordinates where each cell is one
 * unit wide. update_transform() has to run first, since it stores the frame, origin, steps and
 * height range that grid_point() and the tests use. Each query then refreshes the grid size,
 * converts the step's ends and either measures the height of the end point or walks the step
 * across cells. A contact reports a height in t, a crossing a fraction of the step, and the return
 * value tells which.
 */
#include "plugins/Cataract/psys/LandBCObject.h"

#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Direction components below this are taken as this when the steps to
/// the next grid lines are computed.
constexpr double kLandLeastComponent = 1e-20;
} // namespace

LandBCObject::LandBCObject(G3D_Object* owner, ProjectableMesh* terrain)
    : m_owner(owner), m_terrain(terrain)
{
}

void LandBCObject::update_transform(int32_t)
{
    // Without an owner the frame keeps its initial identity, so particle positions are taken as
    // the terrain's local ones.
    if (m_owner)
        m_frame.update(*m_owner, *m_terrain);
    m_terrain->getHeightRange(m_min_height, m_max_height);
    m_x0 = m_terrain->get_x(0);
    m_y0 = m_terrain->get_y(0);
    m_dx = m_terrain->get_dx();
    m_dy = m_terrain->get_dy();
}

// Must succeed before cell() is used: std::clamp there needs an upper bound of at least 0. Five
// nodes along u give a last index of 4 and four cells; a single node gives 0 and is refused.
bool LandBCObject::refresh_grid()
{
    // Asked on every step: the terrain may be resized between frames.
    m_last_u = int32_t(m_terrain->ProjectableMesh::get_nu()) - 1;
    m_last_v = int32_t(m_terrain->ProjectableMesh::get_nv()) - 1;
    return m_last_u >= 1 && m_last_v >= 1;
}

bool LandBCObject::in_grid(const GridPoint& q) const
{
    return q.gx >= 0 && q.gx <= m_last_u && q.gy >= 0 && q.gy <= m_last_v;
}

LandBCObject::Cell LandBCObject::cell(double gx, double gy) const
{
    // The far edge belongs to the last cell; rounding at a clipped end
    // never reaches beyond the grid.
    Cell c;
    // With m_last_u = 4, gx = 4.0 gives iu = 3 and fu = 1, which reads the last column without
    // going past it.
    c.iu = std::clamp(int(gx), 0, m_last_u - 1);
    c.iv = std::clamp(int(gy), 0, m_last_v - 1);
    c.fu = gx - c.iu;
    c.fv = gy - c.iv;
    const auto u = static_cast<unsigned short>(c.iu), v = static_cast<unsigned short>(c.iv);
    c.h00 = m_terrain->get_z(u, v);
    c.h10 = m_terrain->get_z(u + 1, v);
    c.h01 = m_terrain->get_z(u, v + 1);
    c.h11 = m_terrain->get_z(u + 1, v + 1);
    return c;
}

// Interpolates along u on both v edges, then between them. Corners h00 = 1, h10 = 3, h01 = 2, h11
// = 6 with fu = 0.5, fv = 0.25 give a = 2, b = 4 and a height of 2.5.
double LandBCObject::Cell::height() const
{
    const double a = h00 + (h10 - h00) * fu;
    const double b = h01 + (h11 - h01) * fu;
    return a + (b - a) * fv;
}

// With fu and fv in 0..1 the bilinear height stays between the lowest and highest corner, so
// callers can settle most clear cases before interpolating.
double LandBCObject::Cell::lowest() const
{
    return std::min({h00, h10, h01, h11});
}

double LandBCObject::Cell::highest() const
{
    return std::max({h00, h10, h01, h11});
}

double LandBCObject::height(double gx, double gy) const
{
    return cell(gx, gy).height();
}

vec3f LandBCObject::normal_at(const Cell& c) const
{
    const Vector3D n(((c.h01 - c.h11) - (c.h00 - c.h10)) * c.fv + (c.h00 - c.h10),
                     ((c.h10 - c.h11) - (c.h00 - c.h01)) * c.fu + (c.h00 - c.h01),
                     m_terrain->get_dxdy());
    // A drop per cell divided by its step is the slope; multiplying both slopes by dx * dy leaves
    // the x drop times dy and the y drop times dx, which keeps oblong cells right.
    const Vector3D scaled(n.x * m_terrain->get_dy(), n.y * m_terrain->get_dx(), n.z);
    return m_frame.owner_dir(BCUnit(scaled));
}

bool LandBCObject::below_surface(const GridPoint& q) const
{
    if (!in_grid(q) || q.z < m_min_height || q.z > m_max_height)
        return false;
    const Cell c = cell(q.gx, q.gy);
    if (q.z < c.lowest())
        return true;
    if (q.z > c.highest())
        return false;
    // Strict, so a point exactly on the surface is not below it.
    return q.z - c.height() < 0;
}

bool LandBCObject::is_inside(const BaseParticle& particle)
{
    return refresh_grid() && below_surface(grid_point(particle.pos));
}

int LandBCObject::intersect(float distance, const BaseParticle& from, const BaseParticle& to,
                            float& t, vec3f& push_dir, vec3f& normal, int modes)
{
    if (!refresh_grid())
        return kBCNothing;
    if (!(modes & kBCSeekContact))
        return (modes & kBCSeekCrossing) ? crossing(from, to, true, t, push_dir, normal)
                                         : kBCNothing;
    // Contact is tried before crossing, from the coarse height range to the cell's corners to the
    // exact height. An end point under the surface cannot be a contact and goes to the crossing
    // search instead.
    const GridPoint q = grid_point(to.pos);
    if (!in_grid(q) || q.z >= distance + m_max_height)
        return kBCNothing;
    auto cross = [&]
    { return (modes & kBCSeekCrossing) ? crossing(from, to, false, t, push_dir, normal) : 0; };
    if (q.z < m_min_height)
        return cross();
    const Cell c = cell(q.gx, q.gy);
    if (q.z >= c.highest() + distance)
        return kBCNothing;
    if (q.z < c.lowest())
        return cross();
    // The distance is measured straight up, not along the normal; exactly 0 still counts as
    // contact.
    const double dz = q.z - c.height();
    if (dz >= distance)
        return kBCNothing;
    if (dz < 0)
        return cross();
    normal = normal_at(c);
    push_dir = m_frame.up;
    t = float(dz);
    return kBCContact;
}

int LandBCObject::crossing(const BaseParticle& from, const BaseParticle& to, bool precheck,
                           float& t, vec3f& push_dir, vec3f& normal)
{
    const GridPoint p = grid_point(from.pos);
    const GridPoint q = grid_point(to.pos);
    if (precheck && !below_surface(q))
        return kBCNothing;
    const double dx = q.gx - p.gx, dy = q.gy - p.gy, dz = q.z - p.z;
    // Clips the segment to the grid's rectangle (s from 0 at p to 1 at q).
    double s0 = 0, s1 = 1;
    auto clip = [&](double start, double d, double hi)
    {
        if (d == 0)
            return start >= 0 && start <= hi;
        // A start of -1 with d = 4 and hi = 2 enters at s = 0.25 and leaves at 0.75.
        double a = (0 - start) / d, b = (hi - start) / d;
        if (a > b)
            std::swap(a, b);
        s0 = std::max(s0, a);
        s1 = std::min(s1, b);
        return s0 <= s1;
    };
    if (!clip(p.gx, dx, m_last_u) || !clip(p.gy, dy, m_last_v))
        return kBCNothing;
    // The signed height above the surface at segment parameter s.
    auto above = [&](double s) { return p.z + dz * s - height(p.gx + dx * s, p.gy + dy * s); };
    double da = above(s0);
    // Only a step that starts on or above the surface and ends on or below it counts, so particles
    // rising from underneath pass through.
    if (da < 0 || above(s1) > 0)
        return kBCNothing;
    // The grid lines ahead of the start along each axis, by index.
    const double sdx = std::fabs(dx) < kLandLeastComponent ? kLandLeastComponent : dx;
    const double sdy = std::fabs(dy) < kLandLeastComponent ? kLandLeastComponent : dy;
    const double ax = p.gx + dx * s0, ay = p.gy + dy * s0;
    // The next line is strictly ahead even from a start on a line: from 3.0 it is 4 going up and 2
    // going down.
    double line_x = sdx > 0 ? std::floor(ax) + 1 : std::ceil(ax) - 1;
    double line_y = sdy > 0 ? std::floor(ay) + 1 : std::ceil(ay) - 1;
    const double step_x = sdx > 0 ? 1 : -1, step_y = sdy > 0 ? 1 : -1;
    double sa = s0;
    double found = -1;
    while (found < 0)
    {
        const double sx = (line_x - p.gx) / sdx;
        const double sy = (line_y - p.gy) / sdy;
        double sb = std::min({sx, sy, s1});
        // Rounding can put a line slightly behind the piece's start; the clamp keeps pieces from
        // running backwards.
        if (sb < sa)
            sb = sa;
        const bool last = sb >= s1;
        if (last)
            sb = s1;
        const double db = above(sb);
        // The height difference as the Part's h - z, so its zero is kept.
        const double ha = -da, hb = -db;
        if (ha == 0)
            found = sa;
        else if (hb == 0)
            found = sb;
        else if (ha * hb <= 0)
            found = (hb * sa - ha * sb) / (hb - ha);
        else if (last)
            return kBCNothing;
        // Both lines advance when the step passes through a grid corner, so no piece of zero
        // length is left over.
        if (sx <= sb)
            line_x += step_x;
        if (sy <= sb)
            line_y += step_y;
        sa = sb;
        da = db;
    }
    t = float(found);
    normal = normal_at(cell(p.gx + dx * found, p.gy + dy * found));
    push_dir = m_frame.up;
    return kBCCrossing;
}
