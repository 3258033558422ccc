// The rain object: its plane and arrows, its geometry, its record in every
// stored version and what a hostile record gets.
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaModule.h"

#include "plugins/Cataract/DirArrow.h"

#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
// The values a stored record carries, none of them a default.
struct StoredRain
{
    int version = 5;
    int32_t mode = 1;
    float opacity = 0.6f;
    GFColor color{0.2f, 0.4f, 0.8f};
    float visual_size = 3, visual_time = 2;
    int32_t wireframe = 1;
    float grav = 12, wind = 4;
    // The two switches differ, so reading one in place of the other would be noticed.
    int32_t grav_shown = 1, wind_shown = 0;
    Vector3D grav_dir{0, 10, -150}, wind_dir{40, -30, 0};
    float friction = 0.3f, bounce = 0.4f, air_drag = 0.2f, life_time = 20;
    int32_t substeps = 3, fps = 30;
    float contact = 2, rest = 1.5f;
    float v0 = 5, dv0 = 2, w0 = 45, dw0 = 10, a0 = 15;
    int32_t first = -50, last = 300, seed = 77, num = 40;
    float msv = 0.3f;
    float wave_p = 0.7f, amplitude = 0.5f, phase = 2, wave_length = 3, period = 4, radius = 1,
          wave_life = 2.5f;
    // Only the count goes into the record, with no objects after it, so 0 is the one value that
    // fits the bytes that follow.
    int32_t bc_count = 0;
    float clip = 0.3f, ambient = 0.1f, diffuse = 0.2f, specular = 0.3f, power = 5;
    int32_t phong = 1;
};

// A rain record in the layout each version stored, transcribed from that
// layout rather than from the writer.
std::string StoredRainBytes(const StoredRain& s)
{
    // The order of the writes below is the format itself. Version 2 adds the clip size and the
    // photometry, version 3 the wave life time and the tracks, and version 4 the two whole arrows
    // near the front.
    ompstream os;
    os.writeByte(uint8_t(s.version));
    // A throwaway rain supplies the base part. The qualified call writes the mesh's share alone,
    // not the rain's own record.
    Ziva base;
    base.ParametricMesh::write(os);
    if (s.version >= 4)
        for (int i = 0; i < 2; ++i)
        {
            DirArrow arrow;
            // The label marks the arrow as one from the record, which lets the version test tell
            // it from the arrow the rain made for itself.
            arrow.set_label("Stored");
            arrow.shouldWrite(true);
            os.writeStreamable(&arrow);
        }
    os << s.mode << s.opacity << s.color << s.visual_size << s.visual_time << s.wireframe;
    os << s.grav << s.grav_shown << s.grav_dir.x << s.grav_dir.y << s.grav_dir.z;
    os << s.wind << s.wind_shown << s.wind_dir.x << s.wind_dir.y << s.wind_dir.z;
    os << s.friction << s.bounce << s.air_drag << s.life_time << s.substeps << s.fps << s.contact
       << s.rest;
    os << s.v0 << s.dv0 << s.w0 << s.dw0 << s.a0 << s.first << s.last << s.seed << s.num << s.msv;
    // An empty pointer still takes its place in the record; without it the fields after it would
    // be read from the wrong bytes.
    os.writePointer(nullptr);
    os << s.wave_p << s.amplitude << s.phase << s.wave_length << s.period << s.radius;
    if (s.version >= 3)
        os << s.wave_life;
    os << s.bc_count;
    if (s.version >= 2)
        os << s.clip << s.ambient << s.diffuse << s.specular << s.power << s.phong;
    if (s.version >= 3)
    {
        // Keyed tracks, as the animation library writes them.
        Ziva tracks;
        // One key in one track is enough to tell a record with tracks from one without: the
        // gravity track is empty unless the block was read.
        tracks.m_grav_track.insert_key(new GSUSDoubleAnimatableParameter(10, 7.5));
        os << tracks.m_psg_num_track << tracks.m_psg_v0_track << tracks.m_psg_dv0_track
           << tracks.m_psg_w0_track << tracks.m_psg_dw0_track << tracks.m_psg_a0_track
           << tracks.m_psg_msv_track << tracks.m_grav_track << tracks.m_wind_track;
    }
    // The length is given because the record contains zero bytes, at which a plain C string would
    // end.
    return std::string(os.buffer(), size_t(os.length()));
}

void ReadRainInto(Ziva& z, const std::string& bytes)
{
    // The stream gets the exact length, so a record that has been cut short runs out at its cut.
    impstream is(bytes.data(), long(bytes.size()));
    z.read(is);
}

