/*
 * Keeps item pointers in one contiguous array and layers key order and string items over it.
 * Inserts run through v_at_insert into v_at_insert_range, which makes room before shifting;
 * removals end in v_at_remove_range or just lower m_count. The sorted class changes where insert
 * puts an item and how one is looked up, using keyOf, compare and a binary search. Outside the
 * base destructor, releases go through the virtual freeItem, and streaming goes through write_item
 * and read_item.
 */
#include "base/GCollection.h"

#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>
#include <climits>
#include <cstring>

G_IMPLEMENT_META(GCollection, GStreamable, &g_hBaseModule)
G_IMPLEMENT_META(GSortedCollection, GCollection, &g_hBaseModule)
G_IMPLEMENT_META(GStringCollection, GSortedCollection, &g_hBaseModule)

namespace
{
// Each level writes its own version byte, so a sorted record runs: sorted version, duplicates
// switch, collection version, count, delta, items. The readers accept these exact values only.
const uint8_t kCollectionVersion = 1;
const uint8_t kSortedVersion = 1;
} // namespace

// --- GCollection -------------------------------------------------------------------

GCollection::GCollection(long limit, long delta, bool owns)
    : m_delta(delta < 0 ? 0 : delta), m_owns(owns)
{
    // A limit of 0 or less ends as 0 here, which equals the initial m_limit, so no array is
    // allocated until the first insert.
    setLimit(limit);
}

// Starts with no room, a delta of 10 and ownership on, from the member initialisers; read then
// sets the room and the delta.
GCollection::GCollection(StreamableInit s) : GStreamable(s) {}

GCollection::~GCollection()
{
    // Derived collections free their own items in their destructors; what
    // is left here goes through the base freeItem.
    if (m_owns)
        for (long i = m_count - 1; i >= 0; --i)
        {
            void* item = m_items[i];
            m_count = i;
            GCollection::freeItem(item);
        }
    delete[] m_items;
}

void GCollection::checkIndex(long i, long high) const
{
    if (i < 0 || i > high)
        throw IndexOutOfRange_Exception(i, 0, high);
}

void GCollection::outOfRange(long i) const
{
    // On an empty collection the reported upper bound is -1.
    throw IndexOutOfRange_Exception(i, 0, m_count - 1);
}

namespace
{
/// The most room one growth takes beyond doubling, whatever the delta.
constexpr long kLargestStep = 65536;
} // namespace

void GCollection::grow(long needed)
{
    if (needed <= m_limit)
        return;
    // With a delta of 0 the room grows by half, and by at least 1 so that the loop below advances
    // from a limit of 0 or 1.
    long step = m_delta > 0 ? m_delta : std::max(1L, m_limit / 2);
    // A step read from a file is room asked for, not room to take at once:
    // beyond doubling (or kLargestStep items) the room grows as it is used.
    step = std::min(step, std::max(kLargestStep, m_limit));
    // Whole steps are added until the need is met: limit 10, delta 10 and 25 needed gives 20, then
    // 30. Near LONG_MAX the exact need is taken instead, since another step would overflow.
    long limit = m_limit;
    while (limit < needed)
        limit = limit > LONG_MAX - step ? needed : limit + step;
    setLimit(limit);
}

void GCollection::setLimit(long limit)
{
    if (limit < m_count)
        limit = m_count;
    if (limit == m_limit)
        return;
    // The new array is allocated before the old one is touched, so a throwing new leaves the
    // collection as it was.
    void** items = limit > 0 ? new void*[size_t(limit)] : nullptr;
    if (m_count > 0)
        std::memcpy(items, m_items, size_t(m_count) * sizeof(void*));
    delete[] m_items;
    m_items = items;
    m_limit = limit;
}

void GCollection::pack()
{
    // Compacts in place and keeps the order: n never passes i, so no unread item is overwritten.
    // The room stays as it is, and indexes behind a dropped null shift down.
    long n = 0;
    for (long i = 0; i < m_count; ++i)
        if (m_items[i])
            m_items[n++] = m_items[i];
    m_count = n;
}

long GCollection::v_index_of(const void* item) const
{
    for (long i = 0; i < m_count; ++i)
        if (m_items[i] == item)
            return i;
    return -1;
}

void GCollection::v_at_insert(long i, void* item)
{
    v_at_insert_range(i, &item, 1);
}

