/*
 * Advances a height field by implicit diffusion, half an iteration along x and half along y, while
 * chosen terrain nodes stay pinned. main_loop asks the virtual hooks for steps, coefficients and
 * source, then one_iteration calls half_step twice; half_step passes batches of lines to
 * sweep_lines, which eliminates forwards, substitutes backwards and writes the working matrix.
 * Solution supplies the pinned nodes and end values through its overrides, having gathered them
 * from skeleton lines and areas. Progress counts and the interrupted flag are shared by all
 * solvers, and a recursive mutex admits one solving thread at a time.
 */
#include "scene3d/terrain/DiffusionSolution.h"

#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/SolutionParametersContents.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
// Atomic because the getters read the counts without taking the mutex, so another thread can
// follow a running solution.
std::atomic<uint32_t> gTotal{0};
std::atomic<uint32_t> gCurrent{0};
std::atomic<bool> gReporting{false};
std::atomic<bool> gInterrupted{false};

// Recursive because a thread that holds the lock over a whole run takes it again for each solver
// it builds; a plain mutex would deadlock there.
std::recursive_mutex& SolutionMutex()
{
    static std::recursive_mutex lock;
    return lock;
}
} // namespace

SolutionLock::SolutionLock()
{
    SolutionMutex().lock();
}

SolutionLock::~SolutionLock()
{
    SolutionMutex().unlock();
}

bool SolutionLock::Busy()
{
    // try_lock also succeeds for the thread that already owns the mutex, so the owner gets false.
    // A successful attempt adds one lock level, which has to be given back. The answer can be out
    // of date as soon as it is returned.
    if (!SolutionMutex().try_lock())
        return true;
    SolutionMutex().unlock();
    return false;
}

LinearDiffusionEquationSolution::LinearDiffusionEquationSolution(
    FMatrix* current, FMatrix* source, Step_Dimension x, Step_Dimension y, float timeStep,
    BoundaryCondition bx, BoundaryCondition by, bool inPlace, bool halfResolution)
    : m_current(current), m_working(current), m_source(source), m_koefficients(nullptr),
      m_tau(timeStep), m_dx(x.step), m_dy(y.step), m_nx(x.n), m_ny(y.n), m_bx(bx), m_by(by),
      m_inPlace(inPlace), m_half(halfResolution), m_nx1(static_cast<unsigned short>(x.n - 1)),
      m_ny1(static_cast<unsigned short>(y.n - 1)), m_ratio(y.step != 0 ? x.step / y.step : 1.0f)
{
    // A line needs two distinct ends, hence at least two nodes per axis. Nothing has been
    // allocated at this point, so the throw leaks nothing, and the already built m_lock is
    // released.
    if (m_nx < 2 || m_ny < 2 || !current || current->getRows() < m_nx || current->getCols() < m_ny)
        throw InvalidMatrixSize_Exception();
    if (!inPlace)
    {
        // The border lines the sweeps do not write keep the field's values.
        m_owned = new FMatrix(*current);
        m_working = m_owned;
    }
    // Half resolution stores the even nodes only: 9 nodes need (9 - 1) / 2 + 1 = 5 entries, for
    // nodes 0, 2, 4, 6 and 8.
    if (m_half)
        m_koefficients = new FMatrix((m_nx - 1) / 2 + 1, (m_ny - 1) / 2 + 1);
    else
        m_koefficients = new FMatrix(m_nx, m_ny);
    // A new matrix is zeroed.
    const size_t n = size_t(std::max(m_nx, m_ny));
    // One block is cut into seven arrays, each as long as the longer axis, so the same storage
    // serves lines of both directions. Only m_work may be freed; the other pointers lie inside it.
    m_work = new double[7 * n]();
    m_A = m_work;
    m_B = m_A + n;
    m_C = m_B + n;
    m_F = m_C + n;
    m_X = m_F + n;
    m_alpha = m_X + n;
    m_beta = m_alpha + n;
    m_lanes = new double[2 * kLanes * n]();
}

// The caller keeps ownership of the field and the source. m_lock is the first member declared, so
// it is released after this body has freed everything else.
LinearDiffusionEquationSolution::~LinearDiffusionEquationSolution()
{
    delete[] m_work;
    delete[] m_lanes;
    delete m_koefficients;
    delete m_owned;
}

