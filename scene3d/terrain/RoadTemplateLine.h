// The skeleton line a road is laid along: a projectable broken line with
// the surfaces it lies on and the lands its roads align with. Roads built
// on a template line hear of every change through the class call-backs.
//
// A `RoadTemplateLine` is a projectable skeleton line with the surfaces it is put on
// (`ProjectorOnMultipleMeshes`), the lands its roads align with (kept in their order through a save
// and a load), its trade-off weight lambda in [0.01, 1] with its track, and a class-wide call-back
// list whose reason 0 tells roads of every change; it is put on the surfaces only while it does not
// shape the land, and its drawing never moves vertices; record version 3 (an end that is no vista
// point reads as none).
//
// Between two vista points (`RoadTemplateLine(from, to)`) it starts with their locations and the
// best point between them, then `refine`s (refine-count passes, subdividing on every
// fractal-period-th; an Escape before a pass leaves the last finished one and tells nothing) and
// `snap_to_ends` (the ends on the vista points' ground, the next vertices on their best sector
// rays); `optimize` judges every refinement step by the whole line's criterion and takes back a
// step that makes it worse, ends after `kMaxOptimizeSteps` or on Escape, and owns the water
// detector it gives its projector.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <memory>

class RoadTemplateLine : public ProjectableBrokenLine3D
{
public:
    static constexpr uint8_t kVersion = 3;
    /// The call-back reason of a changed template line (info: the line).
    static constexpr GCallBackReason kChanged = 0;
    static constexpr double kMinLambda = 0.01, kMaxLambda = 1.0;

    RoadTemplateLine();
    RoadTemplateLine(bool closed, RGB_Color normal, RGB_Color selected);
    /// A template line through the vertices of `line`, in their order.
    explicit RoadTemplateLine(ProjectableBrokenLine3D* line);
    /// A line between two vista points: their locations and the best point
    /// between them on the surfaces, refined, its ends snapped. Lands are
    /// left empty.
    RoadTemplateLine(G3D_Object* from, G3D_Object* to);
    ~RoadTemplateLine() override;

    void set_default();
    void make_land_modificator();
    void collect_meshes() { m_projector.collect_meshes(); }
    void update_skin() { m_projector.smart_rebuild_skin(); }
    ProjectorOnMultipleMeshes& get_projector() { return m_projector; }

    const SurfaceDetector::MeshList& get_lands_to_align_with() const { return m_lands; }
    /// Empties the list and appends the entries from the last to the first.
    void set_lands_to_align_with(const SurfaceDetector::MeshList& list);

    double get_lambda();
    void set_lambda(double x);
    void validate_lambda();
    GDoubleAnimationTrack& lambda_track() { return m_lambdaTrack; }
    bool get_bypass_water() const { return m_bypassWater; }
    void set_bypass_water(bool on) { m_bypassWater = on; }
    /// The line's second option: the path page's "optimize for each
    /// frame"; nothing of the line reads it.
    bool get_second_option() const { return m_secondOption; }
    void set_second_option(bool on) { m_secondOption = on; }

    /// Every vertex put on the surfaces, unless the line shapes the land.
    void snap_to_surfaces();

    /// The vista points at the ends (null for none).
    G3D_Object* get_start_vista_point() const { return m_startVista.get(); }
    G3D_Object* get_end_vista_point() const { return m_endVista.get(); }
    int32_t get_refine_count() const { return m_refineCount; }
    void set_refine_count(int32_t n) { m_refineCount = n; }
    int32_t get_fractal_period() const { return m_fractalPeriod; }
    void set_fractal_period(int32_t n) { m_fractalPeriod = n; }

    /// Refine-count passes, subdividing on every fractal-period-th; an
    /// Escape stops it before a pass, leaving the last finished one.
    void refine();
    /// Every inner vertex moved to the best point between its neighbours,
    /// forward then backward; the criterion of the backward pass.
    double refinement_step();
    /// The pedestrian criterion of the line, with a penalty for vertices
    /// under water while the line avoids water.
    double calculate_criterion();
    /// Refinement steps while they improve the criterion; ends after a
    /// bounded number of steps or on Escape, keeping the last finished one.
    void optimize();
    /// The end vertices on their vista points, the next ones on their best
    /// sector rays.
    void snap_to_ends();
    /// Subdivides every segment at its midpoint, shifted at random.
    void fractal(bool answered = false) override;
    /// It asks nothing first.
    bool fractal_asks() const override { return false; }
    void handle_event(GEvent& event) override;

    /// The bound on the refinement steps of one optimisation.
    static constexpr int kMaxOptimizeSteps = 200;
    /// The criterion added for a vertex under water.
    static constexpr double kUnderWaterPenalty = 1000;
    /// The commands of the line: subdivide, snap the ends.
    static constexpr unsigned long kFractalCommand = 8174, kSnapToEndsCommand = 19700;

    void object_modified() override;
    void draw(GRenderer& renderer, RendererType type) override;
    void unfractal() override;

    /// The call-backs of every template line; a call's info is the line.
    G_DECLARE_CLASS_CALLBACKS()

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// Vertex i in world coordinates.
    Vector3D world_vertex(unsigned short i, const Matrix3D& global);
    void set_world_vertex(unsigned short i, const Vector3D& p, const Matrix3D& local);
    static void TakeLambda(const RoadTemplateLine& line, GDoubleAnimatableParameter& key);
    static void ApplyLambda(RoadTemplateLine& line, const GDoubleAnimatableParameter& key);

    ProjectorOnMultipleMeshes m_projector{true};
    int32_t m_refineCount = 5;
    int32_t m_fractalPeriod = 2;
    double m_lambda = 0.5;
    SurfaceDetector::MeshList m_lands;
    bool m_bypassWater = true;
    bool m_secondOption = true;
    TGPointer<G3D_Object> m_startVista, m_endVista;
    // Made by optimize when the line avoids water; the projector is given
    // it, and the line keeps it as long as the projector may ask it.
    std::unique_ptr<WaterDetector> m_water;
    OwnerBoundTrack<GDoubleAnimationTrack, RoadTemplateLine> m_lambdaTrack{
        *this, "RoadTemplateLine_m_lambda_track", &TakeLambda, &ApplyLambda};
};
