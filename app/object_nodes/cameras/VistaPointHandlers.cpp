/*
 * Puts a vista point into the object editor: a node with four property pages for rendering output,
 * projection, new cameras and road templates. A page's handler copies the vista point's values
 * into the page in set_data, and for the first three pages get_data writes them back and calls
 * update_parameters. Those three also redraw the view ports, but only when the active sector or
 * the sector count really changed. Buttons act on the vista point the handler holds, so edits
 * still on a page count only after get_data has stored them. New cameras and road templates enter
 * the scene through commands.
 */
#include "app/object_nodes/cameras/VistaPointHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/GeneralCommand.h"
#include "app/controls/ControlCommands.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/CreatedPage.h"
#include "app/viewports/CreationCommands.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/terrain/RoadTemplateLine.h"

#include <cmath>
#include <numbers>

G_IMPLEMENT_META(VistaPointHandler, ManipulatableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(VPPageHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(VPRenderingOutputHandler, VPPageHandler, &g_hAppModule)
G_IMPLEMENT_META(VPProjectionHandler, VPPageHandler, &g_hAppModule)
G_IMPLEMENT_META(VPNewCameraHandler, VPPageHandler, &g_hAppModule)
G_IMPLEMENT_META(VPRoadTemplateHandler, VPPageHandler, &g_hAppModule)

namespace
{
// Constructed during static initialisation, this ties the handler class to the vista point class;
// no other code here refers to it by name.
const GEditorRegistrator gVistaPointEditor(&VistaPointHandler::gMetaClass_,
                                           &TessinVistaPoint::gMetaClass_);
constexpr double kFullTurn = 360;
// kMaxSize bounds the focal distance as well as the pixel sizes. At 10000 it stays below 65535, so
// sizes that passed the page checks survive the casts to uint16_t in the get_data methods.
constexpr double kMinFocal = 0.0001, kMaxSize = 10000;
constexpr int kMaxSupersampling = 5;
constexpr int kMinCameraSize = 40;
/// The bound of the sector edits without a vista point.
constexpr int kNoVistaSectors = 100;

/// The view ports draw the vista point again.
void RedrawViewPorts()
{
    // Without a context manager there is nothing to redraw, and the call does nothing.
    if (ContextManager* contexts = ContextManager::Get())
        contexts->ContextRedrawAll(false);
}
} // namespace

// ---------------------------------------------------------------- the vista point's node

void VistaPointHandler::set_object(GObject* object)
{
    ManipulatableObjectHandler::set_object(object);
}

TessinVistaPoint* VistaPointHandler::vista_point() const
{
    return g_cast<TessinVistaPoint>(get_object());
}

void VistaPointHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    ManipulatableColorObjectHandler::collect_subnodes(children);
    // The casts give the braced list one element type; four different pointer types would not
    // deduce.
    for (GEditorHandler* child : {static_cast<GEditorHandler*>(new VPRenderingOutputHandler),
                                  static_cast<GEditorHandler*>(new VPProjectionHandler),
                                  static_cast<GEditorHandler*>(new VPNewCameraHandler),
                                  static_cast<GEditorHandler*>(new VPRoadTemplateHandler)})
    {
        // The pages work on the same vista point as this node, and each child gets it before it
        // joins the collection.
        child->set_object(get_object());
        children.insert(child);
    }
}

// Forwards to construct_Manip so that manipulators made through either method have the same
// restricted set of modifications.
Manipulator* VistaPointHandler::make_manipulator(G3D_Object* object)
{
    return construct_Manip(object);
}

Manipulator* VistaPointHandler::construct_Manip(G3D_Object* object)
{
    Manipulator* manipulator = ModifyObjectHandler::construct_Manip(object);
    // The mask can only take modifications away: one that the base left disabled stays disabled
    // even if kModifications names it.
    if (manipulator)
        manipulator->enable_modification(manipulator->enabled_modification() & kModifications);
    return manipulator;
}

// The cast happens on the way in, so the page handlers hold a vista point or nothing. Their
// get_data and set_data test vista_point() for null and leave page and object alone in that case.
void VPPageHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<TessinVistaPoint>(object));
}

TessinVistaPoint* VPPageHandler::vista_point() const
{
    return g_cast<TessinVistaPoint>(get_object());
}

