// The star layer: samples of many directions against a transcription of the
// star model written here, the same samples on several threads at once, and
// its stored record.
#include "plugins/sky/RandomStars.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Computes the star model twice and compares the answers: the layer works through compute_sample,
// while StarsTranscription reads the same fields through a reference and calculates on its own.
// StarsTranscription::sample turns a direction and looks it up in two grids by way of cell. Its
// randomness comes from Math::SetRand and Math::Rand, so the seeds and the order of draws are part
// of the model. The later tests sample one layer from several threads, then write a layer to a
// stream and read it back.
struct V3
{
    double x, y, z;
};

V3 Add(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 Mul(V3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Unit(V3 a)
{
    return Mul(a, 1 / std::sqrt(Dot(a, a)));
}

/// Right-handed turn of v about the axis k by the angle (Rodrigues).
V3 Turn(V3 v, V3 k, double angle)
{
    k = Unit(k);
    const double c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Mul(v, c), Mul(Cross(k, v), s)), Mul(k, Dot(k, v) * (1 - c)));
}

// Cuts towards zero, so -1.6 gives -1 where std::floor gives -2. Seeds and star counts go through
// here, cell indices through std::floor.
int Trunc(double x)
{
    return int(x);
}

/// The stars of the cell of v, as the layer's description tells them.
struct StarsTranscription
{
    const RandomStars& l;

    // Adds to weight but overwrites rgb, so the caller can carry one weight across two cells and
    // still keep their colours apart. k scales the number of stars.
    void cell(V3 v, double& weight, double k, double rgb[3]) const
    {
        const double n = l.m_cells;
        // Components from -1 to 1 become indices from 0 to 2n: with 50 cells, x = 0 falls in cell
        // 50, whose centre is 50.5 / 50 - 1 = 0.01.
        const double ix = std::floor((v.x + 1) * n);
        // Seeding from the x index alone gives all directions in one x slab the same y division,
        // from 0.8n to 1.2n for draws between 0 and 1.
        Math::SetRand(Trunc(l.m_seed + ix));
        const double ny = (Math::Rand() * 0.3999999999999999 + 0.8) * n;
        const double iy = std::floor((v.y + 1) * ny);
        Math::SetRand(Trunc(iy * ny + l.m_seed + ix));
        const double nz = (Math::Rand() * 0.3999999999999999 + 0.8) * n;
        const double iz = std::floor((v.z + 1) * nz);
        // The last seed depends on all three indices, so any direction in this cell meets the same
        // list of stars without anything being stored.
        Math::SetRand(Trunc((iz * nz + iy) * ny + l.m_seed + ix));
        // With 10 stars a cell, a delta of 3, a draw of 0.75 and k = 0.5 this is (1.5 + 10) * 0.5
        // = 5.75, cut to 5 stars. A negative count just skips the loop.
        const int count =
            Trunc(((2 * Math::Rand() - 1) * l.m_delta_stars_per_cell + l.m_stars_per_cell) * k);
        const V3 c{(ix + 0.5) / n - 1, (iy + 0.5) / ny - 1, (iz + 0.5) / nz - 1};
        const V3 h{0.5 / n, 0.5 / ny, 0.5 / nz};
        const double rmin = l.m_min_size * l.m_min_size * l.m_size;
        float sum[3] = {0, 0, 0};
        for (int i = 0; i < count; ++i)
        {
            double r = rmin + Math::Rand() * (l.m_size - rmin);
            // Drawn in the order y, x, z; swapping the declarators would move the stars.
            const double qy = 2 * Math::Rand() - 1, qx = 2 * Math::Rand() - 1,
                         qz = 2 * Math::Rand() - 1;
            const V3 s = Unit({c.x + h.x * qx, c.y + h.y * qy, c.z + h.z * qz});
            // Signed distance to the cell's box, negative inside. Unit moves the star onto the
            // sphere, which may carry it out of the cell.
            const double d = std::max({std::fabs(s.x - c.x) - h.x, std::fabs(s.y - c.y) - h.y,
                                       std::fabs(s.z - c.z) - h.z});
            // A star too close to a face is dropped before its three colour draws, so the next
            // star continues the sequence from here. Drawing the colours earlier would change the
            // stars that follow.
            if (!(d < -rmin))
                continue;
            // Limits the disc to the distance to the nearest face. Only the cell of v is searched,
            // so a disc reaching over a face would be cut off there.
            r = std::min(r, -d);
            // Rounding can push the cosine slightly past 1, where acos would return NaN.
            const double a = std::acos(std::clamp(Dot(s, v) / std::sqrt(Dot(v, v)), -1.0, 1.0));
            // The first draw goes to green and the second to red, not in the order of the
            // channels.
            const double ga = Math::Rand(), gb = Math::Rand(), gc = Math::Rand();
            const float star[3] = {float(l.m_color.red + gb * l.m_color_delta.red),
                                   float(l.m_color.green + ga * l.m_color_delta.green),
                                   float(l.m_color.blue + gc * l.m_color_delta.blue)};
            // Smooth falloff from 1 at the centre to 0 at the rim; halfway out, t = 0.5 gives w =
            // 0.5. The test for a zero radius avoids 0 / 0.
            const double t = r == 0 ? (a > 0 ? 1 : 0) : std::clamp(a / r, 0.0, 1.0);
            const double w = 1 - t * t * (3 - 2 * t);
            for (int j = 0; j < 3; ++j)
                sum[j] = float(sum[j] + w * star[j]);
            weight += w;
        }
        for (int j = 0; j < 3; ++j)
            rgb[j] = sum[j];
    }

