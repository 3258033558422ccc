/*
 * Holds a height field on a regular grid, rows along x and columns along y, and answers heights,
 * normals, ray hits and coloured pictures from it. Point queries turn a coordinate into a cell
 * index and a fraction with Cell, then blend the corner heights. Rays are cut to the bounding box
 * and walked over the grid by walk_heights, which skips whole blocks of cells whose height range
 * the ray misses. Code that changes coordinates must call recompute_steps, and code that changes
 * heights or coordinates must call reset_bounding_box, which also drops those blocks. The
 * geographic map switch and the colour scheme are shared by all meshes.
 */
#include "scene3d/meshes/ProjectableMesh.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/MeshForestHooks.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(ProjectableMesh, ParametricMesh, &::G3DStreamBuilder<ProjectableMesh>)

namespace
{
bool gGeographicMap = false;
// Scheme 1 colours in greys and scheme 2 makes make_map render the mesh through its shaders; other
// values, such as this -1, give the land and sea colours.
int gColorScheme = -1;

// Sides read from a record above this are refused.
constexpr uint32_t kMaxSide = 0xFFFF;

// Fractions this close to a cell border are taken as on it, so that grid
// points answer their own heights exactly.
constexpr double kSnap = 1e-6;

double Snap(double f)
{
    // Returning exactly 0 or 1 makes a blend (1 - f) * a + f * b give one corner unchanged:
    // 0.9999995 is 5e-7 from 1 and becomes 1. Values further outside 0..1 pass through, so
    // extrapolation still works.
    if (std::fabs(f) < kSnap)
        return 0;
    if (std::fabs(f - 1) < kSnap)
        return 1;
    return f;
}

double Clamp01(double f)
{
    // A NaN fails both comparisons and is returned as it is.
    return f < 0 ? 0 : f > 1 ? 1 : f;
}

RGB_Color Mix(const GFColor& a, const GFColor& b, double f)
{
    f = Clamp01(f);
    const float g = float(f), h = float(1 - f);
    return RGB_Color(
        GFColor(a.red * h + b.red * g, a.green * h + b.green * g, a.blue * h + b.blue * g));
}

GFColor Rgb(int r, int g, int b)
{
    return GFColor(RGB_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                             static_cast<unsigned char>(b)));
}
} // namespace

void ProjectableMesh::TakeShielding(const ProjectableMesh& mesh, GDoubleAnimatableParameter& key)
{
    key.value = mesh.get_calculate_shielding() ? 1 : 0;
}

void ProjectableMesh::ApplyShielding(ProjectableMesh& mesh, const GDoubleAnimatableParameter& key)
{
    // A track may yield values between 0 and 1, so they are rounded to the nearest whole number:
    // 0.4 gives floor(0.9) = 0, off, and 0.5 gives 1, on.
    mesh.set_calculate_shielding(std::floor(key.value + 0.5) != 0);
}

ProjectableMesh::ProjectableMesh() : FMatrix(0, 0)
{
    register_callbacks();
}

ProjectableMesh::ProjectableMesh(unsigned short nu, unsigned short nv, float x0, float y0, float dx,
                                 float dy)
    : FMatrix(nu, nv)
{
    zero();
    m_xs.resize(nu);
    m_ys.resize(nv);
    for (unsigned i = 0; i < nu; ++i)
        m_xs[i] = x0 + dx * float(i);
    for (unsigned j = 0; j < nv; ++j)
        m_ys[j] = y0 + dy * float(j);
    // recompute_steps derives a step only from two or more coordinates, so a side with a single
    // point keeps the step given here.
    m_dx = dx;
    m_dy = dy;
    recompute_steps();
    register_callbacks();
}

// The copy registers itself, since the followers' list holds addresses of single objects. The
// height map pointer is not taken over: each destructor deletes its own map, and a shared one
// would be deleted twice.
ProjectableMesh::ProjectableMesh(const ProjectableMesh& other)
    : ParametricMesh(other), FMatrix(other), m_xs(other.m_xs), m_ys(other.m_ys), m_dx(other.m_dx),
      m_dy(other.m_dy), m_calculateShielding(other.m_calculateShielding),
      m_mapResolution(other.m_mapResolution)
{
    recompute_steps();
    register_callbacks();
}

ProjectableMesh::ProjectableMesh(StreamableInit init) : ParametricMesh(init), FMatrix(0, 0) {}

ProjectableMesh::~ProjectableMesh()
{
    // The list holds a bare pointer to this mesh; without the detach the next HeightFieldsChanged
    // would call into a destroyed object.
    unregister_callbacks();
    if (!m_mapFromOutside)
        delete m_heightMap;
}

namespace
{
/// The meshes that follow the height fields.
GClassCallBacks& Followers()
{
    static GClassCallBacks* list = new GClassCallBacks; // outlives static objects
    return *list;
}
} // namespace

void ProjectableMesh::register_callbacks()
{
    Followers().attach(GAnyReason, &ChangeCallback, this);
    m_callbacks = true;
}

void ProjectableMesh::unregister_callbacks()
{
    // The flag makes this harmless for a mesh that never registered or has already detached.
    if (!m_callbacks)
        return;
    Followers().detach(GAnyReason, &ChangeCallback, this);
    m_callbacks = false;
}

// Reaches each registered mesh through ChangeCallback, which only marks its display list dirty;
// nothing is redrawn here.
void ProjectableMesh::HeightFieldsChanged()
{
    Followers().call(0, nullptr);
}

void ProjectableMesh::ChangeCallback(GCallBackReason, void*, void* data)
{
    static_cast<ProjectableMesh*>(data)->gl_set_dirty();
}

// Brings the values derived from m_xs and m_ys up to date. The step is the distance of the first
// two coordinates and may be negative on a mirrored grid. A zero step gets a zero inverse instead
// of a division by zero, so users of the inverses have to test the step itself.
void ProjectableMesh::recompute_steps()
{
    if (m_xs.size() >= 2)
        m_dx = m_xs[1] - m_xs[0];
    if (m_ys.size() >= 2)
        m_dy = m_ys[1] - m_ys[0];
    m_dxdy = m_dx * m_dy;
    m_x0 = m_xs.empty() ? 0.0 : m_xs[0];
    m_y0 = m_ys.empty() ? 0.0 : m_ys[0];
    m_invDx = m_dx != 0 ? 1.0 / m_dx : 0.0;
    m_invDy = m_dy != 0 ? 1.0 / m_dy : 0.0;
}

// Computed from the first coordinate and the step, not read from m_xs, so an index past the end
// continues the grid evenly. Cell and the ray code repeat this float formula to get the very same
// corners.
float ProjectableMesh::get_x(unsigned short i) const
{
    const float x0 = m_xs.empty() ? 0.0f : m_xs[0];
    return x0 + float(i) * m_dx;
}

float ProjectableMesh::get_y(unsigned short j) const
{
    const float y0 = m_ys.empty() ? 0.0f : m_ys[0];
    return y0 + float(j) * m_dy;
}

