// The rendering of environment maps: a shader's preparation of its cube or
// plane maps, the threads that render one map, and the collector and lock of
// the shaders a render list uses.
#include "scene3d/viewports/EnvironMapRendering.h"

#include "animation/MovieController.h"
#include "base/ScopeExit.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "math/Projector.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/filters/RowBands.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/PolygonShading.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>

namespace
{
/// Shaders nest; deeper than this is taken for a loop.
constexpr int kDeepestShaderNesting = 64;

/// The view direction and up of each cube face, in the order of the faces.
struct EnvironFaceView
{
    Vector3D direction, up;
};
// The index is the face number that PrepareCubeMap counts through, so entry 0 fills `m_maps[0]`.
// Each up vector is perpendicular to its direction; a parallel pair would leave the camera's roll
// undefined. Reordering the entries would put pictures under the wrong faces.
const EnvironFaceView kEnvironFaceViews[EnvironMapShader::kFaces] = {
    {Vector3D(0, 0, 1), Vector3D(-1, 0, 0)}, {Vector3D(0, 0, -1), Vector3D(1, 0, 0)},
    {Vector3D(0, 1, 0), Vector3D(0, 0, 1)},  {Vector3D(0, -1, 0), Vector3D(0, 0, 1)},
    {Vector3D(1, 0, 0), Vector3D(0, 0, 1)},  {Vector3D(-1, 0, 0), Vector3D(0, 0, 1)},
};

// Both arguments are ignored, since the key state is global; returning true asks the renderer to
// stop. The loops of `render_strip` notice it through `interrupted()`.
bool InterruptedByKeyInEnvironMaps(GRenderer&, void*)
{
    return GTools::InterruptedByKeyAtPace();
}

/// The video field the movie controller renders: 1 for the second.
int CurrentFieldOfEnvironMaps()
{
    // Without a movie controller the result is 0, so stills and first fields share one slot. The
    // value indexes `m_field_maps`.
    const MovieController* movie = MovieController::Get();
    return movie && movie->getCurrentField() == GAnimationTrack::second_field ? 1 : 0;
}
} // namespace

// ---------------------------------------------------------------- one map on threads

EnvironMapForkRendering::EnvironMapForkRendering(const EMRenderInfo& info, int buffer_kind,
                                                 const GClippingVolume* clipping)
    : m_info(info), m_buffer_kind(buffer_kind), m_clipping(clipping)
{
}

EnvironMapForkRendering::~EnvironMapForkRendering()
{
    // Non-null only when a picture was drawn and `take_picture` was not called; a picture handed
    // over has left null here.
    delete m_picture;
}

int EnvironMapForkRendering::get_strips_count() const
{
    return BalancedStripsCount(get_rendering_threads_count(), strip_columns());
}

// Which buffer exists decides the renderer's input and output, so `make_buffers` must have
// returned true before this runs; otherwise `m_depth` would be dereferenced as null.
GRenderer* EnvironMapForkRendering::create_renderer()
{
    auto* r = new GFilledPolygonRenderer;
    r->set_renderer_type(PolygonShading(m_info.type));
    r->setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    if (m_clipping)
        r->additional_clipping(*m_clipping);
    if (m_coverage)
    {
        r->setIO(new GRendererABufferInputOutput(*m_coverage), true);
        r->set_antialiasing_scheme(m_coverage->get_antialiasing_scheme());
    }
    else
    {
        r->setIO(new GRendererZBufferInputOutput(*m_depth), true);
        r->set_antialiasing_scheme(0);
    }
    return r;
}

void EnvironMapForkRendering::set_interrupt_function(GRenderer& renderer)
{
    renderer.setInterruptFunc(&InterruptedByKeyInEnvironMaps, nullptr);
}

void EnvironMapForkRendering::prepare_main_thread()
{
    // Set back to 0 in `finalize_main_thread`; the coverage caches are likewise made here and
    // deleted there, so the two methods must stay a pair.
    RenderingProgress::RI_TypeOf_Rendering = 1;
    if (m_coverage)
        m_coverage->initCaches();
    // Line drawings skip this search, because their strips walk `m_info.objects` directly instead
    // of collecting from `m_drawn`.
    if (!IsLineDrawing(m_info.type))
        m_drawn.find(m_info.objects, m_info.type, drawing_flags());
}

unsigned EnvironMapForkRendering::drawing_flags() const
{
    return m_info.draw_hidden ? unsigned(G3D_Object::dfHidden) : 0u;
}

