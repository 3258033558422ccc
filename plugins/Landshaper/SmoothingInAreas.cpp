/*
 * Replaces heights by a weighted mean over a round window, and offers helpers for walking the
 * matrix and testing placing conditions. The smooth method converts the radius to cells, tabulates
 * smoothing_weight for one quadrant, and collects the means in a second matrix before copying them
 * back, so no mean is built from heights already smoothed. The matrix_frame method ties matrix
 * indices to mesh coordinates for it. The read method accepts four record layouts, versions 0 to
 * 3, while write produces the last.
 */
#include "plugins/Landshaper/SmoothingInAreas.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "base/BaseStrings.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

LANDSHAPER_IMPLEMENT_MODIFIER_META(SmoothingInAreas, MeshModifierBehaviour)

namespace
{
constexpr uint8_t kSmoothingInAreasVersion = 3;
constexpr double kSmoothingInAreasDefaultRadius = 16.0;
// Below this the weights of a mean are taken as summing to nothing.
constexpr double kSmoothingTinyWeight = 1e-12;
constexpr double kSmoothingDegreesPerRadian = 180.0 / std::numbers::pi;
} // namespace

SmoothingInAreas::SmoothingInAreas()
{
    m_dirty = 1;
    m_priority = 0.0;
    m_averaging_radius = kSmoothingInAreasDefaultRadius;
}

SmoothingInAreas::~SmoothingInAreas() = default;

void SmoothingInAreas::set_averaging_radius(double radius)
{
    if (radius == m_averaging_radius)
        return;
    m_averaging_radius = radius;
    m_dirty = 1;
}

// Falls smoothly from 1 at the centre to 0 at the radius and stays 0 beyond it, with no slope at
// either end. For radius 16, r = 4 gives t = 0.25 and a weight of 0.84375, and r = 8 gives 0.5. A
// zero radius is handled apart to avoid the division; only the centre then has weight.
double SmoothingInAreas::smoothing_weight(double r, double radius)
{
    double t;
    if (radius == 0)
        t = r <= 0 ? 0 : 1;
    else
        t = std::clamp(r / radius, 0.0, 1.0);
    return 1 - t * t * (3 - 2 * t);
}

// The ignore flag is tested first, which spares the height and normal lookups on the mesh.
bool SmoothingInAreas::passes_conditions(double x, double y, ProjectableMesh& mesh) const
{
    if (m_conditions.m_Ignore != 0)
        return true;
    const Vector3D point(x, y, mesh.make_z(x, y));
    return m_conditions.valid(point, mesh.make_normal(x, y)) != 0;
}

SmoothingInAreas::MatrixFrame SmoothingInAreas::matrix_frame(const ProjectableMesh& mesh) const
{
    MatrixFrame f;
    f.x0 = mesh.get_x(static_cast<unsigned short>(m_rect.x));
    // The rectangle counts mesh nodes, so its last node is at x + w - 1.
    f.x1 = mesh.get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1));
    f.y0 = mesh.get_y(static_cast<unsigned short>(m_rect.y));
    f.y1 = mesh.get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1));
    // Without a matrix the frame has no rows or columns, and loops bounded by it do not run.
    f.rows = m_matrix ? int(m_matrix->getRows()) : 0;
    f.cols = m_matrix ? int(m_matrix->getCols()) : 0;
    return f;
}

// Skips the two outermost rows and columns on each side, so a matrix under 5 cells in either
// direction gets no visits and still returns true. Esc is polled once per row: false means that
// earlier rows have already been visited, and the caller has to deal with that partial work.
bool SmoothingInAreas::visit_inner_cells(const MatrixFrame& frame, const GString& status,
                                         const std::function<void(int, int, double, double)>& visit)
{
    for (int i = 2; i < frame.rows - 2; ++i)
    {
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return false;
        }
        MsgBox::put_information(status.c_str(), i * 100 / frame.rows);
        const double x = frame.x(i);
        for (int j = 2; j < frame.cols - 2; ++j)
            visit(i, j, x, frame.y(j));
    }
    return true;
}

void SmoothingInAreas::apply()
{
    smooth();
    // Runs even when smooth() returned early without changing anything.
    MeshModifierBehaviour::apply();
}

