#include "gui/GMfcHelpers.h"

#include "platform/menus.h"
#include "platform/windows_ui.h"

#include <cstring>

#ifndef WPF_RESTORETOMAXIMIZED
#define WPF_RESTORETOMAXIMIZED 0x0002
#endif
#include <vector>

HMENU GMfcFindSubMenu(HMENU menu, unsigned id)
{
    if (!menu)
        return nullptr;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        UINT itemId = ::GetMenuItemID(menu, i);
        if (itemId == id)
            return menu;
        if (itemId == 0xFFFFFFFFu)
            if (HMENU found = GMfcFindSubMenu(::GetSubMenu(menu, i), id))
                return found;
    }
    return nullptr;
}

HMENU GMfcFindSubMenuByName(HMENU menu, const char* text)
{
    if (!menu || !text)
        return nullptr;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        char itemText[256] = {};
        int length = ::GetMenuString(menu, UINT(i), itemText, sizeof itemText, MF_BYPOSITION);
        HMENU sub = ::GetSubMenu(menu, i);
        if (length > 0 && std::strcmp(itemText, text) == 0)
            return sub ? sub : GMFC_COMMAND_ITEM;
        if (sub)
            if (HMENU found = GMfcFindSubMenuByName(sub, text))
                return found;
    }
    return nullptr;
}

HMENU GMfcFindParentMenu(HMENU root, HMENU menu, unsigned& position)
{
    if (!root)
        return nullptr;
    int count = ::GetMenuItemCount(root);
    for (int i = 0; i < count; ++i)
    {
        HMENU sub = ::GetSubMenu(root, i);
        if (!sub)
            continue;
        if (sub == menu)
        {
            position = unsigned(i);
            return root;
        }
        if (HMENU found = GMfcFindParentMenu(sub, menu, position))
            return found;
    }
    return nullptr;
}

namespace
{
// Records the enabled state and touches nothing.
class EnableRecorder : public CCmdUI
{
public:
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}
    bool enabled = true;
};
} // namespace

bool GMfcCommandEnabled(CCmdTarget& target, unsigned id)
{
    EnableRecorder state;
    state.m_nID = id;
    state.m_nIndexMax = 1;
    state.DoUpdate(&target, TRUE);
    return state.enabled;
}

void DDX_Text(CDataExchange* dx, int controlId, GString& value)
{
    HWND control = dx->PrepareEditCtrl(controlId);
    if (dx->m_bSaveAndValidate)
    {
        int length = ::GetWindowTextLength(control);
        std::vector<char> text(size_t(length) + 1, '\0');
        ::GetWindowText(control, text.data(), length + 1);
        value = GString(text.data());
    }
    else
        AfxSetWindowText(control, value.c_str());
}

void DDX_Bool(CDataExchange* dx, int controlId, bool& value)
{
    int check = value ? 1 : 0;
    DDX_Check(dx, controlId, check);
    if (dx->m_bSaveAndValidate)
        value = check != 0;
}

opstream& operator<<(opstream& os, const WINDOWPLACEMENT& p)
{
    os << p.flags << p.showCmd << int(p.ptMinPosition.x) << int(p.ptMinPosition.y)
       << int(p.ptMaxPosition.x) << int(p.ptMaxPosition.y) << int(p.rcNormalPosition.left)
       << int(p.rcNormalPosition.top) << int(p.rcNormalPosition.right)
       << int(p.rcNormalPosition.bottom);
    return os;
}

ipstream& operator>>(ipstream& is, WINDOWPLACEMENT& p)
{
    int v[8] = {};
    is >> p.flags >> p.showCmd;
    for (int& x : v)
        is >> x;
    p.ptMinPosition = {v[0], v[1]};
    p.ptMaxPosition = {v[2], v[3]};
    p.rcNormalPosition = {v[4], v[5], v[6], v[7]};
    return is;
}

void GMfcSaveWindowPlacement(opstream& os, HWND window)
{
    WINDOWPLACEMENT p = {};
    p.length = sizeof(WINDOWPLACEMENT);
    ::GetWindowPlacement(window, &p);
    if (::IsZoomed(window))
        p.flags |= WPF_RESTORETOMAXIMIZED;
    if (!(::GetWindowLong(window, GWL_STYLE) & WS_VISIBLE))
        p.showCmd = SW_HIDE;
    os << p;
}

void GMfcLoadWindowPlacement(ipstream& is, HWND window)
{
    WINDOWPLACEMENT p = {};
    is >> p;
    p.length = sizeof(WINDOWPLACEMENT);
    ::SetWindowPlacement(window, &p);
}
