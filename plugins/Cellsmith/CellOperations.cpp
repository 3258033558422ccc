/*
 * Walks a plant's cell trees to list, select, pick and edit cells. collect_cells builds a flat
 * list of records and link_records then points the cells at them; is_selected, expand_selection
 * and the edits read the selection through that pointer, so they need linked records. A cell
 * without a record counts as unselected. The edits change a cell's frame, keep it as the rest
 * frame, let update_apex place the end and descend into the branches of nodes.
 */
#include "plugins/Cellsmith/CellOperations.h"

#include "app/object_nodes/nature/CellsSelectionFilter.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/GClippingVolume.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cmath>

namespace
{
/// A click this many pixels from a cell's segment picks it.
constexpr long kPickTolerance = 2;
/// The flags of the plant information: a warning with an OK button.
constexpr unsigned long kInformationFlags = 1024;
const double kPi = std::acos(-1.0);

double AngleBetween(const Vector3D& a, const Vector3D& b)
{
    // Between two vectors ^ gives the angle, while * gives the cross product, which shortest_turn
    // relies on.
    return a ^ b;
}

/// Turns the frame by m, keeps it as the rest frame, and lets the cell
/// place its apex.
void TurnFrame(Cell& cell, const Matrix3D& m)
{
    cell.data.axes.Rotate(m);
    cell.data.rest_axes = cell.data.axes;
    cell.update_apex();
}

/// Stretches a border cell of a run towards its end moved by d.
void StretchTowards(Cell& cell, const Vector3D& d)
{
    // With origin (0, 0, 0), apex (0, 0, 2), a first axis of length 1 and d = (0, 0, 2), the
    // target is (0, 0, 4) and reach / along is 2, so the first axis becomes (0, 0, 2). The other
    // two axes may turn but keep their lengths.
    CellData& data = cell.data;
    const double along = (data.apex - data.origin).length();
    const double width = data.axes.x.length();
    // A zero-length cell (the jump that begins a drawn branch) has no
    // direction to stretch: its frame stays as it is.
    if (along < Cellsmith::kTiny || width < Cellsmith::kTiny)
        return;
    const Vector3D target = data.apex + d;
    const Vector3D t = target - data.origin;
    const double reach = t.length();
    if (reach == 0)
        return;
    const Vector3D direction = t / reach;
    Matrix3D turn;
    // The first axis is divided by its length because shortest_turn expects unit vectors. If no
    // turn is found, the assignment below still gives that axis its exact direction.
    if (Cellsmith::shortest_turn(data.axes.x / width, direction, turn))
        data.axes.Rotate(turn);
    data.axes.x = direction * (reach / along * width);
    data.rest_axes = data.axes;
    data.apex = target;
    cell.update_apex();
}

/// The wait cursor while it lives (the walks of a large plant take time).
class WaitCursor
{
public:
    // MFC counts nested waits, so a recursive walk can hold one of these per level. Without an
    // application object nothing is done.
    WaitCursor() : app(AfxGetApp())
    {
        if (app)
            app->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (app)
            app->EndWaitCursor();
    }
    // A copy would end the wait twice for one beginning.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CWinApp* app;
};

CellSelectionRecord* RecordOf(const Cell* cell)
{
    return cell ? cell->editor_record : nullptr;
}

// Counts the suite's own cells and not those of its branches, because bend_cells spreads the angle
// over one suite at a time.
long CountSelected(const CellSuite& suite)
{
    long n = 0;
    for (long i = 0; i < suite.getCount(); ++i)
        n += Cellsmith::is_selected(suite.at(i)) ? 1 : 0;
    return n;
}
} // namespace

namespace Cellsmith
{
bool shortest_turn(const Vector3D& from, const Vector3D& to, Matrix3D& turn)
{
    Vector3D axis = from * to;
    // For unit vectors the length of the cross product is the sine of the angle. It vanishes for
    // equal and for opposite directions, which give no axis, so both return false and leave turn
    // untouched.
    const double sine = axis.length();
    if (sine < kTiny)
        return false;
    axis = axis / sine;
    turn = Matrix3D::rot(axis, AngleBetween(from, to));
    return true;
}

bool is_node(const Cell* cell)
{
    return cell && cell->getMetaClass() == &Cell::gMetaClass_;
}

bool is_selected(const Cell* cell)
{
    const CellSelectionRecord* record = RecordOf(cell);
    return record && record->selected;
}

void collect_cells(CellRecords& records, Plant* plant, CellSuite* suite, CellSuite* parent_suite,
                   int32_t parent_index, bool select_new)
{
    if (!suite)
        return;
    const WaitCursor waiting;
    for (long i = 0; i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        CellSelectionRecord record;
        record.cell = cell;
        record.index = int32_t(i);
        record.plant = plant;
        record.suite = suite;
        record.parent_suite = parent_suite;
        record.parent_index = parent_index;
        // A cell that already has a record comes out unselected even with select_new, which sets
        // new cells apart from those listed before.
        record.selected = select_new && cell->editor_record == nullptr;
        records.push_back(record);
        // The node's own record is already in the list, ahead of its branch. The suite and index
        // passed down let previous_geometric_cell climb back up.
        if (is_node(cell) && cell->branch)
            collect_cells(records, plant, cell->branch, suite, int32_t(i), select_new);
    }
}

void link_records(CellRecords& records)
{
    // The cells hold the addresses of the list's own elements, so those elements must stay in
    // place until unlink_cells clears the pointers.
    for (CellSelectionRecord& record : records)
        if (Cell* cell = record.cell.get())
            cell->editor_record = &record;
}

void unlink_cells(CellSuite* suite)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        suite->at(i)->editor_record = nullptr;
        unlink_cells(suite->at(i)->branch);
    }
}

