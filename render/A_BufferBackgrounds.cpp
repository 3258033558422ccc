// A_Buffer: the backgrounds merged into pixels when they are read, and the
// per-column caches that defer insertion and redrawing while polygons are
// rasterised.
#include "base/Check.h"
#include "render/A_Buffer.h"

#include "render/ABE_Stock.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

void putI32(char* out, int32_t v)
{
    std::memcpy(out, &v, 4);
}

int32_t getI32(const char* in)
{
    int32_t v;
    std::memcpy(&v, in, 4);
    return v;
}

struct Candidate
{
    float depth;
    int32_t index;
};

// Working table of one apply, per thread.
thread_local std::vector<Candidate> tCandidates;

// Compares by address: the merge shares the pixel's own element pointers, so whatever is found
// here still belongs to the pixel and must not be released.
bool holds(const pixelInfo& p, const ABV_C* e)
{
    for (short i = 0; i < p.count; ++i)
        if (p.elements[i] == e)
            return true;
    return false;
}
} // namespace

// --- background context ----------------------------------------------------------------------

A_Buffer::ABG_Context::ABG_Context(A_Buffer* owner)
    : m_buffer(owner), m_guard(std::make_unique<GSWMRGuard>())
{
}

A_Buffer::ABG_Context::ABG_Context(A_Buffer* owner, const ABG_Context& other) : ABG_Context(owner)
{
    copy(other);
}

A_Buffer::ABG_Context& A_Buffer::ABG_Context::operator=(const ABG_Context& other)
{
    if (this != &other)
    {
        clear();
        copy(other);
    }
    return *this;
}

A_Buffer::ABG_Context::~ABG_Context()
{
    clear();
}

// Clones follow other's order, which is already sorted by minimum depth, so update need not sort.
// A background whose clone is null is left out; the others keep the owner of their source, the key
// putABG looks for.
void A_Buffer::ABG_Context::copy(const ABG_Context& other)
{
    for (const ABG_C* g : other.m_list)
        if (ABG_C* c = static_cast<ABG_C*>(g->clone(nullptr, nullptr)))
        {
            c->setOwner(g->getOwner());
            m_list.push_back(c);
        }
    update(false);
}

void A_Buffer::ABG_Context::clear()
{
    m_used.store(0, std::memory_order_release);
    for (ABG_C* g : m_list)
        delete g;
    m_list.clear();
    m_table.clear();
    m_rangedHead = -1;
}

void A_Buffer::ABG_Context::empty()
{
    clear();
}

// Takes ownership and inserts behind entries of equal depth: with minimum depths 1, 3, 3, 7 a new
// 3 goes to index 3. No lock is taken here; putABG holds the write guard around the call.
void A_Buffer::ABG_Context::put(ABG_C* background)
{
    const float d = background->getMinDepth();
    auto at = std::upper_bound(m_list.begin(), m_list.end(), d,
                               [](float v, const ABG_C* g) { return v < g->getMinDepth(); });
    m_list.insert(at, background);
    update(false);
}

// Rebuilds the table that apply reads, keeping the front run of backgrounds that no opaque one
// hides completely. m_list must already be sorted by minimum depth unless resort is true.
void A_Buffer::ABG_Context::update(bool resort)
{
    if (m_list.empty())
    {
        m_used.store(0, std::memory_order_release);
        m_rangedHead = -1;
        return;
    }
    if (resort)
        std::stable_sort(m_list.begin(), m_list.end(),
                         [](const ABG_C* a, const ABG_C* b)
                         { return a->getMinDepth() < b->getMinDepth(); });
    const size_t n = m_list.size();
    if (m_table.size() < n)
        m_table.resize((n + 3) & ~size_t(3));
    float limit = A_Buffer::FarDepth;
    long used = 0;
    m_rangedHead = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const ABG_C* g = m_list[i];
        const float lo = g->getMinDepth(), hi = g->getMaxDepth();
        // The list is sorted, so once one background starts behind the limit the rest do too. With
        // an opaque one spanning 3 to 5, a background starting at 4 is kept and one starting at 6
        // ends the loop.
        if (lo > limit)
            break;
        Entry& e = m_table[i];
        e = {lo, -1, int32_t(i) - 1, int32_t(i) + 1};
        if (!g->isTransparent() && hi < limit)
            limit = hi;
        // The depth varies over the image, so apply has to ask for it at each pixel. Such entries
        // are chained through nextRanged, highest index first.
        if (hi > lo)
        {
            e.nextRanged = m_rangedHead;
            m_rangedHead = int32_t(i);
        }
        ++used;
    }
    m_table[size_t(used) - 1].next = -1;
    // Stored last with release order, so that the acquire load in apply goes with a filled table.
    m_used.store(used, std::memory_order_release);
}

