/*
 * Draws a sky layer as a function of the viewing direction and supplies what layers share: depths,
 * labels, storage and their order in the scene. The drawing may first push far background depths
 * behind the layer, then asks compute_sample for a pixel's colour and either hands a translucent
 * sample to the A-buffer or blends it over the image and gathers it into runs. Parallel views take
 * a single sample instead. Default depths and tie-breaking serials come from two process-wide
 * atomic counters. A thread-local pair, set by draw_through, lets drawing_snapshot give the layer
 * being drawn its geometry.
 */
#include "plugins/sky/SkyLayer.h"
#include "gui/NamesMapper.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"
#include "plugins/sky/CompoundSky.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <numbers>

G_IMPLEMENT_META(SkyLayer, RenderableObject, &g_hSkyModule)

namespace
{
/// The layer counter of the plug-in; only make_layer_name counts.
std::atomic<int32_t> gLayerCounter{0};
/// The layer a thread draws per pixel and the geometry answering its
/// samples meanwhile.
thread_local const SkyLayer* tDrawing = nullptr;
// Set and restored together with tDrawing; it means something only for the layer tDrawing names.
thread_local ABG_SkyLayer* tSnapshot = nullptr;
/// Serials of the layers made, for ties of depth.
std::atomic<uint64_t> gNextSerial{0};

/// Responder options every layer sets.
constexpr unsigned long kLayerOptions = 0x01;
constexpr unsigned long kLayerOptionsToo = 0x20;
/// Opacity from which a sample is drawn opaque into the depth buffer.
constexpr float kOpaque = 0.9999f;
/// Raster angles below this make a parallel view.
constexpr double kParallel = 1e-12;
/// The view angle of the preview camera (60 degrees, as a float).
constexpr float kPreviewAngle = 1.0471976f;

/// A text for a printf format: each '%' doubled.
GString Literal(const char* text)
{
    // "50% grey" becomes "50%% grey"; a null pointer gives an empty text.
    GString out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        if (*p == '%')
            out += '%';
        out += *p;
    }
    return out;
}

GString LoadText(unsigned id, const char* fallback)
{
    // A string that loads but is empty counts as missing too.
    GString t;
    if (!t.loadString(g_hSkyModule, id) || t.isEmpty())
        t = fallback;
    return t;
}

/// Pixels of one row written as runs of equal colour and depth.
class Runs
{
public:
    Runs(GRenderer& r, long y) : m_r(r), m_y(y) {}
    // Writes the run still open when a row ends or is left early; without it the row's last run
    // would be lost.
    ~Runs() { flush(); }
    void add(long x, const GFColor& c, float depth)
    {
        // The comparison is exact, and the pixel must directly follow the last one. Equal pixels
        // at 3, 4 and 5 followed by one at 7 give a line from 3 to 5 and a new run from 7.
        if (m_open && x == m_last + 1 && c.red == m_color.red && c.green == m_color.green &&
            c.blue == m_color.blue && depth == m_depth)
        {
            m_last = x;
            return;
        }
        flush();
        m_open = true;
        m_first = m_last = x;
        m_color = c;
        m_depth = depth;
    }
    void flush()
    {
        if (m_open)
            m_r.putLine(m_first, m_y, m_depth, m_last, m_y, m_depth, RGB_Color(m_color));
        m_open = false;
    }

private:
    GRenderer& m_r;
    long m_y;
    bool m_open = false;
    long m_first = 0, m_last = 0;
    GFColor m_color;
    float m_depth = 0.0f;
};
} // namespace

// Reads the counter without raising it: after three names were made the depth is 1e8 - 300 =
// 99999700. Layers made without a new name in between share a depth and are told apart by their
// serials.
SkyLayer::SkyLayer()
    : m_depth(FarthestDepth - DepthStep * gLayerCounter.load()),
      m_depth_track(*this, "SkyLayer_m_depth_track",
                    TrackAccessors<&SkyLayer::m_depth, &SkyLayer::m_depth>()),
      m_serial(gNextSerial++)
{
    set_options(kLayerOptions, true);
    set_options(kLayerOptionsToo, true);
}

