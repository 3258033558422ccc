#include "plugins/Vevuz/RiverSurface.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/SimpleSpline.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The stored fields of a river, as a test writes and expects them.
struct Fields
{
    double step = 20, speed = 1.6, amp = 0.4, period = 24, smoothing = 0.3;
    int32_t seed = 77, reserved = 5, segments = 12, details = 6;
    double frameRate = 2.0;
    int32_t leftForward = 0, rightForward = 1, invisible = 1, autoDetails = 0;
    int32_t perturbationsType = 0;
    double xWave = 7, yWave = 9;
};

// A record of version v in the layout each version stored, transcribed here
// from the stored layout, not from the reader.
std::vector<char> OldRecord(int v, const Fields& f, double frameRateField, double fastest = 0.5)
{
    RiverSurface base;
    ompstream os;
    os.writeByte(uint8_t(v));
    if (v >= 1)
        base.RenderableObject::write(os);
    else
        base.Emulated3DSMesh::write(os);
    if (v < 3)
        os << 0.0 << 0.0;
    os << f.step;
    if (v < 3)
        for (int i = 0; i < 3; ++i)
            os.writeDWord(0);
    os << f.speed << f.amp << f.period;
    if (v < 12)
        os << fastest;
    os << f.smoothing;
    os.writeDWord(uint32_t(f.seed));
    os.writePointer(nullptr); // the land area
    if (v < 3)
        os.writeDWord(0);
    os.writeDWord(uint32_t(f.reserved));
    if (v >= 2)
    {
        for (int i = 0; i < 3; ++i)
            os.writePointer(nullptr); // the shores and the landscape
        os.writeDWord(uint32_t(f.segments));
        if (v > 3)
        {
            os.writeDWord(uint32_t(f.details));
            if (v < 6)
                os.writeDWord(uint32_t(frameRateField));
            else
                os << frameRateField;
        }
        if (v > 4)
        {
            os.writeDWord(uint32_t(f.leftForward));
            os.writeDWord(uint32_t(f.rightForward));
        }
        if (v > 7)
            os.writeDWord(uint32_t(f.invisible));
        if (v > 9)
            os.writeDWord(uint32_t(f.autoDetails));
        if (v > 11)
        {
            SimpleSpline profile(3);
            profile.set_point(0, 0, 0);
            profile.set_point(1, fastest, 1);
            profile.set_point(2, 1, 0);
            profile.coeff();
            os.writeStreamablePointer(&profile, false);
        }
        if (v > 12)
        {
            os.writeDWord(uint32_t(f.perturbationsType));
            os << f.xWave << f.yWave;
        }
    }
    return std::vector<char>(os.buffer(), os.buffer() + os.length());
}

void Read(RiverSurface& river, const std::vector<char>& record)
{
    impstream is(record.data(), long(record.size()));
    river.read(is);
}

double Fastest(const RiverSurface& river)
{
    double x = 0, y = 0;
    river.get_speed_profile()->get_point(1, x, y);
    return x;
}
} // namespace

TEST(RiverRecords, CurrentRecordRoundTripsFieldByField)
{
    RiverSurface river;
    river.set_river_mesh_step(20);
    river.set_max_speed(1.6);
    river.set_ripples_amp(0.4);
    river.set_ripples_period(24);
    river.set_x_wave_length(7);
    river.set_y_wave_length(9);
    river.set_random_seed(77);
    river.set_invisible_flag(1);
    river.set_frame_rate(2.0);
    river.set_level_of_details(6);
    river.set_auto_details(false);
    river.set_perturbations_type(0);
    river.get_speed_profile()->set_point(1, 0.3, 1.0);
    river.set_draw_in_wire(true);
    river.set_use_movie_ctrl(false);
    *river.get_time_ptr() = 12.5;
    ompstream os;
    river.write(os);

    RiverSurface back;
    impstream is(os.buffer(), os.length());
    back.read(is);
    EXPECT_EQ(back.get_river_mesh_step(), 20);
    EXPECT_EQ(back.get_max_speed(), 1.6);
    EXPECT_EQ(back.get_ripples_amp(), 0.4);
    EXPECT_EQ(back.get_ripples_period(), 24);
    EXPECT_EQ(back.get_x_wave_length(), 7);
    EXPECT_EQ(back.get_y_wave_length(), 9);
    EXPECT_EQ(back.get_random_seed(), 77);
    EXPECT_EQ(back.get_invisible_flag(), 1);
    EXPECT_EQ(back.get_frame_rate(), 2.0);
    EXPECT_EQ(back.get_level_of_details(), 6);
    EXPECT_FALSE(back.get_auto_details());
    EXPECT_EQ(back.get_perturbations_type(), 0);
    EXPECT_EQ(Fastest(back), 0.3);
    EXPECT_EQ(back.get_speed_profile()->get_tension(), 1.5);
    // Not stored: they come back as a new river has them.
    EXPECT_FALSE(back.get_draw_in_wire());
    EXPECT_TRUE(back.get_use_movie_ctrl());
    EXPECT_EQ(*back.get_time_ptr(), 0.0);
}

