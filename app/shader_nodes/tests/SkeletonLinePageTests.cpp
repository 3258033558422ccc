// The skeleton line's nodes: the shifts in percent, the influence on the
// landscape only through a modificator, the animated points whose keys go
// when the animation is switched off, the road template's greyed switch,
// "Fractal" applying the page first, and the old behaviour of projects that
// sets the lines' drawing settings and is not saved again.
#include "app/object_nodes/SkeletonLineHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "animation/GVector3DAnimation.h"
#include "app/AppResource.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/LandscapeModificator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Writes what older programs wrote for the line behaviour: version 1
/// with both drawing settings.
class OldLineBehaviourWriter : public ProjectableLineBehaviour
{
public:
    // The flag makes this behaviour take part in saving. The last test relies on it to get the
    // behaviour into its file, where it is then found under the name of the base class.
    OldLineBehaviourWriter() { shouldWrite(true); }
    void write(opstream& os) override
    {
        // The order is the file layout that the reader must follow: the version byte 1, the base
        // class's data, then one byte for DrawOnFlat and one word for DrawHeights. The last test
        // expects exactly this 1 and 345 back after opening.
        os.writeByte(1);
        GBehaviour::write(os);
        os.writeByte(1);
        os.writeWord(345);
    }
};

// Gives each test a line of three points that the document holds. The fixture keeps a plain
// pointer to it and does not delete it.
struct SkeletonLinePage : editorpages::EditorPages
{
    SkeletonLinePage()
    {
        line->insert_last(Vector3D(0, 0, 1));
        line->insert_last(Vector3D(10, 0, 1));
        line->insert_last(Vector3D(10, 10, 1));
        doc->insert(line);
    }
    // This runs before the base fixture is torn down, so the editor lets go of the line while the
    // rest of the fixture still exists.
    ~SkeletonLinePage() override { editor.set_new_object(nullptr, false, true); }
    GEditorHandler* ShowLine() { return Show(*line, SkeletonLineEditorHandler::gMetaClass_); }
    // Adds up the keys of every point's track, so 0 means that no point has a key left, not just
    // the first one.
    long Keys()
    {
        long keys = 0;
        for (unsigned short i = 0; i < line->points_number(); ++i)
            keys += line->at(i)->track().getCount();
        return keys;
    }
    /// Takes the line's modificator away.
    void DropModificator()
    {
        LandscapeModificator* m = LandscapeModificator::has_me(line);
        ASSERT_NE(m, nullptr);
        // Detaching comes before destroying, so that the line is not left with a pointer to a
        // deleted behaviour.
        line->detach_behaviour(m);
        GStreamable::destroy(m);
    }

    ProjectableBrokenLine3D* line = new ProjectableBrokenLine3D(0);
};
} // namespace

TEST_F(SkeletonLinePage, ShiftsShowInPercentAndRefusedEntriesChangeNothing)
{
    // The line stores a fraction and the page shows percent: 0.25 appears as 25, and 40 typed
    // below is stored as 0.4.
    line->set_shift_x(0.25);
    ASSERT_NE(ShowLine(), nullptr);
    ASSERT_NE(dynamic_cast<SkeletonLinePEditor*>(Page()), nullptr);
    EXPECT_EQ(Number(IDC_SL_SHIFT_X), 25);
    ASSERT_TRUE(Enter(IDC_SL_SHIFT_Z, "40"));
    EXPECT_DOUBLE_EQ(line->get_shift_z(), 0.4);
    for (const char* refused : {"150", "-3"})
    {
        // Showing the line again puts the stored 40 back on the page, so the second refused entry
        // does not start from the text of the first. The steps are read afterwards, so only the
        // entry itself is measured.
        ShowLine();
        editorpages::Prompts() = 0;
        const int steps = Steps();
        EXPECT_FALSE(Enter(IDC_SL_SHIFT_Z, refused)) << refused;
        EXPECT_EQ(editorpages::Prompts(), 1) << refused;
        EXPECT_DOUBLE_EQ(line->get_shift_z(), 0.4) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
    }
}

TEST_F(SkeletonLinePage, TheInfluenceGoesOnlyThroughTheLinesModificator)
{
    LandscapeModificator* m = LandscapeModificator::has_me(line);
    ASSERT_NE(m, nullptr);
    // Starting from 0 makes the page show an empty check, so that a single click has to bring the
    // modificator to 1.
    m->influenceOnLandscape(0);
    ASSERT_NE(ShowLine(), nullptr);
    EXPECT_EQ(Checked(IDC_SL_INFLUENCE), BST_UNCHECKED);
    Click(IDC_SL_INFLUENCE);
    EXPECT_EQ(m->influenceOnLandscape(), 1);

    // From here on the line has no modificator. The page keeps the check from the click above, and
    // clearing it must neither create a modificator nor give the line an influence of its own.
    DropModificator();
    ShowLine();
    EXPECT_EQ(Checked(IDC_SL_INFLUENCE), BST_CHECKED) << "the page's own value stays";
    Click(IDC_SL_INFLUENCE);
    EXPECT_EQ(LandscapeModificator::has_me(line), nullptr);
    EXPECT_EQ(line->influenceOnLandscape(), 0);
}

