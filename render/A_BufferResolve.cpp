// The resolve: a pixel's list composited front to back over the coverage
// subsamples. Interpenetrating neighbours are blended in both orders by
// the share in which each is in front; past a few nested such pairs only
// the dominant order is followed, so that no pixel costs 2^n.
#include "base/Check.h"
#include "render/A_Buffer.h"

#include "render/ABE_Stock.h"
#include "render/Fog.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
constexpr int kNoPriority = INT_MAX;
constexpr int kSubsamples = 32;

float clamp01(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// --- plain samples apart in depth, nothing filtered ---
//
// Most pixels hold plain samples each wholly in front of the next: no order
// between neighbours to weigh, no filter, no body. Their partition of the
// coverage mask is walked over a flat copy of the few fields it reads, with
// colour and opacity side by side in one vector (red, green, blue,
// opacity). Each lane takes the operations the scalars of the general
// resolve take, in the same order, so the colours are the same bits.

/// Samples a pixel's flat copy takes at most: one bit each of a 64-bit
/// mask of the opaque ones.
constexpr long kFlatSamples = 64;
static_assert(kFlatSamples <= 64);

using ResolveLanes = float __attribute__((vector_size(16)));

/// What the resolve reads of a plain sample.
struct ResolveFlatSample
{
    ResolveLanes own; // colour times opacity; 1
    ResolveLanes t;   // 1 - opacity in every lane
    float opacity;
    uint32_t mask;
};

/// The shares of 0 to 32 of the 32 subsamples, in every lane.
struct ResolveWeights
{
    ResolveLanes w[kSubsamples + 1];
    ResolveWeights()
    {
        for (int n = 0; n <= kSubsamples; ++n)
        {
            // As the general resolve weighs them.
            const float v = float(n) * (1.0f / kSubsamples);
            w[n] = ResolveLanes{v, v, v, v};
        }
    }
};

struct FlatResolve
{
    const ResolveFlatSample* s;
    long count;
    ResolveLanes fill;
    const ResolveLanes* w; // by the number of subsamples
    /// Samples that are opaque.
    uint64_t opaque;

    /// Sample i over the light behind it: own + behind t on the colour,
    /// 1 - t (1 - opacity behind) on the opacity, as the scalars take it
    /// (x - -y is x + y, and -0 - y is -y, bit for bit).
    ResolveLanes over(long i, ResolveLanes behind) const
    {
        const ResolveLanes negated{-0.0f, -0.0f, -0.0f, 1.0f};
        return s[i].own - (negated - behind) * s[i].t;
    }

    /// The light behind sample i on its n subsamples c.
    ResolveLanes behind(long i, uint32_t c, int n) const
    {
        return s[i].opacity < 1.0f ? part(c, n, i + 1) : ResolveLanes{};
    }

    /// part() of one subsample: the samples that cover it are a chain.
    ResolveLanes subsample(int bit, long i) const
    {
        uint64_t chain = 0;
        for (long k = i; k < count; ++k)
            chain |= uint64_t((s[k].mask >> bit) & 1u) << k;
        ResolveLanes C = fill;
        if (const uint64_t stop = chain & opaque)
        {
            chain &= ((stop & (0 - stop)) << 1) - 1;
            C = ResolveLanes{}; // nothing seen behind it
        }
        return fold(chain, C);
    }

    /// The light on the (never empty) mask, of n subsamples, from sample i
    /// back: the samples that cover all of it are a chain, folded from the
    /// back; the first that covers a share splits it.
    ResolveLanes part(uint32_t mask, int n, long i) const
    {
        if (n == 1)
            return subsample(__builtin_ctz(mask), i);
        uint64_t chain = 0;
        ResolveLanes C;
        for (;; ++i)
        {
            while (i < count && (mask & s[i].mask) == 0)
                ++i;
            if (i >= count)
            {
                C = fill;
                break;
            }
            const uint32_t mc = mask & s[i].mask, mo = mask & ~s[i].mask;
            if (mo != 0)
            {
                const int nc = ABE_BitCount(mc);
                const ResolveLanes open = part(mo, n - nc, i + 1);
                const ResolveLanes covered = over(i, behind(i, mc, nc));
                C = (open * w[n - nc] + covered * w[nc]) / w[n];
                break;
            }
            chain |= uint64_t(1) << i;
            if (!(s[i].opacity < 1.0f))
            {
                C = ResolveLanes{}; // nothing seen behind it
                break;
            }
        }
        return fold(chain, C);
    }

    /// The samples of the chain, from the back, over C.
    ResolveLanes fold(uint64_t chain, ResolveLanes C) const
    {
        for (; chain != 0; chain &= ~(uint64_t(1) << (63 - __builtin_clzll(chain))))
            C = over(63 - __builtin_clzll(chain), C);
        return C;
    }
};

/// The flat copy of a pixel's list, its length; 0 when the list needs the
/// general resolve. The first opaque sample over every subsample ends what
/// the resolve reads.
long FlattenPlainSamples(const pixelInfo* p, uint32_t fullMask, ResolveFlatSample* flat,
                         uint64_t& opaque)
{
    opaque = 0;
    ABV_C* const* el = p->elements;
    const long count = p->count;
    const ABV_C* e = el[0];
    // The two sides of one surface at the front pair up.
    if (count > 1 && e->surf_id != 0 && int64_t(el[1]->surf_id) == -int64_t(e->surf_id))
        return 0;
    // An empty share of the front's partition is taken without masks.
    if (((fullMask & e->mask) == 0 && e->area > 0.0f) ||
        ((fullMask & ~e->mask) == 0 && 1.0f - e->area > 0.0f))
        return 0;
    for (long k = 0; k < count; ++k)
    {
        e = el[k];
        if (k + 2 < count)
            __builtin_prefetch(el[k + 2]);
        if (k >= kFlatSamples || !e->isPlain() || (k + 1 < count && !(el[k + 1]->zmin > e->zmax)))
            return 0;
        flat[k].own = ResolveLanes{e->color.red * e->opacity, e->color.green * e->opacity,
                                   e->color.blue * e->opacity, 1.0f};
        const float t = 1.0f - e->opacity;
        flat[k].t = ResolveLanes{t, t, t, t};
        flat[k].opacity = e->opacity;
        flat[k].mask = e->mask;
        if (!(e->opacity < 1.0f))
        {
            opaque |= uint64_t(1) << k;
            if ((fullMask & ~e->mask) == 0)
                return k + 1;
        }
    }
    return count;
}
} // namespace

