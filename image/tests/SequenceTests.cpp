// Image sequences and the locations that share them.
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"

#include "base/pstream.h"

#include "image/tests/ImageTestSupport.h"

#include <atomic>
#include <memory>
#include <random>
#include <thread>

using imgtest::TempDir;

namespace
{
/// Numbered BMP files, each filled with a colour of its number.
TGVector<GObjectPlace> WriteFrames(const TempDir& dir, int count)
{
    // Place i leads to a file whose red is 10 * i, so a frame read through any sequence can be
    // told from its colour. The count must stay at 25 or below for the red to fit a byte; the
    // tests use 12 at most.
    TGVector<GObjectPlace> places;
    for (int i = 0; i < count; ++i)
    {
        PixelMap m(3, 2, AbstractImage::RGB, nullptr);
        m.full_fill(RGB_Color(static_cast<unsigned char>(10 * i), 1, 2));
        const std::string name = dir.file("f" + std::to_string(100 + i) + ".bmp");
        EXPECT_TRUE(m.save(name.c_str()));
        places.append(GObjectPlace(name.c_str(), 1, nullptr));
    }
    return places;
}

CachedPMSequence* Cached(const PixelMapLocation& l)
{
    // The sequence is asked of the location, not remembered from its construction, since a
    // location may drop the object it was given for an equal one already in use. The pointer is
    // null for other kinds of sequence and is not owned by the caller.
    return dynamic_cast<CachedPMSequence*>(l.get_sequence());
}

std::vector<long> CachedFrames(CachedPMSequence* s, long upTo)
{
    // The frames come in ascending order, whatever the order in which they were read; upTo itself
    // is not included.
    std::vector<long> frames;
    for (long i = 0; i < upTo; ++i)
        if (s->is_cached(i))
            frames.push_back(i);
    return frames;
}

/// A memory sequence that counts its destruction and comparisons and
/// records the frames asked whether they exist.
class ProbeSequence : public MemoryPMSequence
{
public:
    using MemoryPMSequence::MemoryPMSequence;
    // The counters are static because they are read after the objects have gone. The test resets
    // them before use.
    ~ProbeSequence() override { ++Destroyed; }
    bool exists(long index) const override
    {
        // The list is mutable because exists is const. The answer is always true, so only the list
        // shows which frames were asked about.
        asked.push_back(index);
        return true;
    }
    static inline int Destroyed = 0;
    static inline int Compares = 0;
    mutable std::vector<long> asked;

protected:
    bool compare_items(const PixelMapSequence& other) const override
    {
        ++Compares;
        return MemoryPMSequence::compare_items(other);
    }
};

std::vector<unsigned char> Store(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, false);
    // The bytes are copied, since the stream and its buffer end with this function.
    return std::vector<unsigned char>(os.buffer(), os.buffer() + os.length());
}
} // namespace

TEST(CachedSequence, PinnedFramesStayAndTheLeastRecentlyReadGoFirst)
{
    TempDir dir;
    // The location takes over the new sequence, and seq stays valid as long as some location is on
    // it.
    PixelMapLocation base(new DiskPMSequence(WriteFrames(dir, 12)));
    CachedPMSequence* seq = Cached(base);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->get_cache_size(), 8);
    // An index of -1 pins no frame. A new location starts on frame 0, and the copies made next
    // would otherwise start with that pin too.
    base.set_index(-1);
    std::vector<PixelMapLocation> views(10, base);
    for (long i = 0; i < 10; ++i)
    {
        // All views share one sequence, and each holds a pin on the frame it is set to.
        views[size_t(i)].set_index(i);
        const PixelMap* m = views[size_t(i)].get_map();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_pixel(1, 1).red, 10 * i);
    }
    // Pinned frames may hold more entries than the cache's size.
    EXPECT_EQ(seq->get_cached_count(), 10);
    // Releasing the pins removes nothing by itself: all ten entries stay until another frame is
    // pinned.
    for (auto& v : views)
        v.set_index(-1);
    EXPECT_EQ(seq->get_cached_count(), 10);
    // The starting value cannot be a real count, so a 0 afterwards must have been written by the
    // call.
    int pins = -1;
    EXPECT_TRUE(seq->is_cached(4, &pins));
    EXPECT_EQ(pins, 0);

    // Reading frames 0 and 1 again makes 2, 3 and 4 the oldest.
    views[0].set_index(0), views[0].get_map(), views[0].set_index(-1);
    views[1].set_index(1), views[1].get_map(), views[1].set_index(-1);
    // Pinning frame 10 brings the cache back to its size of 8. Room is needed for the new entry,
    // so three of the ten old ones go: 2, 3 and 4, which were read longest ago.
    views[0].set_index(10);
    EXPECT_EQ(CachedFrames(seq, 12), (std::vector<long>{0, 1, 5, 6, 7, 8, 9, 10}));
}

