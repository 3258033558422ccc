/*
 * Builds the property pages of a waterfall and ties their controls to its fields. A page table
 * lists the controls with their ranges, and the page's handler lists bindings that turn the same
 * control ids into references to WaterFall2 members, with an animation track where there is one.
 * The node handler creates the page handlers and passes its object on to them. Handlers also offer
 * the tracks to the curve editor, switch off controls that need a river and say whether an edit
 * calls for a rebuild. Ids, ranges and tracks are therefore stated in more than one place and have
 * to be changed together.
 */
#include "plugins/Cataract/WaterFall2Pages.h"

#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/CataractResource.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/ParticlePages.h"
#include "plugins/Cataract/RiverAssignment.h"
#include "plugins/Cataract/WaterFall2.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/ViewCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "base/GSUSInfo.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace
{
using namespace particlepages;

// Dialog resource numbers, handed on by the page tables, so they have to match the dialog
// templates of the Cataract module. The collision objects have no entry, because their handler
// exchanges a list instead of using a table from here.
enum WaterFall2PageId : unsigned
{
    IDD_WF2_EMIT = 101,
    IDD_WF2_VIS = 107,
    IDD_WF2_PHYS = 108,
    IDD_WF2_SPLSH = 109,
    IDD_WF2_WAVE = 110,
    IDD_WF2_SETTINGS = 111,
};

// Some numbers appear twice, such as 1029 for the wind and the foam power. This works because the
// two controls lie on different pages and a control is looked up within its own dialog. A new id
// therefore has to be unique on its page, and the number alone does not tell which field is meant.
enum WaterFall2ControlId : unsigned
{
    IDC_WF2_RIVER_LABEL = 1016,
    IDC_WF2_SELECT_RIVER = 1017,
    IDC_WF2_LAND_FRICTION = 1018,
    IDC_WF2_LAND_BOUNCE = 1019,
    IDC_WF2_WATER_FRICTION = 1020,
    IDC_WF2_WATER_BOUNCE = 1021,
    IDC_WF2_AIR_DRAG = 1025,
    IDC_WF2_PARTICLES = 1026,
    IDC_WF2_GRAVITY = 1027,
    IDC_WF2_WIND = 1029,
    IDC_WF2_FOAM_POWER = 1029,
    IDC_WF2_SPECULAR = 1030,
    IDC_WF2_FOAM_SPECULAR = 1031,
    IDC_WF2_DIFFUSE = 1032,
    IDC_WF2_FOAM_DIFFUSE = 1033,
    IDC_WF2_AMBIENT = 1034,
    IDC_WF2_FOAM_AMBIENT = 1035,
    IDC_WF2_VISUAL_SIZE = 1036,
    IDC_WF2_OPACITY = 1038,
    IDC_WF2_FOAM_OPACITY = 1039,
    IDC_WF2_COLOR = 1040,
    IDC_WF2_FOAM_COLOR = 1041,
    IDC_WF2_POWER = 1042,
    IDC_WF2_VELOCITY = 1043,
    IDC_WF2_VELOCITY_VARIATION = 1044,
    IDC_WF2_ANGLE_H = 1045,
    IDC_WF2_ANGLE_V = 1046,
    IDC_WF2_ACCURACY = 1054,
    IDC_WF2_SIZE_VARIATION = 1055,
    IDC_WF2_CONTACT = 1056,
    IDC_WF2_REST = 1057,
    IDC_WF2_LIVE_TIME = 1058,
    IDC_WF2_FADE_OUT = 1059,
    IDC_WF2_FADE_IN = 1060,
    IDC_WF2_LAST_FRAME = 1061,
    IDC_WF2_FIRST_FRAME = 1062,
    IDC_WF2_SEED = 1063,
    IDC_WF2_FPS = 1064,
    IDC_WF2_CREATION_OFFSET = 1064,
    IDC_WF2_MOTION_BLUR = 1065,
    IDC_WF2_APPEAR_PERIOD = 1065,
    IDC_WF2_SPLASH_PROBABILITY = 1066,
    IDC_WF2_SPLASH_SIZE0 = 1067,
    IDC_WF2_SPLASH_SIZE1 = 1068,
    IDC_WF2_SPLASH_OPACITY = 1069,
    IDC_WF2_SPLASH_LIFE = 1070,
    IDC_WF2_SPLASH_HEIGHT = 1071,
    IDC_WF2_WAVE_PROBABILITY = 1072,
    IDC_WF2_REBUILD = 1073,
    IDC_WF2_WAVE_AMPLITUDE = 1073,
    IDC_WF2_WIREFRAME = 1074,
    IDC_WF2_WAVE_PHASE_SPEED = 1074,
    IDC_WF2_SELECT_WIND = 1075,
    IDC_WF2_WAVE_LENGTH = 1075,
    IDC_WF2_SELECT_GRAVITY = 1076,
    IDC_WF2_WAVE_PERIOD = 1076,
    IDC_WF2_DRAW_GRAVITY = 1077,
    IDC_WF2_WAVE_RADIUS = 1077,
    IDC_WF2_DRAW_WIND = 1078,
    IDC_WF2_WAVE_LIFE = 1078,
    IDC_WF2_TERMINAL_VELOCITY = 1079,
};

/// The track editor's captions.
enum WaterFall2CurveName : unsigned
{
    IDS_WF2_GRAVITY = 64501,
    IDS_WF2_WIND = 64502,
    IDS_WF2_VELOCITY = 64503,
    IDS_WF2_VELOCITY_VARIATION = 64504,
    IDS_WF2_ANGLE_H = 64505,
    IDS_WF2_ANGLE_V = 64506,
    IDS_WF2_SIZE_VARIATION = 64507,
    IDS_WF2_PARTICLES = 64508,
};

// Fixes the object type to WaterFall2 for float fields. The field is given as a function returning
// a reference, so that one binding can both read and write it, on whichever waterfall the page
// shows. Without a track argument the field is bound as not animated.
PageBinding Bind(unsigned id, std::function<float&(WaterFall2&)> field, double scale = 1.0,
                 std::function<GAnimationTrack*(WaterFall2&)> track = {})
{
    return particlepages::Bind<WaterFall2>(id, field, scale, track);
}
// The counterpart for int32_t fields. It takes neither scale nor track, so the animated particle
// number has to call the particlepages version directly.
PageBinding BindWhole(unsigned id, std::function<int32_t&(WaterFall2&)> field)
{
    return particlepages::Bind<WaterFall2>(id, field);
}

// Looks up the caption by its id first; the fallback is the text used when the module's string
// table lacks it.
void AddTrack(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
              unsigned name, const char* fallback)
{
    particlepages::AddTrack(tracks, track, divider, CataractText(name, fallback));
}

// The lower limits of 1 for accuracy and frame rate matter beyond the page: prepare_drawing gives
// up and draws nothing when substeps or fps is below 1. The seed's upper limit is the largest
// int32_t, since the field is one. Motion blur is a time that is multiplied by the frame rate to
// get the trace length, so 0.5 at 24 frames per second makes a trace of 12 frames.
const PageTable kSettingsTable{
    "WaterFall2SettingsPage",
    IDD_WF2_SETTINGS,
    {WholeNumber(IDC_WF2_ACCURACY, 1, 1000), Num(IDC_WF2_LIVE_TIME, 0, kUnbounded),
     Num(IDC_WF2_VISUAL_SIZE, 0, kUnbounded), WholeNumber(IDC_WF2_PARTICLES, 1, kWF2MostParticles),
     WholeNumber(IDC_WF2_SEED, 0, 2147483647.0), WholeNumber(IDC_WF2_FPS, 1, 100),
     Num(IDC_WF2_MOTION_BLUR, 0, 1), Check(IDC_WF2_WIREFRAME)},
    {},
    nullptr,
    &g_hCataractModule};

// Each quantity comes as a plain and a foam value, which the drawing blends by the particle's
// foam, so both of a pair share one range. A power of 0 is allowed and gives a flat highlight,
// because pow(q, 0) is 1 wherever q is positive.
const PageTable kVisTable{"WaterFall2VisPage",
                          IDD_WF2_VIS,
                          {Num(IDC_WF2_AMBIENT, 0, 1000), Num(IDC_WF2_FOAM_AMBIENT, 0, 1000),
                           Num(IDC_WF2_DIFFUSE, 0, 1000), Num(IDC_WF2_FOAM_DIFFUSE, 0, 1000),
                           Num(IDC_WF2_SPECULAR, 0, 1000), Num(IDC_WF2_FOAM_SPECULAR, 0, 1000),
                           Num(IDC_WF2_POWER, 0, 1000), Num(IDC_WF2_FOAM_POWER, 0, 1000),
                           Colour(IDC_WF2_COLOR), Colour(IDC_WF2_FOAM_COLOR),
                           Num(IDC_WF2_OPACITY, 0, 1), Num(IDC_WF2_FOAM_OPACITY, 0, 1)},
                          {},
                          nullptr,
                          &g_hCataractModule};

// The contact distance is the only number here whose lower limit is above zero. The bounces end at
// 1, while the frictions have no upper limit of their own.
const PageTable kPhysTable{
    "WaterFall2PhysPage",
    IDD_WF2_PHYS,
    {Num(IDC_WF2_GRAVITY, 0, kUnbounded), Check(IDC_WF2_DRAW_GRAVITY),
     Num(IDC_WF2_WIND, 0, kUnbounded), Check(IDC_WF2_DRAW_WIND),
     Num(IDC_WF2_AIR_DRAG, 0, kUnbounded), Num(IDC_WF2_LAND_FRICTION, 0, kUnbounded),
     Num(IDC_WF2_LAND_BOUNCE, 0, 1), Num(IDC_WF2_WATER_FRICTION, 0, kUnbounded),
     Num(IDC_WF2_WATER_BOUNCE, 0, 1), Num(IDC_WF2_CONTACT, 0.01, kUnbounded),
     Num(IDC_WF2_REST, 0, kUnbounded), Num(IDC_WF2_FADE_OUT, 0, kUnbounded),
     Num(IDC_WF2_FADE_IN, 0, kUnbounded)},
    {},
    nullptr,
    &g_hCataractModule};

// The 0.1 for the size variation repeats WaterFall2Emitter::kLeastSizeVariation. Lowering it here
// alone would change nothing in the sizes, because init clamps to that constant. The angles are
// full spreads, so 20 means headings from -10 to 10 degrees. Nothing here ties the two frames
// together; a first frame after the last one makes count answer 0 for every frame.
const PageTable kEmitTable{
    "WaterFall2EmitPage",
    IDD_WF2_EMIT,
    {WholeNumber(IDC_WF2_FIRST_FRAME, -kWF2FarthestFrame, kWF2FarthestFrame),
     WholeNumber(IDC_WF2_LAST_FRAME, -kWF2FarthestFrame, kWF2FarthestFrame),
     Num(IDC_WF2_VELOCITY, 0, kUnbounded), Num(IDC_WF2_VELOCITY_VARIATION, 0, kUnbounded),
     Num(IDC_WF2_ANGLE_H, 0, kHalfTurn), Num(IDC_WF2_ANGLE_V, 0, kHalfTurn),
     Num(IDC_WF2_SIZE_VARIATION, 0.1, 1), Num(IDC_WF2_CREATION_OFFSET, 0, kUnbounded),
     Num(IDC_WF2_APPEAR_PERIOD, 0, kUnbounded)},
    {},
    nullptr,
    &g_hCataractModule};

// A life of 0 is accepted and means no splash discs, since WF2Discs::Splashes returns early for
// it. The two sizes are independent: with the first larger than the second, the discs shrink as
// they age.
const PageTable kSplshTable{
    "WaterFall2SplshPage",
    IDD_WF2_SPLSH,
    {Num(IDC_WF2_SPLASH_PROBABILITY, 0, kPercent), Num(IDC_WF2_SPLASH_LIFE, 0, kUnbounded),
     Num(IDC_WF2_SPLASH_SIZE0, 0, kUnbounded), Num(IDC_WF2_SPLASH_SIZE1, 0, kUnbounded),
     Num(IDC_WF2_SPLASH_OPACITY, 0, 1), Num(IDC_WF2_SPLASH_HEIGHT, 0, kUnbounded)},
    {},
    nullptr,
    &g_hCataractModule};

// WaterFall2WaveHandler::enable walks this list of fields, so a control added here is switched on
// and off with the river without further code.
const PageTable kWaveTable{
    "WaterFall2WavePage",
    IDD_WF2_WAVE,
    {Num(IDC_WF2_WAVE_PROBABILITY, 0, kPercent), Num(IDC_WF2_WAVE_LIFE, 0, kUnbounded),
     Num(IDC_WF2_WAVE_AMPLITUDE, 0, kUnbounded), Num(IDC_WF2_WAVE_PHASE_SPEED, 0, kUnbounded),
     Num(IDC_WF2_WAVE_LENGTH, 0, kUnbounded), Num(IDC_WF2_WAVE_PERIOD, 0, kUnbounded),
     Num(IDC_WF2_WAVE_RADIUS, 0, kUnbounded), Num(IDC_WF2_TERMINAL_VELOCITY, 0, kUnbounded)},
    {},
    nullptr,
    &g_hCataractModule};
} // namespace

