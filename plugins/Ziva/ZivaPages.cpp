/*
 * Builds the rain's node in the editor and the property pages below it. Apart from the collision
 * objects, a page is described twice under the same control ids: its PageTable gives the fields
 * with their ranges, and its handler's bindings tie each field to a value of Ziva and, where there
 * is one, to its animation track. The handler also offers the tracks to the track editor, enables
 * controls and answers whether the page's changes mark a rebuild. The collision objects have no
 * table; their handler carries the list between page and rain itself.
 */
#include "plugins/Ziva/ZivaPages.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaAssignRiver.h"
#include "plugins/Ziva/ZivaModule.h"
#include "plugins/Ziva/ZivaResource.h"

#include "plugins/Cataract/DirArrow.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "base/GRTTIObject.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/shaders/Shader.h"

#include <functional>
#include <initializer_list>

namespace
{
using namespace particlepages;

/// The largest float: the rotations' tracks have no bounds.
constexpr double kLargestFloat = 3.4028234663852886e38;
/// The node's command of the area-creation tool.
constexpr unsigned kCreateAreaCommand = 39473;
// The tool is found by its class name at run time, so the rain does not depend on its header;
// while no such class is registered, the command stays disabled.
const char* const kAreaContext = "AreaCreationContext";

// These numbers must equal those of the dialog templates in the module's resources, since each
// table passes its id together with g_hZivaModule.
enum ZivaPageId : unsigned
{
    IDD_ZIVA_EMIT = 101,
    IDD_ZIVA_VIS = 107,
    IDD_ZIVA_PHYS = 108,
    IDD_ZIVA_WAVE = 110,
    IDD_ZIVA_SETTINGS = 111,
};

// A number has to be unique only within one dialog, and several serve two pages: 1075 is the
// wind's select button under Physics and the wave length under Waves, and 1092 is the seed under
// Settings and the Phong box under Photometry. Before giving a control a new number, check the
// other controls of its own page.
enum ZivaControlId : unsigned
{
    IDC_ZIVA_RIVER_LABEL = 1016,
    IDC_ZIVA_SELECT_RIVER = 1017,
    IDC_ZIVA_LAND_FRICTION = 1018,
    IDC_ZIVA_LAND_BOUNCE = 1019,
    IDC_ZIVA_AIR_DRAG = 1025,
    IDC_ZIVA_GRAVITY = 1027,
    IDC_ZIVA_WIND = 1029,
    IDC_ZIVA_SPECULAR = 1030,
    IDC_ZIVA_DIFFUSE = 1032,
    IDC_ZIVA_AMBIENT = 1034,
    IDC_ZIVA_OPACITY = 1038,
    IDC_ZIVA_COLOR = 1040,
    IDC_ZIVA_POWER = 1042,
    IDC_ZIVA_VELOCITY = 1043,
    IDC_ZIVA_VELOCITY_VARIATION = 1044,
    IDC_ZIVA_ANGLE = 1045,
    IDC_ZIVA_ROTATION = 1046,
    IDC_ZIVA_ROTATION_VARIATION = 1047,
    IDC_ZIVA_SIZE_VARIATION = 1055,
    IDC_ZIVA_CONTACT = 1056,
    IDC_ZIVA_REST = 1057,
    IDC_ZIVA_LAST_FRAME = 1061,
    IDC_ZIVA_FIRST_FRAME = 1062,
    IDC_ZIVA_WAVE_PROBABILITY = 1072,
    IDC_ZIVA_WAVE_AMPLITUDE = 1073,
    IDC_ZIVA_WAVE_PHASE_SPEED = 1074,
    IDC_ZIVA_SELECT_WIND = 1075,
    IDC_ZIVA_WAVE_LENGTH = 1075,
    IDC_ZIVA_SELECT_GRAVITY = 1076,
    IDC_ZIVA_WAVE_PERIOD = 1076,
    IDC_ZIVA_DRAW_GRAVITY = 1077,
    IDC_ZIVA_WAVE_RADIUS = 1077,
    IDC_ZIVA_DRAW_WIND = 1078,
    IDC_ZIVA_WAVE_LIFE = 1078,
    IDC_ZIVA_VISUAL_SIZE = 1081,
    IDC_ZIVA_VISUAL_TIME = 1083,
    IDC_ZIVA_PARTICLES = 1084,
    IDC_ZIVA_LIVE_TIME = 1087,
    IDC_ZIVA_SNOW = 1088,
    IDC_ZIVA_ACCURACY = 1089,
    IDC_ZIVA_WIREFRAME = 1090,
    IDC_ZIVA_RAIN = 1091,
    IDC_ZIVA_SEED = 1092,
    IDC_ZIVA_PHONG = 1092,
    IDC_ZIVA_FPS = 1093,
    IDC_ZIVA_CLIP = 1094,
};

/// The track editor's captions.
enum ZivaCurveName : unsigned
{
    IDS_ZIVA_WIND_CURVE = 64501,
    IDS_ZIVA_GRAVITY_CURVE = 64502,
    IDS_ZIVA_VELOCITY_CURVE = 64503,
    IDS_ZIVA_VELOCITY_VARIATION_CURVE = 64504,
    IDS_ZIVA_ROTATION_CURVE = 64505,
    IDS_ZIVA_ROTATION_VARIATION_CURVE = 64506,
    IDS_ZIVA_ANGLE_CURVE = 64507,
    IDS_ZIVA_SIZE_VARIATION_CURVE = 64508,
    IDS_ZIVA_PARTICLES_CURVE = 64509,
};

// Binds a float of the rain. The accessor returns a reference, so one function serves both reading
// and writing; an empty track means that the value cannot be animated.
PageBinding Bind(unsigned id, std::function<float&(Ziva&)> field, double scale = 1.0,
                 std::function<GAnimationTrack*(Ziva&)> track = {})
{
    // The qualifier is needed, because the Bind declared here hides the one that the
    // using-directive brings in.
    return particlepages::Bind<Ziva>(id, field, scale, track);
}
// The int32_t counterpart of Bind, with the scale fixed at 1.0 so that whole numbers appear as
// they are stored.
PageBinding BindWhole(unsigned id, std::function<int32_t&(Ziva&)> field,
                      std::function<GAnimationTrack*(Ziva&)> track = {})
{
    return particlepages::Bind<Ziva>(id, field, 1.0, track);
}

// Adds a curve under the module's caption, or under the English fallback when the string table has
// none. The divider is handed on and not deleted here.
void AddTrack(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
              unsigned name, const char* fallback)
{
    particlepages::AddTrack(tracks, track, divider, ZivaText(name, fallback));
}

// The lower limits of 1 keep zero out of the substeps, the particle number and the frames per
// second. The emitter clamps the particle number once more by its own limit, as values also reach
// it from the curve.
const PageTable kSettingsTable{"ZivaSettingsPage",
                               IDD_ZIVA_SETTINGS,
                               {{PageField::Radio, IDC_ZIVA_RAIN},
                                WholeNumber(IDC_ZIVA_ACCURACY, 1, 1000),
                                Num(IDC_ZIVA_LIVE_TIME, 0, kUnbounded),
                                Num(IDC_ZIVA_VISUAL_SIZE, 0, kUnbounded),
                                Num(IDC_ZIVA_VISUAL_TIME, 0, kUnbounded),
                                WholeNumber(IDC_ZIVA_PARTICLES, 1, kZivaMostParticles),
                                WholeNumber(IDC_ZIVA_SEED),
                                WholeNumber(IDC_ZIVA_FPS, 1, 100),
                                Num(IDC_ZIVA_CLIP, 0, 1000),
                                Check(IDC_ZIVA_WIREFRAME)},
                               {},
                               nullptr,
                               &g_hZivaModule};

// The four light values depend on the Phong box through these rules, which is why
// ZivaVisHandler::enable is empty. Colour and opacity have no rule and do not depend on the box.
const PageTable kVisTable{
    "ZivaVisPage",
    IDD_ZIVA_VIS,
    {Num(IDC_ZIVA_AMBIENT, 0, 1000), Num(IDC_ZIVA_DIFFUSE, 0, 1000),
     Num(IDC_ZIVA_SPECULAR, 0, 1000), Num(IDC_ZIVA_POWER, 0, 1000), Check(IDC_ZIVA_PHONG),
     Colour(IDC_ZIVA_COLOR), Num(IDC_ZIVA_OPACITY, 0, 1)},
    {{IDC_ZIVA_AMBIENT, IDC_ZIVA_PHONG, PageEnableRule::WhenChecked, PageEnableRule::BothWays},
     {IDC_ZIVA_DIFFUSE, IDC_ZIVA_PHONG, PageEnableRule::WhenChecked, PageEnableRule::BothWays},
     {IDC_ZIVA_SPECULAR, IDC_ZIVA_PHONG, PageEnableRule::WhenChecked, PageEnableRule::BothWays},
     {IDC_ZIVA_POWER, IDC_ZIVA_PHONG, PageEnableRule::WhenChecked, PageEnableRule::BothWays}},
    nullptr,
    &g_hZivaModule};

// The contact distance starts at 0.01, so the page does not accept zero for it. The two select
// buttons hold no value and are therefore not fields; the page's message map handles them.
const PageTable kPhysTable{
    "ZivaPhysPage",
    IDD_ZIVA_PHYS,
    {Num(IDC_ZIVA_GRAVITY, 0, kUnbounded), Check(IDC_ZIVA_DRAW_GRAVITY),
     Num(IDC_ZIVA_WIND, 0, kUnbounded), Check(IDC_ZIVA_DRAW_WIND),
     Num(IDC_ZIVA_AIR_DRAG, 0, kUnbounded), Num(IDC_ZIVA_LAND_FRICTION, 0, kUnbounded),
     Num(IDC_ZIVA_LAND_BOUNCE, 0, 1), Num(IDC_ZIVA_CONTACT, 0.01, kUnbounded),
     Num(IDC_ZIVA_REST, 0, kUnbounded)},
    {},
    nullptr,
    &g_hZivaModule};

// Nothing here orders the two frames: with first frame 10 and last frame 5 every frame lies
// outside the range, and the emitter bears nothing. The rotations take negative values, which
// reverse the spin. A size variation of 0.1 gives sizes from 0.1 to 1, and 1 makes all particles
// equal.
const PageTable kEmitTable{
    "ZivaEmitPage",
    IDD_ZIVA_EMIT,
    {WholeNumber(IDC_ZIVA_FIRST_FRAME, -kZivaFarthestFrame, kZivaFarthestFrame),
     WholeNumber(IDC_ZIVA_LAST_FRAME, -kZivaFarthestFrame, kZivaFarthestFrame),
     Num(IDC_ZIVA_VELOCITY, 0, kUnbounded), Num(IDC_ZIVA_VELOCITY_VARIATION, 0, kUnbounded),
     Num(IDC_ZIVA_ROTATION, -kLargestFloat, kLargestFloat),
     Num(IDC_ZIVA_ROTATION_VARIATION, -kLargestFloat, kLargestFloat),
     Num(IDC_ZIVA_ANGLE, 0, kHalfTurn), Num(IDC_ZIVA_SIZE_VARIATION, 0.1, 1)},
    {},
    nullptr,
    &g_hZivaModule};

// The river's label and select button are not listed, because ZivaWaveHandler::enable disables
// every field of this table while no river is chosen.
const PageTable kWaveTable{
    "ZivaWavePage",
    IDD_ZIVA_WAVE,
    {Num(IDC_ZIVA_WAVE_PROBABILITY, 0, kPercent), Num(IDC_ZIVA_WAVE_AMPLITUDE, 0, kUnbounded),
     Num(IDC_ZIVA_WAVE_PHASE_SPEED, 0, kUnbounded), Num(IDC_ZIVA_WAVE_LENGTH, 0, kUnbounded),
     Num(IDC_ZIVA_WAVE_PERIOD, 0, kUnbounded), Num(IDC_ZIVA_WAVE_RADIUS, 0, kUnbounded),
     Num(IDC_ZIVA_WAVE_LIFE, 0, kUnbounded)},
    {},
    nullptr,
    &g_hZivaModule};
} // namespace