void LinearDiffusionEquationSolution::set_total_value(uint32_t v)
{
    gTotal = v;
}
double LinearDiffusionEquationSolution::get_total_value()
{
    return double(gTotal.load());
}
void LinearDiffusionEquationSolution::set_current_value(uint32_t v)
{
    gCurrent = v;
}
double LinearDiffusionEquationSolution::get_current_value()
{
    return double(gCurrent.load());
}
void LinearDiffusionEquationSolution::set_reporting(bool on)
{
    gReporting = on;
}

void LinearDiffusionEquationSolution::make_report()
{
    const uint32_t total = gTotal.load();
    // The test of the total also keeps the division below from dividing by zero.
    if (m_progress && gReporting.load() && total != 0)
        m_progress->info(double(gCurrent.load()) / double(total));
}

void LinearDiffusionEquationSolution::iteration_report()
{
    ++gCurrent;
    make_report();
}

void LinearDiffusionEquationSolution::putKoefficient(short i, short j, float k)
{
    if (m_half)
    {
        // Odd nodes are dropped here and interpolated when read. The range test below then works
        // on the halved indices, so node 8 is checked as entry 4.
        if ((i & 1) || (j & 1))
            return;
        i = short(i / 2);
        j = short(j / 2);
    }
    if (i < 0 || j < 0 || i >= m_koefficients->getRows() || j >= m_koefficients->getCols())
        return;
    (*m_koefficients)[i][j] = k;
}

namespace
{
// The coefficient of node (i, j), kept at full or at half resolution.
inline float Koefficient(const FMatrix& K, bool half, int i, int j)
{
    if (!half)
        return K[i][j];
    // An odd index lies midway between two stored entries and takes their mean. Node (3, 4) gives
    // a = 1, b = 2 and the mean of K[1][2] and K[2][2], which are nodes 2 and 4 of that column.
    // Two odd indices average four entries.
    const int a = i / 2, b = j / 2;
    const bool oi = i & 1, oj = j & 1;
    if (!oi && !oj)
        return K[a][b];
    if (!oi)
        return 0.5f * (K[a][b] + K[a][b + 1]);
    if (!oj)
        return 0.5f * (K[a][b] + K[a + 1][b]);
    return 0.25f * (K[a][b] + K[a][b + 1] + K[a + 1][b] + K[a + 1][b + 1]);
}
} // namespace

float LinearDiffusionEquationSolution::koefficient(short i, short j) const
{
    return Koefficient(*m_koefficients, m_half, i, j);
}

// Turns raw coefficients into the dimensionless tau / dx² form of the x rows; the y rows multiply
// by m_ratio to get tau / dy². It scales in place, so it must run once per fresh filling, or the
// factor would build up.
void LinearDiffusionEquationSolution::fill_koefficient(short)
{
    const float f = m_tau / m_dx / m_dx;
    *m_koefficients *= f;
}

// Scales the caller's own matrix in place, so change_source may return true only after writing
// fresh values.
void LinearDiffusionEquationSolution::fill_source(short)
{
    *m_source *= m_tau;
}

// Elimination writes each unknown as X_i = alpha_i X(i+1) + beta_i, then substitution runs back
// from X_n. For n = 2 with X_0 = X_2 = 0 and the middle row 1, -3, 1 = -4: alpha[0] = beta[0] = 0,
// d = -3, alpha[1] = 1/3, beta[1] = 4/3, so X_1 = 4/3. There is no pivoting, so no divisor may
// become zero; n must be at least 1.
void LinearDiffusionEquationSolution::Progon(int n, const double* a, const double* b,
                                             const double* c, const double* f, double* x,
                                             double* alpha, double* beta)
{
    alpha[0] = -c[0] / b[0];
    beta[0] = f[0] / b[0];
    for (int i = 1; i < n; ++i)
    {
        const double d = a[i] * alpha[i - 1] + b[i];
        alpha[i] = -c[i] / d;
        beta[i] = (f[i] - a[i] * beta[i - 1]) / d;
    }
    x[n] = (f[n] - a[n] * beta[n - 1]) / (a[n] * alpha[n - 1] + b[n]);
    for (int i = n - 1; i >= 0; --i)
        x[i] = alpha[i] * x[i + 1] + beta[i];
}

