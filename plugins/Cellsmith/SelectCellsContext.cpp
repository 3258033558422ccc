/*
 * Turns clicks and dragged bands into a selection of one plant's cells. set_plant lists the cells
 * as records; a click or band flags some of them, and apply_selection merges, widens and filters
 * the flags before a SelectCellsCommand is issued. The selection exists twice, as flags in the
 * records and as a list of indices, and sync_indices and sync_flags rebuild one from the other, so
 * code that changes one form must bring the other along. The drag handlers depend on
 * start_dragging having stored the earlier selection, which Ctrl adds to and cancelling restores.
 * Without a listed plant they hand over to SelectionContext.
 */
#include "plugins/Cellsmith/SelectCellsContext.h"

#include "plugins/Cellsmith/CellCommands.h"
#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/nature/CellsSelectionFilter.h"
#include "image/Colors.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <functional>

namespace
{
/// The latest context made of those alive; each holds the one made before
/// it, so that one built for a moment (by name, for its texts) hands the
/// editor back. A plain pointer: contexts may outlive the module's other
/// statics at exit.
SelectCellsContext* gLatestContext = nullptr;

const RGB_Color kSelectedColour(255, 0, 0);
constexpr float kCellPointSize = 4, kSelectedLineWidth = 2, kPlainSize = 1;
/// The cursors by expand mode, then with Ctrl held.
constexpr unsigned kCursorIds[6] = {
    IDC_SELECT_CELL,           IDC_SELECT_BRANCH,           IDC_SELECT_SUBTREE,
    IDC_ADD_CELL_TO_SELECTION, IDC_ADD_BRANCH_TO_SELECTION, IDC_ADD_SUBTREE_TO_SELECTION};
constexpr int kExpandModes = 3;

int ExpandMode()
{
    // The result indexes the cursor table, so a stored mode outside 0 to 2 is pulled in: 7 becomes
    // 2, -1 becomes 0.
    return std::clamp(CellsSelectionFilter::Get()->expand_mode, 0, kExpandModes - 1);
}
} // namespace

namespace Cellsmith
{
SelectCellsContext* selection_context()
{
    return gLatestContext;
}

HCURSOR Cursor(unsigned id)
{
    return LoadCursorA(g_hCellsmithModule, MAKEINTRESOURCE(id));
}

void refresh_filter_page()
{
    PropertiesEditor* editor = PropertiesEditor::get_editor();
    GEditorHandler* root = editor ? editor->get_root_handler() : nullptr;
    GEditorHandlerCollection* children = root ? root->get_subnodes() : nullptr;
    for (long i = 0; children && i < children->getCount(); ++i)
        if (auto* page = g_cast<CellsSelectionFilterHandler>(children->at(i)))
        {
            page->update_item_name();
            editor->make_current(page);
            return;
        }
}
} // namespace Cellsmith

SelectCellsContext::SelectCellsContext()
{
    records.reserve(kRecordRoom);
    selected.reserve(kIndexRoom);
    for (int i = 0; i < 6; ++i)
        cursors[i] = Cellsmith::Cursor(kCursorIds[i]);
    made_before = gLatestContext;
    gLatestContext = this;
}

SelectCellsContext::~SelectCellsContext()
{
    // The records die with this object, and cells that outlive it must not keep pointers to them.
    unlink_cells();
    // Walking by the address of the link makes the head and a middle entry one case. With A, B and
    // C made in that order, destroying B sets C's made_before to A, while destroying C sets
    // gLatestContext to B.
    SelectCellsContext** link = &gLatestContext;
    while (*link && *link != this)
        link = &(*link)->made_before;
    if (*link)
        *link = made_before;
}

void SelectCellsContext::unlink_cells()
{
    if (Plant* listed = listed_plant())
        Cellsmith::unlink_cells(listed->root);
    // Also the cells another editor took out of the plant since it was listed.
    for (CellSelectionRecord& record : records)
        if (Cell* cell = record.cell.get(); cell && cell->editor_record == &record)
            cell->editor_record = nullptr;
}

bool SelectCellsContext::listed_here(const Cell& cell) const
{
    const CellSelectionRecord* record = cell.editor_record;
    // std::less orders pointers even across different arrays, where the plain operators promise
    // nothing. A stale link may point outside the list, so the range is tested before the
    // dereference; the cell is compared last because a new record can stand at an old one's
    // address.
    return record && std::less_equal<>()(records.data(), record) &&
           std::less<>()(record, records.data() + records.size()) && record->cell.get() == &cell;
}

void SelectCellsContext::clear_flags()
{
    for (CellSelectionRecord& record : records)
        record.selected = false;
}

