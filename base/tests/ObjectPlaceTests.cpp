// Object places: object files, the shared cache, copies and equality, the
// missing-file question, memory and resource placements, file formats.
#include "base/tests/TestObjects.h"

#include "base/FileFind.h"
#include "base/FileSystem.h"
#include "base/GCollection.h"
#include "base/GObjectPlace.h"
#include "base/TGVector.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A file that cannot be opened gives an empty string, not an error. Binary mode keeps each byte as
// stored, which the byte-for-byte comparisons and the damaged-file test depend on.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text files read as GText objects: a format the base does not know.
class TextFormat : public GObjectFileFormat
{
public:
    // Zero reports that nothing was written; put turns it into false, as the end of the formats
    // test checks.
    unsigned char write_object(const char*, GStreamable*) const override { return 0; }
    GStreamable* read_object(const char* file) const override
    {
        // Going through read_object_class_name keeps both answers in step: a missing file or
        // another extension has no class name and so gives no object.
        if (read_object_class_name(file).isEmpty())
            return nullptr;
        return new GText(ReadAll(file).c_str());
    }
    // Decides from the extension and the file's existence, without looking at the content. The
    // empty string means the file is not one of this format's.
    GString read_object_class_name(const char* file) const override
    {
        GFile f(file);
        return f.get_extension() == ".txt" && f.exists() ? GString("GText") : GString();
    }
};

// Gives each test a directory of its own, named after the test, and checks that the test classes
// have as many live objects afterwards as before.
class ObjectPlaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the test body makes anything. Comparing with this count, not with zero,
        // keeps objects that were alive earlier from counting as leaks.
        m_live = LiveTestObjects();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // For the test MemoryPlacements the directory ends in "places_MemoryPlacements/". The
        // closing slash is needed because file() merely joins the two strings.
        m_dir = std::string(::testing::TempDir()) + "places_" + info->name() + "/";
        FileSystem::CreateDirectory(m_dir.c_str());
    }
    void TearDown() override
    {
        // The ask function is static and outlives the test. Clearing it here covers a test that
        // returned early from a failed ASSERT and never reached its own reset.
        GObjectFilePlacement::SetAskUserForFileNameFunction(nullptr);
        // The locals of the test body are gone by now, so the places declared there have already
        // let go of their cached objects.
        EXPECT_EQ(LiveTestObjects(), m_live) << "objects leaked";
    }
    std::string file(const char* name) const { return m_dir + name; }

    // An object file holding the reference graph.
    std::string MakeObjectFile(const char* name)
    {
        std::string path = file(name);
        std::unique_ptr<TNode> graph(MakeGraph());
        GObjectPlace place(path.c_str(), true, nullptr);
        // EXPECT is used because a gtest ASSERT returns without a value and does not compile in a
        // function that returns a string. After a failed put the path is still returned.
        EXPECT_TRUE(place.put(graph.get(), false));
        return path;
    }

    int m_live = 0;
    std::string m_dir;
};

// Compares by content with a newly made reference graph, so separately loaded copies pass as well
// as cached ones. The argument stays the caller's; the reference graph is freed on return.
bool IsGraph(GObject* object)
{
    std::unique_ptr<TNode> graph(MakeGraph());
    TNode* node = g_cast<TNode>(object);
    return node && SameGraph(graph.get(), node);
}
} // namespace

