// The cloud object: its puff tree against a transcription of the growth
// written here, the same records on any thread, the bounds of runaway
// parameters, the drift, and its records of every version.
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
/// The math library's generator as its header states it.
struct CloudTestRandom
{
    // Starts as the seed; after the first step it stays below 2^31, because each step masks off
    // the top bit.
    uint32_t state;
    double next()
    {
        // The unsigned product may wrap at 2^32, which does no harm: the mask keeps only the low
        // 31 bits, and those are the same with or without the wrap.
        state = (state * 843314861u + 453816693u) & 0x7fffffffu;
        // Dividing by 2^31 gives a value from 0 up to but not including 1. From state 0 the first
        // step gives 453816693, so the draw is about 0.2113.
        return state * std::ldexp(1.0, -31);
    }
    // Maps a draw to the range from -x up to x. It takes one draw even when x is 0, so a spread of
    // 0 does not shift the draws that follow.
    double spread(double x) { return (2 * next() - 1) * x; }
};

// One expected puff. A cluster's centre lies in the cloud's box, a child's centre is an offset
// from its parent's. The parent is an index into the vector of puffs, or -1 for a cluster.
struct TranscribedPuff
{
    double cx, cy, cz, radius, sx, sy, sz;
    int level;
    int parent;
};

/// The growth of a cloud with a unit box, transcribed from its description.
std::vector<TranscribedPuff> TranscribedTree(const G3DCloud& c)
{
    // A negative seed wraps to its unsigned bit pattern, so -77 is as valid a start as 77.
    CloudTestRandom r{uint32_t(c.m_seed)};
    std::vector<TranscribedPuff> t;
    // Runs parallel to t: entry p says whether puff p still gets children, so each push to t needs
    // one here.
    std::vector<bool> flagged;
    for (uint32_t i = 0; i < c.m_clusters; ++i)
    {
        // Declarators of one statement are evaluated from left to right, so x, y and z take their
        // draws in that order. As arguments of one function call their order would be unspecified.
        const double rx = r.spread(c.m_spread_x * 0.5), ry = r.spread(c.m_spread_y * 0.5),
                     rz = r.spread(c.m_spread_z * 0.5);
        const double radius = 1.0 / 8 + r.next() * (1.0 / 6 - 1.0 / 8);
        // Clusters are stretched up to 4 times in x and y but not in z, which makes them wide and
        // flat. A cluster takes six draws in all.
        const double sx = 1 + 3 * r.next(), sy = 1 + 3 * r.next();
        t.push_back({0.5 + rx, 0.5 + ry, 0.5 + rz, radius, sx, sy, 1, 0, -1});
        flagged.push_back(c.m_details > 0);
    }
    // The size is read again on each pass, so the loop also reaches the children it appends and
    // the tree grows level by level.
    for (size_t p = 0; p < t.size(); ++p) // flagged puffs in the order made
    {
        if (!flagged[p])
            continue;
        // A copy, not a reference: the push_back below may move the vector's storage.
        const TranscribedPuff parent = t[p];
        // Only clusters get the full density; deeper puffs get half of it, rounded down. Density
        // 25 gives a cluster 25 children and a level-1 puff 12.
        const int n = parent.level >= 1 ? c.m_density / 2 : c.m_density;
        for (int k = 0; k < n; ++k)
        {
            double dx = 3 * r.next() - 1.5, dy = 3 * r.next() - 1.5, dz = 4 * r.next() - 2;
            const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A child sits between 0.75 and 1 parent radius from the parent's centre, before the
            // parent's stretch is applied. For a parent radius of 0.16 that is 0.12 to 0.16.
            const double dist = 0.75 * parent.radius + r.next() * 0.25 * parent.radius;
            dx = dx / len * dist * parent.sx;
            dy = dy / len * dist * parent.sy;
            dz = dz / len * dist * parent.sz;
            const double s = 1 + 2 * r.next();
            // The value is dropped but the draw must be taken: without it the radius and all later
            // puffs would use the wrong numbers of the sequence.
            r.next();
            // A child's radius lies between a third and a half of its parent's.
            const double radius = parent.radius / 3 + r.next() * (parent.radius / 6);
            t.push_back({dx, dy, dz, radius, s, s, s, parent.level + 1, int(p)});
            // With details 1 a child of level 1 is not flagged, so the growth ends there; with
            // details 3 the puffs of level 3 are the last.
            flagged.push_back(parent.level + 1 < c.m_details);
        }
    }
    return t;
}

