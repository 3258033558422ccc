// Movers, dragged objects and their iterator.
#include "gui/responders/GMover.h"

#include "base/GObjectPlace.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GResponder.h"
#include "image/PixelMap.h"
#include "platform/globalmem.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
const unsigned short gDragFormat = static_cast<unsigned short>(RegisterClipboardFormatA("MRV2"));

// The movers inside their do_dragdrop, by the number of their drag. The
// payload's second field carries that number (an address does not fit in
// it), so a payload kept after its drag finds nothing, not even a later
// mover at the same address.
struct ActiveDrags
{
    std::mutex lock;
    std::map<uint32_t, const GMover*> movers;
    uint32_t last = 0;
};

ActiveDrags& Active()
{
    static ActiveDrags active;
    return active;
}

class ActiveMover
{
public:
    explicit ActiveMover(const GMover* mover)
    {
        ActiveDrags& active = Active();
        std::lock_guard<std::mutex> guard(active.lock);
        do
            m_number = ++active.last;
        while (m_number == 0 || active.movers.count(m_number));
        active.movers.emplace(m_number, mover);
    }
    ~ActiveMover()
    {
        ActiveDrags& active = Active();
        std::lock_guard<std::mutex> guard(active.lock);
        active.movers.erase(m_number);
    }
    ActiveMover(const ActiveMover&) = delete;
    ActiveMover& operator=(const ActiveMover&) = delete;
    uint32_t number() const { return m_number; }

private:
    uint32_t m_number = 0;
};

const GMover* ActiveMoverOf(uint32_t number)
{
    ActiveDrags& active = Active();
    std::lock_guard<std::mutex> guard(active.lock);
    auto it = active.movers.find(number);
    return it == active.movers.end() ? nullptr : it->second;
}

struct Payload
{
    uint32_t process;
    uint32_t mover;
};
static_assert(sizeof(Payload) == 8);

void FreeHeld(GObject* object)
{
    if (GStreamable* streamable = g_cast<GStreamable>(object))
        GStreamable::Destroy(streamable);
    else
        delete object;
}
} // namespace

// ---- DraggedObject ------------------------------------------------------------------------

const type_info DraggedObject::gTypeInfo_("DraggedObject");
const type_info StreamableDraggedObject::gTypeInfo_("StreamableDraggedObject");

DraggedObject::DraggedObject() = default;

DraggedObject::DraggedObject(const DraggedObject& other)
{
    copy_from(other);
}

DraggedObject& DraggedObject::operator=(const DraggedObject& other)
{
    if (this != &other)
    {
        free_object();
        delete m_place;
        m_place = nullptr;
        set_icon(nullptr, false);
        copy_from(other);
    }
    return *this;
}

void DraggedObject::copy_from(const DraggedObject& other)
{
    if (GStreamable* held = g_cast<GStreamable>(other.m_object))
        m_object = held->clone(true);
    m_place = other.m_place ? new GObjectPlace(*other.m_place) : nullptr;
    m_name = other.m_name;
    m_iconOwned = other.m_iconOwned && other.m_icon;
    m_icon = m_iconOwned ? new PixelMap(*other.m_icon) : other.m_icon;
}

DraggedObject::~DraggedObject()
{
    free_object();
    delete m_place;
    if (m_iconOwned)
        delete m_icon;
}

void DraggedObject::free_object()
{
    GObject* object = m_object;
    m_object = nullptr;
    if (object)
        FreeHeld(object);
}

void* DraggedObject::cast_to_(const type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<DraggedObject*>(this) : nullptr;
}

void DraggedObject::set_object_place(GObjectPlace* place)
{
    if (place != m_place)
        delete m_place;
    m_place = place;
}

void DraggedObject::set_icon(PixelMap* icon, bool owned)
{
    if (m_iconOwned && m_icon != icon)
        delete m_icon;
    m_icon = icon;
    m_iconOwned = owned && icon;
}

PixelMap* DraggedObject::get_icon()
{
    return m_icon ? new PixelMap(*m_icon) : nullptr;
}

const GMetaClass* DraggedObject::get_object_class_id()
{
    return m_place ? m_place->get_class() : nullptr;
}

GObject* DraggedObject::get_object(bool take)
{
    if (take)
    {
        if (m_object)
        {
            GObject* object = m_object;
            m_object = nullptr;
            return object;
        }
        return copy_object();
    }
    if (m_object)
        return m_object;
    if (GObject* pointer = get_pointer())
        return pointer;
    m_object = copy_object();
    return m_object;
}

GObject* DraggedObject::get_pointer()
{
    return nullptr;
}

GObject* DraggedObject::copy_object()
{
    return m_place ? m_place->get(false) : nullptr;
}

// ---- StreamableDraggedObject ----------------------------------------------------------------

