// The image-location page on the background picture's node: the frame
// controls by the number of frames, frame steps as undoable steps that
// bring their page back, files chosen (a numbered sequence or its one
// file) and dropped from the desktop, removal with undo, the alpha checks,
// a drag of the page's picture refused on the page itself and taken from
// another window; pictures written by ImageMagick and read back.
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/cameras/BackgroundHandlers.h"
#include "app/pages/ImageLocationPage.h"

#include "animation/PixelMapLocationAnimation.h"
#include "app/AppResource.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/filters/SceneFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// The colours of the numbered frames, by frame.
const RGB_Color kFrameColours[] = {RGB_Color(200, 0, 0), RGB_Color(0, 200, 0), RGB_Color(0, 0, 200),
                                   RGB_Color(200, 200, 0), RGB_Color(0, 200, 200)};

// The file the replaced chooser answers with. It is a global because ChooseFile is a plain
// function pointer that can carry no state of its own; an empty name stands for a cancelled
// choice.
std::string gChosenFile;
bool ChooseTestFile(const char*, const char*, bool, GFile& file)
{
    if (gChosenFile.empty())
        return false;
    file = GFile(gChosenFile.c_str());
    return true;
}

// An editor window with a background filter to show in it, and a scratch folder for the frames.
// The file chooser is replaced for the length of one test, so no dialog opens and the earlier
// chooser has to be put back at the end.
struct ImagePage : SceneFixture
{
    ImagePage()
    {
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        chooseBefore = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &ChooseTestFile;
        gChosenFile.clear();
    }
    ~ImagePage() override
    {
        // The window goes first and the undo steps are flushed while the filter still exists;
        // members are destroyed after this body, so no step is left that could refer to a dead
        // filter.
        editor.DestroyWindow();
        undo.flush();
        GStandardDialog::ChooseFile = chooseBefore;
    }
    /// `count` frames "frame0001.bmp" ... of 8 x 6 pixels in their colours,
    /// written by ImageMagick; their paths.
    std::vector<std::string> Frames(const std::string& stem, int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
        {
            char name[64];
            // File numbers start at 1 and indexes at 0, so paths[2] is the file ending in 0003.
            std::snprintf(name, sizeof name, "%s%04d.bmp", stem.c_str(), i + 1);
            const std::string path = scratch.path() + "/" + name;
            // Five colours are used in turn; a sixth frame would repeat the first.
            const RGB_Color& c = kFrameColours[i % 5];
            const std::string colour = "rgb(" + std::to_string(c.red) + "," +
                                       std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
            // A picture of one colour would otherwise be written with a palette; TrueColor asks
            // for 24 bits a pixel, which the check of the greyed alpha controls relies on.
            const std::string command = mrvtest::FindTool("convert") + " -size 8x6 " +
                                        mrvtest::QuoteArgument("xc:" + colour) +
                                        " -type TrueColor " +
                                        mrvtest::QuoteArgument("BMP3:" + path);
            EXPECT_TRUE(mrvtest::RunCommand(command)) << command;
            paths.push_back(path);
        }
        return paths;
    }
    /// The filter shown with its picture node current; the page.
    ImageLocationPEPage* Show()
    {
        editor.set_new_object(&filter, false, true);
        if (GEditorHandler* root = editor.get_root_handler())
            editor.make_current(root);
        return Page();
    }
    // The page is looked up at each use and not kept in a variable, because undo and a change of
    // object can put another page in its place. It is null when the current page is of another
    // kind.
    ImageLocationPEPage* Page()
    {
        return dynamic_cast<ImageLocationPEPage*>(editor.get_current_page());
    }
    bool Visible(unsigned id) { return Page()->GetDlgItem(int(id))->IsWindowVisible() != FALSE; }
    bool Enabled(unsigned id) { return Page()->GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // Sends the notice a real button click would send. SendMessage returns after the page has
    // handled it, so the outcome can be checked on the next line.
    void Click(unsigned id)
    {
        Page()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                            LPARAM(Page()->GetDlgItem(int(id))->m_hWnd));
    }
    void Scroll(int code)
    {
        // The position is sent as 0; the tests use line and page codes, which move relative to the
        // present frame.
        Page()->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0),
                            LPARAM(Page()->GetDlgItem(IDC_IMAGE_SCROLL)->m_hWnd));
    }
    std::string Text(unsigned id)
    {
        CString text;
        Page()->GetDlgItem(int(id))->GetWindowText(text);
        return std::string((const char*)text);
    }
    /// The location of the numbered sequence of `file`.
    static PixelMapLocation SequenceOf(const std::string& file)
    {
        PixelMapLocation location;
        // A failed search is reported but does not stop the test; the location is then returned as
        // the search left it.
        EXPECT_TRUE(PixelMapTools::GetSequence(file.c_str(), location, false));
        return location;
    }
    // The undo list counts from 0 and stands at -1 when no step is done, so adding one gives the
    // number of steps in force: after one step and its undo this is 0 again.
    int Steps() const { return undo.get_current() + 1; }

    mrvtest::ScratchFolder scratch{"mrv_image_page"};
    BackgroundFilter filter;
    PropertiesEditor editor;
    bool (*chooseBefore)(const char*, const char*, bool, GFile&) = nullptr;
};
} // namespace

