/*
 * Fills a check list with one row per area and, when the data is taken back on OK, clones the
 * checked areas into a fresh collection. Only after all copies succeed is the given collection
 * emptied and the member pointed at the new one. Row i stands for area i throughout, so the two
 * must stay in step.
 */
#include "scene3d/areas/AreasToSaveDlg.h"

#include "base/GException.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/areas/Area.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <memory>

namespace
{
// An error with OK.
const unsigned long kErrorBox = 0x0001;
} // namespace

BEGIN_MESSAGE_MAP(AreasToSaveDlg, GDialog)
ON_BN_CLICKED(IDC_AREAS_SELECT_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_AREAS_UNSELECT_ALL, OnUnselectAll)
END_MESSAGE_MAP()

AreasToSaveDlg::AreasToSaveDlg(CWnd* parent, AreaCollection* areas)
    : GDialog(g_h3DModule, unsigned(IDD_AREAS_TO_SAVE), parent), m_areas(areas)
{
}

BOOL AreasToSaveDlg::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches m_list to its
    // control.
    const BOOL result = GDialog::OnInitDialog();
    m_list.ResetContent();
    for (long i = 0; m_areas && i < m_areas->getCount(); ++i)
    {
        // A null area still gets an empty row, which keeps later rows aligned with their areas.
        Area* area = m_areas->area_at(int(i));
        const int line = m_list.AddString(area ? area->get_name().c_str() : "");
        m_list.SetCheck(line, BST_CHECKED);
    }
    return result;
}

void AreasToSaveDlg::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_AREAS_LIST, m_list);
    if (!dx->m_bSaveAndValidate || !m_areas)
        return;
    auto chosen = std::make_unique<AreaCollection>();
    try
    {
        for (long i = 0; i < m_areas->getCount(); ++i)
            if (m_list.GetCheck(int(i)) == BST_CHECKED)
                if (Area* area = m_areas->area_at(int(i)))
                    chosen->insert_area(static_cast<Area*>(area->clone(true)));
    }
    catch (const GException& e)
    {
        // An area that cannot be copied: nothing changes, the dialog stays.
        MsgBox::message_box(e.what(), kErrorBox);
        // Fail leaves by an exception, so the emptying below is skipped and chosen frees the
        // partial copies.
        dx->Fail();
    }
    while (m_areas->getCount() > 0)
        m_areas->delete_area(m_areas->getCount() - 1);
    m_areas = chosen.release();
}

void AreasToSaveDlg::check_all(int check)
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_list.SetCheck(i, check);
}

void AreasToSaveDlg::OnSelectAll()
{
    check_all(BST_CHECKED);
}

void AreasToSaveDlg::OnUnselectAll()
{
    check_all(BST_UNCHECKED);
}
