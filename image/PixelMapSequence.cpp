/*
 * Supplies the frames of an image sequence by index, whether they come from images in memory,
 * places on disk, FLIC or AVI movies, or a chain of other sequences. The cached kinds share one
 * path: `get` finds or adds a cache entry, and the virtual `read_map` runs only when that entry
 * holds no image. Pins counted by `deal_with_index` protect entries from eviction, which otherwise
 * takes the one with the oldest use stamp. Equal sequences can be merged, and `remap_to_other`
 * prepares the replaced one for its destruction. In a stream each class writes a version byte, its
 * base's record and then its own data, so `read` and `write` must change together.
 */
#include "image/PixelMapSequence.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/AVIFile.h"
#include "image/FlicPlayer.h"
#include "image/GrphModule.h"
#include "image/PixelMap.h"

#include <atomic>

namespace
{
// Last-use stamps of all cached sequences; only the eviction order reads it.
std::atomic<uint32_t> gUseCounter{0};

// Null is passed through here, so that `cast_to_` is not called without an object.
PixelMap* AsPixelMap(GObject* object)
{
    return object ? static_cast<PixelMap*>(object->cast_to_(PixelMap::gTypeInfo_)) : nullptr;
}

// The count is checked before callers allocate or loop on it, so a damaged stream is caught ahead
// of the first element.
void ReadCount(ipstream& is, uint32_t& count, uint64_t elementSize)
{
    count = is.readDWord();
    is.check();
    is.checkCount(count, elementSize);
}

/// "name(index)" and the characters before the frame's own part.
void MovieFrameName(const GFile& file, long index, GString& name, unsigned& prefix)
{
    GString suffix;
    suffix.format("(%li)", index);
    name = file + suffix;
    const GString own = file.get_name();
    prefix = unsigned(file.length() - own.length() + suffix.length());
}
} // namespace

// ---------------------------------------------------------------- base

G_IMPLEMENT_ABSTRACT_META(PixelMapSequence, GStreamable, &g_hGrphModule)

PixelMapSequence::PixelMapSequence() = default;
PixelMapSequence::~PixelMapSequence() = default;

// This and the next defaults suit a sequence with no names, files or cache: the name is empty,
// pins are ignored and every frame exists. A subclass overrides only what it has.
void PixelMapSequence::get_readable_name(long, GString& name, unsigned& prefix) const
{
    name.clear();
    prefix = 0;
}

void PixelMapSequence::deal_with_index(long, bool) {}

// With this answer `check_and_change` never reaches `change_not_exists`.
bool PixelMapSequence::exists(long) const
{
    return true;
}

void PixelMapSequence::change_not_exists(long) {}

void PixelMapSequence::collect_all_files(long, TGVector<GFile>&) {}

// `PixelMapLocation` calls this on a sequence that an equal registered one replaces. Whatever both
// would otherwise destroy must be given up here; by default there is nothing.
void PixelMapSequence::remap_to_other(const PixelMapSequence&) {}

// The types are compared first because every `compare_items` casts `other` to its own class
// without a check.
bool PixelMapSequence::operator==(const PixelMapSequence& other) const
{
    if (this == &other)
        return true;
    return getTypeInfo_() == other.getTypeInfo_() && compare_items(other);
}

void PixelMapSequence::check_and_change(long index)
{
    if (!exists(index))
        change_not_exists(index);
}

void PixelMapSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
}

void PixelMapSequence::write(opstream& os)
{
    os.writeByte(0);
}

// ---------------------------------------------------------------- memory

G_IMPLEMENT_META(MemoryPMSequence, PixelMapSequence, &g_hGrphModule)

MemoryPMSequence::Item::~Item()
{
    // A borrowed image stays with its owner; only an owned one is destroyed with the item.
    if (owned && image)
        GStreamable::destroy(image);
}