TEST_F(ObjectPlaces, ObjectFilesAreGzipStreamsOfOneRecord)
{
    std::string path = MakeObjectFile("tree.3oz");
    GObjectPlace place(path.c_str(), true, nullptr);
    EXPECT_TRUE(place.exists());
    EXPECT_EQ(place.get_class(), &TNode::gMetaClass_);
    EXPECT_EQ(place.get_filename(), GFile(path.c_str()));
    EXPECT_EQ(place.get_string(), GString(path.c_str()));
    std::unique_ptr<GObject> object(place.get(false));
    EXPECT_TRUE(IsGraph(object.get()));
    // Without an argument get hands out an object of the caller's own, as get(false) does, so both
    // are deleted here. What get(true) returns is held by the places and must not be put in a
    // unique_ptr.
    std::unique_ptr<GObject> again(place.get());
    EXPECT_NE(object.get(), again.get());

    // zlib's own gzip reader finds the signature and the pointer record.
    gzFile gz = gzopen(path.c_str(), "rb");
    ASSERT_TRUE(gz);
    // Fourteen bytes reach just to the first letter of the class name: the record's tag is at
    // offset 8, four bytes follow it at 9 to 12, and the "T" of "TNode" is at 13.
    unsigned char head[14];
    ASSERT_EQ(gzread(gz, head, sizeof head), int(sizeof head));
    gzclose(gz);
    EXPECT_EQ(std::memcmp(head, "MRVOBJ", 6), 0);
    EXPECT_EQ(head[8], 0xB2);
    EXPECT_EQ(std::memcmp(head + 13, "T", 1), 0);

    // Writing again replaces the file whole; nothing else stays behind.
    TLeaf leaf(3, 1.0);
    ASSERT_TRUE(place.put(&leaf, false));
    EXPECT_EQ(place.get_class(), &TLeaf::gMetaClass_);
    // The directory belongs to this test alone, so a count of 1 means that put left no temporary
    // or backup file beside tree.3oz.
    EXPECT_EQ(FileFind((m_dir + "*").c_str(), 1, false).getCount(), 1);
}

TEST_F(ObjectPlaces, MissingDamagedAndEmptyPlaces)
{
    GObjectPlace missing(file("none.3oz").c_str(), true, nullptr);
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.get(false), nullptr);
    EXPECT_EQ(missing.get(true), nullptr);
    EXPECT_EQ(missing.get_class(), nullptr);

    std::string path = MakeObjectFile("bad.3oz");
    std::string bytes = ReadAll(path);
    // XOR with a non-zero value is certain to change the byte, whatever it held. The length stays
    // the same, so the damage has to be found from the content.
    bytes[bytes.size() / 2] ^= 0x55;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the place reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    GObjectPlace bad(path.c_str(), 1, nullptr);
    // A damaged file still exists. A caller has to check what get returns and cannot rely on
    // exists alone.
    EXPECT_TRUE(bad.exists());
    EXPECT_EQ(bad.get(false), nullptr);
    EXPECT_EQ(bad.get(true), nullptr);

    std::ofstream(file("text.3oz")) << "not an object";
    EXPECT_EQ(GObjectPlace(file("text.3oz").c_str(), 1, nullptr).get(), nullptr);

    GObjectPlace empty;
    GObjectPlace alsoEmpty("", 1, nullptr);
    // A real path is not enough: with 0 as the second argument the place is empty, just like one
    // made without a path.
    GObjectPlace noKind(path.c_str(), 0, nullptr);
    EXPECT_TRUE(empty.is_empty() && alsoEmpty.is_empty() && noKind.is_empty());
    EXPECT_EQ(empty, alsoEmpty);
    EXPECT_FALSE(empty.exists());
    EXPECT_EQ(empty.get(true), nullptr);
    EXPECT_EQ(empty.get_string(), "");
    EXPECT_FALSE(empty.put(nullptr));
    TNode n(1);
    EXPECT_FALSE(empty.put(&n));
    EXPECT_FALSE(GObjectPlace(path.c_str(), 1, nullptr).put(nullptr));
}

