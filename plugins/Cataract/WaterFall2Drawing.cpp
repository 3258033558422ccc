/*
 * Turns the waterfall's particles into lit, camera-facing discs in two phases. Preparing walks
 * copies of the stored particles, and then the frame's births, through one frame; psysDrawSeg
 * keeps the stretches of path in a WF2Prepared, and the splash discs are added last. Drawing
 * replays that list: put_prepared sends each piece to draw_trace or draw_pair, look and
 * StrandLight colour it, and put_discs hands the discs to a flip board or to a caller's vector.
 * Preparing has to come first, since both drawing entries return at once while m_prepared is null.
 */
#include "plugins/Cataract/WaterFall2Drawing.h"

#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/CataractResource.h"
#include "plugins/Cataract/WaterFall2.h"

#include "app/viewports/ManipulatorContext.h"
#include "image/PixelMap.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
/// The side of the white picture the spot shader shapes into a disc.
constexpr int kDiscPictureSide = 16;
/// Below this appearance a disc is not drawn.
constexpr float kLeastVisible = 0.0001f;
/// Discs are never smaller than this many pixels.
constexpr double kLeastDiscPixels = 2.0;

// Smooth step with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. The result stays
// within 0 to 1 only for inputs in that range, so callers clamp first.
float WF2Ease(float x)
{
    return x * x * (3 - 2 * x);
}
} // namespace

WaterFall2Shader::WaterFall2Shader() : Shader(MappingShader, "WaterFall2Shader") {}

bool WaterFall2Shader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // Moves the picture coordinates to -1 to 1 around the centre. In the corners the distance
    // reaches about 1.41, so the clamp keeps k from going negative there. At u = 0.75, v = 0.5 the
    // distance is 0.5 and the spot has half its opacity.
    const float x = 2 * s.u - 1, y = 2 * s.v - 1;
    const float k = std::clamp(1 - std::sqrt(x * x + y * y), 0.0f, 1.0f);
    s.output.color = color;
    s.output.opacity = WF2Ease(k) * opacity;
    return true;
}

float WF2Discs::Appearance(float age, float appear_period)
{
    // Handled apart because the formula below would divide by zero. Otherwise the fade runs over
    // ages from -appear_period to 0: with a period of 2, age -1 gives 0.5 and age 0 gives 1.
    if (appear_period == 0)
        return age > 0 ? 1.0f : 0.0f;
    return WF2Ease(std::clamp((age + appear_period) / appear_period, 0.0f, 1.0f));
}

void WF2Discs::Pair(const WF2DiscEnd& a, const WF2DiscEnd& b, double size, double pixel,
                    double screen_distance, float appear_period, std::vector<WF2Disc>& out)
{
    float oa = a.opacity, ob = b.opacity;
    double n_px = pixel > 0 ? size / pixel : kLeastDiscPixels;
    // A disc half a pixel wide is a quarter of the least width, so it is enlarged to two pixels
    // and its opacity multiplied by 0.25 squared, 0.0625, the share of the area it covers. A pixel
    // size of zero or less never gets here and leaves size alone.
    if (n_px < kLeastDiscPixels)
    {
        const float covered = float(n_px / kLeastDiscPixels);
        oa *= covered * covered;
        ob *= covered * covered;
        size = kLeastDiscPixels * pixel;
        n_px = kLeastDiscPixels;
    }
    // A length of 10 pixels with discs 4 pixels wide gives floor(2.5) + 1 = 3 discs. The cap is
    // applied while the count is still a double, because a huge count would not fit the int.
    const double count = std::floor(std::max(screen_distance, 0.0) / n_px) + 1;
    const int n = int(std::min(count, 1e6));
    const float step = 1.0f / float(n);
    const Vector3D dp = (b.position - a.position) * double(step);
    const float dage = (b.age - a.age) * step;
    const GFColor dc = (b.color - a.color) * step;
    // Divided by n twice: once to share the opacity among the discs, once for the step between
    // them. From 1 to 0.4 over 3 discs the values are 0.3, 0.2333 and 0.1667, which add up to 0.7,
    // the mean of the ends.
    const float dop = (ob - oa) * step * step;
    // Starts half a step in, so each disc sits in the middle of its share and a point where two
    // segments meet does not get a disc from both.
    Vector3D p = a.position + dp * 0.5;
    float age = a.age + dage / 2;
    GFColor c = a.color + dc * 0.5f;
    float o = oa * step + dop / 2;
    for (int i = 0; i < n; ++i)
    {
        const float vis = Appearance(age, appear_period);
        if (vis >= kLeastVisible)
            out.push_back(WF2Disc{p, size, c, o * vis});
        p += dp;
        age += dage;
        c += dc;
        o += dop;
    }
}