// One strip goes through filter preprocessing, light preparation, drawing, cache flushing and
// filter postprocessing, in that order. Each stage first asks whether the renderer was
// interrupted, so a key press leaves the remaining stages out. Line drawings run neither filters
// nor lights, whatever `apply_filters` says.
void EnvironMapForkRendering::render_strip(GRenderer& r)
{
    // The maps this map's strips would look up answer black, also when
    // it is drawn beside a picture.
    const EnvironMapShader::DrawingMap drawing;
    r.initialize();
    G3D_Scene* scene = G3D_Object::Scene();
    const bool filters = m_info.apply_filters && !IsLineDrawing(m_info.type);
    if (filters)
    {
        if (scene)
            scene->get_filters().preprocess(r, true);
        for (int i = LightSource::getCount(); i-- > 0 && !r.interrupted();)
            if (LightSource::at(i)->isVisible())
                LightSource::at(i)->prepare_to_draw(r);
    }
    if (!r.interrupted())
    {
        if (IsLineDrawing(m_info.type))
        {
            for (long i = 0; i < m_info.objects.getCount() && !r.interrupted(); ++i)
                if (G3D_Object* o = m_info.objects.at(i))
                    o->do_draw(r, RendererType::SoftwareVertex, drawing_flags());
        }
        else
        {
            // The strips collect only the objects that may draw.
            RenderingQueue queue(r);
            m_drawn.collect(queue, r);
            for (long i = 0; i < queue.getCount() && !r.interrupted(); ++i)
                queue.at(i)->perform_draw(r);
        }
    }
    // The strip's first and last columns, both inclusive: an origin of 200 and a width of 100 give
    // 200 to 299. A strip of no width gives `last` below `first`, and the flushes are skipped.
    const long first = r.getProjectorInfo().getResolutionOrigin().x;
    const long last = first + r.raster_width() - 1;
    if (m_coverage && !r.interrupted() && last >= first)
        m_coverage->flushCaches(first, last);
    if (filters && scene && !r.interrupted())
    {
        // The drawn fragments are flushed before the filters see the strip, and the flush after
        // this call carries over whatever the filters drew through the same renderer.
        scene->get_filters().postprocess(r, true);
        if (m_coverage && !r.interrupted() && last >= first)
            m_coverage->flushCaches(first, last);
    }
}

// Turns the finished buffer into the picture. The filters that work on the whole buffer come
// first, because the copy below takes the colours as they stand and later changes would not reach
// the picture.
void EnvironMapForkRendering::relax_main_thread()
{
    Z_Buffer* buffer = m_coverage ? static_cast<Z_Buffer*>(m_coverage.get()) : m_depth.get();
    if (m_info.apply_filters && !IsLineDrawing(m_info.type))
        if (G3D_Scene* scene = G3D_Object::Scene())
        {
            RFilterInfo info{get_projector_info(),
                             GFieldRenderingInfo(GFieldRenderingInfo::BothFields, 1)};
            scene->get_filters().postprocess(*buffer, info);
        }
    // The colours as drawn, opaque where a depth was drawn, read from the
    // buffer the strips drew (a coverage buffer's own picture and depths,
    // which its resolve would copy); both pictures are made with four bytes
    // a pixel, so they are read and written in place, by threads in bands of
    // columns: the depths lie a column after another.
    const Z_Buffer& drawnBuffer = *buffer;
    const int w = drawnBuffer.get_width(), h = drawnBuffer.get_height();
    auto* picture = new PixelMap(w, h, AbstractImage::RGBAlpha);
    InRowBands(w,
               [&](long first, long end, bool)
               {
                   // Columns are taken in blocks so that the depth pointers fit a small array and
                   // each row's colours are read side by side. For 150 columns in one band the
                   // blocks start at 0, 64 and 128 and hold 64, 64 and 22 columns.
                   constexpr long kBand = 64;
                   const float* depths[kBand];
                   for (long x0 = first; x0 < end; x0 += kBand)
                   {
                       const int n = int(std::min(end - x0, kBand));
                       for (int i = 0; i < n; ++i)
                           depths[i] = drawnBuffer[x0 + i];
                       for (int y = 0; y < h; ++y)
                       {
                           const RGBA_Color* in = &drawnBuffer.get_rgba_direct(int(x0), y);
                           RGBA_Color* out = picture->rgba_ptr(int(x0), y);
                           for (int i = 0; i < n; ++i)
                           {
                               // A depth still at `EmptyDepth` means nothing was drawn there, so
                               // alpha becomes 0; the colour is copied either way.
                               const bool drawn = depths[i][y] < Z_Buffer::EmptyDepth;
                               out[i] =
                                   RGBA_Color(in[i].red, in[i].green, in[i].blue, drawn ? 255 : 0);
                           }
                       }
                   }
               });
    delete m_picture;
    m_picture = picture;
}

