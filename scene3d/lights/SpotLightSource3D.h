// SpotLightSource3D: the spot light of earlier project formats, a projector
// (its eye the light, its field of view twice the cone) with the old spot
// light data. Records of the class load as uniform lights through its
// meta-class; the class itself remains for LightWithShadow, the spot light
// of files whose lights embedded a shadow map, which loads as itself.
//
// `SpotLightSource3D` is the spot class of earlier formats (a `Projector_Manager` and a
// `SpotLightSource`: seven tracks, the cone and hot spot setters, the shading formula with fall-off
// and shadow mix, eye and axis cached for the shading threads, a cone of 0 putting the eye on the
// centre); its meta-class builds uniform lights from old records, and
// `SpotLightSource3D::ReadRecord` is the one reader of that layout, which the uniform light's old
// reader calls. `LightWithShadow` derives from it and loads as itself ("LightWithShadow", version
// 1; version 0 embeds a shadow-map record that is read through and dropped).
//
// Lights loaded under old names and lights with shadow answer their kind through `kind()`. Versions
// above the readers' own are refused. The old spot edits its hot spot and fall-off in regimes of
// its own (one degree a pixel, clamped, one regime shared by every spot) and adds an OpenGL spot
// light (a cone of 0 counts as all rim). Its symbol (line renderer types 0 to 2, in the selector's
// colours 0, 1 and 2) is a cross of 8 pixels at the eye when the eye is in view, the hot-spot cone,
// the outer cone (the field of view) and the line from the eye to the target; `draw_cone` steps its
// 32 circle points by 0.19634375 radians, the static `draw_hoop` takes the shared 32-point sine and
// cosine table of `LightGizmos` and draws a circle of radius |b| whatever the length of its second
// vector. Both close their circles with `LightGizmos::DrawRing`. It is hit within 6 pixels (|dx| +
// |dy|) of its projected eye and shows shape 5 in its angle and dolly regimes, 3 in the move
// regime.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/Colors.h"
#include "scene3d/lights/SpotLightSource.h"
#include "scene3d/module/Forward.h"
#include "scene3d/projection/Projector_Manager.h"

struct SOpenGLLight;

class SpotLightSource3D : public Projector_Manager, public SpotLightSource
{
public:
    /// Where the parts of a "SpotLightSource3D" record go. The class and
    /// the uniform light that such records load as read the one layout.
    struct RecordParts
    {
        Projector_Manager& projector;
        LightSource& light;
        SpotLightSource::Data& data;
        RGB_Color& color;
        GAnimationTrack& color_track;
        GAnimationTrack& intensity_track;
        GAnimationTrack& cone_angle_track;
        GAnimationTrack& hotspot_track;
        RGB_Color& shadow_color;
        double& shadow_intensity;
        double& shadow_opacity;
        GAnimationTrack& shadow_color_track;
        GAnimationTrack& shadow_intensity_track;
        GAnimationTrack& shadow_opacity_track;
    };
    /// Reads a record of versions 0 to 4 into the parts; the version.
    static uint8_t ReadRecord(ipstream& is, const RecordParts& parts);

    /// The projector at `center` looking at `target` (field of view twice
    /// the cone), the light data with one perspective map, the eye moved
    /// back by the focus distance along the direction.
    SpotLightSource3D(const Vector3D& center, const Vector3D& target, RGB_Color color,
                      double intensity, double cone_angle, double cone_delta, double radius,
                      double careen, double height, double diameter);
    ~SpotLightSource3D() override;

    // Scene object.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    void object_modified() override;
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    void fresh(Projector* p) override;
    int gl_get_priority() override { return 10; }
    /// No list: the preview light is added as the list is drawn.
    bool gl_create_list(GRenderer&, RendererType) override { return true; }
    /// The symbol for the line renderer types: a cross at the eye
    /// (8 pixels), the hot-spot cone in colour 2, the cone and the line from
    /// the eye to the target in colour 1.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The outline of the cone of the given full angle from the local eye
    /// around the line to the local target.
    void draw_cone(GRenderer& renderer, double full_angle, const RGB_Color& color);
    /// The circle of radius |b| around the centre, across c.
    static void draw_hoop(GRenderer& renderer, const Vector3D& center, const Vector3D& b,
                          const Vector3D& c, const RGB_Color& color);
    /// Within 6 pixels (|dx| + |dy|) of the projected eye.
    bool in(const Projector& projector, const GPoint& mouse) override;
    /// The cone becomes half the angle.
    void set_raster_angle(float f) override;
    /// The OpenGL preview light, when the renderer is a shown preview and
    /// the light is on.
    void gl_draw_list(GRenderer& renderer) override;
    /// The preview light: at the local eye along the local direction, its
    /// cut-off 1.3 times the cone, its exponent from the rim's share of the
    /// cone (a cone of 0 counts as all rim).
    void fill_gl_light(SOpenGLLight& light);

