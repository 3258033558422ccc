// Scattered clusters: the garden against the three streams written out,
// the rim scale, clipping by the area, the builds that plant nothing, the
// cap on a garden's size and the record.
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/ScatteredObjectsClusters.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/PointArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace scatterertest;

namespace
{
// One seedling reduced to the two values the tests compare. Both the built garden and the
// hand-written one become lists of these, so they can be matched index by index.
struct Planted
{
    Vector2D point;
    float scale;
};

/// A tree-cluster contents over an area of the flat grid, and the garden
/// its placement part plants into.
struct ClusterStage
{
    // The initialiser list names just two members, but all four are built in the order they are
    // declared below. The garden needs a ready mesh and ready clusters, so it has to stay the last
    // member.
    explicit ClusterStage(std::initializer_list<Vector2D> region)
        : area(RegionOf(region)), garden(mesh.get(), &clusters)
    {
        clusters.set_seed(4711);
        clusters.set_distance(20);
    }
    bool build(SeedlingGenerator* generator)
    {
        // The qualified name runs the placement part's own build, bypassing any override in
        // TreesClustersInArea. The garden planted into is therefore the stage's, where dump() can
        // read it.
        return clusters.ScatteredObjectsClusters::build_garden(&garden, mesh.get(), &area,
                                                               generator);
    }
    std::vector<Planted> dump() const
    {
        std::vector<Planted> got;
        for (int i = 0; i < garden.get_seedlings_count(); ++i)
        {
            Seedling& s = garden.get_seedling(i);
            // A seedling of another kind has no scale to read and counts as 1. Tests with a rim
            // scale other than 1 need a generator that makes ObjectSeedlings, or the comparison
            // fails.
            auto* shown = dynamic_cast<ObjectSeedling*>(&s);
            got.push_back({s.getPoint(), shown ? shown->data().scaleX : 1.0f});
        }
        return got;
    }

    std::unique_ptr<ProjectableMesh> mesh = FlatGrid();
    TreesClustersInArea clusters;
    Area area;
    Garden garden;
};

/// The garden of the clusters written out from the streams: centres from
/// seeds s and 7s over the area's rectangle, offsets from 7s and 13s over
/// the square from -1 to 1, sizes from s; `inside` is the area.
template <class Inside>
std::vector<Planted> WrittenGarden(ClusterStage& s, Inside inside, double dMin, double dMax,
                                   long nMin, long nMax, double rim, bool clip)
{
    // The region hands out an array the caller has to free, hence the owning pointer.
    std::unique_ptr<PointArray> points(s.area.get_region()->get_point_array());
    Vector2D lo, hi;
    // This call must come before the streams are set up: it fills lo and hi, which bound the
    // centres. The cluster count comes from the class under test too, so an error in the count
    // itself would not show up as a difference here.
    const long n = s.clusters.seedlings_number(s.mesh.get(), lo, hi, points.get());
    const uint32_t seed = uint32_t(s.clusters.get_seed());
    // The products are taken in unsigned 32 bits, where overflow wraps harmlessly, and then cut to
    // 31 bits. For seed 4711 the starting values are 4711, 32977 and 61243, and the mask changes
    // none of them.
    WrittenStream cx{seed & 0x7fffffffu, lo.x, hi.x}, cy{(7u * seed) & 0x7fffffffu, lo.y, hi.y};
    WrittenStream ox{(7u * seed) & 0x7fffffffu, 1, -1}, oy{(13u * seed) & 0x7fffffffu, 1, -1};
    WrittenStream size{seed & 0x7fffffffu};
    const double L = 100;
    std::vector<Planted> want;
    // The centre and size streams step in the loop header, so a centre skipped by continue still
    // uses up its draw. The offset streams step just in the inner loop, so a skipped centre takes
    // no offsets and the next cluster goes on where the last one stopped.
    for (long i = 0; i < n; ++i, cx.next(), cy.next(), size.next())
    {
        const Vector2D C(cx.value(), cy.value());
        if (!inside(C))
            continue;
        const double t = size.value();
        // One draw t sets both the spread and the count, so a wider cluster also gets more objects
        // when both ranges rise. With diameters 10 to 20 and t = 0.5, R is 0.15.
        const double R = (dMin + t * (dMax - dMin)) / L;
        // The cast drops the fraction: 10 to 20 at t = 0.57 gives 15.7 and so 15 draws. A reversed
        // range needs no special case, as 30 to 5 at t = 0.5 gives 17.5 and so 17.
        const long m = long(nMin + t * (nMax - nMin));
        for (long j = 0; j < m; ++j, ox.next(), oy.next())
        {
            const double wx = ox.value(), wy = oy.value();
            const double r = std::sqrt(wx * wx + wy * wy);
            // Draws in the corners of the square are thrown away rather than drawn again. A
            // cluster thus holds fewer objects than m, about 78.5 percent of them, the share of
            // the square its inscribed circle covers.
            if (r > 1)
                continue;
            const Vector2D Q(C.x + R * wx, C.y + R * wy);
            // Clipping comes after both offsets are drawn, so turning it on removes objects
            // without moving the ones that stay.
            if (clip && !inside(Q))
                continue;
            // The scale runs in a straight line from 1 at the centre to rim at r = 1. At r = 0.5 a
            // rim of 2 gives 1.5 and a rim of 0 gives 0.5, while a rim of 1 leaves the size as it
            // is.
            want.push_back({Q, float(r * rim + 1 - r)});
        }
    }
    return want;
}

void ExpectSameGarden(const std::vector<Planted>& got, const std::vector<Planted>& want)
{
    // A fatal check, because the loop below indexes both lists by the length of the first. It ends
    // this helper alone; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].point.x, want[i].point.x, 1e-12) << i;
        EXPECT_NEAR(got[i].point.y, want[i].point.y, 1e-12) << i;
        EXPECT_NEAR(got[i].scale, want[i].scale, 1e-6) << i;
    }
}

