/*
 * Keeps a cloud's grid size, element count, seed, swirl and height profile, and turns them into
 * voxels only when something has changed. Setters and profile edits raise m_need_rebuild;
 * prepare_cloud acts on it, builds the body, turns the lights into the cloud's frame and lets the
 * shader compute its transport. draw_shadow and draw_cloud do none of this themselves, so
 * prepare_cloud has to run before them. Both map a ray per pixel into the cloud's frame, end it at
 * the depth already in the buffer and leave the marching to m_shader.
 */
#include "plugins/Stormcell/Cumulonimbus.h"
#include "plugins/Stormcell/StormcellModule.h"

#include "base/GString.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <climits>
#include <cmath>

G_IMPLEMENT_RTTI2(Cumulonimbus, G3D_Object, GAnimatableObject)
const GMetaClass Cumulonimbus::gMetaClass_(&g_hStormcellModule, Cumulonimbus::gTypeInfo_,
                                           "Cumulonimbus", &GDefaultBuilder<Cumulonimbus>,
                                           &GDefaultDestroyer<Cumulonimbus>,
                                           &G3D_Object::gMetaClass_);
const GMetaClass* Cumulonimbus::getMetaClass() const
{
    return &gMetaClass_;
}

// Both constructors expand this, so the track is bound under one name and to one pair of accessors
// whichever way the cloud is made.
#define PROFILE_TRACK                                                                              \
    m_profile_track(*this, "Cumulonimbus_m_profile_track",                                         \
                    TrackAccessors<&Cumulonimbus::get_profile, &Cumulonimbus::set_profile>())

// The callback is attached last, so placing the default profile points cannot call back into a
// cloud still being set up.
Cumulonimbus::Cumulonimbus() : PROFILE_TRACK
{
    set_default();
    set_name_in_scene();
    attach_cloud_callbacks(true);
}

// The shader is built detached as well; its default constructor would look for scene lights and
// register a callback. m_attached stays false, so the destructor has nothing to unregister.
Cumulonimbus::Cumulonimbus(Detached) : PROFILE_TRACK, m_shader(MultipleScatteringShader::Detached{})
{
    set_default();
}

Cumulonimbus::~Cumulonimbus()
{
    // The registration holds a raw pointer to this cloud, so it must be gone before the members
    // are destroyed.
    attach_cloud_callbacks(false);
}

void Cumulonimbus::set_default()
{
    m_imax = 50;
    m_jmax = 50;
    m_kmax = 35;
    m_spheres = 110;
    m_seed = 644165710;
    m_swirl = 0.1;
    init_profile();
    m_dist_to_eye = 0.0;
    // The fields above are written directly, past change(), so the flag has to be raised by hand.
    m_need_rebuild = true;
}

void Cumulonimbus::init_profile()
{
    static const double points[5][2] = {{-1, 0.5}, {-0.5, 0.9}, {0, 0.9}, {0.5, 0.5}, {1, 0.3}};
    m_spline.set_points_num(5);
    for (int i = 0; i < 5; ++i)
        m_spline.set_point(i, points[i][0], points[i][1]);
    m_spline.coeff();
}

// Takes the lowest free number: with the fallback format, if Cumulonimbus0 and Cumulonimbus2 are
// in the scene, this cloud becomes Cumulonimbus1. The format needs an integer placeholder, because
// the number is what makes one candidate differ from the next. This cloud's own label is left out
// of the comparison.
void Cumulonimbus::set_name_in_scene()
{
    if (!Scene())
        return;
    const GString format = StormcellText(IDS_STORMCELL_LABEL, "Cumulonimbus%d");
    for (int i = 0; i < INT_MAX; ++i)
    {
        const GString candidate = GString::Format(format.c_str(), i);
        bool taken = false;
        for (Scene_Iterator it(true); it() && !taken; ++it)
            if (auto* c = dynamic_cast<Cumulonimbus*>(it.object()); c && c != this)
                taken = std::strcmp(c->get_label(), candidate.c_str()) == 0;
        if (!taken)
        {
            set_label(candidate.c_str());
            return;
        }
    }
}

GVec2DArray Cumulonimbus::get_profile() const
{
    const int n = m_spline.get_points_num();
    GVec2DArray a(n);
    for (int i = 0; i < n; ++i)
    {
        double x = 0, y = 0;
        m_spline.get_point(i, x, y);
        a.set(i, Vector2D(x, y));
    }
    return a;
}

void Cumulonimbus::set_profile(const GVec2DArray& a)
{
    // The number of spline points stays as it is. Three values on a five-point spline move points
    // 0 to 2 and leave 3 and 4; surplus values are ignored.
    const int n = std::min(m_spline.get_points_num(), a.size());
    for (int i = 0; i < n; ++i)
        m_spline.set_point(i, a.get(i).x, a.get(i).y);
    m_spline.coeff();
}

