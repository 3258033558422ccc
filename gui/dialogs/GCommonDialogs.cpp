/*
 * Wraps a few system dialogs and turns a file dialog's remembered state into checked bytes and
 * back. In the rename dialog, a focus change posts a message that opens the label editor, and the
 * finished edit is written to m_names, from which GetList answers after the window is gone. Saving
 * runs encode and then the registry write; loading runs the registry read and then decode, which
 * assigns its fields only once the whole value has passed.
 */
#include "gui/dialogs/GCommonDialogs.h"

#include "base/CRC.h"
#include "base/FileSystem.h"
#include "base/GCollection.h"
#include "base/pstream.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/module.h"

#include <cstring>

// ---- GColorDialog --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GColorDialog, CColorDialog)

GColorDialog::GColorDialog(unsigned long initialColour, CWnd* parent)
    : CColorDialog(COLORREF(initialColour), CC_FULLOPEN | CC_ENABLETEMPLATE, parent)
{
    // Found through the framework's resource search.
    m_cc.lpTemplateName = "IDD_CHOOSECOLOR";
}

INT_PTR GColorDialog::DoModal()
{
    TrueModalMaker maker;
    return CColorDialog::DoModal();
}

// ---- GRenameListDialog ---------------------------------------------------------------------

namespace
{
// Private message from OnItemChanged to OnStartEdit; its WPARAM is the item index.
constexpr UINT kStartEdit = WM_USER + 101;
}

BEGIN_MESSAGE_MAP(GRenameListDialog, GDialog)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_GV_RENAME_LIST, OnItemChanged)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_GV_RENAME_LIST, OnEndLabelEdit)
ON_MESSAGE(kStartEdit, OnStartEdit)
END_MESSAGE_MAP()

GRenameListDialog::GRenameListDialog(CWnd* parent)
    : GDialog(g_hGuiModule, unsigned(IDD_GV_RENAME_LIST), parent)
{
}

void GRenameListDialog::SetList(const GStringCollection& names)
{
    m_names.clear();
    // A null entry becomes an empty name, so later names keep their positions.
    for (long i = 0; i < names.getCount(); ++i)
        m_names.append(CString(names.at(i) ? names.at(i)->c_str() : ""));
}

void GRenameListDialog::SetList(const TGVector<CString>& names)
{
    m_names = names;
}

void GRenameListDialog::GetList(GStringCollection& names) const
{
    names.empty();
    names.setOwner(true);
    for (long i = 0; i < m_names.count(); ++i)
        names.append(m_names[i]);
}

void GRenameListDialog::GetList(TGVector<CString>& names) const
{
    names = m_names;
}

BOOL GRenameListDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_list, so items can be inserted only
    // after it. Each item takes the index of its name in m_names, and OnEndLabelEdit relies on
    // that match.
    BOOL r = GDialog::OnInitDialog();
    if (!m_title.IsEmpty())
        SetWindowText(m_title);
    for (long i = 0; i < m_names.count(); ++i)
        m_list.InsertItem(int(i), m_names[i]);
    return r;
}

void GRenameListDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GV_RENAME_LIST, m_list);
}

void GRenameListDialog::OnItemChanged(NMHDR* notice, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(notice);
    // Reacts only when an item gains the focus, not to other state changes. The edit is posted
    // rather than started here, so the list can finish handling the change first.
    if ((nm->uNewState & LVIS_FOCUSED) && !(nm->uOldState & LVIS_FOCUSED))
        PostMessage(kStartEdit, WPARAM(nm->iItem));
    *result = 0;
}

LRESULT GRenameListDialog::OnStartEdit(WPARAM item, LPARAM)
{
    int i = int(item);
    // The focus may have moved on while the message waited: with 3 and then 4 focused quickly, the
    // request for 3 is dropped and only 4 opens its editor.
    if (m_list.m_hWnd && i >= 0 && i < m_list.GetItemCount() &&
        (m_list.GetItemState(i, LVIS_FOCUSED) & LVIS_FOCUSED))
        m_list.EditLabel(i);
    return 0;
}

