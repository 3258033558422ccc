/*
 * Connects a uniform light source to its editor nodes and property pages. A handler's set_data
 * copies the light into page fields and DoDataExchange carries them to the controls; edits return
 * the same way through get_data. Pages also register for change callbacks and reload when their
 * light changes elsewhere, with the shared busy flag keeping them from answering their own writes.
 * Switching the target or the light type bypasses get_data: it runs as one command step that ends
 * by reselecting the light. Angles are radians in the light and degrees on the page.
 */
#include "app/object_nodes/lights/LightHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/LightCommands.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/object_nodes/lights/ShadowHandlers.h"
#include "app/viewports/SelectionCommands.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cmath>

G_IMPLEMENT_META(GUniformLightSource3DHandler, ProjectorManagerEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GUniformLightParametersHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GUniformLightPositionHandler, GEditorHandler, &g_hAppModule)

namespace
{
// A page shown again from its handler once its object moved, unless it is
// the page's own change coming back.
template <class Page> void RefreshLightPage(Page& page)
{
    // get_data holds busy while it writes to the light, so a callback raised by those writes ends
    // here instead of reloading a half-applied page.
    if (page.busy || !page.handler)
        return;
    // Held over both exchanges and set_data; set_data restores the value it found, so the flag is
    // still up for the final UpdateData.
    page.busy = true;
    // The controls are read first, then set_data overwrites the fields it knows from the light.
    // The result is ignored, so input that fails validation does not stop the reload.
    page.UpdateData(TRUE);
    page.handler->set_data(page);
    page.UpdateData(FALSE);
    page.busy = false;
}
} // namespace

namespace
{
// Kept for its constructor, which runs during static initialisation with the handler's and the
// light's meta classes; no code here refers to the object by name.
const GEditorRegistrator gLightEditor(&GUniformLightSource3DHandler::gMetaClass_,
                                      &UniformLightSource3D::gMetaClass_);

// Cone angles, in degrees on the page.
constexpr double kWidestCone = 180.0;
// Stands in on the page for a hotspot of zero or less.
constexpr double kNarrowestShownHotspot = 0.01;
// Limits the intensity edit and also gives the intensity curve its range, so the two stay in
// agreement.
constexpr double kMostIntensity = 1000.0;
/// The kinds the list offers, in its order.
const char* const kLightKindNames[] = {"Point", "Parallel", "Spot"};
/// The view-port redraw of a moved light: the main layers of every view.
constexpr unsigned long kLightMovedRedraw = 32;

// Null when the object is not a uniform light; callers test for that rather than checking the type
// themselves.
UniformLightSource3D* LampOf(GObject* object)
{
    return g_cast<UniformLightSource3D>(object);
}

// Looks the light up from the handler's current object on each call, so the pages keep no light
// pointer that could go stale.
UniformLightSource3D* LampOf(GEditorHandler* handler)
{
    return handler ? LampOf(handler->get_object()) : nullptr;
}

// The light keeps its cone angles in radians: a falloff of pi/4 is shown as 45.
double Degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// The inverse of Degrees, used when the page is written back: 90 becomes about 1.571.
double Radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

/// The frame the light's own matrix is given in: its parent's.
Matrix3D ParentFrame(const G3D_Object& object)
{
    Matrix3D frame;
    // Walks outwards from the direct owner and multiplies each matrix on the left, so for an owner
    // A inside B the result is B * A. The object's own matrix is left out, and owners that are not
    // G3D_Objects are passed over.
    for (GResponder* p = object.get_owner(); p; p = p->get_owner())
        if (auto* o = g_cast<G3D_Object>(p))
            frame = o->get_loc_matr() * frame;
    return frame;
}

/// The light again the only selection, so that its tree follows its new
/// state. A selection command that would change nothing fails and takes
/// the whole step with it: the light leaves the selection only when it is
/// in it.
void ReselectInto(GeneralCommand& step, UniformLightSource3D& light)
{
    // The selection is examined while the step is being built, not when it runs, so the caller
    // should run the step at once, before the selection can change.
    G3D_Object_List selected;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_selected_G3D_Object_List(selected, false);
    G3D_Object* object = &light;
    if (selected.indexOf(object) >= 0)
    {
        // Goes into the step before the new selection; with the light already gone from the
        // selection, selecting it is a real change.
        auto* drop = new SelectionCommand;
        drop->Set(object, SelectionCommand::RemoveFromSelection);
        step.insert(drop);
    }
    object = &light;
    auto* select = new SelectionCommand;
    select->Set(object, SelectionCommand::NewSelection);
    step.insert(select);
}

// Returns null when the window cannot be created. The handler is attached only after Create has
// succeeded, so nothing that runs during creation may count on it.
template <class Page> Page* MakeLightPage(GEditorHandler& handler, CWnd* parent, unsigned id)
{
    auto* page = new Page(parent);
    if (!page->Create(g_hAppModule, id, parent))
    {
        // The page's destructor also takes back the callback its constructor registered.
        delete page;
        return nullptr;
    }
    page->handler = &handler;
    return page;
}

} // namespace

