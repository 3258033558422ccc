// Final rendering from the Render menu: the Render Options dialog scripted
// as a user drives it, the recorder on its real player thread, the files a
// standard tool reads back, the camera marks put back on the GUI thread;
// the frame rules, the size and aspect locks and the memory check.
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimatorBar.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/RenderInfoContainer.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/rendering/FinalRenderingCommand.h"
#include "app/rendering/RenderOptionsDialog.h"
#include "image/BMPReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/tests/RenderTestScene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
constexpr unsigned long kMarked = 0x1000;

/// Drives a modal Render Options dialog: each step runs once the dialog's
/// loop waits for its next message.
class DialogDriver
{
public:
    using Step = std::function<void(GRenderOptionsDlg&)>;
    explicit DialogDriver(std::deque<Step> steps)
    {
        Steps() = std::move(steps);
        Opened() = 0;
        m_filter = ::SetWindowsHookExA(WH_GETMESSAGE, &Filter, nullptr, ::GetCurrentThreadId());
        m_activation = ::SetWindowsHookExA(WH_CBT, &Activation, nullptr, ::GetCurrentThreadId());
    }
    ~DialogDriver()
    {
        ::UnhookWindowsHookEx(m_filter);
        ::UnhookWindowsHookEx(m_activation);
        Steps().clear();
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    static size_t Left() { return Steps().size(); }
    /// How many dialogs the driver met.
    static int Met() { return Opened(); }

private:
    static std::deque<Step>& Steps()
    {
        static std::deque<Step> steps;
        return steps;
    }
    static int& Opened()
    {
        static int n = 0;
        return n;
    }
    static HWND& Last()
    {
        static HWND h = nullptr;
        return h;
    }
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* dialog =
            dynamic_cast<GRenderOptionsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (code >= 0 && dialog)
        {
            if (Last() != dialog->GetSafeHwnd())
            {
                Last() = dialog->GetSafeHwnd();
                ++Opened();
            }
            if (!Steps().empty())
            {
                Step step = std::move(Steps().front());
                Steps().pop_front();
                step(*dialog);
                if (::IsWindow(dialog->GetSafeHwnd()))
                    ::PostMessageA(dialog->GetSafeHwnd(), WM_NULL, 0, 0);
            }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Activation(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE)
            ::PostMessageA(HWND(wParam), WM_NULL, 0, 0);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_filter = nullptr;
    HHOOK m_activation = nullptr;
};

/// What a user does in the dialog.
void Type(CDialog& d, int id, const char* text)
{
    ::SetFocus(d.GetDlgItem(id)->GetSafeHwnd());
    d.SetDlgItemText(id, text);
}
void Click(CDialog& d, int id)
{
    d.SendDlgItemMessage(id, BM_CLICK, 0, 0);
}
void Choose(CDialog& d, int id, int index, UINT notification)
{
    d.SendDlgItemMessage(id, CB_SETCURSEL, WPARAM(index), 0);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, notification),
                  LPARAM(d.GetDlgItem(id)->GetSafeHwnd()));
}
/// Picks the camera of that label in the camera list.
void ChooseCamera(CDialog& d, const char* label)
{
    const int at =
        int(d.SendDlgItemMessage(IDC_RO_CAMERA, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(label)));
    Choose(d, IDC_RO_CAMERA, at, CBN_SELCHANGE);
}
std::string Text(CDialog& d, int id)
{
    char text[128] = {};
    d.GetDlgItemText(id, text, sizeof text);
    return text;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

/// Notes, for each refresh of the scene tree, its thread and the marks.
class TreeSpy : public CommandRefreshTarget
{
public:
    bool refresh(unsigned long, AbstractCommand*) override
    {
        threads.push_back(GetCurrentThreadId());
        return true;
    }
    std::vector<DWORD> threads;
};

/// The scene document with cameras, the animator bar and a clean set of
/// frame settings.
struct FinalRendering : SceneFixture
{
    FinalRendering()
    {
        // The main window of an earlier test asked this thread to quit as
        // it went; a modal loop would end at once on that.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        bar.Create(nullptr);
        doc->get_controller().setFrameRange(0, 10, false);
        FinalRenderingCommand::gFrameParam = GRenderOptionsDlg::SingleFrame;
        FinalRenderingCommand::gFrom = 0;
        FinalRenderingCommand::gTo = INT_MAX;
        FinalRenderingCommand::gEvery = 1;
        before = CommandRefresh::Register(CommandRefresh::SceneTreeSelection, &tree);
    }
    ~FinalRendering() override
    {
        if (RenderInfoContainer* window = RenderInfoContainer::Get())
            window->OnCloseRIWindow(1, 0);
        CommandRefresh::Register(CommandRefresh::SceneTreeSelection, before);
        CAnimationPlayer::StopRun();
        bar.set_animation_player(nullptr);
    }
    /// A camera of the scene writing BMP files named `stem` in the scratch
    /// folder, drawn by the draft renderer.
    Camera* AddCamera(const char* label, const std::string& stem, bool marked)
    {
        auto* camera =
            new Camera(Vector3D(48, 32, -60), Vector3D(48, 32, 50), 0, 1.2f, 0.1f, 96, 64);
        camera->set_label(label);
        doc->insert(camera);
        camera->set_state(0x800, 1);
        camera->set_state(kMarked, marked);
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        f->set_filename(GFile((scratch.path() + "/" + stem + ".bmp").c_str()), false);
        list.insert(f);
        camera->set_output_formats(list);
        camera->set_output_overwrite(true);
        camera->set_viewport_rendering_type(3);
        return camera;
    }
    std::string File(const std::string& stem, int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.bmp", frame);
        return scratch.path() + "/" + stem + name;
    }
    bool Run(FinalRenderingCommand* command) { return command->Do(); }

    CAnimatorBar bar;
    mrvtest::ScratchFolder scratch{"mrv_final"};
    TreeSpy tree;
    CommandRefreshTarget* before = nullptr;
};
} // namespace

