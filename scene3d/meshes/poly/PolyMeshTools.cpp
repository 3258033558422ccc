/*
 * Cuts polygon meshes out of the grid of a parametric mesh, either the part inside a region or one
 * mesh for each colour of a picture. Both ways split every grid cell into two triangles along the
 * same diagonal, cut these where the region or colour changes, and number the resulting points
 * through PointIndex so that equal points share an entry. The region's mesh gets its vertices in
 * global coordinates at once. The colour meshes first hold surface parameters as vertices, which
 * are turned into positions in the source's coordinates at the end, and their group carries the
 * source's global matrix.
 */
#include "scene3d/meshes/poly/PolyMeshTools.h"

#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

const ::type_info SetIndicator::gTypeInfo_("SetIndicator");

SetIndicator::~SetIndicator() = default;

namespace
{
/// Exact-equality lookup of points in a list (hashed; equal points, +0 and
/// -0 among them, find the same entry).
class PointIndex
{
public:
    // Entries already in the list are indexed too, the first of equal ones winning. The list is
    // held by reference: it must outlive this object, and between lookups it may grow only through
    // find_or_add, or the stored indices go stale.
    explicit PointIndex(TGVector<Vector3D>& list) : m_list(list)
    {
        for (long i = 0; i < list.getCount(); ++i)
            m_map.emplace(KeyOf(list[i]), int(i));
    }
    /// The index of the point, appended when absent.
    int find_or_add(const Vector3D& p)
    {
        // The count before the append is the index the point will get: with 3 points in the list,
        // a new one is stored as 3 and then lands there. For a known point the map keeps its old
        // index.
        const auto [it, added] = m_map.emplace(KeyOf(p), int(m_list.getCount()));
        if (added)
            m_list.append(p);
        return it->second;
    }

private:
    struct Key
    {
        uint64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash
    {
        size_t operator()(const Key& k) const
        {
            // The hash only spreads the keys; equality compares all three coordinates, so a
            // collision costs time but never merges two points.
            uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
            h ^= (k.y + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2));
            h ^= (k.z + 0x94D049BB133111EBull + (h << 6) + (h >> 2));
            return size_t(h);
        }
    };
    static uint64_t Bits(double v)
    {
        if (v == 0.0)
            v = 0.0; // -0 is +0
        uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
    static Key KeyOf(const Vector3D& p) { return Key{Bits(p.x), Bits(p.y), Bits(p.z)}; }

    TGVector<Vector3D>& m_list;
    std::unordered_map<Key, int, Hash> m_map;
};

void GivePlainShader(PolyMesh& mesh)
{
    if (!mesh.get_shaders())
        mesh.new_shaders(new Shader(Shader::MaterialShader, nullptr), true);
}

// --- a region ------------------------------------------------------------------------------

struct GridCorner
{
    Vector3D position;
    Vector3D normal;
    Vector2D uv;
    bool inside;
};

// Clips each grid triangle against the region, which is tested in parameter space (u and v from 0
// to 1) and not in the scene.
class RegionCutter
{
public:
    RegionCutter(ParametricMesh& source, SetIndicator& region, PolyMesh& out)
        : m_source(source), m_region(region), m_out(out), m_global(source.make_global()),
          m_rotate(m_global.get_rotate()), m_vertices(out.vertices()), m_normals(out.normals()),
          m_nu(source.get_nu()), m_nv(source.get_nv())
    {
    }

    void run()
    {
        // A direction with fewer than two grid points has no cells, so corner() is never reached
        // with a divisor of zero.
        for (int i = 0; i + 1 < m_nu; ++i)
            for (int j = 0; j + 1 < m_nv; ++j)
            {
                const GridCorner A = corner(i, j), B = corner(i + 1, j), D = corner(i, j + 1),
                                 C = corner(i + 1, j + 1);
                // Only corners are sampled: a triangle without one inside gives no polygon. One
                // that passes gives a polygon of three or four corners.
                if (A.inside || B.inside || C.inside)
                    triangle(A, B, C);
                if (A.inside || C.inside || D.inside)
                    triangle(A, C, D);
            }
    }

private:
    GridCorner corner(int i, int j)
    {
        const auto U = [](int x) { return static_cast<unsigned short>(x); };
        GridCorner c;
        c.position = m_global * m_source.get_vertex(U(i), U(j));
        // Positions take the whole global matrix, normals only what get_rotate returns of it,
        // since a direction must not be shifted.
        c.normal = m_rotate & m_source.Normal(U(i), U(j));
        // Grid index to parameter: with 5 points along u, i = 2 gives 2 / 4 = 0.5, and the last
        // index gives 1.
        c.uv = Vector2D(float(i) / float(m_nu - 1), float(j) / float(m_nv - 1));
        c.inside = m_region.contains(Vector3D(c.uv.x, c.uv.y, 0));
        return c;
    }