// --- the node ------------------------------------------------------------------------------

void WaterFall2Handler::set_object(GObject* object)
{
    // Anything that is not a waterfall is stored as null, so the code working with this node has
    // to test for a missing object only, not for a wrong type.
    RenderableColorObjectHandler::set_object(g_cast<WaterFall2>(object) ? object : nullptr);
}

void WaterFall2Handler::collect_subnodes(GEditorHandlerCollection& children)
{
    RenderableColorObjectHandler::collect_subnodes(children);
    GObject* object = get_object();
    // The list type is spelled out because the elements are pointers to different classes and no
    // common type could be deduced from them. The order of the list is the order in which the
    // pages are inserted, after the children of the base class.
    for (GEditorHandler* page : std::initializer_list<GEditorHandler*>{
             new WaterFall2SettingsHandler, new WaterFall2VisHandler, new WaterFall2PhysHandler,
             new WaterFall2BCObjectsHandler, new WaterFall2EmitHandler, new WaterFall2SplshHandler,
             new WaterFall2WaveHandler})
    {
        // Set before the insertion, so the page already knows its waterfall, or null, when it
        // enters the collection.
        page->set_object(object);
        children.insert(page);
    }
}

// --- Settings ---------------------------------------------------------------------------------

const PageTable& WaterFall2SettingsHandler::page_table() const
{
    return WaterFall2SettingsPage::Table();
}

