/*
 * Drives the water wizard's windows: a start dialog that chooses lake, river or sea, a frame with
 * the navigation and preview buttons, and the pages placed in that frame. A start button finds or
 * makes a water object, hands it to the matching wizard from StartWaterWizardCommand and marks the
 * dialog for closing, which idle() carries out later. Pages store no wizard pointer of their own;
 * they reach it through their parent frame, and their handlers do nothing when there is none or it
 * is of the wrong kind. Slider values travel as fractions of the slider's range, and on the
 * surface and surf pages a finished change is followed by a new preview.
 */
#include "plugins/Vevuz/WaterWizardDialogs.h"

#include "plugins/Vevuz/CreateRiverCommand.h"
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WaterWizard.h"

#include "app/viewports/ObjectCreationCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

namespace
{
constexpr unsigned long kYesNoQuestion = 0x304, kAnswerYes = 6;
/// A new lake is lowered, a new river and a new sea laid at these heights.
constexpr double kLakeLowering = 10, kRiverLevel = -10, kSeaLevel = -5;
constexpr double kSeaMeshStep = 2;
constexpr int kMeshPerturbations = 0, kShaderPerturbations = 1;

// Strings come from the plugin's own module, not from the host program's resources. The text is
// returned by value, so a c_str() taken from the call is valid only until the end of the full
// expression that uses it.
GString ModuleText(unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    return text;
}

/// The first object of the scene that the test takes.
template <class Test> bool SceneHolds(Test test)
{
    // Stops at the first match and skips iterator positions without an object. An empty scene
    // gives false.
    for (Scene_Iterator it; it(); ++it)
        if (it.object() && test(it.object()))
            return true;
    return false;
}

/// Yes: the water pick for the wizard (kind 0 lakes, 1 rivers).
void PickWater(GeneralWaterWizard& wizard, bool river)
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    // The context is activated by name, so the object that results has to be fetched afterwards.
    // The cast below confirms that the current context really is the water pick before the wizard
    // and the kind are stored in it; otherwise nothing is handed over.
    manager->activate_context(GString("WaterSelectionContext"), true);
    if (auto* pick = dynamic_cast<WaterSelectionContext*>(ContextManager::GetCurrentContext()))
    {
        pick->wizard = &wizard;
        pick->want_river = river;
    }
}

/// A new river laid at the level; null when the command made something else.
RiverSurface* NewRiver(double level)
{
    // The made object is read back from the command after a successful run. After a failed run the
    // command is not touched again.
    auto* command = new CreateRiverCommand;
    command->set_arrange_viewports(false);
    if (!AbstractCommand::Run(command))
        return nullptr;
    auto* river = g_cast<RiverSurface>(command->get_object());
    // The whole shift is replaced, so x and y become 0 and z becomes the level, for example (0, 0,
    // -10) for a river. A new lake, by contrast, keeps its x and y.
    if (river)
        river->set_shift_vector(Vector3D(0, 0, level));
    return river;
}
} // namespace

// --- the start dialog --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WaterCreationWizardDialog, GDialog)
ON_BN_CLICKED(IDC_START_RIVER, OnStartRiver)
ON_BN_CLICKED(IDC_START_LAKE, OnStartLake)
ON_BN_CLICKED(IDC_START_OCEAN, OnStartOcean)
END_MESSAGE_MAP()

namespace
{
// The start dialog now on screen, or null. Open() sets it once the window exists and the
// destructor clears it.
WaterCreationWizardDialog* gStartDialog = nullptr;
} // namespace

WaterCreationWizardDialog::WaterCreationWizardDialog() : GIdler(true) {}

WaterCreationWizardDialog::~WaterCreationWizardDialog()
{
    // Compared with this first, because a later Open() may have stored another dialog here, and
    // that pointer must survive the end of the older one.
    if (gStartDialog == this)
        gStartDialog = nullptr;
}

WaterCreationWizardDialog* WaterCreationWizardDialog::Current()
{
    return gStartDialog;
}

