// Resource files: paths, resources and folders, the shared server and its
// cache, call-backs, packing, raw blocks read at their offsets, and damaged
// files refused without being changed.
#include "base/tests/TestObjects.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/Locks.h"
#include "base/ResourceFile.h"
#include "base/zpstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef std::vector<char> ResourceBytes;

// A path that can't be opened gives an empty vector, since the iterator meets the end at once.
// Comparing two results therefore compares length as well as content.
ResourceBytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ResourceBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty vector leaves a file of zero bytes. The stream closes on return, so whatever opens the
// path next finds the bytes on disk.
void WriteFile(const std::string& path, const ResourceBytes& bytes)
{
    // A new file each time: truncating one in place is slow on some file
    // systems.
    FileSystem::Remove(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), long(bytes.size()));
}

GResourcePath Path(const char* readable)
{
    return GResourcePath(readable);
}

// An empty folder text stands for the root, so Name("", "Scene", "Scene") names a resource outside
// every folder.
GResourceFullName Name(const char* folder, const char* name, const char* type)
{
    return GResourceFullName(Path(folder), name, type);
}

// Records the notices of every resource-file call-back.
struct Recorder
{
    // The notice is held by value, so a test can look at it long after the call-back has returned.
    struct Event
    {
        int reason;
        ResourceFileNotice notice;
    };
    std::vector<Event> events;
    // Being static, it gets its Recorder through `data`, which is the `this` given at
    // registration.
    static void Call(GCallBackReason reason, void* info, void* data)
    {
        Recorder* r = static_cast<Recorder*>(data);
        r->events.push_back({reason.value(), *static_cast<ResourceFileNotice*>(info)});
    }
    // The address of this object is what gets registered, so a Recorder has to stay where it was
    // built until its destructor hands back the same three arguments. Tests declare it before the
    // file, which makes the file go first, while the call-back is still registered.
    Recorder() { ResourceFile::RegisterCallback(GAnyReason, &Call, this); }
    ~Recorder() { ResourceFile::UnRegisterCallback(GAnyReason, &Call, this); }
    int count(GCallBackReason reason) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.reason == reason.value();
        return n;
    }
    // Searches from the newest event back and gives null if there is none with that reason. The
    // pointer leads into `events`, so the next recorded notice may invalidate it: read it before
    // changing the file again.
    const Event* last(GCallBackReason reason) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->reason == reason.value())
                return &*it;
        return nullptr;
    }
};

// Gives each test a folder and a library path of its own and checks that no test object outlives
// the test. MakeFile and ExpectContent belong together: a change to what one stores needs the same
// change in the other.
class ResourceFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the test makes any object, so it is the level TearDown must find again.
        m_live = LiveTestObjects();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name is part of the folder, so two tests of this fixture don't work on
        // the same file.
        m_dir = std::string(::testing::TempDir()) + "resfile_" + info->name() + "/";
        FileSystem::CreateDirectory(m_dir.c_str());
        m_path = m_dir + "lib.res";
        // A file left by an interrupted run would otherwise be opened with its old content instead
        // of being created.
        FileSystem::Remove(m_path.c_str());
    }
    // Runs after the test body has returned, so its local files and smart pointers are destroyed
    // by then and their objects must be gone from the count.
    void TearDown() override
    {
        EXPECT_EQ(LiveTestObjects(), m_live) << "objects leaked";
        FileSystem::Remove(m_path.c_str());
    }

    // A file with a graph, a leaf in a folder and raw bytes.
    void MakeFile()
    {
        // Mode 3 creates the missing file. It closes when this function returns, so a test that
        // calls MakeFile finds the finished file on disk and opens it by itself.
        ResourceFile file(m_path.c_str(), 3);
        ASSERT_TRUE(file.is_writable());
        std::unique_ptr<TNode> graph(MakeGraph());
        ASSERT_TRUE(file.put(graph.get(), Name("", "Scene", "Scene")));
        TLeaf leaf(7, 2.5);
        leaf.label = "kept";
        ASSERT_TRUE(file.put(&leaf, Name("a/b", "leaf", "Node")));
        mpstream raw;
        // The byte stored is i * 7 modulo 256: i = 36 gives 252 and i = 37 gives 259 - 256 = 3. As
        // 7 is odd the pattern repeats after 256 bytes and not sooner, so a block read from a
        // slightly wrong offset doesn't match.
        for (int i = 0; i < 300; ++i)
            raw.writeByte(uint8_t(i * 7));
        // Puts the read position at the first byte, as copy_from is to take all 300.
        raw.seekg(0);
        ASSERT_TRUE(file.copy_from(Name("a", "bytes", "Raw"), raw));
    }

    // What MakeFile stored, checked through a fresh client.
    void ExpectContent(ResourceFile& file)
    {
        // A second MakeGraph serves as the expected value, so this relies on MakeGraph building an
        // equal graph on each call.
        std::unique_ptr<TNode> graph(MakeGraph());
        // Without the cache argument the object belongs to the caller, hence the unique_ptr.
        std::unique_ptr<GStreamable> scene(file.get(Name("", "Scene", "Scene")));
        TNode* node = g_cast<TNode>(scene.get());
        ASSERT_TRUE(node);
        EXPECT_TRUE(SameGraph(graph.get(), node));
        std::unique_ptr<GStreamable> leaf(file.get(Name("a/b", "leaf", "Node")));
        TLeaf* l = g_cast<TLeaf>(leaf.get());
        ASSERT_TRUE(l);
        EXPECT_EQ(l->label, "kept");
        EXPECT_EQ(l->weight, 2.5);
        ompstream out;
        ASSERT_TRUE(file.extract_to(out, Name("a", "bytes", "Raw")));
        // Must stop the function on a wrong length, because the loop below indexes 300 bytes of
        // the buffer.
        ASSERT_EQ(out.length(), 300);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(uint8_t(out.buffer()[i]), uint8_t(i * 7));
    }

    int m_live = 0;
    std::string m_dir;
    std::string m_path;
};
} // namespace