    /// Opacity and colour towards the sky along d.
    void sample(V3 d, double& opacity, double rgb[3]) const
    {
        rgb[0] = rgb[1] = rgb[2] = 0;
        opacity = 0;
        if (d.z < 0 && l.m_no_stars_below_horizon)
            return;
        const SkyMotion& m = l.m_sky_motion;
        V3 v = Turn(
            d, {std::sin(m.m_axis_azimuth), std::cos(m.m_axis_azimuth), -std::sin(m.m_latitude)},
            m.m_angle);
        v = Unit(v);
        // Reseeding with the plain seed gives every direction the same extra turn, so the star
        // field stays rigid.
        Math::SetRand(l.m_seed);
        const double a1 = 2 * Math::Rand() - 1, a2 = 2 * Math::Rand() - 1,
                     a3 = 2 * Math::Rand() - 1;
        const double theta = 200 * Math::Rand() - 100;
        const V3 v1 = Turn(v, {a3, a2, a1}, theta);
        auto largest = [](V3 q) {
            return std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
        };
        double w = 0, c1[3], c2[3];
        // The first grid thins out towards the axes: v1 = (1, 0, 0) gives k = 0 and no stars. The
        // second grid uses the largest component itself, at least about 0.577 for a unit vector.
        cell(v1, w, 1 - largest(v1), c1);
        const float o1 = float(w * l.m_alpha);
        const V3 v2 = Turn(v1, {1, 1, 1}, std::acos(1 / std::sqrt(3.0)));
        cell(v2, w, largest(v2), c2);
        // w already holds the first cell's weight when the second cell adds to it, so the first
        // enters twice: weights 0.5 and 0.25 with alpha 0.8 give 0.6 + 0.4 = 1.
        opacity = w * l.m_alpha + o1;
        for (int j = 0; j < 3; ++j)
            rgb[j] = float(c1[j]) + float(c2[j]);
    }
};

/// Directions over the whole sphere.
std::vector<V3> Directions(int n, unsigned seed)
{
    // Three normal deviates scaled to unit length spread evenly over the sphere, and the fixed
    // seed repeats the same directions in each run.
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::vector<V3> out;
    while (int(out.size()) < n)
        out.push_back(Unit({g(rng), g(rng), g(rng)}));
    return out;
}

// The layer takes the direction from the sky to the eye, hence the negated components.
SurfaceLocalParameters Sample(RandomStars& stars, GRenderer& r, V3 towards)
{
    SurfaceLocalParameters s;
    s.eye_direction = Vector3D(-towards.x, -towards.y, -towards.z);
    stars.compute_sample(r, s);
    return s;
}
} // namespace

