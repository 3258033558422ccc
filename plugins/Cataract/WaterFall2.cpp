/*
 * Collects the objects that water can hit, computes the particle cloud of a movie frame and draws
 * or stores the result. A filled rendering enters through WF2RenderingBegCallBack and a line
 * drawing through draw; both call recalc, which first carries out a pending rebuild, then the
 * run-in to frame 0, then the advance to the current frame. m_rebuild says that the engine's
 * collision objects are out of date, m_start_state keeps the cloud at frame 0 and m_state the
 * cloud last computed. While the engine runs it reports back through psysEvalEnd, which needs the
 * m_progress that recalc sets. write and read must agree field by field, and read also follows the
 * older layouts.
 */
#include "plugins/Cataract/WaterFall2.h"

#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/CataractResource.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/ParticleComputation.h"
#include "plugins/Cataract/ParticleSceneWatch.h"
#include "plugins/Cataract/RiverBCObject.h"
#include "plugins/Cataract/WaterFall2Drawing.h"
#include "plugins/Cataract/psys/LandBCObject.h"
#include "plugins/Cataract/psys/MeshBCObject.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "app/viewports/ManipulatorContext.h"
#include "render/GRenderer.h"
#include "scene3d/selection/ObjectSelector.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/NamesMapper.h"
#include "image/GTools.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int WaterFall2::instances = 0;

namespace
{
/// Option bit of a waterfall's responder word.
constexpr unsigned long kWaterfallOption = 0x1000;

/// The length of a new waterfall's arrows.
constexpr double kArrowLength = 200.0;

// Limits of a stored record beyond which it is refused.
constexpr int32_t kMostFramesPerSecond = 100000;
constexpr int32_t kMostSubsteps = 10000;

// Field is a pointer to a float member, fixed at compile time, so each parameter gets a plain
// function whose address its track can hold. Keys hold doubles and the member is a float, so a
// value set through a key is rounded to float.
template <auto Field, class Key> void WaterfallTakeFloat(const WaterFall2& w, Key& k)
{
    k.value = double(w.*Field);
}
template <auto Field, class Key> void WaterfallApplyFloat(WaterFall2& w, const Key& k)
{
    w.*Field = float(k.value);
}
// As WaterfallTakeFloat, but Field points into WaterFall2Emitter and is therefore reached through
// m_psg.
template <auto Field, class Key> void WaterfallTakeEmitter(const WaterFall2& w, Key& k)
{
    k.value = double(w.m_psg.*Field);
}
template <auto Field, class Key> void WaterfallApplyEmitter(WaterFall2& w, const Key& k)
{
    w.m_psg.*Field = float(k.value);
}
using WaterfallCountKey = decltype(WaterFall2::m_psg_num_track)::Key;
void WaterfallTakeNum(const WaterFall2& w, WaterfallCountKey& k)
{
    k.value = double(w.m_psg.m_psg_num);
}
// A key's value may be fractional, so BirthsOf turns it into the count instead of the float cast
// that the other tracks use.
void WaterfallApplyNum(WaterFall2& w, const WaterfallCountKey& k)
{
    w.m_psg.m_psg_num = WaterFall2Emitter::BirthsOf(k.value);
}

/// The computation's progress line when the module's table lacks it.
constexpr const char* kCalculatingText =
    "Calculating Waterfall... %2.1lf%% done. Press Esc to interrupt.";

// Takes its vector by value, so normalizing leaves the caller's unchanged.
Vector3D WaterfallUnit(Vector3D v)
{
    v.normalize();
    return v;
}
} // namespace

// Truncation goes towards zero, so 12.9 gives 12 and -0.5 gives 0. The clamp comes before the cast
// because converting a double outside int32_t's range is undefined; its bounds lie one inside the
// type's limits, so the frame before or after the result can still be represented.
int32_t WaterFall2::CurrentFrame()
{
    const MovieController* movie = MovieController::Get();
    if (!movie)
        return 0;
    const double t = std::trunc(movie->getCurrentProcTime());
    return int32_t(std::clamp(t, -2147483647.0, 2147483646.0));
}