TEST(ResourcePaths, ReadableFormsAndRelations)
{
    GResourcePath p("a/b/c");
    EXPECT_EQ(p.getCount(), 3);
    // The readable form ends in a slash except for the root, which is empty. A name can thus be
    // appended directly in both cases: "lib/trees/" + "oak", or "" + "oak".
    EXPECT_EQ(p.get_readable_form(), "a/b/c/");
    EXPECT_EQ(p.last(), "c");
    EXPECT_EQ(p.parent(), Path("a/b"));
    EXPECT_TRUE(Path("/").is_root());
    EXPECT_TRUE(Path("").is_root());
    EXPECT_EQ(Path("").get_readable_form(), "");
    // The literal is the text \x\\y/. Backslashes separate folders like slashes do, and the empty
    // parts at the front, in the middle and at the end are dropped, which leaves x and y.
    EXPECT_EQ(Path("\\x\\\\y/"), Path("x/y"));
    EXPECT_TRUE(Path("").parent().is_root());

    // A readable folder followed by a name reads back with the name last.
    GResourcePath entry(Path("lib/trees").get_readable_form() + "oak");
    EXPECT_EQ(entry.last(), "oak");
    EXPECT_EQ(entry.parent(), Path("lib/trees"));

    // `equalOk` says whether a path counts as below itself, and `below` is the expected answer.
    // The pair "ab" and "a" shows that whole folder names are compared: a plain text prefix would
    // wrongly match.
    struct Case
    {
        const char *path, *other;
        bool equalOk, below;
    } cases[] = {
        {"a/b", "a", false, true}, {"a/b", "a", true, true},  {"a", "a", false, false},
        {"a", "a", true, true},    {"a", "a/b", true, false}, {"ab", "a", true, false},
        {"a/b", "", false, true},  {"", "", true, true},      {"", "", false, false},
        {"x/b", "a", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path(c.path).is_subdirectory(Path(c.other), c.equalOk), c.below)
            << c.path << " below " << c.other;

    GResourcePath moved("a/b/c");
    // Replaces the leading folders a/b by x and keeps the rest, so a/b/c becomes x/c. The match
    // may also cover the whole path, as in the next call; without a match the result is false and
    // the path stays as it was.
    EXPECT_TRUE(moved.rename_path_from_root(Path("a/b"), Path("x")));
    EXPECT_EQ(moved, Path("x/c"));
    EXPECT_TRUE(moved.rename_path_from_root(Path("x/c"), Path("y/z")));
    EXPECT_EQ(moved, Path("y/z"));
    EXPECT_FALSE(moved.rename_path_from_root(Path("q"), Path("r")));
    EXPECT_EQ(moved, Path("y/z"));

    // Stream forms; a path with an empty folder name is refused.
    GResourceFullName full(Path("f/g"), "name", "type");
    ompstream os;
    os << full << Path("");
    impstream is(os.buffer(), os.length());
    GResourceFullName back;
    // Starts out non-empty, so that finding the root afterwards proves that reading replaces the
    // old folders.
    GResourcePath root("x");
    is >> back >> root;
    EXPECT_EQ(back, full);
    EXPECT_TRUE(root.is_root());
    ompstream bad;
    // A path record made by hand: a count of 2, then two folder names, the second one empty.
    bad.writeDWord(2);
    bad.writeString("ok");
    bad.writeString("");
    impstream badIn(bad.buffer(), bad.length());
    GResourcePath refused;
    EXPECT_THROW(badIn >> refused, InvalidPStream_Exception);
}

TEST_F(ResourceFiles, PutGetRenameRemoveWithCallBacks)
{
    Recorder rec;
    ResourceFile file(m_path.c_str(), 3);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.io_mode(), 3);
    std::unique_ptr<TNode> graph(MakeGraph());
    GResourceFullName name = Name("x/y", "tree", "Node");
    ASSERT_TRUE(file.put(graph.get(), name));
    ASSERT_EQ(rec.count(ResourceFile::Reason_ItemPut), 1);
    EXPECT_EQ(rec.last(ResourceFile::Reason_ItemPut)->notice.new_name, name);
    EXPECT_EQ(rec.last(ResourceFile::Reason_ItemPut)->notice.server, file.get_server());
    EXPECT_TRUE(file.exist(name));
    EXPECT_TRUE(file.directory_exists(Path("x")));
    EXPECT_FALSE(file.exist(Name("x/y", "tree", "Other")));
    // The caller owns the returned characters and frees them as an array. A resource that doesn't
    // exist gives null.
    std::unique_ptr<char[]> cls(file.read_class_name(name));
    EXPECT_STREQ(cls.get(), "TNode");
    EXPECT_EQ(file.read_class_name(Name("", "none", "Node")), nullptr);

    // Without the cache a new object each time, owned by the caller.
    std::unique_ptr<GStreamable> a(file.get(name)), b(file.get(name, false));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(SameGraph(graph.get(), g_cast<TNode>(a.get())));
    // With it one object the file keeps.
    GStreamable* cached = file.get(name, true);
    EXPECT_EQ(file.get(name, true), cached);
    EXPECT_EQ(file.get_cached(name), cached);
    EXPECT_EQ(file.get(Name("x/y", "absent", "Node")), nullptr);

    // Renaming carries the loaded object along.
    GResourceFullName renamed = Name("z", "oak", "Node");
    ASSERT_TRUE(file.rename(name, renamed));
    EXPECT_FALSE(file.exist(name));
    EXPECT_TRUE(file.exist(renamed));
    EXPECT_EQ(file.get_cached(renamed), cached);
    const Recorder::Event* e = rec.last(ResourceFile::Reason_ItemRenamed);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->notice.old_name, name);
    EXPECT_EQ(e->notice.new_name, renamed);
    // The first rename took the old name away, so the same call finds nothing to move.
    EXPECT_FALSE(file.rename(name, renamed));

    // Removing destroys the loaded object before anybody hears of it.
    struct Watch
    {
        // Turns null when the object it points to is destroyed, which lets the call-back see
        // whether that has already happened.
        TGPointer<GStreamable> object;
        bool goneWhenCalled = false;
        static void Call(GCallBackReason, void*, void* data)
        {
            Watch* w = static_cast<Watch*>(data);
            w->goneWhenCalled = w->object.get() == nullptr;
        }
    } watch;
    watch.object = cached;
    // `watch` is a local, so it is registered just around the one removal and taken off before it
    // goes out of scope.
    ResourceFile::RegisterCallback(ResourceFile::Reason_ItemRemoved, &Watch::Call, &watch);
    EXPECT_TRUE(file.remove(renamed));
    ResourceFile::UnRegisterCallback(ResourceFile::Reason_ItemRemoved, &Watch::Call, &watch);
    EXPECT_TRUE(watch.goneWhenCalled);
    EXPECT_FALSE(file.exist(renamed));
    EXPECT_EQ(rec.last(ResourceFile::Reason_ItemRemoved)->notice.old_name, renamed);
    EXPECT_FALSE(file.remove(renamed));
}

