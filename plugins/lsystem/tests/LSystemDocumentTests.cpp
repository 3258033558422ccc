// Source documents driven by the commands of their windows (compile, save),
// with the answers of message and file boxes scripted: saving and storing,
// compiling into the scene, the error display, the close question, and the
// text an L-object dropped as an ancestor adds.
#include "app/commands/tests/CommandTestScene.h"
#include "plugins/lsystem/LObjectEditing.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"
#include "plugins/lsystem/LSystemViewManager.h"

#include "base/GObjectPlace.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "gui/responders/GMover.h"
#include "platform/kernel.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Reads in binary mode so that line ends compare exactly. A missing file gives an empty string, so
// comparing with the expected text fails instead of crashing.
std::string LsysFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives each test a document template of its own and the plug-in with the build target that
// "//TARGET=TEST" names. Sources are made with Open, driven through Command or compile(), and
// closed in TearDown.
class LsysDocuments : public commandtest::SceneFixture
{
protected:
    // Runs once per suite rather than per test. LsysDrops inherits it, so the plug-in is loaded
    // again for that suite after this one has released it.
    static void SetUpTestSuite()
    {
        s_plugin = LoadLibraryA(mrvtest::BesideProgram("lsystem_test_builder.lst").c_str());
    }
    static void TearDownTestSuite()
    {
        if (s_plugin)
            FreeLibrary(s_plugin);
        // Cleared so that the check in SetUp judges the next suite's own load and not a stale
        // handle.
        s_plugin = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_plugin, nullptr);
        sources = new LSystemDocTemplate(g_hLsystemModule);
        app.AddDocTemplate(sources);
    }
    void TearDown() override
    {
        // Closed unasked: the sources' windows go before the scene's.
        for (CDocument* open : std::vector<CDocument*>(sources->Documents()))
        {
            // The loop runs over a copy of the list, because closing a document takes it out of
            // the template's own list.
            open->SetModifiedFlag(FALSE);
            open->OnCloseDocument();
        }
    }

    /// A new source window holding the text, modified, saved to a file of
    /// that name when one is given.
    CLSystemSource* Open(const std::string& text, const std::string& file = "")
    {
        // A null path makes a new untitled document. Failures are recorded with EXPECT because
        // ASSERT cannot be used in a function that returns a value; callers get null.
        auto* source = dynamic_cast<CLSystemSource*>(sources->OpenDocumentFile(nullptr));
        EXPECT_NE(source, nullptr);
        if (!source)
            return nullptr;
        View(source)->SetWindowText(text.c_str());
        // A multi-line edit control sends no change notice when its text is set as a whole, so the
        // document is marked by hand.
        source->SetModifiedFlag(TRUE);
        // Without a file name the document stays untitled, and a save then has to ask for one
        // unless the test gives the source a library place.
        if (!file.empty())
            source->SetPathName(folder.file(file).c_str(), FALSE);
        return source;
    }
    static CLSystemView* View(CLSystemSource* source)
    {
        return dynamic_cast<CLSystemView*>(source->getFirstView());
    }
    /// The command as the source window's menu or keys give it.
    static void Command(CLSystemSource* source, UINT id)
    {
        // SendMessage returns after the command has run, so a test can check the results on its
        // next line.
        View(source)->GetParentFrame()->SendMessage(WM_COMMAND, id, 0);
    }
    // Names an entry in the group "L" of the test's one library file. The entry itself is not
    // created, and entries already stored there survive a further call.
    GObjectPlace LibraryPlace(const char* entry)
    {
        const std::string file = folder.file("sources.odb");
        {
            // Opening the database creates the file. The inner block closes it again before a
            // placement refers to it.
            ObjectDatabase make(file.c_str(), IO_ReadWrite);
        }
        return GObjectPlace(new ODB_ObjectPlacement(file.c_str(), GResourcePath("L"), entry));
    }

    static HMODULE s_plugin;
    LSystemDocTemplate* sources = nullptr;
    mrvtest::ScratchFolder folder{"lsys-docs"};
};
HMODULE LsysDocuments::s_plugin = nullptr;

