// The renderer's own A-buffer elements: water (a body and its samples),
// samples with a drawing priority (cover, grass roots), samples that
// subtract or tint the light behind them, line samples, samples that carry
// an id and merge with samples of the same id, the fill, picture and
// depth-buffer backgrounds, and the one atmosphere of the process (a body
// holding the atmosphere filters and the sample through which the A-buffer
// applies it).
#pragma once

#include "render/ABE.h"
#include "render/Z_Buffer.h"

#include "image/PixelMap.h"

// --- water -------------------------------------------------------------------------------

class ABS_PWater : public ABS_C
{
public:
    ABS_PWater() = default;
    explicit ABS_PWater(GClassID id);
    ABS_PWater(const GFColor& shallow, const GFColor& deep, float depth_scale);
    ABS_PWater(const ABS_PWater&) = default;
    ABS_PWater& operator=(const ABS_PWater&) = default;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;
    /// Smoothstep of distance / depth_scale from the incoming colour to
    /// the water's shallow-to-deep colour.
    GFColor mix(const GFColor& color, float& opacity, float distance) override;

    static const GClassID& classIDRef() { return m_classID; }

    GFColor shallow_color;
    GFColor deep_color;
    float depth_scale = 0.0f;

protected:
    static GClassID m_classID;
};

class ABV_PWater : public ABV_C
{
public:
    ABV_PWater() = default;
    explicit ABV_PWater(GClassID id);
    ABV_PWater(float zmin, float zmax, float opacity, const GFColor& color, ABS_PWater* body,
               unsigned long mask, float area, float depth, long surf_id);
    ABV_PWater(const ABV_PWater&) = default;
    ABV_PWater& operator=(const ABV_PWater&) = default;

    static ABV_PWater* create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                              float opacity, const GFColor& color, ABS_PWater* body,
                              unsigned long mask, float area, float depth, long surf_id);

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;
    bool isTransparent() const override;
    /// The body changes the colour over depth - zmin, then the sample's own
    /// colour is laid over it.
    void oldMix(GFColor& color, float& depth, float& opacity) const override;
    long globID() const override;
    void setBody(ABS_C* body) override;
    ABS_C* getBody() const override;
    void deleteThis(FixedAlloc::PoolManagerRegistry* registry) override;

    static const GClassID& classIDRef() { return m_classID; }
    static void operator delete(void* p, FixedAlloc::PoolManagerRegistry* registry);
    static void operator delete(void*) {}
    static void* operator new(size_t size, FixedAlloc::PoolManagerRegistry* registry)
    {
        return ABV_C::operator new(size, registry);
    }

    ABS_PWater* body = nullptr;

protected:
    static GClassID m_classID;
};

// --- priority samples ----------------------------------------------------------------------

class ABV_Cover : public ABV_C
{
public:
    ABV_Cover() = default;
    explicit ABV_Cover(GClassID id);
    ABV_Cover(float zmin, float zmax, float opacity, const GFColor& color, long surf_id,
              unsigned long mask, float area, float depth)
        : ABV_C(zmin, zmax, opacity, color, surf_id, mask, area, depth)
    {
    }
    static ABV_Cover* create(FixedAlloc::PoolManagerRegistry* registry, float zmin, float zmax,
                             float opacity, const GFColor& color, long surf_id,
                             unsigned long mask, float area, float depth);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    int priority() const override { return 1; }
    static const GClassID& classIDRef() { return m_classID; }

protected:
    static GClassID m_classID;
};

class ABV_GrassRoots : public ABV_C
{
public:
    ABV_GrassRoots() = default;
    explicit ABV_GrassRoots(GClassID id);
    ABV_GrassRoots(float zmin, float zmax, float opacity, const GFColor& color, long surf_id,
                   unsigned long mask, float area, float depth)
        : ABV_C(zmin, zmax, opacity, color, surf_id, mask, area, depth)
    {
    }
    static ABV_GrassRoots* create(FixedAlloc::PoolManagerRegistry* registry, float zmin,
                                  float zmax, float opacity, const GFColor& color, long surf_id,
                                  unsigned long mask, float area, float depth);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    int priority() const override { return -1; }
    static const GClassID& classIDRef() { return m_classID; }

protected:
    static GClassID m_classID;
};