SkyLayer::~SkyLayer() = default;

GString SkyLayer::make_layer_name(const char* base)
{
    // Raised at naming, so layers constructed after this call start one DepthStep nearer.
    ++gLayerCounter;
    return G3D_Scene::FreeLabel(base);
}

GString SkyLayer::make_layer_name(const GMetaClass& kind)
{
    return make_layer_name(NamesMapper::readable_name_for(&kind));
}

int32_t SkyLayer::layer_counter()
{
    return gLayerCounter.load();
}

void SkyLayer::write(opstream& os)
{
    // read consumes the fields in this same order, starting with this byte, whose value it
    // ignores.
    os.writeByte(0);
    G3D_Object::write(os);
    os << m_depth;
    os << m_depth_track;
    os.writeDWord(uint32_t(m_blend_mode));
}

void SkyLayer::read(ipstream& is)
{
    is.readByte();
    G3D_Object::read(is);
    double depth = 0.0;
    is >> depth;
    // Taken before the input scale is changed below, since both the depth and the later restoring
    // need the old value.
    const double scale = GSUSInfo::InputScale();
    m_depth = depth * scale;
    {
        // The depth track's keys are read as they were stored.
        GSUSInfo::InputScale(GSUSInfo::Scale());
        // Puts the scale back even if reading the track throws, so that what follows in the stream
        // is scaled as before.
        struct Restore
        {
            double scale;
            ~Restore() { GSUSInfo::InputScale(scale * GSUSInfo::Scale()); }
        } restore{scale};
        is >> m_depth_track;
    }
    m_blend_mode = int32_t(is.readDWord());
}

// --- drawing ------------------------------------------------------------------------------

void SkyLayer::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                        unsigned flags)
{
    queue.insert_element(new SkyLayerQueueElement(this, type, flags, 1));
}

void SkyLayerQueueElement::calculate_params(GRenderer& renderer)
{
    RQueueElement::calculate_params(renderer);
    // Done after the base's calculation so that this distance stands. Depths 1e8 and 99999900 give
    // 1e-8 and about 1.000001e-8, a difference a float can still hold, so neighbouring default
    // depths keep their order.
    if (auto* layer = dynamic_cast<SkyLayer*>(object()))
        set_distance(float(1.0 / layer->get_depth()));
}

void SkyLayer::on_created(AbstractCommand&) {}

void SkyLayer::compute_sample(GRenderer&, SurfaceLocalParameters& s)
{
    // Zero opacity makes draw skip the pixel, so a layer without its own compute_sample leaves the
    // image alone.
    s.output.opacity = 0.0f;
    s.output.color = GFColor();
}

void SkyLayer::get_preview_camera(CameraParameters_Info& c)
{
    c.position = Vector3D(0, 0, 0);
    c.normal = Vector3D(0, 1, 0);
    c.up = Vector3D(0, 0, 1);
    c.height = 1.0f;
    c.angle = kPreviewAngle;
}

SurfaceLocalParameters& SkyLayer::blend_over_image(GRenderer& r, SurfaceLocalParameters& s)
{
    const float a = s.output.opacity;
    // The negated test also turns away a NaN opacity. A sample returned here keeps its own colour
    // and opacity.
    if (!(a > 0.0f) || r.getOldDepth(s.output.x, s.output.y) < s.output.depth)
        return s;
    const GFColor c = s.output.color, o(r.getOldColor(s.output.x, s.output.y));
    // For a = 0.5, c = 0.8 and o = 0.5, mixing gives 0.65, adding 0.4 + 0.5 - 0.2 = 0.7, and
    // apply-if-brighter keeps 0.5. The product taken off when adding keeps the result within 1 for
    // inputs within 0 to 1.
    auto blend = [this, a](float c, float o)
    {
        switch (m_blend_mode)
        {
        case AddUsingOpacity:
            return a * c + o - a * c * o;
        case ApplyIfBrighter:
            return std::max(a * c, o);
        default:
            return a * c + (1 - a) * o;
        }
    };
    s.output.color = GFColor(blend(c.red, o.red), blend(c.green, o.green), blend(c.blue, o.blue));
    // The image's colour is already part of the result, so it must not be mixed in again.
    s.output.opacity = 1.0f;
    return s;
}