// `items` must not point into this collection's own array: grow may delete that array, and the
// shift would move its contents. An index equal to the count appends.
void GCollection::v_at_insert_range(long i, void* const* items, long count)
{
    checkIndex(i, m_count);
    if (count <= 0)
        return;
    // Tested before the sum is formed, because m_count + count could overflow and grow would then
    // see a small need.
    if (count > LONG_MAX - m_count)
        throw OutOfMemory_Exception(BASE_MSG_OUT_OF_MEMORY);
    grow(m_count + count);
    std::memmove(m_items + i + count, m_items + i, size_t(m_count - i) * sizeof(void*));
    std::memcpy(m_items + i, items, size_t(count) * sizeof(void*));
    m_count += count;
}

void GCollection::v_at_put(long i, void* item)
{
    checkIndex(i, m_count - 1);
    m_items[i] = item;
}

long GCollection::v_insert(void* item)
{
    long i = m_count;
    v_at_insert(i, item);
    return i;
}

void GCollection::v_at_remove(long i)
{
    v_at_remove_range(i, 1);
}

void GCollection::v_at_remove_range(long i, long count)
{
    checkIndex(i, m_count - 1);
    if (count <= 0)
        return;
    // A range past the end is cut short: with 10 items, i = 7 and count = 5 removes the 3 items 7
    // to 9.
    count = std::min(count, m_count - i);
    std::memmove(m_items + i, m_items + i + count, size_t(m_count - i - count) * sizeof(void*));
    m_count -= count;
}

void GCollection::v_remove(void* item)
{
    // Only the first match goes, and an absent item is no error.
    long i = indexOf(item);
    if (i >= 0)
        at_remove(i);
}

void GCollection::remove_all()
{
    m_count = 0;
}

// The item is released even when the collection does not hold it. It leaves the array first, so
// freeItem never runs on an item still listed.
void GCollection::free(void* item)
{
    long i = indexOf(item);
    if (i >= 0)
        at_remove(i);
    freeItem(item);
}

void GCollection::at_free(long i)
{
    void* item = at(i);
    at_remove(i);
    freeItem(item);
}

void GCollection::free_all()
{
    // From the end, each item leaving before it is released: a release may
    // look at (or change) the collection.
    while (m_count > 0)
    {
        void* item = m_items[--m_count];
        freeItem(item);
    }
}

void GCollection::empty()
{
    if (m_owns)
        free_all();
    else
        remove_all();
}

void GCollection::shut_down()
{
    empty();
}

void GCollection::freeItem(void* item)
{
    // The cast from void* holds only if the pointer went in as a GStreamable*. TGCollection stores
    // a T*, which may have another address, so its override casts to T* first.
    GStreamable::destroy(static_cast<GStreamable*>(item));
}

// Null items are passed to the test too, so a null result means either no match or a matching
// null.
void* GCollection::firstThat(bool (*test)(void*, void*), void* data) const
{
    for (long i = 0; i < m_count; ++i)
        if (test(m_items[i], data))
            return m_items[i];
    return nullptr;
}

void* GCollection::lastThat(bool (*test)(void*, void*), void* data) const
{
    for (long i = m_count - 1; i >= 0; --i)
        if (test(m_items[i], data))
            return m_items[i];
    return nullptr;
}

void GCollection::forEach(void (*action)(void*, void*), void* data) const
{
    for (long i = 0; i < m_count; ++i)
        action(m_items[i], data);
}

void GCollection::write_item(opstream& os, void* item)
{
    os.writeStreamablePointer(static_cast<GStreamable*>(item), m_owns);
}

void* GCollection::read_item(ipstream& is)
{
    return m_owns ? is.readOwnedPointer() : is.readPointer();
}

// Ownership is not written. read_item picks owned or plain pointers by the reader's own m_owns, so
// both sides need the same setting.
void GCollection::write(opstream& os)
{
    os.writeByte(kCollectionVersion);
    os.writeDWord(uint32_t(m_count));
    os.writeDWord(uint32_t(m_delta));
    for (long i = 0; i < m_count; ++i)
        write_item(os, m_items[i]);
}

void GCollection::read(ipstream& is)
{
    empty();
    uint8_t version = is.readByte();
    if (version != kCollectionVersion)
    {
        // A failed read also yields a wrong version, so the stream state is asked first to tell a
        // cut-off record from another version.
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        throw OldVersionOfClass_Exception(version, "GCollection");
    }
    uint32_t count = is.readDWord();
    uint32_t delta = is.readDWord();
    // Each item takes at least a byte.
    is.checkCount(count, 1);
    // A larger value is ignored and the present delta stays.
    if (delta <= uint32_t(INT_MAX))
        m_delta = long(delta);
    // Room grows with what is read, not with what the count claims.
    setLimit(std::max(m_limit, long(std::min<uint32_t>(count, 1024))));
    for (uint32_t i = 0; i < count; ++i)
    {
        void* item = read_item(is);
        if (is.fail())
        {
            // A primitive item read past the data.
            freeItem(item);
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        }
        // Appends in stored order without v_insert, so a sorted collection neither reorders nor
        // refuses items while loading.
        GCollection::v_at_insert(m_count, item);
    }
}

