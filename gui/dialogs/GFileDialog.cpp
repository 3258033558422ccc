// The system's file dialog with its remembered state, and the file boxes of
// the message-box service.
#include "gui/dialogs/GFileDialog.h"

#include "base/CRC.h"
#include "base/GCollection.h"
#include "base/pstream.h"
#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GCommonDialogs.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/dlgs.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr char kSection[] = "GFileDialog";
constexpr unsigned kDefaultBuffer = MAX_PATH;

// The text before the first ';', or the whole list when there is none: "*.jpg;*.jpeg" gives
// "*.jpg". The registry key, the chosen extension and the fallback name in ReadState all rest on
// this one pattern.
std::string FirstPattern(const CString& patterns)
{
    std::string p = static_cast<const char*>(patterns);
    size_t semi = p.find(';');
    return semi == std::string::npos ? p : p.substr(0, semi);
}

bool HasWildcards(const char* s)
{
    return std::strpbrk(s, "*?") != nullptr;
}

// The lowest byte goes first whatever the machine's byte order, so 0x0102 is stored as 02 01 00
// 00. GetU32 is its exact inverse, and the two must change together or stored states become
// unreadable.
void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char)(v >> (8 * i)));
}

uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A four-byte length and then the characters without a closing zero, so "abc" takes seven bytes.
void PutString(std::vector<unsigned char>& out, const char* s)
{
    size_t n = std::strlen(s);
    PutU32(out, uint32_t(n));
    out.insert(out.end(), s, s + n);
}

/// A string of the object-stream form inside [p, end); false when it is
/// not wholly inside.
bool GetString(const unsigned char*& p, const unsigned char* end, std::string& s)
{
    // `end - p` cannot go negative because p never passes end, so both checks compare what is
    // really left.
    if (end - p < 4)
        return false;
    uint32_t n = GetU32(p);
    p += 4;
    // This length marks a string without characters. It has to be tested before the range check,
    // which would reject it as far too long.
    if (n == 0xFFFFFFFFu)
    {
        s.clear();
        return true;
    }
    // Compared in 64 bits, without adding n to p, so a huge length from damaged data cannot wrap
    // round and pass.
    if (uint64_t(n) > uint64_t(end - p))
        return false;
    s.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    return true;
}

/// Splits a path into its folder (without the closing '/') and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        folder.clear();
        name = path;
        return;
    }
    // A file directly under the root keeps "/" as its folder, as an empty folder would read as
    // "none given": "/a.txt" gives "/" and "a.txt", "/d/a.txt" gives "/d" and "a.txt".
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
}
} // namespace

IMPLEMENT_DYNAMIC(GFileDialog, CFileDialog)

std::string GFileDialog::CompleteFilter(const char* filter)
{
    // Null and empty filters come out as the all-files entry alone. A bare "*.txt" first becomes
    // "*.txt|*.txt||", then loses its closing bars and ends as "*.txt|*.txt|" followed by the
    // all-files text and "|*.*||".
    std::string f = filter ? filter : "";
    if (!f.empty() && f.find('|') == std::string::npos)
        f = f + "|" + f + "||";
    if (f.find("*.*") == std::string::npos)
    {
        // The closing bar goes (all of them: a filter ended by a single bar
        // is taken as if it had its extra one).
        while (!f.empty() && f.back() == '|')
            f.pop_back();
        if (!f.empty())
            f.push_back('|');
        CString all;
        if (!all.LoadString(AFX_IDS_ALLFILTER))
            all = "All Files (*.*)";
        f += std::string(static_cast<const char*>(all)) + "|*.*||";
    }
    return f;
}

GFileDialog::GFileDialog(int open, const char* defExt, const char* fileName, unsigned long flags,
                         const char* filter, CWnd* parent)
    : CFileDialog(open, defExt, fileName, DWORD(flags), CompleteFilter(filter).c_str(), parent)
{
    // The name is kept here and not in the framework's buffer, because DoModal first decides
    // whether the remembered state replaces it and then copies the result into the buffer.
    m_initialName = fileName ? fileName : "";
    m_szFileName[0] = '\0';
}