TEST_F(ResourceFiles, TheCacheOwnsWhatItIsGiven)
{
    ResourceFile file(m_path.c_str(), 3);
    TNode* first = new TNode(1);
    TGPointer<TNode> firstAlive(first);
    // With the last argument true the file takes over the object, so the test doesn't delete
    // `first`.
    ASSERT_TRUE(file.put(first, "n", "Node", true));
    EXPECT_EQ(file.get("n", "Node", true), first);
    // Put again with the cache: the same object stays, a new one replaces it.
    first->value = 5;
    ASSERT_TRUE(file.put(first, "n", "Node", true));
    EXPECT_TRUE(firstAlive);
    // Read from the file, not from the cache: the value 5 shows that putting the cached object
    // again wrote its new state.
    std::unique_ptr<GStreamable> copy(file.get("n", "Node"));
    EXPECT_EQ(g_cast<TNode>(copy.get())->value, 5);
    TNode* second = new TNode(2);
    TGPointer<TNode> secondAlive(second);
    ASSERT_TRUE(file.put(second, "n", "Node", true));
    EXPECT_FALSE(firstAlive);
    // Without the cache the caller keeps its object; the cached one is stale.
    TNode third(3);
    // `third` lives on the stack, so the file must store its record without keeping the pointer.
    // The loaded `second` no longer matches the record and is destroyed.
    ASSERT_TRUE(file.put(&third, "n", "Node"));
    EXPECT_FALSE(secondAlive);
    TNode* loaded = g_cast<TNode>(file.get("n", "Node", true));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value, 3);
    // Closing destroys what the file holds.
    TGPointer<TNode> loadedAlive(loaded);
    file.close();
    EXPECT_FALSE(loadedAlive);
}

