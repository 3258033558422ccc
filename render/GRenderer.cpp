/*
 * Draws pixels, lines, boxes, polygons and anti-aliased lines by handing them to an attached
 * GRendererInputOutput, and keeps the state this needs. Lines and single points given in space are
 * projected in the whole picture by picture_projector() and then shifted by m_pictureOrigin into
 * the part this renderer covers. The hooks for a changed viewport, resolution or local system mark
 * that projector and the pixel rays stale, and the next use rebuilds them. Surface samples get
 * their colour from the evaluator before they reach the sink. Local storage indices share one
 * locked slot registry, and each renderer owns a table of items addressed by those slots.
 */
#include "render/GRenderer.h"
#include "base/Check.h"

#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include "math/GBox.h"
#include "math/Vector2D.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
// The largest finite float. clear() fills the depth with it, and getOldDepth() answers it when no
// sink is attached, so a missing sink reads like a cleared one.
constexpr float kLargestDepth = 3.4028235e38f;

// Shared by all renderers. It is read and written with relaxed order, so it carries the number
// alone and must not be used to publish other data.
std::atomic<int> gAdaptiveLOD{0};
// Shared by all renderers. While it is null, putAAPixel() sends its samples to the sink's
// set_pixel() even if the sink has an A-buffer.
std::atomic<GRenderer::ABufferLineSampleWriter> gABufferLineWriter{nullptr};

// The slot registry of local storage indices: the live indices in creation
// order, the released slots (ascending), the number of indices holding each
// slot, and one more than the highest slot handed out. It exists while any
// slot is taken.
struct IndexRegistry
{
    // Originals and copies alike, each listed once. The constructor of GRenderer walks this list
    // backwards, so its order decides the order in which initial items are asked for.
    std::vector<GRenderer::LocalStorageIndex*> indices;
    std::vector<int> freeSlots;
    // Indexed by slot. It does not shrink with nextSlot; a released slot stays here with a count
    // of 0 until TakeSlot() sets it to 1 again.
    std::vector<int> holders;
    int nextSlot = 0;
};

// Guards gRegistry and everything in it. TakeSlot(), HoldSlot() and ReleaseSlot() do not lock;
// their callers must hold this mutex, which is not recursive.
std::mutex gRegistryLock;
IndexRegistry* gRegistry = nullptr;

// Gives the lowest released slot, or a new one at the end when none is free. With slots 0 to 3
// handed out and 1 and 2 released, the next index gets 1, which keeps the renderers' tables short.
int TakeSlot(GRenderer::LocalStorageIndex* index)
{
    if (!gRegistry)
        gRegistry = new IndexRegistry;
    gRegistry->indices.push_back(index);
    int slot;
    if (gRegistry->freeSlots.empty())
        slot = gRegistry->nextSlot++;
    else
    {
        slot = gRegistry->freeSlots.front();
        gRegistry->freeSlots.erase(gRegistry->freeSlots.begin());
    }
    if (gRegistry->holders.size() <= size_t(slot))
        gRegistry->holders.resize(size_t(slot) + 1, 0);
    gRegistry->holders[size_t(slot)] = 1;
    return slot;
}

// Adds another holder to a slot that is already taken. The registry must therefore exist, which
// the index being copied from ensures by holding the slot itself.
void HoldSlot(GRenderer::LocalStorageIndex* index, int slot)
{
    gRegistry->indices.push_back(index);
    ++gRegistry->holders[size_t(slot)];
}

// Gives up one hold; the slot becomes free when its last holder goes. Releasing 1 of slots 0, 1, 2
// puts it on the free list; releasing 2 then lowers nextSlot to 2; releasing 0 makes the free list
// {0, 1}, as long as nextSlot, so no slot is taken and the registry is deleted.
void ReleaseSlot(GRenderer::LocalStorageIndex* index, int slot)
{
    if (!gRegistry)
        return;
    auto& list = gRegistry->indices;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    if (--gRegistry->holders[size_t(slot)] > 0)
        return;
    if (slot == gRegistry->nextSlot - 1)
        --gRegistry->nextSlot;
    else
    {
        auto& slots = gRegistry->freeSlots;
        // Inserting at the lower bound keeps the list ascending, which TakeSlot() relies on when
        // it takes the front as the lowest free slot.
        slots.insert(std::lower_bound(slots.begin(), slots.end(), slot), slot);
    }
    if (int(gRegistry->freeSlots.size()) == gRegistry->nextSlot)
    {
        delete gRegistry;
        gRegistry = nullptr;
    }
}

/// A float raster coordinate as a pixel index, held to +-2^30.
long PixelOf(double v)
{
    // The negated comparison is true for NaN as well, so NaN becomes -2^30 and does not reach the
    // conversion to long, which would be undefined. The results span -2^30 to 2^30 - 1, so the
    // difference of two of them still fits in 32 bits.
    if (!(v > -1073741824.0))
        return -1073741824L;
    if (!(v < 1073741823.0))
        return 1073741823L;
    // Down, not toward zero: a point just left of a strip of the picture
    // lies in the pixel before the strip, as it does in the whole picture.
    return long(std::floor(v));
}

/// The half widths of an anti-aliased line of widths w1 to w2 (`share` of
/// each): one thinner than a pixel is drawn at a pixel, proportionally
/// fainter.
void HalfWidths(double share, float w1, float w2, double& h1, double& h2, float& opacity)
{
    // With a share of 0.75 and both widths 0.8, the half widths are 0.6. They are raised to 1 and
    // the opacity is multiplied by 0.6.
    h1 = share * double(w1);
    h2 = share * double(w2);
    const double S = std::max(h1, h2);
    if (S < 1.0)
    {
        // The small addend keeps a line of zero width from dividing by zero: its half widths stay
        // 0 and its opacity becomes 0.
        h1 /= S + 1e-12;
        h2 /= S + 1e-12;
        opacity = float(double(opacity) * S);
    }
}

// The direction of a step count, 1 or -1 but not 0. When the pixel difference is 0, the sign of
// `fallback` decides, and a fallback of 0 counts as forward.
long Sign(long d, double fallback)
{
    if (d != 0)
        return d > 0 ? 1 : -1;
    return fallback >= 0.0 ? 1 : -1;
}

/// One anti-aliased segment in raster coordinates: the values at a pixel
/// measured from the segment's start.
struct AASegment
{
    // The start, the differences to the end for position, depth and half width, then the length
    // and its square. The differences are taken in double so that close float ends lose no digits.
    double x1, y1, z1, dx, dy, dz, h1, dh, L, L2;