void SmoothingInAreas::smooth()
{
    ProjectableMesh* mesh = get_mesh();
    if (!mesh || !m_matrix)
        return;
    FMatrix& M = *m_matrix;
    const MatrixFrame frame = matrix_frame(*mesh);
    const int rows = frame.rows, cols = frame.cols;
    if (rows < 3 || cols < 3)
        return;
    // The size of a matrix cell; a mesh factor of 0 counts as 1 to avoid dividing by zero. The
    // negated comparison below also rejects a step that is not a number.
    const double step = mesh->get_dx() / std::max<unsigned short>(m_mesh_factor, 1);
    if (!(step > 0) || !std::isfinite(m_averaging_radius))
        return;
    const double reach = m_averaging_radius / step;
    // A radius that leaves no cell between the kept borders changes nothing;
    // stop before the kernel is built for it.
    if (!(reach >= 1) || reach >= double(std::min(rows, cols)))
        return;
    // The bounds just tested keep this conversion in range. The window spans 2k + 1 cells a side:
    // radius 16 with a step of 4 gives k = 4 and 9 by 9 cells.
    const int k = int(reach);
    const int n = k + 1;
    // Means are computed from index k + 2 up to, but not including, rows - k - 2, so no window
    // reads the two outermost rows or columns. With k = 4 at least 13 rows are needed, and exactly
    // 13 leave only row 6.
    if (k + 2 >= rows - k - 2 || k + 2 >= cols - k - 2)
        return;

    // One quadrant of the weights, indexed by absolute offsets.
    std::vector<float> kernel(size_t(n) * size_t(n));
    // Corner offsets can lie farther out than the radius; their weight is 0, which makes the
    // square window act as a disc.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            kernel[size_t(a) * n + b] = float(
                smoothing_weight(std::sqrt(double(a * a + b * b)) * step, m_averaging_radius));
    // Sums the whole window, not just the stored quadrant, from the same rounded floats used for
    // the means, so level ground keeps its height up to rounding.
    double weights = 0;
    for (int a = -k; a <= k; ++a)
        for (int b = -k; b <= k; ++b)
            weights += kernel[size_t(std::abs(a)) * n + std::abs(b)];
    const double divisor = weights < kSmoothingTinyWeight ? 1.0 : weights;

    FMatrix result(rows, cols);
    Area* area = get_area();
    // Stays null when there is no area or region, and every cell in range is then smoothed.
    std::unique_ptr<PointArray> inside;
    if (area && area->get_region())
        inside = std::make_unique<PointArray>(area->get_region());
    const GString status = LandshaperText(IDS_LANDSHAPER_SMOOTHING_PROGRESS, "%d");
    const int last = rows - k - 2;
    for (int i = k + 2; i < last; ++i)
    {
        MsgBox::put_information(status.c_str(), i * 100 / last);
        const double x = frame.x(i);
        for (int j = k + 2; j < cols - k - 2; ++j)
        {
            // Set before the region test, because the copy back covers all cells in range: a cell
            // skipped below must already hold its old height. Cells inside take the full mean,
            // without the area's weight.
            result[i][j] = M[i][j];
            if (inside)
            {
                double u, v;
                chart_of(*mesh, x, frame.y(j), u, v);
                if (!inside->contains(float(u), float(v)))
                    continue;
            }
            double sum = 0;
            for (int a = -k; a <= k; ++a)
            {
                const float* w = &kernel[size_t(std::abs(a)) * n];
                const float* row = M[i + a];
                for (int b = -k; b <= k; ++b)
                    sum += double(w[std::abs(b)]) * row[j + b];
            }
            result[i][j] = float(sum / divisor);
        }
    }
    MsgBox::put_information(status.c_str(), 100);
    // Must use the same bounds as the loop above, since the cells of result outside them were
    // never assigned.
    for (int i = k + 2; i < last; ++i)
        for (int j = k + 2; j < cols - k - 2; ++j)
            M[i][j] = result[i][j];
    MsgBox::put_information();
}

void SmoothingInAreas::write(opstream& os)
{
    os.writeByte(kSmoothingInAreasVersion);
    MeshModifierBehaviour::write(os);
    os << m_averaging_radius;
}

// Version 0 carries an area pointer and two values that are dropped, version 1 only the dropped
// values, version 2 those and the radius, version 3 only the radius.
void SmoothingInAreas::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kSmoothingInAreasVersion)
        MRV_LOG("SmoothingInAreas record of version %d read as version %d", version,
                int(kSmoothingInAreasVersion));
    MeshModifierBehaviour::read(is);
    if (version == 0)
    {
        Area* area = is.readPointer<Area>();
        is.check();
        m_area = area;
    }
    if (version <= 2)
    {
        // These old values must still be consumed, or in version 2 the radius would be read from
        // the wrong position.
        is.readDWord();
        double dropped = 0;
        is >> dropped;
    }
    // Versions 0 and 1 store no radius, so the current one stays and the changed flag is not
    // touched here.
    double radius = m_averaging_radius;
    if (version >= 2)
        is >> radius;
    is.check();
    if (version >= 2)
    {
        // Scaled before the test, so a product that overflows is refused as well.
        radius *= GSUSInfo::InputScale();
        if (!std::isfinite(radius) || radius < 0)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        m_averaging_radius = radius;
        m_dirty = 1;
    }
}

// Builds conditions from a record holding a flag and seven doubles, in the order of the reads
// below. Angles arrive in radians and are kept in degrees, so pi / 2 becomes 90, and heights take
// the input scale. Members that the record does not hold come from base, which is not modified.
PlacingConditions SmoothingInAreas::read_inline_conditions(ipstream& is,
                                                           const PlacingConditions& base)
{
    const int32_t ignore = int32_t(is.readDWord());
    double azimuth = 0, range = 0, steepest = 0, flattest = 0, highest = 0, lowest = 0, facing = 0;
    is >> azimuth >> range >> steepest >> flattest >> highest >> lowest >> facing;
    is.check();
    is.checkFinite({azimuth, range, steepest, flattest, highest, lowest, facing});
    PlacingConditions c(base);
    c.m_Ignore = ignore;
    c.m_Azimuth = azimuth * kSmoothingDegreesPerRadian;
    c.m_AzimuthRange = range * kSmoothingDegreesPerRadian;
    c.m_MaxSlopeAngle = steepest * kSmoothingDegreesPerRadian;
    c.m_MinSlopeAngle = flattest * kSmoothingDegreesPerRadian;
    c.m_MaxH = highest * GSUSInfo::InputScale();
    c.m_MinH = lowest * GSUSInfo::InputScale();
    is.checkFinite({c.m_MaxH, c.m_MinH}); // as kept, so that they write back readable
    c.m_ExposureThresholdAngle = facing * kSmoothingDegreesPerRadian;
    // Called last, once all the limits read above are in place.
    c.set_auxiliary();
    return c;
}
