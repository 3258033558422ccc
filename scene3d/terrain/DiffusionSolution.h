// The implicit diffusion solver of the terrain: alternating sweeps along the
// grid lines, each line solved by the Thomas algorithm in doubles; and
// `Solution`, which holds the nodes fixed by the skeleton lines of a terrain.
#pragma once

#include "base/CallBack.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class BitMatrix;
class FMatrix;
class Matrix3D;
class Vector3D;

/// A step and a node count.
struct Step_Dimension
{
    float step = 1.0f;
    short n = 0;
};

/// X0 + c0 X1 = v0 and XN + cN X(N-1) = vN along a grid line.
struct BoundaryCondition
{
    float first_coupling = 0.0f;
    float first_value = 0.0f;
    float last_coupling = 0.0f;
    float last_value = 0.0f;
};

/// Where a solver reports the fraction done.
class SolutionProgress
{
public:
    virtual ~SolutionProgress() = default;
    virtual void info(double fraction) = 0;
};

/// Serialises the solutions of all threads: the interrupted flag, the
/// progress counts and the call-backs of solutions are class-wide, so one
/// solution runs at a time. Every solver holds it for its lifetime, and a
/// whole run of a terrain holds it across its levels; a thread may take it
/// again while it holds it.
class SolutionLock
{
public:
    SolutionLock();
    ~SolutionLock();
    SolutionLock(const SolutionLock&) = delete;
    SolutionLock& operator=(const SolutionLock&) = delete;
    /// Whether another thread holds it now.
    static bool Busy();
};

class LinearDiffusionEquationSolution
{
public:
    LinearDiffusionEquationSolution(FMatrix* current, FMatrix* source, Step_Dimension x,
                                    Step_Dimension y, float timeStep, BoundaryCondition bx,
                                    BoundaryCondition by, bool inPlace, bool halfResolution);
    virtual ~LinearDiffusionEquationSolution();
    // Matrices and work arrays are owned.
    LinearDiffusionEquationSolution(const LinearDiffusionEquationSolution&) = delete;
    LinearDiffusionEquationSolution& operator=(const LinearDiffusionEquationSolution&) = delete;

    void main_loop(short iterations, SolutionProgress* progress);
    /// Indices outside the coefficients are ignored; at half resolution only
    /// nodes with both indices even are stored.
    void putKoefficient(short i, short j, float k);
    float get_time_step() const { return m_tau; }
    float get_x_step() const { return m_dx; }
    float get_y_step() const { return m_dy; }
    short dimension_x() const { return m_nx; }
    short dimension_y() const { return m_ny; }

    virtual unsigned short set_iteration_number(unsigned short n) { return n; }
    virtual void make_report();
    virtual void iteration_report();
    virtual void one_iteration();
    virtual bool change_koefficient(short) { return false; }
    virtual bool change_source(short) { return false; }
    virtual float change_time_step(short) { return m_tau; }
    virtual void change_dimension_steps(float&, float&, short) {}
    virtual bool interrupt_main_loop(short) { return false; }
    virtual void x_boundaries(double& c0, double& v0, double& cN, double& vN, short line);
    virtual void y_boundaries(double& c0, double& v0, double& cN, double& vN, short line);
    virtual void init_x_coefficient(short j);
    virtual void init_y_coefficient(short i);

    /// Thomas algorithm for A_i X(i-1) + B_i X_i + C_i X(i+1) = F_i,
    /// i = 0 ... n; alpha and beta are work arrays of n entries.
    static void Progon(int n, const double* a, const double* b, const double* c, const double* f,
                       double* x, double* alpha, double* beta);

