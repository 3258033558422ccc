/*
 * Changes skeleton lines in an undoable way by pairing each command with a record taken when the
 * command is built. A record holds a weak view of the line and its state, so execution, undo and
 * redo look the line up again and cope with its absence. The cut, add, delete and fractal commands
 * undo by rebuilding the whole vertex list from the snapshot, while a move writes vertices in
 * place and closing only restores a flag. Redo mostly runs execute_command again on the restored
 * line, so commands must be undone and redone in stack order for recorded indices and positions to
 * fit.
 */
#include "plugins/Spinecraft/SkeletonCommands.h"

#include "plugins/Spinecraft/SkeletonNodePositions.h"
#include "plugins/Spinecraft/SpinecraftModule.h"

#include "app/commands/DetachedObjects.h"
#include "app/commands/TreeCommands.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

// The meta-classes of the commands, registered in this order.
SPINECRAFT_ACTION_IMPLEMENT(CloseSkeletonCommand, G3DObjectGeneralCommand)
SPINECRAFT_ACTION_IMPLEMENT_HELP(CloseSkeletonCommand, 123)
SPINECRAFT_ACTION_IMPLEMENT(FractalSkeletonCommand, G3DObjectGeneralCommand)
SPINECRAFT_ACTION_IMPLEMENT_HELP(FractalSkeletonCommand, 125)
SPINECRAFT_ACTION_IMPLEMENT(UnFractalSkeletonCommand, FractalSkeletonCommand)
SPINECRAFT_ACTION_IMPLEMENT_HELP(UnFractalSkeletonCommand, 126)
SPINECRAFT_ACTION_IMPLEMENT(CutSkeletonCommand, G3DObjectGeneralCommand)
SPINECRAFT_ACTION_IMPLEMENT(AddNodeSkeletonCommand, G3DObjectGeneralCommand)
G_IMPLEMENT_META(DeleteNodesSkeletonCommand, G3DObjectGeneralCommand, &g_hSpinecraftModule)
SPINECRAFT_ACTION_IMPLEMENT(MoveNodesSkeletonCommand, G3DObjectGeneralCommand)

namespace
{
/// The view-port redraw bits of the refresh after a command.
constexpr unsigned long kSkeletonRedrawMask = 0x29;
/// A cut redraws every view port, the scene tree's selection and the
/// property editor.
constexpr unsigned long kSkeletonCutMask = 0x303D;

/// A piece the scene does not hold, destroyed now.
void DestroyCutPiece(G3D_Object* piece)
{
    // An owner means the piece sits in the scene, which then decides its lifetime. Null is normal
    // here, since a cut need not yield a piece.
    if (!piece || piece->get_owner())
        return;
    DetachedObjects own;
    own.add(piece);
    own.destroy_all();
}

/// The line's vertices replaced by new ones at the positions.
void ReplaceSkeletonVertices(ProjectableBrokenLine3D& line, const TGVector<Vector3D>& positions)
{
    // Vertices go from the back, so no remaining index shifts: a line of three loses 2, then 1,
    // then 0. The internal data is rebuilt once, after the last insertion, not per vertex.
    while (line.points_number() > 0)
        line.delete_vertex(static_cast<unsigned short>(line.points_number() - 1));
    for (const Vector3D& p : positions)
        line.insert_last(p);
    line.update_internal_data();
}

// Used by the move and close commands, whose constructors set no redraw mask. Without a context
// manager there is nothing to redraw.
void RedrawSkeletonViews()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(false);
}

/// The scene objects of the selected items, in the selector's order.
G3D_Object_List SelectedSkeletonObjects()
{
    G3D_Object_List list;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_selected_G3D_Object_List(list, true);
    return list;
}
} // namespace

// --- the undo records ----------------------------------------------------------------------

SkeletonCommandUndoData::SkeletonCommandUndoData() : seed(static_cast<int>(Math::LRand())) {}