float ProjectableMesh::get_x_last() const
{
    return m_xs.empty() ? 0.0f : m_xs.back();
}

float ProjectableMesh::get_y_last() const
{
    return m_ys.empty() ? 0.0f : m_ys.back();
}

// Resamples the heights over the unchanged x range. The answer is 1 in every case, also for nu =
// 0, which changeNumberPoints ignores.
unsigned char ProjectableMesh::set_nu(unsigned short nu)
{
    changeNumberPoints(nu, get_nv());
    return 1;
}

unsigned char ProjectableMesh::set_nv(unsigned short nv)
{
    changeNumberPoints(get_nu(), nv);
    return 1;
}

Vector3D ProjectableMesh::get_vertex(unsigned short i, unsigned short j)
{
    // Outside the grid the position goes on evenly in x and y with height 0, so the heights are
    // not read out of bounds.
    if (i >= get_nu() || j >= get_nv())
        return Vector3D(get_x(i), get_y(j), 0);
    return Vector3D(get_x(i), get_y(j), (*this)[i][j]);
}

// Only v.z is used: x and y of a grid point follow from its indices and cannot be moved one by
// one.
void ProjectableMesh::set_vertex(unsigned short i, unsigned short j, const Vector3D& v)
{
    set(i, j, float(v.z));
}

void ProjectableMesh::set(int i, int j, float z)
{
    if (i < 0 || j < 0 || i >= getRows() || j >= getCols())
        return;
    (*this)[i][j] = z;
    // Besides the box this drops the height blocks; with old blocks a ray could skip a cell whose
    // new height it meets.
    reset_bounding_box();
}

void ProjectableMesh::clear()
{
    zero();
    reset_bounding_box();
}

void ProjectableMesh::resize_xy_plan(float dx, float dy)
{
    resize_xy_plan(m_xs.empty() ? 0.0f : m_xs[0], m_ys.empty() ? 0.0f : m_ys[0], dx, dy);
}

// Moves and stretches the grid in plan. Heights stay with their indices, so the relief is
// stretched along and not resampled.
void ProjectableMesh::resize_xy_plan(float x0, float y0, float dx, float dy)
{
    for (size_t i = 0; i < m_xs.size(); ++i)
        m_xs[i] = x0 + dx * float(i);
    for (size_t j = 0; j < m_ys.size(); ++j)
        m_ys[j] = y0 + dy * float(j);
    m_dx = dx;
    m_dy = dy;
    recompute_steps();
    reset_bounding_box();
}

// Resamples the field to nu × nv points over the same extent. Three points at 0, 10, 20 changed to
// five give 0, 5, 10, 15, 20, and the new point at 5 takes the mean of the first two old heights.
// A zero count leaves the mesh as it is.
void ProjectableMesh::changeNumberPoints(unsigned short nu, unsigned short nv)
{
    if (nu < 1 || nv < 1)
        return;
    // The old heights and the old step must be saved before resize and recompute_steps replace
    // them, because the interpolation below reads both.
    const FMatrix old(*this);
    const Vector2D oldStep(m_dx, m_dy);
    const float x0 = m_xs.empty() ? 0.0f : m_xs[0], y0 = m_ys.empty() ? 0.0f : m_ys[0];
    const float xl = get_x_last(), yl = get_y_last();
    std::vector<float> xs(nu), ys(nv);
    for (unsigned i = 0; i < nu; ++i)
        xs[i] = nu > 1 ? x0 + float(i) * (xl - x0) / float(nu - 1) : x0;
    for (unsigned j = 0; j < nv; ++j)
        ys[j] = nv > 1 ? y0 + float(j) * (yl - y0) / float(nv - 1) : y0;
    resize(nu, nv, false);
    m_xs.swap(xs);
    m_ys.swap(ys);
    recompute_steps();
    const bool empty = old.getRows() == 0 || old.getCols() == 0;
    // interpolate takes its origin from the new m_xs and m_ys, which works because the first
    // coordinate is the same in both grids; only the step differs and is passed in.
    for (unsigned i = 0; i < nu; ++i)
        for (unsigned j = 0; j < nv; ++j)
            (*this)[i][j] = empty ? 0.0f : interpolate(Vector2D(m_xs[i], m_ys[j]), oldStep, old);
    reset_bounding_box();
}

// Finds the cell i..i1 around p and the fraction f within it. With origin 0, step 10 and count 4,
// p = 25 gives i = 2, i1 = 3, f = 0.5. Beyond the grid the border cell is kept and f leaves 0..1:
// p = 45 gives i = 2, f = 2.5. Callers that must not extrapolate clamp f themselves.
void ProjectableMesh::Cell(double p, double origin, double step, long count, long& i, long& i1,
                           double& f)
{
    // A single point, a zero step or a p that is not finite answers the first point, which also
    // keeps the division and the conversion to long below defined.
    if (count < 2 || step == 0 || !std::isfinite(p))
    {
        i = i1 = 0;
        f = 0;
        return;
    }
    const double q = (p - origin) / step;
    // The range is compared as double before the cast, since converting a double too large for
    // long is undefined.
    i = q > 0 ? (q < double(count) ? long(q) : count) : 0;
    if (i > count - 2)
        i = count - 2;
    i1 = i + 1;
    // Grid lines (as the float coordinates give them) answer exactly.
    const float fp = float(p), fo = float(origin), fs = float(step);
    if (fp == fo + float(i) * fs)
        f = 0;
    else if (fp == fo + float(i1) * fs)
        f = 1;
    else
        f = Snap((p - (origin + step * double(i))) / step);
}

// Blends the four corners, first along x and then along y. Outside the grid it extends the border
// cell. A side of one point has i = i1 = 0 and stays constant in that direction, and an empty grid
// answers 0.
float ProjectableMesh::interpolate(const Vector2D& p, const Vector2D& step,
                                   const FMatrix& heights) const
{
    const long rows = heights.getRows(), cols = heights.getCols();
    if (rows < 1 || cols < 1)
        return 0;
    long i, i1, j, j1;
    double fx, fy;
    Cell(p.x, m_xs.empty() ? 0 : m_xs[0], step.x, rows, i, i1, fx);
    Cell(p.y, m_ys.empty() ? 0 : m_ys[0], step.y, cols, j, j1, fy);
    const float* r0 = heights[i];
    const float* r1 = heights[i1];
    return float(((1 - fx) * r0[j] + fx * r1[j]) * (1 - fy) +
                 fy * ((1 - fx) * r0[j1] + fx * r1[j1]));
}

float ProjectableMesh::make_z_exact(double x, double y) const
{
    return interpolate(Vector2D(x, y), Vector2D(m_dx, m_dy), *this);
}

