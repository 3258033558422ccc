/*
 * Connects the clouds, cloud layer, stars and cloud drift of a sky to their property pages, and
 * runs the drift preview. A page table gives a page's controls and their limits, while the
 * handler's bindings carry each value between control and edited object, converting units on the
 * way. For a preview, the drift handler first puts the parent's sky or layer alone into the
 * preview window and then starts a player on the noise. The player publishes that noise in a
 * shared atomic pointer, through which the guard finds and stops the player when the noise goes
 * away.
 */
#include "app/nature/CloudHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PropertiesEditor.h"
#include "app/nature/GradientHandler.h"
#include "app/nature/NoisePages.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/shaders/CloudsNoise.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>
#include <cmath>

namespace
{
constexpr double kCloudPi = 3.14159265358979323846;
constexpr double kFullTurn = 360.0;
/// Compass degrees are stored a quarter turn on.
constexpr double kAzimuthTurn = 90.0;
/// Metres per second (and metres) on the page per stored unit.
constexpr double kDriftPageScale = 200.0;
constexpr double kMostCloudDepth = 10000000.0;
// This is the largest 32-bit int. The seed and the star number are cast to int when stored, and a
// double beyond that range has no defined result.
constexpr double kMostStarsValue = 2147483647.0;
constexpr double kMostStarsThreshold = 255.0;
constexpr int kFewestStarsSize = 1;
constexpr int kMostStarsSize = 2;
/// The preview camera without a view angle: from the origin along x.
constexpr float kPreviewViewAngle = float(kCloudPi / 3.0);

const PageTable kCloudsCommonTable{"CCloudsCommonDialog",
                                   IDD_CLOUDS_COMMON,
                                   {{PageField::Number, IDC_CLOUDS_DEPTH, 0.0, kMostCloudDepth}},
                                   {}};
// The altitude row names no limits of its own, unlike the depth row with its 0 to 10000000.
const PageTable kCloudsLayerTable{
    "ccloudslayerdialog", IDD_CLOUDS_LAYER, {{PageField::Number, IDC_CLOUDS_ALTITUDE}}, {}};
const PageTable kStarsGeneratorTable{
    "CStarsGeneratorDialog",
    IDD_STARS_GENERATOR,
    {{PageField::Number, IDC_STARS_SEED, 0.0, kMostStarsValue},
     {PageField::Number, IDC_STARS_NUMBER, 0.0, kMostStarsValue},
     {PageField::Color, IDC_STARS_FROM},
     {PageField::Color, IDC_STARS_TO},
     {PageField::Number, IDC_STARS_MIX, 0.0, 1.0},
     {PageField::Number, IDC_STARS_SIZE, kFewestStarsSize, kMostStarsSize},
     {PageField::Number, IDC_STARS_THRESHOLD, 0.0, kMostStarsThreshold}},
    {}};

// Builds the binding of a number control. Without a track argument, b.track stays an empty
// function, which marks a value that has no animation track, such as the cloud depth or the star
// seed.
PageBinding NatureNumber(unsigned id, std::function<double(GObject&)> get,
                         std::function<void(GObject&, double)> set,
                         std::function<GAnimationTrack*(GObject&)> track = nullptr)
{
    PageBinding b{id};
    b.get = std::move(get);
    b.set = std::move(set);
    b.track = std::move(track);
    return b;
}

/// The azimuth the page shows for a stored one (radians) and back.
double ShownAzimuth(double stored)
{
    // Stored 0 shows as 90 degrees. Stored 3π/2 gives 270 + 90 = 360, which wraps to 0, so the
    // page never shows 360 for it. Only one turn is added or taken off, so a stored angle several
    // turns out stays outside 0 to 360.
    double a = stored * 180.0 / kCloudPi + kAzimuthTurn;
    if (a >= kFullTurn)
        a -= kFullTurn;
    else if (a < 0.0)
        a += kFullTurn;
    return a;
}

double StoredAzimuth(double shown)
{
    // The inverse of ShownAzimuth: shown 0 gives -90, wraps to 270 and is stored as 3π/2, while
    // shown 90 is stored as 0. Keep the two in step, or a value would shift each time the page is
    // read and written back.
    double a = shown - kAzimuthTurn;
    if (a < 0.0)
        a += kFullTurn;
    return a * 2.0 * kCloudPi / kFullTurn;
}

/// The noise and colour children of the clouds of a sky or a layer.
void InsertCloudChildren(GEditorHandlerCollection& children, NewNoiseData2D* noise,
                         OrderedColorCollection* colours, GOrderColorAnimationTrack& track)
{
    // The noise node goes in before the colour node, so skies and layers list their children in
    // the same order. The colour node also gets the address of the owner's colour track, which is
    // why the track comes in by reference.
    auto* noiseNode = new Noise2DParametresHandler;
    noiseNode->set_object(noise);
    children.insert(noiseNode);
    auto* colourNode = new GGradientHandler;
    colourNode->set_object(colours);
    colourNode->set_track(&track);
    children.insert(colourNode);
}

/// The noise a drift preview animates, or null: read by every noise on its
/// way out (on any thread), so it is atomic; only the GUI thread sets it.
std::atomic<CloudsNoise*> gDriftPreviewNoise{nullptr};

/// Stops a drift preview of a noise on its way out and waits for it.
struct DriftPreviewGuard : CloudsNoiseGuard
{
    DriftPreviewGuard() { Install(this); }
    ~DriftPreviewGuard()
    {
        // Uninstalls only itself: a guard installed later by other code stays in place.
        if (Get() == this)
            Install(nullptr);
    }
    void noise_going(CloudsNoise& noise) override
    {
        // A noise that is not being previewed leaves after this one atomic load, without a look at
        // the current player, which matters because noises may go on any thread.
        if (gDriftPreviewNoise.load() != &noise)
            return;
        auto* player =
            dynamic_cast<CloudsDriftPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
        // The running player may be of another kind, or play another noise, and must then be left
        // alone. The cast and the comparison together make sure that only the preview of this very
        // noise is stopped.
        if (!player || player->noise() != &noise)
            return;
        CAnimatorBar::StopRunningPlayer();
    }
};
// Constructing this object installs the guard during static initialisation, so nothing has to
// register it by hand.
const DriftPreviewGuard gDriftPreviewGuard;
} // namespace

