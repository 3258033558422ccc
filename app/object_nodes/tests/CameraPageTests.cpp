// The camera in the property editor: its node and five page nodes, the
// commands of a locked camera, the edit guard, and each page's rules: what
// it refuses with the framework's prompt, what reaches the camera, what
// refreshes the camera's window and which changes are undo steps.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/controls/PageControls.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/cameras/CameraEditGuard.h"
#include "app/object_nodes/cameras/CameraHandlers.h"
#include "app/object_nodes/cameras/CameraPages.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "base/GDynamicLinkLibrary.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "image/BMPReaderWriter.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "platform/dlgs.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace
{
/// A reader of the tests whose pictures carry depth values: "DPTH" first.
class CamPageDepthReader : public AbstractImageReaderWriter
{
public:
    unsigned int can_do() const override { return CanRead | CanReadPart | CanScale; }
    void file_name_filter(ImageFileFilter& f) const override { f = "Depth test|*.dpth|"; }
    bool is(ipstream& s) override
    {
        // Zeroed, so that a stream with fewer than four bytes does not match by chance.
        char magic[4] = {};
        s.readBytes(magic, 4);
        return std::string(magic, 4) == "DPTH";
    }
    G_DECLARE_META()
};
} // namespace

// No test creates this reader. The composer test only writes a file beginning with DPTH and
// expects the page to treat it as a picture with depth.
G_IMPLEMENT_META(CamPageDepthReader, AbstractImageReaderWriter, nullptr)

namespace
{
std::string CamPageWindowText(HWND window)
{
    // A longer text is cut to 511 characters, which is ample for the labels compared here.
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

/// A camera in the property editor of the command-test scene.
struct CameraPages : editorpages::EditorPages
{
    CameraPages()
    {
        GString names;
        EXPECT_TRUE(names.loadString(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES));
        // The table of names is set before a page is shown, since the tests compare the nodes'
        // texts with the names a user reads.
        NamesMapper::Initialize(CString(names.c_str()));
        camera->set_label("shot");
        doc->insert(camera);
    }
    ~CameraPages() override
    {
        // Some tests open the camera's window, so it is closed while the camera still exists.
        camera->CloseViewportFrame();
        // The value is global and one test sets it to 0; it is put back here too in case that test
        // ends early.
        set_incremental_design_value(1);
    }
    /// The camera shown with the node of `cls` current; its page.
    PEPage* Show(const GMetaClass& cls)
    {
        // This Show hides the base class's one of the same name, so the call must name the base.
        // The handler is kept because the tests call get_data and set_data on it; after another
        // Show, use the new one.
        handler = EditorPages::Show(*camera, cls);
        EXPECT_NE(handler, nullptr) << cls.getName();
        return handler ? Page() : nullptr;
    }
    /// A value typed into an edit, and whether the page takes it.
    struct Entry
    {
        unsigned control;
        const char* typed;
        bool taken;
    };
    /// Each entry typed into the page of `cls`: a value taken is one undo
    /// step and no prompt; one refused is a prompt, no step and the camera
    /// as it was, and the page is shown afresh.
    void ExpectEntries(std::initializer_list<Entry> entries, const GMetaClass& cls);
    /// The camera's window opened and put below another frame, so that a
    /// refresh shows as the window coming to the top.
    HWND OpenCameraWindowBelowAnother()
    {
        camera->OpenViewportFrame();
        // One other frame is enough for a test, however often this is called.
        if (!other)
            other = Open(0);
        GProjection* frame = camera->GetViewportFrame();
        EXPECT_NE(frame, nullptr);
        HWND window = frame ? frame->GetSafeHwnd() : nullptr;
        // Changes only the stacking order. Without the last flag the window would be activated,
        // which could bring it up again and hide the effect the tests look for.
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return window;
    }
    // The frames are children of one parent, so the window is on top when it is the parent's first
    // child.
    static bool OnTop(HWND window) { return GetTopWindow(GetParent(window)) == window; }

    Camera* camera = new Camera;
    GEditorHandler* handler = nullptr;
    GProjection* other = nullptr;
    // Answers every message box of a test with OK and keeps them. The list only grows, so tests
    // compare its size before and after.
    mrvtest::MessageBoxAnswer prompts{IDOK};
};

/// Everything a page may change on the camera, as one line.
std::string CamPageState(Camera& c)
{
    unsigned long w = 0, h = 0;
    c.get_viewport_resolution(&w, &h);
    std::string files;
    for (long i = 0; i < c.output_formats().getCount(); ++i)
        files += std::string(" ") + c.output_formats().item(i)->get_filename().c_str();
    const Vector3D at = c.get_center();
    // Numbers are written with six decimals, so a smaller change does not show. A value that is
    // not in this line, such as the view target, is not guarded by the comparisons; add whatever a
    // page newly edits.
    return std::to_string(w) + "x" + std::to_string(h) + " aspect " +
           std::to_string(c.get_aspect_ratio()) + " aa " + std::to_string(c.get_anti_alias()) +
           "/" + std::to_string(c.get_anti_alias_resize()) + " type " +
           std::to_string(c.get_viewport_rendering_type()) + " fields " +
           std::to_string(c.get_field_rendering()) + " input " +
           std::to_string(int(c.get_input_bitmap_type())) + c.get_input_bitmap_path().c_str() +
           " at " + std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
           " fov " + std::to_string(c.get_raster_angle()) + " roll " +
           std::to_string(c.get_careen()) + " height " + std::to_string(c.get_height()) + " files" +
           files;
}

void CameraPages::ExpectEntries(std::initializer_list<Entry> entries, const GMetaClass& cls)
{
    for (const Entry& c : entries)
    {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
        // State, steps and boxes are read afresh for every entry, because accepted values stay in
        // the camera and the entries build on each other.
        const std::string before = CamPageState(*camera);
        const int steps = Steps();
        const size_t boxes = prompts.boxes().size();
        EXPECT_EQ(Enter(c.control, c.typed), c.taken);
        // Exactly one box for a refused value and none for an accepted one, so a prompt shown
        // twice fails as well.
        EXPECT_EQ(prompts.boxes().size(), boxes + (c.taken ? 0 : 1));
        EXPECT_EQ(Steps(), steps + (c.taken ? 1 : 0));
        if (!c.taken)
        {
            EXPECT_EQ(CamPageState(*camera), before);
            Show(cls); // the camera's values again
        }
    }
}
} // namespace

TEST_F(CameraPages, TheCameraShowsItsFivePagesInOrderAndTheTargetEditsItsCamera)
{
    Show(GCameraHandler::gMetaClass_);
    GEditorHandler* root = editor.get_root_handler();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string((const char*)root->get_node_text()), "Camera");
    std::vector<std::string> children;
    for (long i = 0; root->get_subnodes() && i < root->get_subnodes()->getCount(); ++i)
        children.emplace_back((const char*)root->get_subnodes()->at(i)->get_node_text());
    // Must hold before the resize, which would otherwise fill a short list up with empty names.
    // Nodes after the fifth are not compared.
    ASSERT_GE(children.size(), 5u);
    children.resize(5);
    EXPECT_EQ(children, (std::vector<std::string>{"Rendering", "Output", "Image Composer",
                                                  "Location & Direction", "Projection"}));