// The parent pointers in the records are later compared with addresses of elements in the returned
// container, so the tests rely on the elements keeping their place on return.
CloudPuffs CloudBuilt(G3DCloud& cloud)
{
    CloudPuffs puffs;
    cloud.build_ellipsoids(nullptr, puffs);
    return puffs;
}

// Compares exactly and without a tolerance, since equal seeds must lead through the same
// arithmetic. Parent pointers are left out because each container has its own addresses. The size
// check ends the helper early, so the loop never indexes past the shorter container.
void ExpectSamePuffs(const CloudPuffs& a, const CloudPuffs& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].centre.x, b[i].centre.x) << i;
        EXPECT_EQ(a[i].centre.y, b[i].centre.y) << i;
        EXPECT_EQ(a[i].centre.z, b[i].centre.z) << i;
        EXPECT_EQ(a[i].radius, b[i].radius) << i;
        EXPECT_EQ(a[i].scale[0], b[i].scale[0]) << i;
        EXPECT_EQ(a[i].level, b[i].level) << i;
    }
}
} // namespace

TEST(CloudPuffTree, GrowsAsTranscribedInTheOrderOfItsDraws)
{
    struct Case
    {
        uint32_t clusters;
        int32_t details, density, seed;
        // The expected number of puffs, worked out by hand so that a mistake shared by the build
        // and the transcription still shows: 7 clusters with 25 children each make 7 + 175 = 182.
        // With density 6 the deeper puffs get 3 children, hence 18, 54 and 162.
        size_t count;
    };
    // 182 is the default cloud; density 1 gives level-1 puffs no children.
    const Case cases[] = {{7, 1, 25, 23234, 182},
                          {3, 3, 6, 99, 3 + 18 + 54 + 162},
                          {4, 3, 1, 5, 8},
                          {0, 1, 25, 1, 0},
                          {5, 0, 25, 7, 5}};
    for (const Case& k : cases)
    {
        G3DCloud cloud;
        cloud.m_clusters = k.clusters;
        cloud.m_details = k.details;
        cloud.m_density = k.density;
        cloud.m_seed = k.seed;
        const CloudPuffs puffs = CloudBuilt(cloud);
        const std::vector<TranscribedPuff> want = TranscribedTree(cloud);
        ASSERT_EQ(puffs.size(), k.count) << k.clusters << " " << k.details;
        ASSERT_EQ(want.size(), k.count);
        for (size_t i = 0; i < puffs.size(); ++i)
        {
            const CloudPuff& p = puffs[i];
            const TranscribedPuff& w = want[i];
            // Coordinates may lie close to 0, where a tolerance relative to the value would be too
            // strict, so the centres get an absolute one.
            EXPECT_NEAR(p.centre.x, w.cx, 1e-12) << i;
            EXPECT_NEAR(p.centre.y, w.cy, 1e-12) << i;
            EXPECT_NEAR(p.centre.z, w.cz, 1e-12) << i;
            EXPECT_DOUBLE_EQ(p.radius, w.radius) << i;
            EXPECT_DOUBLE_EQ(p.scale[0], w.sx) << i;
            EXPECT_DOUBLE_EQ(p.scale[1], w.sy) << i;
            EXPECT_DOUBLE_EQ(p.scale[2], w.sz) << i;
            EXPECT_EQ(p.level, w.level) << i;
            // Turns the parent pointer into an index. Searching below i is enough because a parent
            // is made before its children; a null pointer ends the loop at once and leaves -1.
            int parent = -1;
            for (size_t j = 0; j < i && p.parent; ++j)
                if (&puffs[j] == p.parent)
                    parent = int(j);
            EXPECT_EQ(parent, w.parent) << i;
            // No puff of a finished tree may still be waiting for children.
            EXPECT_FALSE(p.can_subdivide) << i;
        }
    }
}