// Builds one constructor initializer: the track's own name becomes part of its string name, and
// the key type is taken from the track's declaration, so the two accessors fit both kinds of
// track.
#define WF2_EMITTER_TRACK(track, field)                                                            \
    track(*this, "WaterFall2_" #track,                                                             \
          &WaterfallTakeEmitter<&WaterFall2Emitter::field, decltype(WaterFall2::track)::Key>,      \
          &WaterfallApplyEmitter<&WaterFall2Emitter::field, decltype(WaterFall2::track)::Key>)
#define WF2_TRACK(track, field)                                                                    \
    track(*this, "WaterFall2_" #track,                                                             \
          &WaterfallTakeFloat<&WaterFall2::field, decltype(WaterFall2::track)::Key>,               \
          &WaterfallApplyFloat<&WaterFall2::field, decltype(WaterFall2::track)::Key>)

// The tracks are bound to this object and its members here, so a parameter's track and field are
// paired in this one place. The body then sets the engine up, labels the object and collects the
// terrains; the collision objects themselves wait for the first recalc.
WaterFall2::WaterFall2()
    : m_psg_num_track(*this, "WaterFall2_m_psg_num_track", &WaterfallTakeNum, &WaterfallApplyNum),
      WF2_EMITTER_TRACK(m_psg_v0_track, m_psg_v0), WF2_EMITTER_TRACK(m_psg_dv0_track, m_psg_dv0),
      WF2_EMITTER_TRACK(m_psg_a0h_track, m_psg_a0h), WF2_EMITTER_TRACK(m_psg_a0v_track, m_psg_a0v),
      WF2_EMITTER_TRACK(m_psg_msv_track, m_psg_msv), WF2_TRACK(m_grav_track, m_grav),
      WF2_TRACK(m_wind_track, m_wind)
{
    m_psys.air_drag = 0.1f;
    m_psys.contact_distance = 1.0f;
    m_psys.rest_speed = 1.0f;
    m_psys.substeps = 2;
    m_psys.fps = 25;
    m_psys.life_time = 40.0f;
    m_psys.foam_decay = 0.2f;
    m_psys.foam_gain = 0.4f;
    m_psys.trace_time = 0.0f;
    // Engine and emitter point at each other's surroundings inside this same object, which is one
    // reason why a waterfall cannot be copied member by member.
    m_psys.generator = &m_psg;
    m_psg.owner = this;

    // Counted before the label is formatted, so the first waterfall's label ends in _1. The
    // destructor does not count down, so a number is not given out again.
    ++instances;
    GString label;
    label.format("%s_%d", static_cast<const char*>(NamesMapper::user_name_for(gMetaClass_)),
                 instances);
    set_label(label.c_str());
    set_options(kWaterfallOption, true);
    for (Scene_Iterator it; it(); ++it)
        if (g_cast<ProjectableMesh>(it.object()))
            add_BC_object(it.object());
    set_width(kDefaultWidth);
    OnCreate();
    m_wireframe = 0;
    m_rebuild = true;
    set_options(ofSelectable, true);
    // Switched on last, so that go_to_frame, which stops early while m_callbacks_on is false,
    // works on arrows and a collision set that already exist.
    attach_callbacks(true);
}

WaterFall2::~WaterFall2()
{
    m_arrows.destroy();
    attach_callbacks(false);
}

void WaterFall2::OnCreate()
{
    m_arrows.make(*this, "WaterFall2", kArrowLength);
}

// --- geometry ------------------------------------------------------------------------------

void WaterFall2::set_width(double w)
{
    // The matrix is taken apart and put together again with a new scale, so repeated calls replace
    // the width instead of multiplying it.
    const Matrix3D m = get_loc_matr();
    set_loc_matr(Matrix3D::shift(m.get_shift()) * m.get_rotate() * Matrix3D::scale(w, w, w));
}

void WaterFall2::assign_loc_matr(const Matrix3D& m)
{
    // The emitter line runs along local Y, so that axis decides the width: a scale of (2, 3, 4)
    // becomes (3, 3, 3). draw relies on this when it reads the width from the Y scale alone.
    const double s = m.get_scale().y;
    RenderableObject::assign_loc_matr(Matrix3D::shift(m.get_shift()) * m.get_rotate() *
                                      Matrix3D::scale(s, s, s));
}