double SkyLayer::scene_extent()
{
    const float far = FLT_MAX;
    // The box starts inverted so that the first corner sets both ends. If no object counts, it
    // stays inverted and the result is a huge length, not zero.
    Vector3D lo(far, far, far), hi(-far, -far, -far);
    G3D_Scene* scene = G3D_Object::Scene();
    const GMetaClass* sky = &CompoundSky::gMetaClass_;
    if (scene)
        for (G3D_Object_Iterator it(scene); it(); ++it)
        {
            G3D_Object* o = it.object();
            if (!o || (sky && o->isKindOf(sky)))
                continue;
            GBox box = o->bounding_box();
            // Corners are taken after the object's matrix is applied, and all eight are tested
            // because any of them may be the extreme one.
            box.modify(o->get_loc_matr());
            for (int v = 0; v < 8; ++v)
            {
                const Vector3D p = box.get_vertex(v);
                lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
        }
    return (hi - lo).length();
}

void SkyLayer::cover_background(GRenderer& r)
{
    GRendererInputOutput* io = r.getIO();
    const long W = r.raster_width(), H = r.raster_height();
    const float limit = background_threshold();
    // Twice the layer's depth and a little more, so that the layer lies clearly in front of the
    // pixels moved: depth 1e8 moves them to about 2e8.
    const float behind = float(2.0 * (m_depth + 1.0));
    A_Buffer* a = io->HasABuffer() ? io->getABuffer() : nullptr;
    if (a)
    {
        // The A-buffer is addressed with the output's origin added, while the plain depths below
        // are addressed from 0.
        const long x0 = io->get_origin().x, y0 = io->get_origin().y;
        a->flushCaches(x0, x0 + W - 1);
        for (long j = 0; j < H; ++j)
            for (long i = 0; i < W; ++i)
                if (a->GetDepth(x0 + i, y0 + j) >= limit)
                    a->SetDepth(x0 + i, y0 + j, behind);
        return;
    }
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i)
            if (io->get_depth(i, j) >= limit)
                io->set_depth(i, j, behind);
}

void SkyLayer::draw(GRenderer& r, RendererType type)
{
    if (IsLineDrawing(type) || auxiliary() || (!r.getEvaluator() && !m_draw_without_evaluator) ||
        !r.getIO())
        return;
    // The label becomes part of a printf format that also holds the percentage, so its own percent
    // signs have to be doubled.
    GString text = Literal(get_label());
    text += LoadText(IDS_SKY_LAYER_PROGRESS, "  Done: %2.1f percent. Press Esc to interrupt. ");
    RenderingProgress progress(text, &r);
    // Must come before the samples, since blend_over_image compares them with the depths already
    // in the output.
    if (m_cover_background)
        cover_background(r);
    if (r.getProjectorInfo().getRasterAngle() < kParallel)
    {
        draw_uniform(r, type);
        return;
    }
    GRendererInputOutput* io = r.getIO();
    A_Buffer* a = io->HasABuffer() ? io->getABuffer() : nullptr;
    const long W = r.raster_width(), H = r.raster_height();
    const Vector3D eye = r.focusLocalPoint();
    SurfaceLocalParameters s;
    for (long y = 0; y < H; ++y)
    {
        if (r.interrupted())
            break;
        if (!r.get_field_info().row_in_field(y))
            continue;
        Runs runs(r, y);
        for (long x = 0; x < W; ++x)
        {
            // Nothing carries over from the previous pixel, and opacity starts at 1, so a
            // compute_sample that sets no opacity draws opaque.
            s.output = SurfaceOutputParameters();
            s.output.x = x;
            s.output.y = y;
            s.output.opacity = 1.0f;
            s.position = eye;
            // Points from the pixel towards the eye, not out into the sky.
            s.eye_direction = (eye - r.pixelToLocal(int32_t(x), int32_t(y))).normalized();
            compute_sample(r, s);
            if (!(s.output.opacity > 0.0f))
            {
                runs.flush();
                continue;
            }
            // Pending runs are written before the translucent point, keeping the row's output in
            // pixel order. Without an A-buffer a translucent sample is blended into the image
            // below instead.
            if (s.output.opacity < kOpaque && a)
            {
                runs.flush();
                FixedAlloc::PoolManagerRegistry* pools = a->getPMR();
                const float d = s.output.depth, o = s.output.opacity;
                const GFColor& c = s.output.color;
                switch (m_blend_mode)
                {
                case AddUsingOpacity:
                    s.output.element = ABV_M_ADD::create(pools, d, o, c);
                    break;
                case ApplyIfBrighter:
                    s.output.element = ABV_M_MAX::create(pools, d, o, c);
                    break;
                default:
                    s.output.element = ABV_C::create(pools, d, o, c);
                }
                r.putPoint(s.output);
                s.output.element = nullptr;
                continue;
            }
            blend_over_image(r, s);
            runs.add(x, s.output.color, s.output.depth);
        }
    }
}

