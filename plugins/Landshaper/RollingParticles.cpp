/*
 * Carves channels into a height grid with particles that start at random cells and roll downhill,
 * level by level with ever narrower channels. compute_erosion drives the run: it smooths the
 * ground, then for each level sizes and loads the matrices and calls roll_particle, which records
 * a path and hands it to carve_path. Particles steer by `reference`, the heights at the start of
 * the level, while cuts go into `working`. The path, the brush and the turn tables are scratch
 * members that a run overwrites, so one object cannot serve two runs at once. The remaining code
 * sets, saves and loads the parameters.
 */
#include "plugins/Landshaper/RollingParticles.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "base/BaseStrings.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/DiffusionSolver.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

LANDSHAPER_IMPLEMENT_MODIFIER_META(RollingParticles, LandscapeErosionModel)

namespace
{
constexpr uint8_t kRollingVersion = 0;
// Serves as the zero test for relief, slope, smoothing strength, twisting and cut depth alike.
constexpr double kRollingTiny = 1e-12;
// The turns tried on flat ground: from -60 to +60 degrees by 15.
constexpr int kRollingTurns = 9;
constexpr double kRollingFirstTurn = -60, kRollingTurnStep = 15;
// The least side of a coarsened grid, and the most a side may have.
constexpr int kRollingLeastSide = 128;
constexpr int kRollingMostSide = 16384;
// The pre-smoothing works on at most this many cells a side, in so many
// steps of the diffusion, each 0.8 h^2 long.
constexpr double kRollingPresmoothSide = 256;
constexpr int kRollingPresmoothSteps = 10;
constexpr double kRollingPresmoothStep = 0.8;
// A channel at least this share of its width deep is a parabola.
constexpr double kRollingParabolaDepth = 0.49;
// Per level: the channel width halves, the depth keeps 80 %.
constexpr double kRollingWidthPerLevel = 0.5, kRollingDepthPerLevel = 0.8;
// A path records at most 100 / (0.5 level + 1) points; shorter ones than
// 4 points carve nothing; the depth rises over the first four segments.
constexpr double kRollingMostPoints = 100;
// Compared with `>`, so a path of exactly 4 points is the shortest that is carved.
constexpr size_t kRollingLeastCarved = 3;
// The rise per segment is (1 - 0.3) / 3, which brings the fourth segment to the full depth.
constexpr double kRollingDepthRise = 0.2333333333333333, kRollingFirstDepth = 0.3;
constexpr int kRollingRiseSegments = 4;
// A particle may climb 1 world unit in all.
constexpr double kRollingClimb = 1.0;
constexpr int kRollingReportEvery = 10;

/// 1 - trunc(-w / 2 / cell), at least 1 and at most `limit`.
int RollingHalfCells(double w, double cell, int limit)
{
    // With w = 10 and cell = 4, -1.25 truncates to -1 and the result is 2 cells. The negated test
    // below also sends a NaN to 1, and an infinite ratio ends at `limit`, so the cast to int stays
    // in range.
    const double r = 1.0 - std::trunc(-0.5 * w / cell);
    if (!(r >= 1))
        return 1;
    return r > limit ? limit : int(r);
}
} // namespace

RollingParticles::RollingParticles()
{
    // A new modifier has not been computed yet; compute_erosion clears the mark when it runs to
    // its end.
    m_dirty = 1;
}

// Copies the parameters but not the path, the brush or the turn tables, which a run fills again
// before it uses them.
RollingParticles::RollingParticles(const RollingParticles& other)
    : LandscapeErosionModel(other), particles_number(other.particles_number),
      iterations_number(other.iterations_number), random_seed(other.random_seed),
      excavation_depth(other.excavation_depth), channel_twisting(other.channel_twisting),
      soil_roughness(other.soil_roughness), channel_width(other.channel_width),
      erosion_strength(other.erosion_strength)
{
}

RollingParticles::~RollingParticles() = default;

void RollingParticles::set_particles_number(int n)
{
    set_value(particles_number, n);
}
void RollingParticles::set_iterations_number(int n)
{
    set_value(iterations_number, n);
}
void RollingParticles::set_random_seed(int seed)
{
    set_value(random_seed, seed);
}
void RollingParticles::set_excavation_depth(double d)
{
    set_value(excavation_depth, d);
}
void RollingParticles::set_channel_twisting(double t)
{
    set_value(channel_twisting, t);
}
void RollingParticles::set_soil_roughness(double r)
{
    set_value(soil_roughness, r);
}
void RollingParticles::set_channel_width(double w)
{
    set_value(channel_width, w);
}
void RollingParticles::set_erosion_strength(double s)
{
    set_value(erosion_strength, s);
}