void LinearDiffusionEquationSolution::main_loop(short iterations, SolutionProgress* progress)
{
    m_progress = progress;
    int n = iterations;
    // A count of one or less leaves the number of iterations to the virtual hook; the base hook
    // returns the 1 it is given.
    if (n <= 1)
        n = set_iteration_number(1);
    for (int k = 0; k < n; ++k)
    {
        // The order matters: the ratio and the coefficient scaling below use the steps and the
        // time step that these hooks may just have changed.
        change_dimension_steps(m_dx, m_dy, short(k));
        // Squared because diffusion divides by the step squared. With dx = 2 and dy = 1 the ratio
        // is 4, which turns tau / 4 into tau / 1 for the y direction.
        m_ratio = (m_dx / m_dy) * (m_dx / m_dy);
        m_tau = change_time_step(short(k));
        if (change_koefficient(short(k)))
            fill_koefficient(short(k));
        if (m_source && change_source(short(k)))
            fill_source(short(k));
        one_iteration();
        // Asked after the iteration, so at least one runs and the field is never left between the
        // x and y halves.
        if (interrupt_main_loop(short(k)))
            break;
    }
}

namespace
{
// The couplings and values at both ends of a line.
void Ends(const BoundaryCondition& b, double& c0, double& v0, double& cN, double& vN)
{
    c0 = b.first_coupling;
    v0 = b.first_value;
    cN = b.last_coupling;
    vN = b.last_value;
}
} // namespace

void LinearDiffusionEquationSolution::x_boundaries(double& c0, double& v0, double& cN, double& vN,
                                                   short)
{
    Ends(m_bx, c0, v0, cN, vN);
}

void LinearDiffusionEquationSolution::y_boundaries(double& c0, double& v0, double& cN, double& vN,
                                                   short)
{
    Ends(m_by, c0, v0, cN, vN);
}

// Builds the same equations as sweep_lines, one line at a time into m_A to m_F, so a change to the
// rows has to be made in both. Unless the solver works in place, the line must have a neighbour on
// either side, because the explicit terms read both.
void LinearDiffusionEquationSolution::build_rows(bool alongX, short line, const BitMatrix* frozen,
                                                 const FMatrix* fixed)
{
    const int N = (alongX ? m_nx : m_ny) - 1;
    double c0, v0, cN, vN;
    boundaries(alongX, c0, v0, cN, vN, line);
    m_A[0] = 0.0;
    m_B[0] = 1.0;
    m_C[0] = c0;
    m_F[0] = v0;
    m_A[N] = cN;
    m_B[N] = 1.0;
    m_C[N] = 0.0;
    m_F[N] = vN;
    const FMatrix& u = *m_current;
    // Along y the line's coefficients carry the ratio, along x the
    // explicit part of the other direction does.
    const double along = alongX ? 1.0 : double(m_ratio);
    const double across = alongX ? double(m_ratio) : 1.0;
    // The node at `at` along the line and `side` lines across it.
    struct Node
    {
        short i, j;
    };
    const auto node = [&](int at, int side) {
        return alongX ? Node{short(at), short(line + side)} : Node{short(line + side), short(at)};
    };
    for (int k = 1; k < N; ++k)
    {
        const Node n = node(k, 0);
        if (frozen && frozen->get_bit(n.i, n.j))
        {
            // A frozen node becomes the equation X = fixed height, which also cuts the line into
            // independent parts on either side of it.
            m_A[k] = 0.0;
            m_C[k] = 0.0;
            m_B[k] = 1.0;
            m_F[k] = (*fixed)[n.i][n.j];
            continue;
        }
        const Node before = node(k - 1, 0), after = node(k + 1, 0);
        const double a = along * koefficient(before.i, before.j);
        const double c = along * koefficient(after.i, after.j);
        m_A[k] = a;
        m_C[k] = c;
        // With frozen nodes in use, the row sums to -1, so a flat field stays flat even where
        // coefficients vary: a = 0.5, c = 0.25, b = -1.75 and a height of 4 give 2 + 1 - 7 = -4,
        // which is -uk.
        m_B[k] = frozen ? -(a + c + 1.0) : -(2.0 * along * koefficient(n.i, n.j) + 1.0);
        const double uk = u[n.i][n.j];
        // The whole row is negated, so the old value and the source enter with a minus sign.
        double f = -uk;
        if (m_source)
            f -= (*m_source)[n.i][n.j];
        // In place, a neighbouring line may already hold new values, so the explicit part across
        // the line is left out.
        if (!m_inPlace)
        {
            const Node left = node(k, -1), right = node(k, 1);
            f += across * koefficient(left.i, left.j) * (uk - u[left.i][left.j]) +
                 across * koefficient(right.i, right.j) * (uk - u[right.i][right.j]);
        }
        m_F[k] = f;
    }
}

