// UniformLightSource3D: the scene light of the current project format. One
// class serves four kinds (point, parallel, spot, volumetric); what differs
// between them lives in a realization that the light replaces whenever its
// type changes. The old classes "LightSource3D" and "SpotLightSource3D" load
// as uniform lights through their meta-classes. The light's own class-wide
// call-backs (enum Reason) tell of type changes.
//
// `UniformLightSource3D` is the scene light (a `Projector_Manager` and a `LightSource`) of four
// kinds, point, parallel, spot and volumetric, each a realization (`LightRealization`, private to
// the source file) that the light replaces when its type changes: it lights a point (shadow mix,
// cone with smoothstep rim, cylinder with smoothstep rim), gives the direction to the light, the
// camera of the maps, the default maps (six omni faces, one orthographic or one perspective map;
// the new maps keep the shadows on or off) and follows a view port.
//
// The run-time values (world position, target, axis, cone cosines) are refreshed by every setter
// (the hot spot's included), `object_modified` (the light or its target moved) and `go_to_frame`.
// Ten tracks, one class call-back (reason 0, type changed); record version 2. The meta-classes
// "LightSource3D" and "SpotLightSource3D" build lights marked for the old readers: an old spot of
// version 0 holds five floats (its range unscaled), later ones doubles (the range scaled by the
// unit system), as the old class read them; a light read without maps gets its kind's default maps
// (the old spot class and lights with shadow: below).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/Colors.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/projection/Projector_Manager.h"

#include <cmath>

class LightRealization;

class UniformLightSource3D : public Projector_Manager, public LightSource
{
public:
    enum LightType : uint32_t
    {
        Point = 0,
        Parallel = 1,
        Spot = 2,
        Volumetric = 3,
    };

    UniformLightSource3D(LightType type, bool old_format);
    UniformLightSource3D(LightType type, const Vector3D& position, const Vector3D& target,
                         const RGB_Color& color, double intensity);
    ~UniformLightSource3D() override;

    // Scene object.
    void read(ipstream& is) override;
    void write(opstream& os) override;
    void object_modified() override;
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    void assign_loc_matr(const Matrix3D& m) override;
    void fresh(Projector* p) override;
    int gl_get_priority() override { return 10; }
    /// The symbol of the light's type, for the line renderer types.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Adds the light to an OpenGL preview.
    void gl_draw_list(GRenderer& renderer) override;
    /// The box of the light's type, in its local frame.
    GBox bounding_box() override;

    // Light.
    Kind kind() const override;
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                          const Vector3D& normal) override;
    using LightSource::get_intensity;
    void get_intensities(GRenderer& renderer, const Vector3D* points, const Vector3D* normals,
                         long count, GFColor* out) override;
    Vector3D direction_to_light(const Vector3D& point) const override;
    void directions_to_light(const Vector3D* points, long count, Vector3D* out) const override;
    /// A parallel light of this class with no shadow in use.
    bool same_everywhere(GRenderer& renderer, Vector3D& direction, GFColor& color) override;
    CameraParameters_Info get_camera_info() const override;
    /// The new map follows the light at once, as every map of a read light
    /// does.
    void addShadowMap(bool perspective) override;
    Vector3D get_eye() const override { return LightSource::get_eye(); }
    double get_radius() const override { return m_radius; }

    // Setters that keep the invariants and notify.
    void setHotspot(double a);
    void setFalloff(double a);
    /// Radii are held at 0 or above; the hot radius also at the radius or
    /// below.
    void setRadius(double r);
    void setHotRadius(double r);
    void setLightType(LightType t);

    // Plain accessors.
    LightType getLightType() const { return m_light_type; }
    RGB_Color getLightColor() const { return m_color; }
    void setLightColor(const RGB_Color& c) { m_color = c; }
    double getIntensity() const { return m_intensity; }
    void setIntensity(double v) { m_intensity = v; }
    double getSize() const { return m_size; }
    void setSize(double v) { m_size = v; }
    RGB_Color getShadowColor() const { return m_shadow_color; }
    void setShadowColor(const RGB_Color& c) { m_shadow_color = c; }
    double getShadowIntensity() const { return m_shadow_intensity; }
    void setShadowIntensity(double v) { m_shadow_intensity = v; }
    double getShadowOpacity() const { return m_shadow_opacity; }
    void setShadowOpacity(double v) { m_shadow_opacity = v; }
    double getHotspot() const { return m_hotspot; }
    double getFalloff() const { return m_falloff; }
    double getRadius() const { return m_radius; }
    double getHotRadius() const { return m_hot_radius; }
    bool getIgnoreRadius() const { return m_ignore_radius; }
    void setIgnoreRadius(bool b) { m_ignore_radius = b; }
    bool isOldFormat() const { return m_old_format; }

    const Vector3D& getLightPosWorld() const { return m_light_pos_world; }
    const Vector3D& getLightTargetWorld() const { return m_light_target_world; }
    const Vector3D& getLightNormalWorld() const { return m_light_normal_world; }
    double getCosFallOff() const { return m_cos_fall_off; }
    double getCosHotSpot() const { return m_cos_hot_spot; }

    GDoubleAnimationTrack& falloff_track() { return m_falloff_track; }
    GDoubleAnimationTrack& hotspot_track() { return m_hotspot_track; }
    GAnimationTrack& radius_track() { return m_radius_track; }
    GAnimationTrack& hot_radius_track() { return m_hot_radius_track; }
    GFColorAnimationTrack& color_track() { return m_color_track; }
    GDoubleAnimationTrack& intensity_track() { return m_intensity_track; }
    GFColorAnimationTrack& shadow_color_track() { return m_shadow_color_track; }
    GDoubleAnimationTrack& shadow_intensity_track() { return m_shadow_intensity_track; }
    GDoubleAnimationTrack& shadow_opacity_track() { return m_shadow_opacity_track; }

    /// Recomputes the run-time values from the light's and its target's
    /// positions.
    void InitRunTime();

    /// Reasons of the lights' own class-wide call-backs; the sender is the
    /// light. (Its parameters are raised on Projector_Manager's list.)
    enum Reason
    {
        type_changed = 0, ///< setLightType changed the type
    };

    G_DECLARE_CLASS_CALLBACKS()

    /// Builders of the meta-classes: the current name, and the old names
    /// (lights marked for the old reader).
    static GRTTIObject* Build();
    static GRTTIObject* BuildOldPoint();
    static GRTTIObject* BuildOldSpot();

    G_DECLARE_META()

