// Image sequences: numbered lists of PixelMaps addressed by frame index.
//
//   PixelMapSequence       abstract base
//   MemoryPMSequence       images held in memory
//   CachedPMSequence       frames loaded on demand into a bounded cache:
//     DiskPMSequence       one object place (image file, resource) per frame
//     FLICPMSequence       the frames of a FLIC file
//     AVIPMSequence        the frames of an AVI file
//   CompoundPMSequence     several sequences one after the other
//
// PixelMapLocation (PixelMapLocation.h) refers to sequences, shares equal
// ones and pins the frames it shows in their caches. A frame handed out by
// get() belongs to the sequence; it stays valid while a location pins it.
//
// Every sequence serialises its frame reads and its cache with its own
// lock; a compound takes its own lock, then the child's.
#pragma once

#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/Locks.h"
#include "base/TGVector.h"

class PixelMap;
class PixelMapLocation;
class FlicPlayer;
class GInputAVIFile;

class PixelMapSequence : public GStreamable
{
public:
    PixelMapSequence();
    ~PixelMapSequence() override;

    virtual long getCount() const = 0;
    /// Frame index (0 <= index < getCount()); null when it cannot be had.
    virtual const PixelMap* get(long index) = 0;
    /// A readable name of the frame; prefix receives the number of
    /// characters before the part that names the frame itself.
    virtual void get_readable_name(long index, GString& name, unsigned& prefix) const;
    /// A location starts (add) or stops showing the frame.
    virtual void deal_with_index(long index, bool add);
    virtual bool exists(long index) const;
    virtual void change_not_exists(long index);
    virtual void collect_all_files(long index, TGVector<GFile>& files);

    /// Same class and same items.
    bool operator==(const PixelMapSequence& other) const;
    bool operator!=(const PixelMapSequence& other) const { return !(*this == other); }
    /// change_not_exists when the frame does not exist.
    void check_and_change(long index);

    GCriticalSection& get_lock() const { return m_lock; }

    /// Version byte 0.
    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    virtual bool compare_items(const PixelMapSequence& other) const = 0;
    /// This sequence is about to be destroyed in favour of an equal one:
    /// it gives up whatever the other one shares with it.
    virtual void remap_to_other(const PixelMapSequence& other);

private:
    friend class PixelMapLocation;
    mutable GCriticalSection m_lock;
    PixelMapLocation* m_locations = nullptr; // guarded by the locations' lock
};

/// Images held in memory, each owned or not.
class MemoryPMSequence : public PixelMapSequence
{
public:
    struct Item
    {
        Item() = default;
        Item(PixelMap* i, bool o) : image(i), owned(o) {}
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        /// Destroys the image when owned.
        ~Item();
        PixelMap* image = nullptr;
        bool owned = false;
    };

    MemoryPMSequence() = default;
    /// One owned image (none for null).
    explicit MemoryPMSequence(PixelMap* image);
    MemoryPMSequence(PixelMap* image, bool owned);
    /// The items' images with their flags; the caller's items then own
    /// nothing.
    explicit MemoryPMSequence(TGCollection<Item>& items);
    ~MemoryPMSequence() override;

    long getCount() const override;
    const PixelMap* get(long index) override;
    /// Inserts at 0 ... n-1 of out new items of the images that own nothing.
    void get_sequence(TGCollection<Item>& out) const;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    bool compare_items(const PixelMapSequence& other) const override;
    void remap_to_other(const PixelMapSequence& other) override;

private:
    TGCollection<Item> m_items{10, 10, true};
};

/// One cached frame: a weak pointer to its image, its index, its last-use
/// stamp, how many locations pin it, and whether it owns the image.
class PMSeqCacheItem
{
public:
    explicit PMSeqCacheItem(long index) : m_index(index) {}
    virtual ~PMSeqCacheItem();
    PMSeqCacheItem(const PMSeqCacheItem&) = delete;
    PMSeqCacheItem& operator=(const PMSeqCacheItem&) = delete;

    PixelMap* get_map() const { return m_map.get(); }
    void set_map(PixelMap* map);
    long get_index() const { return m_index; }
    uint32_t get_stamp() const { return m_stamp; }
    void set_stamp(uint32_t stamp) { m_stamp = stamp; }
    int get_pins() const { return m_pins; }
    bool& owned() { return m_owned; }

private:
    friend class CachedPMSequence;
    friend class PMSeqCache;

protected:
    TGPointer<PixelMap> m_map;
    long m_index;
    uint32_t m_stamp = 0;
    int m_pins = 0;
    bool m_owned = true;
};

/// A frame of a disk sequence: its place lets the image go with the item.
class DiskPMSeqCacheItem : public PMSeqCacheItem
{
public:
    DiskPMSeqCacheItem(long index, GObjectPlace* place) : PMSeqCacheItem(index), m_place(place) {}
    ~DiskPMSeqCacheItem() override;

private:
    GObjectPlace* m_place;
};