// Returns the shown dialog, or null when the window could not be created. The dialog must live on
// the heap, since idle() ends it with delete this; a caller must not delete it or keep the pointer
// past that point.
WaterCreationWizardDialog* WaterCreationWizardDialog::Open(CWnd* main)
{
    auto* dialog = new WaterCreationWizardDialog;
    if (!dialog->Create(g_hVevuzModule, IDD, main))
    {
        // The window was never made and gStartDialog not yet set, so deleting the object is all
        // the cleanup needed here.
        delete dialog;
        return nullptr;
    }
    // Keeps the dialog from painting over its child controls and overlapping sibling windows.
    dialog->ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    CRect client;
    dialog->GetClientRect(&client);
    // SetWindowPos takes the outer size, which is built here from the client width and the client
    // height plus kExtraHeight. Position and stacking order stay as they are. This comes before
    // CenterWindow, because centring depends on the final size.
    dialog->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height() + kExtraHeight,
                         SWP_NOZORDER | SWP_NOMOVE);
    // Centred on the main window, where a person looks for it.
    dialog->CenterWindow(main);
    dialog->ShowWindow(SW_SHOW);
    gStartDialog = dialog;
    return dialog;
}

// Closing is put off to here because the start handlers run as members of this dialog, called from
// its own message handling. Deleting it there would pull the object away from under code still to
// return into it.
void WaterCreationWizardDialog::idle()
{
    if (!m_close)
        return;
    // Idle calls are switched off before the window goes, so that idle() is not entered again for
    // a dialog being torn down.
    allow_idle(false);
    ShowWindow(SW_HIDE);
    DestroyWindow();
    // Must stay the last statement: no member may be touched after it.
    delete this;
}

void WaterCreationWizardDialog::OnStartLake()
{
    // Set before anything else, so the dialog closes on each of the returns below, including a
    // failed command.
    m_close = true;
    LakeCreationWizard& wizard = StartWaterWizardCommand::get_lake_wizard();
    // A wizard that already has its water is in use; it is left as it is and no second lake is
    // made.
    if (wizard.get_water())
        return;
    // The question is asked only when the scene already holds a water surface. Yes goes on to
    // picking one; any other answer falls through to making a new lake.
    if (SceneHolds([](G3D_Object* o) { return g_cast<WaterSurface>(o) != nullptr; }) &&
        MsgBox::message_box(ModuleText(IDS_WIZARD_LAKES_IN_SCENE).c_str(), kYesNoQuestion) ==
            kAnswerYes)
    {
        PickWater(wizard, false);
        return;
    }
    auto* command = new CreateLakeCommand;
    if (!AbstractCommand::Run(command))
        return;
    auto* lake = g_cast<WaterSurface>(command->get_object());
    if (!lake)
        return;
    // The lake is lowered from where the command put it: a z of 4 becomes -6, while x and y are
    // kept.
    Vector3D shift = lake->get_shift_vector();
    shift.z -= kLakeLowering;
    lake->set_shift_vector(shift);
    // The water is handed over before initialize(), so the wizard has its object when it sets
    // itself up.
    wizard.set_water(lake);
    wizard.initialize();
}

// Follows the same course as the lake start, but looks for rivers, and lays the new one at a fixed
// level instead of lowering it.
void WaterCreationWizardDialog::OnStartRiver()
{
    m_close = true;
    RiverCreationWizard& wizard = StartWaterWizardCommand::get_river_wizard();
    if (wizard.get_water())
        return;
    if (SceneHolds([](G3D_Object* o) { return g_cast<RiverSurface>(o) != nullptr; }) &&
        MsgBox::message_box(ModuleText(IDS_WIZARD_RIVERS_IN_SCENE).c_str(), kYesNoQuestion) ==
            kAnswerYes)
    {
        PickWater(wizard, true);
        return;
    }
    RiverSurface* river = NewRiver(kRiverLevel);
    if (!river)
        return;
    wizard.set_water(river);
    wizard.initialize();
    // Marked only when the river was made here. The path through PickWater returns earlier and
    // leaves the flag alone, as that river already existed.
    wizard.set_created_anew(true);
}

