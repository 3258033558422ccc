/*
 * Hosts a gradient view, a colour button and a small tool bar on one dialog page. The view does
 * the editing and reads or fills the button through a pointer, while SetState() keeps the view's
 * tool and the pressed tool button in step. The state is kept apart from the windows, so it can be
 * set before they exist and is applied again once the dialog is built.
 */
#include "app/nature/CGradientEditor.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxdlg.h"

IMPLEMENT_DYNAMIC(CGradientEditor, PEPage)

BEGIN_MESSAGE_MAP(CGradientEditor, PEPage)
ON_COMMAND(ID_GE_DRAW, OnGEDraw)
ON_COMMAND(ID_GE_PIPET, OnGEPipet)
ON_COMMAND(ID_GE_RUBER, OnGERuber)
ON_COMMAND(ID_GE_RESET, OnGEReset)
ON_WM_LBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
const RGB_Color kGradientLeftBound(0, 0, 0);
const RGB_Color kGradientRightBound(255, 255, 255);
const RGB_Color kFirstBrushColour(255, 255, 255);
constexpr SIZE kGradientToolImage{15, 14};
constexpr SIZE kGradientToolButton{22, 17};
constexpr DWORD kGradientToolBarStyle =
    WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_TOP;
} // namespace

// The view is declared before the button, so it receives the address of a button that is not yet
// constructed. That works because the view's constructor only stores the pointer; the button
// itself is first used in the body.
CGradientEditor::CGradientEditor(CWnd* parent, unsigned dialogId)
    : PEPage(dialogId, parent),
      m_gradientView(kGradientSlots, &m_colorButton, kGradientLeftBound, kGradientRightBound)
{
    m_colorButton.set_color(kFirstBrushColour);
}

CGradientEditor::~CGradientEditor() = default;

void CGradientEditor::setGradient(const OrderedColorCollection& gradient)
{
    m_gradientView.setGradient(gradient);
}

void CGradientEditor::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Data exchange can run many times, but the button may be attached to its control only once.
    if (!m_colorButton.GetSafeHwnd())
        DDX_Control(dx, IDC_GRADIENT_COLOR, m_colorButton);
}

BOOL CGradientEditor::OnInitDialog()
{
    PEPage::OnInitDialog();
    if (CWnd* placeholder = GetDlgItem(IDC_GRADIENT_VIEW))
    {
        // Position and style must be read before the placeholder is destroyed. The rectangle comes
        // in screen coordinates and is converted for a child of this page; the view then takes
        // over the placeholder's id.
        CRect rect;
        placeholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        const DWORD style = placeholder->GetStyle();
        placeholder->DestroyWindow();
        const char* className = AfxRegisterWndClass(0);
        m_gradientView.Create(className, "", style | WS_CHILD, rect, this, IDC_GRADIENT_VIEW);
    }
    CreateToolBarControl();
    // Comes after the tool bar so that the button of a state chosen earlier is shown pressed.
    SetState(m_state);
    // FALSE tells the dialog manager not to set the default focus.
    return FALSE;
}

// If the bar cannot be created the pointer goes back to null, and if only its buttons fail to load
// the bar stays without them. SetState() copes with both.
void CGradientEditor::CreateToolBarControl()
{
    m_toolBar = std::make_unique<GToolBarCtrl>();
    if (!m_toolBar->Create(this, IDC_GRADIENT_TOOLBAR, IDC_GRADIENT_TOOLBAR, kGradientToolBarStyle))
        m_toolBar.reset();
    else
    {
        m_toolBar->getLoader()->setSizes(kGradientToolImage, kGradientToolButton);
        if (m_toolBar->getLoader()->LoadToolBar(g_hAppModule, GString("GradientEditorToolbar"),
                                                IDR_GRADIENT_EDITOR_TOOLBAR))
            for (unsigned id : {ID_GE_DRAW, ID_GE_PIPET, ID_GE_RUBER})
                m_toolBar->SetButtonCheckable(id);
    }
    m_toolBarCreated = 1;
}

void CGradientEditor::SetState(GE_State state)
{
    m_state = state;
    unsigned pressed = 0;
    switch (state)
    {
    case Draw:
        m_gradientView.set_edit_state(CGradientView::Brush);
        pressed = ID_GE_DRAW;
        break;
    case Pipet:
        m_gradientView.set_edit_state(CGradientView::Pipette);
        pressed = ID_GE_PIPET;
        break;
    case Ruber:
        m_gradientView.set_edit_state(CGradientView::Eraser);
        pressed = ID_GE_RUBER;
        break;
    }
    // Works without a bar, as before OnInitDialog(). Comparing each id with the pressed one also
    // releases the button of the previous tool.
    if (m_toolBar && m_toolBar->GetSafeHwnd())
        for (unsigned id : {ID_GE_DRAW, ID_GE_PIPET, ID_GE_RUBER})
            m_toolBar->CheckButton(int(id), id == pressed);
}

void CGradientEditor::Reset()
{
    m_gradientView.reset_do();
}

void CGradientEditor::OnLButtonDown(UINT flags, CPoint point)
{
    // A click on the page's bare area gives the view the keyboard focus, if its window exists.
    if (m_gradientView.GetSafeHwnd())
        m_gradientView.SetFocus();
    PEPage::OnLButtonDown(flags, point);
}

void CGradientEditor::OnMButtonDown(UINT, CPoint)
{
    if (m_gradientView.GetSafeHwnd())
        m_gradientView.SetFocus();
    // Hands the message being processed to the default window procedure.
    Default();
}

void CGradientEditor::OnRButtonDown(UINT, CPoint)
{
    if (m_gradientView.GetSafeHwnd())
        m_gradientView.SetFocus();
    Default();
}
