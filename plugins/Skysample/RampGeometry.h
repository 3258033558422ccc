// A colour gradient over the sky by the elevation of the ray above a
// horizon that may be tilted.
#pragma once

#include "plugins/Skysample/SkyGeometry.h"

#include "image/ColorCollections.h"
#include "math/Matrix3D.h"

/// Colours at positions 0 to 1, kept in order of position.
using ColorRamp = OrderedColorCollection;

class ABG_RampLayer : public ABE_Kind<ABG_RampLayer, ABG_SkyLayer>
{
public:
    static constexpr GClassID ClassID{0x5FE239CD, 0x7DEB43A6};
    /// Bytes before the colours, and per colour.
    static constexpr unsigned PackedHead = 37;
    static constexpr unsigned PackedColor = 11;

    /// The default gradient: (100, 160, 220) at 0 to (40, 60, 130) at 1.
    ABG_RampLayer();
    explicit ABG_RampLayer(GClassID id);
    ABG_RampLayer(TGSNumber<double, 1> depth, int mix_mode, float mixture_param, float horizont_cos,
                  float bank_angle, float bank_azimuth, float alpha, bool linear,
                  const ColorRamp& ramp);
    ABG_RampLayer(const ABG_RampLayer& other);
    ABG_RampLayer& operator=(const ABG_RampLayer& other);
    ~ABG_RampLayer() override;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    /// Opaque from an opacity of 0.9999 on.
    bool isTransparent() const override;

    const ColorRamp& ramp() const { return m_ramp; }

protected:
    /// How far a direction rises from the start of the gradient, 0 to 1.
    double spatial_parameter(const Vector3D& v) const;
    void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample) override;

private:
    void default_ramp();
    /// The turn of the horizon from the bank angle and azimuth.
    void derive();
    /// The gradient's colour at b.
    GFColor color_at(double b) const;

    float m_mixture_param = 0.0f;
    float m_horizont_cos = 0.0f;
    float m_bank_angle = 0.0f;
    float m_bank_azimuth = 0.0f;
    float m_alpha = 1.0f;
    bool m_linear = true;
    ColorRamp m_ramp;
    Matrix3D m_bank_turn;
};
