// Fog of the renderer. A distance fog (FogHolder fogs a colour, FogShadik
// is the same fog as an atmosphere filter of the A-buffer) and a two-colour
// layered fog between a bottom and a top height whose density and colour
// change with height (TwoColorFogHolder fogs a colour and is the persistent
// form, TwoColorFogShadik is the atmosphere filter). The owners (fog
// shaders, scene fog filters) keep the holder, copy it into the filter and
// put the filter into the atmosphere.
//
// The layered fog integrates its density along straight pieces of the ray,
// split where the ray crosses the layer, which sinks with horizontal
// distance; the integral is evaluated in a scaled form (erfcx, Dawson's
// integral of math/SpecialFunctions.h), so that any density or thickness
// gives finite colours. The shadiks are A-buffer filters (ABF) with
// registered prototypes.
#pragma once

#include "render/ABE.h"

#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "image/Colors.h"
#include "math/Vector3D.h"

class FilterLocalParameters;
class ipstream;
class opstream;

namespace mrv_fog
{
/// 3x^2 - 2x^3: the fog's weight at x of its distance.
inline double smoothstep(double x)
{
    return x * x * (3.0 - 2.0 * x);
}
/// c and the fog colour f mixed at weight s.
inline GFColor mixColor(const GFColor& c, const GFColor& f, double s)
{
    return c * float(1.0 - s) + f * float(s);
}
} // namespace mrv_fog

class FogHolder
{
public:
    FogHolder() = default;
    FogHolder(double distance, double maxdistance, const GFColor& color);
    virtual ~FogHolder();
    virtual void set_distance(double d) { distance = d; }
    virtual void set_maxdistance(double d) { maxdistance = d; }
    virtual void set_color(const GFColor& c) { color = c; }
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;
    static const ::type_info gTypeInfo_;

    TGSNumber<double, 1> get_distance() const { return distance; }
    TGSNumber<double, 1> get_maxdistance() const { return maxdistance; }
    const GFColor& get_color() const { return color; }

    /// Fogs a colour seen at `distance`; false when nothing changed. In
    /// line: the fog filter asks it of every pixel.
    bool modify_color(double d, GFColor& c) const
    {
        if (d > maxdistance)
            return false;
        const double k = d / distance;
        if (!(k > 0.0))
            return false;
        if (k > 1.0)
            c = color;
        else
            c = mrv_fog::mixColor(c, color, mrv_fog::smoothstep(k));
        return true;
    }

protected:
    /// Version 1: distance, colour, maximum distance.
    void write(opstream& os) const;
    /// Versions 0 and 1; lengths scaled by the unit system's input scale.
    void read(ipstream& is);

    double distance = 0.0;
    double maxdistance = 100000.0;
    GFColor color;
};

/// The distance fog as an atmosphere filter (disabled when made).
class FogShadik : public ABE_Kind<FogShadik, ABF>
{
public:
    using ABE_Kind::ABE_Kind;
    FogShadik() = default;
    FogShadik(double distance, double maxdistance, const GFColor& color);
    explicit FogShadik(const FogHolder& holder);

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    /// 28 bytes: the two distances (doubles), the colour (floats).
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    void modify(FilterLocalParameters& params) const override;

    double distance = 0.0;
    double maxdistance = 0.0;
    GFColor color;
};

/// A fog layer between two heights (world z).
class TwoLevelFog
{
public:
    explicit TwoLevelFog(double topHeight = 0.0, double bottomHeight = 10.0,
                         double maxdistance = 100000.0, bool volumetric = true);

    /// Fogs `color` along the ray from `eye` to `sample` where it lies in
    /// the layer, which sinks with horizontal distance (by its thickness at
    /// `maxdistance`); `opacity` becomes the fog's share.
    virtual void Volumetric2ColorFogBehavior(const Vector3D& sample, GFColor& color, float& opacity,
                                             const Vector3D& eye) const;
    /// Fogs `color` over a straight piece of ray of `length` from height
    /// z_near (eye end) to z_far; raises `opacity` by the fog's share.
    virtual void computeFog(GFColor& color, float& opacity, double length, double z_near,
                            double z_far) const = 0;
    virtual ~TwoLevelFog();
    virtual void set_bottomHeight(double h) { bottomHeight = h; }
    virtual void set_topHeight(double h) { topHeight = h; }
    virtual void set_maxdistance(double d) { maxdistance = d; }
    virtual void set_volumetric(bool v) { volumetric = v; }

