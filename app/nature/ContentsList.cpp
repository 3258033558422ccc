#include "app/nature/ContentsList.h"

#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"

namespace
{
constexpr DWORD kContentsListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_NOCOLUMNHEADER |
                                     LVS_ALIGNLEFT | LVS_NOLABELWRAP | LVS_SINGLESEL;
/// The list view's default arrangement (LVA_DEFAULT).
constexpr UINT kContentsArrangeDefault = 0;
} // namespace

BEGIN_MESSAGE_MAP(CContentsList, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CContentsList::CContentsList() = default;

CContentsList::~CContentsList()
{
    Area::UnRegisterCallback(GAnyReason, &OnArea, this);
}

BOOL CContentsList::Create(CWnd* parent, const CRect& rect)
{
    if (!CListCtrl::Create(kContentsListStyle, rect, parent, kListId))
        return FALSE;
    Area::RegisterCallback(GAnyReason, &OnArea, this);
    return TRUE;
}

void CContentsList::OnDestroy()
{
    Area::UnRegisterCallback(GAnyReason, &OnArea, this);
    CListCtrl::OnDestroy();
}

void CContentsList::set_area(Area* area)
{
    set_current_area(area);
    update_list();
}

void CContentsList::update_list()
{
    if (!m_hWnd)
        return;
    DeleteAllItems();
    Area* area = get_current_area();
    if (!area)
        return;
    for (long i = 0; i < area->get_contents_count(); ++i)
    {
        Contents* contents = area->get_contents(int(i));
        const int item = InsertItem(int(i), contents->get_name().c_str());
        SetItemData(item, DWORD_PTR(contents));
    }
    arrange_list();
}

void CContentsList::arrange_list()
{
    if (m_hWnd)
        Arrange(kContentsArrangeDefault);
}

void CContentsList::change_contents_representation(Contents* contents)
{
    if (!m_hWnd || !contents)
        return;
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == DWORD_PTR(contents))
        {
            SetItemText(i, 0, contents->get_name().c_str());
            RedrawItems(i, i);
        }
}

Contents* CContentsList::get_selected_contents() const
{
    const int item = m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
    return item >= 0 ? reinterpret_cast<Contents*>(GetItemData(item)) : nullptr;
}

void CContentsList::OnItemChanged(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(notice);
    if (!change || !((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
        return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kSelectionChanged),
                            LPARAM(m_hWnd));
}

void CContentsList::OnArea(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<CContentsList*>(data);
    if (!info || !self->m_hWnd)
        return;
    switch (int(reason))
    {
    case AreaMadeCurrent:
        self->set_area(static_cast<AreaPickInfo*>(info)->area);
        break;
    case Area::ReasonContentsAdded:
    case Area::ReasonContentsRemoved:
        if (static_cast<AreaContentsInfo*>(info)->area == self->get_current_area())
            self->update_list();
        break;
    default:
        break;
    }
}
