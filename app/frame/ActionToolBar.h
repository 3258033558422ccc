// Tool bars of actions: the buttons, icons, texts and embedded controls of
// a tool-bar string ("name;Item;Item;..."), as a dockable bar and as a
// plain control placed in other windows. An item is an action's class name
// (a button, or the place of a control owner's control), a separator (an
// item beginning with a digit: its width, "0" the default), "Button" (no
// entry) or an unknown name, which gives a hidden button and stays in the
// string. Every edit changes the string and reloads the bar from it.
#pragma once

#include "gui/responders/GWndDropTarget.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "scene3d/module/Forward.h"

class CImageList;

/// The drag format of action buttons, "MV_ACTION" (in-process only: the
/// data travels inside a GMover).
unsigned short ActionClipFormat();

/// What a dragged button carries.
struct ActionDragData
{
    /// The button's index in the source GActionToolBar; -1 from a control
    /// or the dialog's action list.
    int index = -1;
    /// The string item of the button, or the action's class name.
    GString name;
    AbstractAction* action = nullptr;
};

/// The drag data of a data object in the action format, or null.
ActionDragData* GetActionDragData(COleDataObject* data);
/// Runs a drag of `drag` from `source` with copy or move; the effect.
DROPEFFECT DragAction(CWnd* source, ActionDragData& drag);
/// Whether a click with the mouse flags (Alt as 0x20) drags a button: the
/// edit state equals the click having no modifier.
bool IsDragGesture(unsigned flags);
/// The mouse flags of a click with Alt added as 0x20 when it is held.
unsigned WithAlt(unsigned flags);

class GActionToolBarLoader : public GToolBarLoader
{
public:
    /// Pixels between an embedded control and the next button.
    static constexpr int kControlGap = 10;
    /// The key of registered image strips whose pictures go to the
    /// actions they name rather than to tool bars.
    static constexpr int kActionStripKey = 1;

    explicit GActionToolBarLoader(CToolBarCtrl* ctrl);
    explicit GActionToolBarLoader(GToolBar* bar);
    ~GActionToolBarLoader() override = default;

    /// A string of a name alone gives an empty bar that keeps the string.
    int LoadToolBar(HINSTANCE module, const GString& description, unsigned resourceId) override;
    using GToolBarLoader::LoadToolBar;
    /// Destroys the embedded controls, then unloads the buttons.
    void UnloadToolBar() override;
    int getControlGap() const { return m_nControlGap; }
    /// Takes effect at the next load.
    void setControlGap(int gap) { m_nControlGap = gap; }

    /// Whether an item of a tool-bar string is a separator (empty or
    /// beginning with a digit).
    static bool IsSeparatorItem(const char* item);
    /// Whether an item is the "Button" placeholder (any letter case).
    static bool IsButtonItem(const char* item);
    /// The string item (0 the first after the name) of button `button`,
    /// counting the separators and skipping the "Button" items; the item
    /// count for a button after the last, -1 for none.
    int ItemOfButton(int button) const;
    /// Gives each action named by a registered action strip the strip's
    /// picture at the action's place in it (separators take none, "Button"
    /// takes one unused), inserted in the action's icon list before its
    /// first holder of resource pictures; the strips then leave the
    /// registry. A strip none of whose actions is known yet stays for a
    /// later call. Every build calls it.
    static void ConvertActionStrips();

protected:
    int BuildToolBar(unsigned* ids, int idCount, char** items, int itemCount,
                     GToolBarImages* images, TGVector<TBBUTTON>& buttons, TGVector<GString>& texts,
                     CImageList* lists[3]) override;
    /// Creates the controls of the control owners in their places.
    void OnToolBarLoaded() override;

private:
    int m_nControlGap = kControlGap;
};

/// The dockable bar of the tool-bar manager; buttons are dragged off it,
/// onto it and inside it.
class GActionToolBar : public GToolBar, public GWndDropTarget
{
    DECLARE_DYNAMIC(GActionToolBar)
public:
    GActionToolBar();
    ~GActionToolBar() override;

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave() override;
    DROPEFFECT OnDragScroll(DWORD keyState, CPoint point) override;
    /// Whether a drag image is shown over the bar.
    bool isShowingDragImage() const { return m_bDragImage; }

    /// The first button whose rectangle holds the point; -1.
    int getDragIndex(CPoint point) const;
    /// The button under the point, or after the last one when the point
    /// lies right of its middle and the drop is no self move; -1.
    int getDropIndex(CPoint point, bool selfMove) const;

    /// Shared by every action tool bar and control: true while the
    /// tool-bar dialog is open, when a plain click drags a button.
    static void SetEditState(bool on);
    static bool GetEditState();

    /// The action tool bar's loader.
    GActionToolBarLoader* getActionLoader() const;

protected:
    /// Clicks in drag mode drag a button; a right click opens the tool-bar
    /// manager's menu.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void replaceLoader(GActionToolBarLoader* loader) { setLoader(loader); }

private:
    /// Drags the button under the point; false when none is there.
    bool StartDrag(CPoint point);
    void EndDragImage();

    bool m_bDragImage = false;
    CImageList* m_pDragList = nullptr;
};

/// The plain control of the main frame's bars and of editor windows.
class GActionToolBarCtrl : public GToolBarCtrl
{
    DECLARE_DYNAMIC(GActionToolBarCtrl)
public:
    GActionToolBarCtrl();
    ~GActionToolBarCtrl() override = default;

    GActionToolBarLoader* getActionLoader() const;

    int getDragIndex(CPoint point) const;

protected:
    /// Clicks in drag mode drag a copy of a button; the control never changes.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void replaceLoader(GActionToolBarLoader* loader) { setLoader(loader); }
};

/// Takes dragged buttons to discard them: a drop reports a move, so the
/// source removes its button.
class GActionDropTarget : public GWndDropTarget
{
public:
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
};