void EnvironMapForkRendering::finalize_main_thread()
{
    // The base class finishes first, while the coverage caches still exist; only then are they
    // deleted.
    GForkRendering::finalize_main_thread();
    RenderingProgress::RI_TypeOf_Rendering = 0;
    if (m_coverage)
        m_coverage->deleteCaches();
}

namespace
{
/// The depth buffer of the last plane map drawn beside its picture, cleared
/// there for the next map of its size, which then need not make one on the
/// frame's own thread.
std::mutex gSpareDepthLock;
std::unique_ptr<Z_Buffer> gSpareDepth;

/// Maps being drawn beside their pictures: no other map is prepared
/// meanwhile, as while `EnvironMapShader::Busy` is set.
std::atomic<int> gMapsBeside{0};

// Hands out the spare only when both sizes match exactly. Moving it out leaves `gSpareDepth`
// empty, so a second caller gets null and makes its own buffer. A spare of another size stays
// until a later map replaces it.
std::unique_ptr<Z_Buffer> SpareDepth(long width, long height)
{
    std::lock_guard<std::mutex> lock(gSpareDepthLock);
    if (gSpareDepth && gSpareDepth->get_width() == width && gSpareDepth->get_height() == height)
        return std::move(gSpareDepth);
    return nullptr;
}
} // namespace

// Sizes the buffer by the projector information, so that must be set beforehand. Exactly one of
// `m_depth` and `m_coverage` is filled, and the other methods tell the buffer kind by which one it
// is.
bool EnvironMapForkRendering::make_buffers()
{
    const ProjectorInfo& info = get_projector_info();
    const long w = info.getXResolution(), h = info.getYResolution();
    if (w <= 0 || h <= 0)
        return false;
    if (m_buffer_kind == EnvironMapShader::ZBuffer)
    {
        m_depth = SpareDepth(w, h);
        if (!m_depth)
            m_depth = std::make_unique<Z_Buffer>(w, h, AbstractImage::RGBAlpha);
    }
    else
    {
        m_coverage = std::make_unique<A_Buffer>(w, h);
        m_coverage->set_antialiasing_scheme(
            m_buffer_kind == EnvironMapShader::ABufferAntialiased ? 1 : 0);
        m_coverage->set_projector_info(info, m_clipping);
    }
    return true;
}

// The caller becomes the owner of the picture, and the member is nulled so that the destructor
// does not delete it too. The buffers are gone afterwards, so another rendering needs
// `make_buffers` again.
PixelMap* EnvironMapForkRendering::take_picture(bool spare)
{
    PixelMap* picture = m_picture;
    m_picture = nullptr;
    if (spare && m_depth && m_depth->get_format() == AbstractImage::RGBAlpha)
    {
        // As a new one is made.
        m_depth->ClearBuffer(RGB_Color());
        // The clearing above is done before the lock is taken, so other threads wait only for the
        // pointer to move. Any earlier spare is freed by the assignment.
        std::lock_guard<std::mutex> lock(gSpareDepthLock);
        gSpareDepth = std::move(m_depth);
    }
    m_depth.reset();
    m_coverage.reset();
    return picture;
}

PixelMap* EnvironMapForkRendering::render()
{
    if (!make_buffers())
        return nullptr;
    separate_main_thread(false);
    run();
    return take_picture();
}

namespace
{
/// What a plane map drawn beside its picture keeps of its preparation.
struct PlaneMapInputs
{
    // These copies sit in a base class because bases are built in order and destroyed in reverse.
    // EnvironMapForkRendering keeps a reference to the information and a pointer to the clipping,
    // so both must exist before it and outlast it; as ordinary members they would be built too
    // late.
    EMRenderInfo kept_info;
    GClippingVolume kept_clipping;
};

/// A plane map drawn by the threads of the picture that looks it up, ahead
/// of the picture's strips; `done` takes the map on the thread that ends it.
class LeadingPlaneMap : private PlaneMapInputs, public EnvironMapForkRendering
{
public:
    LeadingPlaneMap(const EMRenderInfo& info, const GClippingVolume& clipping, int buffer_kind,
                    std::function<void(PixelMap*, const EMRenderInfo&)> done)
        : PlaneMapInputs{info, clipping},
          EnvironMapForkRendering(kept_info, buffer_kind, &kept_clipping), m_done(std::move(done))
    {
    }
    // Passes on the kept copy of the information, since the one given to the constructor may be
    // gone by the time the map ends.
    void leading_ended() override { m_done(take_picture(true), kept_info); }

private:
    std::function<void(PixelMap*, const EMRenderInfo&)> m_done;
};
} // namespace