A_Buffer::A_ExternalAtmosphere::~A_ExternalAtmosphere() = default;

GFColor A_Buffer::A_ExternalAtmosphere::apply(const GFColor& color, float&, float, float) const
{
    return color;
}

const A_Buffer::A_ExternalAtmosphere& A_Buffer::A_ExternalAtmosphere::none()
{
    static const A_ExternalAtmosphere atmosphere;
    return atmosphere;
}

struct A_Buffer::Resolve
{
    const A_Buffer& b;
    ABV_C** el;
    long count;
    long x, y;

    /// Whether light through F is transformed at all.
    bool filtering(const ABV_C* F) const
    {
        return F && !(clearFilters && F == A_Buffer::m_filters);
    }

    /// The share of the subsamples in m (a division by 32 is the exact
    /// product with 1/32).
    float w(uint32_t m) const
    {
        const float n = float(ABE_BitCount(m));
        return b.m_subsamples == kSubsamples ? n * (1.0f / kSubsamples) : n / float(b.m_subsamples);
    }

    GFColor fill(const ABV_C* F, float& o) const
    {
        o = b.m_fillOpacity;
        if (!filtering(F))
            return b.m_fillColor;
        return const_cast<ABV_C*>(F)->transform(b.m_fillColor, o, x, y, b.m_fillDepth);
    }

