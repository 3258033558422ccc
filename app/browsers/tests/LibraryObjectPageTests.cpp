// The property editor's pages of library entries over real library files:
// a click on an entry as one undoable step with the selection, the shown
// entry renamed and removed, the icon stored at the icon side, the movie
// stored and removed through its page, the stored object's pages written
// back, and read-only libraries.
#include "app/browsers/LibraryObjectPages.h"

#include "app/AppResource.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "base/GFile.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBPlacement.h"
#include "image/PixelMap.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/vfw.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
/// A library of two labelled colour shaders, a property editor over the test
/// scene and the library open as the browser holds it.
struct LibraryPages : commandtest::SceneFixture
{
    // Writes the file in an inner scope, so that writer is gone before the library is opened for
    // the test. Each shader's label equals its entry name, which lets a test tell a changed label
    // from a changed entry. The fixture's editor replaces the registered one, which is kept for
    // the destructor, and starts on the scene, so a later click has a visible change to make.
    LibraryPages()
    {
        {
            ObjectDatabase make(file.c_str(), IO_ReadWrite);
            for (const char* name : {"Stone", "Wood"})
            {
                ConstantColorShader colour(RGB_Color(120, 90, 60), name);
                make.append_object(&colour, GResourcePath(), name, nullptr);
            }
        }
        EXPECT_TRUE(library.open(file.c_str(), IO_ReadWrite));
        before = PropertiesEditor::set_editor(&editor);
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(G3D_Object::Scene(), false, true);
    }
    // The order matters: the editor window goes while its library is still open, then the former
    // editor is registered again. The undo steps hold entries and edited copies, so they are
    // flushed, and the shared editable copy is reset, before the library closes.
    ~LibraryPages() override
    {
        editor.DestroyWindow();
        PropertiesEditor::set_editor(before);
        undo.flush();
        ODBObjectPropertiesHandler::reset_editable_property();
        library.close();
    }
    // Returns the entry as the open library knows it; the tests compare this pointer with the
    // selected object.
    ODB_Mediator* Entry(const char* name) { return library.get_mediator(GResourcePath(), name); }
    /// What the browser's viewer sends on a double-click.
    void Click(ODB_Mediator* mediator)
    {
        LibraryViewerNotice notice{library.get_server(), mediator};
        ResourceFile::EvokeCallback(GObjectLibraryViewer::Reason_ItemClicked, &notice);
        // The editor's update follows through messages, so the tests look at it only after they
        // are pumped.
        mrvtest::PumpPendingMessages();
    }
    std::string Caption() const { return LPCSTR(editor.get_caption_text()); }
    GObject* Selected() { return selector.get_selected_object(false); }
    // Finds the first handler of type H and makes it the current node, which also switches the
    // editor's page. Tests use that side effect to leave a page as well as to reach one. The
    // result is null, and the page stays, when the tree has no such handler.
    template <class H> H* Node()
    {
        // The callback returns false on a match, which stops the walk at that handler.
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !g_cast<H>(&h); }, nullptr);
        if (found)
            editor.make_current(found);
        return static_cast<H*>(found);
    }
    // Reads through a second database opened on the file, so the result is what was stored and not
    // what the editor holds. A missing entry or one that is no shader gives an empty string.
    std::string StoredLabel(const char* name)
    {
        ObjectDatabase reread(file.c_str(), IO_Read);
        GOwned<GStreamable> stored(reread.get_object(GResourcePath(), name));
        auto* shader = g_cast<Shader>(stored.get());
        return shader ? shader->get_label().c_str() : "";
    }

    // Declared before the file name, which is built from it, and destroyed after the library and
    // the editor.
    mrvtest::ScratchFolder scratch{"library-pages"};
    std::string file = scratch.file("lib.odb");
    ObjectDatabase library;
    PropertiesEditor editor;
    PropertiesEditor* before = nullptr;
};
} // namespace

