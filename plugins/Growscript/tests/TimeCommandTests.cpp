// The animation clock, key recording and resident scripts: FRAME, ANIMATE,
// SET_KEY, CLEAR_KEYS and STAY_RESIDENT on the test scene's controller.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptObjects.h"

#include "animation/MovieController.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"

#include "base/pstream.h"

#include <filesystem>
#include <memory>

namespace
{
int gTimeTrackNotices = 0;
void CountTimeTrackNotices(GCallBackReason, void*, void*)
{
    ++gTimeTrackNotices;
}

class ScriptTime : public scripttest::ScriptScene
{
protected:
    ScriptTime()
    {
        RegistryManager::get().Initialize("Velmark", "ScriptTime");
        controller()->setAnimate(false);
        controller()->setCurrentFrame(0, GAnimationTrack::Field(0), true);
    }
    ~ScriptTime() override { controller()->setAnimate(false); }
    static MovieController* controller() { return MovieController::Get(); }
    std::string Frame(const std::string& body)
    {
        const scripttest::ScriptResult run = RunWriting(
            body + " WRITELN id = f, string = FORMAT(\"%d %d\", FRAME.n, ANIMATE.flag);");
        EXPECT_TRUE(run.ran) << run.error_message;
        return Written();
    }
    static long KeysAt(G3D_Object& object, long frame)
    {
        long n = 0;
        for (long i = 0; i < object.track_list().getCount(); ++i)
            n += object.track_list().at(i)->get_key(frame) != nullptr;
        return n;
    }
    /// A group with a box inside, at the top level; the group.
    G3D_Group* AddFamily()
    {
        auto* group = new G3D_Group;
        group->set_label("family");
        group->insert(new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                                Vector3D(0, 0, 1), RGB_Color(1, 0, 0)));
        G3D_Object::Scene()->insert(group);
        return group;
    }
};

TEST_F(ScriptTime, FrameTruncatesAndRefusesFramesBeforeTheFirst)
{
    ASSERT_NE(controller(), nullptr);
    const struct
    {
        const char* body;
        const char* written;
    } cases[] = {
        {"FRAME n = 2.9;", "2 0\n"},
        {"FRAME n = 2; FRAME n = -0.5;", "0 0\n"},
        {"FRAME n = 4; ANIMATE flag = 1;", "4 1\n"},
        // Resident, the run changes the clock no more.
        {"FRAME n = 3; STAY_RESIDENT; FRAME n = 6; ANIMATE flag = 1;", "3 0\n"},
    };
    for (const auto& c : cases)
    {
        controller()->setAnimate(false);
        EXPECT_EQ(Frame(c.body), c.written) << c.body;
    }
    controller()->setFrameRange(5, 50, false);
    EXPECT_EQ(Frame("FRAME n = 9; FRAME n = 2;"), "9 0\n");
}

TEST_F(ScriptTime, KeysAreRecordedOnlyInAnimationModeOnTheChosenTracks)
{
    G3D_Group* group = AddFamily();
    auto* box = static_cast<G3D_Object*>(group->at(0));
    const std::string find = "VAR h = HANDLE(\"family\"); FRAME n = 3;";
    ASSERT_TRUE(RunBody(find + " SET_KEY id = h;").ran);
    EXPECT_EQ(KeysAt(*group, 3), 0);
    ASSERT_TRUE(RunBody(find + " ANIMATE flag = 1; SET_KEY id = h;").ran);
    EXPECT_EQ(KeysAt(*group, 3), group->track_list().getCount());
    EXPECT_EQ(KeysAt(*box, 3), 0);
    // The second call keeps the first one's "id"; -2 reaches the box.
    ASSERT_TRUE(RunBody(find + " SET_KEY id = h; FRAME n = 4; SET_KEY track = -2;").ran);
    EXPECT_EQ(KeysAt(*group, 4), group->track_list().getCount());
    EXPECT_EQ(KeysAt(*box, 4), box->track_list().getCount());
    // One track only; a number beyond the tracks does nothing.
    ASSERT_TRUE(RunBody(find + " FRAME n = 5; SET_KEY track = 0, id = h; SET_KEY track = 99;").ran);
    EXPECT_EQ(KeysAt(*group, 5), 1);
}

TEST_F(ScriptTime, ClearKeysDeletesTheRangeWithOneNoticePerChangedTrack)
{
    G3D_Group* group = AddFamily();
    controller()->setAnimate(true);
    for (long frame : {5L, 10L, 15L, 20L, 25L})
    {
        controller()->setCurrentFrame(frame, GAnimationTrack::Field(0), true);
        controller()->applyTrackModification(*group->track_list().at(0));
    }
    GAnimationTrack& track = *group->track_list().at(0);
    const long keys = track.getCount();
    ASSERT_GE(keys, 5);
    gTimeTrackNotices = 0;
    const GCallBackReason changed(GAnimationTrack::track_changed);
    GAnimationTrack::RegisterCallback(changed, &CountTimeTrackNotices, nullptr);
    ASSERT_TRUE(RunBody("VAR h = HANDLE(\"family\"); CLEAR_KEYS id = h, from = 10, to = 20;").ran);
    GAnimationTrack::UnRegisterCallback(changed, &CountTimeTrackNotices, nullptr);
    // 10, 15 and 20 went; 5 and 25 stay.
    EXPECT_EQ(track.getCount(), keys - 3);
    EXPECT_NE(track.get_key(5), nullptr);
    EXPECT_NE(track.get_key(25), nullptr);
    for (long frame : {10L, 15L, 20L})
        EXPECT_EQ(track.get_key(frame), nullptr) << frame;
    // The other tracks had no keys there: no notice for them.
    EXPECT_EQ(gTimeTrackNotices, 1);
}

