// A vista point's four pages: the sector angle shown with two decimals and
// following the slider at once, applied only with the page; the renderer
// box read back; the view ports redrawn for a new active sector only; a
// camera and its target made in one undo step, none without an active
// sector; the road-template list following new vista points; "Render!"
// writing the round view, shown in the application's own viewer.
#include "app/object_nodes/cameras/VistaPointHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
/// The context manager of the test, counting the redraws of all views.
struct CountingContexts : ContextManager
{
    void ContextRedrawAll(bool dragging) override
    {
        // Counting comes first and the base call still runs, so the views redraw as usual while a
        // test compares the count before and after a step.
        ++redraws;
        ContextManager::ContextRedrawAll(dragging);
    }
    int redraws = 0;
};

struct VistaPages : editorpages::EditorPages
{
    VistaPages()
    {
        vista->set_label("VP01");
        doc->insert(vista);
    }
    // The body runs before `counting` and the base fixture are destroyed, so the editor drops the
    // vista point while the context manager and the document still exist.
    ~VistaPages() override { editor.set_new_object(nullptr, false, true); }
    PEPage& Open(const GMetaClass& page)
    {
        // The function returns a reference, so it has to use EXPECT_; googletest's ASSERT_ macros
        // work only in functions returning void.
        EXPECT_NE(Show(*vista, page), nullptr);
        EXPECT_NE(Page(), nullptr);
        return *Page();
    }
    GEditorHandler& Handler() { return *editor.get_current_handler(); }
    int Count(const GMetaClass& cls)
    {
        int n = 0;
        // Each match adds 1, since the bool from isKindOf converts to 0 or 1.
        for (long i = 0; i < doc->getCount(); ++i)
            n += static_cast<GObject*>(doc->at(i))->isKindOf(&cls);
        return n;
    }
    // Member initializers run before the constructor's body, so the point exists by the time it is
    // labelled and inserted.
    TessinVistaPoint* vista = new TessinVistaPoint;
    CountingContexts counting;
};
} // namespace

TEST_F(VistaPages, TheSectorAngleFollowsTheSliderAtOnceAndTheCountOnlyOnApply)
{
    PEPage& page = Open(VPProjectionHandler::gMetaClass_);
    EXPECT_EQ(Text(IDC_VP_SECTORS), "8");
    // A full turn shared by the 8 sectors: 360 / 8 = 45.00.
    EXPECT_EQ(Text(IDC_VP_SECTOR_ANGLE), "45.00");
    auto* slider = static_cast<CSliderCtrl*>(Control(IDC_VP_SECTORS_SLIDER));
    slider->SetPos(7);
    // Setting a slider's position in code sends no scroll message, so the test sends the one a
    // user's drag would cause, with the slider's handle in LPARAM.
    page.SendMessage(WM_HSCROLL, 0, LPARAM(slider->m_hWnd));
    EXPECT_EQ(Text(IDC_VP_SECTORS), "7");
    // 360 / 7 = 51.428..., rounded to two decimals.
    EXPECT_EQ(Text(IDC_VP_SECTOR_ANGLE), "51.43");
    // The edits have changed but the vista point has not; it keeps 8 until get_data carries the
    // page over.
    EXPECT_EQ(vista->get_sector_count(), 8);
    const int redraws = counting.redraws;
    ASSERT_EQ(Handler().get_data(page), 1);
    EXPECT_EQ(vista->get_sector_count(), 7);
    EXPECT_EQ(counting.redraws, redraws + 1);
}

TEST_F(VistaPages, TheRendererBoxShowsTheVistaPointsRendererAgain)
{
    PEPage& page = Open(VPRenderingOutputHandler::gMetaClass_);
    auto* box = static_cast<CComboBox*>(Control(IDC_VP_RENDERER));
    ASSERT_EQ(box->GetCount(), 7);
    // The last of the seven entries, index 6, stands for renderer type 1, so an entry's index is
    // not the type itself.
    box->SetCurSel(6);
    ASSERT_EQ(Handler().get_data(page), 1);
    EXPECT_EQ(vista->get_renderer_type(), 1);
    // Opening the page again fills the box from the vista point, so the text proves the way back
    // from stored type to entry.
    Open(VPRenderingOutputHandler::gMetaClass_);
    EXPECT_EQ(Text(IDC_VP_RENDERER), "Skeleton");
    // The renderer type and the antialiasing together pick the entry: the shaded renderer at
    // preview antialiasing reads "Preview".
    vista->set_renderer_type(TessinVistaPoint::kShadedRenderer);
    vista->set_antialiasing(TessinVistaPoint::Preview);
    Open(VPRenderingOutputHandler::gMetaClass_);
    EXPECT_EQ(Text(IDC_VP_RENDERER), "Preview");
}

