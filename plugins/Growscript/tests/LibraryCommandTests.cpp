// Object libraries in scripts, on a fixture library of two folders: LOAD,
// STORE, SET_ODB_ICON and ODB_LIST.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptObjects.h"

#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// Runs Growscript bodies against an object library that the constructor writes to disk before each
// test. The tests then look at what the scripts left behind: handles and names written as text,
// objects in the scene, entries and icons in the library file. Values serves the checks on numbers
// by putting the library's path into the script as `lib`; the others build the script text
// themselves and open the library again from C++.
class ScriptLibraries : public scripttest::ScriptScene
{
protected:
    ScriptLibraries()
    {
        RegistryManager::get().Initialize("Velmark", "ScriptLibraries");
        // The library is a local, so this writer is destroyed when the constructor ends, before a
        // script opens the same file.
        ObjectDatabase library(Library().c_str(), IO_ReadWrite);
        Box3D post(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
                   RGB_Color(1, 0, 0));
        post.set_label("post");
        library.append_object(static_cast<G3D_Object*>(&post), GResourcePath("fences"), "post",
                              nullptr);
        // A text is no scene object, so this entry shows what LOAD does with a resource that can't
        // go into the scene, and what happens when its handle is passed as a parent.
        GText note("a note");
        library.append_object(&note, GResourcePath("fences/notes"), "note", nullptr);
    }
    std::string Library() const { return File("fences.odb"); }
    /// The written line of whole values after `setup`.
    std::string Values(const std::string& setup, const std::string& values)
    {
        // One %d for each value, found by counting commas: "a, b, c" gives "%d %d %d". A call with
        // several arguments would add a format too many, so such a result has to be put into a
        // variable in `setup` first.
        std::string format = "%d";
        for (char c : values)
            if (c == ',')
                format += " %d";
        // `lib` is declared ahead of `setup`, so both arguments may use it. `setup` must end its
        // own last statement, since WRITELN follows it directly.
        const scripttest::ScriptResult run =
            RunWriting("VAR lib = \"" + Library() + "\"; " + setup +
                       " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        // A failed run doesn't stop here, because the function has to return a string; the
        // caller's comparison then fails as well.
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && (written.back() == '\n' || written.back() == ' '))
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptLibraries, LoadPutsSceneObjectsUnderTheirParentAndKeepsOthersForTheRun)
{
    // The label is what HANDLE("yard") finds in the script. The count is taken after the group
    // went in, so the difference checked below comes from the loads alone.
    G3D_Scene* scene = G3D_Object::Scene();
    auto* group = new G3D_Group;
    group->set_label("yard");
    scene->insert(group);
    const long before = scene->getCount();
    // f is 2; the loads are 3 and 4 (the missing entry takes no handle),
    // the note 5, the one under the yard 6 (the yard's handle comes after
    // it), the one under the note 8; a resource of no name gives -1.
    EXPECT_EQ(Values("VAR a = LOAD(lib, \"fences/post\"), m = LOAD(lib, \"fences/none\"), "
                     "b = LOAD(lib, \"fences/post\", -1), n = LOAD(lib, \"fences/notes/note\"), "
                     "y = LOAD(lib, \"fences/post\", HANDLE(\"yard\")), "
                     "z = LOAD(lib, \"fences/post\", n), e = LOAD(lib, \"/\");",
                     "a, m, b, n, y, z, e"),
              "3 -1 4 5 6 8 -1");
    // a, b and z (its parent no scene object) under the scene, y in the yard.
    EXPECT_EQ(scene->getCount(), before + 3);
    EXPECT_EQ(group->getCount(), 1);
}

// Values prints only whole numbers, so the two names are compared by subtraction, and 0 means they
// are the same. The entry stored by the first script is the third one in the later listings, so
// the order of the scripts matters. Listing the same path twice in one run still gives a total of
// 3, but -1 for `first`.
TEST_F(ScriptLibraries, StoredObjectsComeBackAndListsNameEveryEntryOnce)
{
    EXPECT_EQ(Values("VAR s = NEW(\"Skeleton\"); RENAME id = s, string = \"kept\"; "
                     "STORE file = lib, resource = \"fences/kept\", id = s; "
                     "VAR k = LOAD(lib, \"fences/kept\");",
                     "NAME(k) - NAME(s)"),
              "0");
    // Three entries, sub-folders included; the last in name order first.
    EXPECT_EQ(Values("ODB_LIST file = lib, path = \"/\"; VAR all = ODB_LIST.total; "
                     "ODB_LIST file = lib, path = \"/\"; VAR again = ODB_LIST.first, "
                     "same = ODB_LIST.total; ODB_LIST file = lib, path = \"nothing\";",
                     "all, again, same, ODB_LIST.first, ODB_LIST.total"),
              "3 -1 3 -1 0");
    // The listed names follow one another from ODB_LIST.first, so adding 0, 1 and 2 reaches all
    // three.
    const scripttest::ScriptResult names =
        RunWriting("VAR lib = \"" + Library() +
                   "\"; ODB_LIST file = lib, path = \"/\"; FOR i = 0, ODB_LIST.total - 1 DO "
                   "WRITELN id = f, string = ODB_LIST.first + i; END");
    ASSERT_TRUE(names.ran) << names.error_message;
    EXPECT_EQ(Written(), "fences/post\nfences/notes/note\nfences/kept\n");
}

TEST_F(ScriptLibraries, IconsComeFromReadablePicturesOfEntriesTheLibraryHolds)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::string picture = File("icon.bmp");
    // The picture is neither square nor 64 wide, so the size checks below show that the icon was
    // scaled and not stored as it came.
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 100x80 xc:red " + picture));
    // The file starts with the two letters of a bitmap's signature but holds no bitmap after them,
    // so it exists and still can't be read as a picture.
    std::ofstream(File("broken.bmp"), std::ios::binary) << "BM not a picture";
    // For each entry the good picture comes first and the broken one second, so a broken picture
    // that cleared or replaced the icon would show at the end. Each run must succeed, even with an
    // entry the library doesn't hold.
    for (const char* entry : {"fences/none", "fences/post"})
        for (const char* icon : {"icon.bmp", "broken.bmp"})
            ASSERT_TRUE(RunBody(std::string("SET_ODB_ICON file = \"") + Library() +
                                "\", resource = \"" + entry + "\", icon = \"" + File(icon) + "\";")
                            .ran);
    ObjectDatabase library(Library().c_str(), IO_Read);
    // Setting an icon must not create the entry it names.
    EXPECT_EQ(library.get_mediator(GResourcePath("fences"), "none"), nullptr);
    ODB_Mediator* post = library.get_mediator(GResourcePath("fences"), "post");
    ASSERT_NE(post, nullptr);
    PixelMap* icon = post->get_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->get_width(), 64);
    EXPECT_EQ(icon->get_height(), 64);
    // The broken picture after it left the red one.
    EXPECT_EQ(RGB_Color(icon->get_pixel(10, 10)), RGB_Color(255, 0, 0));
}

