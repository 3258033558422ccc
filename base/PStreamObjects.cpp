// Object records of the persistent streams.
//
// Pointer record (writeStreamablePointer / readPointer), one tag byte first:
//   0x00                     null (also objects whose shouldWrite is false)
//   0xB1 id                  an object written before in this stream
//   0xB2 name id len span    an object: class name (string), identity,
//        payload               payload length in bytes, number of records
//                              nested in the payload, then what the
//                              object's write put
//   0xB4 name id len span    the same, for an object first written through
//        payload               a pointer its writer does not own (writePointer)
//   0xB5 id                  the first owning pointer (writeStreamablePointer)
//                            to an object written as 0xB4
// Embedded record (writeStreamable / readStreamable):
//   0x00                     absent
//   0xB3 name id len span    as above, read into an existing object
//        payload
//
// Identities are 32-bit numbers given in writing order from 1; the records
// nested in a payload take the numbers id + 1 ... id + span. The length
// lets a reader skip an object of an unknown class and bounds every read
// inside the payload; span tells which identities the skipped part held.
//
// An outermost record read again (after moving the stream back) makes new
// objects; records written after resetObjects can be read in any order.
//
// An outermost record (one not inside another; references included) ends
// with the CRC-32 of all its bytes from the tag on. The reader loads the
// whole record and checks it before any object is built, so a damaged
// record is refused as a whole.
//
// An object first met through a pointer that does not own it (0xB4) has no
// owner until its owning pointer (0xB5) is read. When a pointer record
// fails, its object is destroyed (and with it what it owns), then every
// object of the record that was met that way and not yet taken, the last
// met first: nobody outside a failed record can hold its objects, since
// references to them read null from then on. (A failed embedded record
// leaves the object read into alive; objects its own read took directly
// through non-owning pointers are left to it.)
//
// An object of a class the reader does not ask for is refused before its
// payload is read, so that it binds itself to no object of the stream; its
// record is skipped, and references to it and to what it held read null.
//
// Readers that own what a pointer gives read it with readOwnedPointer. A
// reference there to an object that an owning read took already, to one
// read in place, or to one whose record is still being read and owns the
// reader (through records read by owning reads only) is damage: each
// object read has one owner and none owns itself, so that a failed record
// is torn down once.
//
// An outermost record is assembled in memory and then written in one
// piece, so that lengths can be filled in on any layer, including those
// that cannot seek (deflate, archives). Positions seen by the objects' own
// write and read (tellp, seekp, tellg, seekg) stay those of the real
// stream.
#include "base/BaseStrings.h"
#include "base/CRC.h"
#include "base/GException.h"
#include "base/GObject.h"
#include "base/GSUSInfo.h"
#include "base/PStreamRecords.h"
#include "base/PStreamSkips.h"
#include "base/PStreamTake.h"
#include "base/pstream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
enum : uint8_t
{
    kNull = 0x00,
    kReference = 0xB1,
    kObject = 0xB2,
    kEmbedded = 0xB3,
    kWeakObject = 0xB4,
    kClaim = 0xB5,
};

// The least a nested record takes: tag, name length and one character, id,
// length, span.
const uint32_t kMinRecordSize = 1 + 4 + 1 + 4 + 4 + 4;
const uint32_t kMaxClassName = 1024;
const uint32_t kNullString = 0xFFFFFFFFu;

// --- writing -------------------------------------------------------------------------

uint32_t Crc(uint32_t crc, const void* data, size_t n)
{
    return g_mem_CRC32(data, n, crc);
}

/// The bytes of an outermost record at the positions they have in the
/// stream (from `base` on): assembled here while it is written, or its
/// checked copy while it is read. One per stream, kept from record to
/// record, so that records cost no allocation once it has grown.
class RecordIO : public GIO
{
public:
    RecordIO() : GIO(IO_ReadWrite) { set_memory_block(&m_mem); }
    ~RecordIO() override { std::free(m_own); }

    void startWrite(long base)
    {
        m_mem.data = m_own;
        m_mem.capacity = m_ownCapacity;
        m_mem.length = m_mem.position = 0;
        m_mem.base = base;
        store_open_mode(IO_ReadWrite);
        clear_error();
    }
    void startRead(const char* data, long length, long base)
    {
        m_mem.data = const_cast<char*>(data);
        m_mem.capacity = m_mem.length = length;
        m_mem.position = 0;
        m_mem.base = base;
        store_open_mode(IO_Read);
        clear_error();
    }
    const char* data() const { return m_mem.data; }
    long length() const { return m_mem.length; }

