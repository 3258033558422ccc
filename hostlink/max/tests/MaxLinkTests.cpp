// maxlink60 in the stand-in 3ds Max, with the application's side of the
// link on a thread of its own: the exports, connecting, the codes, the
// time sliders, the object list, the animation export and its import.
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/module.h"

#include <chrono>
#include <cmath>

using namespace maxtest;
using namespace mix;

namespace
{
TEST(MaxLinkLibrary, AnswersThroughItsExportsAndListsTheHiddenUtility)
{
    // The constructor has already loaded the plug-in's copy and opened utility 0, so the pages
    // counted at the end need no press of Connect.
    MaxWithLink max("maxlink-exports");
    ASSERT_TRUE(max.loaded);
    EXPECT_EQ(max.info.description, "MV communication utility (Velmark)");
    EXPECT_EQ(max.info.classCount, 5);
    EXPECT_EQ(max.info.version, 0x17700D00ul);
    // Fatal, because the indexing below would read past the vector if fewer classes were listed.
    ASSERT_EQ(max.info.classes.size(), 5u);
    ClassDesc* utility = max.info.classes[0];
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(utility->IsPublic(), 0);
    EXPECT_EQ(utility->SuperClassID(), UTILITY_CLASS_ID);
    EXPECT_EQ(utility->ClassID(), Class_ID(0x0C922935, 0x1CFB758B));
    EXPECT_STREQ(utility->Category(), "MRV Commucation");
    EXPECT_STREQ(utility->ClassName(), "MRV Communication Utility");
    // The host has already loaded this copy, so asking by its full path gives the handle of the
    // module under test and loads nothing.
    HMODULE module = GetModuleHandleA((max.folder / "maxlink60.so").string().c_str());
    auto classAt = reinterpret_cast<ClassDesc* (*)(int)>(GetProcAddress(module, "LibClassDesc"));
    ASSERT_NE(classAt, nullptr);
    // One past the end: five classes have the indices 0 to 4, and index 5 must give null instead
    // of a stray pointer.
    EXPECT_EQ(classAt(5), nullptr);
    // The directional and the spot support lights, not in the create panel.
    const struct
    {
        int index;
        const char* name;
        Class_ID id;
    } lights[] = {{2, "Directional", Class_ID(0x44E317CD, 0x42520AE7)},
                  {3, "Spot Light", Class_ID(0x195F21A7, 0x5E761A86)}};
    for (const auto& l : lights)
    {
        ClassDesc* desc = max.info.classes[size_t(l.index)];
        ASSERT_NE(desc, nullptr);
        EXPECT_STREQ(desc->ClassName(), l.name);
        EXPECT_EQ(desc->ClassID(), l.id);
        EXPECT_EQ(desc->SuperClassID(), LIGHT_CLASS_ID);
        EXPECT_EQ(desc->IsPublic(), 0);
        EXPECT_STREQ(desc->Category(), "MRV Support light");
    }
    // The Communication Panel and the two import panels are the utility's
    // pages.
    EXPECT_EQ(max.host.Pages().size(), 3u);
}
} // namespace

namespace
{
/// A connected 3ds Max with a small scene.
class ConnectedMax : public ::testing::Test
{
protected:
    // Runs before each test of the fixture. A fatal failure here makes gtest skip the test body,
    // so the tests may rely on a loaded plug-in, valid nodes and an open link.
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        INode& root = max.host.Root();
        camera = maxsim::AddCamera(root, "Cam01", Point3(0, -100, 20));
        targeted = maxsim::AddCamera(root, "CamT", Point3(50, 0, 0));
        maxsim::AddTarget(root, *targeted, Point3(0, 0, 0));
        INode* group = maxsim::AddHelper(root, "Group", Point3(0, 0, 0), 1);
        maxsim::AddCamera(*group, "Hidden", Point3(1, 1, 1));
        // Only the group is hidden, not the camera below it. The list test expects neither name,
        // so hiding has to reach down to the children.
        group->Hide(true);
        INode* rig = maxsim::AddHelper(root, "Rig", Point3(0, 0, 0), 2);
        maxsim::AddCamera(*rig, "RigCam", Point3(1, 2, 3));
        light = maxsim::AddLight(root, "Spot", SPOT_LIGHT_CLASS_ID, Point3(0, 0, 100));
        // The target makes this a targeted light aimed from (0, 0, 100) at (10, 0, 0); the import
        // test moves that target through the light's controller.
        maxsim::AddTarget(root, *light, Point3(10, 0, 0));
        box = maxsim::AddBox(root, "Box", Point3(5, 5, 5), 10);
        // The peer was started before the plug-in was loaded, so the press finds an application
        // and no launch question comes up.
        max.Connect();
        ASSERT_TRUE(max.Connected());
    }