// A sea is also a RiverSurface, made by the same command as a river; what sets it apart is its
// level, its mesh step, its perturbation type and the wizard that receives it.
void WaterCreationWizardDialog::OnStartOcean()
{
    m_close = true;
    SeaCreationWizard& wizard = StartWaterWizardCommand::get_sea_wizard();
    if (wizard.get_water())
        return;
    // Tested before NewRiver() and kept for later. Asked afterwards, the test would find the new
    // sea itself and be true for any scene.
    const bool rivers =
        SceneHolds([](G3D_Object* o) { return g_cast<RiverSurface>(o) != nullptr; });
    if (rivers && MsgBox::message_box(ModuleText(IDS_WIZARD_RIVERS_IN_SCENE).c_str(),
                                      kYesNoQuestion) == kAnswerYes)
    {
        PickWater(wizard, true);
        return;
    }
    RiverSurface* sea = NewRiver(kSeaLevel);
    if (!sea)
        return;
    sea->set_river_mesh_step(kSeaMeshStep);
    // Reaching this line with rivers true means the user declined to pick one of them; the sea
    // then gets type 0, perturbations in the mesh. In a scene that had no rivers it gets type 1,
    // perturbations in the shader.
    sea->set_perturbations_type(rivers ? kMeshPerturbations : kShaderPerturbations);
    wizard.set_water(sea);
    wizard.initialize();
    wizard.set_created_anew(true);
}

// --- the frame ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WaterWizardFrame, GDialog)
ON_BN_CLICKED(IDC_NEXT, OnNext)
ON_BN_CLICKED(IDC_BACK, OnBack)
ON_BN_CLICKED(IDC_ANIMATION, OnAnimation)
ON_BN_CLICKED(IDC_REFRESH, OnRefresh)
ON_BN_CLICKED(IDC_REFRESH_ALL, OnRefreshAll)
END_MESSAGE_MAP()

WaterWizardFrame::WaterWizardFrame(GeneralWaterWizard* wizard) : m_wizard(wizard) {}

// The three arguments are string ids in the plugin's module, not texts.
void WaterWizardFrame::set_texts(unsigned caption, unsigned back, unsigned next)
{
    SetWindowText(ModuleText(caption).c_str());
    SetDlgItemText(IDC_BACK, ModuleText(back).c_str());
    SetDlgItemText(IDC_NEXT, ModuleText(next).c_str());
}

// Mind the order of the flags: animation comes first, then next, then back. The animation flag
// also governs both refresh buttons, so the three preview buttons are switched together.
void WaterWizardFrame::enable(bool animation, bool next, bool back)
{
    auto set = [this](int id, bool on)
    {
        // A button absent from the dialog template is passed over.
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
    };
    set(IDC_NEXT, next);
    set(IDC_BACK, back);
    for (int id : {int(IDC_ANIMATION), int(IDC_REFRESH), int(IDC_REFRESH_ALL)})
        set(id, animation);
}

void WaterWizardFrame::OnNext()
{
    if (m_wizard)
        m_wizard->next_step();
}

void WaterWizardFrame::OnBack()
{
    if (m_wizard)
        m_wizard->previous_step();
}

void WaterWizardFrame::OnAnimation()
{
    if (m_wizard)
        m_wizard->animated_preview();
}

// Draws the main preview and then the top view, handing the same flag to both. Without a preview
// window or its viewport, only the first is done.
void WaterWizardFrame::refresh(bool all)
{
    if (!m_wizard)
        return;
    m_wizard->preview(all);
    GProjection* frame = GeneralWaterWizard::get_preview_window();
    if (WorldViewPort* port = frame ? frame->get_viewport() : nullptr)
    {
        // The top view is started only after the viewport has finished rendering the preview just
        // requested.
        port->wait_rendering();
        m_wizard->top_preview(all);
    }
}