    long gseek(long offset, IOSeekDirection direction) override
    {
        long target;
        if (direction == IO_SeekBegin)
            target = offset - m_mem.base;
        else
        {
            const long from = direction == IO_SeekCurrent ? m_mem.position : m_mem.length;
            target = from + offset;
            if (offset > 0 && target < from)
                target = -1;
        }
        if (target < 0)
        {
            set_error(IO_SeekError);
            return -1;
        }
        m_mem.position = target;
        return m_mem.position + m_mem.base;
    }
    long gtell() override { return m_mem.position + m_mem.base; }
    long gsize() override { return m_mem.length + m_mem.base; }
    bool flush() override { return true; }
    long gread(void* data, long count) override
    {
        if (!is_readable() || count < 0)
        {
            set_error(IO_ReadError);
            return 0;
        }
        const long n = std::max(0L, std::min(count, m_mem.length - m_mem.position));
        if (n > 0)
            std::memcpy(data, m_mem.data + m_mem.position, size_t(n));
        m_mem.position += n;
        return n;
    }
    long gwrite(const void* data, long count) override
    {
        if (!is_writable() || count < 0 || count > LONG_MAX - m_mem.position)
        {
            set_error(IO_WriteError);
            return 0;
        }
        const long end = m_mem.position + count;
        if (end > m_mem.capacity && !grow(end))
        {
            set_error(IO_WriteError);
            return 0;
        }
        if (m_mem.position > m_mem.length)
            std::memset(m_mem.data + m_mem.length, 0, size_t(m_mem.position - m_mem.length));
        std::memcpy(m_mem.data + m_mem.position, data, size_t(count));
        m_mem.position = end;
        m_mem.length = std::max(m_mem.length, end);
        return count;
    }

private:
    bool grow(long capacity)
    {
        const long grown =
            std::max(capacity, m_mem.capacity < 1024 ? 1024L : m_mem.capacity + m_mem.capacity / 2);
        char* p = static_cast<char*>(std::realloc(m_own, size_t(grown)));
        if (!p)
            return false;
        m_mem.data = m_own = p;
        m_mem.capacity = m_ownCapacity = grown;
        return true;
    }

    GIOMemory m_mem;
    char* m_own = nullptr;
    long m_ownCapacity = 0;
};

struct OutTable : PStreamObjectTable
{
    struct Entry
    {
        const void* key; // the object's address; null once a later identity took it
        GPointer object; // tells a live object from a new one at the same address
        uint32_t id;
        bool weak; // written through writePointer, no owning pointer yet
    };
    /// Identities by object address: an open-addressing table over the
    /// entries, which sit by identity and hold the addresses. A slot is an
    /// identity and a check of the address, 8 bytes, so that the slots of
    /// 10^6 objects stay few pages. An object's home slot is its memory
    /// page's (hashed) plus its place in the page: objects made one after
    /// another, as a scene's are, have their slots side by side, and the
    /// table grows by placing the entries in identity order.
    class Ids
    {
    public:
        Entry* find(const void* key)
        {
            m_vacantKey = nullptr;
            if (m_slots.empty())
                return nullptr;
            const uint32_t check = Check(key);
            const size_t mask = m_slots.size() - 1;
            for (size_t i = home(key);; i = (i + 1) & mask)
            {
                const Slot slot = m_slots[i];
                if (slot.id == 0)
                {
                    // Where set will place this key, unless a slot changes first.
                    m_vacancy = i;
                    m_vacantKey = key;
                    return nullptr;
                }
                if (slot.check == check)
                {
                    Entry& e = m_entries[slot.id - m_first];
                    if (e.key == key)
                        return &e;
                }
            }
        }
        /// Identities are given in increasing order.
        void set(const void* key, Entry&& entry)
        {
            entry.key = key;
            const uint32_t id = entry.id;
            if (m_entries.empty())
                m_first = id;
            if (m_entries.size() == id - m_first)
                m_entries.push_back(std::move(entry));
            else
            {
                if (m_entries.size() < id - m_first)
                    m_entries.resize(id - m_first + 1, Entry{nullptr, GPointer(), 0, false});
                m_entries[id - m_first] = std::move(entry);
            }
            // The slot the last find of this key ended on is its place while
            // it stays empty: no slot is emptied but by a rebuild.
            size_t at = m_vacantKey == key && m_slots[m_vacancy].id == 0 ? m_vacancy : kNone;
            m_vacantKey = nullptr;
            if (at == kNone && !m_slots.empty())
            {
                const uint32_t check = Check(key);
                const size_t mask = m_slots.size() - 1;
                for (size_t i = home(key);; i = (i + 1) & mask)
                {
                    Slot& slot = m_slots[i];
                    if (slot.id == 0)
                    {
                        at = i;
                        break;
                    }
                    if (slot.check == check && m_entries[slot.id - m_first].key == key)
                    {
                        if (slot.id != id)
                            m_entries[slot.id - m_first].key = nullptr;
                        slot.id = id;
                        return;
                    }
                }
            }
            if (4 * (m_count + 1) > 3 * m_slots.size())
                rebuild(std::max<size_t>(kLeastSlots, 2 * m_slots.size()));
            else
            {
                m_slots[at] = Slot{id, Check(key)};
                ++m_count;
            }
        }
        /// Forgets the identities from `first` on.
        void eraseFrom(uint32_t first)
        {
            if (first <= m_first)
                m_entries.clear();
            else if (m_entries.size() > first - m_first)
                m_entries.resize(first - m_first);
            rebuild(m_slots.size());
        }
        void clear()
        {
            std::fill(m_slots.begin(), m_slots.end(), Slot());
            m_entries.clear();
            m_count = 0;
            m_vacantKey = nullptr;
        }

        Ids() { Spare().take(*this); }
        ~Ids()
        {
            clear();
            Spare().give(*this);
        }
        Ids(const Ids&) = delete;
        Ids& operator=(const Ids&) = delete;

