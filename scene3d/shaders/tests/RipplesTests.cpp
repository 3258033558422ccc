// Fields of wandering circular waves and the ripples shader: points fold
// back into the unit square, waves are seeded, every renderer builds the
// same field, rippled normals do not depend on the number of rendering
// threads, and records of every version read.
#include "scene3d/shaders/Ripples.h"
#include "scene3d/shaders/RipplesShader.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
class RipplesPlainRenderer : public GRenderer
{
};

std::string Saved(const Ripples& field)
{
    ompstream os;
    field.save(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(Ripples, PointsFoldBackAndWavesKeepTheirAmplitude)
{
    WanderingPoint2D p(Vector2D(0.9, 0.5), Vector2D(0.2, 0));
    EXPECT_EQ(p.pos_at_time(0), Vector2D(0.9, 0.5));
    const Vector2D one = p.pos_at_time(1); // 1.1 folds to 0.9
    EXPECT_NEAR(one.x, 0.9, 1e-12);
    EXPECT_EQ(one.y, 0.5);
    const Vector2D six = p.pos_at_time(6); // 2.1 folds to 0.1
    EXPECT_NEAR(six.x, 0.1, 1e-12);
    EXPECT_NEAR(p.pos_at_time(-1).x, 0.7, 1e-12);
    EXPECT_EQ(p.current_pos(), p.pos_at_time(-1));

    CircularWave2D wave(WanderingPoint2D(Vector2D(0.5, 0.5), Vector2D(0, 0)), 0.01, 0.01, -3);
    EXPECT_EQ(wave.get_amplitude(), 1.0f);
    wave.set_amplitude(0.4);
    EXPECT_FLOAT_EQ(wave.get_amplitude(), 0.4f);
    // At the centre the phase is 0: height 0.5.
    EXPECT_NEAR(wave.wave_at(Vector2D(0.5, 0.5), 0), 0.5, 1e-12);
    // One wave length away the phase is 2π: the slope is the amplitude,
    // towards the centre.
    const Vector2D g = wave.gradient_at(Vector2D(0.5 - 0.01, 0.5), 0);
    EXPECT_NEAR(g.x, 0.4, 1e-6);
    EXPECT_NEAR(g.y, 0, 1e-12);
}

// A field is its seed's: built twice, after other draws or on another
// renderer, the waves are the same; another seed gives others.
TEST(Ripples, FieldsOfOneSeedAreIdentical)
{
    Ripples a(8, 0.05, 0.4, 77);
    Math::SetRand(12345);
    Math::Rand();
    Ripples b(8, 0.05, 0.4, 77);
    Ripples other(8, 0.05, 0.4, 78);
    EXPECT_EQ(a.get_count(), 8);
    EXPECT_EQ(Saved(a), Saved(b));
    EXPECT_NE(Saved(a), Saved(other));
    for (double t : {0.0, 1.5, 40.0})
        for (double u = 0.05; u < 1; u += 0.3)
        {
            const Vector2D p(u, 1 - u);
            EXPECT_EQ(a.wave_at(p, t), b.wave_at(p, t));
            EXPECT_EQ(a.gradient_at(p, t), b.gradient_at(p, t));
        }

    // What a field saves loads into an empty one as the same waves.
    const std::string bytes = Saved(a);
    Ripples loaded;
    impstream is(bytes.data(), long(bytes.size()));
    loaded.load(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.gradient_at(Vector2D(0.3, 0.6), 2), a.gradient_at(Vector2D(0.3, 0.6), 2));
    // A stream cut short is refused.
    Ripples cut;
    impstream shorter(bytes.data(), long(bytes.size()) - 4);
    EXPECT_THROW(cut.load(shorter), GException);
    // Without waves: height 0 and no slope.
    Ripples none;
    EXPECT_EQ(none.wave_at(Vector2D(0.5, 0.5), 1), 0.0);
    EXPECT_EQ(none.gradient_at(Vector2D(0.5, 0.5), 1), Vector2D(0, 0));

    // The shader: each renderer builds its own field, once, of the seed.
    RipplesShader shader(8, 0.05f, 0.4f, 0.01f);
    shader.set_seed(77);
    RipplesPlainRenderer r1, r2;
    Ripples& f1 = shader.field_of(r1);
    EXPECT_EQ(&shader.field_of(r1), &f1);
    Ripples& f2 = shader.field_of(r2);
    EXPECT_NE(&f1, &f2);
    const std::string expected = Saved(Ripples(8, shader.get_length(), shader.get_velocity(), 77));
    EXPECT_EQ(Saved(f1), expected);
    EXPECT_EQ(Saved(f2), expected);
    shader.set_sources(3); // a field that exists is not rebuilt
    EXPECT_EQ(shader.field_of(r1).get_count(), 8);
}

TEST(Ripples, ShaderTiltsAndRenormalises)
{
    rendertest::TestRenderer r(64, 64);
    SurfaceLocalParameters s;
    s.position = Vector3D(32, 32, 10);
    s.normal = Vector3D(0, 0, -2);
    s.dPdu = Vector3D(64, 0, 0);
    s.dPdv = Vector3D(0, -64, 0);
    s.u = 0.3f;
    s.v = 0.7f;
    // No sources: the normal comes back normalised.
    RipplesShader none(0, 0.05f, 0.4f, 0.01f);
    SurfaceLocalParameters flat = s;
    EXPECT_TRUE(none.doit(flat, r));
    EXPECT_EQ(flat.normal, Vector3D(0, 0, -1));
    // Waves tilt it, the more so with a larger magnitude; super-sampling
    // averages slopes over the footprint and stays near one slope.
    for (long rate : {0L, 2L})
    {
        RipplesShader shader(8, 0.05f, 0.4f, 0.02f);
        shader.set_supersampling(rate);
        SurfaceLocalParameters t = s;
        EXPECT_TRUE(shader.doit(t, r));
        EXPECT_NEAR(t.normal.length(), 1, 1e-12);
        EXPECT_GT(std::hypot(t.normal.x, t.normal.y), 0.01) << rate;
    }
}

// The waves show the movie's current time, read for each sample, or the
// preview's time while the own time is off.
TEST(Ripples, TheMoviesTimeMovesTheWaves)
{
    MovieController* saved = MovieController::Get();
    EXPECT_EQ(RipplesShader::MovieTime(), saved ? saved->getCurrentProcTime() : 0.0);
    MovieController movie;
    MovieController::Set(&movie);
    RipplesShader shader(8, 0.05f, 0.4f, 0.02f);
    shader.set_supersampling(0);
    rendertest::TestRenderer r(64, 64);
    const auto normalAt = [&](long frame)
    {
        movie.setCurrentFrame(frame, GAnimationTrack::first_field, true);
        SurfaceLocalParameters s;
        s.normal = Vector3D(0, 0, -1);
        s.dPdu = Vector3D(64, 0, 0);
        s.dPdv = Vector3D(0, -64, 0);
        s.u = 0.3f;
        s.v = 0.7f;
        shader.doit(s, r);
        return s.normal;
    };
    const Vector3D first = normalAt(0);
    movie.setCurrentFrame(40, GAnimationTrack::first_field, true);
    const double t = movie.getCurrentProcTime();
    EXPECT_EQ(shader.get_time(), t);
    const Vector3D later = normalAt(40);
    EXPECT_NE(first, later);
    // As the renderer's field gives it at that time.
    const Vector2D G = shader.field_of(r).gradient_at(Vector2D(0.3f, 0.7f), t);
    const Vector3D expected =
        (Vector3D(0, 0, -1) + (Vector3D(64, 0, 0) * G.x + Vector3D(0, -64, 0) * G.y) * 0.02f)
            .normalized();
    EXPECT_NEAR((later - expected).length(), 0, 1e-12);
    EXPECT_EQ(normalAt(0), first);
    // The preview's time stands in for the movie's while the own time is off.
    shader.set_own_time(false);
    shader.preview_time() = t;
    movie.setCurrentFrame(0, GAnimationTrack::first_field, true);
    EXPECT_EQ(shader.get_time(), t);
    EXPECT_NEAR((normalAt(0) - expected).length(), 0, 1e-12);
    MovieController::Set(saved);
}

// Records: version 0 has no tracks and keeps super-sampling 2, version 1
// no super-sampling; the current one goes round; lengths are scaled by the
// file's unit; impossible source counts are refused.
TEST(Ripples, RecordsOfEveryVersion)
{
    RipplesShader base;
    struct Case
    {
        uint8_t version;
        long supersampling;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 5}})
    {
        SCOPED_TRACE(int(c.version));
        const auto body = [&](opstream& os)
        {
            os.writeByte(c.version);
            base.Shader::write(os);
            os.writeDWord(11);
            os << 0.5 << 0.125 << 0.25;
            os.writeDWord(4242);
            if (c.version >= 1)
            {
                GDoubleAnimationTrack magnitude;
                GSUSDoubleAnimationTrack length, velocity;
                os << static_cast<GAnimationTrack&>(magnitude)
                   << static_cast<GAnimationTrack&>(length)
                   << static_cast<GAnimationTrack&>(velocity);
            }
            if (c.version >= 2)
                os.writeDWord(5);
        };
        storedfiles::KeepRecord("RipplesShader-v" + std::to_string(c.version), "RipplesShader",
                                body);
        ompstream os;
        body(os);
        RipplesShader shader;
        impstream is(os.buffer(), os.length());
        shader.read(is);
        EXPECT_EQ(is.tellg(), os.length());
        EXPECT_EQ(shader.get_sources(), 11);
        EXPECT_EQ(shader.get_magnitude(), 0.5);
        EXPECT_EQ(shader.get_length(), 0.125);
        EXPECT_EQ(shader.get_velocity(), 0.25);
        EXPECT_EQ(shader.get_seed(), 4242);
        EXPECT_EQ(shader.get_supersampling(), c.supersampling);
        EXPECT_EQ(shader.getType(), Shader::BumpingShader);
    }

    RipplesShader current(5, 0.01f, 0.2f, 0.001f);
    current.set_seed(99);
    current.set_supersampling(0);
    ompstream os;
    current.write(os);
    RipplesShader back;
    impstream is(os.buffer(), os.length());
    back.read(is);
    ompstream again;
    back.write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())),
              std::string(os.buffer(), size_t(os.length())));

    for (int32_t sources : {-1, int32_t(RipplesShader::MostSources + 1)})
    {
        ompstream bad;
        bad.writeByte(0);
        base.Shader::write(bad);
        bad.writeDWord(uint32_t(sources));
        bad << 0.5 << 0.125 << 0.25;
        bad.writeDWord(1);
        RipplesShader refused;
        impstream badStream(bad.buffer(), bad.length());
        EXPECT_THROW(refused.read(badStream), GException) << sources;
    }
}