void WaterWizardFrame::OnRefresh()
{
    refresh(false);
}

void WaterWizardFrame::OnRefreshAll()
{
    refresh(true);
}

// --- the pages ---------------------------------------------------------------------------

bool WaterWizardPage::Create(unsigned id, CWnd* frame)
{
    return GDialog::Create(g_hVevuzModule, id, frame) != 0;
}

// Works only while the page is a direct child of a WaterWizardFrame; with another parent it
// returns null, which callers have to test.
GeneralWaterWizard* WaterWizardPage::wizard() const
{
    auto* frame = dynamic_cast<WaterWizardFrame*>(GetParent());
    return frame ? frame->wizard() : nullptr;
}

// Tells whether the wizard is just now writing its values into the controls. Colour handlers ask
// this so that they do not take such a write for a choice by the user. Without a wizard the answer
// is false.
bool WaterWizardPage::filling() const
{
    GeneralWaterWizard* w = wizard();
    return w && w->filling();
}

void WaterWizardPage::set_item_text(int id, const char* text)
{
    SetDlgItemText(id, text ? text : "");
}

// Maps a fraction from 0 to 1 onto the slider's range. With a range of 0 to 100, 0.25 gives
// position 25, or 75 when inverted. The fraction is not clamped here, and the cast to int drops
// the remainder: on a range of 0 to 10, 0.57 lands on 5 and reads back as 0.5.
void WaterWizardPage::set_slider(int id, double coeff, bool inverted)
{
    if (!GetDlgItem(id))
        return;
    const int lo = int(SendDlgItemMessage(id, TBM_GETRANGEMIN, 0, 0));
    const int hi = int(SendDlgItemMessage(id, TBM_GETRANGEMAX, 0, 0));
    const double span = double(hi - lo) * coeff;
    SendDlgItemMessage(id, TBM_SETPOS, TRUE, LPARAM(inverted ? hi - int(span) : lo + int(span)));
}

// The reverse of set_slider(), to be called with the same inverted flag. On a range of 0 to 100,
// position 75 gives 0.75, or 0.25 when inverted. A missing slider gives 0, which cannot be told
// from a slider at its start.
double WaterWizardPage::slider(int id, bool inverted) const
{
    auto* self = const_cast<WaterWizardPage*>(this);
    if (!self->GetDlgItem(id))
        return 0;
    const int lo = int(self->SendDlgItemMessage(id, TBM_GETRANGEMIN, 0, 0));
    const int hi = int(self->SendDlgItemMessage(id, TBM_GETRANGEMAX, 0, 0));
    // An empty range would otherwise divide by zero.
    if (hi == lo)
        return 0;
    const int pos = int(self->SendDlgItemMessage(id, TBM_GETPOS, 0, 0));
    return inverted ? double(hi - pos) / double(hi - lo) : double(pos - lo) / double(hi - lo);
}

// Gives the id of the control whose movement has just ended, and 0 for all other notifications.
// Handlers therefore act once per movement and not at each step of a drag, which would start a
// preview each time. The bar is null when the message comes from the window's own scroll bar, and
// that also gives 0.
int WaterWizardPage::ended_scroll(UINT code, CScrollBar* bar) const
{
    if ((code != TB_ENDTRACK && code != SB_ENDSCROLL) || !bar || !bar->GetSafeHwnd())
        return 0;
    return ::GetDlgCtrlID(bar->GetSafeHwnd());
}

BEGIN_MESSAGE_MAP(RiverLandscapePage, GDialog)
ON_BN_CLICKED(IDC_CREATE_LAND, OnCreateLand)
END_MESSAGE_MAP()

void RiverLandscapePage::OnCreateLand()
{
    GeneralWaterWizard* w = wizard();
    // Serves both the river and the sea wizard, which share this page; with a lake wizard the
    // button does nothing.
    if (w && (dynamic_cast<RiverCreationWizard*>(w) || dynamic_cast<SeaCreationWizard*>(w)))
        w->create_land();
}

