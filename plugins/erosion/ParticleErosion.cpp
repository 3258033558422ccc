/*
 * Runs particle erosion on a grid of heights and manages the arrays of that grid. apply_erosion
 * sizes and fills the grid through the interface, draws start cells, sends a particle from each
 * accepted one with followParticle, then smooths the grid and hands it back. Cuts do not go
 * straight into the heights: changeHeight gathers them in changes and lists the touched cells, and
 * doChangeHeight adds them once a particle has ended far enough from its start. While particles
 * run, a non-zero change marks a cell as already listed, so code that writes changes must keep the
 * two in step.
 */
#include "plugins/erosion/ParticleErosion.h"

#include "base/CLog.h"
#include "math/Math.h"
#include "scene3d/lines/RoadDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{
// The turn of a particle on flat ground.
const double kErosionSin15 = std::sin(std::numbers::pi / 12);
const double kErosionCos15 = std::cos(std::numbers::pi / 12);
// A normal at least this steep counts as flat ground.
constexpr double kErosionFlatNormal = 0.95;
// Twice g, and g: the energy of a drop and of the friction along a step.
constexpr double kErosionTwoG = 19.62;
constexpr double kErosionG = 9.81;
// Below this the particle has no speed left.
constexpr double kErosionNoEnergy = 1e-12;
// A cut deeper than this share of the height range is damped.
constexpr double kErosionDeepCut = 0.05;
// A particle that ends within this many cells of its start along an axis
// leaves its changes pending.
constexpr int kErosionNearStart = 3;
// Weights of the final smoothing: diagonal and edge neighbours, the
// cell, their sum.
constexpr double kErosionDiagonalWeight = 0.7;
constexpr double kErosionEdgeWeight = 0.8;
// 4 x 0.7 + 4 x 0.8 + 1 = 7, so level ground keeps its height under the smoothing.
constexpr double kErosionSmoothingSum = 7.0;

/// Half the channel in cells plus one, 1 - trunc(-w / 2 / step), kept
/// between 1 and `limit` so that wide channels on small cells stay
/// countable.
int ErosionChannelCells(double width, double step, int limit)
{
    // Width 6 on cells of 1 gives 1 + 3 = 4; a width below two cells gives 1.
    const double cells = 1.0 - std::trunc(-0.5 * width / step);
    // Written as a negation so that a result that is not a number also ends up as 1.
    if (!(cells >= 1))
        return 1;
    return cells > limit ? limit : int(cells);
}

/// trunc(value + 0.5) of a profile radius, at most `limit`; -1 (nothing
/// written) for values that are not numbers.
int ErosionProfileRadius(double value, int limit)
{
    const double r = std::trunc(value + 0.5);
    // A radius of -1 makes the loops over c - R to c + R empty, which is how a cell gets no cut at
    // all; radius 0 still cuts the centre.
    if (!(r >= -1))
        return -1;
    return r > limit ? limit : int(r);
}

/// v turned by an angle whose sine is uniform in [-1, 1).
Vector2D randomTurn(const Vector2D& v)
{
    // The cosine is never negative, so the turn stays within a quarter circle to either side and
    // the length is kept. With t = 0.6 the vector (1, 0) becomes (0.8, 0.6).
    const double t = 2 * Math::Rand() - 1;
    const double c = std::sqrt(1 - t * t);
    return Vector2D(c * v.x - t * v.y, c * v.y + t * v.x);
}

int ErosionCellOf(double coordinate, double step)
{
    // Cell a lies at a * step, so this picks the nearest cell: 7 on a step of 2 gives 4.
    return int(std::trunc(coordinate / step + 0.5));
}
} // namespace

ErosionInterface::~ErosionInterface() = default;

void ErosionInterface::allocate_arrays()
{
    // Needs nx and ny from getMeshParameters. Both grids are single blocks with a table of row
    // pointers, so heights[i][j] is element i * ny + j; on 3 x 4 cells row 2 starts at element 8.
    const size_t cells = size_t(nx) * size_t(ny);
    m_heightStore.assign(cells, 0.0);
    m_changeStore.assign(cells, 0.0);
    m_heightRows.resize(size_t(nx));
    m_changeRows.resize(size_t(nx));
    for (int i = 0; i < nx; ++i)
    {
        m_heightRows[size_t(i)] = m_heightStore.data() + size_t(i) * size_t(ny);
        m_changeRows[size_t(i)] = m_changeStore.data() + size_t(i) * size_t(ny);
    }
    // These point into the vectors, which must not be resized while the pointers are in use.
    heights = m_heightRows.data();
    changes = m_changeRows.data();
    m_pending.clear();
}