void WF2Discs::Splashes(const std::vector<WF2Splash>& splashes, double t, float life, float height,
                        float opacity, float size0, float size1, std::vector<WF2Disc>& out)
{
    // Written as a negation so that a NaN life also leaves here, before the division.
    if (!(life > 0))
        return;
    for (const WF2Splash& s : splashes)
    {
        // Share of the splash's life that has passed, negative before it starts. With life 2, a
        // splash from time 1 seen at time 1.5 has f = 0.25: it has moved by a quarter of height
        // times its velocity and keeps three quarters of the opacity.
        const double f = (t - double(s.time)) / double(life);
        if (f < 0 || f > 1)
            continue;
        const vec3f at = s.position + s.velocity * float(double(height) * f);
        out.push_back(WF2Disc{Vector3D(at.x, at.y, at.z), size0 * (1 - f) + size1 * f,
                              GFColor(1, 1, 1), float((1 - f) * double(opacity))});
    }
}

// --- the waterfall's filled drawing --------------------------------------------------------

namespace
{
/// The drawing's progress line when the module's table lacks it.
constexpr const char* kDrawingText = "Drawing Waterfall... %2.1lf%% done. Press Esc to interrupt.";

// Deleter for the board's unique_ptr, which ties shut_down to the delete so that both happen, in
// this order, on every way out of the owning scope.
struct WF2BoardRelease
{
    void operator()(FlipBoard* board) const
    {
        board->shut_down();
        delete board;
    }
};

Vector3D WF2Point(const vec3f& v)
{
    return Vector3D(v.x, v.y, v.z);
}

float WF2Mix(float plain, float foamed, float w)
{
    return (1 - w) * plain + w * foamed;
}
} // namespace

// What one replay needs, held only by reference and pointer, so it must not outlive the board and
// shader of the function that made it. The board may be null only when collected is set, because
// put_discs then returns before using it.
struct WaterFall2::Drawing
{
    GRenderer& renderer;
    RendererType type;
    FlipBoard* board;
    WaterFall2Shader& shader;
    /// When set, the discs go here instead of onto the renderer.
    std::vector<WF2Disc>* collected = nullptr;
};

namespace
{
WF2PieceEnd WF2End(const WF2Particle& p)
{
    return WF2PieceEnd{WF2Point(p.pos), WF2Point(p.vel), p.age, p.foam, p.size};
}
} // namespace

void WaterFall2::discard_drawing()
{
    m_prepared.reset();
}

