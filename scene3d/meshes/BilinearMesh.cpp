/*
 * Keeps a surface as a grid of local points, with u as the row and v as the column, and draws,
 * measures, ray-tests and streams it. Beside the points stands a triangle list that refers to them
 * by grid index. collect_triangles() builds it, and has to run again whenever the grid changes
 * size, as read() does; vector() and ray_intersects_mesh() depend on it. Box, area and normals are
 * worked out from the points directly.
 */
#include "scene3d/meshes/BilinearMesh.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/module/Scene3DMeta.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(BilinearMesh, ParametricMesh, &::G3DStreamBuilder<BilinearMesh>)

namespace
{
// Older records name the class so.
const GMetaClass gDadedozAlias(BilinearMesh::gMetaClass_, "Dadedoz");

// Points are kept in rows of u; a read grid larger than this is refused.
constexpr uint32_t kMaxSide = 0xFFFF;
} // namespace

BilinearMesh::BilinearMesh(unsigned short nu, unsigned short nv)
    : VMatrix(nu, nv), m_triangles(1024)
{
    set_state(1, 1);
    collect_triangles();
}

BilinearMesh::BilinearMesh(const BilinearMesh& other)
    : ParametricMesh(other), VMatrix(other), m_triangles(other.m_triangles)
{
}

BilinearMesh::~BilinearMesh() = default;

Vector3D BilinearMesh::get_vertex(unsigned short u, unsigned short v)
{
    const long nu = getRows(), nv = getCols();
    if (nu <= 0 || nv <= 0)
        return Vector3D();
    // Indices past the end wrap: with nu = 5, u = 7 reads row 2. The empty grid is turned away
    // first because a remainder by zero is undefined.
    return (*this)[u % nu][v % nv];
}

void BilinearMesh::set_vertex(unsigned short u, unsigned short v, const Vector3D& p)
{
    // The triangle list is not rebuilt here. Its indices still reach the moved point, but which
    // triangles count as degenerate is settled only by the next collect_triangles().
    const long nu = getRows(), nv = getCols();
    if (nu <= 0 || nv <= 0)
        return;
    (*this)[u % nu][v % nv] = p;
}

Vector3D BilinearMesh::Normal(unsigned short u, unsigned short v)
{
    const int nu = get_nu(), nv = get_nv();
    Vector3D sum;
    if (u < nu && v < nv)
    {
        // Both ends of u borrow the normal of their inner neighbour: with nu = 10, u = 0 gives the
        // same result as u = 1, and u = 9 the same as u = 8.
        int c = u;
        if (c == 0)
            c = 1;
        else if (c == nu - 1)
            c = nu - 2;
        // Narrow grids: only the faces that exist.
        const int left = std::max(c - 1, 0), right = std::min(c + 1, nu - 1);
        const auto P = [&](int col, int row) { return (*this)[std::clamp(col, 0, nu - 1)][row]; };
        const Vector3D p = P(c, v);
        const Vector3D l = P(left, v) - p, r = P(right, v) - p;
        // Past the last v a closed grid goes on to v = 0, and the block below steps from 0 back to
        // nv - 1 in the same way. On an open grid the border points take the faces of one side
        // only.
        if (v < nv - 1 || (get_closedv() && nv > 1))
        {
            const Vector3D n = P(c, v < nv - 1 ? v + 1 : 0) - p;
            sum += (r * n).normalized();
            sum += (n * l).normalized();
        }
        if (v > 0 || (get_closedv() && nv > 1))
        {
            const Vector3D pr = P(c, v > 0 ? v - 1 : nv - 1) - p;
            sum += (l * pr).normalized();
            sum += (pr * r).normalized();
        }
    }
    sum.normalize();
    return sum;
}

Vector3D BilinearMesh::vector(unsigned short triangle, unsigned short corner) const
{
    const Triangle& t = m_triangles[triangle];
    return (*this)[t.u[corner]][t.v[corner]];
}

void BilinearMesh::collect_triangles()
{
    m_triangles.clear();
    const int nu = get_nu(), nv = get_nv();
    for (int u = 0; u + 1 < nu; ++u)
        for (int v = 0; v + 1 < nv; ++v)
        {
            const Vector3D& A = (*this)[u][v];
            const Vector3D& B = (*this)[u][v + 1];
            const Vector3D& C = (*this)[u + 1][v];
            const Vector3D& D = (*this)[u + 1][v + 1];
            // The cell is cut along its B-C diagonal. Where A and B coincide, as at a pole, the
            // first triangle is dropped and the second kept.
            if (A != B && A != C && B != C)
                m_triangles.append(Triangle{{u, u, u + 1}, {v, v + 1, v}});
            if (B != C && B != D && C != D)
                m_triangles.append(Triangle{{u + 1, u, u + 1}, {v, v + 1, v + 1}});
        }
}

