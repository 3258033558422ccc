/*
 * Keeps a terrain's heights in step with its parameters, mesh modifiers and skeleton lines, and
 * draws, picks, saves and loads the result. A new scale time, dispersion or placement marks the
 * skin dirty without solving anything; the hook at the start of a rendering then clears the
 * validity mark and lets smart_rebuild_skin decide whether rebuild_skin must run, so drawing finds
 * finished heights. The hook at the end clears the change marks of the lines, and both hooks drop
 * the cached quadtrees. m_lock covers rebuilding and the quadtree cache, m_boundsLock the lazily
 * made bounds, and gHeightMapLock the OpenGL texture records shared by all terrains.
 */
#include "scene3d/terrain/ZMatrix.h"

#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "math/FMatrix.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Vector2D.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/shader/TopViewTexture.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/TerrainRenderer.h"
#include "scene3d/viewbase/PickAreas.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

G3D_IMPLEMENT_ANIMATABLE_META(ZMatrix, ProjectableMesh, &::G3DStreamBuilder<ZMatrix>)

namespace
{
// Taken up by the sized constructor alone, so a change of default reaches terrains built later and
// leaves existing ones as they are.
float gDefaultScaleTime = 1.0f;
float gDefaultDispersion = 0.73f;
int gLiveCount = 0;
// Raised for each line read from a record, so lines of equal kind sort in the order they were
// stored.
unsigned long gLineSerial = 0;

// Counts of lines read from a record above this are refused.
constexpr uint32_t kMaxLines = 1u << 20;

constexpr unsigned long kFocusState = 0x40;

std::string Label()
{
    char text[32];
    // Uses the count before the new terrain is added to it: with no terrain alive the label is
    // "Landscape0". Constructors must therefore call this before they raise gLiveCount.
    std::snprintf(text, sizeof(text), "Landscape%d", gLiveCount);
    return text;
}
} // namespace

PLine::PLine(GStreamable* modificator, int k, unsigned long s)
    : weak(dynamic_cast<GObject*>(modificator)), inForce(modificator), saved(modificator), kind(k),
      serial(s)
{
}

GStreamable* PLine::get() const
{
    // inForce is a plain pointer that dangles once the modificator is deleted; the weak pointer is
    // what tells. Read inForce through here before following it.
    if (weak.expired())
        return nullptr;
    return inForce;
}

// The power is capped at 15, which gives 32769 nodes a side; at 16 the 65537 nodes would wrap to 1
// in an unsigned short.
ZMatrix::ZMatrix(unsigned short power, float x0, float y0, float dx, float dy)
    : ProjectableMesh(static_cast<unsigned short>((1u << std::min<unsigned>(power, 15)) + 1),
                      static_cast<unsigned short>((1u << std::min<unsigned>(power, 15)) + 1), x0,
                      y0, dx, dy),
      m_scaleTime(gDefaultScaleTime), m_dispersion(gDefaultDispersion)
{
    set_options(0x0001, true);
    set_options(0x0020, true);
    set_options(0x1000, false);
    // One step per 32 nodes and at least 1: 1025 nodes give 32, while 9 nodes would give 0 without
    // the lower limit.
    change_mesh_step(short(std::max(1, int(get_nu()) / 32)));
    set_label(Label().c_str());
    ++gLiveCount;
    setAutoDetails(true);
    register_rendering_callbacks();
    // The forest of its contents, which a read terrain always has.
    insert(new Forester);
}

// The lines, start value, rebuild option and tracks are not in this list and begin at their
// defaults. A copy therefore has to find its lines anew, and its own start value is null.
ZMatrix::ZMatrix(const ZMatrix& other)
    : ProjectableMesh(other), m_iterations(other.m_iterations), m_scaleTime(other.m_scaleTime),
      m_dispersion(other.m_dispersion), m_stepFactor(other.m_stepFactor), m_flags(other.m_flags),
      m_dirty(other.m_dirty), m_lod(other.m_lod)
{
    setAutoDetails(other.isAutoDetails());
    set_label(Label().c_str());
    ++gLiveCount;
    set_options(0x1000, false);
    register_rendering_callbacks();
}

// Sets no label and inserts no forest, since read fills the object afterwards. It still counts
// itself and registers the hooks, because the destructor undoes both for every terrain.
ZMatrix::ZMatrix(StreamableInit init) : ProjectableMesh(init)
{
    ++gLiveCount;
    register_rendering_callbacks();
}

