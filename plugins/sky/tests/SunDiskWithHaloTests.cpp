// The sun layer: pictures looking at the sun against a transcription of the
// disk, rim, halo, dawn blend and spikes written here; renderings on
// several threads while the sun is edited; its stored record.
#include "plugins/Skysample/SunGeometries.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "plugins/sky/tests/SkyTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "math/ViewportRecords.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using skytest::Angle;
using skytest::Cross;
using skytest::Dot;
using skytest::PinholeView;
using skytest::Smooth;

namespace
{
constexpr double Pi = std::numbers::pi;
constexpr int kHaloW = 160, kHaloH = 120;

/// The sun of a layer's values as its description gives it: the opacity
/// and colour seen towards w.
struct Transcription
{
    const SunDiskWithHalo& sun;
    Vector3D S, X, Y, Z, R1, R2;
    double dw, dh, hw, hh, halpha;
    GFColor disk, halo;
    struct Spike
    {
        double theta, l;
    };
    std::vector<Spike> spikes;

    explicit Transcription(const SunDiskWithHalo& l) : sun(l)
    {
        S = l.m_light_dir.normalized();
        Vector3D a = Cross(Vector3D(0, 0, 1), S);
        a = a.length() < 1e-12 ? Vector3D(0, 1, 0) : a.normalized();
        X = S;
        Z = Cross(S, a);
        Y = Cross(Z, X);
        R1 = a;
        R2 = Cross(S, R1);
        const double h = std::max(0.0, 0.5 - Angle(Vector3D(0, 0, 1), S) / Pi);
        const double t = 1 - Smooth(h / l.m_dawn_altitude), u = 1 - t;
        const double f = l.m_additive_color ? 1 : 0;
        auto channel = [&](double d, double hc, double dd, double hcd)
        {
            const double day = d + f * hc * l.m_halo_alpha * (1 - d);
            const double dawn = dd + f * hcd * l.m_halo_alpha_dawn * (1 - dd);
            return float(u * day + t * dawn);
        };
        disk = GFColor(channel(l.m_disk_color.red, l.m_halo_color.red, l.m_disk_color_dawn.red,
                               l.m_halo_color_dawn.red),
                       channel(l.m_disk_color.green, l.m_halo_color.green,
                               l.m_disk_color_dawn.green, l.m_halo_color_dawn.green),
                       channel(l.m_disk_color.blue, l.m_halo_color.blue, l.m_disk_color_dawn.blue,
                               l.m_halo_color_dawn.blue));
        halo = GFColor(float(u * l.m_halo_color.red + t * l.m_halo_color_dawn.red),
                       float(u * l.m_halo_color.green + t * l.m_halo_color_dawn.green),
                       float(u * l.m_halo_color.blue + t * l.m_halo_color_dawn.blue));
        halpha = u * l.m_halo_alpha + t * l.m_halo_alpha_dawn;
        dw = u * l.m_disk_r + t * l.m_disk_rx;
        dh = u * l.m_disk_r + t * l.m_disk_ry;
        hw = u * l.m_halo_r + t * l.m_halo_rx;
        hh = u * l.m_halo_r + t * l.m_halo_ry;
        if (l.m_spikes_enabled)
        {
            Math::SetRand(l.m_spikes_seed);
            for (int i = 0; i < l.m_spikes_number; ++i)
            {
                const double r = Math::Rand();
                spikes.push_back({Math::Rand() * 2 * Pi, r * r});
            }
            std::stable_sort(spikes.begin(), spikes.end(),
                             [](const Spike& a, const Spike& b) { return a.theta < b.theta; });
        }
    }

    bool inSpike(double px, double py, double& value) const
    {
        const int N = int(spikes.size());
        if (N == 0)
            return false;
        const double r = std::hypot(px, py);
        if (r < 1e-12)
        {
            value = 1;
            return true;
        }
        double phi = std::acos(px / r);
        if (py < 0)
            phi = 2 * Pi - phi;
        int i0 = 0;
        if (phi > spikes[0].theta)
            for (int i = 1; i < N; ++i)
                if (phi < spikes[i].theta)
                {
                    i0 = i;
                    break;
                }
        double Q = 1;
        for (int j = i0 - 5; j <= i0 + 5; ++j)
        {
            const Spike& k = spikes[((j % N) + N) % N];
            const double L = k.l * sun.m_spike_radius;
            if (!(r < L))
                continue;
            const double c = std::cos(k.theta), s = std::sin(k.theta);
            const double t = px * c + py * s;
            if (!(t >= 1e-12))
                continue;
            const double d = std::hypot(t * c - px, t * s - py);
            const double Wk = k.l * k.l * sun.m_spike_width;
            if (!(d < Wk))
                continue;
            const double a = 1 - r / L, x = Smooth(1 - d / Wk);
            Q *= 1 - a * a * a * a * x * x;
        }
        value = 1 - Q;
        return Q < 1 - 1e-12;
    }

