/*
 * Connects cameras and view targets to the property editor: one node answers the camera's
 * commands, and the nodes below it copy settings between the camera and their pages. set_data
 * fills a page from the camera; get_data first asks camera_edit_allowed, then lets the base
 * collect the controls, and only after that writes to the camera and refreshes what the change
 * affects. The handlers keep no camera pointer of their own but cast the held object anew, so a
 * null result means there is nothing to edit. The two map methods tie page edits and curves to the
 * animation tracks behind the same values.
 */
#include "app/object_nodes/cameras/CameraHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/commands/RenderInfoContainer.h"
#include "app/object_nodes/cameras/CameraEditGuard.h"
#include "app/object_nodes/cameras/CameraPages.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "math/Matrix3D.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"

#include <cmath>

G_IMPLEMENT_META(GCameraHandler, ProjectorManagerEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GCameraRenderHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GCameraOutputHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GCameraZBufferHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_ABSTRACT_META(GPositionTargetHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GCameraPositionHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GCameraViewportHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GViewTargetHandler, GEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(GCameraHandler, ProjectorManagerEditorHandler)
ON_COMMAND(ID_CAMERA_FOV, OnFov)
ON_UPDATE_COMMAND_UI(ID_CAMERA_FOV, OnUpdateFov)
ON_COMMAND(ID_CAMERA_PERSPECTIVE, OnPerspective)
ON_UPDATE_COMMAND_UI(ID_CAMERA_PERSPECTIVE, OnUpdatePerspective)
ON_COMMAND(ID_MANIP_ROTATE, OnRotate)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateRotate)
ON_COMMAND(ID_CAMERA_LOCK, OnLock)
ON_UPDATE_COMMAND_UI(ID_CAMERA_LOCK, OnUpdateLock)
ON_COMMAND(ID_CAMERA_RENDER, OnRender)
ON_UPDATE_COMMAND_UI(ID_CAMERA_RENDER, OnUpdateRender)
ON_COMMAND(ID_CAMERA_VIEWPORT, OnViewport)
ON_UPDATE_COMMAND_UI(ID_CAMERA_VIEWPORT, OnUpdateRender)
ON_UPDATE_COMMAND_UI(ID_PROJECTOR_DOLLY, OnUpdateDolly)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateMove)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdateTrajectory)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(GViewTargetHandler, CopyPasteHandler)
END_MESSAGE_MAP()

