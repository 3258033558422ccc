/*
 * Passes the events of a direction field (focus gained, value given, window destroyed) on to its
 * companion. The companion is looked up afresh at each event and may be absent, and then the field
 * behaves as a plain numeric field.
 */
#include "app/controls/ArrowEdit.h"

#include "platform/mfc/afxdlg.h"

namespace
{
void TurnArrowToField(GArrowEdit& edit)
{
    if (GArrowEditCompanion* companion = GArrowEditCompanion::Find())
        companion->field_committed(edit);
}
} // namespace

GArrowEditCompanion* GArrowEditCompanion::Find()
{
    const Finder find = FinderHook::Get();
    return find ? find() : nullptr;
}

// ---- GArrowEdit ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GArrowEdit, GNumEditCtrl)

BEGIN_MESSAGE_MAP(GArrowEdit, GNumEditCtrl)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

GArrowEdit::GArrowEdit() = default;

GArrowEdit::~GArrowEdit() = default;

BOOL GArrowEdit::PreTranslateMessage(MSG* msg)
{
    // The key is only observed: the base class still receives the message and handles it as usual.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        TurnArrowToField(*this);
    return GNumEditCtrl::PreTranslateMessage(msg);
}

void GArrowEdit::OnSetFocus(CWnd* old)
{
    GNumEditCtrl::OnSetFocus(old);
    if (GArrowEditCompanion* companion = GArrowEditCompanion::Find())
        companion->field_focused(*this);
}

void GArrowEdit::OnKillFocus(CWnd* next)
{
    GNumEditCtrl::OnKillFocus(next);
    TurnArrowToField(*this);
}

void GArrowEdit::OnDestroy()
{
    GNumEditCtrl::OnDestroy();
    if (GArrowEditCompanion* companion = GArrowEditCompanion::Find())
        companion->field_destroyed(*this);
}

void DDX_ArrowEdit(CDataExchange* dx, int controlId, GArrowEdit& edit)
{
    // The first exchange only binds the control and ends here, even a saving one, so no commit is
    // reported for it.
    if (!edit.GetSafeHwnd())
    {
        DDX_Control(dx, controlId, edit);
        return;
    }
    if (dx->m_bSaveAndValidate)
        TurnArrowToField(edit);
}

void DDV_MinMaxArrowEdit(CDataExchange* dx, GArrowEdit& edit, double, double)
{
    // The caller's limits are ignored.
    DDV_MinMaxNumEdit(dx, edit, 0.0, GArrowEditCompanion::kMaxAzimuth);
}