// The normal is the cross product of the grid steps (dx, 0, ddx) and (0, dy, ddy), with height
// differences taken towards the previous point. With both steps 10, ddx = 10 and ddy = 0 it is
// (-100, 0, 100) before scaling, a slope of 45 degrees.
Vector3D ProjectableMesh::Normal(unsigned short i, unsigned short j)
{
    const long rows = getRows(), cols = getCols();
    if (rows < 1 || cols < 1)
        return Vector3D(0, 0, 1);
    // Row 0 has no previous row and borrows the differences of row 1; the upper limit guards
    // against an index past the end and brings a one-row grid back to row 0.
    const long a = std::min<long>(std::max<long>(i, 1), rows - 1);
    const long b = std::min<long>(std::max<long>(j, 1), cols - 1);
    const float z = (*this)[a][b];
    const double ddx = rows > 1 ? z - (*this)[a - 1][b] : 0.0;
    const double ddy = cols > 1 ? z - (*this)[a][b - 1] : 0.0;
    Vector3D n(-ddx * m_dy, -ddy * m_dx, m_dxdy);
    const double l = n.length();
    return l > 0 ? n / l : Vector3D(0, 0, 1);
}

// Blends the normals of the four cell corners, so shading runs smoothly over cell borders. Outside
// the grid the clamped fractions give the normal of the nearest border point.
Vector3D ProjectableMesh::make_normal(double x, double y)
{
    if (getRows() < 1 || getCols() < 1)
        return Vector3D(0, 0, 1);
    long i, i1, j, j1;
    double fx, fy;
    Cell(x, m_xs.empty() ? 0 : m_xs[0], m_dx, getRows(), i, i1, fx);
    Cell(y, m_ys.empty() ? 0 : m_ys[0], m_dy, getCols(), j, j1, fy);
    fx = Clamp01(fx);
    fy = Clamp01(fy);
    const auto U = [](long k) { return static_cast<unsigned short>(k); };
    const Vector3D n00 = Normal(U(i), U(j)), n10 = Normal(U(i1), U(j));
    const Vector3D n01 = Normal(U(i), U(j1)), n11 = Normal(U(i1), U(j1));
    const Vector3D a = n00 + (n10 - n00) * fx;
    const Vector3D b = n01 + (n11 - n01) * fx;
    Vector3D n = a + (b - a) * fy;
    // A mean of unit vectors is shorter than 1 unless they agree, so the length is restored;
    // opposite normals that cancel give straight up.
    const double l = n.length();
    return l > 0 ? n / l : Vector3D(0, 0, 1);
}

// The height on the two triangles of a cell, split along the diagonal from (i, j) to (i+1, j+1),
// where interpolate blends all four corners. With z00 = z01 = 0, z10 = 10, z11 = 20, fx = 0.75 and
// fy = 0.25 this gives 10, the blend 9.375. Outside the grid found stays 0 and the answer is
// VeryLowAltitude.
double ProjectableMesh::get_visible_z(double x, double y, unsigned char& found)
{
    found = 0;
    const long nu = getRows(), nv = getCols();
    if (nu < 2 || nv < 2 || m_dx == 0 || m_dy == 0 || m_xs.empty() || m_ys.empty())
        return VeryLowAltitude;
    {
        // Inside a cell, clear of its borders.
        const double qx = (x - m_x0) * m_invDx, qy = (y - m_y0) * m_invDy;
        // These comparisons come before the casts to long, so that large values and NaN never
        // reach them.
        if (qx > 0 && qy > 0 && qx < double(nu - 1) && qy < double(nv - 1))
        {
            const long i = long(qx), j = long(qy);
            const double fx = qx - double(i), fy = qy - double(j);
            // Points within kEdge of a cell border go to the slower path below, where Cell snaps
            // them to the grid line.
            if (fx > kEdge && fx < 1 - kEdge && fy > kEdge && fy < 1 - kEdge &&
                check_index_u(static_cast<unsigned short>(i + 1)) &&
                check_index_v(static_cast<unsigned short>(j + 1)))
            {
                found = 1;
                const float* r0 = (*this)[i];
                const float* r1 = (*this)[i + 1];
                const double z00 = r0[j], z01 = r0[j + 1], z10 = r1[j], z11 = r1[j + 1];
                // Both triangles, then the choice: no branch on the data.
                const double lower = z10 + fy * (z11 - z10) + (1 - fx) * (z00 - z10);
                const double upper = z01 + fx * (z11 - z01) + (1 - fy) * (z00 - z01);
                return fx >= fy ? lower : upper;
            }
        }
    }
    const double xa = get_x(0), xb = get_x(static_cast<unsigned short>(nu - 1));
    const double ya = get_y(0), yb = get_y(static_cast<unsigned short>(nv - 1));
    // Smaller and larger end are sorted because a mirrored grid has its first point at the larger
    // coordinate. The negated form also turns NaN away.
    if (!(x >= std::min(xa, xb) && x <= std::max(xa, xb) && y >= std::min(ya, yb) &&
          y <= std::max(ya, yb)))
        return VeryLowAltitude;
    // The far border lines belong to the last cells.
    long i, i1, j, j1;
    double fx, fy;
    Cell(x, m_xs[0], m_dx, nu, i, i1, fx);
    Cell(y, m_ys[0], m_dy, nv, j, j1, fy);
    if (!check_index_u(static_cast<unsigned short>(i)) ||
        !check_index_u(static_cast<unsigned short>(i1)) ||
        !check_index_v(static_cast<unsigned short>(j)) ||
        !check_index_v(static_cast<unsigned short>(j1)))
        return VeryLowAltitude;
    fx = Clamp01(fx);
    fy = Clamp01(fy);
    found = 1;
    const float* r0 = (*this)[i];
    const float* r1 = (*this)[i1];
    // The same diagonal as above: fx >= fy picks the triangle with corner (i+1, j), otherwise the
    // one with (i, j+1). On the diagonal both give the same height.
    if (fx >= fy)
        return r1[j] + fy * (r1[j1] - r1[j]) + (1 - fx) * (r0[j] - r1[j]);
    return r0[j1] + fx * (r1[j1] - r0[j1]) + (1 - fy) * (r0[j] - r0[j1]);
}

// u and v run from 0 at the first grid line to 1 at the last; get_s and get_t are the inverse.
// Values outside 0..1 give points outside the grid.
Vector3D ProjectableMesh::position_from_parametric_coordinates(double u, double v)
{
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    const double x = x0 + (get_x_last() - x0) * u, y = y0 + (get_y_last() - y0) * v;
    return Vector3D(x, y, make_z(x, y));
}

void ProjectableMesh::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                                       bool with_normal)
{
    point = position_from_parametric_coordinates(s, t);
    if (with_normal)
        normal = make_normal(point.x, point.y);
}

double ProjectableMesh::get_s(double x, double) const
{
    const double x0 = m_xs.empty() ? 0 : m_xs[0], w = get_x_last() - x0;
    // A mesh without extent in x has no parameter of its own and answers 0 rather than dividing by
    // zero.
    return w != 0 ? (x - x0) / w : 0;
}

double ProjectableMesh::get_t(double, double y) const
{
    const double y0 = m_ys.empty() ? 0 : m_ys[0], h = get_y_last() - y0;
    return h != 0 ? (y - y0) / h : 0;
}

double ProjectableMesh::get_mesh_square()
{
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    return (get_y_last() - y0) * (get_x_last() - x0);
}

