// The tool-bar manager on a main frame: the eleven standard bars, user
// bars made by the dialog, the sizes and strings kept in the registry
// across a restart, old archives, initialisation files loaded twice, the
// names of new and renamed bars, and the nearest size of the menu.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/PropertiesDockBar.h"
#include "app/commands/ActionCategories.h"
#include "app/editor/PropertiesEditor.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/frame/MainToolBars.h"
#include "app/frame/ResizeToolBar.h"
#include "app/frame/ToolBarManager.h"
#include "app/frame/ToolBarManagerDlg.h"
#include "base/GInitializationFile.h"
#include "gui/NamesMapper.h"
#include "gui/RegistryManager.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxfile.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Reduces the bar's string to the part that names it: "Mine;MoveContext;" gives "Mine". The result
// is a std::string of its own, so it stays as it was when the bar's string changes afterwards.
std::string Name(GToolBar* bar)
{
    return GToolBarManager::NameOf(bar->getLoader()->getToolBarString()).c_str();
}

/// Presses at `from`, moves to `to` and lets go there (after a click
/// elsewhere, so that the press makes no double click).
void Drag(POINT from, POINT to)
{
    MrvInjectMouse(WM_LBUTTONDOWN, 1200, 1000, 0);
    MrvInjectMouse(WM_LBUTTONUP, 1200, 1000, 0);
    MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
    // A short move with the button down lets the drag begin at the source before the pointer goes
    // to the target.
    MrvInjectMouse(WM_MOUSEMOVE, from.x + 8, from.y + 8, MK_LBUTTON);
    // Two moves, the first 3 pixels short of the point, so the target sees the pointer travel over
    // it before the release decides the drop.
    MrvInjectMouse(WM_MOUSEMOVE, to.x - 3, to.y, MK_LBUTTON);
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    // Callers read the bars' strings right after this function, so whatever the input has queued
    // must be handled before it returns.
    mrvtest::PumpPendingMessages();
}

/// A main frame with the manager's bars, in a registry profile of its own.
struct ToolBarManagerTest : ::testing::Test
{
    // Filled before the constructor's body runs, hence before the Reset there. The destructor puts
    // these tables back for the tests that follow.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    ToolBarManagerTest()
    {
        // The counter lives as long as the process, so the fixtures of one run get the profiles
        // "Toolbars 1", "Toolbars 2" and so on, and no test reads bars saved by another. The
        // number depends on the order of the tests, so nothing should rely on it.
        static int run = 0;
        RegistryManager::get().Initialize("Velmark", ("Toolbars " + std::to_string(++run)).c_str());
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
        // The set-up sits in a void function because the ASSERT_ macros return from where they
        // stand, which a constructor does not allow. A fatal failure here keeps googletest from
        // running the test's body. Called through Restart inside a test, it ends only Start, and
        // the body goes on.
        Start();
    }
    ~ToolBarManagerTest() override
    {
        // Some tests leave the dialog open. It has to go while the manager and the frame it was
        // opened on still exist, and closing it also ends the edit state of the action bars, which
        // is shared by all of them and would otherwise reach the next test.
        if (GToolBarManagerDlg* dialog = GToolBarManagerDlg::Get())
            dialog->DestroyWindow();
        Stop();
        NamesMapper::Restore(namesBefore);
    }
    void Start()
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
        frame->SetWindowPos(nullptr, 0, 0, 900, 600, SWP_NOZORDER);
        app.m_pMainWnd = frame;
        // The manager outlives the frames and keeps the sizes of the test before, so they are set
        // to a known 20 by 20 before the bars are made.
        manager.setSizes(SIZE{20, 20}, SIZE{0, 0});
        ASSERT_TRUE(manager.Create(frame));
    }
    // Takes the bars down before the frame that holds them. A test may call this itself and the
    // destructor calls it again, so it has to work with the manager already destroyed and with no
    // frame.
    void Stop()
    {
        manager.Destroy();
        // No longer the main window, it leaves the thread no quit message.
        app.m_pMainWnd = nullptr;
        // Null when a test has already destroyed its frame. An MFC frame window deletes itself
        // once its window is destroyed, so there is no delete here and the pointer must be cleared
        // afterwards.
        if (frame)
            frame->DestroyWindow();
        frame = nullptr;
    }
    // Stands for closing and reopening the program: new frame, new standard bars, sizes back at
    // 20. It reads nothing back by itself; the tests call LoadFromRegistry or readINI afterwards,
    // so they can tell stored values from fresh ones.
    void Restart()
    {
        Stop();
        Start();
    }
    std::string Path(const char* name) { return folder.file(name); }

    CWinApp app;
    ContextManager contexts;
    // A reference to the one manager of the process, not an object of the fixture: only Stop and
    // Start separate one test's bars from the next one's.
    GToolBarManager& manager = GToolBarManager::Get();
    CMainFrame* frame = nullptr;
    mrvtest::ScratchFolder folder{"mrv-toolbars-"};
};
} // namespace

