// The "Plants" page of the preferences: how needles are shaded, whether the
// air brush may draw transparent, and how plants become meshes when a scene
// is exported to 3DS. Registry section "Flora for 3DS"; the project keeps
// the needles type and the transparency flag.
//
// The "Plants" page of the preferences (`PlantsPreference`, `PlantsPreferencePage` 14114): needles
// shading, transparency in the air brush, the 3DS export's segment counts, back sides and picture
// files; registry section "Flora for 3DS" (file names keep their case, only blanks around them go),
// the project's three bytes (version 0, needles type, transparency flag).
#pragma once

#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

/// Dialog 14114.
class PlantsPreferencePage : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    PlantsPreferencePage();
    void DoDataExchange(CDataExchange* dx) override;

    void OnPineMask();
    void OnSpruceMask();
    void OnGrassMask();
    void OnGrassTexture();

    CComboBox m_needlesCombo;
    int m_ignoreBackSide = 0;
    int m_noTransparency = 0;
    CString m_pineMask;
    int m_leafAcross = 0;
    int m_stumpAcross = 0;
    int m_tapeAcross = 0;
    int m_leafAlong = 0;
    int m_stumpAlong = 0;
    CString m_spruceMask;
    int m_lineSegments = 0;
    int m_tapeAlong = 0;
    CString m_grassMask;
    CString m_grassTexture;
    int m_needlesStyle = 0;

private:
    /// The picture-file box; a chosen file's name goes into `name`.
    void choose_file(CString& name);
};

class PlantsPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new PlantsPreferencePage; }
    /// An unset needles type shows as all fast.
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    /// File names keep their case; only blanks around them go.
    void load() override;
    /// Version 0, the needles type, the prohibit-transparency flag.
    void save_project_data(opstream& os) override;
    void load_project_data(ipstream& is) override;

    static constexpr const char* Section = "Flora for 3DS";
    G_DECLARE_META()
};
