// The plant node and the plant-editor node.
//
//   PlantHandler         Plant   the common nodes, then deformers, materials table,
//                                air-brush shadow and cell selection filter
//   PlantEditorHandler   -       the plant-editor page (built by class name)
//
// The deformers, shadow and cell-filter nodes are made by class name: they
// appear once the libraries that bring their handlers are loaded.
//
// The plant's node (`PlantHandler`, registered for `Plant`: tool bar 57352, menu 14024, "Landing"
// sets the plant down on the landscape that carries it) with its children in a fixed order: the
// common object nodes, the deformers (`DeformersListHandler`), the materials table, the air-brush
// shadow (`AirBrushShadowHandler`, `app/object_nodes/nature/AirBrushShadowHandlers.h`) and the cell
// selection filter (`CellsSelectionFilterHandler`); the three are made by class name, and the
// deformers and the cell filter, which belong to the nature editors, appear once their classes
// exist. The plant-editor node (`PlantEditorHandler`, built by class name) shows `PlantEditorPage`
// (dialog 14171), which hands the plant's `CellLocalManipulator` its options and the commands
// 12501-12508 through one shared `GEvent`, and the material chooser `SelectMaterialDialog` (14347),
// whose "OK" stays disabled while no material is selected.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "scene3d/module/Forward.h"

class PlantHandler : public ManipulatableColorObjectHandler
{
public:
    /// Add, Delete, Copy, Paste (14024).
    unsigned get_menu_idr() override;
    /// The plant tool bar (57352).
    void load_toolbar(GToolBarLoader& loader) override;
    void set_object(GObject* object) override;
    /// Plants only, in a fixed order.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// Sets the plant down onto the landscape below it; nothing without
    /// a plant.
    void OnRoLanding();

    /// The edited object as a plant, or null.
    Plant* plant() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

class PlantEditorHandler : public GEditorHandler
{
public:
    /// The plant-editor page (dialog 14171).
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps the object as it is.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// Dialog 14171: what the cell editor acts on, its six commands, forking on
/// paste and insert, and a material for the selected cell.
class PlantEditorPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    PlantEditorPage(PlantEditorHandler* handler, CWnd* parent);

    /// Loading takes the editor's options when there is an editor; the
    /// fork flag is only ever set this way, never cleared.
    void DoDataExchange(CDataExchange* dx) override;

    /// The plant's cell editor, or null when the object is no cell tree.
    CellLocalManipulator* manipulator() const;
    /// Hands the editor the page's options, then the command.
    void send_command(unsigned code);

    void OnManipulate();
    void OnCut();
    void OnCopy();
    void OnDelete();
    void OnPaste();
    void OnInsert();
    void OnSetMaterial();

    int m_fork = 0;
    int m_affected = 0;

private:
    PlantEditorHandler* m_handler;
    GRadioButtonCtrl m_single, m_branch, m_subTree;
    GCheckBoxCtrl m_forkCheck;
};

/// Dialog 14347: the plant's materials by name; "OK" gives the cell the
/// selected one and stays disabled while nothing is selected.
class SelectMaterialDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit SelectMaterialDialog(CWnd* parent);

    Plant* plant = nullptr;
    Cell* cell = nullptr;

    void DoDataExchange(CDataExchange* dx) override;
    /// The list filled in table order, the cell's material selected.
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectionChange();

private:
    CListBox m_list;
};