// Ties each page class to its table above; the handlers' page_table methods fetch it again through
// Table().
MRV_IMPLEMENT_TABLE_PAGE(CCloudsCommonDialog, kCloudsCommonTable)
MRV_IMPLEMENT_TABLE_PAGE(ccloudslayerdialog, kCloudsLayerTable)
MRV_IMPLEMENT_TABLE_PAGE(CStarsGeneratorDialog, kStarsGeneratorTable)

WorldViewPort* PreviewAlone(G3D_Object& object)
{
    // Returns null before anything is changed when the preview window, its handle or its viewport
    // is absent. Callers use the result as the test that a preview can be shown.
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    WorldViewPort* port = window && window->GetSafeHwnd() ? window->get_viewport() : nullptr;
    if (!port)
        return nullptr;
    G3D_ObjectListToRender list;
    list.insert(&object);
    CameraParameters_Info camera = port->getCameraInfo();
    // A view angle of 0 means the camera has no usable perspective yet, so a default one is set.
    // With a focus of 1 and an angle of 60 degrees the extent is 2 * tan(30°), about 1.155. A
    // camera that already has an angle is kept, so the user's view survives a further preview.
    if (camera.angle == 0.0f)
    {
        const float focus = 1.0f;
        camera = CameraParameters_Info(Vector3D(focus, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1),
                                       2.0f * focus * std::tan(kPreviewViewAngle / 2.0f),
                                       kPreviewViewAngle);
        port->new_viewport_parameters(camera);
    }
    port->set_renderer_type(RendererType::SoftwarePixel);
    // The list holds just the given object, so it replaces whatever the preview was to draw
    // before.
    port->set_rendering_list(list);
    return port;
}

// ---- clouds of a sky --------------------------------------------------------------------------

G_IMPLEMENT_META(GCloudsHandler, GEditorHandler, &g_hAppModule)

unsigned GCloudsHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