void LinearDiffusionEquationSolution::init_x_coefficient(short j)
{
    build_rows(true, j, nullptr, nullptr);
}

void LinearDiffusionEquationSolution::init_y_coefficient(short i)
{
    build_rows(false, i, nullptr, nullptr);
}

void LinearDiffusionEquationSolution::row_sources(const BitMatrix*& frozen,
                                                  const FMatrix*& fixed) const
{
    frozen = nullptr;
    fixed = nullptr;
}

// Every lane holds one line, and all lanes advance node by node together. lanes may be 1 to
// kLanes, and the lines must not be border lines, since the neighbours across them are read.
void LinearDiffusionEquationSolution::sweep_lines(bool alongX, int first, int lanes)
{
    const BitMatrix* frozen;
    const FMatrix* fixed;
    row_sources(frozen, fixed);
    const int N = (alongX ? m_nx : m_ny) - 1;
    const FMatrix& u = *m_current;
    FMatrix& w = *m_working;
    // Along y the line's coefficients carry the ratio, along x the
    // explicit part of the other direction does.
    const double r = alongX ? 1.0 : double(m_ratio);
    const double re = alongX ? double(m_ratio) : 1.0;
    // Steps to the next node along the line and across it.
    const int si = alongX ? 1 : 0, sj = alongX ? 0 : 1;
    const int ti = 1 - si, tj = 1 - sj;
    // Node k of lane l sits at k * kLanes + l, so node 3 of lane 2 is entry 26. beta follows after
    // N + 1 nodes of alpha; the allocation covers both for the longer axis.
    double* alpha = m_lanes;
    double* beta = m_lanes + size_t(N + 1) * kLanes;
    double cN[kLanes], vN[kLanes];
    for (int l = 0; l < lanes; ++l)
    {
        double c0, v0;
        boundaries(alongX, c0, v0, cN[l], vN[l], short(first + l));
        alpha[l] = -c0 / 1.0;
        beta[l] = v0 / 1.0;
    }
    const FMatrix& K = *m_koefficients;
    const bool half = m_half;
    // Unused lanes solve X = 0.
    double a[kLanes], b[kLanes], c[kLanes], f[kLanes], pa[kLanes], pb[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        a[l] = c[l] = f[l] = 0.0;
        // The elimination loop always runs over all kLanes, so idle lanes need a divisor of 1
        // instead of uninitialised values.
        b[l] = 1.0;
        pa[l] = l < lanes ? alpha[l] : 0.0;
        pb[l] = l < lanes ? beta[l] : 0.0;
    }
    for (int k = 1; k < N; ++k)
    {
        for (int l = 0; l < lanes; ++l)
        {
            const int i = alongX ? k : first + l, j = alongX ? first + l : k;
            if (frozen && frozen->test_bit(i, j))
            {
                a[l] = 0.0;
                c[l] = 0.0;
                b[l] = 1.0;
                f[l] = (*fixed)[i][j];
                continue;
            }
            // The neighbours along the line.
            a[l] = r * Koefficient(K, half, i - si, j - sj);
            c[l] = r * Koefficient(K, half, i + si, j + sj);
            b[l] = frozen ? -(a[l] + c[l] + 1.0) : -(2.0 * r * Koefficient(K, half, i, j) + 1.0);
            const double ui = u[i][j];
            double rhs = -ui;
            if (m_source)
                rhs -= (*m_source)[i][j];
            if (!m_inPlace)
            {
                // The neighbours across the line.
                const int ib = i - ti, jb = j - tj, id = i + ti, jd = j + tj;
                rhs += re * Koefficient(K, half, ib, jb) * (ui - u[ib][jb]) +
                       re * Koefficient(K, half, id, jd) * (ui - u[id][jd]);
            }
            f[l] = rhs;
        }
        // The elimination step of all lanes at once.
        for (int l = 0; l < kLanes; ++l)
        {
            // pa and pb still hold the previous node here. With frozen nodes in use, non-negative
            // coefficients and pa at most 1, d is -1 or less, and it is exactly 1 at a frozen
            // node, so the division holds.
            const double d = a[l] * pa[l] + b[l];
            pa[l] = -c[l] / d;
            // Must come before pb is overwritten by the next node, and uses the d of this node,
            // not the new pa.
            pb[l] = (f[l] - a[l] * pb[l]) / d;
        }
        std::memcpy(alpha + size_t(k) * kLanes, pa, sizeof pa);
        std::memcpy(beta + size_t(k) * kLanes, pb, sizeof pb);
    }
    double x[kLanes];
    const double* al = alpha + size_t(N - 1) * kLanes;
    const double* be = beta + size_t(N - 1) * kLanes;
    for (int l = 0; l < lanes; ++l)
    {
        // The last row is cN X(N-1) + X_N = vN; putting X(N-1) = al X_N + be into it gives this
        // quotient.
        x[l] = (vN[l] - cN[l] * be[l]) / (cN[l] * al[l] + 1.0);
        (alongX ? w[N][first + l] : w[first + l][N]) = float(x[l]);
    }
    for (int k = N - 1; k >= 0; --k)
    {
        al = alpha + size_t(k) * kLanes;
        be = beta + size_t(k) * kLanes;
        for (int l = 0; l < lanes; ++l)
        {
            // x still holds node k + 1 in double precision. Reading it back from the matrix would
            // bring float rounding into every step of the substitution.
            x[l] = al[l] * x[l] + be[l];
            (alongX ? w[k][first + l] : w[first + l][k]) = float(x[l]);
        }
    }
}