    /// Opacity times colour: the sun over black.
    GFColor over_black(const Vector3D& w) const
    {
        const double b = Angle(Z, w) / Pi;
        Vector3D q = w.normalized() - Z * Dot(w.normalized(), Z);
        double c = 0;
        if (q.length() >= 1e-12)
        {
            c = Angle(X, q) / Pi;
            if (Dot(q, Y) < 0)
                c = -c;
        }
        const double x = c, y = 0.5 - b;
        const double d2 = (x / dw) * (x / dw) + (y / dh) * (y / dh);
        const double e = sun.m_spikes_enabled ? 0.8 : sun.m_soft_edge, f = 1 - e;
        double opacity = 0;
        GFColor color;
        if (d2 < f)
        {
            opacity = 1;
            color = disk;
        }
        else if (d2 < 1)
        {
            const double g = Smooth((d2 - f) / (1 - f));
            opacity = (1 - g) + g * halpha;
            color = GFColor(float((1 - g) * disk.red + g * halo.red),
                            float((1 - g) * disk.green + g * halo.green),
                            float((1 - g) * disk.blue + g * halo.blue));
        }
        else
        {
            const double s = x * x + y * y;
            const double rd = std::sqrt(1 / ((x * x / s) / (dw * dw) + (y * y / s) / (dh * dh)));
            double rh = std::sqrt(1 / ((x * x / s) / (hw * hw) + (y * y / s) / (hh * hh)));
            if (rh - rd < 1e-12)
                rh = 1.05 * rd;
            opacity = (1 - Smooth((std::sqrt(s) - rd) / (rh - rd))) * halpha;
            color = halo;
        }
        double v = 0;
        const Vector3D wn = w.normalized();
        if (sun.m_spikes_enabled && sun.m_opacity_coeff > 1e-12 &&
            inSpike(10 * Dot(wn, R2), 10 * Dot(wn, R1) * dh / dw, v))
        {
            const double k = v * sun.m_opacity_coeff;
            opacity = 1 - (1 - k) * (1 - opacity);
            color = GFColor(float((1 - k) * color.red + k * disk.red),
                            float((1 - k) * color.green + k * disk.green),
                            float((1 - k) * color.blue + k * disk.blue));
        }
        return GFColor(float(opacity * color.red), float(opacity * color.green),
                       float(opacity * color.blue));
    }
};

/// The layer drawn per pixel over black.
PixelMap Render(SunDiskWithHalo& sun, const ProjectorInfo& view)
{
    PixelMap picture(kHaloW, kHaloH);
    auto* sink = new GRendererPixelMapInputOutput(picture, true);
    for (int y = 0; y < kHaloH; ++y)
        for (int x = 0; x < kHaloW; ++x)
            sink->set_pixel(x, y, 1e30f, RGB_Color(0, 0, 0));
    GRenderer r;
    r.setProjectorInfo(view);
    r.setIO(sink, true);
    rendertest::ConstantEvaluator evaluator;
    r.setEvaluator(&evaluator, false);
    sun.draw(r, RendererType::SoftwarePixel);
    r.setEvaluator(nullptr, false);
    return picture;
}

Vector3D SunAt(double elevationDegrees)
{
    const double e = elevationDegrees * Pi / 180;
    return Vector3D(0.3 * std::cos(e), std::cos(e), std::sin(e)).normalized();
}
} // namespace