ZMatrix::~ZMatrix()
{
    // The forest it made for itself goes with it, also when it is deleted
    // without being shut down (which destroys it with the other children).
    for (long i = getCount() - 1; i >= 0; --i)
        if (auto* forest = dynamic_cast<Forester*>(GResponder::at(i)))
            GStreamable::destroy(forest);
    drop_lod_renderer();
    --gLiveCount;
    if (m_startValue)
    {
        m_startValue->shut_down();
        delete m_startValue;
    }
    // The hooks hold a bare pointer to this terrain. Reason, function and pointer must match those
    // of register_rendering_callbacks, or a later rendering would call into freed memory.
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                              &RenderingBeginningCallBack, this);
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawEnded,
                                              &RenderingEndedCallBack, this);
}

void ZMatrix::register_rendering_callbacks()
{
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                            &RenderingBeginningCallBack, this);
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded,
                                            &RenderingEndedCallBack, this);
}

void ZMatrix::drop_lod_renderer()
{
    // Empties the cache but keeps the cache object. A drawing that already took its quadtree from
    // render_terrain holds a shared_ptr, so clearing here cannot free it in mid-drawing.
    GSingleLock lock(m_lock);
    if (m_lodRenderers)
        m_lodRenderers->clear();
}

void ZMatrix::RenderingBeginningCallBack(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<ZMatrix*>(data);
    self->drop_lod_renderer();
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (i && i->viewport && i->renderer_type >= RendererType::Wireframe)
    {
        // Forces one fresh check of the inputs per rendering. Once that check has set the mark
        // again, the prepare_to_draw calls made while drawing return early.
        self->m_skinValid = 0;
        // Rebuilt here, before the drawing threads start: one of them
        // rebuilding it while the others read the heights would race.
        self->prepare_to_draw();
    }
}

void ZMatrix::RenderingEndedCallBack(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<ZMatrix*>(data);
    self->drop_lod_renderer();
    // The changes the rendering has seen are done with.
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (i && i->viewport && i->renderer_type >= RendererType::Wireframe)
    {
        GSingleLock lock(self->m_lock);
        self->clear_line_changes();
    }
}

std::shared_ptr<const TerrainLODBounds> ZMatrix::lod_bounds()
{
    // The bounds are built while this non-recursive mutex is held, so their constructor must not
    // call lod_bounds or reset_bounding_box on the same terrain. Callers keep their shared_ptr,
    // which outlives a later reset.
    std::lock_guard<std::mutex> lock(m_boundsLock);
    if (!m_lodBounds)
        m_lodBounds = std::make_shared<const TerrainLODBounds>(*this);
    return m_lodBounds;
}

void ZMatrix::reset_bounding_box()
{
    ProjectableMesh::reset_bounding_box();
    std::lock_guard<std::mutex> lock(m_boundsLock);
    m_lodBounds.reset();
}

// Replaces the heights only and drops the box and bounds derived from them. The skin is not marked
// dirty, so the assigned heights stay until some input calls for a rebuild.
ZMatrix& ZMatrix::operator=(const FMatrix& heights)
{
    FMatrix::operator=(heights);
    reset_bounding_box();
    return *this;
}

void ZMatrix::set_scale_time(float v)
{
    // The animation track applies its values through this setter, so a track that holds still must
    // not cause a new solution at every step.
    if (v != m_scaleTime)
    {
        m_scaleTime = v;
        m_dirty = 1;
    }
}

void ZMatrix::set_dispersion(float v)
{
    if (v != m_dispersion)
    {
        m_dispersion = v;
        m_dirty = 1;
    }
}

void ZMatrix::SetDefaultScaleTime(float v)
{
    gDefaultScaleTime = v;
}

void ZMatrix::SetDefaultDispersion(float v)
{
    gDefaultDispersion = v;
}

void ZMatrix::set_visible(bool on)
{
    // Bit 0 is stored the other way round: set means hidden, so a flag word of 0 is a visible
    // terrain that casts no shadow. The base class keeps its own invisible mark, which is set
    // alongside.
    m_flags = on ? (m_flags & ~1u) : (m_flags | 1u);
    set_invisible(!on);
}

void ZMatrix::set_CastShadow(bool on)
{
    m_flags = on ? (m_flags | 2u) : (m_flags & ~2u);
}

bool ZMatrix::get_option_rebuild_skin(unsigned short value) const
{
    // On a grid that is not square with 2^p + 1 nodes the value asked for plays no part: the
    // answer is true just when the stored option is 0.
    if (get_power_two() == -1)
        return m_rebuildOption == 0;
    return m_rebuildOption == value;
}

