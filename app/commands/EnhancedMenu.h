// Menus whose items may name an action by its class name: an item of
// command id 1 carries the class name as its text and is bound, when the
// menu is loaded, to the action's command id and its menu text or a text
// of a ";" list.
//
// A menu item of id 1 names an action by class: `GEnhancedMenu::MapMenuCommands` gives it the
// action's command id and its menu text, or the next text of a ";" list (which ends at its first
// empty text; a pop-up starts it again); an unknown class still changes its item, to id 0 and
// "Error: no context for this ID". The main frame binds menu 14007 so when it loads it.
//
// A tool-bar string ("name;item;...") is the whole state of an action tool bar:
// `GActionToolBarLoader::BuildToolBar` makes a button per action (its icon, else its menu text
// shown), a separator per item beginning with a digit (its width, "0" the default), nothing for
// "Button", the place of a control owner's control (created after the load, big above images of 24
// pixels) and a hidden button for an unknown name, which stays in the string; a string of a name
// alone gives an empty bar that keeps it.
//
// The frame's own picture strips (`MainFrameToolbar.pix`, `ToolPaletteToolbar.pix`,
// `ControlPanelToolbar.pix`) are also registered as action strips, and `PEPageHelp.pix` for the
// page help, so the actions of the manager's "Main", "Object", "Viewports" and "Windows" bars show
// these pictures (scaled to the bar's size by the nearest pixel).
#pragma once

#include "platform/mfc/afxwin.h"

class GEnhancedMenu : public CMenu
{
public:
    /// The command id of an item that names an action in its text.
    static constexpr UINT kActionItemId = 1;

    GEnhancedMenu() = default;
    ~GEnhancedMenu() override = default;
    using CMenu::LoadMenuA;

    /// Binds the action items of `menu`, their texts taken in turn from
    /// the ";" list `names` (which ends at its first empty text); a
    /// pop-up starts the list again. Items beyond the list keep the
    /// actions' own texts.
    virtual void MapMenuCommands(CMenu* menu, const char* names);
    /// The menu from `module` (a name or an id), attached and bound with
    /// string `namesId` of that module (0: no list). FALSE, nothing bound,
    /// when the module has no such menu.
    virtual BOOL LoadMenuA(HINSTANCE module, UINT menuId, UINT namesId);
    virtual BOOL LoadMenuA(HINSTANCE module, LPCSTR menuName, UINT namesId);
    /// The same from the module the framework's resource search finds.
    virtual BOOL LoadMenuA(UINT menuId, UINT namesId);
    virtual BOOL LoadMenuA(LPCSTR menuName, UINT namesId);
    virtual void map_commands(CMenu* menu, HINSTANCE module, UINT namesId);
    /// The list is string `namesId` of the application's resources.
    virtual void map_commands(CMenu* menu, UINT namesId);

    /// Binds every action item with the action's own text.
    static void MapMenuCommands(CMenu* menu);

    /// The first pop-up of menu `menuId` of `module`, bound with its list
    /// `namesId`, goes item by item to the end of `target`. FALSE, nothing
    /// added, without a target or such a menu.
    static BOOL AppendFirstPopup(CMenu* target, HINSTANCE module, UINT menuId, UINT namesId);
};
