// The dock bar at the main window's edge that holds the scene tree and the
// property editor: side by side when the bar is wide enough for both,
// else one above the other in a two-row splitter (GPropertiesSplitter).
//
// `GPropertiesDockBar` (`PropertiesDockBar.h`, a `GDockBar` on the right) holds the tree dialog and
// the main `PropertiesEditor`: side by side when the bar is at least the editor's width and 10
// wide, else stacked in `GPropertiesSplitter`, whose rows share a change of height while the editor
// row has room to spare. The object selection page (`SelectObjectPage.h`, dialog 14154) embeds the
// page control `GSceneTreeCtrl` (`app/browsers/SceneTreeCtrl.h`), whose changed clicks are
// `GSceneTreeCtrlCommand`s.
//
// Drags: the tree drags its marked objects (only the scene when it is among them; a line on a mesh
// whose area has contents stands for that area) in a `GMover` with itself as sender; over the tree,
// objects of its own drag move under the item under the mouse when
// `InsertCommand::CanInsertG3DList` allows it, else under the scene, in one `GeneralCommand` batch,
// and entries from elsewhere become objects named by their entries under the item
// (`CreateObjectCommand`, one step each), a scene goes to the scene's `assign_scene` after the
// question the view ports ask (`WVPDragDropContext::AskSceneQuestion`), and contents, areas and
// shaders go into a line's area through `ContentsDragDrop`.
//
// Shift+F10 opens the tree's menu at its client origin. The main frame makes the bar
// (`CMainFrame::CreatePropertiesBar`, after its own bars; its editor becomes the application's,
// with the "Object" bar or the top bar's third tool bar for its commands) and registers it as the
// property editor's tool window.
#pragma once

#include "app/animation/GDockBar.h"
#include "app/browsers/SceneTreeDialogs.h"
#include "app/editor/PropertiesEditor.h"
#include "platform/mfc/afxext.h"

class GPropertiesSplitter : public CSplitterWnd
{
    DECLARE_MESSAGE_MAP()
public:
    /// The tree row's height when the splitter is made.
    static constexpr int kTreeRowHeight = 150;

    GPropertiesSplitter();
    ~GPropertiesSplitter() override;

    /// A static splitter of two rows in `parent`, an empty view in each,
    /// sized for the editor below a tree row.
    bool create(CWnd* parent, CWnd* tree, PropertiesEditor* editor);
    /// The tree and the editor go into rows 0 and 1.
    void attach_panes();
    /// The tree and the editor go back to `parent`, the empty views into
    /// the rows.
    void detach_panes(CWnd* parent);
    bool is_attached() const { return m_attached; }

    /// A change of height from the kept split (the first layout, or the
    /// split the person last moved) goes half to the tree row while the
    /// editor row had more room than the editor needs, else a growth goes
    /// first to the editor and a shrinking to the tree: the same height
    /// always shows the same split.
    void OnSize(UINT type, int cx, int cy);

private:
    /// The split the rows are shared out from: the splitter's height and
    /// its rows then, and the tree row's height last set.
    struct Kept
    {
        int height = -1;
        int tree = 0;
        int editor = 0;
        int set = 0;
    };
    CWnd* m_tree = nullptr;
    PropertiesEditor* m_editor = nullptr;
    CWnd* m_placeholders[2] = {};
    SIZE m_last{-1, -1};
    Kept m_kept;
    bool m_attached = false;
};

class GPropertiesDockBar : public GDockBar
{
public:
    /// Side by side needs the editor's width and this much for the tree.
    static constexpr int kSideBySideMargin = 10;

    GPropertiesDockBar();
    ~GPropertiesDockBar() override;

    using GDockBar::CreateBar;
    /// The bar at the right of `frame`, docked to what `owner` leaves.
    BOOL CreateBar(CWnd* frame, GDockBar* owner = nullptr);
    /// The window, its tree and editor (which becomes the application's
    /// property editor) and the splitter; the bar is as wide as the
    /// splitter and both margins.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    /// The editor's width as created and its height without the tree.
    SIZE get_editor_size();

    GSceneTreeDialog& tree_dialog() { return m_treeDialog; }
    PropertiesEditor& editor() { return m_editor; }
    GPropertiesSplitter& splitter() { return m_splitter; }

    /// Stacked in the splitter while narrower than the editor and
    /// kSideBySideMargin, else side by side; a minimised or empty size
    /// leaves the children where they are.
    void LayoutBar(UINT type, int cx, int cy) override;

private:
    GPropertiesSplitter m_splitter;
    GSceneTreeDialog m_treeDialog;
    PropertiesEditor m_editor;
    SIZE m_treeSize{0, 0};
    SIZE m_editorSize{0, 0};
};
