/*
 * Registers element prototypes, clones them by class id to rebuild packed records, and implements
 * the samples, bodies, filters and backgrounds themselves. A record reader looks the id up in an
 * index of prototypes, clones the match and lets the clone unpack its own bytes; the writers
 * produce the same layouts. Samples carry the blending arithmetic, and their memory goes back to
 * the registry it was taken from. The index is rebuilt when the number of prototypes has changed,
 * so registration is what invalidates it.
 */
#include "render/ABE.h"
#include "render/RawBytes.h"

#include "render/GRenderingFilter.h"

#include <cfloat>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{
using mrv_rawbytes::get32;
using mrv_rawbytes::put32;

} // namespace

// --- ABE ---------------------------------------------------------------------------------

GClassID ABE::m_classID;
GClassID ABV_C::m_classID;

ABE::ABE(GClassID id)
{
    m_classID = id;
    init_classID();
}

ABE* ABE::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABE;
}

unsigned ABE::SizeOf() const
{
    return 0;
}

int ABE::Pack(char*) const
{
    return 0;
}

int ABE::Unpack(char*, ABS_C*)
{
    return 0;
}

// The size is checked before Unpack runs, so a short buffer touches no field: a sample needing 40
// bytes and offered 39 gives -1.
long ABE::UnpackChecked(const char* in, long available, ABS_C* body)
{
    const long need = long(SizeOf());
    if (available < need)
        return -1;
    return Unpack(const_cast<char*>(in), body);
}

GClassID ABE::classID() const
{
    return m_classID;
}

void ABE::init_classID()
{
    ABE_Fabric::getFabric().register_ABE(this);
}

// --- ABE_Fabric --------------------------------------------------------------------------

ABE_Fabric::ABE_Fabric() : m_prototypes(0, 4, false) {}

// The factory is never deleted, so the reference stays usable while other statics are being
// destroyed.
ABE_Fabric& ABE_Fabric::getFabric()
{
    // Made at the first registration, whatever the order of the statics.
    static ABE_Fabric* fabric = new ABE_Fabric;
    return *fabric;
}

// Stores the bare pointer, so a prototype has to outlive its use through the factory.
void ABE_Fabric::register_ABE(ABE* prototype)
{
    m_prototypes.insert(prototype);
}

/// The first prototype of each class id, by open addressing on the id;
/// made from `count` prototypes and kept while no other comes.
struct ABE_Fabric::Index
{
    long count = 0;
    std::vector<std::pair<GClassID, ABE*>> slots; // a power of two of them
    const Index* older = nullptr;                 // may still be read by another thread

    // Joins both halves of the id into one 64-bit key, multiplies, and takes the well-mixed upper
    // 32 bits. The mask is the table size less one, which works because that size is a power of
    // two.
    static size_t Home(const GClassID& id, size_t mask)
    {
        const uint64_t k = (uint64_t(uint32_t(id.first)) << 32) | uint32_t(id.second);
        return size_t((k * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // Probes onward from the home slot until the id or an empty slot turns up. The loop ends for
    // an unknown id because at least half of the slots are empty.
    ABE* find(const GClassID& id) const
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = Home(id, mask);; i = (i + 1) & mask)
        {
            if (!slots[i].second || slots[i].first == id)
                return slots[i].second;
        }
    }
};

const ABE_Fabric::Index* ABE_Fabric::index() const
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const long n = m_prototypes.getCount();
    // Looked at again under the lock: another thread may have built the index while this one
    // waited.
    const Index* current = m_index.load(std::memory_order_acquire);
    if (current && current->count == n)
        return current;
    // Asked when the prototypes are whole, so each tells its final id.
    auto* made = new Index;
    made->count = n;
    // Keeps the replaced index reachable instead of freeing it, since readers use it without the
    // lock.
    made->older = current;
    size_t size = 8;
    // At most half full: 4 prototypes fit 8 slots, 5 need 16.
    while (size < 2 * size_t(n))
        size *= 2;
    made->slots.assign(size, {GClassID(), nullptr});
    for (long i = 0; i < n; ++i)
    {
        ABE* p = static_cast<ABE*>(m_prototypes.at(i));
        const GClassID id = p->classID();
        size_t k = Index::Home(id, size - 1);
        while (made->slots[k].second && made->slots[k].first != id)
            k = (k + 1) & (size - 1);
        if (!made->slots[k].second) // the first prototype of an id stays
            made->slots[k] = {id, p};
    }
    // Published after it is filled; the release store pairs with the acquire loads, so a reader
    // that sees the pointer also sees the slots.
    m_index.store(made, std::memory_order_release);
    return made;
}

