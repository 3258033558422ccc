// Where the application finds things: the options of the object-library
// browser with the libraries of the Library menu, and the redirection of
// the file layer (the topic "Redirection" of the initialisation file).
//
// - `LibraryPreference` (`CEditLibraryOptionsPage`, "Libraries") — "Advanced", "LibrariesInMenu";
//   `GObjectLibraryViewer::gOptions` (223), `LibraryMenu::Entries` (empty entries dropped); -; .
//
// - `RedirectionPreference` (`CEditRedirectionPage`, "Redirection") — topic "Redirection" of
//   `mrv.ini`, written on OK with line feeds; `fpbase::SetRedirectionFile`; -; .
#pragma once

#include "base/GString.h"
#include "base/TGVector.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

/// The libraries of the Library menu, as "path = name" texts: the
/// "Libraries" preference edits them, the library windows and archives
/// read them.
struct LibraryMenu
{
    static TGVector<GString> Entries;
    static GString Path(const GString& entry);
    static GString Name(const GString& entry);
};

class CEditLibraryOptionsPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CEditLibraryOptionsPage)
    DECLARE_MESSAGE_MAP()
public:
    CEditLibraryOptionsPage();
    void DoDataExchange(CDataExchange* dx) override;
    /// Tool tips are on.
    BOOL OnInitDialog() override;
    /// Over a row of the list: the row is the tool, its whole entry the tip.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);

    void OnSelectionChanged();
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnSelectName();

    /// Adds a library unless its path is there already; false then.
    bool add_library(const GString& path);
    /// Moves the entry at `row` by `step` rows; false at the ends.
    bool move_entry(int row, int step);
    /// A row's text: a path of more than 22 characters is shortened to its
    /// first folder, "..." and its last 25 characters from a separator on.
    static GString DisplayText(const GString& entry);

    int m_options[8] = {};
    TGVector<GString> m_entries{4};

private:
    /// Tool ids of the rows: the row plus this.
    static constexpr UINT_PTR RowToolBase = 1;
    void refill(int select);
    int selected_row() const;
    void update_buttons();
    CString m_tip;
};

class LibraryPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CEditLibraryOptionsPage; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    /// Empty entries are dropped, so that rows and entries stay in step.
    void load() override;
    G_DECLARE_META()
};

class CEditRedirectionPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CEditRedirectionPage)
public:
    CEditRedirectionPage();
    void DoDataExchange(CDataExchange* dx) override;

    CString m_text; ///< with "\r\n" line ends
};

class RedirectionPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CEditRedirectionPage; }
    void data_to_page(CPropertyPage& page) override;
    /// Sets the topic in memory only.
    void data_from_page(CPropertyPage& page) override;
    /// Writes the initialisation file, then rebuilds the redirection.
    void save() override;
    /// Rebuilds the redirection from the topic.
    void load() override;
    G_DECLARE_META()
};