int SelectCellsContext::set_plant(Plant* new_plant, bool select_new)
{
    // The cells of the same plant keep their links until they are made
    // anew, so that cells added since the last listing are told apart.
    std::vector<TGPointer<Cell>> listed;
    // Another plant's links go now, while the old records still exist to be compared with. For the
    // same plant, weak pointers keep hold of the linked cells so that the last loop can reach
    // them.
    if (listed_plant() != new_plant)
        unlink_cells();
    else
        for (CellSelectionRecord& record : records)
            if (Cell* cell = record.cell.get(); cell && cell->editor_record == &record)
                listed.emplace_back(cell);
    records.clear();
    selected.clear();
    saved.clear();
    plant = new_plant;
    if (new_plant)
    {
        Cellsmith::collect_cells(records, new_plant, new_plant->root, nullptr, -1, select_new);
        // Cells point at records by address, so linking waits for the full list: a vector that
        // grows while being filled moves its records.
        Cellsmith::link_records(records);
        if (select_new)
            sync_indices();
    }
    // A cell another editor took out meanwhile is listed no more: its link
    // would point into the records made now.
    for (const TGPointer<Cell>& held : listed)
        if (Cell* cell = held.get(); cell && !listed_here(*cell))
            cell->editor_record = nullptr;
    return int(records.size());
}

void SelectCellsContext::clear_selection()
{
    // Undoing the clearing brings back what was cleared.
    saved = selected;
    clear_flags();
    selected.clear();
    (new SelectCellsCommand(*this))->Do();
}

void SelectCellsContext::sync_indices()
{
    selected.clear();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].selected)
            selected.push_back(int32_t(i));
}

void SelectCellsContext::sync_flags()
{
    clear_flags();
    // Indices out of range are passed over but stay in the list: with five records, {1, 9} flags
    // record 1 alone.
    for (int32_t i : selected)
        if (i >= 0 && size_t(i) < records.size())
            records[size_t(i)].selected = true;
}

Vector3D SelectCellsContext::centre()
{
    Plant* listed = listed_plant();
    if (!listed)
        return Vector3D(0, 0, 0);
    Vector3D sum(0, 0, 0);
    long n = 0;
    for (const CellSelectionRecord& record : records)
        if (const Cell* cell = record.cell.get())
        {
            // The mean is taken in the plant's own frame and converted once at the end: apexes at
            // heights 2 and 4 give 3 before the plant's matrix is applied. Records whose cell is
            // gone count neither here nor in n.
            sum = sum + cell->data.apex;
            ++n;
        }
    // A plant without cells: its own origin.
    return listed->make_global() * (n ? sum / double(n) : sum);
}

void SelectCellsContext::select_in_rectangle(Plant* edited, bool issue_command)
{
    const GPoint& a = getStartPoint();
    const GPoint& b = getLastPoint();
    left = std::min(a.x, b.x);
    right = std::max(a.x, b.x);
    top = std::min(a.y, b.y);
    bottom = std::max(a.y, b.y);
    // Each call starts from nothing, so cells drop out again when the band shrinks away from them
    // during a drag.
    clear_flags();
    selected.clear();
    WorldViewPort* port = get_viewport();
    if (isDragging() && port && edited)
    {
        const bool several = CellsSelectionFilter::Get()->allow_multiple_selection;
        const Matrix3D global = edited->make_global();
        for (size_t i = 0; i < records.size(); ++i)
        {
            const Cell* cell = records[i].cell.get();
            if (!cell)
                continue;
            // The band tests where a cell starts on the screen, not its segment; a cell that
            // merely crosses the rectangle stays out.
            const GPoint p =
                port->getPixel(port->pointFromWorldToLocal(global * cell->data.origin));
            if (p.x < left || p.x > right || p.y < top || p.y > bottom)
                continue;
            records[i].selected = true;
            selected.push_back(int32_t(i));
            // Single selection keeps the first hit in record order; widening and Ctrl can still
            // add to it afterwards.
            if (!several)
                break;
        }
    }
    apply_selection(edited, issue_command);
}

int SelectCellsContext::apply_selection(Plant* edited, bool issue_command)
{
    const CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
    if (isCtrl())
    {
        // The earlier selection joins by flags, which absorbs duplicates: saved {2, 5} with a new
        // {3, 5} becomes {2, 3, 5}.
        for (int32_t i : saved)
            if (i >= 0 && size_t(i) < records.size())
                records[size_t(i)].selected = true;
        sync_indices();
    }
    const int mode = ExpandMode();
    if (mode != CellsSelectionFilter::ExpandToCell && !records.empty() && edited)
    {
        Cellsmith::expand_selection(edited->root, records.front().selected,
                                    mode == CellsSelectionFilter::ExpandToSubTree);
        // Filtering after widening also drops unsuitable cells that widening brought in. Both work
        // on the flags, so the indices are rebuilt last.
        if (filter.enabled)
            Cellsmith::filter_selection(records);
        sync_indices();
    }
    else if (filter.enabled)
    {
        Cellsmith::filter_selection(records);
        sync_indices();
    }
    // Moves during a drag pass false, so a band leaves one command at release instead of one for
    // each mouse step.
    if (issue_command)
        (new SelectCellsCommand(*this))->Do();
    return int(selected.size());
}