Matrix3D ProjectableMesh::getRotMatrix()
{
    return make_global().get_rotate();
}

// The box is laid around the grid in the mesh's own coordinates, and no edge is left at zero
// length: make_map normalises the edges, and a flat field would otherwise give it no direction for
// Z.
void ProjectableMesh::create_bounding_box()
{
    double zmin = 3.4028234663852886e38, zmax = -3.4028234663852886e38;
    for (long i = 0; i < getRows(); ++i)
    {
        const float* r = (*this)[i];
        for (long j = 0; j < getCols(); ++j)
        {
            zmin = std::min<double>(zmin, r[j]);
            zmax = std::max<double>(zmax, r[j]);
        }
    }
    // Only a grid without points leaves the starting values crossed like this.
    if (zmin > zmax)
        zmin = zmax = 0;
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    const double ex = std::max(0.001, std::fabs(get_x_last() - x0));
    const double ey = std::max(0.001, std::fabs(get_y_last() - y0));
    double ez = std::fabs(zmax - zmin), base = zmin;
    // The height is at least a thousandth of the longer side, widened evenly to both sides. A flat
    // field at 5 over 100 × 50 gets least = 0.1, so the box runs from 4.95 to 5.05.
    const double least = 0.001 * std::max(ex, ey);
    if (least > ez)
    {
        base -= (least - ez) / 2;
        ez = least;
    }
    // A grid with negative steps (mirrored) lies on the lower side of its
    // first point.
    const double bx = std::min(x0, double(get_x_last())), by = std::min(y0, double(get_y_last()));
    cache_box(
        GBox(Vector3D(bx, by, base), Vector3D(ex, 0, 0), Vector3D(0, ey, 0), Vector3D(0, 0, ez)));
}

void ProjectableMesh::set_map_resolution(int r)
{
    // Only marks the picture as out of date; make_map creates it in the new size.
    if (r != m_mapResolution)
        m_needMakeMap = true;
    m_mapResolution = r;
}

void ProjectableMesh::DrawAsGeographicMap(bool on)
{
    gGeographicMap = on;
}

bool ProjectableMesh::DrawAsGeographicMap()
{
    return gGeographicMap;
}

int ProjectableMesh::getColorScheme()
{
    return gColorScheme;
}

int ProjectableMesh::setColorScheme(int scheme)
{
    const int previous = gColorScheme;
    gColorScheme = scheme;
    // The scheme is shared, so the stored picture of each mesh in the scene is out of date and not
    // just that of one.
    if (scheme != previous)
        for (Scene_Iterator it(true); it(); ++it)
            if (auto* mesh = g_cast<ProjectableMesh>(it.object()))
                mesh->set_need_make_map(true);
    return previous;
}

// Picks a colour from the height's place in the range. Scheme 1 goes linearly from black at min to
// white at max. Otherwise heights from 0 up are measured against max and heights below 0 against
// min, so the coast always lies at 0.
RGB_Color ProjectableMesh::getColorForHeight(float z, float min, float max)
{
    if (gColorScheme == 1)
    {
        double m;
        // An empty range would divide by zero, so it becomes a step at min.
        if (min == max)
            m = z > min ? 1 : 0;
        else
            m = Clamp01((double(z) - min) / (double(max) - min));
        return Mix(GFColor(0, 0, 0), GFColor(1, 1, 1), m);
    }
    if (z >= 0)
    {
        // Four bands with borders at 3/9, 5/9 and 7/9; the factors 3 and 4.5 stretch each band to
        // 0..1. For z = 50 and max = 100, l is 0.5, in the second band, and the mix is 4.5 * (0.5
        // - 0.3333) = 0.75 of the way.
        const double l = max == 0 ? (z > 0 ? 1 : 0) : Clamp01(double(z) / max);
        if (l < 0.3333333333333333)
            return Mix(Rgb(9, 88, 1), Rgb(192, 253, 126), 3 * l);
        if (l < 0.5555555555555556)
            return Mix(Rgb(185, 240, 90), Rgb(234, 124, 45),
                       4.499999999999999 * (l - 0.3333333333333333));
        if (l < 0.7777777777777778)
            return Mix(Rgb(231, 134, 49), Rgb(153, 59, 12), 4.5 * (l - 0.5555555555555556));
        return Mix(Rgb(153, 59, 12), Rgb(65, 18, 4), 4.5 * (l - 0.7777777777777778));
    }
    // Runs from 0 at the deepest point to 1 at sea level. For min = -200 and z = -50, l is 150 /
    // 200 = 0.75, halfway through the upper of the two blue bands.
    const double l = min == 0 ? (z > min ? 1 : 0) : Clamp01((double(z) - min) / -double(min));
    if (l < 0.5)
        return Mix(Rgb(1, 8, 30), Rgb(25, 100, 170), 2 * l);
    return Mix(Rgb(25, 100, 170), Rgb(35, 255, 245), 2 * (l - 0.5));
}

// Fills the square height picture, reusing it while its size fits. A picture from outside that has
// another size is replaced by one of the mesh's own, but not deleted.
void ProjectableMesh::make_map()
{
    const int n = std::max(1, m_mapResolution);
    if (!m_heightMap || m_heightMap->get_width() != n || m_heightMap->get_height() != n)
    {
        if (!m_mapFromOutside)
            delete m_heightMap;
        m_heightMap = new PixelMap(n, n, PixelMap::MapFormat(2));
        m_mapFromOutside = false;
    }
    if (gColorScheme == 2)
    {
        // The mesh rendered from above through its shaders.
        GBox box = bounding_box();
        // The view is set up in global coordinates, so the local box is taken there first; its
        // edges then give the window's size and its up direction.
        box.modify(make_global());
        const Vector3D X = box.getX(), Y = box.getY(), Z = box.getZ();
        const double w = X.length(), h = Y.length();
        GViewportInfo view(GViewportPlaneInfo(box.getCenter() + Z, -Z.normalized(), Y.normalized()),
                           GViewportWindowInfo(Vector2D(-w / 2, -h / 2), Vector2D(w, h)), 0, 0.0f);
        view.setEyePosition(Vector3D(0, 0, 1));
        GFilledPolygonRenderer renderer;
        renderer.setProjectorInfo(ProjectorInfo(view, GPoint(n, n)));
        renderer.setIO(new GRendererPixelMapInputOutput(*m_heightMap, true), true);
        ShaderRendererEvaluator evaluator(nullptr, true);
        renderer.setEvaluator(&evaluator, false);
        do_draw(renderer, RendererType::SoftwarePixel, dfSubobjects);
        // The evaluator is a local declared after the renderer and is destroyed before it, so it
        // has to be taken out first.
        renderer.setEvaluator(nullptr, false);
        m_needMakeMap = false;
        return;
    }
    float min, max;
    getHeightRange(min, max);
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    const double w = get_x_last() - x0, h = get_y_last() - y0;
    for (int c = 0; c < n; ++c)
        for (int k = 0; k < n; ++k)
        {
            // The first and last pixels lie exactly on the borders of the mesh, hence n - 1; a
            // picture of one pixel samples the first point instead of dividing by zero.
            const double x = x0 + (n > 1 ? w * c / (n - 1) : 0);
            const double y = y0 + (n > 1 ? h * k / (n - 1) : 0);
            // Picture rows count downwards, so the lowest y goes to the last row: for n = 4, k = 0
            // is written to row 3.
            m_heightMap->set_pixel(c, n - 1 - k, getColorForHeight(make_z(x, y), min, max));
        }
    m_needMakeMap = false;
}