// Takes over the image. Null gives an empty sequence, unlike the constructor below, which stores a
// null image as one frame.
MemoryPMSequence::MemoryPMSequence(PixelMap* image)
{
    if (image)
        m_items.insert(new Item(image, true));
}

MemoryPMSequence::MemoryPMSequence(PixelMap* image, bool owned)
{
    m_items.insert(new Item(image, owned));
}

// Ownership moves to the new items, while the caller's items keep their pointers as borrowed ones.
// Null items are skipped, so the frames after them move down by one index.
MemoryPMSequence::MemoryPMSequence(TGCollection<Item>& items)
{
    for (long i = 0; i < items.getCount(); ++i)
        if (Item* item = items.at(i))
        {
            m_items.insert(new Item(item->image, item->owned));
            // Without this both items would destroy the same image.
            item->owned = false;
        }
}

MemoryPMSequence::~MemoryPMSequence() = default;

long MemoryPMSequence::getCount() const
{
    return m_items.getCount();
}

const PixelMap* MemoryPMSequence::get(long index)
{
    GSingleLock lock(get_lock());
    if (index < 0 || index >= m_items.getCount())
        return nullptr;
    return m_items.at(index)->image;
}

// The copies are marked as not owned, so the images live only as long as this sequence keeps them.
// They go in from position 0, ahead of anything `out` already held.
void MemoryPMSequence::get_sequence(TGCollection<Item>& out) const
{
    for (long i = 0; i < m_items.getCount(); ++i)
        out.at_insert(i, new Item(m_items.at(i)->image, false));
}

// Compares image addresses, not pixels: two separately loaded copies of one picture are different.
// The ownership flags must match as well.
bool MemoryPMSequence::compare_items(const PixelMapSequence& other) const
{
    const auto& o = static_cast<const MemoryPMSequence&>(other);
    if (o.m_items.getCount() != m_items.getCount())
        return false;
    for (long i = 0; i < m_items.getCount(); ++i)
        if (m_items.at(i)->image != o.m_items.at(i)->image ||
            m_items.at(i)->owned != o.m_items.at(i)->owned)
            return false;
    return true;
}

// The equal sequence holds the same image pointers with the same flags. Ownership is dropped here
// so that destroying this one leaves the images to the other.
void MemoryPMSequence::remap_to_other(const PixelMapSequence&)
{
    for (long i = 0; i < m_items.getCount(); ++i)
        m_items.at(i)->owned = false;
}

void MemoryPMSequence::write(opstream& os)
{
    os.writeByte(0);
    PixelMapSequence::write(os);
    os.writeDWord(uint32_t(m_items.getCount()));
    for (long i = 0; i < m_items.getCount(); ++i)
    {
        const Item* item = m_items.at(i);
        // Owned and borrowed images are written through different calls, and the flag byte after
        // each tells `read` which ownership to restore.
        if (item->owned)
            os.writeStreamablePointer(item->image, false);
        else
            os.writePointer(item->image);
        os.writeByte(item->owned ? 1 : 0);
    }
}

void MemoryPMSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
    PixelMapSequence::read(is);
    uint32_t count = 0;
    ReadCount(is, count, 2);
    // The old items go only after the count has passed its check.
    m_items.empty();
    for (uint32_t i = 0; i < count; ++i)
    {
        PixelMap* image = is.readPointer<PixelMap>();
        const bool owned = is.readByte() != 0;
        m_items.insert(new Item(image, owned));
        // Checked after the insert, so that an image already read belongs to `m_items` when a
        // short stream is reported.
        is.check();
    }
}

// ---------------------------------------------------------------- cache

PMSeqCacheItem::~PMSeqCacheItem()
{
    // The image may have been destroyed elsewhere, in which case `m_map` gives null and there is
    // nothing left to do.
    if (m_owned)
        if (PixelMap* map = m_map.get())
            GStreamable::destroy(map);
}

