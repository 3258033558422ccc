// The river's drawing in every render type. It runs on the strips' threads
// and only reads the river: the mesh, its normals and the shore samples are
// ready before the strips start (the rendering hook), and the polygon each
// patch fills belongs to that call.
//
// `RiverDrawing.cpp` draws a river in every render type and only reads what the rendering hook
// prepared (the grid, its normals, the shore samples and the height range the rebuild kept), so the
// strips' threads may draw one river at once, each through its own renderer; the polygon a patch
// fills belongs to that call.
//
// Types 0 and 1: the shores at z = 0 with an arrow head every eighth piece pointing downstream, and
// with a surf the dashed lines where its breakers appear and its waves overturn; type 2: the grid
// thinned to the level of detail; the OpenGL preview: a strip of 25 cross-sections between the
// shore splines in (85, 85, 255) at half opacity, checked silently (warnings through the sink);
// software types: two triangles per cell with position, normal, (s, t) and both derivatives in 25 x
// 25 patches, each culled by its box, with progress (string 9). The renderer's interruption stops
// after the current cell and skips `post_draw`. An invisible river draws nothing in any type.
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "base/Geometry.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/GBox.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cells along each side of a software patch.
constexpr int kRiverPatchCells = 25;
// Every this many shore pieces carries an arrow head.
constexpr int kRiverArrowEvery = 8;
// Cross-sections of the OpenGL strip.
constexpr int kRiverGlSections = 25;
// The strip's colour and opacity.
constexpr float kRiverGlRed = 85.0f / 255.0f;
constexpr float kRiverGlGreen = 85.0f / 255.0f;
constexpr float kRiverGlBlue = 1.0f;
constexpr float kRiverGlOpacity = 0.5f;
// The wire view's level limits with automatic detail, and its full level.
constexpr int kRiverLodMin = 10;
constexpr int kRiverLodMax = 100;
constexpr int kRiverLodFull = 100;

Vector3D RiverOnWaterPlane(const Vector3D& p)
{
    return Vector3D(p.x, p.y, 0.0);
}

// x + 0.5 truncated.
long RiverRoundIndex(double x)
{
    return long(x + 0.5);
}
} // namespace

void RiverSurface::draw(GRenderer& renderer, RendererType type)
{
    if (type == RendererType::BoundingBoxes || type == RendererType::Skeleton)
    {
        if (m_invisibleFlag)
            return;
        if (type == RendererType::BoundingBoxes)
            renderer.putBox(bounding_box());
        draw_shores(renderer);
        return;
    }
    // The strips only read the river: the check of the last rebuild and
    // the grid it left stand for check_validity, which pairs and orients
    // the shores.
    const int nx = m_builtNx, ny = m_builtNy;
    const bool built = m_lastValid && nx >= 2 && ny >= 2 && n_vertices() == long(nx) * ny;
    if (type == RendererType::Wireframe)
    {
        if (m_invisibleFlag)
            return;
        if (!m_drawInWire)
            draw_shores(renderer);
        else if (built)
            draw_wire(renderer);
        return;
    }
    if (!IsSoftware(type) || !is_visible() || !built)
        return;
    if (rendering_for_shadow_map(renderer, type))
    {
        draw_forest(renderer, type);
        return;
    }
    if (m_invisibleFlag || EnvironMapShader::IsBusy())
        return;
    begin_render(renderer, true);
    if (auto* filled = dynamic_cast<GFilledPolygonRenderer*>(&renderer))
        filled->set_smoothed_normal(true);
    RenderingProgress progress(GString(g_hVevuzModule, IDS_VEVUZ_DRAW_PROGRESS), &renderer);
    for (int p = 0; p <= (ny - 1) / kRiverPatchCells; ++p)
        for (int q = 0; q <= (nx - 1) / kRiverPatchCells; ++q)
        {
            const GPoint from(q * kRiverPatchCells, p * kRiverPatchCells);
            const GPoint to(std::min(from.x + kRiverPatchCells, nx - 1),
                            std::min(from.y + kRiverPatchCells, ny - 1));
            if (to.x <= from.x || to.y <= from.y)
                continue;
            if (!draw_patch(renderer, progress, from, to, nx, ny))
            {
                end_render(renderer);
                return;
            }
        }
    end_render(renderer);
    post_draw(&renderer);
}