GFileDialog::~GFileDialog()
{
    delete[] m_ownBuffer;
}

// Call it before DoModal, which fills the buffer: the old contents are not carried over. Requests
// below 260 are raised, so 100 still gives 260.
void GFileDialog::SetBufferSize(unsigned long n)
{
    n = std::max<unsigned long>(n, kDefaultBuffer);
    // Allocated before the old buffer is freed, so a failed allocation leaves the dialog with its
    // old buffer and m_ofn pointing at valid memory.
    char* buffer = new char[n]();
    delete[] m_ownBuffer;
    m_ownBuffer = buffer;
    m_ofn.lpstrFile = buffer;
    m_ofn.nMaxFile = DWORD(n);
}

std::vector<GFileDialog::FilterEntry> GFileDialog::GetFilterEntries() const
{
    std::vector<FilterEntry> entries;
    // The framework has turned the bars into zero characters by now, so the filter is a run of
    // text and pattern pairs closed by an empty string. An entry with an empty display text would
    // end the walk early.
    for (const char* p = m_ofn.lpstrFilter; p && *p;)
    {
        FilterEntry e;
        e.text = p;
        p += std::strlen(p) + 1;
        e.patterns = p;
        p += std::strlen(p) + 1;
        entries.push_back(e);
    }
    return entries;
}

CString GFileDialog::GetRegistryKey() const
{
    // A key set by hand wins over the filter. ReadState and WriteState both ask here, so changing
    // the key or the filter between two runs makes the dialog look under another value.
    if (!m_registryKey.IsEmpty())
        return m_registryKey;
    GStringCollection patterns;
    for (const FilterEntry& e : GetFilterEntries())
    {
        std::string p = FirstPattern(e.patterns);
        std::transform(p.begin(), p.end(), p.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The all-files pattern is in nearly any filter and says nothing about the kind of file.
        // With "Text|*.TXT;*.log|All|*.*||" only "*.txt" is left, and the key is "*.txt|".
        if (p != "*.*")
            patterns.add(p.c_str());
    }
    std::string key;
    for (long i = 0; i < patterns.getCount(); ++i)
        key += std::string(patterns.at(i)->c_str()) + "|";
    return CString(key.empty() ? "|" : key.c_str());
}

CString GFileDialog::GetSelectedExt() const
{
    std::vector<FilterEntry> entries = GetFilterEntries();
    // Filter indices start at 1, and 0 means none chosen, which counts as the first entry. An
    // index past the last entry, as a stored state may hold after the filter changed, gives no
    // extension.
    DWORD index = m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1;
    if (index > entries.size())
        return CString();
    std::string p = FirstPattern(entries[index - 1].patterns);
    // The first dot counts, so "*.tar.gz" gives "tar.gz". Patterns such as "*.*" or "*.jp?" give
    // nothing, because a wildcard cannot be appended to a name.
    size_t dot = p.find('.');
    if (dot == std::string::npos)
        return CString();
    std::string ext = p.substr(dot + 1);
    if (ext.find_first_of("*?") != std::string::npos)
        return CString();
    return CString(ext.c_str());
}

BOOL GFileDialog::OnInitDialog()
{
    BOOL result = CFileDialog::OnInitDialog();
    // Sets the default extension for the type the dialog opens with, so that it is right before
    // the user changes the type.
    OnTypeChange();
    return result;
}

void GFileDialog::OnTypeChange()
{
    // Held in a member so that the pointer handed over stays valid after this method returns.
    m_defExt = GetSelectedExt();
    SetDefExt(m_defExt.IsEmpty() ? nullptr : static_cast<const char*>(m_defExt));
}

// Takes folder, name and type from the registry, or derives them from the first filter pattern
// when there is no usable value. Members change only after the whole value has been parsed, so a
// damaged one leaves no half-read state.
void GFileDialog::ReadState()
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    bool found = false;
    RegistryManager::get().GetProfileBinary(kSection, GetRegistryKey(), data, size);
    // The size test comes first, as `size - 4` would wrap for shorter values. The last four bytes
    // hold the checksum of everything before them.
    if (data && size >= 5 && g_mem_CRC32(data, size - 4, 0) == GetU32(data + size - 4))
    {
        // Every field must lie inside the value, ahead of the check.
        const unsigned char* p = data + 1;
        // With folder "/a" and name "b.txt" the value has 24 bytes: one leading byte, 6 for the
        // folder, 9 for the name, 4 for the type and 4 for the check. Here end is at 20, and p
        // goes from 1 to 7 to 16, leaving exactly the four bytes of the type.
        const unsigned char* end = data + size - 4;
        std::string folder, name;
        if (GetString(p, end, folder) && GetString(p, end, name) && end - p == 4)
        {
            uint32_t index = GetU32(p);
            // Empty strings do not overwrite: after a multiple selection the stored name is empty,
            // and a mask given by the caller then stays in place.
            if (!folder.empty())
                m_initialDir = folder.c_str();
            if (!name.empty())
                m_initialName = name.c_str();
            m_ofn.nFilterIndex = index;
            found = true;
        }
    }
    // The registry call hands over an array that this method must free, whether or not the value
    // was usable.
    delete[] data;
    if (found)
        return;
    std::vector<FilterEntry> entries = GetFilterEntries();
    if (entries.empty())
        return;
    std::string pattern = FirstPattern(entries[0].patterns);
    GString redirected = fpbase::RedirectedName(pattern.c_str(), 1);
    std::string folder, name;
    SplitPath(redirected.c_str(), folder, name);
    m_initialDir = folder.c_str();
    m_initialName = name.c_str();
    m_ofn.nFilterIndex = 1;
}