BEGIN_MESSAGE_MAP(LakeLandscapePage, GDialog)
ON_BN_CLICKED(IDC_CREATE_LAND, OnCreateLand)
ON_BN_CLICKED(IDC_DEFAULT_SKELETONS, OnDefaultSkeletons)
END_MESSAGE_MAP()

void LakeLandscapePage::OnCreateLand()
{
    if (auto* w = wizard_as<LakeCreationWizard>())
        w->create_land();
}

void LakeLandscapePage::OnDefaultSkeletons()
{
    if (auto* w = wizard_as<LakeCreationWizard>())
        w->create_default_skeletons();
}

BEGIN_MESSAGE_MAP(RiverChannelPage, GDialog)
ON_BN_CLICKED(IDC_LEFT_SELECT, OnLeftSelect)
ON_BN_CLICKED(IDC_LEFT_CREATE, OnLeftCreate)
ON_BN_CLICKED(IDC_RIGHT_SELECT, OnRightSelect)
ON_BN_CLICKED(IDC_RIGHT_CREATE, OnRightCreate)
ON_BN_CLICKED(IDC_BOTTOM_SELECT, OnBottomSelect)
ON_BN_CLICKED(IDC_BOTTOM_CREATE, OnBottomCreate)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
ON_BN_CLICKED(IDC_REVERSE, OnReverse)
ON_BN_CLICKED(IDC_CLEAR, OnClear)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

void WaterWizardPage::picture_exchange(CDataExchange* dx, GBitmapStretcher& picture, int id,
                                       const char* file, unsigned bitmap)
{
    // This function runs on each data exchange, including each UpdateData() of the page. Module
    // and file name are set only the first time, before DDX_Control attaches the picture to its
    // window.
    if (!picture.GetSafeHwnd())
    {
        picture.setModule(g_hVevuzModule);
        picture.setName(file);
    }
    DDX_Control(dx, id, picture);
    // Loaded once and only after the control is attached. Without the test each exchange would
    // load a further bitmap.
    if (!picture.GetBitmap())
        picture.SetBitmap(::LoadBitmap(g_hVevuzModule, MAKEINTRESOURCE(bitmap)));
}

void RiverChannelPage::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    picture_exchange(dx, m_picture, IDC_PICTURE, kPictureFile, kPictureBitmap);
}

RiverCreationWizard* RiverChannelPage::river_wizard() const
{
    // The sea wizard has its own page.
    return wizard_as<SeaCreationWizard>() ? nullptr : wizard_as<RiverCreationWizard>();
}

// Side 0 is the left shore and any other value the right one; create chooses between making a line
// and using an existing one. UpdateData(TRUE) first reads the controls, and UpdateData(FALSE) then
// shows what the wizard has changed.
void RiverChannelPage::shore(int side, bool create)
{
    if (RiverCreationWizard* w = river_wizard())
    {
        UpdateData(TRUE);
        side == 0 ? w->assign_left_shore(create) : w->assign_right_shore(create);
        UpdateData(FALSE);
    }
}

void RiverChannelPage::OnBottomSelect()
{
    if (RiverCreationWizard* w = river_wizard())
    {
        UpdateData(TRUE);
        w->assign_bottom_line(false);
        UpdateData(FALSE);
    }
}

void RiverChannelPage::OnBottomCreate()
{
    if (RiverCreationWizard* w = river_wizard())
    {
        UpdateData(TRUE);
        w->assign_bottom_line(true);
        UpdateData(FALSE);
    }
}

void RiverChannelPage::OnAuto()
{
    if (RiverCreationWizard* w = river_wizard())
    {
        UpdateData(TRUE);
        w->auto_bottom_line();
        UpdateData(FALSE);
    }
}

void RiverChannelPage::OnReverse()
{
    if (RiverCreationWizard* w = river_wizard())
        w->reverse_flow();
}

void RiverChannelPage::OnClear()
{
    if (RiverCreationWizard* w = river_wizard())
        w->clear_shores();
}

