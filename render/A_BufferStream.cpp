// A_Buffer: the object stream and the line transfer. Both share the
#include "render/RawBytes.h"
// scene-globals block (bodies, atmosphere filters, camera, anti-aliasing,
// backgrounds, fill) and the packed line (per pixel a 16-bit count and the
// element records). Everything read is checked against the bytes there.
#include "render/A_Buffer.h"

#include "render/ABE_Stock.h"
#include "render/RendModule.h"

#include "math/ViewportRecords.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using mrv_rawbytes::get;
using mrv_rawbytes::put;
constexpr uint8_t kABufferVersion = 3;
constexpr long kProjectorBytes = 152;
constexpr long kFillBytes = 20;

GRTTIObject* BuildABuffer()
{
    return new A_Buffer(0, 0);
}

[[noreturn]] void Refuse(const char* why)
{
    throw InvalidPStream_Exception(GString("A-buffer: ") + why);
}

void putVector(char*& out, const Vector3D& v)
{
    put(out, v.x);
    put(out, v.y);
    put(out, v.z);
}

Vector3D getVector(const char*& in)
{
    const double x = get<double>(in), y = get<double>(in);
    return Vector3D(x, y, get<double>(in));
}

Vector2D get2D(const char*& in)
{
    const double x = get<double>(in);
    return Vector2D(x, get<double>(in));
}

/// The camera in 152 bytes: plane origin, normal and up, the window's
/// corner and size, the eye (doubles), the perspective byte and seven zero
/// bytes, the raster origin and resolution (int32).
void packProjectorInfo(const ProjectorInfo& info, char* out)
{
    putVector(out, info.getPlaneOrigin());
    putVector(out, info.getPlaneNormal());
    putVector(out, info.getPlaneUp());
    put(out, info.getLeftBottom().x);
    put(out, info.getLeftBottom().y);
    put(out, info.getSize().x);
    put(out, info.getSize().y);
    putVector(out, info.getEyePosition());
    std::memset(out, 0, 8);
    out[0] = char(info.isPerspective() ? 1 : 0);
    out += 8;
    put(out, info.getResolutionOrigin().x);
    put(out, info.getResolutionOrigin().y);
    put(out, info.getResolution().x);
    put(out, info.getResolution().y);
}

/// Farthest a camera's point or extent may lie from the origin, and the least
/// a window side, a direction or the eye's distance from the window may
/// measure: past them the inverse of the camera's frame loses its digits, and
/// the camera may not invert again once packed.
constexpr double kCameraReach = 1e7;
constexpr double kCameraGrain = 1e-5;
/// Rounds of setting up and packing in which a camera must come to pack to
/// itself.
constexpr int kCameraRounds = 4;

/// A camera a block may carry: values within reach; a window and plane
/// directions that are not vanishing; an eye off the window (a parallel view's
/// may lie in it); a raster of 1 to 65536 pixels a side placed within 2^24
/// pixels of the origin.
bool plausibleCamera(const char* in)
{
    double value[16];
    for (double& d : value)
    {
        d = get<double>(in);
        if (!std::isfinite(d) || std::fabs(d) > kCameraReach)
            return false;
    }
    const auto length = [&value](int at)
    { return std::hypot(value[at], value[at + 1], value[at + 2]); };
    const bool perspective = in[0] != 0;
    if (length(3) < kCameraGrain || length(6) < kCameraGrain ||
        std::fabs(value[11]) < kCameraGrain || std::fabs(value[12]) < kCameraGrain ||
        (std::fabs(value[15]) < kCameraGrain && (perspective || value[15] != 0.0)))
        return false;
    in += 8;
    const int32_t ox = get<int32_t>(in), oy = get<int32_t>(in);
    const int32_t rx = get<int32_t>(in), ry = get<int32_t>(in);
    const auto inRange = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return inRange(rx, 1, 65536) && inRange(ry, 1, 65536) && inRange(ox, -(1 << 24), 1 << 24) &&
           inRange(oy, -(1 << 24), 1 << 24);
}