// ---- the light's node --------------------------------------------------------------------

void GUniformLightSource3DHandler::set_object(GObject* object)
{
    // The base takes the object first; anything but a uniform light is then withdrawn through
    // GEditorHandler directly, leaving the node without an object.
    ProjectorManagerEditorHandler::set_object(object);
    if (!LampOf(object))
        GEditorHandler::set_object(nullptr);
}

void GUniformLightSource3DHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    UniformLightSource3D* light = LampOf(get_object());
    if (!light)
        return;
    // These three go in without an object being set here, unlike the shadow nodes below, which get
    // theirs explicitly because one of them edits a shadow map and not the light.
    children.insert(new GUniformLightParametersHandler);
    children.insert(new GUniformLightPositionHandler);
    children.insert(new GLightExcludeObjectsHandler);
    // The shadow nodes depend on the light type, which is why a type change must end with the
    // light reselected: the tree has to be collected again.
    switch (light->getLightType())
    {
    case UniformLightSource3D::Spot:
    {
        auto* map = new GShadowCommonHandler(0);
        // A spot light is edited through its first map, index 0; with an empty collection the node
        // gets null.
        map->set_object(light->get_shadows().getCount() > 0 ? light->shadowMap(0) : nullptr);
        children.insert(map);
        auto* colour = new GShadowColorHandler;
        colour->set_object(light);
        children.insert(colour);
        break;
    }
    case UniformLightSource3D::Point:
    {
        auto* shadows = new GOmniShadowHandler;
        shadows->set_object(light);
        children.insert(shadows);
        break;
    }
    // Parallel lights and every type without a case of its own get the common options only.
    default:
    {
        auto* options = new GShadowCommonOptionsHandler;
        options->set_object(light);
        children.insert(options);
        break;
    }
    }
    ProjectorManagerEditorHandler::collect_subnodes(children);
}

void GUniformLightSource3DHandler::load_toolbar(GToolBarLoader& loader)
{
    UniformLightSource3D* light = LampOf(get_object());
    // Spot and volumetric lights alone bring the toolbar; for other types nothing is loaded.
    if (!light || (light->getLightType() != UniformLightSource3D::Spot &&
                   light->getLightType() != UniformLightSource3D::Volumetric))
        return;
    loader.LoadToolBar(g_hAppModule, IDS_SPOT_LIGHT_TOOLBAR, 0);
}

// ---- the parameters page -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniformLightGeneralDialog, PEPage)
ON_BN_CLICKED(IDC_LIGHT_TARGETED, OnCheckTargeted)
ON_CBN_CLOSEUP(IDC_LIGHT_TYPE, OnChangeLightType)
END_MESSAGE_MAP()

