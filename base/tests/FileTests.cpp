// Paths, folders, file search, redirection and the initialisation file,
// on real folders under the temporary directory.
#include "base/FileFind.h"
#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fileapi.h"
#include "platform/program/TestSupport.h"

namespace fs = std::filesystem;

namespace
{
// A fresh folder for one test, removed afterwards.
class TempFolder : public ::testing::Test
{
protected:
    // An empty root would turn path("x") into "/x", at the top of the file system. A failed
    // assertion in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(root.empty()); }
    std::string path(const std::string& relative) const { return root + "/" + relative; }
    // Makes the missing parent folders first, since opening an output file does not create them.
    // An existing file is overwritten.
    void touch(const std::string& relative, const std::string& content = "x") const
    {
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative)) << content;
    }
    static std::string readAll(const std::string& file) { return mrvtest::ReadText(file); }
    // Must stay ahead of root: members are initialised in order of declaration, and root is filled
    // from this one.
    mrvtest::ScratchFolder scratch{"mrv-files-"};
    const std::string root = scratch.path();
};

// Restores the current folder at the end of a scope.
struct CurrentFolder
{
    // The old folder is stored in the initialiser, before the body changes it.
    explicit CurrentFolder(const std::string& folder) : saved(fs::current_path())
    {
        fs::current_path(folder);
    }
    // Runs before the fixture removes its folder, so the process is not left standing in a deleted
    // one.
    ~CurrentFolder() { fs::current_path(saved); }
    fs::path saved;
};

// Returns the names in the order in which the search delivers them, so comparing the result with a
// list checks the sorting too.
std::vector<std::string> FindAll(const std::string& mask, int attributes, bool full)
{
    std::vector<std::string> names;
    FileFind find(mask.c_str(), attributes, full);
    for (GString name; find.next(name);)
        names.push_back(name.str());
    return names;
}
} // namespace

// --- GFile -----------------------------------------------------------------

