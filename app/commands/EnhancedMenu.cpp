/*
 * Turns menu items that carry an action's class name into working commands. The LoadMenuA
 * overloads load a menu resource, attach it in place of the one held and hand it to map_commands,
 * which reads the optional string of texts and calls MapMenuCommands; there Bind walks the menu
 * and its pop-ups and rewrites the items. AppendFirstPopup runs the same path on a temporary menu
 * and then moves the bound items into another one. Actions are looked up at the moment of binding,
 * so they must be known to the ActionManager before the menu is loaded.
 */
#include "app/commands/EnhancedMenu.h"

#include "platform/mfc/afxmodule.h"
#include "platform/module.h"
#include "scene3d/actions/ActionManager.h"

#include <cctype>
#include <string>
#include <vector>

namespace
{
/// Longest text of a names list read from a string table.
constexpr int kNamesLength = 4096;

/// The texts of a ";" list up to its first empty one.
std::vector<std::string> SplitNames(const char* names)
{
    std::vector<std::string> list;
    if (!names)
        return list;
    std::string text(names);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(';', start);
        // The last text has no ";" after it, so npos is passed on as the length and substr runs to
        // the end. "Open;Close;;Exit" gives Open and Close: the third text is empty and ends the
        // list before Exit.
        std::string segment = text.substr(start, end == std::string::npos ? end : end - start);
        if (segment.empty())
            break;
        list.push_back(segment);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return list;
}

/// The words of an action class that no loaded module has
/// ("StartWaterWizardCommand": "Start Water Wizard").
GString WordsOfClass(const char* className)
{
    std::string name(className ? className : "");
    // The endings are tried in this order, so "FooContextCommand" loses both and
    // "FooCommandContext" only the last. A name that is nothing but the ending is kept, so the
    // text does not become empty.
    for (const char* kind : {"Command", "Context"})
        if (const std::string tail(kind); name.size() > tail.size() && name.ends_with(tail))
            name.resize(name.size() - tail.size());
    std::string words;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // A space goes only before a capital that follows a non-capital, so a run of capitals
        // stays together: "InsertHTMLPage" gives "Insert HTMLPage".
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
            !std::isupper(static_cast<unsigned char>(name[i - 1])))
            words += ' ';
        words += name[i];
    }
    return GString(words.c_str());
}

/// Binds the action items of `menu`; `names` (or null) gives their texts
/// from its start, again for every pop-up.
void Bind(CMenu* menu, const std::vector<std::string>* names)
{
    if (!menu || !menu->GetSafeHmenu())
        return;
    ActionManager* actions = ActionManager::Get();
    size_t next = 0;
    int count = int(menu->GetMenuItemCount());
    for (int position = 0; position < count; ++position)
    {
        if (CMenu* popup = menu->GetSubMenu(position))
        {
            Bind(popup, names);
            continue;
        }
        if (menu->GetMenuItemID(position) != GEnhancedMenu::kActionItemId)
            continue;
        CString className;
        menu->GetMenuString(UINT(position), className, MF_BYPOSITION);
        unsigned id = actions ? actions->get_id(GString(className)) : 0;
        GString text;
        // An unknown action takes its text from the list too, which keeps the list in step with
        // the action items; separators and ordinary items take none. With the list "A;B" and three
        // action items, the third falls through to the action's own text.
        if (names && next < names->size())
            text = (*names)[next++].c_str();
        else if (actions && id)
            text = actions->get_name_for_id(id);
        else
            text = WordsOfClass(className);
        // ModifyMenu replaces the flags of the item as a whole, so its grey, disabled and checked
        // state is read first and passed back in.
        UINT state = menu->GetMenuState(UINT(position), MF_BYPOSITION) &
                     (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        // An action of a module that is not loaded stays grey.
        if (!id)
            state |= MF_GRAYED;
        menu->ModifyMenu(UINT(position), MF_BYPOSITION | MF_STRING | state, id, text.c_str());
    }
}

GString ReadNames(HINSTANCE module, UINT namesId)
{
    // The size includes the terminating null, so at most 4095 characters are read and a longer
    // string is cut there.
    std::vector<char> buffer(kNamesLength, '\0');
    int length = module ? ::LoadStringA(module, namesId, buffer.data(), kNamesLength)
                        : AfxLoadString(namesId, buffer.data(), kNamesLength);
    return length > 0 ? GString(buffer.data()) : GString();
}
} // namespace

