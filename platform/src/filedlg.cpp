// The file dialog in the explorer layout: the folder list, file types,
// multiple selection, the child dialog with its hook and notifications, and
// the checks before a name is accepted.
//
// The dialog is a "#32770" frame from a template built in memory, in the explorer layout with the
// original control ids: "Look in" (cmb2), "Up" and "New folder" buttons (`FCIDM_TB_UPFOLDER`,
// `FCIDM_TB_NEWFOLDER`: "New Folder", "New Folder (2)"... then its label edited, which renames it),
// the folder's view lst2 (1121, "SHELLDLL_DefView") holding a list view (id 1), the name edt1
// (1152), the types cmb1 (1136) with their label stc2 (1089), the read-only box chx1 and "OK",
// "Cancel", "Help". It reads folders only through `fileapi.h`. A hook or child template becomes a
// child dialog below the standard controls, the frame grown to hold it; it gets `CDN_INITDONE`,
// `CDN_FOLDERCHANGE`, `CDN_SELCHANGE`, `CDN_TYPECHANGE`, `CDN_HELP` and `CDN_FILEOK` (a non-zero
// answer keeps the dialog open and the caller's fields unchanged) and sends `CDM_*` to the frame.
//
// Before a name is accepted: a typed folder is opened, a typed mask lists, the default extension is
// added, and `OFN_FILEMUSTEXIST`, `OFN_CREATEPROMPT`, `OFN_OVERWRITEPROMPT`, `OFN_NOREADONLYRETURN`
// ask or refuse; `OFN_NOVALIDATE` takes the text as typed. Several files come back as folder NUL
// names NUL NUL (spaces without `OFN_EXPLORER`); a result larger than `nMaxFile` ends with
// `FNERR_BUFFERTOOSMALL` and the size needed in the first two bytes; Cancel changes nothing;
// without `OFN_NOCHANGEDIR` the chosen folder becomes the current one. Left out: the child
// template's stc32 placement, the old-style layout and hooks, custom filters, sizing and the share
// check.
#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/fileapi.h"
#include "platform/src/win_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace mrv
{
namespace
{
// Runs a modal open or save dialog and gives the choice back through the caller's structure. Run
// checks that structure, parses the filters into a FileDialog on its stack and starts the frame,
// whose FrameProc finds this state again through DWLP_USER. Folder changes go through Navigate,
// which refills both lists; OK, Enter and a double click on a file lead to OnOk, which checks the
// names and writes the result. A failure is noted in FileDialog::error while the frame lives, and
// Run moves it into this per-thread value for CommDlgExtendedError.
thread_local DWORD tLastError = 0;

// Posted by the frame to itself. FrameProc tests the CDM range before its switch, so this number
// has to stay outside that range.
constexpr UINT kSelChanged = WM_USER + 50; // coalesced selection changes
constexpr char kViewClass[] = "SHELLDLL_DefView";
constexpr int kListId = 1;

// One pair from lpstrFilter. The order in the vector is the order in cmb1, so a combo index is
// also a filter index, while the caller's nFilterIndex counts from 1.
struct Filter
{
    std::string text, patterns;
};

// State of one running dialog. It lives on the stack of Run, which is valid because the modal call
// returns after the frame has ended.
struct FileDialog
{
    // Belongs to the caller and is written while the dialog runs: nFilterIndex at start and on a
    // type change, the result fields in OnOk.
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    // The child stays null when neither a hook nor a template was asked for, and Notify then
    // answers 0. The list is a child of the view, not of the frame.
    HWND frame = nullptr, child = nullptr, view = nullptr, list = nullptr;
    std::string folder;
    std::string mask; // a typed mask, used instead of the type's patterns
    // Without the dot. A hook can replace it during the dialog with CDM_SETDEFEXT.
    std::string defExt;
    std::vector<Filter> filters;
    // The paths behind the entries of cmb2 from the root down, at the same indexes as in the
    // combo.
    std::vector<std::string> lookIn;
    // Owned by the dialog, since the list view is created with LVS_SHAREIMAGELISTS; released in
    // WM_DESTROY.
    HIMAGELIST images = nullptr;
    // True while FillList deletes and inserts items, so that the item notices this causes aren't
    // taken for a selection by the user.
    bool filling = false;
    // True from the posting of kSelChanged until it is handled, which keeps one message at a time
    // in the queue however many items change.
    bool selPending = false;
    DWORD error = 0;
};

// Null until WM_INITDIALOG has stored the pointer, so messages that reach the frame earlier must
// be ready for that.
FileDialog* DialogOf(HWND frame)
{
    return reinterpret_cast<FileDialog*>(GetWindowLongPtrA(frame, DWLP_USER));
}

std::string Trim(const std::string& s)
{
    // With "  a b " the bounds are 2 and 4, so three characters remain. Text of blanks alone has
    // no first position and gives an empty string.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string TextOf(HWND h)
{
    // The reported length is used as an upper bound: the buffer gets one more byte for the
    // terminator and is then cut at the first NUL actually written.
    int n = GetWindowTextLengthA(h);
    std::string s(size_t(n) + 1, '\0');
    GetWindowTextA(h, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    return s;
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

bool Exists(const std::string& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasWildcards(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

// "/a/b" gives "/a" and "/a" gives "/", so climbing ends at the root, whose parent is itself. A
// name without a slash gives an empty string, which OnOk reads as "no folder typed".
std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NamePart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root already ends in a slash; without the special case its entries would become "//name".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

/// An absolute path with "." and ".." folded away.
std::string Resolve(const std::string& folder, const std::string& name)
{
    // An absolute name replaces the folder. Otherwise "/a/b" with "../c" becomes "/a/b/../c", and
    // the loop below keeps a, drops b and ends with "/a/c".
    std::string whole = !name.empty() && name[0] == '/' ? name : Join(folder, name);
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes size() so that the part after the last slash is handled too; the step to
    // j + 1 then ends the loop.
    while (i <= whole.size())
    {
        size_t j = whole.find('/', i);
        if (j == std::string::npos)
            j = whole.size();
        std::string p = whole.substr(i, j - i);
        if (p == "..")
        {
            // ".." at the root has nothing to drop and is ignored.
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!p.empty() && p != ".")
            parts.push_back(p);
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    // No parts left means the root, which must stay "/" because the callers compare with that
    // text.
    return out.empty() ? "/" : out;
}

// "*.txt; *.md;" gives "*.txt" and "*.md": blanks around a pattern are cut and empty pieces
// dropped. A result may be empty, which ActivePatterns answers with its fallback for a filter.
std::vector<std::string> SplitPatterns(const std::string& list)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= list.size())
    {
        size_t j = list.find(';', i);
        if (j == std::string::npos)
            j = list.size();
        std::string p = Trim(list.substr(i, j - i));
        if (!p.empty())
            out.push_back(p);
        i = j + 1;
    }
    return out;
}

/// Names typed in quotes ("a" "b"), or the text itself without any.
std::vector<std::string> TypedNames(const std::string& text, bool multi)
{
    // Without quotes, blanks belong to the name: my file.txt is one name, not two.
    if (text.find('"') == std::string::npos)
        return {text};
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = text.find('"', i)) != std::string::npos)
    {
        size_t j = text.find('"', i + 1);
        // A quote that was never closed runs to the end of the text.
        if (j == std::string::npos)
            j = text.size();
        std::string n = text.substr(i + 1, j - i - 1);
        if (!n.empty())
            out.push_back(n);
        i = j + 1;
        // Without multiple selection the first non-empty quoted name is taken and the rest of the
        // text ignored.
        if (!multi && !out.empty())
            break;
    }
    return out;
}

// ---- the child dialog and its notifications --------------------------------------------------

LRESULT Notify(FileDialog* d, UINT code)
{
    // The hook may destroy its own window, so the handle is tested before the send and again
    // before the answer is read from it.
    if (!d->child || !IsWindow(d->child))
        return 0;
    OFNOTIFYA n{};
    n.hdr.hwndFrom = d->frame;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = d->ofn;
    // The hook gets the caller's buffer itself, which is why OnOk fills it before sending
    // CDN_FILEOK.
    n.pszFile = code == CDN_FILEOK ? d->ofn->lpstrFile : nullptr;
    LRESULT r = SendMessageA(d->child, WM_NOTIFY, 0, LPARAM(&n));
    // A dialog procedure can also leave its answer in DWLP_MSGRESULT; that value is used when the
    // send itself came back as 0.
    if (!r && IsWindow(d->child))
        r = GetWindowLongPtrA(d->child, DWLP_MSGRESULT);
    return r;
}

INT_PTR CALLBACK PlainChildProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The application's hook has a type of its own, so the child dialog's
// procedure calls it through that type: the hook being made waits here
// for the child's first message.
constexpr const char* kHookProperty = "MrvFileDialogHook";
// Set just before the child is created and cleared right after. Creation sends its first messages
// synchronously on this thread, so HookedChildProc finds the value in time.
thread_local LPOFNHOOKPROC tHookOfNewChild = nullptr;

INT_PTR CALLBACK HookedChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first message finds no property yet and takes the waiting hook; later ones read it from
    // the window. The exchange empties the slot at once, so another child made inside the hook
    // can't pick up the same function.
    auto hook = reinterpret_cast<LPOFNHOOKPROC>(GetPropA(child, kHookProperty));
    if (!hook && tHookOfNewChild)
    {
        hook = std::exchange(tHookOfNewChild, nullptr);
        SetPropA(child, kHookProperty, reinterpret_cast<HANDLE>(hook));
    }
    // The property goes before the last call, but the hook is already in the local variable and
    // still receives WM_NCDESTROY.
    if (message == WM_NCDESTROY)
        RemovePropA(child, kHookProperty);
    return hook ? INT_PTR(hook(child, message, wParam, lParam)) : FALSE;
}

// ---- a dialog template in memory ---------------------------------------------------------------

struct Template
{
    // The bytes of an extended dialog template, written low byte first. Header has to come first,
    // then one Item call for each control.
    std::vector<BYTE> b;
    int count = 0;
    // Where Header put the item count. It is an offset and not a pointer, because the vector may
    // move its storage as it grows.
    size_t countAt = 0;
    void W16(WORD v) { b.push_back(BYTE(v)), b.push_back(BYTE(v >> 8)); }
    void W32(DWORD v) { W16(WORD(v)), W16(WORD(v >> 16)); }
    // Widens each byte to 16 bits, the text format of templates, and ends with a zero word.
    void Str(const char* s)
    {
        for (; *s; ++s)
            W16(BYTE(*s));
        W16(0);
    }
    // Each item has to start on a 4-byte boundary. The vector's size stands for the address here,
    // so the buffer itself must be aligned as well.
    void Align()
    {
        while (b.size() % 4)
            b.push_back(0);
    }
    void Header(DWORD style, int cx, int cy, const char* title)
    {
        W16(1), W16(0xFFFF), W32(0), W32(0), W32(style);
        countAt = b.size();
        // The count starts at 0 and is patched by Item; position 0, 0 follows, then the size.
        W16(0), W16(0), W16(0), W16(WORD(cx)), W16(WORD(cy));
        // Two zero words: no menu and the standard dialog class.
        W16(0), W16(0);
        Str(title);
        // The font block may be present only with DS_SETFONT. A reader would otherwise take its
        // bytes for the first item.
        if (style & DS_SETFONT)
        {
            W16(8), W16(FW_NORMAL), b.push_back(0), b.push_back(1);
            Str("MS Sans Serif");
        }
    }
    // A class is given either by name or, when cls is null, by the ordinal in atom; atom is
    // ignored when a name is passed.
    void Item(DWORD style, int x, int y, int cx, int cy, int id, WORD atom, const char* cls,
              const char* text, DWORD ex = 0)
    {
        Align();
        W32(0), W32(ex), W32(style | WS_CHILD);
        W16(WORD(x)), W16(WORD(y)), W16(WORD(cx)), W16(WORD(cy));
        W32(DWORD(id));
        if (cls)
            Str(cls);
        else
            W16(0xFFFF), W16(atom);
        Str(text);
        // No creation data follows the item.
        W16(0);
        ++count;
        // Keeps the stored count right after each item, so the buffer is a complete template at
        // any point between calls.
        b[countAt] = BYTE(count), b[countAt + 1] = BYTE(count >> 8);
    }
};

// Ordinals of the predefined window classes, which a template stores after the word 0xFFFF in
// place of a name.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kCombo = 0x85;
constexpr int kWidth = 280, kHeight = 164;

// Controls appear in tab order. The save flag changes just the caption of the OK button; positions
// are dialog units, scaled by the font of the header.
std::vector<BYTE> FrameTemplate(const char* title, bool save)
{
    Template t;
    t.Header(DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION |
                 WS_SYSMENU | WS_CLIPCHILDREN,
             kWidth, kHeight, title);
    const DWORD V = WS_VISIBLE, T = WS_TABSTOP;
    t.Item(V | SS_LEFT, 7, 6, 36, 8, stc4, kStatic, nullptr, "Look &in:");
    t.Item(V | T | CBS_DROPDOWNLIST | WS_VSCROLL, 45, 3, 140, 150, cmb2, kCombo, nullptr, "");
    t.Item(V | T | BS_PUSHBUTTON, 189, 3, 36, 14, FCIDM_TB_UPFOLDER, kButton, nullptr, "&Up");
    t.Item(V | T | BS_PUSHBUTTON, 228, 3, 47, 14, FCIDM_TB_NEWFOLDER, kButton, nullptr,
           "Ne&w folder");
    // The view is named by class, so that class must be registered before the dialog is created.
    t.Item(V | T, 7, 20, 266, 86, lst2, 0, kViewClass, "");
    t.Item(V | SS_LEFT, 7, 112, 50, 8, stc3, kStatic, nullptr, "File &name:");
    t.Item(V | T | ES_AUTOHSCROLL | WS_BORDER, 60, 110, 155, 12, edt1, kEdit, nullptr, "");
    t.Item(V | SS_LEFT, 7, 128, 50, 8, stc2, kStatic, nullptr, "Files of &type:");
    t.Item(V | T | CBS_DROPDOWNLIST | WS_VSCROLL, 60, 126, 155, 100, cmb1, kCombo, nullptr, "");
    t.Item(V | T | BS_AUTOCHECKBOX, 60, 144, 80, 10, chx1, kButton, nullptr, "Open as &read-only");
    t.Item(V | T | BS_DEFPUSHBUTTON | WS_GROUP, 223, 110, 50, 14, IDOK, kButton, nullptr,
           save ? "&Save" : "&Open");
    t.Item(V | T | BS_PUSHBUTTON, 223, 127, 50, 14, IDCANCEL, kButton, nullptr, "Cancel");
    t.Item(V | T | BS_PUSHBUTTON, 223, 144, 50, 14, pshHelp, kButton, nullptr, "&Help");
    return t.b;
}

// Used for a hook without a template: the hook needs a window to receive messages, but with a size
// of 0 by 0 and no border it leaves the frame's height as it was.
std::vector<BYTE> EmptyChildTemplate()
{
    Template t;
    t.Header(WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK | WS_CLIPSIBLINGS, 0, 0, "");
    return t.b;
}

// ---- images of the list ------------------------------------------------------------------------

HIMAGELIST MakeImages()
{
    // Two 16 by 16 images drawn side by side in one 32 by 16 bitmap: the folder becomes index 0
    // and the page index 1, the numbers FillList uses.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 16);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The background colour that turns transparent in ImageList_AddMasked, so neither drawing may
    // use it.
    const COLORREF key = RGB(255, 0, 255);
    HBRUSH bk = CreateSolidBrush(key);
    RECT all{0, 0, 32, 16};
    FillRect(dc, &all, bk);
    DeleteObject(bk);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A folder: a tab and a yellow body.
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 128));
    HGDIOBJ oldBrush = SelectObject(dc, yellow);
    Rectangle(dc, 1, 3, 7, 6);
    Rectangle(dc, 1, 5, 15, 14);
    // A page with a folded corner and lines.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    SelectObject(dc, white);
    // The x values include the 16 pixels of the first image: 19 to 30 is 3 to 14 inside the second
    // one.
    POINT page[] = {{19, 1}, {27, 1}, {30, 4}, {30, 15}, {19, 15}};
    Polygon(dc, page, 5);
    MoveToEx(dc, 27, 1, nullptr);
    LineTo(dc, 27, 4);
    LineTo(dc, 30, 4);
    for (int y = 6; y <= 12; y += 2)
    {
        MoveToEx(dc, 21, y, nullptr);
        LineTo(dc, 28, y);
    }
    // The original objects are selected back before the deletes, because a brush, pen or bitmap
    // must not be deleted while a device context still holds it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(yellow);
    DeleteObject(white);
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The width of 32 makes this add two images. The list keeps its own copy of the pixels, so the
    // bitmap can be deleted afterwards.
    ImageList_AddMasked(list, bmp, key);
    DeleteObject(bmp);
    return list;
}

// ---- the folder
// ----------------------------------------------------------------------------------

std::vector<std::string> ActivePatterns(FileDialog* d)
{
    // A typed mask goes before the chosen type. A dialog without filters, or a type with an empty
    // pattern list, shows all names through "*".
    if (!d->mask.empty())
        return SplitPatterns(d->mask);
    int sel = int(SendDlgItemMessageA(d->frame, cmb1, CB_GETCURSEL, 0, 0));
    if (sel >= 0 && size_t(sel) < d->filters.size())
    {
        auto p = SplitPatterns(d->filters[size_t(sel)].patterns);
        if (!p.empty())
            return p;
    }
    return {"*"};
}

bool ItemIsFolder(FileDialog* d, int i)
{
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    SendMessageA(d->list, LVM_GETITEMA, 0, LPARAM(&it));
    // FillList stores 1 for a folder and 0 for a file as the item's parameter, so no file system
    // call is needed here.
    return it.lParam == 1;
}

std::string ItemText(FileDialog* d, int i)
{
    char text[MAX_PATH] = {};
    LVITEMA it{};
    it.iSubItem = 0;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(d->list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&it));
    return text;
}