void InsertSkeletonLine(std::vector<PLine>& lines, const PLine& line)
{
    // Equality compares the modificator while the order compares kind and serial, so a duplicate
    // may sit anywhere and needs the linear search. With serials 1 and 3 present, a line of the
    // same kind with serial 2 goes between them.
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.insert(std::upper_bound(lines.begin(), lines.end(), line), line);
}

void ZMatrix::insert_line(const PLine& line)
{
    InsertSkeletonLine(m_lines, line);
}

int ZMatrix::get_power_two() const
{
    const int n = get_nu();
    if (n != get_nv() || n < 2)
        return -1;
    const int m = n - 1;
    // A power of two has a single bit set, so m & (m - 1) is 0: 33 nodes give m = 32 and p = 5,
    // while 34 give 33 & 32 = 32 and are refused. Two nodes give p = 0.
    if ((m & (m - 1)) != 0)
        return -1;
    int p = 0;
    while ((1 << p) < m)
        ++p;
    return p;
}

void ZMatrix::changeNumberPoints(short power)
{
    // A power outside 0 to 15 is ignored without notice, for the same node limit as in the
    // constructor.
    if (power < 0 || power > 15)
        return;
    const auto n = static_cast<unsigned short>((1u << power) + 1);
    ProjectableMesh::changeNumberPoints(n, n);
    m_dirty = 1;
    object_modified();
}

void ZMatrix::set_new_size(double size)
{
    const int nu = get_nu(), nv = get_nv();
    if (nu < 2 || nv < 2)
        return;
    // The size spans the gaps between nodes, one fewer than the nodes: a size of 320 over 33 nodes
    // gives a step of 10.
    resize_xy_plan(float(size / (nu - 1)), float(size / (nv - 1)));
    object_modified();
}

ZMatrix* ZMatrix::create_submesh(short k)
{
    const int p = get_power_two();
    if (p < 0 || p + k < 0 || p + k > 15)
        return nullptr;
    // The step shrinks as the node count grows, so the extent stays the same. From p = 5 and a
    // step of 8, k = 1 gives 65 nodes 4 apart and k = -1 gives 17 nodes 16 apart, all 256 across.
    // The range check above also keeps both shifts within 15 bits.
    float f;
    if (k > 0)
        f = 1.0f / float(1 << k);
    else
        f = float(1 << -k);
    auto* sub = new ZMatrix(static_cast<unsigned short>(p + k), get_x(0), get_y(0), get_dx() * f,
                            get_dy() * f);
    sub->set_loc_matr(get_loc_matr());
    sub->m_iterations = m_iterations;
    sub->m_scaleTime = m_scaleTime;
    sub->m_dispersion = m_dispersion;
    sub->m_stepFactor = m_stepFactor;
    return sub;
}

double ZMatrix::koefficients(unsigned short, unsigned short)
{
    // A draw of 0 gives 10 * scale time * (1 - dispersion) and a draw of 1 gives 10 * scale time:
    // 2.7 and 10 with the built-in defaults. The node indices are unused here, but each call
    // advances the generator, so the order of calls affects the terrain.
    const double r = Math::Rand();
    return 10.0 * m_scaleTime * ((1.0 - m_dispersion) + r * m_dispersion);
}

short ZMatrix::get_auto_step() const
{
    const int p = get_power_two();
    if (p == -1)
        return 1;
    // The table begins at power 5: 129 nodes (p = 7) give a step of 2, and 1025 nodes (p = 10)
    // give 8.
    switch (p - 5)
    {
    case 0:
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    case 5:
        return 8;
    case 6:
        return 16;
    case 7:
        return 50;
    case 8:
        return 100;
    default:
        return 50;
    }
}

void ZMatrix::set_loc_matr(const Matrix3D& m)
{
    // Skeleton lines are projected through the terrain's global matrix, so moving the terrain
    // changes where they meet the grid and the heights must be solved again.
    m_dirty = 1;
    G3D_Object::set_loc_matr(m);
}

void ZMatrix::set_state(unsigned long flags, unsigned char on)
{
    if (flags & kFocusState)
    {
        // Both marks hold just for the length of the base call: a draw that it sets off shows the
        // surface without the forest.
        set_options(0x1000, true);
        m_surfaceOnly = 1;
        G3D_Object::set_state(flags, on);
        set_options(0x1000, false);
        m_surfaceOnly = 0;
        return;
    }
    G3D_Object::set_state(flags, on);
}

