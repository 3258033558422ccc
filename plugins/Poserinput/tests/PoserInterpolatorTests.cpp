// The frames the three Poser interpolators make between keys of a track, as
// one table: the linear blend (normals not made unit again), a spline of two
// keys, the spline's tangents from the neighbouring keys with the Hermite
// spline of tension, continuity and bias 0 giving the same frames (also for
// uneven keys), keys of different counts giving no frame, a key's own frame
// reproducing it.
#include "plugins/Poserinput/PoserFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Poser::PoserAnimatableData;

namespace
{
PoserAnimatableData Record(std::vector<Vector3D> vertices, std::vector<Vector3D> normals = {})
{
    PoserAnimatableData r;
    r.vertices = std::move(vertices);
    r.normals = std::move(normals);
    return r;
}

/// A track of keys at the frames with the records, the interpolator's.
struct Keys
{
    PoserAnimationTrack track;
    std::vector<GIOAnimatableParameter*> keys;

    Keys(const std::vector<long>& frames, std::vector<PoserAnimatableData> records)
    {
        for (size_t i = 0; i < frames.size(); ++i)
        {
            auto* key = new GIOAnimatableParameter(frames[i], track.save_data(&records[i]));
            track.insert(key);
        }
        for (long i = 0; i < track.getCount(); ++i)
            keys.push_back(track.at(i));
    }
    GIOAnimatableParameter* at(int i)
    {
        return i >= 0 && size_t(i) < keys.size() ? keys[i] : nullptr;
    }
};

/// The record of a made block, or null.
const PoserAnimatableData* Made(const std::unique_ptr<GIODataLocation>& block)
{
    auto* poser = dynamic_cast<PoserDataLocation*>(block.get());
    return poser ? poser->memory.get() : nullptr;
}

void ExpectNear(const Vector3D& a, const Vector3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}
} // namespace

TEST(PoserInterpolators, MakeTheFramesBetweenKeys)
{
    PoserLinearInterpolator linear;
    PoserSplineInterpolator spline;
    PoserHermitSplineInterpolator hermite;

    // Linear at a quarter, normals blended and not made unit again.
    {
        Keys k({0, 4}, {Record({{0, 0, 0}}, {{1, 0, 0}}), Record({{4, 8, 0}}, {{0, 1, 0}})});
        std::unique_ptr<GIODataLocation> a(linear.interpolate_data(1, k.track, k.at(0), k.at(1)));
        ASSERT_NE(Made(a), nullptr);
        ExpectNear(Made(a)->vertices[0], Vector3D(1, 2, 0));
        std::unique_ptr<GIODataLocation> half(
            linear.interpolate_data(2, k.track, k.at(0), k.at(1)));
        ExpectNear(Made(half)->normals[0], Vector3D(0.5, 0.5, 0));
        // The key's own frame gives its record.
        std::unique_ptr<GIODataLocation> at(linear.interpolate_data(0, k.track, k.at(0), k.at(1)));
        ExpectNear(Made(at)->vertices[0], Vector3D(0, 0, 0));
    }
    // A spline of two keys: the midpoint halfway.
    {
        Keys k({0, 10}, {Record({{0, 0, 0}}), Record({{10, 4, 2}})});
        std::unique_ptr<GIODataLocation> mid(
            spline.interpolate_data(5, k.track, nullptr, k.at(0), k.at(1), nullptr));
        ASSERT_NE(Made(mid), nullptr);
        ExpectNear(Made(mid)->vertices[0], Vector3D(5, 2, 1));
    }
    // Keys at 0, 10, 20, 30 and at 0, 4, 20, 50: the spline's tangents,
    // and the Hermite spline of zero tension, continuity and bias the same.
    for (const std::vector<long>& frames : {std::vector<long>{0, 10, 20, 30}, {0, 4, 20, 50}})
    {
        const Vector3D p[4] = {{0, 0, 0}, {10, 5, 0}, {20, -5, 1}, {30, 0, 4}};
        Keys k(frames, {Record({p[0]}), Record({p[1]}), Record({p[2]}), Record({p[3]})});
        const double f0 = double(frames[0]), f1 = double(frames[1]), f2 = double(frames[2]),
                     f3 = double(frames[3]);
        const double t = (f1 + f2) / 2, u = 0.5;
        const Vector3D m1 = (p[2] - p[0]) * ((f2 - f1) / (f2 - f0));
        const Vector3D m2 = (p[3] - p[1]) * ((f2 - f1) / (f3 - f1));
        const Vector3D expected = p[1] * ((1 - u) * (1 - u) * (2 * u + 1)) +
                                  p[2] * (u * u * (3 - 2 * u)) +
                                  (m1 * (1 - u) - m2 * u) * (u * (1 - u));
        std::unique_ptr<GIODataLocation> s(
            spline.interpolate_data(t, k.track, k.at(0), k.at(1), k.at(2), k.at(3)));
        std::unique_ptr<GIODataLocation> h(
            hermite.interpolate_data(t, k.track, k.at(0), k.at(1), k.at(2), k.at(3)));
        ASSERT_TRUE(Made(s) && Made(h));
        ExpectNear(Made(s)->vertices[0], expected);
        ExpectNear(Made(h)->vertices[0], expected);
        // At the segment's ends without neighbours both agree as well.
        std::unique_ptr<GIODataLocation> se(
            spline.interpolate_data(t, k.track, nullptr, k.at(1), k.at(2), nullptr));
        std::unique_ptr<GIODataLocation> he(
            hermite.interpolate_data(t, k.track, nullptr, k.at(1), k.at(2), nullptr));
        ExpectNear(Made(se)->vertices[0], Made(he)->vertices[0]);
    }
    // Records of different vertex counts give no frame.
    {
        Keys k({0, 10}, {Record({{0, 0, 0}}), Record({{1, 0, 0}, {2, 0, 0}})});
        EXPECT_EQ(linear.interpolate_data(5, k.track, k.at(0), k.at(1)), nullptr);
        EXPECT_EQ(spline.interpolate_data(5, k.track, nullptr, k.at(0), k.at(1), nullptr), nullptr);
        EXPECT_EQ(hermite.interpolate_data(5, k.track, nullptr, k.at(0), k.at(1), nullptr),
                  nullptr);
    }
}