// --- the node ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ZivaHandler, RenderableColorObjectHandler)
ON_COMMAND(kCreateAreaCommand, OnCreateArea)
ON_UPDATE_COMMAND_UI(kCreateAreaCommand, OnUpdateCreateArea)
END_MESSAGE_MAP()

void ZivaHandler::set_object(GObject* object)
{
    // An object of another class becomes null here, so the base handler never holds anything but a
    // rain.
    auto* rain = g_cast<Ziva>(object);
    RenderableColorObjectHandler::set_object(rain);
    // Deliberate: a rain opened in the editor always has a material shader,
    // given once, the first time.
    if (rain && !rain->get_shaders())
        rain->new_shaders(new Shader(Shader::MaterialShader), true);
}

// The base class adds its nodes first, then the rain's pages follow in the order of the list. The
// pages are created anew at each call and receive the rain before they are inserted.
void ZivaHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    RenderableColorObjectHandler::collect_subnodes(children);
    GObject* object = get_object();
    for (GEditorHandler* page : std::initializer_list<GEditorHandler*>{
             new ZivaSettingsHandler, new ZivaVisHandler, new ZivaPhysHandler,
             new ZivaBCObjectsHandler, new ZivaEmitHandler, new ZivaWaveHandler})
    {
        page->set_object(object);
        children.insert(page);
    }
}

void ZivaHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(nullptr, IDS_MESH_TOOLBAR, 0);
}

// Repeats the two checks of OnUpdateCreateArea, so that a command arriving by another way than the
// enabled button has no effect without a rain or without the tool.
void ZivaHandler::OnCreateArea()
{
    if (!g_cast<Ziva>(get_object()) || !GMetaClass::FindByName(kAreaContext))
        return;
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(kAreaContext), true);
}

void ZivaHandler::OnUpdateCreateArea(CCmdUI* ui)
{
    ui->Enable(g_cast<Ziva>(get_object()) && GMetaClass::FindByName(kAreaContext));
}

// --- Settings ---------------------------------------------------------------------------------

const PageTable& ZivaSettingsHandler::page_table() const
{
    // The table comes from the page class, so the handler and the dialog work from the same
    // description.
    return ZivaSettingsPage::Table();
}

// The list is built at the first call and then shared by all rains. This works because the
// accessors capture nothing and receive the rain as an argument; an accessor that captured one
// rain would go on editing that one.
const std::vector<PageBinding>& ZivaSettingsHandler::bindings() const
{
    static const std::vector<PageBinding> b = {
        BindWhole(IDC_ZIVA_RAIN, [](Ziva& z) -> int32_t& { return z.m_psys.mode; }),
        BindWhole(IDC_ZIVA_ACCURACY, [](Ziva& z) -> int32_t& { return z.m_psys.substeps; }),
        Bind(IDC_ZIVA_LIVE_TIME, [](Ziva& z) -> float& { return z.m_psys.life_time; }),
        Bind(IDC_ZIVA_VISUAL_SIZE, [](Ziva& z) -> float& { return z.m_visual_size; }),
        Bind(IDC_ZIVA_VISUAL_TIME, [](Ziva& z) -> float& { return z.m_visual_time; }),
        BindWhole(
            IDC_ZIVA_PARTICLES, [](Ziva& z) -> int32_t& { return z.m_psg_num; },
            [](Ziva& z) { return &z.m_psg_num_track; }),
        BindWhole(IDC_ZIVA_SEED, [](Ziva& z) -> int32_t& { return z.m_seed; }),
        BindWhole(IDC_ZIVA_FPS, [](Ziva& z) -> int32_t& { return z.m_psys.fps; }),
        Bind(
            IDC_ZIVA_CLIP, [](Ziva& z) -> float& { return z.m_clip_size; }, kPercent),
        particlepages::Bind<Ziva>(IDC_ZIVA_WIREFRAME,
                                  [](Ziva& z) -> int& { return z.m_wireframe; }),
    };
    return b;
}