TEST(GFile, SplitsPathsIntoParts)
{
    // The extension starts at the last dot of the name and includes it, so "archive.tar.gz" gives
    // ".gz". A dot in a folder name or at the start of the name begins no extension. Backslashes
    // become slashes, and a bare "C:" counts as a directory.
    struct Case
    {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"dir/sub/name.ext", "dir/sub/", "name.ext", ".ext"},
        {"C:\\Data\\IMG0001.TIF", "C:/Data/", "IMG0001.TIF", ".TIF"},
        {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
        {"/home/u/.profile", "/home/u/", ".profile", ""},
        {"dir.d/file", "dir.d/", "file", ""},
        {"folder/", "folder/", "", ""},
        {"/", "/", "", ""},
        {"C:name.txt", "C:", "name.txt", ".txt"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        GFile f(c.path);
        EXPECT_STREQ(f.get_directory(), c.directory) << c.path;
        EXPECT_STREQ(f.get_name(), c.name) << c.path;
        EXPECT_STREQ(f.just_name(), c.name) << c.path;
        EXPECT_STREQ(f.get_extension(), c.extension) << c.path;
        // The directory keeps its closing separator, so the two parts joined give the whole path
        // again.
        EXPECT_EQ(std::string(f.get_directory()) + f.get_name().c_str(), std::string(f)) << c.path;
    }
}

TEST(GFile, EditsNamesAndExtensions)
{
    GFile f("scenes/forest.old.mrv");
    // Takes off one extension only, so ".old" remains and is what the next call replaces.
    EXPECT_STREQ(f.remove_extension(), "scenes/forest.old");
    // The extension may be given with or without its dot; exactly one ends up in the name.
    EXPECT_STREQ(f.replace_extension("tif"), "scenes/forest.tif");
    EXPECT_STREQ(f.replace_extension(".jpg"), "scenes/forest.jpg");
    EXPECT_STREQ(f.add_extension("bak"), "scenes/forest.jpg.bak");
    EXPECT_STREQ(f.replace_name("LOBJS"), "scenes/LOBJS");
    EXPECT_STREQ(f.add_name("*.lob"), "scenes/LOBJS/*.lob");
    // Joining leaves one slash where both sides bring one. An empty path gets none, or a relative
    // name would turn into an absolute one.
    EXPECT_STREQ(GFile("a/").add_name("/b"), "a/b");
    EXPECT_STREQ(GFile("").add_name("b"), "b");
    EXPECT_STREQ(GFile("/").add_name("b"), "/b");
    EXPECT_STREQ(GFile("/data", "sub\\x.tif"), "/data/sub/x.tif");

    // The series mask of a numbered file: prefix, "*", extension back.
    GFile series("/pics/frame0012.tif");
    GString ext = series.get_extension();
    series.remove_extension();
    // Drops the four digits: "/pics/frame0012" becomes "/pics/frame". The extension was saved
    // first, because removing it loses it.
    series.str().resize(series.length() - 4);
    series += "*";
    EXPECT_STREQ(series.add_extension(ext), "/pics/frame*.tif");
}

TEST(GFile, ComparesWithoutCaseAndSpelling)
{
    // Both sides are reduced before comparing: "A/B/../c.TXT" becomes "A/c.TXT", which equals
    // "a/c.txt" when case is ignored.
    EXPECT_EQ(GFile("A/B/../c.TXT").compare("a/c.txt"), 0);
    EXPECT_EQ(GFile("a//b/./c").compare("a/b/c/"), 0);
    EXPECT_EQ(GFile("C:\\Data\\x.tif").compare("c:/data/X.TIF"), 0);
    EXPECT_NE(GFile("a/b").compare("a/c"), 0);
    EXPECT_LT(GFile("a/b").compare("a/c"), 0);
    EXPECT_TRUE(GFile("x/Y.tif") == "X/y.TIF");
    EXPECT_TRUE(GFile("x/Y.tif") != GString("x/z.tif"));
    // Nothing lies above the root, so the leading ".." disappears from an absolute path.
    EXPECT_STREQ(GFile::Canonical("/../a/./b/../c"), "/a/c");
    // In a relative path a ".." that finds nothing to cancel must stay: "a" cancels one, and two
    // remain.
    EXPECT_STREQ(GFile::Canonical("../a/../../b"), "../../b");
    EXPECT_STREQ(GFile::Canonical("a/.."), ".");
}

TEST_F(TempFolder, ExpandsAndShrinksPaths)
{
    CurrentFolder here(root);
    GFile relative("sub/../pic.tif");
    // Expected values come from current_path() and not from root, because the system may spell the
    // same folder differently when links are involved.
    EXPECT_STREQ(GFile(relative).expand(), (fs::current_path() / "pic.tif").string().c_str());
    EXPECT_STREQ(GFile("pic.tif").expand("/data/project"), "/data/project/pic.tif");
    // An absolute path ignores the base folder, though its ".." is still resolved.
    EXPECT_STREQ(GFile("/x/../y").expand("/ignored"), "/y");
    EXPECT_TRUE(GFile("pic.tif").equals_to((fs::current_path() / "PIC.TIF").string().c_str()));

    GFile inside("/Data/Project/maps/h.tif");
    // Case is ignored and the base may end in a slash, while the remainder keeps the spelling of
    // the file's own path.
    EXPECT_TRUE(inside.shrink("/data/project/"));
    EXPECT_STREQ(inside, "maps/h.tif");
    GFile outside("/data/other/h.tif");
    EXPECT_FALSE(outside.shrink("/data/project"));
    EXPECT_STREQ(outside, "/data/other/h.tif");
    GFile same("/data/project");
    // A path equal to the folder would leave an empty name, so it is refused.
    EXPECT_FALSE(same.shrink("/data/project"));
    // The match has to end at a separator, or "projectX" would count as lying inside "project".
    GFile prefixOnly("/data/projectX/a");
    EXPECT_FALSE(prefixOnly.shrink("/data/project"));

    // A file shrunk against a folder comes back when expanded there.
    GFile back(inside);
    EXPECT_STREQ(back.expand("/Data/Project"), "/Data/Project/maps/h.tif");
}

TEST_F(TempFolder, ReportsExistence)
{
    touch("a.txt");
    EXPECT_TRUE(GFile(path("a.txt")).exists());
    EXPECT_FALSE(GFile(path("b.txt")).exists());
    // Folders count as existing too; is_directory tells them from files.
    EXPECT_TRUE(GFile(root).exists());
    EXPECT_TRUE(GFile(root).is_directory());
    EXPECT_FALSE(GFile("").exists());
}

TEST(GFile, StreamsAsAString)
{
    ompstream out;
    out << GFile("/data/x.tif") << GFile("");
    impstream in(out.buffer(), out.length());
    GFile a, b;
    in >> a >> b;
    EXPECT_TRUE(in.good());
    EXPECT_STREQ(a, "/data/x.tif");
    EXPECT_STREQ(b, "");

    // Names stored with backslashes come back with slashes.
    ompstream windows;
    windows.writeString("C:\\Maps\\h.tif");
    impstream win(windows.buffer(), windows.length());
    GFile w;
    win >> w;
    EXPECT_STREQ(w, "C:/Maps/h.tif");

    // A truncated record is refused.
    impstream cut(out.buffer(), 6);
    GFile c;
    EXPECT_THROW(cut >> c, InvalidPStream_Exception);
}

// --- FileSystem ----------------------------------------------------------------

TEST(FileSystem, MatchesWildcardsWithoutCase)
{
    // Match looks only at the name part of a path. "*.*" also fits names without a dot, and
    // "abc.*" fits "abc" but not "abcd". The long row of letters ends in b while the pattern wants
    // c: trying every split between the stars would take far too long, so it must fail quickly.
    struct Case
    {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"IMG0001.TIF", "*.tif", true},
        {"img0001.tif", "IMG????.TIF", true},
        {"img001.tif", "IMG????.TIF", false},
        {"a.b", "*.*", true},
        {"abc", "*.*", true},
        {"abc", "abc.*", true},
        {"abc.d", "abc.*", true},
        {"abcd", "abc.*", false},
        {"x", "?", true},
        {"xy", "?", false},
        {"", "*", true},
        {"a", "", false},
        {"/some/dir/file.txt", "*.txt", true},
        {"C:\\dir\\file.TXT", "file.txt", true},
        {"file.txt.bak", "*.txt", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
        {"\xE4\xF6.tif", "\xE4*.TIF", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSystem::Match(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    // MatchText takes the text as a whole, slash included. Match would compare only "b.txt" and
    // fail.
    EXPECT_TRUE(FileSystem::MatchText("a/b.txt", "a*.txt"));
    EXPECT_FALSE(FileSystem::Match(nullptr, "*"));
}

TEST_F(TempFolder, CreatesAndRemovesFolders)
{
    std::string deep = path("one/two/three");
    EXPECT_TRUE(FileSystem::CreateDirectory(deep.c_str()));
    EXPECT_TRUE(FileSystem::IsDirectory(deep.c_str()));
    // Callers can ask for a folder without testing for it first.
    EXPECT_TRUE(FileSystem::CreateDirectory(deep.c_str())) << "existing folder is success";
    touch("file");
    // Only a plain file is one: readers of frame files open no folder or device.
    EXPECT_TRUE(FileSystem::IsRegularFile(path("file").c_str()));
    EXPECT_FALSE(FileSystem::IsRegularFile(deep.c_str()));
    EXPECT_FALSE(FileSystem::IsRegularFile(path("none").c_str()));
    EXPECT_FALSE(FileSystem::IsRegularFile(mrvtest::SomeDevice().c_str()));
    // The name is taken by a file, so unlike an existing folder this is a failure.
    EXPECT_FALSE(FileSystem::CreateDirectory(path("file").c_str()));
    EXPECT_FALSE(FileSystem::CreateDirectory(""));

    // Remove does not descend into folders: "one" still holds "two", so nothing is deleted.
    EXPECT_FALSE(FileSystem::Remove(path("one").c_str())) << "not empty";
    EXPECT_TRUE(FileSystem::Exists(path("one/two").c_str()));
    EXPECT_TRUE(FileSystem::Remove(deep.c_str()));
    EXPECT_TRUE(FileSystem::Remove(path("file").c_str()));
    EXPECT_FALSE(FileSystem::Exists(path("file").c_str()));
    // The wanted state is already reached, so removing an absent file succeeds.
    EXPECT_TRUE(FileSystem::Remove(path("never-there").c_str()));

    touch("a", "12345");
    EXPECT_EQ(FileSystem::GetFileSize(path("a").c_str()), 5);
    EXPECT_TRUE(FileSystem::CopyFile(path("a").c_str(), path("b").c_str()));
    EXPECT_TRUE(FileSystem::Rename(path("b").c_str(), path("c").c_str()));
    EXPECT_EQ(readAll(path("c")), "12345");
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(FileSystem::GetFileSize(path("missing").c_str()), -1);
}

TEST_F(TempFolder, MakesUniqueNames)
{
    touch("pic0000.tif");
    touch("pic0001.tif");
    // The run of placeholders sets the number of digits. 0000 and 0001 are taken, so the first
    // free number is 0002.
    GString name = GString(path("pic????.tif"));
    EXPECT_TRUE(FileSystem::UniqueName(name, '?'));
    EXPECT_STREQ(name, path("pic0002.tif").c_str());

    // Blanks as placeholders, as in "mrv_    .png".
    GString blanks = GString(path("mrv_    .png"));
    EXPECT_TRUE(FileSystem::UniqueName(blanks, ' '));
    EXPECT_STREQ(blanks, path("mrv_0000.png").c_str());

    // Every candidate taken: refused, name unchanged.
    for (int i = 0; i < 10; ++i)
        touch("d" + std::to_string(i));
    // One placeholder allows just 0 to 9, and all ten files exist.
    GString full = GString(path("d?"));
    EXPECT_FALSE(FileSystem::UniqueName(full, '?'));
    EXPECT_STREQ(full, path("d?").c_str());

    // Placeholders in the folder part are not touched.
    FileSystem::CreateDirectory(path("a?b").c_str());
    // The folder really has a question mark in its name, so replacing that one as well would point
    // to a folder that does not exist.
    GString folder = GString(path("a?b/x?"));
    EXPECT_TRUE(FileSystem::UniqueName(folder, '?'));
    EXPECT_STREQ(folder, path("a?b/x0").c_str());

    // Without placeholders there is only one candidate: the call fails when the file exists and
    // succeeds when it does not.
    GString plain = GString(path("pic0000.tif"));
    EXPECT_FALSE(FileSystem::UniqueName(plain, '?'));
    GString fresh = GString(path("fresh.tif"));
    EXPECT_TRUE(FileSystem::UniqueName(fresh, '?'));
}

TEST_F(TempFolder, FindsTheTemporaryFolder)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv need not survive the changes that follow. The
    // pointer itself is later tested only for null, to remember whether the variable was set.
    std::string keep = saved ? saved : "";
    SetEnvironmentVariableA("TMPDIR", root.c_str());
    GString folder = FileSystem::GetTemporaryDirectory();
    EXPECT_STREQ(folder, (root + "/").c_str());
    SetEnvironmentVariableA("TMPDIR", path("absent").c_str());
    // A folder that does not exist is passed over, and the answer falls back to the system's own.
    EXPECT_STREQ(FileSystem::GetTemporaryDirectory(), "/tmp/");
    // Restores the variable, or removes it if there was none. The checks before this are EXPECT
    // and not ASSERT, so a failure does not skip the restoring.
    SetEnvironmentVariableA("TMPDIR", saved ? keep.c_str() : nullptr);
    EXPECT_TRUE(FileSystem::GetTemporaryDirectory().endsWith("/"));
    EXPECT_STREQ(FileSystem::GetParentDirectoryName(), "..");
    EXPECT_STREQ(FileSystem::GetDirectorySeparator(), "/");
    EXPECT_TRUE(FileSystem::GetProgramDirectory().endsWith("/"));
}

// --- FileFind ------------------------------------------------------------------

TEST_F(TempFolder, FindsFilesAndFoldersByMask)
{
    touch("b.TIF");
    touch("a.tif");
    touch("c.jpg");
    touch("noext");
    touch("Sub/inner.tif");
    // A folder whose name fits the file mask: it has to stay out of the search for files.
    fs::create_directories(path("folder.tif"));

    EXPECT_EQ(FindAll(path("*.tif"), FileFind::Files, false),
              (std::vector<std::string>{"a.tif", "b.TIF"}));
    // Names sort without regard to case; by byte value "Sub" would come before "folder.tif".
    EXPECT_EQ(FindAll(path("*.*"), FileFind::Folders, false),
              (std::vector<std::string>{"folder.tif", "Sub"}));
    EXPECT_EQ(FindAll(path("*.*"), FileFind::FilesAndFolders, false),
              (std::vector<std::string>{"a.tif", "b.TIF", "c.jpg", "folder.tif", "noext", "Sub"}));
    EXPECT_EQ(FindAll(path("*.tif"), FileFind::Files, true),
              (std::vector<std::string>{path("a.tif"), path("b.TIF")}));
    EXPECT_TRUE(FindAll(path("absent/*.*"), FileFind::FilesAndFolders, false).empty());
    // With neither files nor folders asked for, nothing is delivered.
    EXPECT_TRUE(FindAll(path("*.*"), 0, false).empty());

    // Without a folder in the mask: the current folder, full paths from it.
    CurrentFolder here(path("Sub"));
    EXPECT_EQ(FindAll("*.TIF", FileFind::Files, false), (std::vector<std::string>{"inner.tif"}));
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(FindAll("*.tif", FileFind::Files, true),
              (std::vector<std::string>{cwd + "/inner.tif"}));

    // Windows separators in the mask.
    EXPECT_EQ(FindAll(root + "\\*.jpg", FileFind::Files, false),
              (std::vector<std::string>{"c.jpg"}));

    // The cursor form walks the same entries and tells folders apart.
    FileFind cursor(path("*.*").c_str(), FileFind::FilesAndFolders, false);
    int folders = 0, total = 0;
    // Four files and two folders make six entries, the same as the list form gives for this mask.
    for (; cursor; ++cursor, ++total)
        folders += cursor.isDirectory() ? 1 : 0;
    EXPECT_EQ(total, 6);
    EXPECT_EQ(folders, 2);
}

TEST_F(TempFolder, FolderWalkSkippingOnlyTheParentVisitsEachFolderOnce)
{
    fs::create_directories(path("a/b/c"));
    fs::create_directories(path("a/d"));
    fs::create_directories(path("e"));
    // A link to a folder is delivered as a folder, so the walk enters it and meets "c" a second
    // time under another path.
    fs::create_symlink(path("a/b"), path("link"));

    // The plug-in loader's walk: each folder, then its sub-folders, depth first.
    std::vector<std::string> seen;
    // Held in a std::function captured by reference, so that the lambda can call itself.
    std::function<void(const std::string&)> walk = [&](const std::string& folder)
    {
        seen.push_back(folder);
        FileFind find((folder + "/*.*").c_str(), FileFind::Folders, true);
        // The walk skips only the parent entry. An entry for the folder itself would send it into
        // endless recursion, so the search must not deliver one.
        for (GString entry; find.next(entry);)
            if (GFile(entry).get_name() != FileSystem::GetParentDirectoryName())
                walk(entry.str());
    };
    walk(root);
    EXPECT_EQ(seen,
              (std::vector<std::string>{root, path("a"), path("a/b"), path("a/b/c"), path("a/d"),
                                        path("e"), path("link"), path("link/c")}));
}

// --- redirection ---------------------------------------------------------------

TEST(RedirectionFile, ReadsAndWritesItsTextForm)
{
    RedirectionFile r;
    // The # line and the blank line are skipped. Masks and folders are both separated by
    // semicolons, and blanks around them are dropped.
    EXPECT_TRUE(r.load_from_string("# textures\n"
                                   "*.tif;*.JPG = /data/textures ; C:\\old\\maps\\\n"
                                   "\n"
                                   "  *.mrp=/projects  \n",
                                   true));
    ASSERT_EQ(r.getCount(), 2);
    EXPECT_STREQ(r.getItem(0).getMask(), "*.tif;*.JPG");
    EXPECT_EQ(r.getItem(0).getFolderCount(), 2);
    EXPECT_STREQ(r.getItem(0).getFolder(1), "C:/old/maps/");
    EXPECT_TRUE(r.getItem(0).match("/x/photo.jpg"));
    EXPECT_FALSE(r.getItem(0).match("photo.png"));
    // match answers with the index of the fitting item, or -1 when none fits.
    EXPECT_EQ(r.match("scene.MRP"), 1);
    EXPECT_EQ(r.match("a.png"), -1);

    GString text = r.save_to_string();
    // Writing settles on one spelling: single separators, no blanks at the ends and no closing
    // slash on folders. Reading that text and saving it again must change nothing.
    EXPECT_STREQ(text, "*.tif;*.JPG = /data/textures;C:/old/maps\n*.mrp = /projects\n");
    RedirectionFile again;
    EXPECT_TRUE(again.load_from_string(text, true));
    EXPECT_STREQ(again.save_to_string(), text);

    // Lines without a mask are refused; the rest still counts. Without
    // `replace` the items are added.
    EXPECT_FALSE(again.load_from_string("no equals sign\n= /folder\n*.x = /x", false));
    EXPECT_EQ(again.getCount(), 3);
}

TEST(RedirectionFile, UpdatesFoldersByMask)
{
    RedirectionFile r;
    r.load_from_string("*.tif = /a\n*.* = /any\n", true);
    // The new item has to come before "*.*": first match wins, and the catch-all would hide
    // anything behind it.
    r.update_redirection("*.mrp", "/archive", false);
    ASSERT_EQ(r.getCount(), 3);
    EXPECT_STREQ(r.getItem(1).getMask(), "*.mrp") << "placed before the catch-all";
    // The mask is found regardless of case. With true the folder goes to the front and the others
    // stay behind it.
    r.update_redirection("*.TIF", "/b", true);
    EXPECT_EQ(r.getItem(0).getFolders(), (std::vector<GString>{"/b", "/a"}));
    // A folder already in the list moves to the front and is not entered twice.
    r.update_redirection("*.tif", "/a", true);
    EXPECT_EQ(r.getItem(0).getFolders(), (std::vector<GString>{"/a", "/b"}));
    // With false the new folder replaces the whole list.
    r.update_redirection("*.tif", "/c", false);
    EXPECT_EQ(r.getItem(0).getFolders(), (std::vector<GString>{"/c"}));
    r.update_redirection("*.*", "/D", false);
    EXPECT_EQ(r.getItem(2).getFolders(), (std::vector<GString>{"/D"}));
    EXPECT_TRUE(r.remove_redirection("*.mrp"));
    EXPECT_EQ(r.getCount(), 2);
}

TEST_F(TempFolder, LocatesMovedFilesAndPlacesNewOnes)
{
    touch("second/wood.tif");
    touch("first/other.tif");
    touch("project/maps/h.tif");
    touch("maps/h.tif");
    RedirectionFile r;
    r.load_from_string(
        ("*.tif = " + path("first") + ";" + path("second") + "\n*.mrp = projects\n").c_str(), true);
    r.setProjectFolder(path("project").c_str());

    GString found;
    // The old folder is ignored and only "wood.tif" is looked for, in the item's folders in turn:
    // "first" lacks it, "second" has it.
    ASSERT_TRUE(r.locate("C:\\old place\\wood.tif", found));
    EXPECT_STREQ(found, path("second/wood.tif").c_str());
    ASSERT_TRUE(r.locate("C:\\old place\\WOOD.TIF", found)) << "case of letters aside";
    EXPECT_STREQ(found, path("second/wood.tif").c_str());
    ASSERT_TRUE(r.locate(path("MAPS/h.tif").c_str(), found) == false) << "only the name part";
    // Only the letters of the name differ, so the file is found, and the answer carries the
    // spelling used on disk.
    ASSERT_TRUE(r.locate(path("maps/H.tif").c_str(), found));
    EXPECT_STREQ(found, path("maps/h.tif").c_str());
    // The project holds its own copy at this relative path, and that one wins.
    ASSERT_TRUE(r.locate("maps/h.tif", found));
    EXPECT_STREQ(found, path("project/maps/h.tif").c_str()) << "project folder first";
    ASSERT_TRUE(r.locate(path("maps/h.tif").c_str(), found));
    EXPECT_STREQ(found, path("maps/h.tif").c_str()) << "an existing file stays";
    EXPECT_FALSE(r.locate("none.png", found));

    // Where new files go: a bare name into the first folder of its kind, a
    // relative path into the project, a relative item folder from the project.
    EXPECT_STREQ(r.get_name("new.tif"), path("first/new.tif").c_str());
    // Wildcards pass through as an ordinary name, so a search mask can be redirected like a file.
    EXPECT_STREQ(r.get_name("*.tif"), path("first/*.tif").c_str());
    EXPECT_STREQ(r.get_name("sub/new.png"), path("project/sub/new.png").c_str());
    EXPECT_STREQ(r.get_name("s.mrp"), path("project/projects/s.mrp").c_str());
    EXPECT_STREQ(r.get_name("/abs/new.png"), "/abs/new.png");

    RedirectionFile noProject;
    CurrentFolder here(root);
    // There is no item and no project folder, so with the second argument 1 the name is completed
    // from the current folder.
    GString absolute = noProject.get_name("x.lsys.mel", 1);
    EXPECT_STREQ(absolute, (fs::current_path() / "x.lsys.mel").string().c_str());
}

TEST_F(TempFolder, FileLayerRedirectsThroughItsFile)
{
    touch("textures/bark.tif");
    RedirectionFile* r = new RedirectionFile;
    r->load_from_string(("*.tif = " + path("textures")).c_str(), true);
    // From here on the path class and the name functions all go through this one global object.
    fpbase::SetRedirectionFile(r);
    EXPECT_EQ(fpbase::GetRedirectionFile(), r);

    GFile moved("D:\\Projects\\old\\bark.tif");
    EXPECT_FALSE(moved.exists());
    // redirect rewrites the path in place when it finds the file; on failure, as with the leaf
    // below, the path stays as it was.
    EXPECT_TRUE(moved.redirect());
    EXPECT_STREQ(moved, path("textures/bark.tif").c_str());
    GFile missing("/nowhere/leaf.tif");
    EXPECT_FALSE(missing.redirect());
    EXPECT_STREQ(missing, "/nowhere/leaf.tif");

    EXPECT_STREQ(fpbase::RedirectedName("bark.tif", 1), path("textures/bark.tif").c_str());
    EXPECT_STREQ(GFile(fpbase::redirected_name("*.tif")).get_directory(),
                 path("textures/").c_str());

    // The replaced file stays usable through pointers handed out before.
    RedirectionFile* other = new RedirectionFile;
    // r is read again after being replaced, so replacing it must not destroy it.
    fpbase::SetRedirectionFile(other);
    EXPECT_EQ(r->getCount(), 1);
    // Clears the global setting, so that later tests do not inherit folders that are about to be
    // deleted.
    fpbase::SetRedirectionFile(nullptr);
    EXPECT_EQ(fpbase::GetRedirectionFile(), nullptr);
    EXPECT_STREQ(fpbase::RedirectedName("rel.tif", 0), "rel.tif");
    GFile plain(path("textures/bark.tif"));
    // An existing file counts as a success even with no redirection file set.
    EXPECT_TRUE(plain.redirect());
}

TEST_F(TempFolder, ReadsRedirectionsFromAnInitialisationFile)
{
    touch("mrv.ini", "[Other]\nx\n[Redirection]\n*.mel = scripts\n");
    RedirectionFile r(path("mrv.ini").c_str());
    EXPECT_EQ(r.getCount(), 1);
    // The folder of the initialisation file serves as the project folder, so the relative
    // "scripts" is resolved from there.
    EXPECT_STREQ(r.getProjectFolder(), (root + "/").c_str());
    EXPECT_STREQ(r.get_name("tree.mel", 1), path("scripts/tree.mel").c_str());
    RedirectionFile none(path("absent.ini").c_str());
    EXPECT_EQ(none.getCount(), 0);
}

// --- initialisation file ---------------------------------------------------------

TEST_F(TempFolder, InitialisationFileRoundTripsTopics)
{
    // Each text strains the form on disk: empty text, a closing newline and text of newlines alone
    // must stay distinct, and lines starting with a bracket or backslash must not be taken for
    // topics or escapes.
    const std::vector<std::pair<std::string, std::string>> topics = {
        {"Redirection", "*.tif = /data\n*.* = /any"},
        {"Empty", ""},
        {"Trailing", "line\n"},
        {"Blank lines", "\n\n"},
        {"Tricky", "[not a topic]\n\\backslash\n  [indented]\n#hash"},
    };
    std::string name = path("mrv.ini");
    {
        GInitializationFile ini(name.c_str());
        EXPECT_EQ(ini.getTopicCount(), 0);
        for (const auto& [topic, text] : topics)
            EXPECT_TRUE(ini.setTopic(topic.c_str(), text.c_str()));
        EXPECT_TRUE(ini.isModified());
        EXPECT_TRUE(ini.update());
        EXPECT_FALSE(ini.isModified());
    }
    GInitializationFile back(name.c_str());
    ASSERT_EQ(back.getTopicCount(), int(topics.size()));
    for (size_t i = 0; i < topics.size(); ++i)
    {
        // Topics come back in the order in which they were set.
        EXPECT_STREQ(back.getTopicName(int(i)), topics[i].first.c_str());
        GString text;
        EXPECT_TRUE(back.getTopic(topics[i].first.c_str(), text));
        EXPECT_EQ(text.str(), topics[i].second) << topics[i].first;
    }
    EXPECT_TRUE(back.hasTopic("REDIRECTION"));
    // Starts with text in it, to show that a failed getTopic empties the result.
    GString none("kept?");
    EXPECT_FALSE(back.getTopic("Missing", none));
    EXPECT_TRUE(none.isEmpty());

    // What a text editor sees: one topic line, then its lines.
    std::string file = readAll(name);
    EXPECT_NE(file.find("[Redirection]\n*.tif = /data\n*.* = /any\n[Empty]\n"), std::string::npos);
    // A backslash goes in front of a line that starts with a bracket or a backslash. Reading takes
    // it off again.
    EXPECT_NE(file.find("\\[not a topic]\n\\\\backslash\n"), std::string::npos);
}

TEST_F(TempFolder, InitialisationFileTextFormReadsBackAsItself)
{
    // Lines converted twice end in several carriage returns, before the first
    // topic and inside one; all of them belong to the line end.
    touch("cr.ini", "; note\r\r\n[Redirection]\r\n\\\\escaped\r\r\r\n\nlast\r\r\n");
    GInitializationFile first(path("cr.ini").c_str());
    // One leading backslash is removed as an escape, the blank line in the middle stays, and the
    // newline after "last" ends the line without becoming part of the text.
    EXPECT_STREQ(first.getTopic("Redirection"), "\\escaped\n\nlast");
    const GString text = first.to_text();
    EXPECT_EQ(text.str(), "; note\n[Redirection]\n\\\\escaped\n\nlast\n");
    GInitializationFile again;
    again.from_text(text.c_str());
    // The written form is stable: reading and writing it again gives the same text, escapes
    // included.
    EXPECT_EQ(again.to_text().str(), text.str());
}

TEST_F(TempFolder, CurrentInitialisationFileIsSharedAndRefreshed)
{
    touch("a.ini", "; written by hand\r\n[Toolbars]\r\n1 2 3\r\n");
    touch("b.ini", "[Shortcut]\nCopy Ctrl+C\n");
    GInitializationFile::SetFile(path("a.ini").c_str());
    GInitializationFile* current = GInitializationFile::GetFile();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->getTopic("Toolbars"), "1 2 3");

    // Switch, write there, switch back: the same object, the other file.
    GString previous = current->getName();
    GInitializationFile::SetFile(path("b.ini").c_str());
    EXPECT_EQ(GInitializationFile::GetFile(), current);
    // Reads b.ini anew before the change, so the update keeps its "Shortcut" topic and adds to it.
    current->refresh();
    current->setTopic("Toolbars", "4 5");
    EXPECT_TRUE(current->update());
    GInitializationFile::SetFile(previous);
    EXPECT_STREQ(current->getTopic("Toolbars"), "1 2 3");
    EXPECT_EQ(readAll(path("b.ini")), "[Shortcut]\nCopy Ctrl+C\n[Toolbars]\n4 5\n");

    // Unsaved changes are dropped by refresh; lines before the first topic stay.
    current->setTopic("Toolbars", "changed");
    current->refresh();
    EXPECT_STREQ(current->getTopic("Toolbars"), "1 2 3");
    EXPECT_TRUE(current->update());
    // The line ends come out as plain newlines although the file was written with carriage
    // returns.
    EXPECT_EQ(readAll(path("a.ini")), "; written by hand\n[Toolbars]\n1 2 3\n");

    // A closing bracket or a newline would break the topic's own line, and an empty name could not
    // be told apart, so all three are refused.
    EXPECT_FALSE(current->setTopic("bad]name", "x"));
    EXPECT_FALSE(current->setTopic("", "x"));
    EXPECT_FALSE(current->setTopic("two\nlines", "x"));

    // A missing file is no error: no topics, and update creates it.
    GInitializationFile::SetFile(path("new.ini").c_str());
    EXPECT_EQ(GInitializationFile::GetFile()->getTopicCount(), 0);
    GInitializationFile::GetFile()->setTopic("T", "v");
    EXPECT_TRUE(GInitializationFile::GetFile()->update());
    EXPECT_TRUE(FileSystem::Exists(path("new.ini").c_str()));
    // Ends the sharing: no current file is left for later tests.
    GInitializationFile::SetFile(nullptr);
    EXPECT_EQ(GInitializationFile::GetFile(), nullptr);

    // Odd bytes survive a read and a write.
    std::string odd("# \x01\n[Bin]\nzero \0 inside\n\xFF\n", 26);
    touch("odd.ini", odd);
    GInitializationFile binary(path("odd.ini").c_str());
    // 14 bytes for the first line with its newline and one for the last; the final newline only
    // ends that line.
    EXPECT_EQ(binary.getTopic("Bin").str(), std::string("zero \0 inside\n\xFF", 15));
    EXPECT_TRUE(binary.update());
    EXPECT_EQ(readAll(path("odd.ini")), odd);

    // The file may be missing, but its folder must exist: update creates no folders and reports
    // the failure.
    GInitializationFile unwritable(path("no/such/folder/x.ini").c_str());
    unwritable.setTopic("T", "v");
    EXPECT_FALSE(unwritable.update());
}
