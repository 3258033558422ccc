// Object sets: the variation of their seedlings against the streams
// written out, the placement of a copy, and the records of every version.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/Matrix3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <utility>

using namespace scenetest;

namespace
{
// Turns the degrees of the parameter block into the radians that seedlings store. For example, an
// X angle drawn as 10 degrees is expected as about 0.1745.
const double kPi = 3.14159265358979323846;

/// One stream written out: x' = (843314861 x + 453816693) mod 2^31 from
/// its seed, its value x / 2^31 in [0, 1).
struct Stream
{
    // The largest factor used below is 19, giving 437227335. That is under 2^31, so each seed is
    // already a valid state and needs no reduction.
    explicit Stream(long factor) : state(uint32_t(factor * 23011965L)) {}
    uint32_t state;
    double value() const { return double(state) / 2147483648.0; }
    // The product needs 64 bits: a state just under 2^31 times 843314861 is about 1.8e18, far
    // beyond 32 bits. Multiplier and increment are both odd, so the lowest bit of the state flips
    // at each step.
    void next() { state = uint32_t((843314861ull * state + 453816693ull) % 2147483648ull); }
};

// A right triangle with corners given in 0..1. It covers 0.32 of the unit square, so a grid of
// candidates over the whole square has many that fall outside, which the stream test relies on.
Area* TriangleArea()
{
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (Vector2D p : {Vector2D(0.1, 0.1), Vector2D(0.9, 0.1), Vector2D(0.1, 0.9)})
        region->add_point_data(p);
    return new Area(region);
}

/// An object set of samples whose boxes are 1 x 2 x height, at places
/// that need not exist (nothing here loads them).
void AddSamples(ObjectSetContents& set, std::initializer_list<double> heights)
{
    // Numbers the paths from 0, so the samples of one set have different places and each gets its
    // own record in the cache.
    int i = 0;
    for (double h : heights)
    {
        const std::string path = "/no/such/folder/sample" + std::to_string(i++) + ".box";
        set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
        // Locations and boxes are parallel lists: entry i of both describes sample i. They must
        // grow together, or a seedling would be scaled by the box of another sample.
        set.get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, h)));
    }
    // Comes last, when both lists are filled. With false the samples are entered in the cache but
    // not read, which is why paths to no file do no harm here.
    set.register_samples(false);
}

// The cast is to a reference, so a seedling of another kind throws std::bad_cast and fails the
// test instead of being read as an ObjectSeedling.
const ObjectSeedling& SeedlingAt(ObjectSetContents& set, int i)
{
    return dynamic_cast<const ObjectSeedling&>(set.get_seedling(i));
}
} // namespace

TEST(ObjectSeedlings, VariationFollowsTheStreamsOfInsideCandidatesOnly)
{
    auto mesh = std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    std::unique_ptr<Area> area(TriangleArea());
    ObjectSetContents set;
    // Two different heights make the expected z scale depend on the sample chosen, so a wrong
    // choice also shows up as a wrong scale.
    AddSamples(set, {2, 4});
    Objcnt_data& p = set.parameters();
    // With the aspect kept, all three scales would be equal and the length and width streams could
    // not be observed.
    p.m_aspectCheckBox = 0;
    // Each range has its own ends, so two streams or two ranges that were swapped would give
    // different numbers.
    p.m_min_h = 10, p.m_max_h = 20, p.m_min_l = 1, p.m_max_l = 3, p.m_min_w = 2, p.m_max_w = 6;
    p.m_min_z = -1, p.m_max_z = 1;
    p.m_min_X_angle = 0, p.m_max_X_angle = 10, p.m_min_Y_angle = -5, p.m_max_Y_angle = 5;
    set.set_distance(5);
    set.set_area(area.get());
    ASSERT_TRUE(set.build_garden(mesh.get()));
    // Guards the loop below, which would pass without checking anything if the garden were empty.
    ASSERT_GT(set.get_seedlings_count(), 20);

    // The k-th kept seedling sees every stream stepped k + 1 times from its
    // seed: candidates outside the area step none.
    Stream chooser(1), length(1), width(5), height(7), offset(19), ax(17), ay(3), az(11);
    // All eight streams step together once per kept seedling, whether or not its value depends on
    // them. Stepping one of them conditionally would shift its values for the rest of the garden.
    Stream* all[] = {&chooser, &length, &width, &height, &offset, &ax, &ay, &az};
    auto between = [](double lo, double hi, const Stream& s) { return lo + s.value() * (hi - lo); };
    for (int k = 0; k < set.get_seedlings_count(); ++k)
    {
        SCOPED_TRACE(k);
        for (Stream* s : all)
            s->next();
        const ObjectSeedlingData& d = SeedlingAt(set, k).data();
        // The sample is the state modulo the number of samples, here its lowest bit. The seed
        // 23011965 is odd, so the first step gives an even state and sample 0, the next one sample
        // 1, and so on in turn.
        const int sample = int(chooser.state % 2);
        const double boxHeight = sample == 0 ? 2 : 4;
        EXPECT_EQ(d.sample, sample);
        EXPECT_TRUE(d.location == *set.get_locations()->at(sample));
        // The parameters hold target sizes while a seedling holds factors, so the size drawn is
        // divided by the edge of the sample's box. A height stream at 0.5 draws 15, which is a
        // factor of 7.5 for the box of height 2 and 3.75 for the one of height 4.
        EXPECT_FLOAT_EQ(d.scaleZ, float(between(10, 20, height) / boxHeight));
        EXPECT_FLOAT_EQ(d.scaleX, float(between(1, 3, length) / 1));
        // The boxes are 2 wide along y, hence the divisor. Along x they are 1 long, and the length
        // drawn is the factor itself.
        EXPECT_FLOAT_EQ(d.scaleY, float(between(2, 6, width) / 2));
        EXPECT_FLOAT_EQ(d.offset, float(between(-1, 1, offset)));
        EXPECT_FLOAT_EQ(d.angleX, float(between(0, 10, ax) * kPi / 180));
        EXPECT_FLOAT_EQ(d.angleY, float(between(-5, 5, ay) * kPi / 180));
        // The test sets no range for the z angle, so this also pins the default of the parameter
        // block: a full turn from -180 to 180 degrees.
        EXPECT_FLOAT_EQ(d.angleZ, float(between(-180, 180, az) * kPi / 180));
        // Kept as the streams always were: two samples alternate strictly.
        if (k > 0)
            EXPECT_NE(d.sample, SeedlingAt(set, k - 1).data().sample);
    }
}