// ---------------------------------------------------------------- the shader's side

void EnvironMapShader::InitCollections()
{
    // The list is rebuilt from nothing on each call and stays empty without a scene. An object is
    // entered at its first matching kind, and the `break` keeps it from being entered twice.
    m_excluded.clear();
    if (!G3D_Object::Scene())
        return;
    for (Scene_Iterator it(true); it(); ++it)
        if (G3D_Object* o = it.object())
            for (const char* kind :
                 {"Abstract_BrokenLine3D", "Projector_Manager", "ViewTarget", "LightSource"})
                if (o->isKindOf(kind))
                {
                    m_excluded.emplace_back(o);
                    break;
                }
}

void EnvironMapShader::get_draw_object_list(G3D_Object_List& list)
{
    // Entries of deleted objects are dropped before the comparison below. The list passed in is
    // emptied even when there is no scene, so the caller never sees old contents.
    remove_deleted_objects();
    list.remove_all();
    if (!G3D_Object::Scene())
        return;
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        // The shaded object is left out, as it would otherwise stand in front of its own map's
        // view.
        if (!o || o == m_object)
            continue;
        bool excluded = false;
        for (const GPointer& p : m_excluded)
            excluded = excluded || p.get() == o;
        if (!excluded)
            list.insert(o);
    }
}

// Decides whether maps are due, gathers what both map types need and hands over to PrepareCubeMap
// or PreparePlaneMap. An object that is null, out of view or without a usable box leaves the
// present maps and `m_generate` untouched, so a FirstFrame shader waits until its object is first
// seen.
void EnvironMapShader::prepare_maps(G3D_Object* object, Projector& projector, RendererType type,
                                    GForkRendering* picture)
{
    if (Busy.load() || gMapsBeside.load() > 0 || !object)
        return;
    const Matrix3D global = object->make_global();
    GBox box = object->bounding_box();
    try
    {
        box.modify(global);
    }
    catch (const GException&)
    {
        return;
    }
    if (!projector.isBoxVisible(box))
        return;
    // The test at the top is only a cheap early way out. Two threads can both pass it, but
    // `exchange` returns false to just one of them, and that one goes on.
    if (Busy.exchange(true))
        return;
    // Clears the flag on each way out from here, exceptions included. A plane map still being
    // drawn beside its picture is then covered by `gMapsBeside` instead.
    GScopeExit idle([] { Busy.store(false); });
    // The box was moved by `global` above, so this centre is in the scene's units; it is the
    // viewpoint of the cube faces and a point of the mirror plane.
    m_centre = box.getCenter();
    auto* mesh = g_cast<ProjectableMesh>(object);
    m_rotation = mesh ? mesh->getRotMatrix() : global.get_rotate();

    EMRenderInfo info;
    info.object = object;
    info.projector = &projector;
    info.type = type;
    info.draw_hidden = m_draw_hidden;
    if (auto* port = dynamic_cast<WorldViewPort*>(&projector))
        info.apply_filters = port->need_apply_filters();
    get_draw_object_list(info.objects);

    if (m_map_type == CubeMap)
        PrepareCubeMap(info);
    else if (m_map_type == PlaneMap)
        PreparePlaneMap(info, box, picture);
    if (m_generate == FirstFrame)
        m_generate = Never;
}

// Rebuilds the faces one after another, each between its own MapStarts and MapEnds call. The
// replay shortcut needs all of them: if even one is null, for instance because its rendering had
// no pixels, the whole cube is made again.
void EnvironMapShader::PrepareCubeMap(EMRenderInfo& info)
{
    if (m_generate == Never)
        return;
    // A locked rendering's later parts use the faces of its first part.
    if (m_lock == LockReplay &&
        std::all_of(m_maps.begin(), m_maps.end(), [](const PixelMap* m) { return m != nullptr; }))
        return;
    DeleteCube();
    for (int face = 0; face < kFaces; ++face)
    {
        MapRendering record{this, &info};
        EvokeCallback(MapStarts, &record);
        m_maps[size_t(face)] = BuildCubeFace(info, face);
        EvokeCallback(MapEnds, &record);
    }
}