void ErosionInterface::delete_arrays()
{
    // Swapping with empty vectors gives the memory back, where clear() would keep the capacity.
    heights = changes = nullptr;
    std::vector<double>().swap(m_heightStore);
    std::vector<double>().swap(m_changeStore);
    std::vector<double*>().swap(m_heightRows);
    std::vector<double*>().swap(m_changeRows);
    std::vector<GPoint>().swap(m_pending);
}

void ErosionInterface::getInitialConditions()
{
    std::fill(m_heightStore.begin(), m_heightStore.end(), 0.0);
    std::fill(m_changeStore.begin(), m_changeStore.end(), 0.0);
    m_pending.clear();
    roadsPresent = RoadDetector().getRoadsCount() > 0;
}

bool ErosionInterface::mayBeAppliedHere(int, int)
{
    return true;
}

bool ErosionInterface::placingConditions(int, int)
{
    return true;
}

bool ErosionInterface::putInfo(double)
{
    // True lets the run go on; false makes apply_erosion drop the grid without writing it back.
    return true;
}

void ErosionInterface::calculateMaxMin()
{
    // Reads cell (0, 0), so the grid must not be empty. apply_erosion calls this once before the
    // first particle, and the range is not updated as channels deepen.
    minZ = maxZ = heights[0][0];
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
        {
            minZ = std::min(minZ, heights[i][j]);
            maxZ = std::max(maxZ, heights[i][j]);
        }
}

bool ErosionInterface::pointIsInside(const Vector2D& p, GPoint& cell) const
{
    // Rounds to the nearest cell and accepts interior cells only. On 10 cells, 8.4 steps give cell
    // 8, inside, and 8.6 give the border cell 9, outside. The cell is set in both cases, limited
    // to -1 to nx or ny, because followParticle still uses it after a particle has left the grid.
    const double ci = std::trunc(p.x / dx + 0.5), cj = std::trunc(p.y / dy + 0.5);
    // Far positions (and no numbers) are outside before they reach an integer.
    if (!(ci > 0 && ci < nx - 1 && cj > 0 && cj < ny - 1))
    {
        cell = GPoint(ci > nx    ? nx
                      : ci >= -1 ? int(ci)
                                 : -1,
                      cj > ny    ? ny
                      : cj >= -1 ? int(cj)
                                 : -1);
        return false;
    }
    cell = GPoint(int(ci), int(cj));
    return true;
}

namespace
{
/// The index of the centre and the two ends of a difference window of
/// half width h + 1 around `centre` on n cells, and its length D: moved
/// inwards by a cell (and D shortened by one) while an end is outside;
/// on fewer than 2 h + 3 cells the window narrows first to what fits.
struct ErosionWindow
{
    int lo, hi;
    double length;
};

ErosionWindow ErosionNormalWindow(int centre, int half, double length, double step, int n)
{
    // A window reaches half + 1 cells to either side and so covers 2 * half + 3 cells. With n = 6
    // and half = 3 it would need 9, so half drops to 1 and the length loses 4 steps.
    if (n < 2 * half + 3)
    {
        const int fits = std::max(0, (n - 3) / 2);
        length -= 2.0 * (half - fits) * step;
        half = fits;
    }
    int i = std::clamp(centre, 0, std::max(n - 1, 0));
    // Moves only while the other end still has room, so this loop and the next cannot push the
    // window back and forth.
    while (i - half - 1 < 0 && i + half + 1 < n - 1)
    {
        ++i;
        length -= step;
    }
    while (i + half + 1 > n - 1 && i - half - 1 > 0)
    {
        --i;
        length -= step;
    }
    // The limits matter on fewer than 3 cells, where even the narrowest window does not fit.
    ErosionWindow w{std::max(i - half - 1, 0), std::min(i + half + 1, n - 1), length};
    return w;
}
} // namespace