    GViewTargetHandler target;
    // Given the target, the handler takes hold of the camera it belongs to.
    target.set_object(camera->target());
    EXPECT_EQ(target.get_object(), camera);
    EXPECT_EQ(std::string((const char*)target.get_node_text()), "View Target");
    // This page is made by hand and not by the editor, so the test destroys its window itself at
    // the end.
    std::unique_ptr<PEPage> page(target.get_editor(main));
    ASSERT_NE(page, nullptr);
    bool said = false;
    // Goes through all the child windows, so the test depends on the text and not on the control
    // that carries it.
    for (HWND child = GetWindow(page->GetSafeHwnd(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        said = said || CamPageWindowText(child) == "No editable properties for this item";
    EXPECT_TRUE(said);
    page->DestroyWindow();
}

TEST_F(CameraPages, ALockedCameraDisablesWhatMovesItAndAGoneOneDisablesEverything)
{
    GCameraHandler node;
    node.set_object(camera);
    camera->ToggleLocked();
    ASSERT_TRUE(camera->is_locked());
    for (unsigned id : {ID_CAMERA_FOV, ID_CAMERA_PERSPECTIVE, ID_MANIP_ROTATE, ID_PROJECTOR_DOLLY,
                        ID_MANIP_MOVE, ID_OBJECT_TRAJECTORY_EDIT})
        EXPECT_FALSE(editorpages::Probe(node, id).enabled) << id;
    // The lock command must stay usable on a locked camera, since it is the way to unlock it; the
    // check mark shows the state.
    const editorpages::CommandProbe lock = editorpages::Probe(node, ID_CAMERA_LOCK);
    EXPECT_TRUE(lock.enabled);
    EXPECT_EQ(lock.checked, 1);
    // Probe only asks for a command's state; this runs the command.
    node.OnCmdMsg(ID_CAMERA_LOCK, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(camera->is_locked());
    EXPECT_TRUE(editorpages::Probe(node, ID_CAMERA_FOV).enabled);

    // The camera deleted while its node is shown: nothing to act on.
    auto* gone = new Camera;
    GCameraHandler orphan;
    orphan.set_object(gone);
    // The handler still points to the camera when it is destroyed and has to notice that it is
    // gone.
    GStreamable::destroy(gone);
    for (unsigned id : {ID_CAMERA_FOV, ID_CAMERA_LOCK, ID_CAMERA_RENDER, ID_CAMERA_VIEWPORT,
                        ID_PROJECTOR_DOLLY, ID_MANIP_MOVE})
        EXPECT_FALSE(editorpages::Probe(orphan, id).enabled) << id;
    // Sent although the commands are disabled: running them must do nothing and must not reach for
    // the destroyed camera.
    orphan.OnCmdMsg(ID_CAMERA_LOCK, CN_COMMAND, nullptr, nullptr);
    orphan.OnCmdMsg(ID_CAMERA_VIEWPORT, CN_COMMAND, nullptr, nullptr);
}

TEST_F(CameraPages, WhileAViewPortRendersOrADesignStepRunsNoPageChangesTheCamera)
{
    // One edit for each of the five pages, so that a page which forgets to ask the guard is found.
    struct Edit
    {
        const GMetaClass* node;
        unsigned control;
        const char* text;
    } edits[] = {
        {&GCameraRenderHandler::gMetaClass_, IDC_CR_WIDTH, "400"},
        {&GCameraOutputHandler::gMetaClass_, IDC_CO_PATH, "/tmp/elsewhere.bmp"},
        {&GCameraZBufferHandler::gMetaClass_, IDC_CZ_PATH, "/tmp/input.bmp"},
        {&GCameraPositionHandler::gMetaClass_, IDC_CP_POS_X, "17"},
        {&GCameraViewportHandler::gMetaClass_, IDC_CV_FOV, "33"},
    };
    Open(0);
    WorldViewPort_Iterator view(true);
    // The iterator stands on its first view port only after this call. The frame opened above
    // makes sure that there is one.
    ASSERT_TRUE(view());
    WorldViewPort* port = view.viewport();
    // Tries the two reasons one at a time: first a rendering view port with the design value at
    // its normal 1, then no rendering and a design value of 0.
    for (bool rendering : {true, false})
        for (const Edit& e : edits)
        {
            SCOPED_TRACE(e.node->getName());
            PEPage* page = Show(*e.node);
            ASSERT_NE(page, nullptr);
            // The text is put in while edits are still allowed, and only then is the guard's
            // condition set, so the refusal comes from the apply.
            page->SetDlgItemText(int(e.control), e.text);
            const std::string before = CamPageState(*camera);
            port->rendering_running(rendering);
            set_incremental_design_value(rendering ? 1 : 0);
            EXPECT_FALSE(camera_edit_allowed());
            // Here 0 means that the page took nothing; unlike a value out of range, this is not
            // expected to raise a prompt.
            EXPECT_EQ(handler->get_data(*page), 0);
            EXPECT_EQ(CamPageState(*camera), before);
            // Both conditions are lifted before the next page is shown.
            port->rendering_running(false);
            set_incremental_design_value(1);
        }
}

TEST_F(CameraPages, TheRenderingPageRefusesSizesAndFactorsOutOfRangeWithThePrompt)
{
    // The factor can be edited only with anti-aliasing on, so its entries below need this.
    camera->set_anti_alias(true);
    ASSERT_NE(Show(GCameraRenderHandler::gMetaClass_), nullptr);
    // Values at and just past the limits: 39 and 32769 are refused for the width while 40 and
    // 32768 are taken, and 9 is refused for the factor while 8 is taken. The order matters, as the
    // last accepted value of each control is what the camera holds at the end.
    ExpectEntries(
        {
            {IDC_CR_WIDTH, "39", false},
            {IDC_CR_WIDTH, "32769", false},
            {IDC_CR_WIDTH, "40", true},
            {IDC_CR_WIDTH, "32768", true},
            {IDC_CR_HEIGHT, "39", false},
            {IDC_CR_HEIGHT, "41", true},
            {IDC_CR_FACTOR, "0", false},
            {IDC_CR_FACTOR, "9", false},
            {IDC_CR_FACTOR, "8", true},
            {IDC_CR_SPLIT_X, "0", false},
            {IDC_CR_SPLIT_Y, "10001", false},
        },
        GCameraRenderHandler::gMetaClass_);
    unsigned long w = 0, h = 0;
    camera->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 32768u);
    EXPECT_EQ(h, 41u);
    EXPECT_EQ(camera->get_anti_alias_resize(), 8);

    // Without anti-aliasing the factor is disabled once the page is refreshed.
    camera->set_anti_alias(false);
    PEPage* page = Show(GCameraRenderHandler::gMetaClass_);
    EXPECT_FALSE(page->GetDlgItem(IDC_CR_FACTOR)->IsWindowEnabled());
    camera->set_anti_alias(true);
    // The same page, loaded again, enables the factor; changing the camera alone does not have to.
    handler->set_data(*page);
    EXPECT_TRUE(page->GetDlgItem(IDC_CR_FACTOR)->IsWindowEnabled());
}

TEST_F(CameraPages, OnlySizeAndImageChangesSetTheAspectAndRefreshTheCamerasWindow)
{
    camera->set_viewport_resolution(320, 240);
    camera->set_aspect_ratio(0.75f);
    // The rows run in order on one camera. The aspect is height / (pixel aspect * width): 240 / (2
    // * 320) = 0.375 after the pixel aspect is set to 2, and 240 / (2 * 480) = 0.25 for the width,
    // which relies on the 2 from the row before.
    const struct
    {
        const char* what;
        unsigned control;
        const char* text; ///< null: the list's next render type
        bool refreshed;
        double aspect; ///< 0: unchanged
    } cases[] = {
        {"render fields", IDC_CR_FIELDS, nullptr, false, 0},
        {"render type", IDC_CR_TYPE, nullptr, false, 0},
        {"pixel aspect", IDC_CR_PIXEL_ASPECT, "2", true, 240.0 / (2 * 320.0)},
        {"width", IDC_CR_WIDTH, "480", true, 240.0 / (2 * 480.0)},
        {"alpha", IDC_CR_ALPHA, nullptr, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PEPage* page = Show(GCameraRenderHandler::gMetaClass_);
        // Put below again in every round, because a refresh in the round before leaves the window
        // on top.
        const HWND window = OpenCameraWindowBelowAnother();
        ASSERT_FALSE(OnTop(window));
        const float aspect = camera->get_aspect_ratio();
        CWnd* control = page->GetDlgItem(int(c.control));
        // Each kind of control is changed to something other than its present value: the next type
        // in the list, going back to 0 after 5, or the opposite check.
        if (c.text)
            control->SetWindowText(c.text);
        else if (c.control == IDC_CR_TYPE)
            control->SendMessage(CB_SETCURSEL, (camera->get_viewport_rendering_type() + 1) % 6, 0);
        else
            control->SendMessage(BM_SETCHECK, control->SendMessage(BM_GETCHECK) ? 0 : 1, 0);
        // Selecting a line or setting a check by message does not notify the page, so the apply is
        // called directly.
        ASSERT_EQ(handler->get_data(*page), 1);
        EXPECT_EQ(OnTop(window), c.refreshed);
        if (c.aspect == 0)
            EXPECT_EQ(camera->get_aspect_ratio(), aspect);
        else
            EXPECT_FLOAT_EQ(camera->get_aspect_ratio(), float(c.aspect));
    }
    EXPECT_TRUE(camera->get_alpha_channel());
}

TEST_F(CameraPages, TheProjectionPageChangesOnlyWhatDiffersAndKeepsItsRanges)
{
    // The camera keeps radians while the page shows degrees, so the typed 45 has to be recognised
    // as the value already there.
    camera->SetFOV(float(45 * kCameraRadiansPerDegree));
    camera->set_height(2.0f);
    PEPage* page = Show(GCameraViewportHandler::gMetaClass_);
    ASSERT_NE(page, nullptr);
    // The present field of view typed again: nothing changes, no redraw.
    const HWND window = OpenCameraWindowBelowAnother();
    const std::string before = CamPageState(*camera);
    page->SetDlgItemText(IDC_CV_FOV, "45");
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(CamPageState(*camera), before);
    EXPECT_FALSE(OnTop(window));
    // Only the height: neither roll nor field of view is set again.
    const float fov = camera->get_raster_angle(), roll = camera->get_careen();
    page->SetDlgItemText(IDC_CV_HEIGHT, "3.5");
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_FLOAT_EQ(camera->get_height(), 3.5f);
    // Compared exactly and not nearly: a value sent through degrees and back could differ in its
    // last bits, which would show that it had been set again.
    EXPECT_EQ(camera->get_raster_angle(), fov);
    EXPECT_EQ(camera->get_careen(), roll);
    // The window was still below after the unchanged entry, so it is the new height that brought
    // it up.
    EXPECT_TRUE(OnTop(window));

    // -180 after 180 still counts as a change and an undo step of its own, though both turn the
    // camera the same way.
    ExpectEntries(
        {
            {IDC_CV_ROLL, "180", true},
            {IDC_CV_ROLL, "-180", true},
            {IDC_CV_ROLL, "180.5", false},
            {IDC_CV_FOV, "0.5", false},
            {IDC_CV_FOV, "179", true},
            {IDC_CV_HEIGHT, "0.0005", false},
            {IDC_CV_HEIGHT, "0.001", true},
        },
        GCameraViewportHandler::gMetaClass_);
    // -180 and 180 degrees are the same roll.
    EXPECT_NEAR(std::fabs(camera->get_careen()), std::numbers::pi, 1e-6);

    // The curves' ranges differ from the page's: FOV down to 0, height to 0.1.
    TrackServiceCollection curves;
    handler->map_tracks_to_dividers(&curves);
    // The entries below are picked by number, so their count is settled first.
    ASSERT_EQ(curves.getCount(), 3);
    std::vector<std::string> names;
    for (long i = 0; i < curves.getCount(); ++i)
        names.emplace_back(curves.at(i)->get_name().c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Roll", "FOV", "Height "}));
    // Starts at 1, as only the field of view and the height are tried. Each needs a key made from
    // the camera's present value before set_value has something to change.
    for (long i = 1; i < 3; ++i)
        curves.at(i)->get_track()->insert_key(curves.at(i)->get_track()->make_key_from_object(0));
    TrackDivider* fovCurve = curves.at(1)->get_divider();
    // A curve brings a value into its range without a prompt: -5 becomes 0, though the page
    // refuses even 0.5.
    fovCurve->set_value(curves.at(1)->get_track(), 0, -5);
    EXPECT_NEAR(fovCurve->get_value(curves.at(1)->get_track(), 0), 0, 1e-9);
    TrackDivider* heightCurve = curves.at(2)->get_divider();
    // Here the curve is the stricter one: 0.01 is raised to 0.1, while the page takes heights down
    // to 0.001.
    heightCurve->set_value(curves.at(2)->get_track(), 0, 0.01);
    EXPECT_NEAR(heightCurve->get_value(curves.at(2)->get_track(), 0), 0.1, 1e-6);
}

TEST_F(CameraPages, TheLocationPageFollowsMovesWhileShownAndTargetingIsOneStepEachWay)
{
    camera->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    // The test reads the page's own position fields, which only this class has.
    auto* page = dynamic_cast<ACPositionDialog*>(Show(GCameraPositionHandler::gMetaClass_));
    ASSERT_NE(page, nullptr);
    // A drag in a view port moves the camera: the shown page follows.
    camera->set_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)));
    EXPECT_DOUBLE_EQ(page->position_x.get(), camera->get_center().x);
    EXPECT_DOUBLE_EQ(page->position_z.get(), camera->get_center().z);
    page->ShowWindow(SW_HIDE);
    // Moves x from 5 to 8, so a page that still followed while hidden would show 8.
    camera->set_loc_matr(Matrix3D::shift(Vector3D(8, 6, 7)));
    EXPECT_NE(page->position_x.get(), camera->get_center().x) << "a hidden page stays";
    page->ShowWindow(SW_SHOW);
    // The page still holds the x from before it was hidden. Without this refresh the next apply
    // would take that as a new position and move the camera back.
    handler->set_data(*page);

    // The shown position entered again: the local matrix stays, the target is set.
    const Matrix3D local = camera->get_loc_matr();
    page->SetDlgItemText(IDC_CP_TARGET_Y, "40");
    ASSERT_EQ(handler->get_data(*page), 1);
    // Exact equality, because an unchanged position must leave the matrix untouched and not
    // rebuild it from the numbers shown.
    EXPECT_TRUE(camera->get_loc_matr() == local);
    // The target's place in the world is its global matrix applied to the origin.
    EXPECT_NEAR((camera->target()->make_global() * Vector3D(0, 0, 0)).y, 40, 1e-9);
    // A new position moves the camera there.
    page->SetDlgItemText(IDC_CP_POS_X, "-3");
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_NEAR(camera->get_center().x, -3, 1e-9);

    const bool targeted = camera->get_targeted();
    const int steps = Steps();
    // The first click switches targeting over and the second switches it back. Both count as
    // steps, although the camera ends as it began.
    Click(IDC_CP_TARGETED);
    EXPECT_NE(camera->get_targeted(), targeted);
    Click(IDC_CP_TARGETED);
    EXPECT_EQ(camera->get_targeted(), targeted);
    EXPECT_EQ(Steps(), steps + 2);

    // Three position curves and three target curves, names joined as given.
    TrackServiceCollection curves;
    handler->map_tracks_to_dividers(&curves);
    std::vector<std::string> names;
    for (long i = 0; i < curves.getCount(); ++i)
        names.emplace_back(curves.at(i)->get_name().c_str());
    // The names are compared with their trailing blanks, which belong to the texts.
    EXPECT_EQ(names, (std::vector<std::string>{"Position X ", "Position Y ", "Position Z ",
                                               "Target X ", "Target Y ", "Target Z "}));
}

TEST_F(CameraPages, TheLocationAndProjectionEditsLockWithTheCameraAtTheNextIdleStep)
{
    const struct
    {
        const GMetaClass* node;
        std::vector<unsigned> edits;
    } pages[] = {
        {&GCameraPositionHandler::gMetaClass_,
         {IDC_CP_POS_X, IDC_CP_POS_Y, IDC_CP_POS_Z, IDC_CP_TARGET_X, IDC_CP_TARGET_Y,
          IDC_CP_TARGET_Z}},
        {&GCameraViewportHandler::gMetaClass_, {IDC_CV_ROLL, IDC_CV_FOV, IDC_CV_HEIGHT}},
    };
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.node->getName());
        PEPage* page = Show(*p.node);
        ASSERT_NE(page, nullptr);
        for (bool locked : {true, false})
        {
            // The camera has only a toggle and keeps its lock from page to page, so it is flipped
            // only when it is not yet in the wanted state.
            if (camera->is_locked() != locked)
                camera->ToggleLocked();
            // The edits follow the lock in the page's idle step, so without this call they would
            // still show the state before.
            page->idle();
            // The window call returns a BOOL, which may be any non-zero number; the comparison
            // makes it a plain truth value.
            for (unsigned id : p.edits)
                EXPECT_EQ(page->GetDlgItem(int(id))->IsWindowEnabled() != FALSE, !locked) << id;
        }
    }
}