bool RiverSurface::patch_is_visible(GRenderer& renderer, const GPoint& from, const GPoint& to,
                                    int nx)
{
    const float zmin = m_builtZMin, zmax = m_builtZMax;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int j = from.y; j <= to.y; ++j)
        for (int i = from.x; i <= to.x; ++i)
        {
            const Vector3D& p = ivector(long(j) * nx + i);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    return renderer.isBoxVisible(GBox(GBasicBox(Vector3D(x0, y0, zmin), Vector3D(x1, y1, zmax))));
}

bool RiverSurface::draw_patch(GRenderer& renderer, RenderingProgress& progress, const GPoint& from,
                              const GPoint& to, int nx, int ny)
{
    if (!patch_is_visible(renderer, from, to, nx))
        return true;
    // The derivatives at a vertex; the last column and row reuse those of
    // the vertex before them.
    auto along_s = [&](long v)
    {
        const long i = v % nx;
        const long a = i + 1 < nx ? v : v - 1;
        return double(nx - 1) * (ivector(a + 1) - ivector(a));
    };
    auto along_t = [&](long v)
    {
        const long j = v / nx;
        const long a = j + 1 < ny ? v : v - nx;
        return double(ny - 1) * (ivector(a + nx) - ivector(a));
    };
    GRenderablePolygon polygon(3);
    auto put = [&](long a, long b, long c)
    {
        const long corners[3] = {a, b, c};
        // The renderer's clipping may have changed the last triangle.
        polygon.setCount(3);
        for (int k = 0; k < 3; ++k)
        {
            SurfaceLocalParameters& s = *polygon.at(k);
            s = SurfaceLocalParameters();
            const long v = corners[k];
            s.position = ivector(v);
            s.normal = normal(v);
            get_parametric_coordinates(v, s.u, s.v);
            s.dPdu = along_s(v);
            s.dPdv = along_t(v);
        }
        renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
    };
    for (int j = from.y; j < to.y; ++j)
    {
        const double fraction = ny > 1 ? double(j) / double(ny - 1) : 1.0;
        for (int i = from.x; i < to.x; ++i)
        {
            if (!progress.info(fraction))
                return false;
            const long v = long(j) * nx + i;
            put(v, v + 1, v + nx + 1);
            put(v, v + nx + 1, v + nx);
        }
    }
    return true;
}

int RiverSurface::get_adaptive_lod() const
{
    if (!m_autoDetails)
        return m_levelOfDetails;
    return std::clamp(GRenderer::GetAdaptiveLOD() / 10, kRiverLodMin, kRiverLodMax);
}

void RiverSurface::draw_wire(GRenderer& renderer)
{
    const int level = get_adaptive_lod();
    const int nx = m_builtNx, ny = m_builtNy;
    if (level <= 0 || nx < 2 || ny < 2 || n_vertices() != long(nx) * ny)
        return;
    const int step = std::max(1, kRiverLodFull / level);
    const int a = nx / step, b = ny / step;
    const int columns = a < 2 ? 1 : a - 1, rows = b < 2 ? 1 : b - 1;
    const double dc = double(nx - 1) / columns, dr = double(ny - 1) / rows;
    RenderingProgress progress(GString(g_hVevuzModule, IDS_VEVUZ_DRAW_PROGRESS), &renderer);
    for (double f = 0; f < ny; f += dr)
    {
        if (!progress.info(0.5 * f / ny))
            return;
        const long r = RiverRoundIndex(f);
        if (r < ny)
            renderer.putLine(ivector(r * nx), ivector(r * nx + nx - 1));
    }
    for (double g = 0; g < nx; g += dc)
    {
        if (!progress.info(0.5 + 0.5 * g / nx))
            return;
        const long c = RiverRoundIndex(g);
        if (c >= nx)
            continue;
        for (double l = 0; l < ny - 1; l += dr)
        {
            const long r0 = RiverRoundIndex(l), r1 = RiverRoundIndex(l + dr);
            if (r1 < ny)
                renderer.putLine(ivector(c + nx * r0), ivector(c + nx * r1));
        }
    }
}