// ---------------------------------------------------------------- rendering output

const VPRenderingOutputPage::Renderer VPRenderingOutputPage::kRenderers[7] = {
    {"Production", TessinVistaPoint::kShadedRenderer, TessinVistaPoint::Production},
    {"Preview", TessinVistaPoint::kShadedRenderer, TessinVistaPoint::Preview},
    {"Draft", TessinVistaPoint::kShadedRenderer, TessinVistaPoint::Draft},
    {"Gouraud", 4, 0},
    {"Flat", 3, 0},
    {"Wireframe", 2, 0},
    {"Skeleton", 1, 0},
};

// Finds the list row for a renderer by type and quality together, because the first three rows
// share one type and differ only in quality. Type 3 with quality 0 gives row 4, "Flat".
int VPRenderingOutputPage::RowOf(int32_t type, int32_t quality)
{
    for (int row = 0; row < 7; ++row)
        if (kRenderers[row].type == type && kRenderers[row].quality == quality)
            return row;
    // A pair that is not in the table, such as type 4 with a quality other than 0, shows as row 0,
    // "Production".
    return 0;
}

PEPage* VPRenderingOutputHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new VPRenderingOutputPage(this, parent), IDD_VP_RENDERING, parent);
}

// Stores the page in the vista point and returns 1, or returns 0 with the vista point unchanged if
// the page is of another class, there is no vista point, or the base handler's get_data fails. The
// page's members are read only after that base call has succeeded.
int VPRenderingOutputHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<VPRenderingOutputPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp || !GEditorHandler::get_data(base))
        return 0;
    // Taken before the setters run, to tell at the end whether the view ports need a redraw.
    const uint16_t sectorBefore = vp->get_active_sector();
    // These values stand when the page's renderer index is outside the table, for example -1 from
    // a combo box without a selection.
    int32_t type = TessinVistaPoint::kShadedRenderer, quality = TessinVistaPoint::Draft;
    if (page->renderer >= 0 && page->renderer < 7)
    {
        type = VPRenderingOutputPage::kRenderers[page->renderer].type;
        quality = VPRenderingOutputPage::kRenderers[page->renderer].quality;
    }
    vp->set_renderer_type(type);
    vp->set_antialiasing(quality);
    vp->set_supersampling(page->antialias != 0);
    vp->set_supersampling_factor(uint16_t(page->supersampling));
    vp->set_output_file(GFile(static_cast<const char*>(page->output_file)));
    vp->set_cylinder_correction(page->cylinder != 0);
    vp->set_replace_if_exists(page->replace != 0);
    vp->set_display_output(page->display != 0);
    // The page counts sectors from 1 and the vista point from 0: sector 3 on the page is stored as
    // 2, and set_data adds the 1 again.
    vp->set_active_sector(uint16_t(page->active_sector - 1));
    vp->update_parameters();
    // Reads the sector back instead of comparing the page's value, so what counts is what the
    // vista point holds after the update.
    if (vp->get_active_sector() != sectorBefore)
        RedrawViewPorts();
    return 1;
}

void VPRenderingOutputHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<VPRenderingOutputPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp)
        return;
    page->renderer = VPRenderingOutputPage::RowOf(vp->get_renderer_type(), vp->get_antialiasing());
    page->antialias = vp->get_supersampling() ? 1 : 0;
    page->supersampling = vp->get_supersampling_factor();
    page->output_file = vp->get_output_file().c_str();
    page->cylinder = vp->get_cylinder_correction() ? 1 : 0;
    page->replace = vp->get_replace_if_exists() ? 1 : 0;
    page->display = vp->get_display_output() ? 1 : 0;
    page->active_sector = vp->get_active_sector() + 1;
    // Becomes the upper bound of the active sector edit in DoDataExchange, so it has to be filled
    // in before the page is exchanged.
    page->sectors = vp->get_sector_count();
    // The base call comes last, once the page's members hold the new values.
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(VPRenderingOutputPage, PEPage)
ON_COMMAND(IDC_VP_RENDER, OnRender)
ON_COMMAND(IDC_VP_CHOOSE_FILE, OnChooseFile)
ON_COMMAND(IDC_VP_VIEWPORT, OnViewportDisplay)
ON_BN_CLICKED(IDC_VP_ANTIALIAS, OnAntialiasing)
END_MESSAGE_MAP()