// The recorded path goes too, because its cells are indices into the grid being freed.
void RollingParticles::free_matrices()
{
    LandscapeErosionModel::free_matrices();
    path.clear();
}

// Runs the levels in turn. Channel width and depth are scaled in the members themselves, because
// grid_for_level, roll_particle and carve_path read them there; the user's values are put back
// after the loop, however it ends. m_dirty is cleared only when every level was completed.
void RollingParticles::compute_erosion()
{
    for (int k = 0; k < kRollingTurns; ++k)
    {
        const double a = (k * kRollingTurnStep + kRollingFirstTurn) * std::numbers::pi / 180;
        turn_sin[size_t(k)] = std::sin(a);
        turn_cos[size_t(k)] = std::cos(a);
    }
    carved_writes = rolled_steps = 0;
    load_matrices();
    presmooth();
    assign_result();
    // Seeded once per run, after which starts, first directions and twists all draw from the same
    // sequence. Adding, dropping or reordering a Rand call therefore changes the terrain that a
    // given seed produces.
    Math::SetRand(random_seed);
    const double keptWidth = channel_width, keptDepth = excavation_depth;
    // Levels beyond the page's range would overflow the particle counts.
    const int levels = std::clamp(iterations_number, 0, MostIterations);
    // Each level gets twice the particles of the one before, so the shares add up to 2^levels - 1.
    // With 1000 particles and 3 levels, per_level is 142 and the levels roll 142, 284 and 568; the
    // remaining 6 are dropped by the integer division.
    const int per_level = levels > 0 ? particles_number / ((1 << levels) - 1) : 0;
    int total = 0, counter = 0;
    bool finished = true;
    for (int level = 0; level < levels && finished; ++level)
    {
        int rows = 0, columns = 0;
        grid_for_level(rows, columns);
        allocate_matrices(rows, columns);
        update_cell_size();
        load_matrices();
        find_extremes();
        // Ground without relief gives the particles nothing to follow, and roll_particle divides
        // by this range.
        if (highestZ - lowestZ < kRollingTiny)
        {
            finished = false;
            break;
        }
        // total and counter both run on across levels, so progress is measured against the whole
        // run.
        total += (1 << level) * per_level;
        while (counter < total)
        {
            // For Rand from 0 to 1 the start lies between 1 and rows - 2, off the border cells.
            const int i = int(Math::Rand() * (rows - 3) + 1);
            const int j = int(Math::Rand() * (columns - 3) + 1);
            if (may_erode_at(x_of_row(i, rows), y_of_column(j, columns)))
                roll_particle(GPoint(i, j), level);
            // A particle whose start may not be eroded still counts; otherwise an area that
            // excludes all the ground would keep this loop running forever.
            ++counter;
            if (counter % kRollingReportEvery == 0 && !report_progress(counter))
            {
                finished = false;
                break;
            }
        }
        // An interrupted level skips assign_result, so its partly carved heights are not handed
        // over.
        if (!finished)
            break;
        // Only the last level passes the soil roughness; the earlier ones pass 0.
        smooth_working(1, level == levels - 1 ? soil_roughness : 0.0);
        assign_result();
        channel_width *= kRollingWidthPerLevel;
        excavation_depth *= kRollingDepthPerLevel;
    }
    channel_width = keptWidth;
    excavation_depth = keptDepth;
    if (finished)
    {
        MsgBox::put_information();
        m_dirty = 0;
    }
}