TEST_F(LibraryPages, AClickSelectsTheEntryWithAFreshCopyAndOneUndoTakesBothBack)
{
    ODB_Mediator* stone = Entry("Stone");
    ODB_Mediator* wood = Entry("Wood");
    ASSERT_TRUE(stone && wood);
    Click(stone);
    // The selection holds the library entry itself; the object read from it is held apart, in
    // editable_property.
    EXPECT_EQ(Selected(), stone);
    EXPECT_EQ(Caption(), "Object: Stone");
    // Kept to compare after the undo, which must bring back this very copy and not read a new one.
    GObject* first = ODBObjectPropertiesHandler::editable_property.get();
    auto* copy = g_cast<Shader>(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_label(), "Stone");
    ASSERT_NE(Node<ODBMediatorIconHandler>(), nullptr);
    ASSERT_NE(Node<ODBMediatorMovieHandler>(), nullptr);
    auto* properties = Node<ODBObjectPropertiesHandler>();
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(properties->sub_handler(), nullptr);
    EXPECT_EQ(properties->sub_handler()->get_object(), first)
        << "the stored object's own pages edit the copy";
    EXPECT_EQ(properties->sub_handler()->get_parent(), properties);

    Click(wood);
    EXPECT_EQ(Selected(), wood);
    EXPECT_EQ(Caption(), "Object: Wood");
    // Taken after the clicks on Stone and Wood, to measure what a repeated click adds.
    const int steps = undo.get_current();

    // The entry already selected: a fresh copy, no selection step.
    GObject* second = ODBObjectPropertiesHandler::editable_property.get();
    Click(wood);
    ASSERT_EQ(undo.get_current(), steps + 1);
    AbstractCommand* last = undo.get_command(undo.get_current());
    ASSERT_NE(last, nullptr);
    // One command in the step: the copy is exchanged, while a selection command would make it two.
    EXPECT_EQ(last->getCount(), 1);
    EXPECT_NE(ODBObjectPropertiesHandler::editable_property.get(), second);
    EXPECT_NE(ODBObjectPropertiesHandler::editable_property.get(), nullptr);

    // The first undo takes back the repeated click on Wood, the second the click that moved from
    // Stone to Wood.
    undo.Undo();
    undo.Undo();
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(Selected(), stone);
    EXPECT_EQ(ODBObjectPropertiesHandler::editable_property.get(), first);
    EXPECT_EQ(Caption(), "Object: Stone");
}

TEST_F(LibraryPages, TheShownEntryRenamedChangesTheCaptionAndRemovedResetsTheEditor)
{
    Click(Entry("Stone"));
    ASSERT_EQ(Caption(), "Object: Stone");
    // A rename should change the caption alone, so the count of rebuilds must stay as it is here.
    const long rebuilds = editor.rebuild_count();
    {
        // The rename goes through another database object on the same file, so the editor has to
        // learn of it without its own library making the change.
        ObjectDatabase other(file.c_str(), IO_ReadWrite);
        other.rename_object(GResourcePath(), "Stone", GResourcePath(), "Rock");
    }
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(Caption(), "Object: Rock");
    EXPECT_EQ(editor.rebuild_count(), rebuilds) << "renamed without reselecting";

    // Another entry removed leaves the editor alone.
    library.remove_object(GResourcePath(), "Wood");
    mrvtest::PumpPendingMessages();
    EXPECT_TRUE(g_cast<ODBMediatorMainHandler>(editor.get_root_handler()));

    // The entry is removed under its new name. With its object gone the editor falls back to the
    // scene.
    library.remove_object(GResourcePath(), "Rock");
    mrvtest::PumpPendingMessages();
    EXPECT_FALSE(g_cast<ODBMediatorMainHandler>(editor.get_root_handler()));
    EXPECT_EQ(editor.get_current_object(), G3D_Object::Scene());
}

TEST_F(LibraryPages, ALoadedIconOfAnySizeIsStoredAtTheIconSide)
{
    Click(Entry("Stone"));
    ASSERT_NE(Node<ODBMediatorIconHandler>(), nullptr);
    // Node made the icon handler current, so the current page is the one belonging to it.
    auto* page = dynamic_cast<ODBIconPage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetDlgItem(IDC_LIB_LOAD)->IsWindowEnabled());
    // A single pixel, a wide strip and a square: neither size nor proportion may show in the
    // stored icon.
    for (const SIZE size : {SIZE{1, 1}, SIZE{200, 30}, SIZE{64, 64}})
    {
        // The picture is handed to the page; the test does not delete it.
        auto* picture = new PixelMap(int(size.cx), int(size.cy));
        ASSERT_TRUE(page->set_icon(picture));
        // Opened anew for each size, so the icon is read from the file after that store.
        ObjectDatabase reread(file.c_str(), IO_Read);
        ODB_Mediator* stored = reread.get_mediator(GResourcePath(), "Stone");
        ASSERT_NE(stored, nullptr);
        PixelMap* icon = stored->get_icon();
        ASSERT_NE(icon, nullptr) << size.cx << " x " << size.cy;
        EXPECT_EQ(icon->get_width(), GObjectLibraryViewer::IconSide);
        EXPECT_EQ(icon->get_height(), GObjectLibraryViewer::IconSide);
        // The page must show the scaled picture too, not the one that was passed in.
        ASSERT_NE(page->view().map(), nullptr);
        EXPECT_EQ(page->view().map()->get_width(), GObjectLibraryViewer::IconSide);
    }
}

