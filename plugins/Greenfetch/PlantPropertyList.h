// The property list of the plant parameter page: a two-column owner-drawn
// list box (names on the left, values on the right, a divider dragged with
// the mouse) with a numeric editor opened in place over a value cell.
// Every finished edit is one undoable command of the property editor;
// PlantParamListCtrl fills the rows from the engine's public numbers and
// writes them back.
//
// `PlantParamListCtrl` (`PlantPropertyList.h`) keeps rows of its own and no parameter pointer
// beyond one call: `fill` and `apply` walk `getParams` afresh. The needs-build state is the
// object's (`needs_build`), so it survives reselection. "Build Plant"
// (`PlantBuildPage::build_plant`) asks the consent question first for a script not trusted ("Don't
// run" leaves everything as it was), then `build_plant` loads and builds the object's own block
// under the wait cursor with the progress on the status line; a failure shows the engine's error
// record in a box and keeps the old geometry. Each finished edit is one command: the numeric
// fields' own, and `PropertyListCtrlCommand` (mask 40) for the list, whose undo and redo put the
// row back, run the handler's `get_data` and reload the page.
#pragma once

#include "app/controls/ControlCommands.h"
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxgdi.h"

#include <vector>

class IPlantParam;
class IPlantParamNum;

/// One row: a name, the editor's bounds and the value.
struct PropertyListItem
{
    CString label;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    bool same_as(const PropertyListItem& other) const;
};

/// The in-place editor: Return commits, Escape cancels.
class PropertyListEdit : public GNumEdit
{
public:
    bool cancelling() const { return m_cancel; }
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    bool m_cancel = false;
};

class PropertyListCtrlCommand;

class PropertyListCtrl : public CListBox
{
    DECLARE_MESSAGE_MAP()
public:
    /// The editor's control id.
    static constexpr UINT kEditorId = 713;
    /// Every row's height.
    static constexpr int kRowHeight = 20;
    /// How near the divider the sizing cursor shows.
    static constexpr int kDividerGrip = 5;
    /// How far inside the window's edges the divider can be dragged.
    static constexpr int kDividerMargin = 10;

    PropertyListCtrl();
    ~PropertyListCtrl() override;

    /// Appends a row showing `item` (not owned); its index.
    int add_item(PropertyListItem* item);
    /// Hides the editor, then empties the list.
    virtual void reset_content();
    /// The row at the point (the divider as every row's left edge), see
    /// the notes beside the definition.
    virtual int item_from_point(int x, int y, bool& outside) const;

    PropertyListItem* item(int index) const;
    int current_index() const { return m_current; }
    int divider() const { return m_divider; }
    /// The editor, null before the first opening.
    PropertyListEdit* editor() { return m_editor.m_hWnd ? &m_editor : nullptr; }
    bool editor_visible() const;
    /// Puts a command's state into its row and repaints it.
    void put_state(int index, const PropertyListItem& state);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSelChange();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnEditorKillFocus();

private:
    bool near_divider(int x) const;
    void invert_line(int x);
    void hide_editor();
    void open_editor();
    void close_editor();

    PropertyListEdit m_editor;
    CFont m_font;
    int m_current = -1;
    int m_divider = 0;
    bool m_dragging = false;
    bool m_pressing = false;
    int m_dragTop = 0, m_dragBottom = 0, m_dragX = 0;
    HCURSOR m_sizing = nullptr;
    HCURSOR m_arrow = nullptr;
    PropertyListCtrlCommand* m_pending = nullptr;
};

/// One edit of a row: the row before and after.
class PropertyListCtrlCommand : public GeneralControlCommand
{
public:
    /// The command's mask.
    static constexpr unsigned long kListMask = 40;

    PropertyListCtrlCommand();
    void set_old_state(int index, const PropertyListItem& row);
    void set_new_state(int index, const PropertyListItem& row);
    /// Whether the new state equals the old one.
    bool unchanged() const;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    G_DECLARE_META()
    ACTION_DECLARE_INFO()

private:
    bool apply(int index, const PropertyListItem& state);
    int m_newIndex = -1, m_oldIndex = -1;
    PropertyListItem m_new, m_old;
};

/// The public numbers of a plant, one row each.
class PlantParamListCtrl : public PropertyListCtrl
{
public:
    /// The bounds of a parameter without a range.
    static constexpr double kDefaultMinimum = 0;
    static constexpr double kDefaultMaximum = 100;
    /// How far a value must move to ask for a new build.
    static constexpr float kChangeBound = 0.001f;

    /// Rows from the engine's root parameter (a group; anything else
    /// leaves the list empty); without a window only the rows.
    void fill(IPlantParam* root);
    /// Every row into its parameter of the engine's root parameter (found
    /// again: the list keeps no pointer into the engine); whether any moved
    /// by more than kChangeBound.
    bool apply(IPlantParam* root);
    int row_count() const { return int(m_rows.size()); }
    const PropertyListItem& row(int i) const { return m_rows[size_t(i)]; }

private:
    void collect(IPlantParam* group);
    std::vector<PropertyListItem> m_rows;
    std::vector<IPlantParamNum*> m_params;
};