void PMSeqCacheItem::set_map(PixelMap* map)
{
    m_map = map;
}

DiskPMSeqCacheItem::~DiskPMSeqCacheItem()
{
    // The image belongs to the place's cache, which now lets it go.
    if (m_place)
        m_place->empty_cache(false);
    // The base destructor runs next and must not find an image here, since the place was the one
    // to release it.
    m_map.reset();
}

PMSeqCache::~PMSeqCache()
{
    // Has to happen in this destructor: once it ends, virtual calls no longer reach this class's
    // `freeItem`, and the entries could not be deleted as cache items.
    shut_down();
}

// The key is the address of the entry's `m_index`, which is why `compare` reads both keys as
// `long` and `find` passes the address of its argument.
const void* PMSeqCache::keyOf(const void* item) const
{
    return &static_cast<const PMSeqCacheItem*>(item)->m_index;
}

int PMSeqCache::compare(const void* key1, const void* key2) const
{
    const long a = *static_cast<const long*>(key1);
    const long b = *static_cast<const long*>(key2);
    // Compared instead of subtracted, since a difference of two `long` values could overflow.
    return a < b ? -1 : a > b ? 1 : 0;
}

void PMSeqCache::freeItem(void* item)
{
    delete static_cast<PMSeqCacheItem*>(item);
}

// `search` sets `at` to the position, which is used only when the key was found.
PMSeqCacheItem* PMSeqCache::find(long index) const
{
    long at = 0;
    return search(&index, at) ? this->at(at) : nullptr;
}

// ---------------------------------------------------------------- cached sequences

G_IMPLEMENT_ABSTRACT_META(CachedPMSequence, PixelMapSequence, &g_hGrphModule)

CachedPMSequence::CachedPMSequence(int cacheSize) : m_cacheSize(cacheSize < 1 ? 1 : cacheSize) {}

// For `DiskPMSequence` this would be too late, as its entries point into `m_places`, which is gone
// by now; that class clears the cache in its own destructor.
CachedPMSequence::~CachedPMSequence()
{
    clear_cache();
}

PMSeqCacheItem* CachedPMSequence::create_cache_item(long index)
{
    return new PMSeqCacheItem(index);
}

// The returned image stays with the cache. A pin protects its entry from `free_one_index` and
// `empty_cache`, but not from `clear_cache`. Null means an index outside the sequence or a frame
// that could not be read.
const PixelMap* CachedPMSequence::get(long index)
{
    // Held while `getCount` and `read_map` run. The movie classes take the same lock again inside
    // those, so it must allow nested locking by one thread.
    GSingleLock lock(get_lock());
    PMSeqCacheItem* entry = m_cache.find(index);
    if (!entry)
    {
        // No location pins the frame: it gets an entry of its own, and the
        // other entries stay as they are until a location pins a frame.
        if (index < 0 || index >= getCount())
            return nullptr;
        entry = create_cache_item(index);
        m_cache.insert(entry);
    }
    if (!entry->get_map())
    {
        // Never read, or destroyed elsewhere since.
        PixelMap* map = read_map(index, entry->owned());
        // `read_map` received the entry's owned flag by reference and may have changed it. A
        // failed read stores null, so the next `get` tries again.
        entry->set_map(map);
    }
    // Stamped on every use, not only when the frame is read, so that eviction goes by last use.
    entry->set_stamp(++gUseCounter);
    return entry->get_map();
}

// Pins or unpins a frame without reading it; the image is loaded by the first `get`. The index
// isn't checked here, so callers pass only valid ones, as `PixelMapLocation::fix_map` does.
void CachedPMSequence::deal_with_index(long index, bool add)
{
    GSingleLock lock(get_lock());
    PMSeqCacheItem* entry = m_cache.find(index);
    if (!entry)
    {
        if (!add)
            return;
        // Room is made before the insert, so the new, still unpinned entry can't be chosen for
        // eviction itself.
        free_one_index();
        entry = create_cache_item(index);
        m_cache.insert(entry);
    }
    // An entry whose last pin goes stays cached until room is needed. The test keeps surplus
    // unpins from taking the count below zero.
    if (add)
        ++entry->m_pins;
    else if (entry->m_pins > 0)
        --entry->m_pins;
}