// Builds the merged list in a new array and leaves in untouched. The early returns do not write
// out, so callers pass it as a copy of in and compare the elements pointers to learn whether
// anything was merged. The caller holds the read guard.
void A_Buffer::ABG_Context::apply(long x, long y, pixelInfo& out, const pixelInfo& in) const
{
    const long used = m_used.load(std::memory_order_acquire);
    if (used == 0)
        return;
    // An opaque last element hides what starts beyond its zmax: depths 2, 5 and 9 against a zmax
    // of 6 leave n at 2.
    float cut = A_Buffer::FarDepth;
    if (in.count > 0 && !in.elements[in.count - 1]->isTransparent())
        cut = in.elements[in.count - 1]->zmax;
    long n = 0;
    while (n < used && m_table[size_t(n)].depth <= cut)
        ++n;
    if (n == 0)
        return;
    // The list may not outgrow its count.
    n = std::min<long>(n, MaxCount - in.count);
    if (n <= 0)
        return;

    const Projector& projector = m_buffer->m_projector;
    std::vector<Candidate>& c = tCandidates;
    // getABV is called while this table is walked, so it may not start another apply on the same
    // thread.
    c.clear();
    for (long i = 0; i < n; ++i)
        c.push_back({m_table[size_t(i)].depth, int32_t(i)});
    // Backgrounds whose depth varies move to their place at this pixel.
    for (int32_t r = m_rangedHead; r >= 0; r = m_table[size_t(r)].nextRanged)
    {
        if (r >= n)
            continue;
        const float d = m_list[size_t(r)]->getDepth(x, y, projector);
        if (!(d <= cut))
            return;
        // Earlier moves may have shifted the candidates, so this one is found by its index. If
        // background 0, listed at depth 2, lies at 7 here, it moves behind background 1 at 5.
        auto at =
            std::find_if(c.begin(), c.end(), [r](const Candidate& k) { return k.index == r; });
        c.erase(at);
        auto to = std::upper_bound(c.begin(), c.end(), d,
                                   [](float v, const Candidate& k) { return v < k.depth; });
        c.insert(to, Candidate{d, r});
    }

    A_Buffer* buffer = m_buffer;
    const long capacity = in.count + n;
    ABV_C** a = buffer->allocABV_C(capacity);
    if (in.count > 0)
        std::memcpy(a, in.elements, size_t(in.count) * sizeof(ABV_C*));
    pixelInfo merged{in.count, int16_t(capacity), a};
    const float lastZmin = in.count > 0 ? in.elements[in.count - 1]->zmin : -A_Buffer::FarDepth;
    for (const Candidate& k : c)
    {
        ABV_C* e = m_list[size_t(k.index)]->getABV(x, y, projector, buffer->m_pmr);
        if (!e)
            continue;
        // Candidates come in ascending depth, so one beyond the last own element's zmin is
        // appended without a search.
        const short pos = k.depth <= lastZmin ? search(&merged, e->zmin) : merged.count;
        std::memmove(a + pos + 1, a + pos, size_t(merged.count - pos) * sizeof(ABV_C*));
        a[pos] = e;
        ++merged.count;
        // The remaining candidates are no nearer, so the merge can stop. With own elements A and B
        // and an opaque background placed between them, the list ends as A, background; B is
        // dropped from it but not released, since the pixel still owns it.
        if (!e->isTransparent())
        {
            // What lies behind it is left out.
            for (short j = short(pos + 1); j < merged.count; ++j)
            {
                if (!holds(in, a[j]))
                    buffer->release(a[j]);
                a[j] = nullptr;
            }
            merged.count = short(pos + 1);
            break;
        }
    }
    out = merged;
}