CUniformLightGeneralDialog::CUniformLightGeneralDialog(CWnd* parent)
    : PEPage(IDD_LIGHT_GENERAL, parent)
{
    // Registered for the whole class of projector managers, not for one light, so OnLightChanged
    // has to filter by sender.
    Projector_Manager::RegisterCallback(GAnyReason, &OnLightChanged, this);
}

CUniformLightGeneralDialog::~CUniformLightGeneralDialog()
{
    // Must repeat the arguments of the registration; otherwise the callback would later be handed
    // a destroyed page.
    Projector_Manager::UnRegisterCallback(GAnyReason, &OnLightChanged, this);
}

BOOL CUniformLightGeneralDialog::OnInitDialog()
{
    PEPage::OnInitDialog();
    // The row index doubles as the light type: set_data stores the type as a number and
    // DoDataExchange selects that row. The names must therefore keep the order of the type's
    // values.
    if (CWnd* list = GetDlgItem(IDC_LIGHT_TYPE))
        for (const char* name : kLightKindNames)
            list->SendMessage(CB_ADDSTRING, 0, LPARAM(name));
    return TRUE;
}

UniformLightSource3D* CUniformLightGeneralDialog::light() const
{
    return LampOf(handler);
}

void CUniformLightGeneralDialog::OnLightChanged(GCallBackReason, void* sender, void* data)
{
    auto* page = static_cast<CUniformLightGeneralDialog*>(data);
    UniformLightSource3D* light = page->light();
    // Both sides are compared as Projector_Manager pointers, because the address of that base may
    // differ from the address of the light itself. A hidden page is not refreshed.
    if (light && page->GetSafeHwnd() && page->IsWindowVisible() &&
        static_cast<Projector_Manager*>(light) == static_cast<Projector_Manager*>(sender))
        page->update_fields();
}

void CUniformLightGeneralDialog::update_fields()
{
    RefreshLightPage(*this);
}

void CUniformLightGeneralDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIGHT_TARGETED, m_targetedButton);
    DDX_Check(dx, IDC_LIGHT_TARGETED, targeted);
    DDX_Control(dx, IDC_LIGHT_SHOW_CONE, m_showConeCheck);
    DDX_Check(dx, IDC_LIGHT_SHOW_CONE, show_cone);
    DDX_Control(dx, IDC_LIGHT_TYPE, m_kindList);
    DDX_Control(dx, IDC_LIGHT_COLOR, m_color);
    DDX_Control(dx, IDC_LIGHT_INTENSITY, m_intensityEdit);
    DDX_Control(dx, IDC_LIGHT_HOTSPOT, m_hotspotEdit);
    DDX_Control(dx, IDC_LIGHT_FALLOFF, m_falloffEdit);
    DDV_MinMaxNumEdit(dx, m_intensityEdit, 0.0, kMostIntensity);
    DDV_MinMaxNumEdit(dx, m_hotspotEdit, 0.0, kWidestCone);
    DDV_MinMaxNumEdit(dx, m_falloffEdit, 0.0, kWidestCone);
    // Taken before the exchange overwrites the fields; on saving, the comparison with these tells
    // which of the two angles was typed.
    const double falloffBefore = falloff.get(), hotspotBefore = hotspot.get();
    DDX_Double(dx, IDC_LIGHT_FALLOFF, falloff);
    DDV_MinMaxDouble(dx, falloff.get(), 0.0, kWidestCone);
    DDX_Double(dx, IDC_LIGHT_HOTSPOT, hotspot);
    DDV_MinMaxDouble(dx, hotspot.get(), 0.0, kWidestCone);
    DDX_Double(dx, IDC_LIGHT_INTENSITY, intensity);
    DDV_MinMaxDouble(dx, intensity.get(), 0.0, kMostIntensity);
    DDX_Control(dx, IDC_LIGHT_FALLOFF_LABEL, m_falloffLabel);
    DDX_Control(dx, IDC_LIGHT_HOTSPOT_LABEL, m_hotspotLabel);
    if (dx->m_bSaveAndValidate)
    {
        kind = m_kindList.GetCurSel();
        // The hotspot may not exceed the falloff. When it does not, saving ends here and the
        // visibility of the controls stays as it was.
        if (hotspot.get() <= falloff.get())
            return;
        // The value just typed wins; the other follows it.
        if (hotspot.get() != hotspotBefore)
            falloff = hotspot.get();
        // With falloff 45 and hotspot 40, typing hotspot 60 raises falloff to 60 above, and this
        // line then sets hotspot to the same 60. Typing falloff 30 instead skips the line above
        // and lowers hotspot to 30. If both were typed, the hotspot wins.
        if (falloff.get() != falloffBefore)
            hotspot = falloff.get();
        // Turns the exchange round for two calls so that the corrected angles appear in the edits;
        // the flag must be set back, since the caller is still saving.
        dx->m_bSaveAndValidate = FALSE;
        DDX_Double(dx, IDC_LIGHT_FALLOFF, falloff);
        DDX_Double(dx, IDC_LIGHT_HOTSPOT, hotspot);
        dx->m_bSaveAndValidate = TRUE;
    }
    else
        m_kindList.SetCurSel(kind);
    // Taken from the list and not from kind. With no row selected this is CB_ERR, which shows the
    // targeting controls and hides the cone ones.
    const int shown = m_kindList.GetCurSel();
    const int aimed = shown == UniformLightSource3D::Point ? SW_HIDE : SW_SHOW;
    m_targetedButton.ShowWindow(aimed);
    m_showConeCheck.ShowWindow(aimed);
    const int cone = shown == UniformLightSource3D::Spot ? SW_SHOW : SW_HIDE;
    m_falloffEdit.ShowWindow(cone);
    m_hotspotEdit.ShowWindow(cone);
    m_falloffLabel.ShowWindow(cone);
    m_hotspotLabel.ShowWindow(cone);
}

