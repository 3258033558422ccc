// The page of the cell selection filter: how far a selection of cells
// spreads, whether several cells may be selected, and which cells pass by
// their class, material and depth in the tree. The handler fills the lists
// and the expansion choice before the page is loaded and reads them after
// it has been saved; the page exchanges the switches and depths.
//
// The cell selection filter's page (`CellsSelectionFilterPage`, dialog 14673: expansion, multiple
// selection, the class, material and depth switches that enable their lists and edits at once,
// depths whole numbers 0 to 10000); its handler `CellsSelectionFilterHandler` fills the lists and
// waits for the nature editors.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"

/// Dialog 14673. Each list and the depth edits with their labels are
/// enabled exactly when their switch is on.
class CellsSelectionFilterPage : public PEPage
{
    DECLARE_DYNAMIC(CellsSelectionFilterPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit CellsSelectionFilterPage(CWnd* parent = nullptr);
    ~CellsSelectionFilterPage() override;

    void DoDataExchange(CDataExchange* dx) override;

    /// The expansion choice: "Cell", "Branch" or "Sub-tree".
    GComboBoxCtrl& expansion() { return m_expansion; }
    /// The cell classes, and the plant's materials.
    GListBoxCtrl& classes() { return m_classes; }
    GListBoxCtrl& materials() { return m_materials; }

    int m_maxDepth = 0;
    int m_minDepth = 0;
    int m_depthSwitch = 0;
    int m_materialSwitch = 0;
    int m_classSwitch = 0;
    int m_multiple = 0;

private:
    void follow_switches();

    GCheckBoxCtrl m_depthCheck, m_materialCheck, m_classCheck;
    GNumEditCtrl m_minDepthEdit, m_maxDepthEdit;
    CStatic m_minLabel, m_maxLabel;
    GListBoxCtrl m_classes, m_materials;
    GCheckBoxCtrl m_multipleCheck;
    GComboBoxCtrl m_expansion;
};
