/*
 * Turns a parametric mesh into triangles by walking it in blocks, loading each block into a window
 * and culling cell by cell. run() sets up the window and two rows of cached vertices, then hands
 * each cell to draw_patch(), which tests it with positions first and completes the vertex data
 * just before put_triangle(). The rows swap after a row of cells, so the far corners of one row
 * serve as the near corners of the next. Cached vertices are addressed in window coordinates, so
 * the window must be set and both rows marked as not calculated before a block's first patch.
 */
#include "scene3d/meshes/ParametricMeshRenderer.h"

#include "math/GClippingVolume.h"
#include "render/GRenderer.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/ProjectableMeshShielding.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

MeshLocalParameters::~MeshLocalParameters() = default;

ParametricMeshRenderer::ParametricMeshRenderer(ParametricMesh& mesh, GRenderer& renderer)
    : m_renderer(&renderer), m_mesh(&mesh), m_window(mesh),
      m_triangle(std::make_unique<GRenderablePolygon>(3))
{
}

// The copy gets a triangle of its own, because put_triangle() overwrites it. The shielding is not
// copied; run() builds one when it is wanted.
ParametricMeshRenderer::ParametricMeshRenderer(const ParametricMeshRenderer& other)
    : m_renderer(other.m_renderer), m_mesh(other.m_mesh), m_window(other.m_window),
      m_triangle(std::make_unique<GRenderablePolygon>(3))
{
}

bool ParametricMeshRenderer::triangle_is_seen(int u0, int v0, int u1, int v1, int u2, int v2) const
{
    if (!m_shielding)
        return true;
    // The arguments count from the corner of the current window, while the shielding covers the
    // whole grid. The offsets that run() sets per block bridge the two: in a block that starts at
    // column 150, window column 5 becomes 155.
    const long du = m_shielding->get_u_offset(), dv = m_shielding->get_v_offset();
    return m_shielding->triangle_is_seen(GPoint(int(u0 + du), int(v0 + dv)),
                                         GPoint(int(u1 + du), int(v1 + dv)),
                                         GPoint(int(u2 + du), int(v2 + dv)));
}

ParametricMeshRenderer::~ParametricMeshRenderer()
{
    m_window.shut_down();
}

// Halves round up, so a side that starts positive never reaches 0, and equal sides halve bv. For
// 300 x 200 the sizes go 150 x 200, then 150 x 100, which is 15000 cells and ends the loop. A side
// of 0 comes back unchanged.
void ParametricMeshRenderer::BlockSize(int uf, int vf, int& bu, int& bv)
{
    bu = uf;
    bv = vf;
    while (long(bu) * bv > 16384)
    {
        if (bu > bv)
            bu = (bu + 1) / 2;
        else
            bv = (bv + 1) / 2;
    }
}

// A true result switches off the culling in draw_patch(), which judges a cell by its undisplaced
// corners. A translucent shader counts as well, though it moves nothing.
bool ParametricMeshRenderer::displacement_exists() const
{
    auto* evaluator = dynamic_cast<ShaderRendererEvaluator*>(m_renderer->getEvaluator());
    if (!evaluator)
        return false;
    Shader* shader = evaluator->get_shader();
    return shader && (shader->displacement_shaders_exist() || shader->isTranslucent());
}

void ParametricMeshRenderer::calculate_position(MeshLocalParameters& p, int u, int v)
{
    // Neighbouring cells share vertices and ask for them again, so the level makes a second
    // request cost nothing.
    if (p.calculated_level == 0)
    {
        p.position =
            m_window.get_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v));
        p.calculated_level = 1;
    }
}

void ParametricMeshRenderer::calculate_normal(MeshLocalParameters& p, int u, int v)
{
    if (p.calculated_level > 1)
        return;
    // Each stage calls the one below it first, so a level of 2 also promises a position.
    calculate_position(p, u, v);
    p.normal = m_window.Normal(static_cast<unsigned short>(u), static_cast<unsigned short>(v));
    p.calculated_level = 2;
}

void ParametricMeshRenderer::calculate_vertex_parameters(MeshLocalParameters& p, int u, int v)
{
    if (p.calculated_level == 3)
        return;
    calculate_normal(p, u, v);
    // The level may rise to 3 only after calculate_normal(), which returns at once for a level
    // above 1 and would leave the normal unset.
    p.calculated_level = 3;
    double s, t;
    m_window.get_parametric_coordinats(u, v, s, t);
    p.u = float(s);
    p.v = float(t);
    m_window.get_position_derivative(u, v, p.dPdu, p.dPdv);
}