    /// From (x1, y1, z1) to (x2, y2, z2), the half widths h1 to h2.
    AASegment(float x1, float y1, float z1, float x2, float y2, float z2, double h1, double h2)
        : x1(x1), y1(y1), z1(z1), dx(double(x2) - double(x1)), dy(double(y2) - double(y1)),
          dz(double(z2) - double(z1)), h1(h1), dh(h2 - h1), L(0), L2(dx * dx + dy * dy)
    {
        L = std::sqrt(L2);
    }

    // Depth, half width and signed distance from the line at a pixel. The position t along the
    // segment is not held to 0..1, so values past the ends are extrapolated. For a segment from
    // (0, 0) to (10, 0), pixel (4, 2) has t = 0.4 and d = -2. The segment must have a length above
    // 0; both callers return earlier when the two ends share a pixel.
    void at(long x, long y, double& z, double& h, double& d) const
    {
        const double ex = double(x) - x1, ey = double(y) - y1;
        const double t = (ex * dx + ey * dy) / L2;
        z = z1 + t * dz;
        h = h1 + t * dh;
        d = (ex * dy - ey * dx) / L; // signed
    }
};

/// The walk along the major axis shared by both anti-aliased lines: the
/// positions whose major coordinate lies in [0, size) are handed to
/// span(major, minor), with Bresenham's minor coordinate (error term
/// starting at half the step count).
template <class Span>
void WalkMajor(long major0, long minor0, long steps, long minorDelta, long majorStep,
               long minorStep, long size, Span&& span)
{
    // The first and last step inside the raster, found without walking to them. Starting at -4 and
    // going up through 20 steps in a raster of 100, k runs from 4 to 19. Step number `steps`, the
    // end pixel itself, is left out.
    long k0, k1;
    if (majorStep > 0)
    {
        k0 = std::max(0L, -major0);
        k1 = std::min(steps - 1, size - 1 - major0);
    }
    else
    {
        k0 = std::max(0L, major0 - (size - 1));
        k1 = std::min(steps - 1, major0);
    }
    if (k0 > k1)
        return;
    const long half = steps / 2;
    // Bresenham's error after k steps, kept at or above 0 by counting minor steps. For 10 steps
    // with a minor delta of 3 it runs 5, 2, then -1, which becomes 9 with one minor step.
    long error = half;
    long minorSteps = 0;
    if (k0 > 0)
    {
        // error = half - k m + c steps, the smallest c keeping it >= 0.
        const __int128 need = __int128(k0) * minorDelta - half;
        // Rounds need / steps up. In the example of 10 steps and delta 3, starting at k0 = 2 gives
        // need = 1, hence 1 minor step and error 9, just as the walk from 0 would have it. A
        // clipped line thus keeps the pixels of the unclipped one.
        minorSteps = need > 0 ? long((need + steps - 1) / steps) : 0;
        error = long(half - __int128(k0) * minorDelta + __int128(minorSteps) * steps);
    }
    for (long k = k0; k <= k1; ++k)
    {
        MRV_CHECK_IN(major0 + majorStep * k, 0L, size);
        span(major0 + majorStep * k, minor0 + minorStep * minorSteps);
        error -= minorDelta;
        // A loop, not a single test: putAALine2At() picks the major axis from the real lengths, so
        // the minor pixel count can exceed `steps`. From x 0.5 to 1.6 and y 0.95 to 2.0, x is
        // major with 1 step while y moves by 2 pixels.
        while (error < 0)
        {
            ++minorSteps;
            error += steps;
        }
    }
}
} // namespace

std::atomic<GFieldRenderingInfo::Order> GFieldRenderingInfo::SFieldOrder{
    GFieldRenderingInfo::EvenFirst};

// --- GRendererEvaluator ----------------------------------------------------------------

const ::type_info GRendererEvaluator::gTypeInfo_("GRendererEvaluator");

GRendererEvaluator::~GRendererEvaluator() = default;

// The default subdivides nothing and leaves its arguments untouched.
bool GRendererEvaluator::subdivide_polygon(const GRenderablePolygon&, GRenderablePolygonArray&,
                                           GRenderer&, GBox&)
{
    return false;
}

bool GRendererEvaluator::modify_position(SurfaceLocalParameters&, GRenderer&)
{
    return false;
}

// The default colours the samples one by one in order; an evaluator that can share work between
// samples may replace the loop.
void GRendererEvaluator::calculate_colors(SurfaceLocalParameters* const* samples, long count,
                                          GRenderer& renderer)
{
    for (long i = 0; i < count; ++i)
        calculate_color(*samples[i], renderer);
}

long GRendererEvaluator::get_surface_ID()
{
    return 1;
}

const ::type_info& GRendererEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

// Answers for this class alone and gives null for any other type.
void* GRendererEvaluator::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<GRendererEvaluator*>(this) : nullptr;
}

// --- GRendererLocalStorageItem ---------------------------------------------------------

const ::type_info GRendererLocalStorageItem::gTypeInfo_("GRendererLocalStorageItem");

GRendererLocalStorageItem::~GRendererLocalStorageItem() = default;
void GRendererLocalStorageItem::attached_to_renderer(GRenderer&) {}
void GRendererLocalStorageItem::detached_from_renderer(GRenderer&) {}

const ::type_info& GRendererLocalStorageItem::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* GRendererLocalStorageItem::cast_to_(const ::type_info& type) const
{
    return type == gTypeInfo_ ? const_cast<GRendererLocalStorageItem*>(this) : nullptr;
}

// --- GRenderer::LocalStorageIndex ------------------------------------------------------

GRenderer::LocalStorageIndex::LocalStorageIndex() : m_original(true)
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    m_slot = TakeSlot(this);
}

// A copy shares the slot of `other`, so both address the same item in a renderer. It is not an
// original, so new renderers do not ask it for an initial item.
GRenderer::LocalStorageIndex::LocalStorageIndex(const LocalStorageIndex& other)
    : m_slot(other.m_slot), m_original(false)
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    HoldSlot(this, m_slot);
}

GRenderer::LocalStorageIndex&
GRenderer::LocalStorageIndex::operator=(const LocalStorageIndex& other)
{
    if (other.m_slot == m_slot)
        return *this;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    // The new slot is held before the old one is released. In the other order, releasing the last
    // taken slot would delete the registry that the new hold needs.
    HoldSlot(this, other.m_slot);
    ReleaseSlot(this, m_slot);
    // ReleaseSlot took this index off the list; it holds the new slot.
    gRegistry->indices.push_back(this);
    m_slot = other.m_slot;
    // The index now shares a slot that another one made, so it no longer supplies that slot's
    // initial item.
    m_original = false;
    return *this;
}

GRenderer::LocalStorageIndex::~LocalStorageIndex()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    ReleaseSlot(this, m_slot);
}