GBox BilinearMesh::b_box() const
{
    const double e = 0.00001;
    Vector3D lo, hi;
    if (getRows() > 0 && getCols() > 0)
        lo = hi = (*this)[0][0];
    // The margin keeps a flat grid from giving a box of no thickness: with z = 0 throughout, the
    // box is 2e-5 deep. It widens only the first point, so points further out bound the box
    // exactly.
    lo -= Vector3D(e, e, e);
    hi += Vector3D(e, e, e);
    for (long u = 0; u < getRows(); ++u)
        for (long v = 0; v < getCols(); ++v)
        {
            const Vector3D& p = (*this)[u][v];
            lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    return GBox(lo, Vector3D(hi.x - lo.x, 0, 0), Vector3D(0, hi.y - lo.y, 0),
                Vector3D(0, 0, hi.z - lo.z));
}

void BilinearMesh::create_bounding_box()
{
    ParametricMesh::reset_bounding_box();
    cache_box(b_box());
}

void BilinearMesh::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                                    bool with_normal)
{
    const double cs = std::clamp(double(s), 0.0, 1.0), ct = std::clamp(double(t), 0.0, 1.0);
    if (get_nu() == 0 || get_nv() == 0)
    {
        point = Vector3D();
        normal = Vector3D(0, 0, 1);
        return;
    }
    point = position_from_parametric_coordinates(cs, ct);
    if (with_normal)
        normal = interpolate_normal(cs, ct);
}

double BilinearMesh::get_mesh_square()
{
    const int nu = get_nu(), nv = get_nv();
    if (nu <= 1)
        return 0;
    // Scale changes areas, so the corners are made global before the cross products. A flat unit
    // cell gives 0.5 * (1 + 1) = 1.
    const Matrix3D g = make_global();
    double sum = 0;
    for (int u = 0; u + 1 < nu; ++u)
        for (int v = 0; v + 1 < nv; ++v)
        {
            const Vector3D q00 = g * (*this)[u][v], q10 = g * (*this)[u + 1][v];
            const Vector3D q01 = g * (*this)[u][v + 1], q11 = g * (*this)[u + 1][v + 1];
            sum += 0.5 * (std::sqrt(((q10 - q00) * (q01 - q00)).sqlength()) +
                          std::sqrt(((q10 - q11) * (q01 - q11)).sqlength()));
        }
    return sum;
}

// Origin and direction must be in the mesh's local coordinates, as the points are used
// untransformed. The direction must have unit length, because its dot product is compared with
// cosines. The outputs are written only on a hit.
bool BilinearMesh::ray_intersects_mesh(const Vector3D& o, const Vector3D& d, Vector3D& hit,
                                       float& s, float& t)
{
    const long n = m_triangles.getCount();
    if (n == 0)
        return false;
    double best = 3.4028234663852886e38;
    bool found = false;
    for (long i = 0; i < n; ++i)
    {
        const Triangle& tr = m_triangles[i];
        const Vector3D V0 = (*this)[tr.u[0]][tr.v[0]];
        const Vector3D A = V0 - o;
        const Vector3D B = (*this)[tr.u[1]][tr.v[1]] - o;
        const Vector3D C = (*this)[tr.u[2]][tr.v[2]] - o;
        const Vector3D m = (A + B + C).normalized();
        const double c = m & d;
        if (c < 0)
            continue;
        // An early rejection: m points at the triangle's centroid, and a ray further from m than
        // the furthest corner cannot hit.
        if (c < std::min({A.normalized() & m, B.normalized() & m, C.normalized() & m}))
            continue;
        const Vector3D e1 = B - A, e2 = C - A;
        const double l1 = std::sqrt(e1.sqlength()), l2 = std::sqrt(e2.sqlength());
        if (l1 < 1e-12 || l2 < 1e-12)
            continue;
        const Vector3D nn = e1 * e2;
        const double nd = nn & d;
        if (std::fabs(nd) < 1e-12)
            continue;
        // The point where the ray meets the triangle's plane, relative to o. Rays parallel to the
        // plane are dropped above because nd is the divisor.
        const Vector3D rel = d * ((nn & A) / nd);
        const Vector3D w = rel - A;
        const Vector3D g1 = e1 / l1, g2 = e2 / l2;
        const double cc = g1 & g2;
        const double det = 1 - cc * cc;
        if (det < 1e-12)
            continue;
        // Solves w = b1 * e1 + b2 * e2 by way of the unit edges. det is the squared sine of the
        // angle between them, so nearly collinear edges have to be skipped first.
        const double b1 = ((w & g1) - cc * (w & g2)) / (l1 * det);
        const double b2 = ((w & g2) - cc * (w & g1)) / (l2 * det);
        // The side b1 + b2 = 1 is left out. On a cell's first triangle that is the diagonal, which
        // the second triangle has as its b2 = 0 side, so the diagonal is not lost.
        if (!(b1 >= 0 && b1 <= 1 && b2 >= 0 && b2 <= 1 && b1 + b2 < 1))
            continue;
        const double dist = std::sqrt(rel.sqlength());
        if (dist > best)
            continue;
        best = dist;
        found = true;
        hit = o + rel;
        double ps[3], pt[3];
        for (int k = 0; k < 3; ++k)
            get_parametric_coordinats(tr.u[k], tr.v[k], ps[k], pt[k]);
        s = float(IntoUnit(ps[0] + b1 * WrapDifference(ps[1] - ps[0]) +
                           b2 * WrapDifference(ps[2] - ps[0])));
        t = float(IntoUnit(pt[0] + b1 * WrapDifference(pt[1] - pt[0]) +
                           b2 * WrapDifference(pt[2] - pt[0])));
    }
    return found;
}