// Colours the ground pixel by pixel without drawing polygons: each pixel is taken to local
// coordinates and gets the colour of the height under that point.
void ProjectableMesh::drawAsGeoMap(GRenderer& renderer)
{
    const int saved = gColorScheme;
    // getColorForHeight reads the shared scheme, so the land and sea colours are forced here and
    // the caller's scheme is put back at the end.
    gColorScheme = 0;
    float min, max;
    getHeightRange(min, max);
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    const double xl = get_x_last(), yl = get_y_last();
    const double xa = std::min(x0, xl), xb = std::max(x0, xl);
    const double ya = std::min(y0, yl), yb = std::max(y0, yl);
    const GPoint size = renderer.get_resolution();
    for (int py = 0; py < size.y; ++py)
    {
        for (int px = 0; px < size.x; ++px)
        {
            const Vector3D p = renderer.pixelToLocal(px, py);
            if (!(p.x > xa && p.x < xb && p.y > ya && p.y < yb))
                continue;
            const float z = make_z(p.x, p.y);
            // Draws only where the pixel's point lies above the ground; the vertical distance
            // between them serves as depth.
            if (z < p.z)
                renderer.putPixel(px, py, float(p.z - z), getColorForHeight(z, min, max));
        }
        // Leaves the loop rather than the method, so that the saved scheme is restored after an
        // interruption too.
        if (renderer.interrupted())
            break;
    }
    gColorScheme = saved;
}

// Returns a new picture that the caller has to delete. If the rectangle is smaller than the grid's
// cell count in either direction, both sides take that count: a 65 × 65 grid asked for 100 × 50
// gives 64 × 64.
PixelMap* ProjectableMesh::get_2D_representation(const GRect& rect)
{
    const int n = std::max(1, int(std::max(get_nu(), get_nv())) - 1);
    int W = int(rect.right()), H = int(rect.bottom());
    if (W < n || H < n)
        W = H = n;
    auto* map = new PixelMap(W, H, PixelMap::MapFormat(2));
    float min, max;
    getHeightRange(min, max);
    const double x0 = m_xs.empty() ? 0 : m_xs[0], y0 = m_ys.empty() ? 0 : m_ys[0];
    const double xl = get_x_last(), yl = get_y_last();
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
        {
            // Weighting both ends gives the border coordinates without rounding drift. Row 0 is
            // the first y here, while make_map puts it in the last row.
            const double x = W > 1 ? ((W - 1 - c) * x0 + c * xl) / (W - 1) : x0;
            const double y = H > 1 ? ((H - 1 - r) * y0 + r * yl) / (H - 1) : y0;
            map->set_pixel(c, r, getColorForHeight(make_z(x, y), min, max));
        }
    return map;
}

bool ProjectableMesh::create_global_texture()
{
    return create_global_texture(m_globalTexture);
}

bool ProjectableMesh::create_global_texture(PixelMap&)
{
    // The shaded top view needs the mesh shader of the areas, which the
    // scene does not provide yet: no texture.
    return false;
}

void ProjectableMesh::draw(GRenderer& renderer, RendererType type)
{
    if (gGeographicMap)
    {
        // The map stands in for the mesh's surface, so ParametricMesh::draw is bypassed and the
        // base G3D_Object::draw is called directly.
        drawAsGeoMap(renderer);
        G3D_Object::draw(renderer, type);
        return;
    }
    ParametricMesh::draw(renderer, type);
}

void ProjectableMesh::gl_draw_list(GRenderer& renderer)
{
    G3D_Object::gl_draw_list(renderer);
    MeshForestHooks* forests = MeshForestHooks::Get();
    // Only the first child with a forest is drawn. Without registered hooks the loop does not
    // start.
    for (long i = 0; forests && i < getCount(); ++i)
        if (Forester* forester = forests->forest_of(G3D_Object::at(i)))
        {
            forests->gl_draw_forest(*forester, renderer);
            break;
        }
}

void ProjectableMesh::gl_init_material(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    if (m_globalTexture.get_width() == 0)
        create_global_texture();
    // A texture name of its own each time, which the drawing binds.
    if (m_textureId >= 0)
    {
        const unsigned old = unsigned(m_textureId);
        gl->delete_texture(1, &old);
    }
    unsigned name = 0;
    gl->gen_texture_uid(1, &name);
    m_textureId = int32_t(name);
    gl->bind_texture(name);
    // While the global texture is empty the new name stays bound without a picture.
    if (m_globalTexture.get_width() > 0)
        gl->setTexture(m_globalTexture, OpenGLRenderer::gModulate);
}

void ProjectableMesh::gl_draw(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl)
        return;
    update_skin();
    if (m_textureId >= 0)
        gl->bind_texture(unsigned(m_textureId));
    const int nu = get_nu(), nv = get_nv();
    if (nu < 2 || nv < 1)
        return;
    // Strips along the rows; grid points are taken as (row, column), which
    // keeps the indices inside the grid for any nu and nv.
    GRenderablePolygon strip(2 * nv);
    for (int c = 0; c + 1 < nu; ++c)
    {
        for (int k = 0; k < nv; ++k)
        {
            const auto U = [](int x) { return static_cast<unsigned short>(x); };
            SurfaceLocalParameters& a = *strip.at(2 * k);
            SurfaceLocalParameters& b = *strip.at(2 * k + 1);
            // Vertices alternate between row c + 1 and row c, as a triangle strip needs: the first
            // strip starts (1, 0), (0, 0), (1, 1), (0, 1). The texture's u follows the columns and
            // v runs against the rows.
            a.position = get_vertex(U(c + 1), U(k));
            a.normal = Normal(U(c + 1), U(k));
            a.u = float(k) / float(nv);
            a.v = 1.0f - float(c + 1) / float(nu);
            b.position = get_vertex(U(c), U(k));
            b.normal = Normal(U(c), U(k));
            b.u = float(k) / float(nv);
            b.v = 1.0f - float(c) / float(nu);
        }
        gl->putPolygon(strip, OpenGLRenderer::kTextured, OpenGLRenderer::kStrip);
    }
}

// The order here is the format that read expects: the base part, a version byte, both sides,
// heights row by row, x and y coordinates, then the shielding flag and its track. A new field
// needs a higher version, so that read can tell older records apart.
void ProjectableMesh::write(opstream& os)
{
    ParametricMesh::write(os);
    os.writeByte(2);
    os.compat_writeDWord(uint32_t(getRows()));
    os.compat_writeDWord(uint32_t(getCols()));
    for (long i = 0; i < getRows(); ++i)
        for (long j = 0; j < getCols(); ++j)
            os << (*this)[i][j];
    for (float x : m_xs)
        os << x;
    for (float y : m_ys)
        os << y;
    os.writeDWord(m_calculateShielding ? 1 : 0);
    os << m_shieldingTrack;
}