SkeletonCommandUndoData::SkeletonCommandUndoData(ProjectableBrokenLine3D* l)
    : seed(static_cast<int>(Math::LRand())), line(l)
{
    // A null line still gives a usable record: it has a seed and no positions, and restoring it
    // does nothing.
    if (!l)
        return;
    // The snapshot is the line's state at construction, so the command must be built before the
    // line is changed. The move record is the exception and swaps its lists afterwards.
    for (unsigned short i = 0; i < l->points_number(); ++i)
        positions.append(l->get_vertex(i));
}

ProjectableBrokenLine3D* SkeletonCommandUndoData::get_line() const
{
    return line.get();
}

void SkeletonCommandUndoData::restore_data()
{
    if (ProjectableBrokenLine3D* l = line.get())
        ReplaceSkeletonVertices(*l, positions);
}

CutSkeletonCommandUndoData::CutSkeletonCommandUndoData(ProjectableBrokenLine3D* l, int segment)
    : SkeletonCommandUndoData(l), segment(segment), closed(l && l->get_closed() ? 1 : 0)
{
}

// A cut can open a closed line, so the vertices alone are not enough to undo it. The internal data
// is updated a second time because the base call did so before the closed flag was back.
void CutSkeletonCommandUndoData::restore_data()
{
    SkeletonCommandUndoData::restore_data();
    if (ProjectableBrokenLine3D* l = line.get())
    {
        l->set_closed(static_cast<unsigned char>(closed));
        l->update_internal_data();
    }
}

AddNodeSkeletonCommandUndoData::AddNodeSkeletonCommandUndoData(ProjectableBrokenLine3D* l,
                                                               int segment, int end_vertex,
                                                               const Vector3D& point)
    : SkeletonCommandUndoData(l), segment(segment), end_vertex(end_vertex), point(point)
{
}

DeleteNodesSkeletonCommandUndoData::DeleteNodesSkeletonCommandUndoData(
    ProjectableBrokenLine3D* l, const TGVector<Vector3D>& nodes)
    : SkeletonCommandUndoData(l), nodes(nodes)
{
}

MoveNodesSkeletonCommandUndoData::MoveNodesSkeletonCommandUndoData(ProjectableBrokenLine3D* l,
                                                                   const TGVector<Vector3D>& before,
                                                                   const TGVector<int>& indices)
    : SkeletonCommandUndoData(l), indices(indices)
{
    // The base constructor has just snapshotted the line after the drag, so that list must be
    // saved before positions is overwritten. If a vertex was dragged from x = 1 to x = 4, after
    // holds 4 and positions ends up holding 1, which is what undo reads.
    after = positions;
    positions = before;
}

void MoveNodesSkeletonCommandUndoData::restore_data()
{
    ProjectableBrokenLine3D* l = line.get();
    // Vertices are overwritten by index rather than rebuilt, which only makes sense while the line
    // has as many of them as the record. With another count the line is left untouched.
    if (!l || l->points_number() != positions.getCount())
        return;
    // A soft move shifted unselected neighbours too: every vertex goes back.
    for (int k = 0; k < positions.getCount(); ++k)
        l->set_vertex(positions[k], static_cast<unsigned short>(k));
    l->update_internal_data();
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("MoveNodesSkeletonEditorContext"), true);
    RedrawSkeletonViews();
}

// The flag is normalised to 0 or 1, and a null line is recorded as open.
CloseSkeletonCommandUndoData::CloseSkeletonCommandUndoData(BrokenLine3D* l)
    : closed(l && l->get_closed() ? 1 : 0), line(l)
{
}

// --- the node commands ----------------------------------------------------------------------

CutSkeletonCommand::CutSkeletonCommand()
{
    set_mask(kSkeletonCutMask);
}

CutSkeletonCommand::CutSkeletonCommand(ProjectableBrokenLine3D* line, int segment)
    : data(line, segment)
{
    set_mask(kSkeletonCutMask);
    set_object(line);
}

