// AdvancedFootprints: a landscape modifier that presses footprints into the
// terrain under the objects an area's garden contents place. The contents
// draw their objects into a FootprintRenderer, which turns the cut of each
// object's box with the ground into an elliptical footprint; each footprint
// then deforms the heights around it by a radial profile (a dent with a
// raised rim by default), stretched along its long axis, wobbled by angle,
// leaning away from an azimuth, noised and faded by the area's soft edge.
// (The renderer lives in the source: nothing else draws into it.)
#pragma once

#include "plugins/Landshaper/SmoothingInAreas.h"

#include "math/Vector2D.h"

#include <cstdint>
#include <vector>

class GBox;
class ProjectableMesh;
class SimpleSpline;

class AdvancedFootprints : public SmoothingInAreas
{
public:
    /// The ellipse a box presses into the ground.
    struct Footprint
    {
        double cx, cy;
        Vector2D major_axis;
        double minor_radius;
        double eccentricity;
        double vertical_scale;
    };

    /// Changed, priority 1.5, conditions switched off, the seven-point
    /// default profile.
    AdvancedFootprints();
    AdvancedFootprints(const AdvancedFootprints& other);
    AdvancedFootprints& operator=(const AdvancedFootprints&) = delete;
    ~AdvancedFootprints() override;

    /// Collects the footprints of the area's garden contents and presses
    /// them in, row by row; Esc stops it with the rows done kept and the
    /// modifier changed. Without a mesh, an area with a boundary object or a
    /// profile of two points or more it does nothing and stays changed.
    void apply() override;

    /// Adds the footprint of a box given in mesh coordinates, when the box
    /// meets the ground in three points or more (corners met by several
    /// edges count once).
    void add_footprint(const GBox& box, ProjectableMesh& mesh);
    const std::vector<Footprint>& footprints() const { return m_footprints; }
    void clear_footprints() { m_footprints.clear(); }
    /// The height change of a footprint at a point of the mesh, before the
    /// area's weight and without noise.
    double footprint_depth(const Footprint& f, double x, double y, const Vector2D& azimuth) const;

    /// The radius factor of the angular wobble:
    /// 0.1 (cos(pi/4 + 8 theta) + cos 6 theta + sin 7 theta).
    static double angular_factor(double theta);

    double get_azimuth() const;
    /// Marks the modifier changed when the azimuth differs in hundredths.
    void set_azimuth(double degrees);
    SimpleSpline* get_profile() const { return m_profile; }
    /// Takes the spline (owned from then on; null for none).
    void set_profile(SimpleSpline* profile);

    double get_width_coefficient() const { return m_width_coefficient; }
    double get_eccentricity_coefficient() const { return m_eccentricity_coefficient; }
    double get_angular_variation() const { return m_angular_variation; }
    double get_vertical_scale() const { return m_vertical_scale; }
    double get_height_variation() const { return m_height_variation; }
    int32_t get_random_seed() const { return m_random_seed; }
    double get_bias() const { return m_bias; }
    const Vector2D& get_direction() const { return m_direction; }
    void set_width_coefficient(double v) { set_value(m_width_coefficient, v); }
    void set_eccentricity_coefficient(double v) { set_value(m_eccentricity_coefficient, v); }
    void set_angular_variation(double v) { set_value(m_angular_variation, v); }
    void set_vertical_scale(double v) { set_value(m_vertical_scale, v); }
    void set_height_variation(double v) { set_value(m_height_variation, v); }
    void set_random_seed(int32_t v) { set_value(m_random_seed, v); }
    void set_bias(double v) { set_value(m_bias, v); }

    /// Version 2: the smoothing record, five coefficients, the seed, the
    /// profile (a pointer), the direction, the bias.
    void write(opstream& os) override;
    /// Versions 0 to 2 (0 and 1 with the placing conditions inline, 0
    /// without profile, direction and bias; newer ones read as 2 and
    /// logged); values that are not finite are refused with the stream
    /// error.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// The profile exists with two points or more; its ends are moved to
    /// x = 0 and x = 1.
    bool normalize_profile();
    /// Whether the footprint reaches the point, with its depth there and
    /// the distance as a share of the footprint's radius.
    bool footprint_reach(const Footprint& f, double x, double y, const Vector2D& azimuth,
                         double& depth, double& reach) const;
    void collect_footprints(ProjectableMesh& mesh, Area& area);
    static void ProfileChanged(GCallBackReason reason, void* info, void* data);
    static void AreaChanged(GCallBackReason reason, void* info, void* data);
    void register_callbacks();

    SimpleSpline* m_profile = nullptr;
    std::vector<Footprint> m_footprints;
    double m_width_coefficient = 1.0;
    double m_eccentricity_coefficient = 1.0;
    double m_angular_variation = 0.1;
    double m_vertical_scale = 0.5;
    double m_height_variation = 0.2;
    int32_t m_random_seed = 150762;
    Vector2D m_direction{0, 1};
    double m_bias = 0.0;
};
