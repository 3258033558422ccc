/*
 * Draws a set of oriented rectangles from a seeded random sequence and pulls the cells of the
 * working matrix under them towards each rectangle's level. apply() drives the pass: it seeds the
 * generator, finds the middle of the area when the layout is circular, lets create_terraces() draw
 * the rectangles, then visits the cells and ends with the base's smoothing. The seed has to be set
 * before the first draw, because rectangles and per-cell noise consume one sequence; the same
 * settings repeat a result only while the number and order of draws stay. write() and read()
 * mirror each other field by field.
 */
#include "plugins/Landshaper/TerraceMaker.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "base/BaseStrings.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

LANDSHAPER_IMPLEMENT_MODIFIER_META(TerraceMaker, SmoothingInAreas)

namespace
{
// Goes first in the record. A change to what write() stores needs a higher number and a branch on
// it in read().
constexpr uint8_t kTerraceMakerVersion = 1;
constexpr double kTerraceDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kTerraceTinyComponent = 1e-12;
// Draws of a point inside the area before a pass gives up.
constexpr int kTerraceMostAttempts = 100000;
} // namespace

TerraceMaker::TerraceMaker()
{
    m_dirty = 1;
    m_priority = 0.5;
    m_averaging_radius = 16.0;
    m_conditions.m_Ignore = 0;
    m_conditions.m_Azimuth = 0;
    m_conditions.m_AzimuthRange = 360;
    m_conditions.m_MaxSlopeAngle = 90;
    m_conditions.m_MinSlopeAngle = 5;
    m_conditions.m_ExposureThresholdAngle = 3;
    m_conditions.m_MaxH = 1000;
    m_conditions.m_MinH = 5;
    // Runs after the fields above are filled in, the same order read() keeps for inline
    // conditions.
    m_conditions.set_auxiliary();
}

TerraceMaker::~TerraceMaker() = default;

double TerraceMaker::get_azimuth() const
{
    const double x = m_direction.x, y = m_direction.y;
    // acos yields 0 to 180 degrees and can't tell a direction from its mirror image across the x
    // axis, so the sign of y picks the half. Subtracting 90 undoes set_azimuth: 120 degrees is
    // stored as (-0.866, -0.5), acos gives 150, the negative y makes it 210, and 210 - 90 is 120
    // again.
    const double c = Math::acos(x);
    double polar;
    if (y > kTerraceTinyComponent)
        polar = c;
    else if (y < -kTerraceTinyComponent)
        polar = 2 * std::numbers::pi - c;
    else
        polar = x <= 0 ? std::numbers::pi : 0;
    double a = polar * kTerraceDegreesPerRadian - 90;
    while (a < 0)
        a += 360;
    while (a >= 360)
        a -= 360;
    return a;
}

void TerraceMaker::set_azimuth(double degrees)
{
    const double a = degrees / kTerraceDegreesPerRadian;
    m_direction = Vector2D(-std::sin(a), std::cos(a));
}

void TerraceMaker::area_centroid(ProjectableMesh& mesh, PointArray* inside, double& cx,
                                 double& cy) const
{
    double sx = 0, sy = 0;
    long count = 0;
    for (unsigned short i = 0; i < mesh.get_nu(); ++i)
        for (unsigned short j = 0; j < mesh.get_nv(); ++j)
        {
            const double x = mesh.get_x(i), y = mesh.get_y(j);
            if (inside)
            {
                double u, v;
                chart_of(mesh, x, y, u, v);
                if (!inside->contains(float(u), float(v)))
                    continue;
            }
            sx += x;
            sy += y;
            ++count;
        }
    if (count == 0)
    {
        cx = cy = FLT_MAX;
        return;
    }
    cx = sx / double(count);
    cy = sy / double(count);
}

