// A camera's "Follow Road" and "Collision Detector" nodes: the road list
// marks the nearest road until one is applied; the path page keeps the
// shift across in road widths and the angle in degrees; the key-frame page
// counts the keys the builder makes, refusing steps below 1; "Build Camera
// Path!" replaces the keys of its frames on the camera and its target in
// one undo step, and nothing after a Cancel; the collision detector keeps
// the chosen lands and height of the landing page.
#include "app/object_nodes/cameras/CameraModifierHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "animation/GVector3DAnimation.h"
#include "app/AppResource.h"
#include "app/object_nodes/LandingHandlerDlg.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraModifiers.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A document with one camera, its view target and a road follower attached. The camera looks along
// y from (0, 0, 5), and the tests add roads along x as they need them.
struct CameraModifiers : editorpages::EditorPages
{
    CameraModifiers()
    {
        camera->set_label("camera");
        doc->insert(camera);
        // TargetTrack reads the target without a null check, so one must exist before any test
        // runs.
        if (!camera->target())
            camera->set_ViewTargetObject(camera->create_ViewTarget(Vector3D(0, 10, 0)));
        camera->attach_modifier(follow);
    }
    // This destructor runs before the base class's members go, so the editor drops the camera
    // while the document that holds it still stands.
    ~CameraModifiers() override { editor.set_new_object(nullptr, false, true); }
    /// A road of `cells` stretches of 10 along x at height y.
    Road* AddRoad(const char* label, int cells, double y)
    {
        auto* line = new RoadTemplateLine;
        // One point more than there are cells: 2 cells need points at x = 0, 10 and 20.
        for (int i = 0; i <= cells; ++i)
            line->insert_last(Vector3D(10.0 * i, y, 0));
        doc->insert(line);
        // The road takes its course from the line, so the line has its points before the road is
        // made, and build comes last.
        auto* road = new Road(line);
        road->set_label(label);
        line->insert(road);
        road->build();
        return road;
    }
    // Every call shows the page anew, so use the list of the latest call and not one kept from
    // before.
    CListBox& Roads()
    {
        EXPECT_NE(Show(*camera, CameraFollowingRoadHandler::gMetaClass_), nullptr);
        auto* list = static_cast<CListBox*>(Control(IDC_FOLLOW_ROADS));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Reads the page into the camera's modifier; 1 means that the page's values were taken.
    // Refresh goes the other way, from the modifier to the page.
    int Apply() { return editor.get_current_handler()->get_data(*Page()); }
    void Refresh() { editor.get_current_handler()->set_data(*Page()); }
    static std::map<long, Vector3D> Keys(GAnimationTrack& track)
    {
        // A copy by frame that stays as it was when the track changes later, so tests can compare
        // before and after. It expects a track of vector keys, as the cast is not checked.
        std::map<long, Vector3D> keys;
        for (long i = 0; i < track.getCount(); ++i)
            keys[track.key_at(i)->frame] =
                static_cast<GVector3DAnimatableParameter*>(track.key_at(i))->value;
        return keys;
    }
    GAnimationTrack& CameraTrack() { return camera->get_position_track(); }
    GAnimationTrack& TargetTrack() { return camera->target()->get_position_track(); }

    // Both objects are made before the constructor's body runs and are never deleted here: the
    // camera goes into the document and the follower onto the camera.
    Camera* camera = new Camera(Vector3D(0, 0, 5), Vector3D(0, 10, 0), 0, 0.8f, 1.0f, 320, 240);
    CameraAlongRoadAnimator* follow = new CameraAlongRoadAnimator;
};

// The path's points come out of divisions and matrix products, so they are compared with a
// tolerance and not bit for bit.
void ExpectNear(const Vector3D& a, const Vector3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
}
} // namespace

