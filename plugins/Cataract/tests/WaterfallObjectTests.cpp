/*
 * Tests the waterfall as a scene object: its list of collision objects, its label, its stored
 * record, its geometry and tracks, and the two arrows that set the directions of gravity and wind.
 * Records are built byte by byte from a struct of values, so that older versions, other units and
 * damaged input can be read into a waterfall and checked field by field. A small scene with
 * terrains serves the tests that need other objects. The unit settings and the current scene are
 * global state, which the tests set and put back.
 */
#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"

#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
// An exposed scene with two terrains and one object that is no mesh.
struct WaterfallScene
{
    scenetest::Tree<G3D_Scene> scene;
    ZMatrix* land1 = new ZMatrix(2, 0, 0, 10, 10);
    ZMatrix* land2 = new ZMatrix(2, 50, 0, 10, 10);
    G3D_Object* plain = new G3D_Object;

    WaterfallScene()
    {
        G3D_Object::SetScene(&scene);
        // Set before anything is inserted, so that objects join a scene already exposed; a
        // waterfall inserted later then shows its arrows.
        scene.set_state(GResponder::sfExposed, true);
        for (G3D_Object* o :
             {static_cast<G3D_Object*>(land1), static_cast<G3D_Object*>(land2), plain})
            scene.insert(o);
    }
    ~WaterfallScene() { G3D_Object::SetScene(nullptr); }
};

void NotifyCommandDone(G3D_Object* o)
{
    // Callbacks of this kind get the address of the object pointer, not the pointer itself.
    G3D_Object::EvokeCallback(G3D_Object::command_done, &o);
}

// The stored values a fixture record carries, other than the defaults.
struct StoredWaterfall
{
    // The values differ from one another where a test must tell a stored value from another
    // field's or from one put in by the reader. The version selects which parts are written.
    int version = 5;
    float visual_size = 7, grav = 12, wind = 3;
    int32_t wireframe = 1;
    Vector3D grav_dir{0, 0, -150}, wind_dir{40, -30, 0};
    float air_drag = 0.3f, life_time = 20;
    int32_t substeps = 3, fps = 30;
    float foam_decay = 0.5f, foam_gain = 0.8f, contact = 2, rest = 1.5f;
    float v0 = 14, dv0 = 2, a0h = 30, a0v = 12;
    int32_t first = -100, last = 500, seed = 77, num = 40;
    float offset = 0.5f, appear = 2, msv = 0.4f;
    float splash_p = 0.25f, size0 = 10, size1 = 20, splash_opacity = 0.1f, splash_life = 12,
          splash_height = 30;
    float wave_p = 0.4f, amplitude = 0.5f, phase = 2, wave_length = 3, period = 4, radius = 1,
          terminal = 6, wave_life = 2.5f;
    // Written without any objects after it, so a count other than 0 makes the record claim what it
    // does not hold.
    int32_t bc_count = 0;
    float trace = 0.4f;
};