void BilinearMesh::reset_local_cs()
{
    const Vector3D c = get_center();
    // Rotation and scale about the centre. It has to be built before the local matrix is replaced
    // below, which leaves only the shift. Owned children are multiplied by the same matrix, so
    // they keep their place relative to the points.
    const Matrix3D m = Matrix3D::shift(c) * get_rot_scale_loc_matr() * Matrix3D::shift(-c);
    for (long u = 0; u < getRows(); ++u)
        for (long v = 0; v < getCols(); ++v)
            (*this)[u][v] = m * (*this)[u][v];
    set_loc_matr(construct_loc_matr(Matrix3D(), get_shift_vector()));
    for (long i = 0; i < G3D_Object::getCount(); ++i)
        if (G3D_Object* child = G3D_Object::at(i))
            if (child->get_owner() == this)
                child->set_loc_matr(m * child->get_loc_matr());
    reset_bounding_box();
}

void BilinearMesh::write(opstream& os)
{
    ParametricMesh::write(os);
    os.writeByte(1);
    os.compat_writeDWord(uint32_t(getRows()));
    os.compat_writeDWord(uint32_t(getCols()));
    for (long u = 0; u < getRows(); ++u)
        for (long v = 0; v < getCols(); ++v)
        {
            const Vector3D& p = (*this)[u][v];
            os << p.x << p.y << p.z;
        }
}

void BilinearMesh::read(ipstream& is)
{
    ParametricMesh::read(is);
    const uint8_t version = is.readByte();
    const uint32_t nu = is.compat_readDWord();
    const uint32_t nv = is.compat_readDWord();
    // The sides must fit the unsigned short that get_nu() and get_nv() return; 65536 would come
    // back as 0.
    if (is.fail() || nu > kMaxSide || nv > kMaxSide)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(uint64_t(nu) * nv, 3 * sizeof(double));
    resize(long(nu), long(nv), false);
    // Scaling happens on reading only; write() stores the points as they are.
    const double scale = GSUSInfo::InputScale();
    for (uint32_t u = 0; u < nu; ++u)
        for (uint32_t v = 0; v < nv; ++v)
        {
            double x, y, z;
            is >> x >> y >> z;
            (*this)[long(u)][long(v)] = Vector3D(x, y, z) * scale;
        }
    is.check();
    collect_triangles();
    // write() puts 1 here, so only records with byte 0 are converted, and only once points and
    // triangles are complete.
    if (version == 0)
        MeshAreaHooks::convert_into_areaeditable(this);
}

bool BilinearMesh::need_subdivide(const GRenderablePolygon& polygon, int& direction)
{
    return (get_closedu() || get_closedv()) && RenderableMesh::need_subdivide(polygon, direction);
}

void BilinearMesh::draw(GRenderer& renderer, RendererType type)
{
    ParametricMesh::draw(renderer, type);
    if (!get_owner())
        draw_forest(renderer, type);
}
