// Object places, placements, object-file formats and the shared cache.
#include "base/GObjectPlace.h"

#include "base/BaseStrings.h"
#include "base/FileSystem.h"
#include "base/GCollection.h"
#include "base/GException.h"
#include "base/PStreamRecords.h"
#include "base/TGVector.h"
#include "base/zpstream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/fileapi.h"

namespace
{
// The first bytes of an object file, inside its gzip data.
const unsigned char kObjectFileMagic[8] = {'M', 'R', 'V', 'O', 'B', 'J', 0x1A, 0x01};

// An object that is a GStreamable goes through GStreamable::destroy, and plain delete is left for
// the others, so callers need not know which kind they have.
void DestroyObject(GObject* object)
{
    if (GStreamable* s = g_cast<GStreamable>(object))
        GStreamable::destroy(s);
    else
        delete object;
}

// Objects to destroy once the lock is let go (their destructors may reach
// places again, or locks of their own).
struct Doomed
{
    // Each object is paired with a GPointer because destroying one object may destroy a later one
    // in the list; the destructor checks it just before each call and skips what has already gone.
    std::vector<std::pair<GObject*, GPointer>> list;
    void add(GObject* object) { list.emplace_back(object, GPointer(object)); }
    ~Doomed()
    {
        for (auto& [object, alive] : list)
            if (!alive.expired())
                DestroyObject(object);
    }
};

// A unique file name in `folder` ending with `extension`, made (empty) so
// that nobody else takes it; empty when none could be made.
GString MakeTemporaryFile(const char* folder, const char* extension)
{
    // The process id keeps names of different processes apart, and the atomic counter does so for
    // the threads and calls of this one.
    static std::atomic<unsigned> counter{0};
    for (int i = 0; i < 100; ++i)
    {
        GString name;
        name.format("%smrv%ld_%u%s", folder, long(GetCurrentProcessId()), counter.fetch_add(1),
                    extension ? extension : "");
        // CREATE_NEW fails when the file exists, so the creation itself claims the name. Testing
        // for the file first would let another process take it between the test and the creation.
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            CloseHandle(file);
            return name;
        }
        // Only a name already taken is worth another number, up to 100 times. Another error, such
        // as a missing folder, would come back with the next name too.
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return GString();
}

// Writes the data to a temporary file in the target's own folder and then moves it over the
// target. Until the move the old file stays as it was, so a failed write does not damage it. The
// same folder keeps the move within one volume, which MoveFileExA needs here because copying is
// not allowed by the flags.
bool WriteFileAtomically(const char* file, const char* data, size_t n)
{
    GFile target(file);
    GString temp = MakeTemporaryFile(target.get_directory(), ".tmp");
    if (temp.isEmpty())
        return false;
    // TRUNCATE_EXISTING opens the empty file that MakeTemporaryFile has just made, and fails if it
    // has vanished meanwhile.
    HANDLE out = CreateFileA(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    while (ok && n > 0)
    {
        // WriteFile takes a 32-bit count, so the data goes out in parts of at most 1 GiB: 2.5 GiB
        // takes parts of 1, 1 and 0.5 GiB if each is written in full.
        DWORD part = DWORD(std::min<size_t>(n, size_t(1) << 30));
        DWORD written = 0;
        // A write that succeeds with zero bytes counts as a failure, otherwise the loop would
        // never end. A short write is fine, since the next round goes on after the bytes written.
        ok = WriteFile(out, data, part, &written, nullptr) && written > 0;
        data += written;
        n -= written;
    }
    // The data is flushed before the move, so that the target's name is not given to contents
    // still waiting in the system's cache.
    ok = ok && FlushFileBuffers(out);
    // The handle must be closed before the move: it was opened without FILE_SHARE_DELETE, so the
    // file can't be renamed while it is open.
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    ok = ok && MoveFileExA(temp.c_str(), file, MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

struct FormatRegistry
{
    std::mutex lock;
    // Kept in order of construction; FindFormatFor searches it from the end.
    std::vector<const GObjectFileFormat*> formats;
    static FormatRegistry& Get()
    {
        static FormatRegistry* registry = new FormatRegistry; // outlives every format
        return *registry;
    }
};
} // namespace

// --- object-file formats ---------------------------------------------------------------

GObjectFileFormat::GObjectFileFormat()
{
    // Constructing a format is what registers it, and the destructor takes it out again. The
    // registry stores the bare pointer and does not own the format.
    FormatRegistry& r = FormatRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.formats.push_back(this);
}

GObjectFileFormat::~GObjectFileFormat()
{
    FormatRegistry& r = FormatRegistry::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.formats.erase(std::remove(r.formats.begin(), r.formats.end(), this), r.formats.end());
}

// Puts the magic bytes and the object into a compressed stream in memory first and touches the
// disk only when that has succeeded. An object that fails to write therefore leaves an existing
// file alone. Returns 1 on success and 0 on failure, a GException included.
unsigned char GObjectFileFormat::write_object(const char* file, GStreamable* object) const
{
    if (!file || !*file || !object)
        return 0;
    try
    {
        ozmpstream os(6);
        os.writeBytes(kObjectFileMagic, sizeof kObjectFileMagic);
        os.writeStreamablePointer(object, true);
        // finish must come before the buffer and its length are used, because compressed data may
        // still be pending until then.
        os.finish();
        if (!os.good())
            return 0;
        return WriteFileAtomically(file, os.buffer(), size_t(os.length())) ? 1 : 0;
    }
    catch (const GException&)
    {
        return 0;
    }
}

namespace
{
// On success the stream stands just after the magic bytes, where read_object and
// read_object_class_name go on reading. A file shorter than the magic fails on the count, before
// the comparison could look at unset bytes.
bool OpenObjectFile(izpstream& is, const char* file)
{
    if (!file || !*file || !is.open(file, IO_Read) || !is.good())
        return false;
    unsigned char magic[sizeof kObjectFileMagic];
    return is.readBytes(magic, sizeof magic) == sizeof magic &&
           std::memcmp(magic, kObjectFileMagic, sizeof magic) == 0;
}
} // namespace

GStreamable* GObjectFileFormat::read_object(const char* file) const
{
    try
    {
        izpstream is;
        if (!OpenObjectFile(is, file))
            return nullptr;
        return is.readPointer<GStreamable>();
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

// Peeks at the class name without building the object. An empty result means that the file is not
// in this format, which is how FindFormatFor recognises formats.
GString GObjectFileFormat::read_object_class_name(const char* file) const
{
    GString name;
    try
    {
        izpstream is;
        if (OpenObjectFile(is, file))
            PStreamPeekClassName(is, name);
    }
    catch (const GException&)
    {
        // The name may be partly filled when the exception comes, and a non-empty name would count
        // as a recognised file.
        name.clear();
    }
    return name;
}

const GObjectFileFormat& GObjectFileFormat::DefaultFormat()
{
    static GObjectFileFormat* format = new GObjectFileFormat; // lives until the process ends
    return *format;
}

const GObjectFileFormat* GObjectFileFormat::FindFormatFor(const char* file)
{
    // The first call of DefaultFormat constructs a format, whose constructor takes the registry's
    // lock. Calling it while that lock is held would deadlock, since std::mutex is not recursive.
    const GObjectFileFormat& dflt = DefaultFormat();
    if (!dflt.read_object_class_name(file).isEmpty())
        return &dflt;
    // The list is copied under the lock and searched without it, so that no file is read while
    // other threads wait to register a format.
    std::vector<const GObjectFileFormat*> formats;
    {
        FormatRegistry& r = FormatRegistry::Get();
        std::lock_guard<std::mutex> guard(r.lock);
        formats = r.formats;
    }
    // Goes from the newest format to the oldest, so a later one wins when two recognise the same
    // file. The default format has had its turn above and is skipped.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (*it != &dflt && !(*it)->read_object_class_name(file).isEmpty())
            return *it;
    return nullptr;
}

// --- the registry of places and the shared cache ----------------------------------------

struct GObjectPlace::SharedEntry
{
    GObjectPlacement* key; // a copy of the placement the object was loaded for
    // Null in an entry that is still loading, until set_shared_object fills it in.
    GObject* object;
    // Expires when the object is destroyed by someone other than the cache; object must not be
    // used after that.
    GPointer alive;
    // The number of places whose m_held points here. An entry is freed once it is unlisted and
    // this is 0, so an unlisted entry can live on for its holders.
    int holders = 0;
    bool listed = true;   // found by equal places
    bool owns = true;     // the cache is still to destroy the object
    bool loading = false; // a place is loading the object
    // Lets get recognise a request from the thread that is doing the load, which would otherwise
    // wait for itself.
    std::thread::id loader;
};

struct PlaceRegistry
{
    typedef GObjectPlace::SharedEntry Entry;

    // Recursive because link takes it again while the move constructor already holds it, and so
    // does copying places in GetAllPlaces. It guards the list of places, the entries and each
    // place's m_held.
    std::recursive_mutex lock;
    // The _any variant is needed because std::condition_variable works only with std::mutex.
    std::condition_variable_any loaded; // a shared load ended
    GObjectPlace* first = nullptr;
    GObjectPlace* last = nullptr;
    // Holds the listed entries only. One that has been unlisted is reached just through the m_held
    // of its holders.
    std::vector<Entry*> entries;

    static PlaceRegistry& Get()
    {
        static PlaceRegistry* registry = new PlaceRegistry; // places may outlive statics
        return *registry;
    }

    // Appends at the end, so a walk from first meets the places in the order they were linked. In
    // an empty list the place becomes first as well as last.
    void link(GObjectPlace* p)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        p->m_prev = last;
        p->m_next = nullptr;
        (last ? last->m_next : first) = p;
        last = p;
    }

    void unlink(GObjectPlace* p)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        (p->m_prev ? p->m_prev->m_next : first) = p->m_next;
        (p->m_next ? p->m_next->m_prev : last) = p->m_prev;
        p->m_prev = p->m_next = nullptr;
    }

    // Called with the lock held, so the object is handed to doomed rather than destroyed here. It
    // is left alone if the cache has given up ownership or the object is already gone.
    static void Free(Entry* e, Doomed& doomed)
    {
        if (e->owns && !e->alive.expired())
            doomed.add(e->object);
        delete e->key;
        delete e;
    }

    // The entry is no longer found; it goes with its last holder.
    void unlist(Entry* e, Doomed& doomed)
    {
        if (e->listed)
        {
            entries.erase(std::remove(entries.begin(), entries.end(), e), entries.end());
            e->listed = false;
        }
        // With no holders the entry is freed at once, so a caller must not use it after this. With
        // two holders it stays until the second one releases it.
        if (e->holders == 0)
            Free(e, doomed);
    }

    // Returns the listed entry whose key equals the placement, or null. Entries met on the way
    // whose object has died are dropped. The result may still be loading, so callers have to check
    // that before they use its object.
    Entry* find(const GObjectPlacement* p, Doomed& doomed)
    {
        if (!p)
            return nullptr;
        for (size_t i = 0; i < entries.size();)
        {
            Entry* e = entries[i];
            // A loading entry has no object yet, so its pointer counts as expired; without the
            // first test it would be thrown out in the middle of its load.
            if (!e->loading && e->alive.expired())
            {
                // Destroyed by its users: load it again.
                e->owns = false;
                unlist(e, doomed);
                // The index stays where it is, because erasing the entry moved the next one into
                // this position.
                continue;
            }
            if (e->key->same_class_as(p) && e->key->compare_items(p))
                return e;
            ++i;
        }
        return nullptr;
    }

    // The place must not hold an entry already: m_held would be overwritten and the old entry's
    // count would never reach 0.
    void hold(GObjectPlace* p, Entry* e)
    {
        p->m_held = e;
        ++e->holders;
    }

    // When the last holder lets go, the entry is unlisted and freed, and with it the object if the
    // cache owns it. A shared object thus lasts as long as some place holds it. Does nothing for a
    // place that holds nothing.
    void release(GObjectPlace* p, Doomed& doomed)
    {
        Entry* e = p->m_held;
        p->m_held = nullptr;
        if (e && --e->holders == 0)
            unlist(e, doomed);
    }
};

// Makes the object the shared one for places equal to this placement, and the cache becomes its
// owner. It fills the entry that GObjectPlace::get has prepared for a load, does nothing if the
// object is already listed there, or replaces the entry with a new one.
void GObjectPlacement::set_shared_object(GObject* object)
{
    if (!object)
        return;
    PlaceRegistry& r = PlaceRegistry::Get();
    // Declared before the guard so that it is destroyed after it: the objects are then destroyed
    // with the lock released.
    Doomed doomed;
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    PlaceRegistry::Entry* e = r.find(this, doomed);
    if (e && e->loading && !e->object)
    {
        // What a place is loading.
        e->object = object;
        e->alive = object;
        return;
    }
    if (e && e->object == object)
        return;
    if (e)
        r.unlist(e, doomed); // replaced: its holders keep it until they let go
    // The entry needs a key of its own, because this placement may be changed or deleted while the
    // entry lives.
    GStreamable* copy = clone(true);
    GObjectPlacement* key = g_cast<GObjectPlacement>(copy);
    if (!key)
    {
        GStreamable::destroy(copy);
        return;
    }
    // The entry starts listed, owning its object and with no holders. It stays that way until an
    // equal place asks for the object and takes hold of it.
    e = new PlaceRegistry::Entry{key, object, GPointer(object)};
    r.entries.push_back(e);
}

// --- placements ------------------------------------------------------------------------

G_IMPLEMENT_ABSTRACT_META(GObjectPlacement, GStreamable, &g_hBaseModule)

GObjectPlacement::~GObjectPlacement() = default;

GFile GObjectPlacement::get_filename() const
{
    return m_filename;
}

bool GObjectPlacement::place_exists()
{
    return false;
}

bool GObjectPlacement::change_not_exists()
{
    return place_exists();
}

GObject* GObjectPlacement::get_object(bool)
{
    return nullptr;
}

const GMetaClass* GObjectPlacement::get_object_class_id()
{
    return nullptr;
}

// The base version stores nothing; it keeps the cache in step with what a derived class has
// stored. A shared object becomes the cached one. Otherwise, or with a null object, the cached
// entry is unlisted, since it shows the old contents. Overrides call it after a successful store,
// and copying and removal call it with null.
bool GObjectPlacement::put_object(GObject* object, bool shared)
{
    PlaceRegistry& r = PlaceRegistry::Get();
    if (shared && object)
    {
        set_shared_object(object);
        return true;
    }
    Doomed doomed;
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    if (PlaceRegistry::Entry* e = r.find(this, doomed))
        r.unlist(e, doomed);
    return true;
}

// The result tells whether this class can copy between the two placements at all, and ok whether
// the copy worked. The base class handles no pair, which makes GObjectPlace::copy_to go on to its
// next way.
bool GObjectPlacement::copy_object_from_to(GObjectPlacement&, GObjectPlacement&, bool& ok)
{
    ok = false;
    return false;
}

bool GObjectPlacement::remove_object()
{
    return false;
}

// Compares the exact dynamic types, so a derived placement never equals one of its base class. The
// overrides of compare_items rely on this for their static_cast.
bool GObjectPlacement::same_class_as(const GObjectPlacement* other) const
{
    return other && typeid(*this) == typeid(*other);
}

bool GObjectPlacement::compare_items(const GObjectPlacement* other) const
{
    return same_class_as(other) && m_filename.compare(other->m_filename) == 0;
}

void GObjectPlacement::get_readable_form(GString& text) const
{
    text = m_filename;
}

// The file name is not written here; the derived classes that need it write it themselves. Each
// level adds one byte that its read takes off again, so both sides must keep the same order.
void GObjectPlacement::write(opstream& os)
{
    GStreamable::write(os);
    os.writeByte(0);
}

void GObjectPlacement::read(ipstream& is)
{
    GStreamable::read(is);
    is.readByte();
}

// --- file placements ---

G_IMPLEMENT_META(GObjectFilePlacement, GObjectPlacement, &g_hBaseModule)

GObjectFilePlacement::AskFunction GObjectFilePlacement::s_AskFunction = nullptr;

// Returns the previous function so that a caller can put it back later. Null turns the question
// off.
GObjectFilePlacement::AskFunction
GObjectFilePlacement::SetAskUserForFileNameFunction(AskFunction function)
{
    AskFunction previous = s_AskFunction;
    s_AskFunction = function;
    return previous;
}

GObjectFilePlacement::GObjectFilePlacement(const char* file, bool expand,
                                           const GObjectFileFormat* format)
    : GObjectPlacement(file), m_format(format)
{
    if (expand && !m_filename.isEmpty())
        m_filename.expand();
}

GObjectFilePlacement::~GObjectFilePlacement() = default;

// An explicit format wins without a look at the file. Otherwise the contents decide, and the
// result is null when no format recognises them.
const GObjectFileFormat* GObjectFilePlacement::findFormat() const
{
    return m_format ? m_format : GObjectFileFormat::FindFormatFor(m_filename);
}

bool GObjectFilePlacement::place_exists()
{
    return !m_filename.isEmpty() && m_filename.exists() && !m_filename.is_directory();
}

namespace
{
// Redirection, then the user's question; true when the file exists after.
bool FindMissingFile(GFile& file)
{
    if (file.isEmpty())
        return false;
    if (file.exists())
        return true;
    // Works on a copy, so that the caller's name stays unchanged when the redirection finds
    // nothing.
    GFile redirected = file;
    if (redirected.redirect())
    {
        file = redirected;
        return true;
    }
    if (GObjectFilePlacement::AskFunction ask = GObjectFilePlacement::s_AskFunction)
    {
        GFile asked = file;
        if (ask(asked))
        {
            asked.expand();
            // The user's answer replaces the name even if no such file exists; the result then is
            // false, but the placement keeps the new name.
            file = asked;
            return file.exists();
        }
    }
    return false;
}
} // namespace

bool GObjectFilePlacement::change_not_exists()
{
    // This can change m_filename and with it what the placement is equal to, which is why
    // GObjectPlace lets go of its cached entry before calling it.
    return FindMissingFile(m_filename);
}

// Without shared the new object belongs to the caller. With shared it goes to the cache through
// set_shared_object, and the pointer returned is only borrowed.
GObject* GObjectFilePlacement::get_object(bool shared)
{
    const GObjectFileFormat* format = findFormat();
    if (!format)
        return nullptr;
    GStreamable* object = nullptr;
    try
    {
        // Formats can be overridden, so an exception is caught here even though the default
        // read_object turns GException into null itself.
        object = format->read_object(m_filename);
    }
    catch (const GException&)
    {
        object = nullptr;
    }
    if (shared && object)
        set_shared_object(object);
    return object;
}

const GMetaClass* GObjectFilePlacement::get_object_class_id()
{
    const GObjectFileFormat* format = findFormat();
    if (!format)
        return nullptr;
    try
    {
        GString name = format->read_object_class_name(m_filename);
        return name.isEmpty() ? nullptr : GMetaClass::FindByName(name);
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

bool GObjectFilePlacement::put_object(GObject* object, bool shared)
{
    GStreamable* s = g_cast<GStreamable>(object);
    if (!s || m_filename.isEmpty())
        return false;
    // Unlike findFormat this does not look at the existing file: without an explicit format the
    // object is written in the default format, whatever the file held before.
    const GObjectFileFormat* format = m_format ? m_format : &GObjectFileFormat::DefaultFormat();
    if (!format->write_object(m_filename, s))
        return false;
    // The cache is updated only after the file is written, so a failed write leaves the cached
    // object listed.
    return GObjectPlacement::put_object(object, shared);
}

bool GObjectFilePlacement::copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to,
                                               bool& ok)
{
    GObjectFilePlacement* source = g_cast<GObjectFilePlacement>(&from);
    GObjectFilePlacement* target = g_cast<GObjectFilePlacement>(&to);
    if (!source || !target)
        return false;
    // Equal names mean a copy onto itself, so nothing is copied and it is enough that the file
    // exists.
    if (source->m_filename.compare(target->m_filename) == 0)
        ok = source->place_exists();
    else
        ok = source->place_exists() && FileSystem::CopyFile(source->m_filename, target->m_filename);
    // The target's contents have changed, so its cached object is dropped. The qualified call
    // bypasses the virtual put_object, which would refuse the null object.
    if (ok)
        target->GObjectPlacement::put_object(nullptr, false);
    // True even if the copy failed: the pair was handled, so copy_to must not go on to load and
    // store the object instead.
    return true;
}

bool GObjectFilePlacement::remove_object()
{
    if (m_filename.isEmpty())
        return false;
    // The cached object is unlisted before the file goes, and stays unlisted even if the removal
    // fails; the next get then reads the file again.
    GObjectPlacement::put_object(nullptr, false);
    return FileSystem::Remove(m_filename);
}

void GObjectFilePlacement::get_readable_form(GString& text) const
{
    text = m_filename;
}

GStreamable* GObjectFilePlacement::clone(bool) const
{
    return new GObjectFilePlacement(*this);
}

void GObjectFilePlacement::write(opstream& os)
{
    GObjectPlacement::write(os);
    os.writeByte(0);
    os << m_filename;
}

void GObjectFilePlacement::read(ipstream& is)
{
    GObjectPlacement::read(is);
    is.readByte();
    is >> m_filename;
    // The format is not stored in the stream, so after reading it is found from the contents
    // again.
    m_format = nullptr;
    // A stored path may not exist on this machine, so redirection gets a chance to find the file.
    // If it fails, the placement is still read.
    if (!m_filename.isEmpty() && !m_filename.exists())
        m_filename.redirect();
}

// --- memory placements ---

struct GObjectInMemoryPlacement::Holder
{
    GStreamable* object = nullptr;
    GPointer alive;
    bool owned = false;
    // Counts the placements that share this holder, starting with the one that created it.
    std::atomic<int> refs{1};

    // Takes the new object in before destroying the old one, so that a destructor that comes back
    // to this holder finds the new state. The old object is destroyed only if it was owned, is
    // still alive and is not the one being set.
    void set(GStreamable* o, bool own)
    {
        GStreamable* old = owned && !alive.expired() ? object : nullptr;
        object = o;
        alive = o;
        owned = own && o;
        if (old && old != o)
            GStreamable::destroy(old);
    }
    GStreamable* get() const { return alive.expired() ? nullptr : object; }
    void release()
    {
        // fetch_sub returns the count before the subtraction, so 1 means that this was the last
        // placement. The owned object is then destroyed, and the holder after it.
        if (refs.fetch_sub(1) == 1)
        {
            set(nullptr, false);
            delete this;
        }
    }
};

G_IMPLEMENT_META(GObjectInMemoryPlacement, GObjectPlacement, &g_hBaseModule)

GObjectInMemoryPlacement::GObjectInMemoryPlacement() : m_holder(new Holder) {}

GObjectInMemoryPlacement::GObjectInMemoryPlacement(GStreamable* object, bool owned)
    : m_holder(new Holder)
{
    m_holder->set(object, owned);
}

// Copies share the holder, not just the object: what is put or removed through one copy is seen by
// the others, including a copy kept as a cache key.
GObjectInMemoryPlacement::GObjectInMemoryPlacement(const GObjectInMemoryPlacement& other)
    : GObjectPlacement(other), m_holder(other.m_holder)
{
    ++m_holder->refs;
}

GObjectInMemoryPlacement::~GObjectInMemoryPlacement()
{
    m_holder->release();
}

GStreamable* GObjectInMemoryPlacement::get_memory_object() const
{
    return m_holder->get();
}

bool GObjectInMemoryPlacement::place_exists()
{
    return get_memory_object() != nullptr;
}

// Shared gives out the object itself and does not register it with the cache, so it stays under
// the holder's control. Without shared the caller gets a clone of its own.
GObject* GObjectInMemoryPlacement::get_object(bool shared)
{
    GStreamable* object = get_memory_object();
    if (!object || shared)
        return object;
    try
    {
        return object->clone(true);
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

const GMetaClass* GObjectInMemoryPlacement::get_object_class_id()
{
    GStreamable* object = get_memory_object();
    return object ? object->getMetaClass() : nullptr;
}

// Stores a clone, so the caller keeps its object and may destroy it afterwards. A failed clone
// leaves the old object in place, because the holder is changed last.
bool GObjectInMemoryPlacement::put_object(GObject* object, bool)
{
    GStreamable* s = g_cast<GStreamable>(object);
    if (!s)
        return false;
    GStreamable* copy;
    try
    {
        copy = s->clone(true);
    }
    catch (const GException&)
    {
        return false;
    }
    if (!copy)
        return false;
    m_holder->set(copy, true);
    return true;
}

bool GObjectInMemoryPlacement::remove_object()
{
    m_holder->set(nullptr, false);
    return true;
}

// Equal if both share a holder, or if different holders refer to the same living object. Two
// separate empty holders are not equal.
bool GObjectInMemoryPlacement::compare_items(const GObjectPlacement* other) const
{
    if (!same_class_as(other))
        return false;
    const GObjectInMemoryPlacement* o = static_cast<const GObjectInMemoryPlacement*>(other);
    if (o->m_holder == m_holder)
        return true;
    GStreamable* object = get_memory_object();
    return object && object == o->get_memory_object();
}

void GObjectInMemoryPlacement::get_readable_form(GString& text) const
{
    GStreamable* object = get_memory_object();
    text = "(memory) ";
    text += object ? object->getClassName() : "none";
}

GStreamable* GObjectInMemoryPlacement::clone(bool) const
{
    return new GObjectInMemoryPlacement(*this);
}

void GObjectInMemoryPlacement::write(opstream& os)
{
    GObjectPlacement::write(os);
    os.writeByte(0);
    os.writeStreamablePointer(get_memory_object(), true);
}

void GObjectInMemoryPlacement::read(ipstream& is)
{
    GObjectPlacement::read(is);
    is.readByte();
    // The object is read before the old holder is released, so an exception while reading leaves
    // the placement as it was.
    GStreamable* object = is.readPointer<GStreamable>();
    m_holder->release();
    // A new holder is made instead of changing the old one, since copies that share the old one
    // must keep their object. The object just read is owned by the new holder.
    m_holder = new Holder;
    m_holder->set(object, true);
}

// --- resource placements ---

G_IMPLEMENT_META(ResourceObjectPlacement, GObjectPlacement, &g_hBaseModule)

ResourceObjectPlacement::ResourceObjectPlacement(const ResourceFile& file,
                                                 const GResourceFullName& name)
    : GObjectPlacement(file.get_filename()), m_name(name)
{
}

ResourceObjectPlacement::ResourceObjectPlacement(const char* file, const GResourceFullName& name)
    : GObjectPlacement(file), m_name(name)
{
    if (!m_filename.isEmpty())
        m_filename.expand();
}

ResourceObjectPlacement::~ResourceObjectPlacement() = default;

bool ResourceObjectPlacement::place_exists()
{
    if (m_filename.isEmpty() || !m_filename.exists())
        return false;
    ResourceFile file(m_filename, IO_Read);
    return file.exist(m_name);
}

// Finding the file is not enough: it must contain the named resource as well.
bool ResourceObjectPlacement::change_not_exists()
{
    return FindMissingFile(m_filename) && place_exists();
}

namespace
{
// Raw bytes of a resource, read as an object file through the formats:
// the object, or (with `className`) only the name of its class.
GStreamable* ReadRawResource(ResourceFile& file, const GResourceFullName& name, GString* className)
{
    // The formats read from files, so the bytes are first extracted into a temporary one, which is
    // removed again whether or not a format recognises it.
    GString folder = FileSystem::GetTemporaryDirectory();
    if (folder.isEmpty())
        return nullptr;
    GString temp = MakeTemporaryFile(folder, GFile(name.get_name()).get_extension());
    if (temp.isEmpty())
        return nullptr;
    GStreamable* object = nullptr;
    bool extracted;
    {
        // The inner block ends the stream's life, so the file is written out and closed before a
        // format opens it.
        ofpstream out(temp, IO_Write, IO_CreateAlways, 0);
        extracted = out.good() && file.extract_to(out, name);
    }
    if (extracted)
        if (const GObjectFileFormat* format = GObjectFileFormat::FindFormatFor(temp))
        {
            try
            {
                if (className)
                    *className = format->read_object_class_name(temp);
                else
                    object = format->read_object(temp);
            }
            catch (const GException&)
            {
                object = nullptr;
            }
        }
    FileSystem::Remove(temp);
    return object;
}
} // namespace

GObject* ResourceObjectPlacement::get_object(bool shared)
{
    if (m_filename.isEmpty())
        return nullptr;
    ResourceFile file(m_filename, IO_Read);
    ResourceBlock block = file.get_resource_block(m_name);
    if (!block.present)
        return nullptr;
    GStreamable* object = nullptr;
    try
    {
        // A resource stored as an object is read by the resource file directly; one stored as raw
        // bytes takes the way through a temporary file and the object-file formats.
        object = block.object ? file.get(m_name, false) : ReadRawResource(file, m_name, nullptr);
    }
    catch (const GException&)
    {
        object = nullptr;
    }
    if (shared && object)
        set_shared_object(object);
    return object;
}

const GMetaClass* ResourceObjectPlacement::get_object_class_id()
{
    if (m_filename.isEmpty())
        return nullptr;
    ResourceFile file(m_filename, IO_Read);
    ResourceBlock block = file.get_resource_block(m_name);
    if (!block.present)
        return nullptr;
    GString name;
    if (block.object)
    {
        // The name comes back in an array that belongs to the caller, so it is copied into the
        // string and then freed with delete[].
        char* text = file.read_class_name(m_name);
        name = text;
        delete[] text;
    }
    else
        ReadRawResource(file, m_name, &name);
    return name.isEmpty() ? nullptr : GMetaClass::FindByName(name);
}

bool ResourceObjectPlacement::put_object(GObject* object, bool shared)
{
    GStreamable* s = g_cast<GStreamable>(object);
    if (!s || m_filename.isEmpty())
        return false;
    ResourceFile file(m_filename, IO_ReadWrite);
    // The error state is checked as well as the result of put, and the cache is changed only when
    // both are good.
    if (!file.is_writable() || !file.put(s, m_name, false) || file.error() != 0)
        return false;
    return GObjectPlacement::put_object(object, shared);
}

// Handles resource to resource, file to resource and resource to file. File to file gives false
// here, as GObjectFilePlacement does that pair itself.
bool ResourceObjectPlacement::copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to,
                                                  bool& ok)
{
    ResourceObjectPlacement* rf = g_cast<ResourceObjectPlacement>(&from);
    ResourceObjectPlacement* rt = g_cast<ResourceObjectPlacement>(&to);
    GObjectFilePlacement* ff = g_cast<GObjectFilePlacement>(&from);
    GObjectFilePlacement* ft = g_cast<GObjectFilePlacement>(&to);
    ok = false;
    if (rf && rt)
    {
        ResourceFile source(rf->m_filename, IO_Read);
        ResourceFile target(rt->m_filename, IO_ReadWrite);
        ok = source.is_open() && target.is_writable() &&
             target.copy_from(rt->m_name, source, rf->m_name);
    }
    else if (ff && rt)
    {
        ifpstream in(ff->get_filename(), IO_Read, IO_OpenExisting, 1);
        ResourceFile target(rt->m_filename, IO_ReadWrite);
        ok = in.good() && target.is_writable() && target.copy_from(rt->m_name, in, -1, 0);
    }
    else if (rf && ft)
    {
        // Into a file beside the target, which replaces it only when whole.
        GFile name = ft->get_filename();
        // Extracting beside the target lets the final step be a rename in the same folder, and a
        // failed extraction leaves the old target whole.
        GString temp = MakeTemporaryFile(name.get_directory(), ".tmp");
        if (!temp.isEmpty())
        {
            ResourceFile source(rf->m_filename, IO_Read);
            {
                // The block closes the output before the rename, which could fail on an open file.
                ofpstream out(temp, IO_Write, IO_CreateAlways, 0);
                ok = out.good() && source.extract_to(out, rf->m_name);
            }
            ok = ok && FileSystem::Rename(temp, name);
            if (!ok)
                FileSystem::Remove(temp);
        }
    }
    else
        return false;
    // Whatever was cached for the target no longer matches its contents, so it is unlisted here
    // for all three kinds of copy.
    if (ok)
        to.GObjectPlacement::put_object(nullptr, false);
    return true;
}

bool ResourceObjectPlacement::remove_object()
{
    if (m_filename.isEmpty())
        return false;
    GObjectPlacement::put_object(nullptr, false);
    ResourceFile file(m_filename, IO_ReadWrite);
    return file.is_writable() && file.remove(m_name);
}

// The base comparison has to come first: it checks for null and for the same class, which makes
// the cast valid.
bool ResourceObjectPlacement::compare_items(const GObjectPlacement* other) const
{
    return GObjectPlacement::compare_items(other) &&
           m_name == static_cast<const ResourceObjectPlacement*>(other)->m_name;
}

void ResourceObjectPlacement::get_readable_form(GString& text) const
{
    text = m_filename + "<" + m_name.get_path().get_readable_form() + m_name.get_name() + ":" +
           m_name.get_type() + ">";
}

GStreamable* ResourceObjectPlacement::clone(bool) const
{
    return new ResourceObjectPlacement(*this);
}

void ResourceObjectPlacement::write(opstream& os)
{
    GObjectPlacement::write(os);
    os.writeByte(0);
    os << m_filename << m_name;
}

void ResourceObjectPlacement::read(ipstream& is)
{
    GObjectPlacement::read(is);
    is.readByte();
    is >> m_filename >> m_name;
    if (!m_filename.isEmpty() && !m_filename.exists())
        m_filename.redirect();
}

// --- places ----------------------------------------------------------------------------------

G_IMPLEMENT_META(GObjectPlace, GStreamable, &g_hBaseModule)

GObjectPlace::GObjectPlace()
{
    PlaceRegistry::Get().link(this);
}

GObjectPlace::GObjectPlace(const char* path, int kind, const GObjectFileFormat* format)
{
    // With kind 0, or a null or empty path, the place has no placement, and get returns null.
    if (kind != 0 && path && *path)
        m_placement = new GObjectFilePlacement(path, true, format);
    PlaceRegistry::Get().link(this);
}

// Takes ownership of the placement: the place deletes it in its destructor or when another one is
// set.
GObjectPlace::GObjectPlace(GObjectPlacement* placement) : m_placement(placement)
{
    PlaceRegistry::Get().link(this);
}

namespace
{
// Clones a placement for a place or a cache key. Gives null for null, and also when the clone is
// not a placement, which is then destroyed.
GObjectPlacement* CopyOf(const GObjectPlacement* p)
{
    if (!p)
        return nullptr;
    GStreamable* copy = p->clone(true);
    GObjectPlacement* placement = g_cast<GObjectPlacement>(copy);
    if (!placement)
        GStreamable::destroy(copy);
    return placement;
}
} // namespace

// Only the placement is copied, not the hold on a cached object; the copy takes its own hold when
// it is first asked for the shared object.
GObjectPlace::GObjectPlace(const GObjectPlace& other)
    : GStreamable(other), m_placement(CopyOf(other.m_placement))
{
    PlaceRegistry::Get().link(this);
}

// The hold moves along with the placement, and the holder count stays right because one place
// simply takes over from the other. The source remains in the list as a place without placement
// until it is destroyed.
GObjectPlace::GObjectPlace(GObjectPlace&& other) noexcept : GStreamable(other)
{
    PlaceRegistry& r = PlaceRegistry::Get();
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    r.link(this);
    std::swap(m_placement, other.m_placement);
    std::swap(m_held, other.m_held);
}

GObjectPlace& GObjectPlace::operator=(const GObjectPlace& other)
{
    if (this != &other)
    {
        GStreamable::operator=(other);
        set_placement(CopyOf(other.m_placement));
    }
    return *this;
}

GObjectPlace& GObjectPlace::operator=(GObjectPlace&& other) noexcept
{
    if (this != &other)
    {
        GStreamable::operator=(other);
        // This place's own hold is released and its placement deleted first, so the swaps below
        // leave the other place with nulls.
        release();
        delete m_placement;
        m_placement = nullptr;
        PlaceRegistry& r = PlaceRegistry::Get();
        std::unique_lock<std::recursive_mutex> guard(r.lock);
        std::swap(m_placement, other.m_placement);
        std::swap(m_held, other.m_held);
    }
    return *this;
}

GObjectPlace& GObjectPlace::operator=(GObjectPlacement* placement)
{
    set_placement(placement);
    return *this;
}

// The place leaves the list before its placement is deleted, because walks over the list use the
// placements of the places they meet.
GObjectPlace::~GObjectPlace()
{
    release();
    PlaceRegistry::Get().unlink(this);
    delete m_placement;
}

void GObjectPlace::release()
{
    PlaceRegistry& r = PlaceRegistry::Get();
    Doomed doomed;
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    r.release(this, doomed);
    // Unlocks before doomed destroys its objects, whose destructors may use places or other locks.
    guard.unlock();
}

void GObjectPlace::set_placement(GObjectPlacement* placement)
{
    // Setting the same placement again must do nothing, otherwise it would be deleted and then
    // kept.
    if (placement == m_placement)
        return;
    // The held entry was found through the old placement and would give the wrong object for the
    // new one.
    release();
    delete m_placement;
    m_placement = placement;
}

// Without shared the placement is asked directly, bypassing the cache. With shared, equal places
// get one object. Say A and B are equal and on two threads: A lists a loading entry and holds it
// (1 holder), B finds it and waits. When A's load has filled it, B wakes, finds it again and holds
// it (2 holders), and both return the same pointer.
GObject* GObjectPlace::get(bool shared)
{
    if (!m_placement)
        return nullptr;
    if (!shared)
    {
        try
        {
            return m_placement->get_object(false);
        }
        catch (const GException&)
        {
            return nullptr;
        }
    }
    // One place loads, equal places wait for it; nothing is locked while
    // the object is read.
    PlaceRegistry& r = PlaceRegistry::Get();
    Doomed doomed;
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    for (;;)
    {
        if (m_held)
        {
            if (m_held->loading)
                return nullptr; // asked for again while loading it
            // The quick way: the entry is still listed and its object alive. If it was replaced,
            // or its object destroyed, the hold is given up and the search starts afresh.
            if (m_held->listed && !m_held->alive.expired())
                return m_held->object;
            r.release(this, doomed);
        }
        PlaceRegistry::Entry* e = r.find(m_placement, doomed);
        if (!e)
            break;
        if (!e->loading)
        {
            r.hold(this, e);
            return e->object;
        }
        // Happens when reading the object leads back to an equal place; waiting here would block
        // the very thread that has to finish the load.
        if (e->loader == std::this_thread::get_id())
            return nullptr; // asked for again while loading it
        // The wait gives up one level of the lock, so it must be held just once here. After waking
        // the loop starts over, because the entry may be filled, replaced or gone; if the load
        // failed, this place becomes the one that loads.
        r.loaded.wait(guard);
    }
    // If the key can't be cloned there is no entry: the object is still loaded, but equal places
    // can't wait for it.
    GObjectPlacement* key = CopyOf(m_placement);
    PlaceRegistry::Entry* e = nullptr;
    if (key)
    {
        // The entry is listed before the lock is released, so that an equal place arriving during
        // the load finds it and does not start a second one.
        e = new PlaceRegistry::Entry{key, nullptr, GPointer()};
        e->loading = true;
        e->loader = std::this_thread::get_id();
        r.entries.push_back(e);
        r.hold(this, e);
    }
    guard.unlock();
    GObject* object = nullptr;
    try
    {
        // A placement that shares through the cache calls set_shared_object in here, which finds
        // the loading entry by its equal key and puts the object in.
        object = m_placement->get_object(true);
    }
    catch (const GException&)
    {
        object = nullptr;
    }
    guard.lock();
    if (e)
    {
        // Cleared before the waiters are notified, and on failure too, or they would find the
        // entry still loading and sleep again.
        e->loading = false;
        r.loaded.notify_all();
        if (e->object == object && object)
            return object;
        // Not registered (an object the placement only refers to, or
        // nothing): this place holds nothing.
        if (m_held == e)
            r.release(this, doomed);
    }
    // The object may be listed under a different entry than the one made here. Holding that entry
    // keeps the object alive for this place; if there is none, the pointer is returned without a
    // hold.
    if (object)
        for (PlaceRegistry::Entry* other : r.entries)
            if (other->object == object && !other->loading)
            {
                r.hold(this, other);
                break;
            }
    return object;
}

bool GObjectPlace::put(GObject* object, bool shared)
{
    return m_placement && m_placement->put_object(object, shared);
}

bool GObjectPlace::exists() const
{
    return m_placement && m_placement->place_exists();
}

bool GObjectPlace::change_not_exists()
{
    if (!m_placement)
        return false;
    // The hold goes first, since the placement's file name, and so its equality with the entry's
    // key, may change.
    release();
    return m_placement->change_not_exists();
}

const GMetaClass* GObjectPlace::get_class() const
{
    return m_placement ? m_placement->get_object_class_id() : nullptr;
}

GFile GObjectPlace::get_filename() const
{
    return m_placement ? m_placement->get_filename() : GFile();
}

GString GObjectPlace::get_string() const
{
    GString text;
    if (m_placement)
        m_placement->get_readable_form(text);
    return text;
}

// Tries a direct copy through the target's placement, then through the source's, because either
// class may be the one that knows the pair: from a resource to a file, only the source's does. If
// neither handles it, the object is loaded and stored.
bool GObjectPlace::copy_to(GObjectPlace& target) const
{
    if (!m_placement || !target.m_placement)
        return false;
    bool ok = false;
    if (target.m_placement->copy_object_from_to(*m_placement, *target.m_placement, ok))
        return ok;
    if (m_placement->copy_object_from_to(*m_placement, *target.m_placement, ok))
        return ok;
    GObject* object = nullptr;
    try
    {
        object = m_placement->get_object(false);
    }
    catch (const GException&)
    {
        object = nullptr;
    }
    if (!object)
        return false;
    // Stored as not shared, because the loaded object is temporary and is destroyed right after;
    // the cache must not keep a pointer to it.
    ok = target.put(object, false);
    DestroyObject(object);
    return ok;
}

bool GObjectPlace::remove()
{
    if (!m_placement)
        return false;
    release();
    return m_placement->remove_object();
}

// Without all, only this place's hold is dropped and equal places keep the object. With all, the
// object is destroyed even while others hold it; they find their entry unlisted at their next get
// and load again.
void GObjectPlace::empty_cache(bool all)
{
    PlaceRegistry& r = PlaceRegistry::Get();
    Doomed doomed;
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    if (all && m_placement)
    {
        PlaceRegistry::Entry* e = m_held;
        // A held entry may have been replaced since; in that case the one now listed for this
        // placement is the one to empty.
        if (!e || !e->listed)
            e = r.find(m_placement, doomed);
        if (e)
        {
            if (e->owns && !e->alive.expired())
                doomed.add(e->object);
            // Ownership ends here because the object is already in doomed; otherwise freeing the
            // entry would add it a second time.
            e->owns = false;
            // Freed now, or by the release of its last holder.
            r.unlist(e, doomed);
        }
    }
    // Still valid after the unlist above, which frees an entry only when nobody holds it, and so
    // never the one this place holds.
    r.release(this, doomed);
    guard.unlock();
}

bool GObjectPlace::operator==(const GObjectPlace& other) const
{
    // At least one of the two is null here, so this is true only when both places are without a
    // placement.
    if (!m_placement || !other.m_placement)
        return m_placement == other.m_placement;
    if (m_placement == other.m_placement)
        return true;
    return m_placement->same_class_as(other.m_placement) &&
           m_placement->compare_items(other.m_placement);
}

void GObjectPlace::GetAllPlaces(TGVector<GObjectPlace>& places)
{
    PlaceRegistry& r = PlaceRegistry::Get();
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    // Cleared before the walk, because the elements of the vector are places themselves and would
    // otherwise turn up in the list.
    places.clear();
    // Pointers are collected first, because each copy appended to the result links itself into the
    // same list and would be met by a walk still going on. The lock is held to the end, so the
    // pointers stay valid.
    std::vector<const GObjectPlace*> live;
    for (const GObjectPlace* p = r.first; p; p = p->m_next)
        if (p->m_placement)
            live.push_back(p);
    std::vector<const GObjectPlace*> distinct;
    for (const GObjectPlace* p : live)
    {
        bool seen = false;
        for (const GObjectPlace* d : distinct)
            if (*d == *p)
            {
                seen = true;
                break;
            }
        if (!seen)
            distinct.push_back(p);
    }
    places.reserve(long(distinct.size()));
    for (const GObjectPlace* p : distinct)
        places.append(*p);
}

// Adds to the vector without clearing it, and includes this place itself. The pointers are
// borrowed and last only as long as the places do.
void GObjectPlace::get_siblings(TGVector<GObjectPlace*>& siblings) const
{
    PlaceRegistry& r = PlaceRegistry::Get();
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    for (GObjectPlace* p = r.first; p; p = p->m_next)
        if (*p == *this)
            siblings.append(p);
}

void GObjectPlace::get_siblings(GCollection& siblings) const
{
    PlaceRegistry& r = PlaceRegistry::Get();
    std::unique_lock<std::recursive_mutex> guard(r.lock);
    for (GObjectPlace* p = r.first; p; p = p->m_next)
        if (*p == *this)
            siblings.insert(p);
}

void GObjectPlace::write(opstream& os)
{
    GStreamable::write(os);
    os.writeByte(0);
    // Only the placement is stored. The hold on a shared object belongs to the running process and
    // is taken anew after reading.
    os.writeStreamablePointer(m_placement, true);
}

void GObjectPlace::read(ipstream& is)
{
    GStreamable::read(is);
    is.readByte();
    GObjectPlacement* placement = is.readPointer<GObjectPlacement>();
    // Releases the old hold and deletes the old placement; the place then owns the one just read.
    set_placement(placement);
}

GStreamable* GObjectPlace::clone(bool) const
{
    return new GObjectPlace(*this);
}