void CUniformLightGeneralDialog::OnCheckTargeted()
{
    UniformLightSource3D* lamp = light();
    if (!lamp)
        return;
    const bool checked = m_targetedButton.GetCheck() == BST_CHECKED;
    // Leaves before a step is built that would change nothing.
    if (checked == lamp->get_targeted())
        return;
    auto* step = new GeneralCommand;
    auto* aim = new SwitchTargetingCommand;
    aim->Set(lamp, checked);
    step->insert(aim);
    // Comes after the targeting command, so the tree is rebuilt from the light's new state.
    ReselectInto(*step, *lamp);
    step->Do();
}

void CUniformLightGeneralDialog::OnChangeLightType()
{
    UniformLightSource3D* lamp = light();
    const int chosen = m_kindList.GetCurSel();
    // The list reports its closing even when the choice did not change, so the current type is
    // filtered out here along with an empty selection.
    if (!lamp || chosen == CB_ERR || chosen == int(lamp->getLightType()))
        return;
    // A view port that looks through a map lets go of it first.
    ShadowsCollection& maps = lamp->get_shadows();
    // Done directly and not as a command, so it takes effect before the step runs and is not part
    // of it. Entries that are not ShadowMaps are skipped.
    for (long i = 0; i < maps.getCount(); ++i)
        if (auto* map = g_cast<ShadowMap>(maps.at(i)); map && map->GetWVP())
            map->AttachWVP(nullptr);
    auto* step = new GeneralCommand;
    // The page offers no targeting for a point light, so it is switched off first, within the same
    // step as the type. Changing between the other kinds leaves targeting alone.
    if (chosen == UniformLightSource3D::Point && lamp->get_targeted())
    {
        auto* aim = new SwitchTargetingCommand;
        aim->Set(lamp, false);
        step->insert(aim);
    }
    auto* type = new SwitchLightTypeCommand;
    type->Set(lamp, chosen);
    step->insert(type);
    ReselectInto(*step, *lamp);
    step->Do();
}

// ---- the parameters node -----------------------------------------------------------------

PEPage* GUniformLightParametersHandler::get_editor(CWnd* parent)
{
    return MakeLightPage<CUniformLightGeneralDialog>(*this, parent, IDD_LIGHT_GENERAL);
}

void GUniformLightParametersHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(LampOf(object));
}

void GUniformLightParametersHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightGeneralDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    if (!page || !light)
        return;
    // Saved and restored, not simply cleared: RefreshLightPage calls this with busy already raised
    // and still needs it afterwards.
    const bool wasBusy = page->busy;
    page->busy = true;
    // The colour has no field on the page and goes straight to the button, provided that has a
    // window. The qualified call picks GColorButton's set_color even if the control's own class
    // overrides it.
    if (page->m_color.GetSafeHwnd() && page->m_color.get_color() != light->getLightColor())
        page->m_color.GColorButton::set_color(light->getLightColor());
    page->intensity = light->getIntensity();
    page->falloff = Degrees(light->getFalloff());
    const double hotspot = Degrees(light->getHotspot());
    // A light with hotspot 0 appears as 0.01 degrees.
    page->hotspot = hotspot > 0 ? hotspot : kNarrowestShownHotspot;
    page->show_cone = light->get_show_cone() ? 1 : 0;
    page->targeted = light->get_targeted() ? 1 : 0;
    page->kind = int(light->getLightType());
    page->busy = wasBusy;
    GEditorHandler::set_data(base);
}

int GUniformLightParametersHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightGeneralDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    // When the base refuses the page, the light is left untouched and 0 is returned.
    if (!page || !light || !GEditorHandler::get_data(base))
        return 0;
    const bool wasBusy = page->busy;
    // Each setter below may call back into OnLightChanged; without the flag the page would reload
    // from a light that has only part of the new values.
    page->busy = true;
    light->setLightColor(page->m_color.get_color());
    light->setIntensity(page->intensity);
    // Page degrees go back to radians: 45 is stored as about 0.785.
    light->setFalloff(Radians(page->falloff));
    light->setHotspot(Radians(page->hotspot));
    light->set_show_cone(page->show_cone != 0);
    page->busy = wasBusy;
    return 1;
}

void GUniformLightParametersHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightGeneralDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    // The colour button's window shows whether the controls have been bound yet; before that there
    // is nothing to pair with a track.
    if (!page || !light || !page->m_color.GetSafeHwnd())
        return;
    page->wnd_track_pair(page->m_color, light->color_track());
    page->wnd_track_pair(page->m_intensityEdit, light->intensity_track());
    page->wnd_track_pair(page->m_falloffEdit, light->falloff_track());
    page->wnd_track_pair(page->m_hotspotEdit, light->hotspot_track());
}

void GUniformLightParametersHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    UniformLightSource3D* light = LampOf(get_object());
    if (!tracks || !light)
        return;
    // A colour is one track but three curves: each divider picks one component, drawn in its own
    // colour.
    AppendCurve(*tracks, light->color_track(), new ColorTrackDivider(ColorTrackDivider::Red),
                IDS_CURVE_RED, 0, GCurveEditor::getRColor());
    AppendCurve(*tracks, light->color_track(), new ColorTrackDivider(ColorTrackDivider::Green),
                IDS_CURVE_GREEN, 0, GCurveEditor::getGColor());
    AppendCurve(*tracks, light->color_track(), new ColorTrackDivider(ColorTrackDivider::Blue),
                IDS_CURVE_BLUE, 0, GCurveEditor::getBColor());
    // Shared by the curves that stand for a single number.
    const RGB_Color lone = GCurveEditor::getDColor();
    AppendCurve(*tracks, light->intensity_track(),
                new DoubleTrackDivider(0.0, kMostIntensity, 1.0, 0.0), IDS_CURVE_INTENSITY, 0,
                lone);
    // Cone curves are offered for spot lights only, just as the page shows the cone edits only for
    // them.
    if (light->getLightType() != UniformLightSource3D::Spot)
        return;
    AppendCurve(*tracks, light->falloff_track(), new DoubleTrackDivider(0.0, kWidestCone, 1.0, 0.0),
                IDS_CURVE_FALLOFF, 0, lone);
    AppendCurve(*tracks, light->hotspot_track(), new DoubleTrackDivider(0.0, kWidestCone, 1.0, 0.0),
                IDS_CURVE_HOTSPOT, 0, lone);
}