void GRenameListDialog::OnEndLabelEdit(NMHDR* notice, LRESULT* result)
{
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(notice);
    *result = FALSE;
    int i = info->item.iItem;
    // The text is null when the user cancelled the edit; the FALSE result then leaves the old
    // label and m_names as they were.
    if (!info->item.pszText || i < 0 || i >= int(m_names.count()))
        return;
    m_names[i] = info->item.pszText;
    *result = TRUE; // the item shows the new text
}

// ---- remembered state of the file dialogs --------------------------------------------------

const char* const GFileDialogState::Section = "GFileDialog";

std::vector<unsigned char> GFileDialogState::encode() const
{
    ompstream os;
    os << static_cast<unsigned char>(0) << folder << name;
    os.writeDWord(uint32_t(filter_index));
    // Computed before the CRC itself is appended, so it covers the version byte through the filter
    // index, the same range decode checks.
    uint32_t crc = g_mem_CRC32(os.buffer(), size_t(os.length()), 0);
    os.writeDWord(crc);
    auto* bytes = reinterpret_cast<const unsigned char*>(os.buffer());
    return std::vector<unsigned char>(bytes, bytes + os.length());
}

namespace
{
uint32_t DWordAt(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

/// Reads a string at `at` that must end by `end`; false when it does not.
bool ReadString(const unsigned char* data, size_t& at, size_t end, GString& text)
{
    if (end - at < 4)
        return false;
    uint32_t n = DWordAt(data + at);
    at += 4;
    text.clear();
    if (n == 0xFFFFFFFFu) // a null string
        return true;
    // Compared with the bytes left rather than by adding n to `at`, since a huge length could wrap
    // that sum. Callers must keep `at` no greater than `end`, as both subtractions are unsigned.
    if (n > end - at)
        return false;
    text.str().assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return true;
}
} // namespace

bool GFileDialogState::decode(const unsigned char* data, size_t size)
{
    if (!data || size < 5)
        return false;
    size_t end = size - 4;
    if (DWordAt(data + end) != g_mem_CRC32(data, end, 0))
        return false;
    // With folder "C:\a" and name "b" the value has 22 bytes: version at 0, folder length at 1 and
    // text at 5, name length at 9 and text at 13, index at 14, CRC at 18.
    size_t at = 1; // any version
    GString f, n;
    if (!ReadString(data, at, end, f) || !ReadString(data, at, end, n) || end - at < 4)
        return false;
    folder = f;
    name = n;
    filter_index = DWordAt(data + at);
    return true;
}

bool GFileDialogState::load(const char* key)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    bool ok = RegistryManager::get().GetProfileBinary(Section, key, data, size) && data &&
              decode(data, size);
    // The buffer is this method's to free, whether or not decoding succeeded; deleting null does
    // nothing.
    delete[] data;
    return ok;
}

bool GFileDialogState::save(const char* key) const
{
    std::vector<unsigned char> bytes = encode();
    return RegistryManager::get().WriteProfileBinary(Section, key, bytes.data(),
                                                     unsigned(bytes.size())) != 0;
}

// ---- folder chooser ------------------------------------------------------------------------

bool GDirectoryDialog_ConfirmFolder(const char* path)
{
    if (!path || !*path)
        return false;
    // An existing file that isn't a folder is refused without a question.
    if (FileSystem::Exists(path))
        return FileSystem::IsDirectory(path);
    char question[256] = {};
    if (!LoadStringA(g_hGuiModule, IDS_GV_CREATE_FOLDER, question, sizeof question))
        std::strcpy(question, "No such directory. Create new?");
    if (MsgBox::message_box(question, 0x0103) != IDYES)
        return false;
    // A failed creation also returns false, so agreeing to the question isn't enough to accept the
    // path.
    return FileSystem::CreateDirectory(path);
}