/// Inside the unit square's middle, clear of its edges by a hair.
bool InMiddle(const Vector2D& p)
{
    // These bounds repeat the region the stream test gives its stage, so the two must change
    // together. The margin puts a point exactly on 0.2 or 0.8 outside.
    return p.x > 0.2 + 1e-9 && p.x < 0.8 - 1e-9 && p.y > 0.2 + 1e-9 && p.y < 0.8 - 1e-9;
}
} // namespace

TEST(ScatteredClusters, TheGardenFollowsTheThreeStreamsWithTheRimScale)
{
    struct Case
    {
        const char* what;
        double dMin, dMax;
        long nMin, nMax;
        double rim;
        bool clip;
    };
    // Equal diameters give R = 0.15 for any t, which isolates the count. The clipped row uses wide
    // clusters so that many objects would fall over the border.
    const Case cases[] = {
        {"defaults", 10, 20, 10, 20, 1, false},
        {"equal diameters", 15, 15, 5, 40, 1, false},
        {"vanishing at the rim", 10, 20, 10, 20, 0, false},
        {"doubled at the rim", 10, 20, 10, 20, 2, false},
        {"clipped by the area", 30, 40, 30, 40, 1, true},
        {"the fewest above the most", 10, 20, 30, 5, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClusterStage s({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
        s.clusters.set_diam_min(c.dMin);
        s.clusters.set_diam_max(c.dMax);
        s.clusters.set_n_obj_min(c.nMin);
        s.clusters.set_n_obj_max(c.nMax);
        s.clusters.set_boundary_scale(c.rim);
        s.clusters.set_respect_area(c.clip);
        ASSERT_TRUE(s.build(new CountingGenerator(true)));
        const std::vector<Planted> want =
            WrittenGarden(s, InMiddle, c.dMin, c.dMax, c.nMin, c.nMax, c.rim, c.clip);
        // Guards against a hollow pass, since two empty gardens would also compare as equal.
        ASSERT_GT(want.size(), 20u);
        ExpectSameGarden(s.dump(), want);
        if (!c.clip)
        {
            // Clusters at the border spill over it unless clipped.
            bool spilled = false;
            for (const Planted& p : want)
                spilled = spilled || !InMiddle(p.point);
            EXPECT_TRUE(spilled);
        }

        // The same seed, parameters, area and mesh: the same garden.
        ClusterStage again({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
        again.clusters.set_diam_min(c.dMin);
        again.clusters.set_diam_max(c.dMax);
        again.clusters.set_n_obj_min(c.nMin);
        again.clusters.set_n_obj_max(c.nMax);
        again.clusters.set_boundary_scale(c.rim);
        again.clusters.set_respect_area(c.clip);
        ASSERT_TRUE(again.build(new CountingGenerator(true)));
        ExpectSameGarden(again.dump(), s.dump());
    }
}

TEST(ScatteredClusters, BuildsThatPlantNothingOrDoNotStart)
{
    // No objects per cluster: true and empty.
    {
        // With both counts at 0, m is 0 whatever the size draw, so clusters are placed but draw
        // nothing.
        ClusterStage s({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        s.clusters.set_n_obj_min(0);
        s.clusters.set_n_obj_max(0);
        EXPECT_TRUE(s.build(new CountingGenerator(false)));
        EXPECT_EQ(s.garden.get_seedlings_count(), 0);
    }
    // A mesh without x extent: no cluster, true.
    {
        ClusterStage s({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        ProjectableMesh thin(2, 2, 0.0f, 0.0f, 0.0f, 100.0f);
        EXPECT_TRUE(s.clusters.ScatteredObjectsClusters::build_garden(
            &s.garden, &thin, &s.area, new CountingGenerator(false)));
        EXPECT_EQ(s.garden.get_seedlings_count(), 0);
        EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString(""));
    }
    // Not started: the generator stays with the caller.
    ClusterStage s({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // One generator serves all three refused builds and is freed here once. If a refused build
    // took it over, it would be freed twice.
    auto generator = std::make_unique<CountingGenerator>(false);
    EXPECT_FALSE(s.clusters.ScatteredObjectsClusters::build_garden(&s.garden, nullptr, &s.area,
                                                                   generator.get()));
    EXPECT_FALSE(s.clusters.ScatteredObjectsClusters::build_garden(&s.garden, s.mesh.get(), nullptr,
                                                                   generator.get()));
    // The placement part on its own, with no contents class around it, refuses even though the
    // mesh and the area are good.
    ScatteredObjectsClusters alone;
    EXPECT_FALSE(alone.build_garden(&s.garden, s.mesh.get(), &s.area, generator.get()));
    EXPECT_EQ(s.garden.get_seedlings_count(), 0);
}

TEST(ScatteredClusters, AGardenStopsAtItsCapKeepsWhatItPlantedAndSaysSo)
{
    // About 15 clusters of 100000 draws, three quarters of them kept.
    ClusterStage s({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    s.clusters.set_distance(25);
    // Equal limits make the count 100000 for any size draw. Fifteen clusters keeping 78.5 percent
    // would plant about 1.18 million, enough to pass the cap.
    s.clusters.set_n_obj_min(100000);
    s.clusters.set_n_obj_max(100000);
    ASSERT_TRUE(s.build(new CountingGenerator(false)));
    EXPECT_EQ(s.garden.get_seedlings_count(), ScatteredObjectsClusters::MaxGardenObjects);
    // The number is spelled out in the text, so a change to MaxGardenObjects has to be made here
    // as well.
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine),
              GString("Garden stopped at 1000000 objects."));
}

TEST(ScatteredClustersRecord, RoundTripsTheSixValuesAndScalesTheDiametersOnLoad)
{
    ScatteredObjectsClusters original;
    original.set_n_obj_min(3);
    // Too large for 16 bits: a record storing the count in two bytes would bring back 4464.
    original.set_n_obj_max(70000);
    original.set_diam_min(10);
    original.set_diam_max(20);
    original.set_respect_area(1);
    original.set_boundary_scale(0.25);
    ompstream os;
    original.save(os);

    // Halves the input scale until the test ends, so it also covers the refused loads below.
    // Lengths follow it, 10 becoming 5, while the counts and the boundary scale, a plain ratio, do
    // not.
    GInputScaleScope unit(0.5 * GSUSInfo::Scale());
    ScatteredObjectsClusters back;
    impstream is(os.buffer(), os.length());
    back.load(is);
    EXPECT_EQ(back.get_n_obj_min(), 3);
    EXPECT_EQ(back.get_n_obj_max(), 70000);
    EXPECT_DOUBLE_EQ(back.get_diam_min(), 5.0);
    EXPECT_DOUBLE_EQ(back.get_diam_max(), 10.0);
    EXPECT_TRUE(back.get_respect_area());
    EXPECT_DOUBLE_EQ(back.get_boundary_scale(), 0.25);

    // A record cut short, or one with a diameter that is not a number, is
    // refused and leaves the object as it was.
    ompstream bad;
    // The record's fields by hand: a byte, the two counts, the two diameters, the flag and the
    // boundary scale. The counts are valid and come before the bad diameter, so a load that stored
    // values as it read them would leave 2 in place of 70000.
    bad.writeByte(0);
    bad.writeDWord(1);
    bad.writeDWord(2);
    bad << std::nan("") << 1.0;
    bad.writeByte(0);
    bad << 1.0;
    // Dropping three bytes cuts into the final double, so the fields before it still read well.
    // The load has to hold them back until the whole record is in.
    for (long cut : {long(os.length()) - 3, long(bad.length())})
    {
        // The length alone tells which buffer to read, which works as long as the shortened record
        // and the bad one differ in length.
        impstream in(cut == long(bad.length()) ? bad.buffer() : os.buffer(), cut);
        EXPECT_THROW(back.load(in), InvalidPStream_Exception);
        EXPECT_EQ(back.get_n_obj_max(), 70000);
        EXPECT_DOUBLE_EQ(back.get_diam_min(), 5.0);
    }
}

TEST(ScatteredClustersRecord, SettersAnswerWhetherTheValueChanged)
{
    ScatteredObjectsClusters c;
    EXPECT_FALSE(c.set_diam_min(c.get_diam_min()));
    // A change of a billionth counts, so the setter compares exactly and not within a tolerance.
    EXPECT_TRUE(c.set_diam_min(c.get_diam_min() + 1e-9));
    EXPECT_FALSE(c.set_n_obj_max(c.get_n_obj_max()));
    EXPECT_TRUE(c.set_respect_area(1));
    // The flag is kept as a truth value: 2 means the same as the 1 already set, so nothing
    // changed.
    EXPECT_FALSE(c.set_respect_area(2));
}
