/*
 * Wraps one child window in a dialog that is shown and hidden as a whole. The Create overloads
 * build on one another: the run-time class form makes the object and passes it to the form that
 * takes an object, which starts with the plain dialog. After that IsChildClient guards each step
 * that sizes, shows or forwards to the child, so the same handlers also serve a dialog that is
 * still empty.
 */
#include "app/browsers/ContainerDialog.h"

#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxfile.h"
#include "platform/windows_ui.h"

#include <algorithm>

namespace
{
// The default placement: the parent's width less this, halved, and its
// height less this; each at least kContainerLeast.
constexpr int kContainerSideRoom = 210;
constexpr int kContainerTopRoom = 55;
constexpr int kContainerLeast = 100;
// The icon kinds of WM_SETICON.
constexpr WPARAM kContainerSmallIcon = 0;
constexpr WPARAM kContainerBigIcon = 1;
} // namespace

IMPLEMENT_DYNAMIC(GContainerDialog, GDialog)

BEGIN_MESSAGE_MAP(GContainerDialog, GDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_WM_MOUSEWHEEL()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

GContainerDialog::GContainerDialog() = default;

GContainerDialog::~GContainerDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_ownsChild && m_child)
    {
        // A view deletes itself when its window goes.
        const bool view = m_child->IsKindOf(RUNTIME_CLASS(CView));
        if (m_child->GetSafeHwnd())
            m_child->DestroyWindow();
        if (!view)
            delete m_child;
    }
}

BOOL GContainerDialog::Create(UINT id, HICON icon, CRuntimeClass* childClass, CWnd* parent)
{
    CObject* made = childClass ? childClass->CreateObject() : nullptr;
    auto* child = dynamic_cast<CWnd*>(made);
    if (!child)
    {
        delete made;
        return FALSE;
    }
    const BOOL done = Create(id, icon, child, parent);
    // The object overload sets m_child only once the child's window exists, so this comparison
    // tells whether the object was taken up. If not, nothing else holds it and it is deleted here.
    if (m_child == child)
        m_ownsChild = true;
    else
        delete child;
    return done;
}

BOOL GContainerDialog::Create(UINT id, HICON icon, CWnd* parent)
{
    if (!GDialog::Create(id, parent))
        return FALSE;
    if (icon)
    {
        SendMessage(WM_SETICON, kContainerBigIcon, reinterpret_cast<LPARAM>(icon));
        SendMessage(WM_SETICON, kContainerSmallIcon, reinterpret_cast<LPARAM>(icon));
    }
    return TRUE;
}

BOOL GContainerDialog::Create(UINT id, HICON icon, CWnd* child, CWnd* parent)
{
    if (!Create(id, icon, parent) || !child)
        return FALSE;
    if (!child->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 1, 1), this,
                       kChildId))
        return FALSE;
    m_child = child;
    CRect window;
    GetWindowRect(&window);
    // This is the dialog's outer size, borders and caption included; Activate fits the child to
    // the client area before showing it.
    m_child->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(),
                          SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    m_child->ShowWindow(SW_HIDE);
    return TRUE;
}

bool GContainerDialog::IsChildClient() const
{
    // A child moved to another parent fails the last test and is then no longer sized, shown or
    // hidden from here.
    return m_child && m_child->GetSafeHwnd() && GetSafeHwnd() &&
           ::GetParent(m_child->GetSafeHwnd()) == GetSafeHwnd();
}

void GContainerDialog::FitChild()
{
    if (!IsChildClient())
        return;
    CRect client;
    GetClientRect(&client);
    m_child->MoveWindow(&client);
}

void GContainerDialog::Activate(bool show)
{
    if (!GetSafeHwnd())
        return;
    if (show && IsChildClient())
    {
        FitChild();
        m_child->ShowWindow(SW_SHOW);
        ShowWindow(SW_SHOWNORMAL);
        return;
    }
    if (IsChildClient())
        m_child->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
}

// A parent client area of 1210 x 855 at the origin gives width (1210 - 210) / 2 = 500 and height
// 855 - 55 = 800. A tenth of each is left as margin and eight tenths are used: (50, 80) to (450,
// 720). A tiny parent falls back to 100 both ways, giving 10 to 90.
CRect GContainerDialog::DefaultRect(const CRect& parentClient)
{
    const int width =
        std::max(kContainerLeast, int((parentClient.Width() - kContainerSideRoom) * 0.5));
    const int height = std::max(kContainerLeast, int(parentClient.Height() - kContainerTopRoom));
    const int x0 = int(parentClient.left + 0.1 * width);
    const int y0 = int(parentClient.top + 0.1 * height);
    const int x1 = int(x0 + 0.8 * width);
    const int y1 = int(y0 + 0.8 * height);
    return CRect(x0, y0, x1, y1);
}

void GContainerDialog::SetDefaultPos()
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent)
        return;
    CRect client;
    parent->GetClientRect(&client);
    CRect place = DefaultRect(client);
    // A floating dialog is placed on the screen, over the parent's client
    // area.
    if (!(GetStyle() & WS_CHILD))
        parent->ClientToScreen(&place);
    MoveWindow(&place, TRUE);
}

void GContainerDialog::Serialize(CArchive& archive)
{
    // The byte read back is not used, but it must be consumed so that the child's data starts at
    // the right place.
    unsigned char mine = 0;
    if (archive.IsStoring())
        archive.Write(&mine, 1);
    else
        archive.Read(&mine, 1);
    if (m_child)
        m_child->Serialize(archive);
}

BOOL GContainerDialog::OnInitDialog()
{
    const BOOL focus = GDialog::OnInitDialog();
    CRect window;
    GetWindowRect(&window);
    m_minWidth = window.Width();
    m_minHeight = window.Height();
    // WM_GETMINMAXINFO already arrives while the window is being created; until this is set the
    // handler leaves the limit alone instead of setting zero.
    m_minKnown = true;
    return focus;
}

BOOL GContainerDialog::OnEraseBkgnd(CDC*)
{
    // The child covers the client area.
    return TRUE;
}

void GContainerDialog::OnSize(UINT type, int cx, int cy)
{
    GDialog::OnSize(type, cx, cy);
    FitChild();
}

void GContainerDialog::OnClose()
{
    // The base handler is not called, so the window and its child live on.
    Activate(false);
}

void GContainerDialog::OnSysCommand(UINT id, LPARAM lParam)
{
    GDialog::OnSysCommand(id, lParam);
}

BOOL GContainerDialog::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // A child that leaves the turn to its parent sends it back here: it is
    // not passed on again.
    if (IsChildClient() && !m_passingWheel)
    {
        m_passingWheel = true;
        // The WORD cast keeps the bits of a negative turn: -120 travels as 0xFF88 and reads back
        // as -120 when taken as a short.
        m_child->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, WORD(delta)),
                             MAKELPARAM(point.x, point.y));
        m_passingWheel = false;
    }
    return GDialog::OnMouseWheel(flags, delta, point);
}

void GContainerDialog::OnGetMinMaxInfo(MINMAXINFO* info)
{
    GDialog::OnGetMinMaxInfo(info);
    if (m_minKnown)
        info->ptMinTrackSize = POINT{m_minWidth, m_minHeight};
}