GBox WaterFall2::bounding_box()
{
    return GBox(GBasicBox(Vector3D(-0.5, -0.5, 0), Vector3D(0.5, 0.5, 1)));
}

// --- drawing -----------------------------------------------------------------------------

namespace
{
/// Length of a symbol arrow's head in pixels.
constexpr double kSymbolHeadPixels = 10.0;
} // namespace

void WaterFall2::DrawSymbolArrow(GRenderer& renderer, const Vector3D& p, const Vector3D& q,
                                 const Vector3D& side)
{
    // Drawn before the length test, so an arrow of no length still puts its line, while the
    // division by length below is not reached.
    renderer.putLine(p, q);
    const Vector3D d = q - p;
    const double length = d.length();
    if (length <= 0)
        return;
    // PixelSize at q turns pixels into units there. With a pixel size of 1, a line of 100 gets a
    // head of 10 and a line of 20 gets one of 5.
    const double head =
        std::min(kSymbolHeadPixels * CommonManipulatorContext::PixelSize(renderer, q), length / 4);
    // c is the centre of the head's base. The two half-widths s1 and s2 are perpendicular to the
    // line and to each other, provided that side is a unit vector across the line; a side parallel
    // to it would leave s1 without a direction.
    const Vector3D c = q - d * (head / length);
    const Vector3D s1 = WaterfallUnit(d * side) * (head / 2);
    const Vector3D s2 = side * (head / 2);
    // The corners go round the base, alternating between s2 and s1, so each neighbouring pair
    // forms one face with the tip q.
    const Vector3D corners[4] = {c + s2, c + s1, c - s2, c - s1};
    for (int i = 0; i < 4; ++i)
        renderer.putTriangle(corners[i], corners[(i + 1) % 4], q);
}

// Without the scale, a change of width leaves the particles' speeds and distances alone. Whatever
// is given in this frame must therefore apply the width itself, as draw does with h.
Matrix3D WaterFall2::particle_frame() const
{
    const Matrix3D g = make_global();
    return Matrix3D::shift(g.get_shift()) * g.get_rotate();
}

void WaterFall2::draw(GRenderer& renderer, RendererType type)
{
    const GTransformation saved = renderer.fromLocalToWorld();
    renderer.setLocalCSMatrix(particle_frame());
    if (IsLineDrawing(type))
    {
        // h is half the width and a half the horizontal spread in radians. With a width of 100 and
        // a spread of 60 degrees, h is 50 and a is 30 degrees, so the arrow at (0, 50, 0) ends at
        // about (43.3, 75, 0).
        const double h = get_loc_matr().get_scale().y / 2;
        const double a = double(m_psg.m_psg_a0h) / 2 * std::numbers::pi / 180;
        const Vector3D o(0, 0, 0);
        DrawSymbolArrow(renderer, o, Vector3D(h, 0, 0));
        for (const double side : {1.0, -1.0})
        {
            const Vector3D end(0, side * h, 0);
            renderer.putLine(o, end);
            DrawSymbolArrow(renderer, end,
                            Vector3D(h * std::cos(a), side * h * (1 + std::sin(a)), 0));
        }
        const ObjectSelector* selector = ObjectSelector::Get();
        const int mode = selector ? selector->get_draw_mode() : ObjectSelector::DrawNormal;
        const bool points = m_wireframe && (mode == ObjectSelector::DrawNormal ||
                                            mode == ObjectSelector::ContextDrawNormal);
        // The order of the tests matters: an erasing selector skips recalc, so the points it goes
        // over are those m_state already holds. Otherwise recalc runs first and its true result,
        // an interrupted computation, suppresses the points.
        if (points && ((selector && selector->isEraseMode()) || !recalc()))
            for (int32_t i = 0; i < m_state.count; ++i)
            {
                const vec3f& p = m_state.records[i].pos;
                renderer.putPixel(Vector3D(p.x, p.y, p.z));
            }
    }
    else
        draw_filled(renderer, type);
    renderer.setLocalCSTransform(saved);
}

