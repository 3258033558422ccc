// Command targets, message maps and command-update objects.
//
// A class that handles messages declares a map and fills it in a source
// file, in the order in which entries are searched:
//
//     class CPlantDlg : public CDialog
//     {
//         DECLARE_MESSAGE_MAP()
//         void OnApply();
//         void OnUpdateApply(CCmdUI* ui);
//         LRESULT OnRedraw(WPARAM, LPARAM);
//     };
//     BEGIN_MESSAGE_MAP(CPlantDlg, CDialog)
//         ON_COMMAND(ID_APPLY, OnApply)
//         ON_UPDATE_COMMAND_UI(ID_APPLY, OnUpdateApply)
//         ON_MESSAGE(1026, OnRedraw)
//     END_MESSAGE_MAP()
//
// Each entry names a member of the class (or of one of its bases) and is
// checked against the handler signature of its macro at compile time. A
// class's map is searched first, then its base class's map, and so on.
//
// Command routing: OnCmdMsg(id, code, extra, info) finds the handler of a
// command (code CN_COMMAND, or a control notification code), of an update
// request (CN_UPDATE_COMMAND_UI, extra is the CCmdUI), of a notification
// (code `MAKELONG`(notify code, WM_NOTIFY), extra an AFX_NOTIFY) or of a
// reflected message (code `MAKELONG`(code, WM_REFLECT_BASE + message)). With
// a non-null info it only reports the handler (target and member) without
// calling it. Classes override OnCmdMsg to pass what they do not handle on
// to other targets.
#pragma once

#include "platform/mfc/afxobject.h"
#include "platform/windef.h"

#include <bit>

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;
struct tagNMHDR;

typedef void (CCmdTarget::*AFX_PMSG)();

// ---- messages and codes of the framework ---------------------------------------------
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
/// Messages a parent reflects back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00

// Private messages of the framework.
#define WM_QUERYAFXWNDPROC 0x0360
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_HELPHITTEST 0x0366
#define WM_EXITHELPMODE 0x0367
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
#define WM_QUERYCENTERWND 0x036B
#define WM_DISABLEMODAL 0x036C
#define WM_FLOATSTATUS 0x036D
#define WM_ACTIVATETOPLEVEL 0x036E

/// Help contexts: command ids, resource ids and control ids are offset.
#define HID_BASE_COMMAND 0x00010000UL
#define HID_BASE_RESOURCE 0x00020000UL
#define HID_BASE_PROMPT 0x00030000UL
#define HID_BASE_NCAREAS 0x00040000UL
#define HID_BASE_CONTROL 0x00050000UL
#define HID_BASE_DISPATCH 0x00060000UL

struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

/// The extra data of a WM_NOTIFY routed through OnCmdMsg.
struct AFX_NOTIFY
{
    LRESULT* pResult;
    tagNMHDR* pNMHDR;
};

/// Everything a handler may need from the message that reached it.
struct AFX_CALL
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;
    void* pExtra = nullptr;
    LRESULT result = 0;
};

/// Calls the member of an entry with the arguments its signature takes;
/// returns whether the message counts as handled.
typedef BOOL (*AFX_THUNK)(CCmdTarget* target, AFX_PMSG member, AFX_CALL& call);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;            // window message (WM_COMMAND, WM_NOTIFY, reflected ...)
    UINT nCode;               // control or notification code, CN_UPDATE_COMMAND_UI
    UINT nID;                 // first control or command id (0 for window messages)
    UINT nLastID;             // last id of a range
    const UINT* pnRegistered; // a registered message: the variable holding its id
    AFX_THUNK pfnThunk;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

/// The first entry of the map chain for a window message (registered
/// messages included); null when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message);
/// The first entry for a command-like message with code and id.
const AFX_MSGMAP_ENTRY* AfxFindCommandEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                            UINT id);

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    /// Routes a command, update request or notification to this target's
    /// map (see the top of this file); TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

    /// Runs one map entry found for this object.
    BOOL DispatchEntry(const AFX_MSGMAP_ENTRY* entry, AFX_CALL& call);

    /// The hourglass while something long runs (counted).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

