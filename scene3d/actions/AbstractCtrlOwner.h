// Actions that own controls on tool bars and editor bars (combo boxes,
// colour pickers): they create them, keep their window objects, get their
// commands and notifications, and update them. While an owner's notifications
// are locked, the messages its controls send are swallowed.
#pragma once

#include "base/GObject.h"
#include "platform/mfc/afxgeometry.h"
#include "scene3d/actions/AbstractAction.h"

#include <vector>

class CWnd;
class CFont;

class AbstractCtrlOwner : public AbstractAction
{
public:
    AbstractCtrlOwner();
    ~AbstractCtrlOwner() override;
    AbstractCtrlOwner(const AbstractCtrlOwner&) = delete;
    AbstractCtrlOwner& operator=(const AbstractCtrlOwner&) = delete;

    /// Ten identifiers: one per control of the owner on one parent.
    int getIDCount() const override;
    void set_ID(unsigned first) override;
    bool isAcceptID(unsigned candidate) const override;
    unsigned long GetHelpID() const override;

    /// A message of one of the owner's controls; non-zero when handled.
    virtual int OnCmdMsg(CWnd* control, int code, bool notify, WPARAM wparam, LPARAM lparam,
                         LRESULT* result);
    /// A new control on `parent` at `position` with identifier `id`.
    virtual CWnd* CreateCtrl(CWnd* parent, bool, CPoint position, unsigned id);
    virtual void ResetCtrl(CWnd* control);
    virtual void UpdateCtrl(CWnd* control);
    virtual CSize getCtrlSize(bool);

    int LockNotify();
    /// Not below 0.
    int UnlockNotify();
    int NotifyLocked() const { return notify_lock; }

    CWnd* getCtrl(int index) const;
    int getCtrlCount() const { return int(controls.size()); }
    /// The owner deletes the window object when it is removed.
    int InsertCtrl(CWnd* control);
    void RemoveCtrl(int index);
    /// Index of the control with that window, -1 when none.
    int FindCtrl(HWND window) const;
    /// The first free identifier of the range on `parent`; 0 when all are
    /// taken.
    unsigned getNextCtrlID(CWnd* parent) const;
    /// Removes the controls whose windows are gone.
    void Flush();
    void UpdateCtrls(CWnd* except, bool reset);
    /// Dispatches a message of one of the controls (see ProcessCmdMsg).
    int OnCmdMsg(bool notify, WPARAM wparam, LPARAM lparam, LRESULT* result);

    static AbstractCtrlOwner* GetAt(int index);
    static int GetCount();
    static AbstractCtrlOwner* GetByName(const GString& class_name);
    static AbstractCtrlOwner* GetByID(unsigned id);
    static AbstractCtrlOwner* GetByHWND(HWND window);
    /// For WM_COMMAND (notify false, the control in lparam) and WM_NOTIFY
    /// (notify true, lparam points to the NMHDR): non-zero when an owner
    /// handled or swallowed the message, 0 for the normal routing.
    static int ProcessCmdMsg(bool notify, WPARAM wparam, LPARAM lparam, LRESULT* result);
    static bool UpdateByName(const GString& class_name, bool reset);
    static void UpdateAll(bool reset);
    static HWND getLockedCtrl();
    /// Returns the control locked before.
    static HWND setLockedCtrl(HWND window);
    /// The controls' font; true: the medium-weight one.
    static CFont* getFont(bool medium);

    static const GHelpObject m_helpObject;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()

protected:
    std::vector<CWnd*> controls;
    int notify_lock = 0;
    unsigned last_id = 0;
};

/// Locks an owner's notifications and swallows one control's messages for
/// its lifetime (or until Unlock / UnlockCtrl).
class CtrlOwnerNotifyLocker
{
public:
    CtrlOwnerNotifyLocker(AbstractCtrlOwner* owner, HWND control);
    CtrlOwnerNotifyLocker(AbstractCtrlOwner* owner, CWnd* control);
    ~CtrlOwnerNotifyLocker();
    CtrlOwnerNotifyLocker(const CtrlOwnerNotifyLocker&) = delete;
    CtrlOwnerNotifyLocker& operator=(const CtrlOwnerNotifyLocker&) = delete;

    void Unlock();
    void UnlockCtrl();

private:
    TGPointer<AbstractCtrlOwner> m_owner;
    bool m_replaced = false;
    HWND m_previous = nullptr;
};
