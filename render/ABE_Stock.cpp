/*
 * Implements the water, modifier, id, background and atmosphere elements, and builds one prototype
 * of each at start-up. Samples are drawn from pools through create, and water and atmosphere
 * samples point to a shared body whose mix does the colour work. Backgrounds make a sample on
 * demand in getABV. Opacities are joined as 1 - (1 - a) * (1 - b) in the mixing code. Pack, Unpack
 * and SizeOf of a class describe one byte layout, so a change to one needs the same change in the
 * others. The atmosphere is process-wide while its projector is per thread, and it depends on the
 * order of the definitions at the end.
 */
#include "render/ABE_Stock.h"
#include "render/RawBytes.h"

#include "render/A_Buffer.h"
#include "render/GRenderingFilter.h"

#include <cstring>
#include <new>

namespace
{
using mrv_rawbytes::get32;
using mrv_rawbytes::put32;

// A head of `size` bytes, then a block that checks its own length, from at
// most `available` bytes: the bytes they take, or -1 (nothing changed) when
// they do not fit. The head is read once the block is good.
template <class Block, class ReadHead>
long UnpackHeadAndBlock(const char* in, long available, long size, Block& block, ReadHead readHead)
{
    if (available < size)
        return -1;
    // The block gets only what is left after the head: with 10 bytes available and a head of 4, it
    // may use 6. A result of zero or less counts as a refusal, and the head's fields are then
    // still untouched.
    const long n = block.Unpack(in + size, available - size);
    if (n <= 0)
        return -1;
    readHead(in);
    return size + n;
}

// The samples with a field of their own share one pool size.
static_assert(sizeof(ABV_PWater) == sizeof(ABV_id));
// Two sample pools are registered below, one for sizeof(ABV_C) and one for sizeof(ABV_id). A field
// added to one of these classes stops the build here instead of giving it a size that neither pool
// was registered for.
static_assert(sizeof(ABV_Cover) == sizeof(ABV_C) && sizeof(ABV_GrassRoots) == sizeof(ABV_C) &&
              sizeof(ABV_M_MAX) == sizeof(ABV_C) && sizeof(ABV_M_ADD) == sizeof(ABV_C) &&
              sizeof(ABV_adh) == sizeof(ABV_C));
} // namespace

// Null until the ABV_F prototype is constructed, and null again once that atmosphere is destroyed.
// The filter operations below test it for this reason.
ABS_F* ABS_F::the_atmosfere = nullptr;

// --- water -------------------------------------------------------------------------------

ABS_PWater::ABS_PWater(const GFColor& shallow, const GFColor& deep, float scale)
    : shallow_color(shallow), deep_color(deep), depth_scale(scale)
{
}

ABE* ABS_PWater::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABS_PWater(shallow_color, deep_color, depth_scale);
}

unsigned ABS_PWater::SizeOf() const
{
    // Seven four-byte values: the scale and two colours of three channels. Pack and Unpack return
    // the same count.
    return 28;
}

int ABS_PWater::Pack(char* out) const
{
    put32(out, &depth_scale);
    put32(out + 4, &shallow_color.red);
    put32(out + 8, &shallow_color.green);
    put32(out + 12, &shallow_color.blue);
    put32(out + 16, &deep_color.red);
    put32(out + 20, &deep_color.green);
    put32(out + 24, &deep_color.blue);
    return 28;
}

int ABS_PWater::Unpack(char* in, ABS_C*)
{
    get32(&depth_scale, in);
    get32(&shallow_color.red, in + 4);
    get32(&shallow_color.green, in + 8);
    get32(&shallow_color.blue, in + 12);
    get32(&deep_color.red, in + 16);
    get32(&deep_color.green, in + 20);
    get32(&deep_color.blue, in + 24);
    return 28;
}