void ExpectRainVector(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}
} // namespace

TEST(ZivaObject, ANewRainIsALabelledPlaneWithItsTwoArrowsAndNoCollisionObjects)
{
    // Loaded before the rain is made, because the label checked below begins with the class's user
    // name.
    NamesMapper::InitializeFromMXM(g_hZivaModule, 64500);
    // The counter is shared by the whole process, so the expected number is taken relative to it:
    // after 4 rains the new label ends in _5.
    const int before = Ziva::instances;
    Ziva z;
    EXPECT_STREQ(z.get_label(), ("Ziva/Snow_" + std::to_string(before + 1)).c_str());
    ExpectRainVector(z.get_loc_matr().get_scale(), Vector3D(1000, 1000, 1));
    ASSERT_TRUE(z.getGravObj() && z.getWindObj());
    // Gravity starts out pointing down and the wind along negative y, both 300 long.
    EXPECT_EQ(z.getGravObj()->get_pos(), Vector3D(0, 0, -300));
    EXPECT_EQ(z.getWindObj()->get_pos(), Vector3D(0, -300, 0));
    EXPECT_EQ(z.getGravObj()->get_owner_object(), &z);
    EXPECT_EQ(z.getGravObj()->get_color_name(), GString("ZivaGravArrow"));
    EXPECT_TRUE(z.bc_objects().empty());
    // Nothing has been computed yet, so a new rain has to ask for it.
    EXPECT_TRUE(z.getRebuild());
    EXPECT_TRUE(z.callbacks_attached());
    EXPECT_EQ(NamesMapper::user_name_for(Ziva::gMetaClass_), CString("Ziva/Snow"));
}

TEST(ZivaObject, TheLocalZUnitIsTheLongerSideAndFramesLeaveTheMatrixAlone)
{
    Ziva z;
    const Matrix3D turn = Matrix3D::rot(Vector3D(0, 0, 1), 0.5);
    // The scale acts first, then the turn, then the shift. The z scale of 3 is replaced by the
    // longer of 2000 and 500, so 2000 is expected back.
    z.assign_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)) * turn * Matrix3D::scale(2000, 500, 3));
    ExpectRainVector(z.get_loc_matr().get_scale(), Vector3D(2000, 500, 2000));
    // Replacing the z scale must not disturb the rotation beyond rounding.
    EXPECT_LT(scenetest::MaxDifference(z.get_loc_matr().get_rotate(), turn), 1e-12);
    // Moving to a frame takes the plane's place without scale for the
    // collision frames and gives back the very matrix it had: a new plane
    // keeps its z scale of 1.
    Ziva flat;
    // A copy, so the comparison after the move is with the values from before it.
    const Matrix3D m = flat.get_loc_matr();
    ASSERT_EQ(m.get_scale().z, 1.0);
    flat.go_to_frame(3, GAnimationTrack::Field(0));
    // A tolerance of 0 would not forgive a matrix put together again from its parts, nor a z scale
    // raised to the longer side.
    EXPECT_EQ(scenetest::MaxDifference(flat.get_loc_matr(), m), 0.0);
}

TEST(ZivaObject, TheWholeLineMeetsThePlaneEdgesIncluded)
{
    // In its own coordinates the plane is a square from -0.5 to 0.5, so u is x + 0.5 and v is y +
    // 0.5: the point (0.1, -0.2) gives 0.6 and 0.3.
    Ziva z;
    struct Case
    {
        const char* what;
        Vector3D origin, direction;
        bool hit;
        double u, v;
    } cases[] = {
        {"straight down", {0.1, -0.2, 5}, {0, 0, -1}, true, 0.6, 0.3},
        {"behind the origin", {0.1, 0.2, -5}, {0, 0, -1}, true, 0.6, 0.7},
        {"on the corner", {0.5, -0.5, 1}, {0, 0, -2}, true, 1.0, 0.0},
        {"just outside", {0.5000001, 0, 1}, {0, 0, -1}, false, 0, 0},
        {"along the plane", {0, 0, 1}, {1, 0, 1e-13}, false, 0, 0},
        {"slanted", {0, 0, 1}, {0.25, 0, -1}, true, 0.75, 0.5},
    };
    // A hit behind the origin counts, as does one exactly on a corner, while a direction with a z
    // of 1e-13 is treated as parallel. The slanted line falls 1 unit while moving 0.25 in x, so
    // its u is 0.75.
    for (const Case& c : cases)
    {
        Vector3D hit;
        // -1 lies outside the range from 0 to 1, so a hit that left these unwritten would fail the
        // checks below.
        float s = -1, t = -1;
        EXPECT_EQ(z.ray_intersects_mesh(c.origin, c.direction, hit, s, t), c.hit) << c.what;
        if (c.hit)
        {
            EXPECT_NEAR(s, c.u, 1e-6) << c.what;
            EXPECT_NEAR(t, c.v, 1e-6) << c.what;
            EXPECT_NEAR(hit.z, 0, 1e-12) << c.what;
        }
    }
    Vector3D pos, normal;
    // The same mapping backwards: u = 0.25 gives x = -0.25 and v = 1 gives y = 0.5.
    z.get_pos_and_norm(0.25f, 1.0f, pos, normal, true);
    ExpectRainVector(pos, Vector3D(-0.25, 0.5, 0));
    ExpectRainVector(normal, Vector3D(0, 0, 1));
    // The indices run along u first, so (1, 0) is the corner at the end of u and the start of v.
    EXPECT_EQ(z.get_vertex(1, 0), Vector3D(0.5, -0.5, 0));
}

