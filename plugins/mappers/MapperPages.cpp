/*
 * These property pages edit two kinds of mapping shader, each through a handler that copies values
 * between shader and page. Towards the page, the handler fills the page's members before the base
 * class shows them; on the way back, the base class must succeed before the members reach the
 * shader. The UV page can also capture the first view port as the mapping's frame. That capture
 * belongs to one direction and centre, so editing either by hand discards it.
 */
#include "plugins/mappers/MapperPages.h"

#include "plugins/mappers/MappersModule.h"
#include "plugins/mappers/MappingFrame.h"
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"

#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

namespace
{
enum MapperPageIds : int
{
    IDD_MAPPER_PAGE = 102,
    IDC_MAP_LOCAL_CENTER = 1000,
    IDC_MAP_DIR_X = 1002,
    IDC_MAP_SHIFT_X = 1005,

    IDD_UV_PAGE = 101,
    IDC_UV_PLANAR = 1019,
    IDC_UV_CYLINDER = 1020,
    IDC_UV_SPHERICAL = 1021,
    IDC_UV_USE_ST = 1023,
    IDC_UV_FROM_VIEWPORT = 1024,
    IDC_UV_SET_MAPPING = 1025,
    IDC_UV_DIR_X = 1026,
    IDC_UV_CENTER_X = 1029,
    IDC_UV_GET_VIEW = 1032,
    IDC_UV_CUBIC = 1033,
};
constexpr unsigned long kMapperPageWarning = MB_OK | MB_ICONEXCLAMATION;
const char kZeroDirectionText[] = "Zero direction vector. The direction was not changed.";

// On success the caller receives the new page; a page whose window cannot be created is deleted
// here and null returned. The extra arguments go by reference, so the UV page gets the handler
// itself.
template <class Page, class... Args>
PEPage* MapperPageOn(unsigned dialog, CWnd* parent, Args&... args)
{
    auto* page = new Page(args..., parent);
    if (!page->Create(g_hMappersModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// Three edits of a direction, each in [−1, 1]; on saving, a direction of
/// length zero is refused with a message.
void MapperDirectionExchange(CDataExchange* dx, int first, GNumEditCtrl* edits, double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        // The control is attached first, since the numeric check below works on the edit object.
        // Both `edits` and `v` must have three elements.
        DDX_Control(dx, first + i, edits[i]);
        DDX_Text(dx, first + i, v[i]);
        DDV_MinMaxNumEdit(dx, edits[i], -mappers::DirectionLimit, mappers::DirectionLimit);
        DDV_MinMaxDouble(dx, v[i], -mappers::DirectionLimit, mappers::DirectionLimit);
    }
    // A zero direction is refused only on saving; when the page is filled it is shown without a
    // message. Fail() throws, so the vector exchanged after the direction is not read.
    if (dx->m_bSaveAndValidate && Vector3D(v[0], v[1], v[2]).length() < mappers::Tiny)
    {
        MsgBox::message_box(kZeroDirectionText, kMapperPageWarning);
        dx->Fail();
    }
}

// Positions and shifts have no range here, unlike directions.
void MapperVectorExchange(CDataExchange* dx, int first, GNumEditCtrl* edits, double* v)
{
    for (int i = 0; i < 3; ++i)
    {
        DDX_Control(dx, first + i, edits[i]);
        DDX_Text(dx, first + i, v[i]);
    }
}

void MapperFill(double* to, const Vector3D& v)
{
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

Vector3D MapperVector(const double* v)
{
    return Vector3D(v[0], v[1], v[2]);
}
} // namespace

// ---- the mapping shaders' page -----------------------------------------------------------------

MapperPage::MapperPage(CWnd* parent) : PEPage(IDD_MAPPER_PAGE, parent) {}

void MapperPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_MAP_LOCAL_CENTER, m_center_mode);
    MapperDirectionExchange(dx, IDC_MAP_DIR_X, m_dirEdits, m_dir);
    MapperVectorExchange(dx, IDC_MAP_SHIFT_X, m_shiftEdits, m_shift);
}

PEPage* MapperHandler::get_editor(CWnd* parent)
{
    return MapperPageOn<MapperPage>(IDD_MAPPER_PAGE, parent);
}

int MapperHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<MapperPage*>(&page);
    auto* shader = g_cast<MappingShader>(get_object());
    // The base call comes last in the test, so it is skipped for a wrong page or object, yet still
    // runs before the members are read below.
    if (!values || !shader || !GEditorHandler::get_data(page))
        return 0;
    shader->set_center_mode(values->m_center_mode);
    shader->set_shift(MapperVector(values->m_shift));
    shader->set_zdir(MapperVector(values->m_dir));
    return 1;
}

void MapperHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<MapperPage*>(&page);
    if (auto* shader = g_cast<MappingShader>(get_object()); values && shader)
    {
        values->m_center_mode = shader->get_center_mode();
        MapperFill(values->m_dir, shader->get_zdir());
        MapperFill(values->m_shift, shader->get_shift());
    }
    // The base call follows the filling because it shows what the members hold at that moment. It
    // runs even when page or shader is of another type.
    GEditorHandler::set_data(page);
}

void MapperHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<MapperPage*>(&page);
    auto* shader = g_cast<MappingShader>(get_object());
    if (!values || !shader)
        return;
    for (int i = 0; i < 3; ++i)
    {
        // An edit has no window until the first exchange has attached it, and is passed over until
        // then. The three edits of a vector share one track.
        if (values->dir_edit(i).GetSafeHwnd())
            page.wnd_track_pair(values->dir_edit(i), shader->zdir_track());
        if (values->shift_edit(i).GetSafeHwnd())
            page.wnd_track_pair(values->shift_edit(i), shader->shift_track());
    }
}

// ---- the UV modifier shader's page -------------------------------------------------------------

BEGIN_MESSAGE_MAP(UVModifierShaderPage, PEPage)
ON_BN_CLICKED(IDC_UV_USE_ST, follow_checks)
ON_BN_CLICKED(IDC_UV_FROM_VIEWPORT, follow_checks)
ON_BN_CLICKED(IDC_UV_SET_MAPPING, OnSetUVMapping)
ON_BN_CLICKED(IDC_UV_GET_VIEW, OnGetMappingView)
ON_EN_CHANGE(IDC_UV_DIR_X, OnFrameEdited)
ON_EN_CHANGE(IDC_UV_DIR_X + 1, OnFrameEdited)
ON_EN_CHANGE(IDC_UV_DIR_X + 2, OnFrameEdited)
ON_EN_CHANGE(IDC_UV_CENTER_X, OnFrameEdited)
ON_EN_CHANGE(IDC_UV_CENTER_X + 1, OnFrameEdited)
ON_EN_CHANGE(IDC_UV_CENTER_X + 2, OnFrameEdited)
END_MESSAGE_MAP()

UVModifierShaderPage::UVModifierShaderPage(UVModifierShaderHandler& handler, CWnd* parent)
    : PEPage(IDD_UV_PAGE, parent), m_handler(handler)
{
}

void UVModifierShaderPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_UV_USE_ST, m_use_st_coord);
    DDX_Check(dx, IDC_UV_FROM_VIEWPORT, m_use_curr_viewport);
    // DDX_Radio counts the buttons in the dialog's own order, not by id, so the distant id of
    // IDC_UV_CUBIC says nothing about its index.
    DDX_Radio(dx, IDC_UV_PLANAR, m_mapping_type);
    MapperDirectionExchange(dx, IDC_UV_DIR_X, m_dirEdits, m_dir);
    MapperVectorExchange(dx, IDC_UV_CENTER_X, m_centerEdits, m_center);
}

// The state is read from the check boxes, as the members may be older than the last click. The s,
// t option disables everything but itself, so it can be switched off again. The view port option
// disables just the six edits of direction and centre: with it alone checked, the mapping types
// and both buttons stay usable.
void UVModifierShaderPage::follow_checks()
{
    const bool own = IsDlgButtonChecked(IDC_UV_USE_ST) == BST_CHECKED;
    const bool from_view = IsDlgButtonChecked(IDC_UV_FROM_VIEWPORT) == BST_CHECKED;
    for (int id : {IDC_UV_PLANAR, IDC_UV_CUBIC, IDC_UV_CYLINDER, IDC_UV_SPHERICAL,
                   IDC_UV_FROM_VIEWPORT, IDC_UV_SET_MAPPING, IDC_UV_GET_VIEW})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!own);
    for (int i = 0; i < 3; ++i)
        for (int id : {IDC_UV_DIR_X + i, IDC_UV_CENTER_X + i})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(!own && !from_view);
}

// A direction or centre typed by hand no longer matches the captured view, so the shader's
// projector data is dropped.
void UVModifierShaderPage::OnFrameEdited()
{
    if (auto* shader = g_cast<UVModifierShader>(m_handler.get_object()))
        shader->delete_projector_info();
}

void UVModifierShaderPage::OnSetUVMapping()
{
    m_handler.set_uv_mapping(*this);
}