void LinearDiffusionEquationSolution::boundaries(bool alongX, double& c0, double& v0, double& cN,
                                                 double& vN, short line)
{
    if (alongX)
        x_boundaries(c0, v0, cN, vN, line);
    else
        y_boundaries(c0, v0, cN, vN, line);
}

// Reads m_current and writes m_working, then swaps them. Border lines are not solved; just their
// two end nodes are written.
void LinearDiffusionEquationSolution::half_step(bool alongX)
{
    // Lines along one axis, one per node across it.
    const int along = alongX ? m_nx : m_ny, lines = alongX ? m_ny : m_nx;
    FMatrix& u = *m_current;
    FMatrix& w = *m_working;
    const auto at = [alongX](FMatrix& m, int a, int line) -> float&
    { return alongX ? m[a][line] : m[line][a]; };
    // The ends of the first and the last line follow their boundaries
    // from the line beside them.
    for (const int line : {0, lines - 1})
    {
        double c0, v0, cN, vN;
        boundaries(alongX, c0, v0, cN, vN, short(line));
        const int beside = line == 0 ? 1 : lines - 2;
        at(w, 0, line) = float(v0 - c0 * at(u, 0, beside));
        at(w, along - 1, line) = float(vN - cN * at(u, along - 1, beside));
    }
    for (int first = 1; first < lines - 1; first += kLanes)
    {
        const int lanes = std::min(kLanes, lines - 1 - first);
        sweep_lines(alongX, first, lanes);
        for (int l = 0; l < lanes; ++l)
            iteration_report();
    }
    // In place, both pointers are the same and this changes nothing.
    std::swap(m_current, m_working);
}

// The two halves swap the matrices twice, so after a full iteration the result is back in the
// caller's matrix. An odd number of half steps would leave it in the owned copy.
void LinearDiffusionEquationSolution::one_iteration()
{
    half_step(true);
    half_step(false);
}