TEST(ObjectSeedlings, RangesSwitchesAndPlacementAsTheCasesSay)
{
    auto mesh = std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    std::unique_ptr<Area> area(TriangleArea());
    struct Case
    {
        // Each case changes the default parameters with `set` before the garden is built, then
        // `check` runs on every seedling of that garden.
        const char* what;
        std::function<void(Objcnt_data&)> set;
        std::function<void(const ObjectSeedlingData&, ObjectSeedling&)> check;
    };
    const Case cases[] = {
        {"keep aspect: the three scales are equal",
         [](Objcnt_data& p)
         {
             p.m_aspectCheckBox = 1;
             // Length and width ranges that do not match the height. If either were still used,
             // the scales could not come out equal.
             p.m_min_l = 1, p.m_max_l = 100, p.m_min_w = 7, p.m_max_w = 9;
         },
         [](const ObjectSeedlingData& d, ObjectSeedling&)
         {
             EXPECT_EQ(d.scaleX, d.scaleZ);
             EXPECT_EQ(d.scaleY, d.scaleZ);
         }},
        {"equal ends of the ranges: exactly that size whatever the sample",
         [](Objcnt_data& p)
         {
             p.m_aspectCheckBox = 0;
             // With both ends equal, the stream's value drops out. Height 12 needs a factor of 6
             // for the sample of height 2 and of 3 for the sample of height 4, so the product with
             // the box is what stays constant.
             p.m_min_h = p.m_max_h = 12, p.m_min_l = p.m_max_l = 3, p.m_min_w = p.m_max_w = 5;
         },
         [](const ObjectSeedlingData& d, ObjectSeedling& s)
         {
             // Compared with a tolerance because the scales are stored as floats.
             EXPECT_NEAR(s.getHeight(), 12, 1e-5);
             EXPECT_NEAR(d.scaleX * 1, 3, 1e-6);
             // Multiplying by the box's width of 2 undoes the division made when the scale was
             // derived: 5 becomes a factor of 2.5 and back.
             EXPECT_NEAR(d.scaleY * 2, 5, 1e-6);
         }},
        {"no x and y turns: the placement turns about z only",
         [](Objcnt_data& p)
         {
             p.m_min_X_angle = p.m_max_X_angle = p.m_min_Y_angle = p.m_max_Y_angle = 0;
             // A range away from zero ensures that the turn is really there. With an angle of 0
             // the sine check below would hold even for a placement that ignored it.
             p.m_min_Z_angle = 30, p.m_max_Z_angle = 60;
         },
         [](const ObjectSeedlingData& d, ObjectSeedling& s)
         {
             // A unit step along x of the sample lands turned by angle z and
             // scaled by scale x, from the root.
             const Matrix3D m = s.placement_matrix();
             // Subtracting the root removes the move, leaving the x axis of the sample as turned
             // and scaled. An angle of 30 degrees and a scale of 2 give about (1.732, 1, 0).
             const Vector3D step = m * Vector3D(1, 0, 0) - s.getRoot();
             EXPECT_NEAR(step.x, d.scaleX * std::cos(d.angleZ), 1e-5);
             EXPECT_NEAR(step.y, d.scaleX * std::sin(d.angleZ), 1e-5);
             // A turn about z keeps the step level. A height here would mean that an x or y turn
             // had crept in.
             EXPECT_NEAR(step.z, 0, 1e-9);
         }},
        {"no turns at all: scale and move only",
         [](Objcnt_data& p)
         {
             p.m_min_X_angle = p.m_max_X_angle = p.m_min_Y_angle = p.m_max_Y_angle = 0;
             p.m_min_Z_angle = p.m_max_Z_angle = 0;
         },
         [](const ObjectSeedlingData& d, ObjectSeedling& s)
         {
             // The rightmost matrix acts first: the sample is scaled about its own origin and then
             // moved to the root. In the other order the root itself would be scaled.
             const Matrix3D want =
                 Matrix3D::shift(s.getRoot()) * Matrix3D::scale(d.scaleX, d.scaleY, d.scaleZ);
             EXPECT_LT(MaxDifference(s.placement_matrix(), want), 1e-9);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh set per case, so parameters changed by one case do not leak into the next.
        ObjectSetContents set;
        AddSamples(set, {2, 4});
        // The parameters must be in place before build_garden, since the seedlings it makes
        // already hold their final scales and angles.
        c.set(set.parameters());
        set.set_distance(10);
        set.set_area(area.get());
        ASSERT_TRUE(set.build_garden(mesh.get()));
        ASSERT_GT(set.get_seedlings_count(), 3);
        for (int k = 0; k < set.get_seedlings_count(); ++k)
        {
            // The checks call methods that need a non-const seedling, while SeedlingAt hands out a
            // const one.
            auto& s = const_cast<ObjectSeedling&>(SeedlingAt(set, k));
            c.check(s.data(), s);
        }
    }
    // Without samples there is no generator.
    ObjectSetContents empty;
    // The area is set, so the missing samples are what makes build_garden return false.
    empty.set_area(area.get());
    EXPECT_FALSE(empty.build_garden(mesh.get()));
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString("Empty contents!"));
}

namespace
{
/// Box files in a scratch folder.
struct SampleFiles
{
    // Writes a real box file and returns its path. Tests use it where a sample has to be loaded,
    // unlike the invented paths of AddSamples.
    GString box(const std::string& name, double height)
    {
        const std::string path = folder.file(name);
        Box3D box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, height),
                  RGB_Color(1, 2, 3));
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(&box));
        return GString(path.c_str());
    }
    mrvtest::ScratchFolder folder;
};