void GFileDialog::WriteState()
{
    // Must match the layout ReadState expects: a zero byte, folder, name, type, checksum.
    // ReadState skips the first byte without looking at its value, though the checksum covers it.
    std::vector<unsigned char> value;
    value.push_back(0);
    PutString(value, m_initialDir.c_str());
    PutString(value, m_initialName.c_str());
    PutU32(value, uint32_t(m_ofn.nFilterIndex));
    // The checksum is computed before PutU32 appends it, so it covers all earlier bytes and not
    // itself.
    PutU32(value, g_mem_CRC32(value.data(), value.size(), 0));
    RegistryManager::get().WriteProfileBinary(kSection, GetRegistryKey(), value.data(),
                                              unsigned(value.size()));
}

void GFileDialog::CompleteExtension()
{
    char* path = m_ofn.lpstrFile;
    size_t length = strnlen(path, m_ofn.nMaxFile);
    const char* slash = std::strrchr(path, '/');
    // Only the part after the last '/' is searched for a dot, so a folder such as "/v1.2/" does
    // not pass for an extension.
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strrchr(name, '.');
    if (dot && dot[1] != '\0')
        return; // it has an extension
    CString ext = GetSelectedExt();
    if (ext.IsEmpty())
        return;
    if (dot) // one trailing dot goes
        --length;
    // Room for the dot, the extension and the closing zero; a name that would not fit stays as
    // typed.
    if (length + 1 + size_t(ext.GetLength()) + 1 > m_ofn.nMaxFile)
        return;
    // "report" and "report." both become "report.txt": the trailing dot has been taken off the
    // length, so the new one lands on the same place. The extension offset is then 7, just behind
    // the dot.
    path[length] = '.';
    std::memcpy(path + length + 1, static_cast<const char*>(ext), size_t(ext.GetLength()) + 1);
    m_ofn.nFileExtension = WORD(length + 1);
}

