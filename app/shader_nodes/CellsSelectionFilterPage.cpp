/*
 * Moves the depth limits and the switches between the dialog's controls and the page's public
 * members, in whichever direction the exchange runs. The first exchange also attaches the control
 * objects and fills the expansion choice, so that list is empty until then. An exchange that
 * passes validation ends by greying out the controls whose switch is off.
 */
#include "app/shader_nodes/CellsSelectionFilterPage.h"

#include "app/AppResource.h"
#include "app/controls/TablePages.h"
#include "platform/mfc/afxdlg.h"

namespace
{
constexpr int kDeepestCell = 10000;
/// In the order of the filter's expansion choices.
const char* const kExpansions[] = {"Cell", "Branch", "Sub-tree"};
} // namespace

IMPLEMENT_DYNAMIC(CellsSelectionFilterPage, PEPage)
MRV_EMPTY_MESSAGE_MAP(CellsSelectionFilterPage, PEPage)

CellsSelectionFilterPage::CellsSelectionFilterPage(CWnd* parent)
    : PEPage(IDD_CELLS_SELECTION_FILTER, parent)
{
}

CellsSelectionFilterPage::~CellsSelectionFilterPage() = default;

void CellsSelectionFilterPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The expansion choice is attached last, so its missing window means the block has not run
    // yet. Later exchanges skip it and do not add the three choices again.
    if (!m_expansion.m_hWnd)
    {
        DDX_Control(dx, IDC_CSF_BY_DEPTH, m_depthCheck);
        DDX_Control(dx, IDC_CSF_BY_MATERIAL, m_materialCheck);
        DDX_Control(dx, IDC_CSF_BY_CLASS, m_classCheck);
        DDX_Control(dx, IDC_CSF_MIN_DEPTH, m_minDepthEdit);
        DDX_Control(dx, IDC_CSF_MAX_DEPTH, m_maxDepthEdit);
        DDX_Control(dx, IDC_CSF_MIN_LABEL, m_minLabel);
        DDX_Control(dx, IDC_CSF_MAX_LABEL, m_maxLabel);
        DDX_Control(dx, IDC_CSF_CLASSES, m_classes);
        DDX_Control(dx, IDC_CSF_MATERIALS, m_materials);
        DDX_Control(dx, IDC_CSF_MULTIPLE, m_multipleCheck);
        DDX_Control(dx, IDC_CSF_EXPANSION, m_expansion);
        for (const char* reach : kExpansions)
            m_expansion.AddString(reach);
    }
    DDX_Text(dx, IDC_CSF_MAX_DEPTH, m_maxDepth);
    // Each range check directly follows its edit's DDX_Text, because a failed check returns the
    // focus to the control exchanged last.
    DDV_MinMaxInt(dx, m_maxDepth, 0, kDeepestCell);
    DDX_Text(dx, IDC_CSF_MIN_DEPTH, m_minDepth);
    DDV_MinMaxInt(dx, m_minDepth, 0, kDeepestCell);
    DDX_Check(dx, IDC_CSF_BY_DEPTH, m_depthSwitch);
    DDX_Check(dx, IDC_CSF_BY_MATERIAL, m_materialSwitch);
    DDX_Check(dx, IDC_CSF_BY_CLASS, m_classSwitch);
    DDX_Check(dx, IDC_CSF_MULTIPLE, m_multiple);
    // Has to come after the DDX_Check calls, since it reads the switches they have just exchanged.
    follow_switches();
}

void CellsSelectionFilterPage::follow_switches()
{
    const BOOL byDepth = m_depthSwitch != 0;
    for (CWnd* control : {static_cast<CWnd*>(&m_minLabel), static_cast<CWnd*>(&m_maxLabel),
                          static_cast<CWnd*>(&m_minDepthEdit), static_cast<CWnd*>(&m_maxDepthEdit)})
        control->EnableWindow(byDepth);
    m_classes.EnableWindow(m_classSwitch != 0);
    m_materials.EnableWindow(m_materialSwitch != 0);
}