TEST_F(CameraModifiers, TheRoadListMarksTheNearestRoadUntilOneIsApplied)
{
    ASSERT_EQ(follow->get_road(), nullptr);
    // From the camera at (0, 0, 5) the road at y = 3 is about 5.8 away and the one at y = 50 about
    // 50.2.
    Road* far = AddRoad("far", 2, 50);
    Road* near = AddRoad("near", 2, 3);
    CListBox& list = Roads();
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_GE(list.GetCurSel(), 0);
    EXPECT_EQ(list.GetItemDataPtr(list.GetCurSel()), near);
    // The mark is a proposal only: showing the page must not give the follower a road.
    EXPECT_EQ(follow->get_road(), nullptr);
    // The line is found by the road it carries, so the test does not depend on the order of the
    // list.
    for (int line = 0; line < 2; ++line)
        if (list.GetItemDataPtr(line) == far)
            list.SetCurSel(line);
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(follow->get_road(), far);
    // With no line selected an apply is still taken, and it clears the road.
    list.SetCurSel(-1);
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(follow->get_road(), nullptr);
}

TEST_F(CameraModifiers, ThePathPageShowsTheShiftInRoadWidthsAndTheAngleInDegrees)
{
    Road* road = AddRoad("road", 2, 0);
    road->set_width(8);
    follow->set_road(road);
    ASSERT_NE(Show(*camera, CameraPathAlongRoadHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(IDC_CPATH_SHIFT, "0.25"));
    // The page shows road widths but the follower keeps scene units: 0.25 of a width of 8 is 2.
    EXPECT_DOUBLE_EQ(follow->m_side_offset, 2);
    // Halving the width leaves the stored 2 units alone and only changes how they are shown: 2 / 4
    // = 0.5.
    road->set_width(4);
    Refresh();
    EXPECT_DOUBLE_EQ(Number(IDC_CPATH_SHIFT), 0.5);
    EXPECT_DOUBLE_EQ(follow->m_side_offset, 2);
    EXPECT_TRUE(Enter(IDC_CPATH_ANGLE, "90"));
    EXPECT_DOUBLE_EQ(follow->m_tilt, kPi / 2);
    Refresh();
    EXPECT_DOUBLE_EQ(Number(IDC_CPATH_ANGLE), 90);

    // On a road of no width the shift is kept as it is shown.
    road->set_width(0);
    Refresh();
    EXPECT_DOUBLE_EQ(Number(IDC_CPATH_SHIFT), 2);
    // With a factor of 0 the typed 0.5 would be stored as 0, so the width is left out of the sum
    // in both directions.
    EXPECT_TRUE(Enter(IDC_CPATH_SHIFT, "0.5"));
    EXPECT_DOUBLE_EQ(follow->m_side_offset, 0.5);

    const int steps = Steps();
    // The page showed a stored 2 a moment ago, yet refuses the same 2 when typed: the limit holds
    // for input, not for display.
    EXPECT_FALSE(Enter(IDC_CPATH_SHIFT, "2"));
    // The count is taken as it stands, which works because no entry before this one was refused in
    // this test.
    EXPECT_EQ(editorpages::Prompts(), 1);
    EXPECT_DOUBLE_EQ(follow->m_side_offset, 0.5);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(CameraModifiers, TheKeyFramePageCountsTheBuildersKeysAndRefusesStepsBelowOne)
{
    follow->set_road(AddRoad("road", 10, 0));
    ASSERT_NE(Show(*camera, CameraKeyframesAlongRoadHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Number(IDC_CKEYS_MAX), 10);
    EXPECT_TRUE(Enter(IDC_CKEYS_FRAMES, "10"));
    EXPECT_TRUE(Enter(IDC_CKEYS_START, "100"));
    struct Case
    {
        const char* each;
        int total, last;
    };
    // The total is the gaps between keys times 10 frames. With a step of 3 the cells 0, 3, 6 and 9
    // and the road's end make 5 keys, so 4 gaps and 40 frames, ending at 100 + 40 = 140. A step of
    // 6 uses 0, 6, 9 and the end, so 3 gaps; a step of 1 gives 10 gaps.
    for (const Case& c : {Case{"3", 40, 140}, Case{"6", 30, 130}, Case{"1", 100, 200}})
    {
        SCOPED_TRACE(c.each);
        EXPECT_TRUE(Enter(IDC_CKEYS_EACH, c.each));
        EXPECT_EQ(Number(IDC_CKEYS_TOTAL), c.total);
        EXPECT_EQ(Number(IDC_CKEYS_LAST), c.last);
    }
    EXPECT_EQ(follow->m_first_frame, 100);
    EXPECT_EQ(follow->m_frames_per_point, 10);
    // Frames a key far past the 32-bit frames: the totals end at the last one.
    EXPECT_TRUE(Enter(IDC_CKEYS_FRAMES, "2147483647"));
    // The step is still 1 from the last case, so the true total would be 10 times the largest
    // 32-bit value; both numbers stop at that value and do not wrap round.
    EXPECT_EQ(Number(IDC_CKEYS_TOTAL), 2147483647.0);
    EXPECT_EQ(Number(IDC_CKEYS_LAST), 2147483647.0);
    EXPECT_EQ(follow->m_frames_per_point, 2147483647);
    // Back to a known value before the refusals, which must leave it at 10.
    EXPECT_TRUE(Enter(IDC_CKEYS_FRAMES, "10"));
    const int steps = Steps();
    for (unsigned id : {IDC_CKEYS_EACH, IDC_CKEYS_FRAMES})
    {
        SCOPED_TRACE(id);
        // Prompts returns a reference, so the counter can be reset for each control.
        editorpages::Prompts() = 0;
        EXPECT_FALSE(Enter(id, "0"));
        EXPECT_EQ(editorpages::Prompts(), 1);
        // Loads the kept values again; otherwise the 0 left in the first edit could be the reason
        // why the second entry is refused.
        editor.get_current_handler()->set_data(*Page());
    }
    EXPECT_EQ(follow->m_point_step, 1);
    EXPECT_EQ(follow->m_frames_per_point, 10);
    EXPECT_EQ(Steps(), steps);
}

namespace
{
// A straight road of 4 cells, each 10 long and given 10 frames, so the camera passes one unit per
// frame and stands at x = f on frame f. The path covers frames 0 to 40.
struct PathBuilder : CameraModifiers
{
    PathBuilder()
    {
        road = AddRoad("road", 4, 0);
        follow->set_road(road);
        follow->m_point_step = 1;
        follow->m_frames_per_point = 10;
        follow->m_first_frame = 0;
        // Half of the 10 frames a cell takes, so the target runs half a cell, 5 units, ahead.
        follow->m_look_ahead = 5;
        follow->m_side_offset = 0;
        follow->m_height = 2;
        follow->m_tilt = 0;
        follow->m_use_vista_points = false;
        // One key just before the path's frames, one inside and one just after. A build must
        // replace the middle one and keep the outer two; (7, 7, 7) lies off the road, so an old
        // key is easy to tell from a new one.
        for (long frame : {-1L, 20L, 41L})
            CameraTrack().insert_key(new GVector3DAnimatableParameter(frame, Vector3D(7, 7, 7)));
    }
    void Press()
    {
        // Opens the page with the build button; its list comes up with the follower's present
        // road.
        Roads();
        Click(IDC_FOLLOW_BUILD);
    }
    Road* road = nullptr;
};
} // namespace

TEST_F(PathBuilder, KeysGoOnTheCellStartsAndTheirTargetsAheadInOneUndoStep)
{
    const auto cameraBefore = Keys(CameraTrack()), targetBefore = Keys(TargetTrack());
    const int steps = Steps();
    Press();
    EXPECT_EQ(Steps(), steps + 1);
    const auto keys = Keys(CameraTrack());
    // Five new keys, at frames 0, 10, 20, 30 and 40, and the two old ones outside the path. The
    // old key at 20 is counted no more.
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys.count(-1), 1u);
    EXPECT_EQ(keys.count(41), 1u);
    ExpectNear(keys.at(-1), Vector3D(7, 7, 7));
    for (int m = 0; m <= 4; ++m)
    {
        SCOPED_TRACE(m);
        ASSERT_EQ(keys.count(10 * m), 1u);
        // The height of 2 goes along z, above the road at z = 0.
        ExpectNear(keys.at(10 * m), Vector3D(10.0 * m, 0, 2));
    }
    const auto targets = Keys(TargetTrack());
    ASSERT_EQ(targets.count(0), 1u);
    ExpectNear(targets.at(0), Vector3D(5, 0, 2));
    // The last key stands at the road's end, x = 40, so its target is 5 units beyond the road and
    // does not stop at the end.
    ExpectNear(targets.at(40), Vector3D(45, 0, 2));

    undo.Undo();
    EXPECT_EQ(Keys(CameraTrack()).size(), cameraBefore.size());
    // The count alone would not show that the old value has come back at this frame.
    ExpectNear(Keys(CameraTrack()).at(20), Vector3D(7, 7, 7));
    EXPECT_EQ(Keys(TargetTrack()).size(), targetBefore.size());
}

// A road whose line is gone keeps its cells; with vista points asked for,
// the vista points near its first and its last cell key the camera at the
// path's first and last frames.
TEST_F(PathBuilder, ARoadWithoutItsLineTakesTheVistaPointsNearItsEnds)
{
    // Laid at y = 100, away from the fixture's own road at y = 0, so the vista points below are
    // near this road only.
    auto* line = new RoadTemplateLine;
    for (double x : {0.0, 10.0, 20.0})
        line->insert_last(Vector3D(x, 100, 0));
    doc->insert(line);
    auto* loose = new Road(line);
    // Put straight into the document and not under its line, so that it stays when the line is
    // removed.
    doc->insert(loose);
    loose->build();
    // The cells were built while the line was there. Taking the line out of the document first
    // leaves no destroyed object in it.
    doc->remove(line);
    GStreamable::destroy(line);
    ASSERT_EQ(loose->get_template(), nullptr);
    // Three points make two cells, and they outlive the line they came from.
    ASSERT_EQ(loose->cells_count(), 2);
    TessinVistaPoint* ends[2] = {new TessinVistaPoint, new TessinVistaPoint};
    for (int i = 0; i < 2; ++i)
    {
        // A little off the road, by 0.2, since a point only has to be near. They stand at x = 0,
        // where the first cell starts, and at x = 20, where the last one ends.
        ends[i]->set_loc_matr(Matrix3D::shift(Vector3D(20.0 * i, 100.2, 0)));
        doc->insert(ends[i]);
    }
    EXPECT_EQ(loose->get_vista_point_at(0), ends[0]);
    EXPECT_EQ(loose->get_vista_point_at(1), nullptr) << "no vista point near the second cell";
    // An index outside the cells, below 0 or past the last, stands for the road's end.
    EXPECT_EQ(loose->get_vista_point_at(-1), ends[1]);
    EXPECT_EQ(loose->get_vista_point_at(7), ends[1]);
    EXPECT_TRUE(loose->has_vista_points());

    follow->set_road(loose);
    follow->m_use_vista_points = true;
    // Any key found afterwards must come from the build.
    camera->center_track().empty();
    Press();
    ASSERT_NE(camera->center_track().get_key(0), nullptr);
    // Two cells of 10 frames put the road's end at frame 20. Frame 10 has no vista point near and
    // so gets no key.
    ASSERT_NE(camera->center_track().get_key(20), nullptr);
    EXPECT_EQ(camera->center_track().get_key(10), nullptr);
}

TEST_F(PathBuilder, ReversedMotionStartsAtTheEndOfTheLastCell)
{
    follow->m_reverse = true;
    Press();
    const auto keys = Keys(CameraTrack());
    ExpectNear(keys.at(0), Vector3D(40, 0, 2));
    ExpectNear(keys.at(40), Vector3D(0, 0, 2));
    // Ahead means in the direction of travel: from x = 40 the target lies 5 units towards 0, at
    // 35.
    ExpectNear(Keys(TargetTrack()).at(0), Vector3D(35, 0, 2));
}

// In a group that moves over time, at every key's frame the camera's
// projection centre stands on the road point and its target ahead of it.
TEST_F(PathBuilder, ACameraInAMovingGroupStandsOnTheRoadAtEveryKey)
{
    auto* group = new G3D_Group;
    // The camera leaves the document before it goes into the group, so it has one parent at a
    // time.
    doc->remove(camera);
    doc->insert(group);
    group->insert(camera);
    // The group moves 100 along y during the path while the road stays put. The camera's keys are
    // relative to the group, so a build that wrote road points into them unchanged would leave the
    // road as soon as the group moves.
    group->get_position_track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 0)));
    group->get_position_track().insert_key(
        new GVector3DAnimatableParameter(40, Vector3D(0, 100, 0)));
    Press();
    for (long frame : {0L, 10L, 20L, 30L, 40L})
    {
        SCOPED_TRACE(frame);
        // The group goes first and the camera after it, so that the centre is read with both at
        // the same frame.
        group->go_to_frame(frame, GAnimationTrack::first_field);
        camera->go_to_frame(frame, GAnimationTrack::first_field);
        ExpectNear(camera->get_center(), Vector3D(double(frame), 0, 2));
    }
}