// --- modifier samples ----------------------------------------------------------------------

/// Subtracts its colour from the light behind, not below zero.
class ABV_M_MAX : public ABV_C
{
public:
    ABV_M_MAX() = default;
    explicit ABV_M_MAX(GClassID id);
    ABV_M_MAX(float depth, float opacity, const GFColor& color) : ABV_C(depth, opacity, color) {}
    static ABV_M_MAX* create(FixedAlloc::PoolManagerRegistry* registry, float depth,
                             float opacity, const GFColor& color);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    GFColor mix(const GFColor& behind, float& opacity) override;
    static const GClassID& classIDRef() { return m_classID; }

protected:
    static GClassID m_classID;
};

/// Filters the light behind by its colour.
class ABV_M_ADD : public ABV_C
{
public:
    ABV_M_ADD() = default;
    explicit ABV_M_ADD(GClassID id);
    ABV_M_ADD(float depth, float opacity, const GFColor& color) : ABV_C(depth, opacity, color) {}
    static ABV_M_ADD* create(FixedAlloc::PoolManagerRegistry* registry, float depth,
                             float opacity, const GFColor& color);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    GFColor mix(const GFColor& behind, float& opacity) override;
    static const GClassID& classIDRef() { return m_classID; }

protected:
    static GClassID m_classID;
};

// --- line and id samples -------------------------------------------------------------------

class ABV_adh : public ABV_C
{
public:
    ABV_adh() = default;
    explicit ABV_adh(GClassID id);
    ABV_adh(float depth, float opacity, const GFColor& color, long surf_id)
        : ABV_C(depth, opacity, color, surf_id)
    {
    }
    static ABV_adh* create(FixedAlloc::PoolManagerRegistry* registry, float depth, float opacity,
                           const GFColor& color, long surf_id);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    static const GClassID& classIDRef() { return m_classID; }

protected:
    static GClassID m_classID;
};

/// A sample that merges at once with samples of its class and id.
class ABV_id : public ABV_C
{
public:
    ABV_id() = default;
    explicit ABV_id(GClassID id);
    ABV_id(float depth, float opacity, const GFColor& color, long surf_id, long id)
        : ABV_C(depth, opacity, color, surf_id), id(int32_t(id))
    {
    }
    static ABV_id* create(FixedAlloc::PoolManagerRegistry* registry, float depth, float opacity,
                          const GFColor& color, long surf_id, long id);
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;
    bool immediateGlue(const ABV_C* other) const override;
    void deleteThis(FixedAlloc::PoolManagerRegistry* registry) override;
    static const GClassID& classIDRef() { return m_classID; }
    static void operator delete(void* p, FixedAlloc::PoolManagerRegistry* registry);
    static void operator delete(void*) {}
    static void* operator new(size_t size, FixedAlloc::PoolManagerRegistry* registry)
    {
        return ABV_C::operator new(size, registry);
    }

    int32_t id = 0;

protected:
    static GClassID m_classID;
};

// --- backgrounds ---------------------------------------------------------------------------

class ABG_Fill : public ABG_C
{
public:
    ABG_Fill() = default;
    explicit ABG_Fill(GClassID id);
    ABG_Fill(const GFColor& color, float depth) : color(color), depth(depth) {}

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;
    /// An opaque sample of the fill colour at the fill's depth.
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    float getDepth(long x, long y, const Projector& projector) override;
    float getMinDepth() const override;
    float getMaxDepth() const override;
    bool isTransparent() const override;
    static const GClassID& classIDRef() { return m_classID; }

    GFColor color;
    float depth = 0.0f;

protected:
    static GClassID m_classID;
};

