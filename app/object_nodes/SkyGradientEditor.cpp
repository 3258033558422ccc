/*
 * Exchanges the sky gradient's depth and horizon angle with the dialog, after the base page's own
 * exchange, and checks both against their whole-number ranges.
 */
#include "app/object_nodes/SkyGradientEditor.h"

#include "app/AppResource.h"
#include "platform/mfc/afxdlg.h"

CSkyGradientEditor::CSkyGradientEditor(CWnd* parent) : CGradientEditor(parent, IDD_SKY_GRADIENT) {}

CSkyGradientEditor::~CSkyGradientEditor() = default;

void CSkyGradientEditor::DoDataExchange(CDataExchange* dx)
{
    CGradientEditor::DoDataExchange(dx);
    // Both edits are attached together, so an attached depth edit stands for both.
    if (!m_depthEdit.GetSafeHwnd())
    {
        DDX_Control(dx, IDC_SKY_HORIZON_ANGLE, m_horizonEdit);
        DDX_Control(dx, IDC_SKY_GRADIENT_DEPTH, m_depthEdit);
    }
    DDX_Text(dx, IDC_SKY_GRADIENT_DEPTH, m_gradientDepth);
    DDV_MinMaxInt(dx, m_gradientDepth, kMinDepth, kMaxDepth);
    DDX_Text(dx, IDC_SKY_HORIZON_ANGLE, m_horizonAngle);
    DDV_MinMaxInt(dx, m_horizonAngle, kMinHorizonAngle, kMaxHorizonAngle);
}