void ZMatrix::update_skin()
{
    // Without this smart_rebuild_skin would return at once. It does not force a rebuild: with
    // clean inputs the skin is merely marked valid again.
    m_skinValid = 0;
    smart_rebuild_skin();
}

void ZMatrix::prepare_to_draw()
{
    if (get_option_rebuild_skin(1))
        smart_rebuild_skin();
}

void ZMatrix::smart_rebuild_skin()
{
    // rebuild_skin takes the same lock again on this thread, so m_lock has to stay re-entrant.
    GSingleLock lock(m_lock);
    if (m_skinValid)
        return;
    // The dirty flag comes first because it is cheap; the other tests gather modifiers and lines.
    // When the rebuild option is 0, rebuild_skin returns early and the skin stays unmarked, so the
    // next call tests again.
    if (m_dirty || modifiers_changed(MeshModifierBehaviour::PreProcess) || lines_changed() ||
        modifiers_changed(MeshModifierBehaviour::PostProcess))
        rebuild_skin();
    else
        m_skinValid = 1;
}

bool ZMatrix::modifiers_changed(int mode)
{
    TGSortedVector<TMeshModifierBehaviour> modifiers;
    if (mode == MeshModifierBehaviour::PreProcess)
        MeshModifierBehaviour::get_pre_process_modifiers(this, modifiers);
    else
        MeshModifierBehaviour::get_post_process_modifiers(this, modifiers);
    // A change to a disabled modifier is passed over here, as rebuild_skin would not apply that
    // modifier either.
    for (long k = 0; k < modifiers.getCount(); ++k)
        if (MeshModifierBehaviour* m = modifiers[k].get();
            m && m->get_enabled() && m->get_changed())
            return true;
    return false;
}

// Starts from cleared heights and runs modifiers, solution and post-process groups in that order,
// since each stage works on what the one before left. Option 0 switches the whole rebuild off and
// leaves the heights alone.
void ZMatrix::rebuild_skin()
{
    if (get_option_rebuild_skin(0))
        return;
    {
        GSingleLock lock(m_lock);
        set_need_make_map(true);
        object_modified();
        clear();
        // Before the solution the lowest priority applies first.
        TGSortedVector<TMeshModifierBehaviour> before;
        MeshModifierBehaviour::get_pre_process_modifiers(this, before);
        for (long k = before.getCount(); k-- > 0;)
            if (MeshModifierBehaviour* m = before[k].get(); m && m->get_enabled())
                m->apply();
        run_solution();
        MeshModifierGroupList(this).build_and_apply();
        // For other grids the dirty flag stays as run_solution left it, so an interrupted solution
        // is still known to be unfinished.
        if (get_power_two() == -1)
            m_dirty = 0;
        // Set even if the solution was interrupted, so the same rendering does not start it again;
        // the dirty flag brings the retry once the next rendering clears this mark.
        m_skinValid = 1;
        // The solution wrote the heights.
        reset_bounding_box();
    }
    // The call-backs receive the address of this local pointer, good only during the call. This
    // function's own lock is released by now, but a caller such as smart_rebuild_skin still holds
    // its own, so a call-back must not wait for a thread that needs m_lock.
    ZMatrix* self = this;
    EvokeCallback(skin_rebuilt, &self);
}

void ZMatrix::clear_skin()
{
    if (m_startValue)
    {
        m_startValue->shut_down();
        delete m_startValue;
        m_startValue = nullptr;
    }
    clear();
}

void ZMatrix::storeStartValue()
{
    // The copy is made before the old start value goes, so a failed copy leaves the old one in
    // place. As a copy begins without a start value, repeated storing builds no chain.
    auto* copy = new ZMatrix(*this);
    if (m_startValue)
    {
        m_startValue->shut_down();
        delete m_startValue;
    }
    m_startValue = copy;
}

