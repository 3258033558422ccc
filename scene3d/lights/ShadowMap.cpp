/*
 * Keeps a shadow map's camera in step with its light, adds the shadow of clouds, and stores the
 * result in a stream. init_map takes the mutex, lets light_source_changed fit the view, has the
 * base class make the map and then, if a sky counts, makes the clouds mask. For the mask the skies
 * in m_skies are drawn twice from one camera, first without and then with clouds, and the
 * difference says how much light is held back. read passes records of version 21 and below to
 * old_read.
 */
#include "scene3d/lights/ShadowMap.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "platform/kernel.h"
#include "platform/windows_ui.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/SkyBehindShadows.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(ShadowMap, ShadowMaskCommon, &g_h3DModule)

namespace
{
// Bounds both sides of a stored clouds mask, and of an old resolution, before they are used: at
// most 16384 × 16384 one-byte cells.
constexpr uint32_t kMaxMaskSize = 16384;

bool KindOf(const G3D_Object& object, const char* className)
{
    const GMetaClass* meta = GMetaClass::FindByName(className);
    return meta && object.getMetaClass()->isKindOf(*meta);
}

bool IsSky(const G3D_Object& object)
{
    return KindOf(object, "Clouds") || KindOf(object, "NewSkyWithClouds");
}

bool RelativelyDiffer(double a, double b)
{
    // The difference is relative to a: 2 against 2.001 is 0.0005 and counts as equal, 2 against
    // 2.01 is 0.005 and does not. With a = 0 the bound applies to b itself, which avoids the
    // division.
    return a != 0.0 ? std::fabs((a - b) / a) > 0.001 : std::fabs(b) > 0.001;
}

bool InterruptedByKey(GRenderer&, void*)
{
    return GTools::InterruptedByKeyAtPace();
}

/// A band-split rendering of the sky objects into one target.
class SkyRendering : public GForkRendering
{
public:
    SkyRendering(const std::vector<TGPointer<G3D_Object>>& skies, bool colourOnly)
        : m_skies(skies), m_colourOnly(colourOnly)
    {
        separate_main_thread(false);
    }
    void set_interrupt_function(GRenderer& r) override
    {
        r.setInterruptFunc(&InterruptedByKey, nullptr);
    }
    void prepare_main_thread() override { RenderingProgress::RI_TypeOf_Rendering = 2; }
    void finalize_main_thread() override
    {
        GForkRendering::finalize_main_thread();
        RenderingProgress::RI_TypeOf_Rendering = 0;
    }
    void render_strip(GRenderer& r) override
    {
        if (m_colourOnly)
        {
            // The sky without its clouds.
            for (const TGPointer<G3D_Object>& p : m_skies)
                if (auto* sky = dynamic_cast<SkyBehindShadows*>(p.get()))
                {
                    // The first sky that can draw itself without clouds makes the picture and ends
                    // the search; with none the target keeps its black background.
                    sky->draw_without_clouds(r);
                    return;
                }
            return;
        }
        for (const TGPointer<G3D_Object>& p : m_skies)
            if (G3D_Object* o = p.get(); o && !r.interrupted())
                o->do_draw(r, RendererType::SoftwareVertex, G3D_Object::dfHidden);
    }

protected:
    static GFilledPolygonRenderer* MakeRenderer()
    {
        auto* r = new GFilledPolygonRenderer;
        r->set_renderer_type(GFilledPolygonRenderer::PerVertex);
        return r;
    }

private:
    const std::vector<TGPointer<G3D_Object>>& m_skies;
    bool m_colourOnly;
};

class SkyColourRendering : public SkyRendering
{
public:
    SkyColourRendering(const std::vector<TGPointer<G3D_Object>>& skies, PixelMap& target)
        : SkyRendering(skies, true), m_target(target)
    {
        // The clouds are switched off and on again around the drawing.
        set_rendering_threads(1);
    }
    GRenderer* create_renderer() override
    {
        GFilledPolygonRenderer* r = MakeRenderer();
        r->setIO(new GRendererPixelMapInputOutput(m_target, false), true);
        return r;
    }
    int get_rendering_threads_count() const override { return m_threads; }
    void set_rendering_threads(int n) { m_threads = n; }

private:
    PixelMap& m_target;
    int m_threads = 1;
};

class SkyCloudsRendering : public SkyRendering
{
public:
    SkyCloudsRendering(const std::vector<TGPointer<G3D_Object>>& skies, Z_Buffer& target)
        : SkyRendering(skies, false), m_target(target)
    {
    }
    GRenderer* create_renderer() override
    {
        GFilledPolygonRenderer* r = MakeRenderer();
        r->setIO(new GRendererZBufferInputOutput(m_target), true);
        return r;
    }

private:
    Z_Buffer& m_target;
};
} // namespace

