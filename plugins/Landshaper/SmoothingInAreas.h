// SmoothingInAreas: a landscape modifier that replaces every height of its
// working matrix inside its area by a mean of the heights around it,
// weighted by a radial smoothstep that is 1 at the cell and 0 at the
// averaging radius. It is the base of the terrace, footprint and skin
// modifiers: they share its record and its test of the placing conditions.
#pragma once

#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <functional>

class ProjectableMesh;

class SmoothingInAreas : public MeshModifierBehaviour
{
public:
    /// Changed, priority 0, radius 16.
    SmoothingInAreas();
    SmoothingInAreas(const SmoothingInAreas& other) = default;
    ~SmoothingInAreas() override;

    /// The smoothing pass, then the base's apply (clears the changed flag
    /// also when nothing changed).
    void apply() override;

    double get_averaging_radius() const { return m_averaging_radius; }
    /// Marks the modifier changed when the radius differs.
    void set_averaging_radius(double radius);

    /// The weight of a distance: 1 - t^2 (3 - 2t), t = r / radius in [0, 1].
    static double smoothing_weight(double r, double radius);

    /// True when the placing conditions are switched off, else whether they
    /// hold at the mesh point over (x, y).
    bool passes_conditions(double x, double y, ProjectableMesh& mesh) const;
    /// The placing conditions the derived modifiers test.
    PlacingConditions& conditions() { return m_conditions; }

    /// Version 3: the modifier's record, then the radius.
    void write(opstream& os) override;
    /// Versions 0 to 3 (newer ones read as 3 and logged); a radius that is not a
    /// finite non-negative length is refused with the stream error.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// Sets a setting and marks the modifier changed when the value is new.
    template <class T> void set_value(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        m_dirty = 1;
    }
    /// The smoothing pass alone: the working matrix's cells inside the area
    /// (all without one) take their weighted mean; the first and last
    /// radius + 2 rows and columns stay.
    void smooth();
    /// World x of the working matrix's row `i` and world y of column `j`.
    struct MatrixFrame
    {
        double x0, x1, y0, y1;
        int rows, cols;
        double x(int i) const { return x0 + (x1 - x0) * i / (rows - 1); }
        double y(int j) const { return y0 + (y1 - y0) * j / (cols - 1); }
    };
    /// The frame of the working matrix over its grid rectangle.
    MatrixFrame matrix_frame(const ProjectableMesh& mesh) const;
    /// Calls visit(i, j, x, y) for every cell two rows and columns in from
    /// the frame's edges, row by row, showing `status` with the percentage
    /// of rows done; false when Esc stopped it (the status line cleared).
    static bool visit_inner_cells(const MatrixFrame& frame, const GString& status,
                                  const std::function<void(int, int, double, double)>& visit);
    /// The placing conditions as older records of the derived modifiers
    /// keep them inline: the switch, azimuth, azimuth range, steepest and
    /// flattest slope in radians, highest and lowest altitude (scaled by
    /// the file), the facing-test slope in radians. Values that are not
    /// finite are refused with the stream error.
    static PlacingConditions read_inline_conditions(ipstream& is, const PlacingConditions& base);

    double m_averaging_radius = 16.0;
};