// --- collision objects ---------------------------------------------------------------------

bool WaterFall2::add_BC_object(G3D_Object* o)
{
    // Keeps m_bc_objects sorted by id, which the binary search relies on. Entries may share an id,
    // so the whole run of equal ids is searched for the same pointer; an entry whose object is
    // gone does not count as a duplicate.
    if (!o)
        return false;
    const unsigned long id = o->uid();
    auto at = std::lower_bound(m_bc_objects.begin(), m_bc_objects.end(), id,
                               [](const BCEntry& e, unsigned long key) { return e.id < key; });
    for (auto it = at; it != m_bc_objects.end() && it->id == id; ++it)
        if (it->object.get() == o)
            return false;
    m_bc_objects.insert(at, BCEntry{TGPointer<G3D_Object>(o), id});
    return true;
}

void WaterFall2::remove_nonBC_objects()
{
    // Runs backwards so that erasing an entry does not shift those still to be visited. The test
    // does not name ProjectableMesh, so a terrain stays only when it also casts to one of these
    // two types.
    for (size_t i = m_bc_objects.size(); i-- > 0;)
    {
        G3D_Object* o = m_bc_objects[i].object.get();
        if (!o || !(g_cast<RenderableMesh>(o) || g_cast<GTriMesh>(o)))
            m_bc_objects.erase(m_bc_objects.begin() + long(i));
    }
}

void WaterFall2::get_BC_objects(GCollection* out)
{
    // The set is cleaned even when out is null; after that every entry holds a live object, so the
    // loop inserts no null.
    remove_nonBC_objects();
    if (!out)
        return;
    for (size_t i = m_bc_objects.size(); i-- > 0;)
        out->insert(m_bc_objects[i].object.get());
}

// A null collection empties the set. The elements must be G3D_Objects, as the cast does not check
// them; nulls are skipped, and objects of unsuitable type stay until remove_nonBC_objects next
// runs.
void WaterFall2::set_BC_objects(GCollection* in)
{
    m_bc_objects.clear();
    if (in)
        for (long i = 0; i < in->getCount(); ++i)
            add_BC_object(static_cast<G3D_Object*>(in->at(i)));
    m_rebuild = true;
}

bool WaterFall2::has_BC_object(G3D_Object* o) const
{
    // An entry whose object is gone reads as null, so without this test a null argument could
    // match it.
    if (!o)
        return false;
    for (const BCEntry& e : m_bc_objects)
        if (e.object.get() == o)
            return true;
    return false;
}

std::vector<G3D_Object*> WaterFall2::bc_objects() const
{
    std::vector<G3D_Object*> out;
    for (const BCEntry& e : m_bc_objects)
        out.push_back(e.object.get());
    return out;
}

// --- splashes ------------------------------------------------------------------------------

void WaterFall2::add_splash(float time, const vec3f& position, const vec3f& velocity)
{
    m_splashes.push_back(WF2Splash{time, position, velocity});
}

void WaterFall2::remove_splashes(int frame)
{
    // Brings the frame to the seconds that splash times use, with a rate below 1 taken as 1. At 25
    // frames per second, frame 50 gives 2.0: a splash born at 2.0 goes and one born at 1.96 stays.
    const float t = float(frame) / float(std::max(m_psys.fps, 1));
    for (size_t i = m_splashes.size(); i-- > 0;)
        if (m_splashes[i].time >= t)
            m_splashes.erase(m_splashes.begin() + long(i));
}

// --- call-backs and frames -----------------------------------------------------------------

void WaterFall2::attach_callbacks(bool on)
{
    // The flag is kept beside the registration because go_to_frame reads it: while it is off, only
    // the base object's part follows the frame.
    m_callbacks_on = on;
    ParticleSceneWatch<WaterFall2>::Attach(*this, on, &WaterFall2::WF2RenderingBegCallBack);
}