TEST_F(ObjectPlaces, EqualPlacesShareOneCachedObject)
{
    std::string path = MakeObjectFile("shared.3oz");
    GObjectPlace a(path.c_str(), true, nullptr);
    // The directory x is never made, so the path has to be reduced as text for a and b to be
    // equal; looking each part up on disk could fail at x.
    GObjectPlace b((m_dir + "./x/../shared.3oz").c_str(), true, nullptr);
    ASSERT_EQ(a, b);
    GObject* first = a.get(true);
    ASSERT_TRUE(IsGraph(first));
    EXPECT_EQ(a.get(true), first);
    EXPECT_EQ(b.get(true), first);
    // A GPointer watches the object without keeping it alive and tests false once the object is
    // destroyed. The raw pointer could not tell.
    GPointer alive(first);

    // The object stays while any place holds it.
    a.empty_cache(false);
    // Here a has let go, but b still holds the object.
    EXPECT_TRUE(alive);
    {
        // The copy is made from a place that no longer holds the object, yet it gets the one b
        // keeps. When c ends, it gives up its own hold and leaves b's alone.
        GObjectPlace c(a);
        EXPECT_EQ(c.get(true), first);
    }
    EXPECT_TRUE(alive);
    b.empty_cache(false);
    EXPECT_FALSE(alive) << "released by its last holder";

    // empty_cache(true) destroys it for every place: the next get reads again.
    GObject* second = a.get(true);
    EXPECT_EQ(b.get(true), second);
    GPointer secondAlive(second);
    b.empty_cache(true);
    EXPECT_FALSE(secondAlive);
    GObject* third = a.get(true);
    ASSERT_TRUE(IsGraph(third));
    EXPECT_EQ(b.get(true), third);

    // An object its users destroyed is noticed and loaded again.
    GStreamable::destroy(g_cast<GStreamable>(third));
    // Both a and b still held the destroyed object. The first get through b loads a new one, and a
    // then has to find that one instead of loading another.
    GObject* fourth = b.get(true);
    ASSERT_TRUE(IsGraph(fourth));
    EXPECT_EQ(a.get(true), fourth);

    // A new object stored at the place: holders keep the old one until they
    // let go, new loads give the new one.
    GPointer fourthAlive(fourth);
    TNode replacement(42);
    ASSERT_TRUE(a.put(&replacement, false));
    GObjectPlace d(path.c_str(), true, nullptr);
    TNode* fresh = g_cast<TNode>(d.get(true));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->value, 42);
    EXPECT_TRUE(fourthAlive);
    // Until this call a and b both hold the fourth object. Moving b over to the fresh one leaves a
    // as the last holder, which is why emptying a just below destroys the fourth.
    EXPECT_EQ(b.get(true), fresh) << "a stale holder loads again";
    a.empty_cache(false);
    EXPECT_FALSE(fourthAlive);

    // Places going away release what they hold.
    GPointer freshAlive(fresh);
    // a was emptied above, so after this d is the sole holder of the fresh object.
    b.empty_cache(false);
    EXPECT_TRUE(freshAlive);
    {
        // The move passes d's hold to `gone`, and the end of the block releases it. Had d kept a
        // hold of its own, the object would still be alive below.
        GObjectPlace gone(std::move(d));
    }
    EXPECT_FALSE(freshAlive);
}

TEST_F(ObjectPlaces, CopyRemoveAndEquality)
{
    std::string path = MakeObjectFile("source.3oz");
    GObjectPlace source(path.c_str(), true, nullptr);
    GObjectPlace target(file("copy.3oz").c_str(), true, nullptr);
    EXPECT_NE(source, target);
    ASSERT_TRUE(source.copy_to(target));
    EXPECT_EQ(ReadAll(path), ReadAll(file("copy.3oz")));
    // Copying a place onto itself succeeds and must leave the file whole; the later check that
    // source exists relies on it.
    EXPECT_TRUE(source.copy_to(source));
    ASSERT_TRUE(target.remove());
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(FileSystem::Exists(file("copy.3oz").c_str()));
    EXPECT_FALSE(target.copy_to(source)) << "nothing to copy";
    EXPECT_TRUE(source.exists());

    // Assignment and copies.
    GObjectPlace copy(source);
    EXPECT_EQ(copy, source);
    // Equal places have separate placement objects, so giving the copy another placement, as the
    // next step does, leaves source as it was.
    EXPECT_NE(copy.get_placement(), source.get_placement());
    copy = target;
    EXPECT_EQ(copy, target);
    // The place takes over the new placement; the test keeps no pointer to it and deletes nothing.
    copy = new GObjectFilePlacement(path.c_str());
    EXPECT_EQ(copy, source);
    GObjectPlace moved(std::move(copy));
    EXPECT_TRUE(copy.is_empty());
    EXPECT_EQ(moved, source);
}

