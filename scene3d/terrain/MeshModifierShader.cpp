/*
 * Replaces a coarse triangle over a patched terrain cell with finer ones whose heights come from
 * that cell's stored matrix. The collection is built in a fixed order:
 * allocate_fmatrices_collection() empties it and records the terrain's nu,
 * fill_fmatrices_collection() appends, and sort_fmatrices_collection() must run before lookups,
 * because get_fmatrix() uses binary search. When a triangle is drawn, subdivide_polygon() locates
 * the cell, fetches its patch and asks get_patch_type() which sides need their normals matched to
 * a coarse neighbour. Keys depend on the recorded nu, so filling and subdividing do nothing once
 * the terrain's nu differs from it.
 */
#include "scene3d/terrain/MeshModifierShader.h"

#include "base/Geometry.h"
#include "gui/NamesMapper.h"
#include "math/FMatrix.h"
#include "math/GBox.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(MeshModifierShader, Shader, &g_h3DModule)

namespace
{
const unsigned short kKindMask = 0x2FFF;

bool Same(double a, double b)
{
    // The tolerance is absolute. The corners compared come from the minima and maxima of the same
    // vertices, so a triangle on half of an upright cell matches without needing the margin.
    return std::fabs(a - b) < 1e-12;
}
} // namespace

MeshModifierShader::MeshModifierShader() : Shader(kKindMask)
{
    if (get_label().isEmpty())
        set_label(CString(NamesMapper::user_name_for(getMetaClass())));
}

MeshModifierShader::~MeshModifierShader() = default;

void MeshModifierShader::attaching_to_object(G3D_Object* object, bool attach)
{
    Shader::attaching_to_object(object, attach);
    if (attach)
    {
        // Null when the object is not a ZMatrix; the methods that need a terrain test for that and
        // then do nothing.
        m_terrain = g_cast<ZMatrix>(object);
        setType(kKindMask);
    }
    else
        m_terrain = nullptr;
}

MeshModifierShader* MeshModifierShader::Of(const ZMatrix* terrain)
{
    if (Shader* shader = terrain ? terrain->get_shaders() : nullptr)
        for (long k = 0; k < shader->getCount(); ++k)
            if (auto* found = g_cast<MeshModifierShader>(shader->at(k)))
                return found;
    return nullptr;
}

bool MeshModifierShader::displacement_shaders_exist() const
{
    // Patches are made only by modifiers whose mesh factor is above 1.
    if (!m_terrain)
        return false;
    // A patch has f + 2 rows, so more than 3 rows means f is at least 2. A patch of factor 1 has
    // exactly 3 and adds no detail.
    for (const auto& p : m_patches)
        if (p.second && p.second->getRows() > 3)
            return true;
    return false;
}

FMatrix* MeshModifierShader::get_fmatrix(int i, int j) const
{
    if (m_patch_nu == 0)
        return nullptr;
    // With m_patch_nu = 101, cell (3, 2) has the key 3 + 100 * 2 = 203. The search is valid only
    // while m_patches is sorted by key.
    const int k = key(i, j);
    auto it = std::lower_bound(m_patches.begin(), m_patches.end(), k,
                               [](const auto& p, int value) { return p.first < value; });
    return it != m_patches.end() && it->first == k ? it->second.get() : nullptr;
}

// Ownership of the patch passes to the collection in both modes. Appending avoids shifting entries
// on each insertion of a bulk fill, while replacing relies on the collection being sorted already.
void MeshModifierShader::set_fmatrix(int i, int j, FMatrix* patch, bool replace)
{
    const int k = key(i, j);
    if (!replace)
    {
        m_patches.emplace_back(k, std::unique_ptr<FMatrix>(patch));
        return;
    }
    auto it = std::lower_bound(m_patches.begin(), m_patches.end(), k,
                               [](const auto& p, int value) { return p.first < value; });
    if (it != m_patches.end() && it->first == k)
        it->second.reset(patch);
    else
        m_patches.emplace(it, k, std::unique_ptr<FMatrix>(patch));
}

// Call this with the terrain attached and at its final size: the nu stored here fixes the meaning
// of every key. Without a terrain it becomes 0 and lookups return null. A negative n reserves
// nothing.
void MeshModifierShader::allocate_fmatrices_collection(int n)
{
    m_patches.clear();
    m_patches.reserve(size_t(std::max(n, 0)));
    m_patch_nu = m_terrain ? int(m_terrain->get_nu()) : 0;
}

