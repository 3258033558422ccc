/*
 * Moves polygon geometry between a byte stream and lists in memory, derives the edges of faces and
 * blends two geometries. Reading runs front to back: a count is read, checked against what the
 * stream can hold, and only then used to size a buffer that Word, Float and Double decode.
 * Vertices and normals come before the polygons because corner indices are checked against their
 * lengths. Writing emits the same fields in the same order, so the two must change together.
 */
#include "scene3d/meshes/poly/PolyMeshData.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// "MDav" as one little-endian word.
constexpr uint32_t kSignature =
    uint32_t('M') | (uint32_t('D') << 8) | (uint32_t('a') << 16) | (uint32_t('v') << 24);
constexpr uint8_t kPolyMeshDataVersion = 0;
// Sizes in the stream, not in memory. They serve both the check of a count and the offsets used in
// decoding.
constexpr uint64_t kPointBytes = 3 * 4;
constexpr uint64_t kCornerBytes = 4 * 4;
constexpr uint64_t kFaceNormalBytes = 3 * 8;
// A polygon without corners still holds its count and face normal.
constexpr uint64_t kLeastPolygonBytes = 4 + kFaceNormalBytes;

uint32_t Word(const uint8_t* p)
{
    // Built by shifts, so the result depends neither on the machine's byte order nor on the
    // alignment of p: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float Float(const uint8_t* p)
{
    const uint32_t bits = Word(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double Double(const uint8_t* p)
{
    const uint64_t bits = uint64_t(Word(p)) | (uint64_t(Word(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

/// A count of items of `bytes` bytes each that the stream can still hold.
long Count(ipstream& is, uint64_t bytes)
{
    const uint32_t n = is.readDWord();
    // Both checks must come before a caller allocates by n, or a few damaged bytes could ask for
    // gigabytes.
    is.check();
    is.checkCount(n, bytes);
    return long(n);
}

/// Reads `count` points of three floats into `out`.
void ReadPoints(ipstream& is, long count, std::vector<uint8_t>& buffer, TGVector<Vector3D>& out)
{
    buffer.resize(size_t(count) * kPointBytes);
    if (count)
        is.readBytes(buffer.data(), buffer.size());
    is.check();
    out.clear();
    out.reserve(count);
    for (long i = 0; i < count; ++i)
    {
        const uint8_t* p = buffer.data() + size_t(i) * kPointBytes;
        out.append(Vector3D(Float(p), Float(p + 4), Float(p + 8)));
    }
}

[[noreturn]] void BadIndex(const char* what, long polygon, uint32_t index, long count)
{
    throw InvalidPStream_Exception(GString::Format("raw mesh: polygon %ld names %s %lu of %ld",
                                                   polygon, what, (unsigned long)index, count));
}
} // namespace

void RawMeshBlock::read(ipstream& is)
{
    is.readDWord(); // the signature: any is taken
    is.readByte();  // the version: any is taken
    is.readString(label);
    is.check();
    std::vector<uint8_t> buffer;
    ReadPoints(is, Count(is, kPointBytes), buffer, vertices);
    ReadPoints(is, Count(is, kPointBytes), buffer, normals);
    const long V = vertices.getCount(), N = normals.getCount();

    // A polygon takes at least 28 bytes, so with 280 bytes left a count above 10 cannot be true.
    const long P = Count(is, kLeastPolygonBytes);
    polygons.clear();
    polygons.reserve(P);
    for (long p = 0; p < P; ++p)
    {
        const long n = Count(is, kCornerBytes);
        // Corners and face normal come in one read: 3 corners take 3 * 16 + 24 = 72 bytes. Count
        // covered only the corners, so a missing normal shows up at the check after the read.
        buffer.resize(size_t(n) * kCornerBytes + kFaceNormalBytes);
        is.readBytes(buffer.data(), buffer.size());
        is.check();
        PolygonData polygon;
        polygon.m_vertex_indices.reserve(n);
        polygon.m_normal_indices.reserve(n);
        polygon.m_texture_coordinates.reserve(n);
        for (long k = 0; k < n; ++k)
        {
            const uint8_t* c = buffer.data() + size_t(k) * kCornerBytes;
            const uint32_t vertex = Word(c), normal = Word(c + 4);
            // Compared unsigned, before the narrowing to int: a stored 0xFFFFFFFF is refused as
            // too large instead of becoming -1. With an empty list every index is refused.
            if (vertex >= uint32_t(V))
                BadIndex("vertex", p, vertex, V);
            if (normal >= uint32_t(N))
                BadIndex("normal", p, normal, N);
            polygon.add_corner(int(vertex), int(normal), Vector2D(Float(c + 8), Float(c + 12)));
        }
        const uint8_t* f = buffer.data() + size_t(n) * kCornerBytes;
        polygon.m_normal = Vector3D(Double(f), Double(f + 8), Double(f + 16));
        polygons.append(polygon);
    }
}

void RawMeshBlock::Write(opstream& os, const char* label, const TGVector<Vector3D>& vertices,
                         const TGVector<Vector3D>& normals, const TGVector<PolygonData>& polygons)
{
    os.writeDWord(kSignature);
    os.writeByte(kPolyMeshDataVersion);
    os.writeString(label ? label : ""); // a plain length-prefixed string, also without label
    for (const TGVector<Vector3D>* points : {&vertices, &normals})
    {
        os.writeDWord(uint32_t(points->getCount()));
        for (const Vector3D& p : *points)
            os << float(p.x) << float(p.y) << float(p.z);
    }
    os.writeDWord(uint32_t(polygons.getCount()));
    for (const PolygonData& polygon : polygons)
    {
        // The vertex indices alone set the count, so the other two lists must be as long when a
        // mesh is written.
        const long n = polygon.corners();
        os.writeDWord(uint32_t(n));
        for (long k = 0; k < n; ++k)
        {
            const Vector2D& uv = polygon.m_texture_coordinates[k];
            os.writeDWord(uint32_t(polygon.m_vertex_indices[k]));
            os.writeDWord(uint32_t(polygon.m_normal_indices[k]));
            os << float(uv.x) << float(uv.y);
        }
        os << polygon.m_normal.x << polygon.m_normal.y << polygon.m_normal.z;
    }
}

std::vector<EdgeData> CollectEdges(const TGVector<PolygonData>& polygons)
{
    // Each unordered pair once, looked up in a hash instead of the list.
    std::vector<EdgeData> edges;
    std::unordered_set<uint64_t> met;
    auto add = [&](int a, int b)
    {
        const uint32_t lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
        // The larger index fills the high half of the key, so (2, 5) and (5, 2) share one key and
        // only the first met is kept, in its own orientation.
        if (met.insert((uint64_t(hi) << 32) | lo).second)
            edges.push_back(EdgeData(a, b));
    };
    for (const PolygonData& polygon : polygons)
    {
        const long n = polygon.corners();
        const TGVector<int>& v = polygon.m_vertex_indices;
        for (long i = 0; i + 1 < n; ++i)
            add(v[i], v[i + 1]);
        // Closes the polygon; without corners v[n - 1] would lie before the list. With two corners
        // this is the first pair reversed, which the set drops.
        if (n > 0)
            add(v[n - 1], v[0]);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

PolyMeshLists RawMeshBlock::lists() const
{
    // The result refers to this block's own lists and must not outlive it. The edges are collected
    // anew at each call.
    return PolyMeshLists{vertices, normals, polygons, long(CollectEdges(polygons).size())};
}

bool RawMeshBlock::Blend(const PolyMeshLists& a, const PolyMeshLists& b, double t,
                         RawMeshBlock& out)
{
    const long V = a.vertices.getCount(), N = a.normals.getCount(), P = a.polygons.getCount();
    if (V != b.vertices.getCount() || N != b.normals.getCount() || P != b.polygons.getCount() ||
        a.edges != b.edges)
        return false;
    for (long p = 0; p < P; ++p)
        if (a.polygons[p].corners() != b.polygons[p].corners())
            return false;
    // t is the weight of a: at t = 0.25 an x of 8 in a and 4 in b becomes 2 + 3 = 5. It is not
    // clamped.
    const double s = 1.0 - t;
    // The lists of a and b must not belong to out, or they would be emptied here before they are
    // read.
    out.vertices.clear();
    out.vertices.reserve(V);
    for (long i = 0; i < V; ++i)
        out.vertices.append(a.vertices[i] * t + b.vertices[i] * s);
    out.normals.clear();
    out.normals.reserve(N);
    // Blending shortens unit vectors: (1, 0, 0) and (0, 1, 0) at t = 0.5 give a length of about
    // 0.71, hence the rescaling.
    for (long i = 0; i < N; ++i)
        out.normals.append((a.normals[i] * t + b.normals[i] * s).normalized());
    out.polygons.clear();
    out.polygons.reserve(P);
    for (long p = 0; p < P; ++p)
    {
        const PolygonData& pa = a.polygons[p];
        const PolygonData& pb = b.polygons[p];
        PolygonData polygon;
        polygon.m_normal = (pa.m_normal * t + pb.m_normal * s).normalized();
        // The indices of b are never compared with these, so the blend makes sense only when both
        // number their vertices alike.
        polygon.m_vertex_indices = pa.m_vertex_indices;
        polygon.m_normal_indices = pa.m_normal_indices;
        polygon.m_texture_coordinates.reserve(pa.corners());
        for (long k = 0; k < pa.corners(); ++k)
            polygon.m_texture_coordinates.append(pa.m_texture_coordinates[k] * t +
                                                 pb.m_texture_coordinates[k] * s);
        out.polygons.append(polygon);
    }
    return true;
}