TEST_F(ImagePage, OnePictureHidesTheFrameControlsAndTwoFramesShowThem)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> two = Frames("pair", 2);
    // The same kind of file is given once as a sequence of a single place and once as the sequence
    // found from its name, so the difference in the controls comes from the number of frames.
    const struct
    {
        const char* what;
        PixelMapLocation location;
        bool frames;
    } cases[] = {
        {"one file", PixelMapLocation(new DiskPMSequence(GObjectPlace(two[0].c_str(), 1))), false},
        {"a sequence of two", SequenceOf(two[0]), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        filter.set_PictureLocation(c.location);
        ASSERT_NE(Show(), nullptr);
        for (unsigned id : {IDC_IMAGE_COUNT, IDC_IMAGE_INDEX, IDC_IMAGE_SCROLL, IDC_IMAGE_LOOP})
            EXPECT_EQ(Visible(id), c.frames) << id;
        for (unsigned id : {IDC_IMAGE_REMOVE, IDC_IMAGE_SAVE, IDC_IMAGE_RELOAD})
            EXPECT_TRUE(Enabled(id)) << id;
        // The alpha checks are not offered on this page.
        EXPECT_FALSE(Visible(IDC_IMAGE_USE_ALPHA));
    }
    // The page still shows the last case of the loop, the sequence of two.
    EXPECT_EQ(Text(IDC_IMAGE_COUNT), "2");
    // With the alpha checks shown, a 24-bit picture has them greyed.
    Page()->show_alpha_ctrls(true);
    Page()->update_dialog();
    EXPECT_TRUE(Visible(IDC_IMAGE_USE_ALPHA));
    EXPECT_FALSE(Enabled(IDC_IMAGE_USE_ALPHA));
    EXPECT_FALSE(Enabled(IDC_IMAGE_INVERT_ALPHA));
}

// Follows the index through the undo list: 3, page right to 4, a refused page right, line left to
// 3, undo to 4, undo to 3, redo to 4.
TEST_F(ImagePage, AFrameStepIsOneStepThatUndoBringsBackWithItsPage)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> five = Frames("step", 5);
    PixelMapLocation location = SequenceOf(five[0]);
    // Indexes run from 0 to 4, so from 3 there is exactly one frame left to the right.
    location.set_index(3);
    filter.set_PictureLocation(location);
    ASSERT_NE(Show(), nullptr);
    Scroll(SB_PAGERIGHT);
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 4);
    EXPECT_EQ(Text(IDC_IMAGE_INDEX), "4");
    EXPECT_EQ(Steps(), 1);
    // At the last frame a page right makes no step.
    Scroll(SB_PAGERIGHT);
    EXPECT_EQ(Steps(), 1);
    Scroll(SB_LINELEFT);
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 3);
    undo.Undo();
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 4);

    // Undone while the editor shows another object: the filter's picture
    // node comes back first, then frame 3 is shown and stored.
    BackgroundFilter other;
    // The undo below makes the filter current again, so the editor no longer shows this local
    // object when it goes out of scope.
    editor.set_new_object(&other, false, true);
    undo.Undo();
    EXPECT_EQ(editor.get_current_object(), &filter);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 3);
    EXPECT_EQ(Text(IDC_IMAGE_INDEX), "3");
    undo.Redo();
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 4);
    EXPECT_EQ(Text(IDC_IMAGE_INDEX), "4");
    // The frame shown is the file's picture.
    const PixelMap* shown = Page()->get_map_location().get_map();
    ASSERT_NE(shown, nullptr);
    // Index 4 is the fifth frame, and the pixel lies near the middle of the 8 x 6 picture.
    EXPECT_EQ(shown->get_pixel(4, 3), kFrameColours[4]);
    // The loop switch reaches the picture track.
    for (int loop : {1, 0})
    {
        // CheckDlgButton sets the box without sending a click, so the handler is told to read the
        // page directly. Going from 1 to 0 also shows that the looping interpolator is replaced
        // again by the linear one.
        Page()->CheckDlgButton(IDC_IMAGE_LOOP, loop);
        ASSERT_EQ(editor.get_current_handler()->get_data(*Page()), 1);
        GAnimationInterpolator* interpolator = filter.picture_track().get_interpolator();
        EXPECT_EQ(dynamic_cast<GLoopPixelMapLocationInterpolator*>(interpolator) != nullptr,
                  loop == 1);
        EXPECT_EQ(dynamic_cast<GLinearPixelMapLocationInterpolator*>(interpolator) != nullptr,
                  loop == 0);
    }
}