namespace
{
/// The output page's list and the line of the writer whose name begins so.
struct CamPageOutputList
{
    CCPEOutputDialog* page;
    CCheckListBox* list;
    // Compares only the beginning, since a writer's line also carries its file patterns, as in
    // "Windows bitmap (*.bmp;*.dib)". Gives -1 if no line fits, so check the result before using
    // it.
    int Line(const char* name)
    {
        for (int i = 0; i < list->GetCount(); ++i)
        {
            CString text;
            list->GetText(i, text);
            if (std::string((const char*)text).rfind(name, 0) == 0)
                return i;
        }
        return -1;
    }
    // A list changed by the program does not notify its parent as a user's click does, so Select
    // and Check send the message themselves.
    void Notify(int code)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CO_FORMATS, code), LPARAM(list->m_hWnd));
    }
    // Focus and Leave frame a round of changes: the page records check changes when the list loses
    // the focus, so a change without Leave is not yet a step.
    void Focus() { ::SetFocus(list->m_hWnd); }
    void Leave() { ::SetFocus(page->m_hWnd); }
    void Select(int line)
    {
        list->SetCurSel(line);
        Notify(LBN_SELCHANGE);
    }
    void Check(int line, bool on)
    {
        list->SetCheck(line, on ? BST_CHECKED : BST_UNCHECKED);
        Notify(CLBN_CHKCHANGE);
    }
};