TEST_F(PathBuilder, ACancelKeepsTheChosenRoadAndEveryKey)
{
    Road* other = AddRoad("other", 3, 30);
    CListBox& list = Roads();
    for (int line = 0; line < list.GetCount(); ++line)
        if (list.GetItemDataPtr(line) == other)
            list.SetCurSel(line);
    const auto before = Keys(CameraTrack());
    // Answers the message boxes shown while it lives, so it is made right before the click that
    // raises the question.
    mrvtest::MessageBoxAnswer cancel(IDCANCEL);
    Click(IDC_FOLLOW_BUILD);
    EXPECT_EQ(cancel.count(), 1u);
    // The choice of road is taken before the question is asked; Cancel holds back only the keys.
    EXPECT_EQ(follow->get_road(), other);
    EXPECT_EQ(Keys(CameraTrack()).size(), before.size());
    ExpectNear(Keys(CameraTrack()).at(20), Vector3D(7, 7, 7));
}

// Keys from cells laid by hand: the target ahead by T / F cells, stopping
// past the last cell at its end plus the rest of T / F; the shift across
// moving camera and target alike by L scene units.
TEST(CameraPathAlongRoadKeys, TargetsRunAheadAndTheShiftMovesBoth)
{
    // Four cells of 10 along x, each with its start, its end, the vector along it and the vector
    // across, here 8 long. No road or document is needed.
    std::vector<CameraPathAlongRoad::Cell> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back({Vector3D(10.0 * i, 0, 0), Vector3D(10.0 * (i + 1), 0, 0),
                         Vector3D(10, 0, 0), Vector3D(0, 8, 0)});
    CameraAlongRoadAnimator a;
    a.m_frames_per_point = 10;
    // 25 / 10 = 2.5, so the target is two whole cells and half of the next one ahead.
    a.m_look_ahead = 25;
    a.m_height = 0;
    a.m_side_offset = 2;
    a.m_tilt = 0;
    const auto keys = CameraPathAlongRoad::Keys(cells, a);
    // One key for the start of each cell and one for the end of the last.
    ASSERT_EQ(keys.size(), 5u);
    struct Case
    {
        int key;
        double camera, target;
    };
    // Key 0 aims at cell 2 half way; keys 2 and 3 reach past the last cell.
    for (const Case& c :
         {Case{0, 0, 25}, Case{1, 10, 35}, Case{2, 20, 45}, Case{3, 30, 45}, Case{4, 40, 65}})
    {
        SCOPED_TRACE(c.key);
        // The shift of 2 goes against the across vector, to y = -2, and counts in scene units: the
        // vector's length of 8 does not scale it.
        ExpectNear(keys[size_t(c.key)].camera, Vector3D(c.camera, -2, 0));
        // Key 0 moves on two cells to x = 20 and half of that cell further, 25. From key 2 the
        // cell two further on would be the fifth, so the target is the road's end plus half a
        // cell, 45, and key 3 gets the same. Key 4 stands at the end itself and adds all 2.5
        // cells: 40 + 25 = 65.
        ExpectNear(keys[size_t(c.key)].target, Vector3D(c.target, -2, 0));
    }
    EXPECT_EQ(CameraPathAlongRoad::UsedCells(10, 3), (std::vector<int>{0, 3, 6, 9}));
    // The last cell is used even where the step misses it: 0 and 6, then 9 in place of 12.
    EXPECT_EQ(CameraPathAlongRoad::UsedCells(10, 6), (std::vector<int>{0, 6, 9}));

    // Keys far apart stop where the 32-bit frames end, looking as far ahead.
    a.m_first_frame = 5;
    // The third key would fall on 5 + 2^31, past the last 32-bit frame, so two keys remain of the
    // five.
    a.m_frames_per_point = 1 << 30;
    a.m_look_ahead = INT32_MAX;
    const auto far = CameraPathAlongRoad::Keys(cells, a);
    ASSERT_EQ(far.size(), 2u);
    EXPECT_EQ(far[0].frame, 5);
    EXPECT_EQ(far[1].frame, 5 + (1L << 30));
    // The largest 32-bit value holds 2^30 once, which moves the target one cell on to x = 10; the
    // rest is one short of 2^30, so the fraction is just below 1 and the target just below x = 20.
    ExpectNear(far[0].target, Vector3D(10 + 10.0 * (INT32_MAX % (1 << 30)) / (1 << 30), -2, 0));
}