void GEnhancedMenu::MapMenuCommands(CMenu* menu)
{
    Bind(menu, nullptr);
}

void GEnhancedMenu::MapMenuCommands(CMenu* menu, const char* names)
{
    std::vector<std::string> list = SplitNames(names);
    Bind(menu, &list);
}

BOOL GEnhancedMenu::LoadMenuA(HINSTANCE module, LPCSTR menuName, UINT namesId)
{
    // The new menu is loaded before the old one is destroyed, so a failed load leaves this object
    // as it was. The old menu must go before Attach, which would otherwise overwrite its handle
    // and leak it.
    HMENU menu = ::LoadMenuA(module, menuName);
    if (!menu)
        return FALSE;
    if (GetSafeHmenu())
        DestroyMenu();
    Attach(menu);
    map_commands(this, module, namesId);
    return TRUE;
}

BOOL GEnhancedMenu::LoadMenuA(HINSTANCE module, UINT menuId, UINT namesId)
{
    return LoadMenuA(module, MAKEINTRESOURCE(menuId), namesId);
}

BOOL GEnhancedMenu::LoadMenuA(LPCSTR menuName, UINT namesId)
{
    HMENU menu = ::LoadMenuA(AfxFindResourceHandle(menuName, RT_MENU), menuName);
    if (!menu)
        return FALSE;
    if (GetSafeHmenu())
        DestroyMenu();
    Attach(menu);
    map_commands(this, namesId);
    return TRUE;
}

BOOL GEnhancedMenu::LoadMenuA(UINT menuId, UINT namesId)
{
    return LoadMenuA(MAKEINTRESOURCE(menuId), namesId);
}

// The string from ReadNames is a temporary that lives only until the call returns, so an override
// of MapMenuCommands must not keep the pointer.
void GEnhancedMenu::map_commands(CMenu* menu, HINSTANCE module, UINT namesId)
{
    if (namesId == 0)
        MapMenuCommands(menu);
    else
        MapMenuCommands(menu, ReadNames(module, namesId).c_str());
}

void GEnhancedMenu::map_commands(CMenu* menu, UINT namesId)
{
    if (namesId == 0)
        MapMenuCommands(menu);
    else
        MapMenuCommands(menu, ReadNames(nullptr, namesId).c_str());
}

BOOL GEnhancedMenu::AppendFirstPopup(CMenu* target, HINSTANCE module, UINT menuId, UINT namesId)
{
    if (!target || !target->GetSafeHmenu())
        return FALSE;
    // The temporary menu destroys whatever is still attached to it on each return; the items moved
    // out below are no longer part of it.
    GEnhancedMenu loaded;
    if (!loaded.LoadMenuA(module, menuId, namesId))
        return FALSE;
    CMenu* popup = loaded.GetSubMenu(0);
    if (!popup)
        return FALSE;
    while (popup->GetMenuItemCount() > 0)
    {
        CString text;
        popup->GetMenuString(0, text, MF_BYPOSITION);
        const UINT state = popup->GetMenuState(0, MF_BYPOSITION);
        // Pop-ups are handled before the state is tested, because for a pop-up GetMenuState holds
        // the number of its items in the high byte: one with 8 items gives 0x800, which equals
        // MF_SEPARATOR.
        if (CMenu* sub = popup->GetSubMenu(0))
        {
            HMENU moved = sub->GetSafeHmenu();
            // RemoveMenu takes the pop-up out without destroying it, unlike DeleteMenu, so its
            // handle can be appended to the target, which then owns it. Removing item 0 also moves
            // the next item up for the following pass.
            popup->RemoveMenu(0, MF_BYPOSITION);
            target->AppendMenu(MF_POPUP | MF_STRING, UINT_PTR(moved), text);
            continue;
        }
        if (state & MF_SEPARATOR)
            target->AppendMenu(MF_SEPARATOR);
        else
            target->AppendMenu(MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                               popup->GetMenuItemID(0), text);
        popup->RemoveMenu(0, MF_BYPOSITION);
    }
    return TRUE;
}