// Chooses a grid on which a channel is roughly three cells wide. The width halves per level, so s
// halves too and the grid grows finer until s is at most 1, where the full matrix size is used.
// For 1000 x 500 and s = 5 the division gives 200 x 100; the short side is then raised to 128 and
// the long one follows the aspect to 256.
void RollingParticles::grid_for_level(int& rows, int& columns) const
{
    rows = int(m_matrix->getRows());
    columns = int(m_matrix->getCols());
    const double aspect = double(rows) / columns;
    const double s = channel_width * m_mesh_factor / (double(owner->get_dx()) * 3);
    if (!(s > 1))
        return;
    rows = int(rows / s);
    columns = int(columns / s);
    if (rows > columns && columns < kRollingLeastSide)
    {
        columns = kRollingLeastSide;
        rows = int(aspect * kRollingLeastSide);
    }
    if (rows <= columns && rows < kRollingLeastSide)
    {
        rows = kRollingLeastSide;
        columns = int(kRollingLeastSide / aspect);
    }
    // Long thin rectangles keep a grid the bit matrix can hold.
    rows = std::clamp(rows, 3, kRollingMostSide);
    // At least 3 a side, because downhill_direction needs an inner cell with a neighbour on both
    // sides.
    columns = std::clamp(columns, 3, kRollingMostSide);
}

// Diffuses a reduced copy of the heights and interpolates it back into `working`. A 1024 x 512
// matrix has q = 4 and is smoothed as 256 x 128, so detail finer than that grid is lost along with
// the roughness. A strength of zero leaves the heights untouched.
void RollingParticles::presmooth()
{
    if (erosion_strength < kRollingTiny)
        return;
    int r = int(m_matrix->getRows()), c = int(m_matrix->getCols());
    const double q = std::max(r, c) / kRollingPresmoothSide;
    if (q > 1)
    {
        r = int(r / q);
        c = int(c / q);
    }
    FMatrix T(r, c);
    Math::bilinear(working.get(), &T);
    Diffusion diffusion(r, c, true);
    BitMatrix none{short(r), short(c)};
    diffusion.set_conditions(&none, &T);
    // The step length grows with h squared, so a pass smooths over the same number of cells
    // whatever the size of the ground.
    const double h = (x_right() - x_left()) / (r - 1);
    for (int k = 0; k < kRollingPresmoothSteps; ++k)
        diffusion.diffuse(erosion_strength, h, kRollingPresmoothStep * h * h);
    diffusion.get_results(&T);
    Math::bilinear(&T, working.get());
}

// Follows one particle from its start cell and records a point per step until it leaves the
// ground, gets stuck, climbs too far or reaches the point limit. Nothing is carved until the path
// is complete, so the heights it reads do not change under it.
void RollingParticles::roll_particle(const GPoint& start, int level)
{
    const FMatrix& A = *working;
    const int rows = int(A.getRows()), columns = int(A.getCols());
    const double h0 = A[start.x][start.y];
    const double hq = (rows + columns) * 0.25;
    const double range = double(highestZ) - double(lowestZ);
    Vector2D pos(x_of_row(start.x, rows), y_of_column(start.y, columns));
    const double fx = 2 * Math::Rand() - 1;
    const double fy = 2 * Math::Rand() - 1;
    Vector3D normal;
    // The random direction matters only when the start is flat; on a slope the gradient decides.
    Vector2D dir = downhill_direction(pos, Vector2D::uni(Vector2D(fx, fy)), normal);
    if (dir == Vector2D(0, 0))
        return;
    double budget = kRollingClimb;
    const double cell_mean = (cellX + cellY) / 2.0;
    path.clear();
    // Gives 100 points on level 0, 66 on level 1 and 50 on level 2.
    const size_t max_points = size_t(kRollingMostPoints / (0.5 * level + 1));
    GPoint prev = start, cur = start;
    while (clip_to_grid(prev, pos, cur) && path.size() < max_points)
    {
        // The differences add up to the start height minus the current one, so the particle stops
        // once it is more than 1 unit above its start. Height lost earlier can be climbed again.
        budget += A[prev.x][prev.y] - A[cur.x][cur.y];
        if (budget < 0)
            break;
        // Channels widen with distance from the start and with the drop. On a 200 x 200 grid hq is
        // 100: 50 cells away v is 1.5, a drop of a quarter of the range makes u 1.5, and the width
        // is 1.5 x 2.25 = 3.375 times channel_width.
        const double v = (std::abs(cur.x - start.x) + std::abs(cur.y - start.y)) / hq + 1;
        const double u = 2 * (h0 - A[cur.x][cur.y]) / range + 1;
        path.push_back(PathPoint{cur, pos, channel_width * u * v * v});
        ++rolled_steps;
        prev = cur;
        const Vector2D next = downhill_direction(pos, dir, normal);
        if (next == Vector2D(0, 0))
            break;
        // On flat ground normal.z is 1 and the step is three mean cells; on steep ground it
        // shrinks towards one.
        pos = pos + next * ((1 + 2 * normal.z) * cell_mean);
        cur = GPoint(row_of_x(pos.x, rows), column_of_y(pos.y, columns));
        dir = next;
    }
    if (path.size() > kRollingLeastCarved)
        carve_path();
}