std::string CamPageFormats(const Camera& c)
{
    std::string text;
    // Every name ends with a semicolon, so two names cannot run together and an empty text means
    // that the camera has no format.
    for (long i = 0; i < c.output_formats().getCount(); ++i)
        text += std::string(c.output_formats().item(i)->get_filename().c_str()) + ";";
    return text;
}

void CamPageSetBmpOutput(Camera& camera, const char* path, bool unknownSecond)
{
    CameraOutputFormatList formats;
    auto* bmp = new CameraOutputFormat(new BMPReaderWriter);
    bmp->set_filename(GFile(path), false);
    formats.insert(bmp);
    if (unknownSecond)
    {
        // A format without a writer, which the page has no line for.
        auto* unknown = new CameraOutputFormat(nullptr);
        unknown->set_filename(GFile("/tmp/second.xyz"), false);
        formats.insert(unknown);
    }
    // The list is filled completely first and then given to the camera in one call.
    camera.set_output_formats(formats);
}
} // namespace

TEST_F(CameraPages, TheOutputPageKeepsWritersExtensionsAndRecordsCheckChangesAtFocusLoss)
{
    // A second format whose writer is unknown: only the known one is checked.
    CamPageSetBmpOutput(*camera, "/tmp/first.bmp", true);
    // Only the page is set here; the list is looked up after the page is known to exist.
    CamPageOutputList out{dynamic_cast<CCPEOutputDialog*>(Show(GCameraOutputHandler::gMetaClass_))};
    ASSERT_NE(out.page, nullptr);
    out.list = dynamic_cast<CCheckListBox*>(out.page->GetDlgItem(IDC_CO_FORMATS));
    ASSERT_NE(out.list, nullptr);
    const int bmp = out.Line("Windows bitmap");
    ASSERT_GE(bmp, 0);
    for (int i = 0; i < out.list->GetCount(); ++i)
        EXPECT_EQ(out.list->GetCheck(i), i == bmp ? BST_CHECKED : BST_UNCHECKED) << i;

    // Another extension typed for the checked format: the writer's is kept.
    out.Focus();
    // The path edit belongs to the selected line, so the bitmap writer is selected before a path
    // is typed.
    out.Select(bmp);
    out.Leave();
    EXPECT_TRUE(out.page->GetDlgItem(IDC_CO_PATH)->IsWindowEnabled());
    out.page->SetDlgItemText(IDC_CO_PATH, "/tmp/typed.png");
    ASSERT_EQ(handler->get_data(*out.page), 1);
    // The typed .png became .bmp, and the second format, whose writer is unknown, is gone from the
    // camera after the apply.
    EXPECT_EQ(CamPageFormats(*camera), "/tmp/typed.bmp;");

    // Checked and unchecked again before the focus goes: no step.
    int steps = Steps();
    out.Focus();
    // Two notifications, but the checks are the same when the focus leaves as when it came, so
    // there is nothing to record.
    out.Check(bmp, false);
    out.Check(bmp, true);
    out.Leave();
    EXPECT_EQ(Steps(), steps);

    // A check change is one step; undo gives the checks, the selection and
    // the camera's formats back.
    const int other = bmp == 0 ? 1 : 0;
    ASSERT_LT(other, out.list->GetCount()) << "a second writer";
    // Read again, so that the one step below belongs to this change alone.
    steps = Steps();
    out.Focus();
    out.Check(bmp, false);
    out.Leave();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(CamPageFormats(*camera), "");
    out.Focus();
    // Choosing another line is recorded as well, so the stack now holds the check change and,
    // above it, the selection.
    out.Select(other);
    out.Leave();
    // Takes back only the selection: the bitmap line is selected again but still unchecked. The
    // second undo brings back its check and the camera's format.
    undo.Undo();
    EXPECT_EQ(out.list->GetCheck(bmp), BST_UNCHECKED);
    EXPECT_EQ(out.list->GetCurSel(), bmp);
    undo.Undo();
    EXPECT_EQ(out.list->GetCheck(bmp), BST_CHECKED);
    EXPECT_EQ(CamPageFormats(*camera), "/tmp/typed.bmp;");
}