/// The gardener part of old object sets: version 0, seed, distance and
/// the relative height range (maximum first).
void OldGardener(opstream& os, float max, float min)
{
    os.writeByte(0);
    // The argument types select the stream operators and so are part of the layout: an int seed
    // followed by three floats. The seed 99 is looked for again after reading.
    os << int(99) << 40.0f << max << min;
}

/// Restores the input scale.
struct InputScale
{
    // The destructor sets the scale to 1 and not to a remembered value, so two of these must not
    // be nested: the end of the inner one would also end the outer one's scale.
    explicit InputScale(double scale) { GSUSInfo::InputScale(scale); }
    ~InputScale() { GSUSInfo::InputScale(1.0); }
};
} // namespace

TEST(ObjectSetRecord, OldVersionsReadAsTheyWereStored)
{
    SampleFiles files;
    // The file's box is 4 high while the box stored by version 1 is 6 high. The difference shows
    // which of the two the heights were multiplied by.
    const GString tall = files.box("tall.box", 4);
    struct Case
    {
        const char* what;
        int version;
        bool samples;
        // The stored relative range is 1 to 2. Version 0 multiplies it by the file's height 4,
        // giving 4 to 8; version 1 by the stored height 6, giving 6 to 12.
        double minH, maxH; // after reading
        double boxHeight;  // of the first sample; -1: none
    };
    // Version 0 holds no boxes: they come from the loaded samples. Heights
    // were relative to the first sample; without one they stay as stored.
    const Case cases[] = {
        {"version 0 with a sample", 0, true, 4, 8, 4},
        {"version 0 without samples", 0, false, 1, 2, -1},
        {"version 1 with a sample", 1, true, 6, 12, 6},
        {"version 1 without samples", 1, false, 1, 2, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The body is written by hand under the class name, field by field, so the reader meets an
        // old layout that the current writer does not produce.
        FixtureRecord record("ObjectSetContents",
                             [&](opstream& os)
                             {
                                 os.writeByte(uint8_t(c.version));
                                 OldGardener(os, 2.0f, 1.0f);
                                 // The count comes first and tells the reader how many paths
                                 // follow. With a count of 0 the next field is the bitmap path.
                                 os << int(c.samples ? 1 : 0);
                                 if (c.samples)
                                     os << GFile(tall);
                                 os << GFile("old.bmp");
                                 // The boxes come after the bitmap path, not beside the sample
                                 // paths, and their number is the count already written.
                                 if (c.version == 1 && c.samples)
                                     os << GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                                                Vector3D(0, 0, 6));
                             });
        std::unique_ptr<ObjectSetContents> set(ReadRecord<ObjectSetContents>(WriteRecord(record)));
        ASSERT_TRUE(set);
        EXPECT_EQ(set->get_version_read(), c.version);
        EXPECT_EQ(set->nSamples(), c.samples ? 1 : 0);
        EXPECT_EQ(set->get_seed(), 99);
        EXPECT_DOUBLE_EQ(set->parameters().m_min_h, c.minH);
        EXPECT_DOUBLE_EQ(set->parameters().m_max_h, c.maxH);
        // The default spreads the heights to the other sizes.
        EXPECT_DOUBLE_EQ(set->parameters().m_max_w, c.maxH);
        // The old layout has no parameter block, so the block's own copy of the seed must be
        // filled from the gardener part.
        EXPECT_EQ(set->parameters().m_magic, 99);
        if (c.boxHeight > 0)
            EXPECT_DOUBLE_EQ(set->bounding_box_for(0).getZlen(), c.boxHeight);
    }
}