StreamableDraggedObject::StreamableDraggedObject(GStreamable* object) : m_streamable(object)
{
    const GResponder* responder = g_cast<GResponder>(object);
    const char* label = responder ? responder->get_label() : nullptr;
    if (label && *label)
        set_object_name(label);
    else if (object)
        set_object_name(
            GString(static_cast<const char*>(NamesMapper::user_name_for(object->getMetaClass()))));
}

StreamableDraggedObject::~StreamableDraggedObject() = default;

void* StreamableDraggedObject::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<StreamableDraggedObject*>(this);
    return DraggedObject::cast_to_(type);
}

const GMetaClass* StreamableDraggedObject::get_object_class_id()
{
    return m_streamable ? m_streamable->getMetaClass() : nullptr;
}

GObject* StreamableDraggedObject::get_pointer()
{
    return m_streamable;
}

GObject* StreamableDraggedObject::copy_object()
{
    return m_streamable ? m_streamable->clone(true) : nullptr;
}

// ---- GMover ------------------------------------------------------------------------------

GMover::GMover(CWnd* sender, unsigned long dataType, unsigned long data)
    : m_sender(sender), m_dataType(dataType), m_data(data)
{
}

GMover::~GMover() = default;

unsigned short GMover::DragFormat()
{
    return gDragFormat;
}

void GMover::add_dragged_object(DraggedObject* object)
{
    if (object)
        m_objects.insert(object);
}

int GMover::get_dragged_object_count() const
{
    return static_cast<int>(m_objects.getCount());
}

DraggedObject* GMover::dragged_object(int i) const
{
    return i >= 0 && i < m_objects.getCount() ? m_objects.at(i) : nullptr;
}

DROPEFFECT GMover::do_dragdrop(unsigned long allowedEffects, unsigned short format)
{
    if (format == 0)
        format = gDragFormat;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Payload));
    if (!block)
        return DROPEFFECT_NONE;
    auto* payload = static_cast<Payload*>(GlobalLock(block));
    if (!payload)
    {
        GlobalFree(block);
        return DROPEFFECT_NONE;
    }
    ActiveMover active(this);
    payload->process = GetCurrentProcessId();
    payload->mover = active.number();
    GlobalUnlock(block);
    CacheGlobalData(format, block);
    return DoDragDrop(allowedEffects);
}

GMover* GMover::GetMover(COleDataObject* data, unsigned short format)
{
    if (!data)
        return nullptr;
    if (format == 0)
        format = gDragFormat;
    if (!data->IsDataAvailable(format))
        return nullptr;
    HGLOBAL block = data->GetGlobalData(format);
    if (!block)
        return nullptr;
    Payload payload{};
    bool whole = GlobalSize(block) >= sizeof payload;
    if (const void* bytes = whole ? GlobalLock(block) : nullptr)
    {
        std::memcpy(&payload, bytes, sizeof payload);
        GlobalUnlock(block);
    }
    else
        whole = false;
    GlobalFree(block);
    if (!whole || payload.process != GetCurrentProcessId())
        return nullptr;
    return const_cast<GMover*>(ActiveMoverOf(payload.mover));
}

// ---- DraggedObjectsIterator ----------------------------------------------------------------

DraggedObjectsIterator::DraggedObjectsIterator(COleDataObject* data)
    : m_mover(GMover::GetMover(data, 0))
{
}

DraggedObjectsIterator::operator bool() const
{
    return m_mover && m_index < m_mover->get_dragged_object_count();
}

DraggedObject* DraggedObjectsIterator::current() const
{
    return m_mover ? m_mover->dragged_object(m_index) : nullptr;
}

GObjectPlace* DraggedObjectsIterator::place() const
{
    DraggedObject* object = current();
    return object ? object->get_object_place() : nullptr;
}

const GMetaClass* DraggedObjectsIterator::get_class_id() const
{
    DraggedObject* object = current();
    return object ? object->get_object_class_id() : nullptr;
}

GObject* DraggedObjectsIterator::get(bool take) const
{
    DraggedObject* object = current();
    return object ? object->get_object(take) : nullptr;
}

GObject* DraggedObjectsIterator::get(const GMetaClass* kind, bool take) const
{
    return isKindOf(kind) ? get(take) : nullptr;
}

GString DraggedObjectsIterator::name() const
{
    DraggedObject* object = current();
    return object ? object->get_object_name() : GString();
}

PixelMap* DraggedObjectsIterator::icon() const
{
    DraggedObject* object = current();
    return object ? object->get_icon() : nullptr;
}

bool DraggedObjectsIterator::hasTheSameClassAs(const GMetaClass* meta) const
{
    const GMetaClass* cls = get_class_id();
    return cls && meta && *cls == *meta;
}

bool DraggedObjectsIterator::isKindOf(const GMetaClass* meta) const
{
    const GMetaClass* cls = get_class_id();
    return cls && cls->isKindOf(meta);
}