Vector3D ErosionInterface::getNormal(const Vector2D& p, double w) const
{
    // The slope is taken across the channel width, not between direct neighbours, so details
    // narrower than the channel hardly steer a particle. Width 6 on cells of 1 gives rx 4 and hx
    // 2: a window from 3 cells below to 3 above, 6 long.
    const int limit = nx + ny;
    const int rx = ErosionChannelCells(w, dx, limit), ry = ErosionChannelCells(w, dy, limit);
    const int hx = rx / 2, hy = ry / 2;
    // Limited while still a double, so a far position cannot overflow the conversion to int.
    const double ci = std::clamp(std::trunc(p.x / dx + 0.5), 0.0, double(nx - 1));
    const double cj = std::clamp(std::trunc(p.y / dy + 0.5), 0.0, double(ny - 1));
    const ErosionWindow wi = ErosionNormalWindow(int(ci), hx, (rx + 2) * dx, dx, nx);
    const ErosionWindow wj = ErosionNormalWindow(int(cj), hy, (ry + 2) * dy, dy, ny);
    const int i = (wi.lo + wi.hi) / 2, j = (wj.lo + wj.hi) / 2;
    // Low end minus high end: the result is positive where the ground falls towards larger i, so x
    // and y of the normal point downhill.
    const double gx = wi.length > 0 ? (heights[wi.lo][j] - heights[wi.hi][j]) / wi.length : 0.0;
    const double gy = wj.length > 0 ? (heights[i][wj.lo] - heights[i][wj.hi]) / wj.length : 0.0;
    Vector3D n(gx, gy, 1.0);
    n.normalize();
    return n;
}

Vector2D ErosionInterface::findDirectionAtPlane(const Vector2D& d, const Vector2D& p,
                                                double s) const
{
    // Compares the ground one step ahead along d and along d turned 15 degrees to either side, d1
    // by a positive angle and d2 by a negative one. A zero result tells followParticle to stop.
    const Vector2D d1(kErosionCos15 * d.x - kErosionSin15 * d.y,
                      kErosionCos15 * d.y + kErosionSin15 * d.x);
    const Vector2D d2(kErosionCos15 * d.x + kErosionSin15 * d.y,
                      kErosionCos15 * d.y - kErosionSin15 * d.x);
    GPoint c1, c0, c2;
    if (!pointIsInside(p + d1 * s, c1) || !pointIsInside(p + d * s, c0) ||
        !pointIsInside(p + d2 * s, c2))
        return Vector2D(0, 0);
    const double h1 = heights[c1.x][c1.y], h0 = heights[c0.x][c0.y], h2 = heights[c2.x][c2.y];
    const int ci = std::clamp(ErosionCellOf(p.x, dx), 0, nx - 1);
    const int cj = std::clamp(ErosionCellOf(p.y, dy), 0, ny - 1);
    const double hc = heights[ci][cj];
    // All three points lie higher than the particle, so it sits in a hollow. Equal height is not
    // enough to stop it.
    if (h1 > hc && h0 > hc && h2 > hc)
        return Vector2D(0, 0);
    // A side that is lowest alone wins. When the middle is lowest, or all three are equal, d gets
    // a random turn. In the remaining cases two points share the lowest height: the middle with a
    // side takes that side, and the two sides together take d1.
    Vector2D r;
    if (h1 == h0 && h0 == h2)
        r = randomTurn(d);
    else if (h1 < h0 && h1 < h2)
        r = d1;
    else if (h0 < h1 && h0 < h2)
        r = randomTurn(d);
    else if (h2 < h1 && h2 < h0)
        r = d2;
    else if (h1 == h0)
        r = d1;
    else if (h0 == h2)
        r = d2;
    else
        r = d1;
    return Vector2D::uni(r);
}

void ErosionInterface::remember(int i, int j)
{
    m_pending.push_back(GPoint(i, j));
}