void RiverChannelPage::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    RiverCreationWizard* w = river_wizard();
    // Only the depth slider is handled, once released. The wizard receives a fraction of the
    // slider's range, not a depth in scene units.
    if (w && ended_scroll(code, bar) == IDC_DEPTH)
        w->set_line_depth(slider(IDC_DEPTH));
}

BEGIN_MESSAGE_MAP(SkyAndCameraPage, GDialog)
ON_BN_CLICKED(IDC_CREATE_SKY, OnCreateSky)
ON_BN_CLICKED(IDC_SELECT_CAMERA, OnSelectCamera)
ON_BN_CLICKED(IDC_MANUAL_CAMERA, OnManualCamera)
ON_BN_CLICKED(IDC_AUTOMATIC_CAMERA, OnAutomaticCamera)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

void SkyAndCameraPage::OnCreateSky()
{
    if (GeneralWaterWizard* w = wizard())
    {
        UpdateData(TRUE);
        w->create_sky();
    }
}

void SkyAndCameraPage::OnSelectCamera()
{
    if (GeneralWaterWizard* w = wizard())
        w->create_camera(false);
}

void SkyAndCameraPage::OnManualCamera()
{
    if (GeneralWaterWizard* w = wizard())
        w->create_camera(true);
}

void SkyAndCameraPage::OnAutomaticCamera()
{
    if (GeneralWaterWizard* w = wizard())
        w->set_camera_pos();
}

void SkyAndCameraPage::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    GeneralWaterWizard* w = wizard();
    // Inverted because a vertical slider has its minimum at the top: on a range of 0 to 100,
    // position 20, near the top, gives 0.8, so moving up raises the camera.
    if (w && ended_scroll(code, bar) == IDC_CAMERA_HEIGHT)
        w->set_camera_height(slider(IDC_CAMERA_HEIGHT, true), nullptr);
}

BEGIN_MESSAGE_MAP(WaterSurfacePage, GDialog)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_SURFACE_COLOR, OnSurfaceColor)
END_MESSAGE_MAP()

void WaterSurfacePage::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SURFACE_COLOR, m_color);
}

// Copies the wizard's state into the controls. Each slider here needs its counterpart in
// slider_released(), read with the same direction. Setting a position by message sends no scroll
// notification, so filling does not call the setters back.
void WaterSurfacePage::fill(GeneralWaterWizard& w)
{
    set_slider(IDC_LEVEL, w.get_height_above_surface_coeff());
    set_slider(IDC_RIPPLES_HEIGHT, w.get_wave_amplitude_coeff());
    set_slider(IDC_SPACING_X, w.get_x_wave_len_coeff());
    set_slider(IDC_SPACING_Y, w.get_y_wave_len_coeff());
    set_slider(IDC_AMBIENT, w.get_ambient());
    set_slider(IDC_DIFFUSE, w.get_diffuse());
    set_slider(IDC_SPECULAR, w.get_specular());
    set_slider(IDC_POWER, w.get_power());
    set_slider(IDC_PHONG, w.get_phong_coeff());
    set_slider(IDC_REFLECT, w.get_reflection_coeff());
    set_slider(IDC_REFRACT, w.get_opacity_coeff());
    m_color.set_color(w.get_surface_color());
}