// The curve has the same limits as the page's field, 1 to kZivaMostParticles, so a change to one
// belongs in the other too. Fractions on the curve are rounded later by ZivaEmitter::BirthsOf.
void ZivaSettingsHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    if (Ziva* z = particle_object(); z && tracks)
        AddTrack(tracks, z->m_psg_num_track, new DoubleTrackDivider(1, kZivaMostParticles, 1, 0),
                 IDS_ZIVA_PARTICLES_CURVE, "Particles per Frame");
}

// The only dependent control, "Visual time", is handled by ZivaSettingsPage::DoDataExchange.
void ZivaSettingsHandler::enable(PEPage&, Ziva&) {}

// The answer holds for the page as a whole, not for single fields: the seed and the substeps call
// for it, and the wireframe box shares it.
bool ZivaSettingsHandler::marks_rebuild() const
{
    return true;
}

// The choice of rain or snow enables "Visual time" at every exchange.
IMPLEMENT_DYNAMIC(ZivaSettingsPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(ZivaSettingsPage, TablePEPage)
MRV_IMPLEMENT_TABLE_PAGE_KIND(ZivaSettingsPage, kSettingsTable)

void ZivaSettingsPage::DoDataExchange(CDataExchange* dx)
{
    // The base exchange has to run first, since the choice read below is one of the values it
    // carries.
    TablePEPage::DoDataExchange(dx);
    // Choice 0 enables the field and any other disables it; when the page has no value for the
    // choice, the control is left as it is.
    if (const PageValue* choice = value_of(IDC_ZIVA_RAIN))
        EnableControl(*this, IDC_ZIVA_VISUAL_TIME, choice->number == 0);
}

// --- Photometry -------------------------------------------------------------------------------

const PageTable& ZivaVisHandler::page_table() const
{
    return ZivaVisPage::Table();
}

// No value here is given a track. The colour is bound by a pointer to the member instead of an
// accessor.
const std::vector<PageBinding>& ZivaVisHandler::bindings() const
{
    static const std::vector<PageBinding> b = {
        Bind(IDC_ZIVA_AMBIENT, [](Ziva& z) -> float& { return z.m_ambient; }),
        Bind(IDC_ZIVA_DIFFUSE, [](Ziva& z) -> float& { return z.m_diffuse; }),
        Bind(IDC_ZIVA_SPECULAR, [](Ziva& z) -> float& { return z.m_specular; }),
        Bind(IDC_ZIVA_POWER, [](Ziva& z) -> float& { return z.m_power; }),
        particlepages::Bind<Ziva>(IDC_ZIVA_PHONG, [](Ziva& z) -> int& { return z.m_phong; }),
        BindColour<Ziva>(IDC_ZIVA_COLOR, &Ziva::m_color),
        Bind(IDC_ZIVA_OPACITY, [](Ziva& z) -> float& { return z.m_opacity; }),
    };
    return b;
}

// With no animated value on the page there is no curve to offer.
void ZivaVisHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

void ZivaVisHandler::enable(PEPage&, Ziva&) {}

bool ZivaVisHandler::marks_rebuild() const
{
    // The look of the drops, not their flight.
    return false;
}

MRV_IMPLEMENT_TABLE_PAGE(ZivaVisPage, kVisTable)

// --- Physics ----------------------------------------------------------------------------------

const PageTable& ZivaPhysHandler::page_table() const
{
    return ZivaPhysPage::Table();
}

const std::vector<PageBinding>& ZivaPhysHandler::bindings() const
{
    // The list is put together by a function run once, because the two arrow boxes are appended in
    // a loop and a plain initializer could not do that.
    static const std::vector<PageBinding> b = []
    {
        std::vector<PageBinding> v = {
            Bind(
                IDC_ZIVA_GRAVITY, [](Ziva& z) -> float& { return z.m_grav; }, 1.0,
                [](Ziva& z) { return &z.m_grav_track; }),
            Bind(
                IDC_ZIVA_WIND, [](Ziva& z) -> float& { return z.m_wind; }, 1.0,
                [](Ziva& z) { return &z.m_wind_track; }),
            Bind(IDC_ZIVA_AIR_DRAG, [](Ziva& z) -> float& { return z.m_psys.air_drag; }),
            Bind(IDC_ZIVA_LAND_FRICTION, [](Ziva& z) -> float& { return z.m_land_friction; }),
            Bind(IDC_ZIVA_LAND_BOUNCE, [](Ziva& z) -> float& { return z.m_land_bounce; }),
            Bind(IDC_ZIVA_CONTACT, [](Ziva& z) -> float& { return z.m_psys.contact_distance; }),
            Bind(IDC_ZIVA_REST, [](Ziva& z) -> float& { return z.m_psys.rest_speed; }),
        };
        // The arrow boxes are no members that an accessor could refer to; their state goes through
        // the rain's get and set methods, so their bindings are written by hand.
        for (const auto& [id, isGravity] :
             {std::pair{IDC_ZIVA_DRAW_GRAVITY, true}, std::pair{IDC_ZIVA_DRAW_WIND, false}})
        {
            // Both functions below keep this copy by value. They outlive the loop, so a reference
            // to its variable would dangle.
            const bool gravity = isGravity;
            PageBinding draw{id};
            draw.get = [gravity](GObject& o)
            {
                auto* z = g_cast<Ziva>(&o);
                // Bindings carry every value as a double: a shown arrow reads as 1 and a hidden
                // one as 0.
                return double(gravity ? z->getDrawGrav() : z->getDrawWind());
            };
            draw.set = [gravity](GObject& o, double on)
            {
                auto* z = g_cast<Ziva>(&o);
                // Any value other than 0 switches the arrow on.
                gravity ? z->setDrawGrav(on != 0) : z->setDrawWind(on != 0);
            };
            v.push_back(draw);
        }
        return v;
    }();
    return b;
}

// Offers the two animated values of the page. Their curves run from 0 without an upper limit, as
// the fields in kPhysTable do.
void ZivaPhysHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    Ziva* z = particle_object();
    if (!z || !tracks)
        return;
    AddTrack(tracks, z->m_grav_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_ZIVA_GRAVITY_CURVE, "Gravity");
    AddTrack(tracks, z->m_wind_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_ZIVA_WIND_CURVE, "Wind");
}