const std::vector<PageBinding>& WaterFall2SettingsHandler::bindings() const
{
    // Built on the first call and then shared by all handlers of this class. That works because
    // the functions capture nothing and get the waterfall as an argument. The particle number and
    // the wireframe flag use the particlepages version, as the local helpers cover neither an
    // integer with a track nor this int flag.
    static const std::vector<PageBinding> b = {
        BindWhole(IDC_WF2_ACCURACY, [](WaterFall2& w) -> int32_t& { return w.m_psys.substeps; }),
        Bind(IDC_WF2_LIVE_TIME, [](WaterFall2& w) -> float& { return w.m_psys.life_time; }),
        Bind(IDC_WF2_VISUAL_SIZE, [](WaterFall2& w) -> float& { return w.m_visual_size; }),
        particlepages::Bind<WaterFall2>(
            IDC_WF2_PARTICLES, [](WaterFall2& w) -> int32_t& { return w.m_psg.m_psg_num; }, 1.0,
            [](WaterFall2& w) { return &w.m_psg_num_track; }),
        BindWhole(IDC_WF2_SEED, [](WaterFall2& w) -> int32_t& { return w.m_psg.m_seed; }),
        BindWhole(IDC_WF2_FPS, [](WaterFall2& w) -> int32_t& { return w.m_psys.fps; }),
        Bind(IDC_WF2_MOTION_BLUR, [](WaterFall2& w) -> float& { return w.m_psys.trace_time; }),
        particlepages::Bind<WaterFall2>(IDC_WF2_WIREFRAME,
                                        [](WaterFall2& w) -> int& { return w.m_wireframe; }),
    };
    return b;
}