/// The cache: items sorted by frame index, owned.
class PMSeqCache : public GSortedCollection
{
public:
    PMSeqCache() : GSortedCollection(10, 10, true) {}
    ~PMSeqCache() override;
    PMSeqCacheItem* at(long i) const { return static_cast<PMSeqCacheItem*>(GCollection::at(i)); }
    PMSeqCacheItem* find(long index) const;
    const void* keyOf(const void* item) const override;
    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;
};

class CachedPMSequence : public PixelMapSequence
{
public:
    explicit CachedPMSequence(int cacheSize = 8);
    ~CachedPMSequence() override;

    /// The frame, read on first use. A frame no location pins gets an
    /// unpinned entry without disturbing the others; such entries go when
    /// a location next pins a frame the cache has no room for.
    const PixelMap* get(long index) override;
    void deal_with_index(long index, bool add) override;

    /// Below 1 becomes 1; a smaller size empties the cache first.
    void set_cache_size(int n);
    int get_cache_size() const { return m_cacheSize; }
    /// Drops every entry that no location pins.
    void empty_cache();
    /// Number of entries now in the cache.
    long get_cached_count() const;
    /// Whether frame index has an entry, and its pins.
    bool is_cached(long index, int* pins = nullptr) const;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    virtual PixelMap* read_map(long index, bool& owned) = 0;
    virtual PMSeqCacheItem* create_cache_item(long index);
    /// Removes every entry, pinned or not.
    void clear_cache();

private:
    void free_one_index();

    PMSeqCache m_cache;
    int m_cacheSize;
};

class DiskPMSequence : public CachedPMSequence
{
public:
    DiskPMSequence();
    explicit DiskPMSequence(const GObjectPlace& place);
    explicit DiskPMSequence(const TGVector<GObjectPlace>& places);
    ~DiskPMSequence() override;

    long getCount() const override;
    bool exists(long index) const override;
    void change_not_exists(long index) override;
    void collect_all_files(long index, TGVector<GFile>& files) override;
    void get_readable_name(long index, GString& name, unsigned& prefix) const override;
    void get_sequence(TGVector<GObjectPlace>& out) const;

    /// Version 1: the cached sequence's record, the count, the places.
    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    bool compare_items(const PixelMapSequence& other) const override;
    PixelMap* read_map(long index, bool& owned) override;
    PMSeqCacheItem* create_cache_item(long index) override;

private:
    TGVector<GObjectPlace> m_places;
};

/// The frames of a FLIC file, decoded forward and rewound when an earlier
/// frame is asked for.
class FLICPMSequence : public CachedPMSequence
{
public:
    FLICPMSequence();
    FLICPMSequence(const char* file, bool preload);
    ~FLICPMSequence() override;

    /// Opens the file on first use; 0 when it cannot be read.
    long getCount() const override;
    /// The file opened as a FLIC.
    bool exists(long index) const override;
    void collect_all_files(long index, TGVector<GFile>& files) override;
    /// "file(index)".
    void get_readable_name(long index, GString& name, unsigned& prefix) const override;
    const GFile& get_file() const { return m_file; }

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    bool compare_items(const PixelMapSequence& other) const override;
    /// An Index image of the frame; null when the file ends before it.
    PixelMap* read_map(long index, bool& owned) override;

private:
    bool open_file() const;

    GFile m_file;
    bool m_preload = false;
    mutable FlicPlayer* m_player = nullptr;
    mutable bool m_readable = false;
};

/// The frames of an AVI file's first video stream.
class AVIPMSequence : public CachedPMSequence
{
public:
    AVIPMSequence();
    explicit AVIPMSequence(const char* file);
    ~AVIPMSequence() override;

    long getCount() const override;
    /// The file opened as a movie.
    bool exists(long index) const override;
    void collect_all_files(long index, TGVector<GFile>& files) override;
    void get_readable_name(long index, GString& name, unsigned& prefix) const override;
    const GFile& get_file() const { return m_file; }

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    bool compare_items(const PixelMapSequence& other) const override;
    PixelMap* read_map(long index, bool& owned) override;

private:
    bool open_file() const;

    GFile m_file;
    mutable GInputAVIFile* m_avi = nullptr;
};

/// Sequences played one after the other.
class CompoundPMSequence : public PixelMapSequence
{
public:
    CompoundPMSequence();
    /// Takes the children over (the caller's collection stops owning them).
    explicit CompoundPMSequence(TGCollection<PixelMapSequence>& parts);
    ~CompoundPMSequence() override;

    long getCount() const override { return m_total; }
    const PixelMap* get(long index) override;
    void get_readable_name(long index, GString& name, unsigned& prefix) const override;
    bool exists(long index) const override;
    void collect_all_files(long index, TGVector<GFile>& files) override;
    void deal_with_index(long index, bool add) override;
    /// The children, at 0 ... n-1 of out, which then owns nothing.
    void get_sequence(TGCollection<PixelMapSequence>& out) const;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    G_DECLARE_META()

protected:
    bool compare_items(const PixelMapSequence& other) const override;
    void remap_to_other(const PixelMapSequence& other) override;

private:
    PixelMapSequence* find_sequence(long& index) const;

    TGCollection<PixelMapSequence> m_children{10, 10, true};
    long m_total = 0;
};