// No control of this page depends on another or on the state of the rain.
void ZivaPhysHandler::enable(PEPage&, Ziva&) {}

// Applies to the whole page, so the two boxes that show the arrows give the same answer as gravity
// or drag.
bool ZivaPhysHandler::marks_rebuild() const
{
    return true;
}

IMPLEMENT_DYNAMIC(ZivaPhysPage, TablePEPage)
BEGIN_MESSAGE_MAP(ZivaPhysPage, TablePEPage)
ON_BN_CLICKED(IDC_ZIVA_SELECT_GRAVITY, OnSelectGravArrow)
ON_BN_CLICKED(IDC_ZIVA_SELECT_WIND, OnSelectWindArrow)
END_MESSAGE_MAP()
ZivaPhysPage::ZivaPhysPage(CWnd* parent) : ZivaButtonPage(Table(), parent) {}
MRV_IMPLEMENT_TABLE_PAGE_MAKER(ZivaPhysPage, kPhysTable)

void ZivaPhysPage::OnSelectGravArrow()
{
    // A press is ignored while the page has no rain.
    if (object)
        SelectParticleArrow(object->getGravObj());
}

void ZivaPhysPage::OnSelectWindArrow()
{
    if (object)
        SelectParticleArrow(object->getWindObj());
}

// --- Emitter ----------------------------------------------------------------------------------