// Takes no lock while the index is current. The count compared is of prototypes, not of distinct
// ids, so a duplicate registration also causes one rebuild.
ABE* ABE_Fabric::find_by_classID(GClassID id) const
{
    const Index* index = m_index.load(std::memory_order_acquire);
    if (!index || index->count != m_prototypes.getCount())
        index = this->index();
    return index->find(id);
}

// The clone gets no body here; a record's body reaches the element later, through Unpack.
ABE* ABE_Fabric::build(GClassID id, FixedAlloc::PoolManagerRegistry* registry) const
{
    const ABE* p = find_by_classID(id);
    return p ? p->clone(registry, nullptr) : nullptr;
}

// The buffer must hold sizeOfElementRecord bytes, 56 for a plain sample. The size word comes from
// SizeOf but the result from Pack, so a class must keep the two equal or the reader will reject
// its records.
long ABE_Fabric::writeElementRecord(const ABE& e, long globID, char* out)
{
    const GClassID id = e.classID();
    const int32_t g = int32_t(globID);
    const int32_t n = int32_t(e.SizeOf());
    put32(out, &id.first);
    put32(out + 4, &id.second);
    put32(out + 8, &g);
    put32(out + 12, &n);
    return 16 + e.Pack(out + 16);
}

long ABE_Fabric::writeGlobalRecord(const ABE& e, char* out)
{
    const GClassID id = e.classID();
    const int32_t n = int32_t(e.SizeOf());
    put32(out, &n);
    put32(out + 4, &id.first);
    put32(out + 8, &id.second);
    return 12 + e.Pack(out + 12);
}

// The registry must be the one the element was built with, null standing for the heap. A null
// element is accepted.
void ABE_Fabric::release(ABE* element, FixedAlloc::PoolManagerRegistry* registry)
{
    if (!element)
        return;
    // Samples are pooled; everything else lives on the heap.
    if (ABV_C* v = dynamic_cast<ABV_C*>(element))
        v->deleteThis(registry);
    else
        delete element;
}

long ABE_Fabric::finishRecord(ABE* e, const char* bytes, long n, ABS_C* body, long head,
                              FixedAlloc::PoolManagerRegistry* registry, ABE*& element) const
{
    element = nullptr;
    if (!e)
        return head + n; // unknown class: skipped by its size
    const long used = e->UnpackChecked(bytes, n, body);
    // Catches a short record (-1) as well as a long one: with n = 44 a sample reads 40 bytes, so
    // the clone is released and the record refused.
    if (used != n)
    {
        release(e, registry);
        return -1;
    }
    element = e;
    return head + n;
}

long ABE_Fabric::readElementRecord(const char* in, long available,
                                   FixedAlloc::PoolManagerRegistry* registry, ABS_C* const* bodies,
                                   long bodyCount, ABE*& element, int32_t& globID) const
{
    element = nullptr;
    globID = -1;
    if (!in || available < 16)
        return -1;
    GClassID id;
    int32_t n;
    get32(&id.first, in);
    get32(&id.second, in + 4);
    get32(&globID, in + 8);
    get32(&n, in + 12);
    // Subtracting from the available bytes, known to be at least 16 here, avoids the overflow that
    // adding to an untested n could cause.
    if (n < 0 || n > available - 16)
        return -1;
    ABS_C* body = globID >= 0 && globID < bodyCount && bodies ? bodies[globID] : nullptr;
    return finishRecord(build(id, registry), in + 16, n, body, 16, registry, element);
}