// Parameter blocks 1 to 3 held the placing conditions field by field: the
// switch, the height band (in the unit read), the slope band, the sector
// (in the first version by its two bounds), the exposure and the text, and
// in version 3 the tracks of both. Each reads, and what it reads is then
// written as the current version and read back the same.
TEST(ObjectSetRecord, ParameterBlocksThatHeldTheirConditionsRead)
{
    struct Case
    {
        int version;
        double azimuth, range; // as read
    };
    // The same stored pair 30 and 70 means different things. Version 1 reads it as bounds, giving
    // the middle (30 + 70) / 2 = 50 and a range of 20 to either side; versions 2 and 3 take it as
    // azimuth 30 and range 70.
    const Case cases[] = {{1, 50, 20}, {2, 30, 70}, {3, 30, 70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        FixtureRecord record(
            "ObjectSetContents",
            [&](opstream& os)
            {
                // Two version numbers are at work: this one belongs to the object set and stays 2,
                // while the one written further down belongs to the parameter block and varies by
                // case.
                os.writeByte(2);
                OldGardener(os, 2.0f, 1.0f);
                os << int(0); // no sample paths, no boxes
                os.writeByte(uint8_t(c.version));
                os.writeWord(1); // keep aspect
                // Lengths, all scaled by the input unit. The last one, 7, is the maximum height
                // and is expected as 14 when read at scale 2.
                for (double v : {-1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0})
                    os << v;
                os << GFile("old.bmp");
                for (double v : {-10.0, 10.0, -20.0, 20.0, -180.0, 180.0})
                    os << v;
                // The stored word has the sense of m_Ignore, so 0 means that the conditions apply.
                os.writeWord(0); // the conditions switched on
                // heights, slopes, the sector, the exposure
                for (double v : {2.0, 8.0, 5.0, 35.0, 30.0, 70.0, 12.0})
                    os << v;
                GText text("old notes");
                os.writeStreamable(&text);
                if (c.version == 3)
                {
                    // Default-built objects supply the tracks, as the test needs their place in
                    // the layout and not particular keys.
                    Objcnt_data block;
                    for (int i = 0; i < Objcnt_data::TrackCount; ++i)
                        os << block.track(i);
                    PlacingConditions conditions;
                    // The tracks have an order of their own: exposure stands before azimuth and
                    // range here, although among the plain values above it comes after them.
                    for (GAnimationTrack* t :
                         {&conditions.min_h_track(), &conditions.max_h_track(),
                          &conditions.min_slope_track(), &conditions.max_slope_track(),
                          &conditions.exposure_track(), &conditions.azimuth_track(),
                          &conditions.azimuth_range_track()})
                        os << *t;
                }
            });
        // Kept as a string because it is read twice: whole at scale 2, and later cut short.
        const std::string bytes = WriteRecord(record);
        std::unique_ptr<ObjectSetContents> set;
        {
            // The block limits the scale to this one read. The writing and reading back further
            // down run at scale 1, where lengths stay as they are.
            InputScale scale(2.0);
            set.reset(ReadRecord<ObjectSetContents>(bytes));
        }
        ASSERT_TRUE(set);
        const PlacingConditions& p = set->parameters().m_placing;
        EXPECT_EQ(p.m_Ignore, 0);
        // Of the conditions, just the height band is a length: 2 and 8 become 4 and 16 at scale 2.
        // Slopes, sector and exposure are angles and keep their stored values.
        EXPECT_DOUBLE_EQ(p.m_MinH, 4.0);
        EXPECT_DOUBLE_EQ(p.m_MaxH, 16.0);
        EXPECT_DOUBLE_EQ(p.m_MinSlopeAngle, 5.0);
        EXPECT_DOUBLE_EQ(p.m_MaxSlopeAngle, 35.0);
        EXPECT_DOUBLE_EQ(p.m_Azimuth, c.azimuth);
        EXPECT_DOUBLE_EQ(p.m_AzimuthRange, c.range);
        EXPECT_DOUBLE_EQ(p.m_ExposureThresholdAngle, 12.0);
        // The cosine is not in the record. It has to be computed after loading, or the conditions
        // would work with a value that does not match the slope of 35 degrees.
        EXPECT_DOUBLE_EQ(p.m_CosMaxSlope, std::cos(35.0 * std::acos(-1.0) / 180)) << "derived";
        EXPECT_DOUBLE_EQ(set->parameters().m_max_h, 14.0) << "lengths in the unit read";
        EXPECT_EQ(set->parameters().m_absolute_scale, 0);
        const std::string first = WriteRecord(*set);
        std::unique_ptr<ObjectSetContents> again(ReadRecord<ObjectSetContents>(first));
        ASSERT_TRUE(again);
        // Comparing bytes covers the fields not checked one by one above, the tracks among them.
        EXPECT_EQ(WriteRecord(*again), first);
        // Cut inside the conditions, the record is refused.
        EXPECT_THROW(ReadRecord<ObjectSetContents>(bytes.substr(0, bytes.size() - 40)),
                     InvalidPStream_Exception);
    }
}

TEST(ObjectSetRecord, CurrentVersionRoundTripsByteIdentical)
{
    ObjectSetContents set;
    // The sample paths lead nowhere, so the box height checked after reading can have come from
    // the record alone.
    AddSamples(set, {2, 4});
    set.set_seed(31);
    set.set_use_flipboards(1);
    set.parameters().m_min_z = -2;
    set.parameters().m_max_Y_angle = 15;
    set.parameters().m_absolute_scale = 0;
    const std::string bytes = WriteRecord(set);
    std::unique_ptr<ObjectSetContents> back(ReadRecord<ObjectSetContents>(bytes));
    ASSERT_TRUE(back);
    // Equal bytes do not prove that a field is stored, because one skipped by both writer and
    // reader would pass too. The getters below cover that for the values set above.
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_EQ(back->nSamples(), 2);
    EXPECT_DOUBLE_EQ(back->bounding_box_for(1).getZlen(), 4);
    EXPECT_EQ(back->get_use_flipboards(), 1);
    EXPECT_EQ(back->parameters().m_absolute_scale, 0);
    // The seed given to set_seed, not to the parameter block, comes back in the block as well.
    EXPECT_EQ(back->parameters().m_magic, 31);
    // A damaged sample count is refused with the stream error.
    FixtureRecord damaged("ObjectSetContents",
                          [](opstream& os)
                          {
                              os.writeByte(2);
                              OldGardener(os, 2.0f, 1.0f);
                              // The record ends after this count of 2147483647, so it must be
                              // refused and not taken as a number of samples to read or to make
                              // room for.
                              os << int(0x7fffffff);
                          });
    EXPECT_THROW(ReadRecord<ObjectSetContents>(WriteRecord(damaged)), InvalidPStream_Exception);
}

// A length that the unit it is read in makes infinite is refused, as the
// record written of it would be; in a unit that keeps it finite it is read.
TEST(ObjectSetRecord, LengthsTooLongForTheirUnitAreRefused)
{
    ObjectSetContents set;
    // Finite in itself, and so written without trouble at scale 1. Read at scale 1e200 it would be
    // 1e400, past the largest double of about 1.8e308.
    set.parameters().m_max_h = 1e200;
    const std::string bytes = WriteRecord(set);
    {
        InputScale scale(1e200);
        EXPECT_THROW(ReadRecord<ObjectSetContents>(bytes), InvalidPStream_Exception);
    }
    // The inner block has already put the scale back to 1. This object holds its scale to the end
    // of the test, where 1e200 times 1e100 still fits.
    InputScale scale(1e100);
    std::unique_ptr<ObjectSetContents> back(ReadRecord<ObjectSetContents>(bytes));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->parameters().m_max_h, 1e300);
}

