// Fractal: a height-field mesh filled by recursive subdivision with random
// displacement. The grid is periodic with period F (indices wrap at F), so
// the result tiles; FractalizerContents is the area contents kind that the
// fractalizers attach to areas.
//
// `Fractal` fills a periodic height field by subdivision and displacement (linear, quadratic,
// cubic); steps are powers of two that halve from level to level, so every period terminates and no
// level reads a point it has not computed, and the curves take positions relative to the grid.
// `FractalizerContents` is the area contents of the fractalizers.
#pragma once

#include "scene3d/areas/AreaBorderFractalizer.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/ProjectableMesh.h"

class SurfaceLocalParameters;

/// The generation parameters.
struct FractData
{
    double roughness = 200.0;
    short iterations = 2;
    short levels = 2;
    /// 0 linear, 1 quadratic, 2 cubic interpolation.
    short method = 0;
    /// Bit 0 zeroes the first row, bit 1 the first column (do_fractal()).
    short edge_flags = 0;
    short seed = 3456;
    /// As edge_flags, for do_fractal(FractData).
    short border_flags = 0;
};

class Fractal : public ProjectableMesh
{
public:
    /// (nx + 1) x (ny + 1) points from (x0, y0) with steps (dx, dy); F = nx.
    Fractal(short nx, short ny, float x0, float y0, float dx, float dy);
    /// (nu - 1) x (nv - 1) points of the source's steps from the origin,
    /// with its heights; F = source nu - 1.
    explicit Fractal(ProjectableMesh* source);
    Fractal(const Fractal& other) = default;

    short get_period() const { return m_period; }

    /// Reseeds the random generator from itself and runs the generation
    /// from the static FractalData.
    void do_fractal();
    /// Seeded generation; then the last row and column repeat the first.
    void do_fractal(FractData data);
    /// Command 12917 regenerates the heights.
    void handle_event(GEvent& event) override;

    /// The level loop. Levels whose step would be below one grid step are
    /// not run, so every grid size terminates.
    void Fractal_Terrain(short method, float roughness, int iterations, int start,
                         bool zero_first_row, bool zero_first_column);

    /// A hook for a parameter dialog; shows nothing.
    static bool dialog() { return false; }
    static FractData FractalData;

    /// The command that regenerates a fractal.
    static constexpr uint32_t CommandRegenerate = 12917;

protected:
    void Bounds_Approximation(int step, int method);
    void Linear_Approximation(int step);
    void Square_Approximation(int step);
    void Cubic_Approximation(int step);
    void New_Break_Points(int step, float roughness, float unused);
    static double Polinom(double x1, double x2, double y1, double y2, double x, double d1,
                          double d2);
    double I_Derivative(int i, int j, int b);
    double J_Derivative(int i, int j, int b);

private:
    /// The periodic neighbours: index i + step, or 0 from F on; i - step,
    /// or the last multiple of step below F when negative.
    int next(int i, int step) const { return i + step < m_period ? i + step : 0; }
    int prev(int i, int step) const
    {
        return i - step >= 0 ? i - step : ((m_period - 1) / step) * step;
    }
    /// The unwrapped index of next(i, step): F where it wraps.
    int next_unwrapped(int i, int step) const { return i + step < m_period ? i + step : m_period; }
    float at(int i, int j) const;
    /// Writes inside the grid only; the box is dropped once per pass.
    void put(int i, int j, double z)
    {
        if (i >= 0 && j >= 0 && i < int(get_nu()) && j < int(get_nv()))
            (*this)[i][j] = float(z);
    }

    short m_period = 0;
};

/// Area contents of the fractalizers; only its enabled flag is streamed.
class FractalizerContents : public Contents, public AreaBorderFractalizer
{
public:
    explicit FractalizerContents(const char* name = nullptr);

    /// Nothing here; fractalizers move the probe and so roughen the
    /// border of their area under the mesh shader.
    void apply(SurfaceLocalParameters&) override {}

    /// Version 1: the contents part, the enabled flag.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