TEST_F(CameraPages, TheOutputPagesBrowseRecordsAChosenPathAndCancelLeavesAllAlone)
{
    mrvtest::ScratchFolder folder("mrv_campage_out");
    CamPageSetBmpOutput(*camera, "/tmp/first.bmp", false);
    CamPageOutputList out{dynamic_cast<CCPEOutputDialog*>(Show(GCameraOutputHandler::gMetaClass_))};
    ASSERT_NE(out.page, nullptr);
    out.list = dynamic_cast<CCheckListBox*>(out.page->GetDlgItem(IDC_CO_FORMATS));
    out.Focus();
    out.Select(out.Line("Windows bitmap"));
    out.Leave();
    const std::string chosen = folder.path() + "/chosen.bmp";
    const struct
    {
        bool ok;
        std::string path; ///< the edit's text afterwards
        // How many steps the round adds. The cancelled round comes first, while the edit still
        // shows the path it started with.
        int steps;
    } cases[] = {{false, "/tmp/first.bmp", 0}, {true, chosen, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ok);
        const int steps = Steps();
        // The first function acts inside the box and the second opens it; the second does not
        // return until the box is closed.
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [&](HWND box)
            {
                // The name is typed in both rounds, so Cancel has to discard a path that is
                // already there.
                SetDlgItemTextA(box, edt1, chosen.c_str());
                // Posted and not sent, so that the box handles its button from its own message
                // loop after this function has returned.
                PostMessageA(box, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
            },
            [&]
            {
                out.page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CO_BROWSE, BN_CLICKED),
                                      LPARAM(out.page->GetDlgItem(IDC_CO_BROWSE)->m_hWnd));
                return true;
            });
        EXPECT_TRUE(run.opened);
        char text[1100] = {};
        out.page->GetDlgItemText(IDC_CO_PATH, text, sizeof text);
        EXPECT_EQ(std::string(text), c.path);
        EXPECT_EQ(Steps(), steps + c.steps);
    }
    EXPECT_EQ(CamPageFormats(*camera), chosen + ";");
}