// An old set whose heights were relative to a stored box that is not
// finite is refused: its heights would be written as no record holds them.
TEST(ObjectSetRecord, AnOldSetWithABoxThatIsNotFiniteIsRefused)
{
    SampleFiles files;
    // The sample file exists and is sound, which leaves the stored box as the reason for the
    // refusal.
    const GString tall = files.box("tall.box", 4);
    const double endless = std::numeric_limits<double>::infinity();
    FixtureRecord record("ObjectSetContents",
                         [&](opstream& os)
                         {
                             os.writeByte(1);
                             // The relative range of 1 to 2 times an infinite box height would
                             // give infinite heights.
                             OldGardener(os, 2.0f, 1.0f);
                             os << int(1) << GFile(tall) << GFile("old.bmp");
                             os << GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                                        Vector3D(0, 0, endless));
                         });
    EXPECT_THROW(ReadRecord<ObjectSetContents>(WriteRecord(record)), InvalidPStream_Exception);
}

TEST(ObjectSetRecord, SeedlingDataReadsPathsOfVersionZeroAndScalesByTheInputScale)
{
    struct Case
    {
        const char* what;
        int version;
        double inputScale;
    };
    // A place's own record sets the input scale to its writer's units, so
    // the place form is read at scale 1 here.
    const Case cases[] = {{"version 0: a file path", 0, 2.0}, {"version 1: a place", 1, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ompstream os;
        os.writeByte(uint8_t(c.version));
        os << int(3);
        GObjectPlace place("/no/such/folder/rock.box", 1);
        if (c.version == 0)
            os << GFile("/no/such/folder/rock.box");
        else
            os.writeStreamable(&place);
        // In order: the scales along x, y and z, the offset, and the turns about x, y and z. At
        // input scale 2 the first four double, so 1.5 is read as 3, while the angles stay.
        os << 1.5f << 2.0f << 2.5f << 0.5f << 0.1f << 0.2f << 0.3f;
        // Set after the writing, so that the scale acts on the load alone.
        InputScale scale(c.inputScale);
        // The input stream reads from the buffer of `os`, which therefore has to stay alive and
        // unchanged until the load is done.
        impstream is(os.buffer(), os.length());
        ObjectSeedlingData data;
        // Set to 1 beforehand so that the 0 expected afterwards shows that load resets it.
        data.makePersistent = 1;
        data.load(is);
        EXPECT_EQ(data.sample, 3);
        EXPECT_TRUE(data.location == place);
        // Stored files expect the scales read as lengths.
        EXPECT_FLOAT_EQ(data.scaleX, float(1.5 * c.inputScale));
        EXPECT_FLOAT_EQ(data.scaleZ, float(2.5 * c.inputScale));
        EXPECT_FLOAT_EQ(data.offset, float(0.5 * c.inputScale));
        EXPECT_FLOAT_EQ(data.angleZ, 0.3f);
        EXPECT_EQ(data.makePersistent, 0);
    }
    // The current version comes back byte for byte at input scale 1.
    ObjectSeedlingData data;
    data.sample = 1;
    data.location = GObjectPlace("/no/such/folder/fern.box", 1);
    data.scaleY = 4;
    data.angleX = 0.25f;
    ompstream os;
    data.save(os);
    impstream is(os.buffer(), os.length());
    ObjectSeedlingData back;
    back.load(is);
    ompstream again;
    back.save(again);
    // The strings are built with explicit lengths because the record holds zero bytes, at which a
    // plain C string comparison would stop.
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())),
              std::string(os.buffer(), size_t(os.length())));
}