std::vector<TerraceMaker::Terrace>
TerraceMaker::create_terraces(ProjectableMesh& mesh, PointArray* inside, double cx, double cy) const
{
    // Without a region the corners stay swapped, (1, 1) and (0, 0): the box still spans the whole
    // chart, and a draw just runs from the far corner back.
    Vector2D lo(1, 1), hi(0, 0);
    Area* area = get_area();
    Polyangle* region = area ? area->get_region() : nullptr;
    if (region && region->count() > 0)
    {
        lo = hi = region->get_point_data(0);
        for (int i = 1; i < region->count(); ++i)
        {
            const Vector2D p = region->get_point_data(i);
            lo = Vector2D(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2D(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
    }
    const Vector3D pmin = mesh.position_from_parametric_coordinates(lo.x, lo.y);
    const Vector3D pmax = mesh.position_from_parametric_coordinates(hi.x, hi.y);
    Vector2D along(0, 0);
    if (m_terrace_type == Planar)
    {
        const Vector3D v =
            mesh.make_local().get_rotate() & Vector3D(m_direction.x, m_direction.y, 0);
        along = Vector2D(v.x, v.y);
    }
    std::vector<Terrace> terraces;
    // Starting at -1 gives one terrace more than the number: 30 yields 31, and -1 yields none. The
    // attempt limit ends the loop when a thin region lets few draws from its bounding box through.
    int k = -1;
    for (int attempts = 0; k < m_terrace_number && attempts < kTerraceMostAttempts;)
    {
        ++attempts;
        const double x = (pmax.x - pmin.x) * Math::Rand() + pmin.x;
        const double y = (pmax.y - pmin.y) * Math::Rand() + pmin.y;
        if (inside)
        {
            double u, v;
            chart_of(mesh, x, y, u, v);
            if (!inside->contains(float(u), float(v)))
                continue;
        }
        ++k;
        Terrace t;
        t.cx = x;
        t.cy = y;
        // The averages are half extents: with average 10 and variance 3 a draw of 0.75 gives 0.5 *
        // 3 + 10 = 11.5, a terrace 23 deep. Depth is drawn before width, and swapping them changes
        // what a seed produces.
        t.half_depth = (2 * Math::Rand() - 1) * m_depth_variance + m_depth_average;
        t.half_width = (2 * Math::Rand() - 1) * m_width_variance + m_width_average;
        t.level = mesh.make_z(x, y);
        if (m_terrace_type == Planar)
        {
            t.width_axis = Vector2D::uni(along);
            t.depth_axis = Vector2D::uni(Vector2D(-along.y, along.x));
        }
        else
        {
            // Depth points away from the centre and width runs across it; the dot product of the
            // two vectors cancels to zero, so the axes stay perpendicular.
            t.depth_axis = Vector2D::uni(Vector2D(x - cx, y - cy));
            t.width_axis = Vector2D::uni(Vector2D(y - cy, cx - x));
        }
        terraces.push_back(t);
    }
    return terraces;
}

void TerraceMaker::apply()
{
    ProjectableMesh* mesh = get_mesh();
    if (!mesh || !m_matrix)
        return;
    Math::SetRand(m_random_seed);
    Area* area = get_area();
    std::unique_ptr<PointArray> inside;
    if (area && area->get_region())
        inside = std::make_unique<PointArray>(area->get_region());
    double cx = 0, cy = 0;
    if (m_terrace_type == Circular)
        area_centroid(*mesh, inside.get(), cx, cy);
    const std::vector<Terrace> terraces = create_terraces(*mesh, inside.get(), cx, cy);

    FMatrix& M = *m_matrix;
    const MatrixFrame frame = matrix_frame(*mesh);
    const int rows = frame.rows, cols = frame.cols;
    if (rows < 3 || cols < 3)
        return;
    const GString status = LandshaperText(IDS_LANDSHAPER_TERRACES_PROGRESS, "%d");
    const auto level_cell = [&](int i, int j, double x, double y)
    {
        if (inside)
        {
            double u, v;
            chart_of(*mesh, x, y, u, v);
            if (!inside->contains(float(u), float(v)))
                return;
        }
        if (!passes_conditions(x, y, *mesh))
            return;
        const Terrace* hit = nullptr;
        double a = 0, b = 0;
        // The first terrace in drawing order that covers the cell wins, so overlaps are not
        // blended; a and b keep that terrace's offsets for the ramps below.
        for (const Terrace& t : terraces)
        {
            // A terrace without width or depth has no ramp to follow.
            if (!(t.half_width > 0) || !(t.half_depth > 0))
                continue;
            const Vector2D o(x - t.cx, y - t.cy);
            a = std::fabs(o.x * t.width_axis.x + o.y * t.width_axis.y);
            b = std::fabs(o.x * t.depth_axis.x + o.y * t.depth_axis.y);
            if (a <= t.half_width && b <= t.half_depth)
            {
                hit = &t;
                break;
            }
        }
        if (!hit)
            return;
        const double h = M[i][j];
        double d = hit->level - h;
        // The pull is full up to half the half-width and falls to zero at the edge. Level 50,
        // height 40, half-width 20 and a = 15 give ta = 0.5, so d drops from 10 to 5; the depth
        // ramp multiplies in as well.
        const double ta = 2 * (hit->half_width - a) / hit->half_width;
        if (ta < 1)
            d *= ta;
        const double tb = 2 * (hit->half_depth - b) / hit->half_depth;
        if (tb < 1)
            d *= tb;
        // The random rise is not scaled by the ramps, so a cell at the very edge still gets it.
        M[i][j] = float(Math::Rand() * m_random_height + h + d);
    };
    if (!visit_inner_cells(frame, status, level_cell))
        return;
    MsgBox::put_information(status.c_str(), 100);
    smooth();
    MeshModifierBehaviour::apply();
    MsgBox::put_information();
}

void TerraceMaker::write(opstream& os)
{
    os.writeByte(kTerraceMakerVersion);
    SmoothingInAreas::write(os);
    os << m_width_average << m_width_variance << m_depth_average << m_depth_variance
       << m_random_height;
    os << m_terrace_number << m_random_seed << m_terrace_type;
    os << m_direction;
}

void TerraceMaker::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kTerraceMakerVersion)
        MRV_LOG("TerraceMaker record of version %d read as version %d", version,
                int(kTerraceMakerVersion));
    SmoothingInAreas::read(is);
    // The values land in locals and reach the fields once they have passed the checks, so a record
    // refused here leaves the terrace fields alone. For version 1 the conditions stay as the
    // base's read left them.
    double lengths[5] = {};
    for (double& l : lengths)
        is >> l;
    int32_t number = 0, seed = 0, type = 0;
    is >> number >> seed >> type;
    Vector2D direction;
    is >> direction;
    is.check();
    // Scaled as they are kept: a length that overflows would be written back unreadable.
    const double scale = GSUSInfo::InputScale();
    for (double& l : lengths)
        l *= scale;
    is.checkFinite(
        {lengths[0], lengths[1], lengths[2], lengths[3], lengths[4], direction.x, direction.y});
    PlacingConditions conditions(m_conditions);
    if (version == 0)
        conditions = read_inline_conditions(is, m_conditions);
    m_width_average = lengths[0];
    m_width_variance = lengths[1];
    m_depth_average = lengths[2];
    m_depth_variance = lengths[3];
    m_random_height = lengths[4];
    m_terrace_number = number;
    m_random_seed = seed;
    m_terrace_type = type;
    m_direction = direction;
    if (version == 0)
    {
        m_conditions = conditions;
        m_conditions.set_auxiliary();
    }
}