TEST(CachedSequence, EqualStampsEvictTheHigherFrameAndCacheSizeEmpties)
{
    TempDir dir;
    PixelMapLocation a(new DiskPMSequence(WriteFrames(dir, 6)));
    CachedPMSequence* seq = Cached(a);
    seq->set_cache_size(2);
    // The copy starts on frame 0 like a, so frame 0 has two pins until the next line moves b away.
    PixelMapLocation b(a);
    b.set_index(1);  // frames 0 and 1 pinned, never read
    a.set_index(-1); // released
    b.set_index(-1);
    a.set_index(2); // one goes: the higher frame of the equal stamps
    EXPECT_EQ(CachedFrames(seq, 6), (std::vector<long>{0, 2}));

    seq->set_cache_size(8);
    // Each step releases the frame before it. With frames 0 and 2 still there, this makes six
    // entries, within the size of 8.
    for (long i : {3L, 4L, 5L, 1L})
        b.set_index(i);
    b.set_index(-1);
    a.set_index(-1);
    EXPECT_EQ(seq->get_cached_count(), 6);
    seq->set_cache_size(3); // smaller: every unpinned entry goes
    EXPECT_EQ(seq->get_cached_count(), 0);
    // A size of 0 is raised to 1, the smallest there is.
    seq->set_cache_size(0);
    EXPECT_EQ(seq->get_cache_size(), 1);

    // A frame no location pins is read all the same.
    const PixelMap* m = seq->get(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get_pixel(0, 0).red, 30);
    // ... without disturbing the other entries; they go when a frame is
    // pinned.
    ASSERT_NE(seq->get(4), nullptr);
    EXPECT_EQ(m->get_pixel(0, 0).red, 30);
    EXPECT_EQ(CachedFrames(seq, 6), (std::vector<long>{3, 4}));
    // Pinning does evict: both unpinned entries go, and so m is not read again after this.
    a.set_index(5);
    EXPECT_EQ(CachedFrames(seq, 6), (std::vector<long>{5}));
}

TEST(CachedSequence, DiskNamesAndStoredForms)
{
    TempDir dir;
    TGVector<GObjectPlace> places = WriteFrames(dir, 3);
    DiskPMSequence disk(places);
    GString name;
    unsigned prefix = 0;
    disk.get_readable_name(2, name, prefix);
    EXPECT_EQ(name.str(), dir.file("f102.bmp"));
    // The number is where the file name starts within the full path: the directory and one
    // separator come before it.
    EXPECT_EQ(prefix, unsigned(dir.path().size() + 1));
    EXPECT_TRUE(disk.exists(1));
    // exists looks at the disk, so the place stays in the sequence but its answer changes once the
    // file is removed.
    std::remove(dir.file("f101.bmp").c_str());
    EXPECT_FALSE(disk.exists(1));
    TGVector<GFile> files;
    disk.collect_all_files(2, files);
    ASSERT_EQ(files.getCount(), 1);

    // Version 1 keeps the cache size; version 0 streams have none.
    disk.set_cache_size(5);
    ompstream os;
    disk.write(os);
    std::vector<unsigned char> v1(os.buffer(), os.buffer() + os.length());
    ASSERT_EQ(v1[0], 1);
    DiskPMSequence back;
    impstream in1(v1.data(), long(v1.size()));
    back.read(in1);
    EXPECT_EQ(back.get_cache_size(), 5);
    EXPECT_TRUE(back == disk);
    // The older form is built from the newer bytes: version 0, then byte 2, then everything from
    // byte 7 on, where the count of places begins. Byte 1 and bytes 3 to 6 are left out.
    std::vector<unsigned char> v0 = {0, v1[2]};
    v0.insert(v0.end(), v1.begin() + 7, v1.end());
    DiskPMSequence old;
    impstream in0(v0.data(), long(v0.size()));
    old.read(in0);
    // A stream without a cache size leaves the default of 8.
    EXPECT_EQ(old.get_cache_size(), 8);
    EXPECT_EQ(old.getCount(), 3);
    // The two cache sizes differ, 8 and 5, yet the sequences are equal: the cache size takes no
    // part in the comparison.
    EXPECT_TRUE(old == disk);

    // A count the stream cannot hold is refused.
    std::vector<unsigned char> huge = v1;
    // The lowest byte comes first, so this makes the count 2147483647, far more places than the
    // remaining bytes could hold.
    huge[7] = huge[8] = huge[9] = 0xFF, huge[10] = 0x7F;
    DiskPMSequence refused;
    impstream inHuge(huge.data(), long(huge.size()));
    EXPECT_ANY_THROW(refused.read(inHuge));
}

