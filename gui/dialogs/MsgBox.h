// Standard message boxes, one-line input boxes and the information lines
// of the main window's status bar.
//
// Flags: bits 0-1 the kind (0 warning, 1 error, 2 information, 3 confirm);
// 0x0008 second button default, 0x0010 third; 0x0100 Yes/No (with 0x0800
// also Cancel); 0x0400|0x0800 without 0x0100 OK/Cancel; else "OK".
// Results: 1 "OK", 6 Yes, 7 No, 2 anything else.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

#include <cstdarg>

class CWnd;
class GFile;
class GFileDialog;
class GStringCollection;
class Vector3D;

/// Window message telling the status-bar owner that line wParam changed.
#define WM_GV_UPDATE_INFO_LINE 0x0551

class MsgBox
{
public:
    enum InfoLineType
    {
        PromptLine = 0,
        InformationLine = 1,
        XLine = 2,
        YLine = 3,
        ZLine = 4,
        GridLine = 5,
        InfoLineCount = 6
    };

    /// The flags of an error with an OK button.
    static constexpr unsigned long ErrorFlags = 1025;

    static unsigned long message_box(const char* text, unsigned long flags);
    static unsigned long message_box(unsigned long flags, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    /// The Win32 style of a flags word, and the caption of its kind.
    static unsigned Style(unsigned long flags);
    static const char* Caption(unsigned long flags);

    /// 1 and the new value on OK; 2 and the value unchanged otherwise.
    static unsigned long InputBox(const char* title, GString& value, unsigned = 0);
    static unsigned long InputBox(unsigned titleId, GString& value, unsigned = 0);
    /// The buffer (size bytes) gives the starting text when it holds a
    /// terminating zero; an answer is cut to size - 1 characters.
    static unsigned long input_box(const char* title, const char* extra, char* buffer,
                                   unsigned size);

    /// File boxes (GFileDialog.cpp): 1 and the chosen path on OK, else 2. A
    /// null dialog is made (open or save flags, the main window as parent)
    /// and left for reuse; the pattern forms take the collection over and
    /// build "p|p|" per pattern when they make the dialog.
    static unsigned long FileBox(GFileDialog*& dialog, const char* filter, const char* title,
                                 GFile& file, unsigned char save);
    static unsigned long FileBox(GFileDialog*& dialog, GStringCollection* patterns,
                                 const char* title, GFile& file, unsigned char save);
    static unsigned long FileBox(const char* filter, const char* title, GFile& file,
                                 unsigned char save);
    static unsigned long FileBox(GStringCollection* patterns, const char* title, GFile& file,
                                 unsigned char save);
    static unsigned long file_box(const char* filter, const char* title, const char* extra,
                                  GFile& file);
    static unsigned long file_box(GStringCollection* patterns, const char* title, const char* extra,
                                  GFile& file);
    static unsigned long file_box(GFileDialog*& dialog, const char* filter, const char* title,
                                  const char* extra, GFile& file);
    static unsigned long file_box(GFileDialog*& dialog, GStringCollection* patterns,
                                  const char* title, const char* extra, GFile& file);

    static void SetInfoLine(InfoLineType line, CWnd* window);
    static CWnd* GetInfoLine(InfoLineType line);
    static void SetStatusBarOwner(CWnd* owner);
    static CWnd* GetStatusBarOwner();

    static void PutInfoSpecial(InfoLineType line, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static void PutInfoSpecial(InfoLineType line, unsigned id, ...);
    static void PutInfoSpecial(InfoLineType line);
    static void PutInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void PutInfo(unsigned id, ...);
    static void PutInfo();
    static void put_information(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void put_information();
    static void PutVectorInfo(const Vector3D& v);
    static void PutVectorInfo();
    static void PutGridInfo(double size);
    static void PutGridInfo();
    /// The line's text. A line set from another thread than its owner's
    /// posts the owner one notice; changes made until the text is read
    /// again ride on it.
    static GString GetStatusInfo(InfoLineType line);
    /// Copies the line's text into its window (on the window's thread); 1
    /// when done.
    static int ProseedUpdateSBMessage(unsigned line);

private:
    static void setLine(unsigned line, const char* text);
    static void vsetLine(unsigned line, const char* format, va_list args);
};

unsigned long message_box(unsigned long flags, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
unsigned long message_box(unsigned id, unsigned long flags);
unsigned long GMessageBox(unsigned long flags, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
unsigned long GMessageBox(unsigned long flags, unsigned id, ...);
unsigned long GMessageBox(unsigned long flags, HINSTANCE module, unsigned id, ...);