// A minimal source for the test target; compiling it adds a single Box3D to the scene.
const char kBox[] = "//TARGET=TEST\r\nOBJECT A END";

TEST_F(LsysDocuments, TheModulesToolBarIsTheStandardBarWithAPictureForEachButton)
{
    HINSTANCE before = AfxGetResourceHandle();
    // The bar's resources are in the L-system module, so the resource handle points there while
    // they load.
    AfxSetResourceHandle(g_hLsystemModule);
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(main));
    // The result is kept and asserted only after the handle has been put back, so a failure here
    // cannot leave the module's handle in force for later tests.
    const bool loaded = bar.LoadToolBar(IDR_LSYSTEM_SOURCE) != FALSE;
    AfxSetResourceHandle(before);
    ASSERT_TRUE(loaded);
    std::vector<UINT> ids;
    const int count = int(bar.SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i)
        ids.push_back(bar.GetItemID(i));
    EXPECT_EQ(ids,
              (std::vector<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT,
                                 ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR, ID_APP_ABOUT}));
    auto images = HIMAGELIST(bar.SendMessage(TB_GETIMAGELIST));
    ASSERT_NE(images, nullptr);
    // Nine items less the two separators, which have no picture, leave seven.
    EXPECT_EQ(ImageList_GetImageCount(images), 7);
    bar.DestroyWindow();
}

// The source has neither a file nor a library place, so compiling must first ask where to save it.
TEST_F(LsysDocuments, ANewSourceWhoseFileBoxIsCancelledIsNotCompiled)
{
    mrvtest::MessageBoxAnswer boxes;
    CLSystemSource* source = Open(kBox);
    int result = -1;
    // The cancel is posted, not sent, so the file box handles it in its own message loop once this
    // callback has returned.
    const mrvtest::DialogRun run =
        mrvtest::ActInDialog([](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); },
                             [&]
                             {
                                 result = source->compile();
                                 return true;
                             });
    EXPECT_TRUE(run.opened);
    // A compile that succeeds returns 1 as well, so the value alone does not show the cancel. The
    // message and the empty scene do.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't save document!"});
    EXPECT_EQ(G3D_Object::Scene()->getCount(), 0);
}

TEST_F(LsysDocuments, ACompileInsertsWhatTheTargetBuildsAsOneUndoableStep)
{
    mrvtest::MessageBoxAnswer boxes;
    CLSystemSource* source = Open(kBox, "box.l");
    // Counted first, so that the checks after the compile and after the undo measure the
    // difference it made.
    const long before = G3D_Object::Scene()->getCount();
    Command(source, ID_COMPILE_LSYSTEM);
    EXPECT_TRUE(boxes.texts().empty());
    ASSERT_EQ(G3D_Object::Scene()->getCount(), before + 1);
    EXPECT_NE(g_cast<Box3D>(G3D_Object::Scene()->last()), nullptr);
    // The compile saved the source and made its file its place.
    EXPECT_EQ(LsysFileBytes(folder.file("box.l")), kBox);
    EXPECT_FALSE(source->IsModified());
    EXPECT_EQ(source->place, GObjectPlace(folder.file("box.l").c_str(), 1));
    // A single Undo has to take the whole insertion back.
    undo.Undo();
    EXPECT_EQ(G3D_Object::Scene()->getCount(), before);
}

TEST_F(LsysDocuments, ABuildErrorSelectsTheOffendingTokenAndShowsTheMessage)
{
    mrvtest::MessageBoxAnswer boxes;
    // The same word stands earlier in a comment: the selection keeps to the
    // token the message names.
    const std::string text = "//TARGET=TEST\r\n// DRAW]\r\nOBJECT A\r\nCONSTRUCTOR [DRAW] END END";
    CLSystemSource* source = Open(text, "broken.l");
    Command(source, ID_COMPILE_LSYSTEM);
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{
                                 "There were errors...\n\nLine 4: \nunknown name\nat: \nDRAW]"});
    EXPECT_TRUE(boxes.boxes()[0].type & MB_ICONERROR);
    int start = 0, end = 0;
    View(source)->GetEditCtrl().GetSel(start, end);
    EXPECT_EQ(start, int(text.rfind("DRAW]")));
    EXPECT_EQ(end, start + 5);
    EXPECT_EQ(std::count(text.begin(), text.begin() + start, '\n'), 3);
    EXPECT_EQ(source->error_line, 4);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), 0);
}

