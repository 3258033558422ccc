// The A-buffer element family. Every pixel of an A-buffer keeps a list of
// volume samples (ABV_C: a fragment of a surface with colour, opacity,
// depth range, area and a 32-bit sub-pixel mask); a sample may refer to a
// body (ABS_C: a medium such as water or the atmosphere); backgrounds
// (ABG_C) hand out a sample for any pixel; filters (ABF) modify the
// atmosphere. Every class has a class id and one static prototype in the
// element factory ABE_Fabric, through which packed elements are rebuilt.
//
// Packed forms are little-endian 32-bit words in field order, no pointers.
// Volume samples come from the fixed-size pools of their A-buffer's
// registry (or the heap without one) and end through deleteThis with that
// registry; a plain delete of a sample releases no memory.
#pragma once

#include "base/FixedAlloc.h"
#include "base/GCollection.h"
#include "base/Geometry.h"
#include "image/Colors.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <new>
#include <typeinfo>
#include <utility>

class ABE;
class ABS_C;
class ABV_C;
class FilterLocalParameters;
class Projector;

/// Bits set in a 32-bit mask, counted in parallel within the word (no call
/// where the processor's own count is not assumed).
inline int ABE_BitCount(uint32_t mask)
{
    mask -= (mask >> 1) & 0x55555555u;
    mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
    return int((((mask + (mask >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

class ABE
{
public:
    ABE() = default;
    /// Registers this object as its class's prototype.
    explicit ABE(GClassID id);
    ABE(const ABE&) = default;
    ABE& operator=(const ABE&) = default;
    virtual ~ABE() = default;

    virtual ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const;
    /// Bytes Pack writes.
    virtual unsigned SizeOf() const;
    virtual int Pack(char* out) const;
    virtual int Unpack(char* in, ABS_C* body);
    /// Unpack from at most `available` bytes: the bytes consumed, or -1
    /// when they do not hold the element (the element is then unchanged).
    virtual long UnpackChecked(const char* in, long available, ABS_C* body);
    virtual GClassID classID() const;

    static const GClassID& classIDRef() { return m_classID; }
    void init_classID();

protected:
    static GClassID m_classID;
};

/// One process-wide factory of element prototypes (not owned).
class ABE_Fabric
{
public:
    static ABE_Fabric& getFabric();

    void register_ABE(ABE* prototype);
    /// A clone of the first prototype with that id; null when none.
    ABE* build(GClassID id, FixedAlloc::PoolManagerRegistry* registry) const;
    ABE* find_by_classID(GClassID id) const;
    long getCount() const { return m_prototypes.getCount(); }

    // Records of packed elements. An element record: class id (two int32),
    // the element's body number (int32, -1 none), n (int32), n bytes. A
    // global record: n, class id, n bytes.
    /// Bytes a record of the element takes.
    static long sizeOfElementRecord(const ABE& e) { return 16 + long(e.SizeOf()); }
    static long sizeOfGlobalRecord(const ABE& e) { return 12 + long(e.SizeOf()); }
    static long writeElementRecord(const ABE& e, long globID, char* out);
    static long writeGlobalRecord(const ABE& e, char* out);
    /// Reads one element record from at most `available` bytes: returns the
    /// bytes the record takes, or -1 when it is damaged (a size that does
    /// not fit, or that disagrees with what the element reads). `element`
    /// is the new element, null for a class id no prototype has (the
    /// record is skipped by its size). `bodies` (of `bodyCount`) are the
    /// reader's bodies by number; a number outside them gives no body.
    long readElementRecord(const char* in, long available,
                           FixedAlloc::PoolManagerRegistry* registry, ABS_C* const* bodies,
                           long bodyCount, ABE*& element, int32_t& globID) const;
    long readGlobalRecord(const char* in, long available, ABE*& element) const;
    /// Releases an element read from a record (deleteThis for samples).
    static void release(ABE* element, FixedAlloc::PoolManagerRegistry* registry);

private:
    ABE_Fabric();
    struct Index;
    /// The prototypes by class id, made again (under a lock) when a
    /// prototype came since.
    const Index* index() const;
    long finishRecord(ABE* e, const char* bytes, long n, ABS_C* body, long head,
                      FixedAlloc::PoolManagerRegistry* registry, ABE*& element) const;

    GCollection m_prototypes;
    mutable std::atomic<const Index*> m_index{nullptr};
};

/// What every element class of a family writes alike, written once:
/// `Derived`, deriving from ABE_Kind<Derived, Base>, has a class id of its
/// own, which the class's prototype, made with that id, brings into the
/// factory. `Base` is the family it belongs to (ABE for the families
/// themselves; samples derive from ABV_Kind).
template <class Derived, class Base> class ABE_Kind : public Base
{
public:
    using Base::Base;
    ABE_Kind() = default;
    /// The prototype: the class takes the id, the factory the object.
    explicit ABE_Kind(GClassID id)
    {
        s_classID = id;
        this->init_classID();
    }

    GClassID classID() const override { return s_classID; }
    static const GClassID& classIDRef() { return s_classID; }

private:
    static GClassID s_classID;
};

template <class Derived, class Base> GClassID ABE_Kind<Derived, Base>::s_classID;

/// A filter of the atmosphere (fog, haze, cloud shadows).
class ABF : public ABE_Kind<ABF, ABE>
{
public:
    using ABE_Kind::ABE_Kind;
    ABF() = default;

    /// A filter with this one's switch.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    virtual void modify(FilterLocalParameters& params) const;
    virtual void Disable(bool d);
    virtual bool isDisabled() const;

protected:
    bool disabled = true;
};

/// A body: a medium that samples refer to.
class ABS_C : public ABE_Kind<ABS_C, ABE>
{
public:
    using ABE_Kind::ABE_Kind;
    ABS_C() = default;

    /// A fresh body, without a shader id.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    /// The colour after crossing `distance` of the medium; may raise the
    /// opacity.
    virtual GFColor mix(const GFColor& color, float& opacity, float distance);

    long ShaderID() const { return shader_id; }
    void SetShaderID(long id) { shader_id = int32_t(id); }

protected:
    int32_t shader_id = -1;
};

/// A volume sample.
class ABV_C : public ABE
{
public:
    static constexpr uint32_t FullMask = 0xFFFFFFFFu;

    ABV_C();
    explicit ABV_C(GClassID id);
    ABV_C(float depth, float opacity, const GFColor& color);
    ABV_C(float depth, float opacity, const GFColor& color, long surf_id);
    ABV_C(float zmin, float zmax, float opacity, const GFColor& color, long surf_id,
          unsigned long mask, float area, float depth)
        : opacity(opacity), zmin(zmin), zmax(zmax), depth(depth), color(color),
          surf_id(int32_t(surf_id)), area(area), mask(uint32_t(mask))
    {
    }
    ABV_C(const ABV_C&) = default;
    ABV_C& operator=(const ABV_C&) = default;

    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float depth,
                         const RGBA_Color& c);
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float depth, float opacity,
                         const GFColor& color);
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float depth, float opacity,
                         const GFColor& color, long surf_id);
    /// The renderer's sample, made inline: null when out of memory.
    static ABV_C* create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                         float opacity, const GFColor& color, long surf_id, unsigned long mask,
                         float area, float depth)
    {
        try
        {
            return new (registry) ABV_C(zmin, zmax, opacity, color, surf_id, mask, area, depth);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;

    virtual int priority() const { return 0; }
    virtual bool isTransparent() const { return !(opacity >= 0.9999f && area >= 0.9999f); }
    /// Merges `other` into this sample (other stays as it is).
    virtual void glue(ABV_C* other);
    virtual bool immediateGlue(const ABV_C* other) const;
    /// The light from behind let through; folds this opacity into
    /// `opacity`.
    virtual GFColor mix(const GFColor& behind, float& opacity)
    {
        const float t = 1.0f - this->opacity;
        opacity = 1.0f - t * (1.0f - opacity);
        return behind * t;
    }
    virtual GFColor ownLight();
    virtual GFColor ownColor() { return color; }
    virtual GFColor transform(const ABV_C* front, const GFColor& color, float& opacity, long x,
                              long y, float distance);
    virtual GFColor transform(const GFColor& color, float& opacity, long x, long y, float distance);
    virtual GFColor transform(const GFColor& color, float& opacity, float distance);
    virtual void oldMix(GFColor& color, float& depth, float& opacity) const;
    virtual long globID() const { return -1; }
    virtual void setBody(ABS_C* body);
    virtual ABS_C* getBody() const;
    virtual void set_projector(Projector& projector);
    virtual void SetColor(GFColor& c);
    virtual void SetOpacity(float o);
    /// Destroys the sample and gives its memory back to `registry` (the
    /// heap when null).
    virtual void deleteThis(FixedAlloc::PoolManagerRegistry* registry);

    // The virtual calls above, without a call when the sample is a plain
    // one (the bulk of every picture). The class records are compared by
    // address: a copy of ABV_C's elsewhere only takes the virtual way.
    bool isPlain() const { return &typeid(*this) == &typeid(ABV_C); }
    bool transparent() const { return isPlain() ? ABV_C::isTransparent() : isTransparent(); }
    long sampleGlobID() const { return isPlain() ? ABV_C::globID() : globID(); }
    int samplePriority() const { return isPlain() ? ABV_C::priority() : priority(); }
    GFColor sampleMix(const GFColor& behind, float& o)
    {
        return isPlain() ? ABV_C::mix(behind, o) : mix(behind, o);
    }
    GFColor sampleOwnColor() { return isPlain() ? ABV_C::ownColor() : ownColor(); }
    /// ownLight: of a plain sample its colour times its opacity.
    GFColor sampleOwnLight() { return isPlain() ? color * opacity : ownLight(); }
    void destroy(FixedAlloc::PoolManagerRegistry* registry)
    {
        if (isPlain())
        {
            this->ABV_C::~ABV_C();
            release(this, sizeof(ABV_C), registry);
        }
        else
            deleteThis(registry);
    }

    long surfID() const { return surf_id; }
    float getArea() const { return area; }
    int compare(const ABV_C* const other) const;
    static bool isTransparent(float opacity) { return opacity < 0.9999f; }
    static const GClassID& classIDRef() { return m_classID; }

    // Memory: the pools of a registry, or the heap.
    static void* operator new(size_t size, FixedAlloc::PoolManagerRegistry* registry)
    {
        return registry ? registry->alloc(size) : ::operator new(size);
    }
    static void operator delete(void* p, FixedAlloc::PoolManagerRegistry* registry);
    static void operator delete(void*) {}

    float opacity = 0.0f;
    float zmin;
    float zmax;
    float depth;
    GFColor color;
    int32_t surf_id = 0;
    float area = 1.0f;
    uint32_t mask = FullMask;

protected:
    static void release(void* p, size_t size, FixedAlloc::PoolManagerRegistry* registry)
    {
        if (registry)
            registry->free(size, p);
        else
            ::operator delete(p);
    }
    static GClassID m_classID;
};

/// A layer behind or among the samples of every pixel.
class ABG_C : public ABE_Kind<ABG_C, ABE>
{
public:
    using ABE_Kind::ABE_Kind;
    ABG_C() = default;

    /// A fresh layer, without an owner.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    virtual ABV_C* getABV(long x, long y, const Projector& projector,
                          FixedAlloc::PoolManagerRegistry* registry);
    /// Nothing here: no depth, and every sample behind shows through.
    virtual float getDepth(long, long, const Projector&) { return FLT_MAX; }
    virtual float getMinDepth() const { return FLT_MAX; }
    virtual float getMaxDepth() const { return FLT_MAX; }
    virtual bool isTransparent() const { return true; }

    void* getOwner() const { return owner; }
    void setOwner(void* o) { owner = o; }

protected:
    void* owner = nullptr;
};

// The pooled classes pair their own placement delete with the pool
// allocation they forward to, which GCC takes for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
/// A sample class: its samples come in its own size from the pools of a
/// registry (the heap without one), and a clone is a whole copy unless the
/// class says otherwise.
template <class Derived> class ABV_Kind : public ABE_Kind<Derived, ABV_C>
{
public:
    using ABE_Kind<Derived, ABV_C>::ABE_Kind;
    ABV_Kind() = default;

    /// A new sample from the constructor's arguments: null when out of
    /// memory.
    template <class... Args>
    static Derived* create(FixedAlloc::PoolManagerRegistry* registry, Args&&... args)
    {
        try
        {
            return new (registry) Derived(std::forward<Args>(args)...);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C*) const override
    {
        return create(registry, static_cast<const Derived&>(*this));
    }
    void deleteThis(FixedAlloc::PoolManagerRegistry* registry) override
    {
        this->~ABV_Kind();
        ABV_C::release(this, sizeof(Derived), registry);
    }

    static void* operator new(size_t size, FixedAlloc::PoolManagerRegistry* registry)
    {
        return ABV_C::operator new(size, registry);
    }
    static void operator delete(void* p, FixedAlloc::PoolManagerRegistry* registry)
    {
        ABV_C::release(p, sizeof(Derived), registry);
    }
    static void operator delete(void*) {}
};
#pragma GCC diagnostic pop

/// Registers a pool of one sample size in the template registry while the
/// library loads.
struct ABE_PoolRegistrar
{
    explicit ABE_PoolRegistrar(size_t size);
};