// The third of five files is chosen twice. No gives a location of one picture at index 0; Yes
// gives all five with the chosen one current, at index 2.
TEST_F(ImagePage, AChosenFileOfASequenceIsTheSequenceOnYesAndAloneOnNo)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> five = Frames("pick", 5);
    ASSERT_NE(Show(), nullptr);
    gChosenFile = five[2];
    {
        mrvtest::MessageBoxAnswer answer(IDNO);
        Click(IDC_IMAGE_FILE);
        // Exactly one question was asked for the choice.
        EXPECT_EQ(answer.boxes().size(), 1u);
    }
    PixelMapLocation alone = filter.get_PictureLocation();
    EXPECT_EQ(alone.get_map_count(), 1);
    EXPECT_EQ(alone.get_index(), 0);
    EXPECT_EQ(std::string(Page()->get_filename().c_str()), five[2]);
    {
        mrvtest::MessageBoxAnswer answer(IDYES);
        Click(IDC_IMAGE_FILE);
    }
    PixelMapLocation all = filter.get_PictureLocation();
    ASSERT_EQ(all.get_map_count(), 5);
    EXPECT_EQ(all.get_index(), 2);
    // The frames are walked on a local location and not through the page, so the walk adds no undo
    // steps.
    for (long i = 0; i < 5; ++i)
    {
        all.set_index(i);
        const PixelMap* frame = all.get_map();
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(frame->get_width(), 8);
        EXPECT_EQ(frame->get_pixel(0, 0), kFrameColours[i]) << i;
        // Opposite corners of the 8 x 6 picture are compared, so a frame read with a wrong size or
        // cut short would show.
        EXPECT_EQ(frame->get_pixel(7, 5), kFrameColours[i]) << i;
    }
    // The choice answered with No and the one answered with Yes are a step each.
    EXPECT_EQ(Steps(), 2);
    // A cancelled choice changes nothing.
    gChosenFile.clear();
    Click(IDC_IMAGE_FILE);
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ImagePage, RemoveEmptiesThePageAndUndoBringsThePictureBack)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> one = Frames("remove", 1);
    filter.set_PictureLocation(SequenceOf(one[0]));
    ASSERT_NE(Show(), nullptr);
    Click(IDC_IMAGE_REMOVE);
    // Removal leaves a location without pictures, not a missing one, and the buttons that need a
    // picture are greed out with it.
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 0);
    for (unsigned id : {IDC_IMAGE_REMOVE, IDC_IMAGE_SAVE, IDC_IMAGE_RELOAD})
        EXPECT_FALSE(Enabled(id)) << id;
    undo.Undo();
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 1);
    // The button is enabled again without a new call of Show, so undo itself must refresh the
    // page.
    EXPECT_TRUE(Enabled(IDC_IMAGE_REMOVE));
    undo.Redo();
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 0);
}