TEST_F(ObjectPlaces, PlacesTravelInStreamsAndVectors)
{
    std::string path = MakeObjectFile("v.3oz");
    GObjectPlace place(path.c_str(), true, nullptr);
    GObjectPlace empty;
    ompstream os, ps;
    os.writeStreamable(&place);
    os.writeStreamable(&empty);
    ps.writeStreamablePointer(&place, true);
    impstream is(os.buffer(), os.length());
    GObjectPlace embedded;
    is.readStreamable(&embedded);
    // Starts out with a real path, so that the check for an empty place below shows that reading
    // replaced the old value.
    GObjectPlace readEmpty(path.c_str(), 1, nullptr);
    is.readStreamable(&readEmpty);
    impstream pis(ps.buffer(), ps.length());
    std::unique_ptr<GObjectPlace> pointer(pis.readPointer<GObjectPlace>());
    EXPECT_EQ(embedded, place);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(*pointer, place);
    EXPECT_TRUE(readEmpty.is_empty());
    std::unique_ptr<GObject> object(embedded.get());
    EXPECT_TRUE(IsGraph(object.get()));

    // A vector of places grows and copies like one of values.
    TGVector<GObjectPlace> places(2);
    // Nine appends to a vector made for two force it to grow. Inserting at 3 then moves f3 to f8
    // up to indexes 4 to 9, which gives ten elements with f8 last.
    for (int i = 0; i < 9; ++i)
        places.append(GObjectPlace(file(("f" + std::to_string(i)).c_str()).c_str(), 1, nullptr));
    places.insert(3, place);
    TGVector<GObjectPlace> copy(places);
    ASSERT_EQ(copy.getCount(), 10);
    EXPECT_EQ(copy[3], place);
    EXPECT_EQ(copy[9].get_filename(), GFile(file("f8").c_str()));
    // The one held object survives the vector's growth with its place.
    TGVector<GObjectPlace> holders(1);
    // The vector stores a copy, and it is this copy that loads the object below. `place` itself
    // never calls get(true), so clearing the vector drops the last hold.
    holders.append(place);
    GObject* held = holders[0].get(true);
    GPointer heldAlive(held);
    for (int i = 0; i < 20; ++i)
        holders.append(GObjectPlace());
    EXPECT_TRUE(heldAlive);
    EXPECT_EQ(holders[0].get(true), held);
    holders.clear();
    EXPECT_FALSE(heldAlive);
}

TEST_F(ObjectPlaces, AllPlacesAndSiblings)
{
    std::string p1 = file("one.3oz"), p2 = file("two.3oz");
    GObjectPlace a(p1.c_str(), 1, nullptr), b(p2.c_str(), 1, nullptr);
    GObjectPlace a2(p1.c_str(), 1, nullptr), empty;
    TGVector<GObjectPlace> all;
    GObjectPlace::GetAllPlaces(all);
    int ones = 0, twos = 0;
    for (const GObjectPlace& p : all)
    {
        EXPECT_FALSE(p.is_empty());
        // The comparison adds 0 or 1. Both a and a2 name the first file, yet the count must be 1,
        // because equal places are collected once.
        ones += p == a;
        twos += p == b;
    }
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(twos, 1);
    // Collecting again finds no new distinct place (its own copies are
    // equal to the places they copy).
    long count = all.getCount();
    GObjectPlace::GetAllPlaces(all);
    EXPECT_EQ(all.getCount(), count);

    TGVector<GObjectPlace*> siblings;
    a.get_siblings(siblings);
    // The place asked is among its own siblings, so the rebinding loop below has to skip it.
    EXPECT_NE(siblings.indexOf(&a), -1);
    EXPECT_NE(siblings.indexOf(&a2), -1);
    EXPECT_EQ(siblings.indexOf(&b), -1);
    // The siblings are pointers to the living places, not copies. Assigning through them therefore
    // changes a2 itself.
    for (GObjectPlace* s : siblings)
        EXPECT_EQ(*s, a);
    // Rebinding every sibling moves them all.
    for (GObjectPlace* s : siblings)
        if (s != &a)
            *s = b;
    EXPECT_EQ(a2, b);
    GCollection list(10, 10, false);
    b.get_siblings(list);
    // b and a2 now name the second file, and so do elements of `all`, which are places too.
    EXPECT_GE(list.getCount(), 3);
    EXPECT_TRUE(list.contains(&a2));
}