// ---------------------------------------------------------------- the collision detector

namespace
{
ZMatrix* Land(const char* label)
{
    auto* land = new ZMatrix(2, 0, 0, 1, 1);
    land->set_option_rebuild_skin(0);
    land->set_label(label);
    return land;
}

// Adds three lands and a second modifier, the detector, to the camera that already carries the
// road follower.
struct CollisionDetector : CameraModifiers
{
    CollisionDetector()
    {
        for (ZMatrix*& land : lands)
        {
            // Takes the address of a letter inside one literal, so the labels are the endings
            // "abc", "bc" and "c", all different. The loop variable is a reference, so the
            // assignment also fills the array.
            land = Land(&"abc"[&land - lands]);
            doc->insert(land);
        }
        camera->attach_modifier(detector);
    }
    CListBox& Lands()
    {
        EXPECT_NE(Show(*camera, CameraCollisionDetectorHandler::gMetaClass_), nullptr);
        // The detector uses the landing page's dialog, and the cast checks that before its list is
        // handed out.
        auto* page = dynamic_cast<LandingHandlerDlg*>(Page());
        EXPECT_NE(page, nullptr);
        return *page->get_list_box();
    }
    std::vector<const ProjectableMesh*> Held()
    {
        std::vector<const ProjectableMesh*> held;
        for (const auto& land : detector->get_detector().get_meshes())
            held.push_back(land.get());
        return held;
    }
    ZMatrix* lands[3] = {};
    CameraCollisionDetector* detector = new CameraCollisionDetector;
};
} // namespace

