// Resources of a module: found by type and name (an id or a text), held in
// the binary layouts of Win32 (dialog templates as `DLGTEMPLATEEX`, menu
// templates, accelerator tables, bitmaps without their file header, icon
// and cursor groups, MFC's dialog initialisation data and tool-bar records).
//
// A library declares its resource script in CMake with
//     mrv_resources(<target> <script>.rc)
// The script is compiled at build time into tables that a static
// initialiser registers under the library's module handle, together with
// its string table (LoadString, MrvFindString).
//
// The compiler is `platform/tools/mrvrc.py`; it also writes `DLGINIT` data with
// `CB_ADDSTRING`/`LB_ADDSTRING`, version blocks read by `VerQueryValue` and custom types as their
// files. Artwork is drawn as `.pix` text pictures (a colour per character). RLE bitmaps and
// `RT_STRING` blocks are left out (strings live in the string table).
#pragma once

#include "platform/userdefs.h"
#include "platform/windef.h"

#include <string>
#include <vector>

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_DLGINIT MAKEINTRESOURCE(240)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

/// Finds a resource; names and types are ids (MAKEINTRESOURCE), texts
/// compared without regard to case, or "#123" for id 123. A null module is
/// the program.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
#define FindResource FindResourceA
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
/// The bytes from `data` to the end of the loaded resource that holds it;
/// 0 when it lies in no resource (memory of the caller's own).
DWORD MrvResourceSpan(const void* data);

/// One resource as the resource compiler emits it; type and name are ids
/// or texts as for FindResource.
struct MrvResourceEntry
{
    LPCSTR type;
    LPCSTR name;
    const void* data;
    DWORD size;
};
void MrvRegisterResources(HMODULE module, const MrvResourceEntry* entries, size_t count);

// ---- accelerators ------------------------------------------------------------
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
#define LoadAccelerators LoadAcceleratorsA
HACCEL CreateAcceleratorTableA(LPACCEL entries, int count);
/// With a null buffer returns the number of entries.
int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
#define CreateAcceleratorTable CreateAcceleratorTableA
#define CopyAcceleratorTable CopyAcceleratorTableA

// ---- decoded templates for the window layer --------------------------------------
#define MF_GRAYED 0x0001L
#define MF_DISABLED 0x0002L
#define MF_CHECKED 0x0008L
#define MF_POPUP 0x0010L
#define MF_MENUBARBREAK 0x0020L
#define MF_MENUBREAK 0x0040L
#define MF_END 0x0080L
#define MF_SEPARATOR 0x0800L
#define MF_HELP 0x4000L

/// A control of a dialog template; a class or text given as an ordinal
/// has it in classOrdinal/textOrdinal (0 when given as text).
struct MrvDialogItem
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    WORD classOrdinal = 0; // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                           // 0x84 scroll bar, 0x85 combo box
    std::string className;
    WORD textOrdinal = 0;
    std::string text;
    std::vector<BYTE> extra;
};

struct MrvDialogTemplate
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD menuOrdinal = 0;
    std::string menu;
    WORD classOrdinal = 0;
    std::string className;
    std::string title;
    WORD pointSize = 0; // font, when the style has DS_SETFONT
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    std::vector<MrvDialogItem> items;
};

/// Decodes a dialog template (DLGTEMPLATEEX or the classic DLGTEMPLATE);
/// texts come back as UTF-8. FALSE for a damaged template.
BOOL MrvParseDialogTemplate(const void* data, DWORD size, MrvDialogTemplate* out);

struct MrvMenuItem
{
    WORD flags = 0; // MF_* without MF_END
    WORD id = 0;
    std::string text;
    std::vector<MrvMenuItem> children; // of a pop-up
};

/// Decodes a menu template into its top-level items. FALSE when damaged.
BOOL MrvParseMenuTemplate(const void* data, DWORD size, std::vector<MrvMenuItem>* out);

/// One string of dialog initialisation data (type 240): the control, the
/// message that adds it (CB_ADDSTRING 0x0143, LB_ADDSTRING 0x0180, or MFC's
/// 0x0403 for combo boxes) and the text.
struct MrvDialogInitEntry
{
    WORD control;
    WORD message;
    std::string text;
};
BOOL MrvParseDialogInit(const void* data, DWORD size, std::vector<MrvDialogInitEntry>* out);
