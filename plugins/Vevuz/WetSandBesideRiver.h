// WetSandBesideRiver: the wet band that a river's surf leaves on the beach.
// The surf's backward-flow pass keeps, row by row, the highest point its
// water reached on each shore as two water lines (one slot per row of the
// river; a dry row leaves its slot empty), and the wet sand drapes a mesh
// 0.1 above the landscape between those lines and the water. Every frame
// the lines retreat downhill by the backward flow's speed, give or take
// its variation. It lies under the landscape, in the landscape's own
// coordinates, and is drawn only by software renderers.
//
// Its record is version 1: the byte, the RenderableObject part (no
// geometry: the next pass rebuilds it), the landscape, speed, variation,
// frequency, the switch and the three tracks.
//
// Its backward flow (`WetSandBesideRiver`, an `Emulated3DSMesh` that the surf builds and holds
// until its first pass puts it silently under the landscape, in the landscape's coordinates, shown
// and hidden with the river when a software rendering starts) keeps per row of the river one slot
// of each of two water lines: the highest run-up since a fresh start (a reset, empty lines, the
// movie's first frame). A dry row's slot stays empty and the sand mesh leaves out the strips that
// touch it, so no strip twists.
//
// The lines retreat downhill each frame by speed +- variation, drawn from the thread's generator
// seeded from the surf's seed and the frame, so a frame gives the same sand however often it is
// rendered; the sand drapes 0.1 above the ground between the lines and the water, drawn in software
// types only within 0.8 of the overturn band. After a jump of more than one frame the surf catches
// up frame by frame in intermediate mode (only the columns of the two shore bands found from seven
// sample rows, the flat mesh rebuilt after each); a jump back replays from the movie's first frame;
// Esc keeps the last computed frame. `smooth_surf_area` evens the ground under the channel by a 3 x
// 3 mean as one undoable `SmoothSurfAreaCommand` that keeps the heights before and after. Writing
// the sand empties its lines.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <vector>

class ProjectableMesh;

class WetSandBesideRiver : public Emulated3DSMesh
{
public:
    static constexpr uint8_t kRecordVersion = 1;
    /// The sand lies this far above the landscape.
    static constexpr double kLift = 0.1;

    /// One row's point of a water line: landscape x, y and the row
    /// fraction v; empty for a dry row.
    struct LinePoint
    {
        Vector3D p;
        bool set = false;
    };
    using WaterLine = std::vector<LinePoint>;

    WetSandBesideRiver();
    ~WetSandBesideRiver() override;

    /// The mesh, its mapping and normals anew from the two water lines:
    /// c2 columns (c2 / 2 at each shore), rows from the lines, spaced as
    /// the river's nx columns; strips touching an empty slot are left out.
    void build_mesh(int columns, int rows, int nx, int sign);
    /// Mean of five for the inner points of each line.
    void smooth_boundary();
    /// Every point retreats downhill by speed +- variation.
    void move_boundary();
    /// Software types only, the backward flow on and the sand visible;
    /// the faces within 0.8 of the visible band from either shore.
    void draw(GRenderer& renderer, RendererType type) override;

    WaterLine& inner_line() { return m_inner; }
    WaterLine& outer_line() { return m_outer; }
    ProjectableMesh* get_landscape() const;
    void set_landscape(ProjectableMesh* land);
    double get_speed() const { return m_speed; }
    void set_speed(double v) { m_speed = v; }
    double get_speed_var() const { return m_speedVar; }
    void set_speed_var(double v) { m_speedVar = v; }
    double get_frequency() const { return m_frequency; }
    void set_frequency(double v) { m_frequency = v; }
    int get_enabled() const { return m_enabled; }
    GAnimationTrack& speed_track() { return m_speedTrack; }
    GAnimationTrack& speed_var_track() { return m_speedVarTrack; }
    void set_enabled(int on) { m_enabled = on; }
    double get_visible_band() const { return m_visibleBand; }
    void set_visible_band(double band) { m_visibleBand = band; }
    const std::vector<Vector3D>& normals() const { return m_normals; }

    /// Empties both water lines: the next pass starts afresh.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, WetSandBesideRiver>;
    using PlainTrack = OwnerBoundTrack<GDoubleAnimationTrack, WetSandBesideRiver>;
    void set_own_label();
    void allocate_normals(int sign);

    WaterLine m_inner, m_outer;
    TGPointer<ProjectableMesh> m_landscape;
    double m_speed = 2.0;
    double m_speedVar = 0.0;
    double m_frequency = 0.0;
    int32_t m_enabled = 1;
    double m_visibleBand = 0.0;
    int m_columns = 0;
    std::vector<Vector3D> m_normals;
    LengthTrack m_speedTrack;
    LengthTrack m_speedVarTrack;
    PlainTrack m_frequencyTrack;
};