ShadowMap::ShadowMap() : ShadowMap(nullptr, false) {}

ShadowMap::ShadowMap(LightSource* light, bool perspective) : m_light(light)
{
    CameraParameters_Info c = m_projector.getCameraInfo();
    // The angle alone picks the projection: 0 is parallel, π/2 a view of 90 degrees. The rest of
    // the projector's camera stays.
    c.angle = perspective ? float(M_PI / 2) : 0.0f;
    m_projector.setCameraInfo(c);
    Projector_Manager::RegisterCallback(Projector_Manager::parameter_changed, &on_light_changed,
                                        this);
}

ShadowMap::~ShadowMap()
{
    // Must name the same event, function and object as the constructor did, or the manager would
    // go on calling a destroyed map.
    Projector_Manager::UnRegisterCallback(Projector_Manager::parameter_changed, &on_light_changed,
                                          this);
}

bool ShadowMap::CamerasDiffer(const CameraParameters_Info& a, const CameraParameters_Info& b)
{
    return Math::DifVect(a.position, b.position, 0.001) ||
           Math::DifVect(a.normal, b.normal, 0.001) || Math::DifVect(a.up, b.up, 0.001) ||
           RelativelyDiffer(a.height, b.height) || RelativelyDiffer(a.angle, b.angle);
}

void ShadowMap::light_source_changed(LightSource& light)
{
    if (get_fresh_event())
        return;
    const CameraParameters_Info L = light.get_camera_info();
    CameraParameters_Info c = m_projector.getCameraInfo();
    switch (light.kind())
    {
    case LightSource::Kind::Point:
        // The eye moves to the light while direction, up and angle stay: focus (0, 0, 5), distance
        // 0.05 and normal (0, 0, 1) give the position (0, 0, 5.05).
        c.position = L.focus() + c.focus_distance() * c.normal;
        break;
    case LightSource::Kind::Parallel:
        // A parallel light turns the view; position and height keep the framing that the view
        // already had.
        c.normal = L.normal;
        c.up = get_up_vector(L.normal);
        break;
    case LightSource::Kind::Spot:
        c = L;
        break;
    case LightSource::Kind::Volumetric:
        c.normal = L.normal;
        c.up = get_up_vector(L.normal);
        c.position = light.get_eye();
        c.height = float(2.0 * light.get_radius());
        break;
    case LightSource::Kind::Other:
        // A light of no known kind leaves the view as it is.
        return;
    }
    // init_map comes here each time, so without this comparison an unmoved light would reset its
    // map at each call.
    if (CamerasDiffer(m_last_camera, c))
    {
        set_view(c);
        // As the projector has it, which is what a read map starts from.
        m_last_camera = m_projector.getCameraInfo();
        reset();
    }
}

bool ShadowMap::init_map(Projector& view, LightSource& light)
{
    if (!m_mutex.lock(300))
        return false;
    GMutexSingleLock held(m_mutex);
    light_source_changed(light);
    if (!ShadowMaskCommon::init_map(view, light))
        return false;
    // Decided only after the base class succeeds, and anew at each such call, so no clouds mask is
    // drawn when no sky counts.
    m_sky_shadow = need_sky_shadow() ? 1 : 0;
    if (m_sky_shadow)
        prepare_sky_shadow(view);
    return true;
}

void ShadowMap::initial_view(const CameraParameters_Info& c)
{
    // A perspective view gets its position from the light, so only a view with angle 0 is fitted
    // to the scene.
    if (!(std::fabs(c.angle) < 1e-12))
        return;
    m_projector.setCameraInfo(c);
    if (G3D_Object* scene = G3D_Object::Scene())
        look_overall(*scene);
}

// ---------------------------------------------------------------- sky shadow

bool ShadowMap::need_sky_shadow()
{
    // One visible sky that is not excluded is enough. A hidden one does not count here, though
    // collect_skies takes it when m_draw_hidden_object is set.
    for (Scene_Iterator it(true); it(); ++it)
        if (G3D_Object* o = it.object(); o && IsSky(*o) && o->is_visible() && !isExcludedObject(o))
            return true;
    return false;
}

void ShadowMap::collect_skies()
{
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        if (!o || !IsSky(*o) || (!o->is_visible() && !m_draw_hidden_object) || isExcludedObject(o))
            continue;
        if (std::none_of(m_skies.begin(), m_skies.end(),
                         [o](const TGPointer<G3D_Object>& p) { return p.get() == o; }))
            m_skies.emplace_back(o);
    }
}

CameraParameters_Info ShadowMap::getCameraInfoToDrawSky() const
{
    CameraParameters_Info c = m_projector.getCameraInfo();
    const Vector3D P = c.position, D = c.normal;
    if (D.z >= 1e-10)
        c.position = Vector3D(P.x + P.z * D.x / D.z, P.y + P.z * D.y / D.z, 0);
    else
        c.position = Vector3D(P.x, P.y, 0);
    // Turned round to look from the scene back towards the light, where the sky is.
    c.normal = -D;
    c.angle = 1.5f;
    return c;
}

