// Projectable meshes: heights, visible heights and normals against an
// independent computation, rays against a brute-force triangle test, the
// box, the colours and the records of every version.
#include "scene3d/meshes/ProjectableMesh.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace scenetest;

namespace
{
// A random grid's corner and spacing, drawn from the last to the first, one
// a statement: arguments have no order of their own.
struct GridPlacement
{
    float x0, y0, dx, dy;
    static GridPlacement Drawn(std::mt19937& rng)
    {
        GridPlacement p;
        p.dy = float(std::uniform_real_distribution<>(0.3, 2)(rng));
        p.dx = float(std::uniform_real_distribution<>(0.3, 2)(rng));
        p.y0 = float(std::uniform_real_distribution<>(-50, 50)(rng));
        p.x0 = float(std::uniform_real_distribution<>(-50, 50)(rng));
        return p;
    }
};

// Heights (i, j) of a random grid, kept beside the mesh.
struct ProjectableMeshGrid
{
    // The delegated call draws the placement before the target constructor fills in the heights,
    // so one generator state gives one grid, and grids made in turn from the same generator
    // differ.
    ProjectableMeshGrid(int nu, int nv, std::mt19937& rng)
        : ProjectableMeshGrid(nu, nv, rng, GridPlacement::Drawn(rng))
    {
    }
    ProjectableMeshGrid(int nu, int nv, std::mt19937& rng, const GridPlacement& p)
        : mesh(static_cast<unsigned short>(nu), static_cast<unsigned short>(nv), p.x0, p.y0, p.dx,
               p.dy)
    {
        std::uniform_real_distribution<> h(-20, 20);
        // The heights are drawn with i outside and j inside. Swapping the loops would give a seed
        // other heights and change what the tests below measure.
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                mesh.set(i, j, float(h(rng)));
    }
    // The mesh is shut down here, before its own destructor runs as the member goes away; meshes
    // that tests hold directly get the same call by hand.
    ~ProjectableMeshGrid() { mesh.shut_down(); }
    // The index is a double, so a test can name a point between or outside the columns: X(10.5) is
    // the middle of cell 10 and X(-1) lies one spacing before the grid.
    double X(double i) const { return mesh.get_x(0) + i * double(mesh.get_dx()); }
    double Y(double j) const { return mesh.get_y(0) + j * double(mesh.get_dy()); }
    double Z(int i, int j)
    {
        return mesh.get_z(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
    }

    // Bilinear on the cell that holds the point, the border cell beyond.
    double Bilinear(double x, double y)
    {
        const int nu = mesh.get_nu(), nv = mesh.get_nv();
        const double qx = (x - X(0)) / mesh.get_dx(), qy = (y - Y(0)) / mesh.get_dy();
        // The index stops at nu - 2 so that column i + 1 exists, while u stays unclamped. At qx =
        // -0.4 the cell is 0 and u = -0.4, which weights the two columns 1.4 and -0.4 and so
        // extrapolates. Needs at least two points each way, or the clamp's bounds cross.
        const int i = std::clamp(int(std::floor(qx)), 0, nu - 2);
        const int j = std::clamp(int(std::floor(qy)), 0, nv - 2);
        const double u = qx - i, v = qy - j;
        return Z(i, j) * (1 - u) * (1 - v) + Z(i + 1, j) * u * (1 - v) + Z(i, j + 1) * (1 - u) * v +
               Z(i + 1, j + 1) * u * v;
    }

    // The plane of the grid triangle under the point.
    double Triangle(double x, double y)
    {
        const int nu = mesh.get_nu(), nv = mesh.get_nv();
        const double qx = (x - X(0)) / mesh.get_dx(), qy = (y - Y(0)) / mesh.get_dy();
        // For points on the grid only: the cast truncates and there is no lower bound. The far
        // edge falls into the last cell, so with 257 columns qx = 256 gives i = 255 and u = 1.
        const int i = std::min(int(qx), nu - 2), j = std::min(int(qy), nv - 2);
        const double u = qx - i, v = qy - j;
        // Lower triangle (i,j) (i+1,j) (i+1,j+1) when u >= v.
        if (u >= v)
            return Z(i, j) + u * (Z(i + 1, j) - Z(i, j)) + v * (Z(i + 1, j + 1) - Z(i + 1, j));
        // Upper triangle (i,j) (i,j+1) (i+1,j+1): up the left side by v, then along the top by u.
        // With heights 0, 2 and 6 there, u = 0.25 and v = 0.5 give 0 + 0.5 * 2 + 0.25 * 4 = 2. On
        // the diagonal both formulas agree.
        return Z(i, j) + v * (Z(i, j + 1) - Z(i, j)) + u * (Z(i + 1, j + 1) - Z(i, j + 1));
    }

    // Unit normal from backward differences, pointing up. Index 0 has no predecessor and is moved
    // to 1, so the first row and column repeat the normals of the second, both slopes included.
    Vector3D GridNormal(int i, int j)
    {
        i = std::max(i, 1);
        j = std::max(j, 1);
        const double dx = mesh.get_dx(), dy = mesh.get_dy();
        Vector3D n(-(Z(i, j) - Z(i - 1, j)) / dx, -(Z(i, j) - Z(i, j - 1)) / dy, 1);
        return n / n.length();
    }

    ProjectableMesh mesh;
};

// Nearest hit in front of the origin among all grid triangles.
bool BruteForce(ProjectableMesh& m, const Vector3D& o, const Vector3D& d, Vector3D& hit)
{
    const int nu = m.get_nu(), nv = m.get_nv();
    // The vertices are kept between calls, since thousands of rays go against one mesh. The cache
    // knows a mesh by its address and point count alone, so the heights must not change between
    // two calls for the same mesh.
    static std::vector<Vector3D> points;
    static const ProjectableMesh* cached = nullptr;
    if (cached != &m || points.size() != size_t(nu) * nv)
    {
        points.resize(size_t(nu) * nv);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                points[size_t(i) * nv + j] =
                    m.get_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
        cached = &m;
    }
    const auto P = [&](int i, int j) -> const Vector3D& { return points[size_t(i) * nv + j]; };
    double best = 1e300;
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j)
            for (int k = 0; k < 2; ++k)
            {
                // Both triangles share the diagonal from (i,j) to (i+1,j+1), the same split that
                // Triangle() uses. The other diagonal would describe a different surface wherever
                // the four corners are not in one plane.
                const Vector3D& a = P(i, j);
                const Vector3D& b = k == 0 ? P(i + 1, j) : P(i + 1, j + 1);
                const Vector3D& c = k == 0 ? P(i + 1, j + 1) : P(i, j + 1);
                const Vector3D e1 = b - a, e2 = c - a;
                // The usual ray and triangle test, solved for the barycentric u and v and the ray
                // parameter t. Between vectors, * is the cross product and & the dot product.
                const Vector3D p = d * e2;
                const double det = e1 & p;
                // A determinant near zero means a ray parallel to the triangle or a triangle
                // without area. Only the size is tested, so triangles count from both sides.
                if (std::fabs(det) < 1e-15)
                    continue;
                const Vector3D s = o - a;
                const double u = (s & p) / det;
                if (u < 0 || u > 1)
                    continue;
                const Vector3D q = s * e1;
                const double v = (d & q) / det;
                const double t = (e2 & q) / det;
                // A negative t lies behind the origin. On an edge shared by two triangles the
                // second finds t equal to best and is passed over, so the first one tested keeps
                // the hit.
                if (v < 0 || u + v > 1 || t < 0 || t >= best)
                    continue;
                best = t;
                hit = o + d * t;
            }
    // best is still 1e300 if nothing was hit, and then the caller's hit is left as it was.
    return best < 1e300;
}

// The first record layout: no shielding items.
class OldProjectable : public ProjectableMesh
{
public:
    using ProjectableMesh::ProjectableMesh;
    // Goes into the version byte of the record. The test sets it to 2 and appends the later items
    // itself, after what write() puts out.
    int version = 1;
    // The order is the format: the base record, the version byte, both counts, the heights with i
    // outside, then all x and all y coordinates. The damaged record at the end of the last test
    // finds its counts by this layout.
    void write(opstream& os) override
    {
        ParametricMesh::write(os);
        os.writeByte(uint8_t(version));
        os.compat_writeDWord(get_nu());
        os.compat_writeDWord(get_nv());
        for (int i = 0; i < get_nu(); ++i)
            for (int j = 0; j < get_nv(); ++j)
                os << get_z(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
        for (int i = 0; i < get_nu(); ++i)
            os << get_x(static_cast<unsigned short>(i));
        for (int j = 0; j < get_nv(); ++j)
            os << get_y(static_cast<unsigned short>(j));
    }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(OldProjectable, ProjectableMesh, nullptr)

TEST(ProjectableMesh, HeightsAndNormalsOfRandomGrids)
{
    std::mt19937 rng(8221);
    ProjectableMeshGrid g(257, 129, rng);
    ProjectableMesh& m = g.mesh;
    const double w = g.X(256) - g.X(0), h = g.Y(128) - g.Y(0);
    // fx and fy reach a fifth of the side beyond the grid, about 51 of the 256 columns. The draws
    // from in stay on it, as Triangle() and a found visible height require.
    std::uniform_real_distribution<> fx(-0.2, 1.2), fy(-0.2, 1.2), in(0, 1);
    double worstZ = 0, worstVisible = 0, worstNormal = 0;
    for (int k = 0; k < 20000; ++k)
    {
        // Beyond the grid too: the border cell extrapolates.
        const double x = g.X(0) + fx(rng) * w, y = g.Y(0) + fy(rng) * h;
        // The error is relative because heights extrapolated far outside grow large: with the
        // limit of 1e-4, a height of 1000 may be off by about 0.1. The added 1 keeps heights near
        // zero from dividing by almost nothing.
        worstZ = std::max(worstZ, std::fabs(m.make_z(x, y) - g.Bilinear(x, y)) /
                                      (1 + std::fabs(g.Bilinear(x, y))));
        const double xi = g.X(0) + in(rng)*w, yi = g.Y(0) + in(rng)*h;
        unsigned char found = 0;
        const double visible = m.get_visible_z(xi, yi, found);
        ASSERT_EQ(found, 1);
        worstVisible = std::max(worstVisible, std::fabs(visible - g.Triangle(xi, yi)));
        // The normal: the grid normals blended bilinearly.
        const double qx = (xi - g.X(0)) / m.get_dx(), qy = (yi - g.Y(0)) / m.get_dy();
        const int i = std::min(int(qx), 255), j = std::min(int(qy), 127);
        const double u = qx - i, v = qy - j;
        // The four grid normals have unit length before they are blended. The blend is shorter
        // wherever they differ, hence the second normalisation.
        Vector3D n = (g.GridNormal(i, j) * (1 - u) + g.GridNormal(i + 1, j) * u) * (1 - v) +
                     (g.GridNormal(i, j + 1) * (1 - u) + g.GridNormal(i + 1, j + 1) * u) * v;
        n = n / n.length();
        worstNormal = std::max(worstNormal, (m.make_normal(xi, yi) - n).length());
    }
    EXPECT_LT(worstZ, 1e-4);
    EXPECT_LT(worstVisible, 1e-3);
    EXPECT_LT(worstNormal, 1e-5);

    // Grid points answer their own heights exactly, corners included.
    const int corners[4][2] = {{0, 0}, {256, 0}, {0, 128}, {256, 128}};
    for (const auto& c : corners)
    {
        const auto i = static_cast<unsigned short>(c[0]), j = static_cast<unsigned short>(c[1]);
        const Vector3D p = m.get_vertex(i, j);
        // Compared without tolerance: at a grid point the weights are 0 and 1, so no rounding is
        // excused. The far corner (256, 128) has no cell of its own and is reached from cell (255,
        // 127) with u = v = 1.
        EXPECT_EQ(m.make_z(p.x, p.y), m.get_z(i, j)) << c[0] << " " << c[1];
        unsigned char found = 0;
        EXPECT_EQ(float(m.get_visible_z(p.x, p.y, found)), m.get_z(i, j)) << c[0] << " " << c[1];
        EXPECT_EQ(found, 1);
    }
    // Starts at 1 so that the check below proves the call clears it for a point one column
    // outside.
    unsigned char found = 1;
    EXPECT_EQ(m.get_visible_z(g.X(-1), g.Y(3), found), ProjectableMesh::VeryLowAltitude);
    EXPECT_EQ(found, 0);

    // One row, one column, one point: finite answers everywhere.
    for (auto size : {std::pair<int, int>(1, 9), {9, 1}, {1, 1}, {2, 7}})
    {
        // With a single row or column there is no cell to interpolate in and no neighbour to take
        // a slope from, so a division by zero or a read past the edge would show up here.
        ProjectableMesh thin(static_cast<unsigned short>(size.first),
                             static_cast<unsigned short>(size.second), 0, 0, 1, 1);
        for (int i = 0; i < size.first; ++i)
            for (int j = 0; j < size.second; ++j)
                thin.set(i, j, float(i + 2 * j));
        for (double x : {-3.0, 0.0, 0.5, 4.0, 20.0})
        {
            EXPECT_TRUE(std::isfinite(thin.make_z(x, x * 0.7)));
            const Vector3D n = thin.make_normal(x, x * 0.7);
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
            EXPECT_NEAR(n.length(), 1.0, 1e-9);
            Vector3D hit;
            float s, t;
            // The answer is not checked; the call only has to come back on a grid that may have no
            // triangle.
            thin.ray_intersects_mesh(Vector3D(x, x, 50), Vector3D(0.3, 0.1, -1).normalized(), hit,
                                     s, t);
        }
        thin.shut_down();
    }
}

namespace
{
// Random rays from around the grid's box against the brute force: the
// number of rays that agree in hit or miss and hit point.
int AgreeingRays(ProjectableMesh& m, int rays, std::mt19937& rng, int& hits)
{
    const GBox box = m.bounding_box();
    // Scales the tolerance for hit points, so that grids of different size are held to the same
    // relative precision.
    const double extent = std::max({box.getXlen(), box.getYlen(), box.getZlen()});
    std::uniform_real_distribution<> unit(0, 1), sym(-1, 1);
    int agree = 0;
    hits = 0;
    for (int k = 0; k < rays; ++k)
    {
        // Origins above, beside and inside the box, in every direction
        // that is not vertical.
        // Drawn from the last coordinate to the first, one a statement:
        // arguments have no order of their own.
        const double oz = unit(rng) * 2.5 - 0.2, oy = unit(rng) * 1.6 - 0.3,
                     ox = unit(rng) * 1.6 - 0.3;
        const Vector3D o =
            box.getOrigin() + Vector3D(box.getXlen() * ox, box.getYlen() * oy, box.getZlen() * oz);
        // dz runs from -1.5 to 0.5, so about three quarters of the rays go down towards the grid
        // and the rest go up.
        const double dz = sym(rng) - 0.5, dy = sym(rng), dx = sym(rng);
        Vector3D d(dx, dy, dz);
        d = d / d.length();
        Vector3D a, b;
        float s, t;
        const bool mine = m.ray_intersects_mesh(o, d, a, s, t);
        const bool brute = BruteForce(m, o, d, b);
        // Counts the hits of the brute force, not of the mesh, so the caller can tell that enough
        // rays met the surface for the agreement to mean something.
        hits += brute;
        if (mine == brute && (!mine || (a - b).length() <= 1e-6 * extent))
            ++agree;
    }
    return agree;
}
} // namespace

TEST(ProjectableMesh, RaysAgreeWithBruteForce)
{
    std::mt19937 rng(37);
    ProjectableMeshGrid g(33, 17, rng);
    ProjectableMesh& m = g.mesh;
    const int rays = 100000;
    int hits = 0;
    // Up to 10 of the 100000 rays may disagree, which leaves room for rays so close to an edge
    // that rounding decides between hit and miss.
    EXPECT_GE(AgreeingRays(m, rays, rng, hits), rays - rays / 10000);
    EXPECT_GT(hits, rays / 8);
    // A grid large enough for the walk over blocks of cells.
    // Grids large enough for the walk over squares of cells, one level and
    // two.
    ProjectableMeshGrid big(67, 35, rng);
    EXPECT_GE(AgreeingRays(big.mesh, 10000, rng, hits), 10000 - 1);
    EXPECT_GT(hits, 10000 / 8);
    ProjectableMeshGrid huge(289, 273, rng);
    // Only 400 rays, because the brute force tests 2 * 288 * 272 = 156672 triangles for each of
    // them. All must agree.
    EXPECT_GE(AgreeingRays(huge.mesh, 400, rng, hits), 400);
    EXPECT_GT(hits, 400 / 8);

    // A vertical ray hits inside the rectangle whichever way it points.
    Vector3D hit;
    float s, t;
    const double x = g.X(10.5), y = g.Y(3.25);
    // The ray starts below the grid and goes up, so the surface is met from beneath.
    ASSERT_TRUE(m.ray_intersects_mesh(Vector3D(x, y, -1000), Vector3D(0, 0, 1), hit, s, t));
    // A vertical ray is held to make_z, the bilinear height, while the slanted rays above are held
    // to the flat triangles. Inside a cell the two surfaces generally differ.
    EXPECT_FLOAT_EQ(float(hit.z), m.make_z(x, y));
    // s and t are fractions of the whole grid: column 10.5 of 32 cells and row 3.25 of 16.
    EXPECT_NEAR(s, 10.5 / 32, 1e-6);
    EXPECT_NEAR(t, 3.25 / 16, 1e-6);
    EXPECT_FALSE(m.ray_intersects_mesh(Vector3D(g.X(-2), y, 10), Vector3D(0, 0, -1), hit, s, t));
}

TEST(ProjectableMesh, BoxColoursAndMaps)
{
    // A flat grid's box is 0.001 of its larger side high, about the heights.
    ProjectableMesh flat(11, 21, 5, 7, 2, 1);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 21; ++j)
            flat.set(i, j, 3);
    const GBox box = flat.bounding_box();
    // The sides are 10 * 2 and 20 * 1, both 20, and 0.001 of that is 0.02. The box thus runs from
    // 2.99 to 3.01 in z.
    EXPECT_NEAR(box.getZlen(), 0.02, 1e-12);
    EXPECT_NEAR(box.getCenter().z, 3, 1e-12);
    EXPECT_NEAR(box.getOrigin().x, 5, 1e-12);
    EXPECT_NEAR(flat.get_mesh_square(), 20.0 * 20.0, 1e-9);
    flat.shut_down();

    // The scheme is shared by all meshes and the call returns the previous one, which is put back
    // at the end of the test.
    const int saved = ProjectableMesh::setColorScheme(1);
    // In scheme 1 a height of 5 in 0 to 10 is half way, 127.5, and an empty range from 3 to 3
    // gives black instead of a division by zero. The last scheme 0 case lies just under 0 to pin
    // the jump in colour there.
    struct Case
    {
        int scheme;
        float z, min, max;
        RGB_Color want;
    } cases[] = {
        {1, 5, 0, 10, RGB_Color(128, 128, 128)}, {1, 3, 3, 3, RGB_Color(0, 0, 0)},
        {0, 0, -10, 10, RGB_Color(9, 88, 1)},    {0, 10, -10, 10, RGB_Color(65, 18, 4)},
        {0, -10, -10, 10, RGB_Color(1, 8, 30)},  {0, -0.001f, -10, 10, RGB_Color(35, 255, 245)},
    };
    for (const Case& c : cases)
    {
        ProjectableMesh::setColorScheme(c.scheme);
        const RGB_Color got = ProjectableMesh::getColorForHeight(c.z, c.min, c.max);
        EXPECT_NEAR(got.red, c.want.red, 1) << c.z;
        EXPECT_NEAR(got.green, c.want.green, 1) << c.z;
        EXPECT_NEAR(got.blue, c.want.blue, 1) << c.z;
    }

    // The height map has y growing upwards: a ramp along y is white at
    // the top row in the grey ramp.
    ProjectableMesh::setColorScheme(1);
    ProjectableMesh ramp(5, 5, 0, 0, 1, 1);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            ramp.set(i, j, float(j));
    ramp.set_map_resolution(9);
    EXPECT_TRUE(ramp.get_need_make_map());
    ramp.make_map();
    EXPECT_FALSE(ramp.get_need_make_map());
    ASSERT_NE(ramp.get_height_map(), nullptr);
    // Pixel rows count downwards from the top, so row 0 shows y = 4, the highest heights, and row
    // 8 shows y = 0.
    EXPECT_EQ(ramp.get_height_map()->get_pixel(4, 0).red, 255);
    EXPECT_EQ(ramp.get_height_map()->get_pixel(4, 8).red, 0);
    // Scheme 2 renders the mesh from above into a map of the resolution.
    ProjectableMesh::setColorScheme(2);
    ramp.set_map_resolution(16);
    ramp.make_map();
    EXPECT_FALSE(ramp.get_need_make_map());
    EXPECT_EQ(ramp.get_height_map()->get_width(), 16);
    ProjectableMesh::setColorScheme(saved);
    ramp.shut_down();
}

TEST(ProjectableMesh, RecordsOfEveryVersion)
{
    std::mt19937 rng(2);
    ProjectableMeshGrid g(9, 5, rng);
    g.mesh.set_calculate_shielding(true);
    g.mesh.get_shielding_track().set_key_from_object(4);
    const std::string bytes = WriteRecord(g.mesh);
    storedfiles::Keep("ProjectableMesh-current.rec", bytes);
    ProjectableMesh* back = ReadRecord<ProjectableMesh>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->get_calculate_shielding());
    EXPECT_EQ(back->get_shielding_track().getCount(), 1);
    EXPECT_EQ(back->get_dx(), g.mesh.get_dx());
    EXPECT_EQ(back->get_z(8, 4), g.mesh.get_z(8, 4));
    // Writing the copy again and comparing bytes also covers the stored items that are not checked
    // one by one above.
    EXPECT_EQ(WriteRecord(*back), bytes);
    GStreamable::destroy(back);

