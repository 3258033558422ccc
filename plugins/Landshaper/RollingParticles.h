// RollingParticles, "Landscape Erosion Type II": erodes the landscape from
// coarse to fine. After a diffusion pre-smoothing, each level resamples the
// modifier matrix to cells about a third of the channel width, rolls a
// growing number of particles downhill over it, records their paths and
// carves each path as a channel whose cross-section is a spherical cap
// (shallow channels) or a parabola (deep ones); between levels the width
// halves and the depth shrinks to 80 %.
#pragma once

#include "plugins/Landshaper/LandscapeErosionModel.h"

#include "base/Geometry.h"
#include "math/Vector2D.h"

#include <array>
#include <vector>

class Vector3D;

class RollingParticles : public LandscapeErosionModel
{
public:
    /// One point of a particle's path.
    struct PathPoint
    {
        GPoint cell; // row, column of A
        Vector2D position;
        double width;
    };

    static constexpr int DefaultParticles = 1000;
    static constexpr int DefaultIterations = 3;
    static constexpr int DefaultSeed = 1197531;
    static constexpr int MostParticles = 100000;
    static constexpr int MostIterations = 10;

    RollingParticles();
    RollingParticles(const RollingParticles& other);
    ~RollingParticles() override;

    /// The levels; the changed flag is cleared only when all of them ran
    /// (a flat grid or Esc leaves it set, with the finished levels kept).
    void compute_erosion() override;
    void free_matrices() override;

    int get_particles_number() const { return particles_number; }
    int get_iterations_number() const { return iterations_number; }
    int get_random_seed() const { return random_seed; }
    double get_excavation_depth() const { return excavation_depth; }
    double get_channel_twisting() const { return channel_twisting; }
    double get_soil_roughness() const { return soil_roughness; }
    double get_channel_width() const { return channel_width; }
    double get_erosion_strength() const { return erosion_strength; }
    /// Each marks the modifier changed when the value differs.
    void set_particles_number(int n);
    void set_iterations_number(int n);
    void set_random_seed(int seed);
    void set_excavation_depth(double d);
    void set_channel_twisting(double t);
    void set_soil_roughness(double r);
    void set_channel_width(double w);
    void set_erosion_strength(double s);

    /// The grid of the current level: the matrix's size, or coarsened so a
    /// cell is a third of the channel width, at least 128 on the shorter
    /// side.
    void grid_for_level(int& rows, int& columns) const;
    /// Ten diffusion steps of the erosion strength on at most 256 cells a
    /// side; nothing for a strength under 1e-12.
    void presmooth();
    /// Rolls one particle from `start` and carves its path when it has
    /// more than 3 points.
    void roll_particle(const GPoint& start, int level);
    /// The downhill direction at pos on B (its normal in `normal`); on flat
    /// ground the turn of dir towards the lowest cell ahead, or (0, 0).
    Vector2D downhill_direction(const Vector2D& pos, const Vector2D& dir, Vector3D& normal) const;
    Vector2D flat_direction(const Vector2D& pos, const Vector2D& dir) const;
    /// Whether pos lies in the rectangle; if not, cur is clipped onto the
    /// grid along the line from prev.
    bool clip_to_grid(const GPoint& prev, const Vector2D& pos, GPoint& cur) const;
    void carve_path();
    void twist_path();
    void carve_segment(const PathPoint& a, const PathPoint& b, double w, double d);
    /// The cut of a channel w wide and d deep centred on cell (i, j),
    /// measured from B: the deepest cut of a level wins.
    void carve_at(int i, int j, double w, double d);
    /// The percentage in the status line; false on Esc.
    bool report_progress(int counter) const;

    const std::vector<PathPoint>& get_path() const { return path; }
    /// The cells carved and the path points recorded by the last run.
    long long carved_writes = 0;
    long long rolled_steps = 0;

    /// Version 0: the modifier's record, then the settings.
    void write(opstream& os) override;
    /// Versions above 0 read as 0 and logged; counts out of the pages'
    /// ranges and lengths that are not finite and non-negative are refused
    /// with the stream error, leaving the modifier as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    template <class T> void set_value(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        m_dirty = 1;
    }

    int particles_number = DefaultParticles;
    int iterations_number = DefaultIterations;
    int random_seed = DefaultSeed;
    double excavation_depth = 10.0;
    double channel_twisting = 10.0;
    double soil_roughness = 0.5;
    double channel_width = 30.0;
    double erosion_strength = 0.5;
    std::array<double, 9> turn_sin{};
    std::array<double, 9> turn_cos{};
    std::vector<PathPoint> path;

    /// The cuts of one channel's cross-section by row and column offset
    /// from its centre, made once for every cell a segment carves.
    struct ChannelBrush
    {
        int ri = 0, rj = 0;
        /// (ri + 2) rows for offsets 0 to ri + 1, each of the column offsets
        /// -(rj + 1) to rj + 1.
        std::vector<double> cuts;
        /// Per row offset, the greatest column offset carved, or -1.
        std::vector<int> spans;
    };
    /// False when d is too small to carve.
    bool make_brush(double w, double d);
    void carve_with_brush(int i, int j);
    ChannelBrush brush;
};