ProjectorInfo unpackProjectorInfo(const char* in)
{
    const Vector3D origin = getVector(in), normal = getVector(in), up = getVector(in);
    const Vector2D corner = get2D(in), size = get2D(in);
    const Vector3D eye = getVector(in);
    const bool perspective = in[0] != 0;
    in += 8;
    GPoint o, r;
    o.x = get<int32_t>(in);
    o.y = get<int32_t>(in);
    r.x = get<int32_t>(in);
    r.y = get<int32_t>(in);
    GViewportInfo v;
    v.setViewportPlaneInfo(GViewportPlaneInfo(origin, normal, up));
    v.setViewportWindowInfo(GViewportWindowInfo(corner, size));
    v.setEyePosition(eye);
    v.perspective(perspective);
    ProjectorInfo info(v, r);
    info.setResolutionOrigin(o);
    return info;
}

long sizeOfFilters(const ABFList& list)
{
    long n = 4;
    for (long i = 0; i < list.getCount(); ++i)
        if (const ABF* f = list.at(i); f && !f->isDisabled())
            n += ABE_Fabric::sizeOfGlobalRecord(*f);
    return n;
}

long packFilters(const ABFList& list, char* out)
{
    long n = 4;
    int32_t count = 0;
    for (long i = 0; i < list.getCount(); ++i)
        if (const ABF* f = list.at(i); f && !f->isDisabled())
        {
            n += ABE_Fabric::writeGlobalRecord(*f, out + n);
            ++count;
        }
    std::memcpy(out, &count, 4);
    return n;
}

/// Reads a list of filter records; -1 when damaged. Unknown classes and
/// records that are not filters are skipped.
long readFilters(const char* in, long available, std::vector<ABF*>* into)
{
    if (available < 4)
        return -1;
    int32_t count;
    std::memcpy(&count, in, 4);
    if (count < 0 || count > (available - 4) / 12)
        return -1;
    long n = 4;
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    for (int32_t i = 0; i < count; ++i)
    {
        ABE* e = nullptr;
        const long used = fabric.readGlobalRecord(in + n, available - n, e);
        if (used < 0)
            return -1;
        n += used;
        ABF* f = dynamic_cast<ABF*>(e);
        if (f && into)
            into->push_back(f);
        else
            ABE_Fabric::release(e, nullptr);
    }
    return n;
}

// Filters this process read into the atmosphere (it owns them until the
// next block replaces them).
std::vector<ABF*>& readIntoAtmosphere()
{
    static auto* list = new std::vector<ABF*>; // they stay in the atmosphere to the end
    return *list;
}

void replaceFilters(ABFList& list, const std::vector<ABF*>& with)
{
    std::vector<ABF*>& ours = readIntoAtmosphere();
    for (long i = list.getCount() - 1; i >= 0; --i)
    {
        ABF* f = list.at(i);
        list.at_remove(i);
        auto it = std::find(ours.begin(), ours.end(), f);
        if (it != ours.end())
        {
            ours.erase(it);
            delete f;
        }
    }
    for (ABF* f : with)
    {
        f->Disable(false);
        list.insert(f);
        ours.push_back(f);
    }
}

template <class T> void destroyAll(std::vector<T*>& v)
{
    for (T* e : v)
        delete e;
    v.clear();
}
} // namespace

G_IMPLEMENT_META_BUILDER(A_Buffer, Z_Buffer, &g_hRendModule, &BuildABuffer)

GStreamable* A_Buffer::clone() const
{
    return new A_Buffer(*this);
}

GStreamable* A_Buffer::clone(bool) const
{
    return clone();
}

// --- scene globals ---------------------------------------------------------------------------

long A_Buffer::sizeOfSceneGlobals(GlobalsStaff staff, bool with_backgrounds, bool with_fill) const
{
    long n = 4;
    for (const ABS_C* g : m_globals)
        if (g)
            n += ABE_Fabric::sizeOfGlobalRecord(*g);
    if (staff != GlobalsOnly)
    {
        if (const ABS_F* a = ABS_F::the_atmosfere)
            n += sizeOfFilters(a->first_filters) + sizeOfFilters(a->second_filters);
        else
            n += 8;
    }
    n += kProjectorBytes + 4;
    if (with_backgrounds)
        n += abgContext.SizeOf();
    if (with_fill)
        n += kFillBytes;
    return n;
}

