/*
 * Builds the water mesh between two shore lines and keeps it up to date. A shore becomes a spline
 * in the river's coordinates, check_validity orients the splines and has them sampled into rows of
 * shore points, and BuildRiverMesh spans a grid between those rows. The rendering hook runs this
 * chain before a drawing and then applies modifiers, normals, perturbations and ripples in that
 * order. Two marks steer the work: m_shoreChanged for the samples and cached counts, m_meshChanged
 * for the mesh. Changes to shores, parameters or frame raise them, and the next preparation does
 * the rebuilding.
 */
#include "plugins/Vevuz/RiverSurface.h"

#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverRipples.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/RiverWarnings.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WaveShaders.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "animation/MovieController.h"
#include "app/viewports/SelectorItems.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "math/SimpleSpline.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <string_view>

G_IMPLEMENT_META(RiverSurface, Emulated3DSMesh, &g_hVevuzModule)

namespace
{
// The speed profile across the channel: still at both shores, fastest in
// the middle.
constexpr double kProfileTension = 1.5;
// Points closer than this fraction of the mean segment are dropped.
constexpr double kClosePointFraction = 0.01;
// The widths are measured at t = 0, 0.1 ... 0.9.
constexpr int kWidthSamples = 10;
// Shores closer than this on average coincide.
constexpr double kTinyWidth = 1e-12;
// The least number of rows and columns of a grid worth building.
constexpr int kLeastGridSize = 5;
// The reason a speed profile raises when it changed.
constexpr GCallBackReason kSplineChanged = 0;

// x + 0.5 truncated toward zero.
int RoundedCount(double x)
{
    return int(x + 0.5);
}

Vector3D FlatSurface(Vector3D p)
{
    p.z = 0.0;
    return p;
}

// Records before version 5 kept the time scale in frames per second.
constexpr double kOldFramesPerSecond = 30.0;
// Records before version 11 kept the ripple amplitude eight times larger.
constexpr double kOldAmplitudeScale = 0.125;
// The limit put on the smoothing of records before version 11.
constexpr double kMaxSmoothing = 1.0;
// The surf modifier: at most one, first in the list.
constexpr std::string_view kSurfClassName = "SurfOnRiverSurface";
// Records before these versions kept the material on the river itself, and
// areas of the old kind.
constexpr int kFirstAreaRecord = 7;
constexpr int kFirstConvertedAreasRecord = 9;

// The tension and the three points are set before coeff, which has to come last; read likewise
// calls coeff again after moving the middle point.
std::unique_ptr<SimpleSpline, GStreamableDestroyer> DefaultProfile()
{
    std::unique_ptr<SimpleSpline, GStreamableDestroyer> profile(new SimpleSpline(3));
    profile->set_point(0, 0.0, 0.0);
    profile->set_point(1, 0.5, 1.0);
    profile->set_point(2, 1.0, 0.0);
    profile->set_tension(kProfileTension);
    profile->coeff();
    return profile;
}

// Undoes the cast to unsigned in write, so negative values survive: -1 is stored as 0xFFFFFFFF and
// comes back as -1.
int32_t ReadInt(ipstream& is)
{
    return int32_t(is.readDWord());
}

// The check sits between reading and use, so the scaling and comparisons in read work on numbers
// that have passed it.
double ReadNumber(ipstream& is)
{
    double v = 0.0;
    is >> v;
    is.checkFinite({v});
    return v;
}
} // namespace

RiverSurface::RiverSurface() : m_speedProfile(DefaultProfile())
{
    setDefaultFlowParameters();
    // Counted before the river is in the scene: the first is "River_0".
    int rivers = 0;
    for (Scene_Iterator it; it(); ++it)
        if (g_cast<RiverSurface>(it.object()))
            ++rivers;
    GString format;
    format.loadString(g_hVevuzModule, IDS_VEVUZ_RIVER_LABEL);
    set_label(GString().format(format.c_str(), rivers).c_str());
    setDefaultLandscape();
    attach_river_callbacks(true);
}

// The default profile is needed here too: records before version 12 carry no profile of their own,
// and read moves the middle point of this one.
RiverSurface::RiverSurface(StreamableInit init)
    : Emulated3DSMesh(init), m_speedProfile(DefaultProfile())
{
    setDefaultFlowParameters();
    attach_river_callbacks(true);
}

RiverSurface::~RiverSurface()
{
    // The call-backs hold a bare pointer to this river, so they must be gone before its members
    // are destroyed.
    attach_river_callbacks(false);
    RiverWarnings::Forget(*this);
}

void RiverSurface::setDefaultFlowParameters()
{
    m_time = 0.0;
    m_useMovieCtrl = true;
    m_maxSpeed = 0.8;
    m_ripplesAmp = 0.1;
    m_ripplesPeriod = 30.0;
    m_xWaveLength = 5.0;
    m_yWaveLength = 4.0;
    m_ripplesSmoothing = 0.1;
    m_perturbationsType = 1;
    m_randomSeed = 2718282;
    m_riverMeshStep = 15.0;
    m_splineSegments = 30;
}

ZMatrix* RiverSurface::get_land() const
{
    return m_land.get();
}

void RiverSurface::set_land(ZMatrix* land)
{
    m_land = land;
}

Area* RiverSurface::get_land_area() const
{
    return m_landArea.get();
}

void RiverSurface::set_land_area(Area* area)
{
    m_landArea = area;
}

ProjectableBrokenLine3D* RiverSurface::get_left_shore() const
{
    return m_leftShore.get();
}

ProjectableBrokenLine3D* RiverSurface::get_right_shore() const
{
    return m_rightShore.get();
}

void RiverSurface::set_left_shore(ProjectableBrokenLine3D* line)
{
    m_leftShore = line;
}

void RiverSurface::set_right_shore(ProjectableBrokenLine3D* line)
{
    m_rightShore = line;
}

WorldViewPort* RiverSurface::get_projector() const
{
    return m_projector.get();
}

void RiverSurface::set_projector(WorldViewPort* viewport)
{
    m_projector = viewport;
}

// The shore mark makes getNxNyNumber sample the shores and count the grid again; the mesh mark
// makes the next PrepareRiverMesh rebuild. A new grid needs both.
void RiverSurface::set_shore_changed()
{
    m_shoreChanged = m_meshChanged = true;
}

void RiverSurface::setDefaultLandscape()
{
    // Takes the first terrain in the scene's order; without one the link keeps its present value.
    for (Scene_Iterator it; it(); ++it)
        if (auto* land = g_cast<ZMatrix>(it.object()))
        {
            m_land = land;
            return;
        }
}

