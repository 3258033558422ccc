// XSI's main window, the hidden window on XSI's thread, XSI's log and its
// value command.
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

#include <cstring>
#include <strings.h>

namespace
{
// Needed to register the window class, create the window and unregister the class, so
// SetXsiLinkInstance has to run before CreateMessageWindow.
HINSTANCE g_instance = nullptr;
constexpr int kClassNameLength = 80;
constexpr int kTitleLength = 256;
} // namespace

void SetXsiLinkInstance(HINSTANCE instance)
{
    g_instance = instance;
}

HINSTANCE XsiLinkInstance()
{
    return g_instance;
}

// Called by EnumWindows for each top-level window. TRUE moves on to the next; FALSE ends the
// search once the match is stored through found.
BOOL CALLBACK MatchHostMainWindow(HWND window, LPARAM found)
{
    // Hidden windows and owned ones, such as dialogs, are not the main window.
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    char className[kClassNameLength + 1] = {};
    GetClassNameA(window, className, kClassNameLength);
    // Progman is the class of the Windows shell's desktop window.
    if (strcasecmp(className, "Progman") == 0)
        return TRUE;
    char title[kTitleLength + 1] = {};
    if (GetWindowTextA(window, title, kTitleLength) <= 0)
        return TRUE;
    if (!std::strstr(title, kHostWindowTitle))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND FindHostMainWindow()
{
    HWND found = nullptr;
    // EnumWindows returns nonzero when it went through all windows without being stopped, which
    // here means no match.
    if (EnumWindows(MatchHostMainWindow, reinterpret_cast<LPARAM>(&found)))
        return nullptr;
    return found;
}

int CreateMessageWindow()
{
    XsiLink* client = XsiLink::Registered();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MessageWindowProc;
    windowClass.hInstance = g_instance;
    windowClass.lpszClassName = kMessageWindowClass;
    if (!RegisterClassA(&windowClass))
        return 0;
    // Never shown; it exists to receive kNotificationMessage. Windows runs its procedure on the
    // thread that creates it, so this must be called on XSI's thread.
    HWND window =
        CreateWindowExA(0, kMessageWindowClass, kMessageWindowClass, WS_OVERLAPPEDWINDOW, 0, 0,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, g_instance, nullptr);
    if (client)
        client->messageWindow = window;
    return 1;
}

int DestroyMessageWindow()
{
    XsiLink* client = XsiLink::Registered();
    // The handle is taken out of the client before the window goes, so a notification that reads
    // it afterwards finds null and is not sent here.
    HWND window = client ? client->messageWindow.exchange(nullptr) : nullptr;
    if (window)
        DestroyWindow(window);
    // Comes after DestroyWindow, because Windows does not unregister a class that still has
    // windows.
    UnregisterClassA(kMessageWindowClass, g_instance);
    return 0;
}

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case kNotificationMessage:
    {
        XsiLink* client = XsiLink::Registered();
        auto* record = reinterpret_cast<NotificationRecord*>(wParam);
        // Leaves record->delivered false, by which ForwardNotification tells that nobody served
        // the message.
        if (!client || !record)
            return 0;
        // Serves the notification before SendMessageA returns to the waiting thread; 1 means
        // served, 0 refused.
        return client->DispatchOnHostThread(*record, std::int32_t(lParam)) ? 1 : 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void LogHostMessage(const XSI::CString& message, int severity)
{
    XSI::Application().LogMessage(message, XSI::siSeverity(severity));
}

void LogHostText(const char* text, int severity)
{
    LogHostMessage(ToHostString(text ? text : ""), severity);
}

// Runs XSI's GetValue command on the target. A failed command gives an empty value, not an error;
// a null target is passed as empty text.
XSI::CValue GetHostValue(const char* target)
{
    XSI::CValue result;
    const XSI::CValueArray arguments{XSI::CValue(ToHostString(target ? target : ""))};
    if (!XSI::Application().ExecuteCommand(L"GetValue", arguments, result).Succeeded())
        return XSI::CValue();
    return result;
}
