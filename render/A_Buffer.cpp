#include "render/A_Buffer.h"
#include "base/Check.h"

#include "render/ABE_Stock.h"
#include "render/GRenderer.h"

#include "math/GClippingVolume.h"
#include "math/ViewportRecords.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

short A_Buffer::Limit = 20;
short A_Buffer::Reserved = 4;
int32_t A_Buffer::MDeltaUp = 3;
int32_t A_Buffer::MDeltaDown = 6;
short A_Buffer::m_insertCacheSize = 12;
short A_Buffer::m_drawCacheSize = 12;
A_Buffer::DepthMode A_Buffer::tellDepthMode = A_Buffer::DepthOpaque;
namespace
{
/// The calling thread's depth mode, 0 while none is set.
thread_local int tThreadDepthMode = 0;
} // namespace

A_Buffer::ThreadDepthMode::ThreadDepthMode(DepthMode mode) : m_former(tThreadDepthMode)
{
    tThreadDepthMode = int(mode);
}

A_Buffer::ThreadDepthMode::~ThreadDepthMode()
{
    tThreadDepthMode = m_former;
}

void A_Buffer::ThreadDepthMode::set(DepthMode mode)
{
    tThreadDepthMode = int(mode);
}

A_Buffer::DepthMode A_Buffer::getTellDepthMode()
{
    return tThreadDepthMode ? DepthMode(tThreadDepthMode) : tellDepthMode;
}
short A_Buffer::m_pairBlendDepth = 4;
short A_Buffer::m_indexedLength = 64;
ABV_C* A_Buffer::m_filters = nullptr;
std::atomic<A_Buffer*> A_Buffer::lastABuffer{nullptr};

namespace
{
// The registered scene bodies.
std::vector<ABS_C*>& bodies()
{
    static std::vector<ABS_C*> list;
    return list;
}

// Working lists of insertion and packing, per thread; short insertion
// lists stay on the stack.
thread_local std::vector<ABV_C*> tList;
thread_local std::vector<ABV_C*> tPack;
constexpr long kLocalList = 64;
// The first arrays of the lists lie in blocks of this many pixels in
// picture order.
constexpr long kRunShift = 10;
constexpr long kRunMask = (1L << kRunShift) - 1;

/// Room for n entries: `local` (kLocalList of them) or the thread's list.
ABV_C** workingList(ABV_C** local, long n)
{
    if (n <= kLocalList)
        return local;
    tList.resize(size_t(n));
    return tList.data();
}

/// Writes arr[0, pos), `inserted` (when not null) and arr[pos, end) into
/// `list`; returns the count.
long layOut(ABV_C** list, ABV_C* const* arr, long pos, ABV_C* inserted, long end)
{
    std::memcpy(list, arr, size_t(pos) * sizeof(ABV_C*));
    long m = pos;
    if (inserted)
        list[m++] = inserted;
    std::memcpy(list + m, arr + pos, size_t(end - pos) * sizeof(ABV_C*));
    return m + end - pos;
}

void raiseMax(std::atomic<long>& v, long x)
{
    long cur = v.load(std::memory_order_relaxed);
    while (x > cur && !v.compare_exchange_weak(cur, x, std::memory_order_relaxed))
    {
    }
}

// Arrays up to this many entries come from the pools, in blocks of a
// multiple of four entries.
constexpr long kPooledArray = 24;
size_t arrayBlock(long n)
{
    return size_t((n + 3) & ~3L) * sizeof(ABV_C*);
}
// Larger arrays come from the heap behind a head of this many bytes, which
// holds the list's index.
constexpr size_t kArrayHead = 16;

// The pools of the short arrays.
struct ArrayPools
{
    ArrayPools()
    {
        for (long k = 1; k <= kPooledArray / 4; ++k)
            FixedAlloc::PoolManagerRegistry::templatePMR.registerPoolManager(arrayBlock(4 * k), 0,
                                                                             8);
    }
} gArrayPools;

// Surface line samples carry this number.
constexpr long kLineSurface = 13022001;

void writeLineSample(A_Buffer& buffer, long x, long y, float depth, float opacity,
                     const GFColor& color, long id, bool with_id)
{
    ABV_C* e = with_id ? ABV_id::create(buffer.getPMR(), depth, opacity, color, kLineSurface, id)
                       : ABV_C::create(buffer.getPMR(), depth, opacity, color, kLineSurface);
    if (e)
        buffer.PutABV(x, y, e);
}

struct InstallLineWriter
{
    InstallLineWriter() { GRenderer::SetABufferLineSampleWriter(&writeLineSample); }
} gInstallLineWriter;
} // namespace

// --- class-wide values ---------------------------------------------------------------------

void A_Buffer::setLimit(short v)
{
    if (v > 2 && v >= MDeltaDown && v > Reserved)
        Limit = v;
}

