// The creation tool bar: one button per creator of the application, its
// string rebuilt from the creators at every load (grouped by object type,
// a separator between the groups), as a dockable bar of the tool-bar
// manager and as the control of the main frame's left bar.
#pragma once

#include "app/frame/ActionToolBar.h"
#include "app/module/Forward.h"
#include "base/InstalledHook.h"

#include <vector>

class GCreationToolBarLoader : public GActionToolBarLoader
{
public:
    explicit GCreationToolBarLoader(CToolBarCtrl* ctrl) : GActionToolBarLoader(ctrl) {}
    explicit GCreationToolBarLoader(GToolBar* bar) : GActionToolBarLoader(bar) {}

    /// Ignores `description` and `resourceId`: loads the string built from
    /// the application's creators, from the application library's module.
    int LoadToolBar(HINSTANCE module, const GString& description, unsigned resourceId) override;
    using GToolBarLoader::LoadToolBar;

    /// "Creation;" and the creators' actions, ordered by object type and
    /// then by name as unsigned bytes, "0;" before each new type; creators
    /// of the hidden type are left out.
    static GString BuildString(const std::vector<G3D_Creator*>& creators);

    /// How the application's creators are found (null: none); the
    /// application installs it once.
    using CreatorsFinder = const std::vector<G3D_Creator*>* (*)();
    using CreatorsFinderHook = GHook<CreatorsFinder, GCreationToolBarLoader>;
};

class GCreationToolBar : public GActionToolBar
{
    DECLARE_DYNAMIC(GCreationToolBar)
public:
    GCreationToolBar();
};

class GCreationToolBarCtrl : public GActionToolBarCtrl
{
    DECLARE_DYNAMIC(GCreationToolBarCtrl)
public:
    /// Visible child, tab stop, flat, wrapable, tool tips, no divider, no
    /// resize, top.
    static constexpr DWORD kCreationStyle = 0x50010B45;
    GCreationToolBarCtrl();
};