// Makes room for one more entry. It may have to free several, because `get` adds entries without
// regard to the limit: with a size of 8 and 10 unpinned entries, three go and 7 remain.
void CachedPMSequence::free_one_index()
{
    while (m_cache.getCount() >= m_cacheSize)
    {
        long victim = -1;
        for (long i = m_cache.getCount() - 1; i >= 0; --i)
        {
            const PMSeqCacheItem* item = m_cache.at(i);
            // Picks the unpinned entry with the smallest stamp. For stamps 7, 3 and 9 the victim
            // is position 1; if that one is pinned, it is position 0.
            if (item->m_pins == 0 && (victim < 0 || item->m_stamp < m_cache.at(victim)->m_stamp))
                victim = i;
        }
        // The cache then grows past `m_cacheSize`: the limit yields to pins.
        if (victim < 0)
            return; // everything is pinned
        m_cache.at_free(victim);
    }
}

void CachedPMSequence::set_cache_size(int n)
{
    GSingleLock lock(get_lock());
    if (n < 1)
        n = 1;
    // Shrinking drops every unpinned entry, not just the surplus. Pinned ones stay, even if there
    // are more than `n`.
    if (n < m_cacheSize)
        empty_cache();
    m_cacheSize = n;
}

void CachedPMSequence::empty_cache()
{
    GSingleLock lock(get_lock());
    // Walks backwards, because freeing an entry shifts down the ones after it.
    for (long i = m_cache.getCount() - 1; i >= 0; --i)
        if (m_cache.at(i)->m_pins == 0)
            m_cache.at_free(i);
}

// Frees pinned entries too, together with their pin counts, so it is used where the content itself
// goes: in destructors and when reading from a stream. Images obtained from `get` may be gone
// afterwards.
void CachedPMSequence::clear_cache()
{
    GSingleLock lock(get_lock());
    for (long i = m_cache.getCount() - 1; i >= 0; --i)
        m_cache.at_free(i);
}

long CachedPMSequence::get_cached_count() const
{
    GSingleLock lock(get_lock());
    return m_cache.getCount();
}

// True means that an entry exists, not that its image has been read: a pinned frame that was never
// fetched counts as cached. `pins` may be null.
bool CachedPMSequence::is_cached(long index, int* pins) const
{
    GSingleLock lock(get_lock());
    const PMSeqCacheItem* entry = m_cache.find(index);
    if (pins)
        *pins = entry ? entry->m_pins : 0;
    return entry != nullptr;
}

// Only the size limit is stored; entries and pins are not part of the stream.
void CachedPMSequence::write(opstream& os)
{
    os.writeByte(0);
    PixelMapSequence::write(os);
    os.writeDWord(uint32_t(m_cacheSize));
}

void CachedPMSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
    PixelMapSequence::read(is);
    // Read as signed, so that a negative size is raised to 1 below instead of becoming a huge
    // limit.
    const int32_t size = int32_t(is.readDWord());
    is.check();
    GSingleLock lock(get_lock());
    clear_cache();
    m_cacheSize = size < 1 ? 1 : size;
}

// ---------------------------------------------------------------- disk

G_IMPLEMENT_META(DiskPMSequence, CachedPMSequence, &g_hGrphModule)

DiskPMSequence::DiskPMSequence() : CachedPMSequence(8) {}

DiskPMSequence::DiskPMSequence(const GObjectPlace& place) : CachedPMSequence(8)
{
    m_places.append(place);
}

DiskPMSequence::DiskPMSequence(const TGVector<GObjectPlace>& places)
    : CachedPMSequence(8), m_places(places)
{
}