    private:
        struct Slot
        {
            uint32_t id = 0; // 0: empty (identities start at 1)
            uint32_t check = 0;
        };
        static constexpr size_t kNone = ~size_t(0);
        static constexpr size_t kLeastSlots = 64;
        static constexpr int kPageBits = 12;
        static constexpr int kPlaceBits = 4; // objects are at least 16 bytes apart
        /// The emptied tables of the thread's last stream, so that a new
        /// stream does not start on fresh memory.
        struct Spares
        {
            std::vector<Slot> slots;
            std::vector<Entry> entries;
            void take(Ids& ids)
            {
                ids.m_slots.swap(slots);
                ids.m_entries.swap(entries);
                ids.m_bits = std::countr_zero(std::max<size_t>(1, ids.m_slots.size()));
            }
            void give(Ids& ids)
            {
                const size_t kKeep = size_t(4) << 20; // bytes
                if (ids.m_slots.capacity() * sizeof(Slot) <= kKeep &&
                    ids.m_entries.capacity() * sizeof(Entry) <= kKeep &&
                    ids.m_slots.capacity() > slots.capacity())
                {
                    slots.swap(ids.m_slots);
                    entries.swap(ids.m_entries);
                }
            }
        };
        static Spares& Spare()
        {
            thread_local Spares spares;
            return spares;
        }
        static uint32_t Check(const void* key)
        {
            return uint32_t((uint64_t(uintptr_t(key)) * 0xC2B2AE3D27D4EB4Full) >> 32);
        }
        size_t home(const void* key) const
        {
            const uint64_t a = uint64_t(uintptr_t(key));
            const uint64_t page = ((a >> kPageBits) * 0x9E3779B97F4A7C15ull) >> (64 - m_bits);
            const uint64_t place = (a & ((uint64_t(1) << kPageBits) - 1)) >> kPlaceBits;
            return size_t(page + place) & (m_slots.size() - 1);
        }
        /// The slots of `size` (a power of two) made again from the entries.
        void rebuild(size_t size)
        {
            m_vacantKey = nullptr;
            m_slots.assign(size, Slot());
            m_count = 0;
            if (size == 0)
                return;
            m_bits = std::countr_zero(size);
            const size_t mask = size - 1;
            for (const Entry& e : m_entries)
                if (e.key)
                {
                    size_t i = home(e.key);
                    while (m_slots[i].id != 0)
                        i = (i + 1) & mask;
                    m_slots[i] = Slot{e.id, Check(e.key)};
                    ++m_count;
                }
        }
        std::vector<Slot> m_slots;
        std::vector<Entry> m_entries; // by identity, from m_first on
        uint32_t m_first = 1;
        size_t m_count = 0;
        int m_bits = 0; // m_slots.size() is 2^m_bits
        size_t m_vacancy = 0;
        const void* m_vacantKey = nullptr;
    };
    Ids ids;
    uint32_t nextId = 1;
    int depth = 0;
    GIO* real = nullptr; // the stream's own layer while a record is built
    RecordIO record;
};

// --- reading -------------------------------------------------------------------------

// The head of an outermost record (tag to span), kept for its CRC: its
// bytes where it was read in place in the stream's memory, else a copy.
struct HeadBytes
{
    uint8_t bytes[1 + 4 + kMaxClassName + 12];
    size_t n = 0;
    const char* at = nullptr; // the head in place, n bytes
    void reset()
    {
        n = 0;
        at = nullptr;
    }
    void add(const void* p, size_t k)
    {
        std::memcpy(bytes + n, p, k);
        n += k;
    }
    const void* data() const { return at ? static_cast<const void*>(at) : bytes; }
    uint32_t crc() const { return Crc(0, data(), n); }
};

uint32_t Le32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

struct InTable : PStreamObjectTable
{
    struct Entry
    {
        GStreamable* object;
        GPointer alive;
        bool taken; // an owning read (or the object read in place) has it
    };
    /// Objects by identity, in identity order (records come in that order).
    class Objects
    {
    public:
        using Item = std::pair<uint32_t, Entry>;
        Entry* find(uint32_t id)
        {
            auto it = lower(id);
            return it != m_items.end() && it->first == id ? &it->second : nullptr;
        }
        void set(uint32_t id, Entry&& entry)
        {
            if (m_items.empty() || m_items.back().first < id)
            {
                m_items.emplace_back(id, std::move(entry));
                return;
            }
            auto it = lower(id);
            if (it != m_items.end() && it->first == id)
                it->second = std::move(entry);
            else
                m_items.insert(it, Item(id, std::move(entry)));
        }
        /// Forgets the identities first ... last.
        void erase(uint32_t first, uint32_t last)
        {
            auto from = lower(first);
            auto to = from;
            while (to != m_items.end() && to->first <= last)
                ++to;
            m_items.erase(from, to);
        }
        void eraseFrom(uint32_t first) { m_items.erase(lower(first), m_items.end()); }
        /// The live object's identity and entry; null when it is none of
        /// this table's.
        Item* findObject(const GStreamable* object)
        {
            // The later records are the likelier.
            for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
                if (it->second.object == object && !it->second.alive.expired())
                    return &*it;
            return nullptr;
        }
        void clear() { m_items.clear(); }

        // The emptied table of the thread's last stream is taken over, so
        // that a new stream does not start on fresh memory.
        Objects() { m_items.swap(Spare()); }
        ~Objects()
        {
            m_items.clear();
            std::vector<Item>& spare = Spare();
            if (m_items.capacity() * sizeof(Item) <= (size_t(4) << 20) &&
                m_items.capacity() > spare.capacity())
                spare.swap(m_items);
        }
        Objects(const Objects&) = delete;
        Objects& operator=(const Objects&) = delete;

    private:
        static std::vector<Item>& Spare()
        {
            thread_local std::vector<Item> spare;
            return spare;
        }
        std::vector<Item>::iterator lower(uint32_t id)
        {
            return std::lower_bound(m_items.begin(), m_items.end(), id,
                                    [](const Item& item, uint32_t v) { return item.first < v; });
        }
        std::vector<Item> m_items;
    };
    Objects objects;
    // Identities whose objects are gone (unknown classes, failed or refused
    // reads): first -> last, disjoint.
    std::map<uint32_t, uint32_t> lost;
    uint32_t lastId = 0;

