// Drags into and between object libraries: what a drag over a viewer may
// do by its keys and source, copies, moves and references between
// libraries with the replace question, objects from elsewhere made unique,
// and pictures dropped from the desktop, copied or referred to.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/browsers/GReplaceObjectDialog.h"
#include "base/GFile.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/shaders/Shader.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/shellapi.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Sets up two small library files, opens one in each half of a browser, and checks the effect a
// drop reports as well as what the two libraries hold afterwards. The source starts with Moss,
// Stone and rocks/deep/Pebble, the target with Stone and Bark, so Stone is the one name that
// clashes. Some tests inject mouse and key input around a mover, others call the viewer's drop
// methods directly. Dialogs that open on the way are answered by a hook, which also counts the
// replace questions.
void AddMaterials(ObjectDatabase& db, const std::vector<std::string>& names,
                  const GResourcePath& folder = GResourcePath())
{
    for (const std::string& name : names)
    {
        Shader material(Shader::MaterialShader);
        db.append_object(&material, folder, name.c_str(), nullptr);
    }
}

/// While one lives, every dialog of the process is answered: the replace
/// question ("Confirm") with the next answer given (Cancel when none is
/// left), any other dialog with OK.
class DialogAnswers
{
public:
    // A hook procedure gets no context argument, so the answers and the count live in statics that
    // this constructor resets. A second object made while one lives would overwrite both, so keep
    // one at a time.
    explicit DialogAnswers(std::deque<int> replaceAnswers = {})
    {
        Answers() = std::move(replaceAnswers);
        Questions() = 0;
        m_hook = SetWindowsHookEx(WH_CBT, &OnActivated, nullptr, 0);
    }
    ~DialogAnswers() { UnhookWindowsHookEx(m_hook); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
    // Counts the replace questions since the latest DialogAnswers was made; other dialogs are
    // answered but not counted.
    static int& Questions()
    {
        static int asked = 0;
        return asked;
    }

private:
    static std::deque<int>& Answers()
    {
        static std::deque<int> answers;
        return answers;
    }
    static LRESULT CALLBACK OnActivated(int code, WPARAM wp, LPARAM lp)
    {
        if (code == HCBT_ACTIVATE)
        {
            HWND dialog = HWND(wp);
            char caption[64] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            int button = IDOK;
            if (std::string(caption) == "Confirm")
            {
                ++Questions();
                // With {IDNO} the first question gets No and a second one Cancel, so a question
                // too many shows in the count.
                button = IDCANCEL;
                if (!Answers().empty())
                {
                    button = Answers().front();
                    Answers().pop_front();
                }
            }
            // Posted rather than sent: the dialog is still being activated here, and its message
            // loop picks the answer up later as if the button had been clicked.
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    HHOOK m_hook;
};

/// A browser whose two explorers each show one library window: the left
/// one gets the libraries dropped into, the right one the sources.
struct LibraryDrops : ::testing::Test
{
    // A constructor cannot use the fatal ASSERT macros, so failures here are recorded and the body
    // runs on. That is why the tests check source and target for null before using them.
    LibraryDrops()
    {
        EXPECT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600,
                                    nullptr, nullptr));
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LIBRARY, nullptr, &browser, &parent));
        container.Activate(true);
        container.MoveWindow(0, 0, 800, 500);
        // Half of the 800 pixels goes to the left column, so both viewers have an area to drop on;
        // the new width takes effect with RecalcLayout.
        browser.splitter().SetColumnInfo(0, 400, 0);
        browser.splitter().RecalcLayout();
        // The options are shared by all viewers. They are kept for the destructor and cleared, so
        // a test that wants the replace question must switch it on itself.
        options = GObjectLibraryViewer::Options();
        GObjectLibraryViewer::Options(0);
        {
            // The inner scope ends both writers before the viewers open the same files.
            ObjectDatabase a(scratch.file("a.odb").c_str(), IO_ReadWrite);
            AddMaterials(a, {"Moss", "Stone"});
            AddMaterials(a, {"Pebble"}, GResourcePath("rocks/deep"));
            ObjectDatabase b(scratch.file("b.odb").c_str(), IO_ReadWrite);
            AddMaterials(b, {"Stone", "Bark"});
        }
        // The window indices are row and column: (0, 1) is the right explorer, (0, 0) the left
        // one.
        source = browser.getWindow(0, 1)->openODBFile(scratch.file("a.odb").c_str(), IO_ReadWrite,
                                                      false, false);
        target = browser.getWindow(0, 0)->openODBFile(scratch.file("b.odb").c_str(), IO_ReadWrite,
                                                      false, false);
        mrvtest::PumpPendingMessages();
    }
    ~LibraryDrops() override
    {
        GObjectLibraryViewer::Options(options);
        container.DestroyWindow();
        parent.DestroyWindow();
    }
    // Names the entry itself, by the mediator type. What is stored beside an entry under the same
    // name has another type, as the PixelMap.Object checks below show.
    static GResourceFullName Entry(const char* name, const char* folder = "")
    {
        return GResourceFullName(GResourcePath(folder), name,
                                 ObjectDatabase::MediatorResourceType.c_str());
    }
    static TGVector<GResourceFullName> Entries(std::initializer_list<GResourceFullName> list)
    {
        TGVector<GResourceFullName> names;
        for (const GResourceFullName& n : list)
            names.append(n);
        return names;
    }
    /// The screen point in the middle of a window.
    static POINT Middle(CWnd& wnd)
    {
        CRect r;
        wnd.GetWindowRect(&r);
        return POINT{r.CenterPoint().x, r.CenterPoint().y};
    }
    /// Drags the mover from beside the browser onto the window with the
    /// keys held; the effect the drop took.
    static DROPEFFECT DragOnto(GMover& mover, CWnd& onto, std::vector<UINT> keys)
    {
        // The drop point is taken in screen coordinates, as the injected mouse events need it.
        const POINT to = Middle(onto);
        for (UINT key : keys)
            MrvInjectKey(key, TRUE);
        // The press at 850, 550 lies outside the 800 by 500 container but inside the 900 by 600
        // parent. The whole gesture is injected before do_dragdrop, because that call returns only
        // when the drag is over.
        MrvInjectMouse(WM_LBUTTONDOWN, 850, 550, 0);
        MrvInjectMouse(WM_MOUSEMOVE, (850 + to.x) / 2, (550 + to.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        // Offering all three effects leaves the choice to the keys, the dragged object and the
        // viewer under the mouse.
        const DROPEFFECT effect =
            mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        // A key left down would change the next drag of the same process.
        for (UINT key : keys)
            MrvInjectKey(key, FALSE);
        mrvtest::PumpPendingMessages();
        return effect;
    }

    // Declared first and so destroyed last, after the windows that work on its files.
    mrvtest::ScratchFolder scratch;
    CWnd parent;
    GContainerDialog container;
    GLibraryMainWindow browser;
    // Both viewers belong to the browser; the fixture never deletes them.
    GObjectLibraryViewer* source = nullptr;
    GObjectLibraryViewer* target = nullptr;
    unsigned options = 0;
};
} // namespace