/// Command-update object: a command's enabled, checked and text state is
/// asked from the handlers through OnCmdMsg(id, CN_UPDATE_COMMAND_UI, this).
/// The base applies the state to a menu item (m_pMenu, m_nIndex) or to a
/// window (m_pOther); derived classes apply it elsewhere.
class CCmdUI
{
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    /// 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCSTR text);
    /// Lets the next target in the routing handle the update too.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    /// Asks `target` for the state; when nobody sets the enabled state and
    /// disableIfNoHandler is TRUE, the command is enabled exactly when some
    /// target has a handler for it. TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
    /// Every item of a menu about to open, asked from `target` as a frame
    /// asks for its menus (a pop-up by its first item, never disabled for
    /// want of a handler; system commands never disabled).
    static void UpdateMenu(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID;
    UINT m_nIndex;
    CMenu* m_pMenu;
    CMenu* m_pSubMenu;
    CMenu* m_pParentMenu;
    CWnd* m_pOther;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
    UINT m_nIndexMax;
};

// ---- declaring and filling maps -----------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        typedef theClass ThisClass;                                                                \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

// clang-format off
#define END_MESSAGE_MAP()                                                                          \
            {0, 0, 0, 0, nullptr, nullptr, nullptr}};                                              \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, messageEntries};   \
        return &messageMap;                                                                        \
    }
// clang-format on

/// The member pointer type R (T::*)(A...) of a signature R(A...).
template <class Sig> struct AfxMemberOf;
template <class R, class... A> struct AfxMemberOf<R(A...)>
{
    template <class T> using Of = R (T::*)(A...);
};

/// A member pointer of any signature of CCmdTarget in the generic form, and
/// back (all have the same size and layout).
template <class R, class... A> inline AFX_PMSG AfxToPmsg(R (CCmdTarget::*member)(A...))
{
    return std::bit_cast<AFX_PMSG>(member);
}
template <class Sig>
inline typename AfxMemberOf<Sig>::template Of<CCmdTarget> AfxFromPmsg(AFX_PMSG p)
{
    return std::bit_cast<typename AfxMemberOf<Sig>::template Of<CCmdTarget>>(p);
}

/// A handler of the class being mapped (or of one of its bases derived from
/// CCmdTarget), checked against its signature and stored in the generic form.
#define AFX_HANDLER(Sig, memberFxn)                                                                \
    AfxToPmsg(static_cast<AfxMemberOf<Sig>::Of<CCmdTarget>>(&ThisClass::memberFxn))

#define AFX_ENTRY(message, code, first, last, thunk, Sig, memberFxn)                               \
    {UINT(message),                                                                                \
     UINT(code),                                                                                   \
     UINT(first),                                                                                  \
     UINT(last),                                                                                   \
     nullptr,                                                                                      \
     &thunk,                                                                                       \
     AFX_HANDLER(Sig, memberFxn)},

// Thunks of the common signatures.
BOOL AfxThunk_v_v(CCmdTarget*, AFX_PMSG, AFX_CALL&);        // void ()
BOOL AfxThunk_b_v(CCmdTarget*, AFX_PMSG, AFX_CALL&);        // BOOL ()
BOOL AfxThunk_v_u(CCmdTarget*, AFX_PMSG, AFX_CALL&);        // void (UINT id)
BOOL AfxThunk_b_u(CCmdTarget*, AFX_PMSG, AFX_CALL&);        // BOOL (UINT id)
BOOL AfxThunk_cmdui(CCmdTarget*, AFX_PMSG, AFX_CALL&);      // void (CCmdUI*)
BOOL AfxThunk_notify(CCmdTarget*, AFX_PMSG, AFX_CALL&);     // void (NMHDR*, LRESULT*)
BOOL AfxThunk_b_notify(CCmdTarget*, AFX_PMSG, AFX_CALL&);   // BOOL (NMHDR*, LRESULT*)
BOOL AfxThunk_v_u_notify(CCmdTarget*, AFX_PMSG, AFX_CALL&); // void (UINT, NMHDR*, LRESULT*)
BOOL AfxThunk_b_u_notify(CCmdTarget*, AFX_PMSG, AFX_CALL&); // BOOL (UINT, NMHDR*, LRESULT*)
BOOL AfxThunk_l_wl(CCmdTarget*, AFX_PMSG, AFX_CALL&);       // LRESULT (WPARAM, LPARAM)
BOOL AfxThunk_v_wl(CCmdTarget*, AFX_PMSG, AFX_CALL&);       // void (WPARAM, LPARAM)

#define AFX_WM_COMMAND_ 0x0111
#define AFX_WM_NOTIFY_ 0x004E