CutSkeletonCommand::~CutSkeletonCommand()
{
    // While the command is done, the piece belongs to the scene. After an undo or a failed run
    // only this record still refers to it, so it would leak if it were not destroyed here.
    if (!isDone())
        DestroyCutPiece(data.piece.get());
}

bool CutSkeletonCommand::execute_command()
{
    ProjectableBrokenLine3D* line = data.get_line();
    // The upper limit protects the cast below: segment 65537 would otherwise wrap to 1 and cut the
    // line in the wrong place.
    if (!line || data.segment <= 0 || data.segment > 0xFFFF)
        return false;
    G3D_Object* piece = line->cut_on_segment(static_cast<unsigned short>(data.segment));
    data.piece = piece;
    line->update_internal_data();
    // No piece means the line was changed without splitting, so there is nothing to insert and the
    // cut already counts as done.
    if (!piece)
        return true;
    // The piece is inserted under the line's own owner, so both halves become siblings. Running
    // the insert as a child command lets the base class undo and redo it together with the cut.
    auto* insert = new InsertCommand(piece, g_cast<G3D_Object>(line->get_owner()), 0);
    insert->EnablePostInsert(false);
    if (Run(insert))
        return true;
    // The piece found no place: the line gets its vertices back, nothing is
    // lost and the command is not kept.
    data.piece = nullptr;
    DestroyCutPiece(piece);
    data.restore_data();
    return false;
}

bool CutSkeletonCommand::Undo()
{
    // The line gets back its full vertex list and closed flag here; the base call then takes the
    // piece out through the child insert. The piece itself is kept for a later redo.
    data.restore_data();
    return G3DObjectGeneralCommand::Undo();
}

// The line has to be cut again because undo rebuilt it whole. That yields a second, ownerless copy
// of the cut-off part, which is destroyed at once, so data.piece keeps naming the first one that
// the child insert holds.
bool CutSkeletonCommand::Redo()
{
    ProjectableBrokenLine3D* line = data.get_line();
    if (!line || data.segment <= 0 || data.segment > 0xFFFF)
        return false;
    // The piece of the first execution comes back through the child insert.
    DestroyCutPiece(line->cut_on_segment(static_cast<unsigned short>(data.segment)));
    line->update_internal_data();
    return G3DObjectGeneralCommand::Redo();
}

AddNodeSkeletonCommand::AddNodeSkeletonCommand()
{
    set_mask(kSkeletonRedrawMask);
}

AddNodeSkeletonCommand::AddNodeSkeletonCommand(ProjectableBrokenLine3D* line, int segment,
                                               int end_vertex, const Vector3D& point)
    : data(line, segment, end_vertex, point)
{
    set_mask(kSkeletonRedrawMask);
    set_object(line);
}

AddNodeSkeletonCommand::~AddNodeSkeletonCommand() = default;

bool AddNodeSkeletonCommand::execute_command()
{
    ProjectableBrokenLine3D* line = data.get_line();
    if (!line)
        return false;
    // Turns segment and end vertex into an insertion index. With 4 vertices, segment 2 inserts at
    // index 2, between vertices 1 and 2, and the closing segment 4 inserts at index 4, after the
    // last. With segment 0, end vertex 0 gives index 0 and end vertex 3 gives index 4, while end
    // vertex 2 is refused as an inner vertex. End vertex 0 also works on an empty line.
    const int count = line->points_number();
    int index = 0;
    if (data.segment >= 1 && data.segment <= count)
        index = data.segment;
    else if (data.segment >= 1)
        return false; // no vertex of that number to insert before
    else if (data.end_vertex == 0)
        index = 0;
    else if (count > 0 && data.end_vertex == count - 1)
        index = count;
    else
        return false;
    line->insert_point(data.point, static_cast<unsigned short>(index), 0);
    line->update_internal_data();
    return true;
}

bool AddNodeSkeletonCommand::Undo()
{
    // The snapshot replaces the whole list, so the index used for the insertion need not be
    // remembered.
    data.restore_data();
    return true;
}