TEST(SunDiskWithHaloPicture, PixelsFollowTheDiskHaloAndSpikes)
{
    for (double elevation : {60.0, 10.0, -5.0})
        for (bool spikes : {true, false})
        {
            SunDiskWithHalo sun;
            sun.m_light_dir = SunAt(elevation);
            sun.m_spikes_enabled = spikes;
            sun.prepare_geometry();
            const ProjectorInfo view = PinholeView(kHaloW, kHaloH, sun.m_light_dir, 150.0);
            const PixelMap picture = Render(sun, view);
            const Transcription want(sun);
            Projector p;
            p.setProjectorInfo(view);
            const Vector3D eye = p.focusLocalPoint();
            int close = 0, lit = 0;
            for (int y = 0; y < kHaloH; ++y)
                for (int x = 0; x < kHaloW; ++x)
                {
                    const GFColor c = want.over_black(p.pixelToLocal(x, y) - eye);
                    const RGB_Color got = picture.get_pixel(x, y);
                    const double diff = std::max({std::fabs(got.red - 255.0 * c.red),
                                                  std::fabs(got.green - 255.0 * c.green),
                                                  std::fabs(got.blue - 255.0 * c.blue)});
                    close += diff <= 2.0;
                    lit += got.red > 0;
                }
            EXPECT_GE(close, int(0.995 * kHaloW * kHaloH)) << elevation << " spikes " << spikes;
            EXPECT_GT(lit, kHaloW * kHaloH / 4) << elevation << " spikes " << spikes;
        }
}

TEST(SunLayerThreads, RenderingsWhileItIsPreparedAgainMatchTheSoloPicture)
{
    SunDiskWithHalo sun;
    sun.m_light_dir = SunAt(20);
    sun.prepare_geometry();
    const ProjectorInfo view = PinholeView(kHaloW, kHaloH, sun.m_light_dir, 150.0);
    const std::vector<RGB_Color> solo = [&]
    {
        const PixelMap m = Render(sun, view);
        std::vector<RGB_Color> v;
        for (int y = 0; y < kHaloH; ++y)
            for (int x = 0; x < kHaloW; ++x)
                v.push_back(m.get_pixel(x, y));
        return v;
    }();

    // Two renderings run while the GUI thread prepares the same values
    // again and again, as each view-port start would; each rendering reads
    // the snapshot it started with.
    std::vector<std::vector<RGB_Color>> pictures(2);
    std::atomic<int> running{2};
    std::vector<std::thread> threads;
    for (auto& out : pictures)
        threads.emplace_back(
            [&sun, &view, &out, &running]
            {
                const PixelMap m = Render(sun, view);
                for (int y = 0; y < kHaloH; ++y)
                    for (int x = 0; x < kHaloW; ++x)
                        out.push_back(m.get_pixel(x, y));
                --running;
            });
    int prepared = 0;
    while (running.load() > 0 || prepared == 0)
    {
        sun.prepare_geometry();
        ++prepared;
    }
    for (auto& t : threads)
        t.join();
    for (const auto& p : pictures)
        EXPECT_EQ(p, solo);

    // An edit makes a new snapshot; the one taken before keeps its spikes.
    const std::shared_ptr<const ABG_Sun> before = sun.prepared();
    sun.m_spikes_enabled = false;
    sun.prepare_geometry();
    EXPECT_NE(sun.prepared(), before);
    EXPECT_FALSE(before->spikes().empty());
    EXPECT_TRUE(sun.prepared()->spikes().empty());
}

TEST(SunDiskWithHaloRecord, ReadsBackAndRefusesDamage)
{
    SunDiskWithHalo sun;
    sun.m_light_dir = SunAt(33);
    sun.m_disk_color_dawn = GFColor(0.9f, 0.5f, 0.2f);
    sun.m_halo_ry = 0.3;
    sun.m_additive_color = false;
    sun.m_spikes_number = 40;
    sun.m_spikes_seed = 11;
    sun.m_halo_alpha_track.insert_key(new GDoubleAnimatableParameter(3, 0.9));
    sun.prepare_geometry();
    ompstream os;
    sun.write(os);
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    const std::vector<unsigned char> bytes(b, b + os.length());
    ASSERT_EQ(bytes.at(0), 2);

    SunDiskWithHalo back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    ompstream again;
    back.write(again);
    const auto* c = reinterpret_cast<const unsigned char*>(again.buffer());
    EXPECT_EQ(std::vector<unsigned char>(c, c + again.length()), bytes);
    EXPECT_EQ(back.prepared()->spikes().size(), 40u) << "spikes made anew after reading";

    for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
    {
        SunDiskWithHalo partial;
        impstream in(bytes.data(), long(cut));
        EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
    }
    // A count of spikes no record holds is refused, not generated.
    SunDiskWithHalo huge;
    huge.m_spikes_enabled = false;
    huge.m_spikes_number = 0x7FFFFFFF;
    ompstream big;
    huge.write(big);
    SunDiskWithHalo refused;
    impstream in(big.buffer(), big.length());
    EXPECT_THROW(refused.read(in), InvalidPStream_Exception);
}