// Releases what apply created and gives back its array. Own elements keep their order in out, so
// one cursor can pass over them: with in as A, C and out as A, B, C, only B is released. If both
// share one array, nothing was merged and nothing may be freed.
void A_Buffer::ABG_Context::unapply(pixelInfo& out, const pixelInfo& in) const
{
    if (out.elements == in.elements)
        return;
    short j = 0;
    for (short i = 0; i < out.count; ++i)
    {
        ABV_C* e = out.elements[i];
        if (j < in.count && e == in.elements[j])
            ++j;
        else if (!holds(in, e))
            m_buffer->release(e);
    }
    m_buffer->freeABV_C(out.allocated, out.elements);
    out = in;
}

long A_Buffer::ABG_Context::SizeOf() const
{
    long n = 4;
    for (const ABG_C* g : m_list)
        n += ABE_Fabric::sizeOfGlobalRecord(*g);
    return n;
}

long A_Buffer::ABG_Context::Pack(char* out) const
{
    putI32(out, int32_t(m_list.size()));
    long n = 4;
    for (const ABG_C* g : m_list)
        n += ABE_Fabric::writeGlobalRecord(*g, out + n);
    return n;
}

// Adds the backgrounds read to those already present and returns the bytes consumed, or -1. They
// are gathered in read first, so that a failing record leaves m_list as it was.
long A_Buffer::ABG_Context::Unpack(const char* in, long available)
{
    if (available < 4)
        return -1;
    const int32_t count = getI32(in);
    // Bounds the count before it drives the loop: 40 available bytes admit at most 36 / 12 = 3
    // records.
    if (count < 0 || count > (available - 4) / 12)
        return -1;
    std::vector<ABG_C*> read;
    long n = 4;
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    for (int32_t i = 0; i < count; ++i)
    {
        ABE* e = nullptr;
        const long used = fabric.readGlobalRecord(in + n, available - n, e);
        if (used < 0)
        {
            for (ABG_C* g : read)
                delete g;
            return -1;
        }
        n += used;
        if (ABG_C* g = dynamic_cast<ABG_C*>(e))
            read.push_back(g);
        else
            ABE_Fabric::release(e, nullptr); // not a background: skipped
    }
    for (ABG_C* g : read)
    {
        const float d = g->getMinDepth();
        auto at = std::upper_bound(m_list.begin(), m_list.end(), d,
                                   [](float v, const ABG_C* b) { return v < b->getMinDepth(); });
        m_list.insert(at, g);
    }
    update(false);
    return n;
}

// Redirects the caller's p to a merged copy, which the destructor takes apart again. The pixel's
// own list must stay unchanged while this object lives, because unapply tells created elements
// from own ones by comparing with it.
A_Buffer::ABG_Applier::ABG_Applier(const A_Buffer* buffer, long x, long y, const pixelInfo*& p)
    : m_copy(*p), m_original(p), m_buffer(buffer)
{
    const ABG_Context& context = buffer->abgContext;
    if (context.getUsed() == 0)
        return;
    // The read guard is held until the destructor, so putABG, updateABGs and mergeABGs cannot
    // change the backgrounds while the merged list is in use.
    context.getGuard().WaitToRead(-1);
    m_reading = true;
    context.apply(x, buffer->get_original_y(y), m_copy, *p);
    p = &m_copy;
}

A_Buffer::ABG_Applier::~ABG_Applier()
{
    if (!m_reading)
        return;
    m_buffer->abgContext.unapply(m_copy, *m_original);
    m_buffer->abgContext.getGuard().DoneReading();
}

// --- buffer operations on backgrounds --------------------------------------------------------

bool A_Buffer::putABG(void* owner, ABG_C* background)
{
    if (!background)
        return false;
    GSWMRWriteLock lock(abgContext.getGuard());
    // An owner can have one background. The argument is taken over either way: a second one for
    // the same owner is deleted, so the caller may not use it after a refusal.
    for (long i = 0; i < abgContext.getCount(); ++i)
        if (abgContext.get(i)->getOwner() == owner)
        {
            delete background;
            return false;
        }
    background->setOwner(owner);
    abgContext.put(background);
    return true;
}