    /// Share of the result in which the element after i is in front of it.
    float order(long i, const ABV_C* F, bool top) const
    {
        if (i + 1 >= count)
            return 0.0f;
        const ABV_C* e = el[i];
        const ABV_C* n = el[i + 1];
        if (n->zmin > e->zmax)
            return 0.0f;
        int sides = 0; // 1: e first, 2: n first
        if (e->surf_id != 0 && int64_t(n->surf_id) == -int64_t(e->surf_id))
        {
            if (top)
                sides = e->surf_id > 0 ? 1 : 2;
            else if (e->surf_id > 0)
                sides = F && F->surf_id == e->surf_id ? 2 : 1;
            else
                sides = F && int64_t(F->surf_id) == -int64_t(e->surf_id) ? 1 : 2;
        }
        const int pe = e->samplePriority(), pn = n->samplePriority();
        if (sides == 1 || (pe != kNoPriority && pn < pe))
            return 0.0f;
        if (sides == 2 || (pe < pn && pn != kNoPriority))
            return 1.0f;
        const float a = e->zmax - n->zmax;
        const float d = a - e->zmin + n->zmin;
        if (d > 0.0f)
            return clamp01(a / d);
        if (d == 0.0f)
            return e->zmax > n->zmax ? 1.0f : e->zmax == n->zmax ? 0.5f : 0.0f;
        return 0.0f;
    }

    /// How deep the blend goes: both orders while the budget lasts.
    float budgeted(float f, int& depth) const
    {
        if (f > 0.0f && f < 1.0f)
        {
            if (depth >= A_Buffer::m_pairBlendDepth)
                return f >= 0.5f ? 1.0f : 0.0f;
            ++depth;
        }
        return f;
    }

    /// Element i over the light behind it, on coverage c through filter F.
    GFColor contrib(long i, uint32_t c, ABV_C* F, bool top, float& o, int depth)
    {
        ABV_C* u = el[i];
        const bool body = u->sampleGlobID() != -1;
        const bool opening = body && (top || u->surf_id >= 0);
        ABV_C* behindFilter = opening ? u : body ? nullptr : F;
        GFColor behind;
        o = 0.0f;
        if (u->opacity < 1.0f || (i + 1 < count && el[i + 1]->zmin < u->zmax))
            behind = part(behindFilter, c, i + 1, o, depth);
        if (opening)
        {
            GFColor C = u->sampleMix(behind, o);
            C += u->sampleOwnLight();
            return filtering(F) ? F->transform(u, C, o, x, y, u->zmin) : C;
        }
        GFColor own = u->sampleOwnColor();
        if (filtering(F))
            own = F->transform(u, own, o, x, y, u->zmin);
        return own * u->opacity + u->sampleMix(behind, o);
    }

    /// Element i and its successor, blended by their order.
    GFColor pair(long i, uint32_t c, ABV_C* F, bool top, float& o, int depth)
    {
        const float f = budgeted(order(i, F, top), depth);
        GFColor C;
        o = 0.0f;
        if (f < 1.0f)
        {
            float oe;
            C = contrib(i, c, F, top, oe, depth) * (1.0f - f);
            o = oe * (1.0f - f);
        }
        if (f > 0.0f)
        {
            float on;
            std::swap(el[i], el[i + 1]);
            const GFColor Cn = contrib(i, c, F, top, on, depth);
            std::swap(el[i], el[i + 1]);
            C += Cn * f;
            o += on * f;
        }
        return C;
    }

    GFColor part(ABV_C* F, uint32_t mask, long i, float& o, int depth)
    {
        // Elements that cover none of the mask leave it as it is behind them.
        if (mask != 0)
            while (i < count && (mask & el[i]->mask) == 0)
                ++i;
        if (i >= count)
            return fill(F, o);
        if (mask == 0)
            return contrib(i, 0, F, false, o, depth);
        const uint32_t mc = mask & el[i]->mask, mo = mask & ~el[i]->mask;
        if (mo == 0)
            return pair(i, mc, F, false, o, depth);
        const float Wc = w(mc), Wo = w(mo);
        float oo = 0.0f, oc = 0.0f;
        const GFColor open = part(F, mo, i + 1, oo, depth);
        const GFColor covered = pair(i, mc, F, false, oc, depth);
        const float W = w(mask);
        o = (Wo * oo + Wc * oc) / W;
        return (open * Wo + covered * Wc) / W;
    }

