/*
 * Supplies the menu resources of the two handler bases and runs the tool-bar box for the preview's
 * render type. The chosen type lives in PreviewViewPort, not in a box: CreateCtrl and UpdateCtrl
 * read it from there, and OnCmdMsg writes it and then refreshes the other boxes.
 */
#include "app/shader_nodes/ShaderHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PreviewViewPort.h"
#include "platform/mfc/afxwin.h"

G_IMPLEMENT_META(ShaderEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ShaderPropertyEditorHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PreviewRenderTypeCtrlOwner, AbstractCtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(PreviewRenderTypeCtrlOwner)

unsigned ShaderEditorHandler::get_menu_idr()
{
    return IDR_PE_SHADER_MENU;
}

unsigned ShaderPropertyEditorHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

// ---- PreviewRenderTypeCtrlOwner
// ------------------------------------------------------------------

namespace
{
/// The render types by index (PreviewViewPort::RenderType).
const char* const kPreviewRenderTypeTexts[] = {"Skeleton",      "Wireframe", "Smooth OpenGL",
                                               "Draft Preview", "Preview",   "Production"};

/// The combo box's notification that a selection ended with OK.
constexpr int kSelectionEndedOk = CBN_SELENDOK;
} // namespace

CWnd* PreviewRenderTypeCtrlOwner::CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id)
{
    Flush();
    if (id == 0)
        id = getNextCtrlID(parent);
    // Still 0 after the search means that no identifier is free.
    if (id == 0)
        return nullptr;
    const CSize size = getCtrlSize(large);
    auto* combo = new CComboBox;
    // The height given to a drop-down combo box includes its opened list: 20 x 7 = 140 for the
    // large size.
    const CRect rect(at.x, at.y, at.x + size.cx, at.y + size.cy * kDroppedRows);
    if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, rect, parent, id))
    {
        delete combo;
        return nullptr;
    }
    {
        // Filling the list is not a choice of the user.
        CtrlOwnerNotifyLocker lock(this, combo);
        // The list is not sorted, so a row's index is the render type itself; the texts must keep
        // the order of the enum.
        for (const char* text : kPreviewRenderTypeTexts)
            combo->AddString(text);
        combo->SetCurSel(PreviewViewPort::GetDefaultRenderType());
    }
    if (CFont* font = AbstractCtrlOwner::getFont(large))
        combo->SetFont(font);
    // Registered only once created and filled, so a failed box never enters the owner's list.
    InsertCtrl(combo);
    return combo;
}

void PreviewRenderTypeCtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    if (!combo)
        return;
    CtrlOwnerNotifyLocker lock(this, combo);
    const int type = PreviewViewPort::GetDefaultRenderType();
    combo->SetCurSel(type < 0 ? 0 : type);
}

int PreviewRenderTypeCtrlOwner::OnCmdMsg(CWnd* control, int code, bool, WPARAM, LPARAM, LRESULT*)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    // GetCurSel is negative when nothing is selected, and such a value must not become the default
    // type.
    if (code != kSelectionEndedOk || !combo || combo->GetCurSel() < 0)
        return 0;
    PreviewViewPort::SetDefaultRenderType(combo->GetCurSel());
    // Runs after the new default is stored, because UpdateCtrl reads it back from PreviewViewPort.
    UpdateCtrls(control, false);
    return 1;
}

CSize PreviewRenderTypeCtrlOwner::getCtrlSize(bool large)
{
    return large ? CSize(130, 20) : CSize(100, 19);
}
