/*
 * Runs rendering filters around a drawing, keeps them in order, and ties a filter to the
 * atmosphere element it may own. The element is reached through four function pointers that other
 * code installs; each is tested before its call, so with none installed a filter still works but
 * nothing happens to its element. can_insert chooses a priority, the list folds class and priority
 * into one sort key, and the passes walk the list in index order, skipping null and turned-off
 * entries. Streams hold a filter's flag, class and priority, but not its element.
 */
#include "render/GRenderingFilter.h"

#include "render/GRendererInputOutput.h"
#include "render/RendModule.h"
#include "render/Z_Buffer.h"

#include "math/Projector.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Raise this when a field is appended in write: read accepts lower versions field by field and
// refuses higher ones.
constexpr uint8_t kFilterVersion = 3;
constexpr uint8_t kFilterListVersion = 1;

// One set for the whole process. Operations that come up before it is installed are skipped, not
// made up for later.
GRenderingFilter::ShadikOperations gShadikOps = {nullptr, nullptr, nullptr, nullptr};
} // namespace

G_IMPLEMENT_META(FilterLocalParameters, GRTTIObject, &g_hRendModule)
G_IMPLEMENT_ABSTRACT_META(GRenderingFilter, GStreamable, &g_hRendModule)
G_IMPLEMENT_META(GRenderingFilterList, GSortedCollection, &g_hRendModule)

// --- FilterLocalParameters ---------------------------------------------------------------

FilterLocalParameters::FilterLocalParameters(const FilterLocalParameters& other)
    : GRTTIObject(other), output(other.output), height(other.height), projector(other.projector)
{
    // The unions are copied whole, so it does not matter whether a filter last wrote the integer
    // or the float.
    for (int i = 0; i < 6; ++i)
        work[i] = other.work[i];
}

FilterLocalParameters& FilterLocalParameters::operator=(const FilterLocalParameters& other)
{
    output = other.output;
    for (int i = 0; i < 6; ++i)
        work[i] = other.work[i];
    // The cached height travels with the pixel, distance and projector it belongs to, so it stays
    // right in the copy.
    height = other.height;
    projector = other.projector;
    return *this;
}

FilterLocalParameters::~FilterLocalParameters() = default;

// The cache does not notice changes: code that alters the pixel, the distance or the projector
// must set height back to UnknownHeight, or the old height is returned.
float FilterLocalParameters::getHeight()
{
    if (height != UnknownHeight)
        return height;
    // Without a projector the caller gets UnknownHeight itself. Nothing is cached, so a call after
    // a projector has been set still computes the height.
    if (!projector)
        return height;
    const Vector3D world = projector->fromZPixelToWorld(
        GPoint(int32_t(output.x), int32_t(output.y)), double(output.distance));
    height = float(world.z);
    return height;
}

// --- GRenderingFilter --------------------------------------------------------------------

void GRenderingFilter::SetShadikOperations(const ShadikOperations& operations)
{
    gShadikOps = operations;
}

GRenderingFilter::ShadikOperations GRenderingFilter::GetShadikOperations()
{
    return gShadikOps;
}

GRenderingFilter::GRenderingFilter(PriorityClass priority_class) : m_priorityClass(priority_class)
{
}

// The element has one owner, whose destructor destroys it. Copying the pointer would have two
// filters destroy the same element, so the copy starts with none and a use count of zero.
GRenderingFilter::GRenderingFilter(const GRenderingFilter& other)
    : GStreamable(other), m_turnoff(other.m_turnoff), m_priorityClass(other.m_priorityClass),
      m_priority(other.m_priority)
{
}

GRenderingFilter& GRenderingFilter::operator=(const GRenderingFilter& other)
{
    if (&other != this)
    {
        m_turnoff = other.m_turnoff;
        m_priorityClass = other.m_priorityClass;
        m_priority = other.m_priority;
    }
    return *this;
}

GRenderingFilter::~GRenderingFilter()
{
    dropShadik();
}

// The order matters: the uses are run down first, so that the element has left the atmosphere
// before it is destroyed. With 3 uses the count goes 2, 1, 0, and the remove operation runs once,
// at 0.
void GRenderingFilter::dropShadik()
{
    if (!m_shadik)
        return;
    // The qualified call bypasses overrides. The loop ends because this version lowers the count
    // each time; an override that did not would keep it running.
    while (m_shadikUses > 0)
        GRenderingFilter::RemoveShadik();
    if (gShadikOps.destroy)
        gShadikOps.destroy(m_shadik);
    m_shadik = nullptr;
}

