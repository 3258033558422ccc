// The base of the sky layers that sit around a light: it follows one
// parallel light of the scene, keeps the sky direction of that light and a
// frame of three axes around it, and gives any direction's angles in that
// frame. By itself it shows nothing.
#pragma once

#include "plugins/sky/SkyLayer.h"

#include "base/GObject.h"
#include "math/Vector3D.h"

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

    /// Follows the light, or none for null.
    void set_light_source(UniformLightSource3D* light);
    UniformLightSource3D* get_light_source() const { return m_light_source; }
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

    TGPointer<UniformLightSource3D> m_light_source;
};