// Needed after the depths of stored backgrounds have changed, because both the order of the list
// and the table depend on them.
void A_Buffer::updateABGs()
{
    GSWMRWriteLock lock(abgContext.getGuard());
    abgContext.update(true);
}

void A_Buffer::applyHLine(long y)
{
    if (y < 0 || y >= get_height() || abgContext.getUsed() == 0)
        return;
    GSWMRReadLock lock(abgContext.getGuard());
    for (long x = 0; x < get_width(); ++x)
    {
        pixelInfo* p = getPixelInfo(x, y);
        pixelInfo out = *p;
        abgContext.apply(x, get_original_y(y), out, *p);
        if (out.elements == p->elements)
            continue;
        // The elements now live in the new array; those left out go.
        for (short i = 0; i < p->count; ++i)
            if (!holds(out, p->elements[i]))
                release(p->elements[i]);
        freeArray(p);
        *p = out;
    }
}

// Each row drops its read guard before the write guard is requested. The backgrounds are then
// emptied, because a later read would merge them into the pixels a second time.
void A_Buffer::mergeABGs()
{
    for (long y = 0; y < get_height(); ++y)
        applyHLine(y);
    GSWMRWriteLock lock(abgContext.getGuard());
    abgContext.empty();
}

// --- caches ----------------------------------------------------------------------------------

struct A_Buffer::Caches
{
    // An element that has not reached its pixel yet; the ring owns it until it is inserted, glued
    // into another or dropped.
    struct Waiting
    {
        long y;
        ABV_C* e;
    };
    struct Ring
    {
        int32_t head = -1; // the most recent entry
        int32_t count = 0;
        long puts = 0; // entries offered, and those that needed no new one
        long hits = 0;
    };

    long insertSize = 0;
    long drawSize = 0;
    std::vector<Waiting> waiting; // insertSize per column
    std::vector<Ring> insertRings;
    std::vector<long> points; // rows, drawSize per column
    std::vector<Ring> drawRings;
};

void A_Buffer::CachesDeleter::operator()(Caches* c) const
{
    delete c;
}

// Releases the waiting elements without inserting them. The draw rings hold plain row numbers and
// are just reset; the puts and hits counters stay.
void A_Buffer::dropWaiting()
{
    if (!m_caches)
        return;
    Caches& c = *m_caches;
    for (size_t x = 0; x < c.insertRings.size(); ++x)
    {
        Caches::Ring& r = c.insertRings[x];
        for (int32_t k = 0; k < r.count; ++k)
        {
            // Steps back from the newest entry with wrap-around: size 4, head 1 and k 3 give (1 -
            // 3 + 4) % 4 = 2.
            const long i = (r.head - k + c.insertSize) % c.insertSize;
            release(c.waiting[x * size_t(c.insertSize) + size_t(i)].e);
        }
        r.head = -1, r.count = 0;
    }
    for (Caches::Ring& r : c.drawRings)
        r.head = -1, r.count = 0;
}

// Waiting elements, backgrounds and pixel lists all go, so backgrounds have to be put after this
// call. The ring sizes are fixed here as well: a later change of the cache size members does not
// resize the rings.
void A_Buffer::initCaches()
{
    deleteCaches();
    {
        GSWMRWriteLock lock(abgContext.getGuard());
        abgContext.empty();
    }
    releaseAll();
    if (!m_pmr && FixedAlloc::Enabler::m_is_enabled)
        makeRegistry(get_width(), get_height());
    std::unique_ptr<Caches, CachesDeleter> c(new Caches);
    const size_t w = size_t(std::max(get_width(), 0));
    c->insertSize = std::max<long>(m_insertCacheSize, 0);
    c->drawSize = std::max<long>(m_drawCacheSize, 0);
    c->waiting.assign(w * size_t(c->insertSize), Caches::Waiting{0, nullptr});
    // At size 0 there are no rings: flushCaches and ResolveAlone take an empty vector to mean that
    // the cache is off.
    c->insertRings.assign(c->insertSize > 0 ? w : 0, Caches::Ring{});
    c->points.assign(w * size_t(c->drawSize), 0);
    c->drawRings.assign(c->drawSize > 0 ? w : 0, Caches::Ring{});
    m_caches = std::move(c);
}