void WaterSurfacePage::slider_released(int id)
{
    GeneralWaterWizard* w = wizard();
    // An id of 0 is what ended_scroll() returns while the slider is still moving.
    if (!w || !id)
        return;
    const double c = slider(id);
    switch (id)
    {
    // The water level needs more than the other settings: the environment map is prepared again
    // before the preview, and the top view is redrawn once rendering is done. It returns on its
    // own, as the shared preview below would draw a second time.
    case IDC_LEVEL:
        w->set_height_above_surface_coeff(c);
        w->prepare_env_map();
        w->preview(false);
        if (GProjection* frame = GeneralWaterWizard::get_preview_window())
            if (WorldViewPort* port = frame->get_viewport())
            {
                port->wait_rendering();
                w->top_preview(false);
            }
        return;
    case IDC_RIPPLES_HEIGHT:
        w->set_wave_amplitude_coeff(c);
        break;
    case IDC_SPACING_X:
        w->set_x_wave_len_coeff(c);
        break;
    case IDC_SPACING_Y:
        w->set_y_wave_len_coeff(c);
        break;
    case IDC_AMBIENT:
        w->set_ambient(c);
        break;
    case IDC_DIFFUSE:
        w->set_diffuse(c);
        break;
    case IDC_SPECULAR:
        w->set_specular(c);
        break;
    case IDC_POWER:
        w->set_power(c);
        break;
    case IDC_PHONG:
        w->set_phong_coeff(c);
        break;
    case IDC_REFLECT:
        w->set_reflection_coeff(c);
        break;
    case IDC_REFRACT:
        w->set_opacity_coeff(c);
        break;
    // Controls unknown to this page change nothing and so cause no preview.
    default:
        return;
    }
    w->preview(false);
}

// The page has sliders in both directions, and both scroll messages end in the same function,
// which goes by the control's id alone.
void WaterSurfacePage::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    slider_released(ended_scroll(code, bar));
}

void WaterSurfacePage::OnHScroll(UINT code, UINT, CScrollBar* bar)
{
    slider_released(ended_scroll(code, bar));
}

void WaterSurfacePage::OnSurfaceColor()
{
    GeneralWaterWizard* w = wizard();
    // Goes on only for a real change by the user: not while the wizard fills the page, and not
    // when the button was pressed but the colour stayed the same.
    if (!w || filling() || !m_color.color_changed())
        return;
    UpdateData(TRUE);
    w->set_surface_color(m_color.get_color());
    UpdateData(FALSE);
    w->preview(false);
}

BEGIN_MESSAGE_MAP(SeaShoresPage, GDialog)
ON_BN_CLICKED(IDC_NEAR_SELECT, OnNearSelect)
ON_BN_CLICKED(IDC_NEAR_CREATE, OnNearCreate)
ON_BN_CLICKED(IDC_FAR_SELECT, OnFarSelect)
ON_BN_CLICKED(IDC_FAR_CREATE, OnFarCreate)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
ON_BN_CLICKED(IDC_REVERSE, OnReverse)
ON_BN_CLICKED(IDC_CLEAR, OnClear)
ON_BN_CLICKED(IDC_AUTO_BED, OnAutoBed)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

void SeaShoresPage::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    picture_exchange(dx, m_picture, IDC_PICTURE, kPictureFile, kPictureBitmap);
}

// Works as on the river page, with the same side numbers, but only for a sea wizard.
void SeaShoresPage::shore(int side, bool create)
{
    if (auto* w = wizard_as<SeaCreationWizard>())
    {
        UpdateData(TRUE);
        side == 0 ? w->assign_left_shore(create) : w->assign_right_shore(create);
        UpdateData(FALSE);
    }
}

void SeaShoresPage::OnAuto()
{
    if (auto* w = wizard_as<SeaCreationWizard>())
    {
        UpdateData(TRUE);
        w->automatic_far_shore();
        UpdateData(FALSE);
    }
}

void SeaShoresPage::OnReverse()
{
    if (auto* w = wizard_as<SeaCreationWizard>())
        w->reverse_flow();
}

void SeaShoresPage::OnClear()
{
    if (auto* w = wizard_as<SeaCreationWizard>())
        w->clear_shores();
}

void SeaShoresPage::OnAutoBed()
{
    // The box is read after the click has changed it, so this passes on the new state.
    if (auto* w = wizard_as<SeaCreationWizard>())
        w->set_enable_auto_bed(IsDlgButtonChecked(IDC_AUTO_BED) != 0);
}

void SeaShoresPage::OnVScroll(UINT code, UINT, CScrollBar* bar)
{
    auto* w = wizard_as<SeaCreationWizard>();
    if (w && ended_scroll(code, bar) == IDC_DEPTH)
        w->set_sea_depth_coeff(slider(IDC_DEPTH));
}