const PageTable& ZivaEmitHandler::page_table() const
{
    return ZivaEmitPage::Table();
}

// The two frame limits are plain values; the six others can be animated. Angle and rotation are
// stored in degrees, just as the page shows them, and ZivaEmitter::init turns them into radians.
const std::vector<PageBinding>& ZivaEmitHandler::bindings() const
{
    static const std::vector<PageBinding> b = {
        BindWhole(IDC_ZIVA_FIRST_FRAME, [](Ziva& z) -> int32_t& { return z.m_first_frame; }),
        BindWhole(IDC_ZIVA_LAST_FRAME, [](Ziva& z) -> int32_t& { return z.m_last_frame; }),
        Bind(
            IDC_ZIVA_VELOCITY, [](Ziva& z) -> float& { return z.m_psg_v0; }, 1.0,
            [](Ziva& z) { return &z.m_psg_v0_track; }),
        Bind(
            IDC_ZIVA_VELOCITY_VARIATION, [](Ziva& z) -> float& { return z.m_psg_dv0; }, 1.0,
            [](Ziva& z) { return &z.m_psg_dv0_track; }),
        Bind(
            IDC_ZIVA_ROTATION, [](Ziva& z) -> float& { return z.m_psg_w0; }, 1.0,
            [](Ziva& z) { return &z.m_psg_w0_track; }),
        Bind(
            IDC_ZIVA_ROTATION_VARIATION, [](Ziva& z) -> float& { return z.m_psg_dw0; }, 1.0,
            [](Ziva& z) { return &z.m_psg_dw0_track; }),
        Bind(
            IDC_ZIVA_ANGLE, [](Ziva& z) -> float& { return z.m_psg_a0; }, 1.0,
            [](Ziva& z) { return &z.m_psg_a0_track; }),
        Bind(
            IDC_ZIVA_SIZE_VARIATION, [](Ziva& z) -> float& { return z.m_psg_msv; }, 1.0,
            [](Ziva& z) { return &z.m_psg_msv_track; }),
    };
    return b;
}