protected:
    UniformLightSource3D();
    /// Makes the realization of the current type; with make_shadows the
    /// light's maps are replaced by the default maps of its kind.
    void initRealization(bool make_shadows);
    /// The records of the old spot and point-or-parallel classes.
    void read_old_spot(ipstream& is);
    void read_old_point(ipstream& is);

private:
    friend class PointLightRealization;
    friend class ParallelLightRealization;
    friend class SpotLightRealization;
    friend class VolumetricLightRealization;

    void init_defaults();
    /// The record of read, without the maps following.
    void read_record(ipstream& is);
    /// Every shadow map follows the light.
    void maps_follow();
    /// Shadow map 0 follows the light, when there is one.
    void first_map_follows();
    GFColor shadow_mix(GRenderer& renderer, const Vector3D& point, const Vector3D& normal);
    ShadowMix shadow_colors() const;
    /// shadow_mix of each point and normal, the shadows asked for all at once.
    void shadow_mixes(GRenderer& renderer, const Vector3D* points, const Vector3D* normals,
                      long count, GFColor* out);

    double track_intensity() const { return m_intensity; }
    void track_set_intensity(double v) { m_intensity = v; }
    double track_size() const { return m_size; }
    void track_set_size(double v) { m_size = v; }
    double track_shadow_intensity() const { return m_shadow_intensity; }
    void track_set_shadow_intensity(double v) { m_shadow_intensity = v; }
    double track_shadow_opacity() const { return m_shadow_opacity; }
    void track_set_shadow_opacity(double v) { m_shadow_opacity = v; }

    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, UniformLightSource3D>;
    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, UniformLightSource3D>;
    /// A length, in the units of measure.
    using LengthTrack = OwnerBoundTrack<GSUSDoubleAnimationTrack, UniformLightSource3D>;
    ColorTrack m_color_track;
    DoubleTrack m_intensity_track;
    DoubleTrack m_size_track;
    ColorTrack m_shadow_color_track;
    DoubleTrack m_shadow_intensity_track;
    DoubleTrack m_shadow_opacity_track;
    DoubleTrack m_falloff_track;
    DoubleTrack m_hotspot_track;
    LengthTrack m_radius_track;
    LengthTrack m_hot_radius_track;

    LightRealization* m_realization = nullptr;
    LightType m_light_type = Point;
    RGB_Color m_color{255, 255, 255};
    double m_intensity = 1.0;
    double m_size = 0.0;
    RGB_Color m_shadow_color{0, 0, 0};
    double m_shadow_intensity = 1.0;
    double m_shadow_opacity = 1.0;
    double m_hotspot = M_PI / 4 - 0.1;
    double m_falloff = M_PI / 4;
    double m_radius = 100.0;
    double m_hot_radius = 80.0;
    bool m_ignore_radius = false;
    bool m_old_format = false;
    // While a record is read the maps stay as read: they follow the light
    // once the whole light is there.
    bool m_reading = false;

    Vector3D m_light_pos_world;
    Vector3D m_light_target_world;
    Vector3D m_light_normal_world;
    double m_cos_fall_off = 1.0;
    double m_cos_hot_spot = 1.0;
};