TEST_F(LibraryDrops, KeysAndSourcesDecideWhatADragMayDo)
{
    ASSERT_TRUE(source && target);
    // A second, read-only view of the file that source has open for writing; the last case drags
    // from it.
    ObjectDatabase readOnly(scratch.file("a.odb").c_str(), IO_Read);
    const struct
    {
        const char* what;
        std::vector<UINT> keys;
        DROPEFFECT effect;
    } keyed[] = {
        {"plain", {}, DROPEFFECT_COPY},
        {"Ctrl", {VK_CONTROL}, DROPEFFECT_COPY},
        {"Shift", {VK_SHIFT}, DROPEFFECT_MOVE},
        {"Ctrl+Shift", {VK_CONTROL, VK_SHIFT}, DROPEFFECT_LINK},
    };
    // No answers are given, so a replace question would be cancelled.
    DialogAnswers answers;
    for (const auto& k : keyed)
    {
        GMover mover(source);
        mover.add_dragged_object(new ODB_DraggedObject(source->get_mediator(Entry("Moss"))));
        EXPECT_EQ(DragOnto(mover, *target, k.keys), k.effect) << k.what;
        if (k.effect == DROPEFFECT_MOVE)
            ASSERT_TRUE(target->object_exists(Entry("Moss")));
        // The move took Moss out of the source, and the next case looks it up there again. The
        // copy is made through the target, so the source viewer is told to refresh its content.
        if (k.effect == DROPEFFECT_MOVE)
        {
            // Back for the next case.
            target->copy_object_to(Entry("Moss"), *source, Entry("Moss"));
            source->invalidate_content();
        }
    }
    // The reference made with Ctrl+Shift carries the overlay.
    ODB_Mediator* link = target->get_mediator(Entry("Moss"));
    // Ctrl+Shift ran last, so the Moss now in the target is the one that drop left.
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->is_reference());

    // Objects onto the folder they lie in, within their library: refused.
    {
        GMover mover(target);
        mover.add_dragged_object(new ODB_DraggedObject(target->get_mediator(Entry("Bark"))));
        EXPECT_EQ(DragOnto(mover, *target, {}), DROPEFFECT_NONE);
    }
    // A folder onto itself or below itself: refused.
    for (const char* folder : {"rocks", "rocks/deep"})
    {
        // The viewer's current folder is where a drop lands: first rocks would go into itself,
        // then into its own subfolder rocks/deep.
        source->set_current_directory(GResourcePath(folder));
        source->ShowWindow(SW_SHOW);
        GMover mover(source);
        mover.add_dragged_object(new ODB_DraggedTree(*source, GResourcePath("rocks")));
        EXPECT_EQ(DragOnto(mover, *source, {VK_SHIFT}), DROPEFFECT_NONE) << folder;
    }
    // A folder of a read-only library is only copied, even with Shift.
    {
        // The mover starts from the writable viewer, but the tree comes from the read-only
        // library. Shift would mean a move if the viewer decided; the expected copy shows that the
        // library of the dragged tree does.
        GMover mover(source);
        mover.add_dragged_object(new ODB_DraggedTree(readOnly, GResourcePath("rocks")));
        EXPECT_EQ(DragOnto(mover, *target, {VK_SHIFT}), DROPEFFECT_COPY);
        EXPECT_TRUE(target->object_exists(Entry("Pebble", "rocks/deep")));
        EXPECT_TRUE(source->object_exists(Entry("Pebble", "rocks/deep")));
    }
}