TEST_F(ResourceFiles, ACachedPutThatFailsToWriteStillReplacesTheLoadedObject)
{
    // A node whose record cannot be written.
    struct Unwritable : TNode
    {
        // Throws before anything is written, so put fails in the middle of its work, with the new
        // object already handed over.
        void write(opstream&) override { throw InvalidPStream_Exception("no record"); }
    };
    ResourceFile file(m_path.c_str(), 3);
    TNode* first = new TNode(1);
    TGPointer<TNode> firstAlive(first);
    ASSERT_TRUE(file.put(first, "n", "Node", true));
    Unwritable* failing = new Unwritable;
    TGPointer<TNode> failingAlive(failing);
    // Ownership passes although the call throws. The test therefore doesn't delete `failing`, and
    // closing the file destroys it.
    EXPECT_THROW(file.put(failing, "n", "Node", true), InvalidPStream_Exception);
    // The file has what it was given; the object it replaced is destroyed,
    // not lost.
    EXPECT_FALSE(firstAlive);
    EXPECT_EQ(file.get_cached(GResourceFullName(GResourcePath(), "n", "Node")), failing);
    // Cache and file differ now: the cache holds `failing`, while a read from the file still
    // builds the earlier record with value 1.
    std::unique_ptr<GStreamable> stored(file.get("n", "Node"));
    ASSERT_TRUE(g_cast<TNode>(stored.get()));
    EXPECT_EQ(g_cast<TNode>(stored.get())->value, 1);
    file.close();
    EXPECT_FALSE(failingAlive);
}