void ProjectableMesh::read(ipstream& is)
{
    ParametricMesh::read(is);
    const uint8_t version = is.readByte();
    const uint32_t rows = is.compat_readDWord();
    const uint32_t cols = is.compat_readDWord();
    // The sides must fit the unsigned short indices used throughout the class; they are refused
    // before anything is allocated from them.
    if (is.fail() || rows > kMaxSide || cols > kMaxSide)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Checks the number of floats to come before the grid is resized: 3 × 4 points need 12 heights
    // and 7 coordinates, 19 in all. The product is formed in 64 bits.
    is.checkCount(uint64_t(rows) * cols + rows + cols, sizeof(float));
    resize(long(rows), long(cols), false);
    // Heights and coordinates get the same factor, so the shape and its slopes are kept.
    const float scale = float(GSUSInfo::InputScale());
    for (uint32_t i = 0; i < rows; ++i)
    {
        float* r = (*this)[long(i)];
        for (uint32_t j = 0; j < cols; ++j)
        {
            is >> r[j];
            r[j] *= scale;
        }
    }
    m_xs.assign(rows, 0.0f);
    m_ys.assign(cols, 0.0f);
    for (float& x : m_xs)
    {
        is >> x;
        x *= scale;
    }
    for (float& y : m_ys)
    {
        is >> y;
        y *= scale;
    }
    is.check();
    recompute_steps();
    // Records of version 1 end with the coordinates; the shielding flag and track then keep the
    // values they had.
    if (version > 1)
    {
        m_calculateShielding = is.readDWord() != 0;
        is >> m_shieldingTrack;
    }
    reset_bounding_box();
}

// Tests one triangle of cell (i, j), the first holding corner (i+1, j), the second (i, j+1). On a
// hit, s and t are the surface parameters of the point over the whole mesh. Cells outside the grid
// are no hit, and a closed mesh uses the inherited test, as its points do not lie on the plain
// grid.
bool ProjectableMesh::cross_triangle(const Vector3D& origin, const Vector3D& direction, long i,
                                     long j, bool first, Vector3D& hit, float& s, float& t)
{
    const long nu = getRows(), nv = getCols();
    if (i < 0 || j < 0 || i > nu - 2 || j > nv - 2)
        return false;
    if (get_closedu() || get_closedv())
        return ray_crosses_triangle(origin, direction, int(i), int(j), first, hit, s, t);
    const double x0 = m_xs[0], y0 = m_ys[0];
    const float* r0 = (*this)[i];
    const float* r1 = (*this)[i + 1];
    // Corners (i, j), then (i+1, j), (i+1, j+1) or (i+1, j+1), (i, j+1).
    // The corners as get_vertex gives them.
    const float fx0 = float(x0), fy0 = float(y0);
    const double ax = fx0 + float(i) * m_dx, bx = fx0 + float(i + 1) * m_dx;
    const double ay = fy0 + float(j) * m_dy, by = fy0 + float(j + 1) * m_dy;
    const Vector3D A(ax, ay, r0[j]);
    const Vector3D B = first ? Vector3D(bx, ay, r1[j]) : Vector3D(bx, by, r1[j + 1]);
    const Vector3D C = first ? Vector3D(bx, by, r1[j + 1]) : Vector3D(ax, by, r0[j + 1]);
    const Vector3D e1 = B - A, e2 = C - A;
    double b1 = 0, b2 = 0;
    // A ray, not a line: nothing behind the origin.
    if (!LineCrossesTriangle(origin, direction, A, e1, e2, true, hit, b1, b2))
        return false;
    const double uf = double(nu - 1), vf = double(nv - 1);
    const double si = double(i) / uf, sj = double(j) / vf;
    // Parametric coordinates of the corners: (i, j), B, C.
    const double bs = double(i + 1) / uf, bt = first ? sj : double(j + 1) / vf;
    const double cs = first ? double(i + 1) / uf : si, ct = double(j + 1) / vf;
    // b1 and b2 weigh the edges to B and C. With nu = 5, i = 2, the first triangle, b1 = 0.4 and
    // b2 = 0.2, s is 0.5 + 0.4 * 0.25 + 0.2 * 0.25 = 0.65.
    s = float(si + b1 * (bs - si) + b2 * (cs - si));
    t = float(sj + b1 * (bt - sj) + b2 * (ct - sj));
    return true;
}