    struct Frame
    {
        const GMetaClass* recorded;
        uint32_t idEnd;
        uint32_t id;
        bool owned; // by the object of the enclosing record
    };
    std::vector<Frame> frames;

    // An outermost record is being read.
    bool busy = false;
    // Its checked copy, which the stream reads meanwhile.
    std::vector<char> bytes;
    RecordIO window;
    HeadBytes head;

    // Objects of the outermost record being read that were met through a
    // non-owning pointer. An owning pointer may come while the object is
    // still being read (from an object it owns in turn).
    struct Pending
    {
        GStreamable* object;
        GRTTIObject* built;
        const GMetaClass* meta;
        GPointer alive;
        uint32_t id;
        bool claimed;
        uint32_t done; // order in which the reads ended, 0 while reading
    };
    std::vector<Pending> pending;
    uint32_t done = 0;

    bool isLost(uint32_t id) const
    {
        auto it = lost.upper_bound(id);
        if (it == lost.begin())
            return false;
        --it;
        return id <= it->second;
    }

    // Forgets identities from `first` on.
    void forget(uint32_t first)
    {
        objects.eraseFrom(first);
        lost.erase(lost.lower_bound(first), lost.end());
        if (!lost.empty() && lost.rbegin()->second >= first)
            lost.rbegin()->second = first - 1;
        lastId = first - 1;
    }

    void lose(uint32_t first, uint32_t last)
    {
        if (last < first)
            return;
        objects.erase(first, last);
        if (isLost(first) && isLost(last))
        {
            auto it = --lost.upper_bound(first);
            if (it->second >= last)
                return;
        }
        // Ranges nest like the records they come from: drop those inside.
        lost.erase(lost.lower_bound(first), lost.upper_bound(last));
        lost[first] = last;
    }
};
} // namespace

PStreamObjectTable* opstream::objects()
{
    if (!m_objects)
        m_objects = new OutTable;
    return m_objects;
}

PStreamObjectTable* ipstream::objects()
{
    if (!m_objects)
        m_objects = new InTable;
    return m_objects;
}

struct PStreamRecordWriter
{
    static OutTable& Table(opstream& os) { return *static_cast<OutTable*>(os.objects()); }

    // Diverts the stream into memory at the outermost record.
    static void Enter(opstream& os, OutTable& t)
    {
        if (t.depth++ > 0)
            return;
        long base = os.io() ? os.io()->gtell() : 0;
        t.record.startWrite(base < 0 ? 0 : base);
        t.real = os.exchange_io(&t.record);
    }

    static void Leave(opstream& os, OutTable& t, bool complete)
    {
        if (--t.depth > 0)
            return;
        os.exchange_io(t.real);
        t.real = nullptr;
        if (complete && os.io())
        {
            // The record's bytes and its CRC go out in one piece.
            const size_t n = size_t(t.record.length());
            const uint32_t crc = Crc(0, t.record.data(), n);
            const uint8_t tail[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16),
                                     uint8_t(crc >> 24)};
            os.writeBytes(t.record.data(), n);
            os.writeBytes(tail, 4);
        }
    }

    // Class name, identity, length and span, then the payload.
    static void Body(opstream& os, OutTable& t, const GStreamable* object, bool weak)
    {
        const GMetaClass* meta = object->getMetaClass();
        const char* name = meta ? meta->getName() : object->getClassName();
        if (t.nextId == 0xFFFFFFFFu)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        uint32_t id = t.nextId++;
        t.ids.set(dynamic_cast<const void*>(object),
                  OutTable::Entry{nullptr, GPointer(object), id, weak});
        os.writeString(name);
        os.writeDWord(id);
        long sizePos = os.tellp();
        os.writeDWord(0);
        os.writeDWord(0);
        long start = os.tellp();
        const_cast<GStreamable*>(object)->write(os);
        long end = os.tellp();
        if (end < start || uint64_t(end - start) > 0xFFFFFFFFu)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        os.seekp(sizePos);
        os.writeDWord(uint32_t(end - start));
        os.writeDWord(t.nextId - id - 1);
        os.seekp(end);
    }

    static void Record(opstream& os, uint8_t tag, const GStreamable* object)
    {
        OutTable& t = Table(os);
        uint32_t firstId = t.nextId;
        bool outermost = t.depth == 0;
        Enter(os, t);
        try
        {
            os.writeByte(tag);
            Body(os, t, object, tag == kWeakObject);
        }
        catch (...)
        {
            Leave(os, t, false);
            // Nothing of the record reached the stream: later records must
            // not refer to its objects.
            if (outermost)
            {
                t.ids.eraseFrom(firstId);
                t.nextId = firstId;
            }
            throw;
        }
        Leave(os, t, true);
    }

    static void Pointer(opstream& os, const GStreamable* object, bool owning)
    {
        if (!object || !object->shouldWrite())
        {
            os.writeByte(kNull);
            return;
        }
        OutTable& t = Table(os);
        OutTable::Entry* known = t.ids.find(dynamic_cast<const void*>(object));
        if (known && !known->object.expired())
        {
            uint8_t bytes[5] = {kReference};
            if (owning && known->weak)
            {
                bytes[0] = kClaim;
                known->weak = false;
            }
            for (int i = 0; i < 4; ++i)
                bytes[1 + i] = uint8_t(known->id >> (8 * i));
            os.writeBytes(bytes, 5);
            if (t.depth == 0)
                os.writeDWord(Crc(0, bytes, 5));
            return;
        }
        Record(os, owning ? kObject : kWeakObject, object);
    }
};

