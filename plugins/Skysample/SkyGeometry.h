// Sky geometries: A-buffer backgrounds that colour a pixel from its viewing
// direction alone, at one depth. A sky layer fills one with its values for
// the frame and hands it to the A-buffer, which packs it with the other
// backgrounds and rebuilds it by class id on the rendering threads.
#pragma once

#include "render/ABE.h"

#include "base/GSUSInfo.h"
#include "math/Vector3D.h"

class A_Buffer;
class SurfaceLocalParameters;

namespace skysample
{
class PackReader;
class PackWriter;

/// t * t * (3 - 2t) of t clamped to 0..1.
double smooth(double t);
/// 0 for a value not above 0 (NaN too), 1 above 1.
double clamp01(double t);
/// (value - low) / (high - low) clamped; when high equals low, 1 above low
/// and 0 otherwise.
double ramp01(double value, double low, double high);

/// Three unit axes around a direction: X the direction, Z its up within
/// the plane of the disk (the world's up is +Z), Y = Z x X.
struct SunFrame
{
    Vector3D X{1, 0, 0};
    Vector3D Y{0, 1, 0};
    Vector3D Z{0, 0, 1};

    /// The frame of a direction (normalised first).
    static SunFrame Of(const Vector3D& direction);
    /// The angles of a ray from X and from Z, and its horizontal angle
    /// about Z from X (negative toward -Y), all in half-turns.
    void angles(const Vector3D& ray, double& a0, double& a1, double& a2) const;
};

/// The ray of sight of a sample in world coordinates.
Vector3D WorldRay(const Projector& projector, const SurfaceLocalParameters& sample);
} // namespace skysample

class ABG_SkyLayer : public ABE_Kind<ABG_SkyLayer, ABG_C>
{
public:
    static constexpr GClassID ClassID{0x570F5D3B, 0x6D6F4998};
    /// Bytes of the packed base.
    static constexpr unsigned PackedSize = 12;
    /// The mix modes: additive and maximum samples; any other is ordinary.
    enum MixMode
    {
        MixOrdinary = 0,
        MixAdd = 1,
        MixMax = 2,
    };

    ABG_SkyLayer() = default;
    /// The class's prototype.
    explicit ABG_SkyLayer(GClassID id);
    ABG_SkyLayer(TGSNumber<double, 1> depth, int mix_mode);
    ABG_SkyLayer(const ABG_SkyLayer&) = default;
    ABG_SkyLayer& operator=(const ABG_SkyLayer&) = default;
    ~ABG_SkyLayer() override;

    /// A copy without an owner.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    /// Trusts the bytes; UnpackChecked is the reader for bytes from
    /// elsewhere.
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;

    /// The sample of the pixel's direction, or null where the layer shows
    /// nothing.
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    float getDepth(long, long, const Projector&) override { return float(m_depth); }
    float getMinDepth() const override { return float(m_depth); }
    float getMaxDepth() const override { return float(m_depth); }
    bool isTransparent() const override { return true; }

    /// Depth-buffer backgrounds at or beyond `threshold` move behind the
    /// layer, to 2 (depth + 1).
    virtual void OnDraw(A_Buffer* buffer, float threshold);

    /// The colour, opacity and depth of a sample from its view vector (the
    /// formulas the layers' own per-pixel drawing uses too).
    void shade(const Projector& projector, SurfaceLocalParameters& sample)
    {
        slp_at_dir(projector, sample);
    }

    double depth() const { return m_depth; }
    int mix_mode() const { return m_mix_mode; }

protected:
    /// Nothing: opacity and colour zero.
    virtual void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample);

    void packBase(skysample::PackWriter& out) const;
    bool unpackBase(skysample::PackReader& in);
    /// Becomes `fresh` (read from packed bytes), keeping its owner.
    template <class T> long adopt(T& self, const T& fresh, long bytes)
    {
        void* keep = owner;
        self = fresh;
        owner = keep;
        return bytes;
    }

    TGSNumber<double, 1> m_depth = 0.0;
    int m_mix_mode = MixOrdinary;
};
