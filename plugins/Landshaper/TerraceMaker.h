// TerraceMaker: a landscape modifier that cuts flat rectangular terraces
// into the terrain inside its area, placed at random from a stored seed,
// either all along one azimuth (planar) or around the middle of the area
// (circular), each pulled to the terrain's height at its centre with a
// linear ramp over its outer half, then smooths the result.
#pragma once

#include "plugins/Landshaper/SmoothingInAreas.h"

#include "math/Vector2D.h"

#include <cstdint>
#include <vector>

class PointArray;

class TerraceMaker : public SmoothingInAreas
{
public:
    enum Type : int32_t
    {
        Planar = 0,
        Circular = 1,
    };

    /// One terrace of a pass.
    struct Terrace
    {
        double cx, cy;
        double half_depth, half_width;
        double level;
        Vector2D width_axis, depth_axis;
    };

    /// Changed, priority 0.5, the conditions tested: slopes 5 to 90
    /// degrees, heights 5 to 1000.
    TerraceMaker();
    TerraceMaker(const TerraceMaker& other) = default;
    ~TerraceMaker() override;

    /// Cuts the terraces row by row (Esc stops it: the rows done keep their
    /// heights, nothing is smoothed and the modifier stays changed), then
    /// smooths and clears the changed flag.
    void apply() override;

    /// The azimuth of the direction in degrees, in [0, 360).
    double get_azimuth() const;
    /// Direction (-sin a, cos a); the changed flag is left to the caller.
    void set_azimuth(double degrees);

    /// The terraces of a pass, drawn from the thread's generator: the
    /// number asked for plus one, unless 100000 draws find too few points
    /// inside the area.
    std::vector<Terrace> create_terraces(ProjectableMesh& mesh, PointArray* inside, double cx,
                                         double cy) const;

    // The parameters; each setter marks the modifier changed when the
    // value differs.
    double get_width_average() const { return m_width_average; }
    double get_width_variance() const { return m_width_variance; }
    double get_depth_average() const { return m_depth_average; }
    double get_depth_variance() const { return m_depth_variance; }
    double get_random_height() const { return m_random_height; }
    int32_t get_terrace_number() const { return m_terrace_number; }
    int32_t get_random_seed() const { return m_random_seed; }
    int32_t get_terrace_type() const { return m_terrace_type; }
    const Vector2D& get_direction() const { return m_direction; }
    void set_width_average(double v) { set_value(m_width_average, v); }
    void set_width_variance(double v) { set_value(m_width_variance, v); }
    void set_depth_average(double v) { set_value(m_depth_average, v); }
    void set_depth_variance(double v) { set_value(m_depth_variance, v); }
    void set_random_height(double v) { set_value(m_random_height, v); }
    void set_terrace_number(int32_t v) { set_value(m_terrace_number, v); }
    void set_random_seed(int32_t v) { set_value(m_random_seed, v); }
    void set_terrace_type(int32_t v) { set_value(m_terrace_type, v); }

    /// Version 1: the smoothing record, the five lengths, number, seed and
    /// type, the direction.
    void write(opstream& os) override;
    /// Versions 0 (with the placing conditions inline, angles in radians)
    /// and 1 (newer ones read as 1 and logged); lengths are scaled by the
    /// file. Values that are not finite
    /// are refused with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The mean of the grid nodes inside the area (all without one); the
    /// largest float in both coordinates when none is inside.
    void area_centroid(ProjectableMesh& mesh, PointArray* inside, double& cx, double& cy) const;

    double m_width_average = 20.0;
    double m_width_variance = 5.0;
    double m_depth_average = 10.0;
    double m_depth_variance = 3.0;
    double m_random_height = 2.0;
    int32_t m_terrace_number = 30;
    int32_t m_random_seed = 15021991;
    Vector2D m_direction{0, 1};
    int32_t m_terrace_type = Planar;
};