GFColor ABS_PWater::mix(const GFColor& c, float& opacity, float distance)
{
    float k;
    // A zero scale would divide by zero, so it acts as a step: no water effect at distance 0 or
    // less, the full deep colour beyond it.
    if (depth_scale == 0.0f)
        k = distance > 0.0f ? 1.0f : 0.0f;
    else
    {
        k = distance / depth_scale;
        // Written as a negated test so that a NaN ratio also becomes 0, along with negative
        // distances.
        if (!(k > 0.0f))
            k = 0.0f;
        else if (k > 1.0f)
            k = 1.0f;
    }
    const float s = k * k * (3.0f - 2.0f * k);
    opacity = 1.0f - (1.0f - s) * (1.0f - opacity);
    return c * (1.0f - s) + (shallow_color * (1.0f - s) + deep_color * s) * s;
}

ABV_PWater::ABV_PWater(float zn, float zx, float o, const GFColor& c, ABS_PWater* b,
                       unsigned long m, float a, float d, long s)
    : ABV_Kind(zn, zx, o, c, s, m, a, d), body(b)
{
}

ABE* ABV_PWater::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* b) const
{
    ABS_PWater* water = b ? dynamic_cast<ABS_PWater*>(b) : body;
    return create(registry, zmin, zmax, opacity, color, water, mask, area, depth, surf_id);
}

// Adds nothing to the base record, so the link to the body is not written here. Whoever unpacks
// the sample hands the body in.
int ABV_PWater::Pack(char* out) const
{
    return ABV_C::Pack(out);
}

int ABV_PWater::Unpack(char* in, ABS_C* b)
{
    // A body of another kind (damaged data) is not taken.
    body = dynamic_cast<ABS_PWater*>(b);
    return ABV_C::Unpack(in, b);
}

bool ABV_PWater::isTransparent() const
{
    return true;
}

void ABV_PWater::oldMix(GFColor& c, float& d, float& o) const
{
    // The medium starts from the incoming opacity and may raise it.
    float medium = o;
    const GFColor through = body ? body->mix(c, medium, d - zmin) : c;
    c = through * (1.0f - opacity) + color * opacity;
    // If the medium came back as 0.6 and the sample's own opacity is 0.25, the result is 1 - 0.75
    // * 0.4 = 0.7. The depth d is read but not changed.
    o = 1.0f - (1.0f - opacity) * (1.0f - medium);
}

long ABV_PWater::globID() const
{
    return body ? body->ShaderID() : -1;
}

void ABV_PWater::setBody(ABS_C* b)
{
    // A body that is not water leaves the pointer null; oldMix then skips the medium and lays only
    // the sample's own colour over the light.
    body = dynamic_cast<ABS_PWater*>(b);
}

ABS_C* ABV_PWater::getBody() const
{
    return body;
}

// --- priority, modifier and line samples -----------------------------------------------------

GFColor ABV_M_MAX::mix(const GFColor& b, float& o)
{
    const float own = opacity;
    // The same as 1 - (1 - o) * (1 - own): 0.5 over 0.5 gives 0.75.
    o = o + own - own * o;
    auto channel = [own](float behind, float c)
    {
        // With own 0.5 and a colour channel of 0.6, light of 0.5 drops to 0.2, while light of 0.2
        // would go negative and is held at 0.
        const float v = behind - own * c;
        return v > 0.0f ? v : 0.0f;
    };
    return GFColor(channel(b.red, color.red), channel(b.green, color.green),
                   channel(b.blue, color.blue));
}

GFColor ABV_M_ADD::mix(const GFColor& b, float& o)
{
    const float own = opacity;
    o = o + own - own * o;
    // Works per channel as b * (1 - own * color): light of 0.8 through a colour of 0.5 at opacity
    // 0.5 comes out as 0.6. The loss is proportional to the light, unlike the fixed amount taken
    // by ABV_M_MAX.
    return b - color * b * own;
}

ABE* ABV_adh::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C*) const
{
    return create(registry, zmin, opacity, color, surf_id);
}