bool AddNodeSkeletonCommand::Redo()
{
    return execute_command();
}

DeleteNodesSkeletonCommand::DeleteNodesSkeletonCommand()
{
    set_mask(kSkeletonRedrawMask);
}

DeleteNodesSkeletonCommand::DeleteNodesSkeletonCommand(ProjectableBrokenLine3D* line,
                                                       const TGVector<Vector3D>& nodes)
    : data(line, nodes)
{
    set_mask(kSkeletonRedrawMask);
    set_object(line);
}

DeleteNodesSkeletonCommand::~DeleteNodesSkeletonCommand() = default;

bool DeleteNodesSkeletonCommand::execute_command()
{
    ProjectableBrokenLine3D* line = data.get_line();
    if (!line)
        return false;
    // Nodes are matched by position and not by index, since each deletion shifts the indices after
    // it. Both sides of the comparison must come from SkeletonNodeWorldPosition, or equal nodes
    // may fail to match.
    const Matrix3D global = line->make_global();
    for (const Vector3D& node : data.nodes)
        for (unsigned short i = 0; i < line->points_number(); ++i)
            if (SkeletonNodeWorldPosition(global, line->get_vertex(i)) == node)
            {
                // One recorded position removes at most one vertex. Two vertices at the same place
                // both go only if the position is listed twice. The break also ends the scan
                // before the shifted indices are used.
                line->delete_vertex(i);
                break;
            }
    line->update_internal_data();
    return true;
}

bool DeleteNodesSkeletonCommand::Undo()
{
    data.restore_data();
    return true;
}

bool DeleteNodesSkeletonCommand::Redo()
{
    return execute_command();
}

MoveNodesSkeletonCommand::MoveNodesSkeletonCommand() = default;

MoveNodesSkeletonCommand::MoveNodesSkeletonCommand(ProjectableBrokenLine3D* line,
                                                   const TGVector<Vector3D>& before,
                                                   const TGVector<int>& indices)
    : data(line, before, indices)
{
    set_object(line);
}

MoveNodesSkeletonCommand::~MoveNodesSkeletonCommand() = default;

// On the first run the drag has already put the vertices where after says, so this rewrites the
// same values. The loop does its real work on redo, when undo has moved them back.
bool MoveNodesSkeletonCommand::execute_command()
{
    ProjectableBrokenLine3D* line = data.get_line();
    if (!line || line->points_number() != data.after.getCount())
        return false;
    for (int k = 0; k < data.after.getCount(); ++k)
        line->set_vertex(data.after[k], static_cast<unsigned short>(k));
    line->update_internal_data();
    RedrawSkeletonViews();
    return true;
}

bool MoveNodesSkeletonCommand::Undo()
{
    data.restore_data();
    return true;
}

bool MoveNodesSkeletonCommand::Redo()
{
    return execute_command();
}

// --- the commands on whole lines ----------------------------------------------------------------

CloseSkeletonCommand::CloseSkeletonCommand()
{
    // The selection is read only here, at construction. Later changes to it do not affect execute,
    // undo or redo, which work from the records.
    G3D_Object_List selected = SelectedSkeletonObjects();
    for (long i = 0; i < selected.getCount(); ++i)
        if (auto* line = g_cast<BrokenLine3D>(selected.at(i)))
        {
            set_object(line);
            records.append(CloseSkeletonCommandUndoData(line));
        }
}

CloseSkeletonCommand::~CloseSkeletonCommand() = default;

bool CloseSkeletonCommand::execute_command()
{
    for (CloseSkeletonCommandUndoData& record : records)
        if (BrokenLine3D* line = record.line.get())
        {
            line->set_closed(1);
            line->update_internal_data();
        }
    RedrawSkeletonViews();
    return true;
}

