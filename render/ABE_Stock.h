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

class ABS_PWater : public ABE_Kind<ABS_PWater, ABS_C>
{
public:
    using ABE_Kind::ABE_Kind;
    ABS_PWater() = default;
    ABS_PWater(const GFColor& shallow, const GFColor& deep, float depth_scale);

    /// The colours and scale; not the shader id.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// Smoothstep of distance / depth_scale from the incoming colour to
    /// the water's shallow-to-deep colour.
    GFColor mix(const GFColor& color, float& opacity, float distance) override;

    GFColor shallow_color;
    GFColor deep_color;
    float depth_scale = 0.0f;
};

class ABV_PWater : public ABV_Kind<ABV_PWater>
{
public:
    using ABV_Kind::ABV_Kind;
    ABV_PWater() = default;
    ABV_PWater(float zmin, float zmax, float opacity, const GFColor& color, ABS_PWater* body,
               unsigned long mask, float area, float depth, long surf_id);

    /// With the given body when it is water, else with this one's.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    bool isTransparent() const override;
    /// The body changes the colour over depth - zmin, then the sample's own
    /// colour is laid over it.
    void oldMix(GFColor& color, float& depth, float& opacity) const override;
    long globID() const override;
    void setBody(ABS_C* body) override;
    ABS_C* getBody() const override;

    ABS_PWater* body = nullptr;
};

// --- priority samples ----------------------------------------------------------------------

class ABV_Cover : public ABV_Kind<ABV_Cover>
{
public:
    using ABV_Kind::ABV_Kind;
    ABV_Cover() = default;
    int priority() const override { return 1; }
};

class ABV_GrassRoots : public ABV_Kind<ABV_GrassRoots>
{
public:
    using ABV_Kind::ABV_Kind;
    ABV_GrassRoots() = default;
    int priority() const override { return -1; }
};

// --- modifier samples ----------------------------------------------------------------------

/// A sample that changes the light behind it; a copy keeps its depth,
/// opacity and colour only.
template <class Derived> class ABV_Modifier : public ABV_Kind<Derived>
{
public:
    using ABV_Kind<Derived>::ABV_Kind;
    ABV_Modifier() = default;
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C*) const override
    {
        return this->create(registry, this->zmin, this->opacity, this->color);
    }
};

/// Subtracts its colour from the light behind, not below zero.
class ABV_M_MAX : public ABV_Modifier<ABV_M_MAX>
{
public:
    using ABV_Modifier::ABV_Modifier;
    ABV_M_MAX() = default;
    GFColor mix(const GFColor& behind, float& opacity) override;
};

/// Filters the light behind by its colour.
class ABV_M_ADD : public ABV_Modifier<ABV_M_ADD>
{
public:
    using ABV_Modifier::ABV_Modifier;
    ABV_M_ADD() = default;
    GFColor mix(const GFColor& behind, float& opacity) override;
};

// --- line and id samples -------------------------------------------------------------------

class ABV_adh : public ABV_Kind<ABV_adh>
{
public:
    using ABV_Kind::ABV_Kind;
    ABV_adh() = default;
    /// Depth, opacity, colour and surface id only.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
};

/// A sample that merges at once with samples of its class and id.
class ABV_id : public ABV_Kind<ABV_id>
{
public:
    using ABV_Kind::ABV_Kind;
    ABV_id() = default;
    ABV_id(float depth, float opacity, const GFColor& color, long surf_id, long id)
        : ABV_Kind(depth, opacity, color, surf_id), id(int32_t(id))
    {
    }
    /// Depth, opacity, colour, surface id and id only.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    bool immediateGlue(const ABV_C* other) const override;

    int32_t id = 0;
};

// --- backgrounds ---------------------------------------------------------------------------

/// A layer at one depth.
template <class Derived> class ABG_AtDepth : public ABE_Kind<Derived, ABG_C>
{
public:
    using ABE_Kind<Derived, ABG_C>::ABE_Kind;
    ABG_AtDepth() = default;
    explicit ABG_AtDepth(float depth) : depth(depth) {}

    float getDepth(long, long, const Projector&) override { return depth; }
    float getMinDepth() const override { return depth; }
    float getMaxDepth() const override { return depth; }

    float depth = 0.0f;
};