unsigned GUniformLightParametersHandler::get_menu_idr()
{
    return IDR_PE_DISABLE_MENU;
}

// Mode 1 only asks; any other mode toggles the light first. The result is 1 for a light that is
// off: a lit light with mode 0 is switched off and gives 1. A node without a light also counts as
// off.
int GUniformLightParametersHandler::turn_off(int mode)
{
    UniformLightSource3D* light = LampOf(get_object());
    if (!light)
        return 1;
    if (mode != 1)
        light->powerOn(!light->isOn());
    return light->isOn() ? 0 : 1;
}

// ---- the position page -------------------------------------------------------------------

namespace
{
// The order is shared with the page's values and edits: 0 to 2 are the light's position, 3 to 5
// the target's.
const unsigned kLightPositionIds[6] = {IDC_LIGHT_POS_X,    IDC_LIGHT_POS_Y,    IDC_LIGHT_POS_Z,
                                       IDC_LIGHT_TARGET_X, IDC_LIGHT_TARGET_Y, IDC_LIGHT_TARGET_Z};
// Splits the six values; loops from here to 6 touch only the target.
constexpr int kFirstTargetValue = 3;
} // namespace

CUniformLightPositionDialog::CUniformLightPositionDialog(CWnd* parent)
    : PEPage(IDD_LIGHT_POSITION, parent)
{
    // Reports matrix changes of every G3D_Object, so OnMatrixChanged must pick out the light and
    // its target.
    G3D_Object::RegisterCallback(GCallBackReason(G3D_Object::matrix_changed), &OnMatrixChanged,
                                 this);
}

CUniformLightPositionDialog::~CUniformLightPositionDialog()
{
    G3D_Object::UnRegisterCallback(GCallBackReason(G3D_Object::matrix_changed), &OnMatrixChanged,
                                   this);
}

void CUniformLightPositionDialog::OnMatrixChanged(GCallBackReason, void* sender, void* data)
{
    auto* page = static_cast<CUniformLightPositionDialog*>(data);
    auto* moved = static_cast<G3D_Object*>(sender);
    // Either the light itself or its view target may have moved. A target is traced back to its
    // manager, so both lead to the same comparison; for other objects it fails.
    Projector_Manager* manager = g_cast<Projector_Manager>(moved);
    if (auto* target = g_cast<ViewTarget>(moved))
        manager = target->manager();
    UniformLightSource3D* light = LampOf(page->handler);
    if (manager && light && static_cast<Projector_Manager*>(light) == manager &&
        page->GetSafeHwnd() && page->IsWindowVisible())
        page->update_fields();
}

void CUniformLightPositionDialog::update_fields()
{
    RefreshLightPage(*this);
}

void CUniformLightPositionDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, int(kLightPositionIds[i]), m_edits[i]);
    for (int i = 0; i < 6; ++i)
        DDX_Double(dx, int(kLightPositionIds[i]), values[i]);
    DDX_Control(dx, IDC_LIGHT_TARGET_LABEL, m_targetLabel);
    // Visibility is set only while loading, from kind and targeted, which set_data has filled in
    // beforehand.
    if (dx->m_bSaveAndValidate)
        return;
    const int shown = kind == UniformLightSource3D::Point ? SW_HIDE : SW_SHOW;
    for (int i = kFirstTargetValue; i < 6; ++i)
    {
        m_edits[i].ShowWindow(shown);
        // For a light that can be aimed but is not, the target edits stay visible and are greyed
        // out; for a point light they are hidden altogether.
        m_edits[i].EnableWindow(targeted);
    }
    m_targetLabel.ShowWindow(shown);
    m_targetLabel.EnableWindow(targeted);
}

// ---- the position node -------------------------------------------------------------------