ABE* ABV_id::clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C*) const
{
    return create(registry, zmin, opacity, color, surf_id, id);
}

unsigned ABV_id::SizeOf() const
{
    // The id takes four bytes ahead of the base record, which leaves 40 for what ABV_C packs.
    return 44;
}

int ABV_id::Pack(char* out) const
{
    put32(out, &id);
    return 4 + ABV_C::Pack(out + 4);
}

int ABV_id::Unpack(char* in, ABS_C* b)
{
    get32(&id, in);
    return 4 + ABV_C::Unpack(in + 4, b);
}

bool ABV_id::immediateGlue(const ABV_C* other) const
{
    // The class test has to come first, since it is what makes the cast to ABV_id valid. The other
    // sample must not be null.
    return other->classID() == classIDRef() && static_cast<const ABV_id*>(other)->id == id;
}

// --- backgrounds ---------------------------------------------------------------------------

ABE* ABG_Fill::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABG_Fill(color, depth);
}

unsigned ABG_Fill::SizeOf() const
{
    return 16;
}

int ABG_Fill::Pack(char* out) const
{
    put32(out, &color.red);
    put32(out + 4, &color.green);
    put32(out + 8, &color.blue);
    put32(out + 12, &depth);
    return 16;
}

int ABG_Fill::Unpack(char* in, ABS_C*)
{
    get32(&color.red, in);
    get32(&color.green, in + 4);
    get32(&color.blue, in + 8);
    get32(&depth, in + 12);
    return 16;
}

ABV_C* ABG_Fill::getABV(long, long, const Projector&, FixedAlloc::PoolManagerRegistry* registry)
{
    return ABV_C::create(registry, depth, 1.0f, color);
}

bool ABG_Fill::isTransparent() const
{
    return false;
}

ABG_PixMap::ABG_PixMap(const PixelMap& p, float d, float factor)
    : ABG_AtDepth(d), picture(p), opacity_factor(factor)
{
}

ABG_PixMap& ABG_PixMap::operator=(const ABG_PixMap& o)
{
    if (this != &o)
    {
        ABG_AtDepth::operator=(o);
        picture.resize_and_reformat(o.picture.get_width(), o.picture.get_height(),
                                    o.picture.get_format());
        picture.copy(o.picture);
        opacity_factor = o.opacity_factor;
    }
    return *this;
}

ABE* ABG_PixMap::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABG_PixMap(picture, depth, 1.0f);
}

unsigned ABG_PixMap::SizeOf() const
{
    return unsigned(4 + picture.SizeOf());
}

// The depth is at offset 0 and the picture follows at 4. The opacity factor is not written, so
// Unpack leaves the target's factor as it was.
int ABG_PixMap::Pack(char* out) const
{
    put32(out, &depth);
    return int(4 + picture.Pack(out + 4));
}

int ABG_PixMap::Unpack(char* in, ABS_C*)
{
    get32(&depth, in);
    return int(4 + picture.Unpack(in + 4));
}

long ABG_PixMap::UnpackChecked(const char* in, long available, ABS_C*)
{
    return UnpackHeadAndBlock(in, available, 4, picture,
                              [this](const char* head) { get32(&depth, head); });
}

ABV_C* ABG_PixMap::getABV(long x, long y, const Projector&,
                          FixedAlloc::PoolManagerRegistry* registry)
{
    const RGBA_Color c = picture.get_rgba(int(x), int(y));
    // Alpha counts as transparency here: an alpha of 51 gives 1 - 0.2 = 0.8, which is then
    // multiplied by the opacity factor. Colour channels go from 0..255 to 0..1.
    return ABV_C::create(registry, depth, (1.0f - c.alpha / 255.0f) * opacity_factor,
                         GFColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f));
}

bool ABG_PixMap::isTransparent() const
{
    return true;
}

ABG_ZBuffer::ABG_ZBuffer(const Z_Buffer& b) : zbuffer(b)
{
    updateDepths();
}