bool WaterFall2::prepare_drawing()
{
    const int32_t fps = m_psys.fps, substeps = m_psys.substeps;
    // Nothing computed: nothing to draw, and the waterfall stays where it is.
    if (!m_psys.generator || fps < 1 || substeps < 1 || m_state.frame == ParticleArray::kNoFrame)
    {
        m_prepared.reset();
        return false;
    }
    RenderingProgress progress(CataractText(IDS_CATARACT_DRAWING_PROGRESS, kDrawingText));
    auto prepared = std::make_unique<WF2Prepared>();
    // psysDrawSeg writes where m_preparing points and ignores calls while it is null, so pieces
    // are recorded only during the walk below. m_progress points to a local object, so it has to
    // be cleared before this function ends.
    m_preparing = prepared.get();
    m_progress = &progress;
    PSysCallBackData data;
    bool stopped = false;
    const int32_t frame = m_state.frame;
    // With WaterFall2Emitter as the generator, this call also moves the waterfall to the frame and
    // seeds the random numbers that init draws, so it has to come before the births are made.
    const int32_t born = std::max(m_psys.generator->count(frame), 0);
    const double tf = double(frame) / fps, dt = m_psys.step();
    data.total = int64_t(m_state.count) + born;
    for (int32_t i = 0; i < m_state.count && !stopped; ++i)
    {
        data.done = i;
        // Only a copy is advanced: the stored records stay at their frame, and the next
        // preparation starts from the same state.
        WF2Particle copy = m_state.records[i];
        m_psys.advance_steps(substeps, tf, dt, copy, this, data);
        stopped = psysEvalEnd(data);
    }
    for (int32_t j = 0; j < born && !stopped; ++j)
    {
        data.done = int64_t(m_state.count) + j;
        WF2Particle p;
        const float tau = std::clamp(m_psys.generator->init(p), 0.0f, 1.0f);
        const double tb = tf + double(tau) / fps;
        if (m_psys.settle(tb, p, true))
        {
            // With 4 substeps and tau = 0.3, k = ceil(1.2) = 2: the particle goes from its birth
            // to the end of the second substep, then takes the remaining 2 whole ones, and so ends
            // together with the older particles. A tau of 1 leaves none to take.
            const int k = int(std::ceil(double(substeps) * tau));
            const double t2 = tf + k * dt;
            if (m_psys.advance(tb, t2, p, this, data))
                m_psys.advance_steps(substeps - k, t2, dt, p, this, data);
        }
        stopped = psysEvalEnd(data);
    }
    // The emitter moved the waterfall to the frame drawn.
    go_to_frame(CurrentFrame(), GAnimationTrack::Field(0));
    if (!stopped && m_splashes_on)
        WF2Discs::Splashes(m_splashes, double(CurrentFrame()) / fps, m_splash_life_time,
                           m_splash_height, m_splash_opacity, m_splash_size0, m_splash_size1,
                           prepared->splashes);
    // A stopped walk still hands over the pieces gathered so far, but without splashes.
    prepared->stopped = stopped;
    m_progress = nullptr;
    m_preparing = nullptr;
    m_prepared = std::move(prepared);
    return stopped;
}

void WaterFall2::draw_filled(GRenderer& renderer, RendererType type) const
{
    const WF2Prepared* prepared = m_prepared.get();
    if (!prepared)
        return;
    // Board and shader belong to this one call, because put_discs changes their size, place,
    // colour and opacity for each disc, and threads sharing them would mix up their discs.
    std::unique_ptr<FlipBoard, WF2BoardRelease> board(new FlipBoard);
    auto* shader = new WaterFall2Shader;
    board->setTransparent(true);
    board->set_facing_mode(1);
    board->set_apply_shaders(true);
    auto* white = new PixelMap(kDiscPictureSide, kDiscPictureSide, AbstractImage::RGB);
    for (int y = 0; y < kDiscPictureSide; ++y)
        for (int x = 0; x < kDiscPictureSide; ++x)
            white->set_pixel(x, y, RGB_Color(255, 255, 255));
    board->set_picture(white);
    board->attach(shader);
    Drawing d{renderer, type, board.get(), *shader};
    put_prepared(*prepared, d);
}

void WaterFall2::collect_discs(GRenderer& renderer, RendererType type,
                               std::vector<WF2Disc>& out) const
{
    const WF2Prepared* prepared = m_prepared.get();
    if (!prepared)
        return;
    // In the particle frame, as draw puts them.
    const GTransformation saved = renderer.fromLocalToWorld();
    // The piece positions are in the particle frame, and pixel sizes and light are worked out
    // through the renderer's current local frame, so it has to be set during the replay and put
    // back afterwards.
    renderer.setLocalCSMatrix(particle_frame());
    WaterFall2Shader shader;
    Drawing d{renderer, type, nullptr, shader, &out};
    put_prepared(*prepared, d);
    renderer.setLocalCSTransform(saved);
}

