// The framework's tool bars: the dockable bar of frames with buttons of
// different widths, the plain control of dialogs and panels that updates
// itself at idle time, and groups of controls switched together.
//
// `GToolBar` lays out buttons of different widths itself (rows wrap at a plain separator, else
// after the button before the overflow; control place holders never wrap) and keeps a floating bar
// the user left in one row in one row across reloads. `GToolBarCtrl` updates its buttons at idle
// time through the message target's command routing and puts the prompt of the button under the
// mouse on information line 0.
#pragma once

#include "base/GCollection.h"
#include "gui/GIdler.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxext.h"

/// A button of a bar as its layout sees it.
struct TBButtonInfo
{
    TBBUTTON tbb{};
    CRect rc;
    int width = 0;
    int height = 0;
};

class GToolBar : public CToolBar, public GIdler
{
    DECLARE_DYNAMIC(GToolBar)
public:
    GToolBar();
    ~GToolBar() override;

    GToolBarLoader* getLoader() const { return m_pLoader; }
    GToolBarLoader* operator->() const { return m_pLoader; }
    operator GToolBarLoader*() const { return m_pLoader; }
    /// The bar as its tool-bar control.
    CToolBarCtrl* getCtrl() const;
    operator CToolBarCtrl*() const { return getCtrl(); }
    /// Commands and notifications go to `wnd` (null: the owning frame).
    void SentMessagesTo(CWnd* wnd);
    CWnd* getMessageTarget() const { return m_pMessageTarget; }
    HINSTANCE getModule() const;

    unsigned IndexToCommand(int index) const;
    void DeleteAllButtons();
    /// Non-zero also when the command is not on the bar.
    int DeleteButtonByID(unsigned id);
    void SetButtonCheckable(unsigned id);
    void DisableButtonWhenNoHandler(BOOL on) { m_bDisableIfNoHandler = on; }
    BOOL DisableButtonWhenNoHandler() const { return m_bDisableIfNoHandler; }
    void GetRectForAllBars(CRect& r) const;
    int getRestoreWidth() const { return m_nRestoreWidth; }

    /// The floating frame when the bar floats, else null.
    CWnd* getDockFrame() const;
    void RecalcButtonLayout();
    void RecalcFrameLayout();

    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

    void idle() override {}

    /// Layout of button records (public for the bar's owners and tests).
    static CSize CalcSize(TBButtonInfo* buttons, int count);
    static int WrapToolBar(TBButtonInfo* buttons, int count, int width);
    static void SizeToolBar(TBButtonInfo* buttons, int count, int length, bool vertical);

protected:
    void setLoader(GToolBarLoader* loader);
    bool GetButtonInfo(int index, TBButtonInfo* info) const;
    void SetButtonInfo(int index, TBButtonInfo* info);
    CSize CalcLayout(DWORD mode, int length = -1);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CWnd* m_pMessageTarget = nullptr;
    GToolBarLoader* m_pLoader = nullptr;
    BOOL m_bDisableIfNoHandler = FALSE;
    int m_nRestoreWidth = 0x7FFF;
    bool m_bDelayedButtonLayout = false;
};

class GToolBarCtrl : public CToolBarCtrl, public GIdler
{
    DECLARE_DYNAMIC(GToolBarCtrl)
public:
    /// Child, visible, tab stop, flat, tool tips, no divider, no resize, top.
    static constexpr DWORD kDefaultStyle = 0x50010945;

    GToolBarCtrl();
    ~GToolBarCtrl() override;

    /// Takes the place (and, with newId 0, the id) of the parent's child
    /// `placeholderId`, which is destroyed; 0 when there is none.
    BOOL Create(CWnd* parent, unsigned placeholderId, unsigned newId = 0, DWORD style = 0);
    /// A style of 0 is the stored bar style; another one is stored.
    BOOL Create(CWnd* parent, const CRect& rect, unsigned id, DWORD style = 0);
    void SetBarStyle(DWORD style) { m_dwBarStyle = style; }
    DWORD GetBarStyle() const { return m_dwBarStyle; }

    GToolBarLoader* getLoader() const { return m_pLoader; }
    GToolBarLoader* operator->() const { return m_pLoader; }
    operator GToolBarLoader*() const { return m_pLoader; }
    void SentMessagesTo(CWnd* wnd);
    CWnd* getMessageTarget() const { return m_pMessageTarget; }
    HINSTANCE getModule() const;

    unsigned IndexToCommand(int index) const;
    void DeleteAllButtons();
    int DeleteButtonByID(unsigned id);
    void SetButtonCheckable(unsigned id);
    void DisableButtonWhenNoHandler(BOOL on) { m_bDisableIfNoHandler = on; }
    void GetRectForAllBars(CRect& r) const;

    /// Routes a command update of every button to the message target.
    void UpdateButtons(BOOL disableIfNoHandler);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
    /// The prompt of the button under the mouse and the buttons' states;
    /// nothing while the bar is hidden (it gives up the prompt it holds).
    void idle() override;

    /// The control whose prompt is on information line 0 (null: none).
    static GToolBarCtrl* PromptOwner();

protected:
    void setLoader(GToolBarLoader* loader);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CWnd* m_pMessageTarget = nullptr;
    GToolBarLoader* m_pLoader = nullptr;
    BOOL m_bDisableIfNoHandler = FALSE;
    DWORD m_dwBarStyle = kDefaultStyle;
};

/// Enables or checks one command in a group of tool-bar controls.
class CButtonsControl : public TGCollection<CToolBarCtrl>
{
public:
    CButtonsControl() : TGCollection<CToolBarCtrl>(4, 4, false) {}
    void AddControl(CToolBarCtrl* ctrl) { insert(ctrl); }
    void Enable(unsigned id, bool on);
    void Check(unsigned id, bool on);
};
