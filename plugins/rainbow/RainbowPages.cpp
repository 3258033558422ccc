/*
 * Connects a rainbow to the property editor: its dimensions, its behaviour and its colour gradient
 * have a page and a handler each, gathered under the rainbow's node by collect_subnodes. A
 * handler's set_data copies the rainbow's values into the page, and get_data takes them from the
 * page back to the rainbow, so the two must mirror each other. Tracks are tied to the edit fields
 * and to the curve dividers through tables. The gradient buttons work differently: they go through
 * RainbowGradientCommand, which holds the gradient before and after the change and can therefore
 * undo it.
 */
#include "plugins/rainbow/RainbowPages.h"
#include "plugins/rainbow/RainbowModule.h"
#include "plugins/rainbow/ZivaBow.h"

#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "image/ColorCollections.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

G_IMPLEMENT_META(ZivaBowHandler, GEditorHandler, &g_hRainbowModule)
G_IMPLEMENT_META(ZivaBowBehaviourHandler, GEditorHandler, &g_hRainbowModule)
G_IMPLEMENT_META(ZivaBowEditorHandler, RenderableObjectEditorHandler, &g_hRainbowModule)
G_IMPLEMENT_META(RainbowGradientHandler, GEditorHandler, &g_hRainbowModule)
G_IMPLEMENT_META(RainbowGradientCommand, GeneralControlCommand, &g_hRainbowModule)
ACTION_IMPLEMENT_INFO(RainbowGradientCommand)