namespace
{
// These two namespace-scope objects pair the handler classes with Camera and ViewTarget as the
// module loads. The page handlers are not registered: a camera's node creates them in
// collect_subnodes.
const GEditorRegistrator gCameraEditor(&GCameraHandler::gMetaClass_, &Camera::gMetaClass_);
const GEditorRegistrator gViewTargetEditor(&GViewTargetHandler::gMetaClass_,
                                           &ViewTarget::gMetaClass_);

// The pictures of the two bars, 16 by 15 each, found by the bars' titles.
constexpr int kImageWidth = 16, kImageHeight = 15;
GToolBarIL gCameraBarImages(&g_hAppModule, IDS_CAMERA_TOOLBAR,
                            GToolBarImages(kImageWidth, kImageHeight, IDB_CAMERA_TOOLBAR));
GToolBarIL gSpotLightBarImages(&g_hAppModule, IDS_SPOT_LIGHT_TOOLBAR,
                               GToolBarImages(kImageWidth, kImageHeight, IDB_SPOT_LIGHT_TOOLBAR));

/// The object when it is a camera, else null.
GObject* CameraOnly(GObject* object)
{
    // Filtering to null rather than refusing the call means that a handler given some other object
    // holds nothing, and its commands and pages then find no camera.
    return g_cast<Camera>(object) ? object : nullptr;
}

Camera* HeldCamera(const GEditorHandler& handler)
{
    // The cast is repeated on each call, so a handler whose object was cleared or replaced does
    // not go on using an old camera.
    return g_cast<Camera>(handler.get_object());
}

/// The page as the handler's page kind, or null.
template <class Page> Page* PageAs(PEPage& page)
{
    return dynamic_cast<Page*>(&page);
}

/// A page's window made from its template and given its handler, or none.
template <class Page>
PEPage* CameraPageWindow(Page* page, unsigned dialog, CWnd* parent, GEditorHandler* handler)
{
    // The function takes over the page. When no window can be made the page is deleted here, so a
    // caller passes the result on and has nothing to free.
    if (!page->Create(dialog, parent))
    {
        delete page;
        return nullptr;
    }
    // The handler is attached only after the window exists, so code run during Create cannot count
    // on the page having been given it here.
    page->set_handler(handler);
    return page;
}

void RedrawAllViews()
{
    // Without a context manager there are no views to redraw, and the call does nothing.
    if (ContextManager* contexts = ContextManager::Get())
        contexts->ContextRedrawAll(false);
}

/// The open view window of the camera shows its new settings.
void RefreshCameraWindow(Camera& camera)
{
    // Opening is asked for only when a view window already exists, so editing a setting does not
    // pop up a window the user had not opened.
    if (camera.GetViewportFrame())
        camera.OpenViewportFrame();
}

/// The curve names of a location: "Position " or "Target " and the axis.
GString CurveName(unsigned first, unsigned second)
{
    CString a, b;
    a.LoadString(first);
    b.LoadString(second);
    return GString((const char*)(a + b));
}

void AddLocationCurves(TrackServiceCollection& tracks, GAnimationTrack& track, unsigned name)
{
    // The three curves share one vector track. The divider decides which component a curve shows,
    // so a location key stays one key with three values rather than becoming three tracks.
    tracks.append(new TrackServiceItem(&track, VectorTrackDivider::getX(),
                                       CurveName(name, IDS_CURVE_X), GCurveEditor::getRColor()));
    tracks.append(new TrackServiceItem(&track, VectorTrackDivider::getY(),
                                       CurveName(name, IDS_CURVE_Y), GCurveEditor::getGColor()));
    tracks.append(new TrackServiceItem(&track, VectorTrackDivider::getZ(),
                                       CurveName(name, IDS_CURVE_Z), GCurveEditor::getBColor()));
}
} // namespace

// ---- the camera's node ----------------------------------------------------------------------

Camera* GCameraHandler::camera() const
{
    return HeldCamera(*this);
}

PEPage* GCameraHandler::get_editor(CWnd* parent)
{
    return CameraPageWindow(new PEPage(IDD_CAMERA_CAPTION, parent), IDD_CAMERA_CAPTION, parent,
                            this);
}

void GCameraHandler::load_toolbar(GToolBarLoader& loader)
{
    loader.LoadToolBar(g_hAppModule, IDS_CAMERA_TOOLBAR, 0);
}

void GCameraHandler::set_object(GObject* object)
{
    // With an object that is no camera the base receives null; camera() then gives null, which is
    // what disables the commands in the update handlers below.
    ProjectorManagerEditorHandler::set_object(CameraOnly(object));
}

void GCameraHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new GCameraRenderHandler);
    children.insert(new GCameraOutputHandler);
    children.insert(new GCameraZBufferHandler);
    children.insert(new GCameraPositionHandler);
    children.insert(new GCameraViewportHandler);
    // The camera's own nodes go in before those of the base class; moving this call up would put
    // the base's nodes first in the collection.
    ProjectorManagerEditorHandler::collect_subnodes(children);
}

void GCameraHandler::enter_regime(unsigned long regime)
{
    // The regime is entered by sending the camera a command message. The lock is not looked at
    // here: show_regime does that when it enables the command.
    if (Camera* c = camera())
        GResponder::Message(c, GEvent::evCommand, regime, 0L);
}

void GCameraHandler::show_regime(CCmdUI* ui, unsigned long regime)
{
    Camera* c = camera();
    // The lock governs only whether the command is enabled. The check mark below ignores it, so a
    // locked camera still shows which regime it is in.
    ui->Enable(c && !c->is_locked());
    ui->SetCheck(c && c->get_regime() == regime ? 1 : 0);
}

void GCameraHandler::OnFov()
{
    enter_regime(Projector_Manager::RegimeFOV);
}

void GCameraHandler::OnPerspective()
{
    enter_regime(Projector_Manager::RegimePersp);
}