TEST_F(CameraPages, TheComposerBrowsesOneStepWithTheScaleOnlyForPicturesWithDepth)
{
    mrvtest::ScratchFolder folder("mrv_campage_in");
    const std::string plain = folder.path() + "/plain.bmp", deep = folder.path() + "/deep.dpth";
    {
        PixelMap picture(4, 4);
        ASSERT_TRUE(AbstractImageReaderWriter::WriteFile(plain.c_str(), picture, false));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is browsed for. Its first four letters are all that the test reader looks at.
        std::ofstream(deep, std::ios::binary) << "DPTH and depth values";
    }
    camera->set_input_bitmap_type(Camera::NoInputBitmap);
    // A value that is not the default 1.0 seen below, so keeping it and resetting it can be told
    // apart.
    camera->set_input_bitmap_scale(2.5);
    PEPage* page = Show(GCameraZBufferHandler::gMetaClass_);
    ASSERT_NE(page, nullptr);
    // With no input picture chosen there is no path to edit; choosing a static one enables both
    // controls at once, without a new page.
    EXPECT_FALSE(page->GetDlgItem(IDC_CZ_PATH)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(IDC_CZ_BROWSE)->IsWindowEnabled());
    Click(IDC_CZ_STATIC);
    EXPECT_TRUE(page->GetDlgItem(IDC_CZ_PATH)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(IDC_CZ_BROWSE)->IsWindowEnabled());

    auto browse = [&](const std::string& file, bool asksScale)
    {
        // One function for each dialog expected, in the order they open: the file box first and,
        // for a picture with depth, the question about the scale.
        std::vector<std::function<void(HWND)>> users{[&](HWND box)
                                                     {
                                                         SetDlgItemTextA(box, edt1, file.c_str());
                                                         PostMessageA(box, WM_COMMAND, IDOK, 0);
                                                     }};
        // The question is answered with Cancel, which must not undo the choice of the file.
        if (asksScale)
            users.emplace_back([](HWND box) { PostMessageA(box, WM_COMMAND, IDCANCEL, 0); });
        const int steps = Steps();
        const mrvtest::DialogRun run = mrvtest::ActInDialogs(
            users,
            [&]
            {
                page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CZ_BROWSE, BN_CLICKED),
                                  LPARAM(page->GetDlgItem(IDC_CZ_BROWSE)->m_hWnd));
                return true;
            });
        EXPECT_TRUE(run.opened) << file;
        // One step for the whole browse, including the scale when it is asked for.
        EXPECT_EQ(Steps(), steps + 1) << file;
        EXPECT_EQ(std::string(camera->get_input_bitmap_path().c_str()), file);
    };
    browse(plain, false);
    // A picture without depth raises no question and leaves the scale as it was.
    EXPECT_EQ(camera->get_input_bitmap_scale(), 2.5);
    EXPECT_EQ(camera->get_input_bitmap_type(), Camera::StaticInputBitmap);
    browse(deep, true);
    // A cancelled question sets the scale to 1.0 and does not keep the 2.5 of the picture before.
    EXPECT_EQ(camera->get_input_bitmap_scale(), 1.0) << "the question cancelled";
    // Path and scale come back together, since they were changed in one step.
    undo.Undo();
    EXPECT_EQ(std::string(camera->get_input_bitmap_path().c_str()), plain);
    EXPECT_EQ(camera->get_input_bitmap_scale(), 2.5);

    // A path longer than the pages take is refused with the prompt.
    const size_t boxes = prompts.boxes().size();
    page = Show(GCameraZBufferHandler::gMetaClass_);
    // One character more than the limit, the shortest path that has to be refused.
    page->SetDlgItemText(IDC_CZ_PATH, std::string(kCameraPathLimit + 1, 'a').c_str());
    EXPECT_EQ(handler->get_data(*page), 0);
    EXPECT_EQ(prompts.boxes().size(), boxes + 1);
    EXPECT_EQ(std::string(camera->get_input_bitmap_path().c_str()), plain);
}