// Finds the nearest hit by cutting the ray to a segment S..E inside the bounding box and walking
// the cells under it in order. The vertical test compares direction.z with 1, so the direction has
// to be of unit length. s and t may be written even when the answer is false.
bool ProjectableMesh::ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction,
                                          Vector3D& hit, float& s, float& t)
{
    const long nu = getRows(), nv = getCols();
    if (nu < 2 || nv < 2 || m_dx == 0 || m_dy == 0)
        return false;
    const double x0 = m_xs[0], y0 = m_ys[0];
    const double xl = get_x_last(), yl = get_y_last();
    // A vertical ray stays over one point of the plan, so its height is looked up directly and no
    // cells are walked.
    if (std::fabs(direction.z) > 1 - 1e-12)
    {
        const double ss = (origin.x - x0) / (xl - x0), tt = (origin.y - y0) / (yl - y0);
        s = float(ss);
        t = float(tt);
        if (!(ss >= 0 && ss <= 1 && tt >= 0 && tt <= 1))
            return false;
        hit = Vector3D(origin.x, origin.y, make_z(origin.x, origin.y));
        return true;
    }
    Vector3D S, E;
    {
        Vector3D a, b;
        const int met = bounding_box().intersect(origin, direction, a, b);
        if (met == 0)
            return false;
        // One meeting point means the ray starts inside the box: the segment then runs from the
        // origin to the exit.
        if (met == 1)
        {
            S = origin;
            E = a;
        }
        else
        {
            S = a;
            E = b;
        }
    }
    const bool closed = get_closedu() || get_closedv();
    const float fx0 = float(x0), fy0 = float(y0);
    const double ddz = E.z - S.z;
    // The first cell with a hit holds the nearest one.
    const auto Cell = [&](long i, long j, double t0, double t1)
    {
        if (closed)
        {
            Vector3D h1, h2;
            float s1, t1s, s2, t2s;
            const bool a = cross_triangle(origin, direction, i, j, true, h1, s1, t1s);
            const bool b = cross_triangle(origin, direction, i, j, false, h2, s2, t2s);
            if (!a && !b)
                return false;
            // Both triangles of the cell can be hit; the one less far along the direction wins.
            const bool first =
                a && (!b || ((h1 - origin) & direction) <= ((h2 - origin) & direction));
            hit = first ? h1 : h2;
            s = first ? s1 : s2;
            t = first ? t1s : t2s;
            return true;
        }
        // Over the cell the segment's height and each triangle's height are
        // linear in the segment parameter: split at the diagonal and look
        // for a change of sign of their difference, nearer part first.
        const float* r0 = (*this)[i];
        const float* r1 = (*this)[i + 1];
        const double z00 = r0[j], z01 = r0[j + 1], z10 = r1[j], z11 = r1[j + 1];
        // Cell coordinates against the corners as get_vertex gives them.
        const double ax = fx0 + float(i) * m_dx, bx = fx0 + float(i + 1) * m_dx;
        const double ay = fy0 + float(j) * m_dy, by = fy0 + float(j + 1) * m_dy;
        // The segment in cell coordinates is u0 + t * du and v0 + t * dv, each 0..1 over the cell,
        // with t running 0..1 over the whole of S..E.
        const double u0 = (S.x - ax) / (bx - ax), du = (E.x - S.x) / (bx - ax);
        const double v0 = (S.y - ay) / (by - ay), dv = (E.y - S.y) / (by - ay);
        const auto Gap = [&](double tt, bool lower)
        {
            const double u = u0 + tt * du, v = v0 + tt * dv;
            // Each triangle's plane, written from corner (i, j) along its two cell edges.
            const double surface = lower ? z00 + u * (z10 - z00) + v * (z11 - z10)
                                         : z00 + v * (z01 - z00) + u * (z11 - z01);
            return S.z + tt * ddz - surface;
        };
        double cuts[3] = {t0, t1, t1};
        int parts = 1;
        if (du != dv)
        {
            // The segment crosses the diagonal where u = v. With u0 = 0, du = 1, v0 = 0.5 and dv =
            // 0 that is t = 0.5. For du == dv it runs parallel to the diagonal and needs no split.
            const double td = (v0 - u0) / (du - dv);
            if (td > t0 && td < t1)
            {
                cuts[1] = td;
                parts = 2;
            }
        }
        for (int k = 0; k < parts; ++k)
        {
            const double ta = cuts[k], tb = cuts[k + 1];
            const double tm = (ta + tb) / 2;
            // The middle of the part decides the triangle, because at the cut itself u and v are
            // equal and rounding could choose either.
            const bool lower = u0 + tm * du >= v0 + tm * dv;
            const double fa = Gap(ta, lower), fb = Gap(tb, lower);
            // Both ends strictly on one side means no crossing; an end exactly on the surface
            // counts as a hit.
            if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0))
                continue;
            // Linear interpolation to gap 0: with ta = 0.2, tb = 0.4, fa = 3 and fb = -1, th is
            // 0.2 + 0.2 * 3 / 4 = 0.35. Equal gaps can only both be 0 here, so the nearer end is
            // taken.
            const double th = fa == fb ? ta : ta + (tb - ta) * fa / (fa - fb);
            hit = S + (E - S) * th;
            s = float((double(i) + u0 + th * du) / double(nu - 1));
            t = float((double(j) + v0 + th * dv) / double(nv - 1));
            return true;
        }
        return false;
    };
    return walk_heights(S, E, Cell);
}

// Wraps a plain function and its data pointer for walk_heights, which as a template is usable only
// where its body is visible. A visitor that returns true ends the walk.
bool ProjectableMesh::walk_cells(const Vector3D& S, const Vector3D& E, CellVisitor visit,
                                 void* data)
{
    return walk_heights(
        S, E, [&](long i, long j, double t0, double t1) { return visit(data, i, j, t0, t1); });
}

// Calls visit for the cells under S..E whose height range meets the segment, in order from S,
// until one call returns true. t0 and t1 are the part of the segment over the cell. Large grids
// are searched from the coarsest blocks down.
template <class F> bool ProjectableMesh::walk_heights(const Vector3D& S, const Vector3D& E, F visit)
{
    const long nu = getRows(), nv = getCols();
    if (nu < 2 || nv < 2 || m_dx == 0 || m_dy == 0)
        return false;
    const double x0 = m_xs[0], y0 = m_ys[0];
    const double gSx = (S.x - x0) / m_dx, gSy = (S.y - y0) / m_dy;
    const double ddx = (E.x - x0) / m_dx - gSx, ddy = (E.y - y0) / m_dy - gSy, ddz = E.z - S.z;
    // Slack for rounding that grows with the heights involved, so a segment just touching a flat
    // cell is not dropped.
    const double margin = 1e-9 * (std::fabs(S.z) + std::fabs(E.z) + 1);
    const auto Meets = [&](double t0, double t1, float lo, float hi)
    {
        const double za = S.z + t0 * ddz, zb = S.z + t1 * ddz;
        return std::min(za, zb) <= hi + margin && std::max(za, zb) >= lo - margin;
    };
    const auto Cell = [&](long i, long j, double t0, double t1)
    {
        const float* r0 = (*this)[i];
        const float* r1 = (*this)[i + 1];
        const float lo = std::min({r0[j], r0[j + 1], r1[j], r1[j + 1]});
        const float hi = std::max({r0[j], r0[j + 1], r1[j], r1[j + 1]});
        return Meets(t0, t1, lo, hi) && visit(i, j, t0, t1);
    };
    // Holding the shared pointer keeps these blocks alive through the walk, even if
    // reset_bounding_box drops the mesh's own reference meanwhile.
    const std::shared_ptr<const HeightBlocks> blocks = height_blocks();
    if (!blocks)
        return WalkGrid(gSx, gSy, ddx, ddy, 0, 1, 1, 0, nu - 2, 0, nv - 2, Cell);
    // Square (bi, bj) of a level: skipped unless its heights meet the
    // segment, else its squares of the level below, down to the cells.
    const auto Square = [&](auto& self, int level, long bi, long bj, double t0, double t1) -> bool
    {
        const HeightBlocks::Level& L = blocks->levels[size_t(level)];
        const size_t k = size_t(bi) * size_t(L.nbj) + size_t(bj);
        if (!Meets(t0, t1, L.lo[k], L.hi[k]))
            return false;
        // The last block may be cut short by the grid's edge. With nu = 40 and side 16, block 2
        // covers cells 32 to min(48, 39) - 1 = 38, which is the last cell.
        if (level == 0)
            return WalkGrid(gSx, gSy, ddx, ddy, t0, t1, 1, bi * L.side,
                            std::min(bi * L.side + L.side, nu - 1) - 1, bj * L.side,
                            std::min(bj * L.side + L.side, nv - 1) - 1, Cell);
        const HeightBlocks::Level& C = blocks->levels[size_t(level - 1)];
        const long f = L.side / C.side;
        return WalkGrid(gSx, gSy, ddx, ddy, t0, t1, double(C.side), bi * f,
                        std::min(bi * f + f, C.nbi) - 1, bj * f, std::min(bj * f + f, C.nbj) - 1,
                        [&](long ci, long cj, double c0, double c1)
                        { return self(self, level - 1, ci, cj, c0, c1); });
    };
    const int top = int(blocks->levels.size()) - 1;
    const HeightBlocks::Level& T = blocks->levels[size_t(top)];
    return WalkGrid(gSx, gSy, ddx, ddy, 0, 1, double(T.side), 0, T.nbi - 1, 0, T.nbj - 1,
                    [&](long bi, long bj, double t0, double t1)
                    { return Square(Square, top, bi, bj, t0, t1); });
}