void GCameraHandler::OnRotate()
{
    // For a camera the general rotate command means roll. The message map of this class is
    // searched before the base's, so this handler is the one that gets it.
    enter_regime(Projector_Manager::RegimeRoll);
}

void GCameraHandler::OnUpdateFov(CCmdUI* ui)
{
    show_regime(ui, Projector_Manager::RegimeFOV);
}

void GCameraHandler::OnUpdatePerspective(CCmdUI* ui)
{
    show_regime(ui, Projector_Manager::RegimePersp);
}

void GCameraHandler::OnUpdateRotate(CCmdUI* ui)
{
    show_regime(ui, Projector_Manager::RegimeRoll);
}

void GCameraHandler::OnLock()
{
    if (Camera* c = camera())
        c->ToggleLocked();
}

void GCameraHandler::OnUpdateLock(CCmdUI* ui)
{
    Camera* c = camera();
    // Unlike the moving commands, this one stays enabled while the camera is locked; otherwise the
    // lock could not be taken off again from here.
    ui->Enable(c != nullptr);
    ui->SetCheck(c && c->is_locked() ? 1 : 0);
}

void GCameraHandler::OnRender()
{
    Camera* c = camera();
    if (!c)
        return;
    // The render info is created before the render starts, and only once a camera is known, so a
    // command without a camera leaves no render info behind.
    RenderInfoContainer::CreateRenderInfo(1, 1, 1, 0, 1, "");
    c->RenderViewport(false, false);
}

void GCameraHandler::OnViewport()
{
    if (Camera* c = camera())
        c->OpenViewportFrame();
}

void GCameraHandler::OnUpdateRender(CCmdUI* ui)
{
    // Shared by the render and the view window commands. Neither moves the camera, so the lock
    // does not matter here and having a camera is enough.
    ui->Enable(camera() != nullptr);
}

void GCameraHandler::OnUpdateDolly(CCmdUI* ui)
{
    // The lock is tested before the base is asked. For an unlocked camera the base still decides,
    // and may have reasons of its own to disable the command.
    Camera* c = camera();
    if (!c || c->is_locked())
        ui->Enable(FALSE);
    else
        ProjectorManagerEditorHandler::OnUpdateDolly(ui);
}

void GCameraHandler::OnUpdateMove(CCmdUI* ui)
{
    Camera* c = camera();
    if (!c || c->is_locked())
        ui->Enable(FALSE);
    else
        ProjectorManagerEditorHandler::OnUpdateMove(ui);
}

void GCameraHandler::OnUpdateTrajectory(CCmdUI* ui)
{
    // The same lock test as for dolly and move, but the remaining decision is handed to
    // ModifyObjectHandler's update for editing the position track.
    Camera* c = camera();
    if (!c || c->is_locked())
        ui->Enable(FALSE);
    else
        ModifyObjectHandler::OnUpdatePositionTrackEdit(ui);
}

// ---- rendering ------------------------------------------------------------------------------

void GCameraRenderHandler::set_object(GObject* object)
{
    CopyPasteHandler::set_object(CameraOnly(object));
}

PEPage* GCameraRenderHandler::get_editor(CWnd* parent)
{
    return CCRenderDialog::Make(parent);
}

void GCameraRenderHandler::set_data(PEPage& base)
{
    auto* page = PageAs<CCRenderDialog>(base);
    Camera* c = HeldCamera(*this);
    if (!page || !c)
        return;
    unsigned long width = 0, height = 0;
    c->get_viewport_resolution(&width, &height);
    // The page's values are all doubles found by control id, so flags are stored as 1 or 0 and
    // counts are widened. A new setting needs a row here and a matching read in get_data.
    const struct
    {
        unsigned control;
        double value;
    } values[] = {
        {IDC_CR_WIDTH, double(width)},
        {IDC_CR_HEIGHT, double(height)},
        {IDC_CR_PIXEL_ASPECT, c->get_pixel_aspect_ratio()},
        {IDC_CR_FIELDS, c->get_field_rendering() ? 1.0 : 0.0},
        {IDC_CR_ANTIALIAS, c->get_anti_alias() ? 1.0 : 0.0},
        {IDC_CR_FACTOR, double(c->get_anti_alias_resize())},
        {IDC_CR_TYPE, double(c->get_viewport_rendering_type())},
        {IDC_CR_ALPHA, c->get_alpha_channel() ? 1.0 : 0.0},
        {IDC_CR_SPLIT_X, double(c->get_viewport_parts_by_x())},
        {IDC_CR_SPLIT_Y, double(c->get_viewport_parts_by_y())},
    };
    for (const auto& v : values)
        page->value_of(v.control)->number = v.value;
    // The base is called after the values are filled in, so that what it does with the page is
    // based on the camera's current settings.
    CopyPasteHandler::set_data(*page);
}

