/*
 * Carries a scene object's pivot between its own coordinates and the global display units of the
 * page. On filling, set_data computes the candidate points and looks for the one that matches the
 * pivot, and DoDataExchange copies the chosen candidate into the edits. On reading, get_data sets
 * a pivot only if need_set_center finds a change against the previous choice and point. Pivot
 * changes made elsewhere come through a callback to update_fields. The busy flag, raised by
 * get_data and update_fields, keeps such notices from refilling the page midway.
 */
#include "app/viewports/PivotPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GSUSInfo.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/RenderableMesh.h"

G_IMPLEMENT_META(SetCenterHandler, GEditorHandler, &g_hAppModule)

namespace
{
/// Two candidates closer than this are the same point.
constexpr double kSamePivot = 1e-12;
constexpr unsigned kPivotEdits[] = {IDC_PIVOT_X, IDC_PIVOT_Y, IDC_PIVOT_Z};

/// The three predefined pivots in the object's own coordinates.
Vector3D PredefinedPivot(const GBox& box, int choice)
{
    switch (choice)
    {
    case CPESetCenterDialog::BoxCentre:
        return box.getCenter();
    case CPESetCenterDialog::BottomCentre:
        // Goes half of both base edges from the box's corner and adds nothing along the third:
        // corner (1, 1, 0) with edges (4, 0, 0) and (0, 2, 0) gives (3, 2, 0).
        return box.getOrigin() + box.getX() / 2 + box.getY() / 2;
    default:
        return Vector3D(0, 0, 0);
    }
}

Vector3D TypedPoint(const CPESetCenterDialog& page)
{
    return Vector3D(page.x.get(), page.y.get(), page.z.get());
}
} // namespace

// ---- SetCenterHandler -------------------------------------------------------------------

void SetCenterHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3D_Object>(object));
}