// Takes the slope from central differences in `reference`, so cuts made earlier in the level do
// not steer later particles. The normal is set on flat ground as well, since the caller takes its
// step length from it. A zero vector means there is no way on.
Vector2D RollingParticles::downhill_direction(const Vector2D& pos, const Vector2D& dir,
                                              Vector3D& normal) const
{
    const FMatrix& B = *reference;
    const int rows = int(B.getRows()), columns = int(B.getCols());
    // Kept one cell off the border so that both neighbours exist.
    const int i = std::clamp(row_of_x(pos.x, rows), 1, rows - 2);
    const int j = std::clamp(column_of_y(pos.y, columns), 1, columns - 2);
    const double gx = (double(B[i - 1][j]) - B[i + 1][j]) * cellX;
    const double gy = (double(B[i][j - 1]) - B[i][j + 1]) * cellY;
    normal = Vector3D(gx, gy, 2.0 * cellX * cellY);
    normal.normalize();
    if (std::abs(gx) < kRollingTiny && std::abs(gy) < kRollingTiny)
        return flat_direction(pos, dir);
    return Vector2D::uni(Vector2D(gx, gy));
}

// Looks three mean cells ahead in each of the nine turns from the current direction and takes the
// lowest cell found. Equal heights keep the first turn tried. A cell level with the centre is
// accepted, so particles cross plains and stop only where everything ahead is higher.
Vector2D RollingParticles::flat_direction(const Vector2D& pos, const Vector2D& dir) const
{
    const FMatrix& B = *reference;
    const int rows = int(B.getRows()), columns = int(B.getCols());
    const GPoint c(row_of_x(pos.x, rows), column_of_y(pos.y, columns));
    const double hc = B[c.x][c.y];
    const double step = 3 * (cellX + cellY) / 2.0;
    double lowest = std::numeric_limits<double>::infinity();
    int best = -1;
    for (int k = 0; k < kRollingTurns; ++k)
    {
        const double s = turn_sin[size_t(k)], co = turn_cos[size_t(k)];
        const Vector2D dk(co * dir.x - s * dir.y, s * dir.x + co * dir.y);
        GPoint cell = c;
        clip_to_grid(c, pos + dk * step, cell);
        // A probe clipped back onto the centre cell says nothing about that direction.
        if (cell != c && B[cell.x][cell.y] < lowest)
        {
            lowest = B[cell.x][cell.y];
            best = k;
        }
    }
    if (best < 0 || lowest > hc)
        return Vector2D(0, 0);
    const double s = turn_sin[size_t(best)], co = turn_cos[size_t(best)];
    return Vector2D(co * dir.x - s * dir.y, s * dir.x + co * dir.y);
}

// Sets `cur` to the cell of `pos` and tells whether `pos` is on the ground. Outside, `cur` is
// clipped along the line from `prev`: roll_particle ends its path on false, while flat_direction
// ignores the result and uses the clipped cell.
bool RollingParticles::clip_to_grid(const GPoint& prev, const Vector2D& pos, GPoint& cur) const
{
    const int rows = int(working->getRows()), columns = int(working->getCols());
    cur = GPoint(row_of_x(pos.x, rows), column_of_y(pos.y, columns));
    if (pos.x >= x_left() && pos.x <= x_right() && pos.y >= y_top() && pos.y <= y_bottom())
        return true;
    GPoint from = prev;
    GRect(0, 0, rows, columns).clip_line(from, cur);
    return false;
}

void RollingParticles::carve_path()
{
    // Must come first, as it moves the cells the segments are carved between.
    twist_path();
    for (size_t k = 1; k < path.size(); ++k)
    {
        // For a depth of 9 the first four segments are cut 2.7, 4.8, 6.9 and 9 deep.
        const double f = int(k) <= kRollingRiseSegments
                             ? double(k - 1) * kRollingDepthRise + kRollingFirstDepth
                             : 1.0;
        carve_segment(path[k - 1], path[k], path[k - 1].width, excavation_depth * f);
    }
}

