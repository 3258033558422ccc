/*
 * Keeps a process-wide list of control owners and routes command and notify messages from a
 * control's window to the owner that holds it. Owners join the list when constructed and leave it
 * when destroyed, and the static lookups walk it in construction order. A message goes from
 * ProcessCmdMsg, which finds the owner by window handle, to the four-argument OnCmdMsg, which
 * applies the locks and extracts the code, and then to the virtual six-argument one. Two locks
 * swallow messages by answering 1: a counter in each owner and one window handle shared by them
 * all. CtrlOwnerNotifyLocker holds both for a scope.
 */
#include "scene3d/actions/AbstractCtrlOwner.h"

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"
#include "platform/windows.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>

G_IMPLEMENT_ABSTRACT_META(AbstractCtrlOwner, AbstractAction, &g_h3DModule)
ACTION_IMPLEMENT_INFO(AbstractCtrlOwner)

const GHelpObject AbstractCtrlOwner::m_helpObject(&g_h3DModule, 10031);

namespace
{
/// Never destroyed: owners built by an application's action manager go
/// with the application object, after the statics made later than it.
std::vector<AbstractCtrlOwner*>& Owners()
{
    // Made on first use, so an owner constructed during static initialisation of another source
    // finds the list ready.
    static auto* const owners = new std::vector<AbstractCtrlOwner*>;
    return *owners;
}

// At most one window is locked at a time; ProcessCmdMsg tests it before it looks for an owner.
HWND gLockedCtrl = nullptr;

/// The control a message comes from.
HWND Sender(bool notify, LPARAM lparam)
{
    // For WM_COMMAND, lparam is null when a menu or an accelerator sent it; such a command finds
    // no owner and takes the normal routing.
    if (!notify)
        return reinterpret_cast<HWND>(lparam);
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    return header ? header->hwndFrom : nullptr;
}
} // namespace

AbstractCtrlOwner::AbstractCtrlOwner()
{
    Owners().push_back(this);
}

AbstractCtrlOwner::~AbstractCtrlOwner()
{
    // The owner leaves the list first, so a message sent while its windows are being destroyed no
    // longer reaches it through the static lookups.
    auto& owners = Owners();
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
    while (!controls.empty())
        RemoveCtrl(int(controls.size()) - 1);
}

int AbstractCtrlOwner::getIDCount() const
{
    return 10;
}

void AbstractCtrlOwner::set_ID(unsigned first)
{
    AbstractAction::set_ID(first);
    // The range includes both ends: first 100 with ten identifiers gives 100 to 109. getIDCount is
    // virtual, so a derived class that changes it changes the range too.
    last_id = first + unsigned(getIDCount()) - 1;
}

bool AbstractCtrlOwner::isAcceptID(unsigned candidate) const
{
    return candidate >= id && candidate <= last_id;
}

unsigned long AbstractCtrlOwner::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

int AbstractCtrlOwner::OnCmdMsg(CWnd*, int, bool, WPARAM, LPARAM, LRESULT*)
{
    return 0;
}

CWnd* AbstractCtrlOwner::CreateCtrl(CWnd*, bool, CPoint, unsigned)
{
    return nullptr;
}

void AbstractCtrlOwner::ResetCtrl(CWnd*) {}

void AbstractCtrlOwner::UpdateCtrl(CWnd*) {}

CSize AbstractCtrlOwner::getCtrlSize(bool)
{
    return CSize(0, 0);
}

int AbstractCtrlOwner::LockNotify()
{
    // Locks nest; each LockNotify needs its own UnlockNotify before messages pass again.
    return ++notify_lock;
}

int AbstractCtrlOwner::UnlockNotify()
{
    // Without this test a surplus unlock would leave −1, and the next LockNotify would then count
    // up to 0, which means unlocked.
    if (notify_lock > 0)
        --notify_lock;
    return notify_lock;
}

CWnd* AbstractCtrlOwner::getCtrl(int index) const
{
    return index >= 0 && index < getCtrlCount() ? controls[size_t(index)] : nullptr;
}