// Keys hold whole profiles, so they must have as many points as the spline. The first key stands
// for the rest: if its size differs, every key is overwritten with the current profile, which
// drops the animation they held.
void Cumulonimbus::rebuild_track()
{
    if (m_profile_track.getCount() == 0)
        return;
    const GVec2DArrayAnimPar* first = m_profile_track.at(0);
    if (!first || first->value.size() == m_spline.get_points_num())
        return;
    const GVec2DArray now = get_profile();
    for (long i = 0; i < m_profile_track.getCount(); ++i)
        if (GVec2DArrayAnimPar* key = m_profile_track.at(i))
            key->value = now;
}

void Cumulonimbus::SplineChanged(GCallBackReason, void* info, void* data)
{
    auto* cloud = static_cast<Cumulonimbus*>(data);
    // Registration is made on the SimpleSpline class, not on one spline, so info has to be
    // compared with this cloud's own spline before anything is marked.
    if (info == &cloud->m_spline)
    {
        cloud->set_need_rebuild();
        cloud->rebuild_track();
    }
}

void Cumulonimbus::attach_cloud_callbacks(bool on)
{
    // Repeated calls with the same value do nothing, which keeps one registration matched by one
    // removal.
    if (on == m_attached)
        return;
    if (on)
        SimpleSpline::RegisterCallback(SimpleSpline::spline_changed, &SplineChanged, this);
    else
        SimpleSpline::UnRegisterCallback(SimpleSpline::spline_changed, &SplineChanged, this);
    m_attached = on;
}

bool Cumulonimbus::Buildable(int imax, int jmax, int kmax, int spheres)
{
    // Signs are tested first, and && stops at the first failure, so count_of is not asked about a
    // negative size. Zero passes for sizes and for the element count.
    return imax >= 0 && jmax >= 0 && kmax >= 0 && spheres >= 0 && spheres <= MaxSpheres &&
           FloatArray3DManager::count_of(Index3D(imax, jmax, kmax)) <=
               MultipleScatteringShader::MaxVoxels;
}

GBox Cumulonimbus::bounding_box()
{
    // Voxels are samples at the grid points, so n of them span n - 1 steps: the default 50 x 50 x
    // 35 grid gives a box of 147 x 147 x 102.
    const double s = VoxelStep;
    return GBox(Vector3D(0, 0, 0), Vector3D((m_imax - 1) * s, 0, 0),
                Vector3D(0, (m_jmax - 1) * s, 0), Vector3D(0, 0, (m_kmax - 1) * s));
}

// The order matters: begin_render computes the flux from both the densities and the light
// directions. It runs on every call, even when the body was not rebuilt; with set_lights false it
// uses the directions the shader already has.
void Cumulonimbus::prepare_cloud(bool set_lights)
{
    if (m_need_rebuild)
    {
        build_cloud();
        m_need_rebuild = false;
    }
    if (set_lights)
        m_shader.set_light_dir(make_local());
    m_shader.begin_render();
}

void Cumulonimbus::draw(GRenderer& r, RendererType type)
{
    // This relies on the numeric order of RendererType: values below 3 get the box. For the others
    // nothing is drawn here unless a shadow map is being made.
    if (int(type) < 3)
        G3D_Object::draw(r, RendererType::BoundingBoxes);
    else if (rendering_for_shadow_map(r))
        draw_shadow(r);
}

bool Cumulonimbus::rendering_for_shadow_map(GRenderer& r)
{
    GRendererInputOutput* io = r.getIO();
    // With an evaluator, it must be the shadow one writing to an A-buffer; without one, the
    // float-matrix output alone marks a shadow map.
    if (r.getEvaluator())
        return dynamic_cast<ShadowsEvaluator*>(r.getEvaluator()) &&
               dynamic_cast<GRendererABufferInputOutput*>(io);
    return dynamic_cast<GRendererFMatrixInputOutput*>(io) != nullptr;
}

// The format receives the percentage first and the label second, so a replacement text must keep
// that order and those types.
GString Cumulonimbus::progress_text(unsigned id, const char* fallback, int percent)
{
    const GString format = StormcellText(id, fallback);
    return GString::Format(format.c_str(), percent, get_label());
}

namespace
{
/// Where a pixel loop stops: Esc on the GUI thread, the renderer's own
/// interruption on a rendering thread.
bool Stopped(GRenderer& r)
{
    return GTools::InterruptedByKey() || r.interrupted();
}
} // namespace