namespace
{
enum RainbowPageControl : int
{
    IDC_BOW_RADIUS = 1000,
    IDC_BOW_WIDTH = 1001,
    IDC_BOW_APPLY_SHADERS = 1002,
    IDC_BOW_START_ANGLE = 1004,
    IDC_BOW_STOP_ANGLE = 1005,
    IDC_BOW_START_FADE = 1006,
    IDC_BOW_END_FADE = 1007,
    IDC_BOW_OPACITY = 1008,
    IDC_BOW_FIXED = 1009,
    IDC_BOW_FIX_FROM_VIEWPORT = 1010,
    IDC_BOW_DESTINATION = 1011,
    IDC_BOW_PICTURE = 1013,
    IDC_BOW_BORDER = 1014,
    IDC_BOW_SWAP_COLORS = 1003,
    // The number 1004 is also IDC_BOW_START_ANGLE. The two do not meet, because the start angle is
    // used on the parameters page and this button on the gradient page, which are different
    // dialogs.
    IDC_BOW_DEFAULT_GRADIENT = 1004,
};
constexpr unsigned IDD_BOW_GRADIENT = 101;
constexpr unsigned IDD_BOW_PARAMETERS = 102;
constexpr unsigned IDD_BOW_BEHAVIOUR = 103;
/// The valid ranges of the page's fields.
constexpr double kBowMaxDegrees = 180;
constexpr double kBowMaxFactor = 1;
constexpr double kBowMaxDestination = 100000;
/// The largest single-precision value: no upper limit.
constexpr double kBowNoLimit = 3.4028234663852886e38;

const GEditorRegistrator gBowEditor(&ZivaBowEditorHandler::gMetaClass_, &ZivaBow::gMetaClass_);

// Makes a page and its window. The extra arguments go to the page's constructor ahead of the
// parent. If the window cannot be created, the page is deleted and the result is null; otherwise
// the page passes to the caller.
template <class Page, class... Args>
PEPage* RainbowPageOn(unsigned dialog, CWnd* parent, Args&... args)
{
    auto* page = new Page(args..., parent);
    if (!page->Create(g_hRainbowModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Lengths reach the pages as GDouble through this function, while angles and factors stay plain
// doubles.
GDouble BowLength(double value)
{
    return GDouble(TGSNumber<double, 1>(value));
}

/// A number refused outside [0, max], on the edit and on the value.
void BowAngleExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, double& value, double max)
{
    // The value is exchanged before it is checked, so that the checks see what was just typed.
    // With a maximum of 180 an entry of 181 is refused, and with a maximum of 1 an entry of 1.5.
    DDX_Text(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, 0, max);
    DDV_MinMaxDouble(dx, value, 0, max);
}
} // namespace

// ---------------------------------------------------------------- parameters

ZivaBowParametersPage::ZivaBowParametersPage(CWnd* parent) : PEPage(IDD_BOW_PARAMETERS, parent) {}

BOOL ZivaBowParametersPage::OnInitDialog()
{
    // The picture's module and name are set before the base class initialises the dialog, so they
    // are in place when the control is attached.
    m_picture.setModule(g_hRainbowModule);
    m_picture.setName("Rainbow.bmp");
    return PEPage::OnInitDialog();
}

// Finds the edit field that belongs to a control number, or null for a number not listed.
// DoDataExchange and map_controls_to_tracks dereference the result without a test, so a field
// added to their tables needs a case here too.
GNumEditCtrl* ZivaBowParametersPage::edit(int id)
{
    switch (id)
    {
    case IDC_BOW_RADIUS:
        return &m_radiusEdit;
    case IDC_BOW_WIDTH:
        return &m_widthEdit;
    case IDC_BOW_START_ANGLE:
        return &m_startAngleEdit;
    case IDC_BOW_STOP_ANGLE:
        return &m_stopAngleEdit;
    case IDC_BOW_START_FADE:
        return &m_startFadeEdit;
    case IDC_BOW_END_FADE:
        return &m_endFadeEdit;
    case IDC_BOW_OPACITY:
        return &m_opacityEdit;
    case IDC_BOW_BORDER:
        return &m_borderEdit;
    default:
        return nullptr;
    }
}

void ZivaBowParametersPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOW_PICTURE, m_picture);
    // The edits are attached first, because the range checks below work on the edit objects as
    // well as on the values.
    for (int id : {IDC_BOW_RADIUS, IDC_BOW_WIDTH, IDC_BOW_START_ANGLE, IDC_BOW_STOP_ANGLE,
                   IDC_BOW_START_FADE, IDC_BOW_END_FADE, IDC_BOW_OPACITY, IDC_BOW_BORDER})
        DDX_Control(dx, id, *edit(id));
    DDX_Double(dx, IDC_BOW_RADIUS, m_radius);
    DDX_Double(dx, IDC_BOW_WIDTH, m_width);
    BowAngleExchange(dx, IDC_BOW_END_FADE, m_endFadeEdit, m_end_fade, kBowMaxDegrees);
    BowAngleExchange(dx, IDC_BOW_START_FADE, m_startFadeEdit, m_start_fade, kBowMaxDegrees);
    BowAngleExchange(dx, IDC_BOW_STOP_ANGLE, m_stopAngleEdit, m_stop_angle, kBowMaxDegrees);
    BowAngleExchange(dx, IDC_BOW_START_ANGLE, m_startAngleEdit, m_start_angle, kBowMaxDegrees);
    BowAngleExchange(dx, IDC_BOW_OPACITY, m_opacityEdit, m_opacity, kBowMaxFactor);
    BowAngleExchange(dx, IDC_BOW_BORDER, m_borderEdit, m_border, kBowMaxFactor);
}

PEPage* ZivaBowHandler::get_editor(CWnd* parent)
{
    return RainbowPageOn<ZivaBowParametersPage>(IDD_BOW_PARAMETERS, parent);
}

int ZivaBowHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ZivaBowParametersPage*>(&page);
    auto* bow = g_cast<ZivaBow>(get_object());
    // The base call stands last in the condition, so it is not made for a wrong page or object.
    // When it fails, the rainbow keeps its values.
    if (!values || !bow || !GEditorHandler::get_data(page))
        return 0;
    // The page shows sizes with the object's scale applied, and the rainbow stores them without
    // it. With S.z = 2 a stored radius of 50 is shown as 100, and 100 in the field goes back as
    // 50. Radius goes with z and width with y, and set_data must use the same axes, or a value
    // would change by being shown and stored again.
    const Vector3D S = bow->get_loc_matr().get_scale();
    bow->set_radius(double(values->m_radius) / S.z);
    bow->set_width(double(values->m_width) / S.y);
    bow->set_start_angle(values->m_start_angle);
    bow->set_stop_angle(values->m_stop_angle);
    bow->set_start_fade(values->m_start_fade);
    bow->set_end_fade(values->m_end_fade);
    // The opacity field carries the transparency value as it is, with no 1 - x in between: 0.3 in
    // the field is stored as 0.3. set_data and the track table pair the two in the same way.
    bow->set_transparency(values->m_opacity);
    bow->set_border_transparency_coeff(values->m_border);
    return 1;
}

void ZivaBowHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ZivaBowParametersPage*>(&page);
    if (auto* bow = g_cast<ZivaBow>(get_object()); values && bow)
    {
        const Vector3D S = bow->get_loc_matr().get_scale();
        values->m_radius = BowLength(bow->get_radius() * S.z);
        values->m_width = BowLength(bow->get_width() * S.y);
        values->m_start_angle = bow->get_start_angle();
        values->m_stop_angle = bow->get_stop_angle();
        values->m_start_fade = bow->get_start_fade();
        values->m_end_fade = bow->get_end_fade();
        values->m_opacity = bow->get_transparency();
        values->m_border = bow->get_border_transparency_coeff();
    }
    // The members are filled before the base call, the reverse of get_data, where the base call
    // comes first. It is also made when the page or object is of another kind.
    GEditorHandler::set_data(page);
}

void ZivaBowHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<ZivaBowParametersPage*>(&page);
    auto* bow = g_cast<ZivaBow>(get_object());
    if (!values || !bow)
        return;
    // The table holds references, so the fields are paired with the rainbow's own tracks and not
    // with copies.
    const struct
    {
        int id;
        GAnimationTrack& track;
    } pairs[] = {
        {IDC_BOW_RADIUS, bow->m_RadiusTrack},
        {IDC_BOW_WIDTH, bow->m_WidthTrack},
        {IDC_BOW_START_ANGLE, bow->m_StartAngleTrack},
        {IDC_BOW_STOP_ANGLE, bow->m_StopAngleTrack},
        {IDC_BOW_START_FADE, bow->m_StartFadeTrack},
        {IDC_BOW_END_FADE, bow->m_EndFadeTrack},
        {IDC_BOW_OPACITY, bow->m_TransparencyTrack},
        {IDC_BOW_BORDER, bow->m_BorderTransparencyCoeffTrack},
    };
    for (const auto& pair : pairs)
        page.wnd_track_pair(*values->edit(pair.id), pair.track);
}

void ZivaBowHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* bow = g_cast<ZivaBow>(get_object());
    if (!tracks || !bow)
        return;
    // The flag length chooses the divider class and maximum its upper limit; the lower limit is 0
    // throughout. The limits for angles and factors are the constants DoDataExchange checks with,
    // so a changed range applies to fields and curves alike.
    const struct
    {
        GAnimationTrack& track;
        unsigned label;
        bool length;
        double maximum;
    } items[] = {
        {bow->m_WidthTrack, IDS_RAINBOW_WIDTH, true, kBowNoLimit},
        {bow->m_RadiusTrack, IDS_RAINBOW_RADIUS, true, kBowNoLimit},
        {bow->m_StartFadeTrack, IDS_RAINBOW_START_FADE, false, kBowMaxDegrees},
        {bow->m_EndFadeTrack, IDS_RAINBOW_END_FADE, false, kBowMaxDegrees},
        {bow->m_StartAngleTrack, IDS_RAINBOW_START_ANGLE, false, kBowMaxDegrees},
        {bow->m_StopAngleTrack, IDS_RAINBOW_STOP_ANGLE, false, kBowMaxDegrees},
        {bow->m_TransparencyTrack, IDS_RAINBOW_OPACITY, false, kBowMaxFactor},
        {bow->m_BorderTransparencyCoeffTrack, IDS_RAINBOW_BORDER_TRANSPARENCY, false,
         kBowMaxFactor},
    };
    for (const auto& item : items)
    {
        GString label;
        label.loadString(g_hRainbowModule, item.label);
        TrackDivider* divider =
            item.length ? static_cast<TrackDivider*>(new SUSDoubleTrackDivider(0, item.maximum))
                        : new DoubleTrackDivider(0, item.maximum);
        // Taking the address of the reference gives the track inside the rainbow, so the pointer
        // does not depend on this local table, which ends with the function.
        tracks->append(
            new TrackServiceItem(&item.track, divider, label, GCurveEditor::getDColor()));
    }
}