TEST(ZivaObject, ARecordReadsBackWithItsArrowsCollisionObjectsAndTracks)
{
    scenetest::Tree<G3D_Scene> scene;
    // The current scene is a global pointer and this one is a local object, so it has to be
    // cleared again before the test returns.
    G3D_Object::SetScene(&scene);
    auto* group = new G3D_Group;
    scene.insert(group);
    auto* land = new ZMatrix(2, 0, 0, 5, 5);
    // The land is put in the same group as the rain, so that one record holds both and the
    // reference between them can be restored.
    group->insert(land);
    auto* z = new Ziva;
    group->insert(z);
    GCollection in(10, 10, false);
    in.insert(land);
    z->set_BC_objects(&in);
    z->m_psys.mode = 1;
    z->m_psg_num = 33;
    z->m_clip_size = 0.25f;
    z->m_phong = 1;
    z->m_wave_life_time = 3;
    z->setDrawGrav(1);
    z->setDrawWind(0);
    z->getWindObj()->set_pos({5, 6, 7});
    // The key differs from what the rain itself holds, so the value 30 after going to frame 4 can
    // come only from the track that was read back.
    z->m_psg_w0_track.insert_key(new GDoubleAnimatableParameter(4, 30));
    // The group is written rather than the rain alone, because the collision object has to travel
    // with it.
    const std::string bytes = scenetest::WriteRecord(*group);

    GOwned<G3D_Group> back(scenetest::ReadRecord<G3D_Group>(bytes));
    ASSERT_TRUE(back);
    Ziva* copy = nullptr;
    ZMatrix* land_back = nullptr;
    // Found by type while walking the tree; with one rain and one land in the group, there is no
    // doubt which is meant.
    for (G3D_Object_Traverser it(back.get(), true); it(); ++it)
    {
        if (auto* found = g_cast<Ziva>(it.object()))
            copy = found;
        if (auto* found = g_cast<ZMatrix>(it.object()))
            land_back = found;
    }
    ASSERT_TRUE(copy && land_back);
    // The reference has to lead to the land that was read, not to the original, which is still
    // alive in the scene and would make a stale pointer look plausible.
    EXPECT_EQ(copy->bc_objects(), (std::vector<G3D_Object*>{land_back}));
    EXPECT_EQ(copy->m_psys.mode, 1);
    EXPECT_EQ(copy->m_psg_num, 33);
    EXPECT_EQ(copy->m_clip_size, 0.25f);
    EXPECT_EQ(copy->m_phong, 1);
    EXPECT_EQ(copy->m_wave_life_time, 3.0f);
    EXPECT_EQ(copy->getDrawGrav(), 1);
    EXPECT_EQ(copy->getDrawWind(), 0);
    EXPECT_EQ(copy->getWindObj()->get_pos(), Vector3D(5, 6, 7));
    // An arrow that was read has to belong to the new rain, not to the one that was written.
    EXPECT_EQ(copy->getGravObj()->get_owner_object(), copy);
    // Applying the tracks at the key's frame shows that the key survived with its time and its
    // value.
    copy->go_to_frame(4, GAnimationTrack::Field(0));
    EXPECT_EQ(copy->m_psg_w0, 30.0f);
    back->shut_down();
    G3D_Object::SetScene(nullptr);
}