TEST_F(ObjectPlaces, MissingFilesAskTheUser)
{
    // Static because the ask function is a plain function pointer: a lambda converts to one only
    // if it captures nothing.
    static std::string asked, answer;
    auto ask = [](GFile& f) -> bool
    {
        asked = f.c_str();
        if (answer.empty())
            return false;
        f = answer.c_str();
        return true;
    };
    GObjectFilePlacement::AskFunction function = ask;
    // The setter returns the function that was set before, here none.
    EXPECT_EQ(GObjectFilePlacement::SetAskUserForFileNameFunction(function), nullptr);
    EXPECT_EQ(GObjectFilePlacement::s_AskFunction, function);

    std::string real = MakeObjectFile("found.3oz");
    GObjectPlace place(file("lost.3oz").c_str(), true, nullptr);
    answer.clear();
    EXPECT_FALSE(place.change_not_exists());
    EXPECT_EQ(asked, file("lost.3oz"));
    // A refused question leaves the place bound to the missing file.
    EXPECT_EQ(place.get_filename(), GFile(file("lost.3oz").c_str()));

    // The answer is made absolute.
    std::string cwd = FileSystem::GetCurrentDirectory().c_str();
    ASSERT_TRUE(FileSystem::SetCurrentDirectory(m_dir.c_str()));
    answer = "found.3oz";
    // The result is kept and checked later, so that the process has its old current directory back
    // before the checks run.
    bool changed = place.change_not_exists();
    FileSystem::SetCurrentDirectory(cwd.c_str());
    EXPECT_TRUE(changed);
    EXPECT_EQ(place.get_filename(), GFile(real.c_str()));
    EXPECT_TRUE(place.exists());

    // An existing file is not asked about.
    asked.clear();
    EXPECT_TRUE(place.change_not_exists());
    EXPECT_TRUE(asked.empty());
    GObjectFilePlacement::s_AskFunction = nullptr;
    // With no function set there is nobody to ask, and the missing file stays missing.
    EXPECT_FALSE(GObjectPlace(file("lost.3oz").c_str(), 1, nullptr).change_not_exists());
}