    // Editing: the hot-spot and fall-off regimes beside the projector's move
    // and dolly; one regime for every spot.
    enum : unsigned long
    {
        RegimeHotspot = 8224,
        RegimeFalloff = 8225,
    };
    void handle_event(GEvent& event) override;
    /// The drag regimes' shapes: 5 for the angles and the dolly, 3 for the
    /// move.
    void mouse_ran_round(const GEvent& event) override;
    unsigned long get_regime() const override;
    void set_regime(unsigned long regime) override;
    bool used_status_line_command(unsigned long command) override;
    void when_3D_dragged(Projector& p, const GPoint& from, const GPoint& to) override;
    void DragStateSave(GEvent& event) override;
    void DragStateRestore() override;
    void echo_changes() override;
    void modify_tracks() override;
    /// One degree a pixel from the drag's start, within 0.01 and
    /// π/2 − 0.05.
    virtual void DragHotspot(Projector& p, GPoint point, GPoint);
    /// The same for the cone; the hot spot of the drag's start follows back
    /// when it fits in.
    virtual void DragFalloff(Projector& p, GPoint point, GPoint);

    // Angles; each tells the projector's call-backs (reason 1).
    /// The cone; a hot spot above it follows; the field of view becomes
    /// twice the cone.
    virtual void setConeAngle(double a);
    /// The rim between hot spot and cone, at most the cone.
    virtual void setConeDeltaAngle(double d);
    /// Widens the cone to the hot spot when needed.
    void setHotspot(double h);
    double getHotspot() const { return m_data.cone_angle - m_data.cone_delta; }
    double getConeAngle() const { return m_data.cone_angle; }
    void setRadius(double r) { m_data.radius = r; }
    void setDiameter(double d) { m_data.diameter = d; }

    // Plain stores.
    RGB_Color getLightColor() const { return m_color; }
    void setLightColor(const RGB_Color& c) { m_color = c; }
    RGB_Color getShadowColor() const { return m_shadow_color; }
    void setShadowColor(const RGB_Color& c) { m_shadow_color = c; }
    double getShadowIntensity() const { return m_shadow_intensity; }
    void setShadowIntensity(double v) { m_shadow_intensity = v; }
    double getShadowOpacity() const { return m_shadow_opacity; }
    void setShadowOpacity(double v) { m_shadow_opacity = v; }

    // Light.
    /// Fall-off × ((1 − t) × light + t × shadow colour), t = (1 − shadow
    /// factor) × shadow opacity; single precision.
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                          const Vector3D& normal) override;
    using LightSource::get_intensity;
    /// From the point to the eye.
    Vector3D direction_to_light(const Vector3D& point) const override;
    Vector3D get_light_axis() const override { return m_axis_world; }
    GFColor get_light_color(const Vector3D&) const override { return GFColor(m_color); }
    /// The projector's view: centre, direction, up, height, twice the cone.
    CameraParameters_Info get_camera_info() const override { return m_camera; }
    Vector3D get_eye() const override { return m_eye_world; }

    /// Recomputes what shading reads (eye, axis, view) from the projector.
    void InitRunTime();

    G_DECLARE_META()

protected:
    /// The empty light that reading fills (no map).
    SpotLightSource3D();
    /// The one map, when there is one, follows the light.
    void first_map_follows();

private:
    void init_tracks_order();

    double track_intensity() const { return m_data.intensity; }
    void track_set_intensity(double v) { m_data.intensity = v; }
    void track_set_hotspot(double v) { setHotspot(v); }
    void track_set_cone(double v) { setConeAngle(v); }
    double track_shadow_intensity() const { return m_shadow_intensity; }
    void track_set_shadow_intensity(double v) { m_shadow_intensity = v; }
    double track_shadow_opacity() const { return m_shadow_opacity; }
    void track_set_shadow_opacity(double v) { m_shadow_opacity = v; }

    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, SpotLightSource3D>;
    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, SpotLightSource3D>;
    ColorTrack m_color_track;
    DoubleTrack m_intensity_track;
    DoubleTrack m_cone_angle_track;
    DoubleTrack m_hotspot_track;
    ColorTrack m_shadow_color_track;
    DoubleTrack m_shadow_intensity_track;
    DoubleTrack m_shadow_opacity_track;

    double m_drag_hotspot = 0.0;
    double m_drag_cone = 0.0;
    RGB_Color m_color{0, 0, 0};
    RGB_Color m_shadow_color{0, 0, 0};
    double m_shadow_intensity = 1.0;
    double m_shadow_opacity = 1.0;

    // The local eye and target of the symbol being drawn.
    Vector3D m_symbol_eye, m_symbol_target;

    Vector3D m_eye_world;
    Vector3D m_axis_world{0, 0, -1};
    CameraParameters_Info m_camera;
};

/// A spot light kept for project files whose lights embedded a shadow map:
/// the embedded map of a version-0 record is read and dropped.
class LightWithShadow : public SpotLightSource3D
{
public:
    /// A spot of careen e, height 0.1 and no diameter; its responder
    /// options get bits 0 and 2.
    LightWithShadow(const Vector3D& position, const Vector3D& target, const RGB_Color& color,
                    double a, double b, double c, double d, double e);
    LightWithShadow();
    ~LightWithShadow() override;

    /// Version 1: a byte, then the spot's record.
    void write(opstream& os) override;
    /// Versions 0 and 1.
    void read(ipstream& is) override;

    static GRTTIObject* Build();

    G_DECLARE_META()
};