TEST_F(VistaPages, OnlyANewActiveSectorRedrawsTheViewPorts)
{
    PEPage& page = Open(VPRenderingOutputHandler::gMetaClass_);
    // Taken after the page is open, so redraws caused by opening it do not count. The new output
    // file must leave this number alone.
    int redraws = counting.redraws;
    Control(IDC_VP_OUTPUT_FILE)->SetWindowText("/tmp/other.tif");
    ASSERT_EQ(Handler().get_data(page), 1);
    EXPECT_STREQ(vista->get_output_file().c_str(), "/tmp/other.tif");
    EXPECT_EQ(counting.redraws, redraws);
    // The page numbers sectors from 1 and the vista point from 0, so "3" is stored as 2.
    Control(IDC_VP_ACTIVE_SECTOR)->SetWindowText("3");
    ASSERT_EQ(Handler().get_data(page), 1);
    EXPECT_EQ(vista->get_active_sector(), 2);
    EXPECT_EQ(counting.redraws, redraws + 1);

    PEPage& camera = Open(VPNewCameraHandler::gMetaClass_);
    // The baseline is taken anew because another page was opened in between. This page sets the
    // same active sector as the output page, and "5" is stored as 4.
    redraws = counting.redraws;
    Control(IDC_VP_CAMERA_SECTOR)->SetWindowText("5");
    ASSERT_EQ(Handler().get_data(camera), 1);
    EXPECT_EQ(vista->get_active_sector(), 4);
    EXPECT_EQ(counting.redraws, redraws + 1);

    // A sector past the count is refused with the range prompt.
    const int steps = Steps();
    // "9" is one past the 8 sectors. The refusal must leave both the active sector and the undo
    // history as they were.
    EXPECT_FALSE(Enter(IDC_VP_CAMERA_SECTOR, "9"));
    EXPECT_EQ(editorpages::Prompts(), 1);
    EXPECT_EQ(vista->get_active_sector(), 4);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(VistaPages, NewCameraMakesCameraAndTargetInOneStepOnlyForASector)
{
    Open(VPNewCameraHandler::gMetaClass_);
    const int steps = Steps();
    Click(IDC_VP_NEW_CAMERA);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Count(Camera::gMetaClass_), 1);
    EXPECT_EQ(Count(ViewTarget::gMetaClass_), 1);
    // One undo has to remove the camera and its target together; two separate steps would leave
    // one of them in the document.
    undo.Undo();
    EXPECT_EQ(Count(Camera::gMetaClass_), 0);
    EXPECT_EQ(Count(ViewTarget::gMetaClass_), 0);

    // Sector indices start at 0, so the last is count - 1 and the count itself selects no sector.
    // The click then makes no camera.
    vista->set_active_sector(vista->get_sector_count());
    Click(IDC_VP_NEW_CAMERA);
    EXPECT_EQ(Count(Camera::gMetaClass_), 0);
}

TEST_F(VistaPages, AVistaPointMadeWhileTheRoadTemplatePageIsOpenJoinsItsList)
{
    Open(VPRoadTemplateHandler::gMetaClass_);
    auto* list = static_cast<CListBox*>(Control(IDC_VP_DESTINATIONS));
    ASSERT_EQ(list->GetCount(), 1);
    CString text;
    list->GetText(0, text);
    // The arrow marks the vista point whose page is open; other points get two spaces in its
    // place, as "  VP02" below.
    EXPECT_STREQ((const char*)text, "==>VP01");
    auto* other = new TessinVistaPoint;
    other->set_label("VP02");
    doc->insert(other);
    // The refill waits for the creation to finish.
    MSG msg;
    // PeekMessage returns at once when the queue is empty, which ends the loop early. The limit of
    // 100 keeps messages that go on arriving from hanging the test.
    for (int i = 0; i < 100 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        ::DispatchMessage(&msg);
    std::set<std::string> lines;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        list->GetText(i, text);
        lines.insert(static_cast<const char*>(text));
    }
    // Comparing sets leaves the order of the lines open.
    EXPECT_EQ(lines, (std::set<std::string>{"==>VP01", "  VP02"}));
}