void A_Buffer::setReserved(short v)
{
    if (v < Limit)
        Reserved = v;
}

void A_Buffer::setGrowUpDelta(short v)
{
    if (v > 0 && v <= MDeltaDown)
        MDeltaUp = v;
}

void A_Buffer::setGrowDownDelta(short v)
{
    if (v >= MDeltaUp && v <= Limit)
        MDeltaDown = v;
}

long A_Buffer::PutABS(ABS_C* body)
{
    std::vector<ABS_C*>& list = bodies();
    // A body already listed keeps its place: registering twice lists it
    // once, and one RemoveABS takes it out.
    const auto it = std::find(list.begin(), list.end(), body);
    if (it != list.end())
        return long(it - list.begin());
    list.push_back(body);
    body->SetShaderID(long(list.size()) - 1);
    return long(list.size()) - 1;
}

void A_Buffer::RemoveABS(ABS_C* body)
{
    std::vector<ABS_C*>& list = bodies();
    auto it = std::find(list.begin(), list.end(), body);
    if (it == list.end())
        return;
    it = list.erase(it);
    for (; it != list.end(); ++it)
        (*it)->SetShaderID(long(it - list.begin()));
}

ABS_C* A_Buffer::GetABS(long i)
{
    const std::vector<ABS_C*>& list = bodies();
    return i >= 0 && i < long(list.size()) ? list[size_t(i)] : nullptr;
}

long A_Buffer::GetABSCount()
{
    return long(bodies().size());
}

// --- construction --------------------------------------------------------------------------

A_Buffer::A_Buffer(long width, long height, AbstractImage::MapFormat format)
    : Z_Buffer(width, height, format == AbstractImage::RGB ? AbstractImage::RGBAlpha : format)
{
    m_globals.assign(size_t(GetABSCount()), nullptr);
    makePixels();
    lastABuffer.store(this);
}

A_Buffer::A_Buffer(const A_Buffer& other) : Z_Buffer(other)
{
    m_fillColor = other.m_fillColor;
    m_fillOpacity = other.m_fillOpacity;
    m_fillDepth = other.m_fillDepth;
    m_fullMask = other.m_fullMask;
    m_subsamples = other.m_subsamples;
    m_projector = other.m_projector;
    m_yShift = other.m_yShift;
    if (FixedAlloc::Enabler::m_is_enabled)
        makeRegistry(other.get_width(), other.get_height());
    makePixels();
    copyFrom(other);
    lastABuffer.store(this);
}

A_Buffer& A_Buffer::operator=(const A_Buffer& other)
{
    if (this == &other)
        return *this;
    deleteCaches();
    releaseAll();
    if (m_pmr)
    {
        dropRegistry();
        makeRegistry(other.get_width(), other.get_height());
    }
    Z_Buffer::operator=(other);
    makePixels();
    copyFrom(other);
    m_worstPack.store(other.getWorstPackResult());
    m_timesPacked.store(other.getTimesPacked());
    m_sumPack.store(other.getSumPackResult());
    m_yShift = other.m_yShift;
    m_fillColor = other.m_fillColor;
    m_fillOpacity = other.m_fillOpacity;
    m_fillDepth = other.m_fillDepth;
    m_fullMask = other.m_fullMask;
    m_subsamples = other.m_subsamples;
    return *this;
}

A_Buffer& A_Buffer::operator=(const Z_Buffer& other)
{
    if (static_cast<const Z_Buffer*>(this) == &other)
        return *this;
    deleteCaches();
    releaseAll();
    dropRegistry();
    Z_Buffer::operator=(other);
    makePixels();
    for (auto* c : {&m_worstPack, &m_timesPacked, &m_sumPack})
        c->store(0);
    m_yShift = 0;
    m_fillDepth = other.get_max_allowed_depth();
    return *this;
}

A_Buffer::~A_Buffer()
{
    deleteCaches();
    if (m_pmr && m_pixels)
    {
        // The pools and the pixel table go next: only the arrays taken
        // from the heap are given back, and no pixel is cleared.
        dropWaiting();
        if (m_pixelsHeld.load(std::memory_order_relaxed))
            for (long i = 0; i < m_pixelCount; ++i)
                if (m_pixels[i].allocated > kPooledArray)
                    freeArray(&m_pixels[i]);
    }
    else
        releaseAll();
    dropRunArrays();
    std::free(m_pixels);
    A_Buffer* self = this;
    lastABuffer.compare_exchange_strong(self, nullptr);
    dropRegistry();
    for (ABS_C* g : m_globals)
        delete g;
}