// By default a slot starts empty. An item returned from here is owned by the renderer that asked.
GRendererLocalStorageItem* GRenderer::LocalStorageIndex::initial(GRenderer&) const
{
    return nullptr;
}

// One more than the highest slot handed out, counting released slots below it; that is the length
// a new renderer's table gets.
int GRenderer::LocalStorageIndex::SlotCount()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gRegistry ? gRegistry->nextSlot : 0;
}

int GRenderer::LocalStorageIndex::FreeSlotCount()
{
    std::lock_guard<std::mutex> lock(gRegistryLock);
    return gRegistry ? int(gRegistry->freeSlots.size()) : 0;
}

// --- GRenderer: life ---------------------------------------------------------------------

G_IMPLEMENT_RTTI(GRenderer, Projector)

void GRenderer::SetABufferLineSampleWriter(ABufferLineSampleWriter writer)
{
    gABufferLineWriter.store(writer);
}

GRenderer::ABufferLineSampleWriter GRenderer::GetABufferLineSampleWriter()
{
    return gABufferLineWriter.load();
}

int GRenderer::GetAdaptiveLOD()
{
    return gAdaptiveLOD.load(std::memory_order_relaxed);
}

void GRenderer::SetAdaptiveLOD(int lod)
{
    gAdaptiveLOD.store(lod, std::memory_order_relaxed);
}

GRenderer::GRenderer() : m_self(std::make_shared<GRenderer* const>(this))
{
    // The table is as long as the slots handed out; each slot starts with
    // the item its index gives, asked from the last index made to the
    // first (for a slot held by copies, only the index that made it).
    std::vector<LocalStorageIndex*> ask;
    {
        // The lock covers the copying of the list and is gone before initial() is called. An
        // initial() that creates or destroys an index would otherwise wait for a mutex its own
        // thread holds.
        std::lock_guard<std::mutex> lock(gRegistryLock);
        if (gRegistry)
        {
            m_localCount = size_t(gRegistry->nextSlot);
            for (auto it = gRegistry->indices.rbegin(); it != gRegistry->indices.rend(); ++it)
                if ((*it)->m_original)
                    ask.push_back(*it);
        }
    }
    if (m_localCount)
        m_localItems = new GRendererLocalStorageItem*[m_localCount]();
    // This runs in the base constructor, so the parts of a subclass do not exist yet and virtual
    // calls on the renderer reach the versions of GRenderer. A null item leaves the slot empty.
    for (LocalStorageIndex* index : ask)
        lsSet(*index, index->initial(*this));
}

GRenderer::~GRenderer()
{
    m_self.reset();
    // The items go before the evaluator and the sink, so detached_from_renderer() can still reach
    // both. Parts of a subclass are already destroyed by then.
    for (size_t slot = 0; slot < m_localCount; ++slot)
        if (GRendererLocalStorageItem* item = m_localItems[slot])
        {
            item->detached_from_renderer(*this);
            delete item;
            m_localItems[slot] = nullptr;
        }
    delete[] m_localItems;
    m_localItems = nullptr;
    m_localCount = 0;
    // Passing null deletes the old object if it was owned and otherwise just forgets it.
    setEvaluator(nullptr, true);
    setIO(nullptr, true);
}

// Takes ownership of `item` and deletes the one it replaces; null empties the slot. Setting the
// item that is already there does nothing, which also keeps it from being deleted and then stored
// again.
void GRenderer::lsSet(const LocalStorageIndex& index, GRendererLocalStorageItem* item)
{
    const size_t slot = size_t(index.m_slot);
    if (slot >= m_localCount)
    {
        if (!item)
            return;
        // An index made after this renderer can have a slot past the end of the table. The table
        // grows to just that slot, and the entries in between start as null.
        auto** grown = new GRendererLocalStorageItem*[slot + 1]();
        std::copy(m_localItems, m_localItems + m_localCount, grown);
        delete[] m_localItems;
        m_localItems = grown;
        m_localCount = slot + 1;
    }
    GRendererLocalStorageItem* old = m_localItems[slot];
    if (old == item)
        return;
    if (old)
    {
        // While the old item is told, it is still in the slot; the new one is in place before
        // attached_to_renderer() runs, so each callback finds its own item there.
        old->detached_from_renderer(*this);
        delete old;
    }
    m_localItems[slot] = item;
    if (item)
        item->attached_to_renderer(*this);
}

void GRenderer::setIO(GRendererInputOutput* io, bool owns)
{
    // Setting the same sink again must not delete it; that call changes the ownership alone.
    if (m_io && m_ownsIO && m_io != io)
        delete m_io;
    m_io = io;
    m_ownsIO = owns;
    if (io)
    {
        // A sink attached late has missed earlier changes, so it gets the current origin and field
        // here. Later changes reach it through set_full_projector_info() and set_field_info().
        io->set_origin(get_origin_in_full_viewport(FullViewport));
        io->set_field_info(m_fieldInfo);
    }
}

// The old evaluator is deleted if it was owned and differs from the new one. With `owns` false the
// caller must keep the evaluator alive while it is set.
void GRenderer::setEvaluator(GRendererEvaluator* evaluator, bool owns)
{
    if (m_evaluator && m_ownsEvaluator && m_evaluator != evaluator)
        delete m_evaluator;
    m_evaluator = evaluator;
    m_ownsEvaluator = owns;
}

// Once the function has asked for an interruption the answer is latched in m_interrupted, and the
// function is not called again while that flag stands.
bool GRenderer::interrupted()
{
    if (m_interrupted.load(std::memory_order_relaxed))
        return true;
    if (!m_interruptFunction)
        return false;
    if (m_interruptFunction(*this, m_interruptData))
    {
        m_interrupted.store(true, std::memory_order_relaxed);
        return true;
    }
    // Read once more, since the flag may have been set while the function was running.
    return m_interrupted.load(std::memory_order_relaxed);
}

// --- GRenderer: projection ---------------------------------------------------------------

void GRenderer::viewport_location_changed()
{
    Projector::viewport_location_changed();
    m_rays.valid = false;
    m_pictureState = PictureView;
    // The full viewport falls back to this renderer's own. A renderer that draws a part of a
    // picture therefore needs set_full_projector_info() after each change of viewport or
    // resolution, not before.
    reset_viewport_info();
}

void GRenderer::local_CS_changed()
{
    Projector::local_CS_changed();
    m_rays.valid = false;
    // A picture projector that still needs a full rebuild keeps that state; marking it
    // PictureLocalSystem would skip the new viewport.
    if (m_pictureState == PictureValid)
        m_pictureState = PictureLocalSystem;
    m_localCSParity = fromLocalToWorld().forward().isParity();
}

void GRenderer::resolution_changed()
{
    Projector::resolution_changed();
    m_rays.valid = false;
    m_pictureState = PictureView;
    reset_viewport_info();
}