// Only the levels are reset. The old values stay in place until they are overwritten, so nothing
// may be read before its level says so.
void ParametricMeshRenderer::mark_as_noncalculated(MeshLocalParameters* row, int count)
{
    for (int i = 0; i < count; ++i)
        row[i].calculated_level = 0;
}

void ParametricMeshRenderer::put_triangle(const MeshLocalParameters& a,
                                          const MeshLocalParameters& b,
                                          const MeshLocalParameters& c, bool clip)
{
    GRenderablePolygon& poly = *m_triangle;
    // The same polygon serves one triangle after another, so its count is set back to three before
    // the corners are copied in.
    poly.setCount(3);
    // Assigning through the base type copies the surface data and leaves the cache level behind.
    void* const* samples = poly.items();
    *static_cast<SurfaceLocalParameters*>(samples[0]) = a;
    *static_cast<SurfaceLocalParameters*>(samples[1]) = b;
    *static_cast<SurfaceLocalParameters*>(samples[2]) = c;
    int direction = -1;
    if (m_mesh->need_subdivide(poly, direction))
    {
        GRenderablePolygonArray pieces;
        m_mesh->subdivide(poly, direction, pieces);
        for (long i = 0; i < pieces.getCount(); ++i)
            m_renderer->putPolygon(*pieces.at(i), clip, GRenderer::kBothSides);
    }
    else
        m_renderer->putPolygon(poly, clip, GRenderer::kBothSides);
}

// The tests run in order of the data they need: a sphere and half-spaces from positions, then
// facing, then the height grid's shielding. With displacement, or without 3D clipping, they are
// all skipped and both triangles go out with clipping on.
void ParametricMeshRenderer::draw_patch(MeshLocalParameters& p00, int u0, int v0,
                                        MeshLocalParameters& p10, int u1, int v1,
                                        MeshLocalParameters& p11, int u2, int v2,
                                        MeshLocalParameters& p01, int u3, int v3, bool displacement)
{
    bool needClip = true, back1 = false, back2 = false, seen1 = true, seen2 = true;
    if (!displacement && m_renderer->use_3D_clipping())
    {
        calculate_position(p00, u0, v0);
        calculate_position(p10, u1, v1);
        calculate_position(p11, u2, v2);
        calculate_position(p01, u3, v3);
        const double dist = m_renderer->clipping_volume().distance(p00.position);
        // The farthest corner from p00 gives a sphere that holds the whole cell. The distance is
        // negative outside the volume: with radius 3, a distance of -5 drops the cell, 5 draws it
        // without clipping, and 2 or -2 leaves it to the clipper.
        const double r2 = std::max({(p10.position - p00.position).sqlength(),
                                    (p11.position - p00.position).sqlength(),
                                    (p01.position - p00.position).sqlength()});
        const double radius = std::sqrt(r2);
        if (dist < 0 && -dist > radius)
            return;
        needClip = radius > dist;
        // A triangle wholly outside one half-space of the picture's volume
        // would be clipped away whole.
        if (needClip)
        {
            const GClippingVolume& picture = m_renderer->picture_projector().clipping_volume();
            void* const* halves = picture.items();
            for (long k = 0; k < picture.getCount() && (seen1 || seen2); ++k)
            {
                const GClippingHalfSpace& h = *static_cast<const GClippingHalfSpace*>(halves[k]);
                // Both triangles contain p00 and p11, so if either point is inside this
                // half-space, neither triangle is wholly outside it. Otherwise p10 alone decides
                // the first triangle and p01 the second.
                if (h.contains(p00.position) || h.contains(p11.position))
                    continue;
                if (!h.contains(p10.position))
                    seen1 = false;
                if (!h.contains(p01.position))
                    seen2 = false;
            }
            if (!seen1 && !seen2)
                return;
        }
        // An environment map sees the backs of surfaces too.
        if (!m_window.get_double_sided() && !EnvironMapShader::IsBusy())
        {
            calculate_normal(p00, u0, v0);
            calculate_normal(p10, u1, v1);
            calculate_normal(p11, u2, v2);
            calculate_normal(p01, u3, v3);
            if (m_renderer->getIO())
            {
                const Vector3D d1 = p10.position - p00.position;
                const Vector3D d2 = p11.position - p00.position;
                const Vector3D d3 = p01.position - p00.position;
                const Vector3D eye = m_renderer->fromLocalPointToEye(p00.position);
                // Facing comes from the corner positions, not from the vertex normals. Both
                // triangles contain p00, so one eye vector serves both, and the small negative
                // threshold keeps triangles seen almost edge-on.
                back1 = ((d1 * d2).normalized() & eye) < -0.001;
                back2 = ((d2 * d3).normalized() & eye) < -0.001;
                if (back1 && back2)
                    return;
            }
        }
        // Triangles the height grid hides from the eye.
        seen1 = seen1 && triangle_is_seen(u0, v0, u1, v1, u2, v2);
        seen2 = seen2 && triangle_is_seen(u0, v0, u2, v2, u3, v3);
        if (!seen1 && !seen2)
            return;
    }
    // Texture parameters and derivatives are worked out only for cells that survive the tests. All
    // four corners are filled, even if one triangle was dropped.
    calculate_vertex_parameters(p00, u0, v0);
    calculate_vertex_parameters(p10, u1, v1);
    calculate_vertex_parameters(p11, u2, v2);
    calculate_vertex_parameters(p01, u3, v3);
    if (seen1 && !back1)
        put_triangle(p00, p10, p11, needClip);
    if (seen2 && !back2)
        put_triangle(p00, p11, p01, needClip);
}