PEPage* GUniformLightPositionHandler::get_editor(CWnd* parent)
{
    return MakeLightPage<CUniformLightPositionDialog>(*this, parent, IDD_LIGHT_POSITION);
}

void GUniformLightPositionHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(LampOf(object));
}

void GUniformLightPositionHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightPositionDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    if (!page || !light)
        return;
    // Relative to the light's parent, as is the target below, so the two can be compared on the
    // page. With the parent shifted by (10, 0, 0), a target at world (15, 0, 0) shows as (5, 0,
    // 0). A light without a target shows zeros.
    const Vector3D position = light->get_loc_matr().get_shift();
    // The target's world position, in the light's parent frame.
    const Vector3D target =
        light->target()
            ? ParentFrame(*light).inversed() * (light->target()->make_global() * Vector3D(0, 0, 0))
            : Vector3D(0, 0, 0);
    const double shown[6] = {position.x, position.y, position.z, target.x, target.y, target.z};
    for (int i = 0; i < 6; ++i)
        page->values[i] = shown[i];
    page->targeted = light->get_targeted();
    page->kind = int(light->getLightType());
    GEditorHandler::set_data(base);
}

int GUniformLightPositionHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightPositionDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    if (!page || !light || !GEditorHandler::get_data(base))
        return 0;
    // Keeps a matrix_changed callback from reloading the page after the light has moved but before
    // its target has.
    const bool wasBusy = page->busy;
    page->busy = true;
    const Vector3D position(page->values[0], page->values[1], page->values[2]);
    const Vector3D target(page->values[3], page->values[4], page->values[5]);
    // Only the translation changes: rotation and scale (a volume light's
    // radius among them) stay.
    Matrix3D placement = light->get_loc_matr();
    placement.set_shift(position);
    light->set_loc_matr(placement);
    // The target follows the light on purpose: if the light is among the target's owners, the
    // frame below must already contain the new placement. Without a target the last three values
    // are ignored.
    if (ViewTarget* aim = light->target())
    {
        // Entered in the light's parent frame, kept in the target's own.
        const Vector3D world = ParentFrame(*light) * target;
        // Takes the world point into the frame of the target's own parent. An entry of (5, 0, 0)
        // under a light's parent shifted by (10, 0, 0) is world (15, 0, 0), and a target without
        // an owner gets just that shift. The new matrix is a pure translation, unlike the light's.
        aim->set_loc_matr(Matrix3D::shift(ParentFrame(*aim).inversed() * world));
    }
    page->busy = wasBusy;
    // Requested once, after both objects are in place.
    if (ContextManager* contexts = ContextManager::Get())
        contexts->MaskRedrawAll(kLightMovedRedraw, false);
    return 1;
}

void GUniformLightPositionHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<CUniformLightPositionDialog*>(&base);
    UniformLightSource3D* light = LampOf(get_object());
    // One edit is enough to test, since DoDataExchange binds all six together.
    if (!page || !light || !page->m_edits[0].GetSafeHwnd())
        return;
    // The light's place lives in its location and in its projector's
    // centre: a position edit keys both.
    for (int i = 0; i < kFirstTargetValue; ++i)
        page->wnd_track_pair(page->m_edits[i], light->get_position_track(), &light->center_track());
    // The target's coordinates belong to another object, so these edits key its track and stay
    // unpaired when there is no target.
    if (ViewTarget* aim = light->target())
        for (int i = kFirstTargetValue; i < 6; ++i)
            page->wnd_track_pair(page->m_edits[i], aim->get_position_track());
}

void GUniformLightPositionHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    UniformLightSource3D* light = LampOf(get_object());
    if (!tracks || !light)
        return;
    AppendVectorCurves(*tracks, light->get_position_track(), IDS_CURVE_POSITION);
    // Having a target object is not enough: its curves appear only while targeting is switched on.
    if (light->get_targeted() && light->target())
        AppendVectorCurves(*tracks, light->target()->get_position_track(), IDS_CURVE_TARGET);
}