    static void set_total_value(uint32_t v);
    static double get_total_value();
    static void set_current_value(uint32_t v);
    static double get_current_value();
    static void set_reporting(bool on);

protected:
    float koefficient(short i, short j) const;
    void fill_koefficient(short iteration);
    void fill_source(short iteration);
    void progon(int n) { Progon(n, m_A, m_B, m_C, m_F, m_X, m_alpha, m_beta); }
    /// The rows of one line along x (column j = line) or y (row i = line);
    /// with frozen nodes (the terrain's rows) the node's own coefficient is
    /// not used.
    void build_rows(bool alongX, short line, const BitMatrix* frozen, const FMatrix* fixed);
    /// x_boundaries or y_boundaries.
    void boundaries(bool alongX, double& c0, double& v0, double& cN, double& vN, short line);
    /// Half of an iteration: every line along x (or y), the ends of the
    /// border lines from their boundaries.
    void half_step(bool alongX);
    /// The frozen nodes and their heights that the rows keep fixed; none in
    /// the base.
    virtual void row_sources(const BitMatrix*& frozen, const FMatrix*& fixed) const;
    /// Builds and solves `lanes` neighbouring lines at once (along x: the
    /// columns from `first`; along y: the rows), with the rows and the
    /// arithmetic of init_x_coefficient / init_y_coefficient and progon, and
    /// writes them into the working matrix.
    void sweep_lines(bool alongX, int first, int lanes);

    /// Lines solved side by side in a sweep.
    static constexpr int kLanes = 8;

    // Taken before anything else of the solver is made.
    SolutionLock m_lock;
    FMatrix* m_current;
    FMatrix* m_working;
    FMatrix* m_owned = nullptr;
    FMatrix* m_source;
    FMatrix* m_koefficients;
    float m_tau;
    float m_dx, m_dy;
    short m_nx, m_ny;
    double* m_work = nullptr;
    double *m_A, *m_B, *m_C, *m_F, *m_X, *m_alpha, *m_beta;
    // alpha and beta of kLanes lines, interleaved by node.
    double* m_lanes = nullptr;
    BoundaryCondition m_bx, m_by;
    bool m_inPlace;
    bool m_half;
    unsigned short m_nx1, m_ny1;
    float m_ratio;
    SolutionProgress* m_progress = nullptr;
};

/// The terrain's solver: skeleton lines freeze nodes at their heights.
class Solution : public LinearDiffusionEquationSolution
{
public:
    Solution(ZMatrix* owner, ZMatrix* target, FMatrix* source, Step_Dimension x, Step_Dimension y,
             float timeStep, BoundaryCondition bx, BoundaryCondition by, bool inPlace,
             bool withoutLines, bool separateFixedHeights, bool halfResolution);
    ~Solution() override;

    bool change_koefficient(short iteration) override;
    bool interrupt_main_loop(short iteration) override;
    void x_boundaries(double& c0, double& v0, double& cN, double& vN, short line) override;
    void y_boundaries(double& c0, double& v0, double& cN, double& vN, short line) override;
    void init_x_coefficient(short j) override;
    void init_y_coefficient(short i) override;
    void row_sources(const BitMatrix*& frozen, const FMatrix*& fixed) const override;

    void make_boundary_condition();
    void freezeHeight(short i, short j);
    void freezeAll();
    void putHeight(short i, short j, double h);
    void setBit(short i, short j, bool on);
    void cleareHeight(short i, short j) { setBit(i, j, false); }
    bool getBoundaryAttribute(int i, int j) const;
    /// Unfreezes and smooths the nodes of the smoothing areas of the
    /// owner (coefficients unscaled from now on); the number of contents
    /// that acted.
    int smoothArea();
    /// The coefficients and frozen nodes of the owner's areas.
    int createAreaCoefficient();
    bool getxy(const Vector3D& p, long& i, long& j) const;
    Matrix3D make_global() const;

    BitMatrix& getYesMatrix() { return *m_frozen; }
    FMatrix* getHeightMatrix() { return m_fixed; }
    ZMatrix* get_ZMatrix() const { return m_target; }
    ZMatrix* get_owner() const { return m_owner; }
    float get_x0() const { return m_x0; }
    float get_y0() const { return m_y0; }
    float get_x1() const { return m_x1; }
    float get_y1() const { return m_y1; }

    static bool Interrupted();
    static void ClearInterrupted();
    /// Reasons of the solutions' class-wide call-backs; the data points to
    /// a Solution* of the solution.
    enum Reason
    {
        boundary_made = 0, ///< make_boundary_condition projected the skeleton lines
    };
    G_DECLARE_CLASS_CALLBACKS()

private:
    double boundary_value(short i0, short j0, short i1, short j1);
    int apply_areas(bool smoothing);

    BitMatrix* m_frozen;
    FMatrix* m_fixed;
    ZMatrix* m_target;
    ZMatrix* m_owner;
    bool m_areaPass = false;
    bool m_separate;
    float m_x0, m_y0, m_x1, m_y1;
};
