#include "app/nature/CGradientEditor.h"

#include "app/AppResource.h"
#include "platform/mfc/afxdlg.h"

IMPLEMENT_DYNAMIC(CGradientEditor, PEPage)

CGradientEditor::CGradientEditor(CWnd* parent, unsigned dialogId) : PEPage(dialogId, parent) {}

CGradientEditor::~CGradientEditor() = default;

void CGradientEditor::setGradient(const OrderedColorCollection& gradient)
{
    m_gradientView.setGradient(gradient);
}

void CGradientEditor::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_gradientView.GetSafeHwnd())
        DDX_Control(dx, IDC_GRADIENT_VIEW, m_gradientView);
}