void ErosionInterface::doChangeHeight(double bottom, bool flag)
{
    // With the flag the floor depends on the height range alone: heights from 0 to 200 give -20.
    const double floor = flag ? 0.1 * (minZ - maxZ) : bottom;
    size_t kept = 0;
    for (const GPoint& cell : m_pending)
    {
        // A refused cell keeps its change and its place in the list. The list is compacted in
        // place, which works because kept never runs ahead of the cell being read.
        if (!mayBeAppliedHere(cell.x, cell.y))
        {
            m_pending[kept++] = cell;
            continue;
        }
        double& h = heights[cell.x][cell.y];
        double& c = changes[cell.x][cell.y];
        if (h > floor)
        {
            h += c;
            ++cellWrites;
        }
        // Cleared also for a cell at or below the floor, whose cut is thereby dropped; at zero the
        // cell can be listed again.
        c = 0;
    }
    m_pending.resize(kept);
}

void ErosionInterface::smoothLandscape(double amplitude)
{
    // Two passes with changes as the buffer, so each average sees only unsmoothed neighbours. This
    // overwrites cuts still pending in interior cells, hence the emptied list at the end. Border
    // cells lack neighbours and keep their heights.
    for (int i = 1; i < nx - 1; ++i)
        for (int j = 1; j < ny - 1; ++j)
        {
            const double diagonal = heights[i - 1][j - 1] + heights[i - 1][j + 1] +
                                    heights[i + 1][j - 1] + heights[i + 1][j + 1];
            const double edge =
                heights[i - 1][j] + heights[i + 1][j] + heights[i][j - 1] + heights[i][j + 1];
            changes[i][j] =
                (kErosionDiagonalWeight * diagonal + kErosionEdgeWeight * edge + heights[i][j]) /
                kErosionSmoothingSum;
        }
    // The noise runs from 0 up to the amplitude, so it can only raise a cell.
    for (int i = 1; i < nx - 1; ++i)
        for (int j = 1; j < ny - 1; ++j)
            heights[i][j] = amplitude * Math::Rand() + changes[i][j];
    m_pending.clear();
}

bool ParticleErosion::anyStartCell(ErosionInterface& g)
{
    // Covers the same interior cells and asks the same two questions as the draws in
    // apply_erosion, so true means that a draw can succeed.
    for (int i = 1; i < g.nx - 1; ++i)
        for (int j = 1; j < g.ny - 1; ++j)
            if (g.mayBeAppliedHere(i, j) && g.placingConditions(i, j))
                return true;
    return false;
}

void ParticleErosion::apply_erosion(ErosionInterface& g)
{
    g.getMeshParameters();
    // A grid without interior cells has nowhere to start a particle.
    if (g.nx < 3 || g.ny < 3 || !(g.dx > 0) || !(g.dy > 0))
        return;
    // The order matters: the arrays must exist before they are filled, and the range is taken from
    // the filled heights.
    g.allocate_arrays();
    g.getInitialConditions();
    g.calculateMaxMin();
    m_range = g.maxZ - g.minZ;
    if (countAppliedOnly && !anyStartCell(g))
    {
        // Refused cells do not count, so the count could never advance.
        MRV_LOG("Particle erosion: no cell of the %d x %d grid may start a particle", g.nx, g.ny);
        g.delete_arrays();
        return;
    }
    // Seeded right before the first draw, so that the same seed on the same grid repeats the run.
    Math::SetRand(randomSeed);
    stepsTaken = 0;
    // Widened before multiplying so the product cannot overflow an int. The limit ends a run in
    // which accepted cells exist but are rarely drawn.
    const long long mostDraws = (long long)DrawsPerParticle * std::max(numberOfParticles, 1);
    long long draws = 0;
    int count = 0;
    do
    {
        // On 10 cells Rand() * 8 gives 0 to 7, plus 1 gives 1 to 8: never a border cell.
        const int a = int(Math::Rand() * (g.nx - 2)) + 1;
        const int b = int(Math::Rand() * (g.ny - 2)) + 1;
        if (g.mayBeAppliedHere(a, b) && g.placingConditions(a, b))
        {
            stepsTaken += followParticle(g, a, b);
            ++count;
        }
        else if (!countAppliedOnly)
            ++count;
        // The loop body runs once even for zero particles, and this avoids dividing by zero there.
        const double fraction = numberOfParticles > 0 ? double(count) / numberOfParticles : 1.0;
        if (!g.putInfo(fraction))
        {
            g.delete_arrays();
            return;
        }
    } while (count < numberOfParticles && ++draws < mostDraws);
    g.smoothLandscape(roughness);
    g.assignModificationToMesh();
    g.delete_arrays();
}