void A_Buffer::deleteCaches()
{
    dropWaiting();
    m_caches.reset();
}

A_Buffer::CacheCounts A_Buffer::getCacheCounts() const
{
    CacheCounts n;
    if (!m_caches)
        return n;
    for (const Caches::Ring& r : m_caches->insertRings)
    {
        n.inserts += r.puts;
        n.merged += r.hits;
    }
    for (const Caches::Ring& r : m_caches->drawRings)
    {
        n.redraws += r.puts;
        n.redrawsSaved += r.hits;
    }
    return n;
}

// Takes ownership of e. With the cache on, e waits in its column's ring so that later overlapping
// pieces of the same surface can be glued to it; it reaches the pixel when newer entries push it
// out or flushCaches runs.
void A_Buffer::insertElement(long x, long y, ABV_C* e)
{
    if (!m_caches || m_caches->insertSize <= 0 || m_insertCacheSize <= 0)
    {
        if (insert(getPixelInfo(x, y), e))
            invalidatePixel(x, y);
        return;
    }
    // Each column has its ring of N: the column lies in the buffer.
    MRV_CHECK_IN(x, 0L, long(get_width()));
    Caches& c = *m_caches;
    const long N = c.insertSize;
    Caches::Waiting* ring = c.waiting.data() + size_t(x) * size_t(N);
    Caches::Ring& r = c.insertRings[size_t(x)];
    MRV_CHECK_LE(r.count, N);
    ++r.puts;
    for (long k = 0, i = r.head; k < r.count; ++k, i = i == 0 ? N - 1 : i - 1)
    {
        ABV_C* old = ring[i].e;
        if (ring[i].y == y && old->zmin <= e->zmax && old->zmax >= e->zmin &&
            old->surf_id == e->surf_id)
        {
            e->glue(old);
            release(old);
            // The glued entry becomes the newest by trading places with the head; if i is the
            // head, both writes hit the same slot.
            ring[i] = ring[r.head];
            ring[r.head] = {y, e};
            ++r.hits;
            return;
        }
    }
    r.head = r.head + 1 == N ? 0 : r.head + 1;
    if (r.count == N)
    {
        // In a full ring the slot after the newest holds the oldest entry, which is copied out
        // before e overwrites it.
        const Caches::Waiting out = ring[r.head];
        ring[r.head] = {y, e};
        if (insert(getPixelInfo(x, out.y), out.e))
            invalidatePixel(x, out.y);
        return;
    }
    ring[r.head] = {y, e};
    ++r.count;
}

// Defers the redraw, so that a pixel changed repeatedly is drawn once, when its row leaves the
// ring. Without a draw cache it is drawn at once.
void A_Buffer::invalidatePixel(long x, long y)
{
    if (!m_caches || m_caches->drawSize <= 0 || m_drawCacheSize <= 0)
    {
        drawPixel(x, y);
        return;
    }
    MRV_CHECK_IN(x, 0L, long(get_width()));
    Caches& c = *m_caches;
    const long N = c.drawSize;
    long* ring = c.points.data() + size_t(x) * size_t(N);
    Caches::Ring& r = c.drawRings[size_t(x)];
    MRV_CHECK_LE(r.count, N);
    ++r.puts;
    // A row waits once at most, in the ring's first count places (it fills
    // from 0 and then stays full): where it is found does not depend on the
    // order of the search, which looks at every place without stopping.
    long at = -1;
    for (long i = 0; i < r.count; ++i)
        at = ring[i] == y ? i : at;
    if (at >= 0)
    {
        // With rows 5, 8, 9 and head at 2, a repeat of 5 gives 9, 8, 5; in a full ring of 3 the
        // next new row then pushes out 9.
        std::swap(ring[at], ring[r.head]);
        ++r.hits;
        return;
    }
    r.head = r.head + 1 == N ? 0 : r.head + 1;
    if (r.count == N)
    {
        const long oldest = ring[r.head];
        ring[r.head] = y;
        drawPixel(x, oldest);
        return;
    }
    ring[r.head] = y;
    ++r.count;
}