VPRenderingOutputPage::VPRenderingOutputPage(VPRenderingOutputHandler* handler, CWnd* parent)
    : PEPage(IDD_VP_RENDERING, parent), m_handler(handler)
{
}

BOOL VPRenderingOutputPage::OnInitDialog()
{
    const BOOL shown = PEPage::OnInitDialog();
    // DoDataExchange fills the same list, and whichever runs first does it; the count test keeps
    // the seven rows from being added twice.
    if (m_renderer.m_hWnd && m_renderer.GetCount() == 0)
        for (const Renderer& row : kRenderers)
            m_renderer.AddString(row.text);
    return shown;
}

// The DDX_Control calls must stay first: they attach the members to their windows, and the range
// checks and EnableWindow below use those members.
void VPRenderingOutputPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_VP_ANTIALIAS, m_antialias);
    DDX_Control(dx, IDC_VP_CYLINDER, m_cylinder);
    DDX_Control(dx, IDC_VP_REPLACE, m_replace);
    DDX_Control(dx, IDC_VP_DISPLAY, m_display);
    DDX_Control(dx, IDC_VP_ACTIVE_SECTOR, m_sector);
    DDX_Control(dx, IDC_VP_SUPERSAMPLING, m_supersampling);
    DDX_Control(dx, IDC_VP_RENDERER, m_renderer);
    // The rows must exist before DDX_CBIndex below, since selecting an index in an empty combo box
    // selects nothing. Their order is that of kRenderers, which makes the index usable as a table
    // row in get_data.
    if (m_renderer.GetCount() == 0)
        for (const Renderer& row : kRenderers)
            m_renderer.AddString(row.text);
    DDX_Text(dx, IDC_VP_OUTPUT_FILE, output_file);
    DDX_Check(dx, IDC_VP_REPLACE, replace);
    DDX_Check(dx, IDC_VP_DISPLAY, display);
    DDX_Check(dx, IDC_VP_CYLINDER, cylinder);
    DDX_CBIndex(dx, IDC_VP_RENDERER, renderer);
    DDX_Check(dx, IDC_VP_ANTIALIAS, antialias);
    DDV_MinMaxNumEdit(dx, m_supersampling, 1, kMaxSupersampling);
    DDX_Text(dx, IDC_VP_SUPERSAMPLING, supersampling);
    DDV_MinMaxNumEdit(dx, m_sector, 1, sectors);
    DDX_Text(dx, IDC_VP_ACTIVE_SECTOR, active_sector);
    // Only when the controls are being written does the factor's edit follow the member; between
    // exchanges OnAntialiasing keeps it in step with the check box.
    if (!dx->m_bSaveAndValidate)
        m_supersampling.EnableWindow(antialias != 0);
}

// Asks the button itself, because the antialias member keeps its old value until the next
// exchange.
void VPRenderingOutputPage::OnAntialiasing()
{
    m_supersampling.EnableWindow(m_antialias.GetCheck() != 0);
}

void VPRenderingOutputPage::OnRender()
{
    TessinVistaPoint* vp = m_handler ? m_handler->vista_point() : nullptr;
    if (!vp)
        return;
    // Renders with the settings stored in the vista point. The picture is shown afterwards only if
    // display is switched on, the output file exists and a viewer is available.
    vp->generate_round_view();
    const GFile& file = vp->get_output_file();
    // The application's own viewer shows it; no outside program is run.
    if (vp->get_display_output() && file.exists())
        if (CAnimatedPreviewPlayer::MovieViewer viewer = CAnimatedPreviewPlayer::GetMovieViewer())
            viewer(file.c_str());
}

void VPRenderingOutputPage::OnChooseFile()
{
    TessinVistaPoint* vp = m_handler ? m_handler->vista_point() : nullptr;
    CWnd* edit = GetDlgItem(IDC_VP_OUTPUT_FILE);
    if (!vp || !edit)
        return;
    GString title;
    title.loadString(g_hAppModule, IDS_VP_NEW_IMAGE_FILE);
    // A copy, so cancelling the file dialog leaves the vista point's output file as it was.
    GFile chosen = vp->get_output_file();
    if (!GStandardDialog::SelectPixelMapFile(title.c_str(), chosen, false))
        return;
    chosen.expand();
    CString before;
    edit->GetWindowText(before);
    // The chosen path goes into the edit through a command that carries the old and new text, not
    // straight into the vista point. VPRenderingOutputHandler::get_data is what stores it there.
    auto* command = new CStringCommand;
    command->make_undo_data(edit);
    command->set_control_id(IDC_VP_OUTPUT_FILE);
    command->set_prev_str(before);
    command->set_curr_str(chosen.c_str());
    command->Do();
}

