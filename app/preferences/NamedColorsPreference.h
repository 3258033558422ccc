// The named colours of the interface: the style's "NamedColors.ini" at
// start-up with the user's colours from the registry on top, and a page on
// which the user changes colours, resets them to the style's and loads or
// saves colour files. The page works on the live colours.
//
// - `NamedColorsPreference` (`NamedColorsPage`, "Colors") — the style's "NamedColors.ini";
//   "Advanced"/"NamedColors" (the streamed collection, binary); the object selector's
//   `NamedColorCollection`: the style's file decides which colours there are, the registry copy
//   (dropped after a change of style) their colours; the page works on the live colours (a double
//   click changes one, Reset gives the selected rows the style's, also on Cancel, Reset All/Load
//   replace the set), rows for all but labels beginning with "__"; version byte 1; .
#pragma once

#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxdlgs.h"

#include <string>

class NamedColorCollection;

class NamedColorsPage : public CPropertyPage
{
    DECLARE_DYNCREATE(NamedColorsPage)
public:
    NamedColorsPage();
    ~NamedColorsPage() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// Gives the selected rows the style's labels and colours; the sheet
    /// calls it on Cancel.
    void OnReset() override;

    /// The entry a row shows, -1 for none.
    int EntryOfRow(int row) const;
    /// Gives an entry a new colour, live at once.
    void SetEntryColor(int entry, unsigned char red, unsigned char green, unsigned char blue);

    CListCtrl m_list;

protected:
    void OnLoad();
    void OnSave();
    void OnResetAll();
    void OnDoubleClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    /// Swatches and rows again from the collection; the colours' users
    /// take them up.
    void Rebuild();
    void Swatch(int entry);

    NamedColorCollection* m_colors = nullptr;
    CImageList m_swatches;
};

class NamedColorsPreference : public GPreference
{
public:
    /// The style's colour file.
    static std::string StyleColorsFile();

    CPropertyPage* get_page() override { return new NamedColorsPage; }
    /// The registry copy of the live colours.
    void save() override;
    /// The style's colours; the registry's on top of those the style
    /// defines, unless the style was changed before this start.
    void load() override;
    /// A version byte alone.
    void save_project_data(opstream& os) override;
    void load_project_data(ipstream& is) override;
    G_DECLARE_META()
};