long ABE_Fabric::readGlobalRecord(const char* in, long available, ABE*& element) const
{
    element = nullptr;
    if (!in || available < 12)
        return -1;
    GClassID id;
    int32_t n;
    get32(&n, in);
    get32(&id.first, in + 4);
    get32(&id.second, in + 8);
    if (n < 0 || n > available - 12)
        return -1;
    // Built without a registry, so the caller releases the element with a null one.
    return finishRecord(build(id, nullptr), in + 12, n, nullptr, 12, nullptr, element);
}

// --- ABF ---------------------------------------------------------------------------------

ABE* ABF::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    ABF* f = new ABF;
    // A new filter starts disabled, so without this the clone of an enabled filter would be
    // switched off.
    f->Disable(disabled);
    return f;
}

void ABF::modify(FilterLocalParameters&) const {}

void ABF::Disable(bool d)
{
    disabled = d;
}

bool ABF::isDisabled() const
{
    return disabled;
}

// --- ABS_C -------------------------------------------------------------------------------

ABE* ABS_C::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABS_C;
}

GFColor ABS_C::mix(const GFColor& color, float&, float)
{
    return color;
}

// --- ABG_C -------------------------------------------------------------------------------

ABE* ABG_C::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABG_C;
}

ABV_C* ABG_C::getABV(long, long, const Projector&, FixedAlloc::PoolManagerRegistry*)
{
    return nullptr;
}

// --- ABV_C -------------------------------------------------------------------------------

ABE_PoolRegistrar::ABE_PoolRegistrar(size_t size)
{
    FixedAlloc::PoolManagerRegistry::templatePMR.registerPoolManager(size, 0, 4);
}

// An empty depth range, its near end beyond its far end, so that glue takes over the range of the
// first sample merged in.
ABV_C::ABV_C() : zmin(FLT_MAX), zmax(-FLT_MAX), depth(0.0f) {}

ABV_C::ABV_C(GClassID id) : ABV_C()
{
    m_classID = id;
    init_classID();
}

ABV_C::ABV_C(float d, float o, const GFColor& c) : opacity(o), zmin(d), zmax(d), depth(d), color(c)
{
}

ABV_C::ABV_C(float d, float o, const GFColor& c, long s)
    : opacity(o), zmin(d), zmax(d), depth(d), color(c), surf_id(int32_t(s))
{
}

// The counterpart of the placement new; the language calls it when a constructor throws, which
// returns the block to its pool.
void ABV_C::operator delete(void* p, FixedAlloc::PoolManagerRegistry* registry)
{
    release(p, sizeof(ABV_C), registry);
}