    /// The peer's list of `type`, and its answer.
    std::vector<std::string> List(int type, bool* answered = nullptr)
    {
        std::vector<std::string> names;
        bool ok = false;
        // The request runs on the peer's thread while this one serves 3ds Max's messages; called
        // directly from here, it would wait for a main thread that is itself waiting. Capturing
        // locals by reference is sound because Ask joins its thread before it returns.
        max.Ask(
            [&](Peer& peer)
            {
                ok = peer.GetObjectList(type);
                MIX_ObjectList list;
                // The answer is read from the exchange within the same call, and the names are
                // copied into strings because the list ends with the lambda.
                if (ok && list.ExtractFrom(*peer.DataStream()))
                    for (const auto& entry : list.m_ObjPtrArr)
                        names.push_back(entry->m_Name.get());
            });
        // An empty result can mean a refusal or a scene without such objects; only this flag tells
        // the two apart.
        if (answered)
            *answered = ok;
        return names;
    }

    /// The records of `name` over `first` .. `last` as `type`, and the
    /// stream's size; empty when the plug-in answered 1.
    std::vector<std::unique_ptr<MIX_ObjectEntry>> Anim(int type, const char* name, int first,
                                                       int last, std::uint32_t* size = nullptr)
    {
        std::vector<std::unique_ptr<MIX_ObjectEntry>> records;
        max.Ask(
            [&](Peer& peer)
            {
                // The type asked for travels as the class of the request's record, and both ends
                // of the frame range are included: 0 to 9 asks for ten records, 4 to 4 for one.
                MIX_ObjectEntry request(MIX_Object::Make(type), name);
                request.m_Object->m_FirstFrame = first;
                request.m_Object->m_LastFrame = last;
                // Leaves only the lambda: the records stay empty and `size` keeps the caller's
                // value.
                if (!peer.GetObjectAnim(request))
                    return;
                if (size)
                    *size = peer.AnimStream()->Size();
                MIX_ObjectList list;
                EXPECT_TRUE(list.ExtractFrom(*peer.AnimStream()));
                // The records are moved out because the list that owns them ends with the lambda.
                records = std::move(list.m_ObjPtrArr);
            });
        return records;
    }

    /// Whether the application's side takes `entry` as set in 3ds Max.
    bool Import(const MIX_ObjectEntry& entry)
    {
        bool accepted = false;
        // `entry` is only borrowed by the peer's thread; Ask does not return before that thread is
        // done with it.
        max.Ask([&](Peer& peer) { accepted = peer.SetObjectAnim(entry); });
        return accepted;
    }

    MaxWithLink max{"maxlink-connected"};
    // Nodes of the host's scene, filled in by SetUp and never deleted here; they are valid only
    // while `max` lives.
    INode* camera = nullptr;
    INode* targeted = nullptr;
    INode* light = nullptr;
    INode* box = nullptr;
};