TEST_F(LibraryDrops, AMoveLeavesWhatWasNotCopiedAndReplaceAllAsksOnce)
{
    ASSERT_TRUE(source && target);
    GObjectLibraryViewer::Options(GObjectLibraryViewer::ConfirmReplace);
    {
        DialogAnswers answers({IDNO});
        // Moss is new to the target and moves without a question. Stone exists there, gets the No,
        // and must not be removed from the source as if it had been copied.
        target->move_dropped_items_from(GResourcePath(), *source,
                                        Entries({Entry("Moss"), Entry("Stone")}));
        EXPECT_EQ(DialogAnswers::Questions(), 1) << "only Stone exists in the target";
    }
    EXPECT_TRUE(target->object_exists(Entry("Moss")));
    EXPECT_FALSE(source->object_exists(Entry("Moss"))) << "moved";
    EXPECT_TRUE(source->object_exists(Entry("Stone"))) << "answered No: stays in the source";

    // Cancel stops at once and what stayed stays in the source too.
    AddMaterials(*source, {"Bark", "Moss"});
    {
        DialogAnswers answers({IDCANCEL});
        // Both names now exist on both sides. The Cancel for the first ends the operation; going
        // on to the second would raise the count to 2.
        target->move_dropped_items_from(GResourcePath(), *source,
                                        Entries({Entry("Bark"), Entry("Moss")}));
        EXPECT_EQ(DialogAnswers::Questions(), 1);
    }
    EXPECT_TRUE(source->object_exists(Entry("Bark")) && source->object_exists(Entry("Moss")));

    // Replace All in the first question replaces the rest without asking.
    {
        // Three clashes share one answer. Asking again would find the list empty, answer Cancel
        // and count 2.
        DialogAnswers answers({GReplaceObjectDialog::ReplaceAll});
        target->copy_dropped_items_from(GResourcePath(), *source,
                                        Entries({Entry("Bark"), Entry("Moss"), Entry("Stone")}));
        EXPECT_EQ(DialogAnswers::Questions(), 1);
    }
    for (const char* name : {"Bark", "Moss", "Stone"})
        EXPECT_TRUE(target->object_exists(Entry(name))) << name;
}