ABV_C* ABV_C::create(FixedAlloc::PoolManagerRegistry* registry, float d, const RGBA_Color& c)
{
    // Alpha counts transparency: 0 gives opacity 1, 255 gives about 0.0004. Dividing by 255.1
    // rather than 255 keeps the opacity above zero and the divisor two lines below at 0.1 or more.
    // That scaling cancels the opacity, so colour times opacity gives back the colour passed in.
    const float o = 1.0f - c.alpha / 255.1f;
    GFColor col(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f);
    col *= 255.1f / (255.1f - c.alpha);
    try
    {
        return new (registry) ABV_C(d, o, col);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ABV_C* ABV_C::create(FixedAlloc::PoolManagerRegistry* registry, float d, float o, const GFColor& c)
{
    try
    {
        return new (registry) ABV_C(d, o, c);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ABV_C* ABV_C::create(FixedAlloc::PoolManagerRegistry* registry, float d, float o, const GFColor& c,
                     long s)
{
    try
    {
        return new (registry) ABV_C(d, o, c, s);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

ABE* ABV_C::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C*) const
{
    return create(registry, zmin, zmax, opacity, color, surf_id, mask, area, depth);
}

unsigned ABV_C::SizeOf() const
{
    return 40;
}

// Ten 32-bit words. Their order and total must stay in step with Unpack and SizeOf.
int ABV_C::Pack(char* out) const
{
    put32(out, &zmin);
    put32(out + 4, &zmax);
    put32(out + 8, &opacity);
    put32(out + 12, &color.red);
    put32(out + 16, &color.green);
    put32(out + 20, &color.blue);
    put32(out + 24, &surf_id);
    put32(out + 28, &mask);
    put32(out + 32, &area);
    put32(out + 36, &depth);
    return 40;
}

int ABV_C::Unpack(char* in, ABS_C*)
{
    get32(&zmin, in);
    get32(&zmax, in + 4);
    get32(&opacity, in + 8);
    get32(&color.red, in + 12);
    get32(&color.green, in + 16);
    get32(&color.blue, in + 20);
    get32(&surf_id, in + 24);
    get32(&mask, in + 28);
    get32(&area, in + 32);
    get32(&depth, in + 36);
    return 40;
}

GClassID ABV_C::classID() const
{
    return m_classID;
}

bool ABV_C::immediateGlue(const ABV_C*) const
{
    return false;
}

// Orders by the near end alone; samples with equal zmin tie, whatever their far ends.
int ABV_C::compare(const ABV_C* const other) const
{
    if (zmin < other->zmin)
        return -1;
    if (zmin > other->zmin)
        return 1;
    return 0;
}

// Splits the joint area into a part of A alone (a), of B alone (b) and a shared part (s), blends
// colour and opacity over each, then stores the average in A. A keeps its own depth and surf_id.
void ABV_C::glue(ABV_C* B)
{
    ABV_C& A = *this;
    const uint32_t common = A.mask & B->mask;
    const uint32_t onlyA = A.mask & ~B->mask;
    const uint32_t onlyB = B->mask & ~A.mask;
    const int nA = ABE_BitCount(A.mask), nB = ABE_BitCount(B->mask), nC = ABE_BitCount(common);

    float a, b, s;
    if (common == 0)
    {
        a = A.area;
        b = B->area;
        s = 0.0f;
    }
    else if (onlyA && onlyB)
    {
        // Each area is divided by its share of mask bits. Two samples of 16 bits and area 0.5 with
        // 8 bits in common give a = b = s = 0.25, together 0.75. Neither count can be zero here,
        // as each side has bits of its own.
        a = A.area * ABE_BitCount(onlyA) / nA;
        b = B->area * ABE_BitCount(onlyB) / nB;
        s = (A.area + B->area) * nC / (nA + nB);
    }
    else if (onlyA)
    {
        // B's bits lie within A's, so B is wholly shared. Should B's area be the larger, a turns
        // negative and the test below drops it.
        a = A.area - B->area;
        b = 0.0f;
        s = B->area;
    }
    else if (onlyB)
    {
        a = 0.0f;
        b = B->area - A.area;
        s = A.area;
    }
    else if (B->area > A.area)
    {
        a = 0.0f;
        b = B->area - A.area;
        s = A.area;
    }
    else
    {
        a = A.area - B->area;
        b = 0.0f;
        s = B->area;
    }

    float m = 0.0f, w = 0.0f;
    GFColor P;
    if (a > 0.0f)
    {
        m = a;
        P = A.color * (a * A.opacity);
        w = a * A.opacity;
    }
    if (b > 0.0f)
    {
        m += b;
        P += B->color * (b * B->opacity);
        w += b * B->opacity;
    }
    if (common != 0)
    {
        const GFColor Ap = A.color * A.opacity;
        const GFColor Bp = B->color * B->opacity;
        // Opposite non-zero ids mark a pair; where their depth ranges overlap, the positive id is
        // taken as in front. Widening to 64 bits keeps the negation from overflowing for the
        // smallest int32.
        const bool sides = A.surf_id != 0 && int64_t(A.surf_id) == -int64_t(B->surf_id);
        const bool overlap = !(A.zmax < B->zmin) && !(A.zmin > B->zmax);
        GFColor Q;
        if (A.zmax < B->zmin || (overlap && sides && A.surf_id > B->surf_id))
            Q = Ap + Bp * (1.0f - A.opacity);
        else if (A.zmin > B->zmax || (overlap && sides && A.surf_id < B->surf_id))
            Q = Bp + Ap * (1.0f - B->opacity);
        else
        {
            // The ranges interpenetrate, so f is the weight of A being in front. With A at 0 to 2
            // and B at 1 to 3, L is 4 and f is 3/4. Two flat samples at one depth make L zero, and
            // A then goes in front.
            const float L = (B->zmax - B->zmin) + (A.zmax - A.zmin);
            const float f = L > 1e-12f ? (B->zmax - A.zmin) / L : 1.0f;
            Q = Ap * (f + (1.0f - f) * (1.0f - B->opacity)) +
                Bp * ((1.0f - f) + f * (1.0f - A.opacity));
        }
        m += s;
        P += Q * s;
        // The same in either order: two opacities of 0.5 give 0.75.
        w += s * (1.0f - (1.0f - A.opacity) * (1.0f - B->opacity));
    }

    // Both fully transparent: any colour will do, the opacity is 0.
    A.color = w != 0.0f ? P / w : GFColor();
    A.area = m;
    // With practically no area the quotient means nothing, so A's opacity stays.
    if (m > 1e-12f)
        A.opacity = w / m;
    // Capped after the division, which needs the full sum: opaque, disjoint areas of 0.7 and 0.6
    // give w = m = 1.3 and opacity 1, whereas a capped m would give 1.3.
    if (m >= 1.0f)
        A.area = 1.0f;
    A.mask |= B->mask;
    if (B->zmin < A.zmin)
        A.zmin = B->zmin;
    if (B->zmax > A.zmax)
        A.zmax = B->zmax;
}

GFColor ABV_C::ownLight()
{
    return ownColor() * opacity;
}

// Both longer forms end in the distance form by a virtual call, so a class overriding that one
// changes all three.
GFColor ABV_C::transform(const ABV_C*, const GFColor& c, float& o, long, long, float distance)
{
    return transform(c, o, distance);
}

GFColor ABV_C::transform(const GFColor& c, float& o, long, long, float distance)
{
    return transform(c, o, distance);
}

GFColor ABV_C::transform(const GFColor& c, float& o, float distance)
{
    if (globID() == -1)
        return c;
    ABS_C* body = getBody();
    // The medium is crossed from the sample's near end: distance 12 with zmin 5 passes 7 to the
    // body.
    return body ? body->mix(c, o, distance - zmin) : c;
}

// On entry c and o describe what lies behind. The incoming d is ignored and replaced by the middle
// of this sample's range.
void ABV_C::oldMix(GFColor& c, float& d, float& o) const
{
    const float own = opacity;
    c = c * (1.0f - own) + color * own;
    d = (zmin + zmax) / 2;
    o = 1.0f - (1.0f - o) * (1.0f - own);
}

void ABV_C::setBody(ABS_C*) {}

ABS_C* ABV_C::getBody() const
{
    return nullptr;
}

void ABV_C::set_projector(Projector&) {}

void ABV_C::SetColor(GFColor& c)
{
    color = c;
}

void ABV_C::SetOpacity(float o)
{
    opacity = o;
}

// Frees exactly sizeof(ABV_C) bytes, so a derived sample of another size needs its own override,
// as ABV_Kind supplies. The object is gone on return.
void ABV_C::deleteThis(FixedAlloc::PoolManagerRegistry* registry)
{
    this->~ABV_C();
    release(this, sizeof(ABV_C), registry);
}