TEST_F(ConnectedMax, ConnectingOpensTheExchangeOnceAndFollowsTheTimeSlider)
{
    EXPECT_EQ(max.peer().link().found.load(), 1);
    ASSERT_NE(max.peer().link().DataStream(), nullptr);
    EXPECT_EQ(max.peer().link().DataStream()->Size(), kDataExchangeSize);
    // The confirmation comes in after Connect has returned, so messages have to be served until
    // the peer has counted it.
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.peer().link().oks.load() == 1; }));
    // The call-back is registered once per connection made; a second one would report each change
    // of time twice.
    EXPECT_EQ(max.host.TimeCallbacks(), 1);
    // Connected already: nothing is broadcast.
    max.Connect();
    EXPECT_EQ(max.peer().link().found.load(), 1);
    EXPECT_EQ(max.host.TimeCallbacks(), 1);

    // The application's frame 7 moves the slider, without an echo.
    const int redraws = max.host.Redraws();
    // Frame 7 is 7 * 160 = 1120 ticks; the same scale turns the 1600 ticks set below into frame
    // 10.
    max.Ask([](Peer& peer) { peer.SendCode(MIX_TIME_CHANGED, 7); });
    EXPECT_EQ(max.host.Time(), 7 * kTicksPerFrame);
    EXPECT_GT(max.host.Redraws(), redraws);
    // The user's time reaches the application as a frame.
    GetCOREInterface()->SetTime(1600);
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.peer().link().lastFrame.load() == 10; }));
    // Just the user's change is counted. Had frame 7 been sent back to the application that set
    // it, the count would be 2.
    EXPECT_EQ(max.peer().link().timeChanges.load(), 1);

    // An unknown code is named in a box; a cancel forgets the partner and
    // keeps the call-back.
    max.Ask([](Peer& peer) { peer.SendCode(0xF00FF, 3); });
    // Fatal, since the text is read by index next. It shows both values in hexadecimal and
    // decimal: F00FF is 15 * 65536 + 255 = 983295.
    ASSERT_EQ(max.boxes.count(), 1u);
    EXPECT_EQ(max.boxes.texts()[0], "message = F00FF(983295), code = 3(3)");
    max.Ask([](Peer& peer) { peer.CancelConnection(); });
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.host.Pages().size() == 3; }));
    EXPECT_EQ(max.host.TimeCallbacks(), 1);
}

TEST_F(ConnectedMax, TheListHoldsTheVisibleObjectsOfAKindDepthFirst)
{
    bool answered = false;
    // RigCam hangs below Rig and still follows the root's own cameras, as Rig was added after
    // them.
    EXPECT_EQ(List(kTypeCamera, &answered), (std::vector<std::string>{"Cam01", "CamT", "RigCam"}));
    EXPECT_TRUE(answered);
    EXPECT_EQ(List(kTypeUniLight), std::vector<std::string>{"Spot"});
    EXPECT_EQ(List(kTypeGizmo), (std::vector<std::string>{"Rig"}));
    EXPECT_EQ(List(kTypeMesh), std::vector<std::string>{"Box"});
    // Box is listed as a plain mesh only. The extended kind can be requested for an export but has
    // no list entries, and the request still counts as answered.
    EXPECT_TRUE(List(kTypeExtendedMesh, &answered).empty());
    EXPECT_TRUE(answered);
}

TEST_F(ConnectedMax, ACameraIsExportedFrameByFrame)
{
    std::uint32_t size = 0;
    auto records = Anim(kTypeCamera, "Cam01", 0, 9, &size);
    EXPECT_EQ(size, 864u);
    // Fatal, because the loop and the casts below rely on the records being there.
    ASSERT_EQ(records.size(), 10u);
    for (size_t f = 0; f < records.size(); ++f)
    {
        // The cast is unchecked: it relies on the records having the class of the type that was
        // requested.
        const auto& cam = static_cast<const MIX_Camera&>(*records[f]->m_Object);
        EXPECT_EQ(cam.m_FirstFrame, int(f));
        EXPECT_EQ(cam.m_Roll, 0.0f);
        EXPECT_EQ(cam.m_Targeted, 0);
        EXPECT_DOUBLE_EQ(cam.m_Eye.y, -100.0);
        // Looking down its -Z, the target distance away.
        EXPECT_NEAR(cam.m_Direction.z, -100.0, 1e-4);
    }
    auto one = Anim(kTypeCamera, "CamT", 4, 4);
    ASSERT_EQ(one.size(), 1u);
    const auto& cam = static_cast<const MIX_Camera&>(*one[0]->m_Object);
    EXPECT_EQ(cam.m_Targeted, 1);
    // For a targeted camera the up vector is left zero, so a reader must not build an orientation
    // from it.
    EXPECT_EQ(cam.m_Up.x, 0.0);
    EXPECT_EQ(cam.m_Up.y, 0.0);
    EXPECT_EQ(cam.m_Up.z, 0.0);
    // The direction is target minus eye and is not normalised: (0, 0, 0) - (50, 0, 0) gives x =
    // -50, so its length is the target distance.
    EXPECT_NEAR(cam.m_Direction.x, -50.0, 1e-4);
}

