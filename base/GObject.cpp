// Objects with weak pointers and deferred destruction; persistent objects.
#include "base/GObject.h"

#include "base/BaseStrings.h"
#include "base/FixedAlloc.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>

// --- weak pointers -----------------------------------------------------------------
//
// An object gets one link the first time a weak pointer refers to it. The
// link lives as long as the object or any weak pointer holds it; the
// object's destructor clears it.

struct GPointerLink
{
    std::atomic<GObject*> object;
    std::atomic<int> refs;
    std::atomic<bool> enabled;

    GPointerLink(GObject* o, int r) : object(o), refs(r), enabled(true) {}
    // Links come and go with objects: they are pooled. The pool lives as
    // long as the process, as links may outlive every static.
    static FixedAlloc::PoolManager& Pool()
    {
        static FixedAlloc::PoolManager* pool = new FixedAlloc::PoolManager(sizeof(GPointerLink));
        return *pool;
    }
    static void* operator new(size_t) { return Pool().alloc(); }
    static void operator delete(void* p) { Pool().free(p); }
    void retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        // The only holder left: nobody else can take it any more.
        if (refs.load(std::memory_order_acquire) == 1 ||
            refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

namespace
{

// --- suspended destruction ---------------------------------------------------------

struct Condemned
{
    std::recursive_mutex lock;
    std::deque<GObject*> list;
    bool enabled = false;
};

Condemned& TheCondemned()
{
    static Condemned* condemned = new Condemned; // lives until the process ends
    return *condemned;
}

void DestroyNow(GObject* object)
{
    if (GStreamable* s = g_cast<GStreamable>(object))
        GStreamable::destroy(s);
    else
        delete object;
}
} // namespace

G_IMPLEMENT_META(GObject, GRTTIObject, &g_hBaseModule)

GObject::GObject() = default;

GObject::GObject(const GObject&) : GRTTIObject() {}

GObject& GObject::operator=(const GObject&)
{
    return *this;
}

GObject::~GObject()
{
    if (m_condemned)
    {
        Condemned& c = TheCondemned();
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        auto it = std::find(c.list.begin(), c.list.end(), this);
        if (it != c.list.end())
            c.list.erase(it);
    }
    std::atomic_ref<GPointerLink*> slot(m_link);
    if (GPointerLink* l = slot.load(std::memory_order_acquire))
    {
        slot.store(nullptr, std::memory_order_relaxed);
        l->object.store(nullptr, std::memory_order_release);
        l->release();
    }
}

GPointerLink* GObject::link(int extra) const
{
    std::atomic_ref<GPointerLink*> slot(m_link);
    if (GPointerLink* l = slot.load(std::memory_order_acquire))
    {
        if (extra)
            l->retain();
        return l;
    }
    // Made once, even when threads race for it; the object's reference and
    // the caller's are counted from the start.
    GPointerLink* made = new GPointerLink(const_cast<GObject*>(this), 1 + extra);
    GPointerLink* found = nullptr;
    if (slot.compare_exchange_strong(found, made, std::memory_order_acq_rel))
        return made;
    delete made;
    if (extra)
        found->retain();
    return found;
}

void GObject::enableSmartPointers(bool enable)
{
    link()->enabled.store(enable, std::memory_order_release);
}

void GObject::condemn()
{
    Condemned& c = TheCondemned();
    {
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        if (m_condemned)
            return;
        if (c.enabled)
        {
            m_condemned = true;
            c.list.push_back(this);
            return;
        }
    }
    DestroyNow(this);
}

bool GObject::isCondemned() const
{
    return m_condemned;
}

void SuspendedDestruction::Enable(bool enable)
{
    Condemned& c = TheCondemned();
    {
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        c.enabled = enable;
    }
    // Switched off: nothing waits any more.
    if (!enable)
        DestroyAll();
}

bool SuspendedDestruction::IsEnabled()
{
    Condemned& c = TheCondemned();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    return c.enabled;
}

void SuspendedDestruction::DestroyAll()
{
    // One at a time from the front: destructors may condemn more objects
    // (they join the queue and go in this pass) or delete queued ones (they
    // leave the queue in ~GObject).
    Condemned& c = TheCondemned();
    for (;;)
    {
        GObject* object;
        {
            std::lock_guard<std::recursive_mutex> guard(c.lock);
            if (c.list.empty())
                return;
            object = c.list.front();
            c.list.pop_front();
            object->m_condemned = false;
        }
        DestroyNow(object);
    }
}

int SuspendedDestruction::Count()
{
    Condemned& c = TheCondemned();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    return int(c.list.size());
}

// --- GPointer -----------------------------------------------------------------------

GPointer::GPointer(const GObject* object)
{
    if (object)
        m_link = object->link(1);
}

GPointer::GPointer(const GPointer& other) : m_link(other.m_link)
{
    if (m_link)
        m_link->retain();
}

GPointer& GPointer::operator=(const GPointer& other)
{
    if (other.m_link)
        other.m_link->retain();
    if (m_link)
        m_link->release();
    m_link = other.m_link;
    return *this;
}

GPointer& GPointer::operator=(GPointer&& other) noexcept
{
    if (this != &other)
    {
        if (m_link)
            m_link->release();
        m_link = other.m_link;
        other.m_link = nullptr;
    }
    return *this;
}

GPointer& GPointer::operator=(const GObject* object)
{
    return *this = GPointer(object);
}

GPointer::~GPointer()
{
    if (m_link)
        m_link->release();
}

bool GPointer::expired() const
{
    return m_link && m_link->object.load(std::memory_order_acquire) == nullptr;
}

GObject* GPointer::get() const
{
    if (!m_link || !m_link->enabled.load(std::memory_order_acquire))
        return nullptr;
    return m_link->object.load(std::memory_order_acquire);
}

// --- GStreamable ----------------------------------------------------------------------

G_IMPLEMENT_META(GStreamable, GObject, &g_hBaseModule)

GStreamable::~GStreamable() = default;

void GStreamable::shut_down() {}

void GStreamable::destroy(GStreamable* object)
{
    if (!object)
        return;
    object->shut_down();
    delete object;
}

// The base part: a version byte, then the writer's metres per internal
// unit, from which reading sets the input scale for the lengths that follow.
namespace
{
const uint8_t kBasePartVersion = 1;
}

void GStreamable::write(opstream& os)
{
    os.writeByte(kBasePartVersion);
    os << GSUSInfo::Scale();
}

void GStreamable::read(ipstream& is)
{
    uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (version == 0)
    {
        // No unit information.
        is.inputScale(GSUSInfo::Scale());
        return;
    }
    if (version != kBasePartVersion)
        throw OldVersionOfClass_Exception(version, "GStreamable");
    double writerScale = 0;
    is >> writerScale;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (!std::isfinite(writerScale) || writerScale <= 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.inputScale(writerScale);
}

GStreamable* GStreamable::clone(bool) const
{
    // Through a memory stream, so that the whole graph the object owns is
    // copied. The stream's input scale is its own: the caller's stays.
    // The object itself is written even when its flag says leave it out.
    GStreamable* self = const_cast<GStreamable*>(this);
    bool flag = shouldWrite();
    self->shouldWrite(true);
    ompstream os;
    try
    {
        os.writeStreamablePointer(this, true);
    }
    catch (...)
    {
        self->shouldWrite(flag);
        throw;
    }
    self->shouldWrite(flag);
    if (!os.good())
        return nullptr;
    impstream is(os.buffer(), os.length());
    GStreamable* copy = is.readPointer();
    if (copy)
        copy->shouldWrite(flag);
    return copy;
}

// --- GText --------------------------------------------------------------------------------

G_IMPLEMENT_META(GText, GStreamable, &g_hBaseModule)

GText::GText(const char* text) : m_text(text) {}

GText::~GText() = default;

void GText::write(opstream& os)
{
    os.writeByte(0);
    os << m_text;
}

void GText::read(ipstream& is)
{
    is.readByte();
    is >> m_text;
}

GStreamable* GText::clone(bool) const
{
    GText* copy = new GText(m_text);
    copy->shouldWrite(shouldWrite());
    return copy;
}
