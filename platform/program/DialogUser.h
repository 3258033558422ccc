// The tests' hand in a modal dialog: runs something that opens one and acts
// in the dialog, as a user would, once it is up (activated, so initialised).
#pragma once

#include "platform/windows_ui.h"

#include <functional>
#include <utility>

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