// Compares the exact text, case included, and returns -1 when the name isn't listed, for example
// because it is hidden.
int FindItem(FileDialog* d, const std::string& name)
{
    int n = int(SendMessageA(d->list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (ItemText(d, i) == name)
            return i;
    return -1;
}

// Rebuilds the list from d->folder and the active patterns. A folder that can't be read simply
// leaves it empty. No notification is sent from here; the callers do that.
void FillList(FileDialog* d)
{
    d->filling = true;
    SendMessageA(d->list, LVM_DELETEALLITEMS, 0, 0);
    std::vector<std::string> folders, files;
    std::vector<std::string> patterns = ActivePatterns(d);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(Join(d->folder, "*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) &&
                !(d->ofn->Flags & OFN_FORCESHOWHIDDEN))
                continue;
            // Folders skip the patterns, otherwise a type such as "*.txt" would leave no way to
            // move down the tree.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back(name);
            else if (std::any_of(patterns.begin(), patterns.end(),
                                 [&](const std::string& p)
                                 { return PathMatchSpecA(name.c_str(), p.c_str()) != FALSE; }))
                files.push_back(name);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    auto order = [](const std::string& a, const std::string& b)
    {
        // Names equal apart from case are ordered by their exact bytes, so "A.txt" and "a.txt"
        // keep a fixed order between fills.
        int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(folders.begin(), folders.end(), order);
    std::sort(files.begin(), files.end(), order);
    int index = 0;
    auto add = [&](const std::string& name, int kind)
    {
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        // The index follows the insertion order, which puts the sorted folders before the sorted
        // files.
        it.iItem = index++;
        it.pszText = const_cast<char*>(name.c_str());
        it.lParam = kind;
        it.iImage = kind == 1 ? 0 : 1;
        SendMessageA(d->list, LVM_INSERTITEMA, 0, LPARAM(&it));
    };
    for (const std::string& f : folders)
        add(f, 1);
    for (const std::string& f : files)
        add(f, 0);
    d->filling = false;
}

void FillLookIn(FileDialog* d)
{
    HWND combo = GetDlgItem(d->frame, cmb2);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    d->lookIn.clear();
    // For "/a/b" the loop visits "/a/b", "/a" and "/", inserting each at the front, so the vector
    // reads from the root down. The test for an empty path ends the loop if the folder held no
    // slash.
    for (std::string p = d->folder;; p = Parent(p))
    {
        d->lookIn.insert(d->lookIn.begin(), p);
        if (p == "/" || p.empty())
            break;
    }
    for (const std::string& p : d->lookIn)
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(p.c_str()));
    // The current folder was inserted first and pushed to the end, so it is the last entry.
    SendMessageA(combo, CB_SETCURSEL, WPARAM(d->lookIn.size() - 1), 0);
}

// Makes a folder the current one. When the path is no folder it returns false before anything has
// changed, so the old folder stays on screen.
bool Navigate(FileDialog* d, const std::string& folder, bool notify)
{
    if (!IsFolder(folder))
        return false;
    // Set before the two fills, since both read the folder from d.
    d->folder = folder;
    FillLookIn(d);
    FillList(d);
    EnableWindow(GetDlgItem(d->frame, FCIDM_TB_UPFOLDER), folder != "/");
    // InitFrame passes false, because the hook has to see CDN_INITDONE before its first
    // CDN_FOLDERCHANGE.
    if (notify)
        Notify(d, CDN_FOLDERCHANGE);
    return true;
}

void NewFolder(FileDialog* d)
{
    std::string name;
    // Tries "New Folder", then "New Folder (2)" up to "New Folder (999)". Creating and looking at
    // the error avoids a gap between a test and the creation.
    for (int n = 1; n < 1000; ++n)
    {
        name = n == 1 ? std::string("New Folder") : "New Folder (" + std::to_string(n) + ")";
        if (CreateDirectoryA(Join(d->folder, name).c_str(), nullptr))
            break;
        // A taken name leads to the next number; another error would repeat for each number, so it
        // is reported once and ends the attempt.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
        {
            MessageBoxA(d->frame, ("Unable to create the folder '" + name + "'.").c_str(),
                        "Error Creating Folder", MB_OK | MB_ICONHAND);
            return;
        }
        name.clear();
    }
    // Cleared after each taken name, so an empty name here means all 999 were in use.
    if (name.empty())
        return;
    FillList(d);
    // The new entry's place depends on the sorting, so it is looked up after the refill.
    int i = FindItem(d, name);
    if (i < 0)
        return;
    LVITEMA st{};
    st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    st.state = 0;
    // Item -1 addresses all items: the old selection is cleared first, so that the new folder
    // alone is selected.
    SendMessageA(d->list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&st));
    st.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(d->list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&st));
    SetFocus(d->list);
    SendMessageA(d->list, LVM_EDITLABELA, WPARAM(i), 0);
}

/// Renames an entry of the folder from its label; true keeps the new label.
bool RenameItem(FileDialog* d, const NMLVDISPINFOA* di)
{
    // A null text means that the edit was cancelled.
    if (!di->item.pszText)
        return false;
    std::string name = Trim(di->item.pszText);
    // The list still holds the old label at this point, as the control applies the new one after a
    // true answer.
    std::string old = ItemText(d, di->item.iItem);
    if (name.empty() || name == old)
        return false;
    // A slash would move the entry into another folder instead of renaming it.
    if (name == "." || name == ".." || name.find('/') != std::string::npos)
    {
        MessageBoxA(d->frame, "A file name cannot contain '/' or be '.' or '..'.", "Rename",
                    MB_OK | MB_ICONHAND);
        return false;
    }
    // The flags of 0 don't ask for an existing target to be replaced. After success the list isn't
    // refilled, so the entry keeps its place until the next FillList.
    if (!MoveFileExA(Join(d->folder, old).c_str(), Join(d->folder, name).c_str(), 0))
    {
        MessageBoxA(d->frame, ("Cannot rename '" + old + "' to '" + name + "'.").c_str(), "Rename",
                    MB_OK | MB_ICONHAND);
        return false;
    }
    return true;
}

// Carries the selection into the name box. Folders are left out, so selecting just a folder keeps
// the text that was there.
void SelectionChanged(FileDialog* d)
{
    std::vector<std::string> names;
    for (int i = int(SendMessageA(d->list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = int(SendMessageA(d->list, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
        if (!ItemIsFolder(d, i))
            names.push_back(ItemText(d, i));
    if (names.size() == 1)
        SetDlgItemTextA(d->frame, edt1, names[0].c_str());
    else if (names.size() > 1)
    {
        // Builds "a.txt" "b.txt" with quotes around each name, the form that TypedNames splits
        // again in OnOk.
        std::string text;
        for (const std::string& n : names)
            text += (text.empty() ? "\"" : " \"") + n + "\"";
        SetDlgItemTextA(d->frame, edt1, text.c_str());
    }
    Notify(d, CDN_SELCHANGE);
}

// ---- accepting a name ---------------------------------------------------------------------------

std::string Title(FileDialog* d)
{
    return TextOf(d->frame);
}

/// The default extension after a name without one.
std::string WithDefaultExt(FileDialog* d, const std::string& path)
{
    std::string name = NamePart(path);
    // Any dot in the last part counts as an extension, so "notes." and "a.b" stay unchanged, while
    // a dot in a folder name has no effect.
    if (d->defExt.empty() || name.find('.') != std::string::npos)
        return path;
    std::string with = path + "." + d->defExt;
    // When opening "notes" with the default "txt", "notes.txt" is preferred; the bare name is kept
    // if it exists and the longer one doesn't. Saving adds the extension in either case.
    if (!d->save && !Exists(with) && Exists(path))
        return path;
    return with;
}

// Tells whether one absolute path may be returned, asking the user where the flags want it. The
// checks run from the folder down to the file, so the first message names the outermost problem.
bool Acceptable(FileDialog* d, const std::string& path)
{
    DWORD flags = d->ofn->Flags;
    std::string title = Title(d);
    std::string name = NamePart(path);
    if (!IsFolder(Parent(path)))
    {
        MessageBoxA(d->frame,
                    (path + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                    title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // OnOk opens a single typed folder before it gets here. This still catches several names, and
    // a folder "notes.txt" reached by adding the extension to "notes".
    if (IsFolder(path))
    {
        MessageBoxA(d->frame, (name + "\nThis is a folder, not a file.").c_str(), title.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    bool exists = Exists(path);
    if (!exists && (flags & OFN_FILEMUSTEXIST))
    {
        MessageBoxA(d->frame,
                    (name + "\nFile not found.\nCheck the file name and try again.").c_str(),
                    title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!exists && (flags & OFN_CREATEPROMPT))
        if (MessageBoxA(d->frame,
                        (name + "\nThis file does not exist.\nDo you want to create it?").c_str(),
                        title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    if (exists && d->save && (flags & OFN_OVERWRITEPROMPT))
        if (MessageBoxA(d->frame, (name + " already exists.\nDo you want to replace it?").c_str(),
                        title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    if (exists && (flags & OFN_NOREADONLYRETURN) && (Attributes(path) & FILE_ATTRIBUTE_READONLY))
    {
        MessageBoxA(d->frame, (name + "\nThis file is read-only.\nUse a different name.").c_str(),
                    title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void EndWith(FileDialog* d, INT_PTR result)
{
    EndDialog(d->frame, result);
}

// Either moves the dialog (folder, mask), leaves it open after a refusal, or writes the result and
// ends it. The caller's result fields stay untouched until all names have passed.
void OnOk(FileDialog* d)
{
    OPENFILENAMEA* ofn = d->ofn;
    DWORD flags = ofn->Flags;
    bool multi = (flags & OFN_ALLOWMULTISELECT) != 0;
    bool validate = !(flags & OFN_NOVALIDATE);
    // Enter on a folder of the list opens it.
    if (GetFocus() == d->list)
    {
        // The focused item must also be selected; a folder with the focus alone doesn't count, and
        // the name box is used instead.
        int i = int(SendMessageA(d->list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (i >= 0 && ItemIsFolder(d, i) &&
            (SendMessageA(d->list, LVM_GETITEMSTATE, WPARAM(i), LVIS_SELECTED) & LVIS_SELECTED))
        {
            Navigate(d, Join(d->folder, ItemText(d, i)), true);
            return;
        }
    }
    std::string text = Trim(TextOf(GetDlgItem(d->frame, edt1)));
    if (text.empty())
        return;
    std::vector<std::string> names = TypedNames(text, multi);
    // Text such as "" in quotes holds no name, and paths[0] further down relies on at least one.
    if (names.empty())
        return;
    if (names.size() == 1 && validate)
    {
        const std::string& name = names[0];
        if (HasWildcards(name))
        {
            std::string folder = Parent(name);
            if (!folder.empty() && !Navigate(d, Resolve(d->folder, folder), true))
                return;
            d->mask = NamePart(name);
            // The list is filled again because Navigate ran before the new mask was set.
            FillList(d);
            SetDlgItemTextA(d->frame, edt1, d->mask.c_str());
            return;
        }
        // Tested before the default extension is added, otherwise typing the folder "docs" would
        // look for "docs.txt".
        std::string path = Resolve(d->folder, name);
        if (IsFolder(path))
        {
            Navigate(d, path, true);
            SetDlgItemTextA(d->frame, edt1, "");
            return;
        }
    }
    std::vector<std::string> paths;
    // OFN_NOVALIDATE skips the extension and the checks, but the name is still made absolute.
    for (const std::string& n : names)
        paths.push_back(validate ? WithDefaultExt(d, Resolve(d->folder, n))
                                 : Resolve(d->folder, n));
    if (validate)
        for (const std::string& p : paths)
            if (!Acceptable(d, p))
                return;
    // The result in the caller's layout.
    std::string result;
    WORD fileOffset = 0, extOffset = 0;
    std::string folder = Parent(paths[0]);
    if (paths.size() == 1)
    {
        result = paths[0];
        // For "/a/notes.txt", 12 characters long, the name starts at 3. The dot is at 8, so the
        // extension starts at 9.
        fileOffset = WORD(result.size() - NamePart(result).size());
        size_t dot = result.find_last_of('.');
        // A dot before the name belongs to a folder: "/a.b/notes" has no extension, and the offset
        // 10 points at the terminator. A name ending in a dot gives 0.
        if (dot == std::string::npos || dot < fileOffset)
            extOffset = WORD(result.size());
        else
            extOffset = dot + 1 == result.size() ? 0 : WORD(dot + 1);
        // The terminators are counted in result.size(), so the comparison with nMaxFile covers
        // them.
        result.push_back('\0');
        if (multi)
            result.push_back('\0');
    }
    else
    {
        // The result holds one folder for all names, so names typed with different folders can't
        // be expressed.
        for (const std::string& p : paths)
            if (Parent(p) != folder)
            {
                MessageBoxA(d->frame, "Choose several files only from one folder.",
                            Title(d).c_str(), MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        char sep = (flags & OFN_EXPLORER) ? '\0' : ' ';
        // For x and y in "/a" in the explorer layout this gives "/a", NUL, "x", NUL, "y", NUL,
        // NUL: 8 bytes, with the first name at offset 3.
        result = folder;
        fileOffset = WORD(folder.size() + 1);
        for (const std::string& p : paths)
            result += sep + NamePart(p);
        result.push_back('\0');
        if (sep == '\0')
            result.push_back('\0');
    }
    if (result.size() > ofn->nMaxFile)
    {
        // The size needs two bytes, low byte first: 300 is stored as 0x2C, 0x01. Sizes above 65535
        // are stored as 65535.
        if (ofn->nMaxFile >= 2)
        {
            WORD need = WORD(std::min<size_t>(result.size(), 0xFFFF));
            ofn->lpstrFile[0] = char(need & 0xFF);
            ofn->lpstrFile[1] = char(need >> 8);
        }
        d->error = FNERR_BUFFERTOOSMALL;
        EndWith(d, 0);
        return;
    }
    // Keep the caller's fields for a refusal by the hook.
    std::vector<char> savedFile(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile);
    std::vector<char> savedTitle;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
        savedTitle.assign(ofn->lpstrFileTitle, ofn->lpstrFileTitle + ofn->nMaxFileTitle);
    OPENFILENAMEA savedOfn = *ofn;

    // Filled before the notification, because the hook judges the choice by reading these fields.
    std::memcpy(ofn->lpstrFile, result.data(), result.size());
    ofn->nFileOffset = fileOffset;
    ofn->nFileExtension = extOffset;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
    {
        // Several files have no single title, so the field becomes empty. A title that is too long
        // is cut to leave room for the terminator.
        std::string title = paths.size() == 1 ? NamePart(paths[0]) : std::string();
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    // With the box hidden there is no choice to report, and the caller's OFN_READONLY stays as it
    // was.
    if (!(flags & OFN_HIDEREADONLY))
    {
        if (IsDlgButtonChecked(d->frame, chx1))
            ofn->Flags |= OFN_READONLY;
        else
            ofn->Flags &= ~DWORD(OFN_READONLY);
    }
    ofn->Flags &= ~DWORD(OFN_EXTENSIONDIFFERENT);
    if (paths.size() == 1 && !d->defExt.empty())
    {
        // The offset is 0 for a name ending in a dot, which must be read as an empty extension and
        // not as the start of the path. Case is ignored, so "TXT" matches "txt".
        const char* ext = extOffset ? result.c_str() + extOffset : "";
        if (strcasecmp(ext, d->defExt.c_str()) != 0)
            ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    }
    if (Notify(d, CDN_FILEOK))
    {
        std::copy(savedFile.begin(), savedFile.end(), ofn->lpstrFile);
        if (!savedTitle.empty())
            std::copy(savedTitle.begin(), savedTitle.end(), ofn->lpstrFileTitle);
        ofn->nFileOffset = savedOfn.nFileOffset;
        ofn->nFileExtension = savedOfn.nFileExtension;
        // Puts back just the two bits changed above; other flag changes made by the hook survive
        // the refusal.
        ofn->Flags = (ofn->Flags & ~DWORD(OFN_READONLY | OFN_EXTENSIONDIFFERENT)) |
                     (savedOfn.Flags & DWORD(OFN_READONLY | OFN_EXTENSIONDIFFERENT));
        return;
    }
    // Comes after the hook's consent, so a refused choice doesn't move the current directory.
    if (!(flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(folder.c_str());
    EndWith(d, 1);
}

// Copies the whole text or nothing, and returns the size needed with the terminator either way:
// "abc" returns 4. A caller can therefore ask with a null buffer first.
LRESULT CopyText(const std::string& s, WPARAM size, LPARAM buffer)
{
    LRESULT need = LRESULT(s.size() + 1);
    if (buffer && size_t(size) >= s.size() + 1)
        std::memcpy(reinterpret_cast<char*>(buffer), s.c_str(), s.size() + 1);
    return need;
}

LRESULT OnCdm(FileDialog* d, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case CDM_GETSPEC:
        return CopyText(TextOf(GetDlgItem(d->frame, edt1)), wp, lp);
    case CDM_GETFILEPATH:
    {
        std::string typed = Trim(TextOf(GetDlgItem(d->frame, edt1)));
        // An empty name box gives the folder. Text with quotes may hold several names, so it is
        // appended as typed instead of being folded by Resolve.
        std::string path = typed.empty()                          ? d->folder
                           : typed.find('"') != std::string::npos ? Join(d->folder, typed)
                                                                  : Resolve(d->folder, typed);
        return CopyText(path, wp, lp);
    }
    case CDM_GETFOLDERPATH:
        return CopyText(d->folder, wp, lp);
    case CDM_SETCONTROLTEXT:
        return SetDlgItemTextA(d->frame, int(wp), reinterpret_cast<LPCSTR>(lp));
    case CDM_HIDECONTROL:
        if (HWND c = GetDlgItem(d->frame, int(wp)))
        {
            // Disabled as well as hidden, so the control's access key no longer reaches it.
            ShowWindow(c, SW_HIDE);
            EnableWindow(c, FALSE);
        }
        return 0;
    case CDM_SETDEFEXT:
        d->defExt = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        return 0;
    default:
        return 0;
    }
}

// ---- the frame
// -----------------------------------------------------------------------------------

bool InitFrame(HWND h, FileDialog* d)
{
    // Sets up the controls, the starting folder and the child dialog. On false, d->error holds the
    // reason and FrameProc ends the dialog with -1.
    OPENFILENAMEA* ofn = d->ofn;
    d->frame = h;
    d->view = GetDlgItem(h, lst2);
    d->list = GetDlgItem(d->view, kListId);
    // ViewProc creates the list for single selection; the style is adjusted here, before there are
    // any items.
    LONG style = GetWindowLongA(d->list, GWL_STYLE);
    if (ofn->Flags & OFN_ALLOWMULTISELECT)
        style &= ~LONG(LVS_SINGLESEL);
    else
        style |= LVS_SINGLESEL;
    SetWindowLongA(d->list, GWL_STYLE, style);
    d->images = MakeImages();
    SendMessageA(d->list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(d->images));
    if (ofn->Flags & OFN_HIDEREADONLY)
        ShowWindow(GetDlgItem(h, chx1), SW_HIDE);
    else
        CheckDlgButton(h, chx1, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    if (!(ofn->Flags & OFN_SHOWHELP))
        ShowWindow(GetDlgItem(h, pshHelp), SW_HIDE);

    // The types.
    for (const Filter& f : d->filters)
        SendDlgItemMessageA(h, cmb1, CB_ADDSTRING, 0, LPARAM(f.text.c_str()));
    if (!d->filters.empty())
    {
        // nFilterIndex counts from 1. Both 0 and a number past the end choose the first type, so 5
        // with three filters becomes 1, and the caller sees the corrected value.
        DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
        if (index > d->filters.size())
            index = 1;
        ofn->nFilterIndex = index;
        SendDlgItemMessageA(h, cmb1, CB_SETCURSEL, index - 1, 0);
    }

    // The starting folder and name.
    std::string file;
    // The length is limited by nMaxFile, so a buffer without a terminator isn't read past its end.
    if (ofn->lpstrFile && ofn->nMaxFile)
        file.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    std::string start = cwd[0] ? cwd : "/";
    // A relative initial folder is taken from the current directory.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        start = Resolve(start, ofn->lpstrInitialDir);
    std::string name = file;
    if (file.find('/') != std::string::npos)
    {
        // A path in the name field goes before the initial folder: a folder is opened with an
        // empty name, a file opens its parent. If neither exists, the text is kept as given.
        std::string full = Resolve(start, file);
        if (IsFolder(full))
            start = full, name.clear();
        else if (IsFolder(Parent(full)))
            start = Parent(full), name = NamePart(full);
    }
    if (!IsFolder(start))
        start = cwd[0] ? cwd : "/";
    // A starting name such as "*.c" filters the list from the first fill on, so this must come
    // before Navigate.
    if (HasWildcards(name))
        d->mask = name;
    SetDlgItemTextA(h, edt1, name.c_str());

    // The child dialog below the standard controls.
    RECT client;
    GetClientRect(h, &client);
    if (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE))
    {
        const bool hooked = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook;
        DLGPROC proc = hooked ? &HookedChildProc : &PlainChildProc;
        // Declared outside the branches, because tmpl may point into it until the child has been
        // created.
        std::vector<BYTE> empty;
        LPCDLGTEMPLATEA tmpl = nullptr;
        HINSTANCE module = nullptr;
        if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE)
            tmpl = reinterpret_cast<LPCDLGTEMPLATEA>(ofn->hInstance);
        else if (ofn->Flags & OFN_ENABLETEMPLATE)
        {
            module = ofn->hInstance;
            HRSRC r = FindResourceA(module, ofn->lpTemplateName, RT_DIALOG);
            if (!r)
            {
                d->error = CDERR_FINDRESFAILURE;
                return false;
            }
            tmpl = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(module, r)));
            if (!tmpl)
            {
                d->error = CDERR_LOADRESFAILURE;
                return false;
            }
        }
        else
        {
            empty = EmptyChildTemplate();
            tmpl = reinterpret_cast<LPCDLGTEMPLATEA>(empty.data());
        }
        // The other two branches have set a pointer by now, so this catches a null hInstance given
        // as the template itself.
        if (!tmpl)
        {
            d->error = CDERR_NOTEMPLATE;
            return false;
        }
        tHookOfNewChild = hooked ? ofn->lpfnHook : nullptr;
        // The caller's structure travels as the creation parameter, so the hook receives it in its
        // WM_INITDIALOG.
        d->child = CreateDialogIndirectParamA(module, tmpl, h, proc, LPARAM(ofn));
        tHookOfNewChild = nullptr;
        if (!d->child)
        {
            d->error = CDERR_DIALOGFAILURE;
            return false;
        }
        RECT cr;
        GetWindowRect(d->child, &cr);
        int cw = Width(cr), ch = Height(cr);
        SetWindowPos(d->child, nullptr, 0, client.bottom, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(d->child, SW_SHOWNA);
        // A client area of 420 by 266 with a child of 500 by 60 grows to 500 by 326.
        // AdjustWindowRectEx then adds caption and borders, since SetWindowPos takes the outer
        // size.
        RECT want{0, 0, std::max<LONG>(client.right, cw), client.bottom + ch};
        AdjustWindowRectEx(&want, DWORD(GetWindowLongA(h, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(h, GWL_EXSTYLE)));
        SetWindowPos(h, nullptr, 0, 0, Width(want), Height(want),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Runs after the child exists, so that a hook told about the folder next can already query it.
    if (!Navigate(d, start, false))
        Navigate(d, "/", false);
    Notify(d, CDN_INITDONE);
    Notify(d, CDN_FOLDERCHANGE);
    return true;
}

INT_PTR CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_INITDIALOG)
    {
        auto* d = reinterpret_cast<FileDialog*>(lp);
        // Stored before InitFrame, because creating the child and filling the list send messages
        // back to this procedure.
        SetWindowLongPtrA(h, DWLP_USER, lp);
        if (!InitFrame(h, d))
        {
            EndDialog(h, -1);
            return FALSE;
        }
        // The focus is set here, so FALSE is returned to keep the dialog manager from choosing its
        // own first control.
        SendMessageA(h, WM_NEXTDLGCTL, WPARAM(GetDlgItem(h, edt1)), TRUE);
        SendDlgItemMessageA(h, edt1, EM_SETSEL, 0, -1);
        return FALSE;
    }
    FileDialog* d = DialogOf(h);
    if (!d)
        return FALSE;
    // A dialog procedure's return value just says "handled"; the answer for the sender goes
    // through DWLP_MSGRESULT.
    auto answer = [h](LRESULT r)
    {
        SetWindowLongPtrA(h, DWLP_MSGRESULT, r);
        return TRUE;
    };
    if (m >= CDM_FIRST && m <= CDM_SETDEFEXT)
        return answer(OnCdm(d, m, wp, lp));
    switch (m)
    {
    case WM_COMMAND:
        switch (LOWORD(wp))
        {
        case IDOK:
            OnOk(d);
            return TRUE;
        case IDCANCEL:
            EndWith(d, 0);
            return TRUE;
        case pshHelp:
            if (HIWORD(wp) == BN_CLICKED)
                Notify(d, CDN_HELP);
            return TRUE;
        case FCIDM_TB_UPFOLDER:
            if (d->folder != "/")
                Navigate(d, Parent(d->folder), true);
            return TRUE;
        case FCIDM_TB_NEWFOLDER:
            NewFolder(d);
            return TRUE;
        case cmb1:
            if (HIWORD(wp) == CBN_SELCHANGE)
            {
                // The index is stored before CDN_TYPECHANGE, so the hook already reads the new
                // type from the structure.
                int sel = int(SendDlgItemMessageA(h, cmb1, CB_GETCURSEL, 0, 0));
                if (sel >= 0)
                    d->ofn->nFilterIndex = DWORD(sel + 1);
                // A typed mask overrides the types, so choosing a type has to drop it or the list
                // wouldn't change. It otherwise survives moves between folders.
                d->mask.clear();
                FillList(d);
                Notify(d, CDN_TYPECHANGE);
            }
            return TRUE;
        case cmb2:
            if (HIWORD(wp) == CBN_SELCHANGE)
            {
                int sel = int(SendDlgItemMessageA(h, cmb2, CB_GETCURSEL, 0, 0));
                if (sel >= 0 && size_t(sel) < d->lookIn.size())
                    Navigate(d, d->lookIn[size_t(sel)], true);
            }
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY:
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->hwndFrom != d->list)
            return FALSE;
        switch (hdr->code)
        {
        case LVN_ITEMCHANGED:
        {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lp);
            // Focus changes arrive here too; the exclusive or leaves just those that flip the
            // selected bit. Selecting 50 files posts one message, handled after the whole change.
            if (!d->filling && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) && !d->selPending)
            {
                d->selPending = true;
                PostMessageA(h, kSelChanged, 0, 0);
            }
            return TRUE;
        }
        case NM_DBLCLK:
        {
            int i = int(SendMessageA(d->list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
            if (i < 0)
                return TRUE;
            if (ItemIsFolder(d, i))
                Navigate(d, Join(d->folder, ItemText(d, i)), true);
            else
            {
                // Takes the focus off the list, so that OnOk skips its test for a focused folder
                // and goes by the name box.
                SetFocus(GetDlgItem(h, edt1));
                OnOk(d);
            }
            return TRUE;
        }
        case LVN_ENDLABELEDITA:
            // The answer tells the list view whether to keep the edited label.
            return answer(RenameItem(d, reinterpret_cast<NMLVDISPINFOA*>(lp)));
        default:
            return FALSE;
        }
    }
    case kSelChanged:
        // Cleared first, so a selection change made by the hook during CDN_SELCHANGE posts a new
        // message.
        d->selPending = false;
        SelectionChanged(d);
        return TRUE;
    case WM_DESTROY:
        if (d->images)
        {
            // The list lets go of the images before they are destroyed. This also runs when
            // InitFrame failed after creating them.
            SendMessageA(d->list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
            ImageList_Destroy(d->images);
            d->images = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

/// The folder's view: holds the list view and hands its notices to the frame.
LRESULT CALLBACK ViewProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_CREATE:
    {
        RECT r;
        GetClientRect(h, &r);
        // The frame looks this list up by kListId in InitFrame, so it has to exist as soon as the
        // view does.
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEW, "",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS |
                            LVS_EDITLABELS | LVS_SHAREIMAGELISTS | LVS_SINGLESEL,
                        0, 0, r.right, r.bottom, h, reinterpret_cast<HMENU>(UINT_PTR(kListId)),
                        nullptr, nullptr);
        return 0;
    }
    case WM_SIZE:
        if (HWND list = GetDlgItem(h, kListId))
            MoveWindow(list, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFONT:
        if (HWND list = GetDlgItem(h, kListId))
            SendMessageA(list, WM_SETFONT, wp, lp);
        return 0;
    case WM_SETFOCUS:
        if (HWND list = GetDlgItem(h, kListId))
            SetFocus(list);
        return 0;
    // Reports the background as erased: the list covers the whole client area, and erasing beneath
    // it would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_NOTIFY:
    case WM_COMMAND:
        // The list's parent is the view, so its notices end here unless passed on. The frame's
        // return value goes back too, which the label edit depends on.
        return SendMessageA(GetParent(h), m, wp, lp);
    default:
        return DefWindowProcA(h, m, wp, lp);
    }
}

BOOL Run(LPOPENFILENAMEA ofn, bool save)
{
    // Reset first, so an error from an earlier call isn't reported after a cancelled dialog.
    tLastError = 0;
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA))
    {
        tLastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // OnOk writes into this buffer without testing the pointer again.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
    {
        tLastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook)
    {
        tLastError = CDERR_NOHOOK;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && !ofn->lpTemplateName)
    {
        tLastError = CDERR_NOTEMPLATE;
        return FALSE;
    }
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    // The list is a run of text and pattern strings ended by an empty text. In "Text", NUL,
    // "*.txt", NUL, NUL the first step moves 5 bytes, the second 6, and p then stands on the
    // closing NUL.
    for (const char* p = ofn->lpstrFilter; p && *p;)
    {
        Filter f;
        f.text = p;
        p += f.text.size() + 1;
        f.patterns = p;
        p += f.patterns.size() + 1;
        d.filters.push_back(f);
        // An empty pattern string may already be the end of the list, so reading stops there
        // instead of going past it.
        if (f.patterns.empty())
            break;
    }
    const char* title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle
                        : save                              ? "Save As"
                                                            : "Open";
    std::vector<BYTE> tmpl = FrameTemplate(title, save);
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(tmpl.data()),
                                        ofn->hwndOwner, FrameProc, LPARAM(&d));
    // The result is 1 for an accepted choice, 0 for Cancel or a small buffer, and -1 for a failed
    // start. InitFrame has normally set a reason; without one the frame itself couldn't be made.
    if (r == -1 && !d.error)
        d.error = CDERR_DIALOGFAILURE;
    tLastError = d.error;
    return r == 1 && !d.error;
}
} // namespace

void RegisterFileDialogClasses()
{
    RegisterSystemClass(kViewClass, ViewProc, 0, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}
} // namespace mrv

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    return mrv::Run(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    return mrv::Run(ofn, true);
}

// After a FALSE result, 0 here means that the user cancelled. The value belongs to the calling
// thread's last dialog.
DWORD CommDlgExtendedError()
{
    return mrv::tLastError;
}

// Returns 0 after copying, -1 for a null path, and otherwise the size needed with its terminator:
// "/a/notes.txt" asks for 10. A path ending in a slash gives an empty title.
short GetFileTitleA(LPCSTR path, LPSTR buffer, WORD size)
{
    if (!path)
        return -1;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    size_t n = std::strlen(name);
    if (!buffer || size < n + 1)
        return short(n + 1);
    std::memcpy(buffer, name, n + 1);
    return 0;
}
