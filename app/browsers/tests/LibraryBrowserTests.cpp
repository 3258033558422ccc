// The object library browser over real library files: creating objects
// and folders and their names, renaming, opening, creating and closing
// libraries, the caption, the whole-subtree view, read-only libraries, the
// icons of objects without one and of references, and the browser's
// layout record.
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GMfcHelpers.h"
#include "gui/NamesMapper.h"
#include "gui/objectdb/ODBPlacement.h"
#include "image/PixelMap.h"
#include "scene3d/shaders/Shader.h"

#include "platform/mfc/afxfile.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// A library file holding the named materials in the root folder.
void WriteLibrary(const std::string& file, const std::vector<std::string>& names,
                  const char* folder = nullptr)
{
    // The library is opened for both reading and writing, which makes the file if it is missing
    // and otherwise keeps what it holds, so two calls with one name add up. The assertion ends
    // just this helper when opening fails; the calling test runs on.
    ObjectDatabase db(file.c_str(), IO_ReadWrite);
    ASSERT_TRUE(db.is_open()) << file;
    GResourcePath path;
    // Without a folder the path stays as constructed, which is the root.
    if (folder)
        path.parse_readable_form(folder);
    for (const std::string& name : names)
    {
        // The material lives for one pass of the loop, so the database must have stored its
        // content by the time append_object returns and must not hold on to the pointer.
        Shader material(Shader::MaterialShader);
        db.append_object(&material, path, name.c_str(), nullptr);
    }
    if (folder)
        db.create_subdirectory(path);
}

/// The browser in the library's container over a parent at the screen's
/// origin, as the main frame holds it.
struct Browser : ::testing::Test
{
    // Fatal assertions cannot be used in a constructor, so a failed step here only records a
    // failure and the test body still runs. Tests that use the window or the tree directly
    // therefore first assert that it is not null.
    Browser()
    {
        EXPECT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600,
                                    nullptr, nullptr));
        EXPECT_TRUE(container.Create(IDD_CONTAINER_LIBRARY, nullptr, &browser, &parent));
        container.Activate(true);
        container.MoveWindow(10, 10, 700, 450);
        // The first pane supplies both pointers. If it is not a GLibraryExplorer, the cast gives
        // null and the tree stays null instead of pointing at a wrong type.
        window = browser.getWindow(0, 0);
        auto* explorer = dynamic_cast<GLibraryExplorer*>(browser.splitter().GetPane(0, 0));
        tree = explorer ? explorer->getTreeViewer() : nullptr;
        // The options belong to the viewer class, not to one viewer, so they outlive a test. The
        // old value is kept for the destructor, and each test starts with no option set.
        options = GObjectLibraryViewer::Options();
        GObjectLibraryViewer::Options(0);
    }
    // The windows are destroyed, the container before its parent, while the C++ objects behind
    // them still exist; the members themselves go only after this body.
    ~Browser() override
    {
        GObjectLibraryViewer::Options(options);
        container.DestroyWindow();
        parent.DestroyWindow();
    }
    std::string File(const char* name) const { return scratch.file(name); }
    // The two false arguments mean that a failure shows no message and that an existing file is
    // not emptied. Pending messages are run before returning, so that posted work is done when the
    // caller starts checking.
    GObjectLibraryViewer* Open(const std::string& file, int mode = IO_ReadWrite)
    {
        GObjectLibraryViewer* viewer = window->openODBFile(file.c_str(), mode, false, false);
        mrvtest::PumpPendingMessages();
        return viewer;
    }
    std::vector<std::string> Items(GObjectLibraryViewer* viewer)
    {
        // The list is refilled on demand: after a change it can be out of date until
        // validate_content runs. Without this call the rows read below could be the old ones.
        viewer->validate_content();
        std::vector<std::string> items;
        for (int i = 0; i < viewer->GetItemCount(); ++i)
            items.push_back(LPCSTR(viewer->GetItemText(i, 0)));
        return items;
    }
    std::string Caption()
    {
        CString text;
        container.GetWindowText(text);
        return LPCSTR(text);
    }
    // Gives the position in the window's creators, which tests add to CmdFirstCreator to form the
    // command's id. The class must match exactly; -1 means that no such creator is there.
    int MaterialCreator() const
    {
        for (size_t i = 0; i < window->creators().size(); ++i)
            if (window->creators()[i]->getMetaClass() == &MaterialODBCreator::gMetaClass_)
                return int(i);
        return -1;
    }

    mrvtest::ScratchFolder scratch;
    CWnd parent;
    GContainerDialog container;
    GLibraryMainWindow browser;
    GLibraryWindow* window = nullptr;
    GLibraryTreeViewer* tree = nullptr;
    unsigned options = 0;
};
} // namespace