// Three modified sources are open and just the last one is compiled. The files of the other two
// must hold their text afterwards, with no question asked.
TEST_F(LsysDocuments, ACompileSavesTheOtherOpenSources)
{
    mrvtest::MessageBoxAnswer boxes;
    CLSystemSource* first = Open("//TARGET=TEST\r\nOBJECT First END", "first.l");
    CLSystemSource* second = Open("OBJECT Second END", "second.l");
    CLSystemSource* compiled = Open(kBox, "box.l");
    // The list keeps the sources in the order they were opened, so the newest is the last.
    ASSERT_EQ(CLSystemSource::at(int(CLSystemSource::all_lsystem_sources.size()) - 1), compiled);
    EXPECT_EQ(compiled->compile(), 1);
    EXPECT_EQ(LsysFileBytes(folder.file("first.l")), "//TARGET=TEST\r\nOBJECT First END");
    EXPECT_EQ(LsysFileBytes(folder.file("second.l")), "OBJECT Second END");
    EXPECT_FALSE(first->IsModified());
    EXPECT_FALSE(second->IsModified());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(LsysDocuments, ALowerCaseLibrarySourceCompilesAndIsStoredAsARawSource)
{
    mrvtest::MessageBoxAnswer boxes;
    const std::string text = "//TARGET=TEST\r\nobject a end";
    CLSystemSource* source = Open(text);
    // With a library place set and no file name, compile stores the source in the library and
    // opens no file box.
    source->place = LibraryPlace("lower");
    EXPECT_EQ(source->compile(), 1);
    EXPECT_TRUE(boxes.texts().empty());
    GObjectPlace stored(source->place);
    GObject* object = stored.get(false);
    auto* raw = g_cast<RawLSource>(object);
    ASSERT_NE(raw, nullptr);
    // Compares the exact class, since the cast above would accept an LObject too. "object a end"
    // in lower case is stored as a raw source, although make_dragged_object would make an LObject
    // of it.
    EXPECT_EQ(raw->getMetaClass(), &RawLSource::gMetaClass_);
    EXPECT_EQ(raw->get_string().str(), text);
    // The object returned by get belongs to the test and is released through GStreamable::destroy.
    GStreamable::destroy(raw);
}

// Goes through three answers in turn: declining to store, storing, and a store that fails.
// SaveModified returning true means that the window may close.
TEST_F(LsysDocuments, ClosingAModifiedLibrarySourceAsksToSaveItToTheLibrary)
{
    const std::string component = "//TARGET=TEST\r\n// a component";
    CLSystemSource* source = Open(component);
    source->place = LibraryPlace("component");
    {
        // No, then No to the framework's own question: closed, not stored.
        mrvtest::MessageBoxAnswer boxes(IDNO);
        EXPECT_TRUE(source->SaveModified());
        const auto texts = boxes.texts();
        ASSERT_EQ(texts.size(), 2u);
        // The question quotes the place in its string form, with library file, group and entry.
        EXPECT_EQ(texts[0], "Save\n" + source->place.get_string().str() + "\nto the Data Base?");
        EXPECT_EQ(texts[1], "Save changes to L-System1?");
        // LibraryPlace made the library but no entry, and declining must leave it that way.
        EXPECT_FALSE(source->place.exists());
    }
    {
        // Yes stores it and lets the window close.
        mrvtest::MessageBoxAnswer boxes(IDYES);
        CFrameWnd* frame = View(source)->GetParentFrame();
        // Closes through the frame as a user would. The document is gone afterwards, so `source`
        // must not be used below this line.
        frame->SendMessage(WM_CLOSE);
        // After a successful store the framework's own question no longer comes up, so there is
        // one box and not two.
        EXPECT_EQ(boxes.count(), 1u);
    }
    {
        // A library that cannot take the source keeps its window open.
        CLSystemSource* orphan = Open(component);
        // The folder "missing" does not exist, so the library file can be neither opened nor
        // created there.
        orphan->place = GObjectPlace(new ODB_ObjectPlacement(
            folder.file("missing/none.odb").c_str(), GResourcePath("L"), "component"));
        mrvtest::MessageBoxAnswer boxes(IDYES);
        EXPECT_FALSE(orphan->SaveModified());
        // The flag has to stay set, or the next attempt to close would drop the text without
        // asking.
        EXPECT_TRUE(orphan->IsModified());
        EXPECT_EQ(boxes.count(), 1u);
    }
    // Names the same file and entry again to read back what the second step stored.
    GObjectPlace stored = LibraryPlace("component");
    GObject* object = stored.get(false);
    auto* raw = g_cast<RawLSource>(object);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->get_string().str(), component);
    GStreamable::destroy(raw);
}