void WaterFall2SettingsHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    // The divider repeats the limits of the page's particle field, so the curve and the edit box
    // accept the same range. Track values need not be whole: WaterFall2Emitter::planned rounds
    // them, taking 2.5 as 3 births.
    if (WaterFall2* w = particle_object(); w && tracks)
        AddTrack(tracks, w->m_psg_num_track, new DoubleTrackDivider(1, kWF2MostParticles, 1, 0),
                 IDS_WF2_PARTICLES, "Particles per Frame");
}

void WaterFall2SettingsHandler::enable(PEPage&, WaterFall2&) {}

// One answer for the whole page, so an edit of the visual size counts just like one of the
// accuracy or the seed.
bool WaterFall2SettingsHandler::marks_rebuild() const
{
    return true;
}

// --- Photometry -------------------------------------------------------------------------------

const PageTable& WaterFall2VisHandler::page_table() const
{
    return WaterFall2VisPage::Table();
}

const std::vector<PageBinding>& WaterFall2VisHandler::bindings() const
{
    // Colours are bound by member pointer, the numbers by functions that return a reference. No
    // binding here names a track, which is why map_tracks_to_dividers below has nothing to add.
    static const std::vector<PageBinding> b = {
        Bind(IDC_WF2_AMBIENT, [](WaterFall2& w) -> float& { return w.m_ambient; }),
        Bind(IDC_WF2_FOAM_AMBIENT, [](WaterFall2& w) -> float& { return w.m_foam_ambient; }),
        Bind(IDC_WF2_DIFFUSE, [](WaterFall2& w) -> float& { return w.m_diffuse; }),
        Bind(IDC_WF2_FOAM_DIFFUSE, [](WaterFall2& w) -> float& { return w.m_foam_diffuse; }),
        Bind(IDC_WF2_SPECULAR, [](WaterFall2& w) -> float& { return w.m_specular; }),
        Bind(IDC_WF2_FOAM_SPECULAR, [](WaterFall2& w) -> float& { return w.m_foam_specular; }),
        Bind(IDC_WF2_POWER, [](WaterFall2& w) -> float& { return w.m_power; }),
        Bind(IDC_WF2_FOAM_POWER, [](WaterFall2& w) -> float& { return w.m_foam_power; }),
        BindColour<WaterFall2>(IDC_WF2_COLOR, &WaterFall2::m_color),
        BindColour<WaterFall2>(IDC_WF2_FOAM_COLOR, &WaterFall2::m_foam_color),
        Bind(IDC_WF2_OPACITY, [](WaterFall2& w) -> float& { return w.m_opacity; }),
        Bind(IDC_WF2_FOAM_OPACITY, [](WaterFall2& w) -> float& { return w.m_foam_opacity; }),
    };
    return b;
}