TEST(ObjectSetDrawing, ASoftwareRenderingLoadsTheSamplesAndAsksAgainAboutMissingOnes)
{
    SampleFiles files;
    const GString tall = files.box("tall.box", 4);
    struct Case
    {
        const char* what;
        RendererType type;
        bool preview;
        bool loads;
    };
    const Case cases[] = {
        {"software rendering", RendererType::SoftwarePixel, false, true},
        {"wire frame", RendererType::Wireframe, false, false},
        {"a preview view port", RendererType::SoftwarePixel, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ObjectSetContents set;
        set.get_locations()->insert(new GObjectPlace(tall.c_str(), 1));
        // An empty box as a partner for the location, since the two lists must have equal lengths.
        set.get_boxes()->insert(new GBox);
        set.register_samples(false);
        ObjectData* record = ObjectSeedling::Cache.get_data(*set.get_locations()->at(0), &set);
        ASSERT_NE(record, nullptr);
        // Registration alone has read nothing, so an object found after the callback was loaded by
        // it.
        ASSERT_EQ(record->loadedObject(), nullptr);
        // Switched off first, so that the callback turning it on again can be seen.
        ObjectData::b_show_warning = false;
        ViewPortSettings::Reason_BaseInfo info;
        info.renderer_type = c.type;
        info.preview = c.preview;
        // The set is not passed in: it has to have subscribed itself to this callback when it was
        // made.
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawBegins, &info);
        EXPECT_EQ(record->loadedObject() != nullptr, c.loads);
        // The two effects have different conditions. Software rendering turns the warnings on even
        // for a preview, while the samples are loaded only when it is not a preview.
        EXPECT_EQ(ObjectData::b_show_warning.load(), c.type == RendererType::SoftwarePixel);
    }
    // The flag is shared by the whole program, so it is left on for the tests that follow.
    ObjectData::b_show_warning = true;
}