PEPage* SetCenterHandler::get_editor(CWnd* parent)
{
    auto* page = new CPESetCenterDialog(this, parent);
    if (!page->Create(g_hAppModule, IDD_SET_CENTER, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void SetCenterHandler::set_data(PEPage& pe)
{
    auto* page = dynamic_cast<CPESetCenterDialog*>(&pe);
    auto* object = g_cast<G3D_Object>(get_object());
    if (!page || !object)
        return;
    page->draw_trajectory = object->draw_with_trajectory();
    const Matrix3D global = object->make_global();
    const double scale = GSUSInfo::GetViewScale();
    const GBox box = object->bounding_box();
    // The pivot is taken to world space and then divided by the view scale; get_data undoes both
    // in reverse order. With a scale of 2, a global x of 10 shows as 5.
    page->candidates[CPESetCenterDialog::Defined] = global * object->get_center() / scale;
    for (int i = 0; i < CPESetCenterDialog::Defined; ++i)
        page->candidates[i] = global * PredefinedPivot(box, i) / scale;
    // The first match wins, so a pivot where box centre and origin coincide shows as the box
    // centre. A fresh page without a match keeps -1, which DoDataExchange turns into Defined.
    for (int i = 0; i < CPESetCenterDialog::Defined; ++i)
        if ((page->candidates[i] - page->candidates[CPESetCenterDialog::Defined]).length() <
            kSamePivot)
        {
            page->choice = i;
            break;
        }
    GEditorHandler::set_data(pe);
}

bool SetCenterHandler::need_set_center(PEPage& pe)
{
    auto& page = static_cast<CPESetCenterDialog&>(pe);
    if (page.choice != CPESetCenterDialog::Defined)
        return page.choice != page.previous_choice;
    // Switching from a predefined point to Defined without typing leaves a distance of 0, so the
    // pivot is not set again.
    return (TypedPoint(page) - page.previous_point).length() > kSamePivot;
}

int SetCenterHandler::get_data(PEPage& pe)
{
    auto* page = dynamic_cast<CPESetCenterDialog*>(&pe);
    auto* object = g_cast<G3D_Object>(get_object());
    if (!page || !object || !GEditorHandler::get_data(pe))
        return 0;
    // Applied before the pivot test, so that toggling the trajectory alone takes effect.
    object->draw_with_trajectory(page->draw_trajectory != 0);
    if (!need_set_center(pe))
        return 1;
    Vector3D pivot;
    if (page->choice >= CPESetCenterDialog::BoxCentre && page->choice <= CPESetCenterDialog::Origin)
        pivot = PredefinedPivot(object->bounding_box(), page->choice);
    else if (page->choice == CPESetCenterDialog::Defined)
        pivot = object->make_local() * (TypedPoint(*page) * GSUSInfo::GetViewScale());
    else
        return 0;
    // A center_changed notice that arrives before busy is cleared is dropped by update_fields.
    page->busy = 1;
    object->set_center(pivot);
    if (ContextManager* contexts = ContextManager::Get())
        contexts->ContextRedrawAll(false);
    page->busy = 0;
    return 1;
}

// ---- CPESetCenterDialog -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPESetCenterDialog, PEPage)
ON_BN_CLICKED(IDC_PIVOT_RESET_BOX, OnResetBoundingBox)
END_MESSAGE_MAP()

CPESetCenterDialog::CPESetCenterDialog(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_SET_CENTER, parent), m_owner(handler)
{
    G3D_Object::RegisterCallback(G3D_Object::center_changed, &OnCenterChanged, this);
}

CPESetCenterDialog::~CPESetCenterDialog()
{
    G3D_Object::UnRegisterCallback(G3D_Object::center_changed, &OnCenterChanged, this);
}

void CPESetCenterDialog::PostNcDestroy()
{
    G3D_Object::UnRegisterCallback(G3D_Object::center_changed, &OnCenterChanged, this);
    PEPage::PostNcDestroy();
}

void CPESetCenterDialog::OnCenterChanged(GCallBackReason, void* info, void* data)
{
    auto* page = static_cast<CPESetCenterDialog*>(data);
    if (page->GetSafeHwnd() && page->IsWindowVisible())
        page->update_fields(static_cast<G3D_Object*>(info));
}

void CPESetCenterDialog::update_fields(GObject* object)
{
    GEditorHandler* owner = m_owner.get();
    if (busy || !owner || !object || object != owner->get_object())
        return;
    busy = 1;
    UpdateData(TRUE);
    owner->set_data(*this);
    // Writing also stores the shown choice and point as the previous ones, so a refill does not
    // count as a user's change in need_set_center.
    UpdateData(FALSE);
    busy = 0;
}

void CPESetCenterDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    const bool writing = !dx->m_bSaveAndValidate;
    if (writing)
    {
        if (choice < 0)
            choice = Defined;
        if (choice < CandidateCount)
        {
            x = candidates[choice].x;
            y = candidates[choice].y;
            z = candidates[choice].z;
        }
    }
    // Must come before the DDX calls: on reading, the members still hold the old values here, and
    // need_set_center compares them with the new ones.
    previous_choice = choice;
    previous_point = TypedPoint(*this);
    DDX_Radio(dx, IDC_PIVOT_BOX_CENTER, choice);
    DDX_Control(dx, IDC_PIVOT_X, m_x);
    DDX_Control(dx, IDC_PIVOT_Y, m_y);
    DDX_Control(dx, IDC_PIVOT_Z, m_z);
    DDX_Double(dx, IDC_PIVOT_X, x);
    DDX_Double(dx, IDC_PIVOT_Y, y);
    DDX_Double(dx, IDC_PIVOT_Z, z);
    DDX_Check(dx, IDC_PIVOT_TRAJECTORY, draw_trajectory);
    // On reading, the edits become the Defined candidate only if Defined was the choice before;
    // otherwise they show a predefined point, which would overwrite the typed one.
    if (writing)
        for (unsigned id : kPivotEdits)
            SendDlgItemMessage(int(id), EM_SETREADONLY, choice != Defined, 0);
    else if (previous_choice == Defined)
        candidates[Defined] = TypedPoint(*this);
}

void CPESetCenterDialog::OnResetBoundingBox()
{
    GEditorHandler* owner = m_owner.get();
    if (auto* mesh = owner ? g_cast<RenderableMesh>(owner->get_object()) : nullptr)
        mesh->reset_local_cs();
}
