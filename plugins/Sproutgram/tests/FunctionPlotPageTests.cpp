// The "Function Plot" page over a real library file: the page edits a
// copy, and the entry changes only when the page's data is taken.
#include "plugins/Sproutgram/FunctionPlotPage.h"

#include "app/browsers/GObjectLibraryViewer.h"
#include "app/browsers/LibraryObjectPages.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/pickers/GStandardDialog.h"

#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Drives the plot page through a real property editor and a library file on disk, with the scene
// and windows that the base fixture provides. The constructor writes a library with one entry,
// "Rising", and shows an editor; a test then sends the notice of a clicked entry, finds the
// handler in the editor's tree and works on the page's own copy of the function. Taking the page's
// data carries that copy into the library, and a fresh read of the file shows what was stored. The
// chooser for files is a global that a test replaces and has to put back.
struct FunctionPlotLibrary : commandtest::SceneFixture
{
    FunctionPlotLibrary()
    {
        {
            // The inner scope ends this database's life before the library opens the same file
            // below.
            ObjectDatabase make(file.c_str(), IO_ReadWrite);
            // Two values of 0, the second then raised to 1, so the entry starts as {0, 1}.
            FunctionOnGrid rising(2, 0.0f);
            rising.values[1] = 1.0f;
            make.append_object(&rising, GResourcePath(), "Rising", nullptr);
        }
        EXPECT_TRUE(library.open(file.c_str(), IO_ReadWrite));
        before = PropertiesEditor::set_editor(&editor);
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(G3D_Object::Scene(), false, true);
    }
    ~FunctionPlotLibrary() override
    {
        editor.DestroyWindow();
        PropertiesEditor::set_editor(before);
        // The undo steps are dropped while the library is still open, ahead of its close.
        undo.flush();
        ODBObjectPropertiesHandler::reset_editable_property();
        library.close();
    }
    void Open(const char* name)
    {
        LibraryViewerNotice notice{library.get_server(),
                                   library.get_mediator(GResourcePath(), name)};
        ResourceFile::EvokeCallback(GObjectLibraryViewer::Reason_ItemClicked, &notice);
        mrvtest::PumpPendingMessages();
    }
    // The callback returns false to stop at the first handler that casts to the wanted type, so
    // the traversal gives back that one, or null. The match is made current before it is returned,
    // which lets a test ask the editor for its current page.
    FunctionOnGridHandler* Handler()
    {
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !g_cast<FunctionOnGridHandler>(&h); }, nullptr);
        if (found)
            editor.make_current(found);
        return static_cast<FunctionOnGridHandler*>(found);
    }
    // Opens the file a second time instead of asking the open library, so the result is what has
    // reached the disk. An entry of another type gives an empty vector.
    std::vector<float> Stored(const char* name)
    {
        ObjectDatabase reread(file.c_str(), IO_Read);
        GOwned<GStreamable> stored(reread.get_object(GResourcePath(), name));
        auto* plot = g_cast<FunctionOnGrid>(stored.get());
        return plot ? plot->values : std::vector<float>{};
    }

    // Must stand before the file name, whose initialiser calls it: members are initialised in the
    // order of their declaration.
    mrvtest::ScratchFolder scratch{"function-plots"};
    std::string file = scratch.file("plots.odb");
    ObjectDatabase library;
    PropertiesEditor editor;
    // The editor that was installed before this one, put back by the destructor.
    PropertiesEditor* before = nullptr;
};

TEST_F(FunctionPlotLibrary, ThePageEditsACopyThatReachesTheLibraryWhenItsDataIsTaken)
{
    Open("Rising");
    FunctionOnGridHandler* handler = Handler();
    ASSERT_NE(handler, nullptr);
    auto* page = dynamic_cast<FunctionPlotPage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->function, nullptr);
    EXPECT_EQ(page->function->values, (std::vector<float>{0, 1}));
    EXPECT_NE(page->function.get(), handler->get_object());
    EXPECT_NE(page->GetDlgItem(1484), nullptr);

    page->function->values = {0.5f, 0.25f, 1.0f};
    EXPECT_EQ(Stored("Rising"), (std::vector<float>{0, 1})) << "nothing before the data is taken";
    EXPECT_EQ(g_cast<FunctionOnGrid>(handler->get_object())->values, (std::vector<float>{0, 1}));
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Stored("Rising"), (std::vector<float>{0.5f, 0.25f, 1.0f}));
}