DiskPMSequence::~DiskPMSequence()
{
    // Every place lets its image go before the places themselves go.
    clear_cache();
}

long DiskPMSequence::getCount() const
{
    return m_places.getCount();
}

// An index outside the list counts as a missing frame, not as an error.
bool DiskPMSequence::exists(long index) const
{
    return index >= 0 && index < m_places.getCount() && m_places[index].exists();
}

void DiskPMSequence::change_not_exists(long index)
{
    if (index >= 0 && index < m_places.getCount())
        m_places[index].change_not_exists();
}

// Appends only the file of the given frame; what `files` already holds stays.
void DiskPMSequence::collect_all_files(long index, TGVector<GFile>& files)
{
    if (index >= 0 && index < m_places.getCount())
        files.append(m_places[index].get_filename());
}

void DiskPMSequence::get_readable_name(long index, GString& name, unsigned& prefix) const
{
    name.clear();
    prefix = 0;
    if (index < 0 || index >= m_places.getCount())
        return;
    name = m_places[index].get_string();
    const GString own = GFile(name).get_name();
    // `prefix` is the number of characters ahead of the file's own name: a 10-character string
    // ending in the name a.bmp gives 10 - 5 = 5. Without such a name it is 0.
    prefix = own.isEmpty() ? 0 : unsigned(name.length() - own.length());
}

void DiskPMSequence::get_sequence(TGVector<GObjectPlace>& out) const
{
    out = m_places;
}

// Places are compared pair by pair, so the same places in another order make a different sequence.
bool DiskPMSequence::compare_items(const PixelMapSequence& other) const
{
    const auto& o = static_cast<const DiskPMSequence&>(other);
    if (o.m_places.getCount() != m_places.getCount())
        return false;
    for (long i = 0; i < m_places.getCount(); ++i)
        if (m_places[i] != o.m_places[i])
            return false;
    return true;
}

PixelMap* DiskPMSequence::read_map(long index, bool& owned)
{
    // The image belongs to the place, so the cache entry must not destroy it; `DiskPMSeqCacheItem`
    // asks the place to let go instead.
    owned = false;
    if (index < 0 || index >= m_places.getCount())
        return nullptr;
    return AsPixelMap(m_places[index].get(true));
}

PMSeqCacheItem* DiskPMSequence::create_cache_item(long index)
{
    // The entry keeps a pointer into `m_places`, so the list must not change while entries exist.
    // The index must be valid: `get` checks it itself, `deal_with_index` leaves that to its
    // caller.
    return new DiskPMSeqCacheItem(index, &m_places[index]);
}

void DiskPMSequence::write(opstream& os)
{
    os.writeByte(1);
    CachedPMSequence::write(os);
    os.writeDWord(uint32_t(m_places.getCount()));
    for (long i = 0; i < m_places.getCount(); ++i)
        os.writeStreamable(&m_places[i]);
}

void DiskPMSequence::read(ipstream& is)
{
    // Version 0 records have no cache size, so the base of the base is read directly and the
    // present size stays. `write` produces version 1.
    const uint8_t version = is.readByte();
    is.check();
    if (version == 0)
        PixelMapSequence::read(is);
    else
        CachedPMSequence::read(is);
    uint32_t count = 0;
    ReadCount(is, count, 2);
    // Must come before `m_places` is replaced, since the entries point to the old places and use
    // them when they are freed.
    clear_cache();
    TGVector<GObjectPlace> places;
    places.resize(long(count));
    for (uint32_t i = 0; i < count; ++i)
        is.readStreamable(&places[long(i)]);
    // Replaced only after every place has been read, so an exception in the loop leaves the old
    // list standing.
    m_places = places;
}

// ---------------------------------------------------------------- FLIC

G_IMPLEMENT_META(FLICPMSequence, CachedPMSequence, &g_hGrphModule)