void expand_selection(CellSuite* suite, bool selected, bool subtree)
{
    const WaitCursor waiting;
    bool on = selected;
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        CellSelectionRecord* record = RecordOf(cell);
        if (!record)
            continue;
        // Once on, it stays on: in a suite of four with the second cell selected, the second to
        // fourth come out selected. A call with `selected` true starts with the first cell.
        on = on || record->selected;
        record->selected = on;
        if (is_node(cell) && cell->branch)
        {
            // Only a sub-tree takes the forks of a selected node whole;
            // else a fork keeps its own selection, widened.
            expand_selection(cell->branch, subtree && record->selected, subtree);
            // Cleared after the recursion, which still reads it. The running flag is not cleared,
            // so the cells after the node are selected all the same.
            if (!subtree)
                record->selected = false;
        }
    }
}

void filter_selection(CellRecords& records)
{
    const CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
    for (CellSelectionRecord& record : records)
    {
        Cell* cell = record.cell.get();
        CellSuite* suite = record.suite.get();
        if (!cell || !filter.filter_by_type(cell) || !filter.filter_by_material(cell) ||
            !filter.filter_by_depth(cell, suite ? suite->depth : 0))
            record.selected = false;
    }
}

int pick_cell_segment(const CellRecords& records, const Projector& view, long x, long y,
                      const Matrix3D& plant_matrix)
{
    const GPoint mouse{int32_t(x), int32_t(y)};
    for (size_t i = 0; i < records.size(); ++i)
    {
        const Cell* cell = records[i].cell.get();
        if (!cell || is_node(cell))
            continue;
        Vector3D a = plant_matrix * cell->data.origin;
        Vector3D b = plant_matrix * cell->data.apex;
        // Clipping is done in world coordinates and so comes before projection. A segment it
        // refuses cannot be picked.
        if (!view.clipping_volume().clip_segment(a, b))
            continue;
        const GPoint pa = view.getPixel(view.pointFromWorldToLocal(a));
        const GPoint pb = view.getPixel(view.pointFromWorldToLocal(b));
        // The first hit in list order wins, not the one nearest to the viewer: if cells 3 and 7
        // both lie under the mouse, 3 is returned.
        if (GTools::line_contains_point(pa, pb, kPickTolerance, mouse))
            return int(i);
    }
    return -1;
}

void show_plant_info(Plant* plant)
{
    if (!plant)
        return;
    CellRecords all;
    // This list is never linked, so counting leaves the cells' present records and selection
    // alone.
    collect_cells(all, plant, plant->root, nullptr, -1, false);
    MsgBox::message_box(kInformationFlags, "Number of cells: %d", int(all.size()));
}

void copy_indices(const CellIndices& from, CellIndices& to)
{
    to = from;
}

void shift_cells(CellRecords& records, CellSuite* suite, const Vector3D& v)
{
    // A run of selected cells moves through its border cells alone. With cells 2 to 4 of six
    // selected, the end of cell 2 goes by v, that of cell 4 by -v, and cell 3 is not stretched, so
    // the two displacements cancel beyond the run.
    const long n = suite ? suite->getCount() : 0;
    for (long i = 0; i < n; ++i)
    {
        Cell* cell = suite->at(i);
        const bool selected = is_selected(cell);
        const Cell* before = previous_geometric_cell(cell);
        const bool first = !before || (selected && !is_selected(before));
        // A run that reaches the end of its suite has no last cell in this sense, so nothing takes
        // v back there. A run of a single cell counts as first and gets v.
        const bool last = selected && i + 1 < n && !is_selected(suite->at(i + 1));
        if (selected && (first || last))
            StretchTowards(*cell, last && !first ? -v : v);
        if (is_node(cell) && cell->branch)
            shift_cells(records, cell->branch, v);
    }
}