ABE* ABG_ZBuffer::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    // Goes through the constructor that scans the buffer, so the copy's depth range is computed
    // from its pixels and not taken from this object.
    return new ABG_ZBuffer(zbuffer);
}

unsigned ABG_ZBuffer::SizeOf() const
{
    return unsigned(8 + zbuffer.SizeOf());
}

int ABG_ZBuffer::Pack(char* out) const
{
    put32(out, &min_depth);
    put32(out + 4, &max_depth);
    return int(8 + zbuffer.Pack(out + 8));
}

// The depth range is taken from the record and not scanned again. Writing to the pixels through
// getZBuffer does not refresh it either; that takes a call to updateDepths.
int ABG_ZBuffer::Unpack(char* in, ABS_C*)
{
    get32(&min_depth, in);
    get32(&max_depth, in + 4);
    return int(8 + zbuffer.Unpack(in + 8));
}

long ABG_ZBuffer::UnpackChecked(const char* in, long available, ABS_C*)
{
    return UnpackHeadAndBlock(in, available, 8, zbuffer,
                              [this](const char* head)
                              {
                                  get32(&min_depth, head);
                                  get32(&max_depth, head + 4);
                              });
}

ABV_C* ABG_ZBuffer::getABV(long x, long y, const Projector&,
                           FixedAlloc::PoolManagerRegistry* registry)
{
    const float d = zbuffer.GetDepth(x, y);
    const RGBA_Color c = zbuffer.get_rgba(int(x), int(y));
    return ABV_C::create(registry, d, 1.0f - c.alpha / 255.0f,
                         GFColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f));
}

float ABG_ZBuffer::getDepth(long x, long y, const Projector&)
{
    return zbuffer.GetDepth(x, y);
}

void ABG_ZBuffer::updateDepths()
{
    // The range starts inverted so that the first ordinary depth replaces both ends. A buffer with
    // no pixels keeps it inverted, with the minimum above the maximum.
    min_depth = 3.4028235e38f;
    max_depth = -3.4028235e38f;
    // The first index of zbuffer runs up to getRows and the second up to getCols; the loops below
    // must keep that pairing.
    const long w = zbuffer.getRows(), h = zbuffer.getCols();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
        {
            const float d = zbuffer[x][y];
            if (!(d >= min_depth))
                min_depth = d;
            if (d > max_depth)
                max_depth = d;
        }
}

// --- the atmosphere ------------------------------------------------------------------------

ABFList::~ABFList()
{
    // Must happen in this destructor: once it has finished, a virtual call from the base
    // destructor would no longer reach the freeItem override below.
    shut_down();
}

void ABFList::freeItem(void* item)
{
    // The cast gives delete the real type, so the filter's destructor runs. Items must therefore
    // go into the list as ABF pointers.
    delete static_cast<ABF*>(item);
}

// Copies the base part and starts with empty lists. Copied pointers would give two owning lists
// the same filters, and each would be deleted twice.
ABS_F::ABS_F(const ABS_F& other) : ABE_Kind(other) {}

// The target keeps the filters it already has.
ABS_F& ABS_F::operator=(const ABS_F& other)
{
    ABS_C::operator=(other);
    return *this;
}

ABS_F::~ABS_F()
{
    // This body runs before the member lists are destroyed, so emptying them here leaves their
    // shut_down nothing to delete. Other ABS_F objects skip this and their lists delete what they
    // hold.
    if (this == the_atmosfere)
    {
        // The rendering filters own what is still in the atmosphere.
        first_filters.remove_all();
        second_filters.remove_all();
        // After this insertShadik and removeShadik do nothing, so a rendering filter that outlives
        // the atmosphere does not reach into a dead object.
        the_atmosfere = nullptr;
    }
}

ABE* ABS_F::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return new ABS_F;
}