PixelMap* EnvironMapShader::BuildCubeFace(EMRenderInfo& info, int face)
{
    const EnvironFaceView& view = kEnvironFaceViews[size_t(face)];
    const double fov = double(m_fov) * std::numbers::pi / 180.0;
    // The distance from which a window one unit wide fills the field of view: 90 degrees gives 0.5
    // / tan 45 = 0.5, and 60 degrees gives about 0.866. The camera is set that far ahead of the
    // centre along the face's direction.
    const double d = 0.5 / std::tan(fov / 2.0);
    const CameraParameters_Info camera(m_centre + view.direction * d, view.direction, view.up, 1.0f,
                                       float(fov));
    const GPoint size(m_resolution, m_resolution);
    // No clipping volume is passed, unlike for a plane map: a cube face has no mirror plane to
    // stay in front of.
    EnvironMapForkRendering rendering(info, m_buffer_kind, nullptr);
    rendering.set_projector_info(ProjectorInfo(camera.convert_to_viewport_info(size), size));
    return rendering.render();
}

void EnvironMapShader::PreparePlaneMap(EMRenderInfo& info, const GBox& box, GForkRendering* picture)
{
    const ProjectorInfo& view = info.projector->getProjectorInfo();
    // The map follows the view's resolution: 800 x 600 at a scale of 0.5 gives 400 x 300. The
    // fraction is cut off, so a tiny scale can reach 0, and then no map is made.
    const int w = int(view.getXResolution() * m_map_scale);
    const int h = int(view.getYResolution() * m_map_scale);
    // A map kept from a frame that drew only its water's window is drawn
    // whole once it is kept.
    const bool windowedKept = m_maps[0] && m_maps[0] == m_windowedMap;
    if ((m_generate == Never && !windowedKept) || w <= 0 || h <= 0)
        return;
    const int field = CurrentFieldOfEnvironMaps();
    // A replay draws nothing. It puts back the map recorded for this video field, or leaves the
    // current one in place when none was stored.
    if (m_lock == LockReplay)
    {
        if (PixelMap* kept = m_field_maps[size_t(field)])
            set_plane_map(kept);
        return;
    }
    DeleteCube();
    // The mirror plane passes through the object's centre, with the object's own z axis, turned
    // into the scene, as its normal.
    const Vector3D n = (m_rotation & Vector3D(0, 0, 1)).normalized();
    m_mirror = Mirror(n, m_centre);
    // `m_mirror` reflects points, while `mr`, with its shift removed, reflects directions. Using
    // `m_mirror` on the normal or the up vector would add the plane's offset to them.
    mr = m_mirror;
    mr.set_shift(Vector3D(0, 0, 0));

    // The view's camera mirrored: the plane turned, up turned over, and
    // the window and eye flipped vertically.
    ProjectorInfo mirrored = view;
    mirrored.setPlaneParameters(m_mirror * view.getPlaneOrigin(), mr & view.getPlaneNormal(),
                                -(mr & view.getPlaneUp()));
    // The vertical range from b to b + h becomes -(b + h) to -b. With a bottom of -1 and a height
    // of 3, the range -1 to 2 turns into -2 to 1; the size is unchanged. The eye's y changes sign
    // to match.
    mirrored.setViewportWindowInfo(GViewportWindowInfo(
        Vector2D(view.getLeft(), -(view.getBottom() + view.getHeight())), view.getSize()));
    const Vector3D eye = view.getEyePosition();
    mirrored.setEyePosition(Vector3D(eye.x, -eye.y, eye.z));
    mirrored.setResolution(GPoint(w, h));
    mirrored.setResolutionOrigin(GPoint(int(view.getResolutionOrigin().x * m_map_scale),
                                        int(view.getResolutionOrigin().y * m_map_scale)));

    // Only the mirrored side of the plane, and nothing between the camera
    // and the object.
    GClippingVolume clipping;
    clipping.add_halfspace(m_centre, n);
    Projector camera;
    camera.setProjectorInfo(mirrored);
    const Vector3D from = camera.focusWorldPoint();
    const Vector3D along = mirrored.getPlaneNormal();
    // Finds the box corner nearest to the mirrored camera along its view direction; distances of
    // 12, 9 and 15 would choose 9. With `corner` at -1 the first vertex is always taken, so the
    // starting 0 is never compared.
    double nearest = 0;
    int corner = -1;
    for (int i = 0; i < 8; ++i)
    {
        const double distance = (box.get_vertex(i) - from) & along;
        if (corner < 0 || distance < nearest)
            nearest = distance, corner = i;
    }
    // When the nearest corner is level with or behind the camera, the second half-space is left
    // out and the mirror plane alone clips.
    if (corner >= 0 && nearest > 0)
        clipping.add_halfspace(box.get_vertex(corner), along);

    MapRendering record{this, &info};
    EvokeCallback(MapStarts, &record);
    // A map made anew for every frame is drawn only where this frame's
    // look-ups reach it (a camera's parts and fields look up through the
    // whole picture's view, which the map is made for).
    std::array<int, 4> window{};
    // Only EveryFrame maps may be windowed, since a map that is kept can be looked up later from
    // another view. `window` has meaning only when this is true.
    const bool windowed = m_generate == EveryFrame && PlaneMapWindow(info, w, h, window);
    // Captures by value, because it may run on another thread after this method has returned. The
    // MapEnds call comes before the map is installed, and `map` is null when nothing could be
    // rendered.
    const auto done = [this, windowed, field](PixelMap* map, const EMRenderInfo& drawn)
    {
        MapRendering ended{this, &drawn};
        EvokeCallback(MapEnds, &ended);
        set_plane_map(map);
        m_windowedMap = windowed ? map : nullptr;
        if (m_lock == LockRecord)
            store_plane_map(field, map);
    };
    // Captures by reference, so it must be used only within this call. It has to run before the
    // buffers are made, which take their size from the projector information.
    const auto place = [&](EnvironMapForkRendering& rendering)
    {
        rendering.set_projector_info(mirrored);
        if (windowed)
            rendering.set_window(window[0], window[1], window[2], window[3]);
    };
    if (picture)
    {
        auto lead = std::make_unique<LeadingPlaneMap>(
            info, clipping, m_buffer_kind,
            [this, done](PixelMap* map, const EMRenderInfo& drawn)
            {
                done(map, drawn);
                // The new map is installed before the pending pointer is cleared, and the release
                // store keeps that order for a thread that acquires the null. The count drops
                // last, so no other preparation starts before the map is in place.
                m_pending.store(nullptr, std::memory_order_release);
                --gMapsBeside;
            });
        place(*lead);
        if (lead->make_buffers())
        {
            // The pending pointer and the count are set before `lead_with` gives the rendering
            // away. The ending call-back clears both, so setting them afterwards could leave them
            // set for a map already finished.
            lead->build_to_lead();
            m_pending.store(lead.get(), std::memory_order_release);
            ++gMapsBeside;
            picture->lead_with(std::move(lead));
        }
        else
            done(nullptr, info);
        return;
    }
    EnvironMapForkRendering rendering(info, m_buffer_kind, &clipping);
    place(rendering);
    // Without a picture to lead, the map is complete before this method returns, and the local
    // clipping volume outlives the rendering that points to it.
    done(rendering.render(), info);
}

