/*
 * Computes how high the object stands above the lands selected in the list box. UpdateData(TRUE)
 * takes the controls into the members, the height is computed from them, and UpdateData(FALSE)
 * writes it out. A new selection takes this path directly; changes in the scene take it through
 * update_all, which the LandsCollectionRepresentation base calls.
 */
#include "app/object_nodes/LandingHandlerDlg.h"

#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "math/Vector3D.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/SurfaceDetector.h"

BEGIN_MESSAGE_MAP(LandingHandlerDlg, PEPage)
ON_LBN_SELCHANGE(IDC_LANDING_LANDS, OnSelchangeLandscapesList)
END_MESSAGE_MAP()

LandingHandlerDlg::LandingHandlerDlg(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_LANDING, parent), m_owner(handler)
{
}

LandingHandlerDlg::~LandingHandlerDlg() = default;

GEditorHandler* LandingHandlerDlg::get_handler()
{
    return m_owner.get();
}

G3D_Object* LandingHandlerDlg::get_object()
{
    GEditorHandler* handler = get_handler();
    if (!handler)
        return nullptr;
    if (auto* object = g_cast<G3D_Object>(handler->get_object()))
        return object;
    GEditorHandler* parent = handler->get_parent();
    return parent ? g_cast<G3D_Object>(parent->get_object()) : nullptr;
}

double LandingHandlerDlg::get_height_above_surface()
{
    // A refill leaves every land in `lands`, so the selection has to be read again before it is
    // used. Without a list window `lands` is taken as it stands.
    if (m_lands.GetSafeHwnd())
        lands.collect_selected_meshes(m_lands);
    G3D_Object* object = get_object();
    if (!object)
        return 0;
    SurfaceDetector::MeshList chosen;
    for (long i = 0; i < lands.count(); ++i)
        chosen.emplace_back(lands.at(i).get());
    const Vector3D p = object->location();
    const Vector3D s = SurfaceDetector::put_on_surface(chosen, p);
    // An object at Z 12 over a surface at 4.5 gives 7.5; one below the surface gives a negative
    // number.
    return p.z - s.z;
}

void LandingHandlerDlg::update_all()
{
    update_lands_list();
    UpdateData(TRUE);
    height_above_surface = get_height_above_surface();
    UpdateData(FALSE);
}

void LandingHandlerDlg::OnSelchangeLandscapesList()
{
    UpdateData(TRUE);
    height_above_surface = get_height_above_surface();
    UpdateData(FALSE);
}

void LandingHandlerDlg::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LANDING_LABEL, m_label);
    DDX_Control(dx, IDC_LANDING_LANDS, m_lands);
    DDX_Control(dx, IDC_LANDING_HEIGHT, m_height);
    DDV_MinMaxNumEdit(dx, m_height, kMinHeight, kMaxHeight);
    DDX_Double(dx, IDC_LANDING_HEIGHT, height_above_zero);
    DDX_Control(dx, IDC_LANDING_ABOVE, m_result);
    DDX_Text(dx, IDC_LANDING_ABOVE, height_above_surface);
    if (!dx->m_bSaveAndValidate)
        height_above_surface = get_height_above_surface();
}

void LandingHandlerDlg::PostNcDestroy()
{
    m_owner = nullptr;
    // The callbacks hold this page's address, so they go before the base class finishes with the
    // window. The mix-in's destructor unregisters once more, which then does nothing.
    unregister_callbacks();
    PEPage::PostNcDestroy();
}
