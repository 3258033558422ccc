/*
 * Drives particles that start from areas drawn on a unit plane and collide with a river and a list
 * of scene objects. When a rendering begins, the call-back runs recalc, which renews the collision
 * objects if needed, brings the particles to the current frame and puts the scene back on that
 * frame. Methods that change the collision list only set m_rebuild, and the work waits for the
 * next recalc. write and read must agree on the order of the fields, and the version byte at the
 * front tells read which later additions to expect.
 */
#include "plugins/Ziva/Ziva.h"

#include "plugins/Ziva/ZivaModule.h"
#include "plugins/Ziva/ZivaResource.h"
#include "plugins/Ziva/ZivaRiverBCObject.h"

#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/ParticleComputation.h"
#include "plugins/Cataract/ParticleSceneWatch.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/psys/LandBCObject.h"
#include "plugins/Cataract/psys/MeshBCObject.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "base/CLog.h"
#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/NamesMapper.h"
#include "image/GTools.h"
#include "math/GBox.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>

// Numbers the labels of new objects. The destructor does not lower it, so a number is not given
// out again.
int Ziva::instances = 0;

namespace
{
/// The length of a new rain's arrows.
constexpr double kRainArrowLength = 300.0;

/// Below this the line runs along the plane.
constexpr double kParallelLine = 1e-12;

// Limits of a stored record beyond which it is refused.
constexpr int32_t kRainMostFramesPerSecond = 100000;
constexpr int32_t kRainMostSubsteps = 10000;

/// The computation's progress line when the module's table lacks it.
constexpr const char* kRainCalculatingText =
    "Calculating Ziva/Snow... %2.1lf%% done. Press Esc to interrupt.";

using RainCountKey = decltype(Ziva::m_psg_num_track)::Key;
// The particle count has its own pair of functions because it is converted on the way into the key
// and back; the other tracks reach their fields through TrackAccessors.
void RainTakeNum(const Ziva& z, RainCountKey& k)
{
    k.value = double(z.m_psg_num);
}
void RainApplyNum(Ziva& z, const RainCountKey& k)
{
    z.m_psg_num = ZivaEmitter::BirthsOf(k.value);
}

} // namespace

// Builds one member initialiser from a field's name: m_grav gives the member m_grav_track and the
// track name "Ziva_m_grav_track". Renaming a field therefore changes its track's name too.
#define ZIVA_TRACK(field)                                                                          \
    field##_track(*this, "Ziva_" #field "_track", TrackAccessors<&Ziva::field, &Ziva::field>())

Ziva::Ziva()
    : m_psg_num_track(*this, "Ziva_m_psg_num_track", &RainTakeNum, &RainApplyNum),
      ZIVA_TRACK(m_psg_v0), ZIVA_TRACK(m_psg_dv0), ZIVA_TRACK(m_psg_w0), ZIVA_TRACK(m_psg_dw0),
      ZIVA_TRACK(m_psg_a0), ZIVA_TRACK(m_psg_msv), ZIVA_TRACK(m_grav), ZIVA_TRACK(m_wind)
{
    m_wave_probability = 0.5f;
    m_psys.mode = 0;
    m_psys.air_drag = 0.1f;
    m_psys.contact_distance = 1.0f;
    m_psys.rest_speed = 1.0f;
    m_psys.substeps = 1;
    m_psys.fps = 25;
    m_psys.life_time = 40.0f;
    // The particle system points at the emitter inside this object, and the emitter points back at
    // the object, so both hold only while it stays in place.
    m_psys.generator = &m_psg;
    m_psg.owner = this;

    // Counted before the label is made, so the first object's label ends in "_1".
    ++instances;
    GString label;
    label.format("%s_%d", static_cast<const char*>(NamesMapper::user_name_for(gMetaClass_)),
                 instances);
    set_label(label.c_str());
    // Stored as it stands: the plane's own rule would raise the z scale to
    // the longer side.
    ParametricMesh::assign_loc_matr(get_loc_matr() *
                                    Matrix3D::scale(kDefaultSide, kDefaultSide, 1));
    OnCreate();
    // Comes last, because from here on a rendering may call back and run recalc, which needs
    // everything above.
    attach_callbacks(true);
}