// Commands (menus, accelerators, buttons) and their update handlers.
#define ON_COMMAND(id, memberFxn)                                                                  \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_COMMAND, id, id, AfxThunk_v_v, void(), memberFxn)
#define ON_COMMAND_EX(id, memberFxn)                                                               \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_COMMAND, id, id, AfxThunk_b_u, BOOL(UINT), memberFxn)
#define ON_COMMAND_RANGE(first, last, memberFxn)                                                   \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_COMMAND, first, last, AfxThunk_v_u, void(UINT), memberFxn)
#define ON_COMMAND_EX_RANGE(first, last, memberFxn)                                                \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_COMMAND, first, last, AfxThunk_b_u, BOOL(UINT), memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_UPDATE_COMMAND_UI, id, id, AfxThunk_cmdui, void(CCmdUI*),        \
              memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, memberFxn)                                         \
    AFX_ENTRY(AFX_WM_COMMAND_, CN_UPDATE_COMMAND_UI, first, last, AfxThunk_cmdui, void(CCmdUI*),   \
              memberFxn)

// Notifications of child controls through WM_COMMAND (code in the high word).
#define ON_CONTROL(code, id, memberFxn)                                                            \
    AFX_ENTRY(AFX_WM_COMMAND_, WORD(code), id, id, AfxThunk_v_v, void(), memberFxn)
#define ON_CONTROL_RANGE(code, first, last, memberFxn)                                             \
    AFX_ENTRY(AFX_WM_COMMAND_, WORD(code), first, last, AfxThunk_v_u, void(UINT), memberFxn)

// Notifications of child controls through WM_NOTIFY.
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    AFX_ENTRY(AFX_WM_NOTIFY_, WORD(code), id, id, AfxThunk_notify, void(tagNMHDR*, LRESULT*),      \
              memberFxn)
#define ON_NOTIFY_RANGE(code, first, last, memberFxn)                                              \
    AFX_ENTRY(AFX_WM_NOTIFY_, WORD(code), first, last, AfxThunk_v_u_notify,                        \
              void(UINT, tagNMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_EX(code, id, memberFxn)                                                          \
    AFX_ENTRY(AFX_WM_NOTIFY_, WORD(code), id, id, AfxThunk_b_u_notify,                             \
              BOOL(UINT, tagNMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_EX_RANGE(code, first, last, memberFxn)                                           \
    AFX_ENTRY(AFX_WM_NOTIFY_, WORD(code), first, last, AfxThunk_b_u_notify,                        \
              BOOL(UINT, tagNMHDR*, LRESULT*), memberFxn)

// A control handling its own notifications, reflected to it by its parent.
// The _EX forms return FALSE to let the parent see the notification too.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
    AFX_ENTRY(WM_REFLECT_BASE + AFX_WM_COMMAND_, WORD(code), 0, 0, AfxThunk_v_v, void(), memberFxn)
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                     \
    AFX_ENTRY(WM_REFLECT_BASE + AFX_WM_COMMAND_, WORD(code), 0, 0, AfxThunk_b_v, BOOL(), memberFxn)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                         \
    AFX_ENTRY(WM_REFLECT_BASE + AFX_WM_NOTIFY_, WORD(code), 0, 0, AfxThunk_notify,                 \
              void(tagNMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                      \
    AFX_ENTRY(WM_REFLECT_BASE + AFX_WM_NOTIFY_, WORD(code), 0, 0, AfxThunk_b_notify,               \
              BOOL(tagNMHDR*, LRESULT*), memberFxn)

// Any window message by number, and registered messages by the variable
// that holds their id (read when a message arrives).
#define ON_MESSAGE(message, memberFxn)                                                             \
    AFX_ENTRY(message, 0, 0, 0, AfxThunk_l_wl, LRESULT(WPARAM, LPARAM), memberFxn)
// clang-format off
#define ON_REGISTERED_MESSAGE(idVariable, memberFxn)                                               \
    {0xC000, 0, 0, 0, &(idVariable), &AfxThunk_l_wl,                                               \
     AFX_HANDLER(LRESULT(WPARAM, LPARAM), memberFxn)},
// clang-format on

// Messages posted to a thread (CWinThread maps).
#define ON_THREAD_MESSAGE(message, memberFxn)                                                      \
    AFX_ENTRY(message, 0, 0, 0, AfxThunk_v_wl, void(WPARAM, LPARAM), memberFxn)
#define ON_REGISTERED_THREAD_MESSAGE(idVariable, memberFxn)                                        \
    {0xC000, 0, 0, 0, &(idVariable), &AfxThunk_v_wl, AFX_HANDLER(void(WPARAM, LPARAM), memberFxn)},
