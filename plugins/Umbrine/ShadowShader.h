// Fake shadows: a post-process shader that darkens the colour the shaders
// before it computed by a turbulence pattern of the world position, like
// the shadows of passing clouds or of an unseen canopy. It also keeps a
// light angle, a link to the mesh it is attached to and an optional
// polygon, which it edits and stores but which do not enter the shading.
//
// Fake shadows: `ShadowShader` (post-process; darkens by 1 - pattern x shadowness, the pattern a
// smoothstep of the scene library's turbulence; six member-bound tracks, a weakly linked mesh, an
// owned polygon read from older records, its points times 5000 through a defined conversion; record
// version 6, versions 0-5 read), `ShadowOpacityShader` (on `ConstantOpacityShader`: its opacity
// only in shadow-map drawings, the pass kept per renderer in its local storage; in A-buffer maps a
// `PixelUmbrasample` per sample; its record filled by a rendering hook) and `ShadowContents`
// (streams only; a shader held in its record is read and destroyed); string 64500.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "base/Geometry.h"
#include "scene3d/shaders/Shader.h"

#include <cstdint>
#include <vector>

class Polyangle;
class ProjectableMesh;

class ShadowShader : public Shader
{
public:
    /// The polygon's points are stored times this, as whole numbers.
    static constexpr double PointScale = 5000.0;

    ShadowShader();
    ShadowShader(const ShadowShader&) = delete;
    ShadowShader& operator=(const ShadowShader&) = delete;
    /// Deletes the polygon read from a stream.
    ~ShadowShader() override;

    /// Darkens the sample's colour; always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Rebuilds the points from the polygon.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// Links the mesh it is attached to, when it is one; else no mesh.
    void attaching_to_object(G3D_Object* object, bool attach) override;
    /// Version 6: the base part, points, pattern, mesh, angle, polygon,
    /// tracks. Versions 0 to 5 are read as they were written.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The pattern at a world position: 1 full shadow, 0 none.
    double shadow_value(float x, float y) const;

    float get_height() const { return m_height; }
    float get_frequence() const { return m_frequence; }
    float get_size() const { return m_size; }
    float get_shadowness() const { return m_shadowness; }
    float get_contrast() const { return m_contrast; }
    unsigned short get_details() const { return m_details; }
    float get_light_angle() const { return m_light_angle; }
    void set_height(float v) { m_height = v; }
    void set_frequence(float v) { m_frequence = v; }
    void set_size(float v) { m_size = v; }
    void set_shadowness(float v) { m_shadowness = v; }
    void set_contrast(float v) { m_contrast = v; }
    void set_details(unsigned short v) { m_details = v; }
    void set_light_angle(float radians) { m_light_angle = radians; }
    ProjectableMesh* get_mesh() const { return m_mesh.get(); }
    /// Takes the polygon over (deleting the one it had).
    void set_polygon(Polyangle* polygon);
    Polyangle* get_polygon() const { return m_polygon; }
    const std::vector<GPoint>& get_points() const { return m_points; }

    GDoubleAnimationTrack& light_angle_track() { return m_light_angle_track; }
    GDoubleAnimationTrack& height_track() { return m_height_track; }
    GDoubleAnimationTrack& frequence_track() { return m_frequence_track; }
    GDoubleAnimationTrack& size_track() { return m_size_track; }
    GDoubleAnimationTrack& shadowness_track() { return m_shadowness_track; }
    GDoubleAnimationTrack& contrast_track() { return m_contrast_track; }

    G_DECLARE_META()

private:
    /// The weight by which the height softens the shadow, in [0, 1].
    double height_weight() const;

    float m_height = 0.0f;
    float m_frequence = 0.15f;
    float m_size = 0.7f;
    float m_shadowness = 0.7f;
    float m_contrast = 0.3f;
    unsigned short m_details = 3;
    TGPointer<ProjectableMesh> m_mesh;
    Polyangle* m_polygon = nullptr;
    std::vector<GPoint> m_points;
    float m_light_angle;
    OwnerBoundTrack<GDoubleAnimationTrack, ShadowShader> m_light_angle_track, m_height_track,
        m_frequence_track, m_size_track, m_shadowness_track, m_contrast_track;
};