// The road goes to another vista point, the first one chosen as the page
// opens; alone, the point makes no road to itself and its button is off.
TEST_F(VistaPages, CreateRoadTemplateGoesToAnotherVistaPointOnly)
{
    const auto roads = [&]
    {
        int n = 0;
        for (long i = 0; i < doc->getCount(); ++i)
            n += std::string(static_cast<GObject*>(doc->at(i))->getClassName()) ==
                 "RoadTemplateLine";
        return n;
    };
    Open(VPRoadTemplateHandler::gMetaClass_);
    EXPECT_FALSE(Control(IDC_VP_CREATE_TEMPLATE)->IsWindowEnabled());
    // The click is tried although the button is off, and no road may come of it.
    Click(IDC_VP_CREATE_TEMPLATE);
    EXPECT_EQ(roads(), 0);
    auto* other = new TessinVistaPoint;
    other->set_label("VP02");
    // Moved 40 units along x, so the two points do not share a place and the road has somewhere to
    // go.
    other->set_loc_matr(Matrix3D::shift(Vector3D(40, 0, 0)));
    doc->insert(other);
    Open(VPRoadTemplateHandler::gMetaClass_);
    auto* list = static_cast<CListBox*>(Control(IDC_VP_DESTINATIONS));
    ASSERT_GE(list->GetCurSel(), 0);
    // The list keeps each vista point's pointer as item data, so the destination is checked by
    // identity and not by its label.
    EXPECT_EQ(list->GetItemDataPtr(list->GetCurSel()), other);
    EXPECT_TRUE(Control(IDC_VP_CREATE_TEMPLATE)->IsWindowEnabled());
    const int steps = Steps();
    Click(IDC_VP_CREATE_TEMPLATE);
    EXPECT_EQ(roads(), 1);
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(VistaPages, AVistaPointMovesAndTurnsAboutTheVerticalOnly)
{
    VistaPointHandler handler;
    handler.set_object(vista);
    std::unique_ptr<Manipulator> manipulator(handler.make_manipulator(vista));
    ASSERT_NE(manipulator, nullptr);
    // The flags are compared as a whole, so an extra one, such as a turn about another axis, fails
    // the test as surely as a missing one.
    EXPECT_EQ(manipulator->enabled_modification(),
              Manipulator::MoveX | Manipulator::MoveY | Manipulator::MoveZ | Manipulator::RotateZ);
}

namespace
{
// RecordShown can hand nothing back to the test, so it leaves the path here; the test clears it
// before the click.
std::string gShown;
void RecordShown(const char* path)
{
    gShown = path;
}
} // namespace

TEST_F(VistaPages, RenderWritesTheRoundViewAndShowsItInTheOwnViewer)
{
    if (!mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("ImageMagick's identify is missing");
    mrvtest::ScratchFolder folder("mrv-vista-page-");
    const std::string file = folder.path() + "/round.bmp";
    // The round view sets the sectors side by side: 8 sectors of 16 pixels make 128 across, and
    // the height stays 24, hence "128 24" below.
    vista->set_picture_height(24);
    vista->set_sector_width(16);
    vista->set_renderer_type(4);
    vista->set_output_file(GFile(file.c_str()));
    vista->set_display_output(true);
    vista->update_parameters();
    // The viewer is set through static calls and outlives this test, so the former one is kept and
    // put back right after the click, ahead of the checks.
    const auto before = CAnimatedPreviewPlayer::GetMovieViewer();
    CAnimatedPreviewPlayer::SetMovieViewer(&RecordShown);
    gShown.clear();
    Open(VPRenderingOutputHandler::gMetaClass_);
    Click(IDC_VP_RENDER);
    CAnimatedPreviewPlayer::SetMovieViewer(before);
    EXPECT_EQ(mrvtest::IdentifyPicture(file), "128 24");
    EXPECT_EQ(gShown, file);
}
