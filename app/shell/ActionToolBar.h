// Tool bars of actions: the buttons, icons, texts and embedded controls of
// a tool-bar string ("name;Item;Item;..."), as a dockable bar and as a
// plain control placed in other windows. An item is an action's class name
// (a button, or the place of a control owner's control), a separator (an
// item beginning with a digit: its width, "0" the default), "Button" (no
// entry) or an unknown name, which gives a hidden button and stays in the
// string. Every edit changes the string and reloads the bar from it.
#pragma once

#include "gui/GToolBar.h"
#include "gui/GToolBarLoader.h"

class AbstractAction;

class GActionToolBarLoader : public GToolBarLoader
{
public:
    /// Pixels between an embedded control and the next button.
    static constexpr int kControlGap = 10;

    explicit GActionToolBarLoader(CToolBarCtrl* ctrl);
    explicit GActionToolBarLoader(GToolBar* bar);
    ~GActionToolBarLoader() override = default;

    /// A string of a name alone gives an empty bar that keeps the string.
    int LoadToolBar(HINSTANCE module, const GString& description, unsigned resourceId) override;
    using GToolBarLoader::LoadToolBar;
    /// Destroys the embedded controls, then unloads the buttons.
    void UnloadToolBar() override;
    int getControlGap() const { return m_nControlGap; }

    /// Whether an item of a tool-bar string is a separator (empty or
    /// beginning with a digit).
    static bool IsSeparatorItem(const char* item);
    /// Whether an item is the "Button" placeholder (any letter case).
    static bool IsButtonItem(const char* item);

protected:
    int BuildToolBar(unsigned* ids, int idCount, char** items, int itemCount,
                     GToolBarImages* images, TGVector<TBBUTTON>& buttons, TGVector<GString>& texts,
                     CImageList* lists[3]) override;
    /// Creates the controls of the control owners in their places.
    void OnToolBarLoaded() override;

private:
    int m_nControlGap = kControlGap;
};

/// The dockable bar of the tool-bar manager.
class GActionToolBar : public GToolBar
{
    DECLARE_DYNAMIC(GActionToolBar)
public:
    GActionToolBar();
    ~GActionToolBar() override = default;

    /// Shared by every action tool bar and control: true while the
    /// tool-bar dialog is open, when a plain click drags a button.
    static void SetEditState(bool on);
    static bool GetEditState();

    /// The action tool bar's loader.
    GActionToolBarLoader* getActionLoader() const;

protected:
    /// A right click opens the tool-bar manager's menu.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void replaceLoader(GActionToolBarLoader* loader) { setLoader(loader); }
};

/// The plain control of the main frame's bars and of editor windows.
class GActionToolBarCtrl : public GToolBarCtrl
{
    DECLARE_DYNAMIC(GActionToolBarCtrl)
public:
    GActionToolBarCtrl();
    ~GActionToolBarCtrl() override = default;

    GActionToolBarLoader* getActionLoader() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void replaceLoader(GActionToolBarLoader* loader) { setLoader(loader); }
};
