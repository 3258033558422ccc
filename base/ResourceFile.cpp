// Resource files.
//
// File layout (little-endian):
//   0   magic "MRVRES" 0x1A 0x0A, format version (32 bits, 1), flags (32 bits, 0)
//   16  header slot A, 48 header slot B; each slot is 32 bytes:
//         generation (64), directory offset (64), directory length (64),
//         directory CRC-32 (32), CRC-32 of the slot's first 28 bytes (32)
//   80  resource blocks, directories
// The valid slot with the highest generation names the directory. A
// directory is:
//   "RDIR" (32), folder count, per folder its number of names and the names
//   (strings as the persistent streams write them), entry count, per entry:
//   folder index (0 the root, i the i-th folder), name, type, offset (64),
//   length (64), CRC-32 of the block, kind (byte: 0 an object record, 1 raw
//   bytes) and, for an object, its class name.
//
// Blocks and directories are only ever appended. A change writes its block
// at the end of the file; flush writes a new directory after it, makes it
// reach the disk, and only then writes the slot not in use with the next
// generation. An interrupted update therefore leaves the previous
// directory in force, and a damaged newest directory falls back to the
// other slot. Blocks lie before the directory that names them and never
// change, so readers of the file (a block's offset, another process) see
// consistent bytes. Removed and replaced blocks stay as dead space until
// pack, which writes the live blocks into a new file and renames it over
// the old one.
//
// An object resource is the pointer record that writeStreamablePointer puts
// into a fresh stream, written as if the stream began at the file's start:
// an izpstream opened on the whole file (which passes the plain file
// through), moved to the block's offset, reads it with readPointer.
#include "base/ResourceFile.h"

#include "base/BaseStrings.h"
#include "base/CRC.h"
#include "base/GException.h"
#include "base/Locks.h"
#include "base/pstream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "platform/fileapi.h"

#include <filesystem>

// --- paths ---------------------------------------------------------------------------------

GResourcePath::GResourcePath(const char* readable)
{
    parse_readable_form(readable);
}

const GString& GResourcePath::at(long i) const
{
    if (i < 0 || i >= getCount())
        throw IndexOutOfRange_Exception(i, 0, getCount() - 1);
    return m_elements[size_t(i)];
}

GString GResourcePath::last() const
{
    return m_elements.empty() ? GString() : m_elements.back();
}

GResourcePath GResourcePath::parent() const
{
    GResourcePath p(*this);
    p.remove_last();
    return p;
}

// A null or empty name leaves the path as it was. The name is not split at separators:
// append("a/b") adds one element, while parsing "a/b" gives two.
GResourcePath& GResourcePath::append(const char* name)
{
    if (name && *name)
        m_elements.emplace_back(name);
    return *this;
}

void GResourcePath::remove_last()
{
    if (!m_elements.empty())
        m_elements.pop_back();
}

// Either slash separates, and empty parts are dropped: "a//b\c/" gives a, b, c. Text of separators
// alone, or empty text, gives the root and returns true; a null pointer also leaves the root but
// returns false. The earlier elements are gone in every case.
bool GResourcePath::parse_readable_form(const char* text)
{
    m_elements.clear();
    if (!text)
        return false;
    std::string part;
    for (const char* p = text;; ++p)
    {
        // The terminating zero is treated as one more separator, so that the last part is stored
        // before the loop ends.
        if (*p == '/' || *p == '\\' || *p == 0)
        {
            if (!part.empty())
                m_elements.emplace_back(part);
            part.clear();
            if (*p == 0)
                break;
        }
        else
            part += *p;
    }
    return true;
}

// Each element is followed by a slash, so a, b gives "a/b/" and the root gives an empty text.
// Parsing takes this form back, since the empty part after the last slash is dropped.
GString GResourcePath::get_readable_form() const
{
    GString text;
    for (const GString& e : m_elements)
    {
        text += e;
        text += '/';
    }
    return text;
}

// Tells whether this path lies below `other`, comparing whole elements: a/bc is not below a/b. The
// size test comes first, so the loop cannot read past the end of the shorter path. Any path but
// the root itself is below the root.
bool GResourcePath::is_subdirectory(const GResourcePath& other, bool equal_ok) const
{
    if (m_elements.size() < other.m_elements.size())
        return false;
    if (m_elements.size() == other.m_elements.size() && !equal_ok)
        return false;
    for (size_t i = 0; i < other.m_elements.size(); ++i)
        if (m_elements[i] != other.m_elements[i])
            return false;
    return true;
}

// Replaces the leading old_root by new_root: a/b/c with old root a/b and new root x becomes x/c. A
// path outside old_root is left alone and gives false, so callers may apply this to paths they
// have not tested.
bool GResourcePath::rename_path_from_root(const GResourcePath& old_root,
                                          const GResourcePath& new_root)
{
    if (!is_subdirectory(old_root, true))
        return false;
    std::vector<GString> renamed(new_root.m_elements);
    renamed.insert(renamed.end(), m_elements.begin() + long(old_root.m_elements.size()),
                   m_elements.end());
    m_elements.swap(renamed);
    return true;
}

bool GResourcePath::operator==(const GResourcePath& other) const
{
    return m_elements == other.m_elements;
}

bool GResourcePath::operator<(const GResourcePath& other) const
{
    return m_elements < other.m_elements;
}

opstream& operator<<(opstream& out, const GResourcePath& path)
{
    out.writeDWord(uint32_t(path.getCount()));
    for (long i = 0; i < path.getCount(); ++i)
        out << path.at(i);
    return out;
}

ipstream& operator>>(ipstream& in, GResourcePath& path)
{
    path.clear();
    uint32_t n = in.readDWord();
    if (in.fail())
        return in;
    // Each name takes at least 4 bytes in the stream, its length, so the count is held against
    // that before the loop trusts it.
    in.checkCount(n, 4);
    for (uint32_t i = 0; i < n && !in.fail(); ++i)
    {
        GString name;
        in >> name;
        // append would skip an empty name without a word, and the path would come out shorter than
        // the count said.
        if (name.isEmpty())
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        path.append(name);
    }
    return in;
}

void GResourceFullName::clear()
{
    m_path.clear();
    m_name.clear();
    m_type.clear();
}

// The name follows the path's last slash and the type a colon: folder a/b, name n, type t gives
// "a/b/n:t".
GString GResourceFullName::get_readable_form() const
{
    return m_path.get_readable_form() + m_name + ":" + m_type;
}

bool GResourceFullName::operator==(const GResourceFullName& other) const
{
    return m_path == other.m_path && m_name == other.m_name && m_type == other.m_type;
}

bool GResourceFullName::operator<(const GResourceFullName& other) const
{
    return std::tie(m_path, m_name, m_type) < std::tie(other.m_path, other.m_name, other.m_type);
}

opstream& operator<<(opstream& out, const GResourceFullName& name)
{
    out << name.get_path() << name.get_name() << name.get_type();
    return out;
}

ipstream& operator>>(ipstream& in, GResourceFullName& name)
{
    GResourcePath path;
    GString n, t;
    in >> path >> n >> t;
    name = GResourceFullName(path, n, t);
    return in;
}

// --- the server ----------------------------------------------------------------------------

