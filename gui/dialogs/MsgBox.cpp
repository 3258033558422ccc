/*
 * Shows message boxes described by a flags word, asks for one line of text, and stores the texts
 * of the status bar's information lines. The formatting message functions build their text and
 * meet in the MsgBox::message_box that takes finished text. The functions that set a line meet in
 * setLine, which stores the text under a lock and then notifies the owner window.
 * ProseedUpdateSBMessage carries the stored text to the line's window, and does so only on that
 * window's thread.
 */
#include "gui/dialogs/MsgBox.h"

#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/dialogs/GDialog.h"
#include "math/Vector3D.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// The text is guarded by gTextLock and holds at most 1023 characters plus the zero. The window is
// only referred to, never freed here.
struct InfoLine
{
    char text[1024] = {0};
    CWnd* window = nullptr;
    /// A notice posted from another thread that no reader has taken the
    /// text of since: later changes ride on it (a rendering's threads set
    /// the line for every object of every strip).
    std::atomic<bool> posted{false};
};

InfoLine gLines[MsgBox::InfoLineCount];
CWnd* gOwner = nullptr;
std::mutex gTextLock; // keeps a text whole while it is copied

unsigned long Result(int button)
{
    switch (button)
    {
    case IDOK:
        return 1;
    case IDYES:
        return 6;
    case IDNO:
        return 7;
    // Cancel and the 0 of a box that could not be shown both end up as 2.
    default:
        return 2;
    }
}

GString VFormat(const char* format, va_list args)
{
    GString text;
    // A null format gives an empty text. The caller keeps the va_start and va_end pair.
    if (format)
        text.vformat(format, args);
    return text;
}

void Notify(unsigned line)
{
    CWnd* owner = gOwner ? gOwner : AfxGetMainWnd();
    HWND hwnd = owner ? owner->GetSafeHwnd() : nullptr;
    // With no window to tell, the text stays stored and can still be read later.
    if (!hwnd)
        return;
    // On the window's own thread the line is updated before this returns; another thread posts, so
    // it does not wait for the window's thread. If a worker sets a line three times before it is
    // read, the first exchange returns false and posts, the other two return true and post
    // nothing, and the single notice shows the third text.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        ::SendMessageA(hwnd, WM_GV_UPDATE_INFO_LINE, WPARAM(line), 0);
    else if (!gLines[line].posted.exchange(true) &&
             !::PostMessageA(hwnd, WM_GV_UPDATE_INFO_LINE, WPARAM(line), 0))
        gLines[line].posted = false;
}
} // namespace

// For example, 0x090B gives the question icon (kind 3), the second button as default (0x0008) and
// Yes/No/Cancel (0x0100 with 0x0800). ErrorFlags, 1025 or 0x0401, gives the error icon and a plain
// OK box, since 0x0400 without 0x0800 selects no other buttons.
unsigned MsgBox::Style(unsigned long flags)
{
    static const unsigned icons[4] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION,
                                      MB_ICONQUESTION};
    unsigned style = MB_TASKMODAL | icons[flags & 3];
    // When both default bits are set, 0x0008 wins.
    if (flags & 0x0008)
        style |= MB_DEFBUTTON2;
    else if (flags & 0x0010)
        style |= MB_DEFBUTTON3;
    if (flags & 0x0100)
        style |= (flags & 0x0800) ? MB_YESNOCANCEL : MB_YESNO;
    else if ((flags & 0x0C00) == 0x0C00)
        style |= MB_OKCANCEL;
    return style;
}

const char* MsgBox::Caption(unsigned long flags)
{
    static const char* const captions[4] = {"Warning", "Error", "Information", "Confirm"};
    return captions[flags & 3];
}

unsigned long MsgBox::message_box(const char* text, unsigned long flags)
{
    GString shown(text);
    shown.translate('\x03', ' ');
    unsigned style = Style(flags);
    // The kind names the box, with an application too (its own box keeps
    // the owner and the thread it is shown on).
    int button;
    if (CWinApp* app = AfxGetApp())
        button = app->DoCaptionedMessageBox(shown.c_str(), Caption(flags), style, 0);
    else
        button = MessageBoxA(nullptr, shown.c_str(), Caption(flags), style);
    return Result(button);
}

unsigned long MsgBox::message_box(unsigned long flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    GString text = VFormat(format, args);
    va_end(args);
    // Text first and flags second selects the overload that does not format, so a percent sign in
    // the finished text is not expanded again.
    return message_box(text.c_str(), flags);
}

unsigned long message_box(unsigned long flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    GString text = VFormat(format, args);
    va_end(args);
    return MsgBox::message_box(text.c_str(), flags);
}

unsigned long message_box(unsigned id, unsigned long flags)
{
    // The string resource is shown as it is, not used as a format.
    GString text(id);
    return MsgBox::message_box(text.c_str(), flags);
}

unsigned long GMessageBox(unsigned long flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    GString text = VFormat(format, args);
    va_end(args);
    return MsgBox::message_box(text.c_str(), flags);
}

unsigned long GMessageBox(unsigned long flags, unsigned id, ...)
{
    // The resource string is the format here, so its conversions must match the arguments of each
    // caller; the compiler cannot check them.
    GString format(id);
    va_list args;
    va_start(args, id);
    GString text = VFormat(format.c_str(), args);
    va_end(args);
    return MsgBox::message_box(text.c_str(), flags);
}

unsigned long GMessageBox(unsigned long flags, HINSTANCE module, unsigned id, ...)
{
    GString format(module, id);
    va_list args;
    va_start(args, id);
    GString text = VFormat(format.c_str(), args);
    va_end(args);
    return MsgBox::message_box(text.c_str(), flags);
}

