// SpotLightSource: the light data of the old spot light, a cone with a
// smooth rim from the hot spot to the cone's edge and a range. Its record
// is read here for every class that stores it.
#pragma once

#include "scene3d/lights/LightSource.h"

class SpotLightSource : public LightSource
{
public:
    /// The numbers of the record.
    struct Data
    {
        double intensity = 1.0;
        /// Half-angle of the cone (its edge), radians.
        double cone_angle = 0.0;
        /// Cone angle minus hot-spot angle.
        double cone_delta = 0.0;
        /// Points farther than this get no light.
        double radius = 0.0;
        double diameter = 0.0;
    };

    /// A parallel shadow map.
    SpotLightSource();
    /// A perspective shadow map.
    SpotLightSource(double intensity, double cone_angle, double cone_delta, double radius,
                    double diameter);

    double get_size() const override { return m_data.diameter; }
    Kind kind() const override { return Kind::Spot; }
    /// The unit axis of the cone.
    virtual Vector3D get_light_axis() const = 0;
    /// The colour of the light towards a point.
    virtual GFColor get_light_color(const Vector3D& point) const = 0;

    /// 0 outside the range or the cone, 1 inside the hot spot, smoothstep
    /// between.
    double getFallOff(const Vector3D& point) const;
    GFColor get_intensity(GRenderer& renderer, const Vector3D& point,
                          const Vector3D& normal) override;
    using LightSource::get_intensity;

    const Data& data() const { return m_data; }
    Data& data() { return m_data; }

    /// Version 4: byte, the light part, intensity, cone, delta, range,
    /// diameter.
    void write(opstream& os);
    /// Versions 1 to 4.
    void read(ipstream& is) { ReadData(is, *this, m_data); }

    /// Reads the record of versions 1 to 4 into a light part and numbers:
    /// doubles, the lengths scaled by the unit system.
    static void ReadData(ipstream& is, LightSource& light, Data& data);
    /// The numbers of an old spot record of version 0, after its light part
    /// and colour: five floats, the fifth unused, nothing scaled.
    static void ReadVersion0Numbers(ipstream& is, Data& data);

protected:
    Data m_data;
};