void ZMatrix::getBoundaryAttribute(BitMatrix& bits)
{
    if (bits.get_nu() != get_nu() || bits.get_nv() != get_nv())
        bits.resize(short(get_nu()), short(get_nv()));
    // The bits are cleared even when the grid turns out to be empty; the test after the loop keeps
    // get_nu() - 1 from wrapping to 65535 on a grid without nodes.
    for (int u = 0; u < get_nu(); ++u)
        for (int v = 0; v < get_nv(); ++v)
            bits.cleare_bit(u, v);
    if (get_nu() < 1 || get_nv() < 1)
        return;
    const Vector2D low(get_x(0), get_y(0));
    const Vector2D high(get_x(static_cast<unsigned short>(get_nu() - 1)),
                        get_y(static_cast<unsigned short>(get_nv() - 1)));
    const Vector2D step(get_dx(), get_dy());
    const Matrix3D global = make_global();
    // Works from the stored lines, not from a new search of the scene. A line whose modificator
    // was deleted yields null and is passed over.
    for (const PLine& l : m_lines)
        if (auto* m = dynamic_cast<LandscapeModificator*>(l.get()))
            m->projected(global, low, high, step, &bits, nullptr);
}

void ZMatrix::draw(GRenderer& renderer, RendererType type)
{
    draw_surface(renderer, type);
    // Only a terrain without an owner draws a forest, and only the first one among its children.
    if (!m_surfaceOnly && !get_owner())
        for (long i = 0; i < getCount(); ++i)
            if (auto* forester = g_cast<Forester>(G3D_Object::at(i)))
            {
                forester->draw_forest(renderer, type);
                break;
            }
}

void ZMatrix::draw_surface(GRenderer& renderer, RendererType type)
{
    if (type >= RendererType::Wireframe)
        prepare_to_draw();
    // A shadow pass asks the shadow flag and not the visible flag, so a hidden terrain can still
    // cast a shadow.
    if (rendering_for_shadow_map(renderer, type))
    {
        if (!get_CastShadow())
        {
            G3D_Object::draw(renderer, type);
            return;
        }
    }
    else if (!get_visible())
    {
        G3D_Object::draw(renderer, type);
        return;
    }
    if (type == RendererType::Skeleton)
    {
        RGB_Color color;
        ObjectSelector* selector = ObjectSelector::Get();
        // A selector that gives this terrain no colour keeps it out of the skeleton view
        // altogether. Without a selector the default colour and mode 0 apply.
        if (selector && !selector->get_color(color, this))
            return;
        const int mode = selector ? selector->get_draw_mode() : 0;
        // Other views show the terrain's box and the lines of its surface.
        if (getColorScheme() <= 2 && (mode == 0 || mode == 2) && draw_height_map(renderer))
            return;
        renderer.putBox(bounding_box(), color);
        draw_surface_lines(renderer, color);
        G3D_Object::draw(renderer, RendererType::Skeleton);
        return;
    }
    // Level of detail needs a square grid of at least 3 nodes a side: get_power_two gives -1 for
    // other shapes and 0 for 2 nodes. What fails a condition here is drawn by the ordinary mesh
    // path.
    if (IsSoftware(type) && get_enable_lod() && renderer.use_3D_clipping() && get_power_two() > 0 &&
        !get_invisible())
    {
        RenderableMesh::draw(renderer, type);
        if (must_render(renderer, type))
            render_terrain(renderer, false);
        return;
    }
    ProjectableMesh::draw(renderer, type);
}

namespace
{
/// The height-map texture of one OpenGL context (each layer of each view
/// draws in a context of its own) and the map it holds, as made.
struct HeightMapTexture
{
    unsigned id = 0;
    const PixelMap* map = nullptr;
    unsigned long made = 0;
};
// Guards both maps and the counter below. It is held through the whole height-map drawing, so
// views drawing in different threads take turns.
std::mutex gHeightMapLock;
std::map<HGLRC, HeightMapTexture> gHeightMapTextures;
// Counts the maps made: a map made anew (perhaps where a freed one lay)
// goes into every context's texture again.
unsigned long gMapsMade = 0;
std::map<const PixelMap*, unsigned long> gMapMade;
// How far a view's direction may be from straight down.
constexpr double kStraightDown = 1e-6;
} // namespace