TEST_F(FunctionPlotLibrary, ACurveDrawnWithTheMouseReachesTheLibraryAndAClickBesideThePlotEndsIt)
{
    Open("Rising");
    FunctionOnGridHandler* handler = Handler();
    ASSERT_NE(handler, nullptr);
    auto* page = dynamic_cast<FunctionPlotPage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    FunctionPlotEditor& plot = page->editor;
    ASSERT_EQ(plot.GetDlgCtrlID(), int(FunctionPlotPage::IDC_PLOT_AREA));
    ASSERT_EQ(plot.function, page->function.get());
    // Sixty-four values in the same object, so the pointer that the plot holds stays good.
    page->function->values.assign(64, 0.0f);
    // The program idles between showing the page and the first stroke.
    app.OnIdle(0);
    CRect area;
    plot.GetClientRect(&area);
    auto send = [](CWnd& to, UINT message, int x, int y)
    { to.SendMessage(message, 0, MAKELPARAM(x, y)); };
    // One stroke: a hump over the plot, drawn in wide steps.
    send(plot, WM_LBUTTONDOWN, 0, area.Height() - 1);
    // The rows run 3/4, 1/2, 1/4, 0 and back down to the bottom, so the peak is at step 4, halfway
    // across, near index 31 of 64. Each move skips about eight grid points, which the plot has to
    // fill.
    for (int step = 1; step <= 8; ++step)
    {
        const int x = step * (area.Width() - 1) / 8;
        const int y = (step <= 4 ? 4 - step : step - 4) * (area.Height() - 1) / 4;
        send(plot, WM_MOUSEMOVE, x, y);
    }
    EXPECT_EQ(plot.drawing, 1);
    // A click on the page beside the plot ends the stroke.
    CRect onPage;
    plot.GetWindowRect(&onPage);
    page->ScreenToClient(&onPage);
    // Two pixels past the right edge of the plot, in the page's own coordinates, so the page gets
    // the click and not the plot.
    send(*page, WM_LBUTTONDOWN, onPage.right + 2, onPage.top + 2);
    EXPECT_EQ(plot.drawing, 0);
    // A stroke still alive would pull the middle down to the bottom row here, and the peak check
    // below would fail. The move still updates the coordinates.
    send(plot, WM_MOUSEMOVE, area.Width() / 2, area.Height() - 1);
    const std::vector<float> drawn = page->function->values;
    EXPECT_GT(*std::max_element(drawn.begin() + 28, drawn.begin() + 36), 0.95f);
    // The hump climbs from about 0 to 1 over some 32 grid points, roughly 0.03 a point, so the
    // second value from either end stays well under 0.1.
    EXPECT_LT(drawn[1], 0.1f);
    EXPECT_LT(drawn[62], 0.1f);
    for (float v : drawn)
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    CString coordinates;
    page->GetDlgItem(FunctionPlotPage::IDC_PLOT_COORDINATES)->GetWindowText(coordinates);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // Index 32 of 64 would read 32/63, shown as 0.51.
    EXPECT_EQ(std::string(LPCSTR(coordinates)).rfind("X: 0.5", 0), 0u) << LPCSTR(coordinates);

    // "Save Picture" asks for a file; cancelled, nothing more happens.
    static int asked = 0;
    // Static because a lambda passed as a plain function pointer can't capture a local; the reset
    // keeps a repeated run from adding to the old count.
    asked = 0;
    auto chooser = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = [](const char* title, const char*, bool, GFile&)
    {
        asked += std::string(title) == "Save picture as";
        return false;
    };
    page->SendMessage(WM_COMMAND, MAKEWPARAM(FunctionPlotPage::IDC_SAVE_PICTURE, BN_CLICKED),
                      LPARAM(page->GetDlgItem(FunctionPlotPage::IDC_SAVE_PICTURE)->m_hWnd));
    // Put back before the next assertions, since a failing ASSERT leaves the test at once.
    GStandardDialog::ChooseFile = chooser;
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Stored("Rising"), drawn);
}
} // namespace