void opstream::writeStreamable(const GStreamable* object)
{
    if (!object || !object->shouldWrite())
    {
        writeByte(kNull);
        return;
    }
    PStreamRecordWriter::Record(*this, kEmbedded, object);
}

void opstream::writeStreamablePointer(const GStreamable* object, bool)
{
    PStreamRecordWriter::Pointer(*this, object, true);
}

void opstream::writePointer(const GStreamable* object)
{
    PStreamRecordWriter::Pointer(*this, object, false);
}

void opstream::resetObjects()
{
    if (m_objects)
    {
        OutTable& t = *static_cast<OutTable*>(m_objects);
        t.ids.clear();
    }
}

opstream& opstream::operator<<(const GMetaClass* meta)
{
    return writeString(meta ? meta->getName() : nullptr);
}

// --- reading -----------------------------------------------------------------------------

namespace
{
struct Header
{
    Header() = default;
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;
    /// Room for a name of n characters.
    char* nameBuffer(uint32_t n)
    {
        if (n < sizeof shortName)
            return shortName;
        longName.str().resize(n);
        name = longName.str().data();
        return longName.str().data();
    }
    const char* name = shortName;
    char shortName[64];
    GString longName;
    const GMetaClass* meta = nullptr; // as recorded: an alias stays an alias
    uint32_t id = 0;
    uint32_t idEnd = 0;
    uint32_t length = 0;
    long end = -1;      // -1 when the stream cannot tell positions
    bool owned = false; // read by an owning read, or in place
};

[[noreturn]] void Corrupt(ipstream& is)
{
    is.clear(is.rdstate() | pstream::failbit);
    throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}
} // namespace

struct PStreamRecordReader
{
    static InTable& Table(ipstream& is) { return *static_cast<InTable*>(is.objects()); }

    // Truncation inside a record throws; the caller's mask comes back after.
    struct RaiseMask
    {
        ipstream& is;
        int saved;
        explicit RaiseMask(ipstream& s) : is(s), saved(s.exception_mask())
        {
            is.generate_exception_on(saved | pstream::eofbit | pstream::failbit | pstream::badbit);
        }
        ~RaiseMask() { is.generate_exception_on(saved); }
    };

    // While an outermost record is read, the stream reads its checked copy.
    struct Replay
    {
        ipstream& is;
        InTable& t;
        GIO* real = nullptr;
        bool started = false;
        bool wasBusy;
        Replay(ipstream& s, InTable& table) : is(s), t(table), wasBusy(table.busy)
        {
            t.busy = true;
        }
        void start(const char* data, long length, long base)
        {
            t.window.startRead(data, length, base);
            real = is.exchange_io(&t.window);
            started = true;
        }
        ~Replay()
        {
            if (started)
                is.exchange_io(real);
            t.busy = wasBusy;
        }
    };

    // The record being read: its recorded class for getRecordedClass, its
    // end as the read limit, and its stream's input scale as the one its
    // thread reads with.
    struct EnterRecord
    {
        ipstream& is;
        InTable& t;
        long savedLimit;
        GStreamScaleReading scale;
        EnterRecord(ipstream& s, InTable& table, const Header& h)
            : is(s), t(table), savedLimit(s.m_limit), scale(s.m_scale)
        {
            t.frames.push_back({h.meta, h.idEnd, h.id, h.owned});
            if (h.end >= 0)
                is.m_limit = h.end;
        }
        ~EnterRecord()
        {
            t.frames.pop_back();
            is.m_limit = savedLimit;
        }
    };

    static void Start(ipstream& is)
    {
        if (!is.io() || !is.good())
            throw InvalidPStream_Exception(is.eof() ? BASE_MSG_STREAM_TRUNCATED
                                                    : BASE_MSG_INVALID_STREAM);
    }

    // Raw reads that also keep the bytes for the record's CRC (when there
    // is one).
    static uint8_t Byte(ipstream& is, HeadBytes* crc)
    {
        uint8_t b = is.readByte();
        if (crc)
            crc->add(&b, 1);
        return b;
    }
    static uint32_t DWord(ipstream& is, HeadBytes* crc)
    {
        uint8_t b[4];
        is.readBytes(b, 4);
        if (crc)
            crc->add(b, 4);
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
               (uint32_t(b[3]) << 24);
    }

    // The name, identity, length and span in one piece where the stream's
    // memory holds them; false (nothing read) otherwise.
    static bool HeaderInPlace(ipstream& is, HeadBytes* crc, Header& h, uint32_t& span)
    {
        GIOMemory* m = is.bytesFor(4);
        if (!m)
            return false;
        const char* p = m->data + m->position;
        const uint32_t n = Le32(p);
        if (n == 0 || n > kMaxClassName || !is.bytesFor(size_t(n) + 16))
            return false;
        // A registered class is recorded under its own name, which holds
        // no null character; any other name is copied and checked.
        h.meta = GMetaClass::FindRecordByName(p + 4, n);
        if (h.meta)
            h.name = h.meta->getName();
        else
        {
            char* name = h.nameBuffer(n);
            std::memcpy(name, p + 4, n);
            name[n] = 0;
            if (std::memchr(name, 0, n))
                Corrupt(is);
        }
        h.id = Le32(p + 4 + n);
        h.length = Le32(p + 8 + n);
        span = Le32(p + 12 + n);
        if (crc)
        {
            // The tag, just read, lies before: the head is checked where
            // it is.
            if (crc->n == 1 && !crc->at && m->position >= 1 && uint8_t(p[-1]) == crc->bytes[0])
            {
                crc->at = p - 1;
                crc->n = 17 + size_t(n);
            }
            else
                crc->add(p, 16 + size_t(n));
        }
        m->position += long(n) + 16;
        return true;
    }