void WaterFall2VisHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

void WaterFall2VisHandler::enable(PEPage&, WaterFall2&) {}

bool WaterFall2VisHandler::marks_rebuild() const
{
    // The look of the particles, not their flight.
    return false;
}

// --- Physics ----------------------------------------------------------------------------------

const PageTable& WaterFall2PhysHandler::page_table() const
{
    return WaterFall2PhysPage::Table();
}

const std::vector<PageBinding>& WaterFall2PhysHandler::bindings() const
{
    // Filled by a function that runs once, because three of the entries cannot be written as a
    // plain reference to a field and need their own get and set.
    static const std::vector<PageBinding> b = []
    {
        std::vector<PageBinding> v = {
            Bind(
                IDC_WF2_GRAVITY, [](WaterFall2& w) -> float& { return w.m_grav; }, 1.0,
                [](WaterFall2& w) { return &w.m_grav_track; }),
            Bind(
                IDC_WF2_WIND, [](WaterFall2& w) -> float& { return w.m_wind; }, 1.0,
                [](WaterFall2& w) { return &w.m_wind_track; }),
            Bind(IDC_WF2_AIR_DRAG, [](WaterFall2& w) -> float& { return w.m_psys.air_drag; }),
            Bind(IDC_WF2_LAND_FRICTION, [](WaterFall2& w) -> float& { return w.m_land_friction; }),
            Bind(IDC_WF2_LAND_BOUNCE, [](WaterFall2& w) -> float& { return w.m_land_bounce; }),
            Bind(IDC_WF2_WATER_FRICTION,
                 [](WaterFall2& w) -> float& { return w.m_water_friction; }),
            Bind(IDC_WF2_WATER_BOUNCE, [](WaterFall2& w) -> float& { return w.m_water_bounce; }),
            Bind(IDC_WF2_CONTACT,
                 [](WaterFall2& w) -> float& { return w.m_psys.contact_distance; }),
            Bind(IDC_WF2_REST, [](WaterFall2& w) -> float& { return w.m_psys.rest_speed; }),
            Bind(IDC_WF2_FADE_OUT, [](WaterFall2& w) -> float& { return w.m_psys.foam_decay; }),
        };
        // The gain is multiplied by the view scale on the way to the page and divided by it on the
        // way back. At a view scale of 10, a stored 0.5 shows as 5, and entering 5 stores 0.5
        // again. The two have to remain inverses, or a value would drift each time the page is
        // read back. Both use the result of the cast at once, so they may be called only with a
        // WaterFall2.
        PageBinding fadeIn{IDC_WF2_FADE_IN};
        fadeIn.get = [](GObject& o)
        { return double(g_cast<WaterFall2>(&o)->m_psys.foam_gain) * GSUSInfo::GetViewScale(); };
        fadeIn.set = [](GObject& o, double v)
        { g_cast<WaterFall2>(&o)->m_psys.foam_gain = float(v / GSUSInfo::GetViewScale()); };
        v.push_back(fadeIn);
        for (const auto& [id, isGravity] :
             {std::pair{IDC_WF2_DRAW_GRAVITY, true}, std::pair{IDC_WF2_DRAW_WIND, false}})
        {
            // The functions below stay in the static list long after this loop has ended, so they
            // capture this flag by value.
            const bool gravity = isGravity;
            PageBinding draw{id};
            draw.get = [gravity](GObject& o)
            {
                auto* w = g_cast<WaterFall2>(&o);
                return double(gravity ? w->getDrawGrav() : w->getDrawWind());
            };
            draw.set = [gravity](GObject& o, double on)
            {
                auto* w = g_cast<WaterFall2>(&o);
                // The arrows' visibility goes through methods instead of a field, so the check box
                // value is converted here: 0 is off and any other number is on.
                gravity ? w->setDrawGrav(on != 0) : w->setDrawWind(on != 0);
            };
            v.push_back(draw);
        }
        return v;
    }();
    return b;
}