TEST_F(CollisionDetector, ItHoldsTheChosenLandsAndHeightAndShowsThemAgain)
{
    CListBox& list = Lands();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Text(IDC_LANDING_LABEL), "Height above selected surfaces");
    // Given a value other than 0, so that the reset by the apply can be seen below.
    detector->setOldJump(4);
    list.SetSel(0, TRUE);
    list.SetSel(2, TRUE);
    // Read from the list's lines, as their order need not be the order in which the lands were
    // made.
    const std::vector<const ProjectableMesh*> chosen{
        static_cast<ProjectableMesh*>(list.GetItemDataPtr(0)),
        static_cast<ProjectableMesh*>(list.GetItemDataPtr(2))};
    // Typing the height applies the whole page, so the two selected lines reach the detector in
    // the same step.
    EXPECT_TRUE(Enter(IDC_LANDING_HEIGHT, "3"));
    EXPECT_EQ(Held(), chosen);
    EXPECT_DOUBLE_EQ(detector->get_HeightAboveSurface(), 3);
    EXPECT_EQ(detector->getOldJump(), 0);

    CListBox& again = Lands();
    // GetSel is positive for a selected line, 0 for an unselected one and negative for an error,
    // so the comparison with 0 also rules out a missing line.
    EXPECT_GT(again.GetSel(0), 0);
    EXPECT_EQ(again.GetSel(1), 0);
    EXPECT_GT(again.GetSel(2), 0);
    EXPECT_DOUBLE_EQ(Number(IDC_LANDING_HEIGHT), 3);
    EXPECT_EQ(Text(IDC_LANDING_LABEL), "Height above selected surfaces");

    again.SetSel(0, FALSE);
    again.SetSel(2, FALSE);
    EXPECT_EQ(editor.get_current_handler()->get_data(*Page()), 1);
    // With nothing selected an apply is taken all the same and leaves the detector without lands.
    EXPECT_TRUE(Held().empty());
}

TEST_F(CollisionDetector, DisableSwitchesItOffAndMarksItsNode)
{
    GEditorHandler* node = Show(*camera, CameraCollisionDetectorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    node->turn_off(0);
    EXPECT_FALSE(detector->isEnable());
    CString caption = node->get_caption();
    node->modify_caption(caption);
    // The length is tested first: on a shorter caption the subtraction would wrap round and substr
    // would throw.
    EXPECT_TRUE(std::string(caption).size() >= 5 &&
                std::string(caption).substr(std::string(caption).size() - 5) == " :OFF")
        << caption;
}
