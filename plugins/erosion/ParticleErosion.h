// Particle erosion of a height grid: particles start at random interior
// cells, roll downhill and cut channels of parabolic cross-section that
// widen with the distance from the start and with the drop below it. The
// grid is reached only through ErosionInterface, so the algorithm knows
// nothing of meshes, areas or pages.
#pragma once

#include "base/Geometry.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <vector>

/// A rectangular grid of double heights H and pending changes C, indexed
/// [i][j] with i < nx and j < ny; cell (i, j) lies at (i dx, j dy).
class ErosionInterface
{
public:
    ErosionInterface() = default;
    /// The row tables point into the grid's own storage: a copy would
    /// share it, so grids are not copied.
    ErosionInterface(const ErosionInterface&) = delete;
    ErosionInterface& operator=(const ErosionInterface&) = delete;
    virtual ~ErosionInterface();

    /// Sets nx, ny, dx and dy from what the grid is bound to.
    virtual void getMeshParameters() = 0;
    /// nx rows of ny heights and of ny changes.
    virtual void allocate_arrays();
    virtual void delete_arrays();
    /// Every H and C 0 and whether the scene holds a road; a derived grid
    /// fills the heights after calling it.
    virtual void getInitialConditions();
    /// Whether cell (i, j) may change; the base: always.
    virtual bool mayBeAppliedHere(int i, int j);
    /// Whether a particle may start at (i, j); the base: always.
    virtual bool placingConditions(int i, int j);
    /// Reports the fraction done; false stops the run.
    virtual bool putInfo(double fraction);
    /// Writes the heights back to what the grid is bound to.
    virtual void assignModificationToMesh() = 0;

    /// minZ and maxZ over every cell.
    void calculateMaxMin();
    /// The cell nearest p; whether it lies clear of the outermost rows and
    /// columns.
    bool pointIsInside(const Vector2D& p, GPoint& cell) const;
    /// The grid's normal at p from central differences over a window as
    /// wide as the channel; the window stays inside the grid, shrinking on
    /// grids too narrow for it.
    Vector3D getNormal(const Vector2D& p, double width) const;
    /// The next direction on flat ground from d: turned by 15 degrees
    /// either way or kept, towards the lowest of the three cells one step
    /// s ahead; (0, 0) in a pit or at the border.
    Vector2D findDirectionAtPlane(const Vector2D& d, const Vector2D& p, double s) const;
    /// Adds the pending changes to the heights above the floor (a tenth of
    /// the height range below zero with `flag`, else `bottom`) where
    /// mayBeAppliedHere holds, and clears them there.
    void doChangeHeight(double bottom, bool flag);
    /// Interior heights become a weighted mean of their 3 x 3 block plus
    /// amplitude times a uniform draw; the border keeps its heights.
    void smoothLandscape(double amplitude);

    /// Writes change `value` at (i, j), remembering the cell.
    void setChange(int i, int j, double value)
    {
        double& c = changes[i][j];
        if (c == 0 && value != 0)
            remember(i, j);
        c = value;
        ++cellWrites;
    }

    int nx = 1;
    int ny = 1;
    double dx = 0;
    double dy = 0;
    double minZ = 0;
    double maxZ = 0;
    double** heights = nullptr;
    double** changes = nullptr;
    bool roadsPresent = false;
    /// Writes of changes and of changed heights along the channels so far.
    long long cellWrites = 0;

    /// Notes a cell whose change becomes non-zero (kept out of line, so
    /// that setChange stays small enough to inline).
    void remember(int i, int j);

private:
    std::vector<double> m_heightStore;
    std::vector<double> m_changeStore;
    std::vector<double*> m_heightRows;
    std::vector<double*> m_changeRows;
    // The cells whose change is not zero, so that applying the changes of
    // a particle costs its channel, not the grid.
    std::vector<GPoint> m_pending;
};

/// What both erosion models share: the channel width and the amplitude of
/// the final noise, in world units.
class CommonErosion
{
public:
    static constexpr double DefaultWidth = 12.0;
    static constexpr double DefaultRoughness = 0.0;

    double width = DefaultWidth;
    double roughness = DefaultRoughness;
};

class ParticleErosion : public CommonErosion
{
public:
    static constexpr int DefaultNumberOfParticles = 3000;
    static constexpr int DefaultRandomSeed = 314159265;
    static constexpr double DefaultOmega = 0.01;
    static constexpr double DefaultKappa = 0.5;
    static constexpr double DefaultCriticalSpeed = 0.5;
    /// Draws of start cells allowed per particle when refused cells do not
    /// count; past them the run ends as finished.
    static constexpr int DrawsPerParticle = 1000;

    /// The whole run on one grid: particles, final smoothing, write-back.
    /// Nothing is written back when putInfo stops it, nor when refused
    /// start cells do not count and no cell of the grid is accepted.
    void apply_erosion(ErosionInterface& g);
    /// Rolls one particle from (a, b); the number of steps taken.
    int followParticle(ErosionInterface& g, int a, int b);
    /// Writes the channel of the step from prev to cur, cut m deep.
    void changeHeight(ErosionInterface& g, const GPoint& prev, const GPoint& cur,
                      const GPoint& start, double m);

    int numberOfParticles = DefaultNumberOfParticles;
    int randomSeed = DefaultRandomSeed;
    double omega = DefaultOmega;
    double kappa = DefaultKappa;
    double criticalSpeed = DefaultCriticalSpeed;
    double minHeight = 0.0;
    bool oldMethod = false;
    bool countAppliedOnly = false;
    /// The steps the particles of the last run took.
    long long stepsTaken = 0;

private:
    /// Whether some interior cell passes both tests of a start cell.
    static bool anyStartCell(ErosionInterface& g);
    // The height range of the run, fixed at its start.
    double m_range = 0;
    // Per column of a step's round end: dj^2 and 1 - dj^2 / B.
    std::vector<double> m_columnSquare, m_columnFactor;
};