TEST_F(ConnectedMax, MissingNodesAndWrongKindsAreRefusedWithTheirBoxes)
{
    // Each request spans two frames but raises one box, so the refusal comes once per request and
    // not once per frame.
    EXPECT_TRUE(Anim(kTypeCamera, "Gone", 0, 1).empty());
    EXPECT_TRUE(Anim(kTypeUniLight, "Box", 0, 1).empty());
    EXPECT_EQ(max.boxes.texts(),
              (std::vector<std::string>{"Object Gone does not exist. Scene has been changed!!!",
                                        "Box: have incorrect type. Scene has been changed"}));
}

TEST_F(ConnectedMax, MeshesCarryTheirBoxAndOneRecordTheGeometry)
{
    auto boxes = Anim(kTypeMesh, "Box", 0, 1);
    ASSERT_EQ(boxes.size(), 2u);
    const auto& mesh = static_cast<const MIX_Mesh&>(*boxes[0]->m_Object);
    EXPECT_DOUBLE_EQ(mesh.m_Point1.x, 0.0);
    EXPECT_DOUBLE_EQ(mesh.m_Point2.z, 10.0);
    EXPECT_DOUBLE_EQ(mesh.m_Matrix[3].x, 5.0);

    auto extended = Anim(kTypeExtendedMesh, "Box", 0, 2);
    ASSERT_EQ(extended.size(), 3u);
    const auto& first = static_cast<const MIX_ExtendedMesh&>(*extended[0]->m_Object);
    // A cube has 8 corners, and its 6 sides make 2 triangles each, hence 12 faces.
    EXPECT_EQ(first.m_Vertices.size(), 8u);
    ASSERT_EQ(first.m_Faces.size(), 12u);
    // The fourth value of a face holds its edge flags and not a vertex index. The third edge, the
    // diagonal shared by the side's two triangles, is not marked visible.
    EXPECT_EQ(first.m_Faces[0].v[3], std::int32_t(EDGE_A | EDGE_B));
    // Geometry is not repeated for later frames, so a reader has to keep the faces of the first
    // record.
    EXPECT_TRUE(static_cast<const MIX_ExtendedMesh&>(*extended[2]->m_Object).m_Faces.empty());
    EXPECT_EQ(max.host.ViewportsOut(), 0);
}

TEST_F(ConnectedMax, AnExportedFrameImportedUnchangedLeavesTheNodeAsItWas)
{
    INode* helper = GetCOREInterface()->GetINodeByName("Rig");
    const struct
    {
        int type;
        INode* node;
    } cases[] = {
        {kTypeCamera, camera}, {kTypeUniLight, light}, {kTypeMesh, box}, {kTypeGizmo, helper}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node->GetName());
        // Frame 3 is 480 ticks; exporting, importing and comparing all use this one time.
        const Matrix3 before = c.node->GetNodeTM(3 * kTicksPerFrame);
        auto records = Anim(c.type, c.node->GetName(), 3, 3);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(Import(*records[0]));
        const Matrix3 after = c.node->GetNodeTM(3 * kTicksPerFrame);
        // Rows 0 to 2 are the axes and row 3 the position. The tolerance allows for rounding when
        // the axes are rebuilt from the exported vectors.
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR((after.GetRow(row) - before.GetRow(row)).Length(), 0.0f, 1e-3f) << row;
        // The exported records do not ask for animation, so the import must move the node without
        // leaving a key.
        EXPECT_EQ(c.node->NumTMKeys(), 0);
    }
    EXPECT_FALSE(GetCOREInterface()->GetAnimateButtonState());
}