TEST_F(Browser, CreatedMaterialsAndFoldersTakeTheFirstFreeNames)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(tree, nullptr);
    // The last argument asks for a new library, so the file need not exist beforehand.
    GObjectLibraryViewer* viewer =
        window->openODBFile(File("new.odb").c_str(), IO_ReadWrite, false, true);
    ASSERT_NE(viewer, nullptr);
    const int creator = MaterialCreator();
    ASSERT_GE(creator, 0) << "the material creator is found by derivation";
    GString text;
    EXPECT_TRUE(window->creators()[size_t(creator)]->get_menu_text(text));
    EXPECT_STREQ(text.c_str(), "Material");

    // The expected names are built from the class's user name n: the first object is called n, and
    // the second, finding n taken, "New " + n + "0". The row order checked below holds as long as
    // n sorts after "New ".
    const std::string n = LPCSTR(NamesMapper::user_name_for(&Shader::gMetaClass_));
    viewer->OnCreateObject(GObjectLibraryViewer::CmdFirstCreator + UINT(creator));
    EXPECT_NE(viewer->GetEditControl(), nullptr) << "the new entry's label is edited";
    viewer->OnCreateObject(GObjectLibraryViewer::CmdFirstCreator + UINT(creator));
    // The list is in name order.
    EXPECT_EQ(Items(viewer), (std::vector<std::string>{"New " + n + "0", n}));
    // get_object hands out an object that the test has to release, which is why destroy follows
    // the checks.
    auto* stored = g_cast<Shader>(viewer->get_object(GResourcePath(), n.c_str()));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isMaterial());
    EXPECT_EQ(stored->getCount(), 2) << "photometry and a grey colour";
    GStreamable::destroy(stored);

    // Renaming to nothing says so and keeps the edit open.
    {
        mrvtest::MessageBoxAnswer answer(IDOK);
        // Row 1 is the object with the plain name, because the "New ..." entry sorts before it.
        CEdit* edit = viewer->EditLabel(1);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText("");
        edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(answer.texts(), std::vector<std::string>{"Please type a non-empty name"});
        EXPECT_NE(viewer->GetEditControl(), nullptr);
        // The edit control is asked for again instead of using the earlier pointer, so the test
        // does not depend on the same control surviving the refused name.
        viewer->GetEditControl()->SetWindowText("Rock");
        viewer->GetEditControl()->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        mrvtest::PumpPendingMessages();
    }
    EXPECT_TRUE(viewer->object_exists(GResourcePath(), "Rock"));
    EXPECT_FALSE(viewer->object_exists(GResourcePath(), n.c_str()));

    // Name0 is taken by hand, so the command has to go on to Name1. The root is selected first
    // because the new folder goes under the selected one.
    viewer->create_subdirectory(GResourcePath("Name0"));
    tree->SelectItem(tree->GetRootItem());
    tree->OnODBInsertSubdirectory();
    EXPECT_TRUE(viewer->directory_exists(GResourcePath("Name1")));
    EXPECT_EQ(viewer->get_current_directory(), GResourcePath("Name1"));
    EXPECT_NE(tree->find_item(GResourcePath("Name1")), nullptr);
}