TEST(CloudBuildThreads, SameRecordsOnAnyThreadWhileOthersBuild)
{
    G3DCloud cloud;
    const CloudPuffs here = CloudBuilt(cloud);
    // Sized before the threads start and never resized, so the references the threads hold to its
    // elements stay valid. Each thread writes to its own element only.
    std::vector<CloudPuffs> there(4);
    std::vector<std::thread> threads;
    for (CloudPuffs& out : there)
        threads.emplace_back(
            [&cloud, &out]
            {
                // Another seed on this thread's generator first: the build
                // reseeds it.
                G3DCloud other;
                other.m_seed = 17;
                CloudBuilt(other);
                cloud.build_ellipsoids(nullptr, out);
            });
    // The results may be read only after the joins, and a thread still joinable at its destruction
    // would end the program.
    for (std::thread& t : threads)
        t.join();
    for (const CloudPuffs& out : there)
        ExpectSamePuffs(here, out);
}

TEST(CloudPuffTree, RunawayParametersAreBounded)
{
    G3DCloud deep;
    deep.m_clusters = 1;
    deep.m_details = 40;
    // Density 2 keeps the tree thin while it goes deep: the cluster gets 2 children and each
    // deeper puff 2 / 2 = 1, so every level adds only two puffs.
    deep.m_density = 2;
    size_t deepest = 0;
    for (const CloudPuff& p : CloudBuilt(deep))
        deepest = std::max<size_t>(deepest, size_t(p.level));
    EXPECT_EQ(deepest, size_t(G3DCloud::kDeepestLevel));

    G3DCloud wide;
    wide.m_clusters = 4000000000u;
    // Without details the puffs are the clusters alone, so the size below is the bounded cluster
    // count itself.
    wide.m_details = 0;
    EXPECT_EQ(CloudBuilt(wide).size(), size_t(G3DCloud::kMostClusters));
}

TEST(CloudPuffTree, AncestorsMoveAPuffButNeverStretchIt)
{
    CloudPuff root;
    root.centre = Vector3D(1, 2, 3);
    // Only the root is stretched unevenly. If the child took this over, x would come out as 10 *
    // (4 * 2.5 + 1) = 110 instead of 35.
    root.scale[0] = 4;
    CloudPuff child;
    child.centre = Vector3D(0.5, 0, 0);
    child.scale[0] = child.scale[1] = child.scale[2] = 2;
    child.parent = &root;
    const Matrix3D drawing = Matrix3D::scale(10, 10, 10);
    const Vector3D p = G3DCloud::puff_matrix(child, drawing) * Vector3D(1, 1, 1);
    // (1,1,1) stretched by 2, moved by both centres, then drawn at 10.
    EXPECT_NEAR(p.x, 10 * (2 + 0.5 + 1), 1e-9);
    EXPECT_NEAR(p.y, 10 * (2 + 0 + 2), 1e-9);
    EXPECT_NEAR(p.z, 10 * (2 + 0 + 3), 1e-9);
}

TEST(CloudDrift, MovesInWholeSecondsAlongTheAzimuth)
{
    MovieController clock;
    MovieController* const before = MovieController::Get();
    // The clock in use is global and this one lives on the stack, so the previous one must be put
    // back before the test returns. The checks in between are all EXPECT, which do not leave
    // early.
    MovieController::Set(&clock);
    G3DCloud cloud;
    cloud.m_drift = true;
    cloud.m_velocity = 5;
    struct Case
    {
        long frame;
        double shift, azimuth_degrees;
        double x, y;
    };
    // Time is cut toward zero: 2.9 counts as 2, so a velocity of 5 gives 10, and -0.9 counts as 0.
    // Likewise -2.5 counts as -2, which along (0, -1) at 180 degrees gives y = +10; rounding down
    // would give 15.
    const Case cases[] = {
        {0, 0.9, 0, 0, 0},    {0, -0.9, 0, 0, 0},    {2, 0.9, 0, 0, 10},
        {2, 0.9, 90, -10, 0}, {-3, 0.5, 180, 0, 10}, // -2.5 s: backwards
    };
    for (const Case& k : cases)
    {
        clock.setCurrentFrame(k.frame, GAnimationTrack::first_field, false);
        clock.setProcFrameShift(k.shift);
        cloud.set_drift_azimuth(k.azimuth_degrees * std::numbers::pi / 180);
        const Vector3D d = cloud.drift_offset();
        EXPECT_NEAR(d.x, k.x, 1e-9) << k.frame << " " << k.azimuth_degrees;
        EXPECT_NEAR(d.y, k.y, 1e-9) << k.frame << " " << k.azimuth_degrees;
        EXPECT_EQ(d.z, 0.0);
    }
    cloud.set_drift_azimuth(std::numbers::pi / 2);
    // The direction is (-sin, cos) of the azimuth: 0 points along +y and 90 degrees along -x.
    const Vector3D dir = cloud.drift_direction();
    EXPECT_NEAR(dir.x, -1, 1e-12);
    EXPECT_NEAR(dir.y, 0, 1e-12);
    cloud.m_drift = false;
    // At frame 7 a drifting cloud would have moved by 35, so the zero offset comes from the switch
    // and not from the time.
    clock.setCurrentFrame(7, GAnimationTrack::first_field, false);
    EXPECT_EQ(cloud.drift_offset().length(), 0.0);
    MovieController::Set(before);
}

