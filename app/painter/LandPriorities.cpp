#include "app/painter/LandPriorities.h"

#include "app/AppResource.h"
#include "gui/NamesMapper.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cstdio>

namespace
{
/// The column's text.
const char* const kPrioritiesColumn = "Modifiers";
/// The room the column leaves of the list's width beside a scroll bar.
constexpr int kPrioritiesColumnMargin = 2;
/// The check-box states of a list item.
constexpr unsigned kPrioritiesUnchecked = 1, kPrioritiesChecked = 2;
} // namespace

// ---------------------------------------------------------------- the list

void GPrioritiesListBox::init()
{
    if (!GetSafeHwnd() || m_list.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_LIST | LVS_SHOWSELALWAYS, client, this,
                  kListId);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    CRect inside;
    m_list.GetClientRect(&inside);
    m_list.InsertColumn(0, kPrioritiesColumn, LVCFMT_LEFT,
                        inside.Width() - GetSystemMetrics(SM_CXVSCROLL) - kPrioritiesColumnMargin);
    fillList();
}

void GPrioritiesListBox::deinit()
{
    m_landscape = nullptr;
}

void GPrioritiesListBox::setLandscape(ZMatrix* landscape)
{
    m_landscape = landscape;
    fillList();
}

void GPrioritiesListBox::fillList()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    if (!m_landscape)
        return;
    TGSortedVector<TMeshModifierBehaviour> modifiers;
    MeshModifierBehaviour::get_post_process_modifiers(m_landscape, modifiers);
    for (long i = 0; i < modifiers.getCount(); ++i)
    {
        MeshModifierBehaviour* modifier = modifiers.at(i).get();
        if (!modifier)
            continue;
        char number[32];
        std::snprintf(number, sizeof number, " (%u)", unsigned(modifier->get_value()));
        const CString text = NamesMapper::user_name_for(modifier->getMetaClass()) + number;
        const int item = m_list.InsertItem(m_list.GetItemCount(), text);
        m_list.SetItemState(item,
                            INDEXTOSTATEIMAGEMASK(modifier->get_enabled() ? kPrioritiesChecked
                                                                          : kPrioritiesUnchecked),
                            LVIS_STATEIMAGEMASK);
        m_list.SetItemData(item, DWORD_PTR(modifier));
    }
}

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(GLandPrioritiesPEPage, PEPage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

GLandPrioritiesPEPage::GLandPrioritiesPEPage(CWnd* parent)
    : PEPage(IDD_LAND_PRIORITIES_PAGE, parent)
{
}

void GLandPrioritiesPEPage::setLandscape(ZMatrix* landscape)
{
    m_priorities.setLandscape(landscape);
}

void GLandPrioritiesPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LAND_PRIORITIES, m_priorities);
}

BOOL GLandPrioritiesPEPage::OnInitDialog()
{
    PEPage::OnInitDialog();
    m_priorities.init();
    return FALSE;
}

void GLandPrioritiesPEPage::OnDestroy()
{
    m_priorities.deinit();
    PEPage::OnDestroy();
}