    static void ReadHeader(ipstream& is, InTable& t, HeadBytes* crc, Header& h)
    {
        uint32_t span;
        if (!HeaderInPlace(is, crc, h, span))
        {
            uint32_t n = DWord(is, crc);
            if (n == 0 || n == kNullString || n > kMaxClassName)
                Corrupt(is);
            is.checkCount(n);
            char* name = h.nameBuffer(n);
            is.readBytes(name, n);
            name[n] = 0;
            if (crc)
                crc->add(name, n);
            if (std::memchr(name, 0, n))
                Corrupt(is);
            h.meta = GMetaClass::FindRecordByName(name, n);

            h.id = DWord(is, crc);
            h.length = DWord(is, crc);
            span = DWord(is, crc);
        }
        // Identities grow in record order and nest inside the enclosing
        // record's range. An outermost record may come again (the stream
        // was moved back): see Load.
        if ((!crc && h.id <= t.lastId) || h.id == 0 || span > 0xFFFFFFFFu - h.id)
            Corrupt(is);
        h.idEnd = h.id + span;
        if (!t.frames.empty() && h.idEnd > t.frames.back().idEnd)
            Corrupt(is);
        if (uint64_t(span) * kMinRecordSize > h.length)
            Corrupt(is);
        is.checkCount(uint64_t(h.length) + (crc ? 4 : 0));
    }

    // Loads an outermost record's payload and CRC, checks them and switches
    // the stream to the checked copy.
    static void Load(ipstream& is, InTable& t, Header& h, HeadBytes& head, Replay& replay)
    {
        long base = is.tellg();
        const char* data;
        bool joined = false;
        if (GIOMemory* m = is.bytesFor(h.length))
        {
            // The layer holds the record: it is checked and read in place,
            // in one pass with the head just read when that lies before it.
            data = m->data + m->position;
            joined = head.at ? head.at + head.n == data
                             : m->position >= long(head.n) &&
                                   std::memcmp(data - head.n, head.bytes, head.n) == 0;
            m->position += long(h.length);
        }
        else
        {
            // The head is kept apart from the layer, whose reads go on.
            if (head.at)
            {
                std::memcpy(head.bytes, head.at, head.n);
                head.at = nullptr;
            }
            std::vector<char>& bytes = t.bytes;
            bytes.clear();
            // Grown as the bytes come, so that a bogus length cannot ask for
            // more memory than the stream holds.
            size_t chunk = 1 << 16;
            while (bytes.size() < h.length)
            {
                size_t n = std::min<size_t>(chunk, h.length - bytes.size());
                size_t at = bytes.size();
                bytes.resize(at + n);
                is.readBytes(bytes.data() + at, n);
                chunk = std::min<size_t>(chunk * 2, 1 << 24);
            }
            data = bytes.data();
        }
        const uint32_t crc =
            joined ? Crc(0, data - head.n, head.n + h.length) : Crc(head.crc(), data, h.length);
        uint32_t stored = DWord(is, nullptr);
        if (crc != stored)
            Corrupt(is);
        // A record read again (the stream moved back, or records read out of
        // order) gives new objects: what was read from it and after it is
        // forgotten, earlier records can still be referred to.
        if (h.id <= t.lastId)
            t.forget(h.id);
        replay.start(data, long(h.length), base < 0 ? 0 : base);
        h.end = is.tellg() + long(h.length);
    }

    // After the header: where the payload ends, for nested records.
    static void Place(ipstream& is, Header& h)
    {
        long start = is.tellg();
        h.end = start >= 0 ? start + long(h.length) : -1;
    }

    // Moves to the end of a record that was not read (or not read whole).
    static void SkipTo(ipstream& is, long end)
    {
        if (end < 0)
            Corrupt(is);
        long pos = is.tellg();
        if (pos < 0 || pos > end)
            Corrupt(is);
        if (pos == end)
            return;
        if (is.io()->gseek(end, IO_SeekBegin) == end)
            return;
        char buffer[4096];
        while (pos < end)
        {
            size_t n = size_t(std::min<long>(end - pos, long(sizeof buffer)));
            if (is.readBytes(buffer, n) != n)
                Corrupt(is);
            pos += long(n);
        }
    }

    static void Discard(GStreamable* object, GRTTIObject* built, const GMetaClass* meta)
    {
        try
        {
            object->shut_down();
        }
        catch (...)
        {
        }
        meta->destroyObject(built);
    }

    // The record's identities are gone; the stream moves past it.
    static void Lose(ipstream& is, InTable& t, const Header& h, bool skip)
    {
        t.lose(h.id, h.idEnd);
        t.lastId = std::max(t.lastId, h.idEnd);
        if (skip)
            SkipTo(is, h.end);
    }

    [[noreturn]] static void Unknown(ipstream& is, InTable& t, const Header& h)
    {
        PStreamSkips::SetLastUnknown(h.name);
        Lose(is, t, h, true);
        throw UnknownStreamableType_Exception(GString().format(BASE_MSG_UNKNOWN_CLASS, h.name));
    }