const PageTable& GCloudsHandler::page_table() const
{
    return CCloudsCommonDialog::Table();
}

const std::vector<PageBinding>& GCloudsHandler::bindings() const
{
    // The list is built on the first call and shared by all handlers of this class. The functions
    // must therefore reach their object through the argument and never capture a handler. The
    // depth passes through float both ways, so the page shows the precision that the setter is
    // given.
    static const std::vector<PageBinding> b{NatureNumber(
        IDC_CLOUDS_DEPTH, [](GObject& o) { return double(float(Edited(o).get_clouds_depth())); },
        [](GObject& o, double v) { Edited(o).set_clouds_depth(float(v)); })};
    return b;
}

int GCloudsHandler::turn_off(int mode)
{
    NewSkyWithClouds* sky = edited_object();
    if (!sky)
        return 2;
    // Only mode 0 flips the state; any other mode just reports it. The result is 0 for drawn
    // clouds, 1 for hidden ones and 2 without a sky.
    if (mode == 0)
        sky->set_draw_clouds_state(!sky->get_draw_clouds_state());
    return sky->get_draw_clouds_state() ? 0 : 1;
}

void GCloudsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Without an edited sky the node simply gets no children.
    if (NewSkyWithClouds* sky = edited_object())
        InsertCloudChildren(children, sky->get_cloud_noise(), sky->get_cloud_color(),
                            sky->cloud_color_track());
}

// ---- a cloud layer ----------------------------------------------------------------------------

G_IMPLEMENT_META(GCloudsLayerHandler, GEditorHandler, &g_hAppModule)

const PageTable& GCloudsLayerHandler::page_table() const
{
    return ccloudslayerdialog::Table();
}

const std::vector<PageBinding>& GCloudsLayerHandler::bindings() const
{
    // Unlike the cloud depth, the altitude has a track, so this binding passes the fourth function
    // as well.
    static const std::vector<PageBinding> b{NatureNumber(
        IDC_CLOUDS_ALTITUDE, [](GObject& o) { return double(float(Edited(o).getCloudsHeight())); },
        [](GObject& o, double v) { Edited(o).setCloudsHeight(float(v)); },
        [](GObject& o) { return &Edited(o).clouds_height_track(); })};
    return b;
}

void GCloudsLayerHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (Clouds* layer = edited_object())
        InsertCloudChildren(children, layer->get_cloud_noise(), layer->get_cloud_color(),
                            layer->cloud_color_track());
}

// ---- stars ------------------------------------------------------------------------------------

G_IMPLEMENT_META(GStarsHandler, GEditorHandler, &g_hAppModule)

unsigned GStarsHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

const PageTable& GStarsHandler::page_table() const
{
    return CStarsGeneratorDialog::Table();
}

const std::vector<PageBinding>& GStarsHandler::bindings() const
{
    // The list is filled step by step in a lambda that runs once, because the colour bindings need
    // their members set one by one while the number bindings come ready from NatureNumber.
    static const std::vector<PageBinding> b = []
    {
        std::vector<PageBinding> list;
        // The seed is stored truncated and has no track.
        list.push_back(NatureNumber(
            IDC_STARS_SEED, [](GObject& o) { return double(Edited(o).getStarsRandomSeed()); },
            [](GObject& o, double v) { Edited(o).setStarsRandomSeed(int(v)); }));
        // The number is cut to a whole one when stored: 12.9 on the page becomes 12.
        list.push_back(NatureNumber(
            IDC_STARS_NUMBER, [](GObject& o) { return double(Edited(o).getStarsQuantity()); },
            [](GObject& o, double v) { Edited(o).setStarsQuantity(int(v)); },
            [](GObject& o) { return &Edited(o).stars_quantity_track(); }));
        PageBinding from{IDC_STARS_FROM};
        // A colour row fills getColour and setColour and leaves the number functions get and set
        // empty.
        from.getColour = [](GObject& o) { return Edited(o).getStarsColor1(); };
        from.setColour = [](GObject& o, const RGB_Color& c) { Edited(o).setStarsColor1(c); };
        from.track = [](GObject& o) { return &Edited(o).stars_color1_track(); };
        list.push_back(from);
        PageBinding to{IDC_STARS_TO};
        to.getColour = [](GObject& o) { return Edited(o).getStarsColor2(); };
        to.setColour = [](GObject& o, const RGB_Color& c) { Edited(o).setStarsColor2(c); };
        to.track = [](GObject& o) { return &Edited(o).stars_color2_track(); };
        list.push_back(to);
        list.push_back(NatureNumber(
            IDC_STARS_MIX, [](GObject& o) { return Edited(o).getStarSkyMix(); },
            [](GObject& o, double v) { Edited(o).setStarSkyMix(v); },
            [](GObject& o) { return &Edited(o).star_sky_mix_track(); }));
        list.push_back(NatureNumber(
            IDC_STARS_SIZE, [](GObject& o) { return double(Edited(o).getStarsSize()); },
            [](GObject& o, double v) { Edited(o).setStarsSize(int(v)); },
            [](GObject& o) { return &Edited(o).stars_size_track(); }));
        list.push_back(NatureNumber(
            IDC_STARS_THRESHOLD,
            [](GObject& o) { return double(Edited(o).getStarsBrightnessThreshold()); },
            [](GObject& o, double v) { Edited(o).setStarsBrightnessThreshold(float(v)); },
            [](GObject& o) { return &Edited(o).stars_brightness_threshold_track(); }));
        return list;
    }();
    return b;
}