TEST_F(FinalRendering, TheChosenCameraRendersTheRangeAndTheMarksComeBack)
{
    Camera* a = AddCamera("A", "a", true);
    Camera* b = AddCamera("B", "b", false);
    doc->insert(new scenetest::TriangleObject(scenetest::SeededTriangles(40, 96, 64, 3)));
    mrvtest::MessageBoxAnswer boxes(IDYES);
    DialogDriver driver({
        [](GRenderOptionsDlg& d) { ChooseCamera(d, "B"); },
        [](GRenderOptionsDlg& d)
        {
            Click(d, IDC_RO_RANGE);
            Type(d, IDC_RO_FROM, "2");
            Type(d, IDC_RO_TO, "6");
            Type(d, IDC_RO_EVERY, "2");
            Type(d, IDC_RO_WIDTH, "120");
            Type(d, IDC_RO_HEIGHT, "90");
        },
        [](GRenderOptionsDlg& d) { d.PostMessage(WM_COMMAND, IDOK); },
    });
    ASSERT_TRUE(Run(new FinalRenderingFrameCommand));
    EXPECT_EQ(DialogDriver::Left(), 0u);
    EXPECT_EQ(GRenderOptionsDlg::LastCamera(), b);
    ASSERT_NE(RenderInfoContainer::Get(), nullptr);
    EXPECT_EQ(RenderInfoContainer::Get()->dialog().frames(), 3);
    // Only B is marked while the recording runs.
    EXPECT_FALSE(a->get_state(kMarked));
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return !bar.get_animation_player() && a->get_state(kMarked); }));
    // The rendering-information window counted the three frames and closed.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([] { return RenderInfoContainer::Get() == nullptr; }));
    EXPECT_FALSE(b->get_state(kMarked));
    for (int frame : {2, 4, 6})
    {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Exists(File("b", frame)));
        const std::string size = mrvtest::IdentifyPicture(File("b", frame));
        if (!size.empty())
            EXPECT_EQ(size, "120 90");
        EXPECT_EQ(PixelMap(File("b", frame).c_str(), AbstractImage::RGB).get_width(), 120);
    }
    for (int frame : {0, 1, 3, 5, 7})
        EXPECT_FALSE(Exists(File("b", frame))) << frame;
    for (int frame = 0; frame <= 10; ++frame)
        EXPECT_FALSE(Exists(File("a", frame))) << frame;
    // The marks came back on the GUI thread, and the scene tree showed them.
    ASSERT_FALSE(tree.threads.empty());
    EXPECT_EQ(tree.threads.back(), GetCurrentThreadId());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(FinalRendering, WithoutACameraNoDialogOpens)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    DialogDriver driver({[](GRenderOptionsDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); }});
    EXPECT_FALSE(Run(new FinalRenderingFrameCommand));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"No Camera for Rendering!"}));
    EXPECT_EQ(DialogDriver::Met(), 0);
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(FinalRendering, FrameRulesAndTheModeKeptAcrossOpenings)
{
    // The clamps, in their order, against the range 0..10.
    const struct
    {
        int from, to, every;
        int want_from, want_to, want_every;
    } clamps[] = {
        {7, 3, 1, 7, 7, 1},     // From above To: To is raised, one frame
        {14, 20, 1, 14, 10, 1}, // From beyond the last frame: nothing to render
        {-5, 4, 0, 0, 4, 1},    // Every 0 counts as 1
        {2, 6, -3, 2, 6, 1},
    };
    for (const auto& c : clamps)
    {
        FinalRenderingCommand::gFrom = c.from;
        FinalRenderingCommand::gTo = c.to;
        FinalRenderingCommand::gEvery = c.every;
        FinalRenderingCommand::check_params();
        EXPECT_EQ(FinalRenderingCommand::gFrom, c.want_from) << c.from;
        EXPECT_EQ(FinalRenderingCommand::gTo, c.want_to) << c.from;
        EXPECT_EQ(FinalRenderingCommand::gEvery, c.want_every) << c.from;
    }

    AddCamera("A", "a", true);
    doc->get_controller().setCurrentFrame(4, GAnimationTrack::first_field, false);
    // Each opening shows what the last one left, then the user acts and
    // cancels: the values typed are kept, clamped.
    struct Opening
    {
        const char* command;
        const char* shown; ///< mode, From, To, Every as opened
        std::function<void(GRenderOptionsDlg&)> act;
    } openings[] = {
        {"FinalRenderingFrameCommand", "1 4 10 1", // single: From at the current frame
         [](GRenderOptionsDlg& d)
         {
             Click(d, IDC_RO_RANGE);
             Type(d, IDC_RO_FROM, "8");
             Type(d, IDC_RO_TO, "3");
             Type(d, IDC_RO_EVERY, "0");
         }},
        {"FinalRenderingFrameCommand", "2 8 8 1", nullptr}, // the range kept, clamped
        {"FinalRenderingAnimationCommand", "0 0 10 1", nullptr},
        {"FinalRenderingFrameCommand", "0 0 10 1", nullptr}, // all frames stays
    };
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const auto& o : openings)
    {
        SCOPED_TRACE(o.command);
        std::string shown;
        DialogDriver driver({
            [&](GRenderOptionsDlg& d)
            {
                int mode = d.IsDlgButtonChecked(IDC_RO_ALL)      ? 0
                           : d.IsDlgButtonChecked(IDC_RO_SINGLE) ? 1
                                                                 : 2;
                shown = std::to_string(mode) + " " + Text(d, IDC_RO_FROM) + " " +
                        Text(d, IDC_RO_TO) + " " + Text(d, IDC_RO_EVERY);
                if (o.act)
                    o.act(d);
            },
            [](GRenderOptionsDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); },
        });
        const GMetaClass* meta = GMetaClass::FindByName(o.command);
        ASSERT_NE(meta, nullptr);
        EXPECT_FALSE(Run(g_cast<FinalRenderingCommand>(meta->buildObject())));
        EXPECT_EQ(shown, o.shown);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(FinalRendering, RestoringMarksKeepsToTheCamerasStillListed)
{
    Camera* a = AddCamera("A", "a", true);
    Camera* b = AddCamera("B", "b", false);
    ASSERT_TRUE(FinalRenderingCommand::save_cameras());
    // A camera joins: the list is longer than the marks noted, and the new
    // camera keeps its own mark.
    Camera* c = AddCamera("C", "c", true);
    a->set_state(kMarked, false);
    b->set_state(kMarked, true);
    EXPECT_TRUE(FinalRenderingCommand::restore_cameras());
    EXPECT_TRUE(a->get_state(kMarked));
    EXPECT_FALSE(b->get_state(kMarked));
    EXPECT_TRUE(c->get_state(kMarked));
    // Two cameras leave: the list is shorter; A still takes its mark back.
    ASSERT_TRUE(FinalRenderingCommand::save_cameras());
    b->set_state(0x800, 0);
    c->set_state(0x800, 0);
    a->set_state(kMarked, false);
    EXPECT_TRUE(FinalRenderingCommand::restore_cameras());
    EXPECT_TRUE(a->get_state(kMarked));
}