// A waterfall record in the layout each version stored, transcribed here
// from the stored layout rather than from the writer.
void WriteStoredWaterfall(opstream& os, const StoredWaterfall& s)
{
    // The version byte comes first because the rest of the layout depends on it. The order of the
    // writes below is the format itself: moving one shifts the meaning of every byte after it.
    os.writeByte(uint8_t(s.version));
    RenderableObject base;
    // The qualified call writes just the base class's part, without virtual dispatch.
    base.RenderableObject::write(os);
    if (s.version >= 3)
        for (int i = 0; i < 2; ++i)
        {
            DirArrow arrow;
            // An arrow is not written by default, as the arrow test below checks; without this the
            // record would lack the two objects that versions from 3 on hold here.
            arrow.shouldWrite(true);
            os.writeStreamable(&arrow);
        }
    // Two blocks of the same layout follow each other, with the same values in both.
    for (int look = 0; look < 2; ++look)
        os << 0.2f << 0.6f << 0.5f << 4.0f << 0.3f << GFColor(0.1f, 0.2f, 0.3f);
    os << s.visual_size << s.wireframe;
    // The integer after the strength tells whether that arrow is shown: 1 for gravity and 0 for
    // wind, which read back as getDrawGrav() and getDrawWind().
    os << s.grav << int32_t(1) << s.grav_dir.x << s.grav_dir.y << s.grav_dir.z;
    os << s.wind << int32_t(0) << s.wind_dir.x << s.wind_dir.y << s.wind_dir.z;
    os << 0.2f << 0.3f << 8.0f << 0.4f;
    os << s.air_drag << s.life_time << s.substeps << s.fps << s.foam_decay << s.foam_gain;
    os << s.contact << s.rest << s.v0 << s.dv0 << s.a0h << s.a0v;
    os << s.first << s.last << s.seed << s.num << s.offset << s.appear << s.msv;
    os << int32_t(1) << s.splash_p << s.size0 << s.size1 << s.splash_opacity << s.splash_life
       << s.splash_height;
    os.writePointer(nullptr);
    os << s.wave_p << s.amplitude << s.phase << s.wave_length << s.period << s.radius << s.terminal;
    if (s.version >= 2)
        os << s.wave_life;
    os << s.bc_count;
    if (s.version >= 2)
    {
        // Unkeyed tracks, as the animation library writes them.
        WaterFall2 tracks;
        // A default waterfall serves as a source of empty tracks. Their order is part of the
        // layout, with the emitter's six before gravity and wind.
        os << tracks.m_psg_num_track << tracks.m_psg_v0_track << tracks.m_psg_dv0_track
           << tracks.m_psg_a0h_track << tracks.m_psg_a0v_track << tracks.m_psg_msv_track
           << tracks.m_grav_track << tracks.m_wind_track;
    }
    // The comparisons use >=, so a version above 5 gets the layout of 5.
    if (s.version >= 5)
        os << s.trace;
}

std::string StoredBytes(const StoredWaterfall& s)
{
    ompstream os;
    WriteStoredWaterfall(os, s);
    // Built with an explicit length, since the bytes contain zeros that would end a C string
    // early.
    return std::string(os.buffer(), size_t(os.length()));
}

void ReadInto(WaterFall2& w, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    w.read(is);
}

TEST(WaterfallObject, ANewOneListsTheTerrainsAndIsLabelledByAGrowingCounter)
{
    NamesMapper::InitializeFromMXM(g_hCataractModule, 64500);
    WaterfallScene s;
    // Other tests in the same process also create waterfalls, so labels are checked relative to
    // the counter's present value.
    const int before = WaterFall2::instances;
    auto first = std::make_unique<WaterFall2>();
    EXPECT_EQ(first->bc_objects(), (std::vector<G3D_Object*>{s.land1, s.land2}));
    EXPECT_STREQ(first->get_label(), ("Waterfall_" + std::to_string(before + 1)).c_str());
    // Destroying the first must not free its number: with the counter at n before the test, the
    // next two get n + 2 and n + 3.
    first.reset();
    WaterFall2 second, third;
    EXPECT_STREQ(second.get_label(), ("Waterfall_" + std::to_string(before + 2)).c_str());
    EXPECT_STREQ(third.get_label(), ("Waterfall_" + std::to_string(before + 3)).c_str());
    EXPECT_EQ(second.get_loc_matr().get_scale().y, WaterFall2::kDefaultWidth);
    EXPECT_TRUE(second.getRebuild());
}

TEST(WaterfallObject, CollisionObjectsAreOrderedByIdNotByAddress)
{
    // The older object at the higher address.
    alignas(G3D_Object) unsigned char slots[2][sizeof(G3D_Object)];
    auto* older = new (slots[1]) G3D_Object;
    auto* newer = new (slots[0]) G3D_Object;
    ASSERT_LT(older->uid(), newer->uid());
    {
        // The inner block ends the waterfall's life before the objects it refers to are destroyed
        // by hand.
        WaterFall2 w;
        GCollection in(10, 10, false);
        in.insert(newer);
        in.insert(older);
        // Inserted a second time to show that a duplicate is listed once.
        in.insert(newer);
        w.set_BC_objects(&in);
        // The three entries newer, older, newer come out as two, the older first.
        EXPECT_EQ(w.bc_objects(), (std::vector<G3D_Object*>{older, newer}));
        EXPECT_TRUE(w.has_BC_object(newer));
    }
    newer->~G3D_Object();
    older->~G3D_Object();
}