// Each older version as it was stored reads into today's fields.
TEST(RiverRecords, OlderVersionsReadAsStored)
{
    struct Case
    {
        int version;
        double frameRateField;
        double amp, smoothing, frameRate;
        int perturbationsType, leftForward, invisible;
        bool autoDetails;
    };
    const Fields f;
    const std::vector<Case> cases = {
        // version 13 and later ones read alike
        {13, 2.0, f.amp, f.smoothing, 2.0, f.perturbationsType, f.leftForward, 1, false},
        {14, 2.0, f.amp, f.smoothing, 2.0, f.perturbationsType, f.leftForward, 1, false},
        {12, 2.0, f.amp, f.smoothing, 2.0, 0, f.leftForward, 1, false},
        // the amplitude was stored eight times larger
        {10, 2.0, f.amp / 8, f.smoothing, 2.0, 0, f.leftForward, 1, false},
        {4, 30, f.amp / 8, f.smoothing, 1.0, 0, 1, 0, true},
        {3, 0, f.amp / 8, f.smoothing, 1.0 / 30, 0, 1, 0, true},
        // the mesh itself was stored, and the record ended after the ripples
        {0, 0, f.amp / 8, f.smoothing, 1.0, 1, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        scenetest::Tree<RiverSurface> river;
        Read(river, OldRecord(c.version, f, c.frameRateField, 0.25));
        EXPECT_EQ(river.get_river_mesh_step(), f.step);
        EXPECT_EQ(river.get_max_speed(), f.speed);
        EXPECT_DOUBLE_EQ(river.get_ripples_amp(), c.amp);
        EXPECT_EQ(river.get_ripples_smoothing(), c.smoothing);
        EXPECT_DOUBLE_EQ(river.get_frame_rate(), c.frameRate);
        EXPECT_EQ(river.get_perturbations_type(), c.perturbationsType);
        EXPECT_EQ(river.get_left_forward(), c.leftForward);
        EXPECT_EQ(river.get_invisible_flag(), c.invisible);
        EXPECT_EQ(river.get_auto_details(), c.autoDetails);
        EXPECT_EQ(river.get_random_seed(), f.seed);
        EXPECT_EQ(river.get_reserved_word(), f.reserved);
        EXPECT_EQ(Fastest(river), 0.25);
        // From version 2 to 6 the material stood on the river: it moves into
        // the contents of one area over the surface, beside a new forest.
        const bool converted = c.version >= 2 && c.version < 7;
        AreaCollection* areas = river.get_areas_list();
        ASSERT_EQ(areas != nullptr, converted);
        int foresters = 0;
        for (long i = 0; i < river.getCount(); ++i)
            foresters += g_cast<Forester>(river.at(i)) != nullptr;
        EXPECT_EQ(foresters, converted ? 1 : 0);
        if (!converted)
            continue;
        ASSERT_EQ(areas->getCount(), 1);
        Area* area = areas->area_at(0);
        EXPECT_STREQ(area->get_own_name().c_str(), "Area1");
        EXPECT_STREQ(area->get_name().c_str(), "Area1 (full)"); // it covers the whole surface
        ASSERT_EQ(area->get_contents_count(), 1);
        EXPECT_STREQ(area->get_contents(0)->get_name().c_str(), "Material");
    }
    // A smoothing above 1 of the records before version 11 becomes 1.
    Fields rough;
    rough.smoothing = 3.0;
    scenetest::Tree<RiverSurface> river;
    Read(river, OldRecord(10, rough, 2.0));
    EXPECT_EQ(river.get_ripples_smoothing(), 1.0);
    Read(river, OldRecord(13, rough, 2.0));
    EXPECT_EQ(river.get_ripples_smoothing(), 3.0);
}

TEST(RiverRecords, HostileRecordsAreRefused)
{
    const Fields f;
    std::vector<char> full = OldRecord(13, f, 2.0);
    Fields flat;
    flat.step = 0.0;
    Fields broken;
    broken.speed = std::nan("");
    const std::vector<std::pair<const char*, std::vector<char>>> cases = {
        {"cut before the wave lengths", std::vector<char>(full.begin(), full.end() - 8)},
        {"cut after the base", std::vector<char>(full.begin(), full.begin() + 40)},
        {"zero mesh step", OldRecord(13, flat, 2.0)},
        {"speed not a number", OldRecord(13, broken, 2.0)},
    };
    for (const auto& [name, record] : cases)
    {
        SCOPED_TRACE(name);
        RiverSurface river;
        EXPECT_THROW(Read(river, record), InvalidPStream_Exception);
    }
}

TEST(RiverFlow, RescaleSlowsTheFlowAndLengthensTheRipples)
{
    RiverSurface river;
    river.rescale(2.0);
    EXPECT_EQ(river.get_max_speed(), 0.4);
    EXPECT_EQ(river.get_ripples_period(), 60.0);
    float lo = 1, hi = 1;
    river.get_heights_range(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
}

// A river's record read in place, outside an object record: the line on
// its area names the river, and the stream holds a second river for it
// whose behaviours refer to those the first one took. Such a record, and
// the same record cut or damaged, is refused with the stream error, and
// the river it was read into goes without touching another's behaviour.
TEST(RiverRecords, RecordsNamingTakenBehavioursAreRefused)
{
    scenetest::Tree<RiverSurface> river;
    MeshAreaHooks::convert_into_areaeditable(&river);
    ompstream os;
    river.write(os);
    const std::vector<char> full(os.buffer(), os.buffer() + os.length());
    struct Case
    {
        const char* name;
        std::vector<char> record;
    };
    std::vector<Case> cases = {
        {"as written", full},
        {"cut in the middle", {full.begin(), full.begin() + full.size() / 2}}};
    for (size_t at : {size_t(0), full.size() / 3, full.size() / 2})
    {
        std::vector<char> bad = full;
        bad[at] = char(0xFF);
        cases.push_back({"a byte damaged", bad});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenetest::Tree<RiverSurface> back;
        impstream is(c.record.data(), long(c.record.size()));
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
}