// ---------------------------------------------------------------------------

Solution::Solution(ZMatrix* owner, ZMatrix* target, FMatrix* source, Step_Dimension x,
                   Step_Dimension y, float timeStep, BoundaryCondition bx, BoundaryCondition by,
                   bool inPlace, bool withoutLines, bool separateFixedHeights, bool halfResolution)
    : LinearDiffusionEquationSolution(target, source, x, y, timeStep, bx, by, inPlace,
                                      halfResolution),
      m_frozen(new BitMatrix(x.n, y.n)), m_fixed(nullptr), m_target(target), m_owner(owner),
      m_separate(separateFixedHeights)
{
    // With separate heights the pinned values live in an owned matrix. Otherwise m_fixed is the
    // target itself, so putHeight writes straight into the field, and the destructor must not free
    // it.
    if (m_separate)
    {
        m_fixed = new FMatrix(m_nx, m_ny);
        m_fixed->zero();
    }
    else
        m_fixed = target;
    // The base constructor has already thrown for a null or too small target. The bounds are set
    // before the skeleton lines are projected because getxy depends on them.
    m_x0 = target->get_x(0);
    m_y0 = target->get_y(0);
    m_x1 = target->get_x(static_cast<unsigned short>(m_nx - 1));
    m_y1 = target->get_y(static_cast<unsigned short>(m_ny - 1));
    gInterrupted = false;
    if (!withoutLines)
        make_boundary_condition();
}

Solution::~Solution()
{
    delete m_frozen;
    if (m_separate)
        delete m_fixed;
}

bool Solution::Interrupted()
{
    return gInterrupted.load();
}
void Solution::ClearInterrupted()
{
    gInterrupted = false;
}

G_IMPLEMENT_CLASS_CALLBACKS(Solution)

Matrix3D Solution::make_global() const
{
    return m_owner ? m_owner->make_global() : Matrix3D();
}

// Lets each skeleton line that is a landscape modificator act on this solution, then tells the
// listeners, even when there is no owner. The constructor calls it unless withoutLines is set.
void Solution::make_boundary_condition()
{
    if (m_owner)
        for (const PLine& line : m_owner->get_skeleton_lines())
            if (auto* m = dynamic_cast<LandscapeModificator*>(line.get()))
                m->projected(this);
    // Listeners receive the address of this local pointer, so it is valid only during the call.
    Solution* self = this;
    EvokeCallback(boundary_made, &self);
}

// Pins a node and records its height as a float. Nodes outside the grid are ignored, so callers
// may pass shapes that reach over the edge.
void Solution::putHeight(short i, short j, double h)
{
    if (i < 0 || j < 0 || i >= m_nx || j >= m_ny)
        return;
    m_frozen->set_bit(i, j);
    if (i < m_fixed->getRows() && j < m_fixed->getCols())
        (*m_fixed)[i][j] = float(h);
}

void Solution::setBit(short i, short j, bool on)
{
    if (i < 0 || j < 0 || i >= m_nx || j >= m_ny)
        return;
    if (on)
        m_frozen->set_bit(i, j);
    else
        m_frozen->cleare_bit(i, j);
}

bool Solution::getBoundaryAttribute(int i, int j) const
{
    if (!m_frozen || i < 0 || j < 0 || i >= m_nx || j >= m_ny)
        return false;
    return m_frozen->get_bit(i, j) != 0;
}

void Solution::freezeHeight(short i, short j)
{
    // A separate matrix starts at zero, so the present height must be copied or the node would be
    // pinned at 0. When the target holds the fixed heights, the bit alone is enough.
    if (m_separate)
        putHeight(i, j, (*m_target)[i][j]);
    else
        setBit(i, j, true);
}

void Solution::freezeAll()
{
    for (short i = 0; i < m_nx; ++i)
        for (short j = 0; j < m_ny; ++j)
            freezeHeight(i, j);
}