TEST_F(ResourceFiles, FoldersIteratorsAndTheCurrentFolder)
{
    Recorder rec;
    ResourceFile file(m_path.c_str(), 3);
    // Creates lib, lib/trees and lib/trees/old in one call, which the count below expects to be
    // announced by a single notice.
    ASSERT_TRUE(file.create_subdirectory(Path("lib/trees/old")));
    EXPECT_TRUE(file.directory_exists(Path("lib")));
    EXPECT_TRUE(file.directory_exists(Path("lib/trees")));
    // Paths start at the root, so a folder deeper down isn't found by its last name.
    EXPECT_FALSE(file.directory_exists(Path("trees")));
    EXPECT_TRUE(file.directory_exists(Path("")));
    EXPECT_EQ(rec.count(ResourceFile::Reason_DirectoryCreated), 1);
    EXPECT_FALSE(file.set_current_directory(Path("nowhere")));
    ASSERT_TRUE(file.set_current_directory(Path("lib/trees")));
    EXPECT_EQ(rec.last(ResourceFile::Reason_CurrentDirectoryChanged)->notice.new_path,
              Path("lib/trees"));

    // Name-only forms use the current folder and the file's type.
    file.set_type("Node");
    TNode oak(1), elm(2), fir(3);
    ASSERT_TRUE(file.put(&oak, "oak"));
    ASSERT_TRUE(file.put(&elm, "elm"));
    // An explicit type overrides the file's own. With the next line, fir exists as both Icon and
    // Node, two separate resources with one name.
    ASSERT_TRUE(file.put(&fir, "fir", "Icon"));
    ASSERT_TRUE(file.put(&fir, "fir"));
    EXPECT_TRUE(file.exist(Name("lib/trees", "oak", "Node")));
    EXPECT_TRUE(file.exist("elm"));
    std::unique_ptr<GStreamable> got(file.get("oak"));
    EXPECT_EQ(g_cast<TNode>(got.get())->value, 1);

    GResourceIterator all(file, Path("lib/trees"));
    // The entries come sorted by name and then by type: elm Node, fir Icon, fir Node, oak Node.
    ASSERT_EQ(all.getCount(), 4);
    EXPECT_EQ(all.at(0), Name("lib/trees", "elm", "Node"));
    EXPECT_EQ(all.at(1), Name("lib/trees", "fir", "Icon"));
    GResourceIterator nodes(file, Path("lib/trees"), "Node");
    std::vector<std::string> names;
    // Walks from the last entry to the first; the iterator turns false once it is stepped before
    // the first one.
    for (nodes.last(); nodes; --nodes)
        names.push_back(nodes->get_name().c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"oak", "fir", "elm"}));
    // An iterator lists the folder itself and not what lies deeper: lib holds nothing but
    // subfolders here.
    EXPECT_EQ(GResourceIterator(file, Path("lib")).getCount(), 0);

    GResourceTypeIterator types(file);
    // Each type is listed once, although three of the four resources are of type Node.
    ASSERT_EQ(types.getCount(), 2);
    EXPECT_EQ(types.at(0), "Icon");
    EXPECT_EQ(GResourceTypeIterator(file, Path("lib/trees"), "fir").getCount(), 2);
    EXPECT_EQ(GResourceTypeIterator(file, Path("lib/trees"), "oak").getCount(), 1);

    ASSERT_TRUE(file.create_subdirectory(Path("lib/bushes")));
    GResourceDirectoryIterator subs(file, Path("lib"));
    // Direct subfolders alone are listed, so lib/trees/old doesn't count.
    ASSERT_EQ(subs.getCount(), 2);
    EXPECT_EQ(subs.at(0), Path("lib/bushes"));
    EXPECT_EQ(subs.at(1), Path("lib/trees"));
    EXPECT_EQ(GResourceDirectoryIterator(file, Path("")).getCount(), 1);

    // A second client on the same file sees a folder move, with its
    // current folder carried along.
    ResourceFile other(m_path.c_str(), 3);
    EXPECT_EQ(other.get_server(), file.get_server());
    ASSERT_TRUE(other.set_current_directory(Path("lib/trees/old")));
    // A folder can't be moved below itself, nor, in the next call, onto a folder that exists.
    EXPECT_FALSE(file.rename_directory(Path("lib"), Path("lib/inner")));
    EXPECT_FALSE(file.rename_directory(Path("lib/trees"), Path("lib/bushes")));
    // The new parent, forest, doesn't exist yet; the move brings it into being.
    ASSERT_TRUE(file.rename_directory(Path("lib/trees"), Path("forest/trees")));
    const Recorder::Event* e = rec.last(ResourceFile::Reason_DirectoryRenamed);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->notice.server, file.get_server());
    EXPECT_EQ(e->notice.old_path, Path("lib/trees"));
    EXPECT_EQ(e->notice.new_path, Path("forest/trees"));
    EXPECT_EQ(file.get_current_directory(), Path("forest/trees"));
    EXPECT_EQ(other.get_current_directory(), Path("forest/trees/old"));
    EXPECT_TRUE(other.exist(Name("forest/trees", "oak", "Node")));
    EXPECT_FALSE(other.exist(Name("lib/trees", "oak", "Node")));
    EXPECT_TRUE(other.directory_exists(Path("lib/bushes")));
    EXPECT_FALSE(other.directory_exists(Path("lib/trees")));

    // Removing a folder takes what is in and below it.
    ASSERT_TRUE(file.remove_directory(Path("forest")));
    EXPECT_FALSE(file.exist(Name("forest/trees", "oak", "Node")));
    EXPECT_FALSE(file.directory_exists(Path("forest/trees/old")));
    // The client's current folder was forest/trees. It is gone with its parent, so the client
    // falls back to the root.
    EXPECT_TRUE(file.get_current_directory().is_root());
    EXPECT_EQ(rec.last(ResourceFile::Reason_DirectoryRemoved)->notice.old_path, Path("forest"));
    // The root can't be removed; empty() is the call that clears the whole file.
    EXPECT_FALSE(file.remove_directory(Path("")));

    // Types removed from a folder, then everything.
    ASSERT_TRUE(file.put(&oak, Name("lib", "a", "T1")));
    ASSERT_TRUE(file.put(&oak, Name("lib", "b", "T1")));
    ASSERT_TRUE(file.put(&oak, Name("lib", "a", "T2")));
    ASSERT_TRUE(file.remove_type(Path("lib"), "T1"));
    EXPECT_EQ(GResourceIterator(file, Path("lib")).getCount(), 1);
    // An action and not a question: it deletes all resources and folders and returns whether that
    // worked.
    ASSERT_TRUE(file.empty());
    EXPECT_EQ(GResourceTypeIterator(file).getCount(), 0);
    EXPECT_FALSE(file.directory_exists(Path("lib")));
    EXPECT_EQ(rec.count(ResourceFile::Reason_DirectoryEmptied), 1);
}

