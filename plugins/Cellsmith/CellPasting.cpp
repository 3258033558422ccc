/*
 * Copies selected cells into another plant, pastes cells, forks or patterns into suites, and lets
 * the user choose a material. The walks that copy and paste rely on linked editor records: a cell
 * without one is passed over together with its branch. Pasting goes through a suite from the end,
 * so an insertion does not shift the positions still to be visited. What is inserted is newly made
 * or cloned, so one source can serve many places. At a stump, the cloned pattern is first turned
 * by transform_frames and then sized by rescale_pattern_cells.
 */
#include "plugins/Cellsmith/CellPasting.h"

#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/MaterialChoiceDialog.h"
#include "plugins/Cellsmith/PlantEditorContext.h"

#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

namespace
{
// Added to divisors that may be zero, so that a vanished axis does not cause a division by zero.
constexpr double kUnDivided = 1e-12;

Cell* Clone(const Cell& cell)
{
    return static_cast<Cell*>(cell.clone(true));
}

CellSuite* Clone(const CellSuite& suite)
{
    return static_cast<CellSuite*>(suite.clone(true));
}

/// A node with the cell's data and an empty branch one level below.
Cell* NodeLike(const Cell& cell, const CellSuite& in)
{
    auto* node = new Cell(cell.data);
    // The copied data brings its previous pointer along. Where that pointed to the source's own
    // data it must now point to the node's, or the copy would still refer to the source cell.
    node->data.previous = cell.data.previous == &cell.data ? &node->data : cell.data.previous;
    node->branch = new CellSuite;
    node->branch->depth = in.depth + 1;
    return node;
}

} // namespace

MaterialChoiceDialog::MaterialChoiceDialog(const MaterialsTable* table, CWnd* parent)
    : GDialog(g_hCellsmithModule, IDD_CELL_MATERIAL, parent), table(table)
{
}

BOOL MaterialChoiceDialog::OnInitDialog()
{
    GDialog::OnInitDialog();
    list.SubclassDlgItem(IDC_MATERIAL_LIST, this);
    for (long i = 0; table && i < table->getCount(); ++i)
    {
        const Shader* material = table->at(i);
        // A missing material still gets a line, an empty one, because the chosen line number is
        // used as the result.
        list.AddString(material ? material->get_label().c_str() : "");
    }
    return TRUE;
}

void MaterialChoiceDialog::OnOK()
{
    // Read while the list box still exists; once DoModal has returned, choose_material has only
    // the stored number to go by.
    const int line = list.GetCurSel();
    chosen = line == LB_ERR ? -1 : line;
    GDialog::OnOK();
}