TEST_F(ObjectPlaces, MemoryPlacements)
{
    std::unique_ptr<TNode> graph(MakeGraph());
    // A placement made from a pointer does not own the object: `graph` remains its owner and has
    // to outlive this use.
    GObjectPlace place(new GObjectInMemoryPlacement(graph.get()));
    EXPECT_TRUE(place.exists());
    // get(true) gives the very object the placement was made with, while get(false) below makes a
    // copy that the caller owns.
    EXPECT_EQ(place.get(true), graph.get());
    EXPECT_EQ(place.get_class(), &TNode::gMetaClass_);
    std::unique_ptr<GObject> copy(place.get(false));
    EXPECT_NE(copy.get(), graph.get());
    EXPECT_TRUE(IsGraph(copy.get()));
    EXPECT_EQ(place.get_string().str().find('<'), std::string::npos);

    GObjectPlace same(place);
    EXPECT_EQ(same, place);
    // The copy has the same content as the original graph but is another object. Memory placements
    // compare by the object they refer to.
    GObjectPlace other(new GObjectInMemoryPlacement(g_cast<GStreamable>(copy.get())));
    EXPECT_NE(other, place);

    // Storing keeps a copy, seen through every copy of the placement.
    TLeaf leaf(8, 0.5);
    ASSERT_TRUE(same.put(&leaf));
    TLeaf* stored = g_cast<TLeaf>(place.get(true));
    ASSERT_TRUE(stored);
    // The leaf is a local of this test, so the place has to hold a copy of it and not its address.
    EXPECT_NE(stored, &leaf);
    EXPECT_EQ(stored->value, 8);

    // Read back from a stream, the placement owns its object.
    ompstream os;
    os.writeStreamable(&place);
    GObjectPlace back;
    {
        impstream is(os.buffer(), os.length());
        is.readStreamable(&back);
    }
    TLeaf* backLeaf = g_cast<TLeaf>(back.get(true));
    ASSERT_TRUE(backLeaf);
    EXPECT_EQ(backLeaf->weight, 0.5);
    // Assigning null empties the place, which frees the object it owned.
    back = nullptr;

    // An object it does not own, destroyed by its owner: the place is gone.
    GObjectPlace weak(new GObjectInMemoryPlacement(g_cast<GStreamable>(copy.get())));
    copy.reset();
    EXPECT_FALSE(weak.exists());
    EXPECT_EQ(weak.get(true), nullptr);
}

TEST_F(ObjectPlaces, ResourcePlacements)
{
    std::string lib = file("lib.res");
    GResourceFullName name(GResourcePath("trees"), "oak", "Node");
    ResourceFile res(lib.c_str(), 3);
    ResourceObjectPlacement* placement = new ResourceObjectPlacement(res, name);
    // Closed before the first put, so from here on the placement has to reach the library without
    // the test's open file.
    res.close();
    GObjectPlace place(placement);
    EXPECT_FALSE(place.exists());
    std::unique_ptr<TNode> graph(MakeGraph());
    ASSERT_TRUE(place.put(graph.get()));
    EXPECT_TRUE(place.exists());
    EXPECT_EQ(place.get_class(), &TNode::gMetaClass_);
    std::unique_ptr<GObject> object(place.get());
    EXPECT_TRUE(IsGraph(object.get()));
    EXPECT_EQ(place.get_string(), GString(lib.c_str()) + "<trees/oak:Node>");
    EXPECT_EQ(place.get_filename(), GFile(lib.c_str()));
    GObjectPlace equal(new ResourceObjectPlacement(lib.c_str(), name));
    EXPECT_EQ(equal, place);
    // The shared cache works for resources as for files: equal places give one object.
    EXPECT_EQ(equal.get(true), place.get(true));

    // Resource to file and back: the bytes travel unchanged, and an object
    // file kept as raw bytes in a resource file still loads.
    GObjectPlace out(file("out.3oz").c_str(), 1, nullptr);
    ASSERT_TRUE(MakeObjectFile("in.3oz").size());
    GObjectPlace in(file("in.3oz").c_str(), 1, nullptr);
    GObjectPlace raw(new ResourceObjectPlacement(
        lib.c_str(), GResourceFullName(GResourcePath(), "in.3oz", "File")));
    ASSERT_TRUE(in.copy_to(raw));
    // The entry's type is "File", so the class has to come from the stored bytes and not from the
    // resource's name.
    EXPECT_EQ(raw.get_class(), &TNode::gMetaClass_);
    std::unique_ptr<GObject> fromRaw(raw.get());
    EXPECT_TRUE(IsGraph(fromRaw.get()));
    ASSERT_TRUE(raw.copy_to(out));
    EXPECT_EQ(ReadAll(file("in.3oz")), ReadAll(file("out.3oz")));
    // Resource to resource.
    GObjectPlace moved(new ResourceObjectPlacement(
        lib.c_str(), GResourceFullName(GResourcePath("x"), "oak", "Node")));
    ASSERT_TRUE(place.copy_to(moved));
    std::unique_ptr<GObject> movedObject(moved.get());
    EXPECT_TRUE(IsGraph(movedObject.get()));

    ASSERT_TRUE(place.remove());
    EXPECT_FALSE(place.exists());
    // `equal` was never touched, but its resource was the one removed.
    EXPECT_FALSE(equal.exists());
    // Destroys the object that `place` and `equal` got from the cache above; removing the resource
    // is a separate step from that.
    place.empty_cache(true);
    FileSystem::Remove(lib.c_str());
}