TEST_F(LsysDocuments, ASourceFileRoundTripsByteForByte)
{
    const std::string bytes = "OBJECT A\r\n// tab\there\nEND\r\n\r\n";
    const std::string in = folder.file("in.l"), out = folder.file("out.l");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // document opens it.
    std::ofstream(in, std::ios::binary) << bytes;
    auto* source = dynamic_cast<CLSystemSource*>(sources->OpenDocumentFile(in.c_str()));
    ASSERT_NE(source, nullptr);
    CString text;
    ASSERT_TRUE(source->get_source(text));
    EXPECT_EQ(text.str(), bytes);
    // Four line breaks make five lines, the last two of them empty.
    EXPECT_EQ(View(source)->GetEditCtrl().GetLineCount(), 5);
    ASSERT_TRUE(source->OnSaveDocument(out.c_str()));
    EXPECT_EQ(LsysFileBytes(out), bytes);
}

// Checks the strings, menu and keys the template loads from the module, and that a new window
// makes use of them.
TEST_F(LsysDocuments, TheDocumentStringNamesTheSourceFiles)
{
    CString text;
    ASSERT_TRUE(sources->GetDocString(text, CDocTemplate::filterName));
    EXPECT_EQ(text.str(), "L-System Projects (*.l)");
    ASSERT_TRUE(sources->GetDocString(text, CDocTemplate::filterExt));
    EXPECT_EQ(text.str(), ".L");
    EXPECT_NE(sources->m_hMenuShared, nullptr);
    EXPECT_NE(sources->m_hAccelTable, nullptr);
    CLSystemSource* source = Open("OBJECT A\r\nEND");
    // The number is 1 because SetUp makes a new template for each test and this is its first
    // untitled document.
    EXPECT_EQ(source->GetTitle().str(), "L-System1");
    // A multi-line control in the fixed-pitch font.
    EXPECT_TRUE(View(source)->GetStyle() & ES_MULTILINE);
    // One line break gives two lines; a single-line control would report one.
    EXPECT_EQ(View(source)->GetEditCtrl().GetLineCount(), 2);
    // The window's keys (F7, Ctrl+T, Ctrl+E) are the template's.
    EXPECT_EQ(View(source)->GetParentFrame()->GetDefaultAccelerator(), sources->m_hAccelTable);
}