namespace
{
/// A cloud record of the given version written by hand: what each version
/// holds, from a cloud of non-default values.
void WriteCloudRecord(opstream& os, int version, G3DCloud& from)
{
    // The version byte comes first. Later versions only append fields, so the conditions below add
    // up and their order must not change.
    os.writeByte(uint8_t(version));
    // The qualified call writes the base part alone, without the cloud's own override.
    from.RenderableObject::write(os);
    os.writeDWord(from.m_clusters);
    os << from.m_spread_x << from.m_spread_y << from.m_spread_z;
    os.writeDWord(uint32_t(from.m_seed));
    if (version >= 1)
    {
        os.writeDWord(uint32_t(from.m_details));
        os.writeDWord(uint32_t(from.m_density));
    }
    if (version >= 2)
    {
        os << from.m_azimuth << from.m_velocity;
        os.writeByte(from.m_drift);
    }
    if (version >= 3)
        os << from.m_max_contrast << from.m_min_contrast;
}

// The fractions used here are exact in binary, so the values read back can be compared with ==.
// The negative seed also checks the way through an unsigned field and back.
void SetOddCloud(G3DCloud& c)
{
    c.m_clusters = 9;
    c.m_spread_x = 0.25;
    c.m_spread_y = 0.5;
    c.m_spread_z = 0.125;
    c.m_seed = -77;
    c.m_details = 2;
    c.m_density = 11;
    c.m_azimuth = 1.5;
    c.m_velocity = -3;
    c.m_drift = true;
    c.m_max_contrast = 2;
    c.m_min_contrast = 1;
}
} // namespace

TEST(CloudRecord, EveryVersionReadsWithTheDefaultsOfWhatItLacks)
{
    const G3DCloud defaults;
    G3DCloud odd;
    SetOddCloud(odd);
    for (int version = 0; version <= G3DCloud::kRecordVersion; ++version)
    {
        ompstream os;
        WriteCloudRecord(os, version, odd);
        impstream is(os.buffer(), os.length());
        G3DCloud back;
        back.read(is);
        EXPECT_FALSE(is.fail()) << version;
        // Nothing left over shows that the reader takes exactly the fields of that version.
        EXPECT_EQ(is.bytesLeft(), 0) << version;
        EXPECT_EQ(back.m_clusters, 9u);
        EXPECT_EQ(back.m_spread_x, 0.25);
        EXPECT_EQ(back.m_spread_z, 0.125);
        EXPECT_EQ(back.m_seed, -77);
        // A field comes from the record if its version holds it, otherwise from a new cloud. For
        // version 1 the details are the written 2, while azimuth, velocity, drift and contrasts
        // are the defaults.
        const G3DCloud& v1 = version >= 1 ? odd : defaults;
        EXPECT_EQ(back.m_details, v1.m_details) << version;
        EXPECT_EQ(back.m_density, v1.m_density) << version;
        const G3DCloud& v2 = version >= 2 ? odd : defaults;
        EXPECT_EQ(back.m_azimuth, v2.m_azimuth) << version;
        EXPECT_EQ(back.m_velocity, v2.m_velocity) << version;
        EXPECT_EQ(back.m_drift, v2.m_drift) << version;
        const G3DCloud& v3 = version >= 3 ? odd : defaults;
        EXPECT_EQ(back.m_max_contrast, v3.m_max_contrast) << version;
        EXPECT_EQ(back.m_min_contrast, v3.m_min_contrast) << version;
    }
    // The cloud's own writer gives the latest form.
    ompstream mine, hand;
    odd.write(mine);
    WriteCloudRecord(hand, G3DCloud::kRecordVersion, odd);
    // Equal lengths are required first, so that memcmp does not read past the shorter buffer.
    ASSERT_EQ(mine.length(), hand.length());
    EXPECT_EQ(std::memcmp(mine.buffer(), hand.buffer(), size_t(mine.length())), 0);
}