// Both shore boxes are brought into the river's coordinates and joined, then the result is moved
// to lie evenly about z = 0: heights from 10 to 30 become -10 to 10. Without both shores the box
// is a default one.
GBox RiverSurface::bounding_box()
{
    ProjectableBrokenLine3D *left = get_left_shore(), *right = get_right_shore();
    if (!left || !right)
        return GBox();
    GBox a = left->bounding_box(), b = right->bounding_box();
    a.modify(left->transform_to(*this));
    b.modify(right->transform_to(*this));
    GBasicBox both = a.bounds() | b.bounds();
    const Vector3D centre = both.center();
    both -= Vector3D(0, 0, centre.z);
    return GBox(both);
}

// The river's own time counts when the movie controller is not wanted or does not exist.
double RiverSurface::get_time() const
{
    if (m_useMovieCtrl)
        if (const MovieController* controller = MovieController::Get())
            return controller->getCurrentProcTime();
    return m_time;
}

// An equal value leaves the mark alone, so setting a parameter twice causes no second rebuild. The
// shore mark is not touched, because the fields set this way do not alter the grid's counts.
template <class T> void RiverSurface::change(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    m_meshChanged = true;
}

void RiverSurface::set_max_speed(double speed)
{
    change(m_maxSpeed, speed);
}

void RiverSurface::set_ripples_amp(double amplitude)
{
    change(m_ripplesAmp, amplitude);
}

void RiverSurface::set_ripples_period(double period)
{
    change(m_ripplesPeriod, period);
}

void RiverSurface::set_ripples_smoothing(double smoothing)
{
    change(m_ripplesSmoothing, smoothing);
}

void RiverSurface::set_x_wave_length(double length)
{
    change(m_xWaveLength, length);
}

void RiverSurface::set_y_wave_length(double length)
{
    change(m_yWaveLength, length);
}

void RiverSurface::set_random_seed(int seed)
{
    change(m_randomSeed, seed);
}

// Both grid counts are derived from the step, so this setter needs the shore mark as well, unlike
// those built on change.
void RiverSurface::set_river_mesh_step(double step)
{
    if (m_riverMeshStep == step)
        return;
    m_riverMeshStep = step;
    new_warning_epoch();
    set_shore_changed();
}

// Stretches durations by the factor: with 2, a speed of 0.8 per frame becomes 0.4 and a period of
// 30 frames becomes 60. Swimming modifiers sit on other scene objects, hence the walk through the
// scene.
void RiverSurface::rescale(double factor)
{
    m_maxSpeed /= factor;
    m_ripplesPeriod *= factor;
    for (RiverPerturbations* set : get_perturbation_sets())
        set->rescale(factor);
    for (RiverSurfaceModifier* m : river_modifiers())
        m->rescale(factor);
    for (Scene_Iterator it; it(); ++it)
        if (G3D_Object* object = it.object())
            for (long i = 0; i < object->get_modifiers().getCount(); ++i)
                if (auto* swimming = g_cast<SwimmingObject>(object->get_modifiers().at(i)))
                    swimming->rescale(factor);
}

// The links are weak, so sets that have been destroyed are left out here. The result holds plain
// pointers and is meant for immediate use.
std::vector<RiverPerturbations*> RiverSurface::get_perturbation_sets() const
{
    std::vector<RiverPerturbations*> out;
    for (const TGPointer<RiverPerturbations>& set : m_perturbations)
        if (set)
            out.push_back(set.get());
    return out;
}

// A set listed twice would have its waves added twice to the heights, so duplicates are turned
// away along with null.
void RiverSurface::add_perturbation_set(RiverPerturbations* set)
{
    if (!set || std::find(m_perturbations.begin(), m_perturbations.end(),
                          TGPointer<RiverPerturbations>(set)) != m_perturbations.end())
        return;
    m_perturbations.emplace_back(set);
}

// Entries whose set is already gone are swept out in the same pass.
void RiverSurface::remove_perturbation_set(RiverPerturbations* set)
{
    std::erase_if(m_perturbations,
                  [set](const TGPointer<RiverPerturbations>& p) { return !p || p.get() == set; });
}

bool RiverSurface::checkExternalPerturbations() const
{
    for (RiverPerturbations* set : get_perturbation_sets())
        if (set->get_on_off())
            return true;
    return false;
}

void RiverSurface::collect_perturbations()
{
    for (RiverPerturbations* set : get_perturbation_sets())
        set->collect_perturbations();
}

SurfOnRiverSurface* RiverSurface::get_surf()
{
    for (RiverSurfaceModifier* m : river_modifiers())
        if (auto* surf = g_cast<SurfOnRiverSurface>(m))
            return surf;
    return nullptr;
}

// The states are compared first, so show and hide are called just when the sand differs from the
// river.
void RiverSurface::setVisibilityForWetSand()
{
    const bool visible = get_state(sfVisible);
    for (RiverSurfaceModifier* m : river_modifiers())
        if (auto* surf = g_cast<SurfOnRiverSurface>(m))
            if (WetSandBesideRiver* sand = surf->get_wet_sand())
            {
                if (visible && !sand->get_state(sfVisible))
                    sand->show();
                else if (!visible && sand->get_state(sfVisible))
                    sand->hide();
            }
}

// Returns a copy of the matching entries in list order. That order matters to PrepareRiverMesh,
// which applies the modifiers one after another.
std::vector<RiverSurfaceModifier*> RiverSurface::river_modifiers()
{
    std::vector<RiverSurfaceModifier*> out;
    G3D_Modifiers_List& list = get_modifiers();
    for (long i = 0; i < list.getCount(); ++i)
        if (auto* m = g_cast<RiverSurfaceModifier>(list.at(i)))
            out.push_back(m);
    return out;
}

// A surf modifier is recognised by its class name and put at index 0, so it is applied before the
// other river modifiers. A second one is refused with a warning; the function then returns without
// attaching it or marking the mesh.
void RiverSurface::attach_modifier(ExternalObjectModifier* modifier)
{
    if (!modifier)
        return;
    if (std::string_view(modifier->getMetaClass()->getName()) == kSurfClassName)
    {
        G3D_Modifiers_List& list = get_modifiers();
        for (long i = 0; i < list.getCount(); ++i)
            if (std::string_view(list.at(i)->getMetaClass()->getName()) == kSurfClassName)
            {
                RiverWarnings::ShowNow(IDS_VEVUZ_ONE_SURF);
                return;
            }
        modifier->attach_to_object(this, 1);
        list.at_insert(0, modifier);
    }
    else
        Emulated3DSMesh::attach_modifier(modifier);
    set_mesh_changed();
}

void RiverSurface::notifyModifiers()
{
    for (RiverSurfaceModifier* m : river_modifiers())
        m->set_river_mesh_changed();
}

void RiverSurface::post_draw(GRenderer* renderer)
{
    for (RiverSurfaceModifier* m : river_modifiers())
        m->post_draw(renderer);
}

