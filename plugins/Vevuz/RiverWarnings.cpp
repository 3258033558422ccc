/*
 * Raises each river warning once per epoch and shows it on the GUI thread. Warn marks the id as
 * shown for the river, queues the loaded text, then flushes at once or posts a flush; Flush drains
 * the queue into message boxes. One lock covers the shared map and queue, and a per-thread count
 * of holds keeps Flush from opening boxes inside a hold. ShowNow passes by all three.
 */
#include "plugins/Vevuz/RiverWarnings.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/GString.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The warning box: an exclamation mark and OK.
constexpr unsigned long kWarningKind = 4;

// A count rather than a flag, so nested holds end only with the outermost.
thread_local int tHolds = 0;

struct State
{
    std::mutex lock;
    // The epoch and ids shown for each river (by address; a river's entry
    // goes when a later epoch comes).
    std::map<const void*, std::pair<unsigned, std::set<unsigned>>> shown;
    std::vector<GString> queue;
};

State& Shared()
{
    static State* const state = new State;
    return *state;
}

// Made while the module is loaded: the loading thread is the GUI thread of
// a program without a main window.
const DWORD gLoadingThread = GetCurrentThreadId();

void Show(const GString& text)
{
    MsgBox::message_box(text.c_str(), kWarningKind);
}
} // namespace

bool RiverWarnings::OnGuiThread()
{
    CWinApp* app = AfxGetApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    const DWORD gui = main ? GetWindowThreadProcessId(main, nullptr) : gLoadingThread;
    return gui == GetCurrentThreadId();
}

bool RiverWarnings::Warn(const RiverSurface& river, unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    State& s = Shared();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A new entry starts at epoch 0 with no ids, so a river at epoch 0 needs no reset.
        auto& entry = s.shown[&river];
        if (entry.first != river.get_warning_epoch())
            entry = {river.get_warning_epoch(), {}};
        if (!entry.second.insert(id).second)
            return false;
        s.queue.push_back(text);
    }
    if (tHolds == 0 && OnGuiThread())
        Flush();
    else
        FlushLater();
    return true;
}

void RiverWarnings::ShowNow(unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    Show(text);
}

void RiverWarnings::ShowNow(const GString& text)
{
    Show(text);
}

void RiverWarnings::Forget(const RiverSurface& river)
{
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    // A new river at the same address would otherwise inherit the shown ids. Texts already queued
    // stay.
    s.shown.erase(&river);
}

void RiverWarnings::Flush()
{
    if (tHolds > 0 || !OnGuiThread())
        return;
    // Boxes open after the lock is released: a message loop inside one may call Warn on this
    // thread, which would deadlock on a held std::mutex.
    std::vector<GString> due;
    {
        State& s = Shared();
        std::lock_guard<std::mutex> guard(s.lock);
        due.swap(s.queue);
    }
    for (const GString& text : due)
        Show(text);
}

void RiverWarnings::FlushLater()
{
    ViewPortSettings::CallOnRenderingWindowThread(&RiverWarnings::Flush);
}

int RiverWarnings::Queued()
{
    State& s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return int(s.queue.size());
}

RiverWarnings::Hold::Hold()
{
    ++tHolds;
}

RiverWarnings::Hold::~Hold()
{
    --tHolds;
}