int GStarsHandler::turn_off(int mode)
{
    NewSkyWithClouds* sky = edited_object();
    if (!sky)
        return 2;
    // Here mode 1 only asks and every other mode flips, whereas GCloudsHandler flips on mode 0
    // alone. The results mean the same: 0 on, 1 off, 2 no object.
    if (mode != 1)
        sky->setStarsDrawState(!sky->getStarsDrawState());
    return sky->getStarsDrawState() ? 0 : 1;
}

// ---- cloud drift ------------------------------------------------------------------------------

G_IMPLEMENT_META(GCloudsBlowingHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GCloudsBlowingHandler, GEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_PE_SHOW_PREVIEW, OnUpdatePePreview)
END_MESSAGE_MAP()

unsigned GCloudsBlowingHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

const PageTable& GCloudsBlowingHandler::page_table() const
{
    return CCloudsBlowingDialog::Table();
}

const std::vector<PageBinding>& GCloudsBlowingHandler::bindings() const
{
    // Velocity and amplitude are multiplied by 200 for the page and divided by it on the way back,
    // so 50 on the page is stored as 0.25. Frequency and tiling are shown as stored.
    static const std::vector<PageBinding> b{
        NatureNumber(
            IDC_CLOUDS_BLOWING_AZIMUTH,
            [](GObject& o) { return ShownAzimuth(Edited(o).getDriftAzimut()); },
            [](GObject& o, double v) { Edited(o).setDriftAzimut(float(StoredAzimuth(v))); },
            [](GObject& o) { return &Edited(o).drift_azimut_track(); }),
        NatureNumber(
            IDC_CLOUDS_BLOWING_VELOCITY,
            [](GObject& o) { return double(Edited(o).getDriftVelocity()) * kDriftPageScale; },
            [](GObject& o, double v) { Edited(o).setDriftVelocity(float(v / kDriftPageScale)); },
            [](GObject& o) { return &Edited(o).drift_velocity_track(); }),
        NatureNumber(
            IDC_CLOUDS_BLOWING_AMPLITUDE,
            [](GObject& o) { return double(Edited(o).getDeformAmpl()) * kDriftPageScale; },
            [](GObject& o, double v) { Edited(o).setDeformAmpl(float(v / kDriftPageScale)); },
            [](GObject& o) { return &Edited(o).deform_ampl_track(); }),
        NatureNumber(
            IDC_CLOUDS_BLOWING_FREQUENCY, [](GObject& o) { return Edited(o).getDeformFreq(); },
            [](GObject& o, double v) { Edited(o).setDeformFreq(float(v)); },
            [](GObject& o) { return &Edited(o).deform_freq_track(); }),
        NatureNumber(
            IDC_CLOUDS_BLOWING_TILING, [](GObject& o) { return Edited(o).getDeformScale(); },
            [](GObject& o, double v) { Edited(o).setDeformScale(float(v)); },
            [](GObject& o) { return &Edited(o).deform_scale_track(); }),
    };
    return b;
}