long A_Buffer::packSceneGlobals(char* out, GlobalsStaff staff, bool with_backgrounds,
                                bool with_fill) const
{
    char* at = out + 4;
    int32_t count = 0;
    // The records carry no numbers: the block's order numbers the bodies,
    // and the lines map each body to it (the buffer's own stay as they are).
    for (const ABS_C* g : m_globals)
        if (g)
        {
            at += ABE_Fabric::writeGlobalRecord(*g, at);
            ++count;
        }
    std::memcpy(out, &count, 4);
    if (staff != GlobalsOnly)
    {
        if (const ABS_F* a = ABS_F::the_atmosfere)
        {
            at += packFilters(a->first_filters, at);
            at += packFilters(a->second_filters, at);
        }
        else
        {
            std::memset(at, 0, 8);
            at += 8;
        }
    }
    packProjectorInfo(m_projector.getProjectorInfo(), at);
    at += kProjectorBytes;
    put(at, int32_t(get_antialiasing_scheme()));
    if (with_backgrounds)
        at += abgContext.Pack(at);
    if (with_fill)
    {
        put(at, m_fillColor.red);
        put(at, m_fillColor.green);
        put(at, m_fillColor.blue);
        put(at, m_fillOpacity);
        put(at, m_fillDepth);
    }
    return long(at - out);
}

long A_Buffer::unpackSceneGlobals(const char* in, long available, GlobalsStaff staff,
                                  bool with_backgrounds, bool with_fill)
{
    if (!in || available < 4)
        return -1;
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    std::vector<ABS_C*> globals;
    std::vector<ABF*> first, second;
    auto fail = [&]()
    {
        destroyAll(globals);
        destroyAll(first);
        destroyAll(second);
        return -1L;
    };

    int32_t count;
    std::memcpy(&count, in, 4);
    if (count < 0 || count > (available - 4) / 12)
        return -1;
    long n = 4;
    for (int32_t i = 0; i < count; ++i)
    {
        ABE* e = nullptr;
        const long used = fabric.readGlobalRecord(in + n, available - n, e);
        if (used < 0)
            return fail();
        n += used;
        // An unknown body keeps its place, so the numbers stay right.
        ABS_C* body = dynamic_cast<ABS_C*>(e);
        if (!body)
            ABE_Fabric::release(e, nullptr);
        else
            body->SetShaderID(i);
        globals.push_back(body);
    }
    if (staff != GlobalsOnly)
    {
        const bool keep = staff == GlobalsAndFilters;
        for (std::vector<ABF*>* list : {&first, &second})
        {
            const long used = readFilters(in + n, available - n, keep ? list : nullptr);
            if (used < 0)
                return fail();
            n += used;
        }
    }
    if (available - n < kProjectorBytes + 4 || !plausibleCamera(in + n))
        return fail();
    // The camera is kept in the form that packs back to itself, so what is
    // packed from the buffer again reads back the same.
    char camera[kProjectorBytes];
    std::memcpy(camera, in + n, kProjectorBytes);
    n += kProjectorBytes;
    int32_t scheme;
    std::memcpy(&scheme, in + n, 4);
    n += 4;
    bool settled = false;
    try
    {
        for (int round = 0; round < kCameraRounds && !settled; ++round)
        {
            Projector probe;
            probe.setProjectorInfo(unpackProjectorInfo(camera));
            char again[kProjectorBytes];
            packProjectorInfo(probe.getProjectorInfo(), again);
            if (!plausibleCamera(again))
                break;
            settled = std::memcmp(again, camera, kProjectorBytes) == 0;
            std::memcpy(camera, again, kProjectorBytes);
        }
    }
    catch (...)
    {
        settled = false; // a camera that cannot be inverted
    }
    if (!settled)
        return fail();
    const ProjectorInfo info = unpackProjectorInfo(camera);

    ABG_Context backgrounds(this);
    if (with_backgrounds)
    {
        const long used = backgrounds.Unpack(in + n, available - n);
        if (used < 0)
            return fail();
        n += used;
    }
    float fill[5] = {};
    if (with_fill)
    {
        if (available - n < kFillBytes)
            return fail();
        std::memcpy(fill, in + n, kFillBytes);
        n += kFillBytes;
    }

    // Everything is read: now the buffer changes.
    {
        std::lock_guard<std::mutex> lock(m_globalsLock);
        if (std::any_of(m_globals.begin(), m_globals.end(), [](ABS_C* g) { return g; }))
            releaseAll(); // the lists may refer to the old bodies
        for (ABS_C* g : m_globals)
            delete g;
        m_globals = std::move(globals);
    }
    if (staff == GlobalsAndFilters && ABS_F::the_atmosfere)
    {
        replaceFilters(ABS_F::the_atmosfere->first_filters, first);
        replaceFilters(ABS_F::the_atmosfere->second_filters, second);
        first.clear();
        second.clear();
    }
    destroyAll(first);
    destroyAll(second);
    m_projector.setProjectorInfo(info);
    if (m_filters)
        m_filters->set_projector(m_projector);
    set_antialiasing_scheme(scheme);
    if (with_backgrounds)
    {
        GSWMRWriteLock lock(abgContext.getGuard());
        abgContext.empty();
        abgContext.m_list.swap(backgrounds.m_list);
        abgContext.update(false);
    }
    if (with_fill)
        set_fill(GFColor(fill[0], fill[1], fill[2]), fill[3], fill[4]);
    return n;
}