/// A picture at one depth; its alpha is a transparency (0 opaque).
class ABG_PixMap : public ABG_C
{
public:
    ABG_PixMap();
    explicit ABG_PixMap(GClassID id);
    ABG_PixMap(const PixelMap& picture, float depth, float opacity_factor);
    ABG_PixMap(const ABG_PixMap& other);
    ABG_PixMap& operator=(const ABG_PixMap& other);
    ~ABG_PixMap() override;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    GClassID classID() const override;
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    float getDepth(long x, long y, const Projector& projector) override;
    float getMinDepth() const override;
    float getMaxDepth() const override;
    bool isTransparent() const override;
    static const GClassID& classIDRef() { return m_classID; }

    PixelMap picture;
    float depth = 0.0f;
    float opacity_factor = 1.0f;

protected:
    static GClassID m_classID;
};

/// A picture with a depth per pixel.
class ABG_ZBuffer : public ABG_C
{
public:
    ABG_ZBuffer();
    explicit ABG_ZBuffer(GClassID id);
    explicit ABG_ZBuffer(const Z_Buffer& buffer);
    ABG_ZBuffer(const ABG_ZBuffer& other);
    ABG_ZBuffer& operator=(const ABG_ZBuffer& other);
    ~ABG_ZBuffer() override;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    GClassID classID() const override;
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    float getDepth(long x, long y, const Projector& projector) override;
    float getMinDepth() const override;
    float getMaxDepth() const override;
    bool isTransparent() const override;
    /// The nearest and farthest depth of the buffer.
    void updateDepths();
    Z_Buffer& getZBuffer() { return zbuffer; }
    static const GClassID& classIDRef() { return m_classID; }

    Z_Buffer zbuffer;
    float min_depth = 3.4028235e38f;
    float max_depth = -3.4028235e38f;

protected:
    static GClassID m_classID;
};

// --- the atmosphere ------------------------------------------------------------------------

/// Atmosphere filters; an owning list deletes the filters it releases.
class ABFList : public GCollection
{
public:
    ABFList() : GCollection(4, 4, true) {}
    ~ABFList() override;
    ABF* at(long i) const { return static_cast<ABF*>(GCollection::at(i)); }
    void freeItem(void* item) override;
};

class ABS_F : public ABS_C
{
public:
    ABS_F() = default;
    explicit ABS_F(GClassID id);
    /// The filters are not copied.
    ABS_F(const ABS_F& other);
    ABS_F& operator=(const ABS_F& other);
    /// Deletes the filters still in the lists (the process's atmosphere
    /// only lets them go: their rendering filters own them).
    ~ABS_F() override;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    GClassID classID() const override;
    using ABS_C::mix;
    /// Every enabled filter (first list from the last, then the second
    /// from the first) modifies the sample; colours above 1 are scaled
    /// into range for the filters and back.
    virtual GFColor mix(const GFColor& color, float& opacity, long x, long y, float distance,
                        Projector* projector);
    static const GClassID& classIDRef() { return m_classID; }

    /// The one atmosphere of the process (the prototype).
    static ABS_F* the_atmosfere;

    ABFList first_filters;
    ABFList second_filters;

protected:
    static GClassID m_classID;
};

/// The sample through which the resolve applies the atmosphere.
class ABV_F : public ABV_C
{
public:
    ABV_F() : ABV_C(0.0f, 0.0f, GFColor()) {}
    explicit ABV_F(ABS_F* body) : ABV_C(0.0f, 0.0f, GFColor()), body(body) {}
    explicit ABV_F(GClassID id);

    /// Null: the atmosphere element is never copied.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    GClassID classID() const override;
    GFColor transform(const ABV_C* front, const GFColor& color, float& opacity, long x, long y,
                      float distance) override;
    GFColor transform(const GFColor& color, float& opacity, long x, long y,
                      float distance) override;
    using ABV_C::transform;
    long globID() const override;
    ABS_C* getBody() const override;
    /// The projector of the calling thread's resolve.
    void set_projector(Projector& projector) override;
    Projector* get_projector() const;
    /// Registers the prototype and makes it and the atmosphere the
    /// process's filter element.
    void init_classID();
    static const GClassID& classIDRef() { return m_classID; }

    ABS_F* body = nullptr;

protected:
    static GClassID m_classID;
};