bool RiverSurface::gl_list_enabled(RendererType type)
{
    return type == RendererType::OpenGL;
}

// A mesh without vertices or triangles reports 0 for both ends; otherwise the search starts from
// vertex 0, so a range wholly above or below zero comes out right.
void RiverSurface::get_heights_range(float& min, float& max)
{
    min = max = 0.0f;
    const long n = n_vertices();
    if (n <= 0 || n_triangles() <= 0)
        return;
    double lo = vector(0).z, hi = lo;
    for (long i = 1; i < n; ++i)
    {
        lo = std::min(lo, vector(i).z);
        hi = std::max(hi, vector(i).z);
    }
    min = float(lo);
    max = float(hi);
}

void RiverSurface::keep_heights_range()
{
    get_heights_range(m_builtZMin, m_builtZMax);
}

void RiverSurface::go_to_frame(long frame, GAnimationTrack::Field field)
{
    // Ripples and perturbations depend on time, so a new frame makes the mesh stale even when no
    // parameter was edited.
    m_meshChanged = true;
    Emulated3DSMesh::go_to_frame(frame, field);
}

// The order of the fields is the record format and must match the newest branches of read. The
// base part is written by RenderableObject, not by the mesh class, so the vertices are not stored
// by it and are rebuilt from the shores.
void RiverSurface::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    RenderableObject::write(os);
    os << m_riverMeshStep << m_maxSpeed << m_ripplesAmp << m_ripplesPeriod << m_ripplesSmoothing;
    os.writeDWord(uint32_t(m_randomSeed));
    os.writePointer(m_landArea.get());
    os.writeDWord(uint32_t(m_reservedWord));
    os.writePointer(m_leftShore.get());
    os.writePointer(m_rightShore.get());
    os.writePointer(m_land.get());
    os.writeDWord(uint32_t(m_splineSegments));
    os.writeDWord(uint32_t(m_levelOfDetails));
    os << m_frameRate;
    os.writeDWord(uint32_t(m_leftForward));
    os.writeDWord(uint32_t(m_rightForward));
    os.writeDWord(uint32_t(m_invisibleFlag));
    os.writeDWord(m_autoDetails ? 1u : 0u);
    os.writeStreamablePointer(m_speedProfile.get(), false);
    os.writeDWord(uint32_t(m_perturbationsType));
    os << m_xWaveLength << m_yWaveLength;
}

// Each version test stands where its field lies in the stream, so the order of the reads cannot be
// changed. Values that older records held and the river no longer keeps are still read, to move
// the stream on. A newer version than the known one is logged and then read like the newest.
void RiverSurface::read(ipstream& is)
{
    const int v = is.readByte();
    if (v > kRecordVersion && CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("A river record of version %d is read as version %d", v, int(kRecordVersion));
    if (v >= 1)
        RenderableObject::read(is);
    else
    {
        Emulated3DSMesh::read(is);
        calculate_smoothed_normals();
    }
    const double scale = GSUSInfo::InputScale();
    // Two numbers of these records are skipped.
    if (v < 3)
    {
        ReadNumber(is);
        ReadNumber(is);
    }
    const double step = ReadNumber(is) * scale;
    // The step divides lengths to give the grid counts, so zero and negative values are refused.
    // The negated form would also catch a NaN.
    if (!(step > 0.0))
        throw InvalidPStream_Exception(GString().format("A river with a mesh step of %g", step));
    m_riverMeshStep = step;
    if (v < 3)
        for (int i = 0; i < 3; ++i)
            is.readDWord();
    m_maxSpeed = ReadNumber(is) * scale;
    m_ripplesAmp = ReadNumber(is) * scale;
    m_ripplesPeriod = ReadNumber(is);
    if (v < 12)
    {
        // These records hold one number, the place of the fastest flow across the channel: 0.3
        // puts the peak at three tenths of the width from the left shore.
        const double fastest = ReadNumber(is);
        m_speedProfile->set_point(1, fastest, 1.0);
        m_speedProfile->coeff();
    }
    m_ripplesSmoothing = ReadNumber(is);
    m_randomSeed = ReadInt(is);
    if (v < 11)
    {
        // An amplitude of 0.8 in such a record becomes 0.1.
        m_ripplesAmp *= kOldAmplitudeScale;
        m_ripplesSmoothing = std::min(m_ripplesSmoothing, kMaxSmoothing);
    }
    m_landArea = is.readPointer<Area>();
    if (v < 3)
        is.readDWord();
    m_reservedWord = ReadInt(is);
    is.check();
    // Records this old hold no shores, so there is nothing for finish_read to build from.
    if (v < 2)
        return;
    m_leftShore = is.readPointer<ProjectableBrokenLine3D>();
    m_rightShore = is.readPointer<ProjectableBrokenLine3D>();
    m_land = is.readPointer<ZMatrix>();
    m_splineSegments = ReadInt(is);
    if (v > 3)
    {
        m_levelOfDetails = ReadInt(is);
        // Version 4 and 5 records hold an integer here. Version 4 is further divided by 30 below,
        // so a stored 30 becomes 1.
        m_frameRate = v < 6 ? double(ReadInt(is)) : ReadNumber(is);
    }
    if (v > 4)
    {
        m_leftForward = ReadInt(is);
        m_rightForward = ReadInt(is);
    }
    else
        m_frameRate *= 1.0 / kOldFramesPerSecond;
    if (v > 7)
        m_invisibleFlag = ReadInt(is);
    if (v > 9)
        m_autoDetails = is.readDWord() != 0;
    if (v > 11)
    {
        // The river owns the profile it reads, and reset destroys the default one. SplineCallback
        // compares with the current pointer, so the new profile needs no registration of its own.
        SimpleSpline* profile = is.readOwnedPointer<SimpleSpline>();
        if (!profile)
            throw InvalidPStream_Exception("A river record without its speed profile");
        m_speedProfile.reset(profile);
    }
    if (v > 12)
    {
        m_perturbationsType = ReadInt(is);
        m_xWaveLength = ReadNumber(is);
        m_yWaveLength = ReadNumber(is);
    }
    else // before version 13 the ripples were in the mesh
        m_perturbationsType = kMeshWaves;
    is.check();
    finish_read(v);
}

// Runs after the links are read: it refills the list of sets, turns the shores into splines, lets
// check_validity orient them, and converts the materials and areas of older records. Splines must
// exist before the check, which measures them.
void RiverSurface::finish_read(int v)
{
    // The sets are the river's behaviours, read with its base part.
    m_perturbations.clear();
    for (GBehaviour* b = get_behaviours(); b; b = b->get_next())
        if (auto* set = g_cast<RiverPerturbations>(b))
            m_perturbations.emplace_back(set);
    // Warnings of the check wait until the project is read.
    RiverWarnings::Hold hold;
    if (get_left_shore())
        AssignSplines(0);
    if (get_right_shore())
        AssignSplines(1);
    int nx = 0, ny = 0;
    check_validity(nx, ny, false, false);
    if (v < kFirstAreaRecord)
    {
        moveShadersToFloraContent();
        insert(new Forester);
    }
    // The convertor is built by name and may be unavailable, in which case the old areas stay as
    // read. An object of an unexpected class is destroyed through its own meta class.
    if (v < kFirstConvertedAreasRecord)
        if (GRTTIObject* built = GMetaClass::BuildByName("AreasConvertor"))
        {
            if (auto* convertor = g_cast<ExternalObjectModifier>(built))
            {
                attach_modifier(convertor);
                convertor->apply();
            }
            else
                built->getMetaClass()->destroyObject(built);
        }
    set_links(this, get_left_shore(), true);
    set_links(this, get_right_shore(), true);
    // The river does not appear in environment maps.
    exclude_from_environment();
}

// The link is set on the line's item in the scene tree; a missing river, line or item, or one of
// another kind, is passed over.
void RiverSurface::set_links(RiverSurface* river, G3D_Object* line, bool flag)
{
    if (!river || !line)
        return;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(line));
    if (item && item->is_G3D_Item())
        g_cast<G3DObjectSelectorItem>(item)->set_link(river, flag);
}