INT_PTR GFileDialog::DoModal()
{
    // Lives until this method returns, so the other top-level windows come back on every path out,
    // and only after the state has been written.
    TrueModalMaker modal;
    // A mask such as "*.txt" counts as no name, while a given folder or a plain name keeps the
    // registry out. After an OK that left a folder in m_initialDir, the next run of the same
    // object starts there without reading the registry.
    if (m_initialDir.isEmpty() && (m_initialName.isEmpty() || HasWildcards(m_initialName.c_str())))
        ReadState();
    if (m_ofn.nMaxFile)
    {
        // A name too long for the buffer is cut, leaving one place for the closing zero.
        size_t n = std::min<size_t>(m_initialName.length(), m_ofn.nMaxFile - 1);
        std::memcpy(m_ofn.lpstrFile, m_initialName.c_str(), n);
        m_ofn.lpstrFile[n] = '\0';
    }
    // These pointers lead into the members themselves, so folder and title must not change while
    // the dialog runs.
    m_ofn.lpstrInitialDir = m_initialDir.isEmpty() ? nullptr : m_initialDir.c_str();
    m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<const char*>(m_title);
    INT_PTR result = CFileDialog::DoModal();
    if (result != IDOK)
        return result;
    // With multiple selection the buffer may hold a list instead of one path, so no extension is
    // added.
    bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    if (!multi)
        CompleteExtension();
    const char* buffer = m_ofn.lpstrFile;
    std::string first = buffer;
    // Several files arrive as folder, zero, names each closed by a zero, and one more zero. A
    // single file is a full path followed by two zeros, so the character after the first zero
    // tells them apart. It is looked at only in multiple-selection mode.
    bool single = !multi || buffer[first.size() + 1] == '\0';
    if (single)
    {
        std::string folder, name;
        SplitPath(first, folder, name);
        m_initialDir = folder.c_str();
        m_initialName = name.c_str();
    }
    else
    {
        // For several files the first string is the folder itself. No single name stands for the
        // selection, so none is remembered.
        m_initialDir = first.c_str();
        m_initialName = "";
    }
    WriteState();
    return result;
}

// ---- file boxes --------------------------------------------------------------------------------

namespace
{
constexpr unsigned long kOpenFlags = 0x0020180C;
constexpr unsigned long kSaveFlags = 0x0020080E;

// Each pattern serves as its own display text: "*.a" and "*.b" give "*.a|*.a|*.b|*.b||". A null or
// empty collection gives "|", which the dialog's constructor reduces to the all-files entry.
std::string FilterOf(GStringCollection* patterns)
{
    std::string filter;
    if (patterns)
        for (long i = 0; i < patterns->getCount(); ++i)
        {
            std::string p = patterns->at(i)->c_str();
            filter += p + "|" + p + "|";
        }
    return filter + "|";
}
} // namespace

// Creates the dialog on the first call and leaves it in the caller's pointer, which the caller
// must delete. Filter and open or save mode count only at creation, while the title is set on each
// call. Returns 1 on OK and 2 otherwise, in which case file is untouched.
unsigned long MsgBox::FileBox(GFileDialog*& dialog, const char* filter, const char* title,
                              GFile& file, unsigned char save)
{
    if (!dialog)
        dialog = new GFileDialog(!save, nullptr, nullptr, save ? kSaveFlags : kOpenFlags, filter,
                                 AfxGetMainWnd());
    dialog->SetTitle(title);
    if (dialog->DoModal() != IDOK)
        return 2;
    file = static_cast<const char*>(dialog->GetPathName());
    return 1;
}

// Takes over the collection and deletes it even when an existing dialog makes it unnecessary, so
// the caller must not use it afterwards. The filter text is built before that and lives to the end
// of the call.
unsigned long MsgBox::FileBox(GFileDialog*& dialog, GStringCollection* patterns, const char* title,
                              GFile& file, unsigned char save)
{
    std::string filter;
    if (!dialog)
        filter = FilterOf(patterns);
    delete patterns;
    return FileBox(dialog, dialog ? nullptr : filter.c_str(), title, file, save);
}

// A dialog for one call: what the user chose last survives only through the registry state.
unsigned long MsgBox::FileBox(const char* filter, const char* title, GFile& file,
                              unsigned char save)
{
    GFileDialog* dialog = nullptr;
    unsigned long result = FileBox(dialog, filter, title, file, save);
    delete dialog;
    return result;
}