    // Walks the edges a-b, b-c, c-a, adding each inside corner and a border point wherever an edge
    // changes side. With only a inside, the corners are a, the point on a-b and the point on c-a;
    // with a and b inside, they are a, b, the point on b-c and the point on c-a.
    void triangle(const GridCorner& a, const GridCorner& b, const GridCorner& c)
    {
        PolygonData polygon;
        const GridCorner* corners[3] = {&a, &b, &c};
        for (int e = 0; e < 3; ++e)
        {
            const GridCorner& P = *corners[e];
            const GridCorner& Q = *corners[(e + 1) % 3];
            if (P.inside)
                add(polygon, P.position, P.normal, P.uv);
            if (P.inside == Q.inside)
                continue;
            double t = m_region.boundary(Vector3D(P.uv.x, P.uv.y, 0), Vector3D(Q.uv.x, Q.uv.y, 0),
                                         PolyMeshTools::kBoundaryIterations);
            // Keeps the border point on the edge: 1.2 becomes 1, and a negative value or NaN fails
            // the comparison and becomes 0.
            t = t >= 0.0 ? std::min(t, 1.0) : 0.0;
            // Position, normal and uv share one t, so they stay matched. The point lies on the
            // straight line between the two grid corners, and the mixed normal is brought back to
            // unit length.
            add(polygon, P.position + (Q.position - P.position) * t,
                (P.normal + (Q.normal - P.normal) * t).normalized(), P.uv + (Q.uv - P.uv) * t);
        }
        m_out.polygons().append(polygon);
    }

    void add(PolygonData& polygon, const Vector3D& position, const Vector3D& normal,
             const Vector2D& uv)
    {
        // Positions and normals are numbered separately, so a corner's two indices may differ.
        polygon.add_corner(m_vertices.find_or_add(position), m_normals.find_or_add(normal), uv);
    }

    ParametricMesh& m_source;
    SetIndicator& m_region;
    PolyMesh& m_out;
    // The order matters: m_rotate is initialised from m_global, and members are initialised in the
    // order of their declaration.
    Matrix3D m_global, m_rotate;
    PointIndex m_vertices, m_normals;
    int m_nu, m_nv;
};

// --- a picture's colours -------------------------------------------------------------------

class ColorCutter
{
public:
    ColorCutter(ParametricMesh& source, const PixelMap& picture)
        : m_source(source), m_picture(picture), m_nu(source.get_nu()), m_nv(source.get_nv())
    {
        // Palette indices in the order of a column-by-column scan.
        for (int x = 0; x < picture.get_width(); ++x)
            for (int y = 0; y < picture.get_height(); ++y)
            {
                const RGB_Color c = picture.get_pixel(x, y);
                // A colour gets the next free index when first met; m_palette and m_index must
                // grow together to stay each other's inverse.
                if (m_index.emplace(KeyOf(c), int(m_palette.size())).second)
                    m_palette.push_back(c);
            }
        if (m_nu > 1 && m_nv > 1)
        {
            // Pixels per grid step, chosen so that the last grid point falls on the last pixel:
            // 101 pixels over 11 grid points give 100 / 10 = 10.
            m_sx = float(picture.get_width() - 1) / float(m_nu - 1);
            m_sy = float(picture.get_height() - 1) / float(m_nv - 1);
        }
    }

    size_t colors() const { return m_palette.size(); }

