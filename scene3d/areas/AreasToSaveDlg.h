// "Select areas to save": the areas of a collection in a check list, all
// checked at first. On "OK" the dialog holds a new collection of copies of
// the checked areas, in order, and the given collection is emptied; on
// Cancel nothing changes. The caller owns both collections.
//
// `AreasToSaveDlg` (dialog 12227, on the framework's `CCheckListBox`) picks the areas written.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxctrl.h"
#include "scene3d/module/Forward.h"

class AreasToSaveDlg : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    AreasToSaveDlg(CWnd* parent, AreaCollection* areas);

    /// The given collection; after OK, the new one.
    AreaCollection* get_areas_list() const { return m_areas; }

    CCheckListBox m_list;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSelectAll();
    void OnUnselectAll();

private:
    void check_all(int check);

    AreaCollection* m_areas;
};