TEST_F(LibraryPages, TheMovieLoadedOnItsPageIsStoredAndAClearedOneIsRemoved)
{
    if (!mrvtest::HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    const std::string movie = scratch.file("clip.avi");
    // Makes a clip of five frames, the length the movie window must report below.
    ASSERT_TRUE(mrvtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=25 "
                                    "-frames:v 5 -c:v mjpeg -q:v 2 \"" +
                                    movie + "\""));
    Click(Entry("Stone"));
    ASSERT_NE(Node<ODBMediatorMovieHandler>(), nullptr);
    auto* page = dynamic_cast<ODBMoviePage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->movie_window(), nullptr);
    EXPECT_EQ(page->GetDlgItem(IDC_LIB_MOVIE_PLACE), nullptr) << "the window took its place";
    ASSERT_TRUE(page->open_movie(movie.c_str()));
    EXPECT_EQ(MCIWndGetLength(page->movie_window()), 5);

    // Leaving the page stores the movie with the entry.
    ASSERT_NE(Node<ODBMediatorIconHandler>(), nullptr);
    // Extracts the movie kept with Stone in the file and returns its bytes. A missing entry, a
    // missing attribute or a failed extraction all give an empty vector, which is how the removal
    // is recognised later. The attribute is the caller's to delete, hence the unique_ptr.
    auto stored = [&]
    {
        ObjectDatabase reread(file.c_str(), IO_Read);
        ODB_Mediator* entry = reread.get_mediator(GResourcePath(), "Stone");
        std::unique_ptr<ODB_ObjectAttribute> attribute(
            entry ? entry->get_attribute(&ODB_MovieAttribute::gMetaClass_) : nullptr);
        auto* kept = g_cast<ODB_MovieAttribute>(attribute.get());
        const std::string copy = scratch.file("copy.avi");
        return kept && kept->extract_movie(copy.c_str()) ? mrvtest::ReadBytes(copy)
                                                         : std::vector<unsigned char>();
    };
    // Byte for byte the same: the movie is stored as it is, not encoded again.
    EXPECT_EQ(stored(), mrvtest::ReadBytes(movie));

    // Shown again, the stored movie plays in the page's window.
    ASSERT_NE(Node<ODBMediatorMovieHandler>(), nullptr);
    // The page was left and shown again, so it is fetched anew instead of using the earlier
    // pointer.
    page = dynamic_cast<ODBMoviePage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(MCIWndGetLength(page->movie_window()), 5);
    EXPECT_EQ(MCIWndPlay(page->movie_window()), 0);
    EXPECT_EQ(MCIWndGetMode(page->movie_window()), UINT(MCI_MODE_PLAY));
    {
        // Saving a movie that exists must raise no message box, so the count stays 0.
        mrvtest::MessageBoxAnswer boxes(IDOK);
        EXPECT_TRUE(page->save_movie(scratch.file("saved.avi").c_str()));
        EXPECT_EQ(mrvtest::ReadBytes(scratch.file("saved.avi")), mrvtest::ReadBytes(movie));
        EXPECT_EQ(boxes.count(), 0u);
    }

    // Closing empties the window but stores nothing yet; switching to the icon page is what
    // removes the movie from the entry.
    MCIWndClose(page->movie_window());
    ASSERT_NE(Node<ODBMediatorIconHandler>(), nullptr);
    EXPECT_TRUE(stored().empty());
    {
        mrvtest::MessageBoxAnswer boxes(IDOK);
        ASSERT_NE(Node<ODBMediatorMovieHandler>(), nullptr);
        page = dynamic_cast<ODBMoviePage*>(editor.get_current_page());
        ASSERT_NE(page, nullptr);
        // With no movie left, saving fails and tells the user in exactly one box.
        EXPECT_FALSE(page->save_movie(scratch.file("none.avi").c_str()));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't save AVI file"});
    }
}