TEST_F(FinalRendering, ARecorderThatDoesNotStartPutsTheMarksBackAtOnce)
{
    Camera* a = AddCamera("A", "a", true);
    Camera* b = AddCamera("B", "b", false);
    // B writes into a folder that does not exist: the recorder refuses.
    CameraOutputFormatList list;
    auto* f = new CameraOutputFormat(new BMPReaderWriter);
    f->set_filename(GFile((scratch.path() + "/missing/b.bmp").c_str()), false);
    list.insert(f);
    b->set_output_formats(list);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    DialogDriver driver({
        [](GRenderOptionsDlg& d) { ChooseCamera(d, "B"); },
        [](GRenderOptionsDlg& d) { d.PostMessage(WM_COMMAND, IDOK); },
    });
    EXPECT_FALSE(Run(new FinalRenderingFrameCommand));
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    EXPECT_TRUE(a->get_state(kMarked));
    EXPECT_FALSE(b->get_state(kMarked));
    EXPECT_FALSE(boxes.texts().empty()); // the camera said why
}

TEST_F(FinalRendering, LocksPresetsAndAspectsOfTheOutputSize)
{
    Camera* a = AddCamera("A", "a", true);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    GRenderOptionsDlg dialog;
    ASSERT_TRUE(dialog.Create(g_hAppModule, IDD_RENDER_OPTIONS, nullptr));
    dialog.ShowWindow(SW_SHOW);
    auto preset = [&]
    { return int(dialog.SendDlgItemMessage(IDC_RO_PRESETS, CB_GETCURSEL, 0, 0)); };
    EXPECT_EQ(int(dialog.SendDlgItemMessage(IDC_RO_PRESETS, CB_GETCOUNT, 0, 0)), 23);
    EXPECT_EQ(preset(), GRenderOptionsDlg::kCustomPreset);

    // Image aspect locked at 1.333: width 800 gives height 600.
    dialog.CheckDlgButton(IDC_RO_IMAGE_LOCK, 0);
    Type(dialog, IDC_RO_IMAGE_ASPECT, "1.333");
    Click(dialog, IDC_RO_IMAGE_LOCK);
    EXPECT_FALSE(dialog.GetDlgItem(IDC_RO_IMAGE_ASPECT)->IsWindowEnabled());
    Type(dialog, IDC_RO_WIDTH, "800");
    EXPECT_EQ(Text(dialog, IDC_RO_HEIGHT), "600");

    // "HD 1080" locks both; unlocking one selects "Custom".
    Choose(dialog, IDC_RO_PRESETS, 12, CBN_SELENDOK);
    EXPECT_EQ(Text(dialog, IDC_RO_WIDTH), "1920");
    EXPECT_EQ(Text(dialog, IDC_RO_HEIGHT), "1080");
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_RO_IMAGE_LOCK));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_RO_PIXEL_LOCK));
    Click(dialog, IDC_RO_PIXEL_LOCK);
    EXPECT_EQ(preset(), GRenderOptionsDlg::kCustomPreset);
    EXPECT_TRUE(dialog.GetDlgItem(IDC_RO_PIXEL_ASPECT)->IsWindowEnabled());

    // "Delete" with no file chosen says so and removes nothing.
    boxes.clear();
    Click(dialog, IDC_RO_DELETE);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Select files for removing"}));
    EXPECT_EQ(int(dialog.SendDlgItemMessage(IDC_RO_FILES, LB_GETCOUNT, 0, 0)), 1);

    // An aspect of 0 is refused with the range message and reaches nothing.
    Type(dialog, IDC_RO_PIXEL_ASPECT, "0");
    boxes.clear();
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
    unsigned long w = 0, h = 0;
    a->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 96u);
    EXPECT_EQ(h, 64u);
    dialog.DestroyWindow();
}