bool CloseSkeletonCommand::Undo()
{
    // A record whose line is gone is skipped, as the fractal pair does.
    for (CloseSkeletonCommandUndoData& record : records)
        if (BrokenLine3D* line = record.line.get())
        {
            // A line that was closed before the command has 1 recorded and so stays closed after
            // undo.
            line->set_closed(static_cast<unsigned char>(record.closed));
            line->update_internal_data();
        }
    RedrawSkeletonViews();
    return true;
}

bool CloseSkeletonCommand::Redo()
{
    return execute_command();
}

FractalSkeletonCommand::FractalSkeletonCommand()
{
    collect(nullptr);
}

FractalSkeletonCommand::FractalSkeletonCommand(ProjectableBrokenLine3D* line)
{
    collect(line);
}

FractalSkeletonCommand::~FractalSkeletonCommand() = default;

// Takes the snapshots that undo will restore, either of the given line or of each selected
// skeleton line. Selected objects of other classes are skipped, and an empty selection leaves no
// records, so the command then changes no line.
void FractalSkeletonCommand::collect(ProjectableBrokenLine3D* line)
{
    if (line)
    {
        set_object(line);
        records.append(SkeletonCommandUndoData(line));
    }
    else
    {
        G3D_Object_List selected = SelectedSkeletonObjects();
        for (long i = 0; i < selected.getCount(); ++i)
            if (auto* skeleton = g_cast<ProjectableBrokenLine3D>(selected.at(i)))
            {
                set_object(skeleton);
                records.append(SkeletonCommandUndoData(skeleton));
            }
    }
    set_mask(kSkeletonRedrawMask);
}

bool FractalSkeletonCommand::execute_command()
{
    for (SkeletonCommandUndoData& record : records)
        if (ProjectableBrokenLine3D* line = record.get_line())
        {
            // Reseeding from the record before each line makes the subdivision repeatable: redo
            // draws the same random numbers as the first run, and the result for one line does not
            // depend on how many were handled before it.
            Math::SetRand(record.seed);
            line->fractal();
            line->update_internal_data();
        }
    reset_context();
    return true;
}

bool FractalSkeletonCommand::Undo()
{
    // Goes through the virtual restore_data, so a derived command can change how a single record
    // is put back.
    for (int i = 0; i < records.getCount(); ++i)
        restore_data(i);
    reset_context();
    return true;
}

bool FractalSkeletonCommand::Redo()
{
    // The call is virtual, so UnFractalSkeletonCommand inherits this redo and still removes
    // vertices instead of adding them.
    return execute_command();
}

void FractalSkeletonCommand::restore_data(int i)
{
    // Records can be edited from outside through get_records, hence the range check. The qualified
    // call uses the plain vertex restore without virtual dispatch.
    if (i >= 0 && i < records.getCount())
        records[i].SkeletonCommandUndoData::restore_data();
}

void FractalSkeletonCommand::reset_context()
{
    // The cast goes sideways from the context to the selection interface, and a context without
    // it, or no context at all, is left alone. The selection is emptied before the context is
    // activated again, so that it does not restart with indices from the old vertex count.
    AbstractContext* current = ContextManager::GetCurrentContext();
    auto* nodes = dynamic_cast<SkeletonNodeSelection*>(current);
    ContextManager* manager = ContextManager::Get();
    if (!nodes || !manager)
        return;
    nodes->clear_selected_nodes();
    manager->activate_context(current, true);
}

UnFractalSkeletonCommand::UnFractalSkeletonCommand() = default;

UnFractalSkeletonCommand::UnFractalSkeletonCommand(ProjectableBrokenLine3D* line)
    : FractalSkeletonCommand(line)
{
}

UnFractalSkeletonCommand::~UnFractalSkeletonCommand() = default;

// No seed is needed, as nothing random is drawn. Undo is inherited and rebuilds the line from the
// snapshot taken at construction, which still contains the removed vertices.
bool UnFractalSkeletonCommand::execute_command()
{
    for (SkeletonCommandUndoData& record : records)
        if (ProjectableBrokenLine3D* line = record.get_line())
        {
            line->unfractal();
            line->update_internal_data();
        }
    reset_context();
    return true;
}