void GRenderingFilter::set_shadik(ABF* shadik)
{
    // Without this test, setting the present element again would destroy it and then store the
    // dead pointer.
    if (shadik == m_shadik)
        return;
    dropShadik();
    m_shadik = shadik;
    m_shadikUses = 0;
    // The new element takes over the filter's on/off state, but is not yet in the atmosphere: that
    // takes an InsertShadik.
    if (m_shadik && gShadikOps.disable)
        gShadikOps.disable(m_shadik, m_turnoff != 0);
}

// Calls beyond the number of insertions are ignored, so the count does not go below zero.
void GRenderingFilter::RemoveShadik()
{
    if (!m_shadik || m_shadikUses <= 0)
        return;
    if (--m_shadikUses == 0 && gShadikOps.remove)
        gShadikOps.remove(m_shadik);
}

void GRenderingFilter::InsertShadik()
{
    if (!m_shadik)
        return;
    // The test sees the count before the increment: 0 to 1 enters the atmosphere, 1 to 2 is merely
    // counted.
    if (m_shadikUses++ == 0 && gShadikOps.insert)
        gShadikOps.insert(m_shadik);
}

void GRenderingFilter::preprocess(GRenderer&, bool) {}
void GRenderingFilter::postprocess(Z_Buffer&, GRenderer&) {}
void GRenderingFilter::postprocess(Z_Buffer&, const RFilterInfo&) {}
void GRenderingFilter::postprocess(GRenderer&, bool) {}

int GRenderingFilter::is_turnoff() const
{
    return m_turnoff;
}

void GRenderingFilter::turn_off(int off)
{
    m_turnoff = off;
    if (m_shadik && gShadikOps.disable)
        gShadikOps.disable(m_shadik, off != 0);
}

// Inserts nothing itself. With priorities 1, 2 and 5 in its class the filter gets 6; with an empty
// class or a null list it gets 1. Call it before the insertion, since SortKey reads the priority.
// The filter skips itself, so its old priority does not push the new one up.
bool GRenderingFilter::can_insert(const GRenderingFilterList* list)
{
    long highest = 0;
    bool found = false;
    if (list)
        for (long i = 0; i < list->getCount(); ++i)
        {
            const GRenderingFilter* f = list->at(i);
            if (!f || f == this || f->get_priority_class() != m_priorityClass)
                continue;
            if (!found || f->get_priority() > highest)
                highest = f->get_priority();
            found = true;
        }
    m_priority = found ? highest + 1 : 1;
    return true;
}

long GRenderingFilter::get_priority() const
{
    return m_priority;
}

void GRenderingFilter::set_priority_class(PriorityClass priority_class)
{
    m_priorityClass = priority_class;
}

unsigned long GRenderingFilter::CanUse() const
{
    return 1;
}

// A subclass that returns false for the post-processing stage is left out of two of the list's
// post passes when the target is an A-buffer.
bool GRenderingFilter::UseAtStage(RFTypes stage) const
{
    return stage == PostProcessStage;
}

void GRenderingFilter::modify(FilterLocalParameters&) const {}

void GRenderingFilter::write(opstream& os)
{
    os.writeByte(kFilterVersion);
    os.writeDWord(uint32_t(m_turnoff));
    os.writeDWord(uint32_t(m_priorityClass));
    os.writeDWord(uint32_t(int32_t(m_priority)));
}

void GRenderingFilter::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (version > kFilterVersion)
        throw OldVersionOfClass_Exception(version, "GRenderingFilter");
    // Fields that an older version lacks keep the present values. Reading into locals means that a
    // truncated or invalid stream throws before the filter has changed.
    int32_t turnoff = m_turnoff, priorityClass = m_priorityClass, priority = int32_t(m_priority);
    if (version >= 1)
        turnoff = int32_t(is.readDWord());
    if (version >= 2)
        priorityClass = int32_t(is.readDWord());
    if (version >= 3)
        priority = int32_t(is.readDWord());
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (priorityClass < FirstClass || priorityClass > LastClass)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_turnoff = turnoff;
    m_priorityClass = PriorityClass(priorityClass);
    m_priority = priority;
    if (m_shadik)
    {
        // A filter read from a file acts in the atmosphere at once.
        if (gShadikOps.disable)
            gShadikOps.disable(m_shadik, is_turnoff() != 0);
        // Adds one use, after the on/off state has been passed on, so a turned-off filter's
        // element enters already disabled.
        InsertShadik();
    }
}

