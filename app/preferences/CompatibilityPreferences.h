// Four small preferences that keep settings of other libraries:
// compatibility (rendering threads, immediate pixels, undo steps, tablets,
// switches of older versions), areas (preloading and drawing of the objects
// in areas), AVI compression and dialogs (number format, spinners, trees).
//
// - `CompatibilityPreference` (`CCompatibilityPage`, "Compatibility") — "Advanced";
//   `GForkRendering::m_CPUNumber`, `ViewPortSettings::SetUsePutPixel`, `Shader::setOldSpecular`,
//   `MAT_MASK::OldMapping`, `Camera::UseDOSFileFormat`, `ViewPortSettings::UseTabletPressure`,
//   `UndoBuffer::SetUndoBufferSize`; version 2: threads, immediate pixels, old specular, old 3DS
//   placement, DOS names; .
//
// - `AreasPreference` (`CAreasPreferences`, "Areas") — "Advanced";
//   `ObjectSetContents::PreloadObjects`, `Forester::MaxTypeForRendering`,
//   `MeshShader::SetSelectMaterialsByOrder` (project only); version 1: gradual material transition;
//   .
//
// - `AVIPreference` (`CAVIPreferences`, "AVI Compression") — "Advanced"/"AVI Options" (binary);
//   `GOutputAVIFile::SetDefaultOptions`; -; .
//
// - `DialogPreference` (`CEditDialogOptionsPage`, "Dialogs") — "Advanced"; `GDouble::DefaultFormat`
//   ("%.2lf" from an empty registry), `GNumEdit::UseSnap`, `GNumEdit::Snap`,
//   `GTreeCtrl::UnMarkAllItemsOnClick`; -; .
#pragma once

#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/GPreference.h"
#include "image/AVIFile.h"
#include "platform/mfc/afxdlgs.h"

class CCompatibilityPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CCompatibilityPage)
public:
    CCompatibilityPage();
    void DoDataExchange(CDataExchange* dx) override;

    long m_threads = 0;
    int m_putPixel = 1;
    int m_oldSpecular = 0;
    int m_old3DSMapping = 0;
    int m_dosFileFormat = 0;
    int m_tabletPressure = 0;
    long m_undoSize = 25;

private:
    GNumEdit m_threadsEdit;
    GNumEdit m_undoEdit;
};

class CompatibilityPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CCompatibilityPage; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    /// Thread counts and undo steps are clamped to the page's ranges.
    void load() override;
    /// Version 2: threads, immediate pixels, old specular, old 3DS
    /// placement, DOS file names, each 32 bits.
    void save_project_data(opstream& os) override;
    void load_project_data(ipstream& is) override;
    G_DECLARE_META()
};

class CAreasPreferences : public CPropertyPage
{
    DECLARE_DYNCREATE(CAreasPreferences)
public:
    CAreasPreferences();
    void DoDataExchange(CDataExchange* dx) override;

    int m_preload = 0;
    int m_redrawMode = -1; ///< row = renderer type, -1 none
    int m_gradualTransition = 0;
};

class AreasPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CAreasPreferences; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    void load() override;
    /// Version 1 and one byte: the gradual transition of materials.
    void save_project_data(opstream& os) override;
    void load_project_data(ipstream& is) override;
    G_DECLARE_META()
};

class CAVIPreferences : public CPropertyPage
{
    DECLARE_DYNCREATE(CAVIPreferences)
    DECLARE_MESSAGE_MAP()
public:
    CAVIPreferences();
    void OnSelectCompression();

    GAVICompressionOptions m_options;
};

class AVIPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CAVIPreferences; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    /// The default options as the binary value "Advanced"/"AVI Options".
    void save() override;
    /// Unreadable bytes leave the options as they are.
    void load() override;
    G_DECLARE_META()
};

class CEditDialogOptionsPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CEditDialogOptionsPage)
public:
    CEditDialogOptionsPage();
    void DoDataExchange(CDataExchange* dx) override;

    long m_digits = 2;
    int m_useSnap = 0;
    GDouble m_snap = 1.0;
    int m_keepSelection = 0;

private:
    GNumEdit m_digitsEdit;
    GNumEdit m_snapEdit;
};

class DialogPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CEditDialogOptionsPage; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    /// Also sets the number format from the digits.
    void save() override;
    /// Digits default to 2 and are clamped to 0..10; a snap text that is no
    /// positive number keeps the snap.
    void load() override;

    /// Digits after the decimal point of numbers in dialogs.
    static long Digits();
    /// GDouble::DefaultFormat becomes "%.<digits>lf".
    static void SetDigits(long digits);
    G_DECLARE_META()
};