void VPRenderingOutputPage::OnViewportDisplay()
{
    if (TessinVistaPoint* vp = m_handler ? m_handler->vista_point() : nullptr)
        vp->open_viewport();
}

// ---------------------------------------------------------------- projection and view

PEPage* VPProjectionHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new VPProjectionPage(parent), IDD_VP_PROJECTION, parent);
}

int VPProjectionHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<VPProjectionPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp || !GEditorHandler::get_data(base))
        return 0;
    const uint16_t before = vp->get_sector_count();
    // The count comes from the slider itself, as the exchange has no entry that loads it into the
    // sectors member.
    vp->set_sector_count(uint16_t(page->slider().GetPos()));
    vp->set_focal_distance(page->focal.get());
    vp->set_picture_height(uint16_t(page->picture_height));
    vp->set_sector_width(uint16_t(page->sector_width));
    vp->update_parameters();
    if (vp->get_sector_count() != before)
        RedrawViewPorts();
    return 1;
}

void VPProjectionHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<VPProjectionPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp)
        return;
    // Set before the base call below: when the controls are written, DoDataExchange ends in
    // slider_update, which takes the count from the slider and overwrites sectors and angle with
    // it.
    page->slider().SetPos(vp->get_sector_count());
    page->sectors = vp->get_sector_count();
    // The lower limit of 1 avoids a division by zero. 12 sectors give 30 degrees each; a count of
    // 0 would show 360.
    page->angle = kFullTurn / std::max<unsigned>(page->sectors, 1);
    page->focal = vp->get_focal_distance();
    page->picture_height = vp->get_picture_height();
    page->sector_width = vp->get_sector_width();
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(VPProjectionPage, PEPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

VPProjectionPage::VPProjectionPage(CWnd* parent) : PEPage(IDD_VP_PROJECTION, parent) {}

BOOL VPProjectionPage::OnInitDialog()
{
    const BOOL shown = PEPage::OnInitDialog();
    // Comes after the base's initialisation because m_slider has a window only once DoDataExchange
    // has attached it.
    m_slider.SetRange(TessinVistaPoint::kMinSectors, TessinVistaPoint::kMaxSectors);
    return shown;
}

void VPProjectionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_VP_FOCAL, m_focal);
    DDX_Control(dx, IDC_VP_PICTURE_HEIGHT, m_height);
    DDX_Control(dx, IDC_VP_SECTOR_WIDTH, m_width);
    DDX_Control(dx, IDC_VP_SECTORS_SLIDER, m_slider);
    DDX_Control(dx, IDC_VP_SECTORS, m_sectorsShown);
    DDX_Control(dx, IDC_VP_SECTOR_ANGLE, m_angleShown);
    DDV_MinMaxNumEdit(dx, m_focal, kMinFocal, kMaxSize);
    DDX_Double(dx, IDC_VP_FOCAL, focal);
    DDV_MinMaxNumEdit(dx, m_height, 1, kMaxSize);
    DDX_Text(dx, IDC_VP_PICTURE_HEIGHT, picture_height);
    DDV_MinMaxNumEdit(dx, m_width, 1, kMaxSize);
    DDX_Text(dx, IDC_VP_SECTOR_WIDTH, sector_width);
    if (!dx->m_bSaveAndValidate)
        slider_update();
}

// Derives the count and the angle from the slider and shows both; the vista point is not touched.
// At position 7 the texts read "7" and "51.43".
void VPProjectionPage::slider_update()
{
    const int n = m_slider.GetPos();
    // A slider still at 0 has no count to show, and the division below needs a positive one.
    if (n <= 0)
        return;
    sectors = unsigned(n);
    angle = kFullTurn / n;
    CString text;
    text.Format("%ld", long(n));
    m_sectorsShown.SetWindowText(text);
    text.Format("%.2f", angle.get());
    m_angleShown.SetWindowText(text);
}