    // Versions 1 and 2 read where the internal unit is half the file's.
    for (int version : {1, 2})
    {
        OldProjectable old(3, 2, 1.5f, -2, 0.5f, 4);
        old.version = version;
        old.set(2, 1, 7);
        // Version 2 is the version 1 record followed by a number, which the reader takes as the
        // shielding switch, and the shielding track. The body is written twice, once to be kept
        // and once into memory.
        const auto body = [&](opstream& os)
        {
            old.write(os);
            if (version == 2)
            {
                os.writeDWord(1);
                os << old.get_shielding_track();
            }
        };
        storedfiles::KeepRecord("ProjectableMesh-v" + std::to_string(version), "ProjectableMesh",
                                body);
        ompstream os;
        body(os);
        const std::string raw(os.buffer(), size_t(os.length()));
        GSUSInfo::SUSInfo saved;
        GSUSInfo::GetInfo(saved);
        // The ratio is halved only after the record was written, so writing and reading see
        // different units and lengths double: height 7 becomes 14, and x at column 2, 1.5 + 2 *
        // 0.5 = 2.5, becomes 5. The setting is global and is put back right after the read.
        GSUSInfo::SetInfo(saved.unit, saved.ratio / 2, saved.convert);
        ProjectableMesh target{GStreamable::streamableInit};
        impstream is(raw.data(), long(raw.size()));
        target.read(is);
        GSUSInfo::SetInfo(saved);
        EXPECT_EQ(target.get_nu(), 3);
        EXPECT_EQ(target.get_nv(), 2);
        EXPECT_FLOAT_EQ(target.get_z(2, 1), 14);
        EXPECT_FLOAT_EQ(target.get_x(2), 5);
        EXPECT_FLOAT_EQ(target.get_y(1), 4);
        EXPECT_FLOAT_EQ(target.get_dy(), 8);
        EXPECT_EQ(target.get_calculate_shielding(), version == 2);
        target.shut_down();
        old.shut_down();
    }

    // Counts beyond the data are refused.
    OldProjectable big(2, 2, 0, 0, 1, 1);
    ompstream os;
    big.write(os);
    std::string raw(os.buffer(), size_t(os.length()));
    // Counted from the end: 4 heights, 2 x and 2 y of four bytes each, then the two counts of four
    // bytes before them. This gives the first byte of nu whatever length the base record has.
    const size_t counts = raw.size() - (4 + 2 + 2) * 4 - 8;
    // The second byte of nu turns 2 into at least 0x7F02 = 32514 in either byte order, far more
    // columns than the few bytes left can fill.
    raw[counts + 1] = char(0x7F);
    ProjectableMesh target{GStreamable::streamableInit};
    impstream is(raw.data(), long(raw.size()));
    EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    target.shut_down();
    big.shut_down();
}