/// A window that starts the drag of its mover when the button goes down.
class LsysDragSource : public CWnd
{
public:
    GMover* mover = nullptr;
    // A value that no finished drag returns, so a press that never reached the window can be told
    // from a refused drop.
    DROPEFFECT result = DROPEFFECT(-1);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && mover)
        {
            // Runs the whole drag before it returns: the moves and the release that Gesture has
            // already queued are read inside this call, and the effect is known when it ends.
            result = mover->do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Adds a small window to drag from and injected mouse input, so that drops reach the source window
// through the real drag and drop path and not by calling OnDrop directly.
class LsysDrops : public LsysDocuments
{
protected:
    void SetUp() override
    {
        LsysDocuments::SetUp();
        // Spans x 820 to 880 and y 0 to 60 on the screen, which holds both points where DropOn
        // presses.
        drag.CreateEx(0, nullptr, "S", WS_POPUP | WS_VISIBLE, 820, 0, 60, 60, nullptr, nullptr);
    }
    void TearDown() override
    {
        drag.DestroyWindow();
        LsysDocuments::TearDown();
    }
    /// The centre of a source's window on the screen.
    static CPoint Centre(CLSystemSource* source)
    {
        CRect r;
        View(source)->GetWindowRect(&r);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    /// A screen point inside the character at that index of the view.
    static CPoint OnScreen(CLSystemView* view, int index)
    {
        CPoint p = view->GetEditCtrl().PosFromChar(UINT(index));
        // PosFromChar gives the character's upper left corner; the offset moves the point inside
        // it, clear of the boundary with its neighbour.
        p.Offset(2, 4);
        view->ClientToScreen(&p);
        return p;
    }
    /// Presses at `from`, moves past the drag distance to `to` and lets go;
    /// the mover's drag runs from the window under `from`.
    static void Gesture(CPoint from, CPoint to)
    {
        // Everything is queued here and handled when PumpAll runs. The first 20-pixel move turns
        // the press into a drag, and the stop 5 pixels short gives the target a move before the
        // final one.
        MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
        MrvInjectMouse(WM_MOUSEMOVE, from.x + 20, from.y + 20, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x - 5, to.y - 5, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    }
    static void PumpAll()
    {
        MSG m;
        // Runs until the queue is empty, which includes messages posted by the handlers it
        // dispatches.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    /// Drags the mover's objects from the drag window onto the source.
    DROPEFFECT DropOn(CLSystemSource* source, GMover& mover)
    {
        // The mover must live until this function returns, as the press handler uses it through
        // this pointer.
        drag.mover = &mover;
        // Reset so that the effect of an earlier drop cannot pass for this one's.
        drag.result = DROPEFFECT(-1);
        // Presses apart in place, so that no two make a double click.
        Gesture(CPoint(830 + 20 * (drops++ % 2), 20), Centre(source));
        PumpAll();
        return drag.result;
    }
    /// An L-object stored in the library under the entry name.
    GObjectPlace* StoredLObject(const char* entry, const char* text)
    {
        GObjectPlace place = LibraryPlace(entry);
        // The object lives on the stack, since put only has to write it to the library. The place
        // is returned on the heap, ready for set_object_place.
        LObject object{GString(text)};
        EXPECT_TRUE(place.put(&object, false));
        return new GObjectPlace(place);
    }

    LsysDragSource drag;
    // Switches the press between x 830 and x 850 from one drop to the next.
    int drops = 0;
};

TEST_F(LsysDrops, AnLObjectFillsAnEmptyViewAndJoinsTheAncestorsOfAFullOne)
{
    mrvtest::MessageBoxAnswer boxes;
    // The manager comes from the target the text named at its first use.
    CLSystemSource* empty = Open("//TARGET=TEST\r\n");
    ASSERT_NE(View(empty)->get_manager(), nullptr);
    // Emptied only after the manager exists: an empty text names no target, while the view keeps a
    // manager once it has made it.
    View(empty)->SetWindowText("");
    {
        GMover mover(&drag);
        auto* dragged = new DraggedObject;
        dragged->set_object_place(StoredLObject("Bush", "OBJECT Bush END"));
        mover.add_dragged_object(dragged);
        EXPECT_EQ(DropOn(empty, mover), DROPEFFECT_COPY);
    }
    // The dropped text replaces everything, with no INHERITS block around it.
    EXPECT_EQ(View(empty)->get_text().str(), "OBJECT Bush END");

    const std::string text = "//TARGET=TEST\r\nOBJECT A\r\n  INHERITS\r\n    B \"b.l\";\r\nEND";
    CLSystemSource* full = Open(text);
    GObjectPlace* where = StoredLObject("Tree", "OBJECT Tree END");
    // Read before the place is handed to the dragged object, because the expected text is still
    // needed after the mover's block has ended.
    const std::string placeText = where->get_string().str();
    {
        GMover mover(&drag);
        auto* dragged = new DraggedObject;
        dragged->set_object_place(where);
        mover.add_dragged_object(dragged);
        EXPECT_EQ(DropOn(full, mover), DROPEFFECT_COPY);
    }
    // The carriage return behind INHERITS stays and the block brings its own line break, hence the
    // doubled one. B keeps its four blanks of indent, which now follow the comma.
    EXPECT_EQ(View(full)->get_text().str(),
              "//TARGET=TEST\r\nOBJECT A\r\n  INHERITS\r\r\n    Tree \"" + placeText + "\", " +
                  "    B \"b.l\";\r\nEND");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(LsysDrops, ASelectionDraggedWithinItsOwnViewIsRefused)
{
    mrvtest::MessageBoxAnswer boxes;
    const std::string text = "//TARGET=TEST\r\nOBJECT A END";
    CLSystemSource* source = Open(text);
    CLSystemView* view = View(source);
    view->GetEditCtrl().SetSel(0, int(text.size()));
    // Character 3 lies inside the selection, so the press begins a drag of it. The release is over
    // the same view, whose manager refuses drags it sent itself.
    Gesture(OnScreen(view, 3), Centre(source));
    PumpAll();
    EXPECT_EQ(view->get_text().str(), text);
    // The press started a drag: the edit control never tracked it.
    int start = -1, end = -1;
    // Had the edit control handled the press, it would have collapsed the selection to a caret.
    view->GetEditCtrl().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, int(text.size()));
    EXPECT_TRUE(boxes.texts().empty());
}

// A press inside a selection may be the start of a drag, so the view has to wait for the release.
// Without a move in between, the click must still act as an ordinary one.
TEST_F(LsysDrops, AClickInsideASelectionThatIsNoDragPlacesTheCaret)
{
    mrvtest::MessageBoxAnswer boxes;
    CLSystemSource* source = Open("//TARGET=TEST\r\nOBJECT A END");
    CLSystemView* view = View(source);
    view->GetEditCtrl().SetSel(0, 12);
    const CPoint at = OnScreen(view, 5);
    MrvInjectMouse(WM_MOUSEMOVE, at.x, at.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, at.x, at.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, at.x, at.y, 0);
    PumpAll();
    int start = -1, end = -1;
    view->GetEditCtrl().GetSel(start, end);
    EXPECT_EQ(start, end);
    CPoint client = at;
    view->ScreenToClient(&client);
    // Compared with the view's own hit test and not with 5, so the check does not depend on the
    // side of the character on which the caret lands.
    EXPECT_EQ(start, view->get_mouse_on_text_pos(client));
    // Strictly inside the old selection, so a caret merely left at one of its ends would fail.
    EXPECT_GT(start, 0);
    EXPECT_LT(start, 12);
}

TEST_F(LsysDocuments, DroppedTextLandsWhereItWasDroppedAlsoPastTheFirst64K)
{
    // 2,000 lines of 40 characters: line 1,900 starts past index 65,535.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "DRAW; L; DRAW; R; DRAW; L; DRAW; R;  \r\n";
    CLSystemSource* source = Open(text);
    CLSystemView* view = View(source);
    const int line = 1900, at = line * 40 + 6;
    // `at` is 76,006, more than 16 bits can hold; cut to 16 bits it would be 10,470 and the text
    // would land far too early.
    ASSERT_GT(at, 65535);
    // Setting the selection also scrolls the caret into view, which gives the character a point in
    // the client area.
    view->GetEditCtrl().SetSel(at, at);
    const CPoint point = view->GetEditCtrl().PosFromChar(UINT(at));
    // Turning the character into a point and back must give the same index, or the insertion below
    // would test another place.
    ASSERT_EQ(view->get_mouse_on_text_pos(point), at);
    view->insert_at("\"lib<L/N>\"", point);
    // In at the blank after the word under the point, on lines of its own.
    const std::string changed = view->get_text().str();
    const size_t blank = text.find(' ', size_t(at));
    EXPECT_EQ(changed.substr(0, blank), text.substr(0, blank));
    // Two characters of line break, ten of text and two of line break make 14.
    EXPECT_EQ(changed.substr(blank, 14), "\r\n\"lib<L/N>\"\r\n");
    // The original goes on at blank + 1: the blank itself has given way to the inserted lines.
    EXPECT_EQ(changed.substr(blank + 14), text.substr(blank + 1));
    int start = 0, end = 0;
    view->GetEditCtrl().GetSel(start, end);
    EXPECT_EQ(start, int(blank));
    // The text and the line break before it.
    EXPECT_EQ(end, int(blank) + 12);
}

// Follows one library entry through its page: the run button without an open window, opening the
// entry, running it, then saving an edit back to the same entry.
TEST_F(LsysDocuments, TheLibraryPageCompilesTheEntryOnceItsWindowIsOpen)
{
    mrvtest::MessageBoxAnswer boxes;
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&LObject::gMetaClass_),
              &LObjectEditorHandler::gMetaClass_);
    GObjectPlace entry = LibraryPlace("Box");
    // Stored as a raw source, though the editor class above is looked up for LObject; the handler
    // has to open this kind of entry too.
    RawLSource stored{GString(kBox)};
    ASSERT_TRUE(entry.put(&stored, false));

    LObjectEditorHandler handler;
    PEPage* page = handler.get_editor(main);
    ASSERT_NE(page, nullptr);
    CString caption;
    ASSERT_NE(page->GetDlgItem(IDC_RUN_LSYSTEM), nullptr);
    page->GetDlgItem(IDC_RUN_LSYSTEM)->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Run L-System");
    page->GetDlgItem(IDC_EDIT_LSYSTEM)->GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Edit L-System");
    page->ShowWindow(SW_SHOW);
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(page->m_hWnd, "lsystem-library-page.png"));
    // Sends what a click would: the notification in the high word, the button's id in the low word
    // and its window as the sender.
    auto press = [&](UINT id)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          LPARAM(page->GetDlgItem(int(id))->m_hWnd));
    };
    // Not open in a window: nothing is built.
    press(IDC_RUN_LSYSTEM);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), 0);
    // With no open source for the entry there is nothing to save, and the handler reports that.
    EXPECT_FALSE(handler.save_object());

    ASSERT_TRUE(handler.edit_object(entry));
    ASSERT_EQ(CLSystemSource::all_lsystem_sources.size(), 1u);
    CLSystemSource* source = CLSystemSource::at(0);
    EXPECT_EQ(View(source)->get_text().str(), kBox);
    // The document carries the entry's place in its string form as its path name.
    EXPECT_EQ(source->GetPathName().str(), entry.get_string().str());
    press(IDC_RUN_LSYSTEM);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), 1);
    EXPECT_TRUE(boxes.texts().empty());

    // "Save changes" of the library pages reaches the open source through
    // the in-place editor the handler is.
    auto* inPlace = g_cast<ODBObjectInPlaceEditor>(static_cast<GEditorHandler*>(&handler));
    // The cast starts from the GEditorHandler base, so it has to find the other base through the
    // meta-class and adjust the pointer to it.
    ASSERT_EQ(inPlace, static_cast<ODBObjectInPlaceEditor*>(&handler));
    EXPECT_TRUE(inPlace->object_location() == entry);
    const char edited[] = "//TARGET=TEST\r\nobject b end";
    View(source)->GetEditCtrl().SetWindowText(edited);
    // Marked by hand again, as setting the control's text raises no change notice.
    source->SetModifiedFlag(TRUE);
    EXPECT_TRUE(inPlace->save_object());
    // Reads the entry afresh from the library, so the check sees what was stored and not the
    // window's text. GOwned releases the object.
    GOwned<GStreamable> saved(g_cast<GStreamable>(entry.get(false)));
    auto* raw = g_cast<RawLSource>(saved.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->get_string().str(), edited);
    // Destroying the window does not free the page object, so it is deleted separately afterwards.
    page->DestroyWindow();
    delete page;
}