void A_Buffer::copyFrom(const A_Buffer& other)
{
    abgContext = other.abgContext;
    for (ABS_C* g : m_globals)
        delete g;
    m_globals.assign(other.m_globals.size(), nullptr);
    for (size_t i = 0; i < other.m_globals.size(); ++i)
        if (const ABS_C* g = other.m_globals[i])
            if (ABS_C* c = static_cast<ABS_C*>(g->clone(nullptr, nullptr)))
            {
                c->SetShaderID(long(i));
                m_globals[i] = c;
            }
    const long n = std::min(m_pixelCount, other.m_pixelCount);
    for (long i = 0; i < n; ++i)
    {
        const pixelInfo& src = other.m_pixels[i];
        if (src.allocated <= 0)
            continue;
        pixelInfo& dst = m_pixels[i];
        dst.elements = allocABV_C(src.allocated);
        dst.allocated = src.allocated;
        short k = 0;
        for (short j = 0; j < src.count; ++j)
        {
            const ABV_C* e = src.elements[j];
            const long g = e->globID();
            ABS_C* body = g >= 0 && g < long(m_globals.size()) ? m_globals[size_t(g)] : nullptr;
            if (ABV_C* c = static_cast<ABV_C*>(e->clone(m_pmr, body)))
                dst.elements[k++] = c;
        }
        dst.count = k;
    }
}

void A_Buffer::makePixels()
{
    dropRunArrays();
    std::free(m_pixels);
    m_pixelCount = long(get_width()) * long(get_height());
    m_runCount = m_pixelCount > 0 ? ((m_pixelCount - 1) >> kRunShift) + 1 : 0;
    m_runArrays.reset(m_runCount > 0 ? new std::atomic<ABV_C**>[size_t(m_runCount)]() : nullptr);
    m_runStride = MDeltaUp;
    m_pixels =
        static_cast<pixelInfo*>(std::calloc(size_t(std::max(m_pixelCount, 1L)), sizeof(pixelInfo)));
    if (!m_pixels)
        throw std::bad_alloc();
}

void A_Buffer::releaseAll()
{
    if (!m_pixels)
        return;
    dropWaiting();
    // A frame empties the buffer several times over (caches, colour,
    // depth): the pixels are walked only when one took an array since.
    const bool held = m_pixelsHeld.exchange(false, std::memory_order_relaxed);
    if (m_pmr)
    {
        // The pools take back the elements and short arrays at once.
        if (held)
        {
            for (long i = 0; i < m_pixelCount; ++i)
                if (m_pixels[i].allocated > kPooledArray)
                    freeArray(&m_pixels[i]);
            std::memset(static_cast<void*>(m_pixels), 0, size_t(m_pixelCount) * sizeof(pixelInfo));
        }
        m_pmr->FreeAllItems();
        return;
    }
    if (!held)
        return;
    for (long i = 0; i < m_pixelCount; ++i)
    {
        pixelInfo& p = m_pixels[i];
        for (short j = 0; j < p.count; ++j)
            p.elements[j]->deleteThis(nullptr);
        freeArray(&p);
        p.elements = nullptr;
        p.count = p.allocated = 0;
    }
}

int A_Buffer::get_buffer_format() const
{
    return 5;
}

void A_Buffer::resize(long width, long height)
{
    deleteCaches();
    releaseAll();
    dropRegistry();
    Z_Buffer::resize(width, height);
    makePixels();
    for (auto* c : {&m_worstPack, &m_timesPacked, &m_sumPack})
        c->store(0);
}

void A_Buffer::FillBuffer(const RGB_Color& c, float depth)
{
    Z_Buffer::FillBuffer(c, depth);
    m_fillColor = GFColor(c);
    m_fillDepth = depth;
    releaseAll();
    m_worstPack.store(0);
    m_timesPacked.store(0);
    m_sumPack.store(0);
}

void A_Buffer::ClearBuffer(const RGB_Color& c)
{
    FillBuffer(c, get_max_allowed_depth());
}

void A_Buffer::FillColor(const RGB_Color& c)
{
    Z_Buffer::FillColor(c);
    m_fillColor = GFColor(c);
    releaseAll();
    m_worstPack.store(0);
    m_timesPacked.store(0);
    m_sumPack.store(0);
}

void A_Buffer::FillDepth(float depth)
{
    Z_Buffer::FillDepth(depth);
    m_fillDepth = depth;
    releaseAll();
    m_worstPack.store(0);
    m_timesPacked.store(0);
    m_sumPack.store(0);
}

void A_Buffer::set_antialiasing_scheme(int scheme)
{
    if (scheme == 0)
    {
        m_fullMask = 1;
        m_subsamples = 1;
    }
    else if (scheme == 1)
    {
        m_fullMask = 0xFFFFFFFFu;
        m_subsamples = 32;
    }
}

void A_Buffer::set_projector_info(const ProjectorInfo& info, const GClippingVolume* clipping)
{
    m_projector.setProjectorInfo(info);
    if (clipping)
        m_projector.additional_clipping(*clipping);
}