namespace
{
GString RiverSceneText(unsigned id, const char* fallback)
{
    GString text(g_h3DModule, id);
    return text.isEmpty() ? GString(fallback) : text;
}
} // namespace

// Turns the material once kept on the river into the contents of one area that covers the whole
// channel, and gives the river a fresh shader list with the area editor's shader in it.
void RiverSurface::moveShadersToFloraContent()
{
    auto* contents = new FloraContents;
    contents->set_name(RiverSceneText(IDS_AREA_MATERIAL_CONTENTS, "Material").c_str());
    std::vector<Shader*> moved;
    if (Shader* root = get_shaders())
        for (long i = root->getCount() - 1; i >= 0; --i)
        {
            auto* layer = static_cast<Shader*>(root->at(i));
            if (layer && !g_cast<MeshShader>(layer))
                moved.push_back(layer);
        }
    // The layers are gathered first and moved now, because detaching one changes the list the
    // first loop walks through.
    for (Shader* layer : moved)
    {
        detach_shader(layer);
        contents->add_shader(layer);
    }
    new_shaders(nullptr, true);
    attach(new MeshShader(RiverSceneText(IDS_AREA_EDITOR_SHADER, "Area Editor").c_str()));
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    // These corners are channel coordinates, across and along, so the unit square is the entire
    // river whatever its shape.
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* area = new Area(contents, region);
    area->set_name(RiverSceneText(IDS_AREA_FIRST_NAME, "Area1").c_str());
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    if (!behaviour)
    {
        behaviour = new MeshAreaBehaviour;
        attach_behaviour(behaviour);
    }
    behaviour->get_areas()->insert_area(area);
}

// Refills one shore's spline from its line, carrying the points from the line's coordinates
// through the world into the river's. With the forward flag at 0 the points are taken backwards:
// of four, point 0 is vertex 3. Close points have to go before the coefficients are computed.
void RiverSurface::AssignSplines(int side)
{
    ProjectableBrokenLine3D* line = side == 0 ? get_left_shore() : get_right_shore();
    if (!line)
        return;
    CubicSpline& spline = side == 0 ? m_leftSpline : m_rightSpline;
    const bool forward = (side == 0 ? m_leftForward : m_rightForward) != 0;
    spline.empty();
    const Matrix3D m = make_local() * line->make_global();
    const int n = line->points_number();
    for (int k = 0; k < n; ++k)
        spline.set_point(k, m * line->get_vertex((unsigned short)(forward ? k : n - 1 - k)));
    removeClosePoints(spline);
    spline.coefficients();
    new_warning_epoch();
    set_shore_changed();
}

void RiverSurface::warn(unsigned id)
{
    RiverWarnings::Warn(*this, id);
}

// Decides whether a mesh can be built and gives its counts. It is more than a test: it may reverse
// shores and refill their splines, and unless rough it also refreshes the sampled shore points
// that BuildRiverMesh needs. The early refusals leave nx and ny at 0, while the one for a grid
// that is too small keeps the computed counts.
bool RiverSurface::check_validity(int& nx, int& ny, bool messages, bool rough)
{
    nx = ny = 0;
    // A warning of a check without messages only when always shown.
    auto refuse = [&](unsigned id, bool always = false)
    {
        // The epoch is renewed when a valid river turns invalid, not on repeated refusals.
        if (m_lastValid)
            new_warning_epoch();
        m_lastValid = false;
        if (messages || always)
            warn(id);
        return false;
    };
    ProjectableBrokenLine3D *left = get_left_shore(), *right = get_right_shore();
    if (!left || !right)
        return refuse(IDS_VEVUZ_SHORE_MISSING);
    if (left == right || getAverageWidth() < kTinyWidth)
        return refuse(IDS_VEVUZ_SHORES_TOO_CLOSE);
    if (left->get_closed() || right->get_closed())
        return refuse(IDS_VEVUZ_SHORE_CLOSED);
    if (left->points_number() < 2 || right->points_number() < 2)
        return refuse(IDS_VEVUZ_SHORE_SINGLE_POINT);
    if (m_leftSpline.get_number_points() < 2 || m_rightSpline.get_number_points() < 2)
        return refuse(IDS_VEVUZ_SHORES_TOO_CLOSE);
    {
        const int ln = m_leftSpline.get_number_points() - 1;
        const int rn = m_rightSpline.get_number_points() - 1;
        const Vector3D &L0 = m_leftSpline.get_point(0), &Ln = m_leftSpline.get_point(ln);
        const Vector3D &R0 = m_rightSpline.get_point(0), &Rn = m_rightSpline.get_point(rn);
        // When joining start to start and end to end is longer than joining crosswise, the shores
        // run in opposite directions. Left (0,0) to (0,10) with right (4,10) to (4,0) gives about
        // 21.5 against 8, so the right shore is reversed.
        if ((L0 - R0).length() + (Ln - Rn).length() > (L0 - Rn).length() + (Ln - R0).length())
        {
            m_rightForward = m_rightForward ? 0 : 1;
            AssignSplines(1);
        }
    }
    // Both shores are turned together, which keeps them running alongside each other while start
    // and end change places.
    if (check_directions() < 0)
    {
        m_leftForward = m_leftForward ? 0 : 1;
        m_rightForward = m_rightForward ? 0 : 1;
        AssignSplines(0);
        AssignSplines(1);
    }
    // The rough counts come from lengths alone and leave the cache and the shore samples
    // untouched.
    if (rough)
        getRoughNxNyNumber(nx, ny);
    else
        getNxNyNumber(nx, ny);
    if (nx < kLeastGridSize || ny < kLeastGridSize)
        return refuse(IDS_VEVUZ_STEP_INCONSISTENT, true);
    if (!m_lastValid)
        new_warning_epoch();
    m_lastValid = true;
    return true;
}