    TGSNumber<double, 1> get_bottomHeight() const { return bottomHeight; }
    TGSNumber<double, 1> get_topHeight() const { return topHeight; }
    TGSNumber<double, 1> get_maxdistance() const { return maxdistance; }
    bool get_volumetric() const { return volumetric; }

protected:
    double bottomHeight;
    double topHeight;
    double maxdistance;
    bool volumetric;
};

class TwoColorFogParameters : public TwoLevelFog
{
public:
    static const GFColor DefaultColor;

    explicit TwoColorFogParameters(double farest = 100.0, double nearest = 0.0, double top = 0.0,
                                   double bottom = 1.0, double topHeight = 10.0,
                                   double bottomHeight = 0.0,
                                   const GFColor& top_color = DefaultColor,
                                   const GFColor& bottom_color = DefaultColor,
                                   double maxdistance = 100000.0, bool volumetric = true);

    void computeFog(GFColor& color, float& opacity, double length, double z_near,
                    double z_far) const override;
    virtual void set_bottom(double v) { bottom = v; }
    virtual void set_top(double v) { top = v; }
    virtual void set_farest(double v) { farest = v; }
    virtual void set_nearest(double v) { nearest = v; }
    virtual void set_bottom_color(const GFColor& c) { bottom_color = c; }
    virtual void set_top_color(const GFColor& c) { top_color = c; }

    double get_bottom() const { return bottom; }
    double get_top() const { return top; }
    TGSNumber<double, 1> get_farest() const { return farest; }
    TGSNumber<double, 1> get_nearest() const { return nearest; }
    const GFColor& get_bottom_color() const { return bottom_color; }
    const GFColor& get_top_color() const { return top_color; }

    /// The transmittance integral of a piece whose density per unit of
    /// the height fraction runs linearly from M to K over `delta` of it:
    /// returns I (the integral of the transmittance) and sets T (the
    /// transmittance). `series` evaluates the older unscaled form (erf and
    /// a summed erfi, densities capped at 100), which overflows when dense.
    static double transmittanceIntegral(double M, double K, double delta, double& T,
                                        bool series = false);
    /// The expansions of exp(a^2)(erf(b) - erf(a)) (rising) and
    /// exp(-a^2)(erfi(a) - erfi(b)) (falling) for b = a + delta near a.
    static double risingExpansion(double a, double delta);
    static double fallingExpansion(double a, double delta);
    /// erfi summed from its series (at most 501 terms).
    static double erfiSeries(double x);

protected:
    /// The fog colour and density at a height fraction in [0, 1].
    GFColor colorAt(double h) const { return bottom_color + (top_color - bottom_color) * float(h); }

    double bottom;
    double top;
    double farest;
    double nearest;
    GFColor bottom_color;
    GFColor top_color;
};

class TwoColorFogHolder : public TwoColorFogParameters
{
public:
    enum FogType
    {
        NoFog = 0,
        Tinted = 1,
        Replaced = 2,
    };

    explicit TwoColorFogHolder(double farest = 100.0, double nearest = 0.0, double top = 0.0,
                               double bottom = 1.0, double topHeight = 10.0,
                               double bottomHeight = 0.0, const GFColor& top_color = DefaultColor,
                               const GFColor& bottom_color = DefaultColor,
                               double maxdistance = 100000.0);
    virtual const ::type_info& getTypeInfo_() const;
    virtual void* cast_to_(const ::type_info& type) const;
    static const ::type_info gTypeInfo_;

    /// Fogs the colour of `sample` seen from `eye` (world points);
    /// `opacity` is neither read nor written.
    FogType modify_color(const Vector3D& sample, GFColor& color, float& opacity,
                         const Vector3D& eye) const;

protected:
    /// Version 2: colours, densities, distances, heights, maximum distance,
    /// the volumetric switch as a 32-bit word.
    void write(opstream& os) const;
    /// Versions 0 to 2; lengths scaled by the unit system's input scale.
    void read(ipstream& is);
};

/// The layered fog as an atmosphere filter (disabled when made).
class TwoColorFogShadik : public ABE_Kind<TwoColorFogShadik, ABF>, public TwoColorFogParameters
{
public:
    using ABE_Kind::ABE_Kind;
    TwoColorFogShadik(double farest = 100.0, double nearest = 0.0, double top = 0.0,
                      double bottom = 1.0, double topHeight = 10.0, double bottomHeight = 0.0,
                      const GFColor& top_color = DefaultColor,
                      const GFColor& bottom_color = DefaultColor, double maxdistance = 100000.0);
    explicit TwoColorFogShadik(const TwoColorFogHolder& holder);

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    /// 81 bytes: the two colours (floats), densities, distances, heights
    /// and maximum distance (doubles), the volumetric byte.
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    void modify(FilterLocalParameters& params) const override;
};