TEST(CompoundSequence, ChildrenFollowOneAnotherAndTheCountIsRestored)
{
    // The plain pointers are kept only to compare addresses; the sequences own the images.
    std::vector<PixelMap*> images;
    auto memory = [&](int n)
    {
        TGCollection<MemoryPMSequence::Item> items;
        for (int i = 0; i < n; ++i)
        {
            images.push_back(new PixelMap(2, 2, AbstractImage::RGB, nullptr));
            // The size is taken after the image was added, so the reds run 1, 2, 3 and on across
            // both calls: the second sequence starts with 4.
            images.back()->full_fill(RGB_Color(static_cast<unsigned char>(images.size()), 0, 0));
            items.insert(new MemoryPMSequence::Item(images.back(), true));
        }
        auto* s = new MemoryPMSequence(items);
        EXPECT_FALSE(items.at(0)->owned); // ownership moved
        return s;
    };
    TGCollection<PixelMapSequence> parts;
    parts.insert(memory(3));
    parts.insert(memory(5));
    CompoundPMSequence compound(parts);
    // The children now belong to the compound, so the collection must no longer delete them.
    EXPECT_FALSE(parts.isOwner());
    EXPECT_EQ(compound.getCount(), 8);
    // Frame 3 is the first of the second child, as the first child holds frames 0 to 2. Frame 7 is
    // the last one.
    EXPECT_EQ(compound.get(3), images[3]);
    EXPECT_EQ(compound.get(7), images[7]);
    EXPECT_EQ(compound.get(8), nullptr);
    EXPECT_EQ(compound.get(-1), nullptr);
    EXPECT_FALSE(compound.exists(8));

    const std::vector<unsigned char> bytes = Store(&compound);
    impstream in(bytes.data(), long(bytes.size()));
    GOwned<PixelMapSequence> back(in.readPointer<PixelMapSequence>());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCount(), 8);
    const PixelMap* m = back->get(6);
    ASSERT_NE(m, nullptr);
    // The frames read back are new images, so they are told by colour and not by address. Frame 6
    // has red 7.
    EXPECT_EQ(m->get_pixel(1, 1).red, 7);
}

TEST(PixelMapLocation, EqualSequencesMergeAndLiveWithTheirLastLocation)
{
    PixelMap a(1, 1, AbstractImage::RGB, nullptr), b(1, 1, AbstractImage::RGB, nullptr);
    ProbeSequence::Destroyed = 0;
    ProbeSequence::Compares = 0;
    // Other sequences may be registered already, so later counts are compared with this one.
    const long registered = PixelMapLocation::GetRegisteredCount();
    {
        auto* first = new ProbeSequence(&a, false);
        PixelMapLocation one(first);
        PixelMapLocation two(new ProbeSequence(&a, false));
        // The second sequence equals the first, so the location drops it at once and joins the one
        // in use.
        EXPECT_EQ(two.get_sequence(), first);
        EXPECT_EQ(ProbeSequence::Destroyed, 1);
        EXPECT_EQ(PixelMapLocation::GetRegisteredCount(), registered + 1);
        PixelMapLocation other(new ProbeSequence(&b, false));
        EXPECT_NE(other.get_sequence(), first);

        // Copies share the object as it is, without asking for equals.
        const int compares = ProbeSequence::Compares;
        PixelMapLocation copy(one);
        copy = other;
        copy = two;
        EXPECT_EQ(ProbeSequence::Compares, compares);
        EXPECT_EQ(copy.get_sequence(), first);

        TGCollection<PixelMapLocation> siblings;
        one.get_siblings(siblings);
        // The list includes the location asked itself: copy, two and one.
        ASSERT_EQ(siblings.getCount(), 3);
        EXPECT_EQ(siblings.at(0), &copy); // the newest first
        EXPECT_FALSE(siblings.isOwner());
        PixelMapLocation none;
        none.get_siblings(siblings);
        // A location without a sequence empties the collection rather than leaving the earlier
        // entries in it.
        EXPECT_EQ(siblings.getCount(), 0);

        TGVector<PixelMapLocation> all;
        PixelMapLocation::GetAllLocations(all);
        // The result has one location for each registered sequence, not one for each location:
        // four share the two sequences made here.
        EXPECT_EQ(all.getCount(), registered + 2);

        // exists() asks exactly the frames there are.
        first->asked.clear();
        EXPECT_TRUE(one.exists());
        EXPECT_EQ(first->asked, std::vector<long>{0});
        EXPECT_EQ(one.get_map(), &a);
        // The sequence has a single frame, so index 1 is outside and has no map.
        one.set_index(1);
        EXPECT_EQ(one.get_map(), nullptr);

        {
            PixelMapLocation gone(two);
        }
        EXPECT_EQ(ProbeSequence::Destroyed, 1);
    }
    // The three are the duplicate dropped at once and the two sequences released with their last
    // locations at the end of the block.
    EXPECT_EQ(ProbeSequence::Destroyed, 3);
    EXPECT_EQ(PixelMapLocation::GetRegisteredCount(), registered);
}