void GRenderer::reset_viewport_info()
{
    set_full_projector_info(getProjectorInfo(), FullViewport);
}

void GRenderer::set_full_projector_info(const ProjectorInfo& info, ViewportType type)
{
    m_fullProjectorInfo[type] = info;
    // Only the full viewport enters picture_projector(), so a change of the other type leaves the
    // cached projector as it is.
    if (type == FullViewport)
        m_pictureState = PictureView;
    if (type == FullViewport && m_io)
        m_io->set_origin(get_origin_in_full_viewport(FullViewport));
}

// The projector of the whole picture, rebuilt when stale; it also sets m_pictureOrigin, so call it
// before reading that. A changed local system alone updates the existing projector, anything else
// copies this renderer anew.
const Projector& GRenderer::picture_projector() const
{
    // The additional clipping is set without a hook: a change shows in its
    // count of half-spaces.
    if (m_pictureState == PictureValid &&
        m_picture.additional_clipping().getCount() == additional_clipping().getCount())
        return m_picture;
    const ProjectorInfo& own = getProjectorInfo();
    const ProjectorInfo& full = m_fullProjectorInfo[FullViewport];
    const GPoint origin = own.getResolutionOrigin();
    const GPoint& size = own.getResolution();
    const GPoint& whole = full.getResolution();
    // This renderer must lie wholly inside the full raster. In a picture of 800 by 600, a strip of
    // 800 by 100 at (0, 200) does: 100 <= 600 - 200. Subtracting the origin avoids a sum that
    // could overflow.
    const bool part = origin.x >= 0 && origin.y >= 0 && size.x <= whole.x - origin.x &&
                      size.y <= whole.y - origin.y;
    if (!part)
    {
        // Not a part of the picture: this renderer's own projection is used, and with an origin of
        // (0, 0) nothing is shifted.
        m_picture = *this;
        m_pictureOrigin = GPoint(0, 0);
    }
    else if (m_pictureState == PictureLocalSystem &&
             m_picture.additional_clipping().getCount() == additional_clipping().getCount())
        // Computed afresh from the local system, as from a new view, not
        // step by step as this renderer's own may be.
        m_picture.setLocalCSTransform(fromLocalToWorld());
    else
    {
        m_picture = *this;
        m_picture.setProjectorInfo(full);
        m_pictureOrigin = origin;
    }
    m_pictureState = PictureValid;
    return m_picture;
}

// For PictureViewport the origin of the full viewport is added. An own origin of (0, 200) and a
// full one of (10, 20) give (10, 220); FullViewport gives (0, 200).
GPoint GRenderer::get_origin_in_full_viewport(ViewportType type) const
{
    GPoint origin = getProjectorInfo().getResolutionOrigin();
    if (type == PictureViewport)
        origin += m_fullProjectorInfo[FullViewport].getResolutionOrigin();
    return origin;
}

// --- GRenderer: settings of subclasses -----------------------------------------------------

void GRenderer::set_field_info(const GFieldRenderingInfo& info)
{
    m_fieldInfo = info;
    if (m_io)
        m_io->set_field_info(info);
}

bool GRenderer::use_antialiasing_mask() const
{
    return false;
}

double GRenderer::get_increase() const
{
    return 0.0;
}

void GRenderer::set_increase(double) {}
void GRenderer::initialize() {}
void GRenderer::piece_drawn(bool) {}

void GRenderer::update_view()
{
    if (m_io)
        m_io->update_view();
}

// --- GRenderer: forwarding -------------------------------------------------------------

void GRenderer::clear(const RGB_Color& c)
{
    clearDepth(kLargestDepth);
    clearColor(c);
}

void GRenderer::clearColor(const RGB_Color& c)
{
    if (m_io)
        m_io->clear_color(c);
}

void GRenderer::clearDepth(float depth)
{
    if (m_io)
        m_io->clear_depth(depth);
}

void GRenderer::putMap(const PixelMap& map)
{
    if (m_io)
        m_io->put_map(map);
}

// Rows outside the current field are dropped here, as in the other calls that write one pixel.
// Calls that pass on a whole line, map or clear do not test rows; the sink has the field from
// set_field_info().
void GRenderer::putPixel(long x, long y, float depth, const RGB_Color& c)
{
    if (m_io && m_fieldInfo.row_in_field(y))
        m_io->set_pixel(int(x), int(y), depth, c);
}

void GRenderer::putPixel(const Vector3D&) {}

void GRenderer::putPixel(const Vector3D& p, const RGB_Color& c)
{
    const Projector& view = picture_projector();
    if (m_clipping3D && !view.clipping_volume().contains(p))
        return;
    // The point is projected in the whole picture and then shifted. With a strip starting at row
    // 200, a point in picture row 250 lands in row 50.
    const DepthPoint d = view.getDepthPoint(p);
    putPixel(long(d.x) - m_pictureOrigin.x, long(d.y) - m_pictureOrigin.y, d.depth, c);
}

void GRenderer::putColor(long x, long y, const RGB_Color& c)
{
    if (m_io && m_fieldInfo.row_in_field(y))
        m_io->set_color(int(x), int(y), c);
}

void GRenderer::putDepth(long x, long y, float depth)
{
    if (m_io && m_fieldInfo.row_in_field(y))
        m_io->set_depth(int(x), int(y), depth);
}

// The element of the sample changes hands in either case: to the sink, or back to its pool when no
// sink is attached or the row is not in the field. The caller must not use it afterwards.
void GRenderer::putPoint(const SurfaceOutputParameters& s)
{
    if (m_io && m_fieldInfo.row_in_field(s.y))
        m_io->set_point(s);
    else if (s.element)
    {
        // No sink takes the element over: it goes back to its pool.
        const A_Buffer* buffer = m_io ? m_io->getABuffer() : nullptr;
        s.element->deleteThis(buffer ? buffer->getPMR() : nullptr);
    }
}

void GRenderer::putGFPixel(long x, long y, float depth, const GFColor& c, float opacity)
{
    if (m_io && m_fieldInfo.row_in_field(y))
        m_io->set_pixel(int(x), int(y), depth, c, opacity);
}

void GRenderer::putLine(long x1, long y1, float z1, long x2, long y2, float z2, const RGBA_Color& c)
{
    if (m_io)
        m_io->put_line(int(x1), int(y1), z1, int(x2), int(y2), z2, c);
}

void GRenderer::putLine(long x1, long y1, float z1, long x2, long y2, float z2, const RGB_Color& c)
{
    if (m_io)
        m_io->put_line(int(x1), int(y1), z1, int(x2), int(y2), z2, c);
}