TEST(WaterfallObject, WritingKeepsOnlyLiveMeshesAndTheRecordReadsBack)
{
    WaterfallScene s;
    // A group with a terrain and a waterfall; a second terrain and an
    // object that is no mesh stand outside it.
    auto* group = new G3D_Group;
    s.scene.insert(group);
    auto* land = new ZMatrix(2, 0, 0, 5, 5);
    group->insert(land);
    auto* w = new WaterFall2;
    group->insert(w);
    GCollection in(10, 10, false);
    for (G3D_Object* o :
         {static_cast<G3D_Object*>(land), static_cast<G3D_Object*>(s.land2), s.plain})
        in.insert(o);
    // The list starts with a terrain inside the group, one outside it and an object that is no
    // mesh. The second is destroyed below, so after writing the first alone is left.
    w->set_BC_objects(&in);
    w->m_psg.m_psg_num = 33;
    w->m_psys.trace_time = 0.6f;
    w->m_grav = 9;
    // Exposing the waterfall showed both arrows with it.
    w->setDrawWind(0);
    w->getWindObj()->set_pos({5, 6, 7});
    s.land2->shut_down();
    s.scene.remove(s.land2);
    // Destroyed while the waterfall still lists it, so writing has to drop the entry instead of
    // following it.
    GStreamable::destroy(s.land2);
    ASSERT_EQ(w->getDrawGrav(), 1);
    // Writing also prunes the list of the waterfall being written, as the next check shows.
    const std::string bytes = scenetest::WriteRecord(*group);
    EXPECT_EQ(w->bc_objects(), (std::vector<G3D_Object*>{land}));

    // Reading the whole group brings the terrain back together with the waterfall, so the
    // reference can resolve to the new terrain and not to the original.
    GOwned<G3D_Group> back(scenetest::ReadRecord<G3D_Group>(bytes));
    ASSERT_TRUE(back);
    WaterFall2* copy = nullptr;
    ZMatrix* land_back = nullptr;
    for (G3D_Object_Traverser it(back.get(), true); it(); ++it)
    {
        if (auto* found = g_cast<WaterFall2>(it.object()))
            copy = found;
        if (auto* found = g_cast<ZMatrix>(it.object()))
            land_back = found;
    }
    ASSERT_TRUE(copy && land_back);
    EXPECT_EQ(copy->bc_objects(), (std::vector<G3D_Object*>{land_back}));
    EXPECT_EQ(copy->m_psg.m_psg_num, 33);
    EXPECT_EQ(copy->m_psys.trace_time, 0.6f);
    EXPECT_EQ(copy->m_grav, 9.0f);
    EXPECT_EQ(copy->getDrawGrav(), 1);
    EXPECT_EQ(copy->getDrawWind(), 0);
    EXPECT_EQ(copy->getWindObj()->get_pos(), Vector3D(5, 6, 7));
    // Ownership is set up again on reading: the copy's arrow belongs to the copy.
    EXPECT_EQ(copy->getGravObj()->get_owner_object(), copy);
    back->shut_down();
}