int GCameraRenderHandler::get_data(PEPage& base)
{
    auto* page = PageAs<CCRenderDialog>(base);
    Camera* c = HeldCamera(*this);
    // The tests run left to right and stop at the first failure: while edits are barred, or
    // without a page or camera, the base is not asked to collect the controls at all. Zero tells
    // the caller that nothing was written.
    if (!camera_edit_allowed() || !page || !c || !CopyPasteHandler::get_data(*page))
        return 0;
    auto value = [&](unsigned control) { return page->value_of(control)->number; };
    unsigned long oldWidth = 0, oldHeight = 0;
    // The old values have to be read before the setters below run, because the later comparisons
    // decide whether the aspect ratio and the view window need work.
    c->get_viewport_resolution(&oldWidth, &oldHeight);
    const bool oldAntiAlias = c->get_anti_alias(), oldAlpha = c->get_alpha_channel();
    const unsigned short oldFactor = c->get_anti_alias_resize();
    const double oldPixelAspect = c->get_pixel_aspect_ratio();

    const auto width = (unsigned long)value(IDC_CR_WIDTH);
    const auto height = (unsigned long)value(IDC_CR_HEIGHT);
    const double pixelAspect = value(IDC_CR_PIXEL_ASPECT);
    const auto factor = (unsigned short)value(IDC_CR_FACTOR);
    const bool antiAlias = value(IDC_CR_ANTIALIAS) != 0, alpha = value(IDC_CR_ALPHA) != 0;
    c->set_viewport_rendering_type(int(value(IDC_CR_TYPE)));
    c->set_viewport_resolution(width, height);
    c->set_field_rendering(value(IDC_CR_FIELDS) != 0);
    c->set_anti_alias(antiAlias);
    c->set_anti_alias_resize(factor);
    c->set_alpha_channel(alpha);
    c->set_viewport_parts_by_x((unsigned long)value(IDC_CR_SPLIT_X));
    c->set_viewport_parts_by_y((unsigned long)value(IDC_CR_SPLIT_Y));

    // The page keeps the pixel aspect it showed unless the user edited it.
    const bool aspectEdited = pixelAspect != oldPixelAspect;
    // A new size alone must also renew the aspect ratio, since that ratio is derived from width
    // and height as well as from the pixel aspect.
    const bool sizeChanged = width != oldWidth || height != oldHeight;
    // The camera's ratio is height over width, with the width scaled by the pixel aspect: 600
    // lines by 800 pixels of aspect 1.2 give 600 / (1.2 * 800) = 0.625. The conversion to double
    // keeps 600 / 800 from becoming an integer division with the result 0.
    if (sizeChanged || aspectEdited)
        c->set_aspect_ratio(float(double(height) / (pixelAspect * double(width))));
    // Only size, pixel aspect, anti-aliasing and alpha count for the open window. Rendering type,
    // fields and the split into parts are stored without refreshing it.
    if (aspectEdited || sizeChanged || antiAlias != oldAntiAlias || factor != oldFactor ||
        alpha != oldAlpha)
        RefreshCameraWindow(*c);
    return 1;
}

// ---- output ---------------------------------------------------------------------------------

void GCameraOutputHandler::set_object(GObject* object)
{
    CopyPasteHandler::set_object(CameraOnly(object));
}

PEPage* GCameraOutputHandler::get_editor(CWnd* parent)
{
    return CameraPageWindow(new CCPEOutputDialog(parent), IDD_CAMERA_OUTPUT, parent, this);
}

