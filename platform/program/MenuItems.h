// A menu as one line of text, for tests that check what a menu holds.
#pragma once

#include "platform/menus.h"
#include "platform/windows_ui.h"

#include <string>

namespace mrvtest
{
/// The items of a menu as "id:text", pop-ups as "[text: ...]", apart by
/// spaces.
inline std::string MenuItems(HMENU menu)
{
    std::string line;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    {
        char text[128] = {};
        ::GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (!line.empty())
            line += " ";
        if (HMENU sub = ::GetSubMenu(menu, i))
            line += std::string("[") + text + ": " + MenuItems(sub) + "]";
        else
            line += std::to_string(::GetMenuItemID(menu, i)) + ":" + text;
    }
    return line;
}
} // namespace mrvtest