void WaterFall2::WF2RenderingBegCallBack(GCallBackReason, void* info, void* client)
{
    auto* w = static_cast<WaterFall2*>(client);
    const auto* i = static_cast<const ViewPortSettings::Reason_BaseInfo*>(info);
    // The drawing's pieces are prepared here, once, and the rendering's
    // strips only draw them.
    if (i && i->viewport && !i->preview && i->renderer_type > RendererType::Wireframe &&
        w->is_shown())
    {
        // After an interruption the earlier preparation is dropped, so the rendering does not show
        // the pieces of another frame.
        if (w->recalc())
            w->discard_drawing();
        else
            w->prepare_drawing();
    }
}

// The order counts: the base object is moved first, then the forces, which are expressed in the
// waterfall's frame, then the collision set's objects, and last the engine's collision objects,
// whose matrices depend on where those objects now stand.
void WaterFall2::go_to_frame(long frame, GAnimationTrack::Field field)
{
    RenderableObject::go_to_frame(frame, field);
    if (!m_callbacks_on)
        return;
    forces_to_frame(*this, frame, field);
    for (const BCEntry& e : m_bc_objects)
        if (G3D_Object* o = e.object.get())
            o->go_to_frame(frame, field);
    collisions_to_frame(int32_t(frame));
}

// --- computation ----------------------------------------------------------------------------

void WaterFall2::rebuild()
{
    // Splashes and engine objects belong to the old collision set, so they go before the new one
    // is built.
    m_splashes.clear();
    m_psys.bc_objects.clear();
    remove_nonBC_objects();
    // The engine's list runs against the set's order with the river first,
    // which wins ties of the contact search.
    std::vector<BCObject*> built;
    for (const BCEntry& e : m_bc_objects)
    {
        G3D_Object* o = e.object.get();
        if (!o)
            continue;
        BCObject* made = nullptr;
        // Terrain is tested first: an object that also casts to RenderableMesh would otherwise be
        // treated as a plain mesh.
        if (auto* land = g_cast<ProjectableMesh>(o))
            made = new LandBCObject(this, land);
        else if (auto* mesh = g_cast<RenderableMesh>(o))
        {
            auto* m = new MeshBCObject(this, mesh);
            m->fill();
            made = m;
        }
        else if (auto* tri = g_cast<GTriMesh>(o))
        {
            auto* m = new TriMeshBCObject(this, tri);
            m->fill();
            made = m;
        }
        if (!made)
            continue;
        // These are copies, so a later change of m_land_friction or m_land_bounce does not by
        // itself reach the objects made here.
        made->friction = m_land_friction;
        made->bounce = m_land_bounce;
        built.push_back(made);
    }
    if (RiverSurface* river = get_river())
    {
        auto* water = new RiverBCObject(this, river);
        water->friction = m_water_friction;
        water->bounce = m_water_bounce;
        m_psys.bc_objects.append(water);
    }
    // For entries A and B in the set's order, the engine's list becomes river, B, A.
    for (size_t i = built.size(); i-- > 0;)
        m_psys.bc_objects.append(built[i]);
    // The new objects are placed at the current frame, and the particles are dropped because they
    // were computed against the old set.
    collisions_to_frame(CurrentFrame());
    forget_particles();
}

// Returns true only for an interruption. Without a generator the start state is set empty at frame
// 0, which counts as done.
bool WaterFall2::run_in(PSysCallBackData& data)
{
    if (!m_psys.generator)
    {
        m_start_state.reset(0, 0);
        return false;
    }
    // Standing after frame 0, the array restarts from the emitter's first
    // frame, every collision object told so, and stops at frame 0 with the
    // dead removed.
    if (!m_psys.eval(0, m_start_state, this, data))
        return false;
    // The interruption has been answered here, so it is cleared, and the half-computed array is
    // marked as belonging to no frame so that it is not taken for the state at frame 0.
    GTools::ResetInterrupt();
    m_start_state.reset(0, ParticleArray::kNoFrame);
    return true;
}