TEST(ObjectSeedlings, AGeneratorForAnotherKindReportsOnceAndMakesPlainSeedlings)
{
    mrvtest::MessageBoxAnswer answers(IDOK);
    GardenerContents plain;
    // The contents are checked in the constructor, so the message is already there before the
    // first seedling is asked for.
    ObjectSeedlingGenerator generator(&plain);
    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_NE(answers.texts()[0].find("Invalid contents type in"), std::string::npos);
    for (int i = 0; i < 3; ++i)
    {
        // The caller owns what get_next returns.
        std::unique_ptr<Seedling> seedling(generator.get_next());
        EXPECT_STREQ(seedling->type_name(), "Seedling");
        EXPECT_EQ(seedling->get_contents(), &plain);
    }
    // Three seedlings later the count is still one: get_next falls back without a message of its
    // own.
    EXPECT_EQ(answers.texts().size(), 1u);
}

TEST(ObjectSetRecord, ALocationsListHoldingAnotherClassIsRefused)
{
    // The list's items are read as places; a record that holds something
    // else must not come back as one.
    auto* text = new GText("not a place");
    std::string bytes;
    {
        LocationsList list;
        list.insert(new GObjectPlace("/no/such/folder/rock.box", 1));
        list.insert(reinterpret_cast<GObjectPlace*>(static_cast<GStreamable*>(text)));
        bytes = WriteRecord(list);
        // Taken out before the list goes out of scope, so the list does not destroy the text as a
        // GObjectPlace. It is destroyed through its own base class below.
        list.at_remove(1);
    }
    GStreamable::destroy(text);
    EXPECT_THROW(ReadRecord<LocationsList>(bytes), InvalidPStream_Exception);
}