    // Reads the payload into `object`, registered under the header's id.
    // On failure the identities of the record are lost and `cleanup` runs;
    // an unknown class inside leaves the stream after this record, so that
    // the caller may go on reading.
    template <class Cleanup>
    static void Payload(ipstream& is, InTable& t, const Header& h, GStreamable* object,
                        Cleanup cleanup)
    {
        t.lastId = h.id;
        t.objects.set(h.id, InTable::Entry{object, GPointer(object), h.owned});
        try
        {
            {
                EnterRecord record(is, t, h);
                object->read(is);
            }
            // Identities the payload held but reading did not meet (a class
            // that reads less than it wrote) are gone.
            if (t.lastId < h.idEnd)
                t.lose(t.lastId + 1, h.idEnd);
            t.lastId = h.idEnd;
            if (h.end >= 0)
                SkipTo(is, h.end);
        }
        catch (UnknownStreamableType_Exception&)
        {
            cleanup();
            Lose(is, t, h, h.end >= 0 && is.good());
            throw;
        }
        catch (...)
        {
            cleanup();
            Lose(is, t, h, false);
            throw;
        }
    }

    // Objects of the identities first ... last met through non-owning
    // pointers and never taken: destroyed, the one whose read ended last
    // first, so that one that (against its record) took another goes
    // before the other.
    static void DestroyPending(InTable& t, uint32_t first, uint32_t last)
    {
        std::vector<InTable::Pending> doomed;
        for (size_t i = t.pending.size(); i-- > 0;)
        {
            const InTable::Pending& p = t.pending[i];
            if (p.id < first || p.id > last)
                continue;
            if (!p.claimed)
                doomed.push_back(p);
            t.pending.erase(t.pending.begin() + long(i));
        }
        std::sort(doomed.begin(), doomed.end(),
                  [](const InTable::Pending& a, const InTable::Pending& b)
                  { return a.done > b.done; });
        for (InTable::Pending& p : doomed)
            if (!p.alive.expired())
                Discard(p.object, p.built, p.meta);
    }

    static bool Claimed(const InTable& t, uint32_t id)
    {
        for (const InTable::Pending& p : t.pending)
            if (p.id == id)
                return p.claimed;
        return false;
    }

    // The outermost record starts and ends with no object pending.
    template <class Read> static auto Outermost(InTable& t, Read read)
    {
        t.pending.clear();
        t.done = 0;
        struct Clear
        {
            InTable& t;
            ~Clear() { t.pending.clear(); }
        } clear{t};
        return read();
    }

    static void* Pointer(ipstream& is, const type_info& type, bool owning)
    {
        InTable& t = Table(is);
        if (t.busy)
            return PointerRecord(is, t, type, false, owning);
        return Outermost(t, [&] { return PointerRecord(is, t, type, true, owning); });
    }

    // Whether an owning read may take the object of an earlier record:
    // not when it has an owner, nor when its record is still being read
    // and owns, through the records between, the object that reads.
    static bool MayTake(const InTable& t, uint32_t id, const InTable::Entry& e)
    {
        if (e.taken)
            return false;
        for (size_t i = t.frames.size(); i-- > 0;)
        {
            if (t.frames[i].id == id)
                return false;
            if (!t.frames[i].owned)
                return true;
        }
        return true;
    }

    // The object, met through a non-owning pointer, has its owner now: a
    // failed record leaves it to that owner.
    static void ClaimPending(InTable& t, uint32_t id)
    {
        for (InTable::Pending& p : t.pending)
            if (p.id == id)
                p.claimed = true;
    }

    static bool Take(ipstream& is, const GStreamable* object)
    {
        if (!is.m_objects)
            return false;
        InTable& t = Table(is);
        InTable::Objects::Item* item = t.objects.findObject(object);
        if (!item || item->second.taken)
            return false;
        item->second.taken = true;
        ClaimPending(t, item->first);
        return true;
    }