// Answers from the cache until a shore or the step changes. Otherwise MeshBuilder settles the
// number of rows and both shores are sampled to match, so the counts and the sampled points belong
// together. An average width of 100 and a step of 15 give 7 + 1 = 8 columns.
void RiverSurface::getNxNyNumber(int& nx, int& ny)
{
    if (!m_shoreChanged)
    {
        nx = m_cachedNx;
        ny = m_cachedNy;
        return;
    }
    const int n = RoundedCount(getAverageLength() / m_riverMeshStep) + 1;
    GBox box = bounding_box();
    const double extent = (box.getXlen() + box.getYlen()) / 2.0;
    const MeshBuilder builder(m_leftSpline, m_rightSpline, n, extent);
    compute_left_shore(builder);
    compute_right_shore(builder);
    nx = RoundedCount(getAverageWidth() / m_riverMeshStep) + 1;
    ny = builder.count();
    m_cachedNx = nx;
    m_cachedNy = ny;
    m_shoreChanged = false;
}

// A zero from Normals counts as success and is turned into true here. The normals are then
// multiplied by the sign of the shores' orientation, 1 or -1.
bool RiverSurface::calculate_normals()
{
    if (Normals() != 0)
        return false;
    const double d = check_directions();
    for (long i = 0, n = n_vertices(); i < n; ++i)
        normal(i, d * normal(i));
    return true;
}

// Area boundaries that are lines on the mesh hold points that follow it, so they are corrected
// after a rebuild.
void RiverSurface::rebuild_areas()
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return;
    for (long i = 0; i < areas->getCount(); ++i)
        if (Area* area = areas->area_at(int(i)))
            if (auto* line = g_cast<AbstractLineOnMesh>(area->get_area_boundary()))
                line->correct_points();
}

// Brings the mesh up to date for one drawing. A hidden river, an unmarked mesh and an OpenGL
// drawing are passed over. The steps build on one another: the modifiers move vertices, the
// normals are computed from the result, and the ripples consult those normals.
void RiverSurface::PrepareRiverMesh(RendererType type)
{
    if (type == RendererType::OpenGL || !is_visible() || !m_meshChanged ||
        (type == RendererType::Wireframe && !m_drawInWire))
        return;
    int nx = 0, ny = 0;
    if (!check_validity(nx, ny, true, false))
        return;
    if (!BuildRiverMesh(nx, ny))
        return;
    // A wireframe drawing gets the plain grid. The mark stays raised, so a later full rendering
    // still adds the modifiers and waves.
    if (type <= RendererType::Wireframe)
        return;
    rebuild_areas();
    for (RiverSurfaceModifier* m : river_modifiers())
        if (m->isEnable())
            m->do_apply();
    keep_heights_range();
    // The perturbations and the ripples follow the normals of the moved
    // mesh, and the normals then follow the ripples.
    if (!calculate_normals())
        return;
    collect_perturbations();
    if (m_perturbationsType == kMeshWaves)
        add_mesh_ripples();
    keep_heights_range();
    // The mark falls after the last step, so a refused check, an interrupted build or failed
    // normals leave the mesh due for another attempt.
    if (calculate_normals())
        m_meshChanged = false;
}

// Maps the point into the land's coordinates, reads the terrain's height there and maps the result
// back, so the answer is a height in the river's own coordinates. Without a land it is
// kNoPointComponent.
double RiverSurface::getHeightOfLand(double x, double y)
{
    ZMatrix* land = get_land();
    if (!land)
        return kNoPointComponent;
    const Matrix3D m = land->make_local() * make_global();
    const Vector3D q = m * Vector3D(x, y, 0);
    const Vector3D back = m.inversed() * Vector3D(q.x, q.y, land->make_z(q.x, q.y));
    return back.z;
}

// ------------------------------------------------------------------- call-backs

void RiverSurface::attach_river_callbacks(bool attach)
{
    // The hooks cast this pointer straight back to RiverSurface, so it must be made from one.
    // Removal has to name the same functions and the same pointer as the registration did.
    void* self = this;
    if (attach)
    {
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                &RenderingHook, self);
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &RenderingHook,
                                                self);
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_RenderingCanceled,
                                                &RenderingHook, self);
        G3D_Object::RegisterCallback(G3D_Object::command_done, &ObjectCallback, self);
        SimpleSpline::RegisterCallback(kSplineChanged, &SplineCallback, self);
    }
    else
    {
        SimpleSpline::UnRegisterCallback(kSplineChanged, &SplineCallback, self);
        G3D_Object::UnRegisterCallback(G3D_Object::command_done, &ObjectCallback, self);
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_RenderingCanceled,
                                                  &RenderingHook, self);
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawEnded,
                                                  &RenderingHook, self);
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                  &RenderingHook, self);
    }
}

// Serves three moments of a rendering. Before the objects are drawn it prepares the mesh and, in
// shader mode, lends the wave shaders to the materials; when the drawing ends or is cancelled it
// takes them back. The taking back precedes the tests for preview and visibility, so a river
// hidden in between still gives them up.
void RiverSurface::RenderingHook(GCallBackReason reason, void* info, void* data)
{
    auto* river = static_cast<RiverSurface*>(data);
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (!i || !i->viewport)
        return;
    // Whatever became of the river or the rendering meanwhile, the wave
    // shaders of a rendering leave when it ends or is cancelled.
    if (reason == ViewPortSettings::Reason_DrawEnded ||
        reason == ViewPortSettings::Reason_RenderingCanceled)
        river->end_wave_shaders(i->viewport);
    if (i->preview || !river->is_shown() || river->m_invisibleFlag != 0)
        return;
    if (reason == ViewPortSettings::Reason_DrawEnded)
    {
        // Warnings of the preparation are shown after the drawing.
        RiverWarnings::FlushLater();
        return;
    }
    if (reason != ViewPortSettings::Reason_DrawObjects)
        return;
    // A river without a terrain adopts one when it is drawn, which also covers a land created
    // after the river.
    if (!river->get_land())
        river->setDefaultLandscape();
    if (i->renderer_type < RendererType::Wireframe)
        return;
    if (i->renderer_type > RendererType::OpenGL)
        river->setVisibilityForWetSand();
    river->set_projector(i->viewport);
    RiverWarnings::Hold hold;
    river->PrepareRiverMesh(i->renderer_type);
    if (i->renderer_type > RendererType::OpenGL && river->m_perturbationsType == kShaderWaves)
        river->begin_wave_shaders(i->viewport);
}