bool WaterFall2::recalc()
{
    GWaitCursor wait;
    if (m_rebuild)
    {
        // Cleared before the call, so a request for rebuilding that arrives during rebuild is kept
        // for the next recalc.
        m_rebuild = false;
        rebuild();
    }
    RenderingProgress progress(CataractText(IDS_CATARACT_CALCULATING_PROGRESS, kCalculatingText));
    // Points at a local object, so it must be null again before this function returns.
    m_progress = &progress;
    PSysCallBackData data;
    // Read once, so the advance and the return of the scene below use the same frame.
    const int32_t cur = CurrentFrame();
    // A finished run-in leaves m_start_state at frame 0, so later calls skip it until the state is
    // forgotten. An interrupted run-in also skips the advance, which would start from that state.
    bool stopped = m_start_state.frame > 0 && run_in(data);
    if (!stopped)
        stopped = AdvanceParticlesTo(cur, m_psys, m_start_state, m_state, this);
    // The emitter moved the waterfall through the frames it computed.
    go_to_frame(cur, GAnimationTrack::Field(0));
    m_progress = nullptr;
    return stopped;
}

// The engine calls this because recalc passes this object along with the evaluation; the returned
// true is what makes it stop.
bool WaterFall2::psysEvalEnd(PSysCallBackData& data)
{
    return ShowParticleProgress(m_progress, data);
}

// --- the record ------------------------------------------------------------------------------

void WaterFall2::write(opstream& os)
{
    // The version goes first, ahead of the base object's part, because read needs it to choose the
    // layout. The order of the fields below is the format itself: moving one breaks stored
    // records.
    os.writeByte(kRecordVersion);
    RenderableObject::write(os);
    m_arrows.write(os);
    os << m_ambient << m_diffuse << m_specular << m_power << m_opacity << m_color;
    os << m_foam_ambient << m_foam_diffuse << m_foam_specular << m_foam_power << m_foam_opacity
       << m_foam_color;
    os << m_visual_size << int32_t(m_wireframe);
    write_forces(os);
    os << m_land_friction << m_land_bounce << m_water_friction << m_water_bounce;
    os << m_psys.air_drag << m_psys.life_time << m_psys.substeps << m_psys.fps;
    os << m_psys.foam_decay << m_psys.foam_gain;
    os << m_psys.contact_distance << m_psys.rest_speed;
    os << m_psg.m_psg_v0 << m_psg.m_psg_dv0 << m_psg.m_psg_a0h << m_psg.m_psg_a0v;
    os << m_psg.m_first_frame << m_psg.m_last_frame << m_psg.m_seed << m_psg.m_psg_num;
    os << m_psg.m_creation_offset << m_psg.m_appear_period << m_psg.m_psg_msv;
    os << int32_t(m_splashes_on) << m_splash_probability << m_splash_size0 << m_splash_size1;
    os << m_splash_opacity << m_splash_life_time << m_splash_height;
    write_river(os);
    os << m_terminal_velocity << m_wave_life_time;
    // Must come before the count, so that the number written equals the number of pointers that
    // follow and none of them is null.
    remove_nonBC_objects();
    os << int32_t(m_bc_objects.size());
    for (const BCEntry& e : m_bc_objects)
        os.writePointer(e.object.get());
    os << m_psg_num_track << m_psg_v0_track << m_psg_dv0_track << m_psg_a0h_track << m_psg_a0v_track
       << m_psg_msv_track << m_grav_track << m_wind_track;
    // Stands at the end, where a reader of the layout before version 5 has already finished.
    os << m_psys.trace_time;
}