BEGIN_MESSAGE_MAP(SurfOnSeaPage, GDialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_PARTICLE_COLOR, OnParticleColor)
ON_BN_CLICKED(IDC_ADD_SURF, OnAddSurf)
END_MESSAGE_MAP()

void SurfOnSeaPage::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PARTICLE_COLOR, m_color);
}

// The surf counterpart of the surface page's fill(): its sliders must match the cases in
// OnHScroll(), or a shown value could not be changed.
void SurfOnSeaPage::fill(SeaCreationWizard& w)
{
    set_slider(IDC_HEIGHT, w.get_wave_amp_coeff());
    set_slider(IDC_SPACING, w.get_wave_len_coeff());
    set_slider(IDC_PERIOD, w.get_wave_period_coeff());
    set_slider(IDC_PITCH, w.get_wave_angle_coeff());
    set_slider(IDC_DECAY, w.get_wave_decay_coeff());
    set_slider(IDC_FRONT, w.get_front_width_coeff());
    set_slider(IDC_QUIET, w.get_quiet_width_coeff());
    set_slider(IDC_PARTICLE_SIZE, w.get_particle_size_coeff());
    set_slider(IDC_PARTICLE_DENSITY, w.get_particle_dens_coeff());
    set_slider(IDC_PARTICLE_GRAVITY, w.get_particle_gravity_coeff());
    set_slider(IDC_PARTICLE_LIFETIME, w.get_particle_lifetime_coeff());
    set_slider(IDC_PARTICLE_OPACITY, w.get_particle_ops_coeff());
    m_color.set_color(w.get_particle_color());
}

// A released slider sets one property and then falls out of the switch to a single preview.
// Movements still in progress, and controls not listed, return before it.
void SurfOnSeaPage::OnHScroll(UINT code, UINT, CScrollBar* bar)
{
    auto* w = wizard_as<SeaCreationWizard>();
    const int id = ended_scroll(code, bar);
    if (!w || !id)
        return;
    const double c = slider(id);
    switch (id)
    {
    case IDC_HEIGHT:
        w->set_wave_amp_coeff(c);
        break;
    case IDC_SPACING:
        w->set_wave_len_coeff(c);
        break;
    case IDC_PERIOD:
        w->set_wave_period_coeff(c);
        break;
    case IDC_PITCH:
        w->set_wave_angle_coeff(c);
        break;
    case IDC_DECAY:
        w->set_wave_decay_coeff(c);
        break;
    case IDC_FRONT:
        w->set_front_width_coeff(c);
        break;
    case IDC_QUIET:
        w->set_quiet_width_coeff(c);
        break;
    case IDC_PARTICLE_SIZE:
        w->set_particle_size_coeff(c);
        break;
    case IDC_PARTICLE_DENSITY:
        w->set_particle_dens_coeff(c);
        break;
    case IDC_PARTICLE_GRAVITY:
        w->set_particle_gravity_coeff(c);
        break;
    case IDC_PARTICLE_LIFETIME:
        w->set_particle_lifetime_coeff(c);
        break;
    case IDC_PARTICLE_OPACITY:
        w->set_particle_ops_coeff(c);
        break;
    default:
        return;
    }
    w->preview(false);
}

void SurfOnSeaPage::OnParticleColor()
{
    auto* w = wizard_as<SeaCreationWizard>();
    // The same guard as for the surface colour: writes by the wizard and unchanged colours are
    // ignored.
    if (!w || filling() || !m_color.color_changed())
        return;
    UpdateData(TRUE);
    w->set_particle_color(m_color.get_color());
    UpdateData(FALSE);
    w->preview(false);
}

void SurfOnSeaPage::OnAddSurf()
{
    if (auto* w = wizard_as<SeaCreationWizard>())
    {
        w->add_surf_modifier();
        // Refreshes the page's controls after the wizard has added the surf; no preview is
        // requested here.
        UpdateData(FALSE);
    }
}