    // --- between two depths ---

    const A_ExternalAtmosphere* atm;
    GFColor background;
    long yShifted;
    /// Whether the buffer's filter element changes nothing this resolve.
    bool clearFilters = false;

    GFColor behindStretch(ABV_C* F, const ABV_C* front, float& o, float zA, float zB) const
    {
        GFColor c = background;
        if (filtering(F))
            c = front ? F->transform(front, c, o, x, yShifted, zB)
                      : F->transform(c, o, x, yShifted, zB);
        return atm->apply(c, o, zA, zB);
    }

    GFColor partAt(ABV_C* F, uint32_t mask, float weight, long i, float& o, float zFrom, float zTo,
                   int depth)
    {
        const float zA = std::fmin(zFrom, zTo), zB = std::fmax(zFrom, zTo);
        if (i >= count || el[i]->zmin > zB)
            return behindStretch(F, nullptr, o, zA, zB);
        const ABV_C* e = el[i];
        float W = weight, Wo, Wc;
        uint32_t mo = mask & ~e->mask, mc = mask & e->mask;
        if (i == 0 && !topSides())
        {
            Wc = e->area;
            Wo = weight - e->area;
        }
        else if (mask == 0)
        {
            Wc = weight;
            Wo = 0.0f;
        }
        else
        {
            W = w(mask);
            Wo = w(mo);
            Wc = w(mc);
        }
        if (!(W > 0.0f))
            return behindStretch(F, nullptr, o, zA, zB);
        const float o0 = o;
        GFColor open, covered;
        float oo = o0, oc = o0;
        const bool hasOpen = Wo > 0.00001f, hasCovered = Wc > 0.00001f;
        if (hasOpen)
            open = partAt(F, mo, Wo, i + 1, oo, zA, zB, depth);
        if (hasCovered)
        {
            int d = depth;
            const float f = budgeted(order(i, F, false), d);
            covered = GFColor();
            oc = 0.0f;
            if (f < 1.0f)
            {
                float oe = o0;
                covered = coveredAt(F, mc, Wc, i, oe, zA, zB, d, hasOpen, open, oo) * (1.0f - f);
                oc = oe * (1.0f - f);
            }
            if (f > 0.0f)
            {
                float on = o0;
                std::swap(el[i], el[i + 1]);
                covered += coveredAt(F, mc, Wc, i, on, zA, zB, d, hasOpen, open, oo) * f;
                std::swap(el[i], el[i + 1]);
                oc += on * f;
            }
        }
        const float ow = hasOpen ? Wo : 0.0f, cw = hasCovered ? Wc : 0.0f;
        if (ow + cw <= 0.0f)
            return behindStretch(F, nullptr, o, zA, zB);
        o = (ow * oo + cw * oc) / W;
        return (open * ow + covered * cw) / W;
    }