void WaterFall2::read(ipstream& is)
{
    const int version = is.readByte();
    if (version > kRecordVersion)
        MRV_LOG("WaterFall2 record of version %d read as version %d", version, int(kRecordVersion));
    RenderableObject::read(is);
    // Set after the base part is read, so the bit stands whatever options that part restored.
    set_options(kWaterfallOption, true);
    m_arrows.read(is, version >= 3, *this);

    const double scale = GSUSInfo::InputScale();
    // Reads a length or speed and converts it from the record's units: with a scale of 2, a stored
    // 100 becomes 200. Angles, frames, probabilities and plain factors are read without it.
    auto length = [&](float& v)
    {
        is >> v;
        v = float(v * scale);
    };
    int32_t word = 0;
    is >> m_ambient >> m_diffuse >> m_specular >> m_power >> m_opacity >> m_color;
    is >> m_foam_ambient >> m_foam_diffuse >> m_foam_specular >> m_foam_power >> m_foam_opacity >>
        m_foam_color;
    length(m_visual_size);
    is >> word;
    // The word is in the record of every version, so it is read in any case, but before version 4
    // its value is ignored.
    m_wireframe = version >= 4 ? word : 0;
    Vector3D grav, wind;
    // From here to the wind arrow's position, the steps take up what write_forces wrote: strength,
    // drawing flag and three coordinates, for gravity and then for wind. Only the strengths are
    // scaled.
    length(m_grav);
    is >> word >> grav.x >> grav.y >> grav.z;
    setDrawGrav(word);
    getGravObj()->set_pos(grav);
    length(m_wind);
    is >> word >> wind.x >> wind.y >> wind.z;
    setDrawWind(word);
    getWindObj()->set_pos(wind);
    is >> m_land_friction >> m_land_bounce >> m_water_friction >> m_water_bounce;
    is >> m_psys.air_drag >> m_psys.life_time >> m_psys.substeps >> m_psys.fps;
    is >> m_psys.foam_decay >> m_psys.foam_gain;
    // The gain works against a speed, so it is divided where speeds are multiplied: with a scale
    // of 2, 0.4 becomes 0.2 and the product of gain and speed stays the same.
    m_psys.foam_gain = float(m_psys.foam_gain / scale);
    length(m_psys.contact_distance);
    length(m_psys.rest_speed);
    length(m_psg.m_psg_v0);
    length(m_psg.m_psg_dv0);
    is >> m_psg.m_psg_a0h >> m_psg.m_psg_a0v;
    is >> m_psg.m_first_frame >> m_psg.m_last_frame >> m_psg.m_seed >> m_psg.m_psg_num;
    is >> m_psg.m_creation_offset >> m_psg.m_appear_period >> m_psg.m_psg_msv;
    // Written as a negated comparison so that a NaN is replaced too, not just zero and negative
    // values.
    if (!(m_psg.m_psg_msv > 0))
        m_psg.m_psg_msv = WaterFall2Emitter::kLeastSizeVariation;
    is >> word >> m_splash_probability;
    m_splashes_on = word;
    length(m_splash_size0);
    length(m_splash_size1);
    is >> m_splash_opacity >> m_splash_life_time;
    length(m_splash_height);
    read_river(is, scale);
    length(m_terminal_velocity);
    // A version 1 record does not hold this value, so the member keeps what it had.
    if (version >= 2)
        is >> m_wave_life_time;
    const int32_t n = ReadCollisionCount(is, "WaterFall2");
    // The stored list replaces the one the constructor took from the scene.
    m_bc_objects.clear();
    // add_BC_object sorts by the ids the objects have now and drops nulls and duplicates, so the
    // set may end up smaller than n.
    for (int32_t i = 0; i < n; ++i)
        add_BC_object(is.readPointer<G3D_Object>());
    if (version >= 2)
        is >> m_psg_num_track >> m_psg_v0_track >> m_psg_dv0_track >> m_psg_a0h_track >>
            m_psg_a0v_track >> m_psg_msv_track >> m_grav_track >> m_wind_track;
    if (version >= 5)
        is >> m_psys.trace_time;
    // A failed stream is reported first, before the values it left behind are judged.
    is.check();
    check_rates("WaterFall2", kMostFramesPerSecond, kMostSubsteps);
    // grav and wind are locals already handed to the arrows, so they are listed here beside the
    // members.
    is.checkFinite({m_grav,
                    m_wind,
                    m_psys.air_drag,
                    m_psys.life_time,
                    m_psys.foam_decay,
                    m_psys.foam_gain,
                    m_psys.contact_distance,
                    m_psys.rest_speed,
                    m_psys.trace_time,
                    m_psg.m_psg_v0,
                    m_psg.m_psg_dv0,
                    m_psg.m_psg_a0h,
                    m_psg.m_psg_a0v,
                    m_psg.m_creation_offset,
                    m_psg.m_appear_period,
                    m_psg.m_psg_msv,
                    grav.x,
                    grav.y,
                    grav.z,
                    wind.x,
                    wind.y,
                    wind.z});
}
