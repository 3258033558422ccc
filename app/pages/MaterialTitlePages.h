// The top page of a material in any property editor and the page that
// orders the materials of a materials table.
//
// The title page shows the material's name, a picture of it and the
// preview settings; it serves a plain material and the material of flora
// contents, whose name and picture it then edits. It reports its edits to
// its handler: a new sample object through get_data, every keystroke in
// the name through the handler's MaterialTitleOwner side.
//
// The order page lists a table's materials and moves the selected one a
// place up or down with an undoable SwapMaterialsCommand.
//
// Its page is the title page `MaterialTitleDlg` (dialog 14016, a `PEPageWithRepresentation`: the
// name, the material's picture and the preview settings); its child nodes are the material's child
// shaders in the material's order, the mesh shader left out. "Add..." inserts the picked classes in
// the picked order, each one `GeneralCommand` of `AddRemoveShaderCommand`s; a class whose type the
// material holds asks 14313 first, and Yes removes the old child in the same step. The child's
// "Delete", "Replace material" (enabled once "Copy material" has filled `material_clipboard`) and
// drops (part shaders go in as copies, a material first dropped replaces the children, its label
// kept) are undo steps too.
//
// The preview settings are statics shared by every material node; a change of them redraws the
// preview. The preview renders in the shared preview window with renderer type 5 on a sample object
// made anew each time, alone in the view port's rendering list (which condemns the sample it
// replaces), wearing a copy of the material: `sample_type` 0 (and any index outside 1 to 5) is a
// `SoftSphere` of radius 100 drawn as a plain mesh, 1 a `Cube` of edge 100, 2 the same sphere left
// to the air-brush renderer, 3 to 5 the vegetation's sample plants of one stump, leaf or needle
// cell (`sample_plant`, which takes the copy as the plant's only material; a resource that cannot
// be read shows the sphere).
//
// The finished rendering becomes the material's representation picture, which the title page shows;
// flora contents keep theirs in the contents, and the area editor window's contents list is redrawn
// through `SetContentsPictureRefresh` when a window has put its refresh there.
//
// Its page `MaterialsTablePage` moves the selected material with a `SwapMaterialsCommand`, which
// brings the page back before it swaps on undo; reading the page rebuilds the table in the list's
// order from the materials the table still holds (lines are followed weakly), so a line whose
// material left the table or was destroyed is dropped and materials the list does not show stay at
// its end (a test program shows a cube's material node previewed on the sphere,
// `build/screenshots/material-title-page.png`).
#pragma once

#include "app/controls/ControlCommands.h"
#include "app/controls/PageControls.h"
#include "app/module/Forward.h"
#include "app/pages/RepresentationPage.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

/// What the title page asks of the handler that made it.
class MaterialTitleOwner
{
public:
    virtual ~MaterialTitleOwner() = default;
    /// The page's name becomes the material's (or the contents') name.
    virtual void update_name(MaterialTitleDlg& page) = 0;
    /// The material the page's picture shows when it is not the object
    /// itself (an imported 3DS material shows its first entry); null here.
    virtual Shader* represented_material() { return nullptr; }
};

/// Dialog 14016.
class MaterialTitleDlg : public PEPageWithRepresentation
{
    DECLARE_DYNAMIC(MaterialTitleDlg)
    DECLARE_MESSAGE_MAP()
public:
    /// The sample objects of the combo box, by index.
    static constexpr const char* kSampleNames[] = {"Sphere",     "Cube", "3D AirBrush",
                                                   "Tree trunk", "Leaf", "Needles"};

    MaterialTitleDlg(GEditorHandler* handler, CWnd* parent);
    ~MaterialTitleDlg() override;

    /// "Use checker board for background" (14241), the sample object
    /// (14240) and the name (14138).
    int m_checker = 0;
    int m_sample = -1;
    CString m_name;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// The handler reads the page, which applies the sample object.
    void OnSelchangeSampleCombo();
    /// The handler renames the material at once; no undo step of its own.
    void OnChangeName();
    /// Contents: their picture of that size (stored in them when they had
    /// none); a shader: its own drawing of that size.
    void render_new_representation(const GPoint& size) override;

    G_DECLARE_RTTI()

private:
    GCheckBoxCtrl m_checkerBox;
    CComboBox m_sampleBox;
    bool m_bound = false;
    bool m_renaming = false;
};

/// The area editor window's contents list redraws the picture of the
/// contents; the window puts its refresh here while it is open, and without
/// one nothing happens.
using ContentsPictureRefresh = void (*)(Contents& contents);
void SetContentsPictureRefresh(ContentsPictureRefresh refresh);
void RefreshContentsPicture(Contents& contents);

/// Dialog 14019.
class MaterialsTablePage : public PEPage
{
    DECLARE_DYNAMIC(MaterialsTablePage)
    DECLARE_MESSAGE_MAP()
public:
    MaterialsTablePage(GEditorHandler* handler, CWnd* parent);
    ~MaterialsTablePage() override;

    CListBox& list() { return m_list; }
    /// The selected material one place on (+1) or back (-1) as one step;
    /// nothing past either end.
    void move_selection(int step);
    void OnUp() { move_selection(-1); }
    void OnDown() { move_selection(+1); }
    void DoDataExchange(CDataExchange* dx) override;

    G_DECLARE_RTTI()

private:
    GEditorHandler* m_owner;
    CListBox m_list;
    bool m_bound = false;
};

/// Two entries of a materials table exchanged; the list shows the table
/// again with the moved entry selected.
class SwapMaterialsCommand : public GeneralControlCommand
{
public:
    SwapMaterialsCommand();
    ~SwapMaterialsCommand() override;

    void set_table(MaterialsTable* table);
    void set_indexes(int first, int second)
    {
        m_first = first;
        m_second = second;
    }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    /// The exchange; the selection goes to the second index forward, to
    /// the first back. False when the page, the table or an index is gone.
    bool swap(bool forward);

    GPointer m_table;
    int m_first = -1;
    int m_second = -1;
};