TEST(PixelMapLocation, FramesOutsideTheSequenceAndStoredLocations)
{
    TempDir dir;
    TGVector<GObjectPlace> places = WriteFrames(dir, 3);
    PixelMapLocation live(new DiskPMSequence(places));
    CachedPMSequence* seq = Cached(live);
    // An index past the end is accepted but finds nothing: no map, an empty name with the number
    // set to 0, and no cache entry.
    live.set_index(5);
    EXPECT_EQ(live.get_map(), nullptr);
    unsigned number = 99;
    EXPECT_TRUE(live.get_name(&number).isEmpty());
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(seq->is_cached(5));
    live.set_index(1);
    int pins = 0;
    EXPECT_TRUE(seq->is_cached(1, &pins));
    EXPECT_EQ(pins, 1);
    EXPECT_EQ(live.get_name(&number).str(), dir.file("f101.bmp"));
    EXPECT_EQ(number, unsigned(dir.path().size() + 1));

    // A stored location comes back on the sequence in use.
    const std::vector<unsigned char> bytes = Store(&live);
    impstream in(bytes.data(), long(bytes.size()));
    GOwned<PixelMapLocation> back(in.readPointer<PixelMapLocation>());
    ASSERT_NE(back, nullptr);
    // The location read back brings a sequence of its own, which equals the one in use and is
    // merged into it.
    EXPECT_EQ(back->get_sequence(), live.get_sequence());
    EXPECT_EQ(back->get_index(), 1);
    EXPECT_TRUE(*back == live);
    EXPECT_TRUE(seq->is_cached(1, &pins));
    // Frame 1 is pinned by the stored location's copy as well as by live.
    EXPECT_EQ(pins, 2);

    // Cut short: refused, nothing lost or leaked.
    for (size_t cut = 1; cut < bytes.size(); cut += 5)
    {
        impstream part(bytes.data(), long(cut));
        // Stays null if the read throws. If a short stream still yields an object, it is destroyed
        // below, which also removes any location from its sequence.
        GStreamable* object = nullptr;
        try
        {
            object = part.readPointer();
        }
        catch (const GException&)
        {
        }
        if (object)
            GStreamable::destroy(object);
    }
    EXPECT_EQ(back->get_sequence(), live.get_sequence());
}

TEST(PixelMapLocation, ThreadsShareAndReleaseSequences)
{
    TempDir dir;
    const TGVector<GObjectPlace> places = WriteFrames(dir, 4);
    const long registered = PixelMapLocation::GetRegisteredCount();
    // The threads only count their failures here, and the count is checked once they have all
    // ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop changes it while the threads
    // already run. The rest is captured by reference and must outlive the joins.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 rng{unsigned(t)};
                for (int k = 0; k < 150; ++k)
                {
                    // Every thread keeps making equal sequences, so merging into a sequence runs
                    // against its release by other threads.
                    PixelMapLocation l(new DiskPMSequence(places));
                    PixelMapLocation copy(l);
                    const long frame = long(rng() % 4);
                    copy.set_index(frame);
                    const PixelMap* m = copy.get_map();
                    // The frame stays pinned by copy while m is read, so other threads cannot have
                    // it evicted meanwhile.
                    if (!m || m->get_pixel(0, 0).red != 10 * frame)
                        ++wrong;
                    TGCollection<PixelMapLocation> siblings;
                    l.get_siblings(siblings);
                    TGVector<PixelMapLocation> all;
                    // Done only on every 25th round, six times in each thread.
                    if (k % 25 == 0)
                        PixelMapLocation::GetAllLocations(all);
                }
            });
    // The joins come first, so that all locations of the threads are gone before the registered
    // sequences are counted again.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(PixelMapLocation::GetRegisteredCount(), registered);
}
