/*
 * Builds the painter's drop-down lists and passes the user's pick on to the painter. The common
 * base creates a list, fills it through the virtual FillComboBox and registers it, so later
 * refreshes refill it by the same path. A pick arrives in OnCmdMsg, goes through OnSetSelection to
 * the painter, and then the lists are refilled from the painter's new state. Rows carry plain
 * object pointers that the lists don't own, so a list has to be refilled when its objects change.
 */
#include "app/painter/PainterChoosers.h"

#include "app/AppModule.h"
#include "app/painter/LandscapePainter.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cstdio>

G_IMPLEMENT_META(PainterComboBoxCtrlOwner, AbstractCtrlOwner, &g_hAppModule)
G_IMPLEMENT_META(PainterLandscapeCtrlOwner, PainterComboBoxCtrlOwner, &g_hAppModule)
G_IMPLEMENT_META(PainterProfileCtrlOwner, PainterComboBoxCtrlOwner, &g_hAppModule)

namespace
{
constexpr DWORD kChooserStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr int kLandscapeChooserWidth = 100, kProfileChooserWidth = 130;
constexpr unsigned long kLandscapeChooserHelp = 40032, kProfileChooserHelp = 40033;
} // namespace

// ---------------------------------------------------------------- common

CWnd* PainterComboBoxCtrlOwner::CreateCtrl(CWnd* parent, bool style, CPoint at, unsigned id)
{
    Flush();
    if (id == 0)
        id = getNextCtrlID(parent);
    // No free id was found, so nothing has been created yet and there is nothing to release.
    if (id == 0)
        return nullptr;
    auto* box = new CComboBox;
    const CSize size = getCtrlSize(style);
    if (!box->Create(kChooserStyle, CRect(at, size), parent, id))
    {
        // The box has no window at this point and isn't registered, so it must be deleted here or
        // it would leak.
        delete box;
        return nullptr;
    }
    CtrlOwnerNotifyLocker lock(this, box);
    FillComboBox(box);
    box->SetFont(getFont(style), TRUE);
    InsertCtrl(box);
    return box;
}

void PainterComboBoxCtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* box = dynamic_cast<CComboBox*>(control);
    if (!box || !box->GetSafeHwnd())
        return;
    FillComboBox(box);
    CtrlOwnerNotifyLocker lock(this, box);
    CRect rect;
    // GetWindowRect answers in screen coordinates while MoveWindow places a child in its parent's
    // client area; without the conversion the list would jump away from its tool bar.
    box->GetWindowRect(&rect);
    if (CWnd* parent = box->GetParent())
        parent->ScreenToClient(&rect);
    // For a drop-down list the height given includes the dropped part: three items make 19 x 4 =
    // 76 pixels, one row for the closed box and three below it.
    box->MoveWindow(rect.left, rect.top, rect.Width(), kRowHeight * (box->GetCount() + 1), TRUE);
}

int PainterComboBoxCtrlOwner::OnCmdMsg(CWnd* control, int code, bool, WPARAM, LPARAM, LRESULT*)
{
    auto* box = dynamic_cast<CComboBox*>(control);
    if (!box || code != CBN_SELENDOK)
        return 0;
    // The painter takes the choice before the refresh, because refilling selects whatever the
    // painter holds as current.
    OnSetSelection(box);
    UpdateCtrls(control, false);
    return 1;
}

CSize PainterComboBoxCtrlOwner::getCtrlSize(bool)
{
    return CSize(kLandscapeChooserWidth, kRowHeight);
}

// ---------------------------------------------------------------- landscapes

unsigned long PainterLandscapeCtrlOwner::GetHelpID() const
{
    return kLandscapeChooserHelp;
}

CSize PainterLandscapeCtrlOwner::getCtrlSize(bool)
{
    return CSize(kLandscapeChooserWidth, kRowHeight);
}

// Filling can also change the painter. With rows A and B and a painter still on C, no row matches,
// so A is selected and handed to the painter.
void PainterLandscapeCtrlOwner::FillComboBox(CComboBox* box)
{
    if (!G3D_Object::Scene() || !box)
        return;
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    ZMatrix* current = painter->getLandscape();
    box->ResetContent();
    bool listed = false;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* landscape = g_cast<ZMatrix>(it.object()))
        {
            const char* label = landscape->get_label();
            // The item data must go to the index AddString returns. A terrain without a label gets
            // an empty row and stays selectable.
            const int item = box->AddString(label ? label : "");
            box->SetItemDataPtr(item, landscape);
            if (landscape == current)
            {
                box->SetCurSel(item);
                listed = true;
            }
        }
    if (listed)
        return;
    if (box->GetCount() > 0)
    {
        box->SetCurSel(0);
        painter->setLandscape(static_cast<ZMatrix*>(box->GetItemDataPtr(0)), true);
    }
    else
        painter->setLandscape(nullptr, true);
}

void PainterLandscapeCtrlOwner::OnSetSelection(CComboBox* box)
{
    // GetCurSel is negative when no row is selected, and the painter then keeps its terrain.
    const int item = box->GetCurSel();
    if (item < 0)
        return;
    GLandscapePainter::getPainter()->setLandscape(static_cast<ZMatrix*>(box->GetItemDataPtr(item)),
                                                  true);
}

// ---------------------------------------------------------------- layers

unsigned long PainterProfileCtrlOwner::GetHelpID() const
{
    return kProfileChooserHelp;
}

CSize PainterProfileCtrlOwner::getCtrlSize(bool)
{
    return CSize(kProfileChooserWidth, kRowHeight);
}

void PainterProfileCtrlOwner::FillComboBox(CComboBox* box)
{
    if (!G3D_Object::Scene() || !box)
        return;
    // Emptied before the terrain check, so a painter without terrain shows an empty list instead
    // of old layers.
    box->ResetContent();
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    if (!painter->getLandscape())
        return;
    LandscapePictureProfileNew* current = painter->getProfile();
    for (LandscapePictureProfileNew* layer : painter->getProfileCollection())
    {
        char text[32];
        // The longest text, "Layer -2147483648", takes 18 bytes with its terminator and fits the
        // buffer.
        std::snprintf(text, sizeof text, "Layer %d", int(layer->get_value()));
        const int item = box->AddString(text);
        box->SetItemDataPtr(item, layer);
        if (layer == current)
            box->SetCurSel(item);
    }
}

void PainterProfileCtrlOwner::OnSetSelection(CComboBox* box)
{
    const int item = box->GetCurSel();
    if (item < 0)
        return;
    GLandscapePainter::getPainter()->setProfile(
        static_cast<LandscapePictureProfileNew*>(box->GetItemDataPtr(item)));
}