int ParticleErosion::followParticle(ErosionInterface& g, int a, int b)
{
    Vector2D pos(a * g.dx, b * g.dy);
    GPoint prev(a, b), cur(a, b);
    const GPoint start(a, b);
    Vector2D dir(0, 0);
    // Bounds the path: 40 steps on 100 x 100 cells.
    const int maxSteps = (g.nx + g.ny) / 5;
    double E = 0;
    // A step is three cell diagonals long, about 4.24 on cells of 1, so consecutive positions fall
    // in different cells.
    const double s = 3 * std::sqrt(g.dx * g.dx + g.dy * g.dy);
    int k = 0;
    for (; k < maxSteps; ++k)
    {
        const Vector3D n = g.getNormal(pos, width);
        // A normal z of 0.95 matches a slope of about 0.33, or 18 degrees. On gentler ground the
        // particle feels its way from its last direction; on steeper ground it follows the normal
        // downhill with a random turn.
        if (n.z >= kErosionFlatNormal)
        {
            dir = g.findDirectionAtPlane(dir, pos, s);
            if (dir == Vector2D(0, 0))
                break;
        }
        else
            dir = randomTurn(Vector2D::uni(Vector2D(n.x, n.y)));
        pos = pos + dir * s;
        if (!g.pointIsInside(pos, cur))
            break;
        // E is the square of the speed. On cells of 1, a drop of 2 adds 39.24 and omega 0.5 takes
        // 20.81, which leaves 18.43 or a speed of about 4.29. What is left carries over to the
        // next step.
        E += kErosionTwoG * (g.heights[prev.x][prev.y] - g.heights[cur.x][cur.y]) -
             kErosionG * s * omega;
        if (!(E > kErosionNoEnergy))
            break;
        double m = oldMethod ? -2 * (kappa * (std::sqrt(E) - criticalSpeed)) : -2 * kappa;
        // Keeps the sign and stays below the limit: with a range of 20 the limit is 1, and m = -2
        // becomes -2 / 3.
        if (std::abs(m) > kErosionDeepCut * m_range)
            m = kErosionDeepCut * m_range * m / (std::abs(m) + 1);
        // In the old method a particle slower than the critical speed gets a positive m; it moves
        // on without cutting.
        if (m < 0)
            changeHeight(g, prev, cur, start, m);
        prev = cur;
    }
    // Both axes must exceed the limit, so a particle running straight along one axis leaves its
    // cuts pending too. They stay in the list until a later particle applies them or the smoothing
    // discards them.
    if (std::abs(cur.x - start.x) > kErosionNearStart &&
        std::abs(cur.y - start.y) > kErosionNearStart)
        g.doChangeHeight(minHeight, oldMethod);
    return k;
}