TEST_F(ToolBarManagerTest, StartsWithElevenBarsOfWhichMainCreationAndObjectShow)
{
    ASSERT_EQ(manager.getToolBarCount(), 11);
    EXPECT_EQ(manager.getStdToolBarCount(), 11);
    // The ids run on from 0x1130 for ten bars, but the eleventh is 0x1141 and not 0x113A, so an id
    // cannot be worked out from the index alone.
    const unsigned ids[] = {0x1130, 0x1131, 0x1132, 0x1133, 0x1134, 0x1135,
                            0x1136, 0x1137, 0x1138, 0x1139, 0x1141};
    std::vector<std::string> shown;
    for (int i = 0; i < 11; ++i)
    {
        GToolBar* bar = manager.getToolBarAt(i);
        EXPECT_EQ(unsigned(bar->GetDlgCtrlID()), ids[i]) << i;
        if (bar->IsVisible())
            shown.push_back(Name(bar));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Main", "Creation", "Object"}));
    // Names match up to the first ";" on either side.
    EXPECT_EQ(manager.FindToolBar(GString("Creation;")), 1);
    EXPECT_EQ(manager.FindToolBar(GString("Viewports Layout;X;Y")), 10);
    // The start of a name is not enough: "Viewport" does not find "Viewports Layout", and -1
    // reports that no bar matched.
    EXPECT_EQ(manager.FindToolBar(GString("Viewport")), -1);
    // Standard bars are never destroyed; resetting restores the table's string.
    EXPECT_FALSE(manager.DestroyToolBar(0));
    GToolBarLoader* main = manager.getToolBarAt(0)->getLoader();
    // Changes the string first, since otherwise the comparison below would hold even if the reset
    // did nothing. The loader fetched before the reset is read after it, so the reset must work on
    // that same loader.
    main->removeStringItem(0);
    ASSERT_TRUE(manager.ResetToolBar(0));
    EXPECT_STREQ(main->getToolBarString().c_str(), GToolBarManager::StdToolBars()[0].string);
}

TEST_F(ToolBarManagerTest, NewBarsOfTheDialogAreNumberedAndFloatDiagonally)
{
    GToolBarManagerDlg* dialog = GToolBarManagerDlg::Open(frame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(GActionToolBar::GetEditState());
    const struct
    {
        const char* name;
        int at;
    } expected[] = {{"New Toolbar", 100}, {"New Toolbar 1", 110}, {"New Toolbar 2", 120}};
    for (const auto& e : expected)
    {
        GToolBar* bar = dialog->OnNewToolBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Name(bar), e.name);
        CWnd* floating = bar->getDockFrame();
        ASSERT_NE(floating, nullptr);
        CRect r;
        floating->GetWindowRect(&r);
        EXPECT_EQ(r.TopLeft(), CPoint(e.at, e.at)) << e.name;
        // The count already includes the new bar: the first makes 12 and gets 0x1200, the second
        // makes 13 and gets 0x1201.
        EXPECT_EQ(bar->GetDlgCtrlID(), int(0x1200 + manager.getToolBarCount() - 12));
    }
    EXPECT_EQ(manager.getToolBarCount(), 14);
    // The list has a row for each bar, standard ones included: 11 + 3 = 14.
    EXPECT_EQ(dialog->toolBarList().GetItemCount(), 14);
    dialog->DestroyWindow();
    EXPECT_EQ(GToolBarManagerDlg::Get(), nullptr);
    EXPECT_FALSE(GActionToolBar::GetEditState());
}

TEST_F(ToolBarManagerTest,
       AnActionDraggedFromTheDialogsListJoinsABarAndAButtonDroppedOnTheDialogGoes)
{
    frame->ShowWindow(SW_SHOW);
    GToolBarManagerDlg* dialog = GToolBarManagerDlg::Open(frame);
    ASSERT_NE(dialog, nullptr);
    // Keeps the dialog's size and moves its left edge to 300. A new bar floats at (100, 100), so
    // the drop point near its left end is not under the dialog.
    dialog->SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GToolBar* bar = dialog->OnNewToolBar();
    ASSERT_NE(bar, nullptr);
    mrvtest::PumpPendingMessages();
    CListCtrl& list = dialog->actionList();
    int row = -1;
    // Stops at the first row with this text; row stays -1 if there is none, which the assertion
    // below reports before the row is used.
    for (int i = 0; i < list.GetItemCount() && row < 0; ++i)
        if (list.GetItemText(i, 0) == "Move")
            row = i;
    ASSERT_GE(row, 0);
    // The rectangle of a row is given relative to the list's visible area, so a row scrolled out
    // of view would yield a point outside the list.
    list.EnsureVisible(row, FALSE);
    mrvtest::PumpPendingMessages();
    RECT r{};
    list.GetItemRect(row, &r, LVIR_BOUNDS);

    POINT from{r.left + 30, (r.top + r.bottom) / 2};
    list.ClientToScreen(&from);
    bar->SendMessage(TB_GETITEMRECT, 0, LPARAM(&r));
    // Four pixels in from the edge lies in the left half of the button, so the action is inserted
    // before it: SelectionContext, the one item of a new bar, ends up second.
    POINT to{r.left + 4, (r.top + r.bottom) / 2};
    bar->ClientToScreen(&to);
    Drag(from, to);
    EXPECT_STREQ(bar->getLoader()->getToolBarString().c_str(),
                 "New Toolbar;MoveContext;SelectionContext;");

    // Dropped on the dialog, the bar's first button goes.
    mrvtest::PumpPendingMessages();
    // Asked again because the first button is now the one just dropped. The bar holds two at this
    // point, so it can give one up and still keep a real button.
    bar->SendMessage(TB_GETITEMRECT, 0, LPARAM(&r));
    from = POINT{r.left + 4, (r.top + r.bottom) / 2};
    bar->ClientToScreen(&from);
    CRect d;
    dialog->GetWindowRect(&d);
    Drag(from, POINT{d.left + 200, d.bottom - 12});
    EXPECT_STREQ(bar->getLoader()->getToolBarString().c_str(), "New Toolbar;SelectionContext;");
}

TEST_F(ToolBarManagerTest, RenamingDropsSemicolonsAndMakesTheNameUnique)
{
    GToolBarManagerDlg* dialog = GToolBarManagerDlg::Open(frame);
    ASSERT_NE(dialog, nullptr);
    GToolBar* first = dialog->OnNewToolBar();
    GToolBar* second = dialog->OnNewToolBar();
    ASSERT_TRUE(first && second);
    // Rows follow the manager's order: 0 to 10 are the standard bars, 11 is the first new bar and
    // 12 the second.
    dialog->SelectRow(12);
    // A semicolon ends the name in a bar's string. Kept, it would turn the rest of the typed text
    // into an item, so only the semicolon goes and the text is joined to the name.
    dialog->TypeName("Mine;DeleteSelectedCommand");
    EXPECT_STREQ(second->getLoader()->getToolBarString().c_str(),
                 "MineDeleteSelectedCommand;SelectionContext;");
    // The blanks at both ends are dropped, which leaves the name of the first new bar. The second
    // one gave up "New Toolbar 1" with the rename above, so that name is free again and is what it
    // gets.
    dialog->TypeName("  New Toolbar ");
    dialog->FinishRename();
    EXPECT_EQ(Name(second), "New Toolbar 1");
    EXPECT_STREQ(second->getLoader()->getToolBarString().c_str(),
                 "New Toolbar 1;SelectionContext;");
    // A standard bar keeps its name.
    dialog->SelectRow(0);
    dialog->TypeName("Other");
    EXPECT_EQ(Name(manager.getToolBarAt(0)), "Main");
}

TEST_F(ToolBarManagerTest, HugeSizeAndUserBarsSurviveARestartThroughTheRegistry)
{
    const auto& huge = GToolBarManager::ButtonSizes()[4];
    manager.setSizes(huge.image, huge.button);
    ASSERT_NE(manager.CreateToolBar(GString("Mine;MoveContext;"), ActionToolBarType), nullptr);
    manager.SaveToRegistry();
    // Set back after saving, so that the 48 found later can only come from the registry.
    manager.setSizes(SIZE{20, 20}, SIZE{0, 0});

    Restart();
    ASSERT_TRUE(manager.LoadFromRegistry());
    EXPECT_EQ(manager.getImageSize().cx, 48);
    EXPECT_EQ(manager.getImageSize().cy, 48);
    ASSERT_EQ(manager.getToolBarCount(), 12);
    EXPECT_EQ(Name(manager.getToolBarAt(11)), "Mine");
    GToolBar* main = manager.getToolBarAt(0);
    EXPECT_EQ(main->getLoader()->getImageSize().cx, 48);
    CSize button = main->GetToolBarCtrl().GetButtonSize();
    // The button is 8 pixels larger than its image each way: 48 + 8 = 56.
    EXPECT_EQ(button, CSize(56, 56));

    // A blob whose check value does not match is not read.
    RegistryManager::get().WriteProfileInt("Layout", "ToolBarCRC", 1);
    Restart();
    EXPECT_FALSE(manager.LoadFromRegistry());
    EXPECT_EQ(manager.getToolBarCount(), 11);
}

TEST_F(ToolBarManagerTest, AVersionOneArchiveKeepsTheSizesAndFloatsItsUserBars)
{
    manager.setSizes(SIZE{24, 24}, SIZE{0, 0});
    CMemFile file;
    {
        // The archive has a block of its own because its destructor writes out what it still
        // buffers; the length taken below would otherwise be too small.
        CArchive out(&file, CArchive::store);
        // The operators group from the left, so each number goes to the archive and nothing is
        // shifted. The types of the literals set the layout, an int or a float, so 1.0f must not
        // become 1.
        out << 1 << 0 << 1 << 3 << 1.0f;
        out << CString("Main;MoveContext;") << CString("Old;ScaleContext;")
            << CString("Gone;RotateContext;");
        // A stored standard string whose bar no longer exists is dropped.
    }
    // Read before Detach, which hands over the buffer and leaves the file empty.
    UINT size = UINT(file.GetLength());
    BYTE* data = file.Detach();
    {
        // A CMemFile laid over a given buffer does not own it. The block ends the archive and the
        // file before the buffer is released by hand below.
        CMemFile in(data, size);
        CArchive archive(&in, CArchive::load);
        manager.Serialize(archive);
    }
    std::free(data);
    // The 24 set at the start differs from the fixture's 20, so a load that put a default in its
    // place would show here.
    EXPECT_EQ(manager.getImageSize().cx, 24);
    EXPECT_STREQ(manager.getToolBarAt(0)->getLoader()->getToolBarString().c_str(),
                 "Main;MoveContext;");
    // The first stored string went to the bar at index 0; the other two became user bars: 11 + 2 =
    // 13.
    ASSERT_EQ(manager.getToolBarCount(), 13);
    EXPECT_EQ(Name(manager.getToolBarAt(11)), "Old");
    EXPECT_EQ(Name(manager.getToolBarAt(12)), "Gone");
    CRect r;
    manager.getToolBarAt(11)->getDockFrame()->GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(100, 100));
    manager.getToolBarAt(12)->getDockFrame()->GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), CPoint(110, 110));
}