void WaterFall2::put_prepared(const WF2Prepared& prepared, Drawing& d) const
{
    for (const WF2Piece& piece : prepared.pieces)
    {
        if (piece.trace_count > 1 && d.type >= RendererType::OpenGL)
            draw_trace(piece.to, prepared.traces.data() + piece.trace_first, piece.trace_count, d);
        else
            draw_pair(piece.from, piece.to, d);
    }
    put_discs(prepared.splashes, d);
}

void WaterFall2::psysDrawSeg(const WF2Particle& from, const WF2Particle& to, float,
                             PSysCallBackData&)
{
    WF2Prepared* prepared = m_preparing;
    if (!prepared)
        return;
    WF2Piece piece{WF2End(from), WF2End(to), 0, 0};
    if (to.trace_count > 1)
    {
        const int n = std::clamp(to.trace_count, 0, WF2Particle::kTraceCapacity);
        // An index rather than a pointer, because the shared vector may move its storage as more
        // traces are added. It has to be taken before the loop appends.
        piece.trace_first = int32_t(prepared->traces.size());
        piece.trace_count = n;
        for (int i = 0; i < n; ++i)
        {
            // The trace is a ring read backwards from its newest entry. In C++ the remainder of a
            // negative number is not positive, hence the added capacity and the second remainder:
            // in a ring of 8, head 1 with i = 3 gives -2, then 6.
            const int slot =
                ((to.trace_head - i) % WF2Particle::kTraceCapacity + WF2Particle::kTraceCapacity) %
                WF2Particle::kTraceCapacity;
            prepared->traces.push_back(WF2Point(to.trace[slot]));
        }
    }
    prepared->pieces.push_back(piece);
}

GFColor StrandLight(const SurfaceLocalParameters& s, GRenderer& r, Shader* owner,
                    const StrandLook& look)
{
    const GTransformation& toWorld = r.fromLocalToWorld();
    const Vector3D t = toWorld.normalToTransformedCS(s.normal).normalized();
    const Vector3D e = (toWorld.dirToTransformedCS(s.eye_direction) * -1.0).normalized();
    // Rounding can push the cosine slightly past 1; the max keeps the root from becoming NaN.
    const double cv = t & e, sv = std::sqrt(std::max(0.0, 1 - cv * cv));
    GFColor diffuse_sum, specular_sum;
    for (Illuminance light(s, r, owner); light; ++light)
    {
        if (light.direction.sqlength() == 0)
            continue;
        const double cl = t & light.direction.normalized();
        const double sl = std::sqrt(std::max(0.0, 1 - cl * cl));
        diffuse_sum += light.color * float(sl);
        // Minus the cosine of the sum of both angles, so it peaks at 1 when they add up to 180
        // degrees. With cl = 0.6 and cv = -0.6 both sines are 0.8, giving 0.64 + 0.36 = 1.
        const double q = sl * sv - cl * cv;
        if (q > 0)
            specular_sum += light.color * float(std::pow(q, double(look.power)));
    }
    return (ShadingLight::gAmbient * look.ambient + diffuse_sum * look.diffuse) * look.color +
           specular_sum * look.specular;
}

// The position is passed apart from p because draw_trace lights many places with the state of one
// particle. The opacity returned is only the foam blend, such as 0.2 and 0.6 at foam 0.25 giving
// 0.3; the fade by age is applied later.
WF2DiscEnd WaterFall2::look(const WF2PieceEnd& p, const Vector3D& position, Drawing& d) const
{
    const float w = std::clamp(p.foam, 0.0f, 1.0f);
    const float ambient = WF2Mix(m_ambient, m_foam_ambient, w);
    const float diffuse = WF2Mix(m_diffuse, m_foam_diffuse, w);
    const float specular = WF2Mix(m_specular, m_foam_specular, w);
    const float power = WF2Mix(m_power, m_foam_power, w);
    const GFColor color = m_color * (1 - w) + m_foam_color * w;
    GRenderer& r = d.renderer;
    SurfaceLocalParameters s;
    s.position = position;
    s.eye_direction = r.fromLocalPointToEye(s.position);
    // StrandLight reads the strand's direction from the normal, so the velocity goes there.
    s.normal = p.velocity.normalized();
    StrandLook strand{ambient, diffuse, specular, power, color};
    WF2DiscEnd end;
    end.position = s.position;
    end.age = p.age;
    end.color = StrandLight(s, r, &d.shader, strand);
    end.opacity = WF2Mix(m_opacity, m_foam_opacity, w);
    return end;
}