TEST(CloudRecord, RefusesWhatItCannotGrowAndKeepsItsValues)
{
    struct Case
    {
        const char* what;
        int version;
        uint32_t clusters;
        int32_t details, density;
        long cut;
    };
    // Each row spoils one thing only. The later version is written with the same fields as the
    // latest one, so just its first byte can cause the refusal.
    const Case cases[] = {
        {"later version", G3DCloud::kRecordVersion + 1, 7, 1, 25, 0},
        {"clusters beyond the page", 3, G3DCloud::kMostClusters + 1, 1, 25, 0},
        {"details beyond the deepest level", 3, 7, G3DCloud::kDeepestLevel + 1, 25, 0},
        {"negative details", 3, 7, -1, 25, 0},
        {"density beyond the page", 3, 7, 1, G3DCloud::kMostDensity + 1, 0},
        {"cut short", 3, 7, 1, 25, 3},
    };
    for (const Case& k : cases)
    {
        G3DCloud from;
        from.m_clusters = k.clusters;
        from.m_details = k.details;
        from.m_density = k.density;
        ompstream os;
        WriteCloudRecord(os, k.version, from);
        // Cutting 3 bytes breaks off inside the last field, after everything before it has been
        // read. The object may therefore take over the values only once the whole record is in.
        impstream is(os.buffer(), os.length() - k.cut);
        G3DCloud back;
        // Set apart from the seed in the record, so that a partly stored record would show even
        // where clusters and details equal those of a new cloud.
        back.m_seed = 5;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception) << k.what;
        EXPECT_EQ(back.m_clusters, 7u) << k.what;
        EXPECT_EQ(back.m_details, 1) << k.what;
        EXPECT_EQ(back.m_seed, 5) << k.what;
    }
}

TEST(CloudRecord, ANewCloudIsScaledBy100AndCarriesACloudsShader)
{
    G3DCloud cloud;
    const Vector3D corner = cloud.get_loc_matr() * Vector3D(1, 1, 1);
    EXPECT_NEAR(corner.x, 100, 1e-9);
    EXPECT_NEAR(corner.z, 100, 1e-9);
    Shader* root = cloud.get_shaders();
    ASSERT_NE(root, nullptr);
    // Checked before at(0) is used: the root shader is a container with a single entry.
    ASSERT_EQ(root->getCount(), 1);
    EXPECT_NE(g_cast<CloudsShader>(root->at(0)), nullptr);
}

TEST(CloudQueue, EveryCloudQueuesOneElementOfKind4AtAFixedDistance)
{
    rendertest::TestRenderer r(32, 32);
    RenderingQueue queue(r);
    G3DCloud near_cloud, far_cloud;
    // The shift stands on the left, so it acts after the cloud's own scaling and moves it by 5000
    // and not by 100 times as much.
    far_cloud.set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 5000)) * far_cloud.get_loc_matr());
    near_cloud.collect_objects_for_draw(queue, r, G3D_Object::RendererType::SoftwareVertex, 1);
    far_cloud.collect_objects_for_draw(queue, r, G3D_Object::RendererType::SoftwareVertex, 1);
    ASSERT_EQ(queue.getCount(), 2);
    for (long i = 0; i < queue.getCount(); ++i)
    {
        EXPECT_EQ(queue.at(i)->get_type(), G3DCloud::kQueueKind);
        // Both clouds carry the same constant although one lies 5000 further along z, so the
        // distance does not follow the position.
        EXPECT_EQ(queue.at(i)->get_distance(), -100000.0f);
    }
}
