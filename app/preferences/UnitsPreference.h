// The units of measure as the application keeps them: the preference that
// stores the base library's unit settings in the registry, its "Units"
// page, and the undoable command through which the page applies a change.
//
// - `UnitsPreference` (`CUnitsPage`, "Units") — "SUnits" (ratios as ten-thousandths, cut);
//   `GSUSInfo::SetInfo`/`SetViewInfo`: directly on load, from the page through one undoable
//   `GSUSCommand` that keeps nothing without a change and undoes only the kinds it changed; -; .
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

/// A change of the system unit and of how lengths are shown: one undo step
/// when either changes, nothing kept otherwise.
class GSUSCommand : public GeneralCommand
{
public:
    GSUSCommand();
    GSUSCommand(const GSUSCommand& other) = default;
    GSUSCommand& operator=(const GSUSCommand& other) = default;
    ~GSUSCommand() override;

    /// The new system unit; the current one becomes the old.
    void SetInfo(const GSUSInfo::SUSInfo& info);
    /// The new view settings; the current ones become the old.
    void SetViewInfo(const GSUSInfo::SUSViewInfo& info);
    bool changesInfo() const { return m_infoChanged; }
    bool changesView() const { return m_viewChanged; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    G_DECLARE_META()

private:
    void Apply(const GSUSInfo::SUSInfo& info, const GSUSInfo::SUSViewInfo& view) const;

    GSUSInfo::SUSInfo m_oldInfo, m_newInfo;
    GSUSInfo::SUSViewInfo m_oldView, m_newView;
    bool m_infoChanged = false;
    bool m_viewChanged = false;
};

/// The "Units" page: the system unit and its ratio, automatic conversion,
/// and the view (metric, custom, US standard or generic) with its units.
class CUnitsPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CUnitsPage)
public:
    CUnitsPage();
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    GSUSInfo::SUSInfo m_info;
    GSUSInfo::SUSViewInfo m_view;

private:
    /// Checks the radio button of the view kind and enables its controls.
    void ShowView(int view);

    int m_convert = 0;
};

/// "Units conversion": the unit a foreign file is measured in, asked before
/// an importer or exporter scales the file's coordinates.
class GSUSImportExportDialog : public CDialog
{
public:
    explicit GSUSImportExportDialog(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    /// Asks for the file's unit (the last choice, kept in the registry,
    /// offered first); false when cancelled, else the scale of the choice.
    static bool GetImportScale(double& scale);
    /// With automatic conversion the asked scale, else the plain one.
    static bool GetImportExportRatio(double& ratio);

    double m_ratio = 1.0;
    SUSUnit::Unit m_unit = SUSUnit::Metres;
};

class UnitsPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CUnitsPage; }
    void data_to_page(CPropertyPage& page) override;
    /// Applies the page's settings through one GSUSCommand.
    void data_from_page(CPropertyPage& page) override;
    /// Section "SUnits"; ratios as ten-thousandths, cut towards zero.
    void save() override;
    void load() override;
    G_DECLARE_META()
};