namespace
{
/// A segment clipped (when asked) and projected in the whole picture, its
/// ends then moved into the renderer's part of it, so that a strip draws
/// the pixels of the line the whole picture draws; false when nothing is
/// left.
bool SegmentInPicturePart(const Projector& view, const GPoint& origin, bool clip, Vector3D p,
                          Vector3D q, DepthPoint& dp, DepthPoint& dq)
{
    // The ends were passed by value because clipping moves them.
    if (clip && !view.clipping_volume().clip_segment(p, q))
        return false;
    dp = view.getDepthPoint(p);
    dq = view.getDepthPoint(q);
    dp.x -= origin.x;
    dp.y -= origin.y;
    dq.x -= origin.x;
    dq.y -= origin.y;
    return true;
}
} // namespace

void GRenderer::putLine(const Vector3D& a, const Vector3D& b, const RGBA_Color& c)
{
    DepthPoint dp, dq;
    // The origin goes in by reference and is read inside the function, after picture_projector()
    // has brought it up to date, whatever order the arguments are evaluated in.
    if (SegmentInPicturePart(picture_projector(), m_pictureOrigin, m_clipping3D, a, b, dp, dq))
        putLine(long(dp.x), long(dp.y), dp.depth, long(dq.x), long(dq.y), dq.depth, c);
}

void GRenderer::putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c)
{
    DepthPoint dp, dq;
    if (SegmentInPicturePart(picture_projector(), m_pictureOrigin, m_clipping3D, a, b, dp, dq))
        putLine(long(dp.x), long(dp.y), dp.depth, long(dq.x), long(dq.y), dq.depth, c);
}

// Without a colour there is nothing to draw here, so the colourless putTriangle() and putBox()
// have no effect through this version.
void GRenderer::putLine(const Vector3D&, const Vector3D&) {}

float GRenderer::getOldDepth(long x, long y)
{
    return m_io ? m_io->get_depth(int(x), int(y)) : kLargestDepth;
}

RGB_Color GRenderer::getOldColor(long x, long y)
{
    return m_io ? m_io->get_color(int(x), int(y)) : RGB_Color();
}

RGBA_Color GRenderer::getOldColorA(long x, long y)
{
    return m_io ? m_io->get_alpha_color(int(x), int(y)) : RGBA_Color();
}

// --- GRenderer: shapes -----------------------------------------------------------------

void GRenderer::putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    putLine(a, b);
    putLine(b, c);
    putLine(c, a);
}

void GRenderer::putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                            const RGB_Color& color)
{
    putLine(a, b, color);
    putLine(b, c, color);
    putLine(c, a, color);
}

namespace
{
/// The corners of a box: the first face o, o+e1, o+e1+e3, o+e3, then the
/// same plus e4; and its twelve edges as corner pairs.
void BoxCorners(const GBox& box, Vector3D corner[8])
{
    // Built from vertices 0, 1, 3 and 4 alone, so the numbering of the other vertices in GBox does
    // not matter to the edge table.
    const Vector3D o = box.get_vertex(0);
    const Vector3D e1 = box.get_vertex(1) - o, e3 = box.get_vertex(3) - o,
                   e4 = box.get_vertex(4) - o;
    corner[0] = o;
    corner[1] = o + e1;
    corner[2] = o + e1 + e3;
    corner[3] = o + e3;
    for (int i = 0; i < 4; ++i)
        corner[i + 4] = corner[i] + e4;
}

// Four edges of the first face, four of the second, then the four that join them, such as {2, 6},
// since corner 6 is corner 2 plus e4.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
} // namespace

void GRenderer::putBox(const GBox& box)
{
    Vector3D corner[8];
    BoxCorners(box, corner);
    for (const auto& e : kBoxEdges)
        putLine(corner[e[0]], corner[e[1]]);
}

void GRenderer::putBox(const GBox& box, const RGB_Color& c)
{
    Vector3D corner[8];
    BoxCorners(box, corner);
    for (const auto& e : kBoxEdges)
        putLine(corner[e[0]], corner[e[1]], c);
}

// Draws the outline, not the area. Each edge takes colour and opacity from the vertex it starts
// at, and the last edge returns to vertex 0. An empty polygon draws nothing.
void GRenderer::putPolygon(GRenderablePolygon& poly, bool, bool)
{
    const long n = poly.getCount();
    // All vertices are coloured before the first line is drawn.
    if (m_evaluator)
        for (long i = n - 1; i >= 0; --i)
            m_evaluator->calculate_color(*poly.at(i), *this);
    for (long i = 0; i < n; ++i)
    {
        const SurfaceLocalParameters& v = *poly.at(i);
        const Vector3D& to = poly.at((i + 1) % n)->position;
        const float opacity = v.output.opacity;
        // An opaque vertex, within rounding, takes the plain colour path.
        if (opacity > 0.999999f && opacity < 1.000001f)
            putLine(v.position, to, RGB_Color(v.output.color));
        else
        {
            // The colour is scaled by the opacity and the fourth component says how much shows
            // through. An opacity of 0.25 gives a quarter of the colour and int(0.75 * 255) = 191.
            // The clamp keeps opacities outside 0 to 1 within a byte.
            const RGB_Color rgb = v.output.color * opacity;
            const float clear = std::clamp(1.0f - opacity, 0.0f, 1.0f);
            putLine(v.position, to,
                    RGBA_Color(rgb.red, rgb.green, rgb.blue,
                               static_cast<unsigned char>(int(clear * 255.0f))));
        }
    }
}

void GRenderer::putXchar(const GRect& r, float depth, const RGB_Color& c)
{
    // The far corner is inclusive: a rectangle at 0 with width 10 ends at 9.
    const long x0 = r.x, y0 = r.y, x1 = x0 + r.w - 1, y1 = y0 + r.h - 1;
    putLine(x0, y0, depth, x1, y1, depth, c);
    putLine(x1, y0, depth, x0, y1, depth, c);
}

void GRenderer::putYchar(const GRect& r, float depth, const RGB_Color& c)
{
    const long x0 = r.x, y0 = r.y, x1 = x0 + r.w - 1, y1 = y0 + r.h - 1;
    const long xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    // The three strokes all end at the middle pixel, two from the corners of row y0 and one from
    // the middle of row y1.
    putLine(x0, y0, depth, xm, ym, depth, c);
    putLine(x1, y0, depth, xm, ym, depth, c);
    putLine(xm, y1, depth, xm, ym, depth, c);
}

