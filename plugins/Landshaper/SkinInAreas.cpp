/*
 * Relaxes a modifier's height matrix M into a new skin and mixes that skin back in. The apply
 * method works on a copy S and a bit matrix of fixed cells: line segments and the border mark
 * cells, the diffusion moves the others, and M stays untouched until the closing loop, which needs
 * the old heights for its mix. One lock spans the whole run, so no second skin can reseed the
 * random sequence midway. The read and write methods put the two settings after the base class's
 * record.
 */
#include "plugins/Landshaper/SkinInAreas.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "base/CLog.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/DiffusionSolver.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/terrain/ShapeProjector.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

LANDSHAPER_IMPLEMENT_MODIFIER_META(SkinInAreas, SmoothingInAreas)

namespace
{
constexpr uint8_t kSkinInAreasVersion = 0;
constexpr int kSkinSteps = 20;
// The steps at which the status line shows the progress and Esc is polled.
constexpr int kSkinReportEvery = 10;
// The noise pass starts from this seed, as the terrain's own solution does,
// so that a skin repeats.
constexpr long kSkinNoiseSeed = 1;

// The function-local static is created on the first call, and C++ guarantees that concurrent first
// calls construct it once.
GCriticalSection& SkinLock()
{
    static GCriticalSection lock;
    return lock;
}

/// The scene's skeleton lines: its broken lines over land that are not
/// lines bound to a mesh.
std::vector<ProjectableBrokenLine3D*> SkinSkeletonLines()
{
    std::vector<ProjectableBrokenLine3D*> lines;
    for (Scene_Iterator it(true); it(); ++it)
    {
        auto* line = g_cast<ProjectableBrokenLine3D>(it.object());
        if (line && !g_cast<AbstractLineOnMesh>(it.object()))
            lines.push_back(line);
    }
    return lines;
}
} // namespace

SkinInAreas::SkinInAreas()
{
    // Runs after the base constructor, which sets the priority to 0.0, and so replaces that value.
    m_priority = 10.0;
}

SkinInAreas::~SkinInAreas() = default;

void SkinInAreas::set_evolution(double value)
{
    if (value == m_evolution)
        return;
    m_evolution = value;
    m_dirty = 1;
}

void SkinInAreas::set_skin_roughness(double value)
{
    if (value == m_skin_roughness)
        return;
    m_skin_roughness = value;
    m_dirty = 1;
}