TEST_F(ConnectedMax, AnImportMovesWithOrWithoutAKey)
{
    MIX_ObjectEntry moved(std::make_unique<MIX_Camera>(), "Cam01");
    // Refers into the record that `moved` owns, so the later changes to `cam` alter what the next
    // Import sends.
    auto& cam = static_cast<MIX_Camera&>(*moved.m_Object);
    cam.m_Eye = Vector3D(1, 2, 3);
    cam.m_Direction = Vector3D(0, 0, -1);
    cam.m_Up = Vector3D(0, 1, 0);
    cam.m_FirstFrame = 2;
    EXPECT_TRUE(Import(moved));
    EXPECT_EQ(camera->NumTMKeys(), 0);
    // Read at time 0 although the record names frame 2: without keys the node has one position for
    // all times.
    EXPECT_EQ(camera->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    // Now the same frame gets a key, at 2 * 160 = 320 ticks, and the new position is checked at
    // that time.
    cam.m_Animate = 1;
    cam.m_Eye = Vector3D(4, 5, 6);
    EXPECT_TRUE(Import(moved));
    EXPECT_EQ(camera->NumTMKeys(), 1);
    EXPECT_EQ(camera->GetNodeTM(2 * kTicksPerFrame).GetTrans(), Point3(4, 5, 6));
    // Setting a key must not leave the Animate button on, or the user's next move would be keyed
    // as well.
    EXPECT_FALSE(GetCOREInterface()->GetAnimateButtonState());

    // A zero direction keeps the orientation.
    cam.m_Animate = 0;
    cam.m_Direction = Vector3D(0, 0, 0);
    const Point3 axis = camera->GetNodeTM(2 * kTicksPerFrame).GetRow(2);
    EXPECT_TRUE(Import(moved));
    // Compared exactly and without a tolerance: a zero vector gives no axis to aim along, so the
    // old one must stay untouched.
    EXPECT_EQ(camera->GetNodeTM(2 * kTicksPerFrame).GetRow(2), axis);

    // A targeted light is moved by its target.
    MIX_ObjectEntry spot(std::make_unique<MIX_UniLight>(), "Spot");
    auto& l = static_cast<MIX_UniLight&>(*spot.m_Object);
    l.m_Position = Vector3D(0, 0, 50);
    l.m_Direction = Vector3D(10, 20, -50);
    EXPECT_TRUE(Import(spot));
    // The target goes to position plus direction: (0, 0, 50) + (10, 20, -50) = (10, 20, 0).
    EXPECT_EQ(light->GetTMController()->GetTarget()->GetNodeTM(0).GetTrans(), Point3(10, 20, 0));
    EXPECT_EQ(light->GetNodeTM(0).GetTrans(), Point3(0, 0, 50));

    // A mesh record for a light is refused.
    MIX_ObjectEntry wrong(std::make_unique<MIX_Mesh>(), "Spot");
    // Asks for a key on purpose, so that the check of the Animate button below also covers an
    // import that is refused.
    wrong.m_Object->m_Animate = 1;
    EXPECT_FALSE(Import(wrong));
    EXPECT_EQ(max.boxes.texts(),
              std::vector<std::string>{"Spot: have incorrect type. Scene has been changed"});
    EXPECT_FALSE(GetCOREInterface()->GetAnimateButtonState());
}
} // namespace

namespace
{
TEST(MaxLinkLibrary, ACodeBeforeTheExchangeOpensIsAnswered1AndChangesNothing)
{
    // Connect is not pressed in this test, which keeps the exchange closed; the peer only looks up
    // the plug-in's window.
    MaxWithLink max("maxlink-early");
    ASSERT_TRUE(max.loaded);
    maxsim::AddCamera(max.host.Root(), "Cam01", Point3(0, 0, 0));
    // The application finds the plug-in's window (once its thread has made
    // it); no exchange is open.
    int found = 6;
    max.Ask(
        [&](Peer& peer)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
            // A result of 0 means the window was found. `found` starts at another value so that at
            // least one try is made, and the bound ends the loop if the window never appears.
            while (found != 0 && std::chrono::steady_clock::now() < end)
                found = peer.Connect();
        });
    ASSERT_EQ(found, 0);
    // Both start at 0, so the 1 expected below can only come from the plug-in's answers.
    std::uint32_t list = 0, time = 0;
    max.Ask(
        [&](Peer& peer)
        {
            list = peer.SendCode(MIX_GET_OBJECT_LIST, kTypeCamera);
            time = peer.SendCode(MIX_TIME_CHANGED, 7);
        });
    EXPECT_EQ(list, 1u);
    EXPECT_EQ(time, 1u);
    // Had frame 7 been taken, the time would now be 1120.
    EXPECT_EQ(max.host.Time(), 0);
    // The list request must be turned down before the main thread is parked in the busy dialog.
    EXPECT_TRUE(max.host.DialogsSeen().empty());
    EXPECT_EQ(max.boxes.count(), 0u);
}
} // namespace