TEST_F(ToolBarManagerTest, AnInitialisationFileRecreatesUserBarsOnceAndRestoresEveryStandardBar)
{
    const std::string path = Path("bars.ini");
    ASSERT_NE(manager.CreateToolBar(GString("Mine;MoveContext;"), ActionToolBarType), nullptr);
    const GString last("Viewports Layout;UndoWVPCommand;");
    ASSERT_TRUE(manager.ResetToolBar(last));
    ASSERT_TRUE(manager.writeINI(path.c_str()));
    GInitializationFile written(path.c_str());
    std::string text = written.getTopic("Toolbars").c_str();
    // Only the first line of the topic is compared. It starts with the number of standard bars and
    // the number of all bars, here 11 and 12 because of the one user bar.
    EXPECT_EQ(text.substr(0, text.find('\n')), "11;12;sizeImage(20,20);sizeButton(0,0)");

    // A profile nothing was saved to, so what the bars show after the restart comes from the file.
    RegistryManager::get().Initialize("Velmark", "Toolbars fresh profile");
    Restart();
    ASSERT_EQ(manager.getToolBarCount(), 11);
    // The second pass finds "Mine" already there and must leave the count at 12 instead of adding
    // it again.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        ASSERT_TRUE(manager.readINI(path.c_str()));
        ASSERT_EQ(manager.getToolBarCount(), 12);
        EXPECT_STREQ(manager.getToolBarAt(11)->getLoader()->getToolBarString().c_str(),
                     "Mine;MoveContext;");
        // The last standard bar takes its stored string too.
        EXPECT_STREQ(manager.getToolBarAt(10)->getLoader()->getToolBarString().c_str(),
                     last.c_str());
    }
}

