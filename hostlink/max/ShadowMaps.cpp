// The application's shadow maps: reading, sampling and storing them.
#include "hostlink/max/ShadowMaps.h"

#include "hostlink/mix/FileMapStream.h"
#include "hostsdk/max/include/MaxIO.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include "base/pstream.h"
#include "math/GeometryExceptions.h"

#include "platform/commdlg.h"

#include <cmath>
#include <cstring>

namespace
{
/// Relative tolerance of a depth test.
constexpr double kRelativeTolerance = 0.001;
/// Absolute tolerance of a reconstructed surface, in world units.
constexpr double kSurfaceTolerance = 1.0;
/// How far inside a triangle's edges a hit may lie off them.
constexpr double kInsideTolerance = 0.001;

// Bounds on sizes from streams and scene data, checked before anything is
// allocated.
constexpr std::int64_t kLargestResolution = 16384;
// Just what the largest resolution takes: 16384 * 16384 * 4 bytes is 2 to the power 30.
constexpr std::uint64_t kLargestMapBytes = std::uint64_t(1) << 30;
constexpr std::uint64_t kFloatBytes = 4;
/// Raster positions this far out lie beyond any raster (and fit an int).
constexpr double kFarOutside = 4.0 * kLargestResolution;

// Must pass before a raster position is cast to int, as casting a value out of range is undefined.
// The negated form makes a NaN count as outside, since its comparisons are false.
bool FarOutside(const Vector2D& uv)
{
    return !(std::fabs(uv.x) < kFarOutside && std::fabs(uv.y) < kFarOutside);
}

// The range test comes first, so the product can't overflow. A map of 1024 needs 4194304 bytes,
// and a stream with fewer left is refused before memory is taken for it.
bool ResolutionFits(std::int64_t n, std::uint64_t bytesLeft)
{
    if (n <= 0 || n > kLargestResolution)
        return false;
    const std::uint64_t bytes = std::uint64_t(n) * std::uint64_t(n) * kFloatBytes;
    return bytes <= kLargestMapBytes && bytes <= bytesLeft;
}

// Writes the value's bytes as they lie in memory, so changing the type of a saved field changes
// the format. A short write counts as a failure.
template <class T> bool Put(ISave* save, const T& value)
{
    ULONG written = 0;
    return save->Write(&value, sizeof value, &written) == IO_OK && written == sizeof value;
}

// The counterpart of Put: `T` must have the size of the type that was written.
template <class T> bool Get(ILoad* load, T& value)
{
    ULONG read = 0;
    return load->Read(&value, sizeof value, &read) == IO_OK && read == sizeof value;
}

void InvalidStream()
{
    Interface* core = GetCOREInterface();
    MessageBoxA(core ? core->GetMAXHWnd() : nullptr, "Invalid shadow map file or version", "Error",
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

/// One map record of a stream; false at damage.
bool ReadMap(mix::GenericStream& s, double factor, LightShadowMap& map)
{
    // A record is a byte count, that many bytes describing the projector, the resolution n and n *
    // n depths. On false `map` may be half filled and is to be dropped.
    std::int32_t size = 0;
    // The sign is tested before the cast to unsigned, and the length against what is left, so a
    // damaged count can't cause a huge allocation.
    if (!s.ReadInt32(size) || size < 0 || std::uint64_t(size) > s.Left())
        return false;
    // The extra byte keeps the buffer from being empty at size 0 and ends the data with a zero.
    std::vector<char> buffer(size_t(size) + 1);
    if (size > 0 && !s.ReadBlock(buffer.data(), std::uint32_t(size)))
        return false;
    ProjectorInfo info;
    std::int32_t n = 0;
    // An exception from the parser means a damaged record, and mustn't leave the reader.
    try
    {
        impstream is(buffer.data(), long(size));
        is >> info;
    }
    catch (...)
    {
        return false;
    }
    if (!s.ReadInt32(n) || !ResolutionFits(n, s.Left()))
        return false;
    // Set before SetProjector, which takes the description over: the projector's pixel positions
    // depend on the resolution.
    info.setResolution(GPoint(n, n));
    if (!info.isPerspective())
        info.setEyePosition(Vector3D(0, 0, 1));
    try
    {
        map.SetProjector(info);
    }
    catch (...)
    {
        return false;
    }
    map.SetResolution(n);
    // The stream runs row by row with x fastest, while the array takes x as its first index.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            float depth = 0.0f;
            if (!s.ReadFloat(depth))
                return false;
            // `factor` brings the stream's depths to scene units; the product is made in double
            // and then narrowed.
            map.m_depths[x][y] = float(depth * factor);
        }
    // Set only after the last depth, so a map cut short isn't marked as loaded.
    map.m_loaded = 1;
    return true;
}
} // namespace

// ---- the extra values -------------------------------------------------------------------

bool LightShadowMapExtra::Write(ISave* save) const
{
    // The order is the format: Read takes the nine values in the same sequence. Writing stops at
    // the first failure.
    return Put(save, a) && Put(save, b) && Put(save, c) && Put(save, d) && Put(save, e) &&
           Put(save, f) && Put(save, g) && Put(save, h) && Put(save, i);
}

bool LightShadowMapExtra::Read(ILoad* load)
{
    Get(load, a);
    Get(load, b);
    Get(load, c);
    Get(load, d);
    Get(load, e);
    Get(load, f);
    Get(load, g);
    Get(load, h);
    // The result is that of the last read alone.
    return Get(load, i);
}

// ---- one map ----------------------------------------------------------------------------

void LightShadowMap::SetProjector(const ProjectorInfo& info)
{
    // The normal and the negated depth of the world origin are taken from the projector after it
    // has been set, so they must be renewed whenever it changes.
    m_projector.setProjectorInfo(info);
    m_axis = m_projector.getWorldNormal();
    m_offset = -m_projector.getWorldDepth(Vector3D(0, 0, 0));
    // Comes last: if the projector throws on its first description, the flag stays unset and
    // Lookup treats the map as casting no shadow.
    m_projects = true;
}

void LightShadowMap::SetResolution(int n)
{
    m_depths.resize(n, n, false);
}

bool LightShadowMap::InRaster(int x, int y) const
{
    return x >= 0 && y >= 0 && x < Width() && y < Height();
}

// Gives 1 for a lit point, 0 for a shadowed one and values between where samples are mixed. A
// point that the map can't judge counts as lit.
float LightShadowMap::Lookup(const Vector3D& p) const
{
    // An empty clip volume holds every point.
    if (!m_projects || (m_clip.getCount() > 0 && !m_clip.contains(p)))
        return 1.0f;
    try
    {
        switch (m_filterMode)
        {
        case kDepthTests:
            return float(SampleBilinear(p));
        case kSurface:
            return float(SampleSurface(p));
        case kBoth:
            // The mean of both samplers: lit by the surface and half lit by the depth tests gives
            // 0.75.
            return float((SampleSurface(p) + SampleBilinear(p)) * 0.5);
        default:
            return 0.0f;
        }
    }
    catch (const VectorInFocus3D_Exception&)
    {
        // A point in the light's focus plane has no place in its map.
        return 1.0f;
    }
}

double LightShadowMap::DepthTest(int x, int y, const Vector3D& p) const
{
    return TestAt(x, y, Depth(p));
}

double LightShadowMap::TestAt(int x, int y, double depth) const
{
    // Beyond the raster nothing is known to cast a shadow, so the point is lit.
    if (!InRaster(x, y))
        return 1.0;
    // Positive when the stored surface, moved back by the bias, lies behind the point. With no
    // bias and a stored 10, a point at 10.005 is still lit (0.0005 relative) while one at 10.02 is
    // in shadow (about 0.002).
    const double diff = double(m_depths[x][y]) + double(m_bias) - depth;
    return diff > 0.0 || std::fabs(diff) / depth < kRelativeTolerance ? 1.0 : 0.0;
}

double LightShadowMap::SampleBilinear(const Vector3D& p) const
{
    const Vector2D uv = m_projector.getPoint(p);
    if (FarOutside(uv))
        return 1.0;
    // Truncated toward zero, as the application's sampler does.
    const int c = int(uv.x), r = int(uv.y);
    // For uv.x = -0.25 the column is 0 and fx is -0.25, where rounding down would give -1 and
    // 0.75. The four weights still add up to 1.
    const double fx = uv.x - c, fy = uv.y - r, depth = Depth(p);
    // TestAt's four tests, with both columns found once and every depth
    // read before any is weighed, so that the reads overlap.
    const long w = m_depths.getRows(), h = m_depths.getCols();
    // A null column marks one outside the raster. Each is checked by itself, as the point may lie
    // on the map's border.
    const float* column0 = c >= 0 && c < w ? m_depths[c] : nullptr;
    const float* column1 = c + 1 >= 0 && c + 1 < w ? m_depths[c + 1] : nullptr;
    const bool row0 = r >= 0 && r < h, row1 = r + 1 >= 0 && r + 1 < h;
    // The 0.0 for a missing cell is a filler: `test` calls such a cell lit without looking at its
    // depth.
    const auto read = [](const float* column, bool row, int y)
    { return column && row ? double(column[y]) : 0.0; };
    const double d00 = read(column0, row0, r), d10 = read(column1, row0, r);
    const double d01 = read(column0, row1, r + 1), d11 = read(column1, row1, r + 1);
    const double bias = m_bias;
    // Must keep to the same rule as TestAt, tolerance and order included, or the two would judge
    // the same cell differently.
    const auto test = [&](const float* column, bool row, double d)
    {
        const double diff = d + bias - depth;
        return !column || !row || diff > 0.0 || std::fabs(diff) / depth < kRelativeTolerance ? 1.0
                                                                                             : 0.0;
    };
    const double t00 = test(column0, row0, d00), t10 = test(column1, row0, d10);
    const double t01 = test(column0, row1, d01), t11 = test(column1, row1, d11);
    // Bilinear weights, with fy - fx * fy standing for (1 - fx) * fy. With fx 0.25, fy 0.5 and
    // only t00 lit the result is 0.75 * 0.5 = 0.375.
    return t11 * fx * fy + t00 * (1 - fx) * (1 - fy) + t01 * (fy - fx * fy) + t10 * (fx - fx * fy);
}

// Rebuilds the depth of the surface around the point from up to four cells and makes one test
// against it, so the result is 0 or 1 without steps between.
double LightShadowMap::SampleSurface(const Vector3D& p) const
{
    const Vector2D uv = m_projector.getPoint(p);
    if (FarOutside(uv))
        return 1.0;
    // Rounded down, not truncated, so fx and fy stay from 0 up to 1 for negative positions as
    // well.
    const int bx = int(std::floor(uv.x)), by = int(std::floor(uv.y));
    const double fx = uv.x - bx, fy = uv.y - by;
    const double pd = Depth(p);
    // Corners 1 and 2 lie on a diagonal; QuadDepth relies on this order.
    const int corners[4][2] = {{bx, by}, {bx + 1, by}, {bx, by + 1}, {bx + 1, by + 1}};
    int valid[4], count = 0;
    for (int i = 0; i < 4; ++i)
        if (InRaster(corners[i][0], corners[i][1]))
            valid[count++] = i;
    double s = 0.0;
    auto d = [&](int i) { return double(m_depths[corners[i][0]][corners[i][1]]); };
    switch (count)
    {
    case 0:
        return 1.0;
    case 1:
        s = d(valid[0]);
        break;
    case 2:
    {
        const int a = valid[0], b = valid[1];
        // Two cells left at the border share an edge: with the same x they differ in y, so fy is
        // the weight. Depths 4 and 8 with fy 0.25 give 5. `a` is the lower corner, so `t` weighs
        // `b`.
        const double t = corners[a][0] == corners[b][0] ? fy : fx;
        s = d(a) * (1 - t) + d(b) * t;
        break;
    }
    case 3:
    {
        int missing = 0;
        while (missing < 4 && InRaster(corners[missing][0], corners[missing][1]))
            ++missing;
        s = MissingCornerDepth(missing, corners, p);
        break;
    }
    default:
        s = QuadDepth(corners, p);
        break;
    }
    s += m_bias;
    // Shadow needs the point at least a whole unit behind the surface: at a surface depth of 10 a
    // point at 10.5 is lit and one at 11 is not. This keeps a surface from shadowing itself.
    return s <= pd && pd - s >= kSurfaceTolerance ? 0.0 : 1.0;
}

// The cell must lie in the raster, as the array is read without a check.
Vector3D LightShadowMap::CellPoint(int x, int y) const
{
    return RasterDepthToWorld(x, y, m_depths[x][y], m_projector);
}

Vector3D LightShadowMap::RayDirection(const Vector3D& p) const
{
    // With a perspective light each point has its own ray, towards the focus; parallel rays share
    // the normal. The sign doesn't matter to the callers, as the plane is met for negative
    // distances too.
    Vector3D dir = m_projector.isPerspective() ? m_projector.focusWorldPoint() - p
                                               : m_projector.getWorldNormal();
    dir.normalize();
    return dir;
}

double LightShadowMap::TriangleDepth(const int (&a)[2], const int (&b)[2], const int (&c)[2],
                                     const Vector3D& p) const
{
    // One empty cell leaves no surface to span, so the whole triangle counts as empty.
    for (const int* k : {a, b, c})
        if (m_depths[k[0]][k[1]] > kEmpty)
            return kEmpty;
    Vector3D x;
    // The inside result is not used: the plane is continued past the triangle's edges, so a hit
    // beside it still gives a depth.
    IntersectTrianglePlane(CellPoint(a[0], a[1]), CellPoint(b[0], b[1]), CellPoint(c[0], c[1]), p,
                           RayDirection(p), x);
    // A ray along the plane meets it nowhere: as an empty cell.
    return x.is_finite() ? Depth(x) : kEmpty;
}

// `missing` is an index from 0 to 3; the other three corners keep their order.
double LightShadowMap::MissingCornerDepth(int missing, const int (&corners)[4][2],
                                          const Vector3D& p) const
{
    int left[3], n = 0;
    for (int i = 0; i < 4 && n < 3; ++i)
        if (i != missing)
            left[n++] = i;
    return TriangleDepth(corners[left[0]], corners[left[1]], corners[left[2]], p);
}

double LightShadowMap::QuadDepth(const int (&corners)[4][2], const Vector3D& p) const
{
    Vector3D w[4];
    for (int i = 0; i < 4; ++i)
    {
        if (m_depths[corners[i][0]][corners[i][1]] > kEmpty)
            return kEmpty;
        w[i] = CellPoint(corners[i][0], corners[i][1]);
    }
    const Vector3D dir = RayDirection(p);
    Vector3D x;
    // The quad is split along the diagonal from corner 1 to corner 2. The first triangle hit
    // decides, so a ray on the diagonal takes its depth from this one.
    if (IntersectTrianglePlane(w[0], w[1], w[2], p, dir, x))
        return x.is_finite() ? Depth(x) : kEmpty;
    if (IntersectTrianglePlane(w[1], w[2], w[3], p, dir, x))
        return x.is_finite() ? Depth(x) : kEmpty;
    return 0.0;
}

// The order of these values must match Load. The projector isn't among them.
void LightShadowMap::Save(ISave* save) const
{
    Put(save, m_loaded);
    Put(save, m_filterMode);
    m_extra.Write(save);
    Put(save, m_bias);
    const std::int32_t rows = std::int32_t(m_depths.getRows()),
                       cols = std::int32_t(m_depths.getCols());
    Put(save, rows);
    Put(save, cols);
    // Writes a square of the first extent. With 4 rows and 2 columns that is 16 values, the last 8
    // of them zeros where the array has no cell.
    for (std::int32_t y = 0; y < rows; ++y)
        for (std::int32_t x = 0; x < rows; ++x)
        {
            const float depth = y < cols ? m_depths[x][y] : 0.0f;
            Put(save, depth);
        }
}

bool LightShadowMap::Load(ILoad* load)
{
    std::int32_t rows = 0, cols = 0;
    if (!Get(load, m_loaded) || !Get(load, m_filterMode) || !m_extra.Read(load) ||
        !Get(load, m_bias) || !Get(load, rows) || !Get(load, cols))
        return false;
    // ResolutionFits checks the rows x rows values that follow against the chunk, so the second
    // extent needs a bound of its own. All this has to precede the resize.
    if (rows <= 0 || cols <= 0 || cols > kLargestResolution ||
        !ResolutionFits(rows, load->ChunkBytesLeft()))
        return false;
    m_depths.resize(rows, cols, false);
    // N x N values for the first extent N; those past the second are skipped.
    for (std::int32_t y = 0; y < rows; ++y)
        for (std::int32_t x = 0; x < rows; ++x)
        {
            float depth = 0.0f;
            if (!Get(load, depth))
                return false;
            // The value is read even when it isn't stored, to keep the position in the chunk in
            // step.
            if (y < cols)
                m_depths[x][y] = depth;
        }
    return true;
}

// ---- a light's maps ---------------------------------------------------------------------

float LightShadowMapList::ShadowFactor(const float* p) const
{
    // The darkest map wins: factors of 1, 0.5 and 0.75 give 0.5. Shadows of several maps don't
    // multiply, and a light without maps gives 1.
    const Vector3D point(p[0], p[1], p[2]);
    float factor = 1.0f;
    for (const auto& map : m_maps)
        factor = std::min(factor, map->Lookup(point));
    return factor;
}

Vector3D RasterDepthToWorld(int x, int y, double depth, const Projector& projector)
{
    const Vector3D onPlane = projector.pixelToWorld(x, y);
    const bool perspective = projector.isPerspective();
    Vector3D dir = perspective ? onPlane - projector.focusWorldPoint() : projector.getWorldDir();
    dir.normalize();
    const Vector3D& axis = projector.getWorldNormal();
    // Depth is measured along the axis, while a perspective ray runs at an angle to it, so the
    // step along the ray is the depth divided by the cosine. At 60 degrees that is 0.5, and a
    // depth of 10 becomes a step of 20.
    const double b = perspective ? (dir & axis) / axis.length() : 1.0;
    return onPlane + dir * (depth / b);
}

bool IntersectTrianglePlane(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2,
                            const Vector3D& s, const Vector3D& dir, Vector3D& x)
{
    // Between vectors `*` is the cross product and `&` the dot product.
    const Vector3D n = (p0 - p1) * (p0 - p2);
    // A ray parallel to the plane divides by zero, leaving `x` infinite or NaN; callers test it
    // with is_finite().
    const double t = (n & (p0 - s)) / (n & dir);
    x = s + dir * t;
    const Vector3D a0 = p0 - x, a1 = p1 - x, a2 = p2 - x;
    // One value per edge, all of the same sign when `x` is inside. For corners (0,0,0), (1,0,0),
    // (0,1,0) and a hit at (0.25, 0.25, 0) they are 0.25, 0.5 and 0.25. Both signs are accepted
    // with a small tolerance, so the winding doesn't matter and a hit on an edge counts.
    const double k = (a0 * a1) & n, l = (a1 * a2) & n, m = (a2 * a0) & n;
    return (k >= -kInsideTolerance && l >= -kInsideTolerance && m >= -kInsideTolerance) ||
           (k <= kInsideTolerance && l <= kInsideTolerance && m <= kInsideTolerance);
}

// ---- streams and files ------------------------------------------------------------------

std::unique_ptr<LightShadowMapList> ReadShadowMaps(mix::GenericStream& s, bool)
{
    char magic[4] = {};
    for (char& c : magic)
    {
        std::uint8_t b = 0;
        // The result isn't needed: a byte that isn't read leaves the magic wrong or the header
        // reads failing.
        s.ReadByte(b);
        c = char(b);
    }
    std::int32_t version = 0, headerSize = 0;
    const bool head = s.ReadInt32(version) && s.ReadInt32(headerSize);
    if (!head || std::memcmp(magic, "SHMP", 4) != 0 || version != 1)
    {
        // Only a wrong header shows the box; the later failures return null without a message.
        InvalidStream();
        return nullptr;
    }
    double unit = 0.0;
    std::int32_t count = 0;
    if (!s.ReadDouble(unit) || !s.ReadInt32(count) || count <= 0)
        return nullptr;
    // Stream units per scene unit, both in metres: a stream in metres and a scene in centimetres
    // give 1 / 0.01 = 100, so a depth of 2.5 becomes 250.
    const double factor = unit / GetMasterScale(UNITS_METERS);
    auto list = std::make_unique<LightShadowMapList>();
    for (std::int32_t k = 0; k < count; ++k)
    {
        auto map = std::make_unique<LightShadowMap>();
        // Reading ends at the first damaged map, as the start of the next can't be found, but the
        // maps before it are kept.
        if (!ReadMap(s, factor, *map))
            break;
        list->Append(std::move(map));
    }
    if (list->Count() == 0)
        return nullptr;
    return list;
}

std::unique_ptr<LightShadowMapList> LoadShadowMapFile(bool isSpot)
{
    constexpr DWORD kFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST;
    // Zeroed because the dialog reads the buffer as its initial file name.
    char path[260] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    Interface* core = GetCOREInterface();
    ofn.hwndOwner = core ? core->GetMAXHWnd() : nullptr;
    // The filter list must end in two zeros; the second is the one that closes the literal.
    ofn.lpstrFilter = "Shadow map files (*.shm)\0*.shm\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrDefExt = "shm";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path - 1;
    ofn.Flags = kFlags;
    // Cancelling ends here too, without a message.
    if (!GetOpenFileNameA(&ofn))
        return nullptr;
    // Read only: a map file the user may not write loads all the same.
    mix::FileMapStream stream(path, mix::FileMapStream::ReadOnlyFile, 0, nullptr);
    if (stream.Create() != mix::FileMapStream::NoError)
        return nullptr;
    return ReadShadowMaps(stream, isSpot);
}