// Shifts each inner point sideways, at right angles to the line from its already shifted
// predecessor, while both ends stay put. For Rand from 0 to 1 the shift is at most half of
// channel_twisting to either side. The cell is recomputed because carving goes by cells, not
// positions.
void RollingParticles::twist_path()
{
    if (channel_twisting < kRollingTiny)
        return;
    const int rows = int(working->getRows()), columns = int(working->getCols());
    for (size_t k = 1; k + 1 < path.size(); ++k)
    {
        const Vector2D& a = path[k - 1].position;
        Vector2D& b = path[k].position;
        const Vector2D p = Vector2D::uni(Vector2D(-(b.y - a.y), b.x - a.x)) * channel_twisting;
        const double r = Math::Rand() - 0.5;
        b = b + p * r;
        path[k].cell = GPoint(row_of_x(b.x, rows), column_of_y(b.y, columns));
    }
}

// Stamps one brush per cell along the longer axis, so the channel has no gaps. From (0, 0) to (2,
// 4) the slope is 0.5 and columns 0 to 3 are stamped at rows 0, 0, 1, 1. The end cell is left to
// the next segment, which starts there. Since p and q differ, the longer axis is never zero and
// the divisions hold.
void RollingParticles::carve_segment(const PathPoint& a, const PathPoint& b, double w, double d)
{
    const GPoint& p = a.cell;
    const GPoint& q = b.cell;
    if (p == q || !make_brush(w, d))
        return;
    if (std::abs(q.x - p.x) < std::abs(q.y - p.y))
    {
        const float slope = float(double(q.x - p.x) / double(q.y - p.y));
        const int step = q.y > p.y ? 1 : -1;
        for (int j = p.y; j != q.y; j += step)
            carve_with_brush(int((j - p.y) * slope + p.x), j);
    }
    else
    {
        const float slope = float(double(q.y - p.y) / double(q.x - p.x));
        const int step = q.x > p.x ? 1 : -1;
        for (int i = p.x; i != q.x; i += step)
            carve_with_brush(i, int((i - p.x) * slope + p.y));
    }
}

void RollingParticles::carve_at(int i, int j, double w, double d)
{
    if (make_brush(w, d))
        carve_with_brush(i, j);
}

// Tabulates the cuts for one width and depth, by row offset and signed column offset. On false the
// previous brush is still in place, so callers must not stamp.
bool RollingParticles::make_brush(double w, double d)
{
    if (d < kRollingTiny)
        return false;
    const int rows = int(working->getRows()), columns = int(working->getCols());
    const bool cap = d < kRollingParabolaDepth * w;
    brush.ri = RollingHalfCells(w, cellX, rows);
    brush.rj = RollingHalfCells(w, cellY, columns);
    // The parabola is 15/16 of its depth deep at the rim, not 0: deep
    // channels of existing projects look that way, so it stays.
    const double k = 0.25 * d / (w * w);
    // Radius of the sphere whose cap is d deep and w wide. For w = 4 and d = 1, R is 2.5: the cut
    // is 1.5 - 2.5 = -1 in the middle and 1.5 - 1.5 = 0 at the rim.
    const double R = (0.25 * w * w / d + d) / 2;
    // Distances along the grid's rows and columns, one step per cell.
    const double stepX = (x_right() - x_left()) / (rows - 1);
    const double stepY = (y_bottom() - y_top()) / (columns - 1);
    const double rim2 = 0.25 * w * w;
    // Rows run over column offsets -(rj + 1) to rj + 1.
    const int middle = brush.rj + 1, width = 2 * middle + 1;
    // resize keeps old values, so an entry counts only within its row's span; -1 marks a row that
    // carves nothing.
    brush.cuts.resize(size_t(brush.ri + 2) * size_t(width));
    brush.spans.assign(size_t(brush.ri + 2), -1);
    // An offset's square distance grows with either offset, and the cut
    // with the distance: what is carved of a row is a run about its middle.
    for (int p = 0; p <= brush.ri + 1; ++p)
    {
        const double ax = p * stepX;
        // Points at the middle column, which makes the negative index below valid.
        double* row = &brush.cuts[size_t(p) * size_t(width) + size_t(middle)];
        for (int q = 0; q <= middle; ++q)
        {
            const double ay = q * stepY;
            const double dist2 = ax * ax + ay * ay;
            if (!(dist2 < rim2))
                break;
            const double cut = cap ? (R - d) - std::sqrt(R * R - dist2) : dist2 * k - d;
            if (!(cut <= 0))
                break;
            row[q] = row[-q] = cut;
            brush.spans[size_t(p)] = q;
        }
    }
    return true;
}