// The limits repeat those of kEmitTable and have to change together with them, or a curve could
// reach values that the field refuses. The curves without an upper limit use
// SUSDoubleTrackDivider, those with two finite limits DoubleTrackDivider.
void ZivaEmitHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    Ziva* z = particle_object();
    if (!z || !tracks)
        return;
    AddTrack(tracks, z->m_psg_v0_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_ZIVA_VELOCITY_CURVE, "Velocity");
    AddTrack(tracks, z->m_psg_dv0_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_ZIVA_VELOCITY_VARIATION_CURVE, "Velocity Variation");
    AddTrack(tracks, z->m_psg_w0_track, new DoubleTrackDivider(-kLargestFloat, kLargestFloat, 1, 0),
             IDS_ZIVA_ROTATION_CURVE, "Rotation");
    AddTrack(tracks, z->m_psg_dw0_track,
             new DoubleTrackDivider(-kLargestFloat, kLargestFloat, 1, 0),
             IDS_ZIVA_ROTATION_VARIATION_CURVE, "Rotation Variation");
    // The angle is the full opening of the cone: a value of 30 lets particles leave up to 15
    // degrees from straight down.
    AddTrack(tracks, z->m_psg_a0_track, new DoubleTrackDivider(0, kHalfTurn, 1, 0),
             IDS_ZIVA_ANGLE_CURVE, "Angle Variation");
    AddTrack(tracks, z->m_psg_msv_track, new DoubleTrackDivider(0.1, 1, 1, 0),
             IDS_ZIVA_SIZE_VARIATION_CURVE, "Size Variation");
}

void ZivaEmitHandler::enable(PEPage&, Ziva&) {}

// Each field here decides when particles are born or how they start, so every particle already
// computed depends on it.
bool ZivaEmitHandler::marks_rebuild() const
{
    return true;
}