TEST(WaterfallObject, OlderRecordsReadAsTheyWereStored)
{
    struct Case
    {
        // The stored wireframe flag is 1 throughout, yet versions 1 and 3 are expected to read it
        // as 0. Wave life is absent from version 1 and falls back to 1, and the trace is 0 before
        // version 5.
        int version;
        int want_wireframe;
        float want_wave_life;
        float want_trace;
    } cases[] = {
        {1, 0, 1.0f, 0.0f}, {3, 0, 2.5f, 0.0f}, {4, 1, 2.5f, 0.0f},
        {5, 1, 2.5f, 0.4f}, {9, 1, 2.5f, 0.4f}, // a later version reads as the newest layout
    };
    for (const Case& c : cases)
    {
        StoredWaterfall stored;
        stored.version = c.version;
        WaterFall2 w;
        // Moved away from its default first, so the check below proves that reading sets the arrow
        // even for version 1, which stores none.
        w.getWindObj()->set_pos({1, 2, 3});
        ASSERT_NO_THROW(ReadInto(w, StoredBytes(stored))) << c.version;
        EXPECT_EQ(w.m_wireframe, c.want_wireframe) << c.version;
        EXPECT_EQ(w.m_wave_life_time, c.want_wave_life) << c.version;
        EXPECT_EQ(w.m_psys.trace_time, c.want_trace) << c.version;
        EXPECT_EQ(w.m_psg.m_psg_num, 40) << c.version;
        // Versions from 3 on also store arrows, but here those are default ones; the expected
        // positions come from the direction fields, which therefore decide.
        EXPECT_EQ(w.getGravObj()->get_pos(), stored.grav_dir) << c.version;
        EXPECT_EQ(w.getWindObj()->get_pos(), stored.wind_dir) << c.version;
        EXPECT_EQ(w.getDrawGrav(), 1) << c.version;
        EXPECT_EQ(w.getDrawWind(), 0) << c.version;
    }
}

TEST(WaterfallObject, AnInputScaleMultipliesTheLengthsAndDividesTheFoamGain)
{
    const StoredWaterfall stored;
    const std::string bytes = StoredBytes(stored);
    WaterFall2 plain, scaled;
    ReadInto(plain, bytes);
    // Written in one unit, read where the unit is a hundredth of it.
    const GSUSInfo::SUSInfo saved = GSUSInfo::GetInfo();
    // Dividing the ratio by 100 makes one stored unit worth 100 present ones: a velocity of 14
    // reads as 1400, and a foam gain of 0.8 as 0.008.
    GSUSInfo::SetInfo(saved.unit, saved.ratio / 100, saved.convert);
    ReadInto(scaled, bytes);
    // Put back before the checks, because the unit setting is global and would affect later tests.
    GSUSInfo::SetInfo(saved);
    struct Field
    {
        const char* name;
        std::function<float(const WaterFall2&)> get;
        // Lengths and speeds take 100. Angles, times, probabilities and other values free of
        // length take 1, so scaling one of them by mistake would fail too.
        double factor;
    } fields[] = {
        {"visual size", [](const WaterFall2& w) { return w.m_visual_size; }, 100},
        {"gravity", [](const WaterFall2& w) { return w.m_grav; }, 100},
        {"wind", [](const WaterFall2& w) { return w.m_wind; }, 100},
        {"contact distance", [](const WaterFall2& w) { return w.m_psys.contact_distance; }, 100},
        {"rest speed", [](const WaterFall2& w) { return w.m_psys.rest_speed; }, 100},
        {"velocity", [](const WaterFall2& w) { return w.m_psg.m_psg_v0; }, 100},
        {"velocity variation", [](const WaterFall2& w) { return w.m_psg.m_psg_dv0; }, 100},
        {"splash size", [](const WaterFall2& w) { return w.m_splash_size1; }, 100},
        {"splash height", [](const WaterFall2& w) { return w.m_splash_height; }, 100},
        {"wave amplitude", [](const WaterFall2& w) { return w.m_wave_amplitude; }, 100},
        {"wave length", [](const WaterFall2& w) { return w.m_wave_length; }, 100},
        {"wave radius", [](const WaterFall2& w) { return w.m_wave_radius; }, 100},
        {"terminal velocity", [](const WaterFall2& w) { return w.m_terminal_velocity; }, 100},
        {"foam gain", [](const WaterFall2& w) { return w.m_psys.foam_gain; }, 0.01},
        {"air drag", [](const WaterFall2& w) { return w.m_psys.air_drag; }, 1},
        {"angle", [](const WaterFall2& w) { return w.m_psg.m_psg_a0h; }, 1},
        {"splash probability", [](const WaterFall2& w) { return w.m_splash_probability; }, 1},
        {"wave period", [](const WaterFall2& w) { return w.m_wave_period; }, 1},
        {"first frame", [](const WaterFall2& w) { return float(w.m_psg.m_first_frame); }, 1},
        {"diffuse", [](const WaterFall2& w) { return w.m_diffuse; }, 1},
        {"size variation", [](const WaterFall2& w) { return w.m_psg.m_psg_msv; }, 1},
    };
    for (const Field& f : fields)
        EXPECT_FLOAT_EQ(f.get(scaled), float(f.get(plain) * f.factor)) << f.name;
    // Arrow positions are not scaled: they give a direction, while the strength is in the gravity
    // and wind values.
    EXPECT_EQ(scaled.getGravObj()->get_pos(), plain.getGravObj()->get_pos());
}