TEST_F(ScriptLibraries, ALoadedScriptObjectRunsAsAnInsertionWithConsent)
{
    // The same text is stored in the library and later passed to ScriptConsent::Trust, so the
    // trust applies to exactly the script that LOAD meets. Its only effect is to write a file,
    // whose presence tells whether it ran.
    const GString text(scripttest::Source("VAR g = FILE(\"" + File("ran") +
                                          "\", 0, 2); WRITELN id = g, string = \"ran\";"));
    {
        // The block closes the library before the scripts below open it.
        ObjectDatabase library(Library().c_str(), IO_ReadWrite);
        LScriptComponent script(text);
        library.append_object(static_cast<G3D_Object*>(&script), GResourcePath("fences"), "script",
                              nullptr);
    }
    // Unattended and untrusted: refused without a question.
    MrvSetUnattended(TRUE);
    // The outer script must run to its end although the loaded one is refused: a refusal is no
    // error of LOAD.
    ASSERT_TRUE(RunBody("VAR s = LOAD(\"" + Library() + "\", \"fences/script\");").ran);
    MrvSetUnattended(FALSE);
    EXPECT_FALSE(std::filesystem::exists(File("ran")));
    ScriptConsent::Trust(text);
    ASSERT_TRUE(RunBody("VAR s = LOAD(\"" + Library() + "\", \"fences/script\");").ran);
    EXPECT_TRUE(std::filesystem::exists(File("ran")));
}
} // namespace