// Insertions drain first, because they add rows to the draw ring that is drained after them.
void A_Buffer::flushCaches(long first, long last)
{
    first = std::max(first, 0L);
    last = std::min(last, long(get_width()) - 1);
    for (long x = first; x <= last; ++x)
    {
        if (m_caches && !m_caches->insertRings.empty())
        {
            Caches& c = *m_caches;
            const long N = c.insertSize;
            Caches::Waiting* ring = c.waiting.data() + size_t(x) * size_t(N);
            const Caches::Ring r = c.insertRings[size_t(x)];
            c.insertRings[size_t(x)].head = -1;
            c.insertRings[size_t(x)].count = 0;
            for (int32_t k = 0; k < r.count; ++k)
            {
                const Caches::Waiting w = ring[(r.head - k + N) % N];
                if (insert(getPixelInfo(x, w.y), w.e))
                    invalidatePixel(x, w.y);
            }
        }
        if (m_caches && !m_caches->drawRings.empty())
        {
            Caches& c = *m_caches;
            const long N = c.drawSize;
            const long* ring = c.points.data() + size_t(x) * size_t(N);
            const Caches::Ring r = c.drawRings[size_t(x)];
            c.drawRings[size_t(x)].head = -1;
            c.drawRings[size_t(x)].count = 0;
            for (int32_t k = 0; k < r.count; ++k)
                drawPixel(x, ring[(r.head - k + N) % N]);
        }
        // Empty pixels may have had no insertion to trigger a redraw; drawing them lets the
        // backgrounds show.
        for (long y = 0; y < get_height(); ++y)
            if (getPixelInfo(x, y)->count == 0)
                drawPixel(x, y);
    }
}

// --- redrawing -------------------------------------------------------------------------------

void A_Buffer::drawPixel(long x, long y)
{
    if (!inImage(x, y))
        return;
    const pixelInfo* p = getPixelInfo(x, y);
    const pixelInfo* own = p;
    ABG_Applier applied(this, x, y, p);
    const RGBA_Color c = resolvedPixel(p, own, x, y);
    PixelMap::set_pixel(int(x), int(y), c);
    // The depth buffer gets the front of the merged list, backgrounds included; an empty list
    // leaves it unchanged.
    if (p->count > 0 && Z_Buffer::inside(x, y))
        (*this)[x][y] = p->elements[0]->zmin;
    if (get_draw_surface())
        get_draw_surface()->put_pixel(x, y, RGB_Color(c.red, c.green, c.blue));
}

// Computes the colour that one sample would show in an empty pixel, without storing it in the
// buffer. With out null it just tells whether that can be done. An element waiting anywhere in the
// column rules it out, whatever its row.
bool A_Buffer::ResolveAlone(long x, long y, float z, const RGB_Color& c, RGB_Color* out)
{
    if (!inImage(x, y) || getPixelInfo(x, y)->count != 0)
        return false;
    const AbstractImage::MapFormat format = get_format();
    if (format != AbstractImage::RGBAlpha && format != AbstractImage::RGB)
        return false;
    if (m_caches && !m_caches->insertRings.empty() && m_caches->insertRings[size_t(x)].count > 0)
        return false;
    if (!out)
        return true;
    // The sample as PutPixel makes it, in a list of its own.
    ABV_C* e = ABV_C::create(m_pmr, z, RGBA_Color(c.red, c.green, c.blue, 0));
    ABV_C* list[1] = {e};
    const pixelInfo alone{1, 1, list};
    const pixelInfo* p = &alone;
    {
        // The inner block ends the applier before e is released, because unapply still compares
        // against the list that holds e.
        ABG_Applier applied(this, x, y, p);
        const RGBA_Color c = resolvedPixel(p, &alone, x, y);
        *out = RGB_Color(c.red, c.green, c.blue);
    }
    release(e);
    return true;
}