    /// The front element i over what lies behind it inside [zA, zB].
    GFColor coveredAt(ABV_C* F, uint32_t mc, float Wc, long i, float& o, float zA, float zB,
                      int depth, bool hasOpen, const GFColor& open, float openOpacity)
    {
        ABV_C* u = el[i];
        const bool body = u->sampleGlobID() != -1;
        ABV_C* passOn = body ? (u->surf_id > 0 ? u : nullptr) : F;
        const float range = u->zmax - u->zmin;
        float fFront, fBeyond;
        if (range > 0.0f)
        {
            fFront = clamp01((zA - u->zmin) / range);
            fBeyond = clamp01((u->zmax - zB) / range);
        }
        else
        {
            fFront = zA > u->zmin ? 1.0f : 0.0f;
            fBeyond = zB < u->zmax ? 1.0f : 0.0f;
        }
        const bool next = i + 1 < count;
        auto behindAll = [&](ABV_C* filter, float& oo)
        {
            return next ? partAt(filter, mc, Wc, i + 1, oo, zA, zB, depth)
                        : behindStretch(filter, nullptr, oo, zA, zB);
        };
        if (fFront > 0.99999f)
        {
            // Wholly in front of the stretch.
            if (!body && hasOpen)
            {
                o = openOpacity;
                return open;
            }
            return behindAll(body ? passOn : F, o);
        }
        const float fIn = 1.0f - fFront - fBeyond;
        const float o0 = o;
        GFColor C;
        float O = 0.0f;
        if (fBeyond > 0.00001f)
        {
            float ob = o0;
            C += behindStretch(F, nullptr, ob, zA, zB) * fBeyond;
            O += ob * fBeyond;
        }
        if (fFront > 0.00001f)
        {
            float of = o0;
            C += behindAll(passOn, of) * fFront;
            O += of * fFront;
        }
        if (fIn > 0.00001f)
        {
            float oi = o0;
            GFColor behind;
            if (u->transparent())
                behind = next ? partAt(passOn, mc, Wc, i + 1, oi, u->zmin, zB, depth)
                              : behindStretch(passOn, u, oi, u->zmin, zB);
            GFColor c;
            if (body && u->surf_id > 0)
            {
                c = u->sampleMix(behind, oi);
                c += u->sampleOwnLight();
                if (filtering(F))
                    c = F->transform(u, c, oi, x, yShifted, u->zmin);
            }
            else
            {
                GFColor own = u->sampleOwnColor();
                if (filtering(F))
                    own = F->transform(u, own, oi, x, yShifted, u->zmin);
                c = own * u->opacity + u->sampleMix(behind, oi);
            }
            c = atm->apply(c, oi, zA, u->zmin);
            C += c * fIn;
            O += oi * fIn;
        }
        o = O;
        return C;
    }

    /// The pairing of the two sides of one surface at the front.
    bool topSides() const
    {
        if (count < 2)
            return false;
        const ABV_C* e = el[0];
        const ABV_C* n = el[1];
        if (e->surf_id == 0 || int64_t(n->surf_id) != -int64_t(e->surf_id))
            return false;
        if (e->surf_id > 0)
            return (n->mask & ~e->mask) == 0;
        return (e->mask & ~n->mask) == 0 && n->zmin < e->zmax;
    }
};

// --- one resolve for a run of equal samples alone ---

namespace
{
thread_local A_Buffer::LoneResolves* tLoneResolves = nullptr;

/// A resolved colour as the picture holds it, the transparency in the
/// fourth byte.
RGBA_Color PictureColor(const GFColor& c, float opacity)
{
    const RGB_Color rgb(c);
    const float t = std::fmin(std::fmax(1.0f - opacity, 0.0f), 1.0f);
    return RGBA_Color(rgb.red, rgb.green, rgb.blue, (unsigned char)(t * 255.0f));
}

/// Whether the atmosphere sample F changes a colour by its opacity and
/// distance alone (never by the pixel or the camera): none, an atmosphere
/// without filters, or one whose enabled filters are all plain distance fogs.
bool SeesDistancesOnly(const ABV_C* F)
{
    if (!F)
        return true;
    // The class records are compared by address, as ABV_C::isPlain does.
    if (&typeid(*F) != &typeid(ABV_F))
        return false;
    const ABS_C* body = static_cast<const ABV_F*>(F)->getBody();
    if (!body)
        return true;
    if (&typeid(*body) != &typeid(ABS_F))
        return false;
    const ABS_F* atmosphere = static_cast<const ABS_F*>(body);
    for (const ABFList* list : {&atmosphere->first_filters, &atmosphere->second_filters})
        for (long i = 0; i < list->getCount(); ++i)
        {
            const ABF* f = list->at(i);
            if (f && !f->isDisabled() && &typeid(*f) != &typeid(FogShadik))
                return false;
        }
    return true;
}
} // namespace