void GRenderer::putZchar(const GRect& r, float depth, const RGB_Color& c)
{
    const long x0 = r.x, y0 = r.y, x1 = x0 + r.w - 1, y1 = y0 + r.h - 1;
    // The horizontal strokes stop a pixel short of the corners where the diagonal begins and ends.
    // For a 10 by 10 rectangle at 0 they run from 0 to 8 and from 1 to 9.
    putLine(x0, y0, depth, x1 - 1, y0, depth, c);
    putLine(x1, y0, depth, x0, y1, depth, c);
    putLine(x0 + 1, y1, depth, x1, y1, depth, c);
}

// --- GRenderer: samples ----------------------------------------------------------------

void GRenderer::putPixel(SurfaceLocalParameters& s, bool project)
{
    // With `project` false the caller has already filled in the output's x, y and depth.
    // Projection here uses this renderer's own projector, not the picture's.
    if (project)
    {
        if (m_clipping3D && !clipping_volume().contains(s.position))
            return;
        const DepthPoint d = getDepthPoint(s.position);
        s.output.x = d.x;
        s.output.y = d.y;
        s.output.depth = d.depth;
    }
    // Tested before the evaluator runs, so a row of the other field costs no shading and no
    // element is made for it.
    if (!m_fieldInfo.row_in_field(s.output.y))
        return;
    if (m_evaluator)
        m_evaluator->calculate_color(s, *this);
    putPoint(s.output);
    // The element, if the evaluator made one, is the sink's now.
    s.output.element = nullptr;
}

// The rays are computed at the first use after a change and kept until a hook clears `valid`. For
// a parallel view `eye` holds a direction, for a perspective view a point; pixel_steps() tells
// them apart by `perspective`.
const GRenderer::PixelRays& GRenderer::pixel_rays() const
{
    if (!m_rays.valid)
    {
        // Pixel corners lie on the view plane affinely in the pixel numbers.
        const Vector3D corner = pixelToLocal(0, 0);
        m_rays.perColumn = pixelToLocal(1, 0) - corner;
        m_rays.perRow = pixelToLocal(0, 1) - corner;
        // Half a column and half a row from the corner of pixel (0, 0) to its centre.
        m_rays.centre = corner + (m_rays.perColumn + m_rays.perRow) * 0.5;
        m_rays.perspective = isPerspective();
        m_rays.eye = m_rays.perspective ? focusLocalPoint() : -getDir();
        m_rays.valid = true;
    }
    return m_rays;
}

bool GRenderer::getPixelStepsAt(const SurfaceLocalParameters& s, Vector3D& along_x,
                                Vector3D& along_y) const
{
    return pixel_steps(s, along_x, along_y);
}

// How far the hit point on the tangent plane moves for one pixel to the right and one pixel down.
// Position, normal and the output's pixel must be set. It returns false, with the steps unusable,
// when the plane is seen edge on or a result is not finite.
bool GRenderer::pixel_steps(const SurfaceLocalParameters& s, Vector3D& along_x,
                            Vector3D& along_y) const
{
    const Vector3D& P = s.position;
    const Vector3D& N = s.normal;
    const PixelRays& rays = pixel_rays();
    const double x = double(s.output.x), y = double(s.output.y);
    // The ray through a pixel's centre, toward the eye (or against the view
    // direction of a parallel view), met with the tangent plane through P.
    auto hit = [&](const Vector3D& Q, Vector3D& out)
    {
        const Vector3D dir = rays.perspective ? rays.eye - Q : rays.eye;
        // Zero when the ray runs parallel to the tangent plane, so that there is no hit.
        const double denom = dir & N;
        if (denom == 0.0)
            return false;
        out = Q + dir * (((P - Q) & N) / denom);
        return true;
    };
    const Vector3D Q = rays.centre + rays.perColumn * x + rays.perRow * y;
    Vector3D here, right, below;
    if (!hit(Q, here) || !hit(Q + rays.perColumn, right) || !hit(Q + rays.perRow, below))
        return false;
    along_x = right - here;
    along_y = below - here;
    // One sum tests six numbers at once: an infinity or NaN in any of them makes the sum infinite
    // or NaN.
    return std::isfinite(along_x.x + along_x.y + along_x.z + along_y.x + along_y.y + along_y.z);
}

// The change of the surface parameters u and v per pixel step in x and in y. When the tangents are
// nearly parallel or too short, or the pixel steps fail, per_x and per_y keep their values, so the
// caller must set them beforehand.
void GRenderer::getPixelInverseImageAt(const SurfaceLocalParameters& s, Vector2D& per_x,
                                       Vector2D& per_y)
{
    const Vector3D& T1 = s.dPdu;
    const Vector3D& T2 = s.dPdv;
    // The normal equations of the two tangents. With dPdu = (2, 0, 0) and dPdv = (0, 4, 0), l = 4,
    // m = 0, o = 16 and D = 64; a pixel step of (1, 0, 0) gives a = 2, b = 0 and so u = 16 * 2 /
    // 64 = 0.5, v = 0.
    const double l = T1 & T1, m = T1 & T2, o = T2 & T2;
    const double D = l * o - m * m;
    if (D < 1e-6)
        return;
    Vector3D steps[2];
    if (!pixel_steps(s, steps[0], steps[1]))
        return;
    // Each step in the tangent frame, by least squares.
    const double inverse = 1.0 / D;
    Vector2D* out[2] = {&per_x, &per_y};
    for (int i = 0; i < 2; ++i)
    {
        const double a = steps[i] & T1, b = steps[i] & T2;
        *out[i] = Vector2D((o * a - m * b) * inverse, (l * b - m * a) * inverse);
    }
}

// --- GRenderer: anti-aliased lines -------------------------------------------------------

void GRenderer::putAAPixel(long x, long y, float depth, const GFColor& c, float opacity, long id,
                           bool with_id)
{
    // m_io is not tested here, nor is the row; both anti-aliased line routines check them before
    // they call.
    if (m_io->HasABuffer())
    {
        ABufferLineSampleWriter writer = gABufferLineWriter.load(std::memory_order_relaxed);
        if (A_Buffer* buffer = m_io->getABuffer(); buffer && writer)
        {
            // The A-buffer writer gets coordinates with the sink's origin added, while set_pixel()
            // below gets them relative to this renderer. With an origin of (0, 200), row 5 is
            // written as row 205.
            const GPoint& origin = m_io->get_origin();
            writer(*buffer, x + origin.x, y + origin.y, depth, opacity, c, id, with_id);
            return;
        }
    }
    m_io->set_pixel(int(x), int(y), depth, c, opacity);
}

