/*
 * Draws the rain from its current particle cache, in the plane's frame without scale. Line
 * drawings show the outline with corner arrows, bring the cache up to date and draw a segment or a
 * star for each particle small enough in the view. Filled drawings take the cache as it stands,
 * sort the particles by depth with a radix sort and draw streaks or square flakes, largest depth
 * first. Both paths share the size test against the view's width, and both put the renderer's
 * local transformation back before they return.
 */
#include "plugins/Ziva/ZivaDrawing.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaModule.h"
#include "plugins/Ziva/ZivaResource.h"

#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Drawing.h"

#include "app/viewports/ManipulatorContext.h"
#include "image/GTools.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cstring>

namespace
{
/// The rendering-queue kind of the rain's element.
constexpr RQueueElement::Type kRainQueueKind = 4;
/// Particles drawn between two reports of a filled drawing.
constexpr size_t kRainReportEvery = 64;
/// Particles ahead in the depth order whose records are fetched early.
constexpr size_t kRainPrefetchAhead = 8;
/// The arrows at the plane's corners: a fifth of the local z unit.
constexpr double kRainCornerArrow = 0.2;

constexpr const char* kRainDrawingText =
    "Drawing Ziva/Snow... %2.1lf%% done. Press Esc to interrupt.";

Vector3D RainPoint(const vec3f& v)
{
    return Vector3D(v.x, v.y, v.z);
}

/// The float's bits in an order whose ascending sort is the descending
/// sort of the floats.
uint32_t RainDescendingKey(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Setting the sign bit of a positive float and inverting a negative one gives unsigned numbers
    // in the floats' order; the last inversion turns that order round. So 2.0 (0x40000000) becomes
    // 0x3FFFFFFF, 1.0 becomes 0x407FFFFF and -1.0 becomes 0xBF800000.
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits ^ 0x80000000u);
    return ~ascending;
}
} // namespace