// Finds which part of the map the object can look up, as first column, first row, column count and
// row count. False means that the whole map is to be drawn, and is the answer whenever the reach
// cannot be bounded.
bool EnvironMapShader::PlaneMapWindow(const EMRenderInfo& info, int columns, int rows,
                                      std::array<int, 4>& window) const
{
    const ProjectorInfo& view = info.projector->getProjectorInfo();
    const int width = int(view.getXResolution()), height = int(view.getYResolution());
    // A width or height of 1 is refused because `mapped` divides by the size less one.
    if (!info.object || width <= 1 || height <= 1 || columns <= 0 || rows <= 0)
        return false;
    // Every point a look-up projects: the object's box, in its own units
    // and in the scene's, each grown across by the reach of a tilted unit
    // normal (the look-up moves a point along the normal's x and y only).
    const Matrix3D global = info.object->make_global();
    const GBox own = info.object->bounding_box();
    const Vector3D reach(kTiltReach, kTiltReach, 0.0);
    GBasicBox grown, scene;
    for (int i = 0; i < 8; ++i)
    {
        grown.add_point(own.get_vertex(i));
        scene.add_point(global * own.get_vertex(i));
    }
    // The scene box is grown before the transformed corners of the grown own box are added below.
    // Growing it afterwards would count the reach twice.
    grown.grow(reach);
    scene.grow(reach);
    const GBox grownBox(grown);
    for (int i = 0; i < 8; ++i)
        scene.add_point(global * grownBox.get_vertex(i));
    Projector camera;
    camera.setProjectorInfo(view);
    const GBox reached(scene);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3D corner = reached.get_vertex(i);
        // A point behind the view plane may project anywhere.
        if (!(camera.getDepth(corner) > 0.0))
            return false;
        const Vector2D at = camera.getPoint(corner);
        if (!std::isfinite(at.x) || !std::isfinite(at.y))
            return false;
        minX = i ? std::min(minX, at.x) : at.x;
        maxX = i ? std::max(maxX, at.x) : at.x;
        minY = i ? std::min(minY, at.y) : at.y;
        maxY = i ? std::max(maxY, at.y) : at.y;
    }
    // The look-ups' pixels (a sample's own, a pixel to spare), clamped as
    // the look-up clamps them, the picture's rows turned over.
    constexpr double kSpare = 2.0;
    const auto pixel = [](double v, int n)
    { return int(std::clamp(std::floor(v), 0.0, double(n - 1))); };
    const int px0 = pixel(minX - kSpare, width), px1 = pixel(maxX + kSpare, width);
    // Picture rows count down from the top, so the largest y gives the first row. With a height of
    // 600, a `maxY` of 400.7 gives 402 after the spare and row 197, and a `minY` of 99.5 gives 97
    // and row 502.
    const int py0 = height - 1 - pixel(maxY + kSpare, height);
    const int py1 = height - 1 - pixel(minY - kSpare, height);
    // The map's pixels the bilinear look-ups weigh, with one to spare.
    const auto mapped = [](int p, int n, int m, int spare)
    {
        // Scales a view pixel to a map pixel, last onto last. From 600 rows to 300, row 197 gives
        // 98 and, less one, 97; row 502 gives 250 and, plus two, 252. The two cover the lower
        // neighbour a bilinear look-up weighs and one to spare.
        const double at = std::floor(double(m - 1) * double(p) / double(n - 1)) + spare;
        return int(std::clamp(at, 0.0, double(m - 1)));
    };
    const int x0 = mapped(px0, width, columns, -1), x1 = mapped(px1, width, columns, 2);
    const int y0 = mapped(py0, height, rows, -1), y1 = mapped(py1, height, rows, 2);
    // A window as large as the map is reported as none, so the map counts as whole and need not be
    // drawn again if it is kept.
    if (x1 < x0 || y1 < y0 || (x0 == 0 && y0 == 0 && x1 == columns - 1 && y1 == rows - 1))
        return false;
    // Both ends are inclusive, hence the added one: rows 97 to 252 make 156.
    window = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

