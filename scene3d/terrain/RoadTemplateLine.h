// The skeleton line a road is laid along: a projectable broken line with
// the surfaces it lies on and the lands its roads align with. Roads built
// on a template line hear of every change through the class call-backs.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/SurfaceDetector.h"

#include <cstdint>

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
    bool get_bypass_water() const { return m_bypassWater; }
    void set_bypass_water(bool on) { m_bypassWater = on; }

    /// Every vertex put on the surfaces, unless the line shapes the land.
    void snap_to_surfaces();

    void object_modified() override;
    void draw(GRenderer& renderer, RendererType type) override;
    void unfractal() override;

    static bool RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);
    static int UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);
    static void EvokeCallback(GCallBackReason reason, RoadTemplateLine* line);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static GCallBackList& Callbacks();
    static void TakeLambda(const RoadTemplateLine& line, GDoubleAnimatableParameter& key);
    static void ApplyLambda(RoadTemplateLine& line, const GDoubleAnimatableParameter& key);

    ProjectorOnMultipleMeshes m_projector{true};
    int32_t m_refineCount = 5;
    int32_t m_fractalPeriod = 2;
    double m_lambda = 0.5;
    SurfaceDetector::MeshList m_lands;
    bool m_bypassWater = true;
    bool m_secondOption = true;
    OwnerBoundTrack<GDoubleAnimationTrack, RoadTemplateLine> m_lambdaTrack{
        *this, "RoadTemplateLine_m_lambda_track", &TakeLambda, &ApplyLambda};
};