TEST_F(LibraryDrops, ObjectsFromElsewhereGetDistinctNames)
{
    ASSERT_NE(target, nullptr);
    std::vector<G3D_Object*> objects;
    // This mover has no library viewer behind it, which makes the objects foreign to the target.
    GMover mover;
    for (int i = 0; i < 2; ++i)
    {
        objects.push_back(new G3D_Object);
        objects.back()->set_label("Rock");
        mover.add_dragged_object(new StreamableDraggedObject(objects.back()));
    }
    {
        DialogAnswers answers;
        EXPECT_EQ(DragOnto(mover, *target, {}), DROPEFFECT_COPY);
    }
    EXPECT_TRUE(target->object_exists(Entry("Rock")));
    // Both objects are labelled Rock: the first takes the name as it is, the second gets a 0
    // appended instead of replacing it.
    EXPECT_TRUE(target->object_exists(Entry("Rock0")));
    // The library keeps its own copies, so the originals are still the test's to destroy.
    for (G3D_Object* o : objects)
        GStreamable::destroy(o);
}

TEST_F(LibraryDrops, APictureFromTheDesktopIsStoredOrReferredTo)
{
    ASSERT_NE(target, nullptr);
    const std::string bmp = scratch.file("gradient.bmp");
    const std::string command =
        "convert -size 8x6 gradient:red-blue -type TrueColor BMP3:" + bmp + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        MRV_SKIP_UNLESS_CI("ImageMagick's convert is not installed");
    // Read back as the reference, so the pixel check needs no knowledge of the gradient's colours.
    PixelMap file(bmp.c_str(), PixelMap::RGB);
    ASSERT_EQ(file.get_width(), 8);

    // Dropped by the desktop: a copy of the pixels under the file's name.
    {
        DialogAnswers answers;
        const char* paths[] = {bmp.c_str()};
        const POINT at = Middle(*target);
        // The drop is handled once messages are pumped, so the entry can be looked up only after
        // that.
        ASSERT_TRUE(MrvInjectDropFiles(at.x, at.y, paths, 1));
        mrvtest::PumpPendingMessages();
    }
    // get_object hands over an object the test must destroy. The map obtained from it is borrowed,
    // so the pixels are compared before that.
    auto* copied = g_cast<PixelMapLocation>(target->get_object(Entry("gradient.bmp")));
    ASSERT_NE(copied, nullptr);
    const PixelMap* stored = copied->get_map();
    ASSERT_NE(stored, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(stored->get_pixel(x, y), file.get_pixel(x, y)) << x << ", " << y;
    EXPECT_TRUE(
        target->exist(GResourceFullName(GResourcePath(), "gradient.bmp", "PixelMap.Object")))
        << "the pixels live in the library";
    GStreamable::destroy(copied);

    // Linked: the entry refers to the file.
    {
        DialogAnswers answers;
        // The first drop already took the name gradient.bmp, so this entry becomes gradient.bmp0.
        target->drop_files(GResourcePath(), std::vector<GString>{bmp.c_str()}, DROPEFFECT_LINK);
    }
    auto* linked = g_cast<PixelMapLocation>(target->get_object(Entry("gradient.bmp0")));
    ASSERT_NE(linked, nullptr);
    // A sequence read from disk holds places instead of pixels: one place here, naming the dropped
    // file.
    auto* sequence = dynamic_cast<DiskPMSequence*>(linked->get_sequence());
    ASSERT_NE(sequence, nullptr);
    TGVector<GObjectPlace> places;
    sequence->get_sequence(places);
    ASSERT_EQ(places.getCount(), 1);
    EXPECT_TRUE(places[0].get_filename().equals_to(bmp.c_str()));
    EXPECT_FALSE(
        target->exist(GResourceFullName(GResourcePath(), "gradient.bmp0", "PixelMap.Object")));
    GStreamable::destroy(linked);

    // A link to nowhere is no file: nothing is stored.
    const std::string dangling = scratch.file("gone.bmp");
    // missing.bmp is never created, so the link exists in the folder but leads to nothing that can
    // be opened.
    std::filesystem::create_symlink(scratch.file("missing.bmp"), dangling);
    {
        DialogAnswers answers;
        target->drop_files(GResourcePath(), std::vector<GString>{dangling.c_str()},
                           DROPEFFECT_COPY);
    }
    EXPECT_FALSE(target->object_exists(Entry("gone.bmp")));
}