int AbstractCtrlOwner::InsertCtrl(CWnd* control)
{
    // The control must come from new and be inserted once, because RemoveCtrl deletes what each
    // entry points to.
    controls.push_back(control);
    return getCtrlCount() - 1;
}

void AbstractCtrlOwner::RemoveCtrl(int index)
{
    if (index < 0 || index >= getCtrlCount())
        return;
    CWnd* control = controls[size_t(index)];
    // The entry goes before the object is deleted, so FindCtrl cannot meet a half-destroyed
    // control. Later controls move down by one index.
    controls.erase(controls.begin() + index);
    delete control;
}

int AbstractCtrlOwner::FindCtrl(HWND window) const
{
    // A control without a window has a null m_hWnd, which a search for null would match.
    if (!window)
        return -1;
    for (int i = getCtrlCount() - 1; i >= 0; --i)
        if (controls[size_t(i)] && controls[size_t(i)]->m_hWnd == window)
            return i;
    return -1;
}

unsigned AbstractCtrlOwner::getNextCtrlID(CWnd* parent) const
{
    if (!parent)
        return 0;
    // With range 100 to 109 and controls 100 and 101 already on the parent, this returns 102. Only
    // the parent's direct children are looked at, so another bar can use the same identifiers.
    for (unsigned candidate = id; candidate <= last_id; ++candidate)
        if (!::GetDlgItem(parent->m_hWnd, int(candidate)))
            return candidate;
    return 0;
}

void AbstractCtrlOwner::Flush()
{
    // Runs backwards, because RemoveCtrl shifts only the entries behind the removed one, and those
    // have been visited.
    for (int i = getCtrlCount() - 1; i >= 0; --i)
    {
        CWnd* control = controls[size_t(i)];
        if (!control || !::IsWindow(control->m_hWnd))
            RemoveCtrl(i);
    }
}

void AbstractCtrlOwner::UpdateCtrls(CWnd* except, bool reset)
{
    Flush();
    // Iterates over a copy, so a control inserted by ResetCtrl or UpdateCtrl does not invalidate
    // the loop.
    for (CWnd* control : std::vector<CWnd*>(controls))
    {
        if (control == except)
            continue;
        if (reset)
            ResetCtrl(control);
        else
            UpdateCtrl(control);
    }
}

int AbstractCtrlOwner::OnCmdMsg(bool notify, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    HWND sender = Sender(notify, lparam);
    if (sender && sender == gLockedCtrl)
        return 1;
    const int index = FindCtrl(sender);
    if (index < 0)
        return 0;
    // Tested after the search: a locked owner swallows its own controls' messages but still
    // answers 0 for those of others.
    if (notify_lock != 0)
        return 1;
    // WM_COMMAND has the code in the high word of wparam: 0x00010064 is code 1 from identifier
    // 100. The codes of common controls in NMHDR are unsigned and become negative here.
    const int code = notify ? int(reinterpret_cast<const NMHDR*>(lparam)->code) : HIWORD(wparam);
    LRESULT scratch = 0;
    // The override gets a valid result pointer even when the caller passed null; the scratch value
    // is then dropped.
    return OnCmdMsg(getCtrl(index), code, notify, wparam, lparam, result ? result : &scratch);
}

AbstractCtrlOwner* AbstractCtrlOwner::GetAt(int index)
{
    const auto& owners = Owners();
    return index >= 0 && size_t(index) < owners.size() ? owners[size_t(index)] : nullptr;
}

int AbstractCtrlOwner::GetCount()
{
    return int(Owners().size());
}

AbstractCtrlOwner* AbstractCtrlOwner::GetByName(const GString& class_name)
{
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    if (!meta)
        return nullptr;
    for (AbstractCtrlOwner* owner : Owners())
        if (owner->hasTheSameClassAs(*meta))
            return owner;
    return nullptr;
}

AbstractCtrlOwner* AbstractCtrlOwner::GetByID(unsigned candidate)
{
    for (AbstractCtrlOwner* owner : Owners())
        if (owner->isAcceptID(candidate))
            return owner;
    return nullptr;
}