namespace Cellsmith
{
long copy_selected_cells(CellSuite* suite, Plant& target)
{
    if (!target.root)
    {
        target.root = new CellSuite;
        target.current_suite = target.root;
    }
    if (!target.current_suite)
        target.current_suite = target.root;
    const long n = suite ? suite->getCount() : 0;
    for (long i = 0; i < n; ++i)
    {
        Cell* cell = suite->at(i);
        if (!cell->editor_record)
            continue;
        if (is_node(cell) && cell->branch)
        {
            CellSuite* outer = target.current_suite;
            Cell* node = NodeLike(*cell, *outer);
            // The target's current suite is the insertion point of the recursion. It is put back
            // afterwards, so that the cells after this node go to the outer suite again.
            target.current_suite = node->branch;
            copy_selected_cells(cell->branch, target);
            target.current_suite = outer;
            // A branch that received nothing is destroyed with its node, so the copy gets no empty
            // forks. The node's own selection is not asked: a copied cell below is enough to keep
            // it.
            if (node->branch->getCount() > 0)
                outer->insert(node);
            else
                Cell::Kill(node);
        }
        else if (is_selected(cell))
            target.current_suite->insert(Clone(*cell));
    }
    // The size of the suite walked, not the number of copies: five cells with two selected return
    // 5.
    return n;
}

void paste_cells(CellSuite* suite, const Plant* source, bool fork)
{
    for (long i = suite ? suite->getCount() - 1 : -1; i >= 0; --i)
    {
        Cell* cell = suite->at(i);
        if (!cell->editor_record)
            continue;
        if (is_node(cell) && cell->branch)
        {
            paste_cells(cell->branch, source, fork);
            continue;
        }
        if (!is_selected(cell))
            continue;
        if (fork)
        {
            // The fork goes in ahead of the selected cell, which moves to i + 1. Without a source
            // it starts with an empty branch.
            auto* node = new Cell;
            node->branch = source && source->root ? Clone(*source->root) : new CellSuite;
            node->branch->depth = suite->depth + 1;
            suite->at_insert(i, node);
            continue;
        }
        if (!source)
            return;
        // Inserting from last to first at the same place keeps the order: for A, B, C the suite
        // receives C, then B before it, then A before both.
        for (long j = source->root ? source->root->getCount() - 1 : -1; j >= 0; --j)
            suite->at_insert(i, Clone(*source->root->at(j)));
    }
}

void insert_cells_at_stumps(CellSuite* suite, const CellSuite& pattern, BranchInsertions& records,
                            float size, bool keep_scale)
{
    for (long i = suite ? suite->getCount() - 1 : -1; i >= 0; --i)
    {
        Cell* cell = suite->at(i);
        if (g_cast<JumpCell>(cell) || !cell->editor_record)
            continue;
        if (is_node(cell) && cell->branch)
        {
            insert_cells_at_stumps(cell->branch, pattern, records, size, keep_scale);
            continue;
        }
        if (cell->getMetaClass() != &StumpCell::gMetaClass_ || !is_selected(cell))
            continue;
        auto* node = new Cell(cell->data);
        // The node starts a chain of its own at the stump's end. update_apex has to follow the
        // change of origin.
        node->data.previous = &node->data;
        node->data.origin = cell->data.apex;
        node->update_apex();
        CellSuite* branch = Clone(pattern);
        branch->depth = suite->depth + 1;
        if (branch->getCount() > 0)
            branch->at(0)->data.origin = cell->data.apex;
        node->branch = branch;
        auto record = std::make_unique<BranchInsertion>();
        record->plant = cell->editor_record->plant.get();
        record->branch = branch;
        record->node = node;
        record->holder = suite;
        // The position at the time of insertion. With stumps at 5 and 2, the records say 5 and
        // then 2, but the first node now stands at 6, so the indices fit again only if the records
        // are undone from last to first.
        record->index = int32_t(i);
        records.push_back(std::move(record));
        suite->at_insert(i, node);
        Axis frame = cell->data.axes;
        // Without keep_scale the pattern takes over the stump's directions but not the lengths of
        // its axes.
        if (!keep_scale)
            frame.normalise();
        // Turning comes first because the rescaling measures axis lengths, which the stump's frame
        // may have changed.
        transform_frames(branch, frame_matrix(frame));
        rescale_pattern_cells(branch, size);
    }
}

void transform_frames(CellSuite* suite, const Matrix3D& m)
{
    for (long i = suite ? suite->getCount() - 1 : -1; i >= 0; --i)
    {
        Cell* cell = suite->at(i);
        // Starts from the rest frame, so a present deviation from it is dropped. The result
        // becomes the new rest frame, and a second call would turn further.
        cell->data.axes = cell->data.rest_axes;
        cell->data.axes.Rotate(m);
        cell->data.rest_axes = cell->data.axes;
        if (is_node(cell))
            transform_frames(cell->branch, m);
    }
}

void rescale_pattern_cells(CellSuite* suite, float size)
{
    for (long i = 0; suite && i < suite->getCount(); ++i)
    {
        Cell* cell = suite->at(i);
        if (is_node(cell))
        {
            rescale_pattern_cells(cell->branch, size);
            continue;
        }
        auto* line = g_cast<LineCell>(cell);
        if (!line && !g_cast<HermitLeaf>(cell))
            continue;
        Axis& frame = cell->data.axes;
        frame = cell->data.rest_axes;
        const float x = float(frame.x.length()), y = float(frame.y.length());
        const double z = frame.z.length();
        // Makes the first axis `size` times the mean length of the other two. With lengths x = 4,
        // y = z = 1 and size 2, s is 0.5 and the three lengths become 2.
        const float s = float(size * ((z + y) / 2) / (x + kUnDivided));
        frame.x = frame.x * s;
        frame.y = frame.y * size;
        frame.z = frame.z * size;
        // Dividing a line's length by s offsets the change of its first axis: with s = 0.5 a
        // length of 3 becomes 6 while the axis goes from 4 to 2, so their product stays 12. A pine
        // tuft gets the fixed length 1 instead.
        auto* fuzzy = g_cast<FuzzyCell>(cell);
        if (fuzzy && fuzzy->needleKind == FuzzyCell::PineTuft)
            fuzzy->length = 1.0f;
        else if (line)
            line->length = float(line->length / (s + kUnDivided));
        cell->data.rest_axes = frame;
        cell->update_apex();
    }
}

Matrix3D frame_matrix(const Axis& f)
{
    // Read in rows of four, the axes stand in the columns, so (1, 0, 0) is taken to f.x, and there
    // is no displacement.
    return Matrix3D(f.x.x, f.y.x, f.z.x, 0, f.x.y, f.y.y, f.z.y, 0, f.x.z, f.y.z, f.z.z, 0, 0, 0, 0,
                    1);
}

int choose_material()
{
    // The result -1 covers three cases alike: no selected plant, a cancelled dialog, and OK with
    // no line selected.
    Plant* plant = selected_plant();
    if (!plant)
        return -1;
    MaterialChoiceDialog dialog(plant->get_materials());
    if (dialog.DoModal() != IDOK)
        return -1;
    return dialog.chosen;
}
} // namespace Cellsmith
