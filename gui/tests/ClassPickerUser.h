// The tests' hand in the class picker (PickClassNamesDialog): ticks the
// classes of the names shown, clicking each one's label with Ctrl held after
// the first, and answers "OK".
#pragma once

#include "gui/dialogs/PickClassNamesDialog.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace mrvtest
{
inline void TickClassesAndConfirm(HWND box, std::initializer_list<const char*> names)
{
    auto* picker = dynamic_cast<PickClassNamesDialog*>(CWnd::FromHandlePermanent(box));
    ASSERT_NE(picker, nullptr);
    UINT keys = 0;
    for (const char* name : names)
    {
        HTREEITEM item = nullptr;
        for (HTREEITEM i = picker->m_tree.GetRootItem(); i && !item;
             i = picker->m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
            if (picker->m_tree.GetItemText(i) == name)
                item = i;
        ASSERT_NE(item, nullptr) << name;
        CRect r;
        picker->m_tree.GetItemRect(item, &r, TRUE);
        const CPoint p = r.CenterPoint();
        picker->m_tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        picker->m_tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
        keys = MK_CONTROL;
    }
    picker->PostMessage(WM_COMMAND, IDOK);
}
} // namespace mrvtest
