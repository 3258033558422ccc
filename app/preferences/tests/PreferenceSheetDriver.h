// Drives the modal Preferences sheet from the test: each step runs once the
// sheet's loop waits for its next message, on the sheet itself.
#pragma once

#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/windows_ui.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>

class PreferenceSheetDriver
{
public:
    using Step = std::function<void(CPropertySheet&)>;

    explicit PreferenceSheetDriver(std::deque<Step> steps)
    {
        Steps() = std::move(steps);
        m_filter = ::SetWindowsHookExA(WH_GETMESSAGE, &Filter, nullptr, ::GetCurrentThreadId());
        m_activation = ::SetWindowsHookExA(WH_CBT, &Activation, nullptr, ::GetCurrentThreadId());
    }
    ~PreferenceSheetDriver()
    {
        ::UnhookWindowsHookEx(m_filter);
        ::UnhookWindowsHookEx(m_activation);
        Steps().clear();
        // A sheet taken with OK saved the digits in dialogs into the
        // class-wide number format; the tests after this one get it back.
        GDouble::DefaultFormat = m_numberFormat;
    }
    PreferenceSheetDriver(const PreferenceSheetDriver&) = delete;
    PreferenceSheetDriver& operator=(const PreferenceSheetDriver&) = delete;

    /// Steps not run (the sheet closed before them).
    static size_t Left() { return Steps().size(); }

    /// The title of a page's tab.
    static std::string Caption(CPropertyPage* page)
    {
        return page ? std::string(LPCSTR(page->GetCaption())) : std::string();
    }
    /// Shows the page whose tab has that title; false when there is none.
    static bool Show(CPropertySheet& sheet, const std::string& caption)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (Caption(sheet.GetPage(i)) == caption)
                return sheet.SetActivePage(i) != FALSE;
        return false;
    }
    static void Press(CPropertySheet& sheet, int id)
    {
        ::PostMessageA(sheet.GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0);
    }

private:
    static std::deque<Step>& Steps()
    {
        static std::deque<Step> steps;
        return steps;
    }
    static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (code >= 0 && sheet && !Steps().empty())
        {
            Step step = std::move(Steps().front());
            Steps().pop_front();
            step(*sheet);
            // Something for the loop to see before the next step.
            if (::IsWindow(sheet->GetSafeHwnd()))
                ::PostMessageA(sheet->GetSafeHwnd(), WM_NULL, 0, 0);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    /// A window that becomes active gets a message for the loop to see.
    static LRESULT CALLBACK Activation(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE)
            ::PostMessageA(HWND(wParam), WM_NULL, 0, 0);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    const CString m_numberFormat = GDouble::DefaultFormat;
    HHOOK m_filter = nullptr;
    HHOOK m_activation = nullptr;
};