// The collection is deleted by the overload called here, so it must not be freed again.
unsigned long MsgBox::FileBox(GStringCollection* patterns, const char* title, GFile& file,
                              unsigned char save)
{
    GFileDialog* dialog = nullptr;
    unsigned long result = FileBox(dialog, patterns, title, file, save);
    delete dialog;
    return result;
}

// The file_box forms open and never save, and they ignore their unnamed string argument.
unsigned long MsgBox::file_box(const char* filter, const char* title, const char*, GFile& file)
{
    return FileBox(filter, title, file, 0);
}

unsigned long MsgBox::file_box(GStringCollection* patterns, const char* title, const char*,
                               GFile& file)
{
    return FileBox(patterns, title, file, 0);
}

unsigned long MsgBox::file_box(GFileDialog*& dialog, const char* filter, const char* title,
                               const char*, GFile& file)
{
    return FileBox(dialog, filter, title, file, 0);
}

unsigned long MsgBox::file_box(GFileDialog*& dialog, GStringCollection* patterns, const char* title,
                               const char*, GFile& file)
{
    return FileBox(dialog, patterns, title, file, 0);
}

// ---- GDirectoryDialog ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GDirectoryDialog, GFileDialog)

WNDPROC GDirectoryDialog::s_previous = nullptr;

GDirectoryDialog::GDirectoryDialog(const char* name, unsigned long flags, CWnd* parent)
    : GFileDialog(TRUE, nullptr, name, flags | OFN_HIDEREADONLY | OFN_NOVALIDATE, nullptr, parent)
{
    // Without a filter the derived key would be "|", shared with any dialog that offers all files
    // alone. The fixed key keeps folder choices apart from those.
    SetRegistryKey("GDirectoryDialog");
}

BOOL GDirectoryDialog::OnInitDialog()
{
    BOOL result = GFileDialog::OnInitDialog();
    // In the Explorer-style dialog m_hWnd is a child page, and the standard controls belong to its
    // parent, so control lookups and the replaced procedure go to that parent.
    HWND frame = ::GetParent(m_hWnd);
    ::ShowWindow(::GetDlgItem(frame, cmb1), SW_HIDE);
    ::ShowWindow(::GetDlgItem(frame, stc2), SW_HIDE);
    s_previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameProc)));
    return result;
}

LRESULT CALLBACK GDirectoryDialog::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before WM_NCDESTROY clears the shared pointer, so that this last message still reaches
    // the original procedure.
    WNDPROC previous = s_previous;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        ::SetFocus(::GetDlgItem(hwnd, edt1));
    // The original procedure is put back while the window handle is still valid, and clearing the
    // pointer leaves nothing stale for the next chooser.
    if (message == WM_NCDESTROY)
    {
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        s_previous = nullptr;
    }
    return previous ? ::CallWindowProcA(previous, hwnd, message, wParam, lParam)
                    : ::DefWindowProcA(hwnd, message, wParam, lParam);
}

void GDirectoryDialog::OnFileNameChange()
{
    HWND frame = ::GetParent(m_hWnd);
    // The list view is not a direct child of the frame; it sits as child 1 inside the window lst2.
    HWND list = ::GetDlgItem(::GetDlgItem(frame, lst2), 1);
    // Starting at -1 includes the first entry in the search. Without a focused entry the name
    // field keeps its text.
    int item = int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (item < 0)
        return;
    char text[260] = "";
    LVITEMA lv{};
    lv.iSubItem = 0;
    lv.pszText = text;
    lv.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(item), LPARAM(&lv));
    ::SetDlgItemTextA(frame, edt1, text);
}

BOOL GDirectoryDialog::OnFileNameOK()
{
    // The framework keeps the dialog open on a non-zero answer, hence the negation.
    return !GDirectoryDialog_ConfirmFolder(GetPathName());
}

// ---- GFileSearchDialog --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GFileSearchDialog, GFileDialog)

BEGIN_MESSAGE_MAP(GFileSearchDialog, GFileDialog)
ON_BN_CLICKED(IDC_GV_INCLUDE_REDIRECTION, OnIncludeClicked)
END_MESSAGE_MAP()