FLICPMSequence::FLICPMSequence() : CachedPMSequence(8) {}

// A null file name is treated as an empty one. The movie isn't opened here but on the first call
// that needs it.
FLICPMSequence::FLICPMSequence(const char* file, bool preload)
    : CachedPMSequence(8), m_file(file ? file : ""), m_preload(preload)
{
    if (!m_file.isEmpty())
        m_file.expand();
}

FLICPMSequence::~FLICPMSequence()
{
    delete m_player;
    m_player = nullptr;
    clear_cache();
}

// True only says that a player exists; `m_readable` tells whether the movie can be used. The
// player is kept even for an unreadable file, so the file isn't tried again until `read` replaces
// it.
bool FLICPMSequence::open_file() const
{
    GSingleLock lock(get_lock());
    if (!m_player && !m_file.isEmpty())
    {
        m_player = new FlicPlayer(m_file.c_str(), m_preload ? 1 : 0, 0);
        m_readable = m_player->get_state() == 0;
    }
    return m_player != nullptr;
}

// May open the movie. An unreadable one counts as 0 frames, so `get` then returns null for every
// index that isn't cached yet.
long FLICPMSequence::getCount() const
{
    GSingleLock lock(get_lock());
    return open_file() && m_readable ? m_player->get_frames_number() : 0;
}

// Answers for the whole file and ignores the index, so it also works for frame 0 of a movie that
// reports no frames.
bool FLICPMSequence::exists(long) const
{
    GSingleLock lock(get_lock());
    return open_file() && m_readable;
}

void FLICPMSequence::collect_all_files(long, TGVector<GFile>& files)
{
    if (!m_file.isEmpty())
        files.append(m_file);
}

void FLICPMSequence::get_readable_name(long index, GString& name, unsigned& prefix) const
{
    MovieFrameName(m_file, index, name, prefix);
}

// `m_preload` takes no part: two sequences that differ only in it are equal and may be merged.
bool FLICPMSequence::compare_items(const PixelMapSequence& other) const
{
    const auto& o = static_cast<const FLICPMSequence&>(other);
    return static_cast<const GString&>(m_file).compare(o.m_file) == 0;
}

// The player only steps forward, so reading in ascending order is cheap. From frame 5, frame 8
// takes three steps, while frame 2 first needs a restart.
PixelMap* FLICPMSequence::read_map(long index, bool&)
{
    if (!open_file() || !m_readable)
        return nullptr;
    FlicPlayer& player = *m_player;
    // Going back means starting over. The frame the player already stands on needs neither a
    // restart nor a step.
    if (index < player.get_last_frame_number() && !player.go_start())
        return nullptr;
    while (player.get_last_frame_number() < index)
    {
        const int before = player.get_last_frame_number();
        // A file whose frames end early holds its last frame: stop there.
        if (player.get_next_frame() < 0 || player.get_last_frame_number() == before)
            return nullptr;
    }
    // Refuses a player that stands on some other frame, since its picture would be cached under
    // the wrong index.
    if (player.get_last_frame_number() != index)
        return nullptr;
    const int width = player.get_width();
    const int height = player.get_height();
    auto* map = new PixelMap(width, height, AbstractImage::Index, nullptr);
    map->set_palette(&player.get_palette(), 0);
    const unsigned char* frame = player.get_frame();
    // The player's rows are `width` bytes each with no padding: at width 320, row 2 starts at byte
    // 640. They are written line by line, so the map may lay out its own rows differently.
    for (int y = 0; y < height; ++y)
        map->put_hline(frame + long(y) * width, 0, y, width);
    return map;
}

void FLICPMSequence::write(opstream& os)
{
    os.writeByte(0);
    CachedPMSequence::write(os);
    os << m_file;
    os.writeByte(m_preload ? 1 : 0);
}

void FLICPMSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
    CachedPMSequence::read(is);
    // Name and flag are read into locals, so a short stream is reported before the present player
    // and file name are touched.
    GFile file;
    is >> file;
    const bool preload = is.readByte() != 0;
    is.check();
    GSingleLock lock(get_lock());
    // `open_file` keeps any player it finds, so the old one must go or the new name would never be
    // opened.
    delete m_player;
    m_player = nullptr;
    m_readable = false;
    clear_cache();
    m_file = file;
    m_preload = preload;
    m_file.redirect();
}

// ---------------------------------------------------------------- AVI

G_IMPLEMENT_META(AVIPMSequence, CachedPMSequence, &g_hGrphModule)

AVIPMSequence::AVIPMSequence() : CachedPMSequence(8) {}

AVIPMSequence::AVIPMSequence(const char* file) : CachedPMSequence(8), m_file(file ? file : "")
{
    if (!m_file.isEmpty())
        m_file.expand();
}

AVIPMSequence::~AVIPMSequence()
{
    delete m_avi;
    m_avi = nullptr;
    clear_cache();
}

// The outcome of `open` isn't stored here; `exists` asks the file object for it. That object is
// kept after a failure too, so opening isn't repeated on each call.
bool AVIPMSequence::open_file() const
{
    GSingleLock lock(get_lock());
    if (!m_avi && !m_file.isEmpty())
    {
        m_avi = new GInputAVIFile();
        m_avi->open(m_file.c_str());
    }
    return m_avi != nullptr;
}

long AVIPMSequence::getCount() const
{
    GSingleLock lock(get_lock());
    return open_file() ? m_avi->get_frame_count() : 0;
}

bool AVIPMSequence::exists(long) const
{
    GSingleLock lock(get_lock());
    return open_file() && m_avi->is_opened();
}

void AVIPMSequence::collect_all_files(long, TGVector<GFile>& files)
{
    if (!m_file.isEmpty())
        files.append(m_file);
}

void AVIPMSequence::get_readable_name(long index, GString& name, unsigned& prefix) const
{
    MovieFrameName(m_file, index, name, prefix);
}

bool AVIPMSequence::compare_items(const PixelMapSequence& other) const
{
    const auto& o = static_cast<const AVIPMSequence&>(other);
    return static_cast<const GString&>(m_file).compare(o.m_file) == 0;
}

// Any frame is asked for directly by its index, with no stepping as in the FLIC class. The owned
// flag stays as the cache entry set it.
PixelMap* AVIPMSequence::read_map(long index, bool&)
{
    if (!open_file())
        return nullptr;
    return m_avi->get_map(index);
}

void AVIPMSequence::write(opstream& os)
{
    os.writeByte(0);
    CachedPMSequence::write(os);
    os << m_file;
}

void AVIPMSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
    CachedPMSequence::read(is);
    GFile file;
    is >> file;
    is.check();
    GSingleLock lock(get_lock());
    // Dropped so that the next `open_file` opens the file just read; the cached frames belong to
    // the old one and go as well.
    delete m_avi;
    m_avi = nullptr;
    clear_cache();
    m_file = file;
    m_file.redirect();
}

// ---------------------------------------------------------------- compound

G_IMPLEMENT_META(CompoundPMSequence, PixelMapSequence, &g_hGrphModule)

CompoundPMSequence::CompoundPMSequence() = default;

// Takes over the children: `parts` keeps its pointers but no longer owns them. Null parts are
// skipped. Counting the frames may open movie files.
CompoundPMSequence::CompoundPMSequence(TGCollection<PixelMapSequence>& parts)
{
    parts.setOwner(false);
    for (long i = 0; i < parts.getCount(); ++i)
        if (PixelMapSequence* child = parts.at(i))
        {
            m_children.insert(child);
            m_total += child->getCount();
        }
}

CompoundPMSequence::~CompoundPMSequence() = default;