bool ZMatrix::draw_height_map(GRenderer& renderer)
{
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (!gl || gl->isPerspective())
        return false;
    const Vector3D dir = gl->getWorldDir().normalized();
    // For small angles the distance between two unit vectors is about the angle in radians, so a
    // tilt of 0.001 is already refused.
    if ((dir - Vector3D(0, 0, -1)).length() > kStraightDown)
        return false;
    std::lock_guard<std::mutex> lock(gHeightMapLock);
    // rebuild_skin asks for a new map, and the first view to draw afterwards makes it. The raised
    // number tells the other contexts that their texture is out of date, even if the new map has
    // the old address.
    if (get_need_make_map() || !get_height_map())
    {
        make_map();
        if (const PixelMap* made = get_height_map())
            gMapMade[made] = ++gMapsMade;
    }
    PixelMap* map = get_height_map();
    if (!map)
        return false;
    gl->enable(OpenGLRenderer::gTexture2D, true);
    HeightMapTexture& texture = gHeightMapTextures[OpenGLRenderer::CurrentContext()];
    // A remembered id may no longer name a texture in this context, so it is tested before use and
    // a new one is made if needed.
    const bool lost = !texture.id || !gl->is_texture(texture.id);
    if (lost)
        gl->gen_texture_uid(1, &texture.id);
    gl->bind_texture(texture.id);
    const unsigned long made = gMapMade[map];
    if (lost || texture.map != map || texture.made != made)
    {
        gl->setTexture(*map, OpenGLRenderer::gDecal);
        texture.map = map;
        texture.made = made;
    }
    // Under everything of the scene.
    double bottom = bounding_box().getOrigin().z;
    if (G3D_Scene* scene = G3D_Object::Scene())
    {
        const GBasicBox world = scene->get_deep_bounds(scene->make_global());
        // The lowest point of the scene is turned into the terrain's own coordinates, as the quad
        // is drawn in them. A terrain bottom of 0 over a scene reaching down to -12 puts the quad
        // at -12; a result that is not finite is dropped.
        const double z = (make_local() * Vector3D(0, 0, world.origin().z)).z;
        if (std::isfinite(z))
            bottom = std::min(bottom, z);
    }
    const double x0 = get_x(0), y0 = get_y(0), x1 = get_x_last(), y1 = get_y_last();
    gl->setColor(RGB_Color(255, 255, 255));
    gl->begin(OpenGLRenderer::gQuads);
    gl->setTexCoords(0, 0);
    gl->putVertex(Vector3D(x0, y0, bottom));
    gl->setTexCoords(1, 0);
    gl->putVertex(Vector3D(x1, y0, bottom));
    gl->setTexCoords(1, 1);
    gl->putVertex(Vector3D(x1, y1, bottom));
    gl->setTexCoords(0, 1);
    gl->putVertex(Vector3D(x0, y1, bottom));
    gl->end();
    // Texturing is switched off again so that what is drawn next in this context does not pick up
    // the map.
    gl->enable(OpenGLRenderer::gTexture2D, false);
    return true;
}

bool ZMatrix::create_global_texture(PixelMap& out)
{
    constexpr int kSampled = 256, kTexture = 64;
    Shader* shaders = get_shaders();
    MeshShader* areas = MeshShader::Of(this);
    // Without shaders or areas the output is left untouched.
    if (!shaders || !areas)
        return false;
    ShadeTopViewTexture(*this, *shaders, *areas, kSampled, kTexture, out);
    return true;
}

void ZMatrix::draw_surface_lines(GRenderer& renderer, const RGB_Color& color)
{
    const int nu = get_nu(), nv = get_nv();
    if (nu < 2 || nv < 2)
        return;
    // Rounds the step up so that at most 16 strips result: 33 nodes give 31 / 16 + 1 = 2, which
    // means lines at 0, 2 ... 32. The lower limit of 1 is for very small grids.
    const int su = std::max(1, (nu - 2) / kSurfaceLines + 1),
              sv = std::max(1, (nv - 2) / kSurfaceLines + 1);
    const auto at = [this](int u, int v)
    {
        const auto i = static_cast<unsigned short>(u), j = static_cast<unsigned short>(v);
        return Vector3D(get_x(i), get_y(j), get_z(i, j));
    };
    // Each line runs through every node of its row or column, the last one
    // included, so that the outline follows the edges of the surface.
    const auto line = [&](int u0, int v0, int du, int dv, int count)
    {
        for (int k = 0; k + 1 < count; ++k)
            renderer.putLine(at(u0 + k * du, v0 + k * dv), at(u0 + (k + 1) * du, v0 + (k + 1) * dv),
                             color);
    };
    // The clamp makes the last row a stop even if the step does not divide evenly: 34 nodes with a
    // step of 3 end at 30, 33. Leaving by equality draws that row exactly once.
    for (int u = 0;; u = std::min(u + su, nu - 1))
    {
        line(u, 0, 0, 1, nv);
        if (u == nu - 1)
            break;
    }
    for (int v = 0;; v = std::min(v + sv, nv - 1))
    {
        line(0, v, 1, 0, nu);
        if (v == nv - 1)
            break;
    }
}