void RiverSurface::draw_shores(GRenderer& renderer)
{
    ProjectableBrokenLine3D* left = get_left_shore();
    ProjectableBrokenLine3D* right = get_right_shore();
    if (!left || !right || left->points_number() < 2 || right->points_number() < 2 ||
        m_leftPoints.getCount() < 2 || m_rightPoints.getCount() < 2)
        return;
    const int pieces = std::max(2, m_splineSegments);
    auto shore = [&](const TGVector<Vector3D>& samples)
    {
        const long n = samples.getCount();
        Vector3D previous = RiverOnWaterPlane(samples[0]);
        for (int k = 1; k <= pieces - 1; ++k)
        {
            const Vector3D p = RiverOnWaterPlane(samples[long(k) * (n - 1) / (pieces - 1)]);
            renderer.putLine(previous, p);
            if (k % kRiverArrowEvery == 0)
            {
                const Vector3D m = 0.5 * (previous + p), d = p - previous;
                const Vector3D side = Vector3D(-d.y, d.x, 0) / 4.0;
                renderer.putTriangle(p, m + side, m - side);
            }
            previous = p;
        }
    };
    const long nl = m_leftPoints.getCount(), nr = m_rightPoints.getCount();
    renderer.putLine(RiverOnWaterPlane(m_leftPoints[0]), RiverOnWaterPlane(m_rightPoints[0]));
    shore(m_leftPoints);
    renderer.putLine(RiverOnWaterPlane(m_leftPoints[nl - 1]),
                     RiverOnWaterPlane(m_rightPoints[nr - 1]));
    shore(m_rightPoints);
    draw_aux_lines(renderer);
}

void RiverSurface::draw_aux_lines(GRenderer& renderer)
{
    SurfOnRiverSurface* surf = get_surf();
    const long n = std::min(m_leftPoints.getCount(), m_rightPoints.getCount());
    if (!surf || n < 2)
        return;
    const double a = surf->get_breakers_appear(), o = surf->get_overturn_dist();
    const int pieces = std::max(2, 2 * m_splineSegments);
    // The point at fraction f across from shore `from` towards shore `to`.
    auto line =
        [&](const TGVector<Vector3D>& from, const TGVector<Vector3D>& to, double f, int every)
    {
        auto at = [&](long m) { return RiverOnWaterPlane(f * to[m] + (1 - f) * from[m]); };
        Vector3D previous = at(0);
        for (int k = 1; k <= pieces - 1; ++k)
        {
            const Vector3D p = at(long(k) * (n - 1) / (pieces - 1));
            if (k % every == 0)
                renderer.putLine(previous, p);
            previous = p;
        }
    };
    line(m_leftPoints, m_rightPoints, a, 2);
    line(m_leftPoints, m_rightPoints, o, 3);
    line(m_rightPoints, m_leftPoints, a, 2);
    line(m_rightPoints, m_leftPoints, o, 3);
}

void RiverSurface::gl_draw(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    int nx = 0, ny = 0;
    // The check's warnings go through the module's sink, never a box.
    if (!gl || !check_validity(nx, ny, true, false))
        return;
    // The strip lies on the water plane of the river's own coordinates,
    // which the view port has already placed at the river's shift.
    GRenderablePolygon polygon(2 * kRiverGlSections);
    const bool forward = check_directions() == 1;
    int hintLeft = 0, hintRight = 0;
    for (int k = 0; k < kRiverGlSections; ++k)
    {
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return;
        }
        const double t = double(k) / (kRiverGlSections - 1);
        const Vector3D l = RiverOnWaterPlane(m_leftSpline.interpolate(t, hintLeft));
        const Vector3D r = RiverOnWaterPlane(m_rightSpline.interpolate(t, hintRight));
        SurfaceLocalParameters& a = *polygon.at(2 * k);
        SurfaceLocalParameters& b = *polygon.at(2 * k + 1);
        a.position = forward ? l : r;
        b.position = forward ? r : l;
        for (SurfaceLocalParameters* s : {&a, &b})
        {
            s->normal = Vector3D(0, 0, 1);
            s->output.color = GFColor(kRiverGlRed, kRiverGlGreen, kRiverGlBlue);
            s->output.opacity = kRiverGlOpacity;
        }
    }
    gl->enable_lightning(false);
    gl->enable(OpenGLRenderer::gTexture2D, false);
    gl->putPolygon(polygon, OpenGLRenderer::kColoured, OpenGLRenderer::kStrip);
    gl->enable_lightning(true);
    gl->enable(OpenGLRenderer::gTexture2D, true);
}