// Keeps a list of the viewports now rendering, each entered once, because the materials are shared
// between them. The shaders are requested even for a port already listed; materials that hold wave
// shaders are left as they are.
void RiverSurface::begin_wave_shaders(const WorldViewPort* port)
{
    if (std::find(m_waveShaderPorts.begin(), m_waveShaderPorts.end(), port) ==
        m_waveShaderPorts.end())
        m_waveShaderPorts.push_back(port);
    add_rem_perturbation_shaders(true);
}

// With two viewports rendering, the first to finish just leaves the list and the second takes the
// shaders away. A port that was not listed changes nothing, so both ending reasons may arrive for
// the same rendering.
void RiverSurface::end_wave_shaders(const WorldViewPort* port)
{
    const auto at = std::find(m_waveShaderPorts.begin(), m_waveShaderPorts.end(), port);
    if (at == m_waveShaderPorts.end())
        return;
    m_waveShaderPorts.erase(at);
    if (m_waveShaderPorts.empty())
        add_rem_perturbation_shaders(false);
}

namespace
{
// Takes the river's wave shaders out of the material and condemns them.
void RemoveRiverWaveShaders(Shader& material)
{
    // Walking backwards keeps the indices still to come valid after a removal. The shader leaves
    // the list before it is condemned.
    for (long i = material.getCount(); i-- > 0;)
        if (auto* wave = g_cast<GeneralWaveShader>(material.at(i)))
        {
            material.at_remove(i);
            wave->condemn();
        }
}

// Inserts the wave shader unless the material holds one of its type word
// already: the material's own is never replaced.
void InsertRiverWaveShader(Shader& material, Shader* wave)
{
    // The caller gives the shader up in either case: it is destroyed here or handed to the
    // material.
    if (material.search_by_type(wave->getType()))
    {
        GStreamable::destroy(wave);
        return;
    }
    material.insert(wave);
}
} // namespace

// Goes through the flora contents of the river's areas and adds or removes the wave shaders in
// their materials. A material with a foam shader gets none, and loses those it has even when
// shaders are being added.
void RiverSurface::add_rem_perturbation_shaders(bool add)
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return;
    const bool perturbations = checkExternalPerturbations();
    for (long a = areas->getCount(); a-- > 0;)
    {
        Area* area = areas->area_at(int(a));
        if (!area)
            continue;
        for (long c = area->get_contents_count(); c-- > 0;)
        {
            auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
            Shader* material = flora ? flora->get_material() : nullptr;
            if (!material)
                continue;
            bool foam = false, held = false;
            for (long k = 0; k < material->getCount(); ++k)
            {
                foam = foam || material->at(k)->isKindOf("FoamShader");
                held = held || g_cast<GeneralWaveShader>(material->at(k)) != nullptr;
            }
            if (add && !foam)
            {
                // Wave shaders are there already, from an earlier viewport or the material itself,
                // so a second begin adds no duplicates.
                if (held)
                    continue;
                // The perturbation shader is worth adding just when at least one set is switched
                // on.
                if (perturbations)
                    InsertRiverWaveShader(*material, new ExternalPerturbationsShader);
                InsertRiverWaveShader(*material, new FlowingRipplesShader);
            }
            else
                RemoveRiverWaveShaders(*material);
        }
    }
}

// Called when a command on some scene object is done, with info pointing to the object's pointer.
// For a visible river an edited shore is splined again and the grid rebuilt at once, without
// waves; the mark raised by AssignSplines leaves those to the next full rendering.
void RiverSurface::ObjectCallback(GCallBackReason, void* info, void* data)
{
    auto* river = static_cast<RiverSurface*>(data);
    G3D_Object* object = info ? *static_cast<G3D_Object**>(info) : nullptr;
    if (!object)
        return;
    if (!river->is_shown() || river->m_invisibleFlag != 0)
    {
        river->set_shore_changed();
        return;
    }
    if (object == river->get_left_shore())
        river->AssignSplines(0);
    else if (object == river->get_right_shore())
        river->AssignSplines(1);
    else
        return;
    river->notifyModifiers();
    int nx = 0, ny = 0;
    if (river->check_validity(nx, ny, false, false) && river->BuildRiverMesh(nx, ny))
        river->rebuild_areas();
}

void RiverSurface::SplineCallback(GCallBackReason, void* info, void* data)
{
    // The registration covers splines in general, so the address decides whether the changed one
    // is this river's profile.
    auto* river = static_cast<RiverSurface*>(data);
    if (info && info == river->m_speedProfile.get())
        river->set_mesh_changed();
}

// Gives the sign of the turn from the line joining the shores' starts to the left shore's first
// segment, seen in the water plane. With the left shore from (0,0) to (0,10) and the right
// starting at (4,0) the product is 40, so the answer is 1. Too few points count as -1.
int RiverSurface::check_directions() const
{
    if (m_leftSpline.get_number_points() < 2 || m_rightSpline.get_number_points() < 1)
        return -1;
    const Vector3D l0 = FlatSurface(m_leftSpline.get_point(0)),
                   l1 = FlatSurface(m_leftSpline.get_point(1));
    const Vector3D r0 = FlatSurface(m_rightSpline.get_point(0));
    return ((r0 - l0) * (l1 - l0)).normalized().z > 0.0 ? 1 : -1;
}

// Points at 0, 10, 10.05 and 20 have a mean segment of 6.67 and a threshold of 0.067, so 10.05 is
// dropped. Going from the end keeps the lower indices valid, and point 0 stays.
void RiverSurface::removeClosePoints(CommonSpline& spline)
{
    const int count = spline.get_number_points();
    if (count < 2)
        return;
    double total = 0.0;
    for (int i = 1; i < count; ++i)
        total += (spline.get_point(i) - spline.get_point(i - 1)).length();
    const double threshold = kClosePointFraction * total / (count - 1);
    for (int n = count - 1; n >= 1; --n)
        if ((spline.get_point(n) - spline.get_point(n - 1)).length() < threshold)
            spline.remove_point(n);
}

// Compares points of equal parameter on the two splines, heights included. Each spline has its own
// hint, since the two are searched separately.
double RiverSurface::getAverageWidth()
{
    double sum = 0.0;
    int hl = 0, hr = 0;
    for (int i = 0; i < kWidthSamples; ++i)
    {
        const double t = double(i) / kWidthSamples;
        sum += (m_leftSpline.interpolate(t, hl) - m_rightSpline.interpolate(t, hr)).length();
    }
    return sum / kWidthSamples;
}