void SkyLayer::draw_through(GRenderer& r, RendererType type, ABG_SkyLayer& snapshot)
{
    // The earlier pair is saved and put back on every way out, so one drawing may run inside
    // another on the same thread.
    struct Restore
    {
        const SkyLayer* drawing = tDrawing;
        ABG_SkyLayer* snapshot = tSnapshot;
        ~Restore()
        {
            tDrawing = drawing;
            tSnapshot = snapshot;
        }
    } restore;
    tDrawing = this;
    tSnapshot = &snapshot;
    // Qualified so that an override of draw can call draw_through without being entered again.
    SkyLayer::draw(r, type);
}

A_Buffer* SkyLayer::abuffer_of(GRenderer& r, RendererType type)
{
    GRendererInputOutput* io = r.getIO();
    if (!io || !io->HasABuffer() || IsLineDrawing(type) || !r.getEvaluator())
        return nullptr;
    return io->getABuffer();
}

void SkyLayer::put_geometry(A_Buffer& buffer, ABG_SkyLayer* geometry)
{
    // The depth override runs only on accepted geometry; after a refusal the pointer is not used
    // here again.
    if (buffer.putABG(this, geometry) && m_cover_background)
        geometry->OnDraw(&buffer, background_threshold());
}

ABG_SkyLayer* SkyLayer::drawing_snapshot() const
{
    // Another layer asked on this thread gets null rather than a foreign geometry.
    return tDrawing == this ? tSnapshot : nullptr;
}

void SkyLayer::draw_uniform(GRenderer& r, RendererType)
{
    SurfaceLocalParameters s;
    s.output.opacity = 1.0f;
    s.position = r.focusLocalPoint();
    s.eye_direction = r.getDir();
    compute_sample(r, s);
    const long W = r.raster_width(), H = r.raster_height();
    const float d = float(m_depth);
    // Only the sample's colour is used: its opacity, its depth and the blend mode play no part,
    // and the layer's own depth is written.
    const RGB_Color c(s.output.color);
    for (long y = 0; y < H && !r.interrupted(); ++y)
        r.putLine(0, y, d, W - 1, y, d, c);
}

// --- the scene's layers -------------------------------------------------------------------

int SkyLayerCollection::compare(const void* a, const void* b) const
{
    const auto* l = static_cast<const SkyLayer*>(a);
    const auto* m = static_cast<const SkyLayer*>(b);
    if (l->get_depth() < m->get_depth())
        return -1;
    if (l->get_depth() > m->get_depth())
        return 1;
    // Serials differ between layers, so 0 is returned only for a layer compared with itself.
    if (l->creation_serial() != m->creation_serial())
        return l->creation_serial() < m->creation_serial() ? -1 : 1;
    return 0;
}

void collect_sky_layers(SkyLayerCollection& layers)
{
    // Emptied first, so one collection can be filled again after the scene has changed.
    layers.remove_all();
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* layer = static_cast<SkyLayer*>(
                it.object() ? it.object()->cast_to_(SkyLayer::gTypeInfo_) : nullptr))
            layers.insert(layer);
}