TEST_F(CameraPages, AFrameRenderedThroughTheCameraWritesEveryCheckedFormatAtThePagesSize)
{
    // Loaded before the page is shown, so that its writer is in the list. Being static it stays
    // loaded after the test's body, while the fixture still has to take down a camera that uses
    // this writer.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    ASSERT_TRUE(codec.isLoaded());
    mrvtest::ScratchFolder folder("mrv_campage_render");
    const std::string base = folder.path() + "/shot";

    CamPageOutputList out{dynamic_cast<CCPEOutputDialog*>(Show(GCameraOutputHandler::gMetaClass_))};
    ASSERT_NE(out.page, nullptr);
    out.list = dynamic_cast<CCheckListBox*>(out.page->GetDlgItem(IDC_CO_FORMATS));
    for (const char* writer : {"Windows bitmap", "JPEG"})
    {
        const int line = out.Line(writer);
        // Line gives -1 for a writer that is not there, which must not reach Select or Check.
        ASSERT_GE(line, 0) << writer;
        out.Focus();
        out.Select(line);
        out.Check(line, true);
        // The check is recorded here, so the format exists before its path is typed.
        out.Leave();
        // Both formats get the same base without an extension; each writer adds its own, .bmp or
        // .jpg.
        out.page->SetDlgItemText(IDC_CO_PATH, base.c_str());
        ASSERT_EQ(handler->get_data(*out.page), 1);
    }
    Click(IDC_CO_REPLACE);
    const std::string formats = CamPageFormats(*camera);
    // Looked for one by one, so the order of the formats does not matter.
    ASSERT_NE(formats.find(base + ".bmp;"), std::string::npos) << formats;
    ASSERT_NE(formats.find(base + ".jpg;"), std::string::npos) << formats;

    Show(GCameraRenderHandler::gMetaClass_);
    ASSERT_TRUE(Enter(IDC_CR_WIDTH, "320"));
    ASSERT_TRUE(Enter(IDC_CR_HEIGHT, "240"));
    camera->set_viewport_rendering_type(3);

    camera->set_state(0x1000, true);
    camera->movie_recording(true);
    WorldViewPort* port = camera->GetWVP(0);
    ASSERT_NE(port, nullptr);
    // The scene is put into the camera's view port by hand and taken out again right after the
    // frame, as is the recording state.
    port->rendering_list().insert(G3D_Object::Scene());
    EXPECT_TRUE(camera->render_frame(1, true, false));
    port->rendering_list().remove_all();
    camera->movie_recording(false);

    // The frame's number goes between base and extension in four digits, so frame 1 gives
    // shot0001.bmp and shot0001.jpg.
    for (const char* extension : {".bmp", ".jpg"})
        EXPECT_EQ(mrvtest::IdentifyPicture(base + "0001" + extension), "320 240") << extension;
    const std::string djpeg = mrvtest::FindTool("djpeg");
    ASSERT_FALSE(djpeg.empty()) << "djpeg (libjpeg-turbo-progs) is missing";
    std::string decoded;
    // A separate decoder reads the JPEG, so the check does not rest on the codec that wrote it.
    EXPECT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(djpeg) + " -pnm " +
                                        mrvtest::QuoteArgument(base + "0001.jpg"),
                                    &decoded));
    // P6 starts a binary colour pixmap and is followed by width and height, so this shows that the
    // whole file decodes at the page's size.
    EXPECT_EQ(decoded.rfind("P6\n320 240\n", 0), 0u) << decoded.substr(0, 20);
}