// Turns an index of the whole chain into one of a child, walking from the last child to the first.
// With children of 3 and 5 frames, index 4 falls in the second, which spans 3 to 7, and becomes 1.
// When null is returned, `index` is unchanged. The children's counts must still add up to
// `m_total`.
PixelMapSequence* CompoundPMSequence::find_sequence(long& index) const
{
    long end = m_total;
    for (long i = m_children.getCount() - 1; i >= 0; --i)
    {
        PixelMapSequence* child = m_children.at(i);
        const long start = end - child->getCount();
        if (start <= index && index < end)
        {
            index -= start;
            return child;
        }
        end = start;
    }
    return nullptr;
}

// `find_sequence` has already rewritten `index`, so the child receives its own numbering; the
// methods below rely on the same.
const PixelMap* CompoundPMSequence::get(long index)
{
    GSingleLock lock(get_lock());
    PixelMapSequence* child = find_sequence(index);
    return child ? child->get(index) : nullptr;
}

void CompoundPMSequence::get_readable_name(long index, GString& name, unsigned& prefix) const
{
    if (PixelMapSequence* child = find_sequence(index))
        child->get_readable_name(index, name, prefix);
    else
        PixelMapSequence::get_readable_name(index, name, prefix);
}

// An index outside every child counts as missing, which includes index 0 of an empty chain.
bool CompoundPMSequence::exists(long index) const
{
    PixelMapSequence* child = find_sequence(index);
    return child && child->exists(index);
}

void CompoundPMSequence::collect_all_files(long index, TGVector<GFile>& files)
{
    if (PixelMapSequence* child = find_sequence(index))
        child->collect_all_files(index, files);
}

// The chain has no cache of its own: the pin is kept by the child that holds the frame.
void CompoundPMSequence::deal_with_index(long index, bool add)
{
    if (PixelMapSequence* child = find_sequence(index))
        child->deal_with_index(index, add);
}

// `out` is emptied and set not to own its elements, so the children stay with this sequence and
// must not be used after it is gone.
void CompoundPMSequence::get_sequence(TGCollection<PixelMapSequence>& out) const
{
    out.empty();
    out.setOwner(false);
    for (long i = 0; i < m_children.getCount(); ++i)
        out.at_insert(i, m_children.at(i));
}

// Children are compared by content through their own `operator==`, so nested chains are compared
// all the way down.
bool CompoundPMSequence::compare_items(const PixelMapSequence& other) const
{
    const auto& o = static_cast<const CompoundPMSequence&>(other);
    if (getCount() != o.getCount() || m_children.getCount() != o.m_children.getCount())
        return false;
    for (long i = 0; i < m_children.getCount(); ++i)
        if (*m_children.at(i) != *o.m_children.at(i))
            return false;
    return true;
}

void CompoundPMSequence::remap_to_other(const PixelMapSequence&)
{
    m_children.setOwner(false);
}

void CompoundPMSequence::write(opstream& os)
{
    os.writeByte(0);
    PixelMapSequence::write(os);
    os.writeDWord(uint32_t(m_children.getCount()));
    for (long i = 0; i < m_children.getCount(); ++i)
        os.writeStreamablePointer(m_children.at(i), false);
}

void CompoundPMSequence::read(ipstream& is)
{
    is.readByte();
    is.check();
    PixelMapSequence::read(is);
    uint32_t count = 0;
    ReadCount(is, count, 1);
    m_children.empty();
    m_total = 0;
    // Null children are dropped, so fewer than `count` may remain.
    for (uint32_t i = 0; i < count; ++i)
        if (PixelMapSequence* child = is.readPointer<PixelMapSequence>())
            m_children.insert(child);
    // The total isn't part of the stream. It is rebuilt from the children because `find_sequence`
    // counts back from it, and a movie may have a different number of frames now than when it was
    // written.
    for (long i = 0; i < m_children.getCount(); ++i)
        m_total += m_children.at(i)->getCount();
}