TEST(RandomStarsSamples, MatchTheTranscriptionOverTheSphere)
{
    struct Case
    {
        const char* name;
        double perCell, delta, latitude, angle, azimuth;
        bool horizon;
        int cells;
    };
    const Case cases[] = {
        {"defaults", 0, 2, 0, 0, 0, true, 50},
        {"ten a cell, turned", 10, 3, 0.7, 1.9, -0.4, false, 20},
        {"dense coarse grid", 40, 5, -0.3, 0.5, 2.0, true, 6},
    };
    for (const Case& c : cases)
    {
        RandomStars stars;
        stars.m_stars_per_cell = c.perCell;
        stars.m_delta_stars_per_cell = c.delta;
        stars.m_sky_motion.m_latitude = c.latitude;
        stars.m_sky_motion.m_angle = c.angle;
        stars.m_sky_motion.m_axis_azimuth = c.azimuth;
        stars.m_no_stars_below_horizon = c.horizon;
        stars.m_cells = c.cells;
        stars.m_size = 0.02;
        stars.m_alpha = 0.8;
        const StarsTranscription want{stars};
        GRenderer r;
        int lit = 0, below = 0;
        for (const V3& d : Directions(10000, 17))
        {
            const SurfaceLocalParameters s = Sample(stars, r, d);
            double opacity, rgb[3];
            want.sample(d, opacity, rgb);
            EXPECT_NEAR(s.output.opacity, opacity, 1e-6) << c.name;
            EXPECT_NEAR(s.output.color.red, rgb[0], 1e-6) << c.name;
            EXPECT_NEAR(s.output.color.green, rgb[1], 1e-6) << c.name;
            EXPECT_NEAR(s.output.color.blue, rgb[2], 1e-6) << c.name;
            EXPECT_FLOAT_EQ(s.output.depth, float(stars.get_depth())) << c.name;
            lit += opacity > 0;
            below += d.z < 0 && opacity > 0;
        }
        // If no direction met a star, both sides would be zero and the comparisons above would
        // prove little.
        EXPECT_GT(lit, 20) << c.name << ": the directions must meet stars";
        // Stars must turn up below the horizon exactly when the switch allows them there.
        EXPECT_EQ(below > 0, !c.horizon) << c.name;
    }
}

TEST(RandomStarsThreads, SamplesOnSeveralThreadsMatchOneThreadBytewise)
{
    RandomStars stars;
    stars.m_stars_per_cell = 10;
    stars.m_cells = 12;
    stars.m_size = 0.03;
    const std::vector<V3> dirs = Directions(20000, 5);
    // Deals the directions out in turn: with 4 threads, thread 1 takes 1, 5, 9 and so on. Each
    // index owns four floats of a vector sized beforehand, so the threads share the layer but
    // write to separate places without a lock.
    auto run = [&](int threads)
    {
        std::vector<float> out(dirs.size() * 4);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(
                [&, t]
                {
                    GRenderer r;
                    // Each thread's generator is left somewhere else first.
                    Math::SetRand(1000 + t);
                    for (size_t i = size_t(t); i < dirs.size(); i += size_t(threads))
                    {
                        const SurfaceLocalParameters s = Sample(stars, r, dirs[i]);
                        out[4 * i] = s.output.opacity;
                        out[4 * i + 1] = s.output.color.red;
                        out[4 * i + 2] = s.output.color.green;
                        out[4 * i + 3] = s.output.color.blue;
                    }
                });
        // Joining must come before the return, since the threads write into out by reference.
        for (auto& p : pool)
            p.join();
        return out;
    };
    const std::vector<float> solo = run(1);
    EXPECT_GT(std::count_if(solo.begin(), solo.end(), [](float v) { return v > 0; }), 100);
    for (int threads : {4, 7})
    {
        const std::vector<float> many = run(threads);
        EXPECT_EQ(std::memcmp(many.data(), solo.data(), solo.size() * sizeof(float)), 0) << threads;
    }
}

TEST(RandomStarsRecord, ReadsBackKeepsTheSmallestSizeAndRefusesACutRecord)
{
    RandomStars stars;
    stars.m_seed = 77;
    stars.m_cells = 31;
    stars.m_min_size = 0.45; // edited without a key
    stars.m_color = GFColor(0.2f, 0.4f, 0.6f);
    stars.m_no_stars_below_horizon = false;
    stars.m_sky_motion.m_angle = 0.25;
    stars.m_alpha_track.insert_key(new GDoubleAnimatableParameter(5, 0.5));
    ompstream os;
    stars.write(os);
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    const std::vector<unsigned char> bytes(b, b + os.length());
    ASSERT_EQ(bytes.at(0), 0);

    RandomStars back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(back.m_min_size, 0.45);
    EXPECT_EQ(back.m_seed, 77);
    EXPECT_EQ(back.m_cells, 31);
    EXPECT_FALSE(back.m_no_stars_below_horizon);
    EXPECT_EQ(back.m_sky_motion.m_angle, 0.25);
    // Writing the copy again compares the whole record, including the colour and the alpha key
    // that have no check of their own.
    ompstream again;
    back.write(again);
    const auto* c = reinterpret_cast<const unsigned char*>(again.buffer());
    EXPECT_EQ(std::vector<unsigned char>(c, c + again.length()), bytes);

    // Cuts after one byte, in the middle and one byte short of the end; the last shows that even
    // the final byte is required.
    for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
    {
        RandomStars partial;
        impstream in(bytes.data(), long(cut));
        EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
    }
}