// Rays are parallel here: each pixel's ray runs along the view normal V. The world box is tested
// first, so pixels that miss the cloud cost no march.
void Cumulonimbus::draw_shadow(GRenderer& r)
{
    const Matrix3D global = make_global();
    GBox world = bounding_box();
    world.modify(global);
    const Matrix3D local = global.inversed();
    const int xres = r.raster_width(), yres = r.raster_height();
    const Vector3D V = r.getWorldNormal();
    const double a = V & V;
    for (int x = 0; x < xres; ++x)
    {
        StormcellStatus(progress_text(IDS_STORMCELL_SHADOW,
                                      "Drawn %d percent of %s shadow. Press ESC to interrupt",
                                      100 * (x + 1) / xres));
        for (int y = 0; y < yres; ++y)
        {
            const Vector3D P = r.pixelToWorld(x, y);
            Vector3D p1, p2;
            if (world.intersect(P, V, p1, p2) == 0)
                continue;
            // Interruption is polled only for rays that hit the box. Points already put stay in
            // the buffer; just the status text is cleared.
            if (Stopped(r))
            {
                StormcellStatus(GString());
                return;
            }
            const double z = r.getOldDepth(x, y);
            // The end point is chosen so that its offset from P has dot product z with V. V need
            // not be a unit vector: with length 2, a is 4, and z = 8 gives P + V * 2.
            const Vector3D end = P + V * (z / a);
            double distance = 0.0, T = 1.0;
            if (m_shader.shadow(local * P, local * end, distance, T))
            {
                SurfaceOutputParameters s;
                s.x = x;
                s.y = y;
                s.depth = float(distance * a);
                s.opacity = float(1.0 - T);
                r.putPoint(s);
            }
        }
    }
    StormcellStatus(GString());
}

// Composites the cloud over a finished picture: old depth and colour are read back for each pixel,
// so the solid scene must be rendered beforehand. Only colour is put; depth is left alone.
void Cumulonimbus::draw_cloud(GRenderer& r)
{
    const Matrix3D global = make_global();
    GBox world = bounding_box();
    world.modify(global);
    const Matrix3D local = global.inversed();
    const int xres = r.raster_width(), yres = r.raster_height();
    const Vector3D E = r.focusWorldPoint();
    const Vector3D V = r.getWorldNormal();
    for (int x = 0; x < xres; ++x)
    {
        StormcellStatus(progress_text(IDS_STORMCELL_DRAWN,
                                      "Drawn %d percent of %s. Press ESC to interrupt",
                                      100 * (x + 1) / xres));
        for (int y = 0; y < yres; ++y)
        {
            const Vector3D P = r.pixelToWorld(x, y);
            const Vector3D dir = (P - E).normalized();
            Vector3D p1, p2;
            if (world.intersect(P, dir, p1, p2) == 0)
                continue;
            if (Stopped(r))
            {
                StormcellStatus(GString());
                return;
            }
            const double z = r.getOldDepth(x, y);
            const GFColor c = r.getOldColor(x, y);
            // Depth is measured along V but the ray leaves the eye at an angle, so z is divided by
            // the cosine. With a unit V and a ray at 60 degrees, z = 10 becomes 20 along the ray.
            // Rays almost perpendicular to V are skipped, as the quotient would blow up.
            const double along = dir & V;
            if (std::fabs(along) < 1e-12)
                continue;
            const Vector3D end = P + dir * (z / along);
            GFColor colour;
            double T = 1.0;
            if (m_shader.shade(local * P, local * end, colour, T))
            {
                // T is the share of background that shows through: T = 0.25 keeps a quarter of the
                // old colour and takes three quarters from the cloud.
                const float t = float(T);
                r.putColor(x, y, RGB_Color(c * t + colour * (1.0f - t)));
            }
        }
    }
    StormcellStatus(GString());
}

void Cumulonimbus::go_to_frame(long frame, GAnimationTrack::Field field)
{
    G3D_Object::go_to_frame(frame, field);
}

// The order here is the format that read expects, so a change to it needs a new version byte. The
// voxels are not stored by this method; the parameters and the seed are.
void Cumulonimbus::write(opstream& os)
{
    os.writeByte(1);
    G3D_Object::write(os);
    os.writeDWord(uint32_t(m_imax));
    os.writeDWord(uint32_t(m_jmax));
    os.writeDWord(uint32_t(m_kmax));
    os.writeDWord(uint32_t(m_spheres));
    os.writeDWord(uint32_t(m_seed));
    os.writeStreamable(&m_shader);
    os << m_swirl;
    os.writeStreamable(&m_spline);
    os << m_profile_track;
}

void Cumulonimbus::read(ipstream& is)
{
    const int version = is.readByte();
    if (is.fail() || version > 1)
    {
        is.setstate(ipstream::failbit);
        return;
    }
    G3D_Object::read(is);
    // Separate declarators are evaluated left to right, which keeps the reads in file order. A
    // stored value above INT_MAX turns negative in the cast and is refused by Buildable.
    const int imax = int(is.readDWord()), jmax = int(is.readDWord()), kmax = int(is.readDWord());
    const int spheres = int(is.readDWord());
    // Checked before any assignment, so a refused stream leaves this cloud's sizes and element
    // count unchanged, though the base object has been read by then.
    if (!Buildable(imax, jmax, kmax, spheres))
    {
        is.setstate(ipstream::failbit);
        return;
    }
    m_imax = imax;
    m_jmax = jmax;
    m_kmax = kmax;
    m_spheres = spheres;
    m_seed = int(is.readDWord());
    is.readStreamable(&m_shader);
    is >> m_swirl;
    is.readStreamable(&m_spline);
    if (version >= 1)
        is >> m_profile_track;
}