AbstractCtrlOwner* AbstractCtrlOwner::GetByHWND(HWND window)
{
    if (!window)
        return nullptr;
    for (AbstractCtrlOwner* owner : Owners())
        if (owner->FindCtrl(window) >= 0)
            return owner;
    return nullptr;
}

int AbstractCtrlOwner::ProcessCmdMsg(bool notify, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    HWND sender = Sender(notify, lparam);
    if (!sender)
        return 0;
    if (sender == gLockedCtrl)
        return 1;
    AbstractCtrlOwner* owner = GetByHWND(sender);
    return owner ? owner->OnCmdMsg(notify, wparam, lparam, result) : 0;
}

bool AbstractCtrlOwner::UpdateByName(const GString& class_name, bool reset)
{
    AbstractCtrlOwner* owner = GetByName(class_name);
    if (!owner)
        return false;
    owner->UpdateCtrls(nullptr, reset);
    return true;
}

void AbstractCtrlOwner::UpdateAll(bool reset)
{
    // Works on a copy, since an owner made or destroyed during an update changes the list.
    for (AbstractCtrlOwner* owner : std::vector<AbstractCtrlOwner*>(Owners()))
        owner->UpdateCtrls(nullptr, reset);
}

HWND AbstractCtrlOwner::getLockedCtrl()
{
    return gLockedCtrl;
}

HWND AbstractCtrlOwner::setLockedCtrl(HWND window)
{
    // The caller needs the earlier handle to put it back; passing null releases the lock.
    HWND previous = gLockedCtrl;
    gLockedCtrl = window;
    return previous;
}

CFont* AbstractCtrlOwner::getFont(bool medium)
{
    // Made once; they live as long as the process.
    static CFont* fonts[2] = {nullptr, nullptr};
    // Both fonts are made in the same pass, so testing the first is enough.
    if (!fonts[0])
    {
        // A negative height asks for the height of the characters, and 0 for the font mapper's
        // default height.
        const int heights[2] = {-10, 0};
        const int weights[2] = {FW_NORMAL, FW_MEDIUM};
        for (int i = 0; i < 2; ++i)
        {
            auto* font = new CFont;
            if (!font->CreateFont(heights[i], 0, 0, 0, weights[i], 0, 0, 0, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x21,
                                  "MS Sans Serif"))
                font->Attach(::GetStockObject(SYSTEM_FONT));
            fonts[i] = font;
        }
    }
    return fonts[medium ? 1 : 0];
}

// ---- CtrlOwnerNotifyLocker ---------------------------------------------------------------------

CtrlOwnerNotifyLocker::CtrlOwnerNotifyLocker(AbstractCtrlOwner* owner, HWND control)
    : m_owner(owner)
{
    if (owner)
        owner->LockNotify();
    if (control)
    {
        m_previous = AbstractCtrlOwner::setLockedCtrl(control);
        // A flag of its own is needed because the handle to restore may itself be null.
        m_replaced = true;
    }
}

CtrlOwnerNotifyLocker::CtrlOwnerNotifyLocker(AbstractCtrlOwner* owner, CWnd* control)
    : CtrlOwnerNotifyLocker(owner, control ? control->m_hWnd : HWND(nullptr))
{
}

CtrlOwnerNotifyLocker::~CtrlOwnerNotifyLocker()
{
    // Nested lockers must end in reverse order, since each puts back the handle it found.
    Unlock();
    UnlockCtrl();
}

void CtrlOwnerNotifyLocker::Unlock()
{
    if (AbstractCtrlOwner* owner = m_owner.get())
        owner->UnlockNotify();
    // Cleared so that an explicit Unlock followed by the destructor lowers the counter only once.
    m_owner = nullptr;
}

void CtrlOwnerNotifyLocker::UnlockCtrl()
{
    if (m_replaced)
        AbstractCtrlOwner::setLockedCtrl(m_previous);
    m_replaced = false;
}