void MeshModifierShader::fill_fmatrices_collection(const FMatrix& refined, unsigned short f,
                                                   const GRect& rect, const BitMatrix& bits)
{
    if (!m_terrain || int(m_terrain->get_nu()) != m_patch_nu || f < 1)
        return;
    const int R = int(refined.getRows()), C = int(refined.getCols());
    if (R < 1 || C < 1)
        return;
    // A rectangle of w grid points spans w - 1 cells, hence the - 2 in an inclusive bound: x = 4
    // and w = 3 visit cells 4 and 5.
    for (int i = rect.x; i <= rect.x + rect.w - 2; ++i)
        for (int j = rect.y; j <= rect.y + rect.h - 2; ++j)
        {
            if (i < 0 || j < 0 || i >= bits.get_nu() || j >= bits.get_nv() || !bits.get_bit(i, j))
                continue;
            auto* patch = new FMatrix(f + 2, f + 2);
            // Neighbouring cells start f fine rows apart but copy f + 2, so they share their
            // border heights. The extra last row and column serve the forward differences in
            // set_slp(). With f = 4, the cell two from the rectangle's start copies rows 8 to 13.
            // Past the end of the refined matrix the last height repeats.
            for (int r = 0; r < f + 2; ++r)
                for (int c = 0; c < f + 2; ++c)
                    (*patch)[r][c] = refined[std::min(R - 1, (i - rect.x) * f + r)]
                                            [std::min(C - 1, (j - rect.y) * f + c)];
            set_fmatrix(i, j, patch, false);
        }
}