TEST_F(ResourceFiles, ContentSurvivesCloseReopenAndPack)
{
    MakeFile();
    {
        ResourceFile file(m_path.c_str(), 1);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.io_mode(), 1);
        ExpectContent(file);
        // A reading client cannot change anything.
        TNode n(1);
        EXPECT_FALSE(file.put(&n, "x", "y"));
        EXPECT_EQ(file.error(), 4);
        EXPECT_FALSE(file.remove(Name("a/b", "leaf", "Node")));
        EXPECT_FALSE(file.pack());
        EXPECT_TRUE(file.exist(Name("a/b", "leaf", "Node")));
    }
    // Replaced and removed resources leave dead space until pack.
    {
        ResourceFile file(m_path.c_str(), 3);
        TNode big(9);
        big.label = std::string(5000, 'x').c_str();
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(file.put(&big, Name("tmp", "big", "Node")));
        ASSERT_TRUE(file.remove(Name("tmp", "big", "Node")));
        // Brings the file on disk up to date, so that the size taken next includes the dead space.
        ASSERT_TRUE(file.flush());
        int64_t before = FileSystem::GetFileSize(m_path.c_str());
        ASSERT_TRUE(file.pack());
        int64_t after = FileSystem::GetFileSize(m_path.c_str());
        // The ten labels put above come to 10 * 5000 = 50000 characters, so a gain of more than
        // 40000 bytes is expected, with some room for what else changes in the file.
        EXPECT_LT(after, before - 40000);
        ExpectContent(file);
        // Still usable for writing after pack.
        TNode late(11);
        ASSERT_TRUE(file.put(&late, Name("", "late", "Node")));
    }
    ResourceFile file(m_path.c_str(), 1);
    ExpectContent(file);
    EXPECT_TRUE(file.exist(Name("", "late", "Node")));
    EXPECT_TRUE(ResourceFile::IsValidToRead(m_path.c_str()));
    // Nothing of the packing is left in the folder.
    EXPECT_FALSE(FileSystem::Exists((m_path + ".pack0").c_str()));
}

TEST_F(ResourceFiles, ClientsShareOneServer)
{
    ResourceFile a(m_path.c_str(), 1 | 2);
    ResourceFile b(m_path.c_str(), 1);
    // A copy is a further client of the same server with the mode of its source, hence the count
    // of 3.
    ResourceFile c(a);
    ASSERT_TRUE(a.get_server());
    EXPECT_EQ(a.get_server(), b.get_server());
    EXPECT_EQ(a.get_server(), c.get_server());
    EXPECT_EQ(a.get_server()->getClientCount(), 3);
    EXPECT_EQ(b.io_mode(), 1);
    EXPECT_EQ(c.io_mode(), 3);
    TNode n(4);
    ASSERT_TRUE(c.put(&n, "n", "Node", false));
    // The cache belongs to the server: what one client loads, the others get as the same pointer,
    // and it outlives that client as long as others remain.
    GStreamable* shared = a.get("n", "Node", true);
    EXPECT_EQ(b.get("n", "Node", true), shared);
    a.close();
    EXPECT_EQ(b.get_server()->getClientCount(), 2);
    EXPECT_EQ(b.get_cached(Name("", "n", "Node")), shared);
    ResourceFile d;
    d = b;
    EXPECT_EQ(d.get_server(), b.get_server());
    // After a closed, the clients are b, c and then d, so the newest one stands at index 2.
    EXPECT_EQ(d.get_server()->getClient(2), &d);
    // All clients must be gone before `reader` opens the path, or it would join the server that c
    // made writable and the check below would fail.
    b.close();
    c.close();
    d.close();

    // A file open for reading only, asked for writing by another client,
    // becomes writable for that client.
    ResourceFile reader(m_path.c_str(), 1);
    ASSERT_FALSE(reader.get_server()->is_writable());
    ResourceFile writer(m_path.c_str(), 3);
    EXPECT_EQ(writer.get_server(), reader.get_server());
    EXPECT_EQ(writer.io_mode(), 3);
    // The right to write is held by each client: the server is writable now, yet `reader` keeps
    // mode 1. It sees the new resource but can't remove it.
    EXPECT_EQ(reader.io_mode(), 1);
    EXPECT_TRUE(writer.put(&n, "m", "Node"));
    EXPECT_TRUE(reader.exist("m", "Node"));
    EXPECT_FALSE(reader.remove("m", "Node"));
}