// Clips the segment and fits the widths to what is left; false when nothing is. Widths 2 and 6
// with the first quarter cut away become 3 and 6.
bool GRenderer::clipAALine(Vector3D& a, Vector3D& b, float& w1, float& w2) const
{
    const Vector3D a0 = a, b0 = b;
    if (m_clipping3D && !picture_projector().clipping_volume().clip_segment(a, b))
        return false;
    if (a != a0 || b != b0)
    {
        // The small addend keeps a segment of zero length from dividing by zero.
        const float L = float((a0 - b0).length()) + 1e-12f;
        const float s = float((a - a0).length()) / L;
        const float e = float((b - b0).length()) / L;
        // Both widths are computed from the original pair; using the changed w1 for w2 would be
        // wrong when both ends are cut.
        const float start = w1, end = w2;
        w1 = (1.0f - s) * start + s * end;
        w2 = (1.0f - e) * end + e * start;
    }
    return true;
}

void GRenderer::putAALine(const Vector3D& a, const Vector3D& b, float w1, float w2,
                          const GFColor& c, float opacity)
{
    Vector3D p = a, q = b;
    if (!clipAALine(p, q, w1, w2))
        return;
    const Projector& view = picture_projector();
    const GPoint& origin = m_pictureOrigin;
    const Vector2D pa = view.getPoint(p), pb = view.getPoint(q);
    putAALineAt(float(pa.x), float(pa.y), float(view.getDepth(p)), float(pb.x), float(pb.y),
                float(view.getDepth(q)), w1, w2, c, opacity, origin.x, origin.y);
}

void GRenderer::putAALine2(const Vector3D& a, const Vector3D& b, float w1, float w2,
                           const GFColor& c, float opacity, SLineHist* hist, long id)
{
    Vector3D p = a, q = b;
    if (!clipAALine(p, q, w1, w2))
        return;
    // The end points in the whole raster, not in this renderer's part of
    // it, whose own projection would round them otherwise.
    const Projector& view = picture_projector();
    const GPoint& origin = m_pictureOrigin;
    const Vector2D pa = view.getPoint(p), pb = view.getPoint(q);
    putAALine2At(float(pa.x), float(pa.y), float(view.getDepth(p)), float(pb.x), float(pb.y),
                 float(view.getDepth(q)), w1, w2, c, opacity, hist, id, origin.x, origin.y);
}

void GRenderer::putAALine(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                          float w2, const GFColor& c, float opacity)
{
    // The coordinates are already in this renderer's raster, so the origin is zero.
    putAALineAt(x1, y1, z1, x2, y2, z2, w1, w2, c, opacity, 0, 0);
}

// A line with a soft profile across its full width. The ends are given in the whole raster, and
// (ox, oy) is where this renderer starts in it.
void GRenderer::putAALineAt(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                            float w2, const GFColor& c, float opacity, long ox, long oy)
{
    if (!m_io || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2))
        return;
    double h1, h2;
    HalfWidths(0.75, w1, w2, h1, h2, opacity);
    const long ix1 = PixelOf(x1), iy1 = PixelOf(y1), ix2 = PixelOf(x2), iy2 = PixelOf(y2);
    const long adx = std::labs(ix2 - ix1), ady = std::labs(iy2 - iy1);
    // Chosen by pixel counts, so `steps` is the larger count and the minor delta does not exceed
    // it. Ties go to y.
    const bool xMajor = adx > ady;
    const long steps = xMajor ? adx : ady;
    if (steps == 0)
        return;
    const AASegment seg(x1, y1, z1, x2, y2, z2, h1, h2);
    // How many pixels the line covers to each side along the minor axis: the half width stretched
    // by the slope, plus a margin for rounding. At 45 degrees with a half width of 1 that is 1.41
    // + 1.5 = 2.91, hence 2 pixels.
    const double reachF = seg.L * std::max(h1, h2) / std::fabs(xMajor ? seg.dx : seg.dy) + 1.5;
    if (!(reachF < 1073741824.0))
        return; // degenerate: no step draws a span
    const long reach = long(reachF);
    const long width = raster_width(), height = raster_height();
    // Every value of a pixel is reckoned in the whole raster, where this
    // renderer's pixels are [ox, ox + width) by [oy, oy + height).
    const long majorOrigin = xMajor ? ox : oy, minorOrigin = xMajor ? oy : ox;
    const long minorSize = xMajor ? height : width;
    auto pixel = [&](long x, long y)
    {
        double z, h, d;
        seg.at(x, y, z, h, d);
        d = std::fabs(d);
        if (!(d < h))
            return;
        const double q = d / h;
        // Full on the centre line and falling to 0 at the half width. With widths of 4 the half
        // width is 3, and a pixel 1.5 away gets 1 - 0.25 = 0.75.
        const double coverage = 1.0 - q * q;
        if (coverage > 0.001)
            putAAPixel(x - ox, y - oy, float(z), c, float(coverage * opacity), 0, false);
    };
    // WalkMajor() clips along the major axis, so that coordinate is given relative to this
    // renderer. The minor one stays in the whole raster and is clipped by `lo` and `hi` below.
    WalkMajor((xMajor ? ix1 : iy1) - majorOrigin, xMajor ? iy1 : ix1, steps, xMajor ? ady : adx,
              Sign(xMajor ? ix2 - ix1 : iy2 - iy1, 0), Sign(xMajor ? iy2 - iy1 : ix2 - ix1, 0),
              xMajor ? width : height,
              [&](long major, long minor)
              {
                  major += majorOrigin;
                  const long lo = std::max(minorOrigin, minor - reach);
                  const long hi = std::min(minorOrigin + minorSize - 1, minor + reach);
                  if (xMajor)
                  {
                      for (long y = lo; y <= hi; ++y)
                          if (m_fieldInfo.row_in_field(y - oy))
                              pixel(major, y);
                  }
                  else if (m_fieldInfo.row_in_field(major - oy))
                      for (long x = lo; x <= hi; ++x)
                          pixel(x, major);
              });
}

void GRenderer::putAALine2(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                           float w2, const GFColor& c, float opacity, SLineHist* hist, long id)
{
    putAALine2At(x1, y1, z1, x2, y2, z2, w1, w2, c, opacity, hist, id, 0, 0);
}

