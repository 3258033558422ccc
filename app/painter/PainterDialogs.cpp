#include "app/painter/PainterDialogs.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/painter/LandPriorities.h"
#include "app/painter/LandscapePainter.h"
#include "base/GString.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/terrain/ZMatrix.h"

#include <iterator>

BEGIN_MESSAGE_MAP(GPainterToolDialog, GDialog)
END_MESSAGE_MAP()

GPainterToolDialog::GPainterToolDialog(unsigned templateId) : m_templateId(templateId) {}

GPainterToolDialog::~GPainterToolDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GPainterToolDialog::CreateFor(CWnd* painter)
{
    return Create(g_hAppModule, m_templateId, painter) != 0;
}

bool GPainterToolDialog::isShown() const
{
    return GetSafeHwnd() && IsWindowVisible();
}

namespace
{
/// The items of the action lists, in the order of BrushAction.
const char* const kBrushBarActions[] = {"Drawing", "Elevation", "Digging", "Eraser"};
/// The items of the scheme list, in the order of the painter's schemes.
const char* const kBrushBarSchemes[] = {"Greyscale", "Redscale", "Greenscale", "Bluescale",
                                        "User defined"};
/// Each control's tip.
const struct
{
    UINT control, text;
} kBrushBarTips[] = {{IDC_PAINTER_BRUSH, IDS_PAINTER_TIP_BRUSH},
                     {IDC_PAINTER_LEFT_ACTION, IDS_PAINTER_TIP_LEFT},
                     {IDC_PAINTER_RIGHT_ACTION, IDS_PAINTER_TIP_RIGHT},
                     {IDC_PAINTER_SCHEME, IDS_PAINTER_TIP_SCHEME},
                     {IDC_PAINTER_COLOR, IDS_PAINTER_TIP_COLOR}};
/// The scheme list's room at the bar's right and top edges, and the colour
/// scale's above and below.
constexpr int kBrushBarSchemeRight = 2, kBrushBarSchemeTop = 1, kBrushBarScaleMargin = 2;

/// The bar's lists are reached by their windows' messages.
HWND BrushBarList(const CWnd& bar, UINT id)
{
    return bar.GetSafeHwnd() ? ::GetDlgItem(bar.m_hWnd, int(id)) : nullptr;
}

/// The selected item; -1 without one or without the list.
int BrushBarChoice(HWND list)
{
    return list ? int(::SendMessageA(list, CB_GETCURSEL, 0, 0)) : -1;
}

void FillBrushBarList(HWND list, const char* const* items, size_t count, int selected)
{
    if (!list)
        return;
    ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < count; ++i)
        ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(items[i]));
    ::SendMessageA(list, CB_SETCURSEL, WPARAM(selected), 0);
}
} // namespace

BEGIN_MESSAGE_MAP(GPainterBrushBar, GPainterToolDialog)
ON_COMMAND(IDC_PAINTER_BRUSH, OnBrushButton)
ON_CBN_CLOSEUP(IDC_PAINTER_LEFT_ACTION, OnActionsClosed)
ON_CBN_CLOSEUP(IDC_PAINTER_RIGHT_ACTION, OnActionsClosed)
ON_CBN_CLOSEUP(IDC_PAINTER_SCHEME, OnSchemeClosed)
ON_WM_SIZE()
END_MESSAGE_MAP()

GPainterBrushBar::GPainterBrushBar() : GPainterToolDialog(IDD_PAINTER_BRUSH_BAR) {}

void GPainterBrushBar::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    const GLandscapePainter* painter = GLandscapePainter::getPainter();
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_LEFT_ACTION), kBrushBarActions,
                     std::size(kBrushBarActions), painter->getLBMouseAction());
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_RIGHT_ACTION), kBrushBarActions,
                     std::size(kBrushBarActions), painter->getRBMouseAction());
    FillBrushBarList(BrushBarList(*this, IDC_PAINTER_SCHEME), kBrushBarSchemes,
                     std::size(kBrushBarSchemes), painter->getColorScheme());
}

BOOL GPainterBrushBar::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    EnableToolTips(TRUE);
    return TRUE;
}

void GPainterBrushBar::updateDialog()
{
    if (CWnd* scale = GetDlgItem(IDC_PAINTER_COLOR))
        scale->Invalidate(FALSE);
    CWnd* brush = GetDlgItem(IDC_PAINTER_BRUSH);
    HWND scheme = BrushBarList(*this, IDC_PAINTER_SCHEME);
    if (!brush || !scheme)
        return;
    brush->Invalidate(FALSE);
    ::SendMessageA(scheme, CB_SETCURSEL, WPARAM(GLandscapePainter::getPainter()->getColorScheme()),
                   0);
}

