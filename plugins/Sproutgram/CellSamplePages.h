// The visual editors of one cell of a sample plant: the leaf's twelve shape
// numbers (dialog 2262) and the fuzzy cell's fill (dialog 264). Each change
// goes straight into the cell and the preview window shows the plant
// again; the finish button writes the cell back into the plant source the
// sample was opened from.
//
// `CellSamplePage` with `LeafEditorPage` and `FillEditorPage`, the pages of `HLeafHandler` ("Leaf
// Visual Editor", any `HermitLeaf`) and `FuzzyCellHandler` ("Fuzzy Cell Visual Editor", any
// `FuzzyCell`); `tools/lsys-build` prints the cells a source grows.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GNumEdit.h"

#include <cstdint>

class CLSystemView;
class Plant;
class PlantLSysManager;

/// A plant the module keeps for its sample editors and previews. The plant
/// it holds goes, out of the preview window first, when another takes its
/// place, when it is reset and when the module unloads; one destroyed
/// elsewhere reads empty.
class ModuleSamplePlant
{
public:
    ModuleSamplePlant();
    ~ModuleSamplePlant();
    ModuleSamplePlant(const ModuleSamplePlant&) = delete;
    ModuleSamplePlant& operator=(const ModuleSamplePlant&) = delete;

    Plant* get() const;
    /// Holds `plant` (owned; null holds none), the one held before gone.
    void reset(Plant* plant = nullptr);

private:
    GPointer m_plant;
};

class CellSamplePage : public PEPage
{
public:
    explicit CellSamplePage(CWnd* parent, unsigned dialogId = 0);

    /// The manager of the plant source the sample came from; its finalize.
    virtual void OnFinishEditing();
    /// The page into the cell, then the cell's plant drawn in the preview.
    virtual void OnChangeParameter();

    /// The source the sample was opened from (not owned; may stay null).
    CLSystemView* source_view = nullptr;
    /// The handler that built the page (not owned).
    GEditorHandler* handler = nullptr;
    /// Raised while the handler loads the page: the loading's own changes
    /// of the fields are no edits.
    bool loading = false;

protected:
    /// The plant manager of the source view, or null.
    PlantLSysManager* source_manager() const;
    /// A change of a field whose text reads as a number; an entry still
    /// being typed ("-", "") waits for its next key.
    void OnFieldChanged(UINT id);
};

/// Dialog 2262: Tx, Tz and the root and top tangents of a leaf.
class LeafEditorPage : public CellSamplePage
{
    DECLARE_MESSAGE_MAP()
public:
    /// Ids of the page's controls.
    enum : unsigned
    {
        IDC_LEAF_FINISH = 1476,
        IDC_LEAF_TX = 1477,
        IDC_LEAF_TZ = 1478,
        IDC_LEAF_VOX = 1487,
        IDC_LEAF_VTX = 1488,
        IDC_LEAF_VOZ = 1491,
        IDC_LEAF_VTZ = 1492,
        IDC_LEAF_WOX = 1495,
        IDC_LEAF_WTX = 1496,
        IDC_LEAF_WOY = 1497,
        IDC_LEAF_WTY = 1498,
        IDC_LEAF_WOZ = 1499,
        IDC_LEAF_WTZ = 1500,
    };
    static constexpr int kFields = 12;
    /// The edit of each number, in the order of `values`.
    static const unsigned kFieldIds[kFields];

    explicit LeafEditorPage(CWnd* parent);
    /// The source's write-back of the leaf first.
    void OnFinishEditing() override;

    /// Tx, Tz, Vox, Voz, Vtx, Vtz, Wox, Woy, Woz, Wtx, Wty, Wtz.
    GDouble values[kFields];

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFinishClicked() { OnFinishEditing(); }

private:
    GNumEditCtrl m_edits[kFields];
};

/// Dialog 264: the fill type, seed, length, angle, density and tension.
class FillEditorPage : public CellSamplePage
{
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        IDC_FILL_TYPE = 1478,
        IDC_FILL_LENGTH = 1479,
        IDC_FILL_FINISH = 1483,
        IDC_FILL_ANGLE = 14118,
        IDC_FILL_SEED = 14158,
        IDC_FILL_TENSION = 14261,
        IDC_FILL_DENSITY = 14502,
    };
    /// The valid ranges of the density and the angle (degrees).
    static constexpr double kMaxDensity = 100000;
    static constexpr double kMaxAngle = 180;
    /// The seed of a page not loaded yet.
    static constexpr int32_t kFirstSeed = 4325898;

    explicit FillEditorPage(CWnd* parent);
    /// The source's write-back of the fill first.
    void OnFinishEditing() override;

    GComboBoxCtrl& type_box() { return m_type; }

    GDouble angle, density, length, tension;
    int seed = kFirstSeed;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFinishClicked() { OnFinishEditing(); }
    void OnTypeChanged() { OnChangeParameter(); }

private:
    GNumEditCtrl m_tensionEdit, m_lengthEdit, m_densityEdit, m_angleEdit, m_seedEdit;
    GComboBoxCtrl m_type;
};

/// "Leaf Visual Editor": the page of a `HermitLeaf`.
class HLeafHandler : public GEditorHandler
{
public:
    /// Keeps only a leaf; anything else leaves the handler as it was.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The twelve numbers into the leaf, its apex and its plant anew.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// "Fuzzy Cell Visual Editor": the page of a `FuzzyCell`.
class FuzzyCellHandler : public GEditorHandler
{
public:
    /// Keeps only a fuzzy cell; anything else leaves the handler as it was.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    /// The fill types from the string table, the cell's selected.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};