    G3D_Object* run()
    {
        const int P = int(m_palette.size());
        // Shares the grid points evenly among the colours as a first guess: 100 by 100 points and
        // 4 colours give room for 2500, growing by 625. P is at least 1 because the caller refuses
        // an empty picture.
        const long room = std::max(8L, long(m_nu) * long(m_nv) / P);
        const long step = std::max(8L, room / 4);
        auto* group = new G3D_Object;
        group->set_label(m_source.get_label());
        for (int k = 0; k < P; ++k)
        {
            auto* mesh = new PolyMesh;
            mesh->set_label(GString::Format("%d", k).c_str());
            mesh->set_list_room(room, step);
            group->at_insert(short(k), mesh);
            m_meshes.push_back(mesh);
            // m_indices and m_meshes run parallel to the palette, so k names the same colour in
            // all three.
            m_indices.emplace_back(mesh->vertices());
        }
        for (int i = 0; i + 1 < m_nu; ++i)
        {
            for (int j = 0; j + 1 < m_nv; ++j)
            {
                triangle({i, j}, {i + 1, j}, {i + 1, j + 1});
                triangle({i, j}, {i + 1, j + 1}, {i, j + 1});
            }
            MsgBox::put_information("1: %d", i * 100 / (m_nu - 1));
        }
        std::vector<PolyMesh*> kept;
        for (int k = 0; k < P; ++k)
        {
            PolyMesh* mesh = m_meshes[size_t(k)];
            // Black gets no mesh, nor does a colour that no triangle touched. The others keep
            // their palette index as label, so the labels can have gaps.
            if (mesh->get_vertices().isEmpty() || m_palette[size_t(k)] == RGB_Color(0, 0, 0))
            {
                mesh->condemn();
                continue;
            }
            MsgBox::put_information("2: %d", P > 1 ? k * 100 / (P - 1) : 0);
            // Edges need only the vertex indices, so they can be collected before finish() adds
            // normals and texture coordinates.
            mesh->update_edges();
            GivePlainShader(*mesh);
            kept.push_back(mesh);
        }
        const int b = int(kept.size());
        for (int a = 0; a < b; ++a)
        {
            MsgBox::put_information("3: %d", b > 1 ? a * 100 / (b - 1) : 0);
            finish(*kept[size_t(a)]);
        }
        return group;
    }

private:
    struct GridPoint
    {
        int i, j;
    };

    static uint32_t KeyOf(const RGB_Color& c)
    {
        return uint32_t(c.red) | (uint32_t(c.green) << 8) | (uint32_t(c.blue) << 16);
    }

    /// A grid index as a pixel: rounded, a fraction of exactly 0.5 down.
    static int PixelOf(int index, float scale)
    {
        // Examples: 2.5 becomes 2 and 2.75 becomes 3. The index is never negative here, so the
        // cast rounds down.
        const float p = float(index) * scale;
        const int whole = int(p);
        return p - float(whole) > 0.5f ? whole + 1 : whole;
    }

    /// The palette index of a pixel; -1 outside the picture.
    int colorAt(int x, int y) const
    {
        // -1 equals no palette index, so such a pixel counts for no colour of the picture.
        if (x < 0 || y < 0 || x >= m_picture.get_width() || y >= m_picture.get_height())
            return -1;
        // The constructor indexed every pixel, so at() finds the colour as long as the picture has
        // not changed since.
        return m_index.at(KeyOf(m_picture.get_pixel(x, y)));
    }

    Vector3D parameter(double i, double j, int k) const
    {
        // x and y are surface parameters and z carries the palette index, so one place on a colour
        // border makes two distinct points, one for each colour.
        return Vector3D(float(i) / float(m_nu - 1), float(j) / float(m_nv - 1), k);
    }

    void appendEnd(const Vector3D& end)
    {
        // The third edge ends where the first began; without this test the first corner would
        // appear twice.
        if (m_points.empty() || !(end == m_points.front()))
            m_points.push_back(end);
    }

    // Appends the points of one side of a triangle. Each side starts where the last one ended, so
    // a start point is added only to an empty list.
    void edge(const GridPoint& P0, const GridPoint& P1)
    {
        const int x0 = PixelOf(P0.i, m_sx), y0 = PixelOf(P0.j, m_sy);
        const int x1 = PixelOf(P1.i, m_sx), y1 = PixelOf(P1.j, m_sy);
        const int c0 = colorAt(x0, y0), c1 = colorAt(x1, y1);
        if (m_points.empty())
            m_points.push_back(parameter(P0.i, P0.j, c0));
        if (c0 == c1)
        {
            appendEnd(parameter(P1.i, P1.j, c1));
            return;
        }
        const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
        const int steps = (dy != 0 || dx == 0) ? std::abs(y1 - y0) - 1 : std::abs(x1 - x0) - 1;
        // Each end counts for its own colour, which keeps f strictly between 0 and 1. On a level
        // edge from pixel 10 to 20 there are 9 pixels between; 6 of the first colour and 3 of the
        // second give 7 / (7 + 4), so the border lies about 0.64 along.
        int m0 = 1, m1 = 1;
        for (int s = 1, x = x0, y = y0; s <= steps; ++s)
        {
            x += dx;
            y += dy;
            const int c = colorAt(x, y);
            m0 += c == c0;
            m1 += c == c1;
        }
        const double f = double(m0) / double(m0 + m1);
        const double bi = P0.i + f * (P1.i - P0.i), bj = P0.j + f * (P1.j - P0.j);
        // The border point goes in twice, once for each colour, so the polygons on both sides
        // reach the border and leave no gap.
        m_points.push_back(parameter(bi, bj, c0));
        m_points.push_back(parameter(bi, bj, c1));
        appendEnd(parameter(P1.i, P1.j, c1));
    }