class ABG_Fill : public ABG_AtDepth<ABG_Fill>
{
public:
    using ABG_AtDepth::ABG_AtDepth;
    ABG_Fill() = default;
    ABG_Fill(const GFColor& color, float depth) : ABG_AtDepth(depth), color(color) {}

    /// Colour and depth; not the owner.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// An opaque sample of the fill colour at the fill's depth.
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    bool isTransparent() const override;

    GFColor color;
};

/// A picture at one depth; its alpha is a transparency (0 opaque).
class ABG_PixMap : public ABG_AtDepth<ABG_PixMap>
{
public:
    using ABG_AtDepth::ABG_AtDepth;
    ABG_PixMap() = default;
    ABG_PixMap(const PixelMap& picture, float depth, float opacity_factor);
    ABG_PixMap(const ABG_PixMap& other) = default;
    /// The other's picture in its size and format.
    ABG_PixMap& operator=(const ABG_PixMap& other);

    /// Picture and depth, at the full opacity factor.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    bool isTransparent() const override;

    PixelMap picture{0, 0, AbstractImage::RGBAlpha};
    float opacity_factor = 1.0f;
};

/// A picture with a depth per pixel.
class ABG_ZBuffer : public ABE_Kind<ABG_ZBuffer, ABG_C>
{
public:
    using ABE_Kind::ABE_Kind;
    ABG_ZBuffer() = default;
    explicit ABG_ZBuffer(const Z_Buffer& buffer);

    /// The buffer, with its depths found again.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;
    ABV_C* getABV(long x, long y, const Projector& projector,
                  FixedAlloc::PoolManagerRegistry* registry) override;
    float getDepth(long x, long y, const Projector& projector) override;
    float getMinDepth() const override { return min_depth; }
    float getMaxDepth() const override { return max_depth; }
    bool isTransparent() const override { return true; }
    /// The nearest and farthest depth of the buffer.
    void updateDepths();
    Z_Buffer& getZBuffer() { return zbuffer; }

    Z_Buffer zbuffer{0, 0, AbstractImage::RGB};
    float min_depth = 3.4028235e38f;
    float max_depth = -3.4028235e38f;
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

class ABS_F : public ABE_Kind<ABS_F, ABS_C>
{
public:
    using ABE_Kind::ABE_Kind;
    ABS_F() = default;
    /// The filters are not copied.
    ABS_F(const ABS_F& other);
    ABS_F& operator=(const ABS_F& other);
    /// Deletes the filters still in the lists (the process's atmosphere
    /// only lets them go: their rendering filters own them).
    ~ABS_F() override;

    /// An atmosphere without filters.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    using ABS_C::mix;
    /// Every enabled filter (first list from the last, then the second
    /// from the first) modifies the sample; colours above 1 are scaled
    /// into range for the filters and back.
    virtual GFColor mix(const GFColor& color, float& opacity, long x, long y, float distance,
                        Projector* projector);

    /// The one atmosphere of the process (the prototype).
    static ABS_F* the_atmosfere;

    ABFList first_filters;
    ABFList second_filters;
};

/// The sample through which the resolve applies the atmosphere.
class ABV_F : public ABV_Kind<ABV_F>
{
public:
    ABV_F() : ABV_Kind(0.0f, 0.0f, GFColor()) {}
    explicit ABV_F(ABS_F* body) : ABV_Kind(0.0f, 0.0f, GFColor()), body(body) {}
    /// The prototype: it and the process's atmosphere become the A-buffer's
    /// filter element.
    explicit ABV_F(GClassID id);

    /// Null: the atmosphere element is never copied.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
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
    /// True when light through `filter` comes out as it went in: a plain
    /// element of this class over no atmosphere or a plain atmosphere with
    /// no filters. False is always safe: the filter is then applied.
    static bool PassesThrough(const ABV_C* filter);

    ABS_F* body = nullptr;
};