void ParametricMeshRenderer::run()
{
    RenderingProgress progress(GString(g_h3DModule, IDS_MESH_DRAWN), m_renderer,
                               m_mesh->get_label() ? m_mesh->get_label() : "");
    const int uf = m_mesh->get_u_faces(), vf = m_mesh->get_v_faces();
    // A mesh without faces gives 0 here, but then no block is entered and the division by it is
    // not reached.
    const double total = double(uf) * double(vf);
    long cells = 0;
    int bu, bv;
    BlockSize(uf, vf, bu, bv);
    // The extra slot is for a window closed in u, whose last cell wraps round. With 8 columns,
    // cell 7 keeps its second corner in slot 8, while its window column is 0.
    const int rowLength = m_mesh->get_nu() + 1;
    std::vector<MeshLocalParameters> rows(size_t(rowLength) * 2);
    MeshLocalParameters* current = rows.data();
    MeshLocalParameters* next = rows.data() + rowLength;
    // A displacement or a translucent shader must see every cell. So must
    // an environment map, which is rendered from inside the scene.
    const bool displacement = displacement_exists();
    // Shielding is prepared only for a height grid seen in perspective. Without it,
    // triangle_is_seen() lets each triangle through.
    if (auto* grid = dynamic_cast<ProjectableMesh*>(m_mesh))
        if (!displacement && !EnvironMapShader::IsBusy() && grid->get_calculate_shielding() &&
            m_renderer->isPerspective())
            m_shielding = std::make_unique<ProjectableMeshShielding>(grid, *m_renderer);
    bool stop = false;
    for (int bu0 = 0; bu0 < uf && !stop && bu > 0; bu0 += bu)
        for (int bv0 = 0; bv0 < vf && !stop && bv > 0; bv0 += bv)
        {
            if (m_shielding)
                m_shielding->set_offsets(bu0, bv0);
            m_window.set_mesh(*m_mesh, static_cast<unsigned short>(bu0),
                              static_cast<unsigned short>(bv0),
                              static_cast<unsigned short>(bu0 + bu - 1),
                              static_cast<unsigned short>(bv0 + bv - 1));
            const int n = m_window.get_nu(), m = m_window.get_nv();
            const bool cu = m_window.get_closedu(), cv = m_window.get_closedv();
            // What the rows hold belongs to the previous window, where the same indices meant
            // other vertices.
            mark_as_noncalculated(current, n + 1);
            mark_as_noncalculated(next, n + 1);
            for (int k = 0; k < m && !stop; ++k)
            {
                // An open window of 5 vertex rows has 4 rows of cells. A closed one has a fifth,
                // joining row 4 to row 0.
                if (k + 1 == m && !cv)
                    break;
                const int k1 = (k + 1) % m;
                for (int l = 0; l < n && !stop; ++l)
                {
                    if (l + 1 == n && !cu)
                        break;
                    const int l1 = (l + 1) % n;
                    draw_patch(current[l], l, k, current[l + 1], l1, k, next[l + 1], l1, k1,
                               next[l], l, k1, displacement);
                    stop = !progress.info(double(++cells) / total);
                }
                // The far row is already calculated and becomes the near one. The old near row is
                // then cleared for reuse, so a closing row of cells calculates row 0 afresh.
                std::swap(current, next);
                mark_as_noncalculated(next, n + 1);
                // The progress looks at the renderer once a period for all
                // threads; each row looks for itself.
                stop = stop || m_renderer->interrupted();
            }
            m_renderer->piece_drawn(false);
        }
    // Reached after an interruption too, so the final call is made whether or not the mesh was
    // finished.
    m_renderer->piece_drawn(true);
}