TEST_F(ResourceFiles, RawBlocksLieAtTheirOffsets)
{
    MakeFile();
    ResourceFile file(m_path.c_str(), 1);
    ResourceBlock raw = file.get_resource_block(Name("a", "bytes", "Raw"));
    ASSERT_TRUE(raw.present);
    EXPECT_FALSE(raw.object);
    EXPECT_FALSE(raw.skip_only);
    ASSERT_EQ(raw.length, 300);
    // A raw block has no object record, so both calls give null although the resource exists.
    EXPECT_EQ(file.get(Name("a", "bytes", "Raw")), nullptr);
    EXPECT_EQ(file.read_class_name(Name("a", "bytes", "Raw")), nullptr);
    EXPECT_FALSE(file.get_resource_block("none", "Raw").present);

    // The file read as plain bytes has the block at its offset...
    ResourceBytes whole = ReadFile(m_path);
    // Guards the indexing below against a block that reaches past the end of the file.
    ASSERT_LE(size_t(raw.start + raw.length), whole.size());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(uint8_t(whole[size_t(raw.start + i)]), uint8_t(i * 7));
    // ...and so does the server's stream, under its lock.
    ResourceFileServer* server = file.get_server();
    {
        // The stream and its position are shared by the server's clients, so the lock has to cover
        // the seek and the read together.
        GSingleLock lock(server->getLock());
        ipstream* s = server->stream();
        s->clear();
        // Starts inside the block: its byte 100 is 700 modulo 256 = 188.
        s->seekg(raw.start + 100);
        unsigned char b[10];
        ASSERT_EQ(s->readBytes(b, 10), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(b[i], uint8_t((100 + i) * 7));
    }

    // Raw copies of part of a stream, and between files.
    std::string otherPath = m_dir + "other.res";
    // TearDown removes just the fixture's own path, so this test clears the second file here and
    // again at its end.
    FileSystem::Remove(otherPath.c_str());
    {
        ResourceFile other(otherPath.c_str(), 3);
        impstream part(whole.data() + raw.start, 300);
        ASSERT_TRUE(other.copy_from(Name("", "part", "Raw"), part, 50));
        EXPECT_EQ(other.get_resource_block("part", "Raw").length, 50);
        // Holds 10 bytes where 50 are asked for: the copy fails, sets an error and leaves no entry
        // behind.
        impstream shortIn(whole.data(), 10);
        EXPECT_FALSE(other.copy_from(Name("", "short", "Raw"), shortIn, 50));
        EXPECT_NE(other.error(), 0);
        EXPECT_FALSE(other.exist("short", "Raw"));
        ASSERT_TRUE(other.copy_from(Name("c", "tree", "Scene"), file, Name("", "Scene", "Scene")));
        ASSERT_TRUE(other.copy_from(Name("c", "bytes", "Raw"), file, Name("a", "bytes", "Raw")));
        // The error of the short copy is no longer reported after the copies that succeeded.
        EXPECT_EQ(other.error(), 0);
    }
    {
        ResourceFile other(otherPath.c_str(), 1);
        std::unique_ptr<TNode> graph(MakeGraph());
        std::unique_ptr<GStreamable> tree(other.get(Name("c", "tree", "Scene")));
        EXPECT_TRUE(SameGraph(graph.get(), g_cast<TNode>(tree.get())));
        ompstream out;
        ASSERT_TRUE(other.extract_to(out, Name("c", "bytes", "Raw")));
        ASSERT_EQ(out.length(), 300);
        EXPECT_EQ(std::memcmp(out.buffer(), whole.data() + raw.start, 300), 0);
    }
    FileSystem::Remove(otherPath.c_str());
}

TEST_F(ResourceFiles, AnObjectBlockReadsThroughADeflateStreamOnTheWholeFile)
{
    MakeFile();
    for (bool packed : {false, true})
    {
        if (packed)
        {
            ResourceFile file(m_path.c_str(), 3);
            ASSERT_TRUE(file.pack());
        }
        // Looked up anew in each round, since packing may move the block.
        long start;
        {
            ResourceFile file(m_path.c_str(), 1);
            ResourceBlock block = file.get_resource_block("Scene", "Scene");
            ASSERT_TRUE(block.present && block.object && block.length > 0);
            start = block.start;
        }
        izpstream in(m_path.c_str(), IO_Read);
        ASSERT_TRUE(in.good());
        // Goes straight to the offset the directory gave; from here on the object is read without
        // any ResourceFile.
        in.seekg(start);
        std::unique_ptr<TNode> scene(in.readPointer<TNode>());
        std::unique_ptr<TNode> graph(MakeGraph());
        EXPECT_TRUE(SameGraph(graph.get(), scene.get())) << (packed ? "packed" : "as written");
    }
}

TEST_F(ResourceFiles, TheFileItselfIsPersistent)
{
    MakeFile();
    ResourceFile file(m_path.c_str(), 3);
    ASSERT_TRUE(file.set_current_directory(Path("a/b")));
    file.set_type("Node");
    ompstream os;
    os.writeStreamablePointer(&file, true);
    // Closed before the record is read, so `back` has to open the file by itself and can't just
    // join this client's server.
    file.close();
    impstream is(os.buffer(), os.length());
    std::unique_ptr<ResourceFile> back(is.readPointer<ResourceFile>());
    ASSERT_TRUE(back && back->is_open());
    EXPECT_EQ(back->io_mode(), 3);
    EXPECT_EQ(back->get_current_directory(), Path("a/b"));
    EXPECT_EQ(back->get_type(), "Node");
    // Found by its bare name, which works because both the folder a/b and the type Node came back
    // with the record.
    EXPECT_TRUE(back->exist("leaf"));
}

TEST_F(ResourceFiles, ForeignAndMissingFilesAreRefusedUntouched)
{
    EXPECT_FALSE(ResourceFile::IsValidToRead(m_path.c_str()));
    ResourceFile none(m_path.c_str(), 1);
    EXPECT_FALSE(none.is_open());
    EXPECT_EQ(none.error(), 4);
    // Opening a missing file for reading must not create it.
    EXPECT_FALSE(FileSystem::Exists(m_path.c_str()));
    EXPECT_EQ(none.get("x"), nullptr);

    ResourceBytes text(5000, 'q');
    WriteFile(m_path, text);
    // Asks for writing, which would create or extend a resource file, yet foreign content is
    // refused and its bytes stay the same.
    ResourceFile foreign(m_path.c_str(), 3);
    EXPECT_FALSE(foreign.is_open());
    EXPECT_EQ(ReadFile(m_path), text);
    EXPECT_FALSE(ResourceFile::IsValidToRead(m_path.c_str()));

    // An empty file opened for writing becomes a resource file.
    WriteFile(m_path, ResourceBytes());
    {
        ResourceFile empty(m_path.c_str(), 3);
        EXPECT_TRUE(empty.is_writable());
    }
    EXPECT_TRUE(ResourceFile::IsValidToRead(m_path.c_str()));
}

TEST_F(ResourceFiles, TruncatedFilesAreRefusedOrReadOnlyAndNeverWritten)
{
    MakeFile();
    ResourceBytes good = ReadFile(m_path);
    ASSERT_GT(good.size(), 200u);
    int refused = 0, older = 0;
    // Tries each proper prefix of the file. Length 0 stands apart: an empty file opened for
    // writing becomes a new resource file, so it is neither refused nor an older state, and its
    // bytes do change.
    for (size_t n = 0; n < good.size(); ++n)
    {
        ResourceBytes cut(good.begin(), good.begin() + long(n));
        WriteFile(m_path, cut);
        {
            ResourceFile file(m_path.c_str(), 3);
            if (!file.is_open())
                ++refused;
            else if (n > 0)
            {
                // An older complete state, which is never written over.
                ++older;
                // Mode 3 was asked for, but the client gets reading alone.
                EXPECT_EQ(file.io_mode(), 1) << n;
                EXPECT_FALSE(file.exist(Name("a/b", "leaf", "Node"))) << n;
                TNode t(1);
                EXPECT_FALSE(file.put(&t, "t", "Node"));
            }
        }
        if (n > 0)
        {
            // Compared after the file's scope has ended, so a write made while closing would show
            // as well.
            EXPECT_EQ(ReadFile(m_path), cut) << "cut to " << n;
        }
    }
    // Both outcomes must have occurred, or the checks in the loop would have proved nothing.
    EXPECT_GT(refused, 0);
    EXPECT_GT(older, 0);
}

TEST_F(ResourceFiles, DamagedBytesAreRefusedOrFailCleanlyAndNeverWritten)
{
    MakeFile();
    ResourceBytes good = ReadFile(m_path);
    int opened = 0, refused = 0, damagedReads = 0;
    for (size_t i = 0; i < good.size(); ++i)
    {
        ResourceBytes bad = good;
        // XOR with a value other than zero changes the byte whatever it was, so each round has
        // exactly one damaged byte.
        bad[i] ^= char(0x5A);
        WriteFile(m_path, bad);
        {
            ResourceFile file(m_path.c_str(), 3);
            if (!file.is_open())
            {
                ++refused;
                continue;
            }
            ++opened;
            // Whatever the directory names reads back right or is refused.
            for (const char* folder : {"", "a", "a/b"})
                for (GResourceIterator it(file, Path(folder)); it; ++it)
                {
                    try
                    {
                        // Gives null for the raw block, which is why the object is tested before
                        // its type is checked.
                        std::unique_ptr<GStreamable> object(file.get(*it));
                        if (object)
                        {
                            EXPECT_NE(g_cast<TNode>(object.get()), nullptr);
                        }
                    }
                    catch (const InvalidPStream_Exception&)
                    {
                        // Counted, not failed: a damaged record may be refused by this exception.
                        // Any other exception type leaves the loop and fails the test.
                        ++damagedReads;
                    }
                    ompstream sink;
                    // The result is ignored on purpose, as the damage may or may not lie in this
                    // block; the call just has to return without throwing.
                    file.extract_to(sink, *it);
                }
        }
        EXPECT_EQ(ReadFile(m_path), bad) << "byte " << i;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(damagedReads, 0);
}