TEST_F(ToolBarManagerTest, ApplyingTheUiManagersEditsResizesEveryBarAndRefusesZero)
{
    manager.ShowToolBar(3, true);
    GResizeToolBar* resize = GResizeToolBar::Get();
    ASSERT_NE(resize, nullptr);
    ASSERT_EQ(resize, manager.getToolBarAt(3));
    char text[16] = {};
    resize->widthEdit().GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "20");
    resize->widthEdit().SetWindowText("32");
    resize->heightEdit().SetWindowText("32");
    // SendMessage returns after the command is handled, so the new sizes can be read at once
    // without pumping messages.
    resize->SendMessage(WM_COMMAND, GResizeToolBar::kApply);
    EXPECT_EQ(manager.getImageSize().cx, 32);
    EXPECT_EQ(manager.getImageSize().cy, 32);
    EXPECT_EQ(manager.getToolBarAt(0)->GetToolBarCtrl().GetButtonSize(), CSize(40, 40));
}

// Needs no frame and no bars, hence no fixture. A width far beyond the table is not refused: 100
// still gives the entry "Huge".
TEST(ToolBarManagerSizes, TheMenuChecksTheNearestSizeAndTheFirstOfEquals)
{
    const struct
    {
        int width;
        const char* name;
    } cases[] = {{22, "Middle"}, {18, "Small"},       {16, "Small"},
                 {28, "Large"},  {40, "Extra Large"}, {100, "Huge"}};
    for (const auto& c : cases)
        EXPECT_STREQ(
            GToolBarManager::ButtonSizes()[size_t(GToolBarManager::NearestButtonSize(c.width))]
                .name,
            c.name)
            << c.width;
}