ABS_C* A_Buffer::getGlobal(long id, ABS_C* source)
{
    if (id < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_globalsLock);
    if (id >= long(m_globals.size()))
        m_globals.resize(size_t(id) + 1, nullptr);
    ABS_C*& slot = m_globals[size_t(id)];
    if (!slot)
    {
        if (!source)
            source = GetABS(id);
        if (source)
            if ((slot = static_cast<ABS_C*>(source->clone(nullptr, nullptr))))
                slot->SetShaderID(id);
    }
    return slot;
}

Z_Buffer& toZfromA(Z_Buffer& z, A_Buffer& a)
{
    z = static_cast<const Z_Buffer&>(a);
    return z;
}

namespace
{
/// Before the first of n elements whose zmin >= z.
inline long lowerBound(ABV_C* const* a, long n, float z)
{
    if (n <= 32)
    {
        // Short lists: every comparison at once, without a chain of
        // dependent loads. When the elements in front of z come first (a
        // sorted list) their count is the place; else (NaN depths) the
        // halving below decides, as it always did.
        uint64_t front = 0;
        for (long i = 0; i < n; ++i)
        {
            // An element may straddle two cache lines: the glue walks read
            // the second one too, so fetch it alongside.
            __builtin_prefetch(&a[i]->mask);
            front |= uint64_t(a[i]->zmin < z) << i;
        }
        if ((front & (front + 1)) == 0)
            return std::countr_zero(front + 1);
    }
    // Depths come in any order, so the halving takes no branch.
    long lo = 0, hi = n;
    while (lo < hi)
    {
        const long mid = (lo + hi) >> 1;
        const long below = -long(a[mid]->zmin < z); // all ones or zero
        lo += (mid + 1 - lo) & below;
        hi = mid + ((hi - mid) & below);
    }
    return lo;
}
} // namespace

// --- the index of long lists ----------------------------------------------------------------

/// How many elements of each surface a long list holds (open addressing on
/// the surface id; a slot keeps its id when its count falls to 0), and a
/// depth in front of which no opaque element of the list ends: a bound,
/// which elements leaving the list may leave lower than it need be.
struct A_Buffer::ListIndex
{
    struct Slot
    {
        int32_t surface;
        int32_t count; // -1: free
    };
    std::vector<Slot> slots;
    long taken = 0;
    int shift = 32;
    float opaqueFront = FLT_MAX;
    /// Whether the list is in order of near depth, without a depth that is
    /// not a number: then its ends bound the place of a new element. Only
    /// such an element can put it out of order, and it stays so.
    bool ordered = true;

    explicit ListIndex(long n) { resize(4 * n); }
    void resize(long want)
    {
        int bits = 7;
        while ((1L << bits) < want)
            ++bits;
        slots.assign(size_t(1) << bits, Slot{0, -1});
        shift = 32 - bits;
        taken = 0;
    }
    /// The surface's slot, or the free one where it would go.
    Slot& at(int32_t surface)
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = size_t((uint32_t(surface) * 0x9E3779B1u) >> shift);; i = (i + 1) & mask)
            if (slots[i].count < 0 || slots[i].surface == surface)
                return slots[i];
    }
    bool holds(int32_t surface) { return at(surface).count > 0; }
    void add(const ABV_C* e)
    {
        if (std::isnan(e->zmin))
            ordered = false;
        Slot* s = &at(e->surf_id);
        if (s->count < 0)
        {
            if (2 * (taken + 1) > long(slots.size()))
            {
                rehash();
                s = &at(e->surf_id);
            }
            *s = Slot{e->surf_id, 0};
            ++taken;
        }
        ++s->count;
    }
    void remove(const ABV_C* e) { --at(e->surf_id).count; }
    /// Where depth z goes: an end of the list, else as `lowerBound` finds.
    long place(ABV_C* const* arr, long n, float z) const
    {
        if (ordered)
        {
            if (arr[n - 1]->zmin < z)
                return n;
            if (!(arr[0]->zmin < z))
                return 0;
        }
        return lowerBound(arr, n, z);
    }
    /// The surfaces still held, in a table four times their number.
    void rehash()
    {
        std::vector<Slot> old;
        old.swap(slots);
        long live = 0;
        for (const Slot& s : old)
            live += s.count > 0;
        resize(4 * (live + 1));
        for (const Slot& s : old)
            if (s.count > 0)
            {
                at(s.surface) = s;
                ++taken;
            }
    }
    /// An element that joined the list or changed in it.
    void changed(const ABV_C* e)
    {
        if (e->zmax < opaqueFront && !e->transparent())
            opaqueFront = e->zmax;
    }
};

short A_Buffer::search(const pixelInfo* p, float z)
{
    return short(lowerBound(p->elements, p->count, z));
}