TEST_F(FinalRendering, ShortMemoryAsksAndTheAutomaticSplitFitsIt)
{
    const struct
    {
        int renderer, width, height;
        uint64_t estimate;
        bool short_of_memory;
        int split_x, split_y;
    } cases[] = {
        {5, 1920, 1080, 500000000, true, 2, 2},
        {5, 1920, 1080, 1036800000, false, 2, 1}, // exactly enough
        {3, 1920, 1080, 8294399, true, 15, 9},    // draft: 4 bytes a pixel
        {2, 32768, 32768, 1, false, 100, 100},    // OpenGL: never short
        // 8 GB and 4096 x 4096: 500 bytes a pixel fit in 64 bits.
        {4, 4096, 4096, uint64_t(8) << 30, false, 1, 1},
        {5, 32768, 32768, uint64_t(8) << 30, true, 8, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(GRenderOptionsDlg::MemoryIsShort(c.renderer, c.width, c.height, c.estimate),
                  c.short_of_memory);
        const GPoint split = GRenderOptionsDlg::AutomaticSplit(c.width, c.height, c.estimate);
        EXPECT_EQ(split.x, c.split_x);
        EXPECT_EQ(split.y, c.split_y);
    }

    // Production at 1920 x 1080 with 500,000,000 bytes: asked, Yes splits.
    Camera* a = AddCamera("A", "a", true);
    a->set_viewport_rendering_type(5);
    auto* estimate = GRenderOptionsDlg::MemoryEstimate;
    GRenderOptionsDlg::MemoryEstimate = [] { return uint64_t(500000000); };
    mrvtest::MessageBoxAnswer boxes(IDYES);
    GRenderOptionsDlg dialog;
    ASSERT_TRUE(dialog.Create(g_hAppModule, IDD_RENDER_OPTIONS, nullptr));
    Choose(dialog, IDC_RO_PRESETS, 12, CBN_SELENDOK);
    dialog.SendMessage(WM_COMMAND, IDOK);
    GRenderOptionsDlg::MemoryEstimate = estimate;
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0].substr(0, 36), "To reach the maximal performance we ");
    EXPECT_EQ(a->get_viewport_parts_by_x(), 2u);
    EXPECT_EQ(a->get_viewport_parts_by_y(), 2u);
    unsigned long w = 0, h = 0;
    a->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 1920u);
    EXPECT_EQ(h, 1080u);
    // Each setting is one undo step.
    EXPECT_GE(undo.getCount(), 4);
    dialog.DestroyWindow();
}