void WaterFall2PhysHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    WaterFall2* w = particle_object();
    if (!w || !tracks)
        return;
    // Both limits follow kPhysTable. Gravity and wind use SUSDoubleTrackDivider, as the emitter's
    // velocities do, while angles, the size factor and the particle number use the plain
    // DoubleTrackDivider.
    AddTrack(tracks, w->m_grav_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_WF2_GRAVITY, "Gravity");
    AddTrack(tracks, w->m_wind_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0), IDS_WF2_WIND,
             "Wind");
}

void WaterFall2PhysHandler::enable(PEPage& page, WaterFall2& w)
{
    // Water friction and bounce have an effect to set only when a river is assigned. The land
    // values next to them are not touched here and stay as they are.
    const bool bound = w.get_river() != nullptr;
    for (unsigned id : {IDC_WF2_WATER_FRICTION, IDC_WF2_WATER_BOUNCE})
        EnableControl(page, id, bound);
}

bool WaterFall2PhysHandler::marks_rebuild() const
{
    return true;
}

// --- Emitter ----------------------------------------------------------------------------------

const PageTable& WaterFall2EmitHandler::page_table() const
{
    return WaterFall2EmitPage::Table();
}

const std::vector<PageBinding>& WaterFall2EmitHandler::bindings() const
{
    // The entries with a track have to name the same tracks that map_tracks_to_dividers offers
    // below. The appear period has none; it is used twice, by the emitter for the starting age and
    // by the drawing for the fade, so a change shows in both.
    static const std::vector<PageBinding> b = {
        BindWhole(IDC_WF2_FIRST_FRAME,
                  [](WaterFall2& w) -> int32_t& { return w.m_psg.m_first_frame; }),
        BindWhole(IDC_WF2_LAST_FRAME,
                  [](WaterFall2& w) -> int32_t& { return w.m_psg.m_last_frame; }),
        Bind(
            IDC_WF2_VELOCITY, [](WaterFall2& w) -> float& { return w.m_psg.m_psg_v0; }, 1.0,
            [](WaterFall2& w) { return &w.m_psg_v0_track; }),
        Bind(
            IDC_WF2_VELOCITY_VARIATION, [](WaterFall2& w) -> float& { return w.m_psg.m_psg_dv0; },
            1.0, [](WaterFall2& w) { return &w.m_psg_dv0_track; }),
        Bind(
            IDC_WF2_ANGLE_H, [](WaterFall2& w) -> float& { return w.m_psg.m_psg_a0h; }, 1.0,
            [](WaterFall2& w) { return &w.m_psg_a0h_track; }),
        Bind(
            IDC_WF2_ANGLE_V, [](WaterFall2& w) -> float& { return w.m_psg.m_psg_a0v; }, 1.0,
            [](WaterFall2& w) { return &w.m_psg_a0v_track; }),
        Bind(
            IDC_WF2_SIZE_VARIATION, [](WaterFall2& w) -> float& { return w.m_psg.m_psg_msv; }, 1.0,
            [](WaterFall2& w) { return &w.m_psg_msv_track; }),
        Bind(IDC_WF2_CREATION_OFFSET,
             [](WaterFall2& w) -> float& { return w.m_psg.m_creation_offset; }),
        Bind(IDC_WF2_APPEAR_PERIOD,
             [](WaterFall2& w) -> float& { return w.m_psg.m_appear_period; }),
    };
    return b;
}

void WaterFall2EmitHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    WaterFall2* w = particle_object();
    if (!w || !tracks)
        return;
    // The ranges repeat those of kEmitTable, including the 0.1 for the size variation, and have to
    // be changed along with them.
    AddTrack(tracks, w->m_psg_v0_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_WF2_VELOCITY, "Velocity");
    AddTrack(tracks, w->m_psg_dv0_track, new SUSDoubleTrackDivider(0, kUnbounded, 1, 0),
             IDS_WF2_VELOCITY_VARIATION, "Velocity variation");
    AddTrack(tracks, w->m_psg_a0h_track, new DoubleTrackDivider(0, kHalfTurn, 1, 0),
             IDS_WF2_ANGLE_H, "Horizontal Angle Variation");
    AddTrack(tracks, w->m_psg_a0v_track, new DoubleTrackDivider(0, kHalfTurn, 1, 0),
             IDS_WF2_ANGLE_V, "Vertical Angle Variation");
    AddTrack(tracks, w->m_psg_msv_track, new DoubleTrackDivider(0.1, 1, 1, 0),
             IDS_WF2_SIZE_VARIATION, "Size Variation");
}

void WaterFall2EmitHandler::enable(PEPage&, WaterFall2&) {}

bool WaterFall2EmitHandler::marks_rebuild() const
{
    return true;
}

// --- Splashes ---------------------------------------------------------------------------------

const PageTable& WaterFall2SplshHandler::page_table() const
{
    return WaterFall2SplshPage::Table();
}