// ---- input boxes --------------------------------------------------------------------------

unsigned long MsgBox::InputBox(const char* title, GString& value, unsigned)
{
    GInputBoxDialog dialog(title, nullptr);
    dialog.m_text = CString(value.c_str());
    if (dialog.DoModal() != IDOK)
        return 2;
    value = dialog.m_text.str();
    return 1;
}

unsigned long MsgBox::InputBox(unsigned titleId, GString& value, unsigned flags)
{
    return InputBox(GString(titleId).c_str(), value, flags);
}

unsigned long MsgBox::input_box(const char* title, const char* extra, char* buffer, unsigned size)
{
    GString value;
    // A buffer without a zero within its size is not read as text, and the box starts empty.
    if (buffer && size && std::memchr(buffer, 0, size))
        value = buffer;
    unsigned long result = InputBox(title, value, 0);
    if (result == 1 && buffer && size)
    {
        // With size 8 and an answer of 12 characters, 7 are copied and buffer[7] becomes the zero.
        // The test for a non-zero size keeps size - 1 from wrapping.
        size_t n = std::min<size_t>(value.length(), size - 1);
        std::memcpy(buffer, value.c_str(), n);
        buffer[n] = 0;
    }
    return result;
}

// ---- information lines --------------------------------------------------------------------

void MsgBox::SetInfoLine(InfoLineType line, CWnd* window)
{
    // The cast turns a negative line into a large number, so one comparison rejects both ends.
    if (unsigned(line) < InfoLineCount)
        gLines[line].window = window;
}

CWnd* MsgBox::GetInfoLine(InfoLineType line)
{
    return unsigned(line) < InfoLineCount ? gLines[line].window : nullptr;
}

void MsgBox::SetStatusBarOwner(CWnd* owner)
{
    gOwner = owner;
}

CWnd* MsgBox::GetStatusBarOwner()
{
    return gOwner;
}

void MsgBox::setLine(unsigned line, const char* text)
{
    if (line >= InfoLineCount)
        return;
    {
        // The lock ends before Notify, which may run the owner's handler at once on this thread. A
        // handler that reads the line through GetStatusInfo takes the same lock, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(gTextLock);
        char* target = gLines[line].text;
        size_t n = text ? std::min<size_t>(std::strlen(text), 1023) : 0;
        if (n)
            std::memcpy(target, text, n);
        target[n] = 0;
    }
    Notify(line);
}

void MsgBox::vsetLine(unsigned line, const char* format, va_list args)
{
    setLine(line, VFormat(format, args).c_str());
}

void MsgBox::PutInfoSpecial(InfoLineType line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsetLine(line, format, args);
    va_end(args);
}

void MsgBox::PutInfoSpecial(InfoLineType line, unsigned id, ...)
{
    CString format;
    format.LoadString(id);
    va_list args;
    va_start(args, id);
    vsetLine(line, format, args);
    va_end(args);
}

void MsgBox::PutInfoSpecial(InfoLineType line)
{
    setLine(line, "");
}

void MsgBox::PutInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsetLine(InformationLine, format, args);
    va_end(args);
}

void MsgBox::PutInfo(unsigned id, ...)
{
    CString format;
    format.LoadString(id);
    va_list args;
    va_start(args, id);
    vsetLine(InformationLine, format, args);
    va_end(args);
}

void MsgBox::PutInfo()
{
    setLine(InformationLine, "");
}

void MsgBox::put_information(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsetLine(InformationLine, format, args);
    va_end(args);
}

void MsgBox::put_information()
{
    setLine(InformationLine, "");
}

void MsgBox::PutVectorInfo(const Vector3D& v)
{
    // The numbers are padded to seven characters, so 3.14159 is shown as "X:    3.14".
    PutInfoSpecial(XLine, "X: %7.2f", v.x);
    PutInfoSpecial(YLine, "Y: %7.2f", v.y);
    PutInfoSpecial(ZLine, "Z: %7.2f", v.z);
}

void MsgBox::PutVectorInfo()
{
    PutInfoSpecial(XLine);
    PutInfoSpecial(YLine);
    PutInfoSpecial(ZLine);
}

void MsgBox::PutGridInfo(double size)
{
    GString format(g_hGuiModule, IDS_GV_GRID_INFO);
    setLine(GridLine, GString::Format(format.c_str(), size).c_str());
}

void MsgBox::PutGridInfo()
{
    setLine(GridLine, "");
}

GString MsgBox::GetStatusInfo(InfoLineType line)
{
    if (unsigned(line) >= InfoLineCount)
        return GString();
    // Cleared before the copy: a change arriving in between posts a new notice, at worst a
    // needless one. In the other order, a change between copy and clearing would post nothing and
    // stay unshown.
    gLines[line].posted = false; // the text read now is the latest
    std::lock_guard<std::mutex> lock(gTextLock);
    return GString(gLines[line].text);
}

int MsgBox::ProseedUpdateSBMessage(unsigned line)
{
    if (line >= InfoLineCount)
        return 0;
    CWnd* window = gLines[line].window;
    HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    // Leaving here keeps the posted flag as it is, because the text has not been read.
    if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return 0;
    GString text = GetStatusInfo(InfoLineType(line));
    char shown[1024] = {0};
    ::GetWindowTextA(hwnd, shown, sizeof shown);
    // An unchanged text is not set again, which saves a repaint; the result is still 1.
    if (std::strcmp(shown, text.c_str()) != 0)
    {
        ::SetWindowTextA(hwnd, text.c_str());
        ::UpdateWindow(hwnd);
    }
    return 1;
}