// Runs the matching contents of the owner's areas and counts contents, not areas: one area with
// two matches adds 2.
int Solution::apply_areas(bool smoothing)
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(m_owner);
    AreaCollection* areas = behaviour ? behaviour->get_areas() : nullptr;
    if (!areas)
        return 0;
    int acted = 0;
    for (long a = 0; a < areas->getCount(); ++a)
    {
        Area* area = areas->area_at(int(a));
        if (!area)
            continue;
        for (long c = 0; c < area->get_contents_count(); ++c)
        {
            auto* contents = g_cast<SolutionParametersContents>(area->get_contents(int(c)));
            if (!contents)
                continue;
            const typeSolutionParametersContents type = contents->get_type();
            // The conditional applies to the whole test: a smoothing pass skips everything but
            // spcSmoothing, the other pass everything but spcCoefficients and spcFreezing.
            if (smoothing ? type != spcSmoothing : type != spcCoefficients && type != spcFreezing)
                continue;
            contents->fill_koefficient(this, area);
            ++acted;
        }
    }
    return acted;
}

int Solution::smoothArea()
{
    // Set before the areas act and not reset afterwards: from then on change_koefficient returns
    // false, so main_loop neither refills nor rescales what the areas stored.
    m_areaPass = true;
    return apply_areas(true);
}

int Solution::createAreaCoefficient()
{
    return apply_areas(false);
}

// Writes i and j even for a point outside, so the result must be checked. With m_x0 = 10 and a
// step of 2, x = 13.9 gives i = 1, but x = 9 truncates to 0 as well and is told apart by the false
// result alone. Both edges count as inside.
bool Solution::getxy(const Vector3D& p, long& i, long& j) const
{
    i = long(std::trunc((p.x - m_x0) / m_dx));
    j = long(std::trunc((p.y - m_y0) / m_dy));
    return m_x0 <= p.x && p.x <= m_x1 && m_y0 <= p.y && p.y <= m_y1;
}

// Fills the coefficients once, in iteration 0; returning true makes main_loop scale them, and
// later iterations reuse the scaled values.
bool Solution::change_koefficient(short iteration)
{
    if (iteration != 0 || m_areaPass)
        return false;
    for (short i = 0; i < m_nx; ++i)
        for (short j = 0; j < m_ny; ++j)
            putKoefficient(i, j,
                           float(m_target->koefficients(static_cast<unsigned short>(i),
                                                        static_cast<unsigned short>(j))));
    // Comes after the terrain's own coefficients, which would otherwise overwrite those of the
    // areas.
    createAreaCoefficient();
    return true;
}

bool Solution::interrupt_main_loop(short)
{
    const bool on = GTools::InterruptedByKey();
    // Also stored class-wide, so that Interrupted still answers after this solver is gone, until
    // the next Solution or ClearInterrupted resets it.
    gInterrupted = on;
    return on;
}

// Chooses the value of an end node: its own pinned height, else that of its inner neighbour, else
// its current height. If node (0, 4) is free and (1, 4) is pinned at 12.5, the end becomes 12.5.
double Solution::boundary_value(short i0, short j0, short i1, short j1)
{
    if (m_frozen->get_bit(i0, j0))
        return (*m_fixed)[i0][j0];
    if (m_frozen->get_bit(i1, j1))
        return (*m_fixed)[i1][j1];
    return (*m_current)[i0][j0];
}

void Solution::x_boundaries(double& c0, double& v0, double& cN, double& vN, short j)
{
    // Zero couplings make both ends prescribed values, in place of the boundary conditions given
    // to the constructor.
    c0 = cN = 0.0;
    v0 = boundary_value(0, j, 1, j);
    vN = boundary_value(short(m_nx - 1), j, short(m_nx - 2), j);
}

void Solution::y_boundaries(double& c0, double& v0, double& cN, double& vN, short i)
{
    c0 = cN = 0.0;
    v0 = boundary_value(i, 0, i, 1);
    vN = boundary_value(i, short(m_ny - 1), i, short(m_ny - 2));
}

void Solution::init_x_coefficient(short j)
{
    build_rows(true, j, m_frozen, m_fixed);
}

void Solution::init_y_coefficient(short i)
{
    build_rows(false, i, m_frozen, m_fixed);
}

void Solution::row_sources(const BitMatrix*& frozen, const FMatrix*& fixed) const
{
    frozen = m_frozen;
    fixed = m_fixed;
}