// Steps through the squares of the given size that the line (sx, sy) + t * (dx, dy) crosses
// between ta and tb, in order, within the index range lo..hi. t keeps the scale of the whole
// segment at every size, so nested walks can pass their spans on directly.
template <class F>
bool ProjectableMesh::WalkGrid(double sx, double sy, double dx, double dy, double ta, double tb,
                               double size, long loI, long hiI, long loJ, long hiJ, F visit)
{
    if (hiI < loI || hiJ < loJ)
        return false;
    const double px = sx + ta * dx, py = sy + ta * dy;
    // A start on the far border, or one pushed over an edge by rounding, is brought back into the
    // range.
    long i = std::clamp<long>(long(std::floor(px / size)), loI, hiI);
    long j = std::clamp<long>(long(std::floor(py / size)), loJ, hiJ);
    const long stepI = dx > 0 ? 1 : -1, stepJ = dy > 0 ? 1 : -1;
    constexpr double kInf = 1e300;
    // The t at which the next grid line is reached. For sx = 2.3, dx = 4 and size 1, i is 2 and
    // tMaxX is (3 - 2.3) / 4 = 0.175; later lines follow every 0.25. Without movement in a
    // direction its line is never reached.
    double tMaxX = dx != 0 ? (double(stepI > 0 ? i + 1 : i) * size - sx) / dx : kInf;
    double tMaxY = dy != 0 ? (double(stepJ > 0 ? j + 1 : j) * size - sy) / dy : kInf;
    const double tDeltaX = dx != 0 ? size / std::fabs(dx) : kInf;
    const double tDeltaY = dy != 0 ? size / std::fabs(dy) : kInf;
    double t0 = ta;
    // A walk moves one way in each direction, so this count covers the longest path with some to
    // spare and bounds the loop whatever rounding does.
    for (long guard = (hiI - loI) + (hiJ - loJ) + 4; guard > 0; --guard)
    {
        // Never less than t0, so rounding or a clamped start cannot produce a span that runs
        // backwards.
        const double t1 = std::max(t0, std::min({tMaxX, tMaxY, tb}));
        if (visit(i, j, t0, t1))
            return true;
        if (t1 >= tb)
            break;
        if (tMaxX < tMaxY)
        {
            i += stepI;
            tMaxX += tDeltaX;
        }
        else
        {
            j += stepJ;
            tMaxY += tDeltaY;
        }
        t0 = t1;
        // The step signs are fixed, so a walk that has left the range cannot return to it.
        if (i < loI || j < loJ || i > hiI || j > hiJ)
            break;
    }
    return false;
}

// Builds, on first use, the lowest and highest height of each 16 × 16 block of cells, then coarser
// levels of 8 × 8 blocks each. Grids with a side below 32 points get null and are walked cell by
// cell.
std::shared_ptr<const ProjectableMesh::HeightBlocks> ProjectableMesh::height_blocks()
{
    const long nu = getRows(), nv = getCols();
    constexpr long kSide = 16, kFactor = 8;
    if (nu < 2 * kSide || nv < 2 * kSide)
        return nullptr;
    // Taken before the test, so that threads asking at once build the blocks only once.
    std::lock_guard<std::mutex> lock(m_blocksLock);
    if (m_blocks)
        return m_blocks;
    auto b = std::make_shared<HeightBlocks>();
    HeightBlocks::Level first;
    first.side = kSide;
    // Cells, not points, are divided, rounding up: 40 points have 39 cells and give (39 + 15) / 16
    // = 3 blocks.
    first.nbi = (nu - 1 + kSide - 1) / kSide;
    first.nbj = (nv - 1 + kSide - 1) / kSide;
    first.lo.assign(size_t(first.nbi * first.nbj), 3.4028234663852886e38f);
    first.hi.assign(size_t(first.nbi * first.nbj), -3.4028234663852886e38f);
    for (long i = 0; i < nu; ++i)
    {
        const float* r = (*this)[i];
        // A vertex on a block border belongs to the blocks on both sides.
        const long bi0 = std::min((i > 0 ? i - 1 : 0) / kSide, first.nbi - 1);
        // The limit matters for the last vertex when the cells fill the blocks exactly: with 33
        // points, vertex 32 gives 32 / 16 = 2, but only blocks 0 and 1 exist.
        const long bi1 = std::min(i / kSide, first.nbi - 1);
        for (long j = 0; j < nv; ++j)
        {
            const long bj0 = std::min((j > 0 ? j - 1 : 0) / kSide, first.nbj - 1);
            const long bj1 = std::min(j / kSide, first.nbj - 1);
            for (long bi = bi0; bi <= bi1; ++bi)
                for (long bj = bj0; bj <= bj1; ++bj)
                {
                    const size_t k = size_t(bi * first.nbj + bj);
                    first.lo[k] = std::min(first.lo[k], r[j]);
                    first.hi[k] = std::max(first.hi[k], r[j]);
                }
        }
    }
    b->levels.push_back(std::move(first));
    // Coarser levels while they still hold several squares a side.
    while (b->levels.back().nbi >= 2 * kFactor && b->levels.back().nbj >= 2 * kFactor)
    {
        // This reference points into the vector, so the new level must be complete before
        // push_back, which may move the elements.
        const HeightBlocks::Level& c = b->levels.back();
        HeightBlocks::Level up;
        up.side = c.side * kFactor;
        up.nbi = (c.nbi + kFactor - 1) / kFactor;
        up.nbj = (c.nbj + kFactor - 1) / kFactor;
        up.lo.assign(size_t(up.nbi * up.nbj), 3.4028234663852886e38f);
        up.hi.assign(size_t(up.nbi * up.nbj), -3.4028234663852886e38f);
        for (long i = 0; i < c.nbi; ++i)
            for (long j = 0; j < c.nbj; ++j)
            {
                const size_t from = size_t(i * c.nbj + j);
                // Each fine block falls into exactly one coarse block: with factor 8, block 13
                // goes to 13 / 8 = 1.
                const size_t to = size_t((i / kFactor) * up.nbj + j / kFactor);
                up.lo[to] = std::min(up.lo[to], c.lo[from]);
                up.hi[to] = std::max(up.hi[to], c.hi[from]);
            }
        b->levels.push_back(std::move(up));
    }
    m_blocks = b;
    m_haveBlocks.store(true, std::memory_order_release);
    return m_blocks;
}

// The one place that forgets everything derived from the heights, for the box as well as the
// blocks.
void ProjectableMesh::reset_bounding_box()
{
    ParametricMesh::reset_bounding_box();
    // Reading the flag first spares the lock when there are no blocks, which keeps long runs of
    // set() calls cheap.
    if (!m_haveBlocks.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(m_blocksLock);
    // Drops only the mesh's reference; a walk still holding the blocks finishes with them.
    m_blocks.reset();
    m_haveBlocks.store(false, std::memory_order_release);
}