TEST(WaterfallObject, HostileRecordsAreRefusedAndASizeVariationIsRaised)
{
    // Each change spoils one field of an otherwise good record, so the refusal can come from that
    // field alone.
    struct Case
    {
        const char* what;
        std::function<void(StoredWaterfall&)> change;
    } refused[] = {
        {"no frames per second", [](StoredWaterfall& s) { s.fps = 0; }},
        {"no steps per frame", [](StoredWaterfall& s) { s.substeps = -2; }},
        {"a negative count of collision objects", [](StoredWaterfall& s) { s.bc_count = -1; }},
        {"more collision objects than bytes", [](StoredWaterfall& s) { s.bc_count = 1 << 30; }},
        {"a gravity that is no number", [](StoredWaterfall& s) { s.grav = std::nanf(""); }},
    };
    for (const Case& c : refused)
    {
        StoredWaterfall stored;
        c.change(stored);
        WaterFall2 w;
        EXPECT_THROW(ReadInto(w, StoredBytes(stored)), InvalidPStream_Exception) << c.what;
    }
    const std::string whole = StoredBytes(StoredWaterfall());
    // Truncated after the version byte, at two places inside and one byte short of the end; the
    // last cuts into the trace time.
    for (size_t cut : {size_t(1), whole.size() / 3, whole.size() / 2, whole.size() - 1})
    {
        WaterFall2 w;
        EXPECT_THROW(ReadInto(w, whole.substr(0, cut)), InvalidPStream_Exception) << cut;
    }
    // Unlike the values above, a size variation of zero or below does not refuse the record; it is
    // raised to the least allowed.
    for (float msv : {0.0f, -3.0f})
    {
        StoredWaterfall stored;
        stored.msv = msv;
        WaterFall2 w;
        ReadInto(w, StoredBytes(stored));
        EXPECT_EQ(w.m_psg.m_psg_msv, WaterFall2Emitter::kLeastSizeVariation) << msv;
    }
}

TEST(WaterfallObject, GeometrySplashesAndTracks)
{
    WaterFall2 w;
    const Matrix3D turn = Matrix3D::rot(Vector3D(0, 0, 1), 0.5);
    // Three unequal scales go in and a uniform 3 comes out, with the turn and the shift unchanged.
    w.set_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)) * turn * Matrix3D::scale(2, 3, 4));
    const Vector3D s = w.get_loc_matr().get_scale();
    EXPECT_NEAR(s.x, 3, 1e-12);
    EXPECT_NEAR(s.y, 3, 1e-12);
    EXPECT_NEAR(s.z, 3, 1e-12);
    EXPECT_LT(scenetest::MaxDifference(w.get_loc_matr().get_rotate(), turn), 1e-12);
    EXPECT_EQ(w.get_shift_vector(), Vector3D(5, 6, 7));

    // Added out of order of time, so the late ones are not together at the end and each has to be
    // looked at.
    for (float t : {0.5f, 2.1f, 1.96f, 2.0f, 3.0f})
        w.add_splash(t, {t, 0, 0}, {0, 0, 1});
    // The limit is a frame: 50 frames at 25 a second are 2 seconds. The splash at 2.0 itself goes,
    // 1.96 stays, and the remaining ones keep their order.
    w.remove_splashes(50);
    ASSERT_EQ(w.splashes().size(), 2u);
    EXPECT_EQ(w.splashes()[0].time, 0.5f);
    EXPECT_EQ(w.splashes()[1].time, 1.96f);

    // A key of the particle count is rounded into the emitter.
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 12.5));
    // Equal keys at both ends make frame 5 interpolate to exactly 12.5, which must become 13:
    // rounding half up, neither truncating nor rounding to the even 12.
    w.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(10, 12.5));
    w.go_to_frame(5, GAnimationTrack::Field(0));
    EXPECT_EQ(w.m_psg.m_psg_num, 13);
    EXPECT_STREQ(w.m_grav_track.getTrackNameForTypeInfo_(), "WaterFall2_m_grav_track");
}