// The right button on the folder tree opens its menu where it is let go:
// "Add folder" there makes a folder.
TEST_F(Browser, TheRightButtonOnTheFolderTreeOpensItsMenu)
{
    ASSERT_NE(tree, nullptr);
    GObjectLibraryViewer* viewer =
        window->openODBFile(File("menu.odb").c_str(), IO_ReadWrite, false, true);
    ASSERT_NE(viewer, nullptr);
    mrvtest::PumpPendingMessages();
    tree->SelectItem(tree->GetRootItem());
    CRect root;
    ASSERT_TRUE(tree->GetItemRect(tree->GetRootItem(), &root, TRUE));
    // The rectangle covers the label's text only and is in the tree's client coordinates, which is
    // also what the mouse messages carry, so the point needs no conversion.
    const CPoint at = root.CenterPoint();
    // The menu takes the keys given before it opens: "&Add folder".
    for (const bool down : {true, false})
        MrvInjectKey('A', down ? TRUE : FALSE);
    tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    // The menu runs inside this call, which returns after the menu has closed. A key sent after it
    // would come too late, hence the injection beforehand.
    tree->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    mrvtest::PumpPendingMessages();
    EXPECT_TRUE(viewer->directory_exists(GResourcePath("Name0"))) << "no menu, or no folder";
}