TEST_F(LibraryPages, SaveChangesWritesTheEditedObjectBackIntoTheLibrary)
{
    Click(Entry("Stone"));
    auto* properties = Node<ODBObjectPropertiesHandler>();
    ASSERT_NE(properties, nullptr);
    auto* edited = g_cast<Shader>(ODBObjectPropertiesHandler::editable_property.get());
    ASSERT_NE(edited, nullptr);
    // Changes the editor's copy; the entry in the file still has its old label until the button is
    // pressed.
    edited->set_label("Granite");
    EXPECT_EQ(StoredLabel("Stone"), "Stone") << "nothing is stored before the button";
    auto* page = editor.get_current_page();
    ASSERT_NE(page, nullptr);
    // Sent, not posted, so the store is finished when the call returns and the file can be read at
    // once.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIB_SAVE_CHANGES, BN_CLICKED),
                      LPARAM(page->GetDlgItem(IDC_LIB_SAVE_CHANGES)->m_hWnd));
    // The entry is still found as Stone: saving changes the object's label, not the name it is
    // stored under.
    EXPECT_EQ(StoredLabel("Stone"), "Granite");
}

TEST_F(LibraryPages, AnEntryOfAReadOnlyLibraryShowsNoObjectPagesAndLoadsNothing)
{
    // Reopened before the click, so the entry comes from the read-only library and not from the
    // closed one.
    library.close();
    ASSERT_TRUE(library.open(file.c_str(), IO_Read));
    Click(Entry("Stone"));
    ASSERT_EQ(Caption(), "Object: Stone");
    // An edited copy could not be written back here, so its pages are left out of the tree.
    EXPECT_EQ(Node<ODBObjectPropertiesHandler>(), nullptr);
    ASSERT_NE(Node<ODBMediatorIconHandler>(), nullptr);
    auto* page = dynamic_cast<ODBIconPage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetDlgItem(IDC_LIB_LOAD)->IsWindowEnabled());
    // The disabled button is not the only guard: a direct call is refused as well.
    EXPECT_FALSE(page->set_icon(new PixelMap(8, 8)));
}

TEST_F(LibraryPages, AnEntrySelectedWithoutALibraryObjectSaysItCannotBeRead)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // Selects the entry by hand instead of through Click, so no copy of the stored object has been
    // made for the editor.
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(Entry("Wood"));
    ASSERT_NE(item, nullptr);
    SelectorItemList list;
    list.insert(item);
    selector.new_selection(list);
    // With a null object the editor takes what is selected, as the caption then shows.
    editor.set_new_object(nullptr, false, true);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't read object from library"});
    EXPECT_EQ(Caption(), "Object: Wood");
    auto* properties = Node<ODBObjectPropertiesHandler>();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->sub_handler(), nullptr);
    // Without an object there is nothing to store, and the call reports that with false.
    EXPECT_FALSE(properties->store_object_to_library());
}

TEST_F(LibraryPages, AReadOnlyEntryPlaysItsStoredMovieButOpensNoOther)
{
    if (!mrvtest::HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    const std::string movie = scratch.file("clip.avi");
    ASSERT_TRUE(mrvtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=25 "
                                    "-frames:v 3 -c:v mjpeg -q:v 2 \"" +
                                    movie + "\""));
    {
        auto* attribute = new ODB_MovieAttribute;
        // The attribute is tied to the entry first, then given the movie. The test still owns it
        // and deletes it afterwards.
        Entry("Stone")->set_attribute(attribute, false);
        attribute->set_movie(movie.c_str());
        delete attribute;
    }
    library.close();
    ASSERT_TRUE(library.open(file.c_str(), IO_Read));
    Click(Entry("Stone"));
    ASSERT_NE(Node<ODBMediatorMovieHandler>(), nullptr);
    auto* page = dynamic_cast<ODBMoviePage*>(editor.get_current_page());
    ASSERT_NE(page, nullptr);
    // Three frames, as made above: a read-only library still lets its stored movie be loaded and
    // shown.
    EXPECT_EQ(MCIWndGetLength(page->movie_window()), 3);
    EXPECT_FALSE(page->GetDlgItem(IDC_LIB_LOAD)->IsWindowEnabled());
    EXPECT_FALSE(page->open_movie(movie.c_str()));
}