GFColor ABS_F::mix(const GFColor& c, float& opacity, long x, long y, float distance,
                   Projector* projector)
{
    if (first_filters.getCount() == 0 && second_filters.getCount() == 0)
        return c;
    // The largest channel sets the scale: (2, 1, 0.5) goes to the filters as (1, 0.5, 0.25) and
    // the outcome is doubled at the end. Dividing all three by one number keeps the hue.
    float m = c.red;
    if (c.green > m)
        m = c.green;
    if (c.blue > m)
        m = c.blue;
    FilterLocalParameters p;
    p.output.accumulated_opacity = opacity;
    p.output.color = m > 1.0f ? GFColor(c.red / m, c.green / m, c.blue / m) : c;
    p.output.x = x;
    p.output.y = y;
    p.output.distance = distance;
    p.projector = projector;
    auto apply = [&p](const ABF* f)
    {
        if (!f || f->isDisabled())
            return;
        // Reset for each filter so that one which sets no opacity adds none, rather than repeating
        // its predecessor's. A filter that reports 0.5 over an accumulated 0.2 gives 1 - 0.5 * 0.8
        // = 0.6.
        p.output.opacity = 0.0f;
        f->modify(p);
        p.output.accumulated_opacity =
            1.0f - (1.0f - p.output.opacity) * (1.0f - p.output.accumulated_opacity);
    };
    // Each filter works on the colour left by the one before, so the order affects the result.
    // With A, B in the first list and C, D in the second, they run as B, A, C, D.
    for (long i = first_filters.getCount() - 1; i >= 0; --i)
        apply(first_filters.at(i));
    for (long i = 0; i < second_filters.getCount(); ++i)
        apply(second_filters.at(i));
    opacity = p.output.accumulated_opacity;
    return m > 1.0f ? p.output.color * m : p.output.color;
}

namespace
{
// Each resolving thread hands the atmosphere its own camera.
thread_local Projector* tProjector = nullptr;
} // namespace

ABV_F::ABV_F(GClassID id) : ABV_Kind(id)
{
    // At depth 0, as every atmosphere sample.
    zmin = zmax = 0.0f;
    A_Buffer::set_filters(this);
    // Finds the ABS_F prototype by class, so that prototype must already be constructed. If the
    // lookup gives null, body is null too and transform returns colours unchanged.
    ABS_F::the_atmosfere =
        dynamic_cast<ABS_F*>(ABE_Fabric::getFabric().find_by_classID(ABS_F::classIDRef()));
    body = ABS_F::the_atmosfere;
}

ABE* ABV_F::clone(FixedAlloc::PoolManagerRegistry*, ABS_C*) const
{
    return nullptr;
}

int ABV_F::Pack(char* out) const
{
    return ABV_C::Pack(out);
}

int ABV_F::Unpack(char* in, ABS_C* b)
{
    // A body of another kind, or null, keeps the current one, whereas a water sample drops its
    // body in that case.
    if (ABS_F* f = dynamic_cast<ABS_F*>(b))
        body = f;
    return ABV_C::Unpack(in, b);
}

GFColor ABV_F::transform(const ABV_C*, const GFColor& c, float& o, long x, long y, float distance)
{
    // The sample in front plays no part, so both overloads give the same result. The projector is
    // null on a thread that has not called set_projector.
    return body ? body->mix(c, o, x, y, distance, tProjector) : c;
}

GFColor ABV_F::transform(const GFColor& c, float& o, long x, long y, float distance)
{
    return body ? body->mix(c, o, x, y, distance, tProjector) : c;
}

long ABV_F::globID() const
{
    return body ? body->ShaderID() : -1;
}

ABS_C* ABV_F::getBody() const
{
    return body;
}

void ABV_F::set_projector(Projector& projector)
{
    // Keeps only the address, so the projector must stay alive while this thread resolves. Other
    // threads are not affected.
    tProjector = &projector;
}