// The scroll arguments are ignored, since slider_update reads the slider's current position. The
// vista point gets the new count in get_data.
void VPProjectionPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    slider_update();
}

// ---------------------------------------------------------------- make camera

PEPage* VPNewCameraHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new VPNewCameraPage(this, parent), IDD_VP_NEW_CAMERA, parent);
}

int VPNewCameraHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<VPNewCameraPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp || !GEditorHandler::get_data(base))
        return 0;
    const uint16_t before = vp->get_active_sector();
    // Back to the vista point's count from 0. This is the same active sector that the rendering
    // page edits, so changing it here changes it there too.
    vp->set_active_sector(uint16_t(page->sector - 1));
    vp->set_camera_resolution(uint16_t(page->width), uint16_t(page->height));
    vp->update_parameters();
    if (vp->get_active_sector() != before)
        RedrawViewPorts();
    return 1;
}

void VPNewCameraHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<VPNewCameraPage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp)
        return;
    uint16_t w = 0, h = 0;
    vp->get_camera_resolution(w, h);
    page->sector = vp->get_active_sector() + 1u;
    page->sectors = vp->get_sector_count();
    page->width = w;
    page->height = h;
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(VPNewCameraPage, PEPage)
ON_COMMAND(IDC_VP_NEW_CAMERA, OnNewCamera)
END_MESSAGE_MAP()

VPNewCameraPage::VPNewCameraPage(VPNewCameraHandler* handler, CWnd* parent)
    : PEPage(IDD_VP_NEW_CAMERA, parent), m_handler(handler)
{
}

void VPNewCameraPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_VP_CAMERA_SECTOR, m_sector);
    DDX_Control(dx, IDC_VP_CAMERA_WIDTH, m_width);
    DDX_Control(dx, IDC_VP_CAMERA_HEIGHT, m_height);
    // The bound is the sector count that set_data put into the page; width and height below must
    // lie between 40 and 10000.
    DDV_MinMaxNumEdit(dx, m_sector, 1, sectors);
    DDX_Text(dx, IDC_VP_CAMERA_SECTOR, sector);
    DDV_MinMaxNumEdit(dx, m_width, kMinCameraSize, kMaxSize);
    DDX_Text(dx, IDC_VP_CAMERA_WIDTH, width);
    DDV_MinMaxNumEdit(dx, m_height, kMinCameraSize, kMaxSize);
    DDX_Text(dx, IDC_VP_CAMERA_HEIGHT, height);
}

// Makes a camera from the sector and resolution stored in the vista point, as create_camera takes
// no arguments. Without a vista point or a camera nothing is executed.
void VPNewCameraPage::OnNewCamera()
{
    TessinVistaPoint* vp = m_handler ? m_handler->vista_point() : nullptr;
    Camera* camera = vp ? vp->create_camera() : nullptr;
    if (!camera)
        return;
    // Camera and target are grouped in one command, so that a single step brings in both; a camera
    // without a target gives a step with just one part.
    auto* step = new GeneralCommand;
    auto* made = new CreateObjectCommand;
    made->set_object(camera);
    step->insert(made);
    if (ViewTarget* target = camera->target())
    {
        auto* aim = new CreateObjectCommand;
        aim->set_object(target);
        step->insert(aim);
    }
    step->Do();
}

// ---------------------------------------------------------------- road template

PEPage* VPRoadTemplateHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new VPRoadTemplatePage(this, parent), IDD_VP_ROAD_TEMPLATE, parent);
}

// The page has no values to store in the vista point: the chosen destination is read straight from
// the list by OnCreateTemplate.
int VPRoadTemplateHandler::get_data(PEPage& base)
{
    if (!dynamic_cast<VPRoadTemplatePage*>(&base) || !vista_point())
        return 0;
    return GEditorHandler::get_data(base);
}