A_Buffer::LoneResolves::LoneResolves(A_Buffer* buffer) : m_outer(tLoneResolves)
{
    if (buffer && SeesDistancesOnly(A_Buffer::m_filters))
        m_buffer = buffer;
    tLoneResolves = this;
}

A_Buffer::LoneResolves::~LoneResolves()
{
    tLoneResolves = m_outer;
}

[[gnu::always_inline]] inline bool A_Buffer::LoneResolves::Key::operator==(const Key& other) const
{
    uint32_t differ = 0;
    for (size_t i = 0; i < std::size(bits); ++i)
        differ |= bits[i] ^ other.bits[i];
    return differ == 0;
}

[[gnu::always_inline]] inline A_Buffer::LoneResolves::Key
A_Buffer::LoneResolves::KeyOf(const ABV_C& e)
{
    const float fields[] = {e.opacity,   e.zmin,        e.zmax,       e.depth,
                            e.color.red, e.color.green, e.color.blue, e.area};
    static_assert(sizeof fields + 2 * sizeof(uint32_t) == sizeof(Key::bits));
    Key k;
    std::memcpy(k.bits, fields, sizeof fields);
    std::memcpy(k.bits + 8, &e.surf_id, sizeof(uint32_t));
    std::memcpy(k.bits + 9, &e.mask, sizeof(uint32_t));
    return k;
}

const RGBA_Color& A_Buffer::LoneResolves::pixel(A_Buffer& b, const pixelInfo* p, long x, long y)
{
    const Key k = KeyOf(*p->elements[0]);
    if (m_held && k == m_key)
    {
        // The atmosphere is left seeing this buffer's camera, as by Look.
        if (A_Buffer::m_filters)
            A_Buffer::m_filters->set_projector(b.m_projector);
        ++m_reused;
        return m_pixel;
    }
    float opacity = 0.0f;
    const GFColor c = b.Look(p, x, y, opacity); // sets opacity first
    m_pixel = PictureColor(c, opacity);
    m_key = k;
    m_held = true;
    return m_pixel;
}

RGBA_Color A_Buffer::resolvedPixel(const pixelInfo* p, const pixelInfo* own, long x, long y)
{
    LoneResolves* shared = tLoneResolves;
    if (shared && shared->m_buffer == this && p == own && p->count == 1 &&
        p->elements[0]->isPlain())
        return shared->pixel(*this, p, x, y);
    float opacity = 0.0f;
    const GFColor c = Look(p, x, y, opacity); // sets opacity first
    return PictureColor(c, opacity);
}

GFColor A_Buffer::Look(const pixelInfo* p, long x, long y, float& opacity)
{
    // The atmosphere sees this buffer's camera (per thread).
    if (m_filters)
        m_filters->set_projector(m_projector);
    return look(p, x, y, opacity);
}