// --- GSortedCollection ----------------------------------------------------------------

GSortedCollection::GSortedCollection(long limit, long delta, bool owns)
    : GCollection(limit, delta, owns)
{
}

GSortedCollection::~GSortedCollection() = default;

const void* GSortedCollection::keyOf(const void* item) const
{
    return item;
}

int GSortedCollection::compare(const void* key1, const void* key2) const
{
    return key1 < key2 ? -1 : (key1 > key2 ? 1 : 0);
}

// Needs the items in key order. For keys 2, 4, 4, 7, looking for 4 narrows to index 1, the first
// of the equals; looking for 5 gives false and index 3, where it belongs.
bool GSortedCollection::search(const void* key, long& index) const
{
    long lo = 0;
    long hi = getCount();
    void** items = this->items();
    // The first position whose key is not below `key`.
    while (lo < hi)
    {
        long mid = lo + (hi - lo) / 2;
        if (compare(keyOf(items[mid]), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < getCount() && compare(keyOf(items[lo]), key) == 0;
}

long GSortedCollection::v_insert(void* item)
{
    const void* key = keyOf(item);
    long i;
    if (search(key, i))
    {
        if (!m_duplicates)
            return i;
        // After the items of equal key: equal items keep insertion order.
        while (i < getCount() && compare(keyOf(items()[i]), key) == 0)
            ++i;
    }
    v_at_insert(i, item);
    return i;
}

// Equal keys are not enough: the run of equals is scanned for the very same pointer. Where compare
// reads through the key, as for strings, the item must still be alive.
long GSortedCollection::v_index_of(const void* item) const
{
    long i;
    if (search(keyOf(item), i))
        for (; i < getCount() && compare(keyOf(items()[i]), keyOf(item)) == 0; ++i)
            if (items()[i] == item)
                return i;
    // Out of order (a key changed, or put at an index): look everywhere.
    return GCollection::v_index_of(item);
}

void GSortedCollection::write(opstream& os)
{
    os.writeByte(kSortedVersion);
    os.writeByte(m_duplicates ? 1 : 0);
    GCollection::write(os);
}

void GSortedCollection::read(ipstream& is)
{
    uint8_t version = is.readByte();
    if (version != kSortedVersion)
    {
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        throw OldVersionOfClass_Exception(version, "GSortedCollection");
    }
    m_duplicates = is.readByte() != 0;
    GCollection::read(is);
}

// --- GStringCollection ------------------------------------------------------------------

GStringCollection::GStringCollection(long limit, long delta, bool owns)
    : GSortedCollection(limit, delta, owns)
{
}

GStringCollection::~GStringCollection()
{
    // While this destructor runs, freeItem still deletes GStrings; items left for the base
    // destructor would be destroyed as GStreamable objects.
    shut_down();
}

int GStringCollection::compare(const void* key1, const void* key2) const
{
    const GString* a = static_cast<const GString*>(key1);
    const GString* b = static_cast<const GString*>(key2);
    // Null sorts before every string and two nulls are equal, so null items can stay in the array
    // during a search.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return a->compare(*b);
}

long GStringCollection::add(const char* text)
{
    GString* s = new GString(text);
    long i = insert(s);
    // Another pointer at the returned index means that an equal text was kept, so the new copy has
    // no holder and is deleted here.
    if (GCollection::at(i) != s)
        delete s;
    return i;
}

long GStringCollection::append(const char* text)
{
    long i = getCount();
    // Skips the search, so the array may no longer be sorted; find then relies on its second,
    // linear pass.
    at_insert(i, new GString(text));
    return i;
}

long GStringCollection::find(const char* text) const
{
    GString key(text);
    long i;
    if (search(&key, i))
        return i;
    // Items put at positions need not be in order.
    for (long j = 0; j < getCount(); ++j)
        if (at(j) && *at(j) == key)
            return j;
    return -1;
}

void GStringCollection::freeItem(void* item)
{
    delete static_cast<GString*>(item);
}

void GStringCollection::write_item(opstream& os, void* item)
{
    os.writeString(item ? static_cast<GString*>(item)->c_str() : nullptr);
}

void* GStringCollection::read_item(ipstream& is)
{
    char* text = is.readString();
    if (!text)
        return nullptr;
    GString* s = new GString(text);
    // The buffer from readString belongs to this method and is an array, hence delete[].
    delete[] text;
    return s;
}
