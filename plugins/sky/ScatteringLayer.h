// The base of the sky layers that sit around a light: it follows one
// parallel light of the scene, keeps the sky direction of that light and a
// frame of three axes around it, and gives any direction's angles in that
// frame. By itself it shows nothing. Made by a command, it takes the scene's
// only parallel light, or makes one when there is none; after a project has
// loaded it finds its light again by direction.
#pragma once

#include "plugins/sky/SkyLayer.h"

#include "base/GObject.h"
#include "math/Vector3D.h"

#include <mutex>

class GCallBackReason;
class RGB_Color;
class UniformLightSource3D;

class ScatteringLayer : public SkyLayer
{
public:
    ScatteringLayer();
    ~ScatteringLayer() override;

    /// Version 1, the layer's part, the light's direction (refreshed from
    /// a linked light first).
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// A linked light that left the scene is let go first.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// Takes the scene's only parallel light; with none, makes one (its
    /// creation joins `collector`); with more, or one another layer follows,
    /// asks the user to pick one. The layer then adds its colour.
    void on_created(AbstractCommand& collector) override;
    /// From the sky's centre straight at the light (its place, or the kept
    /// direction without one), up as near the zenith as the view allows.
    void get_preview_camera(CameraParameters_Info& camera) override;

    /// Follows the light, or none for null; the object selector's items of
    /// the two are linked.
    void set_light_source(UniformLightSource3D* light);
    UniformLightSource3D* get_light_source() const;
    /// 0 without a parallel light in the scene, 1 with exactly one that no
    /// other scattering layer follows (put into `found`), 2 otherwise.
    int count_light_sources(UniformLightSource3D*& found) const;
    /// Follows the first parallel light whose direction towards it is the
    /// kept one within 1e-5; none when no light matches.
    void relink_light_source();
    /// Where a light made for the layer stands.
    static Vector3D default_light_position() { return Vector3D(0, 100, 10); }
    /// The angles of a world direction from axis 1, its horizontal angle
    /// from axis 1 about axis 3, and its angle from axis 3, in half-turns.
    Vector3D light_angles(const Vector3D& direction) const;
    /// Makes the frame of the direction towards the light.
    void set_frame_from_light_dir();

    Vector3D m_frame_x{1, 0, 0};
    Vector3D m_frame_y{0, 1, 0};
    Vector3D m_frame_z{0, 0, 1};
    /// The unit direction from the scene towards the light.
    Vector3D m_light_dir{0, 0, 0};

    G_DECLARE_META()

protected:
    /// The linked light's direction towards it, when there is one.
    void refresh_light_dir();
    /// Called after the layer took another light (or none).
    virtual void light_source_changed() {}
    /// The view ports' outline of the light's disk `width` by `height`
    /// (half-turns) in `color`: sixteen points round where the disk shows
    /// towards `towards` (just beyond the view plane in perspective, far
    /// out in parallel views), with a ray out of each when `rays` is set.
    static void draw_outline(GRenderer& renderer, const Vector3D& towards, const RGB_Color& color,
                             double width, double height, bool rays);

private:
    static void ProjectLoaded(GCallBackReason reason, void* info, void* data);

    mutable std::mutex m_link_guard;
    TGPointer<UniformLightSource3D> m_light_source;
};