void ShadowMap::prepare_sky_shadow(Projector& view)
{
    collect_skies();
    PixelMap sky(1, 1, AbstractImage::RGB);
    // Has to come first: make_clouds_buffer compares its own picture with this one. It also
    // resizes the 1 × 1 image.
    make_sky_buffer(sky, view);
    make_clouds_buffer(sky, view);
}

void ShadowMap::make_sky_buffer(PixelMap& sky, Projector&)
{
    const int n = size();
    sky.resize(n, n);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            sky.set_pixel(x, y, RGB_Color(0, 0, 0));
    SkyColourRendering r(m_skies, sky);
    // make_clouds_buffer sets up the same camera and size; if one changes, the other must too, or
    // pixel (x, y) would show different parts of the sky.
    r.set_projector_info(ProjectorInfo(
        getCameraInfoToDrawSky().convert_to_viewport_info(GPoint(n, n)), GPoint(n, n)));
    r.run();
}

void ShadowMap::make_clouds_buffer(const PixelMap& sky, Projector&)
{
    const int n = size();
    Z_Buffer z(n, n, AbstractImage::RGB);
    {
        SkyCloudsRendering r(m_skies, z);
        r.set_projector_info(ProjectorInfo(
            getCameraInfoToDrawSky().convert_to_viewport_info(GPoint(n, n)), GPoint(n, n)));
        r.run();
    }
    auto mask = std::make_unique<UCharMatrix>(n, n);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
        {
            const GFColor s(sky.get_pixel(x, y)), k(z.GetPixel(x, y));
            // The largest channel difference is the strength of the cloud: 0 stores 255, full
            // light, 0.25 stores int(191.25) = 191, and 1 stores 0. The camera looks the opposite
            // way from the map's, so x is mirrored: with n = 4, column 0 goes to row 3.
            const float e = std::max({std::fabs(s.red - k.red), std::fabs(s.green - k.green),
                                      std::fabs(s.blue - k.blue)});
            (*mask)[n - 1 - x][y] = (unsigned char)(int((1.0f - e) * 255.0f));
        }
    m_clouds_mask = std::move(mask);
}

void ShadowMap::remove_deleted_object()
{
    ShadowMaskCommon::remove_deleted_object();
    RemoveDeleted(m_skies);
}

// ---------------------------------------------------------------- persistence

std::unique_ptr<UCharMatrix> ShadowMap::read_clouds_mask(ipstream& is) const
{
    const uint32_t rows = is.compat_readDWord();
    const uint32_t cols = is.compat_readDWord();
    is.check();
    if (rows > kMaxMaskSize || cols > kMaxMaskSize)
        throw InvalidPStream_Exception(GString("shadow map: absurd size of the clouds mask"));
    is.checkCount(uint64_t(rows) * cols, 1);
    auto mask = std::make_unique<UCharMatrix>(int(rows), int(cols));
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c)
            (*mask)[r][c] = is.readByte();
    is.check();
    return mask;
}

void ShadowMap::write(opstream& os)
{
    os.writeByte(23);
    ShadowMaskCommon::write(os);
    os << m_last_camera;
    // The clouds mask is stored only along with a kept map; the byte tells read whether one
    // follows.
    const bool f = m_generate_map == KeepMap && has_map() && m_sky_shadow && m_clouds_mask;
    os.writeByte(f ? 1 : 0);
    if (f)
        m_clouds_mask->write_matrix(os);
    RemoveDeleted(m_skies);
    os.writeDWord(uint32_t(m_skies.size()));
    for (const TGPointer<G3D_Object>& p : m_skies)
        os.writeStreamablePointer(p.get(), false);
    // Null is written when there is no light or it is not streamable; ReadLight then leaves the
    // reader's light in place.
    os.writeStreamablePointer(dynamic_cast<GStreamable*>(m_light), false);
}

namespace
{
void ReadSkies(ipstream& is, std::vector<TGPointer<G3D_Object>>& skies)
{
    const uint32_t n = is.readDWord();
    is.check();
    is.checkCount(n, 1);
    // Adds to what the list already holds and skips null pointers and repeats; a pointer is read
    // in each pass, even when it is then dropped.
    for (uint32_t i = 0; i < n; ++i)
        if (G3D_Object* o = is.readPointer<G3D_Object>();
            o && std::none_of(skies.begin(), skies.end(),
                              [o](const TGPointer<G3D_Object>& p) { return p.get() == o; }))
            skies.emplace_back(o);
}

/// A stored owner light: the map keeps the light it has when none was
/// stored.
LightSource* ReadLight(ipstream& is, LightSource* present)
{
    GStreamable* object = is.readPointer();
    auto* light = dynamic_cast<LightSource*>(object);
    return light ? light : present;
}

void DropPointer(ipstream& is)
{
    // The value is not used but still has to be read, or the next fields would start at the wrong
    // byte.
    is.readPointer();
}
} // namespace