int GCloudsBlowingHandler::turn_off(int mode)
{
    CloudsNoise* noise = edited_object();
    if (!noise)
        return 2;
    if (mode != 1)
        noise->setBlowingEnableState(!noise->getBlowingEnableState());
    return noise->getBlowingEnableState() ? 0 : 1;
}

int GCloudsBlowingHandler::check_before_update(PE_Extension* extension)
{
    // Gives 0 for a viewport extension and 1 for any other; a null extension also gives 1, since
    // dynamic_cast turns null into null.
    return dynamic_cast<Viewport_PE_Extension*>(extension) ? 0 : 1;
}

void GCloudsBlowingHandler::OnUpdatePePreview(CCmdUI* ui)
{
    CloudsNoise* noise = edited_object();
    // The menu entry follows the drift switch; OnPePreview tests it again together with the
    // conditions not covered here.
    ui->Enable(noise && noise->getBlowingEnableState());
}

void GCloudsBlowingHandler::OnPePreview()
{
    PropertiesEditor* owner = PropertiesEditor::find_owner_for(this);
    CloudsNoise* noise = edited_object();
    if (!owner || !owner->get_current_page() || !noise || !noise->getBlowingEnableState())
        return;
    // A noise cannot be rendered by itself, so the preview draws the object of the parent node,
    // which has to be a sky with clouds or a cloud layer.
    GEditorHandler* parent = get_parent();
    GObject* drawn = parent ? parent->get_object() : nullptr;
    G3D_Object* object = g_cast<NewSkyWithClouds>(drawn);
    if (!object)
        object = g_cast<Clouds>(drawn);
    if (!object)
        return;
    GProjection* window = GetPreviewWnd(1);
    // PreviewAlone stands last because it changes the preview's renderer and list, which should
    // not happen when there is no window to play in.
    if (!window || !window->GetSafeHwnd() || !PreviewAlone(*object))
        return;
    window->BringWindowToTop();
    (new CloudsDriftPreviewPlayer(noise, window))->start();
}

// ---- the drift preview ------------------------------------------------------------------------

CloudsDriftPreviewPlayer::CloudsDriftPreviewPlayer(CloudsNoise* noise, GProjection* window)
    : CAnimatedPreviewPlayer(noise ? noise->stored_time_value() : nullptr, window), m_noise(noise),
      m_rawNoise(noise)
{
}

CloudsDriftPreviewPlayer::~CloudsDriftPreviewPlayer()
{
    // The exchange clears the shared pointer only if it still names this player's noise, so a
    // preview since started on another noise keeps its entry. It overwrites its first argument on
    // a mismatch, hence the local copy. The raw pointer is merely compared here, never followed,
    // so it may belong to a noise already gone.
    CloudsNoise* expected = m_rawNoise;
    gDriftPreviewNoise.compare_exchange_strong(expected, nullptr);
    // Hands the noise back to global time, but only if it still exists.
    if (CloudsNoise* n = noise())
        n->set_use_global_time(true);
}

CloudsNoise* CloudsDriftPreviewPlayer::noise() const
{
    // The raw pointer is given out only while m_noise still holds its object; use this method
    // instead of m_rawNoise wherever the noise is to be followed.
    return m_noise.get() ? m_rawNoise : nullptr;
}

bool CloudsDriftPreviewPlayer::initialize()
{
    CloudsNoise* n = noise();
    if (!n)
        return false;
    // The player was built on the noise's stored time value, so the noise has to leave global time
    // before the base class starts. Should the base fail to initialise, the destructor undoes both
    // this and the store below.
    n->set_use_global_time(false);
    gDriftPreviewNoise.store(n);
    return CAnimatedPreviewPlayer::initialize();
}

bool CloudsDriftPreviewPlayer::conditions_valid()
{
    // Adds the noise's existence to the base class's own conditions, as the time value being
    // played lives with the noise.
    return CAnimatedPreviewPlayer::conditions_valid() && m_noise.get() != nullptr;
}