// --- packed lines ----------------------------------------------------------------------------

long A_Buffer::sizeOfHLine(long y) const
{
    if (y < 0 || y >= get_height())
        return 0;
    long n = 0;
    for (long x = 0; x < get_width(); ++x)
    {
        const pixelInfo* p = getPixelInfo(x, y);
        n += 2;
        for (short i = 0; i < p->count; ++i)
            n += ABE_Fabric::sizeOfElementRecord(*p->elements[i]);
    }
    return n;
}

long A_Buffer::packHLine(long y, char* out) const
{
    if (y < 0 || y >= get_height())
        return 0;
    // A body's number in the block: its place among the bodies present.
    std::vector<int32_t> number(m_globals.size(), -1);
    int32_t k = 0;
    for (size_t i = 0; i < m_globals.size(); ++i)
        if (m_globals[i])
            number[i] = k++;
    char* at = out;
    for (long x = 0; x < get_width(); ++x)
    {
        const pixelInfo* p = getPixelInfo(x, y);
        put(at, int16_t(p->count > 0 ? p->count : -1));
        for (short i = 0; i < p->count; ++i)
        {
            const ABV_C* e = p->elements[i];
            const long g = e->globID();
            const long id = g >= 0 && g < long(number.size()) ? number[size_t(g)] : -1;
            at += ABE_Fabric::writeElementRecord(*e, id, at);
        }
    }
    return long(at - out);
}

namespace
{
/// The classes of a line's elements found to be samples: elements of those
/// are taken as samples without asking again.
struct LineSampleClasses
{
    const std::type_info* known[4] = {&typeid(ABV_C), nullptr, nullptr, nullptr};
    ABV_C* cast(ABE* e)
    {
        if (!e)
            return nullptr;
        const std::type_info* type = &typeid(*e);
        for (const std::type_info* k : known)
            if (k == type)
                return static_cast<ABV_C*>(e);
        ABV_C* v = dynamic_cast<ABV_C*>(e);
        if (v)
            for (const std::type_info*& k : known)
                if (!k)
                {
                    k = type;
                    break;
                }
        return v;
    }
};
} // namespace