Projector* ABV_F::get_projector() const
{
    return tProjector;
}

bool ABV_F::PassesThrough(const ABV_C* filter)
{
    // The class records are compared by address, as ABV_C::isPlain does.
    if (!filter || &typeid(*filter) != &typeid(ABV_F))
        return false;
    const ABS_F* body = static_cast<const ABV_F*>(filter)->body;
    // A class derived from ABS_F could override mix, so only the exact type counts as plain.
    // Disabled filters are still counted by the lists and make the answer false.
    return !body || (&typeid(*body) == &typeid(ABS_F) && body->first_filters.getCount() == 0 &&
                     body->second_filters.getCount() == 0);
}

// --- start-up ------------------------------------------------------------------------------

namespace
{
void insertShadik(ABF* f)
{
    if (ABS_F::the_atmosfere && f)
        ABS_F::the_atmosfere->first_filters.insert(f);
}

void removeShadik(ABF* f)
{
    if (ABS_F* a = ABS_F::the_atmosfere)
    {
        const long i = a->first_filters.indexOf(f);
        if (i >= 0)
            a->first_filters.at_remove(i);
    }
}

void disableShadik(ABF* f, bool disabled)
{
    if (f)
        f->Disable(disabled);
}

// The filter leaves the list before it is deleted, otherwise the atmosphere would hold a dangling
// pointer for its next mix. The delete happens even when there is no atmosphere.
void destroyShadik(ABF* f)
{
    removeShadik(f);
    delete f;
}

// Pools first, then the prototypes in class order; the atmosphere body
// before its sample.
ABE_PoolRegistrar gPoolABV(sizeof(ABV_C));
ABE_PoolRegistrar gPoolABVWord(sizeof(ABV_id));

// Objects at namespace scope in one source file are constructed from top to bottom and destroyed
// in reverse, so moving a line here changes both orders.
ABE gProtoABE(GClassID(424884387, 188292187));
ABF gProtoABF(GClassID(1086815684, 896691369));
ABS_C gProtoABS(GClassID(622004876, 1707216048));
ABV_C gProtoABV(GClassID(1438516269, 960440150));
ABG_C gProtoABG(GClassID(2044075481, 1107956863));

ABS_PWater gProtoWater(GClassID(1974147269, 1647078660));
ABV_PWater gProtoWaterSample(GClassID(1850240883, 487489046));
ABV_Cover gProtoCover(GClassID(330858397, 1263826545));
ABV_GrassRoots gProtoGrass(GClassID(1204768647, 1810195754));
ABV_M_MAX gProtoMax(GClassID(949582071, 569064155));
ABV_M_ADD gProtoAdd(GClassID(302458377, 184572307));
ABV_adh gProtoLine(GClassID(339950724, 1768189134));
ABV_id gProtoId(GClassID(419247803, 1203124369));
ABG_Fill gProtoFill(GClassID(1312564310, 526988858));
ABG_PixMap gProtoPixMap(GClassID(731126725, 213085593));
ABG_ZBuffer gProtoZBuffer(GClassID(1063082524, 134819386));

ABS_F gProtoAtmosphere(GClassID(613027864, 1207783758));

// Being defined last, it is destroyed before the atmosphere prototype that its sample points to.
struct AtmosphereSample
{
    ABV_F sample{GClassID(503668914, 579817979)};
    AtmosphereSample()
    {
        // The member sample is constructed before this body runs, so the lookup of the_atmosfere
        // has been made by the time the filters are given these operations.
        GRenderingFilter::SetShadikOperations(
            {&insertShadik, &removeShadik, &disableShadik, &destroyShadik});
    }
    ~AtmosphereSample()
    {
        // The A-buffer holds a plain pointer to this sample, which is about to go. An element set
        // by someone else in the meantime is left in place.
        if (A_Buffer::get_filters() == &sample)
            A_Buffer::set_filters(nullptr);
    }
} gAtmosphereSample;
} // namespace