const std::vector<PageBinding>& WaterFall2SplshHandler::bindings() const
{
    // The probability is kept as a share from 0 to 1, but the page shows percent: its scale is
    // kPercent, which is also the upper limit in kSplshTable. The two have to agree, or the page
    // would allow values beyond a share of 1.
    static const std::vector<PageBinding> b = {
        Bind(
            IDC_WF2_SPLASH_PROBABILITY,
            [](WaterFall2& w) -> float& { return w.m_splash_probability; }, kPercent),
        Bind(IDC_WF2_SPLASH_LIFE, [](WaterFall2& w) -> float& { return w.m_splash_life_time; }),
        Bind(IDC_WF2_SPLASH_SIZE0, [](WaterFall2& w) -> float& { return w.m_splash_size0; }),
        Bind(IDC_WF2_SPLASH_SIZE1, [](WaterFall2& w) -> float& { return w.m_splash_size1; }),
        Bind(IDC_WF2_SPLASH_OPACITY, [](WaterFall2& w) -> float& { return w.m_splash_opacity; }),
        Bind(IDC_WF2_SPLASH_HEIGHT, [](WaterFall2& w) -> float& { return w.m_splash_height; }),
    };
    return b;
}

unsigned WaterFall2SplshHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

// Mode 0 switches the splashes over, and every other mode only asks. The answer is 1 when they are
// off: with splashes on, mode 0 clears the flag and returns 1, and a second call sets it and
// returns 0. The flag also decides whether prepare_drawing adds splash discs; the falling
// particles do not depend on it. Without a waterfall the answer is 0.
int WaterFall2SplshHandler::turn_off(int mode)
{
    WaterFall2* w = particle_object();
    if (!w)
        return 0;
    if (mode == 0)
        w->m_splashes_on = w->m_splashes_on ? 0 : 1;
    return w->m_splashes_on == 0 ? 1 : 0;
}

// --- Waves ------------------------------------------------------------------------------------

const PageTable& WaterFall2WaveHandler::page_table() const
{
    return WaterFall2WavePage::Table();
}

const std::vector<PageBinding>& WaterFall2WaveHandler::bindings() const
{
    // Only the probability is scaled, in the same way as on the splash page; the other values
    // reach their fields unchanged.
    static const std::vector<PageBinding> b = {
        Bind(
            IDC_WF2_WAVE_PROBABILITY, [](WaterFall2& w) -> float& { return w.m_wave_probability; },
            kPercent),
        Bind(IDC_WF2_WAVE_LIFE, [](WaterFall2& w) -> float& { return w.m_wave_life_time; }),
        Bind(IDC_WF2_WAVE_AMPLITUDE, [](WaterFall2& w) -> float& { return w.m_wave_amplitude; }),
        Bind(IDC_WF2_WAVE_PHASE_SPEED,
             [](WaterFall2& w) -> float& { return w.m_wave_phase_speed; }),
        Bind(IDC_WF2_WAVE_LENGTH, [](WaterFall2& w) -> float& { return w.m_wave_length; }),
        Bind(IDC_WF2_WAVE_PERIOD, [](WaterFall2& w) -> float& { return w.m_wave_period; }),
        Bind(IDC_WF2_WAVE_RADIUS, [](WaterFall2& w) -> float& { return w.m_wave_radius; }),
        Bind(IDC_WF2_TERMINAL_VELOCITY,
             [](WaterFall2& w) -> float& { return w.m_terminal_velocity; }),
    };
    return b;
}

void WaterFall2WaveHandler::map_tracks_to_dividers(TrackServiceCollection*) {}

void WaterFall2WaveHandler::enable(PEPage& page, WaterFall2& w)
{
    RiverSurface* river = w.get_river();
    // The river button is not among the table's fields, so it stays usable without a river.
    // Otherwise there would be no way to choose one from this page.
    for (const PageField& field : page_table().fields)
        EnableControl(page, field.controlId, river != nullptr);
    if (CWnd* label = page.GetDlgItem(IDC_WF2_RIVER_LABEL))
        label->SetWindowText(river ? river->get_label() : "");
    // The same button serves for choosing and for releasing, so its caption has to follow the
    // current state each time the page is updated.
    if (CWnd* button = page.GetDlgItem(IDC_WF2_SELECT_RIVER))
        button->SetWindowText(river ? CataractText(IDS_CATARACT_UNSELECT_RIVER, "Unselect Vevuz")
                                    : CataractText(IDS_CATARACT_SELECT_RIVER, "Select Vevuz"));
}

bool WaterFall2WaveHandler::marks_rebuild() const
{
    return true;
}

// --- Collision Objects ------------------------------------------------------------------------