TEST(ObjectSetDrop, ADroppedSampleIsCheckedAgainstTheSamplesBeforeTheAddCommandTakesIt)
{
    SampleFiles files;
    const GString rock = files.box("rock.box", 2);
    const GString fern = files.box("fern.box", 3);
    struct Case
    {
        const char* what;
        std::vector<GString> samples; // already in the set
        GString dropped;
        int answer;
        bool added;
        const char* asked; // the start of the last question, or null
    };
    // The cases cover both ways a question can end: a copy is added on IDYES and left out on
    // IDCANCEL. An unusable set or a missing file is refused whatever the answer.
    const Case cases[] = {
        {"a first sample", {}, rock, IDOK, true, nullptr},
        {"a second, other sample", {rock}, fern, IDOK, true, nullptr},
        {"a copy of a sample, wanted", {rock, fern}, fern, IDYES, true, "Object\n"},
        {"a copy of a sample, cancelled", {rock}, rock, IDCANCEL, false, "Object\n"},
        {"a set with a lost sample",
         {GString("/no/such/folder/gone.box")},
         rock,
         IDOK,
         false,
         "\nContents unusable"},
        {"nothing at the dropped place",
         {},
         GString("/no/such/folder/gone.box"),
         IDOK,
         false,
         "Can't find"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mrvtest::MessageBoxAnswer answers(c.answer);
        ObjectSetContents set;
        for (const GString& path : c.samples)
        {
            set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
            set.get_boxes()->insert(new GBox);
        }
        // Registered like the samples of a real set, so that add_object finds the existing ones in
        // the cache.
        set.register_samples(false);
        auto* icon = new PixelMap(4, 4);
        EXPECT_EQ(set.add_object(GObjectPlace(c.dropped.c_str(), 1), icon), c.added);
        // Compared by address: on success the set shows the very icon it was given, and a refused
        // drop must leave its picture alone.
        EXPECT_EQ(set.get_representation_map() == icon, c.added);
        const std::vector<std::string> asked = answers.texts();
        if (c.asked)
        {
            // A lost sample is reported as missing first.
            ASSERT_FALSE(asked.empty());
            // rfind with position 0 can match at the start alone, so this is a test for a prefix.
            // The rest of the message, with its paths, is left open.
            EXPECT_EQ(asked.back().rfind(c.asked, 0), 0u) << asked.back();
        }
        else
            EXPECT_TRUE(asked.empty());
        // Gives up a registration of the dropped place under this owner, so that it does not
        // remain in the shared cache for the next case.
        ObjectSeedling::Cache.free_object_at(GObjectPlace(c.dropped.c_str(), 1), &set);
    }
    ObjectData::b_show_warning = true;
}

// With a road across the area, the garden keeps every seedling of the
// garden without it but those the road covers, and none stands on it.
TEST(ObjectSeedlings, NothingIsSeededOnARoad)
{
    auto mesh = std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    std::unique_ptr<Area> area(TriangleArea());
    Tree<G3D_Scene> scene;
    // The scene is reached through a static pointer. It has to be cleared before the local scene
    // is destroyed, which the last line of the test does.
    G3D_Object::SetScene(&scene);
    // Builds the same garden from scratch at each call. The streams start from the same seeds, so
    // two calls differ only by what stands in the scene.
    auto grow = [&]
    {
        ObjectSetContents set;
        AddSamples(set, {2, 4});
        set.set_distance(4);
        set.set_area(area.get());
        EXPECT_TRUE(set.build_garden(mesh.get()));
        // Positions serve as keys and are compared exactly. This works because both gardens
        // compute them by the same steps from the same numbers.
        std::set<std::pair<double, double>> out;
        for (int k = 0; k < set.get_seedlings_count(); ++k)
        {
            const Vector3D r = const_cast<ObjectSeedling&>(SeedlingAt(set, k)).getRoot();
            out.insert({r.x, r.y});
        }
        return out;
    };
    const auto open = grow();
    auto* line = new RoadTemplateLine();
    line->insert_last(Vector3D(0, 30, 0));
    line->insert_last(Vector3D(100, 30, 0));
    // The line joins the scene first and the road then hangs below the line, so the road is
    // reached by way of the scene's tree.
    scene.insert(line);
    auto* road = new Road(line);
    line->insert(road);
    // Twice the seedling distance of 4, so the road is wide enough to cover some of them. The
    // width is set before build, which makes the road's shape from it.
    road->set_width(8);
    road->build();
    // Made after the road is built and in the scene, since it is given no arguments and has to
    // find the roads there by itself.
    const RoadDetector detector;
    int covered = 0;
    for (const auto& [x, y] : open)
        covered += detector.probe(Vector3D(x, y, 0)) != 0;
    // If the road covered nothing, both gardens would be equal and the checks below would prove
    // nothing.
    ASSERT_GT(covered, 0);
    const auto beside = grow();
    // The sizes alone could match by accident. Together with the look-up of each position in
    // `open`, they show that exactly the covered seedlings are gone.
    EXPECT_EQ(beside.size() + size_t(covered), open.size());
    for (const auto& [x, y] : beside)
    {
        EXPECT_TRUE(open.count({x, y})) << x << "," << y;
        EXPECT_EQ(detector.probe(Vector3D(x, y, 0)), 0.0f) << x << "," << y;
    }
    G3D_Object::SetScene(nullptr);
}

// Without its icon file an object set pictures a small tree at random: a
// dark blue sky, a bright red-brown trunk down the middle and green leaves
// above it; with the file it shows the file made to size.
TEST(ObjectSetPicture, TheDefaultPictureIsTheIconFileElseATree)
{
    ObjectSetContents drawn;
    std::unique_ptr<PixelMap> tree(drawn.create_representation_map(GPoint(64, 64)));
    ASSERT_TRUE(tree);
    // Reads a single pixel as a horizontal run of length 1.
    auto at = [&](const PixelMap& m, int x, int y)
    {
        RGB_Color c;
        m.get_hline(&c, x, y, 1);
        return c;
    };
    EXPECT_EQ(at(*tree, 0, 0), RGB_Color(0, 0, 128));
    EXPECT_EQ(at(*tree, 63, 63), RGB_Color(0, 0, 128));
    // In the middle column and below the rows searched for leaves, so that no leaf hides the trunk
    // here.
    const RGB_Color trunk = at(*tree, 32, 45);
    // The colours are random within bands, so the checks are bounds: red in the upper half, green
    // from 64 to 127, no blue.
    EXPECT_GE(trunk.red, 128);
    EXPECT_GE(trunk.green, 64);
    EXPECT_LT(trunk.green, 128);
    EXPECT_EQ(trunk.blue, 0);
    int leaves = 0;
    for (int y = 11; y <= 33; ++y)
        for (int x = 9; x <= 54; ++x)
        {
            const RGB_Color c = at(*tree, x, y);
            // Adds 1 for a leaf pixel. Red below 128 rules out the trunk, and blue of 0 rules out
            // the sky.
            leaves += c.green >= 128 && c.red < 128 && c.blue == 0;
        }
    // The window holds 46 x 23 = 1058 pixels. The leaves fall at random, so a modest lower bound
    // is asked for and not an exact count.
    EXPECT_GT(leaves, 100);

    mrvtest::ScratchFolder folder;
    // One colour throughout, so the reduction from 8 x 8 to 4 x 4 gives the same colour however it
    // picks or averages pixels.
    PixelMap icon(8, 8, AbstractImage::RGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            icon.set_pixel(x, y, RGB_Color(30, 60, 90));
    ASSERT_TRUE(PixelMapTools::SaveToFile(
        icon, folder.file("ObjectSetContentsDefaultIcon.bmp").c_str(), false));
    const GString before = GBitmapStretcher::getBitmapPath();
    GBitmapStretcher::setBitmapPath((folder.path() + "/").c_str());
    std::unique_ptr<PixelMap> made(drawn.create_representation_map(GPoint(4, 4)));
    // Put back before the assertion below: a failing ASSERT leaves the test at once and would
    // leave the shared path pointing at the scratch folder.
    GBitmapStretcher::setBitmapPath(before.c_str());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->get_width(), 4);
    EXPECT_EQ(at(*made, 2, 2), RGB_Color(30, 60, 90));
}