// Calls the static function alone, with no view or drag. The cases cover a list on its own line, a
// list on the keyword's line, a CONSTRUCTOR without a list, a bare END and a text with no place to
// insert.
TEST(LsysAncestorDrop, TheObjectJoinsTheAncestorsWithoutEatingTheText)
{
    const struct
    {
        const char* text;
        const char* result;
        int error;
    } cases[] = {
        {"OBJECT A\r\n  INHERITS\r\n    B \"b.l\";\r\nEND",
         "OBJECT A\r\n  INHERITS\r\r\n    N \"lib<L/N>\",     B \"b.l\";\r\nEND", 0},
        // A one-line list keeps its first name.
        {"OBJECT A INHERITS B \"b.l\"; END",
         "OBJECT A INHERITS \r\n    N \"lib<L/N>\", B \"b.l\"; END", 0},
        {"OBJECT A CONSTRUCTOR DRAW; END END",
         "OBJECT A\r\n  INHERITS\r\n    N \"lib<L/N>\"; CONSTRUCTOR DRAW; END END", 0},
        {"OBJECT A\nEND", "OBJECT A\r\n  INHERITS\r\n    N \"lib<L/N>\"; END", 0},
        {"x", "", IDS_INVALID_SOURCE_SYNTAX},
    };
    for (const auto& c : cases)
    {
        GString out;
        int start = -1, length = -1;
        EXPECT_EQ(CLSystemViewManager::AddAncestor(c.text, "N", "lib<L/N>", out, start, length),
                  c.error)
            << c.text;
        // An error returns before the output arguments are written, so there is nothing more to
        // compare.
        if (c.error)
            continue;
        EXPECT_EQ(out.str(), c.result) << c.text;
        // `length` is one more than the block, so length - 1 cuts out exactly the block. Finding
        // the entry at the same offset there and in the rest of the text shows that start and
        // length enclose it.
        EXPECT_EQ(out.str().substr(size_t(start), size_t(length - 1)).find("N \"lib<L/N>\""),
                  out.str().substr(size_t(start)).find("N \"lib<L/N>\""));
    }
    GString out;
    int start = 0, length = 0;
    // The text itself is acceptable, so the empty name is what fails. The checks run in the order
    // syntax, name, place, and the next call gets past the name to fail on the place.
    EXPECT_EQ(CLSystemViewManager::AddAncestor("OBJECT A END", "", "lib<L/N>", out, start, length),
              IDS_INVALID_LIBRARY_OBJECT);
    EXPECT_EQ(CLSystemViewManager::AddAncestor("OBJECT A END", "N", "", out, start, length),
              IDS_CANT_ACCEPT_OBJECT);
}

TEST(LsysAncestorDrop, ADraggedSelectionBecomesAnLObjectOrARawSource)
{
    // Made without a view, which make_dragged_object does not use.
    CLSystemViewManager manager;
    LSystemComponent* object = manager.make_dragged_object("object a end");
    EXPECT_EQ(object->getMetaClass(), &LObject::gMetaClass_);
    EXPECT_EQ(object->get_string().str(), "object a end");
    GStreamable::destroy(object);
    // Has neither of the two words, so it stays a raw source. The caller owns both results and
    // destroys them.
    LSystemComponent* raw = manager.make_dragged_object("DRAW;");
    EXPECT_EQ(raw->getMetaClass(), &RawLSource::gMetaClass_);
    GStreamable::destroy(raw);
}
} // namespace