// ---------------------------------------------------------------- behaviour

BEGIN_MESSAGE_MAP(ZivaBowBehaviourPage, PEPage)
ON_BN_CLICKED(IDC_BOW_FIXED, OnFixedClicked)
ON_BN_CLICKED(IDC_BOW_FIX_FROM_VIEWPORT, OnFixFromViewport)
END_MESSAGE_MAP()

ZivaBowBehaviourPage::ZivaBowBehaviourPage(ZivaBowBehaviourHandler& handler, CWnd* parent)
    : PEPage(IDD_BOW_BEHAVIOUR, parent), m_handler(handler)
{
}

void ZivaBowBehaviourPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOW_DESTINATION, m_destinationEdit);
    DDX_Check(dx, IDC_BOW_APPLY_SHADERS, m_apply_shaders);
    DDX_Check(dx, IDC_BOW_FIXED, m_fixed);
    DDX_Double(dx, IDC_BOW_DESTINATION, m_destination);
    // The destination accepts 0 to 100000. As in BowAngleExchange, the limits go to the edit and
    // are also checked on the value.
    DDV_MinMaxNumEdit(dx, m_destinationEdit, 0, kBowMaxDestination);
    DDV_MinMaxDouble(dx, double(m_destination), 0, kBowMaxDestination);
}

void ZivaBowBehaviourPage::OnFixedClicked()
{
    // The state is read from the check box itself, because m_fixed does not follow a click until
    // the next data exchange. set_data sets the same state from m_fixed when the page is filled.
    m_destinationEdit.EnableWindow(IsDlgButtonChecked(IDC_BOW_FIXED) == BST_CHECKED);
}

void ZivaBowBehaviourPage::OnFixFromViewport()
{
    // The page's current entries go to the rainbow first. Without this, the set_data at the end
    // would overwrite changes not yet taken over with the rainbow's older values. If they cannot
    // be taken over, nothing is changed.
    if (!m_handler.get_data(*this))
        return;
    auto* bow = g_cast<ZivaBow>(m_handler.get_object());
    // The destination becomes the depth of the rainbow's centre in the first viewport. Without a
    // viewport it stays as it is, and the page is merely filled again.
    if (WorldViewPort* port = WorldViewPort::GetFirst(); port && bow)
        bow->set_destination(bow->centre_depth(*port));
    m_handler.set_data(*this);
}

PEPage* ZivaBowBehaviourHandler::get_editor(CWnd* parent)
{
    // The page gets this handler as an extra argument, since its viewport button calls get_data
    // and set_data itself.
    return RainbowPageOn<ZivaBowBehaviourPage>(IDD_BOW_BEHAVIOUR, parent, *this);
}

int ZivaBowBehaviourHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ZivaBowBehaviourPage*>(&page);
    auto* bow = g_cast<ZivaBow>(get_object());
    if (!values || !bow || !GEditorHandler::get_data(page))
        return 0;
    bow->set_apply_shaders(values->m_apply_shaders != 0);
    bow->set_fixed_destination(values->m_fixed != 0);
    bow->set_destination(double(values->m_destination));
    return 1;
}

void ZivaBowBehaviourHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ZivaBowBehaviourPage*>(&page);
    if (auto* bow = g_cast<ZivaBow>(get_object()); values && bow)
    {
        values->m_apply_shaders = bow->get_apply_shaders() ? 1 : 0;
        values->m_fixed = bow->fixed_destination() ? 1 : 0;
        values->m_destination = BowLength(bow->get_destination());
    }
    GEditorHandler::set_data(page);
    // The field can be edited only while the destination is fixed. The test of values matters
    // because a page of another kind also gets this far.
    if (CWnd* destination = page.GetDlgItem(IDC_BOW_DESTINATION); values && destination)
        destination->EnableWindow(values->m_fixed != 0);
}

// ---------------------------------------------------------------- the rainbow's node

BEGIN_MESSAGE_MAP(ZivaBowEditorHandler, RenderableObjectEditorHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateRotate)
END_MESSAGE_MAP()

void ZivaBowEditorHandler::set_object(GObject* object)
{
    // An object that is not a rainbow is ignored, and the node keeps the object it had.
    if (g_cast<ZivaBow>(object))
        RenderableObjectEditorHandler::set_object(object);
}

void ZivaBowEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* bow = g_cast<ZivaBow>(get_object());
    if (!bow)
        return;
    // The base class's children come first, followed by the dimensions, the gradient and the
    // behaviour.
    RenderableObjectEditorHandler::collect_subnodes(children);
    children.insert(new ZivaBowHandler);
    auto* gradient = new RainbowGradientHandler;
    // This handler edits the gradient inside the rainbow, not the rainbow itself, so it is given
    // that object and its track here. RainbowGradientHandler::rainbow later compares against this
    // same address.
    gradient->set_object(&bow->gradient());
    gradient->set_track(&bow->gradient_track());
    children.insert(gradient);
    children.insert(new ZivaBowBehaviourHandler);
}

void ZivaBowEditorHandler::OnPePreview()
{
    GProjection* window = GetPreviewWnd(1);
    auto* bow = g_cast<ZivaBow>(get_object());
    // The port is null when either the preview window or the rainbow is lacking, so the one test
    // below covers both.
    WorldViewPort* port = window && bow ? window->get_viewport() : nullptr;
    if (!port)
        return;
    G3D_ObjectListToRender list;
    list.insert(bow);
    // The preview shows the rainbow and at most one sky: the search through the scene stops at the
    // first one found. Other objects of the scene stay out of the list.
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* sky = g_cast<NewSkyWithClouds>(it.object()))
        {
            list.insert(sky);
            break;
        }
    port->set_rendering_list(list);
    port->look_at_object(bow, false, true);
    port->set_renderer_type(RendererType::SoftwarePixel);
    draw_preview(false);
}

void ZivaBowEditorHandler::OnUpdateRotate(CCmdUI* ui)
{
    // The rotate command is disabled whenever its state is asked for, so it is not available while
    // this handler gets the update.
    ui->Enable(FALSE);
}

// ---------------------------------------------------------------- gradient

BEGIN_MESSAGE_MAP(RainbowGradientPage, CGradientEditor)
ON_BN_CLICKED(IDC_BOW_SWAP_COLORS, OnSwapColors)
ON_BN_CLICKED(IDC_BOW_DEFAULT_GRADIENT, OnDefaultGradient)
END_MESSAGE_MAP()

RainbowGradientPage::RainbowGradientPage(CWnd* parent) : CGradientEditor(parent, IDD_BOW_GRADIENT)
{
}

void RainbowGradientPage::set_handler_of_buttons(RainbowGradientHandler* handler)
{
    // RainbowGradientHandler::set_data sets this each time it fills the page. Until then there is
    // no handler, and ChangeRainbowGradient does nothing.
    m_buttons = handler;
}