// Stamps the current brush centred on (i, j). Rows and columns are limited to the grid here, so a
// centre near or beyond the edge writes only the cells that exist.
void RollingParticles::carve_with_brush(int i, int j)
{
    // Within a level a cell keeps its reference height until it is cut, so
    // it takes a cut unless it is already cut deeper. The cuts are at most
    // 0: minus one is its depth.
    FMatrix& A = *working;
    const FMatrix& B = *reference;
    const int rows = int(A.getRows()), columns = int(A.getCols());
    const int middle = brush.rj + 1, width = 2 * middle + 1;
    long long written = 0;
    for (int p = std::max(i - brush.ri - 1, 0); p <= std::min(i + brush.ri + 1, rows - 1); ++p)
    {
        const int dp = std::abs(p - i);
        const int span = brush.spans[size_t(dp)];
        if (span < 0)
            continue;
        const double* cuts = &brush.cuts[size_t(dp) * size_t(width)];
        float* a = A[p];
        const float* b = B[p];
        const int last = std::min(j + span, columns - 1);
        for (int q = std::max(j - span, 0); q <= last; ++q)
        {
            const double cut = cuts[q - j + middle], below = b[q];
            // Overlapping stamps keep the deepest cut and do not add up. With a reference of 10
            // and a cell at 9, a cut of -2 gives 8; a later cut of -1 leaves it at 8.
            const bool deeper = -cut < below - a[q];
            a[q] = deeper ? a[q] : float(below + cut);
            written += deeper ? 0 : 1;
        }
    }
    carved_writes += written;
}

// Shows the share of all particles as a percentage, 250 of 1000 being 25, and returns false when
// the user interrupts, after removing the status text. The divisor is at least 1 for a count of
// zero.
bool RollingParticles::report_progress(int counter) const
{
    const GString status = LandshaperText(IDS_LANDSHAPER_EROSION_PROGRESS, "%d");
    MsgBox::put_information(status.c_str(),
                            int(long(counter) * 100 / std::max(particles_number, 1)));
    if (GTools::InterruptedByKey())
    {
        MsgBox::put_information();
        return false;
    }
    return true;
}

// The order and widths of the fields must match read exactly, as the record carries no field
// names.
void RollingParticles::write(opstream& os)
{
    os.writeByte(kRollingVersion);
    MeshModifierBehaviour::write(os);
    os.writeDWord(uint32_t(particles_number));
    os.writeDWord(uint32_t(iterations_number));
    os.writeDWord(uint32_t(random_seed));
    os << excavation_depth << channel_twisting << soil_roughness << channel_width
       << erosion_strength;
}

// Reads into locals and assigns the parameters only after every check, so a rejected record leaves
// them as they were. A newer version is logged and then read in the layout known here.
void RollingParticles::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kRollingVersion)
        MRV_LOG("RollingParticles record of version %d read as version %d", int(version),
                int(kRollingVersion));
    MeshModifierBehaviour::read(is);
    const int32_t particles = int32_t(is.readDWord());
    const int32_t iterations = int32_t(is.readDWord());
    const int32_t seed = int32_t(is.readDWord());
    double depth = 0, twisting = 0, roughness = 0, width = 0, strength = 0;
    is >> depth >> twisting >> roughness >> width >> strength;
    is.check();
    // The four lengths are brought to the current units; erosion_strength is not scaled.
    const double s = GSUSInfo::InputScale();
    depth *= s;
    twisting *= s;
    roughness *= s;
    width *= s;
    is.checkFinite({depth, twisting, roughness, width, strength});
    if (particles < 0 || particles > MostParticles || iterations < 1 ||
        iterations > MostIterations || depth < 0 || twisting < 0 || roughness < 0 || width < 0 ||
        strength < 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    particles_number = particles;
    iterations_number = iterations;
    random_seed = seed;
    excavation_depth = depth;
    channel_twisting = twisting;
    soil_roughness = roughness;
    channel_width = width;
    erosion_strength = strength;
}