void ShadowMap::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    if (v <= 21)
    {
        old_read(is, v);
        return;
    }
    if (v > 23)
        throw OldVersionOfClass_Exception(v, "ShadowMap");
    ShadowMaskCommon::read(is);
    CameraParameters_Info stored;
    is >> stored;
    // The stored camera is read just to get past it. The projector's own becomes the reference, so
    // the next light_source_changed compares with the view the map really has.
    m_last_camera = m_projector.getCameraInfo();
    if (is.readByte())
    {
        is.check();
        m_clouds_mask = read_clouds_mask(is);
    }
    ReadSkies(is, m_skies);
    if (v < 23)
        is.readByte();
    m_light = ReadLight(is, m_light);
    is.check();
    // The next successful init_map decides about the sky shadow again.
    m_sky_shadow = 0;
}

void ShadowMap::old_read(ipstream& is, unsigned char v)
{
    // Each version test says which records hold a field, so neither order nor bounds can change.
    // Version 10, for instance, has two rectangles, three flags, the exclusions, a pointer, a
    // camera, another pointer and two single bytes.
    if (v < 4)
        DropPointer(is);
    if (v < 2)
        DropPointer(is);
    if (v < 12)
    {
        GRect a, b;
        a.read_old(is);
        b.read_old(is);
        is.check();
        // The resolution is the far corner of the first rectangle: x = 0 and w = 512 give 512. The
        // second is read just to get past it.
        const int rx = a.x + a.w, ry = a.y + a.h;
        if (rx < 0 || ry < 0 || rx > int(kMaxMaskSize) || ry > int(kMaxMaskSize))
            throw InvalidPStream_Exception(GString("shadow map: absurd resolution"));
        m_projector.set_resolution(GPoint(rx, ry), true);
    }
    if (v >= 15)
        is.readDWord();
    m_use_shadow = is.readByte() ? 1 : 0;
    const uint8_t a = is.readByte();
    is.readByte();
    if (a)
        m_generate_map = GenerateAlways;
    if (v >= 1 && v < 8)
    {
        // An unused collection: freed only when this record made it (a
        // reference may be to any object, this map included).
        const long start = is.tellg();
        GStreamable* c = is.readPointer();
        // A negative start means the stream could not tell its position, and then nothing is
        // freed.
        if (c && start >= 0 && is.tellg() - start > 9)
            GStreamable::destroy(c);
    }
    if (v >= 7)
    {
        const uint32_t n = is.readDWord();
        is.check();
        is.checkCount(n, 1);
        m_excluded_objects.clear();
        for (uint32_t i = 0; i < n; ++i)
            if (G3D_Object* o = is.readPointer<G3D_Object>())
                m_excluded_objects.emplace_back(o);
    }
    if (v >= 3 && v <= 10)
        DropPointer(is);
    if (v >= 5 && v < 12)
    {
        CameraParameters_Info c;
        is >> c;
        is.check();
        // A zero normal gives no view direction, so the projector then keeps its own camera.
        if (c.normal.length() != 0.0)
            m_projector.setCameraInfo(c);
    }
    if (v >= 6 && v <= 10)
        DropPointer(is);
    m_default_excluded_pending = v >= 9 ? is.readByte() : 0;
    if (v >= 10)
        is.readByte();
    if (v >= 12)
        is >> m_projector;
    is.check();
    // Held here until the final check passes, so an exception on the way does not hand over a
    // half-read record's depth map.
    std::unique_ptr<ShadowDepthMap> map;
    if (v >= 13)
    {
        is >> m_last_camera;
        const uint8_t h = is.readByte();
        // read_map needs this flag and the projector, so both are read first. Versions 18 and 19
        // store the flag further down, after the map.
        m_a_buff = v >= 20 ? (is.readByte() != 0) : 0;
        is.check();
        if (h)
            map = read_map(is, m_a_buff != 0, m_projector);
    }
    if (v >= 14)
    {
        if (is.readByte())
        {
            is.check();
            m_clouds_mask = read_clouds_mask(is);
        }
        ReadSkies(is, m_skies);
    }
    m_draw_hidden_object = v >= 16 ? (is.readByte() != 0) : 0;
    if (v >= 17)
        is.readByte();
    if (v >= 18 && v < 20)
        m_a_buff = is.readByte() != 0;
    if (v >= 19)
        m_light = ReadLight(is, m_light);
    if (v >= 21)
        m_lock_on_included = is.readDWord() != 0;
    is.check();
    setDepthMap(std::move(map));
    m_sky_shadow = 0;
}