Ziva::~Ziva()
{
    m_arrows.destroy();
    // Detached before the collision objects go, so that no rendering starts a computation on a
    // half-destroyed object.
    attach_callbacks(false);
    // The river object takes its waves off the river.
    m_psys.bc_objects.clear();
}

void Ziva::OnCreate()
{
    m_arrows.make(*this, "Ziva", kRainArrowLength);
    m_rebuild = true;
}

// --- geometry ------------------------------------------------------------------------

Vector3D Ziva::get_vertex(unsigned short u, unsigned short v)
{
    // Anything but 0 means the far side: (1, 0) gives the corner (0.5, -0.5, 0).
    return Vector3D(u ? 0.5 : -0.5, v ? 0.5 : -0.5, 0);
}

void Ziva::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal, bool)
{
    // Maps 0..1 to -0.5..0.5 on both axes; ray_intersects_mesh does the reverse.
    point = Vector3D(double(s) - 0.5, double(t) - 0.5, 0);
    normal = Vector3D(0, 0, 1);
}

bool Ziva::ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction, Vector3D& hit,
                               float& s, float& t)
{
    // Keeps the division below away from zero; hit, s and t are left as they were.
    if (std::fabs(direction.z) < kParallelLine)
        return false;
    // Solves for z = 0 in the plane's own coordinates. From (0.2, 0, 5) along (0, 0, -1), k is 5,
    // the hit is (0.2, 0, 0), and s and t are 0.7 and 0.5.
    const double k = -origin.z / direction.z;
    hit = origin + direction * k;
    const double u = hit.x + 0.5, v = hit.y + 0.5;
    s = float(u);
    t = float(v);
    // Outside the square the answer is false, but hit, s and t already hold the point on the
    // endless plane.
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

GBox Ziva::bounding_box()
{
    // One unit high although the plane is flat, so the z scale decides how tall the box is in the
    // scene.
    return GBox(GBasicBox(Vector3D(-0.5, -0.5, 0), Vector3D(0.5, 0.5, 1)));
}

void Ziva::assign_loc_matr(const Matrix3D& m)
{
    // Takes the matrix apart and puts it together with a new z scale, the larger of x and y:
    // scales of 200, 50 and 1 become 200, 50 and 200.
    const Vector3D s = m.get_scale();
    ParametricMesh::assign_loc_matr(Matrix3D::shift(m.get_shift()) * m.get_rotate() *
                                    Matrix3D::scale(s.x, s.y, std::max(s.x, s.y)));
}

// --- collision objects ------------------------------------------------------------------

void Ziva::remove_nonBC_objects()
{
    // Runs backwards, so that erasing an entry does not move those still to be visited.
    for (size_t i = m_bc_objects.size(); i-- > 0;)
    {
        G3D_Object* o = m_bc_objects[i].get();
        if (!o || !(g_cast<RenderableMesh>(o) || g_cast<GTriMesh>(o)))
            m_bc_objects.erase(m_bc_objects.begin() + long(i));
    }
}

void Ziva::get_BC_objects(GCollection* out)
{
    // Prunes the list even when there is no collection to fill.
    remove_nonBC_objects();
    if (!out)
        return;
    for (size_t i = m_bc_objects.size(); i-- > 0;)
        out->insert(m_bc_objects[i].get());
}

void Ziva::set_BC_objects(GCollection* in)
{
    // The old list is dropped even for a null collection, so passing null empties it.
    m_bc_objects.clear();
    // Walking backwards and inserting at the front keeps the collection's order: from A, B, C the
    // list grows as C, then B C, then A B C. The cast is unchecked, so each entry must be a
    // G3D_Object; unsuitable kinds are removed later by remove_nonBC_objects.
    if (in)
        for (long i = in->getCount(); i-- > 0;)
            m_bc_objects.insert(m_bc_objects.begin(),
                                TGPointer<G3D_Object>(static_cast<G3D_Object*>(in->at(i))));
    m_rebuild = true;
}

bool Ziva::has_BC_object(G3D_Object* o) const
{
    // The list may hold null entries, and a null argument must not match one of them.
    if (!o)
        return false;
    for (const TGPointer<G3D_Object>& e : m_bc_objects)
        if (e.get() == o)
            return true;
    return false;
}

std::vector<G3D_Object*> Ziva::bc_objects() const
{
    // Does not prune, so entries may be null and callers have to test each one.
    std::vector<G3D_Object*> out;
    for (const TGPointer<G3D_Object>& e : m_bc_objects)
        out.push_back(e.get());
    return out;
}

// --- call-backs and frames ---------------------------------------------------------------

void Ziva::attach_callbacks(bool on)
{
    // Also read by go_to_frame, which moves nothing but the plane itself while this is off.
    m_callbacks_on = on;
    ParticleSceneWatch<Ziva>::Attach(*this, on, &Ziva::ZivaRenderingBegCallBack);
}

void Ziva::ZivaRenderingBegCallBack(GCallBackReason, void* info, void* client)
{
    auto* z = static_cast<Ziva*>(client);
    // The computation is skipped for previews, for wireframe and whatever renderer types rank
    // below it, and for a hidden plane.
    const auto* i = static_cast<const ViewPortSettings::Reason_BaseInfo*>(info);
    // The particles are computed here, once, and the rendering's strips
    // only draw the current cache.
    if (i && i->viewport && !i->preview && i->renderer_type > RendererType::Wireframe &&
        z->is_shown())
        z->recalc();
}

void Ziva::go_to_frame(long frame, GAnimationTrack::Field field)
{
    ParametricMesh::go_to_frame(frame, field);
    if (!m_callbacks_on)
        return;
    forces_to_frame(*this, frame, field);
    // The listed objects go to the frame first, so that collisions_to_frame below finds them in
    // their places for it.
    for (const TGPointer<G3D_Object>& e : m_bc_objects)
        if (G3D_Object* o = e.get())
            o->go_to_frame(frame, field);
    // The collision frames take the plane's place without its scale from
    // the matrix as it stands; the matrix itself is never touched, so its
    // z scale stays what it was.
    collisions_to_frame(int32_t(frame));
}

// --- computation -------------------------------------------------------------------------

int32_t Ziva::CurrentFrame()
{
    return WaterFall2::CurrentFrame();
}

void Ziva::rebuild()
{
    // The old collision objects were made for entries of the list, so they go before the list is
    // pruned.
    m_psys.bc_objects.clear();
    remove_nonBC_objects();
    // Each new object goes to the head: the river first, then the
    // collision objects against the list's order.
    std::vector<BCObject*> built;
    const bool snow = m_psys.mode == ZivaEngineFields::kFlakes;
    for (const TGPointer<G3D_Object>& e : m_bc_objects)
    {
        G3D_Object* o = e.get();
        if (!o)
            continue;
        BCObject* made = nullptr;
        // The order of these tests decides for an object that is of several kinds: land comes
        // first. Land absorbs particles in every mode, the two kinds of mesh only in the flakes
        // mode.
        if (auto* land = g_cast<ProjectableMesh>(o))
        {
            made = new LandBCObject(this, land);
            made->absorbing = true;
        }
        else if (auto* mesh = g_cast<RenderableMesh>(o))
        {
            auto* m = new MeshBCObject(this, mesh);
            m->fill();
            m->absorbing = snow;
            made = m;
        }
        else if (auto* tri = g_cast<GTriMesh>(o))
        {
            auto* m = new TriMeshBCObject(this, tri);
            m->fill();
            m->absorbing = snow;
            made = m;
        }
        if (!made)
            continue;
        made->friction = m_land_friction;
        made->bounce = m_land_bounce;
        built.push_back(made);
    }
    if (RiverSurface* river = get_river())
        m_psys.bc_objects.append(new ZivaRiverBCObject(this, river));
    // Backwards again, since each goes to the head: a list of A, B with a river ends as A, B,
    // river.
    for (size_t i = built.size(); i-- > 0;)
        m_psys.bc_objects.append(built[i]);
    // The new objects have not been told of any frame yet.
    collisions_to_frame(CurrentFrame());
    // Particles computed against the old collision objects no longer apply.
    forget_particles();
}

bool Ziva::run_up(PSysCallBackData& data)
{
    // From the emitter's first frame (every collision object told so) to
    // frame 0, the dead removed; nothing to run for a first frame of 0 or
    // later.
    if (!m_psys.eval(0, m_start_state, this, data))
        return false;
    GTools::ResetInterrupt();
    // A true result means the run was stopped. The start state is then reset to kNoFrame, so that
    // half-run particles are not kept as those of frame 0.
    m_start_state.reset(0, ZivaParticleArray::kNoFrame);
    return true;
}

bool Ziva::recalc()
{
    GWaitCursor wait;
    // The emitter is asked on every call, as it may want a rebuild even when m_rebuild is not set.
    if (m_psg.update_areas(m_rebuild))
    {
        m_rebuild = false;
        rebuild();
    }
    RenderingProgress progress(ZivaText(IDS_ZIVA_CALCULATING_PROGRESS, kRainCalculatingText));
    // Points at a local object for psysEvalEnd to use during the computation, so it must be null
    // again before this method returns.
    m_progress = &progress;
    PSysCallBackData data;
    const int32_t cur = CurrentFrame();
    // A stopped run-up skips the advance, which would otherwise start from an unfinished state.
    // The frame is still restored below, and the caller gets true for either kind of stop.
    bool stopped = m_start_state.frame > 0 && run_up(data);
    if (!stopped)
        stopped = AdvanceParticlesTo(cur, m_psys, m_start_state, m_state, this);
    if (const int64_t unplaced = m_psg.take_unplaced())
    {
        const char* label = get_label();
        MRV_LOG("Ziva %s: %lld particles found no place in the areas drawn on the plane",
                label ? label : "", static_cast<long long>(unplaced));
    }
    // The emitter moved the rain through the frames it computed.
    go_to_frame(cur, GAnimationTrack::Field(0));
    m_progress = nullptr;
    return stopped;
}

bool Ziva::psysEvalEnd(PSysCallBackData& data)
{
    // Called from within the computation that recalc started, the one time when m_progress is set.
    return ShowParticleProgress(m_progress, data);
}

// --- the record ------------------------------------------------------------------------------

void Ziva::write(opstream& os)
{
    // Stands first because read needs it to know which fields follow.
    os.writeByte(kRecordVersion);
    ParametricMesh::write(os);
    m_arrows.write(os);
    // The mode and the flags are stored as 32-bit numbers, whatever type the members have; read
    // takes them back through a variable of that size.
    os << int32_t(m_psys.mode) << m_opacity << m_color << m_visual_size << m_visual_time
       << int32_t(m_wireframe);
    write_forces(os);
    os << m_land_friction << m_land_bounce << m_psys.air_drag << m_psys.life_time << m_psys.substeps
       << m_psys.fps << m_psys.contact_distance << m_psys.rest_speed;
    os << m_psg_v0 << m_psg_dv0 << m_psg_w0 << m_psg_dw0 << m_psg_a0;
    os << m_first_frame << m_last_frame << m_seed << m_psg_num << m_psg_msv;
    write_river(os);
    os << m_wave_life_time;
    // Pruned before the count is written, so that the count equals the number of pointers after it
    // and none of them is null.
    remove_nonBC_objects();
    os << int32_t(m_bc_objects.size());
    for (const TGPointer<G3D_Object>& e : m_bc_objects)
        os.writePointer(e.get());
    os << m_clip_size << m_ambient << m_diffuse << m_specular << m_power << int32_t(m_phong);
    os << m_psg_num_track << m_psg_v0_track << m_psg_dv0_track << m_psg_w0_track << m_psg_dw0_track
       << m_psg_a0_track << m_psg_msv_track << m_grav_track << m_wind_track;
}

void Ziva::read(ipstream& is)
{
    // Later versions add fields: 2 the clip size and lighting, 3 the wave life time and the
    // tracks. For an older record those members keep the values they had, so a version 2 record
    // leaves the tracks as they are.
    const int version = is.readByte();
    if (version > kRecordVersion)
        MRV_LOG("Ziva record of version %d read as version %d", version, int(kRecordVersion));
    ParametricMesh::read(is);
    m_arrows.read(is, version >= 4, *this);

    // Reads a length and converts it to the units in use. Speeds and the strengths of gravity and
    // wind go through it too, as they scale with length; times, angles and friction do not.
    const double scale = GSUSInfo::InputScale();
    auto length = [&](float& v)
    {
        is >> v;
        v = float(v * scale);
    };
    int32_t word = 0;
    is >> word >> m_opacity >> m_color;
    m_psys.mode = word;
    length(m_visual_size);
    is >> m_visual_time >> word;
    m_wireframe = word;
    // The arrows' positions are held here until the whole record has been read and checked, and
    // only then handed to the arrows.
    Vector3D grav, wind;
    length(m_grav);
    is >> word >> grav.x >> grav.y >> grav.z;
    setDrawGrav(word);
    length(m_wind);
    int32_t wind_shown = 0;
    is >> wind_shown >> wind.x >> wind.y >> wind.z;
    setDrawWind(wind_shown);
    is >> m_land_friction >> m_land_bounce >> m_psys.air_drag >> m_psys.life_time >>
        m_psys.substeps >> m_psys.fps;
    length(m_psys.contact_distance);
    length(m_psys.rest_speed);
    length(m_psg_v0);
    length(m_psg_dv0);
    is >> m_psg_w0 >> m_psg_dw0 >> m_psg_a0;
    is >> m_first_frame >> m_last_frame >> m_seed >> m_psg_num >> m_psg_msv;
    read_river(is, scale);
    if (version >= 3)
        is >> m_wave_life_time;
    const int32_t n = ReadCollisionCount(is, "Ziva");
    m_bc_objects.clear();
    // The kind of each object is not looked at here; rebuild prunes the list before it uses it.
    for (int32_t i = 0; i < n; ++i)
        m_bc_objects.emplace_back(is.readPointer<G3D_Object>());
    if (version >= 2)
    {
        is >> m_clip_size >> m_ambient >> m_diffuse >> m_specular >> m_power >> word;
        m_phong = word;
    }
    if (version >= 3)
        is >> m_psg_num_track >> m_psg_v0_track >> m_psg_dv0_track >> m_psg_w0_track >>
            m_psg_dw0_track >> m_psg_a0_track >> m_psg_msv_track >> m_grav_track >> m_wind_track;
    is.check();
    check_rates("Ziva", kRainMostFramesPerSecond, kRainMostSubsteps);
    // Covers the wave values of read_river and the held arrow positions as well. A new stored
    // float belongs in this list too.
    is.checkFinite({m_opacity,
                    m_visual_size,
                    m_visual_time,
                    m_clip_size,
                    m_grav,
                    m_wind,
                    m_land_friction,
                    m_land_bounce,
                    m_psys.air_drag,
                    m_psys.life_time,
                    m_psys.contact_distance,
                    m_psys.rest_speed,
                    m_psg_v0,
                    m_psg_dv0,
                    m_psg_w0,
                    m_psg_dw0,
                    m_psg_a0,
                    m_psg_msv,
                    m_wave_probability,
                    m_wave_amplitude,
                    m_wave_phase_speed,
                    m_wave_length,
                    m_wave_period,
                    m_wave_radius,
                    m_wave_life_time,
                    grav.x,
                    grav.y,
                    grav.z,
                    wind.x,
                    wind.y,
                    wind.z});
    if (DirArrow* a = getGravObj())
        a->set_pos(grav);
    if (DirArrow* a = getWindObj())
        a->set_pos(wind);
    // The collision list was filled directly, without set_BC_objects, so the flag has to be set
    // here.
    m_rebuild = true;
}
