/*
 * Rewrites the heights of a landscape grid between the two shores of a sea. apply() first calls
 * sea_bed_valid(), which also binds m_landscape; sea_region() depends on that binding and returns
 * an empty region without it. A node is carved only if it passes two tests: a polygon test in
 * normalised grid coordinates, then the sea's own channel test, which also yields the position
 * across that sets the height. Changing the depth only marks the behaviour changed; carving waits
 * for apply().
 */
#include "plugins/Vevuz/SeaBedModifier.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>

G_IMPLEMENT_META(SeaBedModifier, MeshModifierBehaviour, &g_hVevuzModule)

namespace
{
constexpr uint8_t kSeaBedRecordVersion = 0;
// The region is tested on a lattice of this many steps per unit.
constexpr double kSeaBedLattice = 10000.0;

// The normalised grid coordinate of x between the first and last node.
double SeaBedChart(double x, double first, double last)
{
    // A grid without extent maps to 0 instead of dividing by zero.
    return last != first ? (x - first) / (last - first) : 0.0;
}

// Even-odd test of (x, y) against the closed polygon.
bool SeaBedInside(const std::vector<Vector2D>& polygon, double x, double y)
{
    bool inside = false;
    // j trails i and starts at the last vertex, which closes the polygon. With no vertices the
    // loop never runs and the answer is false.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Vector2D& a = polygon[i];
        const Vector2D& b = polygon[j];
        // The first comparison drops edges that do not cross the height y, horizontal ones
        // included, so the division never meets a zero difference.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
} // namespace

SeaBedModifier::SeaBedModifier()
{
    m_enabled = 1;
    m_dirty = 1;
}

SeaBedModifier::~SeaBedModifier() = default;

RiverSurface* SeaBedModifier::get_sea() const
{
    return m_sea.get();
}

void SeaBedModifier::set_sea(RiverSurface* sea)
{
    m_sea = sea;
}

void SeaBedModifier::set_depth(double depth)
{
    m_depth = depth;
    set_changed(true);
}

bool SeaBedModifier::sea_bed_valid()
{
    RiverSurface* sea = get_sea();
    // Looked up again on each call, so the binding follows the current mesh.
    m_landscape = g_cast<ZMatrix>(get_mesh());
    return sea && sea->get_left_shore() && sea->get_right_shore() && m_landscape.get();
}

std::vector<Vector2D> SeaBedModifier::sea_region()
{
    std::vector<Vector2D> region;
    RiverSurface* sea = get_sea();
    ZMatrix* land = m_landscape.get();
    if (!sea || !land)
        return region;
    const Matrix3D m = land->make_local() * sea->make_global();
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    auto add = [&](const Vector3D& point)
    {
        const Vector3D p = m * point;
        region.emplace_back(SeaBedChart(p.x, x0, x1), SeaBedChart(p.y, y0, y1));
    };
    const TGVector<Vector3D>& left = sea->get_left_points();
    const TGVector<Vector3D>& right = sea->get_right_points();
    for (long i = 0; i < left.getCount(); ++i)
        add(left[i]);
    // The right shore runs backwards so that the outline goes round the sea; in forward order its
    // closing edges would cross over the water.
    for (long i = right.getCount(); i-- > 0;)
        add(right[i]);
    return region;
}

void SeaBedModifier::apply()
{
    if (!sea_bed_valid())
        return;
    RiverSurface* sea = get_sea();
    ZMatrix* land = m_landscape.get();
    const Matrix3D m = sea->make_local() * land->make_global();
    std::vector<Vector2D> region = sea_region();
    if (region.empty())
        return;
    for (Vector2D& p : region)
        p = Vector2D(p.x * kSeaBedLattice, p.y * kSeaBedLattice);
    const double x0 = land->get_x(0), x1 = land->get_x_last();
    const double y0 = land->get_y(0), y1 = land->get_y_last();
    for (unsigned short i = 0; i < land->get_nu(); ++i)
        for (unsigned short j = 0; j < land->get_nv(); ++j)
        {
            const double u = SeaBedChart(land->get_x(i), x0, x1);
            const double v = SeaBedChart(land->get_y(j), y0, y1);
            // Nodes are truncated to whole lattice steps, the scaled region points are not: u =
            // 0.12345 is tested at 1234.
            if (!SeaBedInside(region, std::trunc(u * kSeaBedLattice),
                              std::trunc(v * kSeaBedLattice)))
                continue;
            const Vector3D p = m * land->get_vertex(i, j);
            float s = 0, t = 0;
            if (!sea->PointBelongsToTheChannel(Vector3D(p.x, p.y, 0), s, t))
                continue;
            // The factor 16 makes the middle exactly the depth: at s = 0.5, a = 0.25 and 16 *
            // 0.0625 = 1. With depth 8, s = 0.25 gives a = 0.1875 and a height of -4.5. The height
            // is replaced, not added to.
            const double a = double(s) * (1 - double(s));
            land->set(i, j, float(-16 * m_depth * a * a));
        }
    // Reached only after carving; the early returns above skip the base step.
    MeshModifierBehaviour::apply();
}

void SeaBedModifier::write(opstream& os)
{
    os.writeByte(kSeaBedRecordVersion);
    MeshModifierBehaviour::write(os);
    os.writePointer(get_sea());
    os << m_depth;
}

void SeaBedModifier::read(ipstream& is)
{
    is.readByte();
    MeshModifierBehaviour::read(is);
    m_sea = is.readPointer<RiverSurface>();
    double depth = 0;
    is >> depth;
    is.checkFinite({depth});
    // The stored depth is scaled on input and assigned directly, not through set_depth().
    m_depth = depth * GSUSInfo::InputScale();
}