// Like putAALineAt(), but with a solid core, an id on each sample, and joins between the segments
// of a polyline. For the joins, pass the same `hist` for successive connected segments, with a
// count of 0 before the first. A null `hist` draws the segment alone.
void GRenderer::putAALine2At(float x1, float y1, float z1, float x2, float y2, float z2, float w1,
                             float w2, const GFColor& c, float opacity, SLineHist* hist, long id,
                             long ox, long oy)
{
    if (!m_io || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2))
        return;
    double h1, h2;
    HalfWidths(0.5, w1, w2, h1, h2, opacity);
    const long ix1 = PixelOf(x1), iy1 = PixelOf(y1), ix2 = PixelOf(x2), iy2 = PixelOf(y2);
    if (ix1 == ix2 && iy1 == iy2)
        return; // inside one pixel: nothing, the history stays
    const AASegment seg(x1, y1, z1, x2, y2, z2, h1, h2);
    // Chosen by the real differences, not by pixel counts, so the major difference is at least L /
    // sqrt(2) and the reach at most about 1.41 times the half width plus 1.5.
    const bool xMajor = std::fabs(seg.dx) > std::fabs(seg.dy);
    const long adx = std::labs(ix2 - ix1), ady = std::labs(iy2 - iy1);
    // At least one step. From (0.1, 0.9) to (0.95, 1.1), x is major but both ends lie in column 0,
    // and the start pixel's column must still be drawn.
    const long steps = std::max(1L, xMajor ? adx : ady);
    // The real difference decides when the pixel difference is 0, since the next segment's join
    // needs a true direction.
    const long xStep = Sign(ix2 - ix1, seg.dx), yStep = Sign(iy2 - iy1, seg.dy);
    const double reachF = seg.L * std::max(h1, h2) / std::fabs(xMajor ? seg.dx : seg.dy) + 1.5;
    const bool degenerate = !(reachF < 1073741824.0);
    const long reach = degenerate ? 0 : long(reachF);
    // This renderer's pixels in the whole raster: [x0, x9] by [y0, y9].
    const long x0 = ox, x9 = ox + raster_width() - 1;
    const long y0 = oy, y9 = oy + raster_height() - 1;

    // Solid core, one-pixel soft rim.
    auto write = [&](long x, long y, double z, double h, double d)
    {
        double coverage;
        if (!(d < h))
            return;
        // With a half width of 3, a pixel 1 away is in the core and gets 1, while one 2.5 away has
        // rim = 0.5 and gets 0.75.
        if (d < h - 1.0)
            coverage = 1.0;
        else
        {
            const double rim = d - (h - 1.0);
            coverage = 1.0 - rim * rim;
        }
        if (coverage > 0.001)
            putAAPixel(x - ox, y - oy, float(z), c, float(coverage * opacity), id, true);
    };

    if (!degenerate)
    {
        // The walk along the major axis keeps to this renderer's part of it.
        const long majorOrigin = xMajor ? ox : oy;
        const long minorFirst = xMajor ? y0 : x0, minorLast = xMajor ? y9 : x9;
        WalkMajor((xMajor ? ix1 : iy1) - majorOrigin, xMajor ? iy1 : ix1, steps, xMajor ? ady : adx,
                  xMajor ? xStep : yStep, xMajor ? yStep : xStep,
                  xMajor ? x9 - x0 + 1 : y9 - y0 + 1,
                  [&](long major, long minor)
                  {
                      major += majorOrigin;
                      const long lo = std::max(minorFirst, minor - reach);
                      const long hi = std::min(minorLast, minor + reach);
                      for (long k = lo; k <= hi; ++k)
                      {
                          const long x = xMajor ? major : k, y = xMajor ? k : major;
                          if (!m_fieldInfo.row_in_field(y - oy))
                              continue;
                          double z, h, d;
                          seg.at(x, y, z, h, d);
                          write(x, y, z, h, std::fabs(d));
                      }
                  });
    }

    // The changes of half width, depth and signed distance per pixel in x and y. They are the
    // derivatives of what AASegment::at() computes, so the next segment can evaluate this one
    // without its end points.
    const double perXH = seg.dh * seg.dx / seg.L2, perYH = seg.dh * seg.dy / seg.L2;
    const double perXZ = seg.dz * seg.dx / seg.L2, perYZ = seg.dz * seg.dy / seg.L2;
    const double perXD = seg.dy / seg.L, perYD = -seg.dx / seg.L;

    // A join is filled when the major axis changes, because the spans of one segment are vertical
    // and those of the other horizontal, leaving a square between them uncovered.
    if (hist && hist->count > 0 && (hist->x_major != 0) != xMajor)
    {
        // The corner square behind this segment's start along its major
        // axis and beyond the previous segment's end along its own.
        const long n = std::max(long(hist->reach), reach);
        long cx = ix1, cy = iy1;
        const long thisStep = xMajor ? xStep : yStep;
        const long prevStep = hist->x_major ? hist->x_step : hist->y_step;
        // Along this segment's axis the n pixels just before the start. For a start at column 50,
        // n = 4 and a step to the right, that is columns 46 to 49; for a step to the left, 51 to
        // 54.
        const long alongThis = thisStep < 0 ? 1 : -n;
        // Along the previous segment's axis the n pixels from the join onward, the join's own row
        // or column included: from 50 with n = 4, 50 to 53 going forward and 47 to 50 going back.
        const long alongPrev = prevStep < 0 ? -n + 1 : 0;
        if (xMajor)
        {
            cx += alongThis;
            cy += alongPrev;
        }
        else
        {
            cy += alongThis;
            cx += alongPrev;
        }
        const long xa = std::max(x0, cx), xb = std::min(x9, cx + n - 1);
        const long ya = std::max(y0, cy), yb = std::min(y9, cy + n - 1);
        for (long y = ya; y <= yb; ++y)
        {
            if (!m_fieldInfo.row_in_field(y - oy))
                continue;
            for (long x = xa; x <= xb; ++x)
            {
                double z, h, d;
                seg.at(x, y, z, h, d);
                const double ex = double(x) - seg.x1, ey = double(y) - seg.y1;
                // The previous segment's distance, measured from the join: its end is this
                // segment's start.
                const double dPrev = ex * hist->distance_per_x + ey * hist->distance_per_y;
                // The line farther away decides, so a corner pixel is covered just where both
                // segments, extended past the join, cover it. Half width and depth then come from
                // that same segment, starting from the values at the join.
                if (std::fabs(dPrev) > std::fabs(d))
                {
                    d = dPrev;
                    h = seg.h1 + ex * hist->halfwidth_per_x + ey * hist->halfwidth_per_y;
                    z = seg.z1 + ex * hist->depth_per_x + ey * hist->depth_per_y;
                }
                write(x, y, z, h, std::fabs(d));
            }
        }
    }

    // Recorded even when no pixel of this renderer was touched or the segment was degenerate, so
    // the next segment finds its true predecessor. A segment inside one pixel returned earlier and
    // left the history as it was.
    if (hist)
    {
        ++hist->count;
        hist->x_major = xMajor ? 1 : 0;
        hist->x_step = int32_t(xStep);
        hist->y_step = int32_t(yStep);
        hist->reach = int32_t(reach);
        hist->halfwidth_per_x = float(perXH);
        hist->halfwidth_per_y = float(perYH);
        hist->depth_per_x = float(perXZ);
        hist->depth_per_y = float(perYZ);
        hist->distance_per_x = float(perXD);
        hist->distance_per_y = float(perYD);
    }
}