void ParticleErosion::changeHeight(ErosionInterface& g, const GPoint& prev, const GPoint& cur,
                                   const GPoint& start, double m)
{
    const int limit = g.nx + g.ny;
    const int rx = ErosionChannelCells(width, g.dx, limit);
    const int ry = ErosionChannelCells(width, g.dy, limit);
    // A quarter of nx + ny is the distance at which v reaches 2 and the channel is four times as
    // wide: 50 cells on a 100 x 100 grid.
    const double hq = (g.nx + g.ny) * 0.25;
    const double g0 = g.heights[start.x][start.y];
    // Gives 1 at the start's height, 3 a full range below it and 0 half a range above it.
    const auto drop = [&](int x, int y) { return 2 * (g0 - g.heights[x][y]) / m_range + 1; };
    // C = m (1 - (t - c)^2 / (R + 0.5)^2) for t within R of c, inside the grid.
    const auto profileAcrossRows = [&](int c, int R, int column)
    {
        // The added half keeps the rim cells above zero and the divisor non-zero at R = 0. For R =
        // 2 the factors are 1, 0.84 and 0.36.
        const double R2 = (R + 0.5) * (R + 0.5);
        for (int t = std::max(c - R, 0); t <= std::min(c + R, g.nx - 1); ++t)
            g.setChange(t, column, m * (1 - double(t - c) * (t - c) / R2));
    };
    const auto profileAcrossColumns = [&](int c, int R, int row)
    {
        const double R2 = (R + 0.5) * (R + 0.5);
        for (int t = std::max(c - R, 0); t <= std::min(c + R, g.ny - 1); ++t)
            g.setChange(row, t, m * (1 - double(t - c) * (t - c) / R2));
    };
    // Handled apart because the other branch divides by the difference in x. Both loops stop
    // before cur, which the round end covers.
    if (prev.x == cur.x)
    {
        const int x = prev.x, step = cur.y > prev.y ? 1 : -1;
        for (int y = prev.y; y != cur.y; y += step)
        {
            if (y < 0 || y >= g.ny)
                continue;
            const double v = std::abs(y - start.y) / hq + 1;
            profileAcrossRows(x, ErosionProfileRadius(drop(x, y) * rx * v * v, limit), y);
        }
    }
    else
    {
        // Whole-number division: 5 over 3 gives 1 and cuts across columns, 6 over 3 gives 2 and
        // cuts across rows, so that the profile lies across the path.
        const int slope = std::abs((cur.y - prev.y) / (cur.x - prev.x));
        const int step = cur.x > prev.x ? 1 : -1;
        for (int x = prev.x; x != cur.x; x += step)
        {
            // Multiplied before dividing to keep the fraction: from (2, 2) to (6, 4), x = 4 gives
            // y = 3.
            const int y = prev.y + (cur.y - prev.y) * (x - prev.x) / (cur.x - prev.x);
            const double v = (std::abs(x - start.x) + std::abs(y - start.y)) / hq + 1;
            if (slope > 1)
                profileAcrossRows(x, ErosionProfileRadius(rx * v * v * drop(x, y), limit), y);
            else
                profileAcrossColumns(y, ErosionProfileRadius(ry * v * v * drop(x, y), limit), x);
        }
    }
    // The round end of the step.
    const int x = cur.x, y = cur.y;
    const double v = (std::abs(x - start.x) + std::abs(y - start.y)) / hq + 1;
    const int Rx = ErosionProfileRadius(rx * v * v * drop(x, y), limit);
    const int Ry = ErosionProfileRadius(ry * v * v * drop(x, y), limit);
    const double A = (Rx + 0.5) * (Rx + 0.5), B = (Ry + 0.5) * (Ry + 0.5);
    const int q0 = std::max(y - Ry, 0), q1 = std::min(y + Ry, g.ny - 1);
    // Happens when Ry is -1, and must be caught before the size below is computed.
    if (q1 < q0)
        return;
    // The column terms once per step, the same numbers the cells take:
    // m (1 - di^2 / A) (1 - dj^2 / B) within di^2 + dj^2 < A + B.
    m_columnSquare.resize(size_t(q1 - q0 + 1));
    m_columnFactor.resize(m_columnSquare.size());
    for (int q = q0; q <= q1; ++q)
    {
        const double dj = q - y;
        m_columnSquare[size_t(q - q0)] = dj * dj;
        m_columnFactor[size_t(q - q0)] = 1 - dj * dj / B;
    }
    // Taken after the resizing, which may move the buffers. They are members, so their memory is
    // reused from step to step.
    const double* squares = m_columnSquare.data();
    const double* factors = m_columnFactor.data();
    // The deeper cut stays; written as setChange writes, the count kept
    // here and the row's address taken once.
    long long writes = 0;
    for (int p = std::max(x - Rx, 0); p <= std::min(x + Rx, g.nx - 1); ++p)
    {
        const double di = p - x;
        const double di2 = di * di, rowFactor = m * (1 - di2 / A);
        double* row = g.changes[p];
        for (int q = q0; q <= q1; ++q)
        {
            if (di2 + squares[q - q0] >= A + B)
                continue;
            const double val = rowFactor * factors[q - q0];
            double& c = row[q];
            // Overlapping cuts do not add up, whether they come from this particle or from pending
            // ones, so passing a cell twice does not deepen it twice.
            if (std::abs(val) > std::abs(c))
            {
                // Tested before the value is written: zero means the cell is not listed yet, and
                // listing it twice would make doChangeHeight visit it twice.
                if (c == 0)
                    g.remember(p, q);
                c = val;
                ++writes;
            }
        }
    }
    g.cellWrites += writes;
}