TEST_F(ImagePage, AFileDroppedFromTheDesktopIsAStepThatUndoTakesBack)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> before = Frames("before", 1);
    const std::vector<std::string> dropped = Frames("dropped", 3);
    filter.set_PictureLocation(SequenceOf(before[0]));
    ASSERT_NE(Show(), nullptr);
    // The second of three files is dropped, hence three frames and index 1. No answer to a message
    // box is prepared here: a drop is expected to take the whole sequence without asking.
    Page()->drop_file(dropped[1].c_str());
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 3);
    EXPECT_EQ(filter.get_PictureLocation().get_index(), 1);
    EXPECT_EQ(Steps(), 1);
    undo.Undo();
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 1);
    EXPECT_EQ(std::string(Page()->get_filename().c_str()), before[0]);
    // A name that is no picture changes nothing.
    Page()->drop_file((scratch.path() + "/missing.bmp").c_str());
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 1);
    // The earlier drop has been undone, so 0 means that the missing file added no step.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ImagePage, ThePicturesDragIsRefusedOnItsOwnPageAndTakenFromAnother)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::vector<std::string> own = Frames("own", 1);
    const std::vector<std::string> theirs = Frames("theirs", 2);
    filter.set_PictureLocation(SequenceOf(own[0]));
    ASSERT_NE(Show(), nullptr);
    // The editor above the frame's other children, so that the drag finds it.
    ::SetWindowPos(editor.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CRect view;
    Page()->picture_view().GetWindowRect(&view);
    // Confirms that no other window covers the view's centre; otherwise the drop would land
    // elsewhere and the effects below would say nothing about the page.
    ASSERT_EQ(::WindowFromPoint(POINT{view.CenterPoint().x, view.CenterPoint().y}),
              Page()->picture_view().m_hWnd);
    const CPoint to = view.CenterPoint();
    // Plays a whole drag and returns its effect. The mouse messages are injected before
    // do_dragdrop is called, because the test gets no turn again until that call returns.
    const auto drag = [&](GMover& mover)
    {
        // Each position differs from the one before, two pixels off, then one, then the centre, so
        // that both moves are real movements.
        MrvInjectMouse(WM_LBUTTONDOWN, to.x + 2, to.y + 2, 0);
        MrvInjectMouse(WM_MOUSEMOVE, to.x + 1, to.y + 1, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        const DROPEFFECT effect = mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
        // Messages still waiting are handled before the caller checks the result.
        mrvtest::PumpPendingMessages();
        return effect;
    };
    {
        // The mover is made with the page itself as its source, which is what the page refuses;
        // the picture dragged is its own as well.
        GMover mine(Page());
        mine.add_dragged_object(new PixelMapLocationDraggedObject(Page()->get_map_location()));
        EXPECT_EQ(drag(mine), DROPEFFECT(DROPEFFECT_NONE));
    }
    EXPECT_EQ(Steps(), 0);
    {
        GMover other(main);
        other.add_dragged_object(new PixelMapLocationDraggedObject(SequenceOf(theirs[0])));
        // Copy and move are both offered, and the page answers with copy.
        EXPECT_EQ(drag(other), DROPEFFECT(DROPEFFECT_COPY));
    }
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 2);
    EXPECT_EQ(Steps(), 1);
    undo.Undo();
    // Undo returns from the two dragged frames to the page's own single picture.
    EXPECT_EQ(filter.get_PictureLocation().get_map_count(), 1);
}

TEST_F(ImagePage, AJpegLoadsThroughItsCodecAndSavesAsABitmapOfItsSize)
{
    if (!mrvtest::HaveTool("convert") || !mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    // Being static, the library stays loaded after the test returns, until the program ends.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        MRV_SKIP_UNLESS_CI("the JPEG codec is not built");
    const std::string jpeg = scratch.path() + "/photo.jpg";
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::FindTool("convert") + " -size 24x16 xc:orange " +
                                    mrvtest::QuoteArgument(jpeg)));
    ASSERT_NE(Show(), nullptr);
    // The name is set on the page directly and not through the chooser. Neither this nor the
    // saving below is an undo step, as the count at the end shows.
    Page()->set_filename(jpeg.c_str());
    const PixelMap* picture = Page()->get_map_location().get_map();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->get_width(), 24);
    EXPECT_EQ(picture->get_height(), 16);
    // The replaced chooser serves saving too, so this names the file to be written.
    gChosenFile = scratch.path() + "/saved.bmp";
    Click(IDC_IMAGE_SAVE);
    // The saved file is read by ImageMagick and not by the program's own reader, which makes the
    // check independent of the code that wrote it.
    EXPECT_EQ(mrvtest::IdentifyPicture(gChosenFile, "%m %w %h"), "BMP3 24 16");
    EXPECT_EQ(Steps(), 0);
}