namespace
{
/// The most cells a side of the surface a pick picture fills.
constexpr int kPickCells = 64;

/// A terrain is picked anywhere over its surface: the surface in its
/// colour code, on a grid of at most kPickCells cells a side.
void FillTerrain(G3D_Object& object, GRenderer& renderer, RendererType)
{
    auto* terrain = dynamic_cast<ZMatrix*>(&object);
    if (!terrain || !terrain->get_visible() || terrain->get_nu() < 2 || terrain->get_nv() < 2)
        return;
    RGB_Color code;
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector || !selector->get_color(code, terrain))
        return;
    // The vertices below are in the terrain's own coordinates, so its placement has to be set
    // first.
    renderer.setLocalCSMatrix(terrain->make_global());
    const int nu = terrain->get_nu(), nv = terrain->get_nv();
    // Rounded up as in draw_surface_lines: 131 nodes give 129 / 64 + 1 = 3 and 44 cells, the last
    // of them cut to the edge, from 129 to 130.
    const int su = std::max(1, (nu - 2) / kPickCells + 1),
              sv = std::max(1, (nv - 2) / kPickCells + 1);
    const auto at = [terrain](int u, int v)
    {
        const auto i = static_cast<unsigned short>(u), j = static_cast<unsigned short>(v);
        return Vector3D(terrain->get_x(i), terrain->get_y(j), terrain->get_z(i, j));
    };
    for (int u = 0; u < nu - 1; u += su)
        for (int v = 0; v < nv - 1; v += sv)
        {
            const int u1 = std::min(u + su, nu - 1), v1 = std::min(v + sv, nv - 1);
            // The two triangles share the diagonal from (u, v) to (u1, v1), so a cell is filled
            // without a gap.
            renderer.putTriangle(at(u, v), at(u1, v), at(u1, v1), code);
            renderer.putTriangle(at(u, v), at(u1, v1), at(u, v1), code);
        }
}

const struct TerrainPickArea
{
    // Runs while static objects are built, so terrains can be picked without any set-up call.
    TerrainPickArea() { PickAreas::Add(PickAreas::kTerrainRank, &FillTerrain); }
} gTerrainPickArea;
} // namespace

void ZMatrix::render_terrain(GRenderer& renderer, bool wireframe)
{
    if (wireframe)
    {
        // Outlines use a renderer of their own and touch neither the cache nor its lock.
        TerrainRenderer outlines;
        outlines.init(this, &renderer, &renderer);
        outlines.render(&renderer, true);
        return;
    }
    begin_render(renderer, true);
    std::shared_ptr<const TerrainRenderer> prepared;
    {
        // The lock covers finding or preparing the quadtree, not drawing it, so threads can draw
        // the same terrain at once.
        GSingleLock lock(m_lock);
        if (!m_lodRenderers)
            m_lodRenderers = std::make_unique<TerrainLODCache>();
        prepared = m_lodRenderers->prepared(*this, renderer);
    }
    TerrainRenderer drawing;
    // Each call draws through its own renderer set up from the shared one, which is const and
    // stays unchanged for other threads.
    drawing.init(*prepared);
    drawing.render(&renderer, false);
    end_render(renderer);
}

PixelMap* ZMatrix::get_2D_representation(const GRect& rect)
{
    // The map is made from the heights, so they are brought up to date first when the rebuild
    // option allows it.
    if (get_option_rebuild_skin(1))
        smart_rebuild_skin();
    return ProjectableMesh::get_2D_representation(rect);
}

G_IMPLEMENT_CLASS_CALLBACK_LIST(ZMatrix)

int ZMatrix::EvokeCallback(GCallBackReason reason, void* data)
{
    // The class call-backs run before the following meshes are told, and the result counts for the
    // call-backs alone.
    const int called = ClassCallBacks().call(reason, data);
    // The meshes that follow the height fields and their areas.
    if (reason == skin_rebuilt || reason == surface_changed)
        ProjectableMesh::HeightFieldsChanged();
    return called;
}

int ZMatrix::LiveCount()
{
    return gLiveCount;
}