short A_Buffer::search(long x, long y, float z) const
{
    const pixelInfo* p = getPixelInfo(x, y);
    if (p->elements)
        return search(p, z);
    return z > GetDepth(x, y) ? 1 : 0;
}

void A_Buffer::store(pixelInfo* p, ABV_C* const* list, long n, long capacity)
{
    const long oldCount = p->count;
    if (capacity != p->allocated)
    {
        ABV_C** a = allocABV_C(capacity);
        std::memcpy(a, list, size_t(n) * sizeof(ABV_C*));
        freeArray(p);
        p->elements = a;
        p->allocated = int16_t(capacity);
    }
    else
    {
        if (list != p->elements)
            std::memmove(p->elements, list, size_t(n) * sizeof(ABV_C*));
        for (long i = n; i < oldCount; ++i)
            p->elements[i] = nullptr;
    }
    p->count = int16_t(n);
}

// --- element arrays ------------------------------------------------------------------------

ABV_C** A_Buffer::allocABV_C(long n)
{
    if (n <= 0)
        return nullptr;
    markHeld();
    if (m_pmr && n <= kPooledArray)
    {
        FixedAlloc::PoolManager* pool = m_arrayPools[(n + 3) >> 2];
        void* block = pool ? pool->alloc() : m_pmr->alloc(arrayBlock(n));
        std::memset(block, 0, size_t(n) * sizeof(ABV_C*));
        return static_cast<ABV_C**>(block);
    }
    // A heap array carries its list's index slot in front.
    void* raw = ::operator new(kArrayHead + size_t(n) * sizeof(ABV_C*));
    std::memset(raw, 0, kArrayHead + size_t(n) * sizeof(ABV_C*));
    return reinterpret_cast<ABV_C**>(static_cast<char*>(raw) + kArrayHead);
}

void A_Buffer::freeABV_C(long n, ABV_C** elements)
{
    if (!elements)
        return;
    if (m_pmr && n <= kPooledArray)
    {
        if (FixedAlloc::PoolManager* pool = m_arrayPools[(n + 3) >> 2])
            pool->free(elements);
        else
            m_pmr->free(arrayBlock(n), elements);
    }
    else
    {
        delete indexSlot(elements);
        ::operator delete(reinterpret_cast<char*>(elements) - kArrayHead);
    }
}

A_Buffer::ListIndex*& A_Buffer::indexSlot(ABV_C** heapArray)
{
    return *reinterpret_cast<ListIndex**>(reinterpret_cast<char*>(heapArray) - kArrayHead);
}

void A_Buffer::makeRegistry(long width, long height)
{
    m_pmr = FixedAlloc::PoolManagerRegistry::buildPoolManagerRegistry(width, height);
    for (long k = 1; k <= kPooledArray / 4; ++k)
        m_arrayPools[k] = m_pmr->getPoolManager(arrayBlock(4 * k));
    m_samplePool = m_pmr->getPoolManager(sizeof(ABV_C));
}

void A_Buffer::dropRegistry()
{
    delete m_pmr;
    m_pmr = nullptr;
    std::fill(std::begin(m_arrayPools), std::end(m_arrayPools), nullptr);
    m_samplePool = nullptr;
}

void A_Buffer::dropRunArrays()
{
    for (long r = 0; r < m_runCount; ++r)
        std::free(m_runArrays[size_t(r)].exchange(nullptr, std::memory_order_relaxed));
}