double RiverSurface::getMinimalWidth()
{
    double least = kNoPointComponent;
    int hl = 0, hr = 0;
    for (int i = 0; i < kWidthSamples; ++i)
    {
        const double t = double(i) / kWidthSamples;
        least = std::min(
            least, (m_leftSpline.interpolate(t, hl) - m_rightSpline.interpolate(t, hr)).length());
    }
    return least;
}

double RiverSurface::getAverageLength()
{
    return (m_leftSpline.get_length(1.0) + m_rightSpline.get_length(1.0)) / 2.0;
}

void RiverSurface::getRoughNxNyNumber(int& nx, int& ny)
{
    nx = RoundedCount(getAverageWidth() / m_riverMeshStep) + 1;
    ny = RoundedCount(getAverageLength() / m_riverMeshStep) + 1;
}

namespace
{
// The member pointer picks the left or the right parameter of a row, so both shores are sampled by
// the same loop and get equal numbers of points. Heights are dropped: the mesh starts flat.
void SampleShore(CubicSpline& spline, TGVector<Vector3D>& points, int rows,
                 double (MeshBuilder::*param)(int) const, const MeshBuilder& builder)
{
    points.clear();
    int hint = 0;
    for (int i = 0; i < rows; ++i)
        points.append(FlatSurface(spline.interpolate((builder.*param)(i), hint)));
}
} // namespace

void RiverSurface::compute_left_shore(const MeshBuilder& builder)
{
    SampleShore(m_leftSpline, m_leftPoints, builder.count(), &MeshBuilder::left_param, builder);
}

void RiverSurface::compute_right_shore(const MeshBuilder& builder)
{
    SampleShore(m_rightSpline, m_rightPoints, builder.count(), &MeshBuilder::right_param, builder);
}

// Expects the shore points from getNxNyNumber, at least ny on both sides, and returns 1 on
// success. Vertices go row by row from the left shore to the right; 8 columns and 5 rows make 40
// vertices and 56 triangles.
int RiverSurface::BuildRiverMesh(int nx, int ny)
{
    if (nx < 2 || ny < 2)
        return 0;
    // The old mesh and its counts go first, so after a failure or an interrupt the built counts
    // are 0 and the channel queries and ripples refuse to run.
    Free();
    m_builtNx = m_builtNy = 0;
    if (m_leftPoints.getCount() < ny || m_rightPoints.getCount() < ny)
        return 0;
    set_vertex_count(long(nx) * ny);
    set_face_count(2L * (nx - 1) * (ny - 1));
    GString progress;
    progress.loadString(g_hVevuzModule, IDS_VEVUZ_MESH_PROGRESS);
    int shown = -1;
    for (int j = 0; j < ny; ++j)
    {
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            Free();
            return 0;
        }
        // The line changes only with the percentage.
        const int percent = 100 * (j + 1) / ny;
        if (percent != shown)
            MsgBox::put_information(progress.c_str(), shown = percent);
        const Vector3D L = m_leftPoints[j], R = m_rightPoints[j];
        for (int i = 0; i < nx; ++i)
        {
            const double s = double(i) / (nx - 1);
            const long v = long(j) * nx + i;
            ivector(v) = L + s * (R - L);
            set_parametric_coordinates(v, float(s), float(double(j) / (ny - 1)));
        }
    }
    const bool forward = check_directions() > 0;
    long face = 0;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i)
        {
            // With 4 columns, row 1 and column 2 give v = 6. The forward triangles are then 6, 7,
            // 11 and 6, 11, 10; in the other case the corners run the opposite way round.
            const long v = long(j) * nx + i;
            const long corners[2][3] = {
                {v, forward ? v + 1 : v + nx + 1, forward ? v + nx + 1 : v + 1},
                {v, forward ? v + nx + 1 : v + nx, forward ? v + nx : v + nx + 1}};
            for (const auto& c : corners)
            {
                for (short k = 0; k < 3; ++k)
                    ivertex(face, k, c[k]);
                ++face;
            }
        }
    MsgBox::put_information();
    m_builtNx = nx;
    m_builtNy = ny;
    keep_heights_range();
    return 1;
}

// Works from the sampled shore points, not from the mesh, so it needs no built vertices. Finite
// parameters outside 0 to 1 are moved to the nearest end; a missing sample set or a non-finite
// parameter yields gNoPoint.
Vector3D RiverSurface::getPosAtRiver(double s, double t) const
{
    const long rows = std::min(m_leftPoints.getCount(), m_rightPoints.getCount());
    if (rows < 2 || !std::isfinite(s) || !std::isfinite(t))
        return gNoPoint;
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const long c = rows - 1;
    const double d = double(c) * t;
    const long e = long(d);
    Vector3D L, R;
    // At t = 1 there is no next row to blend with, so the last one is used alone. With 5 rows, t =
    // 0.6 gives d = 2.4: four tenths of row 3 and six tenths of row 2.
    if (e + 1 > c)
    {
        L = m_leftPoints[c];
        R = m_rightPoints[c];
    }
    else
    {
        const double f = d - double(e);
        L = f * m_leftPoints[e + 1] + (1 - f) * m_leftPoints[e];
        R = f * m_rightPoints[e + 1] + (1 - f) * m_rightPoints[e];
    }
    return FlatSurface(s * R + (1 - s) * L);
}

// Adds a smoothed height from the mesh to the flat position. It is no pure query: it may sample
// the shores again, and it rebuilds the mesh when the vertex or triangle count does not fit the
// grid.
Vector3D RiverSurface::getPos(double s, double t)
{
    Vector3D p = getPosAtRiver(s, t);
    if (p == gNoPoint)
        return p;
    int nx = 0, ny = 0;
    getNxNyNumber(nx, ny);
    if (nx < 2 || ny < 2)
        return gNoPoint;
    if ((n_vertices() != long(nx) * ny || n_triangles() != 2L * (nx - 1) * (ny - 1)) &&
        !BuildRiverMesh(nx, ny))
        return gNoPoint;
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const int col = int((nx - 1) * s), row = int((ny - 1) * t);
    const double f = (ny - 1) * t - row;
    auto z = [&](int i, int j) { return ivector(long(j) * nx + i).z; };
    double h = 0.0;
    // The height is taken from one column, without blending across the channel. Two or more rows
    // from either end it is the mean of six values: the one interpolated along the channel and
    // those of the five rows around it, which evens out short ripples.
    if (row < ny - 1)
        h = (1 - f) * z(col, row) + f * z(col, row + 1);
    int n = 1;
    for (int r = row - 2; r <= row + 2; ++r)
        if (r >= 0 && r <= ny - 1)
        {
            h += z(col, r);
            ++n;
        }
    p.z = h / n;
    return p;
}

// The water is taken as a flat plane here: the position has no wave height and the normal points
// straight up.
void RiverSurface::get_pos_and_norm(float s, float t, Vector3D& pos, Vector3D& normal, bool)
{
    pos = getPosAtRiver(s, t);
    normal = Vector3D(0, 0, 1);
}