void ZMatrix::write(opstream& os)
{
    MsgBox::PutInfo(12222, get_label());
    ProjectableMesh::write(os);
    // The version byte decides how read takes the rest. A new or moved field needs a higher
    // version here and a matching branch there, or existing records would be read out of step.
    os.writeByte(13);
    os.writeWord(uint16_t(m_iterations));
    os << m_scaleTime << m_dispersion;
    os.writeWord(m_flags);
    os.writeStreamablePointer(m_startValue, false);
    os.writeByte(m_dirty);
    // Deleted lines go before the count is written, so the count matches the pointers that follow.
    // Saving therefore alters the stored list.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [](const PLine& l) { return l.get() == nullptr; }),
                  m_lines.end());
    os.writeDWord(uint32_t(m_lines.size()));
    for (const PLine& l : m_lines)
        os.writeStreamablePointer(l.get(), false);
    os.writeWord(m_rebuildOption);
    os << m_scaleTimeTrack << m_dispersionTrack;
    os << m_stepFactor;
    os.writeDWord(uint32_t(m_lod));
    MsgBox::PutInfo();
}

void ZMatrix::read(ipstream& is)
{
    ProjectableMesh::read(is);
    MsgBox::PutInfo(12224, get_label());
    const uint8_t v = is.readByte();
    // Records before version 8 hold two more words here; they are read just to reach the next
    // field.
    if (v < 8)
    {
        is.readWord();
        is.readWord();
    }
    m_iterations = short(is.readWord());
    is >> m_scaleTime >> m_dispersion;
    if (v <= 1)
    {
        is.readByte();
        m_dirty = 0;
        m_rebuildOption = 1;
    }
    else
        m_flags = is.readWord();
    if (v >= 1)
    {
        ZMatrix* start = is.readPointer<ZMatrix>();
        // The start value already held is destroyed only if the record gave a different object, so
        // the one just read is never deleted.
        if (m_startValue && m_startValue != start)
        {
            m_startValue->shut_down();
            delete m_startValue;
        }
        m_startValue = start;
    }
    if (v == 2)
    {
        m_flags = 0;
        m_rebuildOption = 1;
    }
    if (v >= 3)
        m_dirty = is.readByte();
    m_lines.clear();
    if (v >= 4)
    {
        const uint32_t count = is.readDWord();
        // Checked before the loop, so a damaged count cannot make it run for billions of rounds.
        if (is.fail() || count > kMaxLines)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        is.checkCount(count, 4);
        for (uint32_t k = 0; k < count; ++k)
        {
            GStreamable* object = is.readPointer();
            // The modificators themselves; before version 7 the lines that
            // carry them.
            GStreamable* modificator =
                v >= 7 ? object : LandscapeModificator::has_me(dynamic_cast<G3D_Object*>(object));
            // An object without a modificator is skipped, and insert_line drops repeats, so fewer
            // lines than the count may remain.
            if (modificator)
                insert_line(PLine(modificator, 0, ++gLineSerial));
        }
    }
    if (v >= 5)
        m_rebuildOption = is.readWord();
    else
        m_rebuildOption = 1;
    if (v >= 6)
        is >> m_scaleTimeTrack >> m_dispersionTrack;
    // Before version 9 the terrain's shader was not written.
    if (v < 9)
        attach(new MeshModifierShader);
    if (v < 10)
        m_stepFactor = 1.0 / GSUSInfo::Scale();
    else
    {
        is >> m_stepFactor;
        // The factor depends on the unit of length, so a stored one is converted to the units in
        // use; older records have none and get a value from the present scale.
        m_stepFactor *= GSUSInfo::InputScale();
    }
    if (v > 12)
        m_lod = int32_t(is.readDWord());
    is.check();
    // The base record has restored the children by now, so a forest is added only if none came
    // with it.
    bool forester = false;
    for (long i = 0; i < getCount(); ++i)
        if (g_cast<Forester>(G3D_Object::at(i)))
            forester = true;
    if (!forester)
        insert(new Forester);
    // The option is off outside set_state, whatever the record restored.
    set_options(0x1000, false);
    if (v < 11)
    {
        // The convertor is looked up by name, so a program that does not register it can still
        // read old terrains and only logs a line.
        if (GMetaClass::FindByName("AreasConvertor"))
        {
            GRTTIObject* built = GMetaClass::BuildByName("AreasConvertor");
            if (auto* convertor = dynamic_cast<ExternalObjectModifier*>(built))
            {
                attach_modifier(convertor);
                apply_modifiers();
            }
            else if (built)
                delete built;
        }
        else
            CLog::output("ZMatrix: no AreasConvertor registered; areas not converted");
    }
    // Carries the base class's invisible mark over to bit 0, which get_visible reads.
    if (v < 12 && get_invisible())
        m_flags |= 1u;
    MsgBox::PutInfo();
}