void GCameraOutputHandler::set_data(PEPage& base)
{
    auto* page = PageAs<CCPEOutputDialog>(base);
    Camera* c = HeldCamera(*this);
    if (!page || !c)
        return;
    // The formats travel as one complete list in both directions; get_data hands the camera the
    // list read from the page instead of changing single entries.
    CameraOutputFormatList formats;
    c->get_output_formats(formats);
    page->set_formats(formats);
    page->replace = c->get_output_overwrite() ? 1 : 0;
    page->frame_as_ext = c->get_use_framenumber_as_extension() ? 1 : 0;
    CopyPasteHandler::set_data(*page);
}

int GCameraOutputHandler::get_data(PEPage& base)
{
    auto* page = PageAs<CCPEOutputDialog>(base);
    Camera* c = HeldCamera(*this);
    // The base must succeed before the page's members are read, since they are taken as the user's
    // input from here on.
    if (!camera_edit_allowed() || !page || !c || !CopyPasteHandler::get_data(*page))
        return 0;
    CameraOutputFormatList formats;
    page->get_formats(formats);
    c->set_output_formats(formats);
    c->set_output_overwrite(page->replace != 0);
    c->set_use_framenumber_as_extension(page->frame_as_ext != 0);
    return 1;
}

// ---- image composer -------------------------------------------------------------------------

void GCameraZBufferHandler::set_object(GObject* object)
{
    CopyPasteHandler::set_object(CameraOnly(object));
}

Camera* GCameraZBufferHandler::camera() const
{
    return HeldCamera(*this);
}

PEPage* GCameraZBufferHandler::get_editor(CWnd* parent)
{
    // The page is given this handler in its constructor and again by the helper once its window
    // exists.
    return CameraPageWindow(new CCZBufferComposDialog(this, parent), IDD_CAMERA_COMPOSER, parent,
                            this);
}

void GCameraZBufferHandler::set_data(PEPage& base)
{
    auto* page = PageAs<CCZBufferComposDialog>(base);
    Camera* c = camera();
    if (!page || !c)
        return;
    page->input_kind = int(c->get_input_bitmap_type());
    page->path = c->get_input_bitmap_path().c_str();
    CopyPasteHandler::set_data(*page);
}

int GCameraZBufferHandler::get_data(PEPage& base)
{
    auto* page = PageAs<CCZBufferComposDialog>(base);
    Camera* c = camera();
    if (!camera_edit_allowed() || !page || !c || !CopyPasteHandler::get_data(*page))
        return 0;
    c->set_input_bitmap_type(Camera::InputBitmapType(page->input_kind));
    c->set_input_bitmap_path((const char*)page->path);
    // The input kind and path are not compared with the old ones, so applying this page refreshes
    // an open view window even when neither was changed.
    RefreshCameraWindow(*c);
    return 1;
}

// ---- location and direction -----------------------------------------------------------------

Projector_Manager* GPositionTargetHandler::projector() const
{
    return g_cast<Projector_Manager>(get_object());
}

void GPositionTargetHandler::set_object(GObject* object)
{
    // Any projector manager passes here, not just cameras, so that handlers for other projectors
    // can share the page. GCameraPositionHandler narrows this to cameras.
    CopyPasteHandler::set_object(g_cast<Projector_Manager>(object) ? object : nullptr);
}

PEPage* GPositionTargetHandler::get_editor(CWnd* parent)
{
    return CameraPageWindow(new ACPositionDialog(parent), IDD_CAMERA_POSITION, parent, this);
}

void GPositionTargetHandler::set_data(PEPage& base)
{
    auto* page = PageAs<ACPositionDialog>(base);
    Projector_Manager* p = projector();
    Vector3D position, target;
    // Where the points come from is left to the subclass. When it answers false, the page keeps
    // what it shows, because the two vectors hold nothing usable.
    if (!page || !p || !get_position(position, target))
        return;
    page->position_x = position.x;
    page->position_y = position.y;
    page->position_z = position.z;
    page->target_x = target.x;
    page->target_y = target.y;
    page->target_z = target.z;
    page->show_cone = p->get_show_cone() ? 1 : 0;
    page->targeted = p->get_targeted() ? 1 : 0;
    // For a projector that is not a camera the cast gives null, and the page is told to watch no
    // camera.
    page->watch(g_cast<Camera>(p));
    CopyPasteHandler::set_data(*page);
}