// --- GRenderingFilterList ----------------------------------------------------------------

GRenderingFilterList::GRenderingFilterList() : GSortedCollection(4, 4, true)
{
    setDuplicates(true);
}

GRenderingFilterList::~GRenderingFilterList()
{
    // Called here, while the object is still a filter list, so that virtual calls made by it reach
    // this class's overrides.
    shut_down();
}

// Priority 3 gives key 3 in the first class, 4099 in the normal class and 8195 in the last. The
// cap keeps a large priority from passing into the next class: 5000 in the first class gives 4096,
// below a normal filter of priority 1 (4097). Negative priorities are not capped, so keep them
// out.
long GRenderingFilterList::SortKey(const GRenderingFilter* filter)
{
    if (!filter)
        return 0;
    long key = 0;
    switch (filter->get_priority_class())
    {
    case GRenderingFilter::NormalClass:
        key = 4096;
        break;
    case GRenderingFilter::LastClass:
        key = 8192;
        break;
    default:
        break;
    }
    return key + std::min(filter->get_priority(), 4096L);
}

// The key is a number carried in a pointer, not an address. compare turns it back; nothing may
// dereference it.
const void* GRenderingFilterList::keyOf(const void* item) const
{
    return reinterpret_cast<const void*>(
        intptr_t(SortKey(static_cast<const GRenderingFilter*>(item))));
}

int GRenderingFilterList::compare(const void* key1, const void* key2) const
{
    const intptr_t a = reinterpret_cast<intptr_t>(key1), b = reinterpret_cast<intptr_t>(key2);
    return a < b ? -1 : a > b ? 1 : 0;
}

long GRenderingFilterList::v_insert(void* item)
{
    // Filters of one class and priority are all kept.
    setDuplicates(true);
    return GSortedCollection::v_insert(item);
}

void GRenderingFilterList::v_at_insert(long i, void* item)
{
    // Insertion and replacement by index bypass the sorting, so the caller answers for the order.
    GCollection::v_at_insert(i, item);
}

void GRenderingFilterList::v_at_put(long i, void* item)
{
    GCollection::v_at_put(i, item);
}

void GRenderingFilterList::write(opstream& os)
{
    os.writeByte(kFilterListVersion);
    GSortedCollection::write(os);
}

void GRenderingFilterList::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (version > kFilterListVersion)
        throw OldVersionOfClass_Exception(version, "GRenderingFilterList");
    if (version != 0)
        GSortedCollection::read(is);
    else
        GCollection::read(is);
    setDuplicates(true);
}

void GRenderingFilterList::write_item(opstream& os, void* item)
{
    os.writeStreamablePointer(static_cast<GRenderingFilter*>(item), true);
}

void* GRenderingFilterList::read_item(ipstream& is)
{
    return is.readPointer<GRenderingFilter>();
}

void GRenderingFilterList::preprocess(GRenderer& renderer, bool flag)
{
    for (long i = 0; i < getCount(); ++i)
        if (GRenderingFilter* f = at(i); f && !f->is_turnoff())
            f->preprocess(renderer, flag);
}

void GRenderingFilterList::postprocess(GRenderer& renderer, bool flag)
{
    // The renderer may have no sink, hence the test before asking for an A-buffer.
    const bool aBuffer = renderer.getIO() && renderer.getIO()->HasABuffer();
    for (long i = 0; i < getCount(); ++i)
        if (GRenderingFilter* f = at(i); f && !f->is_turnoff())
            if (!aBuffer || f->UseAtStage(GRenderingFilter::PostProcessStage))
                f->postprocess(renderer, flag);
}

void GRenderingFilterList::postprocess(Z_Buffer& buffer, const RFilterInfo& info)
{
    const bool aBuffer = buffer.get_buffer_format() == BF_A_Buffer;
    for (long i = 0; i < getCount(); ++i)
        if (GRenderingFilter* f = at(i); f && !f->is_turnoff())
            if (!aBuffer || f->UseAtStage(GRenderingFilter::PostProcessStage))
                f->postprocess(buffer, info);
}

// Unlike the other two post passes this one asks for no stage, so filters that are on run for an
// A-buffer too.
void GRenderingFilterList::postprocess(Z_Buffer& buffer, GRenderer& renderer)
{
    for (long i = 0; i < getCount(); ++i)
        if (GRenderingFilter* f = at(i); f && !f->is_turnoff())
            f->postprocess(buffer, renderer);
}