long A_Buffer::unpackHLine(long y, const char* in, long available)
{
    if (y < 0 || y >= get_height() || !in)
        return -1;
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    const long bodyCount = long(m_globals.size());
    LineSampleClasses samples;
    long n = 0;
    bool damaged = false;
    for (long x = 0; x < get_width() && !damaged; ++x)
    {
        pixelInfo* p = getPixelInfo(x, y);
        freeABV_C(p);
        if (available - n < 2)
        {
            damaged = true;
            break;
        }
        int16_t c;
        std::memcpy(&c, in + n, 2);
        n += 2;
        if (c == -1)
            continue;
        if (c == 0)
        {
            // A compact opaque pixel.
            if (available - n < 8)
            {
                damaged = true;
                break;
            }
            const char* at = in + n;
            const float depth = get<float>(at);
            const auto* b = reinterpret_cast<const unsigned char*>(at);
            const GFColor color(b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f);
            n += 8;
            p->elements = allocABV_C(1);
            p->elements[0] = ABV_C::create(m_pmr, depth, 1.0f - float(b[3]) * 0.003921569f, color);
            p->count = p->allocated = 1;
            continue;
        }
        if (c < 0 || long(c) > (available - n) / 16)
        {
            damaged = true;
            break;
        }
        ABV_C** list = allocABV_C(c);
        short stored = 0;
        for (short i = 0; i < c; ++i)
        {
            ABE* e = nullptr;
            int32_t g = -1;
            const long used = fabric.readElementRecord(in + n, available - n, m_pmr,
                                                       m_globals.data(), bodyCount, e, g);
            if (used < 0)
            {
                damaged = true;
                break;
            }
            n += used;
            if (g != -1 && (g < 0 || g >= bodyCount))
                setValid(false);
            ABV_C* v = samples.cast(e);
            if (!v)
            {
                ABE_Fabric::release(e, m_pmr); // unknown or not a sample: skipped
                continue;
            }
            list[stored++] = v;
        }
        // Kept in depth order whatever the sender did; equal depths keep
        // the order they came in.
        std::stable_sort(list, list + stored,
                         [](const ABV_C* a, const ABV_C* b) { return a->zmin < b->zmin; });
        p->elements = list;
        p->allocated = c;
        p->count = stored;
        if (stored == 0 || damaged)
            freeABV_C(p);
    }
    if (damaged)
    {
        for (long x = 0; x < get_width(); ++x)
            freeABV_C(getPixelInfo(x, y));
        return -1;
    }
    return n;
}

// --- object stream ---------------------------------------------------------------------------

void A_Buffer::write(opstream& os)
{
    os.writeByte(kABufferVersion);
    Z_Buffer::write(os);
    std::vector<char> bytes(size_t(sizeOfSceneGlobals(GlobalsOnly, true, true)));
    const long n = packSceneGlobals(bytes.data(), GlobalsOnly, true, true);
    os.compat_writeDWord(uint32_t(n));
    os.writeBytes(bytes.data(), size_t(n));
    for (long y = 0; y < get_height(); ++y)
    {
        bytes.resize(size_t(std::max(sizeOfHLine(y), 1L)));
        const long m = packHLine(y, bytes.data());
        os.compat_writeDWord(uint32_t(m));
        os.writeBytes(bytes.data(), size_t(m));
    }
}

void A_Buffer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (version > kABufferVersion)
        throw OldVersionOfClass_Exception(version, "A_Buffer");
    deleteCaches();
    releaseAll();
    Z_Buffer::read(is);

    std::vector<char> bytes;
    auto block = [&]()
    {
        const uint32_t n = is.compat_readDWord();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        is.checkCount(n, 1);
        bytes.resize(std::max<size_t>(n, 1));
        if (is.readBytes(bytes.data(), n) != n)
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        return long(n);
    };
    const long n = block();
    if (unpackSceneGlobals(bytes.data(), n, version == 0 ? GlobalsSkipFilters : GlobalsOnly,
                           version > 1, version > 2) != n)
        Refuse("the scene globals are damaged");

    dropRegistry();
    makePixels();
    if (FixedAlloc::Enabler::m_is_enabled)
        makeRegistry(get_width(), get_height());
    for (long y = 0; y < get_height(); ++y)
    {
        const long m = block();
        if (unpackHLine(y, bytes.data(), m) != m)
        {
            releaseAll();
            Refuse("a line of samples is damaged");
        }
    }
}