TEST_F(Browser, OpeningCreatingAndClosingLibrariesKeepOneViewerPerFile)
{
    WriteLibrary(File("a.odb"), {"Stone"});
    WriteLibrary(File("b.odb"), {"Moss", "Bark"});
    GObjectLibraryViewer* a = Open(File("a.odb"));
    GObjectLibraryViewer* b = Open(File("b.odb"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(window->getActiveLib(), b);
    EXPECT_EQ(Caption(), "Library : b.odb");
    // Asking for an open file again activates its viewer and returns it. The mode asked for is
    // ignored: a was opened for writing and stays writable although IO_Read is passed here.
    EXPECT_EQ(Open(File("a.odb"), IO_Read), a) << "no second viewer, whatever the mode";
    EXPECT_EQ(window->getViewerCount(), 2);
    EXPECT_EQ(window->getActiveLib(), a);
    EXPECT_TRUE(a->is_writable());
    EXPECT_EQ(Items(a), std::vector<std::string>{"Stone"});
    EXPECT_EQ(std::string(LPCSTR(tree->GetItemText(tree->GetRootItem()))), "a.odb");

    // "New..." on an existing file empties it.
    {
        mrvtest::MessageBoxAnswer answer(IDYES);
        // The file is already open, so the same viewer comes back, now empty. The prepared Yes
        // keeps a question about the existing file from stopping the test.
        EXPECT_EQ(window->openODBFile(File("b.odb").c_str(), IO_ReadWrite, true, true), b);
    }
    EXPECT_TRUE(Items(b).empty());
    // A separate database reads the file itself, which shows that the object is gone from the disk
    // and not just from the viewer's list.
    EXPECT_FALSE(ObjectDatabase(File("b.odb").c_str(), IO_Read).object_exists("Moss"));

    // A file that cannot be opened says so only when asked.
    {
        mrvtest::MessageBoxAnswer answer(IDOK);
        // The folder "none" does not exist, so opening fails and gives null both times; only the
        // third argument, which asks for the message, differs.
        EXPECT_EQ(window->openODBFile(File("none/x.odb").c_str(), IO_Read, false, false), nullptr);
        EXPECT_EQ(answer.count(), 0u);
        EXPECT_EQ(window->openODBFile(File("none/x.odb").c_str(), IO_Read, true, false), nullptr);
        ASSERT_EQ(answer.count(), 1u);
        // A result of 0 from rfind with start 0 means that the text begins with this phrase. What
        // follows, the file's name included, is left open.
        EXPECT_EQ(answer.texts()[0].rfind("Can't open the library '", 0), 0u);
    }

    // Closing the active viewer makes the remaining one active, so the same call can be repeated
    // until none is left. Then the caption loses its file name and the tree its items.
    window->closeViewer(window->getActiveLib());
    EXPECT_EQ(window->getActiveLib(), a == b ? nullptr : window->getViewer(0));
    window->closeViewer(window->getActiveLib());
    EXPECT_EQ(window->getViewerCount(), 0);
    EXPECT_EQ(Caption(), "Library");
    EXPECT_EQ(tree->GetCount(), 0u);
}

TEST_F(Browser, TheWholeSubtreeShowsWithItsRootMarked)
{
    WriteLibrary(File("deep.odb"), {"Top"});
    // The second call opens the file written by the first and adds to it, giving one object in the
    // root and one in a subfolder.
    WriteLibrary(File("deep.odb"), {"Below"}, "rocks/");
    GObjectLibraryViewer::Options(GObjectLibraryViewer::ShowSubtrees);
    GObjectLibraryViewer* viewer = Open(File("deep.odb"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(std::string(LPCSTR(tree->GetItemText(tree->GetRootItem()))), "deep.odb (All)");
    EXPECT_EQ(Items(viewer), (std::vector<std::string>{"Below", "Top"}));
    // An event in the subfolder invalidates the view.
    Shader material(Shader::MaterialShader);
    viewer->append_object(&material, GResourcePath("rocks"), "Lichen", nullptr);
    // This has to be checked before Items, which validates the content itself and would hide the
    // stale state.
    EXPECT_FALSE(viewer->content_valid());
    EXPECT_EQ(Items(viewer), (std::vector<std::string>{"Below", "Lichen", "Top"}));

    // The library is closed and opened again after the option changes, so that tree and list are
    // built under the new setting.
    GObjectLibraryViewer::Options(0);
    window->closeViewer(viewer);
    viewer = Open(File("deep.odb"));
    EXPECT_EQ(std::string(LPCSTR(tree->GetItemText(tree->GetRootItem()))), "deep.odb");
    EXPECT_EQ(Items(viewer), std::vector<std::string>{"Top"});
}

TEST_F(Browser, ReadOnlyLibrariesRefuseChanges)
{
    WriteLibrary(File("ro.odb"), {"Stone"}, "rocks/");
    GObjectLibraryViewer* viewer = Open(File("ro.odb"), IO_Read);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->is_writable());
    EXPECT_EQ(Caption(), "Library : ro.odb (Read only)");
    // A folder is selected so that the command to remove one has something to act on. The writable
    // pass below makes the same selection, which leaves the mode as the difference between the
    // two.
    tree->SelectItem(tree->find_item(GResourcePath("rocks")));
    const struct
    {
        CCmdTarget* target;
        unsigned id;
    } commands[] = {
        {viewer, GObjectLibraryViewer::CmdDelete},       {viewer, GObjectLibraryViewer::CmdPack},
        {viewer, GObjectLibraryViewer::CmdFirstCreator}, {tree, GLibraryTreeViewer::CmdAddFolder},
        {tree, GLibraryTreeViewer::CmdRemoveFolder},
    };
    for (const auto& c : commands)
        EXPECT_FALSE(GMfcCommandEnabled(*c.target, c.id)) << c.id;
    EXPECT_EQ(viewer->EditLabel(0), nullptr);
    EXPECT_EQ(tree->EditLabel(tree->find_item(GResourcePath("rocks"))), nullptr);
    COleDataObject nothing;
    EXPECT_EQ(viewer->drag_objects_over(GResourcePath(), &nothing, 0), DROPEFFECT_NONE);

    // The same commands with the library writable.
    window->closeViewer(viewer);
    viewer = Open(File("ro.odb"));
    tree->SelectItem(tree->find_item(GResourcePath("rocks")));
    // The table still holds the pointer to the viewer closed above. It is therefore only compared
    // with the tree and must not be dereferenced; whatever is not for the tree goes to the
    // reopened viewer.
    for (const auto& c : commands)
        EXPECT_TRUE(GMfcCommandEnabled(c.target == tree ? static_cast<CCmdTarget&>(*tree)
                                                        : static_cast<CCmdTarget&>(*viewer),
                                       c.id))
            << c.id;
}

TEST_F(Browser, ObjectsWithoutIconsShowTheDefaultAndReferencesTheOverlay)
{
    WriteLibrary(File("icons.odb"), {"Plain"});
    {
        // The inner scope closes this database before the viewer opens the file. "Link" is stored
        // without an object of its own: the null is accompanied by a reference that names "Plain"
        // in the same database.
        ObjectDatabase db(File("icons.odb").c_str(), IO_ReadWrite);
        db.append_object(nullptr,
                         GResourceFullName(GResourcePath(), "Link",
                                           ObjectDatabase::MediatorResourceType.c_str()),
                         new ODB_ReferenceToObject(
                             db, GResourceFullName(GResourcePath(), "Plain",
                                                   ObjectDatabase::MediatorResourceType.c_str())));
    }
    GObjectLibraryViewer* viewer = Open(File("icons.odb"));
    ASSERT_EQ(Items(viewer), (std::vector<std::string>{"Link", "Plain"}));
    const PixelMap* link = viewer->composed_icon(0);
    const PixelMap* plain = viewer->composed_icon(1);
    ASSERT_TRUE(link && plain);
    EXPECT_EQ(plain->get_width(), 64);
    EXPECT_EQ(plain->get_height(), 64);
    // The default picture: a dark frame round a light page with a blue
    // diamond in the middle.
    EXPECT_EQ(plain->get_pixel(0, 0), RGB_Color(0, 0, 0));
    EXPECT_EQ(plain->get_pixel(5, 5), RGB_Color(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(plain->get_pixel(32, 32), RGB_Color(0x30, 0x60, 0xC0));
    // The overlay's 11 x 11 lie at the bottom left of the reference only.
    int differing = 0;
    // Both icons come from the same default picture, so they may differ only under the mark:
    // columns 0 to 10 and rows 53 to 63.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (link->get_pixel(x, y) != plain->get_pixel(x, y))
            {
                ++differing;
                EXPECT_TRUE(x < 11 && y >= 64 - 11) << x << ", " << y;
            }
    // Without this check a mark that is not drawn at all would pass the loop above.
    EXPECT_GT(differing, 0);
    // The mark starts at row 64 - 11 = 53, so this pixel is in its second row and third column.
    EXPECT_EQ(link->get_pixel(2, 54), RGB_Color(255, 255, 255)) << "inside the overlay's frame";
}

TEST(LibraryArrangement, IconsGoInRowsOrOneRowWhenLow)
{
    const CSize cell(75, 100);
    const struct
    {
        int k, n;
        CSize area;
        CPoint at;
    } cases[] = {
        {0, 5, CSize(300, 400), CPoint(5, 2)},          // margin (75 - 64) / 2 - 2 = 3
        {3, 5, CSize(300, 400), CPoint(5 + 3 * 66, 2)}, // (300 - 3) / 66 = 4 columns
        {4, 5, CSize(300, 400), CPoint(5, 2 + 102)},
        {4, 5, CSize(300, 150), CPoint(5 + 4 * 66, 2)}, // lower than two cells: one row
    };
    // Columns are 64 + 2 = 66 apart and rows 100 + 2 = 102. With 4 columns, item 4 goes to row 4 /
    // 4 = 1 and column 4 % 4 = 0, at (5, 104). An area 150 high is less than 2 x 100, so item 4
    // stays in the first row at x = 5 + 264 = 269.
    for (const auto& c : cases)
        EXPECT_EQ(GObjectLibraryViewer::ItemPosition(c.k, c.n, cell, 64, c.area), c.at) << c.k;
}

TEST_F(Browser, TheLayoutReopensAProjectsLibrariesOnlyWithTheOption)
{
    WriteLibrary(File("a.odb"), {"Stone"}, "rocks/");
    WriteLibrary(File("b.odb"), {"Moss"});
    WriteLibrary(File("c.odb"), {"Bark"});
    GObjectLibraryViewer* a = Open(File("a.odb"));
    ASSERT_NE(a, nullptr);
    // The folder and the read-only mode of the next library are set apart from the defaults, so
    // that the reload below can show that both were stored.
    a->set_current_directory(GResourcePath("rocks"));
    ASSERT_NE(Open(File("b.odb"), IO_Read), nullptr);
    ompstream os;
    browser.save(os);
    // The record is binary and may hold zero bytes, so it is copied with its length. The copy
    // feeds three separate streams below.
    const std::string record(os.buffer(), size_t(os.length()));
    while (window->getViewerCount() > 0)
        window->closeViewer(window->getActiveLib());
    // This library is not in the record: it has to survive the first load and be closed by the
    // second.
    ASSERT_NE(Open(File("c.odb")), nullptr);

    // Without the option the record is read and nothing changes.
    {
        impstream is(record.data(), long(record.size()));
        browser.load(is);
        // The record must be read to its end even when it is ignored; otherwise whatever follows
        // it in a stream would be read from the wrong place.
        EXPECT_EQ(is.bytesLeft(), 0);
    }
    ASSERT_EQ(window->getViewerCount(), 1);
    EXPECT_EQ(window->getActiveLib()->get_filename().get_name(), GString("c.odb"));

    GObjectLibraryViewer::Options(GObjectLibraryViewer::OpenWithProject);
    {
        impstream is(record.data(), long(record.size()));
        browser.load(is);
        EXPECT_EQ(is.bytesLeft(), 0);
    }
    ASSERT_EQ(window->getViewerCount(), 2) << "c.odb, not in the project, is closed";
    // The order checked is b before a, although a was opened first.
    EXPECT_EQ(window->getViewer(0)->get_filename().get_name(), GString("b.odb"));
    EXPECT_FALSE(window->getViewer(0)->is_writable()) << "in the mode it was saved in";
    EXPECT_EQ(window->getViewer(1)->get_filename().get_name(), GString("a.odb"));
    EXPECT_EQ(window->getViewer(1)->get_current_directory(), GResourcePath("rocks"));

    // A record cut short is refused by the stream, not read past its end.
    {
        // Three bytes are missing at the end. Skip passes over a record without a browser to fill,
        // and the exception may come from it or from the check after it.
        impstream is(record.data(), long(record.size()) - 3);
        EXPECT_THROW(
            {
                GLibraryMainWindow::Skip(is);
                is.check();
            },
            GException);
    }
}

TEST_F(Browser, RemovingAFolderWithObjectsAsksWhenDeletingIsConfirmed)
{
    WriteLibrary(File("f.odb"), {"Stone"}, "rocks/");
    {
        // The helper always puts its objects into the folder it makes, so the empty folder is
        // added here, and the scope closes the file before the viewer opens it.
        ObjectDatabase db(File("f.odb").c_str(), IO_ReadWrite);
        db.create_subdirectory(GResourcePath("empty"));
    }
    GObjectLibraryViewer* viewer = Open(File("f.odb"));
    ASSERT_NE(viewer, nullptr);
    GObjectLibraryViewer::Options(GObjectLibraryViewer::ConfirmDelete);
    // The order matters: "rocks" has to survive the No in the first case to be there for the Yes
    // in the last.
    const struct
    {
        const char* folder;
        int answer;
        size_t questions;
        bool stays;
    } cases[] = {
        {"rocks", IDNO, 1, true},
        {"empty", IDNO, 0, false}, // nothing in it: no question
        {"rocks", IDYES, 1, false},
    };
    for (const auto& c : cases)
    {
        // A new answer object for each case starts its count of questions at zero.
        mrvtest::MessageBoxAnswer answer(c.answer);
        tree->SelectItem(tree->find_item(GResourcePath(c.folder)));
        tree->OnODBRemoveDirectory();
        EXPECT_EQ(answer.count(), c.questions) << c.folder;
        EXPECT_EQ(viewer->directory_exists(GResourcePath(c.folder)), c.stays) << c.folder;
    }
}

TEST_F(Browser, TheMenuListsTheFirst32LibrariesOnly)
{
    // One library more than the menu has room for, so that exactly one is left out.
    for (int i = 0; i < GObjectLibraryViewer::MenuRange + 1; ++i)
    {
        const std::string file = File(("lib" + std::to_string(i) + ".odb").c_str());
        WriteLibrary(file, {});
        ASSERT_NE(window->openODBFile(file.c_str(), IO_ReadWrite, false, false), nullptr);
    }
    ASSERT_EQ(window->getViewerCount(), GObjectLibraryViewer::MenuRange + 1);
    CMenu menu;
    CMenu* popup = window->BuildContextMenu(menu);
    ASSERT_NE(popup, nullptr);
    CMenu* opened = nullptr;
    // The submenu is searched by its text, not by a fixed position, so entries may be added around
    // it; the loop stops once it is found.
    for (int i = 0; i < int(popup->GetMenuItemCount()) && !opened; ++i)
    {
        CString text;
        popup->GetMenuString(UINT(i), text, MF_BYPOSITION);
        if (text == "Opened libraries")
            opened = popup->GetSubMenu(i);
    }
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(int(opened->GetMenuItemCount()), GObjectLibraryViewer::MenuRange);
    EXPECT_EQ(opened->GetMenuItemID(0), GLibraryWindow::CmdFirstViewer);
    // The last id is given as a plain number, so a shift of the id range shows here even though
    // the line above compares with the constant itself.
    EXPECT_EQ(opened->GetMenuItemID(GObjectLibraryViewer::MenuRange - 1), 38202u);
    // The one left out is still open and reachable in the window.
    EXPECT_NE(window->getViewer(GObjectLibraryViewer::MenuRange), nullptr);
}

TEST_F(Browser, TheWindowLayoutKeepsTheSplittersAndReadsNegativeSizesAsNothing)
{
    auto* explorer = dynamic_cast<GLibraryExplorer*>(browser.splitter().GetPane(0, 0));
    ASSERT_NE(explorer, nullptr);
    // Lets the given function write an archive in memory and then loads the browser from it, so a
    // test can feed in either a saved layout or one made by hand.
    auto archived = [&](const std::function<void(CArchive&)>& write)
    {
        CMemFile file;
        {
            // The archive buffers its output and writes it to the file when it is destroyed, so
            // this scope must end before the length is taken.
            CArchive out(&file, CArchive::store);
            write(out);
        }
        const UINT size = UINT(file.GetLength());
        // Detach passes the buffer to the caller. The second file only borrows it, so it is freed
        // by hand, and only after the reading archive and file are gone.
        BYTE* data = file.Detach();
        {
            CMemFile in(data, size);
            CArchive archive(&in, CArchive::load);
            browser.Serialize(archive);
        }
        std::free(data);
    };
    explorer->splitter().SetColumnInfo(0, 120, 10);
    explorer->splitter().RecalcLayout();
    // Serialize runs in both directions here: it stores the layout and then reads the same bytes
    // back.
    archived([&](CArchive& out) { browser.Serialize(out); });
    int width = 0, minimum = 0;
    explorer->splitter().GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(minimum, 10);

    // One row, two columns of the main splitter; then the first explorer's
    // tree column at -40 with minimum -1.
    archived(
        [](CArchive& out)
        {
            // After the counts of rows and columns come pairs of size and minimum: 400 and 0 for
            // the row, then 600 and 0, and 0 and 0, for the columns. The first value must be
            // written as a BYTE; a plain 1 would take four bytes and shift everything after it.
            out << BYTE(1) << 1 << 2 << 400 << 0 << 600 << 0 << 0 << 0;
            out << 1 << 2 << 400 << 0 << -40 << -1 << 500 << 0;
            out << 1 << 2 << 400 << 0 << 0 << 0 << 0 << 0;
        });
    // The column stood at 120 with minimum 10 before, so the two zeros can only come from the
    // loaded -40 and -1.
    explorer->splitter().GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(minimum, 0);
}

TEST_F(Browser, RenamingOntoAnExistingObjectAsksAndDeletingAsksWhenConfirmed)
{
    WriteLibrary(File("r.odb"), {"Bark", "Moss"});
    GObjectLibraryViewer* viewer = Open(File("r.odb"));
    ASSERT_EQ(Items(viewer), (std::vector<std::string>{"Bark", "Moss"}));
    // No comes first because it leaves both objects in place, so row 0 is still "Bark" when the
    // second pass renames it with Yes.
    for (int answer : {IDNO, IDYES})
    {
        mrvtest::MessageBoxAnswer boxes(answer);
        CEdit* edit = viewer->EditLabel(0);
        ASSERT_NE(edit, nullptr);
        edit->SetWindowText("Moss");
        edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        mrvtest::PumpPendingMessages();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Object Moss already exists!\nReplace it?");
        // After No the old name is still there; after Yes it is gone, and the one entry left is
        // called "Moss".
        EXPECT_EQ(viewer->object_exists(GResourcePath(), "Bark"), answer == IDNO);
    }
    EXPECT_EQ(Items(viewer), std::vector<std::string>{"Moss"});

    GObjectLibraryViewer::Options(GObjectLibraryViewer::ConfirmDelete);
    for (int answer : {IDNO, IDYES})
    {
        mrvtest::MessageBoxAnswer boxes(answer);
        // The item is selected again in each pass, so the second deletion does not rely on the
        // selection outlasting the refused one. Row 0 is "Moss", the only object left.
        viewer->select_item(0, true);
        viewer->delete_selected_items();
        EXPECT_EQ(boxes.count(), 1u);
        EXPECT_EQ(viewer->object_exists(GResourcePath(), "Moss"), answer == IDNO);
    }
}