TEST(WaterfallArrows, FollowTheirOwnerEditTheDirectionAndDieWithIt)
{
    WaterfallScene s;
    auto* w = new WaterFall2;
    s.scene.insert(w);
    DirArrow* grav = w->getGravObj();
    ASSERT_TRUE(grav);
    EXPECT_EQ(grav->get_owner_object(), w);
    EXPECT_EQ(grav->get_shift_vector(), Vector3D(0, 0, -200));
    EXPECT_EQ(w->getWindObj()->get_pos(), Vector3D(0, -200, 0));
    EXPECT_FALSE(grav->shouldWrite());
    EXPECT_TRUE(grav->auxiliary());

    // Moving the waterfall is followed by the command-done callback, after which its arrow is
    // expected to have moved along. The arrow's position is relative to the owner and stays (0, 0,
    // -200).
    w->set_shift_vector(Vector3D(10, 0, 0));
    NotifyCommandDone(w);
    EXPECT_EQ(grav->get_shift_vector(), Vector3D(10, 0, -200));
    EXPECT_EQ(grav->get_pos(), Vector3D(0, 0, -200));

    // Moving the arrow itself works the other way: the owner stays, and the direction becomes the
    // difference, (10, 5, -200) - (10, 0, 0) = (0, 5, -200).
    grav->set_shift_vector(Vector3D(10, 5, -200));
    EXPECT_EQ(grav->get_pos(), Vector3D(0, 5, -200));
    EXPECT_EQ(w->get_shift_vector(), Vector3D(10, 0, 0));

    // In the particle frame of a waterfall turned a quarter about Z.
    w->set_rot_scale_loc_matr(Matrix3D::rot(Vector3D(0, 0, 1), M_PI / 2) *
                              Matrix3D::scale(100, 100, 100));
    w->m_wind = 4;
    w->go_to_frame(0, GAnimationTrack::Field(0));
    // The wind arrow points along world -y. Undoing the quarter turn takes (0, -1, 0) to (-1, 0,
    // 0), and the strength 4 gives -4; neither the arrow's length of 200 nor the scale of 100
    // counts.
    EXPECT_NEAR(w->m_psys.wind.x, -4, 1e-5);
    EXPECT_NEAR(w->m_psys.wind.y, 0, 1e-5);

    // These pointers become null when their object is destroyed, so they can be asked afterwards
    // where a plain pointer would dangle.
    TGPointer<DirArrow> gone_grav(grav), gone_wind(w->getWindObj());
    w->shut_down();
    EXPECT_FALSE(gone_grav.get());
    EXPECT_FALSE(gone_wind.get());
    EXPECT_FALSE(w->getGravObj());
    s.scene.remove(w);
    delete w;

    auto* other = new WaterFall2;
    TGPointer<DirArrow> kept(other->getWindObj());
    // Deleted without shut_down() and without having been in the scene; the destructor has to take
    // the arrows with it as well.
    delete other;
    EXPECT_FALSE(kept.get());
}

TEST(WaterfallArrows, AnUnattachedArrowSitsAtItsDirection)
{
    DirArrow arrow;
    // With no owner there is no position to add, so the arrow's place in the world equals its
    // direction, and it is not shown.
    arrow.attachTo(nullptr);
    arrow.set_pos({3, 4, 5});
    EXPECT_EQ(arrow.get_shift_vector(), Vector3D(3, 4, 5));
    EXPECT_FALSE(arrow.is_shown());
}
} // namespace