IMPLEMENT_DYNAMIC(ZivaEmitPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(ZivaEmitPage, TablePEPage)
ZivaEmitPage::ZivaEmitPage(CWnd* parent) : ZivaButtonPage(Table(), parent) {}
MRV_IMPLEMENT_TABLE_PAGE_MAKER(ZivaEmitPage, kEmitTable)

// --- Waves ------------------------------------------------------------------------------------

const PageTable& ZivaWaveHandler::page_table() const
{
    return ZivaWavePage::Table();
}

// The probability has kPercent both as its scale here and as its upper limit in kWaveTable; the
// two belong together. The other values are shown as they are stored.
const std::vector<PageBinding>& ZivaWaveHandler::bindings() const
{
    static const std::vector<PageBinding> b = {
        Bind(
            IDC_ZIVA_WAVE_PROBABILITY, [](Ziva& z) -> float& { return z.m_wave_probability; },
            kPercent),
        Bind(IDC_ZIVA_WAVE_AMPLITUDE, [](Ziva& z) -> float& { return z.m_wave_amplitude; }),
        Bind(IDC_ZIVA_WAVE_PHASE_SPEED, [](Ziva& z) -> float& { return z.m_wave_phase_speed; }),
        Bind(IDC_ZIVA_WAVE_LENGTH, [](Ziva& z) -> float& { return z.m_wave_length; }),
        Bind(IDC_ZIVA_WAVE_PERIOD, [](Ziva& z) -> float& { return z.m_wave_period; }),
        Bind(IDC_ZIVA_WAVE_RADIUS, [](Ziva& z) -> float& { return z.m_wave_radius; }),
        Bind(IDC_ZIVA_WAVE_LIFE, [](Ziva& z) -> float& { return z.m_wave_life_time; }),
    };
    return b;
}

// None of the wave values has a track.
void ZivaWaveHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

// The fields depend on the rain's river and not on another control, so this is done in code and
// not by the table's rules.
void ZivaWaveHandler::enable(PEPage& page, Ziva& z)
{
    RiverSurface* river = z.get_river();
    // Going through the table covers a field added to it later. The select button is no part of
    // the table and stays usable, as it is the way to choose a river when there is none.
    for (const PageField& field : page_table().fields)
        EnableControl(page, field.controlId, river != nullptr);
    // Without a river the label is emptied, so that the name of the previous one does not remain.
    if (CWnd* label = page.GetDlgItem(IDC_ZIVA_RIVER_LABEL))
        label->SetWindowText(river ? river->get_label() : "");
    // The caption names what the next press does: it offers to unselect while a river is set and
    // to select otherwise.
    if (CWnd* button = page.GetDlgItem(IDC_ZIVA_SELECT_RIVER))
        button->SetWindowText(river ? ZivaText(IDS_ZIVA_UNSELECT_RIVER, "Unselect Vevuz")
                                    : ZivaText(IDS_ZIVA_SELECT_RIVER, "Select Vevuz"));
}

bool ZivaWaveHandler::marks_rebuild() const
{
    return true;
}

IMPLEMENT_DYNAMIC(ZivaWavePage, TablePEPage)
BEGIN_MESSAGE_MAP(ZivaWavePage, TablePEPage)
ON_BN_CLICKED(IDC_ZIVA_SELECT_RIVER, OnSelectRiver)
END_MESSAGE_MAP()
ZivaWavePage::ZivaWavePage(CWnd* parent) : ZivaButtonPage(Table(), parent) {}
MRV_IMPLEMENT_TABLE_PAGE_MAKER(ZivaWavePage, kWaveTable)

void ZivaWavePage::OnSelectRiver()
{
    // The context is given by name, as text: renaming the class registered in ZivaModule.cpp would
    // compile without this string following. A new command is made for every press and handed over
    // with it.
    PressRiverButton(object, new ZivaAssignRiverCommand, "ZivaAssignRiverContext");
}

// --- Collision Objects ------------------------------------------------------------------------

void ZivaBCObjectsHandler::set_object(GObject* object)
{
    // The base handler gets null for anything but a rain, and the two methods below then do
    // nothing.
    GSelectObjectHandler::set_object(g_cast<Ziva>(object) ? object : nullptr);
}

// Takes the list from the page into the rain. It returns 0 and leaves the rain as it was when
// there is no rain or the page yields no list, and 1 once the list is set; an empty list that the
// page does yield is set like any other.
int ZivaBCObjectsHandler::get_data(PEPage& page)
{
    auto* z = g_cast<Ziva>(get_object());
    G3D_Object_List list;
    if (!z || !get_list(&page, list))
        return 0;
    z->set_BC_objects(&list);
    return 1;
}

// Fills the page from the rain's current list; without a rain the page is left untouched.
void ZivaBCObjectsHandler::set_data(PEPage& page)
{
    auto* z = g_cast<Ziva>(get_object());
    if (!z)
        return;
    G3D_Object_List list;
    z->get_BC_objects(&list);
    set_list(&page, list);
    // Calls GEditorHandler by name and so passes over the direct base, GSelectObjectHandler,
    // because the list has already been filled in above.
    GEditorHandler::set_data(page);
}
