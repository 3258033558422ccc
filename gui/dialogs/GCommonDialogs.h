// The smaller common dialogs of the system and what the file dialogs share:
// the colour dialog on the framework's "IDD_CHOOSECOLOR" template, the
// dialog that renames a list of names in place, the state a file dialog
// remembers per kind of file, and the check of a folder chooser's answer.
//
// A file dialog remembers, per registry key, folder, name and filter index as a binary value under
// "GFileDialog": version byte, two object-stream strings, the index and a CRC-32 of the bytes
// before it; `decode` refuses a value whose CRC fails or whose strings or index reach past it.
#pragma once

#include "base/GString.h"
#include "base/TGVector.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxdlgs.h"

#include <cstddef>
#include <vector>

class GStringCollection;

/// The colour chooser opened fully from the framework's template, run
/// true-modal.
class GColorDialog : public CColorDialog
{
    DECLARE_DYNAMIC(GColorDialog)
public:
    explicit GColorDialog(unsigned long initialColour = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
};

/// A list of names; selecting one starts editing its label at once.
class GRenameListDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit GRenameListDialog(CWnd* parent = nullptr);

    void SetTitle(const char* title) { m_title = title; }
    void SetList(const GStringCollection& names);
    void SetList(const TGVector<CString>& names);
    /// The names in the dialog's order (also into a sorted collection,
    /// which then owns its copies).
    void GetList(GStringCollection& names) const;
    void GetList(TGVector<CString>& names) const;

    CListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnItemChanged(NMHDR* notice, LRESULT* result);
    void OnEndLabelEdit(NMHDR* notice, LRESULT* result);
    LRESULT OnStartEdit(WPARAM item, LPARAM);

private:
    CString m_title;
    TGVector<CString> m_names;
};

/// What a file dialog remembers for one kind of file, kept as a binary
/// value under the section "GFileDialog" of the program's settings.
struct GFileDialogState
{
    GString folder;
    GString name;
    /// 1-based index of the chosen filter.
    unsigned long filter_index = 0;

    static const char* const Section;

    /// Version 0, folder and name as object-stream strings, the filter
    /// index, then the CRC-32 of all bytes before it.
    std::vector<unsigned char> encode() const;
    /// False, with nothing changed, for a value that is short, fails its
    /// CRC, or whose strings or index do not lie inside it.
    bool decode(const unsigned char* data, size_t size);

    /// The value under `key`; false when missing or damaged.
    bool load(const char* key);
    bool save(const char* key) const;
};

/// The answer of a folder chooser: true when `path` is a folder, or was
/// missing and made after the user agreed ("No such directory. Create
/// new?"); false keeps the chooser open.
bool GDirectoryDialog_ConfirmFolder(const char* path);