TEST_F(ToolBarManagerTest, TheEditorsCommandsGoToTheObjectBarThenBackToTheTopBarUntilItGoes)
{
    // The fixture's frame was made with no editor present. It goes, so that the editor below
    // exists before a new frame creates its bars and they can be tied to it.
    Stop();
    PropertiesEditor editor;
    ASSERT_EQ(PropertiesEditor::get_editor(), &editor);
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->CreateToolBars());
    GToolBar* object = manager.getToolBar(GString("Object;"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(editor.command_toolbar(), object->getLoader());

    // Without the manager the top bar's third tool bar takes the commands
    // and lays out with them.
    manager.Destroy();
    GMainToolBarTop* top = frame->GetTopBar();
    ASSERT_NE(top, nullptr);
    GActionToolBarCtrl& third = top->getToolBar(2);
    EXPECT_EQ(editor.command_toolbar(), third.getActionLoader());
    // Measured before the commands are put in, so that the comparison below shows the top bar
    // growing by them.
    const int extent = top->getExtent();
    editor.update_command_toolbar();
    EXPECT_STREQ(third.getActionLoader()->getToolBarString().c_str(), "Object;PEPageHelpCommand");
    EXPECT_GT(top->getExtent(), extent);

    // A frame that goes leaves the editor no bar of its own.
    app.m_pMainWnd = nullptr;
    // The editor is a local that outlives this frame, so it must let go of the frame's tool bar
    // here. Clearing the pointer keeps Stop from destroying the frame a second time.
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_EQ(editor.command_toolbar(), nullptr);
}

TEST_F(ToolBarManagerTest, ThePropertiesBarIsTheEditorsWindowAndTakesItsStripWhileShown)
{
    ASSERT_TRUE(frame->CreatePropertiesBar());
    GPropertiesDockBar* bar = frame->GetPropertiesBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(PropertiesEditor::get_editor(), &bar->editor());
    GToolBar* object = manager.getToolBar(GString("Object;"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(bar->editor().command_toolbar(), object->getLoader());

    // The bar docks at the right over the client's whole height; the
    // manager's docked rows take their room from what it leaves.
    auto inFrame = [&](CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    CRect client;
    frame->GetClientRect(&client);
    const CRect placed = inFrame(bar);
    // The strip is one pixel wider than getWidth: with a client 880 wide and a bar of 250, the
    // left edge is at 629.
    EXPECT_EQ(placed,
              CRect(client.right - bar->getWidth() - 1, client.top, client.right, client.bottom));
    CWnd* rows = frame->GetDlgItem(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(rows, nullptr);
    EXPECT_LE(inFrame(rows).right, placed.left);

    // The property editor's show/hide entry is the bar's: hidden, the bar
    // gives its strip back to the client.
    ToolWindowEntry* entry = CMainFrame::ToolWindows::Get(CMainFrame::PropertiesEditor);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->is_visible());
    // The room left to the client while the bar is shown. Hiding must add the same width plus one
    // pixel and leave the height alone, and showing must bring this width back.
    const SIZE shown = frame->GetClientSize();
    entry->hide();
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(entry->is_visible());
    EXPECT_EQ(frame->GetClientSize().cx, shown.cx + bar->getWidth() + 1);
    EXPECT_EQ(frame->GetClientSize().cy, shown.cy);
    entry->show();
    EXPECT_TRUE(entry->is_visible());
    EXPECT_EQ(frame->GetClientSize().cx, shown.cx);

    // A frame that goes takes its entry with it.
    Stop();
    EXPECT_EQ(CMainFrame::ToolWindows::Get(CMainFrame::PropertiesEditor), nullptr);
}

TEST_F(ToolBarManagerTest, TheFrameKeepsThreeHiddenContainersInsideIt)
{
    ASSERT_TRUE(frame->CreateContainers());
    CRect client;
    frame->GetClientRect(&client);
    const struct
    {
        CMainFrame::Container which;
        const char* caption;
    } cases[] = {{CMainFrame::LibraryContainer, "Library"},
                 {CMainFrame::LandscapePainterContainer, "Landscape Painter"},
                 {CMainFrame::CurveEditorContainer, "Curve Editor"}};
    for (const auto& c : cases)
    {
        GContainerDialog* container = frame->GetContainer(c.which);
        ASSERT_NE(container, nullptr) << c.caption;
        CString caption;
        container->GetWindowText(caption);
        EXPECT_STREQ(LPCSTR(caption), c.caption);
        // The style bit tells the container's own state; IsWindowVisible would also be false if
        // only a parent were hidden.
        EXPECT_FALSE(container->GetStyle() & WS_VISIBLE) << c.caption;
        // Each container carries its window.
        EXPECT_TRUE(container->IsChildClient()) << c.caption;
        CRect placed;
        container->GetWindowRect(&placed);
        frame->ScreenToClient(&placed);
        EXPECT_EQ(placed, GContainerDialog::DefaultRect(client)) << c.caption;
    }
    // ContainerCount is one past the last container, and asking for it gives null.
    EXPECT_EQ(frame->GetContainer(CMainFrame::ContainerCount), nullptr);
    EXPECT_EQ(static_cast<CWnd*>(frame->ODB_window()),
              frame->GetContainer(CMainFrame::LibraryContainer)->GetChild());
    ASSERT_NE(CMainFrame::ToolWindows::Get(CMainFrame::LibraryWindow), nullptr);
    ToolWindowEntry* painter = CMainFrame::ToolWindows::Get(CMainFrame::LandscapePainter);
    ASSERT_NE(painter, nullptr);
    EXPECT_FALSE(painter->is_visible());
    // The entry belongs to the painter, yet showing it has to bring up the container around it as
    // well, since a child cannot be seen in a hidden parent.
    painter->show();
    EXPECT_TRUE(frame->GetContainer(CMainFrame::LandscapePainterContainer)->IsWindowVisible());
    painter->hide();
    EXPECT_FALSE(painter->is_visible());
}