void GPainterBrushBar::OnActionsClosed()
{
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    if (const int left = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_LEFT_ACTION)); left >= 0)
        painter->setLBMouseAction(left);
    if (const int right = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_RIGHT_ACTION)); right >= 0)
        painter->setRBMouseAction(right);
}

void GPainterBrushBar::OnSchemeClosed()
{
    const int scheme = BrushBarChoice(BrushBarList(*this, IDC_PAINTER_SCHEME));
    if (scheme < 0)
        return;
    GLandscapePainter::getPainter()->setColorScheme(scheme);
    if (CWnd* scale = GetDlgItem(IDC_PAINTER_COLOR))
        scale->Invalidate(FALSE);
}

void GPainterBrushBar::OnSize(UINT, int cx, int cy)
{
    CWnd* scheme = GetDlgItem(IDC_PAINTER_SCHEME);
    CWnd* scale = GetDlgItem(IDC_PAINTER_COLOR);
    if (!scheme || !scale)
        return;
    CRect list, colors;
    scheme->GetWindowRect(&list);
    scale->GetWindowRect(&colors);
    ScreenToClient(&colors);
    const int schemeLeft = cx - kBrushBarSchemeRight - list.Width();
    scheme->MoveWindow(schemeLeft, kBrushBarSchemeTop, list.Width(), cy - 1);
    scale->MoveWindow(colors.left, kBrushBarScaleMargin, schemeLeft - 1 - colors.left,
                      cy - 2 * kBrushBarScaleMargin);
}

CString GPainterBrushBar::TipOf(UINT controlId)
{
    for (const auto& tip : kBrushBarTips)
        if (tip.control == controlId)
        {
            GString text;
            text.loadString(g_hAppModule, tip.text);
            return CString(text.c_str());
        }
    return CString();
}

BOOL GPainterBrushBar::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    // Tips go by window handle, which no range of control ids holds.
    auto* notice = reinterpret_cast<NMHDR*>(lp);
    if (notice && notice->code == TTN_NEEDTEXT && tipByHandle(notice, result))
        return TRUE;
    return GPainterToolDialog::OnNotify(wp, lp, result);
}

bool GPainterBrushBar::tipByHandle(NMHDR* notice, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(notice);
    if (!(tip->uFlags & TTF_IDISHWND))
        return false;
    m_tip = TipOf(UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(notice->idFrom))));
    if (m_tip.IsEmpty())
        return false;
    tip->lpszText = const_cast<LPSTR>(LPCSTR(m_tip));
    *result = 0;
    return true;
}

BOOL GPainterBrushBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (GPainterToolDialog::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWnd* parent = GetParent();
    return parent ? parent->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

void GPainterBrushBar::OnBrushButton()
{
    if (CWnd* painter = GetParent())
        painter->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAINTER_BRUSH, 0), LPARAM(GetSafeHwnd()));
}

GPainterColorFilterDialog::GPainterColorFilterDialog()
    : GPainterToolDialog(IDD_PAINTER_COLOR_FILTER)
{
}

GPainterEffectsDialog::GPainterEffectsDialog() : GPainterToolDialog(IDD_PAINTER_EFFECTS) {}

GPainterMergingDialog::GPainterMergingDialog() : GPainterToolDialog(IDD_PAINTER_MERGING) {}

GPainterBrushTuneDialog::GPainterBrushTuneDialog() : GPainterToolDialog(IDD_PAINTER_BRUSH_TUNE) {}

GPainterOptionsDialog::GPainterOptionsDialog() : GPainterToolDialog(IDD_PAINTER_OPTIONS) {}

BEGIN_MESSAGE_MAP(GLandPrioritiesDialog, GPainterToolDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

GLandPrioritiesDialog::GLandPrioritiesDialog()
    : GPainterToolDialog(IDD_LAND_PRIORITIES), m_priorities(std::make_unique<GPrioritiesListBox>())
{
}

GLandPrioritiesDialog::~GLandPrioritiesDialog()
{
    // The window goes while its list still lives.
    if (GetSafeHwnd())
        DestroyWindow();
}

void GLandPrioritiesDialog::setLandscape(ZMatrix* landscape)
{
    m_priorities->setLandscape(landscape);
}

ZMatrix* GLandPrioritiesDialog::getLandscape() const
{
    return m_priorities->getLandscape();
}

void GLandPrioritiesDialog::DoDataExchange(CDataExchange* dx)
{
    GPainterToolDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAND_PRIORITIES, *m_priorities);
}

BOOL GLandPrioritiesDialog::OnInitDialog()
{
    GPainterToolDialog::OnInitDialog();
    m_priorities->init();
    return TRUE;
}

void GLandPrioritiesDialog::OnDestroy()
{
    m_priorities->deinit();
    GPainterToolDialog::OnDestroy();
}
