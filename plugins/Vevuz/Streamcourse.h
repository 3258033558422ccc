// Rivers of the older project format. Such a river was described by a list
// of river-bed cross sections and a template line of its channel, kept by a
// Streamcourse behaviour of its landscape. Reading one makes, at the next
// idle time, two shore lines for the river and a carving template lowered
// to the bed; then the behaviour goes, and it is never written again.
#pragma once

#include "base/GObject.h"
#include "base/Geometry.h"
#include "gui/GIdler.h"
#include "math/Vector2D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <vector>

class RiverSurface;

/// One cross section of the old river bed; only the shore points are used.
struct RiverBedPoint
{
    RiverBedPoint() = default;
    RiverBedPoint(const GPoint& grid, const Vector2D& direction);

    GPoint grid;
    Vector2D centre;
    Vector2D left;
    Vector2D right;
    Vector2D direction;
    double value = 0;
};

/// The old channel template, read by its class name.
class RiverTemplateLine : public ProjectableBrokenLine3D
{
public:
    ~RiverTemplateLine() override;

    G_DECLARE_META()

private:
    friend GRTTIObject* ::GDefaultBuilder<RiverTemplateLine>();
    RiverTemplateLine();
};

class Streamcourse : public MeshModifierBehaviour, private GIdler
{
public:
    Streamcourse();
    ~Streamcourse() override;

    /// With both the river and the template alive, the river takes the old
    /// mesh step and the conversion waits for the next idle time.
    void read(ipstream& is) override;
    /// The river belongs to the landscape the behaviour is attached to.
    void attaching_to_object(GResponder* target, unsigned char attaching) override;
    /// The shores from the bed points, inserted and assigned, and the
    /// template lowered to the bed with a modificator that carves it.
    void CreateSkeletons();

    bool conversion_pending() const { return convert_pending != 0; }
    const std::vector<RiverBedPoint>& get_bed_points() const { return bed_points; }

    G_DECLARE_META()

private:
    /// The conversion, then the behaviour is condemned.
    void idle() override;

    std::vector<RiverBedPoint> bed_points;
    TGPointer<RiverSurface> river;
    TGPointer<RiverTemplateLine> template_line;
    double shore_height = 0;
    double bed_height = 0;
    double mesh_step = 0;
    double kept[2] = {0, 0};
    int convert_pending = 0;
};