void WaterFall2BCObjectsHandler::set_object(GObject* object)
{
    GSelectObjectHandler::set_object(g_cast<WaterFall2>(object) ? object : nullptr);
}

// Copies the page's list into the waterfall and returns 1. If there is no waterfall, or the list
// cannot be read, it returns 0 and leaves the waterfall's present collision objects as they were.
int WaterFall2BCObjectsHandler::get_data(PEPage& page)
{
    auto* w = g_cast<WaterFall2>(get_object());
    G3D_Object_List list;
    if (!w || !get_list(&page, list))
        return 0;
    // The list is local, so the pointer passed is valid only during this call.
    w->set_BC_objects(&list);
    return 1;
}

// The way back from get_data: the waterfall's objects are fetched into a local list and shown on
// the page. Without a waterfall the page is left untouched.
void WaterFall2BCObjectsHandler::set_data(PEPage& page)
{
    auto* w = g_cast<WaterFall2>(get_object());
    if (!w)
        return;
    G3D_Object_List list;
    w->get_BC_objects(&list);
    set_list(&page, list);
    GEditorHandler::set_data(page);
}

// --- the pages with buttons
// -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(WaterFall2SettingsPage, TablePEPage)
BEGIN_MESSAGE_MAP(WaterFall2SettingsPage, TablePEPage)
ON_BN_CLICKED(IDC_WF2_REBUILD, OnRebuild)
END_MESSAGE_MAP()
WaterFall2SettingsPage::WaterFall2SettingsPage(CWnd* parent) : WaterFall2ButtonPage(Table(), parent)
{
}
// Pages with buttons write out their message map and constructor by hand and use this form of the
// macro. The pages without buttons, at the end of the file, need only the single-line form.
MRV_IMPLEMENT_TABLE_PAGE_MAKER(WaterFall2SettingsPage, kSettingsTable)

void WaterFall2SettingsPage::OnRebuild()
{
    if (!object)
        return;
    // The mark has to be set before the viewports are refreshed, so that the redraw already finds
    // it.
    object->setRebuild();
    (new RefreshAllViewportsCommand)->Do();
}

IMPLEMENT_DYNAMIC(WaterFall2PhysPage, TablePEPage)
BEGIN_MESSAGE_MAP(WaterFall2PhysPage, TablePEPage)
ON_BN_CLICKED(IDC_WF2_SELECT_GRAVITY, OnSelectGravArrow)
ON_BN_CLICKED(IDC_WF2_SELECT_WIND, OnSelectWindArrow)
END_MESSAGE_MAP()
WaterFall2PhysPage::WaterFall2PhysPage(CWnd* parent) : WaterFall2ButtonPage(Table(), parent) {}
MRV_IMPLEMENT_TABLE_PAGE_MAKER(WaterFall2PhysPage, kPhysTable)

void SelectParticleArrow(G3D_Object* arrow)
{
    // A waterfall may have no such arrow to give; the present selection is then left alone instead
    // of being replaced by nothing.
    if (!arrow)
        return;
    auto* command = new SelectionCommand;
    command->Set(arrow, SelectionCommand::NewSelection);
    command->Do();
}

void WaterFall2PhysPage::OnSelectGravArrow()
{
    // The page can be open without a waterfall, so the object is tested here, and the arrow itself
    // inside SelectParticleArrow.
    if (object)
        SelectParticleArrow(object->getGravObj());
}

void WaterFall2PhysPage::OnSelectWindArrow()
{
    if (object)
        SelectParticleArrow(object->getWindObj());
}

IMPLEMENT_DYNAMIC(WaterFall2WavePage, TablePEPage)
BEGIN_MESSAGE_MAP(WaterFall2WavePage, TablePEPage)
ON_BN_CLICKED(IDC_WF2_SELECT_RIVER, OnSelectRiver)
END_MESSAGE_MAP()
WaterFall2WavePage::WaterFall2WavePage(CWnd* parent) : WaterFall2ButtonPage(Table(), parent) {}
MRV_IMPLEMENT_TABLE_PAGE_MAKER(WaterFall2WavePage, kWaveTable)

void WaterFall2WavePage::OnSelectRiver()
{
    // Runs the same way whether or not a river is assigned, and does not test the object. That
    // leaves both cases to PressRiverButton, which gets a new command for each press.
    PressRiverButton(object, new WF2AssignRiverCommand, "WF2AssignRiverContext");
}

MRV_IMPLEMENT_TABLE_PAGE(WaterFall2VisPage, kVisTable)
MRV_IMPLEMENT_TABLE_PAGE(WaterFall2EmitPage, kEmitTable)
MRV_IMPLEMENT_TABLE_PAGE(WaterFall2SplshPage, kSplshTable)