    // Collects the outline in m_points, then deals it out by colour. Corners of one colour give 3
    // points; one differing corner gives 7, a quadrilateral and a triangle; three different
    // colours give 9.
    void triangle(const GridPoint& a, const GridPoint& b, const GridPoint& c)
    {
        m_points.clear();
        edge(a, b);
        edge(b, c);
        edge(c, a);
        const int P = int(m_palette.size());
        for (int k = 0; k < P; ++k)
        {
            PolygonData polygon = colorPolygon(k);
            // Colours absent from this triangle come back with no corners and add no face.
            if (polygon.corners() == 3 || polygon.corners() == 4)
                m_meshes[size_t(k)]->polygons().append(polygon);
        }
        if (m_points.size() == 9)
        {
            // Three colours meet: the inner triangle between the border
            // points goes to the colour of the first.
            const int k = int(m_points[1].z);
            if (k < 0)
                return;
            for (size_t first : {1, 4, 7})
                m_points[first].z = k;
            m_meshes[size_t(k)]->polygons().append(colorPolygon(k));
        }
    }

    /// The points of colour k in list order, as a polygon of mesh k (whose
    /// vertices they become for now).
    PolygonData colorPolygon(int k)
    {
        // Only the vertex indices are filled here. The normal and texture lists stay empty until
        // finish(), so the mesh must not be drawn or written before then.
        PolygonData polygon;
        for (const Vector3D& p : m_points)
            if (p.z == k)
                polygon.m_vertex_indices.append(m_indices[size_t(k)].find_or_add(p));
        return polygon;
    }

    /// Normals and texture coordinates from the parameters, then the
    /// vertices on the source.
    void finish(PolyMesh& mesh)
    {
        PointIndex normals(mesh.normals());
        TGVector<Vector3D>& vertices = mesh.vertices();
        for (PolygonData& polygon : mesh.polygons())
            for (long k = 0; k < polygon.corners(); ++k)
            {
                // Here the vertices still hold parameters in x and y, so this loop has to end
                // before the next one overwrites them with positions.
                const Vector3D& p = vertices[polygon.m_vertex_indices[k]];
                polygon.m_normal_indices.append(
                    normals.find_or_add(m_source.normal_from_parametric_coordinates(p.x, p.y)));
                polygon.m_texture_coordinates.append(Vector2D(p.x, p.y));
            }
        // From here on the point indices of m_indices no longer match the vertices, so no more
        // points may be added through them.
        for (Vector3D& p : vertices)
            p = m_source.position_from_parametric_coordinates(p.x, p.y);
        // Must follow the move to real positions, or the box would enclose the parameters.
        mesh.update_box();
    }

    ParametricMesh& m_source;
    const PixelMap& m_picture;
    int m_nu, m_nv;
    float m_sx = 0.0f, m_sy = 0.0f;
    std::vector<RGB_Color> m_palette;
    std::unordered_map<uint32_t, int> m_index;
    std::vector<PolyMesh*> m_meshes;
    std::vector<PointIndex> m_indices;
    std::vector<Vector3D> m_points;
};
} // namespace

// The new mesh is handed to the caller and not put into the scene. A region that holds no grid
// corner gives an empty mesh, not null.
PolyMesh* PolyMeshTools::MakeMeshForRegion(ParametricMesh* mesh, SetIndicator* region)
{
    if (!mesh || !region)
        return nullptr;
    auto* out = new PolyMesh;
    RegionCutter(*mesh, *region, *out).run();
    out->update_edges();
    out->update_box();
    GivePlainShader(*out);
    return out;
}

G3D_Object* PolyMeshTools::MakeMeshesByColorMask(ParametricMesh* mesh, PixelMap* picture)
{
    // A picture without pixels has no palette, and run() divides by the number of colours.
    if (!mesh || !picture || picture->get_width() <= 0 || picture->get_height() <= 0)
        return nullptr;
    ColorCutter cutter(*mesh, *picture);
    // One child a colour: a group holds at most SHRT_MAX children.
    if (cutter.colors() > size_t(SHRT_MAX))
        return nullptr;
    G3D_Object* group = cutter.run();
    // Without a scene the group is still built and returned, just not inserted.
    if (G3D_Scene* scene = G3D_Object::Scene())
        scene->insert(group);
    // The children's vertices are in the source's coordinates.
    group->set_loc_matr(mesh->make_global());
    MsgBox::put_information();
    return group;
}
