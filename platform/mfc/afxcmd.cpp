/*
 * Finds handlers in a class's message map, then in its base maps, and calls them with the
 * arguments their signatures take. OnCmdMsg splits a routed code into message and code, looks up
 * an entry and passes it to DispatchEntry, whose thunk restores the member's real type and unpacks
 * AFX_CALL. CCmdUI::DoUpdate enters by the same route to ask for a command's state.
 */
#include "platform/mfc/afxcmd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// ---- maps ---------------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The null thunk ends every entry loop, and the null base function in the map below ends the
    // chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfnThunk; ++e)
        {
            // The id is read through the pointer at lookup, so it may be registered after the map
            // is built; while it is still 0 the entry matches nothing.
            if (e->pnRegistered)
            {
                if (*e->pnRegistered == message && message != 0)
                    return e;
            }
            else if (e->nMessage == message && e->nCode == 0 && e->nID == 0)
                return e;
        }
    return nullptr;
}

// Both range ends count: an entry for 100 to 109 matches 100, 105 and 109. Earlier entries and
// derived maps win.
const AFX_MSGMAP_ENTRY* AfxFindCommandEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfnThunk; ++e)
            if (!e->pnRegistered && e->nMessage == message && e->nCode == code && id >= e->nID &&
                id <= e->nLastID)
                return e;
    return nullptr;
}

// The entry must come from this object's own map chain, since its member pointer was cast down
// from the mapped class.
BOOL CCmdTarget::DispatchEntry(const AFX_MSGMAP_ENTRY* entry, AFX_CALL& call)
{
    return entry->pfnThunk(this, entry->pfn, call);
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    UINT message, subCode;
    // Tested before the split because -1 would yield 0xFFFF in both halves and match no update
    // entry.
    if (code == CN_UPDATE_COMMAND_UI)
    {
        message = AFX_WM_COMMAND_;
        subCode = UINT(CN_UPDATE_COMMAND_UI);
    }
    else
    {
        // MAKELONG(5, WM_NOTIFY) gives message 0x004E and code 5; CN_COMMAND has a zero high word
        // and becomes WM_COMMAND.
        message = HIWORD(UINT(code));
        subCode = LOWORD(UINT(code));
        if (message == 0)
            message = AFX_WM_COMMAND_;
    }
    const AFX_MSGMAP_ENTRY* entry = AfxFindCommandEntry(GetMessageMap(), message, subCode, id);
    if (!entry)
        return FALSE;
    if (handlerInfo)
    {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    AFX_CALL call;
    call.message = message;
    call.nID = id;
    call.pExtra = extra;
    return DispatchEntry(entry, call);
}

// ---- thunks -------------------------------------------------------------------------------

namespace
{
template <class Sig> auto Member(AFX_PMSG p)
{
    return AfxFromPmsg<Sig>(p);
}

AFX_NOTIFY* Notify(AFX_CALL& call)
{
    return static_cast<AFX_NOTIFY*>(call.pExtra);
}
} // namespace

BOOL AfxThunk_v_v(CCmdTarget* t, AFX_PMSG p, AFX_CALL&)
{
    (t->*Member<void()>(p))();
    return TRUE;
}

// A FALSE from the handler becomes OnCmdMsg's result, so the command counts as not handled; the
// map search does not resume.
BOOL AfxThunk_b_v(CCmdTarget* t, AFX_PMSG p, AFX_CALL&)
{
    return (t->*Member<BOOL()>(p))();
}

BOOL AfxThunk_v_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    (t->*Member<void(UINT)>(p))(call.nID);
    return TRUE;
}

BOOL AfxThunk_b_u(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    return (t->*Member<BOOL(UINT)>(p))(call.nID);
}

BOOL AfxThunk_cmdui(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    CCmdUI* ui = static_cast<CCmdUI*>(call.pExtra);
    // Cleared first so that a request left from an earlier handler cannot count; ContinueRouting()
    // in this handler makes the result FALSE.
    ui->m_bContinueRouting = FALSE;
    (t->*Member<void(CCmdUI*)>(p))(ui);
    return !ui->m_bContinueRouting;
}

BOOL AfxThunk_notify(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    AFX_NOTIFY* n = Notify(call);
    (t->*Member<void(tagNMHDR*, LRESULT*)>(p))(n->pNMHDR, n->pResult);
    return TRUE;
}

BOOL AfxThunk_b_notify(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    AFX_NOTIFY* n = Notify(call);
    return (t->*Member<BOOL(tagNMHDR*, LRESULT*)>(p))(n->pNMHDR, n->pResult);
}

BOOL AfxThunk_v_u_notify(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    AFX_NOTIFY* n = Notify(call);
    (t->*Member<void(UINT, tagNMHDR*, LRESULT*)>(p))(call.nID, n->pNMHDR, n->pResult);
    return TRUE;
}

BOOL AfxThunk_b_u_notify(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    AFX_NOTIFY* n = Notify(call);
    return (t->*Member<BOOL(UINT, tagNMHDR*, LRESULT*)>(p))(call.nID, n->pNMHDR, n->pResult);
}

BOOL AfxThunk_l_wl(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    // The LRESULT travels back in call.result, apart from the handled flag.
    call.result = (t->*Member<LRESULT(WPARAM, LPARAM)>(p))(call.wParam, call.lParam);
    return TRUE;
}

BOOL AfxThunk_v_wl(CCmdTarget* t, AFX_PMSG p, AFX_CALL& call)
{
    (t->*Member<void(WPARAM, LPARAM)>(p))(call.wParam, call.lParam);
    return TRUE;
}

// ---- command update -----------------------------------------------------------------------

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pParentMenu(nullptr),
      m_pOther(nullptr), m_bEnableChanged(FALSE), m_bContinueRouting(FALSE), m_nIndexMax(0)
{
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // Separators and pop-ups have nothing to update.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL result = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (disableIfNoHandler && !m_bEnableChanged)
    {
        // Passing info makes this a lookup only, so the command itself does not run.
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        BOOL handler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(handler);
    }
    // Still the update handler's answer, even if the lookup found a command handler.
    return result;
}