// A horizontal distance at one parameter, unlike the average width, which includes differences in
// height.
double RiverSurface::getWidth(double t)
{
    int hl = 0, hr = 0;
    const Vector3D d = m_rightSpline.interpolate(t, hr) - m_leftSpline.interpolate(t, hl);
    return std::hypot(d.x, d.y);
}

// Mixes the unit tangents of the shores, the left one alone at s = 0 and the right one alone at s
// = 1. Normalising them first keeps the faster parametrised shore from dominating.
Vector2D RiverSurface::getVelocityDir(double s, double t)
{
    int hl = 0, hr = 0;
    const Vector3D a = m_rightSpline.tangent(t, hr).normalized();
    const Vector3D b = m_leftSpline.tangent(t, hl).normalized();
    const Vector3D v = FlatSurface(s * a + (1 - s) * b).normalized();
    return Vector2D(v.x, v.y);
}

// The cosine gives the size of the angle and the cross product its sign, positive when the flow is
// turned counterclockwise from dir: (1, 0) against a flow of (0, 1) is plus a quarter turn. The
// direction must have unit length for the cosine to hold.
double RiverSurface::getAngle(double s, double t, const Vector2D& dir)
{
    const Vector2D v = getVelocityDir(s, t);
    const double angle = Math::acos(v.x * dir.x + v.y * dir.y);
    return dir.x * v.y - dir.y * v.x >= 0 ? angle : -angle;
}

// Gives u across the channel from left to right, and v as u turned a quarter counterclockwise: (1,
// 0) yields (0, 1). The row is limited to the sampled ones, and without samples both vectors are
// zero.
void RiverSurface::get_st_dir(int j, Vector2D& u, Vector2D& v) const
{
    const long rows = std::min(m_leftPoints.getCount(), m_rightPoints.getCount());
    u = v = Vector2D();
    if (rows < 1)
        return;
    const long row = std::clamp<long>(j, 0, rows - 1);
    const Vector3D across = FlatSurface(m_rightPoints[row] - m_leftPoints[row]).normalized();
    u = Vector2D(across.x, across.y);
    v = Vector2D(-u.y, u.x);
}

double RiverSurface::getSpeedCoefficient(double x)
{
    return RiverInternalArrays::ProfileValue(m_speedProfile.get(), x);
}

namespace
{
// 2-D triangle test with the corners taken relative to p; edges are inside.
bool InTriangle(const Vector3D& p, const Vector3D& A, const Vector3D& B, const Vector3D& C)
{
    // The box test is more than a shortcut. For three corners on one line the products below are
    // all 0 for a point further along that line, and it is this test that turns such a point away.
    if ((p.x < A.x && p.x < B.x && p.x < C.x) || (p.x > A.x && p.x > B.x && p.x > C.x) ||
        (p.y < A.y && p.y < B.y && p.y < C.y) || (p.y > A.y && p.y > B.y && p.y > C.y))
        return false;
    const Vector3D a = A - p, b = B - p, c = C - p;
    const double c1 = a.x * b.y - a.y * b.x, c2 = b.x * c.y - b.y * c.x, c3 = c.x * a.y - c.y * a.x;
    return c1 * c2 >= 0 && c2 * c3 >= 0 && c1 * c3 >= 0;
}

constexpr double kTinyDeterminant = 1e-12;
} // namespace

// Finds the channel coordinates of a point, ignoring its height. It first looks for the strip
// between two rows that contains the point and then searches the cells of that strip alone. Where
// strips overlap, the first one wins. The outputs are written on success, which is 1.
int RiverSurface::PointBelongsToTheChannel(const Vector3D& p, float& s, float& t)
{
    const int nx = m_builtNx, ny = m_builtNy;
    if (ny < 2 || nx < 2 || n_vertices() != long(nx) * ny || n_triangles() <= 0)
        return 0;
    auto at = [&](long v) -> const Vector3D& { return ivector(v); };
    int band = -1;
    for (int j = 0; j + 1 < ny && band < 0; ++j)
    {
        const Vector3D &a = at(long(j) * nx), &b = at(long(j + 1) * nx);
        const Vector3D &c = at(long(j + 1) * nx + nx - 1), &d = at(long(j) * nx + nx - 1);
        if (InTriangle(p, a, b, c) || InTriangle(p, a, c, d))
            band = j;
    }
    if (band < 0)
        return 0;
    for (int i = 0; i + 1 < nx; ++i)
    {
        const long v = long(band) * nx + i;
        const long triangles[2][3] = {{v, v + nx, v + nx + 1}, {v, v + nx + 1, v + 1}};
        for (const auto& tri : triangles)
        {
            if (!InTriangle(p, at(tri[0]), at(tri[1]), at(tri[2])))
                continue;
            const Vector3D A = at(tri[0]) - p, B = at(tri[1]) - p, C = at(tri[2]) - p;
            float sa, ta, sb, tb, sc, tc;
            get_parametric_coordinates(tri[0], sa, ta);
            get_parametric_coordinates(tri[1], sb, tb);
            get_parametric_coordinates(tri[2], sc, tc);
            const double det = (B.y - A.y) * (C.x - A.x) - (C.y - A.y) * (B.x - A.x);
            if (std::fabs(det) < kTinyDeterminant)
                return 0;
            // Linear interpolation over the triangle, with the point as origin. Corners (0,0),
            // (0,1), (1,1) whose parameters equal their positions give 0.25 and 0.75 for the point
            // (0.25, 0.75).
            auto blend = [&](double ua, double ub, double uc)
            {
                return ua + (A.y * ((B.x - A.x) * (uc - ua) - (C.x - A.x) * (ub - ua)) +
                             A.x * ((C.y - A.y) * (ub - ua) - (B.y - A.y) * (uc - ua))) /
                                det;
            };
            s = float(blend(sa, sb, sc));
            t = float(blend(ta, tb, tc));
            return 1;
        }
    }
    return 0;
}

// Meets the ray with the plane z = 0, not with the raised waves: from height 10 with dir.z = -2
// the plane is reached at a = 5. A ray nearly parallel to the plane, or one that would reach it
// backwards, misses, and hit is then left unchanged.
bool RiverSurface::ray_intersects_mesh(const Vector3D& origin, const Vector3D& dir, Vector3D& hit,
                                       float& s, float& t)
{
    if (std::fabs(dir.z) < kTinyDeterminant)
        return false;
    const double a = -origin.z / dir.z;
    if (a < 0)
        return false;
    const Vector3D p(origin.x + a * dir.x, origin.y + a * dir.y, 0.0);
    if (!PointBelongsToTheChannel(p, s, t))
        return false;
    hit = p;
    return true;
}