namespace
{
constexpr int kW = 96, kH = 64;

/// The samples of a sheet across a pixel-aligned view, one a pixel, as a
/// rasteriser hands them over.
std::vector<SurfaceLocalParameters> SheetSamples()
{
    std::vector<SurfaceLocalParameters> samples;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            SurfaceLocalParameters s;
            s.position = Vector3D(x + 0.5, y + 0.5, 10);
            s.normal = Vector3D(0, 0, -1);
            s.eye_direction = Vector3D(0, 0, -1);
            s.dPdu = Vector3D(kW, 0, 0);
            s.dPdv = Vector3D(0, -kH, 0);
            s.u = float((x + 0.5) / kW);
            s.v = float(1 - (y + 0.5) / kH);
            samples.push_back(s);
        }
    return samples;
}

/// The samples shaded by one shader on `threads` threads at once, each
/// with a renderer of its own, as rendering threads shade.
std::vector<Vector3D> RippledNormals(RipplesShader& shader, int threads)
{
    std::vector<SurfaceLocalParameters> samples = SheetSamples();
    const size_t share = (samples.size() + size_t(threads) - 1) / size_t(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(
            [&, i]
            {
                rendertest::TestRenderer r(kW, kH);
                const size_t end = std::min(samples.size(), share * size_t(i + 1));
                for (size_t k = share * size_t(i); k < end; ++k)
                    shader.doit(samples[k], r);
            });
    for (std::thread& t : workers)
        t.join();
    std::vector<Vector3D> normals;
    for (const SurfaceLocalParameters& s : samples)
        normals.push_back(s.normal);
    return normals;
}
} // namespace

// The normals of a rippled sheet shaded on one thread and on seven at once
// are the same to the last bit, with and without super-sampling.
TEST(RipplesThreads, NormalsAlikeOnOneAndSevenThreads)
{
    for (long rate : {0L, 2L})
    {
        SCOPED_TRACE(rate);
        RipplesShader shader(12, 0.08f, 0.4f, 0.01f);
        shader.set_supersampling(rate);
        const std::vector<Vector3D> one = RippledNormals(shader, 1);
        const std::vector<Vector3D> seven = RippledNormals(shader, 7);
        ASSERT_EQ(one.size(), seven.size());
        long differing = 0, tilted = 0;
        for (size_t i = 0; i < one.size(); ++i)
        {
            differing += std::memcmp(&one[i], &seven[i], sizeof(Vector3D)) != 0;
            tilted += std::hypot(one[i].x, one[i].y) > 0.05;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(tilted, long(one.size() / 4));
    }
}