ABV_C** A_Buffer::firstArray(pixelInfo* p)
{
    markHeld();
    if (MDeltaUp != m_runStride || m_runCount == 0)
        return allocABV_C(MDeltaUp);
    const long i = long(p - m_pixels);
    std::atomic<ABV_C**>& run = m_runArrays[size_t(i >> kRunShift)];
    ABV_C** block = run.load(std::memory_order_acquire);
    if (!block)
    {
        ABV_C** made = static_cast<ABV_C**>(
            std::calloc(size_t(1) << kRunShift, size_t(m_runStride) * sizeof(ABV_C*)));
        if (!made)
            return allocABV_C(MDeltaUp);
        // Threads of other columns may make it at the same time.
        if (run.compare_exchange_strong(block, made, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
            block = made;
        else
            std::free(made);
    }
    ABV_C** a = block + (i & kRunMask) * m_runStride;
    std::memset(a, 0, size_t(m_runStride) * sizeof(ABV_C*));
    return a;
}

bool A_Buffer::isRunEntry(const pixelInfo* p) const
{
    if (p->allocated != m_runStride || m_runCount == 0)
        return false;
    const long i = long(p - m_pixels);
    ABV_C** block = m_runArrays[size_t(i >> kRunShift)].load(std::memory_order_acquire);
    return block && p->elements == block + (i & kRunMask) * m_runStride;
}

bool A_Buffer::hasIndexSlot(const pixelInfo* p) const
{
    return (!m_pmr || p->allocated > kPooledArray) && !isRunEntry(p);
}

void A_Buffer::freeArray(pixelInfo* p)
{
    if (!p->elements || isRunEntry(p))
        return; // none, or the pixel's own entry of its run
    freeABV_C(p->allocated, p->elements);
}

void A_Buffer::freeABV_C(pixelInfo* p)
{
    for (short j = 0; j < p->count; ++j)
        release(p->elements[j]);
    freeArray(p);
    p->elements = nullptr;
    p->count = p->allocated = 0;
}

long A_Buffer::getTotUsed() const
{
    long n = 0;
    for (long i = 0; i < m_pixelCount; ++i)
        n += m_pixels[i].count;
    return n;
}

long A_Buffer::getTotAllocated() const
{
    long n = 0;
    for (long i = 0; i < m_pixelCount; ++i)
        n += m_pixels[i].allocated;
    return n;
}

long A_Buffer::getMaxUsed() const
{
    long n = 0;
    for (long i = 0; i < m_pixelCount; ++i)
        n = std::max<long>(n, m_pixels[i].count);
    return n;
}

long A_Buffer::getMaxAllocated() const
{
    long n = 0;
    for (long i = 0; i < m_pixelCount; ++i)
        n = std::max<long>(n, m_pixels[i].allocated);
    return n;
}

// --- insertion through an index ----------------------------------------------------------------

A_Buffer::ListIndex* A_Buffer::takeIndex(pixelInfo* p)
{
    ListIndex*& slot = indexSlot(p->elements);
    ListIndex* index = slot;
    slot = nullptr;
    if (!index)
    {
        index = new ListIndex(p->count);
        for (short i = 0; i < p->count; ++i)
        {
            ABV_C* e = p->elements[i];
            index->add(e);
            index->changed(e);
            if (i > 0 && !(p->elements[i - 1]->zmin <= e->zmin))
                index->ordered = false;
        }
    }
    return index;
}

// --- insertion -----------------------------------------------------------------------------

void A_Buffer::startList(pixelInfo* p, ABV_C* e)
{
    ABV_C** a = nullptr;
    if (!p->elements && MDeltaUp == m_runStride && m_runCount > 0)
    {
        // The pixel's entry of its run, when the run has its block.
        const long i = long(p - m_pixels);
        if (ABV_C** block = m_runArrays[size_t(i >> kRunShift)].load(std::memory_order_acquire))
        {
            markHeld();
            a = block + (i & kRunMask) * m_runStride;
            switch (m_runStride)
            {
            case 1:
                break;
            case 2:
                a[1] = nullptr;
                break;
            case 3:
                a[1] = a[2] = nullptr;
                break;
            default:
                std::memset(a + 1, 0, size_t(m_runStride - 1) * sizeof(ABV_C*));
            }
        }
    }
    if (!a)
    {
        freeArray(p);
        a = firstArray(p);
    }
    a[0] = e;
    p->elements = a;
    p->count = 1;
    p->allocated = int16_t(MDeltaUp);
}

ABV_C* A_Buffer::glueBackwards(ABV_C* const* arr, long pos, ABV_C* e)
{
    bool passed = false;
    const double L = e->zmin;
    for (long i = pos - 1; i >= 0; --i)
    {
        ABV_C* el = arr[i];
        if (el->surf_id != e->surf_id)
        {
            passed = true;
            continue;
        }
        if ((!passed && e->immediateGlue(el)) || L - double(el->zmax) <= 1e-12)
        {
            el->glue(e);
            release(e);
            return el;
        }
        break;
    }
    return e;
}

ABV_C** A_Buffer::glueForwards(ABV_C* const* arr, long n, long pos, ABV_C* cur, bool fresh,
                               ABV_C** local, long& m, long& stop, ListIndex* index)
{
    // Until something is glued the list keeps its order, so the working
    // list is only laid out at the first glue.
    ABV_C** list = nullptr;
    m = 0;
    double M = cur->zmax;
    bool passed = false;
    stop = n;
    for (long j = pos; j < n; ++j)
    {
        ABV_C* el = arr[j];
        if (double(el->zmin) > M + 1e-12)
        {
            const bool immediate =
                (!fresh || !passed) && el->surf_id == cur->surf_id && cur->immediateGlue(el);
            if (!immediate)
            {
                stop = j;
                break;
            }
        }
        if (el->surf_id == cur->surf_id)
        {
            if (!list)
            {
                list = workingList(local, n + 1);
                m = layOut(list, arr, pos, fresh ? cur : nullptr, j);
            }
            cur->glue(el);
            if (index)
                index->remove(el);
            release(el);
            if (cur->zmax > M)
                M = cur->zmax;
        }
        else
        {
            if (list)
                list[m++] = el;
            passed = true;
            if (!fresh && el->zmin <= cur->zmin && el->zmax > M)
                M = el->zmax;
        }
    }
    return list;
}

bool A_Buffer::storeInPlace(pixelInfo* p, long pos, ABV_C* added, long kept)
{
    const long n = p->count;
    ABV_C** const arr = p->elements;
    if (!added && kept == n)
        return true; // glued backwards, nothing else moved
    const long m = kept + (added ? 1 : 0);
    if (m <= p->allocated)
    {
        if (added)
        {
            if (kept - pos > 16)
            {
                std::memmove(arr + pos + 1, arr + pos, size_t(kept - pos) * sizeof(ABV_C*));
                arr[pos] = added;
            }
            else
            {
                // Short lists: carried along rather than moved by a call.
                ABV_C* carry = added;
                for (long j = pos; j <= kept; ++j)
                    std::swap(carry, arr[j]);
            }
        }
        if (m == n + 1)
        {
            // The common case: room for one more.
            p->count = int16_t(m);
            return true;
        }
        store(p, arr, m, m - n <= -MDeltaDown ? m : long(p->allocated));
        return true;
    }
    if (p->allocated + MDeltaUp < Limit)
    {
        // It grows: laid out straight into the larger array.
        const long capacity = p->allocated + MDeltaUp;
        ABV_C** a = allocABV_C(capacity);
        layOut(a, arr, pos, added, kept);
        freeArray(p);
        p->elements = a;
        p->allocated = int16_t(capacity);
        p->count = int16_t(m);
        return true;
    }
    return false;
}

void A_Buffer::storeList(pixelInfo* p, ABV_C** list, long m, ListIndex* index)
{
    const long n = p->count;
    if (m > p->allocated)
    {
        if (p->allocated + MDeltaUp >= Limit)
        {
            ABV_C* pending = list[m - 1];
            packPixel(p, list, m - 1, pending, index);
            return;
        }
        store(p, list, m, p->allocated + MDeltaUp);
    }
    else if (m - n <= -MDeltaDown)
        store(p, list, m, m);
    else
        store(p, list, m, p->allocated);
}

bool A_Buffer::insertInto(pixelInfo* p, ABV_C* e, ListIndex* index)
{
    const long n = p->count;
    ABV_C** arr = p->elements;
    const long pos = index ? index->place(arr, n, e->zmin) : lowerBound(arr, n, e->zmin);

    // Behind every near depth: hidden by an opaque element that ends in
    // front of it. No opaque element of a long list ends in front of its
    // index's bound.
    if (pos == n && !(index && e->zmin <= index->opaqueFront))
    {
        for (long i = n - 1; i >= 0; --i)
            if (arr[i]->zmax < e->zmin && !arr[i]->transparent())
            {
                release(e);
                return false;
            }
        if (index && e->zmin > index->opaqueFront)
            index->opaqueFront = e->zmin;
    }

    // Glued into the previous element of the same surface when they touch.
    ABV_C* const cur = index && !index->holds(e->surf_id) ? e : glueBackwards(arr, pos, e);
    const bool fresh = cur == e;
    if (fresh && e->mask == 0 && pos > MDeltaUp)
    {
        release(e);
        return false;
    }

    // The following elements of the same surface that it reaches glued.
    ABV_C* local[kLocalList];
    long m, stop;
    ABV_C** list = glueForwards(arr, n, pos, cur, fresh, local, m, stop, index);

    const bool cut = stop < n && !cur->transparent();
    if (cut)
        for (long j = stop; j < n; ++j)
        {
            if (index)
                index->remove(arr[j]);
            release(arr[j]);
        }
    if (index)
    {
        if (fresh)
            index->add(cur);
        index->changed(cur);
    }

    if (!list)
    {
        // Nothing glued behind pos: the list is the old one with cur at pos
        // (when fresh), cut at stop.
        const long kept = cut ? stop : n;
        if (storeInPlace(p, pos, fresh ? cur : nullptr, kept))
            return true;
        list = workingList(local, n + 1);
        m = layOut(list, arr, pos, fresh ? cur : nullptr, kept);
    }
    else if (!cut)
    {
        std::memcpy(list + m, arr + stop, size_t(n - stop) * sizeof(ABV_C*));
        m += n - stop;
    }
    storeList(p, list, m, index);
    return true;
}

bool A_Buffer::insert(pixelInfo* p, ABV_C* e)
{
    const long n = p->count;
    if (n == 0)
    {
        startList(p, e);
        return true;
    }
    if (n < m_indexedLength || !hasIndexSlot(p))
        return insertInto(p, e, nullptr);
    // A long list: its index leaves its array for the insertion and goes
    // with the list into the array that holds it then.
    std::unique_ptr<ListIndex> index(takeIndex(p));
    const bool kept = insertInto(p, e, index.get());
    if (p->count >= m_indexedLength && hasIndexSlot(p))
        indexSlot(p->elements) = index.release();
    return kept;
}

bool A_Buffer::packPixel(pixelInfo* p, ABV_C** arr, long k, ABV_C* pending, ListIndex* index)
{
    std::vector<ABV_C*>& work = tPack;
    work.assign(arr, arr + k);
    const long oldCount = p->count;
    // What leaves the list or changes in it is told to its index.
    auto drop = [this, index](ABV_C* el)
    {
        if (index)
            index->remove(el);
        release(el);
    };
    auto touched = [index](const ABV_C* el)
    {
        if (index)
            index->changed(el);
    };

    // Elements hidden under opaque masks in front of them.
    uint32_t covered = 0;
    bool removed = false;
    for (ABV_C*& el : work)
    {
        if (el->mask != 0 && (el->mask & ~covered) == 0)
        {
            drop(el);
            el = nullptr;
            removed = true;
            continue;
        }
        if (double(el->opacity) > 1.0 - 1e-12)
            covered |= el->mask;
    }
    auto compact = [&work]()
    { work.erase(std::remove(work.begin(), work.end(), nullptr), work.end()); };
    if (removed)
    {
        compact();
        work.push_back(pending);
        pending = nullptr;
    }

    const long T0 = Limit / 10;
    const long T = T0 <= MDeltaUp ? MDeltaUp + 1 : T0;
    if (long(work.size()) > T)
    {
        // Runs of one surface behind the reserved front elements.
        const long m = long(work.size());
        long i = Reserved;
        while (i + 1 < m)
        {
            const long id = std::labs(long(work[size_t(i)]->surf_id));
            long firstPos = -1, firstNeg = -1, j = i;
            for (; j < m && std::labs(long(work[size_t(j)]->surf_id)) == id; ++j)
            {
                ABV_C* el = work[size_t(j)];
                if (el->surf_id > 0)
                {
                    if (firstPos < 0)
                        firstPos = j;
                    else
                    {
                        work[size_t(firstPos)]->glue(el);
                        touched(work[size_t(firstPos)]);
                        drop(el);
                        work[size_t(j)] = nullptr;
                    }
                }
                else if (el->surf_id < 0)
                {
                    if (firstNeg < 0)
                        firstNeg = j;
                    else
                    {
                        // The closing side moves back to the later one.
                        ABV_C* neg = work[size_t(firstNeg)];
                        neg->glue(el);
                        neg->zmin = el->zmin;
                        neg->zmax = el->zmax;
                        touched(neg);
                        drop(el);
                        work[size_t(j)] = neg;
                        work[size_t(firstNeg)] = nullptr;
                        firstNeg = j;
                    }
                }
            }
            i = j;
        }
        // Everything that starts behind an opaque element's far side.
        double C = DBL_MAX;
        for (ABV_C*& el : work)
        {
            if (!el)
                continue;
            if (double(el->zmin) > C)
            {
                drop(el);
                el = nullptr;
            }
            else if (!el->transparent() && double(el->zmax) < C)
                C = el->zmax;
        }
        compact();
        if (pending && double(pending->zmin) >= C)
        {
            drop(pending);
            pending = nullptr;
        }
    }
    if (pending)
        work.push_back(pending);

    // A list never outgrows its count: the last element is merged instead.
    if (long(work.size()) > MaxCount)
    {
        ABV_C* last = work.back();
        work.pop_back();
        work.back()->glue(last);
        touched(work.back());
        drop(last);
    }
    MRV_CHECK_LE(long(work.size()), long(MaxCount));

    const long m = long(work.size());
    const long d = m - oldCount;
    long capacity = p->allocated;
    if (d + MDeltaDown <= 0)
        capacity = m;
    else if (m > p->allocated)
    {
        // Exactly what is needed; lists far beyond the limit grow by a
        // quarter, so that a pathological pixel is not copied per insert.
        capacity = m;
        if (m > 4 * long(Limit))
            capacity = std::min<long>(m + m / 4, MaxCount);
    }
    store(p, work.data(), m, capacity);
    raiseMax(m_worstPack, m);
    m_timesPacked.fetch_add(1, std::memory_order_relaxed);
    m_sumPack.fetch_add(m, std::memory_order_relaxed);
    return true;
}

// --- putting elements ----------------------------------------------------------------------

void A_Buffer::PutABV(long x, long y, ABV_C* e)
{
    if (!e)
        return;
    if (!inImage(x, y))
    {
        release(e);
        return;
    }
    const long g = e->globID();
    if (g != -1)
        e->setBody(getGlobal(g, e->getBody()));
    putElement(x, y, e, e->isTransparent(), e->zmax);
}