void SelectCellsContext::make_current()
{
    SelectionContext::make_current();
    setLastPoint(getStartPoint());
    Plant* chosen = Cellsmith::selected_plant();
    // The same plant isn't listed again, which keeps its selection when the tool is taken up anew.
    if (chosen != listed_plant())
        set_plant(chosen, false);
    Cellsmith::refresh_filter_page();
    context_redraw_all(false);
    Cellsmith::show_tool_palette();
}

void SelectCellsContext::shut_down()
{
    Cellsmith::hide_tool_palette();
    SelectionContext::shut_down();
}

void SelectCellsContext::onSetCursor(const GPoint& point)
{
    if (!listed_plant())
    {
        SelectionContext::onSetCursor(point);
        return;
    }
    // The Ctrl cursors follow the plain three: mode 1 with Ctrl gives 1 + 3 = 4, the add-branch
    // cursor.
    current_cursor = cursors[ExpandMode() + (isCtrl() ? kExpandModes : 0)];
    SetCursor(current_cursor);
}

bool SelectCellsContext::start_dragging(const GPoint& point)
{
    Plant* edited = listed_plant();
    if (!edited)
        return SelectionContext::start_dragging(point);
    if (!AbstractDraggingContext::start_dragging(point))
        return false;
    // Stored before the click alters anything; apply_selection and cancel_dragging read it.
    saved = selected;
    WorldViewPort* port = get_viewport();
    const int picked =
        port ? Cellsmith::pick_cell_segment(records, *port, point.x, point.y, edited->make_global())
             : -1;
    if (picked < 0)
        return true; // the band follows
    clear_flags();
    selected.clear();
    records[size_t(picked)].selected = true;
    selected.push_back(picked);
    apply_selection(edited, true);
    // A hit is complete at once, so dragging ends here and no band is drawn from a picked cell.
    AbstractDraggingContext::stop_dragging(point);
    context_redraw_all(false);
    return true;
}

bool SelectCellsContext::during_dragging(const GPoint& point)
{
    Plant* edited = listed_plant();
    if (!edited)
        return SelectionContext::during_dragging(point);
    setLastPoint(point);
    select_in_rectangle(edited, false);
    context_redraw_all(true);
    // Drawn after the redraw, which would otherwise paint over the band.
    draw_rect(getStartPoint(), point);
    return true;
}

bool SelectCellsContext::stop_dragging(const GPoint& point)
{
    Plant* edited = listed_plant();
    if (!edited)
        return SelectionContext::stop_dragging(point);
    // Releasing where the press was restores the earlier selection and issues no command, so a
    // click on empty space doesn't clear it.
    if (point == getStartPoint())
        return cancel_dragging(point);
    setLastPoint(point);
    select_in_rectangle(edited, true);
    AbstractDraggingContext::stop_dragging(point);
    context_redraw_all(false);
    return true;
}

bool SelectCellsContext::cancel_dragging(const GPoint& point)
{
    if (!listed_plant())
        return SelectionContext::cancel_dragging(point);
    selected = saved;
    sync_flags();
    AbstractDraggingContext::cancel_dragging(point);
    context_redraw_all(false);
    return true;
}

void SelectCellsContext::do_draw(GRenderer& renderer, RendererType type)
{
    Plant* edited = listed_plant();
    if (!edited)
    {
        SelectionContext::do_draw(renderer, type);
        return;
    }
    RGB_Color colour;
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector || !selector->get_color(colour, edited))
        return;
    const GTransformation before = renderer.fromLocalToWorld();
    // Cell positions are in the plant's frame, so its matrix is in force while drawing and the
    // earlier transform is put back at the end.
    renderer.setLocalCSMatrix(edited->make_global());
    auto* gl = dynamic_cast<OpenGLRenderer*>(&renderer);
    if (gl)
    {
        gl->setPointSize(kCellPointSize);
        gl->setLineWidth(kSelectedLineWidth);
    }
    for (const CellSelectionRecord& record : records)
    {
        const Cell* cell = record.cell.get();
        if (!cell)
            continue;
        renderer.putPixel(cell->data.origin, record.selected ? kSelectedColour : colour);
        if (record.selected)
            renderer.putLine(cell->data.origin, cell->data.apex, kSelectedColour);
    }
    if (gl)
    {
        gl->setPointSize(kPlainSize);
        gl->setLineWidth(kPlainSize);
    }
    renderer.setLocalCSTransform(before);
}