namespace
{
const unsigned char kMagic[8] = {'M', 'R', 'V', 'R', 'E', 'S', 0x1A, 0x0A};
const uint32_t kVersion = 1;
const long kSlotSize = 32;
const long kHeaderSize = 16 + 2 * kSlotSize;
const uint32_t kDirectoryMagic = 0x52494452; // "RDIR"
const long kChunk = 1 << 16;

enum : uint8_t
{
    kObjectBlock = 0,
    kRawBlock = 1,
};
const int kDamaged = 7;

typedef std::vector<std::string> Folder;

// The key of a resource in memory. Folder is compared first, then name, then type, so in a map the
// resources of one folder stand together, ordered by name; the iterators hand them out in this
// order.
struct Key
{
    Folder folder;
    std::string name;
    std::string type;
    bool operator<(const Key& o) const
    {
        return std::tie(folder, name, type) < std::tie(o.folder, o.name, o.type);
    }
};

// Where a block lies and how to check it. It holds no pointer to the bytes, so renaming a resource
// or its folder only moves the entry to another key, and the block in the file is not touched.
struct Entry
{
    uint64_t offset = 0;
    uint64_t length = 0;
    uint32_t crc = 0;
    uint8_t kind = kObjectBlock;
    std::string className;
};

// A loaded object together with a weak watch on it. The raw pointer alone cannot tell whether
// somebody has destroyed the object meanwhile, so `alive` is asked before `object` is used.
struct Cached
{
    GStreamable* object;
    GPointer alive;
};

Folder FolderOf(const GResourcePath& path)
{
    Folder f;
    for (long i = 0; i < path.getCount(); ++i)
        f.push_back(path.at(i).str());
    return f;
}

GResourcePath PathOf(const Folder& folder)
{
    GResourcePath p;
    for (const std::string& e : folder)
        p.append(e.c_str());
    return p;
}

Key KeyOf(const GResourceFullName& n)
{
    return Key{FolderOf(n.get_path()), n.get_name().str(), n.get_type().str()};
}

GResourceFullName NameOf(const Key& k)
{
    return GResourceFullName(PathOf(k.folder), k.name.c_str(), k.type.c_str());
}

// The size test must come before std::equal, which reads as many elements of f as root has.
bool Below(const Folder& f, const Folder& root, bool equal_ok)
{
    if (f.size() < root.size() || (f.size() == root.size() && !equal_ok))
        return false;
    return std::equal(root.begin(), root.end(), f.begin());
}

// Requires that f lies at or below `from`, as the iterator would otherwise pass the end. With from
// = {a} and to = {b, c}, {a, x} becomes {b, c, x}.
Folder Moved(const Folder& f, const Folder& from, const Folder& to)
{
    Folder r(to);
    r.insert(r.end(), f.begin() + long(from.size()), f.end());
    return r;
}

// Lowest byte first, whatever the machine's own order: the value 0x1234 in 4 bytes is stored as 34
// 12 00 00.
void PutLE(unsigned char* p, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint64_t GetLE(const unsigned char* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Splits a 64-bit offset into the two halves the system call takes: 0x100000010 gives Offset 0x10
// and OffsetHigh 1. The place thus travels with each call and does not depend on an earlier seek.
OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
}

// Reads or writes n bytes at an offset, in parts the system call takes.
template <class Byte, class Call>
bool TransferAt(HANDLE file, Byte* p, size_t n, uint64_t offset, Call call)
{
    while (n > 0)
    {
        // The call counts in 32 bits, so one part is held to 1 GB; a longer block takes several
        // rounds, each going on where the one before stopped.
        DWORD part = DWORD(std::min<size_t>(n, size_t(1) << 30));
        DWORD done = 0;
        OVERLAPPED at = At(offset);
        // A call that moves no bytes counts as a failure, else a read beyond the end of the file
        // could go round for ever. So ReadAt gives true only when all n bytes came; for n = 0 it
        // gives true without a call.
        if (!call(file, p, part, &done, &at) || done == 0)
            return false;
        p += done;
        n -= done;
        offset += done;
    }
    return true;
}

bool ReadAt(HANDLE file, void* data, size_t n, uint64_t offset)
{
    return TransferAt(file, static_cast<char*>(data), n, offset, &ReadFile);
}

bool WriteAt(HANDLE file, const void* data, size_t n, uint64_t offset)
{
    return TransferAt(file, static_cast<const char*>(data), n, offset, &WriteFile);
}

bool Sync(HANDLE file)
{
    // ERROR_INVALID_FUNCTION is taken as success, so that a file on which flushing is not
    // implemented can still be written.
    return FlushFileBuffers(file) || GetLastError() == ERROR_INVALID_FUNCTION;
}

/// Locks the whole file for this handle alone; false when another has it.
bool LockWhole(HANDLE file)
{
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, nullptr);
}

// Shares reading, writing and deleting with everybody, so readers can come in beside a writer and
// pack can rename over a file that is open. Keeping two writers apart is therefore left to
// LockWhole. The invalid handle value is turned into null, so that callers can test the handle
// plainly.
HANDLE OpenFile(const char* name, DWORD access, DWORD creation)
{
    HANDLE h = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

/// The identity of an open file and its size; false for no regular file.
bool Identify(HANDLE file, DWORD& volume, uint64_t& index, uint64_t* size = nullptr)
{
    // Volume and file index name the file itself and not a path, so two different names that lead
    // to one file give the same identity. Directories and devices are refused.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    volume = info.dwVolumeSerialNumber;
    index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (size)
        *size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

// Call this without holding a server's lock, since a destructor may use the file. The watch is
// asked right before each destroy, as the destruction of one object may already have taken a later
// one of the list with it.
void DestroyCached(std::vector<Cached>& doomed)
{
    for (Cached& c : doomed)
        if (!c.alive.expired())
            GStreamable::destroy(c.object);
    doomed.clear();
}
} // namespace

struct ResourceFileServer::Impl
{
    GFile path;
    HANDLE fd = nullptr; // the open file
    bool writable = false;
    DWORD volume = 0; // with index, the file's identity
    uint64_t index = 0;
    GFileIO* fileio = nullptr; // owned by the stream
    iopstream* stream = nullptr;
    GCriticalSection lock;
    std::vector<ResourceFile*> clients;

    std::map<Key, Entry> entries;
    std::set<Folder> folders; // every folder with all its parents; not the root
    std::map<Key, Cached> cache;

    uint64_t append = kHeaderSize; // where the next block goes
    int slot = 1;                  // the slot in force
    uint64_t generation = 0;
    bool dirty = false;
    bool damaged = false; // opened on an older state: never written
    int error = 0;

    // The stream goes before the handle it is attached to, and takes its GFileIO with it. Code
    // that only lends a handle to an Impl must set fd back to null before this runs, as pack and
    // IsValidToRead do.
    ~Impl()
    {
        delete stream;
        if (fd)
            CloseHandle(fd);
    }

    // Keeps the rule that every folder in the set has its parents there too: {a, b, c} enters {a},
    // {a, b} and {a, b, c}. For the root the loop does not run, and folderExists answers for it
    // without the set.
    void addFolder(const Folder& f)
    {
        for (size_t n = 1; n <= f.size(); ++n)
            folders.insert(Folder(f.begin(), f.begin() + long(n)));
    }

    bool folderExists(const Folder& f) const { return f.empty() || folders.count(f) > 0; }

    // The stream object is made once and afterwards only attached to the new handle, so a pointer
    // handed out by stream() stays good when upgrade or pack changes the handle. The state bits
    // are cleared because an error on the old handle says nothing of the new one.
    void attachStream()
    {
        if (!stream)
        {
            fileio = new GFileIO;
            stream = new iopstream(fileio);
        }
        fileio->attach(fd, writable ? IO_ReadWrite : IO_Read, false);
        stream->clear();
    }

    void identify() { Identify(fd, volume, index); }

    // --- the directory ---

    std::vector<char> encodeDirectory() const
    {
        ompstream os;
        os.writeDWord(kDirectoryMagic);
        std::map<Folder, uint32_t> index;
        os.writeDWord(uint32_t(folders.size()));
        uint32_t i = 0;
        for (const Folder& f : folders)
        {
            // The set's order gives the numbers, starting at 1 because 0 stands for the root,
            // which is not in the set.
            index[f] = ++i;
            os.writeDWord(uint32_t(f.size()));
            for (const std::string& e : f)
                os.writeString(e.c_str());
        }
        os.writeDWord(uint32_t(entries.size()));
        for (const auto& [key, e] : entries)
        {
            // An entry's folder must be in `folders`: a missing one would get the number 0 from
            // the map, and the resource would turn up in the root after the next load. Hence each
            // change that enters a key also calls addFolder.
            os.writeDWord(key.folder.empty() ? 0 : index[key.folder]);
            os.writeString(key.name.c_str());
            os.writeString(key.type.c_str());
            os.writeQWord(e.offset);
            os.writeQWord(e.length);
            os.writeDWord(e.crc);
            os.writeByte(e.kind);
            os.writeString(e.className.c_str());
        }
        return std::vector<char>(os.buffer(), os.buffer() + os.length());
    }

    // Reads and checks a directory; false for anything out of place.
    static bool DecodeDirectory(const std::vector<char>& bytes, uint64_t dirOffset,
                                std::map<Key, Entry>& entries, std::set<Folder>& folders)
    {
        try
        {
            impstream is(bytes.data(), long(bytes.size()));
            // With these bits throwing, a directory that ends too early leaves through the catch
            // below and counts as invalid, so the single reads need no tests of their own.
            is.generate_exception_on(pstream::eofbit | pstream::failbit | pstream::badbit);
            if (is.readDWord() != kDirectoryMagic)
                return false;
            uint32_t nFolders = is.readDWord();
            is.checkCount(nFolders, 4);
            std::vector<Folder> table(1); // index 0: the root
            for (uint32_t i = 0; i < nFolders; ++i)
            {
                uint32_t n = is.readDWord();
                // A folder without elements would be the root, which already has index 0.
                if (n == 0)
                    return false;
                is.checkCount(n, 4);
                Folder f;
                for (uint32_t k = 0; k < n; ++k)
                {
                    GString e;
                    is.readString(e);
                    if (e.isEmpty())
                        return false;
                    f.push_back(e.str());
                }
                // The table keeps the file's own order, as the entries refer to it by index. The
                // set below gets the parents as well, even where the directory does not list them.
                table.push_back(f);
                for (size_t m = 1; m <= f.size(); ++m)
                    folders.insert(Folder(f.begin(), f.begin() + long(m)));
            }
            uint32_t nEntries = is.readDWord();
            // The least an entry can take: the folder index, the lengths of its three strings,
            // offset, length, CRC and kind, together 37 bytes. A wild count is so measured against
            // the bytes that are there.
            is.checkCount(nEntries, 4 + 4 + 4 + 8 + 8 + 4 + 1 + 4);
            for (uint32_t i = 0; i < nEntries; ++i)
            {
                uint32_t fi = is.readDWord();
                if (fi >= table.size())
                    return false;
                Key key;
                key.folder = table[fi];
                GString s;
                is.readString(s);
                key.name = s.str();
                is.readString(s);
                key.type = s.str();
                Entry e;
                e.offset = is.readQWord();
                e.length = is.readQWord();
                e.crc = is.readDWord();
                e.kind = is.readByte();
                is.readString(s);
                e.className = s.str();
                if (e.kind != kObjectBlock && e.kind != kRawBlock)
                    return false;
                // A block lies between the header and its directory.
                if (e.offset < uint64_t(kHeaderSize) || e.offset > dirOffset ||
                    e.length > dirOffset - e.offset)
                    return false;
                // Two entries under one key make the directory invalid, as there is no telling
                // which of them holds.
                if (!entries.emplace(key, e).second)
                    return false;
            }
            // Bytes left over mean that the counts do not fit the contents, so the directory is
            // refused too.
            return is.bytesLeft() == 0;
        }
        catch (const GException&)
        {
            return false;
        }
    }

    // Reads the header and the directory of the newest valid slot.
    bool load(uint64_t size)
    {
        // Everything is read into locals and swapped in once a directory has passed all checks.
        // When this returns false, the entries, folders, slot, generation and append position are
        // still the former ones, and upgrade can go on with its old handle.
        unsigned char h[kHeaderSize];
        if (size < uint64_t(kHeaderSize) || !ReadAt(fd, h, sizeof h, 0))
            return false;
        if (std::memcmp(h, kMagic, 8) != 0 || GetLE(h + 8, 4) != kVersion)
            return false;
        struct Slot
        {
            int index;
            uint64_t gen, offset, length;
            uint32_t crc;
        };
        std::vector<Slot> slots;
        damaged = false;
        for (int i = 0; i < 2; ++i)
        {
            // Slot 0 starts at byte 16 and slot 1 at byte 48.
            const unsigned char* p = h + 16 + i * kSlotSize;
            if (g_mem_CRC32(p, 28) != GetLE(p + 28, 4))
            {
                // A slot never written is all zero; anything else is damage.
                damaged |= std::any_of(p, p + kSlotSize, [](unsigned char c) { return c != 0; });
                continue;
            }
            Slot s{i, GetLE(p, 8), GetLE(p + 8, 8), GetLE(p + 16, 8), uint32_t(GetLE(p + 24, 4))};
            if (s.gen > 0)
                slots.push_back(s);
        }
        std::sort(slots.begin(), slots.end(),
                  [](const Slot& a, const Slot& b) { return a.gen > b.gen; });
        // A directory is complete on disk before its slot is written: a
        // newer slot whose directory fails its checks is damage.
        for (const Slot& s : slots)
        {
            // The offset is compared with the size before the subtraction, which is unsigned and
            // would wrap. In a file of 200 bytes a directory at 192 may have at most 8 bytes, so
            // one of 12 is refused. 12 bytes is the smallest directory: its magic and two counts
            // of zero.
            if (s.offset < uint64_t(kHeaderSize) || s.offset > size || s.length > size - s.offset ||
                s.length < 12)
                continue;
            std::vector<char> bytes(size_t(s.length));
            if (!ReadAt(fd, bytes.data(), bytes.size(), s.offset))
                continue;
            if (g_mem_CRC32(bytes.data(), bytes.size()) != s.crc)
                continue;
            std::map<Key, Entry> e;
            std::set<Folder> f;
            if (!DecodeDirectory(bytes, s.offset, e, f))
                continue;
            // Taking any slot but the first of the sorted list means that a newer directory failed
            // its checks. The older state can be read, but the mark keeps the file from being
            // written.
            damaged = damaged || &s != &slots.front();
            entries.swap(e);
            folders.swap(f);
            slot = s.index;
            generation = s.gen;
            // Appending starts at the end of the file and not at the end of the directory, so
            // bytes that an interrupted update left there are not overwritten.
            append = size;
            dirty = false;
            return true;
        }
        return false;
    }

    // Writes the directory after the blocks, then the other slot.
    bool writeDirectory()
    {
        std::vector<char> bytes = encodeDirectory();
        uint64_t offset = append;
        // This flush covers the blocks appended before as well as the directory, so all that the
        // slot will name is on the disk before the slot is written.
        if (!WriteAt(fd, bytes.data(), bytes.size(), offset) || !Sync(fd))
        {
            error = IO_WriteError;
            return false;
        }
        // The two slots take turns: from slot 1, generation 0, the next write goes to slot 0 with
        // generation 1, then to slot 1 with generation 2. The slot in force is not touched, so it
        // stays usable if this write breaks off.
        int next = slot ^ 1;
        unsigned char s[kSlotSize];
        PutLE(s, generation + 1, 8);
        PutLE(s + 8, offset, 8);
        PutLE(s + 16, bytes.size(), 8);
        PutLE(s + 24, g_mem_CRC32(bytes.data(), bytes.size()), 4);
        // Must come last, as it covers the 28 bytes filled above.
        PutLE(s + 28, g_mem_CRC32(s, 28), 4);
        if (!WriteAt(fd, s, sizeof s, uint64_t(16 + next * kSlotSize)) || !Sync(fd))
        {
            error = IO_WriteError;
            return false;
        }
        // The state moves on only after both flushes. After a failure the slot, generation and
        // append position are unchanged and `dirty` stays set, so a later flush writes the
        // directory again at the same place.
        slot = next;
        ++generation;
        append = offset + bytes.size();
        dirty = false;
        return true;
    }

    // A new file: the header and an empty directory.
    bool initialise()
    {
        // Both slots are left zero, which load takes for slots never written. writeDirectory then
        // puts an empty directory of 12 bytes at 80 and names it in slot 0, so the first block of
        // a new file goes to 92.
        unsigned char h[kHeaderSize] = {};
        std::memcpy(h, kMagic, 8);
        PutLE(h + 8, kVersion, 4);
        if (!WriteAt(fd, h, sizeof h, 0))
            return false;
        entries.clear();
        folders.clear();
        append = kHeaderSize;
        slot = 1;
        generation = 0;
        return writeDirectory();
    }

    // Opens or creates the file and loads its directory. When writing was wanted but cannot be
    // had, it still succeeds, with `writable` false, so callers must look at that and not only at
    // the result. On some failures fd is left set; the destructor closes it.
    bool open(const GFile& file, bool wantWrite, bool exists)
    {
        path = file;
        const char* name = file.c_str();
        if (!exists)
        {
            if (!wantWrite)
                return false;
            // CREATE_NEW fails when the file has come into being since the caller looked, so a
            // file made meanwhile by somebody else is not overwritten.
            fd = OpenFile(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
            if (!fd)
                return false;
            LockWhole(fd);
            writable = true;
            // A file that did not get its header and directory is deleted, as later opens would
            // refuse it.
            if (!initialise())
            {
                CloseHandle(fd);
                fd = nullptr;
                DeleteFileA(name);
                return false;
            }
        }
        else
        {
            if (wantWrite)
            {
                fd = OpenFile(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
                // Another process writing the file: read only.
                if (fd && !LockWhole(fd))
                {
                    CloseHandle(fd);
                    fd = nullptr;
                }
                writable = fd != nullptr;
            }
            if (!fd)
                fd = OpenFile(name, GENERIC_READ, OPEN_EXISTING);
            if (!fd)
                return false;
            uint64_t size = 0;
            if (!Identify(fd, volume, index, &size))
                return false;
            // An empty file opened for writing is made into a resource file. Opened for reading it
            // goes to load, which refuses it for being shorter than the header.
            bool ok = size == 0 && writable ? initialise() : load(size);
            if (!ok)
                return false;
            if (damaged && writable)
            {
                // A damaged file will not be written through this server, so the lock that shuts
                // out other writers is given back.
                UnlockFileEx(fd, 0, MAXDWORD, MAXDWORD, nullptr);
                writable = false;
            }
        }
        // Needed for a file just created, whose identity has not been read yet; without it Acquire
        // would not recognise the file on the next open.
        identify();
        attachStream();
        return true;
    }

    // A client wants to write a file opened for reading.
    bool upgrade()
    {
        // The caller holds the server's lock, as the handle and the whole directory may change
        // here. On failure the server goes on reading through its old handle.
        if (damaged)
            return false;
        HANDLE nfd = OpenFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        if (!nfd)
            return false;
        DWORD nvolume = 0;
        uint64_t nindex = 0, size = 0;
        // The path may by now lead to another file, for instance after another process packed it
        // and renamed the result into place. Writing there while this server still holds the old
        // file's entries would mix the two, so the identities must agree.
        if (!Identify(nfd, nvolume, nindex, &size) || nvolume != volume || nindex != index ||
            !LockWhole(nfd))
        {
            CloseHandle(nfd);
            return false;
        }
        // Another process may have written the file since it was read.
        HANDLE old = fd;
        // load reads through fd, so the new handle is put in first, and the old one comes back if
        // the load fails.
        fd = nfd;
        if (!load(size) || damaged)
        {
            fd = old;
            CloseHandle(nfd);
            return false;
        }
        CloseHandle(old);
        writable = true;
        // The stream is still attached to the handle just closed and must be moved to the new one.
        attachStream();
        return true;
    }

    bool readBlock(const Entry& e, std::vector<char>& bytes)
    {
        bytes.resize(size_t(e.length));
        // An empty block is not read but still goes through the check below.
        if (e.length && !ReadAt(fd, bytes.data(), bytes.size(), e.offset))
        {
            error = IO_ReadError;
            return false;
        }
        if (g_mem_CRC32(bytes.data(), bytes.size()) != e.crc)
        {
            error = kDamaged;
            return false;
        }
        return true;
    }

    // Appends bytes as the block of `key`; the old block becomes dead space.
    bool appendBlock(const Key& key, const char* data, size_t n, uint8_t kind,
                     const std::string& className)
    {
        // The bytes are written before anything in memory changes. If that fails, `append` has not
        // moved, so the next block goes over the partial one, and the entry under the key still
        // names the old block.
        if (!WriteAt(fd, data, n, append))
        {
            error = IO_WriteError;
            return false;
        }
        Entry e;
        e.offset = append;
        e.length = n;
        e.crc = g_mem_CRC32(data, n);
        e.kind = kind;
        e.className = className;
        place(key, e);
        return true;
    }

    // Enters a block written at the end of the file under a key.
    void place(const Key& key, const Entry& e)
    {
        // Replaces an entry of the same key. The append position moves behind the block in the
        // same step; otherwise the next block or the directory would be written over it.
        entries[key] = e;
        addFolder(key.folder);
        append = e.offset + e.length;
        dirty = true;
    }

    // Forgets the loaded object of a key; it is destroyed by the caller.
    void uncache(const Key& key, std::vector<Cached>& doomed, const GStreamable* keep = nullptr)
    {
        // `keep` is for putting an object again under the key it already has: it leaves the cache
        // here but must not be destroyed. Expired objects are dropped from the cache without being
        // listed. The others go to `doomed`, because destroying them under the lock could lead
        // back into the file.
        auto it = cache.find(key);
        if (it == cache.end())
            return;
        if (it->second.object != keep && !it->second.alive.expired())
            doomed.push_back(it->second);
        cache.erase(it);
    }
};

ResourceFileServer::ResourceFileServer() : m(new Impl) {}

ResourceFileServer::~ResourceFileServer()
{
    delete m;
}

int ResourceFileServer::error() const
{
    // There is one error per file, shared by its clients: an operation of another client may clear
    // or replace it. Holding lock() over the operation and this call keeps the two together.
    return m->error;
}

void ResourceFileServer::clear_error()
{
    m->error = 0;
}

GCriticalSection& ResourceFileServer::getLock()
{
    return m->lock;
}

void ResourceFileServer::lock()
{
    m->lock.lock_object();
}

void ResourceFileServer::unlock()
{
    m->lock.unlock_object();
}

ipstream* ResourceFileServer::stream()
{
    // All clients get the same stream, with one position and one set of state bits, so moving it
    // and reading from it belong under lock(). It is null until the file has been opened.
    return m->stream;
}

const GFile& ResourceFileServer::get_filename() const
{
    return m->path;
}

bool ResourceFileServer::is_writable() const
{
    return m->writable;
}

// --- the servers of the process ----------------------------------------------------------
//
// The registry's lock guards the list of servers and every server's list of
// clients. It is never held while a server's own lock is taken (operations
// holding a server's lock may open other files), so that the two cannot
// wait for each other.

struct ResourceServerRegistry
{
    static std::mutex& Lock()
    {
        // Allocated and never deleted, as is the list below, so that a ResourceFile destroyed late
        // in the process's exit still finds them.
        static std::mutex* lock = new std::mutex;
        return *lock;
    }
    static std::vector<ResourceFileServer*>& Servers()
    {
        static std::vector<ResourceFileServer*>* servers = new std::vector<ResourceFileServer*>;
        return *servers;
    }

    static void AddClient(ResourceFileServer* s, ResourceFile* client)
    {
        std::lock_guard<std::mutex> guard(Lock());
        s->m->clients.push_back(client);
    }

    static std::vector<ResourceFile*> Clients(const ResourceFileServer* s)
    {
        // Hands out a copy, so the caller can walk the list without holding the registry's lock.
        // Changes call this while they hold the server's lock, which is the permitted order:
        // server first, registry second.
        std::lock_guard<std::mutex> guard(Lock());
        return s->m->clients;
    }

    // The server of a file, opened when no client has it open.
    static ResourceFileServer* Acquire(ResourceFile* client, const GFile& file, bool write)
    {
        ResourceFileServer* found = nullptr;
        {
            // Held from the search to the entry in the list; otherwise two threads opening one
            // file at once could each make a server for it, each with its own idea of the end of
            // the file. Opening under it is allowed since Impl::open takes no server lock.
            std::lock_guard<std::mutex> guard(Lock());
            DWORD attributes = GetFileAttributesA(file.c_str());
            bool exists = attributes != INVALID_FILE_ATTRIBUTES;
            if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
                return nullptr;
            // The probe asks for no access, as it serves only to learn the file's identity. Going
            // by identity, a second client that uses another path to the same file joins the
            // server already there.
            if (exists)
                if (HANDLE probe = OpenFile(file.c_str(), 0, OPEN_EXISTING))
                {
                    DWORD volume = 0;
                    uint64_t index = 0;
                    if (Identify(probe, volume, index))
                        for (ResourceFileServer* s : Servers())
                            if (s->m->volume == volume && s->m->index == index)
                            {
                                found = s;
                                break;
                            }
                    CloseHandle(probe);
                }
            if (!found)
            {
                ResourceFileServer* s = new ResourceFileServer;
                if (!s->m->open(file, write, exists))
                {
                    delete s;
                    return nullptr;
                }
                Servers().push_back(s);
                s->m->clients.push_back(client);
                return s;
            }
            // Registered while the registry is still locked, so that the last other client cannot
            // release the server before this one uses it.
            found->m->clients.push_back(client);
        }
        if (write)
        {
            // The server's lock is taken only after the registry's has been let go. A failed
            // upgrade is no failure of the open: the client joins for reading.
            GSingleLock lock(found->m->lock);
            if (!found->m->writable)
                found->m->upgrade();
        }
        return found;
    }

    // The last client writes the directory and closes the file; the
    // objects it loaded are destroyed.
    static void Release(ResourceFileServer* s, ResourceFile* client)
    {
        {
            std::lock_guard<std::mutex> guard(Lock());
            auto& c = s->m->clients;
            // When other clients remain, nothing is written here; their changes and this client's
            // wait together for a flush or for the last close.
            c.erase(std::remove(c.begin(), c.end(), client), c.end());
            if (!c.empty())
                return;
            auto& list = Servers();
            list.erase(std::remove(list.begin(), list.end(), s), list.end());
        }
        // Nobody can find the server any more.
        std::vector<Cached> doomed;
        {
            GSingleLock lock(s->m->lock);
            // The result has nowhere to go from here. A caller that must know whether the
            // directory reached the disk calls flush before closing.
            if (s->m->dirty && s->m->writable)
                s->m->writeDirectory();
            for (auto& [key, item] : s->m->cache)
                doomed.push_back(item);
            s->m->cache.clear();
        }
        // The server is deleted and the file closed before the objects are destroyed, without any
        // lock held, as their destructors may open or close resource files themselves.
        delete s;
        DestroyCached(doomed);
    }
};

long ResourceFileServer::getClientCount() const
{
    return long(ResourceServerRegistry::Clients(this).size());
}

ResourceFile* ResourceFileServer::getClient(long i) const
{
    // Works on a list of its own moment, so an index that was good at getClientCount may be out of
    // range now and then gives null.
    std::vector<ResourceFile*> clients = ResourceServerRegistry::Clients(this);
    if (i < 0 || i >= long(clients.size()))
        return nullptr;
    return clients[size_t(i)];
}

// --- the frame of every change ----------------------------------------------------------------

/// What a change sees under the lock: the server, the list of loaded
/// objects it lets go of, and whether the client may write.
struct ResourceFile::Edit
{
    ResourceFileServer::Impl& s;
    std::vector<Cached>& doomed;
    bool writable;

    /// False, with the write error set, for a client that may not write.
    bool may_write()
    {
        if (!writable)
            s.error = IO_WriteError;
        return writable;
    }
};

// Runs one change under the server's lock and reports it. `change` answers Changed (call-back,
// true), Kept (nothing to do: no call-back, true) or Refused (false). The order is fixed: change
// under the lock, release the locks, destroy the objects let go of, call back. A handler can
// therefore use the file freely. `other` names a second server to lock, for copies between files.
template <class Change>
bool ResourceFile::edit(GCallBackReason reason, ResourceFileNotice notice, Change change,
                        ResourceFileServer* other)
{
    if (!m_server)
        return false;
    ResourceFileServer::Impl& s = *m_server->m;
    // Two servers are locked in one order, whoever asks.
    GCriticalSection* first = &s.lock;
    // Null when both are the same server, whose lock is then taken once through `first`.
    GCriticalSection* second = other && other != m_server ? &other->m->lock : nullptr;
    // Ordered by address: when one thread copies from A to B and another from B to A, both ask for
    // the same lock first, and neither can hold what the other waits for.
    if (second && second < first)
        std::swap(first, second);
    Outcome outcome;
    {
        // Destroyed after the locks are released, even when the change
        // throws: a loaded object's destructor may reach the file again.
        struct Doomed
        {
            std::vector<Cached> list;
            // Declared before the two locks, so it is destroyed after them.
            ~Doomed() { DestroyCached(list); }
        } doomed;
        GSingleLock lock1(first);
        GSingleLock lock2(second);
        // Cleared for each change, so an error read afterwards does not come from an older one.
        s.error = 0;
        Edit e{s, doomed.list, is_writable()};
        outcome = change(e);
    }
    // The loaded objects let go of are gone before anybody hears of it.
    if (outcome == Outcome::Changed)
        notify(reason, notice);
    return outcome != Outcome::Refused;
}

// --- call-backs ------------------------------------------------------------------------------

const GCallBackReason ResourceFile::Reason_ItemPut = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_ItemCopied = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_ItemRemoved = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_ItemRenamed = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_TypeRemoved = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_DirectoryCreated = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_DirectoryRemoved = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_DirectoryEmptied = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_DirectoryRenamed = GCallBackReason::Unique();
const GCallBackReason ResourceFile::Reason_CurrentDirectoryChanged = GCallBackReason::Unique();

// One call at a time, and (un)registering waits for a call in progress.
G_IMPLEMENT_CLASS_CALLBACKS(ResourceFile, GClassCallBacks::OneAtATime)

void ResourceFile::notify(GCallBackReason reason, ResourceFileNotice& notice)
{
    // The notice is handed over by address and lives only as long as the call, so a handler that
    // needs it later must copy it.
    notice.server = m_server;
    notice.file = this;
    EvokeCallback(reason, &notice);
}

// --- the client ----------------------------------------------------------------------------

G_IMPLEMENT_META(ResourceFile, GStreamable, &g_hBaseModule)

ResourceFile::ResourceFile() = default;

ResourceFile::ResourceFile(const char* name, int mode)
{
    if (name && *name)
        ResourceFile::open(name, mode);
}

ResourceFile::ResourceFile(const ResourceFile& other)
    : GStreamable(other), m_filename(other.m_filename), m_mode(other.m_mode),
      m_current(other.m_current), m_type(other.m_type)
{
    // A copy joins the server of the original instead of opening the file again: both see the same
    // entries and loaded objects, but each has its own current directory and type.
    if (other.m_server)
    {
        m_server = other.m_server;
        ResourceServerRegistry::AddClient(m_server, this);
    }
}

ResourceFile& ResourceFile::operator=(const ResourceFile& other)
{
    if (this == &other)
        return *this;
    // When both objects use the same server this does not shut it down, since `other` is still
    // registered as its client.
    ResourceFile::close();
    GStreamable::operator=(other);
    m_filename = other.m_filename;
    m_mode = other.m_mode;
    m_current = other.m_current;
    m_type = other.m_type;
    if (other.m_server)
    {
        m_server = other.m_server;
        ResourceServerRegistry::AddClient(m_server, this);
    }
    return *this;
}

ResourceFile::~ResourceFile()
{
    ResourceFile::close();
}

// Closes the present file first, so even a failed open leaves it closed and in the root. The
// default type is kept.
bool ResourceFile::open(const char* name, int mode)
{
    ResourceFile::close();
    m_current.clear();
    if (!name || !*name)
        return false;
    m_filename = GFile(name);
    m_filename.expand();
    // A file cannot be written without being read: 2 opens like 3.
    bool write = (mode & IO_Write) != 0;
    m_server = ResourceServerRegistry::Acquire(this, m_filename, write);
    if (!m_server)
    {
        m_mode = 0;
        return false;
    }
    // Tells what was got and not what was asked for: a file that is damaged or being written by
    // another process opens with IO_Read, and open still returns true.
    m_mode = write && m_server->m->writable ? IO_ReadWrite : IO_Read;
    return true;
}

void ResourceFile::close()
{
    if (!m_server)
        return;
    ResourceFileServer* s = m_server;
    // Cleared before the release, which may destroy loaded objects: a destructor that comes back
    // to this object finds it closed.
    m_server = nullptr;
    ResourceServerRegistry::Release(s, this);
}

void ResourceFile::set_type(const char* type)
{
    m_type = type;
}

int ResourceFile::error() const
{
    // A closed file has no error of its own and reports the write error.
    return m_server ? m_server->error() : IO_WriteError;
}

bool ResourceFile::flush()
{
    if (!m_server)
        return false;
    ResourceFileServer::Impl& s = *m_server->m;
    GSingleLock lock(s.lock);
    s.error = 0;
    // Nothing to write counts as success, also on a file opened for reading.
    if (!s.dirty)
        return true;
    if (!s.writable)
        return false;
    return s.writeDirectory();
}

// The lock is held from here to the end, so no client changes the file while it is copied. Until
// the rename the server's own state, apart from its error, is untouched, and each failure before
// it deletes the new file and leaves the old one in use.
bool ResourceFile::pack()
{
    if (!is_writable())
    {
        if (m_server)
            m_server->m->error = IO_WriteError;
        return false;
    }
    ResourceFileServer::Impl& s = *m_server->m;
    GSingleLock lock(s.lock);
    s.error = 0;

    // The live blocks, one after the other, into a new file beside the old.
    GString temp;
    HANDLE tfd = nullptr;
    // Tries name.pack0, name.pack1 and so on. Only a name already taken leads to the next; any
    // other error would come again and ends the search. CREATE_NEW sees to it that a file left by
    // an earlier run is not overwritten.
    for (int i = 0; i < 1000 && !tfd; ++i)
    {
        temp = GString().format("%s.pack%d", s.path.c_str(), i);
        tfd = OpenFile(temp.c_str(), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
        if (!tfd && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!tfd)
    {
        s.error = IO_WriteError;
        return false;
    }
    // Only the owner may read the copy until it takes the file's place.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(temp.c_str(), fs::perms::owner_read | fs::perms::owner_write, ec);
    auto fail = [&](int code)
    {
        CloseHandle(tfd);
        DeleteFileA(temp.c_str());
        s.error = code;
        return false;
    };

    std::map<Key, Entry> moved;
    uint64_t at = kHeaderSize;
    std::vector<char> bytes;
    for (const auto& [key, e] : s.entries)
    {
        // Damaged blocks travel as they are: pack never decides what to drop.
        bytes.resize(size_t(e.length));
        if (e.length && !ReadAt(s.fd, bytes.data(), bytes.size(), e.offset))
            return fail(IO_ReadError);
        if (!WriteAt(tfd, bytes.data(), bytes.size(), at))
            return fail(IO_WriteError);
        Entry n = e;
        // Only the offset changes. Live blocks of 100 and 50 bytes go to 80 and 180, and the
        // directory follows at 230.
        n.offset = at;
        moved[key] = n;
        at += e.length;
    }

    // The new file's header and directory, through the server's own writer.
    ResourceFileServer::Impl fresh;
    // `fresh` only borrows the handle to use writeDirectory. It does not go through initialise,
    // which would drop the entries and set the append position back to 80, over the blocks just
    // copied.
    fresh.fd = tfd;
    fresh.writable = true;
    fresh.entries = moved;
    fresh.folders = s.folders;
    unsigned char h[kHeaderSize] = {};
    std::memcpy(h, kMagic, 8);
    PutLE(h + 8, kVersion, 4);
    fresh.append = at;
    fresh.slot = 1;
    fresh.generation = 0;
    bool ok = WriteAt(tfd, h, sizeof h, 0) && fresh.writeDirectory();
    // Must happen before any return: the destructor of `fresh` would close the handle, which
    // `fail` closes as well and the server is to take over.
    fresh.fd = nullptr;
    if (!ok)
        return fail(IO_WriteError);
    // The new file gets the permissions of the old one. If they cannot be read, it keeps the
    // narrow ones set above.
    fs::file_status status = fs::status(s.path.c_str(), ec);
    if (!ec)
        fs::permissions(temp.c_str(), status.permissions(), ec);
    // The blocks, directory and slot have been flushed by now, so the name leads either to the
    // complete old file or to the complete new one.
    if (!MoveFileExA(temp.c_str(), s.path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return fail(IO_WriteError);

    // The lock belonged to the old file, so the new one needs its own before the old handle is
    // closed.
    LockWhole(tfd);
    CloseHandle(s.fd);
    s.fd = tfd;
    s.entries.swap(moved);
    s.append = fresh.append;
    s.slot = fresh.slot;
    s.generation = fresh.generation;
    s.dirty = false;
    // The file under this name is now another one to the system. With the old identity Acquire
    // would not find this server and would open a second one for the same file. The loaded objects
    // stay, as the cache goes by key and not by offset.
    s.identify();
    s.attachStream();
    return true;
}

bool ResourceFile::IsValidToRead(const char* file)
{
    if (!file || !*file)
        return false;
    HANDLE fd = OpenFile(file, GENERIC_READ, OPEN_EXISTING);
    if (!fd)
        return false;
    bool ok = false;
    DWORD volume = 0;
    uint64_t index = 0, size = 0;
    if (Identify(fd, volume, index, &size))
    {
        // Uses the same load as an open, so the two agree on what is valid: a file with one good
        // directory passes, even when its newest one is damaged. The handle is taken back
        // afterwards because it is closed below.
        ResourceFileServer::Impl probe;
        probe.fd = fd;
        ok = probe.load(size);
        probe.fd = nullptr;
    }
    CloseHandle(fd);
    return ok;
}

GResourceFullName ResourceFile::full(const char* name, const char* type) const
{
    return GResourceFullName(m_current, name, type);
}

// --- folders ---

bool ResourceFile::set_current_directory(const GResourcePath& path)
{
    // Moves this client alone; others on the same server keep their folders. The file is not
    // changed, so a file open for reading will do.
    if (!directory_exists(path))
        return false;
    m_current = path;
    ResourceFileNotice n;
    n.new_path = path;
    notify(Reason_CurrentDirectoryChanged, n);
    return true;
}

bool ResourceFile::directory_exists(const GResourcePath& path) const
{
    if (!m_server)
        return false;
    GSingleLock lock(m_server->m->lock);
    return m_server->m->folderExists(FolderOf(path));
}

bool ResourceFile::create_subdirectory(const GResourcePath& path)
{
    const auto change = [&](Edit& e)
    {
        const Folder f = FolderOf(path);
        // Asked before the right to write, so a folder that exists, the root included, gives true
        // on a file open for reading, without a call-back. Missing parents are made along with a
        // new folder.
        if (e.s.folderExists(f))
            return Outcome::Kept;
        if (!e.may_write())
            return Outcome::Refused;
        e.s.addFolder(f);
        e.s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_DirectoryCreated, ResourceFileNotice{.new_path = path}, change);
}

bool ResourceFile::remove_directory(const GResourcePath& path)
{
    // The root cannot be removed; empty clears it instead.
    if (path.is_root())
        return false;
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        const Folder f = FolderOf(path);
        if (!s.folderExists(f) || !e.may_write())
            return Outcome::Refused;
        for (auto it = s.entries.begin(); it != s.entries.end();)
            if (Below(it->first.folder, f, true))
            {
                // Comes before the erase, since the key it is given lives inside the entry.
                s.uncache(it->first, e.doomed);
                it = s.entries.erase(it);
            }
            else
                ++it;
        for (auto it = s.folders.begin(); it != s.folders.end();)
            it = Below(*it, f, true) ? s.folders.erase(it) : std::next(it);
        // Every client standing in the removed part is moved to the folder above it, so that no
        // current directory names a folder that is gone.
        for (ResourceFile* c : ResourceServerRegistry::Clients(m_server))
            if (c->m_current.is_subdirectory(path, true))
                c->m_current = path.parent();
        s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_DirectoryRemoved, ResourceFileNotice{.old_path = path}, change);
}

bool ResourceFile::rename_directory(const GResourcePath& old_path, const GResourcePath& new_path)
{
    if (old_path.is_root() || new_path.is_root())
        return false;
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        const Folder from = FolderOf(old_path), to = FolderOf(new_path);
        // An existing target is refused, so two folders are never merged and no moved key can meet
        // a present one. A target at or below the source is refused because the folder would have
        // to lie inside itself.
        if (!s.folderExists(from) || s.folderExists(to) || Below(to, from, true) || !e.may_write())
            return Outcome::Refused;
        const auto moved = [&](Key k)
        {
            if (Below(k.folder, from, true))
                k.folder = Moved(k.folder, from, to);
            return k;
        };
        std::map<Key, Entry> entries;
        // The keys of a map cannot be changed in place, so new maps are built and swapped in. The
        // blocks stay where they are, and the loaded objects move along with their names.
        for (auto& [key, entry] : s.entries)
            entries[moved(key)] = entry;
        std::map<Key, Cached> cache;
        for (auto& [key, c] : s.cache)
            cache.emplace(moved(key), c);
        std::set<Folder> folders;
        for (const Folder& f : s.folders)
            if (!Below(f, from, true))
                folders.insert(f);
        // After the swap `folders` holds the old set and s.folders those outside the renamed part.
        // The loop then moves the others over, and addFolder supplies parents the new path may
        // lack.
        s.folders.swap(folders);
        for (const Folder& f : folders)
            if (Below(f, from, true))
                s.addFolder(Moved(f, from, to));
        s.addFolder(to);
        s.entries.swap(entries);
        s.cache.swap(cache);
        // Clients inside the renamed folder follow it: with a renamed to b, one in a/x is then in
        // b/x. Paths elsewhere are left as they are.
        for (ResourceFile* c : ResourceServerRegistry::Clients(m_server))
            c->m_current.rename_path_from_root(old_path, new_path);
        s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_DirectoryRenamed,
                ResourceFileNotice{.old_path = old_path, .new_path = new_path}, change);
}

bool ResourceFile::empty()
{
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        if (!e.may_write())
            return Outcome::Refused;
        // Walks the cache and not the entries, so that objects cached without an entry go as well.
        // Space in the file is not regained by this; that takes a pack.
        for (auto& [key, c] : s.cache)
            if (!c.alive.expired())
                e.doomed.push_back(c);
        s.cache.clear();
        s.entries.clear();
        s.folders.clear();
        for (ResourceFile* c : ResourceServerRegistry::Clients(m_server))
            c->m_current.clear();
        s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_DirectoryEmptied, ResourceFileNotice{}, change);
}

// --- resources ---

bool ResourceFile::put(const GStreamable* object, const GResourceFullName& name, bool cache)
{
    if (!object)
        return false;
    // The const is taken away for the cache alone: with `cache` the file becomes the owner and
    // will destroy the object one day. Without it the object is only read and stays the caller's.
    GStreamable* owned = const_cast<GStreamable*>(object);
    const Key key = KeyOf(name);
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        // With `cache` the file has the object whatever happens, so
        // that the caller, who gave it up, never holds a pointer
        // nobody owns.
        auto keep = [&]
        {
            if (!cache)
                return;
            // Lets go of another object loaded under this name, but not of the one being put,
            // which may already be there.
            s.uncache(key, e.doomed, owned);
            s.cache[key] = Cached{owned, GPointer(owned)};
        };
        if (!e.may_write())
        {
            keep();
            return Outcome::Refused;
        }
        // The record is built in memory, placed at the offset it will have in the file, and only
        // then written. An object that throws halfway leaves the file and its entries as they
        // were.
        GPlacedMemoryIO* memory = new GPlacedMemoryIO(long(s.append));
        opstream os(memory);
        try
        {
            os.writeStreamablePointer(object, true);
        }
        catch (...)
        {
            keep();
            throw;
        }
        const GMetaClass* meta = object->getMetaClass();
        // Kept in the directory so that read_class_name need not load the object. It is empty for
        // an object that is not to be written.
        std::string className = !object->shouldWrite() ? std::string()
                                : meta                 ? meta->getName()
                                                       : object->getClassName();
        const bool ok = os.good() && s.appendBlock(key, memory->data(), size_t(memory->length()),
                                                   kObjectBlock, className);
        if (!ok && s.error == 0)
            s.error = IO_WriteError;
        // Without `cache` an object loaded earlier under this name no longer matches the file and
        // is let go, so the next get reads the new block. If the write failed the old block still
        // holds, and so does its object.
        if (cache)
            keep();
        else if (ok)
            s.uncache(key, e.doomed, owned);
        return ok ? Outcome::Changed : Outcome::Refused;
    };
    return edit(Reason_ItemPut, ResourceFileNotice{.new_name = name}, change);
}

bool ResourceFile::put(const GStreamable* object, const char* name, const char* type, bool cache)
{
    return put(object, full(name, type), cache);
}

bool ResourceFile::put(const GStreamable* object, const char* name, bool cache)
{
    return put(object, full(name, m_type), cache);
}

// Works in three steps: copy the block's bytes under the lock, build the object without it, then
// lock again to enter it in the cache. With `cache` the file owns the result and repeated calls
// give the same object; without it each call builds a new one, which the file does not keep.
GStreamable* ResourceFile::get(const GResourceFullName& name, bool cache)
{
    if (!m_server)
        return nullptr;
    ResourceFileServer::Impl& s = *m_server->m;
    Key key = KeyOf(name);
    std::vector<char> bytes;
    long offset;
    {
        GSingleLock lock(s.lock);
        s.error = 0;
        auto it = s.entries.find(key);
        if (it == s.entries.end())
            return nullptr;
        if (cache)
        {
            auto c = s.cache.find(key);
            if (c != s.cache.end())
            {
                // An expired item means that somebody destroyed the object; it is dropped and the
                // object read anew.
                if (!c->second.alive.expired())
                    return c->second.object;
                s.cache.erase(c);
            }
        }
        const Entry& e = it->second;
        if (e.kind != kObjectBlock)
            return nullptr;
        if (!s.readBlock(e, bytes))
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        // Copied because the entry may be changed or erased as soon as the lock is released.
        offset = long(e.offset);
    }
    // The object is built without the lock: its read may open other files.
    GStreamable* object;
    try
    {
        // The bytes are placed at the block's offset in the file, so that positions inside the
        // record mean the same as when it was written.
        ipstream is(new GPlacedMemoryIO(bytes.data(), long(bytes.size()), offset));
        object = is.readPointer<GStreamable>();
    }
    catch (...)
    {
        GSingleLock lock(s.lock);
        s.error = kDamaged;
        throw;
    }
    if (cache && object)
    {
        GSingleLock lock(s.lock);
        auto c = s.cache.find(key);
        if (c != s.cache.end() && !c->second.alive.expired())
        {
            // Loaded meanwhile by another thread: that one is the file's.
            GStreamable* kept = c->second.object;
            // Released before the surplus object is destroyed, since its destructor may use the
            // file.
            lock.unlock();
            GStreamable::destroy(object);
            return kept;
        }
        s.cache[key] = Cached{object, GPointer(object)};
    }
    return object;
}

GStreamable* ResourceFile::get(const char* name, const char* type, bool cache)
{
    return get(full(name, type), cache);
}

GStreamable* ResourceFile::get(const char* name, bool cache)
{
    return get(full(name, m_type), cache);
}

GStreamable* ResourceFile::get_cached(const GResourceFullName& name) const
{
    if (!m_server)
        return nullptr;
    ResourceFileServer::Impl& s = *m_server->m;
    GSingleLock lock(s.lock);
    // Never loads anything. It looks at the cache alone, so it also finds an object that a refused
    // put left there without an entry, which get, asking the entries first, does not.
    auto c = s.cache.find(KeyOf(name));
    if (c == s.cache.end() || c->second.alive.expired())
        return nullptr;
    return c->second.object;
}

bool ResourceFile::exist(const GResourceFullName& name) const
{
    if (!m_server)
        return false;
    GSingleLock lock(m_server->m->lock);
    return m_server->m->entries.count(KeyOf(name)) > 0;
}

bool ResourceFile::exist(const char* name, const char* type) const
{
    return exist(full(name, type));
}

bool ResourceFile::exist(const char* name) const
{
    return exist(full(name, m_type));
}

bool ResourceFile::remove(const GResourceFullName& name)
{
    const auto change = [&](Edit& e)
    {
        const Key key = KeyOf(name);
        auto it = e.s.entries.find(key);
        // A name that is not there is refused, unlike a folder that already exists in
        // create_subdirectory: the caller gets false and no call-back comes.
        if (it == e.s.entries.end() || !e.may_write())
            return Outcome::Refused;
        e.s.entries.erase(it);
        e.s.uncache(key, e.doomed);
        e.s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_ItemRemoved, ResourceFileNotice{.old_name = name}, change);
}

bool ResourceFile::remove(const char* name, const char* type)
{
    return remove(full(name, type));
}

bool ResourceFile::remove(const char* name)
{
    return remove(full(name, m_type));
}

bool ResourceFile::remove_type(const GResourcePath& folder, const char* type)
{
    if (!type)
        return false;
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        if (!e.may_write())
            return Outcome::Refused;
        const Folder f = FolderOf(folder);
        // Takes only the resources directly in this folder, not those in folders below. The change
        // counts as made even when no type matched, so the call-back comes, but `dirty` is set
        // only by a real removal.
        for (auto it = s.entries.begin(); it != s.entries.end();)
            if (it->first.folder == f && it->first.type == type)
            {
                s.uncache(it->first, e.doomed);
                it = s.entries.erase(it);
                s.dirty = true;
            }
            else
                ++it;
        return Outcome::Changed;
    };
    return edit(Reason_TypeRemoved,
                ResourceFileNotice{.old_name = GResourceFullName(folder, "", type)}, change);
}

bool ResourceFile::rename(const GResourceFullName& old_name, const GResourceFullName& new_name)
{
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        const Key from = KeyOf(old_name), to = KeyOf(new_name);
        auto it = s.entries.find(from);
        if (it == s.entries.end() || !e.may_write())
            return Outcome::Refused;
        // Neither key is less, so both are the same name. This is tested after the lookup:
        // renaming a missing resource to itself still fails.
        if (!(from < to) && !(to < from))
            return Outcome::Kept;
        // Copied before the erase, which destroys the original.
        const Entry entry = it->second;
        s.entries.erase(it);
        s.entries[to] = entry;
        s.addFolder(to.folder);
        // An existing resource under the new name is replaced, so its loaded object must go too.
        // It must go before the emplace below, which would leave a present item as it is.
        s.uncache(to, e.doomed);
        auto c = s.cache.find(from);
        if (c != s.cache.end())
        {
            s.cache.emplace(to, c->second);
            s.cache.erase(c);
        }
        s.dirty = true;
        return Outcome::Changed;
    };
    return edit(Reason_ItemRenamed, ResourceFileNotice{.old_name = old_name, .new_name = new_name},
                change);
}

char* ResourceFile::read_class_name(const GResourceFullName& name) const
{
    if (!m_server)
        return nullptr;
    GSingleLock lock(m_server->m->lock);
    auto it = m_server->m->entries.find(KeyOf(name));
    if (it == m_server->m->entries.end() || it->second.kind != kObjectBlock)
        return nullptr;
    const std::string& n = it->second.className;
    // The caller gets a buffer of its own, terminating zero included, and frees it with delete[].
    // Raw blocks and missing names give null.
    char* text = new char[n.size() + 1];
    std::memcpy(text, n.c_str(), n.size() + 1);
    return text;
}

// Takes `length` bytes from the stream, or all up to its end when `length` is negative, and stores
// them as a raw block. The bytes are not interpreted, and get gives null for such a resource.
bool ResourceFile::copy_from(const GResourceFullName& name, ipstream& in, long length, int)
{
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        if (!e.may_write())
            return Outcome::Refused;
        // The bytes go after the end; the entry changes only once
        // all came.
        Entry block;
        block.offset = s.append;
        block.kind = kRawBlock;
        std::vector<char> buffer(kChunk);
        for (;;)
        {
            size_t want = size_t(kChunk);
            // What is still missing, at most one chunk: a length of 100000 is read as 65536, then
            // 34464, then 0, which ends the loop.
            if (length >= 0)
                want = size_t(std::min<uint64_t>(want, uint64_t(length) - block.length));
            if (want == 0)
                break;
            const size_t got = in.readBytes(buffer.data(), want);
            if (got > 0)
            {
                if (!WriteAt(s.fd, buffer.data(), got, block.offset + block.length))
                {
                    s.error = IO_WriteError;
                    return Outcome::Refused;
                }
                // The CRC is carried from chunk to chunk, starting at 0, and so comes out as that
                // of the whole block, as readBlock will compute it.
                block.crc = g_mem_CRC32(buffer.data(), got, block.crc);
                block.length += got;
            }
            if (got < want)
            {
                // A short read is the normal end when no length was given, unless the stream is
                // bad. With a length it means that bytes are missing. On refusal `append` has not
                // moved, so the bytes already written are overwritten by the next block.
                if (length >= 0 || in.bad())
                {
                    s.error = IO_ReadError;
                    return Outcome::Refused;
                }
                break;
            }
        }
        const Key key = KeyOf(name);
        s.uncache(key, e.doomed);
        s.place(key, block);
        return Outcome::Changed;
    };
    return edit(Reason_ItemCopied, ResourceFileNotice{.new_name = name}, change);
}

bool ResourceFile::copy_from(const GResourceFullName& name, ResourceFile& source,
                             const GResourceFullName& source_name)
{
    if (!source.m_server)
        return false;
    const Key key = KeyOf(name), sourceKey = KeyOf(source_name);
    const auto change = [&](Edit& e)
    {
        ResourceFileServer::Impl& s = e.s;
        ResourceFileServer::Impl& from = *source.m_server->m;
        from.error = 0;
        // Copying a resource onto itself has nothing to do: it succeeds when the resource exists
        // and adds no second block.
        if (&s == &from && !(key < sourceKey) && !(sourceKey < key))
            return s.entries.count(key) > 0 ? Outcome::Kept : Outcome::Refused;
        auto it = from.entries.find(sourceKey);
        if (it == from.entries.end() || !e.may_write())
            return Outcome::Refused;
        // Kind, class name, length and CRC are taken over as they are, and only the offset is set
        // anew, so objects are copied without being built.
        Entry block = it->second;
        const uint64_t at = s.append;
        std::vector<char> buffer(kChunk);
        uint32_t crc = 0;
        for (uint64_t done = 0; done < block.length;)
        {
            const size_t part = size_t(std::min<uint64_t>(uint64_t(kChunk), block.length - done));
            if (!ReadAt(from.fd, buffer.data(), part, block.offset + done))
            {
                s.error = IO_ReadError;
                return Outcome::Refused;
            }
            if (!WriteAt(s.fd, buffer.data(), part, at + done))
            {
                s.error = IO_WriteError;
                return Outcome::Refused;
            }
            crc = g_mem_CRC32(buffer.data(), part, crc);
            done += part;
        }
        // Tested before the block is entered, so a damaged source does not replace a good resource
        // under the target name. pack differs here: it carries damaged blocks along.
        if (crc != block.crc)
        {
            s.error = kDamaged;
            return Outcome::Refused;
        }
        block.offset = at;
        s.uncache(key, e.doomed);
        s.place(key, block);
        return Outcome::Changed;
    };
    // The source's server is handed over so that edit locks both files; the change reads the
    // entries of one while it extends the other.
    return edit(Reason_ItemCopied, ResourceFileNotice{.new_name = name}, change, source.m_server);
}

// The bytes go out chunk by chunk, and the CRC is known only after the last one. So false can come
// when `out` has already received some or all of them, and the caller must then discard what was
// written.
bool ResourceFile::extract_to(opstream& out, const GResourceFullName& name, int)
{
    if (!m_server)
        return false;
    ResourceFileServer::Impl& s = *m_server->m;
    GSingleLock lock(s.lock);
    s.error = 0;
    auto it = s.entries.find(KeyOf(name));
    if (it == s.entries.end())
        return false;
    const Entry& e = it->second;
    std::vector<char> buffer(kChunk);
    uint32_t crc = 0;
    for (uint64_t done = 0; done < e.length;)
    {
        size_t n = size_t(std::min<uint64_t>(uint64_t(kChunk), e.length - done));
        if (!ReadAt(s.fd, buffer.data(), n, e.offset + done))
        {
            s.error = IO_ReadError;
            return false;
        }
        crc = g_mem_CRC32(buffer.data(), n, crc);
        out.writeBytes(buffer.data(), n);
        if (out.fail())
            return false;
        done += n;
    }
    if (crc != e.crc)
    {
        s.error = kDamaged;
        return false;
    }
    out.flush();
    return out.good();
}

ResourceBlock ResourceFile::get_resource_block(const GResourceFullName& name) const
{
    ResourceBlock block;
    if (!m_server)
        return block;
    GSingleLock lock(m_server->m->lock);
    auto it = m_server->m->entries.find(KeyOf(name));
    if (it == m_server->m->entries.end())
        return block;
    // The place is good for the file as it is now: pack moves the blocks, so it must be asked
    // again afterwards. For a missing name `present` is not set here.
    block.start = long(it->second.offset);
    block.length = long(it->second.length);
    block.present = true;
    block.object = it->second.kind == kObjectBlock;
    return block;
}

ResourceBlock ResourceFile::get_resource_block(const char* name, const char* type) const
{
    return get_resource_block(full(name, type));
}

ResourceBlock ResourceFile::get_resource_block(const char* name) const
{
    return get_resource_block(full(name, m_type));
}

// --- stream form ---

void ResourceFile::write(opstream& os)
{
    GStreamable::write(os);
    os.writeByte(0);
    os << m_filename;
    os.writeDWord(uint32_t(m_server ? m_mode : m_mode & IO_ReadWrite));
    os << m_current << m_type;
}

void ResourceFile::read(ipstream& is)
{
    GStreamable::read(is);
    is.readByte();
    GFile name;
    is >> name;
    int mode = int(is.readDWord());
    GResourcePath current;
    GString type;
    is >> current >> type;
    // All fields are read before the present file is closed and the members are changed.
    is.check();
    ResourceFile::close();
    m_filename = name;
    m_mode = mode & IO_ReadWrite;
    m_type = type;
    m_current.clear();
    // Opening clears the current directory, so it is set only afterwards, and only if the file
    // still has that folder; otherwise the root stays. A stored mode of 0 opens for reading.
    if (!name.isEmpty() && ResourceFile::open(name, mode ? mode : IO_Read) &&
        directory_exists(current))
        m_current = current;
}

// --- iterators -------------------------------------------------------------------------------

GResourceIterator::GResourceIterator(const ResourceFile& file, const GResourcePath& folder,
                                     const char* type)
{
    ResourceFileServer* server = file.get_server();
    if (!server)
        return;
    // The names are copied under the lock and the list stands on its own afterwards, so the file
    // can be changed while somebody walks it. A listed resource may then be gone, and one put
    // later does not show up.
    GSingleLock lock(server->m->lock);
    Folder f = FolderOf(folder);
    for (const auto& [key, e] : server->m->entries)
        if (key.folder == f && (!type || key.type == type))
            m_items.push_back(NameOf(key));
}

const GResourceFullName& GResourceIterator::at(long i) const
{
    if (i < 0 || i >= getCount())
        throw IndexOutOfRange_Exception(i, 0, getCount() - 1);
    return m_items[size_t(i)];
}

GResourceTypeIterator::GResourceTypeIterator(const ResourceFile& file)
{
    ResourceFileServer* server = file.get_server();
    if (!server)
        return;
    GSingleLock lock(server->m->lock);
    // Gathers the types of the whole file in a set, so each comes once and in sorted order,
    // however many resources have it.
    std::set<std::string> types;
    for (const auto& [key, e] : server->m->entries)
        types.insert(key.type);
    for (const std::string& t : types)
        m_items.emplace_back(t);
}

GResourceTypeIterator::GResourceTypeIterator(const ResourceFile& file, const GResourcePath& folder,
                                             const char* name)
{
    ResourceFileServer* server = file.get_server();
    if (!server || !name)
        return;
    GSingleLock lock(server->m->lock);
    Folder f = FolderOf(folder);
    // No set is needed here: with folder and name fixed, two keys can differ only in their type,
    // so none comes twice.
    for (const auto& [key, e] : server->m->entries)
        if (key.folder == f && key.name == name)
            m_items.emplace_back(key.type);
}

const GString& GResourceTypeIterator::at(long i) const
{
    if (i < 0 || i >= getCount())
        throw IndexOutOfRange_Exception(i, 0, getCount() - 1);
    return m_items[size_t(i)];
}

GResourceDirectoryIterator::GResourceDirectoryIterator(const ResourceFile& file,
                                                       const GResourcePath& folder)
{
    ResourceFileServer* server = file.get_server();
    if (!server)
        return;
    GSingleLock lock(server->m->lock);
    Folder f = FolderOf(folder);
    // One element more than the folder means a direct child: for a, a/b is taken and a/b/c is not.
    // The items are full paths from the root, not bare names.
    for (const Folder& sub : server->m->folders)
        if (sub.size() == f.size() + 1 && Below(sub, f, false))
            m_items.push_back(PathOf(sub));
}

const GResourcePath& GResourceDirectoryIterator::at(long i) const
{
    if (i < 0 || i >= getCount())
        throw IndexOutOfRange_Exception(i, 0, getCount() - 1);
    return m_items[size_t(i)];
}