TEST(ZivaObject, OlderRecordsKeepTheDefaultsTheyLack)
{
    // Taken from a fresh rain, so the test follows the class if a default changes.
    const Ziva defaults;
    struct Case
    {
        int version;
        bool photometry, wave_life, tracks, arrows;
    } cases[] = {
        {1, false, false, false, false}, {2, true, false, false, false},
        {3, true, true, true, false},    {4, true, true, true, true},
        {5, true, true, true, true},     {8, true, true, true, true},
    };
    // Version 8 is newer than the layout written here, yet it has to read like version 5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        StoredRain stored;
        stored.version = c.version;
        Ziva z;
        // A mark on the rain's own arrow: it stays through versions 1 to 3 and gives way to the
        // stored arrow from version 4 on.
        z.getGravObj()->set_label("Own");
        ASSERT_NO_THROW(ReadRainInto(z, StoredRainBytes(stored)));
        // What every version holds.
        EXPECT_EQ(z.m_psys.mode, 1);
        EXPECT_EQ(z.m_psg_num, 40);
        EXPECT_EQ(z.m_psys.fps, 30);
        EXPECT_EQ(z.m_psg_w0, 45.0f);
        // The directions come from the plain fields in every version tested. From version 4 the
        // record also holds whole arrows, but those were written without setting a position, so
        // the fields have to decide.
        EXPECT_EQ(z.getGravObj()->get_pos(), stored.grav_dir);
        EXPECT_EQ(z.getWindObj()->get_pos(), stored.wind_dir);
        EXPECT_EQ(z.getDrawWind(), 0);
        // Holds both for the arrow the rain kept and for the one it read in its place.
        EXPECT_EQ(z.getGravObj()->get_owner_object(), &z);
        // What only later versions hold.
        EXPECT_EQ(z.m_clip_size, c.photometry ? stored.clip : defaults.m_clip_size);
        EXPECT_EQ(z.m_power, c.photometry ? stored.power : defaults.m_power);
        EXPECT_EQ(z.m_phong, c.photometry ? stored.phong : defaults.m_phong);
        EXPECT_EQ(z.m_wave_life_time, c.wave_life ? stored.wave_life : defaults.m_wave_life_time);
        // The tracks came in with version 3; before that the gravity track has to stay as empty as
        // in a new rain.
        EXPECT_EQ(z.m_grav_track.isEmpty(), !c.tracks);
        EXPECT_STREQ(z.getGravObj()->get_label(), c.arrows ? "Stored" : "Own");
    }
}

TEST(ZivaObject, AnInputScaleMultipliesExactlyTheLengths)
{
    // Both rains read the very same bytes, so the unit set in between is the sole difference.
    const std::string bytes = StoredRainBytes(StoredRain());
    Ziva plain, scaled;
    ReadRainInto(plain, bytes);
    // Written in one unit, read where the unit is a hundredth of it.
    const GSUSInfo::SUSInfo saved = GSUSInfo::GetInfo();
    // With the ratio at a hundredth, a stored length covers a hundred times as many units: a
    // visual size of 3 is read as 300.
    GSUSInfo::SetInfo(saved.unit, saved.ratio / 100, saved.convert);
    ReadRainInto(scaled, bytes);
    // The unit setting is global, so it is put back before the checks and before other tests run.
    GSUSInfo::SetInfo(saved);
    struct Field
    {
        // Lengths, speeds and the strengths of gravity and wind carry the factor 100. Times,
        // angles, shares and pure numbers carry 1, which shows that they are left alone.
        const char* name;
        std::function<float(const Ziva&)> get;
        double factor;
    } fields[] = {
        {"visual size", [](const Ziva& z) { return z.m_visual_size; }, 100},
        {"gravity", [](const Ziva& z) { return z.m_grav; }, 100},
        {"wind", [](const Ziva& z) { return z.m_wind; }, 100},
        {"contact distance", [](const Ziva& z) { return z.m_psys.contact_distance; }, 100},
        {"rest speed", [](const Ziva& z) { return z.m_psys.rest_speed; }, 100},
        {"velocity", [](const Ziva& z) { return z.m_psg_v0; }, 100},
        {"velocity variation", [](const Ziva& z) { return z.m_psg_dv0; }, 100},
        {"wave amplitude", [](const Ziva& z) { return z.m_wave_amplitude; }, 100},
        {"wave phase speed", [](const Ziva& z) { return z.m_wave_phase_speed; }, 100},
        {"wave length", [](const Ziva& z) { return z.m_wave_length; }, 100},
        {"wave radius", [](const Ziva& z) { return z.m_wave_radius; }, 100},
        {"visual time", [](const Ziva& z) { return z.m_visual_time; }, 1},
        {"opacity", [](const Ziva& z) { return z.m_opacity; }, 1},
        {"air drag", [](const Ziva& z) { return z.m_psys.air_drag; }, 1},
        {"life time", [](const Ziva& z) { return z.m_psys.life_time; }, 1},
        {"spin", [](const Ziva& z) { return z.m_psg_w0; }, 1},
        {"angle variation", [](const Ziva& z) { return z.m_psg_a0; }, 1},
        {"size variation", [](const Ziva& z) { return z.m_psg_msv; }, 1},
        {"wave period", [](const Ziva& z) { return z.m_wave_period; }, 1},
        {"wave life time", [](const Ziva& z) { return z.m_wave_life_time; }, 1},
        {"clip size", [](const Ziva& z) { return z.m_clip_size; }, 1},
        {"friction", [](const Ziva& z) { return z.m_land_friction; }, 1},
    };
    // Compared to within a few units in the last float place, since multiplying by 100 may round.
    for (const Field& f : fields)
        EXPECT_FLOAT_EQ(f.get(scaled), float(f.get(plain) * f.factor)) << f.name;
    // The arrows stand for directions, so their positions are not scaled with the lengths.
    EXPECT_EQ(scaled.getGravObj()->get_pos(), plain.getGravObj()->get_pos());
}