void WaterFall2::draw_pair(const WF2PieceEnd& a, const WF2PieceEnd& b, Drawing& d) const
{
    const WF2DiscEnd ea = look(a, a.position, d), eb = look(b, b.position, d);
    GRenderer& r = d.renderer;
    // The larger pixel size makes the discs count as fewer pixels wide, so Pair places more of
    // them and the row stays dense at both ends.
    const double pixel = std::max(CommonManipulatorContext::PixelSize(r, ea.position),
                                  CommonManipulatorContext::PixelSize(r, eb.position));
    const Vector2D sa = r.getPoint(ea.position), sb = r.getPoint(eb.position);
    const double screen = std::hypot(sb.x - sa.x, sb.y - sa.y);
    std::vector<WF2Disc> discs;
    WF2Discs::Pair(ea, eb, double(m_visual_size) * a.size, pixel, screen, m_psg.m_appear_period,
                   discs);
    put_discs(discs, d);
}

void WaterFall2::draw_trace(const WF2PieceEnd& p, const Vector3D* trace, int32_t n,
                            Drawing& d) const
{
    const float vis = WF2Discs::Appearance(p.age, m_psg.m_appear_period);
    if (vis < 0.0001f)
        return;
    // Trace length in frames, used to fade by index: a trace_time of 0.5 at 24 frames per second
    // gives 12, so position 3 keeps three quarters of the opacity.
    const float frames = m_psys.trace_time * float(m_psys.fps);
    double size = double(m_visual_size) * p.size;
    const float o = look(p, p.position, d).opacity;
    // Starts so far away that the spacing test cannot reject the first position.
    Vector3D last(3.4028234663852886e+38, 3.4028234663852886e+38, 3.4028234663852886e+38);
    std::vector<WF2Disc> discs;
    for (int i = 0; i < n; ++i)
    {
        const Vector3D position = trace[i];
        // Positions of exactly zero are passed over, and so are those within 0.3 of a disc size of
        // the last disc placed: for size 10, anything nearer than 3.
        if ((position.x == 0 && position.y == 0 && position.z == 0) ||
            (position - last).length() < 0.3 * size)
            continue;
        const WF2DiscEnd lit = look(p, position, d);
        float oi = (1 - float(i) / frames) * o * vis;
        if (oi < 0)
            break;
        const double pixel = CommonManipulatorContext::PixelSize(d.renderer, position);
        const double n_px = pixel > 0 ? size / pixel : 2;
        if (n_px < 2)
        {
            oi *= float((n_px / 2) * (n_px / 2));
            size = 2 * pixel;
        }
        // With 16 positions each disc keeps a quarter of its opacity, which evens out their
        // overlap. n counts the whole trace, skipped positions included.
        discs.push_back(WF2Disc{position, size, lit.color, oi / std::sqrt(float(n))});
        last = position;
    }
    put_discs(discs, d);
}

void WaterFall2::put_discs(const std::vector<WF2Disc>& discs, Drawing& d)
{
    if (d.collected)
    {
        d.collected->insert(d.collected->end(), discs.begin(), discs.end());
        return;
    }
    GRenderer& r = d.renderer;
    FlipBoard& board = *d.board;
    for (const WF2Disc& disc : discs)
    {
        board.set_size(disc.size, disc.size);
        d.shader.color = disc.color;
        d.shader.opacity = disc.opacity;
        board.set_shift_vector(disc.position);
        // addLocalCSMatrix builds on the current frame, so without this saved copy and the restore
        // below each disc would be placed relative to the one before it.
        const GTransformation saved = r.fromLocalToWorld();
        r.addLocalCSMatrix(board.make_global());
        board.draw(r, d.type);
        r.setLocalCSTransform(saved);
    }
}