int GPositionTargetHandler::get_data(PEPage& base)
{
    auto* page = PageAs<ACPositionDialog>(base);
    Projector_Manager* p = projector();
    if (!camera_edit_allowed() || !page || !p || !CopyPasteHandler::get_data(*page))
        return 0;
    p->set_show_cone(page->show_cone != 0);
    // Both points are passed in one call, because the subclass has to move target and projector in
    // a fixed order. GCameraPositionHandler shows why.
    set_position(Vector3D(page->position_x.get(), page->position_y.get(), page->position_z.get()),
                 Vector3D(page->target_x.get(), page->target_y.get(), page->target_z.get()));
    RedrawAllViews();
    return 1;
}

void GPositionTargetHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = PageAs<ACPositionDialog>(base);
    Projector_Manager* p = projector();
    if (!page || !p)
        return;
    // Edits 0 to 2 hold the position's x, y and z, and 3 to 5 the target's. Each position edit is
    // paired with two tracks, the centre's and the position's; the target edits are paired only
    // when a target object exists.
    for (int i = 0; i < 3; ++i)
    {
        page->wnd_track_pair(page->edit(i), p->center_track());
        page->wnd_track_pair(page->edit(i), p->get_position_track());
    }
    if (ViewTarget* target = p->target())
        for (int i = 3; i < 6; ++i)
            page->wnd_track_pair(page->edit(i), target->get_position_track());
}

void GPositionTargetHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    Projector_Manager* p = projector();
    if (!tracks || !p)
        return;
    // The position is offered with three curves, and a target, if there is one, adds three more
    // from its own track.
    AddLocationCurves(*tracks, p->get_position_track(), IDS_CURVE_POSITION);
    if (ViewTarget* target = p->target())
        AddLocationCurves(*tracks, target->get_position_track(), IDS_CURVE_TARGET);
}

void GCameraPositionHandler::set_object(GObject* object)
{
    GPositionTargetHandler::set_object(CameraOnly(object));
}

bool GCameraPositionHandler::get_position(Vector3D& position, Vector3D& target)
{
    Camera* c = HeldCamera(*this);
    ViewTarget* aim = c ? c->target() : nullptr;
    if (!aim)
        return false;
    position = c->get_center();
    // The target's place in the scene is its own origin carried through its global matrix, so a
    // target below a moved parent is shown where it really stands.
    target = aim->make_global() * Vector3D(0, 0, 0);
    return true;
}

bool GCameraPositionHandler::set_position(const Vector3D& position, const Vector3D& target)
{
    Camera* c = HeldCamera(*this);
    if (!c)
        return false;
    // The target goes first because aiming may turn the camera. The matrix read on the next line
    // then already includes that turn; computing the shift earlier could send the camera along
    // outdated axes.
    c->SetTarget(target);
    // The wanted move is a difference in scene axes, turned into the camera's own. From centre (0,
    // 0, 5) to position (0, 0, 8) it is (0, 0, 3), which stays (0, 0, 3) for a camera without
    // rotation. An unchanged position gives a zero shift.
    const Vector3D shift = c->make_global().inversed() & (position - c->get_center());
    c->add_loc_matr(Matrix3D::shift(shift));
    return true;
}

// ---- projection -----------------------------------------------------------------------------

void GCameraViewportHandler::set_object(GObject* object)
{
    CopyPasteHandler::set_object(CameraOnly(object));
}

PEPage* GCameraViewportHandler::get_editor(CWnd* parent)
{
    // Make may return null when there is no page, so the handler is set only on a real one.
    PEPage* page = ACViewportDialog::Make(parent);
    if (page)
        page->set_handler(this);
    return page;
}