TEST_F(SkeletonLinePage, SwitchingPointsAnimationOffRemovesEveryKeyAndOnAddsNone)
{
    line->animate_points(true, false);
    // Keys go on the first and the last point while the middle one has none, so switching off has
    // to visit the whole line and cope with an empty track.
    line->at(0)->track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 1)));
    line->at(2)->track().insert_key(new GVector3DAnimatableParameter(5, Vector3D(1, 1, 1)));
    ASSERT_NE(ShowLine(), nullptr);
    EXPECT_EQ(Checked(IDC_SL_ANIMATE_POINTS), BST_CHECKED);
    Click(IDC_SL_ANIMATE_POINTS);
    EXPECT_FALSE(line->animate_points());
    EXPECT_EQ(Keys(), 0);
    ShowLine();
    Click(IDC_SL_ANIMATE_POINTS);
    EXPECT_TRUE(line->animate_points());
    EXPECT_EQ(Keys(), 0);
}

TEST_F(SkeletonLinePage, TheRoadTemplatesPageGreysPointsAnimationAndFollowsTheLine)
{
    line->animate_points(true, false);
    // The node is built by hand instead of through the editor, so the test itself must give it the
    // line, create the page and fill it with set_data.
    StretchedObjectsTemplateEditorHandler node;
    node.set_object(line);
    std::unique_ptr<PEPage> page(node.get_editor(&editor));
    ASSERT_NE(page, nullptr);
    node.set_data(*page);
    CWnd* animate = page->GetDlgItem(IDC_SL_ANIMATE_POINTS);
    ASSERT_NE(animate, nullptr);
    EXPECT_FALSE(animate->IsWindowEnabled());
    // Greyed does not mean cleared: the check still shows that this line's points are animated.
    EXPECT_EQ(animate->SendMessage(BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(SkeletonLinePage, FractalFirstWritesThePagesShiftsToTheLine)
{
    ASSERT_NE(ShowLine(), nullptr);
    // The text is set straight into the control and nothing is applied yet. The line can only get
    // 0.3 if the click on "Fractal" applies the page.
    Control(IDC_SL_SHIFT_Y)->SetWindowText("30");
    const unsigned short points = line->points_number();
    Click(IDC_SL_FRACTAL);
    EXPECT_DOUBLE_EQ(line->get_shift_y(), 0.3);
    EXPECT_EQ(line->points_number(), points) << "no skeleton editor module here";
}

TEST_F(SkeletonLinePage, AProjectWithTheOldLineBehaviourSetsTheDrawingSettingsAndDropsIt)
{
    // Both settings are static and shared by all lines of the program, so they are remembered here
    // and put back at the end for the tests that follow.
    const unsigned char flatBefore = ProjectableBrokenLine3D::DrawOnFlat;
    const unsigned short heightsBefore = ProjectableBrokenLine3D::DrawHeights;
    line->attach_behaviour(new OldLineBehaviourWriter);
    mrvtest::ScratchFolder folder;
    const std::string path = folder.path() + "/old.mrv";
    ASSERT_TRUE(doc->DoSave(path.c_str(), TRUE));
    const std::string legacy = "ProjectableLineBehaviour";
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    // Proves that the saved file really contains the old behaviour. Without it the checks after
    // opening would say nothing about old projects.
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), legacy.begin(), legacy.end()), bytes.end());
    // Cleared after saving, so the 1 and 345 expected below can only have come from the file.
    ProjectableBrokenLine3D::DrawOnFlat = 0;
    ProjectableBrokenLine3D::DrawHeights = 0;
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(ProjectableBrokenLine3D::DrawOnFlat, 1);
    EXPECT_EQ(ProjectableBrokenLine3D::DrawHeights, 345);
    const std::string again = folder.path() + "/again.mrv";
    ASSERT_TRUE(doc->DoSave(again.c_str(), TRUE));
    const std::vector<unsigned char> saved = mrvtest::ReadBytes(again);
    // The second file must lack the name that the first one had: opening the project takes over
    // the settings but does not keep the behaviour for saving.
    EXPECT_EQ(std::search(saved.begin(), saved.end(), legacy.begin(), legacy.end()), saved.end());
    ProjectableBrokenLine3D::DrawOnFlat = flatBefore;
    ProjectableBrokenLine3D::DrawHeights = heightsBefore;
}