void SkinInAreas::apply()
{
    GSingleLock hold(SkinLock());
    ProjectableMesh* mesh = get_mesh();
    Area* area = get_area();
    if (!mesh || !area || !area->get_region() || m_mesh_factor < 2 || !m_matrix)
        return;
    FMatrix& M = *m_matrix;
    const int rows = int(M.getRows()), cols = int(M.getCols());
    // Three rows and columns are the least that leave a cell inside the fixed border. The upper
    // limit keeps the narrowing to short for the bit matrix exact.
    if (rows < 3 || cols < 3 || rows > SHRT_MAX || cols > SHRT_MAX)
        return;
    FMatrix S(M);
    BitMatrix bits{short(rows), short(cols)};
    const double a = (m_evolution * 0.5 + 0.3) * 140;
    const double cell = mesh->get_dx() / m_mesh_factor;
    // The step grows with the square of the cell, so a * dt / (cell * cell) is the same on a
    // coarse and a fine grid. Evolution 1 gives a = 0.8 * 140 = 112 and a ratio of 0.112;
    // evolution 0 gives 42 and 0.042.
    const double dt = 0.001 * cell * cell;
    const unsigned short left = static_cast<unsigned short>(m_rect.x);
    const unsigned short top = static_cast<unsigned short>(m_rect.y);
    const double x_left = mesh->get_x(left), y_top = mesh->get_y(top);

    const Matrix3D local = mesh->make_local();
    for (ProjectableBrokenLine3D* line : SkinSkeletonLines())
    {
        // Takes vertices from the line's own frame through the global one into the mesh's local
        // frame, in which x_left and y_top are measured.
        const Matrix3D m = local * line->make_global();
        GShapeProjector projector(&bits, &S);
        projector.overwrite_initial_values(true);
        projector.select_maximal_height(true);
        const auto depth_point = [&](unsigned short index)
        {
            const Vector3D p = m * line->get_vertex(index);
            // The x offset gives the row and the y offset the column: with a cell of 2.5, an
            // offset of 11 falls in row 4. Truncation goes towards zero, so -0.4 cells also lands
            // in row 0. Nothing is clipped here; the projector receives negative indices and ones
            // past the last cell as they are.
            return DepthPoint{int32_t(std::trunc((p.x - x_left) / cell)),
                              int32_t(std::trunc((p.y - y_top) / cell)), float(p.z)};
        };
        // Segments are numbered from 1, so the last one is segment_number() itself.
        for (unsigned short k = 1; k <= line->segment_number(); ++k)
        {
            unsigned short first = 0, second = 0;
            line->number_points_segment(k, first, second);
            projector.put_line(depth_point(first), depth_point(second));
        }
    }
    // Fixes the border at the heights S holds by now, which are those of M except where a line was
    // drawn across it.
    for (int i = 0; i < rows; ++i)
    {
        bits.set_bit(i, 0);
        bits.set_bit(i, cols - 1);
    }
    for (int j = 0; j < cols; ++j)
    {
        bits.set_bit(0, j);
        bits.set_bit(rows - 1, j);
    }

    Diffusion diffusion(rows, cols, true);
    diffusion.set_conditions(&bits, &S);
    const GString status = LandshaperText(IDS_LANDSHAPER_SKIN_PROGRESS, "%d");
    for (int step = 0; step < kSkinSteps; ++step)
    {
        // With 20 steps this holds at steps 0 and 10, which show 0 and 52 percent. A key pressed
        // after step 10 no longer stops the run.
        if (step % kSkinReportEvery == 0)
        {
            MsgBox::put_information(status.c_str(), step * 100 / (kSkinSteps - 1));
            if (GTools::InterruptedByKey())
            {
                MsgBox::put_information();
                return;
            }
        }
        diffusion.diffuse(a, cell, dt);
    }
    diffusion.get_results(&S);

    double uL, uR, vT, vB;
    // Only two opposite corners are converted to chart coordinates. The loop below interpolates
    // between them, u along the rows and v along the columns, so row 0 gives uL and row rows - 1
    // gives uR.
    chart_of(*mesh, x_left, y_top, uL, vT);
    chart_of(*mesh, mesh->get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1)),
             mesh->get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1)), uR, vB);
    PointArray inside(area->get_region());
    // A number is drawn only for cells inside the region, so a cell's noise depends on how many
    // inside cells precede it. Changing the loop order, or drawing before the contains test, would
    // change existing skins.
    Math::SetRand(kSkinNoiseSeed);
    for (int i = 2; i < rows - 2; ++i)
        for (int j = 2; j < cols - 2; ++j)
        {
            const float u = float(i * (uR - uL) / (rows - 1) + uL);
            const float v = float(j * (vB - vT) / (cols - 1) + vT);
            if (!inside.contains(u, v))
                continue;
            // Slopes are read from S, which this loop never writes, so cells already blended into
            // M do not affect later normals. On level ground n.z is 1, q is 0 and no noise is
            // added. A height difference of 2 along one axis gives n.z * n.z = 0.5, q = 0.5 and,
            // at roughness 0.73, a noise factor of 0.73 * 0.25 * 3 = 0.5475.
            Vector3D n(-(S[i + 1][j] - S[i][j]), -(S[i][j + 1] - S[i][j]), 2.0);
            n.normalize();
            const double q = 1 - n.z * n.z;
            const double noise = (2 * Math::Rand() - 1) * m_skin_roughness * q * q * 3.0;
            // Weight 0 keeps the old height and weight 1 replaces it. From 10 towards 14 without
            // noise, a weight of 0.25 gives 11.
            M[i][j] += area->get_weight(u, v) * float(noise + S[i][j] - M[i][j]);
        }
    smooth_along_boundary();
    m_dirty = 0;
    MsgBox::put_information();
}

void SkinInAreas::write(opstream& os)
{
    os.writeByte(kSkinInAreasVersion);
    SmoothingInAreas::write(os);
    os << m_evolution << m_skin_roughness;
}

void SkinInAreas::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kSkinInAreasVersion)
        MRV_LOG("SkinInAreas record of version %d read as version %d", version,
                int(kSkinInAreasVersion));
    SmoothingInAreas::read(is);
    double evolution = 0, roughness = 0;
    is >> evolution >> roughness;
    is.check();
    // Both values wait in locals until they pass, so a refused record leaves these two fields
    // unchanged, although the base record before them has already been read.
    is.checkFinite({evolution, roughness});
    m_evolution = evolution;
    m_skin_roughness = roughness;
}