GFileSearchDialog::GFileSearchDialog(int open, const char* defExt, const char* fileName,
                                     unsigned long flags, const char* filter, CWnd* parent)
    : GFileDialog(open, defExt, fileName, flags, filter, parent)
{
    // The base constructor has already filled m_ofn, so the flag is added to the caller's flags
    // instead of replacing them. It must be set before DoModal, which hands m_ofn to the system.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_GV_FILE_SEARCH);
}

void GFileSearchDialog::DoDataExchange(CDataExchange* dx)
{
    GFileDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_GV_INCLUDE_REDIRECTION, m_include);
}

void GFileSearchDialog::OnIncludeClicked()
{
    // Follows the check box by flipping in step with it. This holds because the data exchange
    // first gives the box the value of m_include.
    m_include = !m_include;
}

// ---- GImageFileDialog ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GImageFileDialog, GFileDialog)

BEGIN_MESSAGE_MAP(GImageFileDialog, GFileDialog)
ON_BN_CLICKED(IDC_GV_SHOW_PREVIEW, OnShowPreviewClicked)
END_MESSAGE_MAP()

BOOL GImageFileDialog::s_showPreview = TRUE;

GImageFileDialog::GImageFileDialog(int open, const char* defExt, const char* fileName,
                                   unsigned long flags, const char* filter, CWnd* parent)
    : GFileDialog(open, defExt, fileName, flags, filter, parent)
{
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_GV_IMAGE_FILE);
}

void GImageFileDialog::DoDataExchange(CDataExchange* dx)
{
    GFileDialog::DoDataExchange(dx);
    // Attaches m_preview to its control on the first exchange; until then its window handle is
    // null, which UpdatePreview checks.
    DDX_Control(dx, IDC_GV_PREVIEW, m_preview);
    DDX_Text(dx, IDC_GV_FORMAT, m_format);
    DDX_Text(dx, IDC_GV_HEIGHT, m_height);
    DDX_Text(dx, IDC_GV_WIDTH, m_width);
    DDX_Check(dx, IDC_GV_SHOW_PREVIEW, s_showPreview);
}

void GImageFileDialog::OnFileNameChange()
{
    UpdatePreview();
    UpdateData(FALSE);
}

void GImageFileDialog::OnShowPreviewClicked()
{
    // The button has to be read before UpdateData(FALSE), which writes s_showPreview back into the
    // box and would undo the click.
    s_showPreview = ::IsDlgButtonChecked(m_hWnd, IDC_GV_SHOW_PREVIEW) == BST_CHECKED;
    UpdatePreview();
    UpdateData(FALSE);
}

void GImageFileDialog::UpdatePreview()
{
    // Cleared first, so a hidden preview, an unreadable file or an unknown format shows zero sizes
    // and no format instead of the previous picture's.
    m_width = m_height = 0;
    m_format.Empty();
    PixelMap* map = nullptr;
    if (s_showPreview)
    {
        CString path = GetPathName();
        ifpstream s(path, IO_Read | IO_MustExist);
        if (s.good())
        {
            AbstractImageReaderWriter* codec = nullptr;
            // ReadInfo also hands back the codec it picked. That codec is destroyed below even
            // when no info came with it.
            std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(s, &codec));
            if (info && codec)
            {
                map = new PixelMap(0, 0, AbstractImage::RGB, nullptr);
                // A failed read drops the partly filled map, so the preview receives null and
                // sizes and format stay cleared.
                if (codec->read_image(s, *map))
                {
                    m_width = map->get_width();
                    m_height = map->get_height();
                    ImageFileFilter filter;
                    codec->file_name_filter(filter);
                    m_format = filter.get_display_string().c_str();
                }
                else
                {
                    delete map;
                    map = nullptr;
                }
            }
            if (codec)
                GStreamable::destroy(codec);
        }
    }
    // A null map goes through too and replaces the previous picture. Without a preview window
    // nothing takes the map, so it is deleted here.
    if (m_preview.m_hWnd)
        m_preview.set_map(map, true);
    else
        delete map;
}