    static void* PointerRecord(ipstream& is, InTable& t, const type_info& type, bool outermost,
                               bool owning)
    {
        RaiseMask mask(is);
        Start(is);
        HeadBytes* crc = outermost ? &t.head : nullptr;
        t.head.reset();
        uint8_t tag = Byte(is, crc);
        if (tag == kNull)
            return nullptr;
        if (tag == kReference || tag == kClaim)
        {
            uint32_t id = DWord(is, crc);
            if (crc && DWord(is, nullptr) != crc->crc())
                Corrupt(is);
            // An owning read claims only what it takes.
            if (tag == kClaim && !owning)
                ClaimPending(t, id);
            if (InTable::Entry* known = t.objects.find(id))
            {
                if (known->alive.expired())
                    return nullptr;
                void* result = known->object->cast_to_(type);
                if (result && owning)
                {
                    if (!MayTake(t, id, *known))
                        Corrupt(is);
                    known->taken = true;
                    ClaimPending(t, id);
                }
                return result;
            }
            if (t.isLost(id))
                return nullptr;
            Corrupt(is);
        }
        if (tag != kObject && tag != kWeakObject)
            Corrupt(is);

        Replay replay(is, t);
        Header h;
        ReadHeader(is, t, crc, h);
        h.owned = owning;
        if (outermost)
            Load(is, t, h, *crc, replay);
        else
            Place(is, h);

        const GMetaClass* meta = h.meta ? &h.meta->getTarget() : nullptr;
        if (!meta || !meta->getBuilder())
            Unknown(is, t, h);
        if (PStreamClassGate* gate = is.classGate())
        {
            std::vector<const GMetaClass*> enclosing;
            for (const InTable::Frame& frame : t.frames)
                enclosing.push_back(frame.recorded ? &frame.recorded->getTarget() : nullptr);
            if (!gate->admits(*meta, enclosing.data(), enclosing.size()))
            {
                Lose(is, t, h, false);
                Corrupt(is);
            }
        }
        GRTTIObject* built = meta->buildObject();
        GStreamable* object = built ? g_cast<GStreamable>(built) : nullptr;
        if (!object)
        {
            meta->destroyObject(built);
            Unknown(is, t, h);
        }
        if (h.end >= 0 && !object->cast_to_(type))
        {
            // Not what the caller asks for: refused before it reads, so that
            // it binds itself to no object of the stream (one that deletes
            // its partner when it goes would take that along); what it
            // held is skipped and references to it read null.
            Discard(object, built, meta);
            Lose(is, t, h, true);
            return nullptr;
        }
        if (tag == kWeakObject)
            t.pending.push_back(
                InTable::Pending{object, built, meta, GPointer(object), h.id, false, 0});
        // An object already taken by its owner (met inside it, while the
        // object was still being read) goes with that owner; one an owner
        // destroyed already is not destroyed again. (Its entry, which
        // tells, stays until the record's identities are lost.)
        auto discard = [&]
        {
            const InTable::Entry* entry = t.objects.find(h.id);
            if (entry && !entry->alive.expired() && !(tag == kWeakObject && Claimed(t, h.id)))
                Discard(object, built, meta);
            DestroyPending(t, h.id, h.idEnd);
        };
        Payload(is, t, h, object, discard);
        void* result = object->cast_to_(type);
        if (!result)
        {
            // Not what the caller asks for: the object and whatever it
            // held are gone, references to them read null.
            discard();
            t.lose(h.id, h.idEnd);
            return nullptr;
        }
        if (tag == kWeakObject)
        {
            for (InTable::Pending& p : t.pending)
                if (p.id == h.id)
                    p.done = ++t.done;
            if (owning)
                ClaimPending(t, h.id);
        }
        return result;
    }

    static void Embedded(ipstream& is, GStreamable* object)
    {
        InTable& t = Table(is);
        if (t.busy)
            EmbeddedRecord(is, t, object, false);
        else
            Outermost(t, [&] { EmbeddedRecord(is, t, object, true); });
    }

    static void EmbeddedRecord(ipstream& is, InTable& t, GStreamable* object, bool outermost)
    {
        RaiseMask mask(is);
        Start(is);
        HeadBytes* crc = outermost ? &t.head : nullptr;
        t.head.reset();
        uint8_t tag = Byte(is, crc);
        if (tag == kNull)
            return;
        if (tag != kEmbedded)
            Corrupt(is);
        Replay replay(is, t);
        Header h;
        ReadHeader(is, t, crc, h);
        h.owned = true; // a member of the object that reads it
        if (outermost)
            Load(is, t, h, *crc, replay);
        else
            Place(is, h);
        if (!object)
        {
            Lose(is, t, h, true);
            return;
        }
        Payload(is, t, h, object, [] {});
    }
};

void ipstream::readStreamable(GStreamable* object)
{
    PStreamRecordReader::Embedded(*this, object);
}

void* ipstream::readPointer(const type_info& type)
{
    return PStreamRecordReader::Pointer(*this, type, false);
}

GStreamable* ipstream::readPointer()
{
    return static_cast<GStreamable*>(readPointer(GStreamable::gTypeInfo_));
}

void* ipstream::readOwnedPointer(const type_info& type)
{
    return PStreamRecordReader::Pointer(*this, type, true);
}

GStreamable* ipstream::readOwnedPointer()
{
    return static_cast<GStreamable*>(readOwnedPointer(GStreamable::gTypeInfo_));
}

bool PStreamTakeObject(ipstream& is, const GStreamable* object)
{
    return object && PStreamRecordReader::Take(is, object);
}

const GMetaClass* ipstream::getRecordedClass() const
{
    if (!m_objects)
        return nullptr;
    const InTable& t = *static_cast<const InTable*>(m_objects);
    return t.frames.empty() ? nullptr : t.frames.back().recorded;
}

void ipstream::resetObjects()
{
    if (m_objects)
    {
        InTable& t = *static_cast<InTable*>(m_objects);
        if (t.frames.empty())
        {
            t.objects.clear();
            t.lost.clear();
            t.lastId = 0;
        }
    }
}

ipstream& ipstream::operator>>(const GMetaClass*& meta)
{
    meta = nullptr;
    uint32_t n = readDWord();
    if (fail() || n == kNullString)
        return *this;
    if (n > kMaxClassName)
    {
        setstate(failbit);
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    GString name;
    name.str().resize(n);
    if (n)
        readBytes(name.str().data(), n);
    if (!fail())
        meta = GMetaClass::FindByName(name.c_str());
    return *this;
}

bool PStreamPeekClassName(ipstream& is, GString& name)
{
    name.clear();
    uint8_t tag = is.readByte();
    if (is.fail() || (tag != kObject && tag != kEmbedded))
        return false;
    uint32_t n = is.readDWord();
    if (is.fail() || n == 0 || n > kMaxClassName)
        return false;
    long left = is.bytesLeft();
    if (left >= 0 && uint64_t(left) < n)
        return false;
    name.str().resize(n);
    if (is.readBytes(name.str().data(), n) != n || std::memchr(name.c_str(), 0, n))
    {
        name.clear();
        return false;
    }
    return true;
}