void MeshModifierShader::sort_fmatrices_collection()
{
    // Stability matters for duplicate keys: the patch appended first stays first, and that is the
    // one lower_bound finds.
    std::stable_sort(m_patches.begin(), m_patches.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// A set bit marks a side where the fine surface meets an unpatched cell. Cells at i = 0 or j = 0
// have no neighbour on that side, so bits 1 and 8 stay clear there.
int MeshModifierShader::get_patch_type(int i, int j) const
{
    const int n = m_patch_nu;
    int type = 0;
    if (i > 0 && !get_fmatrix(i - 1, j))
        type |= 1;
    if (j + 1 < n && !get_fmatrix(i, j + 1))
        type |= 2;
    if (i + 1 < n && !get_fmatrix(i + 1, j))
        type |= 4;
    if (j > 0 && !get_fmatrix(i, j - 1))
        type |= 8;
    return type;
}

// Fills one surface sample from patch node (a, b). It reads nodes a + 1 and b + 1 too, so a and b
// may go up to f but no further.
void MeshModifierShader::set_slp(int a, int b, double x, double y, double s, double t, double dxf,
                                 double dyf, double ds, double dt, const FMatrix& patch,
                                 SurfaceLocalParameters& sample) const
{
    const double h = patch[a][b];
    const double da = patch[a + 1][b] - h, db = patch[a][b + 1] - h;
    sample.u = float(s);
    sample.v = float(t);
    sample.position = Vector3D(x, y, h);
    sample.normal = Vector3D(-da * dyf, -db * dxf, 2 * dxf * dyf).normalized();
    // The tangents are the change in position over one fine step divided by the change in the
    // surface parameter over that step.
    sample.dPdu = Vector3D(dxf, 0, da) / ds;
    sample.dPdv = Vector3D(0, dyf, db) / dt;
}

// Returning false means that no triangle was added and the box was left alone. All the tests that
// can reject the polygon therefore come before the first insertion into out.
bool MeshModifierShader::subdivide_polygon(const GRenderablePolygon& poly,
                                           GRenderablePolygonArray& out, GRenderer&, GBox& box)
{
    if (!m_terrain || m_patches.empty() || int(m_terrain->get_nu()) != m_patch_nu ||
        poly.getCount() != 3)
        return false;
    const SurfaceLocalParameters* v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = static_cast<const SurfaceLocalParameters*>(poly.items()[k]);
    double xmin = v[0]->position.x, xmax = xmin, ymin = v[0]->position.y, ymax = ymin;
    double smin = v[0]->u, tmin = v[0]->v;
    for (int k = 1; k < 3; ++k)
    {
        xmin = std::min(xmin, v[k]->position.x);
        xmax = std::max(xmax, v[k]->position.x);
        ymin = std::min(ymin, v[k]->position.y);
        ymax = std::max(ymax, v[k]->position.y);
        smin = std::min(smin, double(v[k]->u));
        tmin = std::min(tmin, double(v[k]->v));
    }
    const double dx = m_terrain->get_dx(), dy = m_terrain->get_dy();
    // Allows a little more than one cell, which rejects triangles of a coarser mesh spanning
    // several cells. The negated form also rejects an extent that is not a number.
    if (!(xmax - xmin <= 1.2 * std::fabs(dx) && ymax - ymin <= 1.2 * std::fabs(dy)))
        return false;
    // The lower-left corner names the cell: with get_x(0) = 0 and dx = 10, xmin = 30 gives i = 3.
    const int i = int((xmin - m_terrain->get_x(0)) / dx);
    const int j = int((ymin - m_terrain->get_y(0)) / dy);
    const FMatrix* patch = get_fmatrix(i, j);
    if (!patch || patch->getRows() < 3 || patch->getCols() < 3)
        return false;
    const int f = int(patch->getRows()) - 2;
    const int type = get_patch_type(i, j);
    // The corners BL, BR, TR, TL and the vertex at each (null where none).
    const double cx[4] = {xmin, xmax, xmax, xmin}, cy[4] = {ymin, ymin, ymax, ymax};
    int at[4] = {-1, -1, -1, -1};
    // Each vertex must sit on a different corner of the bounding box. A vertex elsewhere, or two
    // on one corner, means the triangle is not half a cell.
    for (int k = 0; k < 3; ++k)
    {
        int corner = -1;
        for (int c = 0; c < 4; ++c)
            if (Same(v[k]->position.x, cx[c]) && Same(v[k]->position.y, cy[c]))
                corner = c;
        if (corner < 0 || at[corner] >= 0)
            return false;
        at[corner] = k;
    }
    enum
    {
        BL,
        BR,
        TR,
        TL
    };
    // The half: 0 lower-left, 1 upper-right (split BR-TL), 2 lower-right,
    // 3 upper-left (split BL-TR).
    int half;
    // Three corners are taken, so the free one identifies both the half and its diagonal.
    if (at[TR] < 0)
        half = 0;
    else if (at[BL] < 0)
        half = 1;
    else if (at[TL] < 0)
        half = 2;
    else
        half = 3;
    // The upright normal at the free corner is only a filler. Sampled nodes touch that corner's
    // sides just at their other end, where its blending weight is 0.
    Vector3D normal[4];
    for (int c = 0; c < 4; ++c)
        normal[c] = at[c] >= 0 ? v[at[c]]->normal : Vector3D(0, 0, 1);
    const double dxf = dx / f, dyf = dy / f;
    // The parameters run from 0 to 1 across the whole terrain, so one cell covers 1 / (nu - 1).
    // With nu = 101 and f = 4, a fine step is 1 / 400 = 0.0025.
    const double ds = 1.0 / (f * double(m_terrain->get_nu() - 1));
    const double dt = 1.0 / (f * double(m_terrain->get_nv() - 1));
    double lowest = 1e300, highest = -1e300;
    const auto Sample = [&](int a, int b, SurfaceLocalParameters& s)
    {
        set_slp(a, b, xmin + a * dxf, ymin + b * dyf, smin + a * ds, tmin + b * dt, dxf, dyf, ds,
                dt, *patch, s);
        if (type == 0)
            return;
        const auto Blend = [](const Vector3D& p, const Vector3D& q, double w)
        { return (p * (1 - w) + q * w).normalized(); };
        // On a side facing a coarse cell the patch's own normal is replaced by a blend of the
        // coarse vertex normals, so the shading agrees across the seam. With f = 4, node b = 1
        // takes a quarter of the upper normal.
        if (a == 0 && (type & 1))
            s.normal = Blend(normal[BL], normal[TL], double(b) / f);
        else if (a == f && (type & 4))
            s.normal = Blend(normal[BR], normal[TR], double(b) / f);
        else if (b == 0 && (type & 8))
            s.normal = Blend(normal[BL], normal[BR], double(a) / f);
        else if (b == f && (type & 2))
            s.normal = Blend(normal[TL], normal[TR], double(a) / f);
    };
    // Writes the samples straight into the vertices that the new polygon provides, then hands the
    // polygon to out.
    const auto Put = [&](int a0, int b0, int a1, int b1, int a2, int b2)
    {
        auto* triangle = new GRenderablePolygon(3);
        void* const* items = triangle->items();
        Sample(a0, b0, *static_cast<SurfaceLocalParameters*>(items[0]));
        Sample(a1, b1, *static_cast<SurfaceLocalParameters*>(items[1]));
        Sample(a2, b2, *static_cast<SurfaceLocalParameters*>(items[2]));
        out.insert(triangle);
    };
    // Walks the fine cells, split along the same diagonal as the coarse triangle. A cell on that
    // diagonal gives one triangle and a cell inside the half gives two, f * f in total. For f = 2
    // in the lower-right half, (0, 0) and (1, 1) give one each and (1, 0) gives two, making 4.
    for (int a = 0; a < f; ++a)
        for (int b = 0; b < f; ++b)
        {
            bool takeA = false, takeB = false;
            switch (half)
            {
            case 2: // lower-right, split BL-TR
                takeA = b <= a;
                takeB = b < a;
                break;
            case 3: // upper-left
                takeB = b >= a;
                takeA = b > a;
                break;
            case 0: // lower-left, split BR-TL
                takeA = a + b <= f - 1;
                takeB = a + b < f - 1;
                break;
            default: // upper-right
                takeB = a + b >= f - 1;
                takeA = a + b > f - 1;
            }
            if (!takeA && !takeB)
                continue;
            const double h = (*patch)[a][b];
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
            if (half >= 2)
            {
                if (takeA)
                    Put(a, b, a + 1, b, a + 1, b + 1);
                if (takeB)
                    Put(a, b, a + 1, b + 1, a, b + 1);
            }
            else
            {
                if (takeA)
                    Put(a, b, a + 1, b, a, b + 1);
                if (takeB)
                    Put(a + 1, b, a + 1, b + 1, a, b + 1);
            }
        }
    // In x and y the box spans the whole cell, although the triangles fill only half of it.
    box.setAll(Vector3D(xmin, ymin, lowest), Vector3D(dx, 0, 0), Vector3D(0, dy, 0),
               Vector3D(0, 0, highest - lowest));
    return true;
}