namespace
{
/// Gives the rainbow the gradient `change` makes of its own, as one step.
void ChangeRainbowGradient(RainbowGradientPage& page, RainbowGradientHandler* handler,
                           void (*change)(ZivaBow&))
{
    ZivaBow* bow = handler ? handler->rainbow() : nullptr;
    if (!bow)
        return;
    // Entries still on the page are stored first, so that they belong to the gradient that an undo
    // brings back.
    handler->get_data(page);
    OrderedColorCollection before(bow->gradient());
    // The change is tried on the rainbow itself to learn its result, which is copied, and then the
    // old gradient is put back. The command thus starts from the unchanged state and makes the
    // change itself, as a step that can be undone.
    change(*bow);
    OrderedColorCollection after(bow->gradient());
    bow->gradient().copy(before);
    auto* command = new RainbowGradientCommand;
    command->make_undo_data(&page.gradient_view());
    // The two local copies end with this function, and the command takes copies of its own.
    command->set_gradients(before, after);
    command->Do();
}
} // namespace

void RainbowGradientPage::OnSwapColors()
{
    ChangeRainbowGradient(*this, m_buttons.get(), [](ZivaBow& bow) { bow.swap_gradient_colors(); });
}

void RainbowGradientPage::OnDefaultGradient()
{
    ChangeRainbowGradient(*this, m_buttons.get(), [](ZivaBow& bow) { bow.set_default_gradient(); });
}

PEPage* RainbowGradientHandler::get_editor(CWnd* parent)
{
    return RainbowPageOn<RainbowGradientPage>(IDD_BOW_GRADIENT, parent);
}

void RainbowGradientHandler::set_data(PEPage& page)
{
    // The page learns its handler before it is filled, so that its two buttons have something to
    // act on. A page of another class just goes on to the base call.
    if (auto* gradientPage = dynamic_cast<RainbowGradientPage*>(&page))
        gradientPage->set_handler_of_buttons(this);
    GGradientHandler::set_data(page);
}

ZivaBow* RainbowGradientHandler::rainbow() const
{
    // The handler's own object is the gradient, so the rainbow is found through the parent node.
    // The comparison makes sure that the gradient being edited is the one inside that rainbow; if
    // it is not, or there is no parent, the result is null.
    GEditorHandler* parent = get_parent();
    auto* bow = parent ? g_cast<ZivaBow>(parent->get_object()) : nullptr;
    return bow && get_object() == &bow->gradient() ? bow : nullptr;
}

RainbowGradientCommand::RainbowGradientCommand()
{
    set_mask(0);
}

void RainbowGradientCommand::set_gradients(const OrderedColorCollection& before,
                                           const OrderedColorCollection& after)
{
    // The contents are copied, so undo and redo do not depend on what later happens to the
    // rainbow's gradient or to the caller's collections.
    m_before.copy(before);
    m_after.copy(after);
}

bool RainbowGradientCommand::apply(const OrderedColorCollection& gradient)
{
    // The conditions are checked before handler and page are used below. When they do not hold, or
    // the handler leads to no rainbow, the result is false and the gradient is untouched.
    if (!check_pe_conditions(true))
        return false;
    auto* owner = dynamic_cast<RainbowGradientHandler*>(handler);
    ZivaBow* bow = owner ? owner->rainbow() : nullptr;
    if (!bow)
        return false;
    // The whole gradient is replaced instead of repeating or reversing an operation, so one
    // function serves doing, undoing and redoing, even for the default gradient, which cannot be
    // reversed from its result. The page is then filled again to show it.
    bow->gradient().copy(gradient);
    owner->set_data(*page);
    return true;
}

bool RainbowGradientCommand::execute_command()
{
    return apply(m_after);
}

bool RainbowGradientCommand::Undo()
{
    // Puts back the gradient as it was after the page's entries had been stored and before the
    // button's change.
    return apply(m_before);
}

bool RainbowGradientCommand::Redo()
{
    return apply(m_after);
}