void GCameraViewportHandler::set_data(PEPage& base)
{
    auto* page = PageAs<ACViewportDialog>(base);
    Camera* c = HeldCamera(*this);
    if (!page || !c)
        return;
    page->value_of(IDC_CV_HEIGHT)->number = c->get_height();
    page->value_of(IDC_CV_SHOW_CONE)->number = c->get_show_cone() ? 1 : 0;
    // The camera keeps its angles in radians and the page shows degrees, so a stored 0.7854
    // appears as about 45. get_data multiplies by the inverse constant.
    page->value_of(IDC_CV_FOV)->number = c->get_raster_angle() * kCameraDegreesPerRadian;
    page->value_of(IDC_CV_ROLL)->number = c->get_careen() * kCameraDegreesPerRadian;
    page->value_of(IDC_CV_ON_REQUEST)->number = c->get_redraw_mode();
    page->watch(c);
    // This page writes its own controls from the values just set, so the call must come after the
    // last of them.
    page->write_controls();
}

int GCameraViewportHandler::get_data(PEPage& base)
{
    auto* page = PageAs<ACViewportDialog>(base);
    Camera* c = HeldCamera(*this);
    if (!camera_edit_allowed() || !page || !c || !CopyPasteHandler::get_data(*page))
        return 0;
    auto value = [&](unsigned control) { return page->value_of(control)->number; };
    c->set_redraw_mode(int(value(IDC_CV_ON_REQUEST)));
    c->set_show_cone(value(IDC_CV_SHOW_CONE) != 0);
    // The angles go back to radians and are narrowed to float before they are compared, which
    // helps keep the tiny rounding of the trip through degrees from counting as an edit.
    const auto roll = float(value(IDC_CV_ROLL) * kCameraRadiansPerDegree);
    const auto fov = float(value(IDC_CV_FOV) * kCameraRadiansPerDegree);
    const bool rollChanged = roll != c->GetRoll(), fovChanged = fov != c->get_raster_angle();
    if (rollChanged)
        c->SetRoll(roll);
    if (fovChanged)
        c->SetFOV(fov);
    const double height = value(IDC_CV_HEIGHT);
    const bool heightChanged = height != double(c->get_height());
    if (heightChanged)
        c->set_height(float(height));
    // The redraw mode and the cone flag are already stored by now; they alone cause no refresh.
    // Only a new height, roll or field of view goes on to the window and the views.
    if (!heightChanged && !rollChanged && !fovChanged)
        return 1;
    RefreshCameraWindow(*c);
    RedrawAllViews();
    return 1;
}

void GCameraViewportHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = PageAs<ACViewportDialog>(base);
    Camera* c = HeldCamera(*this);
    if (!page || !c)
        return;
    // The edits show degrees while two of the paired tracks hold radians, so the pairing links a
    // control with its track and does not convert values.
    page->wnd_track_pair(*page->control_of(IDC_CV_FOV), c->raster_angle_track());
    page->wnd_track_pair(*page->control_of(IDC_CV_HEIGHT), c->height_track());
    page->wnd_track_pair(*page->control_of(IDC_CV_ROLL), c->careen_track());
}

void GCameraViewportHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    Camera* c = HeldCamera(*this);
    if (!tracks || !c)
        return;
    // The curves' ranges are their own, not the page's.
    const struct
    {
        unsigned name;
        GDoubleAnimationTrack& track;
        double factor, minimum, maximum;
    } curves[] = {
        {IDS_CURVE_ROLL, c->careen_track(), kCameraDegreesPerRadian, -180, 180},
        {IDS_CURVE_FOV, c->raster_angle_track(), kCameraDegreesPerRadian, 0, 179},
        {IDS_CURVE_HEIGHT, c->height_track(), 1.0, 0.1, 10000000},
    };
    for (const auto& curve : curves)
    {
        CString name;
        name.LoadString(curve.name);
        tracks->append(new TrackServiceItem(
            &curve.track, new DoubleTrackDivider(curve.minimum, curve.maximum, curve.factor, 0),
            GString((const char*)name), GCurveEditor::getDColor()));
    }
}

// ---- a view target --------------------------------------------------------------------------

void GViewTargetHandler::set_object(GObject* object)
{
    auto* target = g_cast<ViewTarget>(object);
    // A target hands over to the manager that owns it, so the node holds the camera or light
    // instead. An object that is no view target is passed on unchanged.
    CopyPasteHandler::set_object(target ? target->manager() : object);
}

// Deliberately empty: it keeps the base class from adding its nodes below a target.
void GViewTargetHandler::collect_subnodes(GEditorHandlerCollection&) {}