GFColor A_Buffer::look(const pixelInfo* p, long x, long y, float& opacity)
{
    Resolve r{*this, p->elements, p->count, x, y, nullptr, GFColor(), y + m_yShift};
    r.clearFilters = ABV_F::PassesThrough(m_filters);
    ABV_C* F = m_filters;
    if (p->count == 0)
        return r.fill(F, opacity);
    if (!r.filtering(F) && m_subsamples == kSubsamples)
    {
        ResolveFlatSample flat[kFlatSamples];
        uint64_t opaque;
        if (const long n = FlattenPlainSamples(p, m_fullMask, flat, opaque))
        {
            MRV_CHECK_LE(n, kFlatSamples);
            static const ResolveWeights weights;
            const FlatResolve f{
                flat, n,
                ResolveLanes{m_fillColor.red, m_fillColor.green, m_fillColor.blue, m_fillOpacity},
                weights.w, opaque};
            // The front sample's share and the rest, as below.
            const ABV_C* e = p->elements[0];
            ResolveLanes C{};
            const uint32_t covered = m_fullMask & e->mask, open = m_fullMask & ~e->mask;
            if (1.0f - e->area > 0.0f)
                C = f.part(open, ABE_BitCount(open), 1) * (1.0f - e->area);
            if (e->area > 0.0f)
                C += f.over(0, f.behind(0, covered, ABE_BitCount(covered))) * e->area;
            opacity = C[3];
            return GFColor(C[0], C[1], C[2]);
        }
    }
    // The elements lie apart in their pools: fetch them all at once.
    for (long i = 1; i < p->count; ++i)
        __builtin_prefetch(p->elements[i]);
    const ABV_C* e = p->elements[0];
    const uint32_t covered = m_fullMask & e->mask, open = m_fullMask & ~e->mask;
    float frontW = e->area, restW = 1.0f - e->area;
    if (r.topSides())
    {
        frontW = r.w(covered);
        restW = r.w(open);
    }
    GFColor C;
    opacity = 0.0f;
    if (restW > 0.0f)
    {
        float ro;
        C = r.part(F, open, 1, ro, 0) * restW;
        opacity = restW * ro;
    }
    if (frontW > 0.0f)
    {
        float fo;
        C += r.pair(0, covered, F, true, fo, 0) * frontW;
        opacity += frontW * fo;
    }
    return C;
}

GFColor A_Buffer::partLook(const pixelInfo* p, ABV_C* filter, uint32_t mask, long x, long y,
                           short index, float& opacity)
{
    Resolve r{*this, p->elements, p->count, x, y, nullptr, GFColor(), y + m_yShift};
    r.clearFilters = ABV_F::PassesThrough(m_filters);
    return r.part(filter, mask, index, opacity, 0);
}

GFColor A_Buffer::lookAt(long x, long y, GFColor background, float& transparency,
                         const float& zFrom, const float& zTo,
                         const A_ExternalAtmosphere* atmosphere)
{
    if (!atmosphere)
        atmosphere = &A_ExternalAtmosphere::none();
    float o = 1.0f - transparency;
    const pixelInfo* p =
        x >= 0 && y >= 0 && x < get_width() && y < get_height() ? getPixelInfo(x, y) : nullptr;
    GFColor C;
    if (zFrom >= zTo || !p || !p->elements)
        C = atmosphere->apply(background, o, zFrom, zTo);
    else
    {
        if (m_filters)
            m_filters->set_projector(m_projector);
        Resolve r{*this, p->elements, p->count, x, y, atmosphere, background, y + m_yShift};
        r.clearFilters = ABV_F::PassesThrough(m_filters);
        C = r.partAt(m_filters, m_fullMask, 1.0f, 0, o, zFrom, zTo, 0);
    }
    transparency = 1.0f - o;
    return C;
}

float A_Buffer::transparencyAA(double x, double y, float t, double z, double& depth)
{
    if (!(x >= 0.0 && y >= 0.0 && x < double(get_width()) && y < double(get_height())))
        return t;
    const long px = long(x), py = long(y);
    const pixelInfo* p = getPixelInfo(px, py);
    if (p->count == 0)
        return t;
    const int row = int(std::floor(4.0 * (y - double(py))));
    const int col = int(std::floor(8.0 * (x - double(px))));
    const uint32_t bit = 1u << (8 * (row & 3) + 7 - (col & 7));
    GFColor c;
    float acc = 0.0f;
    for (short i = 0; i < p->count && acc < 1.0f; ++i)
    {
        const ABV_C* e = p->elements[i];
        if (!(z > double(e->zmax) + 0.35 * double(e->zmax - e->zmin)))
            break;
        if (e->mask & bit)
        {
            float d;
            e->oldMix(c, d, acc);
            depth = e->depth;
        }
    }
    return t * (1.0f - acc);
}