void UVModifierShaderPage::OnGetMappingView()
{
    m_handler.get_mapping_view();
}

PEPage* UVModifierShaderHandler::get_editor(CWnd* parent)
{
    // The page keeps a reference to this handler, which must therefore outlive it.
    return MapperPageOn<UVModifierShaderPage>(IDD_UV_PAGE, parent, *this);
}

int UVModifierShaderHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<UVModifierShaderPage*>(&page);
    auto* shader = g_cast<UVModifierShader>(get_object());
    if (!values || !shader || !GEditorHandler::get_data(page))
        return 0;
    shader->set_use_st_coord(values->m_use_st_coord != 0);
    shader->set_use_curr_viewport(values->m_use_curr_viewport != 0);
    shader->set_mapping_type(values->m_mapping_type);
    shader->set_z_dir(MapperVector(values->m_dir));
    shader->set_center(MapperVector(values->m_center));
    return 1;
}

void UVModifierShaderHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<UVModifierShaderPage*>(&page);
    if (auto* shader = g_cast<UVModifierShader>(get_object()); values && shader)
    {
        values->m_use_st_coord = shader->get_use_st_coord() ? 1 : 0;
        values->m_use_curr_viewport = shader->get_use_curr_viewport() ? 1 : 0;
        values->m_mapping_type = shader->get_mapping_type();
        MapperFill(values->m_dir, shader->get_z_dir());
        MapperFill(values->m_center, shader->get_center());
    }
    // The exchange dispatches no notices of the edits: filling them is no
    // edit of the frame, and the captured view stays.
    GEditorHandler::set_data(page);
    // The check boxes must show the new values first, because follow_checks() reads them and not
    // the members.
    if (values)
        values->follow_checks();
}

// An object of another type is ignored, and the handler keeps the one it had.
void UVModifierShaderHandler::set_object(GObject* object)
{
    if (g_cast<UVModifierShader>(object))
        CopyPasteHandler::set_object(object);
}

// The search starts at the parent, not at this handler, and the nearest line on a mesh decides:
// its mesh is returned as it is, without looking further up.
RenderableObject* UVModifierShaderHandler::find_mesh() const
{
    for (GEditorHandler* h = get_parent(); h; h = h->get_parent())
        if (auto* line = g_cast<AbstractLineOnMesh>(h->get_object()))
            return line->get_mesh();
    return nullptr;
}

bool UVModifierShaderHandler::set_uv_mapping(PEPage& page)
{
    // The page is saved first, since set_data() at the end refills it from the shader and would
    // otherwise undo unsaved choices such as the mapping type. A refused value also stops the
    // capture before anything of the view is stored.
    if (!get_data(page))
        return false;
    auto* shader = g_cast<UVModifierShader>(get_object());
    RenderableObject* mesh = find_mesh();
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!shader || !mesh || !port)
        return false;
    const Matrix3D local = mesh->make_local();
    const Vector3D n = port->getWorldNormal();
    // Points go through the matrix with `*` and directions with `&`, giving the view's centre and
    // normal in the mesh's frame.
    const Vector3D c = local * port->getWorldCenter();
    const Vector3D dir = local & n;
    const Vector3D b = mesh->bounding_box().getCenter();
    // The centre becomes the point on the view's axis level with the middle of the bounding box;
    // dir is taken to have length 1. With c = (0, 0, 10), dir = (0, 0, -1) and b = (2, 3, 1), the
    // product (b - c) & dir is 9 and the centre (0, 0, 1).
    shader->set_center(c + dir * ((b - c) & dir));
    shader->set_z_dir(-dir);
    const ProjectorInfo& view = port->getProjectorInfo();
    shader->set_vp_width(view.getWidth());
    shader->set_vp_height(view.getHeight());
    const Vector3D up = port->getWorldUp();
    // The cross product gives the view's horizontal axis: a normal of (0, 0, -1) and an up vector
    // of (0, 1, 0) yield (1, 0, 0). Both axes stay in world coordinates, while centre and z
    // direction are in the mesh's frame.
    shader->set_vp_x_ort(n * up);
    shader->set_vp_y_ort(up);
    shader->set_projector_info(view);
    // The page still shows the former frame, so it is filled again from the shader.
    set_data(page);
    return true;
}

WorldViewPort* UVModifierShaderHandler::get_mapping_view()
{
    auto* shader = g_cast<UVModifierShader>(get_object());
    RenderableObject* mesh = find_mesh();
    // The view is restored relative to the mesh, so without a shader or a mesh the result is null.
    return shader && mesh ? shader->restore_mapping_viewport(mesh) : nullptr;
}