TEST_F(ObjectPlaces, FormatsAreFoundForFilesWithoutOne)
{
    std::string txt = file("note.txt");
    std::ofstream(txt) << "some words";
    EXPECT_EQ(GObjectFileFormat::FindFormatFor(txt.c_str()), nullptr);
    {
        // A format takes part in the search while it is alive: the same question gives null before
        // this line and again after the block ends.
        TextFormat text;
        EXPECT_EQ(GObjectFileFormat::FindFormatFor(txt.c_str()), &text);
        GObjectPlace place(txt.c_str(), true, nullptr);
        EXPECT_EQ(place.get_class(), GMetaClass::FindByName("GText"));
        std::unique_ptr<GObject> object(place.get());
        GText* t = g_cast<GText>(object.get());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getText(), "some words");
        // Object files are still the default format's.
        std::string obj = MakeObjectFile("obj.3oz");
        EXPECT_EQ(GObjectFileFormat::FindFormatFor(obj.c_str()),
                  &GObjectFileFormat::DefaultFormat());
        // A format that does not write refuses put.
        GObjectPlace withFormat(txt.c_str(), true, &text);
        GText g("x");
        // Here write_object answers 0, so nothing is stored and put reports failure.
        EXPECT_FALSE(withFormat.put(&g));
    }
    EXPECT_EQ(GObjectFileFormat::FindFormatFor(txt.c_str()), nullptr);
}

namespace
{
// The default format, counting its reads and taking its time over them.
class CountingFormat : public GObjectFileFormat
{
public:
    GStreamable* read_object(const char* file) const override
    {
        ++reads;
        // Keeps the first read going long enough for the other threads to ask for the same object
        // meanwhile. Without the pause it might be done before they arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return GObjectFileFormat::read_object(file);
    }
    // Mutable because read_object is const, atomic because several threads could be in it at once.
    mutable std::atomic<int> reads{0};
};
} // namespace

TEST_F(ObjectPlaces, ThreadsSharingAPlaceLoadItOnce)
{
    std::string path = MakeObjectFile("threads.3oz");
    CountingFormat format;
    const int n = 8;
    std::vector<std::unique_ptr<GObjectPlace>> places;
    for (int i = 0; i < n; ++i)
        places.emplace_back(new GObjectPlace(path.c_str(), true, &format));
    // Each thread writes its own element and the results are read after the joins, so no lock is
    // needed.
    std::vector<GObject*> got(n, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back(
            [&, i]
            {
                ++ready;
                // Holds each thread until all eight have started, so that their calls to get(true)
                // overlap as much as possible.
                while (ready < n)
                    std::this_thread::yield();
                got[size_t(i)] = places[size_t(i)]->get(true);
            });
    for (std::thread& t : threads)
        t.join();
    // Eight separate but equal places must lead to a single read, with the threads that come later
    // waiting for its result.
    EXPECT_EQ(format.reads, 1);
    ASSERT_TRUE(IsGraph(got[0]));
    for (GObject* g : got)
        EXPECT_EQ(g, got[0]);
    GPointer alive(got[0]);
    // Destroys the eight places and with them their holds, so the shared object has to go too.
    places.clear();
    EXPECT_FALSE(alive);
}
