// Menu objects: the thread's maps from menu handles to objects, permanent
// ones that own their menu and temporary ones made for a handle.
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxwnd.h"

#include <unordered_map>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace
{
// An object in permanent owns its menu and is deleted by whoever made it. One in temporary is made
// by FromHandle, borrows its handle and is deleted through this map.
struct ThreadMenus
{
    std::unordered_map<HMENU, CMenu*> permanent;
    std::unordered_map<HMENU, CMenu*> temporary;

    ~ThreadMenus();
};

thread_local ThreadMenus tMenus;
// Set once the thread's maps are gone (objects destroyed after that, at
// exit, find nothing).
thread_local bool tMenusGone = false;

ThreadMenus::~ThreadMenus()
{
    // Raised before the loop so that lookups from here on stay away from maps being destroyed. A
    // plain bool has no destructor, so the flag can still be read after tMenus is gone.
    tMenusGone = true;
    for (auto& [key, menu] : temporary)
    {
        menu->m_hMenu = nullptr;
        delete menu;
    }
}
} // namespace

CMenu::CMenu() : m_hMenu(nullptr) {}

CMenu::~CMenu()
{
    // Only the object the permanent map holds for this handle destroys the menu. A temporary
    // object fails the test, and so does one destroyed after the thread's maps are gone. The map
    // is per thread, so attach and destroy belong on the same thread.
    if (m_hMenu && FromHandlePermanent(m_hMenu) == this)
        DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    return self ? m_hMenu : nullptr;
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    if (tMenusGone)
        return nullptr;
    auto& map = tMenus.permanent;
    auto it = menu ? map.find(menu) : map.end();
    return it == map.end() ? nullptr : it->second;
}

// The permanent object wins, then an existing temporary one, and only then is a new one made, so
// repeated calls for a handle give the same pointer. A temporary object lives until DeleteTempMap
// or the end of the thread; callers must not delete it or keep it beyond that.
CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    if (CMenu* m = FromHandlePermanent(menu))
        return m;
    auto& temp = tMenus.temporary;
    auto it = temp.find(menu);
    if (it != temp.end())
        return it->second;
    CMenu* m = new CMenu;
    // Set directly, because Attach would enter the object in the permanent map and make it the
    // menu's owner.
    m->m_hMenu = menu;
    temp[menu] = m;
    return m;
}

void CMenu::DeleteTempMap()
{
    // Moved out first, so the thread's map is already empty while the objects are deleted. The
    // clear is needed because a moved-from map is in an unspecified state.
    auto map = std::move(tMenus.temporary);
    tMenus.temporary.clear();
    for (auto& [h, m] : map)
    {
        m->m_hMenu = nullptr;
        delete m;
    }
}

BOOL CMenu::Attach(HMENU menu)
{
    // An object holds one menu, and a menu has one permanent object per thread; a second Attach on
    // either side fails and changes nothing. A null handle fails too, which is how the create and
    // load methods report a failed system call.
    if (!menu || m_hMenu || FromHandlePermanent(menu))
        return FALSE;
    m_hMenu = menu;
    tMenus.permanent[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu && !tMenusGone)
    {
        auto it = tMenus.permanent.find(menu);
        // Erased only when the entry names this object, so detaching a temporary object cannot
        // drop the permanent object of the same menu.
        if (it != tMenus.permanent.end() && it->second == this)
            tMenus.permanent.erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(LPCSTR name)
{
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    return Attach(::LoadMenuA(module, name));
}

BOOL CMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCE(id));
}
BOOL CMenu::LoadMenuIndirect(const void* menuTemplate)
{
    return Attach(::LoadMenuIndirectA(menuTemplate));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, as the argument, so the map entry is gone before the system can reuse the
    // handle value for another menu.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::AppendMenuA(m_hMenu, flags, id, item);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::InsertMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::ModifyMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return ::EnableMenuItem(m_hMenu, item, enable);
}
UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    return ::CheckMenuItem(m_hMenu, item, check);
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
}

UINT CMenu::GetMenuItemCount() const
{
    int n = ::GetMenuItemCount(m_hMenu);
    return n < 0 ? UINT(-1) : UINT(n);
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}
UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    return ::GetMenuState(m_hMenu, id, flags);
}

int CMenu::GetMenuString(UINT id, LPSTR buffer, int size, UINT flags) const
{
    return ::GetMenuStringA(m_hMenu, id, buffer, size, flags);
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    // The first call only measures. For "Open" it gives 4, and the second call passes 5 to leave
    // room for the terminator. An absent or empty item leaves the text empty.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0)
    {
        text.Empty();
        return 0;
    }
    int got = ::GetMenuStringA(m_hMenu, id, text.GetBuffer(n), n + 1, flags);
    text.ReleaseBuffer(got < 0 ? 0 : got);
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    // A position without a submenu gives null. Otherwise the submenu still belongs to its parent
    // menu, and the object is usually a temporary one.
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

BOOL CMenu::GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::GetMenuItemInfoA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::SetMenuItemInfoA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::InsertMenuItem(UINT item, LPMENUITEMINFO info, BOOL byPosition)
{
    return ::InsertMenuItemA(m_hMenu, item, byPosition, info);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    // With TPM_RETURNCMD in the flags, the result is the chosen command's id, not just a success
    // flag.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, AfxGetSafeHwnd(owner), rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