// ---------------------------------------------------------------- the collector and the lock

EnvironMapShaderCollector::EnvironMapShaderCollector(const G3D_Object_List& list,
                                                     unsigned long mode)
{
    collect(list, mode);
}

EnvironMapShaderCollector::EnvironMapShaderCollector(const G3D_ObjectListToRender& list)
{
    collect(list, list.mask());
}

EnvironMapShaderCollector::~EnvironMapShaderCollector() = default;

EnvironMapShader* EnvironMapShaderCollector::shader_at(long i) const
{
    // An index out of range gives null, and callers must also expect null from a pair whose
    // pointer no longer holds a shader.
    return i >= 0 && i < getCount() ? m_pairs[size_t(i)].shader.get() : nullptr;
}

G3D_Object* EnvironMapShaderCollector::object_at(long i) const
{
    return i >= 0 && i < getCount() ? m_pairs[size_t(i)].object.get() : nullptr;
}

// Pairs with a null shader or object are passed over. The cursor already stands behind the
// returned pair, which `prepare_maps` uses to recognise the last one. At the end both results are
// null, and further calls return false until `rewind`.
bool EnvironMapShaderCollector::next(EnvironMapShader*& shader, G3D_Object*& object)
{
    while (m_cursor < m_pairs.size())
    {
        const Pair& pair = m_pairs[m_cursor++];
        shader = pair.shader.get();
        object = pair.object.get();
        if (shader && object)
            return true;
    }
    shader = nullptr;
    object = nullptr;
    return false;
}

void EnvironMapShaderCollector::collect(const G3D_Object_List& list, unsigned long mode)
{
    m_pairs.clear();
    m_cursor = 0;
    for (long i = list.getCount(); i-- > 0;)
        visit_object(list.at(i), mode);
}