TEST(ZivaObject, HostileRecordsAreRefusedWithTheStreamError)
{
    struct Case
    {
        const char* what;
        std::function<void(StoredRain&)> change;
    } refused[] = {
        {"no frames per second", [](StoredRain& s) { s.fps = 0; }},
        {"a frame rate beyond reason", [](StoredRain& s) { s.fps = 1 << 30; }},
        {"no steps per frame", [](StoredRain& s) { s.substeps = -2; }},
        {"a negative count of collision objects", [](StoredRain& s) { s.bc_count = -1; }},
        {"more collision objects than bytes", [](StoredRain& s) { s.bc_count = 1 << 30; }},
        {"a gravity that is no number", [](StoredRain& s) { s.grav = std::nanf(""); }},
        {"an endless arrow", [](StoredRain& s) { s.wind_dir.x = INFINITY; }},
    };
    // A case changes one field of an otherwise good record, so the refusal can be put down to that
    // field.
    for (const Case& c : refused)
    {
        StoredRain stored;
        c.change(stored);
        // A fresh rain for each case, so one refused record leaves nothing behind for the next.
        Ziva z;
        EXPECT_THROW(ReadRainInto(z, StoredRainBytes(stored)), InvalidPStream_Exception) << c.what;
    }
    // The cuts leave the version byte alone, a third, a half, and all but the last byte, so the
    // end is missed both early on and in the very last field.
    const std::string whole = StoredRainBytes(StoredRain());
    for (size_t cut : {size_t(1), whole.size() / 3, whole.size() / 2, whole.size() - 1})
    {
        Ziva z;
        EXPECT_THROW(ReadRainInto(z, whole.substr(0, cut)), InvalidPStream_Exception) << cut;
    }
}

TEST(ZivaObject, TheParticleNumberRoundsAndTheArrowsDieWithTheRain)
{
    Ziva z;
    // Two equal keys make the value 99.6 at frame 5 as well. Rounding gives the expected 100,
    // where cutting off the fraction would give 99.
    z.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 99.6));
    z.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(10, 99.6));
    z.go_to_frame(5, GAnimationTrack::Field(0));
    EXPECT_EQ(z.m_psg_num, 100);
    // The track's name is made of the class and the member, joined by an underscore.
    EXPECT_STREQ(z.m_grav_track.getTrackNameForTypeInfo_(), "Ziva_m_grav_track");

    // Made on the heap so that the test itself chooses the moment it dies.
    auto* doomed = new Ziva;
    // These pointers turn null when their object is deleted, so they have to be set up while the
    // rain is still alive.
    TGPointer<DirArrow> grav(doomed->getGravObj()), wind(doomed->getWindObj());
    // Checked before the delete, since pointers that were null from the start would pass the
    // checks after it without showing anything.
    ASSERT_TRUE(grav.get() && wind.get());
    delete doomed;
    EXPECT_FALSE(grav.get());
    EXPECT_FALSE(wind.get());
}
