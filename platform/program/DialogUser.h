// The tests' hand in a modal dialog: runs something that opens one and acts
// in the dialog, as a user would, once it is up (activated, so initialised).
#pragma once

#include "platform/windows_ui.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mrvtest
{
struct DialogRun
{
    bool result = false; ///< what the run answered
    bool opened = false; ///< a dialog came up and the user acted in it
};

namespace detail
{
inline std::function<void(HWND)>& DialogUser()
{
    static std::function<void(HWND)> user;
    return user;
}

inline LRESULT CALLBACK OnDialogActivated(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE && DialogUser())
        std::exchange(DialogUser(), nullptr)(HWND(wp));
    return CallNextHookEx(nullptr, code, wp, lp);
}
} // namespace detail

/// Runs `run`; each user in turn acts in the next dialog activated
/// meanwhile (a dialog that opens another one after it closed); other
/// windows activated between them are passed over.
inline DialogRun ActInDialogs(std::vector<std::function<void(HWND)>> users,
                              const std::function<bool()>& run)
{
    size_t next = 0;
    std::function<void(HWND)> chain;
    chain = [&](HWND window)
    {
        char kind[16] = {};
        GetClassNameA(window, kind, sizeof kind);
        if (std::string(kind) != "#32770")
        {
            detail::DialogUser() = chain;
            return;
        }
        const size_t mine = next++;
        if (next < users.size())
            detail::DialogUser() = chain;
        users[mine](window);
    };
    if (users.empty())
        return DialogRun{run(), false};
    detail::DialogUser() = chain;
    HHOOK hook = SetWindowsHookEx(WH_CBT, &detail::OnDialogActivated, nullptr, 0);
    DialogRun done;
    done.result = run();
    UnhookWindowsHookEx(hook);
    done.opened = next == users.size();
    detail::DialogUser() = nullptr;
    return done;
}

/// Runs `run`; `user` acts in the first window activated meanwhile.
inline DialogRun ActInDialog(const std::function<void(HWND)>& user,
                             const std::function<bool()>& run)
{
    detail::DialogUser() = user;
    HHOOK hook = SetWindowsHookEx(WH_CBT, &detail::OnDialogActivated, nullptr, 0);
    DialogRun done;
    done.result = run();
    UnhookWindowsHookEx(hook);
    done.opened = !detail::DialogUser();
    detail::DialogUser() = nullptr;
    return done;
}
} // namespace mrvtest