namespace ZivaDraw
{
Axes AxesOf(const float q[4])
{
    // The quaternion is stored with w first, and the axes are the columns of its rotation matrix.
    // They have unit length only if q has. A quarter turn about z, (0.7071, 0, 0, 0.7071), gives
    // a.x = (0, 1, 0).
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    Axes a;
    a.x = Vector3D(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
    a.y = Vector3D(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
    a.z = Vector3D(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
    return a;
}

void FarthestFirst(std::vector<ZivaDepthPair>& pairs)
{
    // Three stable passes of 11 bits each.
    constexpr int kBits = 11;
    constexpr uint32_t kBuckets = 1u << kBits;
    const size_t n = pairs.size();
    std::vector<uint32_t> keys(n), keys_out(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = RainDescendingKey(pairs[i].depth);
    std::vector<ZivaDepthPair> out(n);
    std::vector<size_t> counts(kBuckets);
    // Lowest digit first, at shifts 0, 11 and 22; the last pass has just 10 bits left. Each pass
    // must keep the order of the one before among equal digits, or the result is not sorted.
    for (int shift = 0; shift < 32; shift += kBits)
    {
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++counts[(keys[i] >> shift) & (kBuckets - 1)];
        // When all keys share this digit the pass would move nothing, so it is skipped. An empty
        // list leaves here too, as 0 == 0.
        if (counts[(keys.empty() ? 0 : keys[0] >> shift) & (kBuckets - 1)] == n)
            continue;
        // Turns the counts into the first place of each bucket: 3, 0, 2 become 0, 3, 3.
        size_t sum = 0;
        for (size_t& c : counts)
        {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
        {
            // Going forward and stepping the place after use keeps equal digits in order, so
            // particles of equal depth stay in record order.
            const size_t at = counts[(keys[i] >> shift) & (kBuckets - 1)]++;
            out[at] = pairs[i];
            keys_out[at] = keys[i];
        }
        // The result is back in pairs after each pass, so a skipped pass needs no copy.
        pairs.swap(out);
        keys.swap(keys_out);
    }
}

ViewScale ScaleOf(const GRenderer& renderer)
{
    return {renderer.getProjectorInfo().getPixelWidth(),
            renderer.get_full_projector_info(GRenderer::FullViewport).getWidth()};
}

ViewMeasures MeasuresAt(const GRenderer& renderer, const ViewScale& scale, const Vector3D& p)
{
    ViewMeasures m;
    m.pixel = CommonManipulatorContext::PixelSize(renderer, p);
    // The view's width grows with the pixel size at the point: with an own pixel of 0.01, a whole
    // width of 8 and a pixel of 0.02 at p, the width there is 16. An own pixel of zero gives width
    // 0, and draw() then skips every particle of non-negative size.
    const double factor = scale.own_pixel > 0 ? m.pixel / scale.own_pixel : 0.0;
    m.width = scale.whole_width * factor;
    return m;
}

ViewMeasures MeasuresAt(const GRenderer& renderer, const Vector3D& p)
{
    return MeasuresAt(renderer, ScaleOf(renderer), p);
}
} // namespace ZivaDraw

void Ziva::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                    unsigned flags)
{
    // The whole rain is one element, so the queue cannot order its particles; draw() does that
    // itself.
    queue.insert_element(new G3D_RQElement(this, type, flags, kRainQueueKind));
}

void Ziva::draw(GRenderer& renderer, RendererType type)
{
    const GTransformation saved = renderer.fromLocalToWorld();
    const Matrix3D g = get_loc_matr();
    const Matrix3D global = make_global();
    // Shift and rotation without the scale, as the particles are stored; anything measured on the
    // unit square must be scaled by hand below.
    renderer.setLocalCSMatrix(Matrix3D::shift(global.get_shift()) * global.get_rotate());
    const Vector3D scale = g.get_scale();
    const bool preview = IsLineDrawing(type);
    if (preview)
    {
        // A plane of 1000 x 1000 has its corners at -500 and 500, and its arrows reach 200 down
        // the local z axis.
        const double hx = scale.x / 2, hy = scale.y / 2;
        const Vector3D corners[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
        for (int i = 0; i < 4; ++i)
            renderer.putLine(corners[i], corners[(i + 1) % 4]);
        for (const Vector3D& c : corners)
            WaterFall2::DrawSymbolArrow(
                renderer, c, c + Vector3D(0, 0, -kRainCornerArrow * scale.z), Vector3D(1, 0, 0));
    }
    const int32_t n = m_state.count;
    const bool snow = m_psys.mode == ZivaEngineFields::kFlakes;
    // Frames to seconds, with the divisor kept at 1 or more: one frame at 25 a second is 0.04 s,
    // so a drop of speed 100 gets a streak 4 long.
    const double streak_time = double(m_visual_time) / std::max(m_psys.fps, 1);
    if (preview)
    {
        const ObjectSelector* selector = ObjectSelector::Get();
        const int mode = selector ? selector->get_draw_mode() : ObjectSelector::DrawNormal;
        const bool shown = m_wireframe && (mode == ObjectSelector::DrawNormal ||
                                           mode == ObjectSelector::ContextDrawNormal);
        // Erasing must repeat the lines already drawn, so in that mode recalc() is not called and
        // the cache stays as it is. Otherwise a computation stopped by Esc draws no particles.
        if (shown && ((selector && selector->isEraseMode()) || !recalc()))
        {
            RenderingProgress progress(ZivaText(IDS_ZIVA_DRAWING_PROGRESS, kRainDrawingText));
            m_progress = &progress;
            PSysCallBackData data;
            data.total = m_state.count;
            // Reads the count afresh rather than using n, which was taken before recalc() could
            // refill the cache.
            for (int32_t i = 0; i < m_state.count; ++i)
            {
                const ZivaParticle& p = m_state.records[i];
                const Vector3D pos = RainPoint(p.pos);
                const double size = double(m_visual_size) * p.size;
                // Skips particles too large in the view, such as those close to the eye: with a
                // clip size of 0.1 and a width of 50, only sizes below 5 are drawn.
                if (size < double(m_clip_size) * ZivaDraw::MeasuresAt(renderer, pos).width)
                {
                    if (!snow)
                        renderer.putLine(pos, pos + RainPoint(p.vel) * streak_time);
                    else
                    {
                        // The star is the two middle lines and the two diagonals of the square
                        // that a filled drawing would show.
                        const ZivaDraw::Axes a = ZivaDraw::AxesOf(p.orientation);
                        const Vector3D x = a.x * (size / 2), y = a.y * (size / 2);
                        renderer.putLine(pos - x, pos + x);
                        renderer.putLine(pos - y, pos + y);
                        renderer.putLine(pos - x - y, pos + x + y);
                        renderer.putLine(pos + x - y, pos - x + y);
                    }
                }
                data.done = i;
                if (psysEvalEnd(data))
                    break;
            }
            // progress ends with this block, so the pointer to it must be cleared first.
            m_progress = nullptr;
        }
        renderer.setLocalCSTransform(saved);
        return;
    }

    // Filled types: the current cache as the render-start hook left it.
    if (snow)
        begin_render(renderer, true);
    // The maximum keeps a negative count from turning into a huge size. The entries point into the
    // cache's records, which must therefore not change until the loop below is done.
    std::vector<ZivaDepthPair> order(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        order[size_t(i)] = {&m_state.records[i],
                            float(renderer.getDepth(RainPoint(m_state.records[i].pos)))};
    // Translucent particles blend over what is already there, so the nearer ones have to come
    // later.
    ZivaDraw::FarthestFirst(order);
    RenderingProgress progress(ZivaText(IDS_ZIVA_DRAWING_PROGRESS, kRainDrawingText), &renderer);
    const StrandLook look{m_ambient, m_diffuse, m_specular, m_power, m_color};
    // Taken once, as it does not depend on the particle.
    const ZivaDraw::ViewScale view_scale = ZivaDraw::ScaleOf(renderer);
    for (size_t k = 0; k < order.size(); ++k)
    {
        // The order leaps through the records: the ones drawn next are
        // fetched while this one is drawn.
        if (k + kRainPrefetchAhead < order.size())
            __builtin_prefetch(order[k + kRainPrefetchAhead].particle);
        const ZivaParticle& p = *order[k].particle;
        const Vector3D pos = RainPoint(p.pos);
        const double size = double(m_visual_size) * p.size;
        const ZivaDraw::ViewMeasures at_pos = ZivaDraw::MeasuresAt(renderer, view_scale, pos);
        if (size < double(m_clip_size) * at_pos.width)
        {
            if (!snow)
            {
                const Vector3D q = pos + RainPoint(p.vel) * streak_time;
                GFColor c = m_color;
                if (m_phong)
                {
                    SurfaceLocalParameters s;
                    s.position = pos;
                    s.eye_direction = renderer.fromLocalPointToEye(pos);
                    // For the strand lighting the normal field carries the direction of the
                    // streak, not that of a surface.
                    s.normal = (q - pos).normalized();
                    c = StrandLight(s, renderer, nullptr, look);
                }
                // The width in pixels is worked out at each end, so the streak tapers with
                // distance: size 2 is 4 pixels wide where a pixel measures 0.5 and 2 where it
                // measures 1. A pixel size of zero gives width 0 instead of a division by zero.
                const double at_q = CommonManipulatorContext::PixelSize(renderer, q);
                renderer.putAALine(pos, q, at_pos.pixel > 0 ? float(size / at_pos.pixel) : 0.0f,
                                   at_q > 0 ? float(size / at_q) : 0.0f, c, m_opacity);
            }
            else
            {
                const ZivaDraw::Axes a = ZivaDraw::AxesOf(p.orientation);
                const double h = size / 2;
                GRenderablePolygon polygon(4);
                // Bit 0 picks the side along x and bit 1 the side along y. The order 0, 1, 3, 2
                // walks round the square; 0, 1, 2, 3 would cross it.
                const int pattern[4] = {0, 1, 3, 2};
                for (int v = 0; v < 4; ++v)
                {
                    const int bits = pattern[v];
                    const double sx = (bits & 1) ? 1 : -1, sy = (bits & 2) ? 1 : -1;
                    SurfaceLocalParameters& s = *polygon.at(v);
                    s.position = pos + a.x * (sx * h) + a.y * (sy * h);
                    s.output.color = m_color;
                    s.output.opacity = m_opacity;
                    s.u = float(bits & 1);
                    s.v = float((bits >> 1) & 1);
                    s.dPdu = a.x;
                    s.dPdv = a.y;
                    s.normal = a.z;
                }
                // A flake may turn either face to the eye, so both sides are drawn.
                renderer.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
            }
        }
        // Strips draw at once: the report is this drawing's own, and Esc
        // is left set so that the whole rendering stops. Both are asked
        // every few particles.
        if ((k + 1) % kRainReportEvery == 0 &&
            (!progress.info(double(k + 1) / double(n)) || GTools::InterruptedByKey()))
            break;
    }
    // Esc leaves just the loop, so the closing call that pairs with begin_render() and the
    // restored transformation are still reached.
    if (snow)
        end_render(renderer);
    renderer.setLocalCSTransform(saved);
}