TEST_F(ScriptTime, AResidentScriptRunsAtEveryOutsideFrameChangeUntilDeleted)
{
    G3D_Scene* scene = G3D_Object::Scene();
    const struct
    {
        const char* body;
    } cases[] = {
        {"VAR s = NEW(\"Skeleton\"); STAY_RESIDENT;"},
        // Its own frame change starts no second run.
        {"FRAME n = 7; VAR s = NEW(\"Skeleton\"); STAY_RESIDENT;"},
    };
    for (const auto& c : cases)
    {
        const GString text(scripttest::Source(c.body));
        ScriptConsent::Trust(text);
        auto* script = new LScriptComponent(text);
        GPointer alive(static_cast<G3D_Object*>(script));
        scene->insert(script);
        SuspendedDestruction::DestroyAll();
        ASSERT_NE(alive.get(), nullptr) << c.body;
        EXPECT_EQ(script->get_owner(), static_cast<GResponder*>(scene));
        EXPECT_TRUE(script->following_frames());
        const long before = scene->getCount();
        for (long frame = 1; frame <= 5; ++frame)
            controller()->setCurrentFrame(frame, GAnimationTrack::Field(0), true);
        EXPECT_EQ(scene->getCount(), before + 5) << c.body;

        scene->remove(script);
        GStreamable::destroy(static_cast<G3D_Object*>(script));
        controller()->setCurrentFrame(6, GAnimationTrack::Field(0), true);
        EXPECT_EQ(scene->getCount(), before + 4) << c.body;
    }
}

TEST_F(ScriptTime, AResidentScriptsOutputIsTheOneObjectItHandsToTheScene)
{
    G3D_Scene* scene = G3D_Object::Scene();
    const struct
    {
        const char* body;
        short atInsertion; // objects the first run leaves in the scene
        short perFrame;    // objects each outside frame change adds
    } cases[] = {
        {"STAY_RESIDENT; VAR a = NEW(\"Skeleton\"); VAR b = NEW(\"Skeleton\");", 2, 2},
        // The second output destroys the first; the output leaves the scene
        // and is inserted again only by a frame's run.
        {"STAY_RESIDENT; VAR a = NEW(\"Skeleton\"); VAR b = NEW(\"Skeleton\"); "
         "SET_OUTPUT id = a; SET_OUTPUT id = b;",
         0, 1},
        // Before the run is resident SET_OUTPUT does nothing.
        {"VAR a = NEW(\"Skeleton\"); SET_OUTPUT id = a; STAY_RESIDENT; VAR b = NEW(\"Skeleton\");",
         2, 2},
        {"STAY_RESIDENT; SET_OUTPUT id = 99; VAR a = NEW(\"Skeleton\");", 1, 1},
    };
    for (const auto& c : cases)
    {
        const GString text(scripttest::Source(c.body));
        ScriptConsent::Trust(text);
        const long before = scene->getCount();
        auto* script = new LScriptComponent(text);
        scene->insert(script);
        SuspendedDestruction::DestroyAll();
        EXPECT_EQ(scene->getCount(), before + 1 + c.atInsertion) << c.body;
        for (long frame = 1; frame <= 3; ++frame)
            controller()->setCurrentFrame(frame, GAnimationTrack::Field(0), true);
        EXPECT_EQ(scene->getCount(), before + 1 + c.atInsertion + 3 * c.perFrame) << c.body;
        scene->remove(script);
        GStreamable::destroy(static_cast<G3D_Object*>(script));
        SuspendedDestruction::DestroyAll();
        controller()->setCurrentFrame(0, GAnimationTrack::Field(0), true);
    }
}

TEST_F(ScriptTime, AResidentScriptReadWithItsParentStaysPassive)
{
    const GString text(scripttest::Source("VAR s = NEW(\"Skeleton\"); STAY_RESIDENT;"));
    ScriptConsent::Trust(text);
    ompstream out;
    GPointer alive;
    {
        // Put into a parent it runs and follows the frames until it leaves.
        G3D_Group group;
        auto* original = new LScriptComponent(text);
        alive = static_cast<G3D_Object*>(original);
        group.insert(original);
        out.writeStreamablePointer(&group, false);
        EXPECT_TRUE(original->following_frames());
        group.remove(original);
        EXPECT_FALSE(original->following_frames());
        GStreamable::destroy(static_cast<G3D_Object*>(original));
    }
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(alive.get(), nullptr);
    impstream in(out.buffer(), out.length());
    std::unique_ptr<G3D_Group> read(in.readPointer<G3D_Group>());
    ASSERT_NE(read, nullptr);
    auto* script = g_cast<LScriptComponent>(read->at(0));
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->following_frames());
    const long before = G3D_Object::Scene()->getCount();
    controller()->setCurrentFrame(3, GAnimationTrack::Field(0), true);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), before);
}
} // namespace