void EnvironMapShaderCollector::visit_object(G3D_Object* object, unsigned long mode)
{
    if (!object)
        return;
    const bool any = (mode & G3D_ObjectListToRender::IgnoreState) != 0;
    // A hidden object ends the visit here, so its children are not reached either, even if they
    // are shown themselves, unless the mode ignores the state.
    if (!any && !object->is_shown())
        return;
    if (auto* renderable = g_cast<RenderableObject>(object))
    {
        if (auto* plant = g_cast<Plant>(object))
        {
            // A plant's shaders are found through its materials table, where each entry is
            // searched; other renderable objects offer one root shader.
            if (MaterialsTable* table = plant->get_materials())
                for (long i = 0; i < table->getCount(); ++i)
                    visit_shader(table->at(i), object, 0);
        }
        else
            visit_shader(renderable->get_shaders(), object, 0);
    }
    if (mode & G3D_ObjectListToRender::WithSubObjects)
        for (long i = object->getCount() - 1; i >= 0; --i)
            visit_object(object->at(i), mode);
}

// Searches the shader's children before the shader itself, then the shaders held by mesh areas or
// by a material's table. Depths 0 to 64 are searched and 65 returns, which ends a loop of shaders.
// Pairs are not compared, so a shader reached by two paths is entered twice.
void EnvironMapShaderCollector::visit_shader(Shader* shader, G3D_Object* object, int depth)
{
    if (!shader || depth > kDeepestShaderNesting)
        return;
    for (long i = 0; i < shader->getCount(); ++i)
        visit_shader(shader->at(i), object, depth + 1);
    if (auto* mesh = g_cast<MeshShader>(shader))
    {
        if (AreaCollection* areas = mesh->get_area_collection())
            for (long i = 0; i < areas->getCount(); ++i)
                if (const Area* area = areas->area_at(int(i)))
                    for (long j = 0; j < area->get_contents_count(); ++j)
                        if (auto* texture = g_cast<TextureContents>(area->get_contents(int(j))))
                            visit_shader(texture->get_material(), object, depth + 1);
    }
    else if (auto* material = g_cast<EmulatedMaterial3DS>(shader))
    {
        if (MaterialsTable* table = material->get_entries_table())
            for (long i = 0; i < table->getCount(); ++i)
                visit_shader(table->at(i), object, depth + 1);
    }
    else if (auto* environ = g_cast<EnvironMapShader>(shader))
        m_pairs.push_back(Pair{environ, object});
}

void EnvironMapShaderCollector::prepare_maps(WorldViewPort& port, RendererType type,
                                             GForkRendering* picture)
{
    rewind();
    EnvironMapShader* shader = nullptr;
    G3D_Object* object = nullptr;
    while (!port.rendering_was_canceled() && next(shader, object))
    {
        // Only the last map may be drawn beside the picture: the maps
        // before it are done when it is drawn, as they were.
        GForkRendering* beside = nullptr;
        // The cursor reaches the size only with the final pair. If that pair has become null, no
        // map is given to the picture, and the live pairs before it are drawn here.
        if (picture && m_cursor == m_pairs.size())
            beside = picture;
        if (shader->maps_lock() != EnvironMapShader::LockOff)
        {
            Projector whole;
            // A locked shader's map serves all parts of the frame, so it is made for the whole
            // picture's view. A port whose initial information has no columns falls back to its
            // current view.
            whole.setProjectorInfo(port.get_initial_projector_info().getXResolution() > 0
                                       ? port.get_initial_projector_info()
                                       : port.getProjectorInfo());
            shader->prepare_maps(object, whole, type, beside);
        }
        else
            shader->prepare_maps(object, port, type, beside);
    }
}

EnvironMapsLock::EnvironMapsLock(const G3D_ObjectListToRender& list)
    : EnvironMapShaderCollector(list)
{
    set_state(EnvironMapShader::LockRecord);
}

EnvironMapsLock::EnvironMapsLock(const G3D_Object_List& list, unsigned long mode)
    : EnvironMapShaderCollector(list, mode)
{
    set_state(EnvironMapShader::LockRecord);
}

EnvironMapsLock::~EnvironMapsLock()
{
    // Runs before the base class destructor, so the collected pairs are still there to be
    // unlocked.
    set_state(EnvironMapShader::LockOff);
}

// Shaders that have become null are skipped, and one that was collected twice simply receives the
// same state twice.
void EnvironMapsLock::set_state(EnvironMapShader::LockState state)
{
    for (long i = 0; i < getCount(); ++i)
        if (EnvironMapShader* shader = shader_at(i))
            shader->maps_lock(state);
}