// Rebuilds the list of vista points and marks the handler's own with "==>". With points A (this
// one), B and C and C chosen, C stays chosen after the refresh; if C has gone, B is selected.
void VPRoadTemplateHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<VPRoadTemplatePage*>(&base);
    TessinVistaPoint* vp = vista_point();
    if (!page || !vp || !page->list().m_hWnd)
        return;
    GListBoxCtrl& list = page->list();
    const int chosen = list.GetCurSel();
    // Kept only for comparison with the points that still exist. It must not be dereferenced, as
    // its vista point may have been destroyed since the list was filled.
    void* before = chosen >= 0 ? list.GetItemDataPtr(chosen) : nullptr;
    list.ResetContent();
    // The destination chosen before stays; else the first other vista
    // point is: a road goes from this point to another, never to itself.
    int destination = -1, first = -1;
    for (TessinVistaPoint* other : TessinVistaPoint::GetAllVistaPoints())
    {
        CString text = other == vp ? "==>" : "  ";
        text += other->get_label();
        const int line = list.AddString(text);
        // The line carries the vista point's address, by which the next refresh and
        // OnCreateTemplate identify it; labels need not be unique.
        list.SetItemDataPtr(line, other);
        if (other != vp && first < 0)
            first = line;
        if (other != vp && other == before)
            destination = line;
    }
    // With no other vista point both indices are -1, which clears the selection, and the button
    // below is disabled.
    list.SetCurSel(destination >= 0 ? destination : first);
    if (CWnd* make = page->GetDlgItem(IDC_VP_CREATE_TEMPLATE))
        make->EnableWindow(first >= 0);
    GEditorHandler::set_data(base);
}

BEGIN_MESSAGE_MAP(VPRoadTemplatePage, PEPage)
ON_COMMAND(IDC_VP_CREATE_TEMPLATE, OnCreateTemplate)
ON_MESSAGE(VPRoadTemplatePage::kRefreshMessage, OnVistaPointsChanged)
END_MESSAGE_MAP()

VPRoadTemplatePage::VPRoadTemplatePage(VPRoadTemplateHandler* handler, CWnd* parent)
    : PEPage(IDD_VP_ROAD_TEMPLATE, parent), m_handler(handler)
{
    // The page passes itself as the call-back data, so the destructor has to unregister with the
    // same reason, function and pointer; otherwise a later change would call into a deleted page.
    TessinVistaPoint::RegisterCallback(GAnyReason, &VistaPointsChanged, this);
}

VPRoadTemplatePage::~VPRoadTemplatePage()
{
    TessinVistaPoint::UnRegisterCallback(GAnyReason, &VistaPointsChanged, this);
}

void VPRoadTemplatePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_VP_DESTINATIONS, m_list);
}

void VPRoadTemplatePage::VistaPointsChanged(GCallBackReason, void*, void* data)
{
    // A new vista point joins the scene only after its construction, and
    // a destroyed one leaves it after: the list is filled once that is done.
    auto* page = static_cast<VPRoadTemplatePage*>(data);
    // The page is registered from its constructor on, before it has a window, and a change in that
    // time has nothing to refresh.
    if (page->m_hWnd)
        page->PostMessage(kRefreshMessage, 0, 0);
}

LRESULT VPRoadTemplatePage::OnVistaPointsChanged(WPARAM, LPARAM)
{
    // A hidden page skips the refresh, so its list can be out of date until set_data runs again;
    // OnCreateTemplate allows for that.
    if (IsWindowVisible() && m_list.m_hWnd && m_handler)
        m_handler->set_data(*this);
    return 0;
}

void VPRoadTemplatePage::OnCreateTemplate()
{
    TessinVistaPoint* vp = m_handler ? m_handler->vista_point() : nullptr;
    const int line = m_list.GetCurSel();
    if (!vp || line < 0)
        return;
    auto* other = static_cast<TessinVistaPoint*>(m_list.GetItemDataPtr(line));
    // The address from the list is checked against the existing vista points before it is used,
    // because the point may have been destroyed after the list was filled.
    bool known = false;
    for (TessinVistaPoint* p : TessinVistaPoint::GetAllVistaPoints())
        known = known || p == other;
    // The list also shows this vista point's own line, which can be clicked; choosing it creates
    // nothing.
    if (!other || !known || other == vp)
        return;
    // A null result means no template was made, and then no command is issued.
    if (RoadTemplateLine* templ = vp->make_road_template(other))
    {
        auto* command = new CreateObjectCommand;
        command->set_object(templ);
        command->Do();
    }
}