void bend_cells(BendParameters p)
{
    CellSuite* suite = p.suite;
    const long n = suite ? suite->getCount() : 0;
    if (n == 0)
        return;
    // The total is needed before the loop, as the k-th selected cell turns by k / s of the angle.
    // With four selected and an angle of 0.8 they turn by 0.2, 0.4, 0.6 and 0.8.
    const long s = CountSelected(*suite);
    const bool last_selected = is_selected(suite->at(n - 1));
    long k = 0;
    for (long i = 0; i < n; ++i)
    {
        Cell* cell = suite->at(i);
        CellData& data = cell->data;
        const bool selected = is_selected(cell);
        const double w = (data.apex - data.origin).length();
        const double width = data.axes.x.length();
        // An angle of 0 means not found yet. The first selected cell with a usable length that
        // deviates from the drag sets the angle and axis, and later cells reuse them.
        if (selected && p.angle == 0 && w > kTiny && width > kTiny)
        {
            const Vector3D x = data.axes.x / width;
            const Vector3D t = data.apex + p.v - data.origin;
            if (t.length() != 0)
            {
                const Vector3D towards = t / t.length();
                // The damping below turns a right angle, pi / 2, into pi / 6 and a half turn, pi,
                // into pi / 4.
                double a = AngleBetween(towards, x);
                // A large drag bends by at most a right angle.
                a = a * kPi * 0.5 / (a + kPi);
                p.angle = float(a);
                if (a > kTiny)
                {
                    // Opposite directions have no cross product to turn about, so p.axis then
                    // keeps its former value.
                    const Vector3D axis = x * towards;
                    if (axis.length() > kTiny)
                        p.axis = axis / axis.length();
                }
            }
        }
        if (selected)
            ++k;
        // Unselected cells ahead of the first selected one stay as they are. Those after it turn
        // by the share reached so far and so follow the bend, unless the suite's last cell is
        // selected.
        const bool keep = !selected && (last_selected || k < 1);
        const double turn = s > 0 ? double(k) / double(s) * p.angle : 0.0;
        if (!keep && std::abs(turn) > kTiny)
            TurnFrame(*cell, Matrix3D::rot(p.axis, turn));
        if (is_node(cell) && cell->branch)
        {
            // The branch inherits the angle and axis found so far but counts its own selected
            // cells, and with none selected it is not turned. What it finds itself does not come
            // back, as this is a copy.
            BendParameters below = p;
            below.suite = cell->branch;
            bend_cells(below);
        }
    }
}

void scale_cells(CellRecords& records, CellSuite* suite, const Vector3D& f)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        if (is_selected(cell))
        {
            // Factors (2, 3, 1) make y three times and z twice as long and leave x. The tests also
            // refuse a negative factor, since the product then lies below kTiny.
            Axis& axes = cell->data.axes;
            if (axes.y.length() * f.y > kTiny)
                axes.y = axes.y * f.y;
            if (axes.x.length() * f.z > kTiny)
                axes.x = axes.x * f.z;
            if (axes.z.length() * f.x > kTiny)
                axes.z = axes.z * f.x;
            cell->data.rest_axes = axes;
            cell->update_apex();
        }
        if (is_node(cell) && cell->branch)
            scale_cells(records, cell->branch, f);
    }
}

void rotate_cells(CellRecords& records, CellSuite* suite, const Vector3D& v)
{
    // For a vector along one coordinate axis this is its length and v / m a unit axis: (0, 0,
    // -0.5) turns by 0.5 about (0, 0, -1).
    const double m = std::abs(v.x) + std::abs(v.y) + std::abs(v.z);
    if (m < kTiny)
        return;
    const Matrix3D turn = Matrix3D::rot(v / m, m);
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        if (is_selected(cell))
            TurnFrame(*cell, turn);
        if (is_node(cell) && cell->branch)
            rotate_cells(records, cell->branch, v);
    }
}

Cell* previous_geometric_cell(Cell* cell)
{
    // Searches back through the cell's own suite, then goes on before the node that owns it: from
    // the first cell of a branch held by node 3, the parent's cells 2, 1 and 0 are tried.
    // Positions come from the records, so these must match the present order of the suites. A cell
    // without a record gives null.
    const CellSelectionRecord* record = RecordOf(cell);
    while (record)
    {
        CellSuite* suite = record->suite.get();
        for (long i = long(record->index) - 1; suite && i >= 0 && i < suite->getCount(); --i)
            if (!is_node(suite->at(i)))
                return suite->at(i);
        CellSuite* parent = record->parent_suite.get();
        if (!parent || record->parent_index < 0 || record->parent_index >= parent->getCount())
            return nullptr;
        record = RecordOf(parent->at(record->parent_index));
    }
    return nullptr;
}
} // namespace Cellsmith
