/*
 * Lets the user pick a cell of a plant and move, edit, delete, cut, copy, paste or insert cells
 * from there. Commands arrive in handle_event; picking sets active_cell together with
 * active_suite, and the operations start from that pair. manipulatorOptions sets the reach: one
 * cell, the rest of its suite, or side branches and joints too. Operations that remove cells must
 * relink the ones that follow, and each change of the tree ends with a new box and a redraw. The
 * clipboards and the manipulator are static, so all editors share them.
 */
#include "scene3d/vegetation/CellLocalManipulator.h"

#include "base/GRTTIObject.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GEvent.h"
#include "image/Colors.h"
#include "image/GTools.h"
#include "math/GClippingVolume.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/Cell3ds.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/vegetation/ShadedCell.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Being shared, a clipboard can carry cells from one tree to another; pasteTreeElement asks the
// user before it mixes them.
std::unique_ptr<Cell, GStreamableDestroyer> CellLocalManipulator::clipboard_cell;
std::unique_ptr<CellSuite, GStreamableDestroyer> CellLocalManipulator::clipboard_branch;
// One manipulator serves all editors: while it is set, manipulateCell starts no other and
// select_active_cell keeps the selection.
TGPointer<Manipulator> CellLocalManipulator::manipulator;

namespace
{
// The events other than commands that the editor answers.
constexpr GEvent::GEventType kCellEditorNotice = 1024;
constexpr unsigned long kCellEditorError = 1025, kCellEditorInformation = 1024,
                        kCellEditorQuestion = 3075;
constexpr unsigned long kCellEditorOK = 1;
const RGB_Color kActiveCellColor(0, 0, 255);
// The mark's lift towards the eye, in cell lengths.
constexpr double kActiveCellLift = 0.01;
// A box whose edges span less than this volume is flat.
constexpr double kFlatBoxVolume = 1e-18;

bool CellEditorJoint(const Cell* cell)
{
    // The class must be Cell itself: every drawing kind derives from it, so a test for descent
    // would call each of them a joint. Null is not a joint.
    return cell && *cell->getMetaClass() == Cell::gMetaClass_;
}

// The 3 x 3 matrix whose columns are the box's edges.
Matrix3D CellEditorEdges(const GBox& b)
{
    const Vector3D &x = b.getX(), &y = b.getY(), &z = b.getZ();
    return Matrix3D(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
}

double CellEditorVolume(const GBox& b)
{
    // The triple product of the edges: 2, 3 and 4 along the axes give 24. The absolute value lets
    // mirrored boxes count the same.
    return std::fabs(b.getX() & (b.getY() * b.getZ()));
}

// The linear part of a transform, without its shift.
Matrix3D CellEditorLinear(const Matrix3D& m)
{
    // Taking away the image of the zero point removes the shift. If x is doubled and moved by 5,
    // the unit point lands on 7, and 7 - 5 leaves the column value 2.
    const Vector3D o = m * Vector3D();
    return CellEditorEdges(GBox(Vector3D(), m * Vector3D(1, 0, 0) - o, m * Vector3D(0, 1, 0) - o,
                                m * Vector3D(0, 0, 1) - o));
}

bool CellEditorFinite(const Matrix3D& m)
{
    // Only the three direction columns are tested, as the frames that the matrix is applied to
    // have no position.
    const Vector3D columns[3] = {m * Vector3D(1, 0, 0) - m * Vector3D(),
                                 m * Vector3D(0, 1, 0) - m * Vector3D(),
                                 m * Vector3D(0, 0, 1) - m * Vector3D()};
    for (const Vector3D& c : columns)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return false;
    return true;
}

// The frame turned by m and taken as the rest frame too.
void CellEditorTransform(Cell& cell, const Matrix3D& m)
{
    cell.data.axes.Rotate(m);
    // CellData stores the rest frame, so an edit made to the current frame alone would be lost on
    // saving and copying.
    cell.data.rest_axes = cell.data.axes;
}

bool CellEditorLowMode(const Projector* port)
{
    RendererType type = RendererType::BoundingBoxes;
    // Relies on the order of the renderer types: everything up to Wireframe counts as low.
    return ViewPortSettings::RendererTypeOf(port, type) && type <= RendererType::Wireframe;
}

/// Once cells have left a suite at `at`, the cells from there on follow the
/// cell that came before the first one that left (`before`, null when it
/// started its branch), so none keeps a link to a cell that is gone.
void CellEditorRelink(CellSuite& suite, long at, CellData* before)
{
    for (long i = std::max(at, 0L); i < suite.getCount(); ++i)
        if (Cell* cell = suite.at(i))
        {
            // With A, B, C, D in a suite and B removed, at is 1 and before is A's data: C now
            // follows A, and D follows C. With A removed, before is null, so B points at itself
            // and starts the chain.
            cell->data.previous = before ? before : &cell->data;
            before = &cell->data;
        }
}
} // namespace

CellLocalManipulator::CellLocalManipulator(CellTree* owner) : tree(owner)
{
    GResponder::disable_command(InsertCell);
    Manipulator::RegisterCallback(Manipulator::Accepted, ManipulatorAcceptedCallBack, this);
}

CellLocalManipulator::~CellLocalManipulator()
{
    // Takes away exactly what the constructor registered; otherwise an accepted manipulator would
    // call into a destroyed editor.
    Manipulator::UnRegisterCallback(Manipulator::Accepted, ManipulatorAcceptedCallBack, this);
}

void CellLocalManipulator::ManipulatorAcceptedCallBack(GCallBackReason, void* info, void* data)
{
    // The callback runs for every living editor; fix_new_box ignores a manipulator that is not the
    // current one and an editor without a selected cell.
    static_cast<CellLocalManipulator*>(data)->fix_new_box(static_cast<Manipulator*>(info));
}

void CellLocalManipulator::clear_event(GEvent& event)
{
    if (tree)
        tree->clear_event(event);
}

bool CellLocalManipulator::Answers(const GEvent& event)
{
    if (event.what == kCellEditorNotice)
        return event.command == ManipulatorAccepted || event.command == AcceptManipulation;
    if (event.what != GEvent::evCommand)
        return false;
    // The range test depends on the numbering of the commands: a new one is answered only if it
    // lies between ManipulateCell and PasteElement. AcceptManipulation is left out since it is
    // answered as a notice above.
    return event.command == ShowOptions ||
           (event.command >= ManipulateCell && event.command <= PasteElement &&
            event.command != AcceptManipulation);
}

void CellLocalManipulator::handle_event(GEvent& event)
{
    if (!tree || !tree->resident())
        return;
    if (event.what == GEvent::evCommand)
    {
        // The switch only chooses the method, so an unknown command returns with the event
        // untouched for others to handle.
        void (CellLocalManipulator::*operation)() = nullptr;
        switch (event.command)
        {
        case ShowOptions:
            operation = &CellLocalManipulator::showOptionsDialog;
            break;
        case ManipulateCell:
            operation = &CellLocalManipulator::manipulateCell;
            break;
        case EditCell:
            operation = &CellLocalManipulator::editCell;
            break;
        case DeleteElement:
            operation = &CellLocalManipulator::deleteTreeElement;
            break;
        case InsertCell:
            operation = &CellLocalManipulator::insertCell;
            break;
        case CutElement:
            operation = &CellLocalManipulator::cutTreeElement;
            break;
        case CopyElement:
            operation = &CellLocalManipulator::copyTreeElement;
            break;
        case PasteElement:
            operation = &CellLocalManipulator::pasteTreeElement;
            break;
        default:
            return;
        }
        // Cleared before the operation starts, which may open a dialog or rebuild the tree.
        clear_event(event);
        (this->*operation)();
        return;
    }
    if (event.what != kCellEditorNotice)
        return;
    if (event.command == ManipulatorAccepted)
    {
        fix_new_box(static_cast<Manipulator*>(event.pointer()));
        clear_event(event);
    }
    else if (event.command == AcceptManipulation && manipulator)
    {
        clear_event(event);
        manipulator->accept();
    }
}

void CellLocalManipulator::showOptionsDialog()
{
    // Accepting makes sense only while a manipulator stands in the scene.
    GResponder::enable_command(AcceptManipulation, bool(manipulator));
}

void CellLocalManipulator::select_active_cell(const Projector& projector, GPoint pixel)
{
    // The selection must not move while a manipulator is up, because its result goes to whatever
    // cell is active when it is accepted.
    if (!tree || !tree->resident() || manipulator ||
        !CellEditorLowMode(G3D_Object::PointedViewport()))
        return;
    // Kept so that its highlighted line can be painted over. A click that hits nothing also ends
    // here, with the selection cleared.
    Cell* previous = active_cell;
    active_cell = nullptr;
    active_suite = nullptr;
    find_cell_in_branch(tree->root, projector, pixel);
    if (active_cell != previous)
    {
        // The tree's display lists hold the old mark.
        tree->gl_set_dirty();
        remove_selection_from(previous);
    }
}

void CellLocalManipulator::find_cell_in_branch(CellSuite* suite, const Projector& projector,
                                               GPoint pixel)
{
    if (!suite)
        return;
    // Depth first, and the first hit wins, not the one nearest to the eye. The search goes on only
    // while active_cell is null, so the caller must clear it first.
    for (long i = 0; i < suite->getCount() && !active_cell; ++i)
    {
        Cell* cell = suite->at(i);
        if (!cell)
            continue;
        // An invisible joint cannot be picked itself, but the branch it carries is still searched
        // below.
        if (!CellEditorJoint(cell))
        {
            // Copies, because clipping shortens the segment in place; only the part inside the
            // view is compared with the pixel.
            Vector3D a = cell->data.origin, b = cell->data.apex;
            if (projector.clipping_volume().clip_segment(a, b) &&
                GTools::line_contains_point(projector.getPixel(a), projector.getPixel(b),
                                            PickTolerance, pixel))
            {
                active_cell = cell;
                active_suite = suite;
                return;
            }
        }
        find_cell_in_branch(cell->branch, projector, pixel);
    }
}

void CellLocalManipulator::draw_active_cell(GRenderer& renderer)
{
    if (!active_cell)
        return;
    // Drawn over the cell's own line: a little towards the eye, so that a
    // depth test of equal depths keeps the mark.
    const Vector3D &a = active_cell->data.origin, &b = active_cell->data.apex;
    // A cell of length 5 has its mark lifted by 0.05, so the offset grows and shrinks with the
    // plant.
    const Vector3D lift = renderer.fromLocalPointToEye((a + b) / 2.0).normalized() *
                          (kActiveCellLift * (b - a).length());
    renderer.putLine(a + lift, b + lift, kActiveCellColor);
}

void CellLocalManipulator::remove_selection_from(Cell* old)
{
    Projector* pointed = G3D_Object::PointedViewport();
    RendererType type = RendererType::BoundingBoxes;
    const RendererType automatic = G3D_Object::WhatAutomaticRedraw();
    // Nothing is painted when the pointed view has no known type or one above the automatic limit.
    if (!tree || !ViewPortSettings::RendererTypeOf(pointed, type) || type > automatic)
        return;
    // Cell positions are in the tree's system, so each renderer gets the tree's matrix before the
    // lines.
    const Matrix3D global = tree->make_global();
    ViewPortSettings::DrawIntoViewPorts(automatic,
                                        [&](GRenderer& renderer)
                                        {
                                            renderer.setLocalCSMatrix(global);
                                            // The old line is repainted first, so where both
                                            // overlap the new mark stays on top.
                                            if (old)
                                                renderer.putLine(old->data.origin, old->data.apex,
                                                                 Cell::stdColor);
                                            draw_active_cell(renderer);
                                        });
}

long CellLocalManipulator::active_index() const
{
    // Operations take a negative index as their sign that nothing usable is selected.
    if (!active_cell || !active_suite)
        return -1;
    return active_suite->indexOf(active_cell);
}

void CellLocalManipulator::rebuild_tree()
{
    // Hidden before the box is remade and shown after it, so that the redraw covers both the old
    // and the new extent.
    tree->hide();
    tree->make_undisturbed_box();
    tree->show();
}

void CellLocalManipulator::manipulateCell()
{
    if (manipulator)
        return;
    if (active_cell)
        manipulate();
    else
        MsgBox::message_box("No selected cell.\nClick to select.", kCellEditorError);
}

void CellLocalManipulator::manipulate()
{
    if (!active_cell || !tree || !active_suite)
        return;
    // A copy, as it is moved into the world's system while the cell's own box stays in the tree's.
    GBox box = active_cell->box;
    const Matrix3D global = tree->make_global();
    box.modify(global);
    auto* made = new Manipulator(box, false);
    manipulator = made;
    // Turning and scaling happen about the point where the cell is attached.
    made->set_center(global * active_cell->data.origin);
    made->enable_modification(ManipulatorMask);
    if (G3D_Scene* scene = G3D_Object::Scene())
        scene->insert(made);
    GResponder::enable_command(AcceptManipulation);
}

void CellLocalManipulator::fix_new_box(Manipulator* m)
{
    if (!active_cell || !tree || !active_suite || !m || m != manipulator.get())
        return;
    tree->hide();
    // The result goes from the manipulator's system to the world and from there into the tree's,
    // where the cell's old box already is.
    GBox now = m->bounding_box();
    now.modify(m->make_global());
    now.modify(tree->make_local());
    const GBox& before = active_cell->box;
    Matrix3D change;
    // The change is what turns the old edges into the new ones. Old edges of 1, 1, 2 and new ones
    // of 1, 1, 4 give a matrix that doubles z and leaves x and y alone. The old edges are
    // inverted, so they must span a volume.
    if (CellEditorVolume(before) > kFlatBoxVolume)
        change = CellEditorEdges(now) * CellEditorEdges(before).inversed();
    else
    {
        // A flat cell (a line without tension) has no volume to compare:
        // the manipulator's own change, seen from the tree.
        const Matrix3D moved = tree->make_local() * m->make_global() *
                               m->get_old_loc_matr().inversed() * tree->make_global();
        change = CellEditorLinear(moved);
    }
    // A change with an infinite or undefined value is dropped, and the tree comes back as it was.
    if (CellEditorFinite(change))
    {
        if (manipulatorOptions == SingleCell)
            CellEditorTransform(*active_cell, change);
        else
            transform_subtree(active_suite, active_cell, change);
    }
    tree->make_undisturbed_box();
    tree->show();
    GResponder::disable_command(AcceptManipulation);
}

void CellLocalManipulator::transform_subtree(CellSuite* suite, Cell* from, const Matrix3D& m)
{
    if (!suite)
        return;
    // Without a starting cell the whole suite is changed, as for side branches; with one, the
    // cells before it keep their frames.
    long start = from ? suite->indexOf(from) : 0;
    if (start < 0)
        start = 0;
    for (long i = start; i < suite->getCount(); ++i)
        if (Cell* cell = suite->at(i))
        {
            // Only frames change here; the origin of a cell follows from the apex of the one
            // before it.
            CellEditorTransform(*cell, m);
            // The same matrix goes down unchanged, since the frames of side branches are in the
            // tree's system too.
            if (manipulatorOptions == SubTree && cell->branch)
                transform_subtree(cell->branch, nullptr, m);
        }
}

void CellLocalManipulator::editCell()
{
    if (tree && active_cell && active_suite)
        active_cell->edit_local_parameters();
    else
        MsgBox::message_box("Nothing to edit: no selected element.", kCellEditorInformation);
}

bool CellLocalManipulator::confirmDeletion()
{
    // Indexed by manipulatorOptions, so the order must match the values SingleCell, Branch and
    // SubTree; larger values are turned away before the lookup.
    static const char* const questions[] = {"Delete selected single element?",
                                            "Delete selected branch?", "Delete selected subtree?"};
    if (manipulatorOptions > SubTree)
        return false;
    return MsgBox::message_box(questions[manipulatorOptions], kCellEditorQuestion) == kCellEditorOK;
}

void CellLocalManipulator::deleteTreeElement()
{
    const long at = active_index();
    // The question comes last, so the user is not asked when there is nothing to delete.
    if (!tree || at < 0 || !confirmDeletion())
        return;
    // Noted while the cell still exists; the cells that remain are tied to it afterwards.
    CellData* before = active_cell->data.has_previous() ? active_cell->data.previous : nullptr;
    tree->hide();
    switch (manipulatorOptions)
    {
    case SingleCell:
        active_suite->free(active_cell);
        break;
    case Branch:
        // Runs from the end, so freeing a cell does not shift those still to be visited. Joints
        // stay, and with them the side branches they carry.
        for (long i = active_suite->getCount() - 1; i >= at; --i)
            if (Cell* cell = active_suite->at(i); !CellEditorJoint(cell))
                active_suite->free(cell);
        break;
    default:
        // Here the joints go too, and the branches they own go with them.
        for (long i = active_suite->getCount() - 1; i >= at; --i)
            active_suite->free(active_suite->at(i));
        break;
    }
    CellEditorRelink(*active_suite, at, before);
    // The cell is gone, so the selection must not outlive it.
    active_cell = nullptr;
    active_suite = nullptr;
    tree->make_undisturbed_box();
    tree->show();
}

Cell* CellLocalManipulator::clone_for_tree(const Cell& cell) const
{
    auto* copy = static_cast<Cell*>(cell.clone(true));
    copy->data.previous = &copy->data;
    // The tree is not part of the stored data, so a copy must be told where it belongs;
    // pasteTreeElement compares this field later.
    copy->data.tree = tree;
    return copy;
}

void CellLocalManipulator::copyTreeElement()
{
    const long at = active_index();
    if (!tree || at < 0)
        return;
    CellTree::saved_version = CellTree::version;
    if (manipulatorOptions == SingleCell)
    {
        clipboard_cell.reset(clone_for_tree(*active_cell));
        return;
    }
    clipboard_branch.reset();
    auto* branch = new CellSuite;
    // Only the cells from the selected one to the end of the suite are taken. Joints are passed
    // over unless the whole subtree is wanted.
    for (long i = at; i < active_suite->getCount(); ++i)
        if (Cell* cell = active_suite->at(i);
            cell && (manipulatorOptions == SubTree || !CellEditorJoint(cell)))
            branch->insert(clone_for_tree(*cell));
    // The old branch was dropped above, so after this message the branch clipboard is empty.
    if (branch->isEmpty())
    {
        GStreamable::destroy(branch);
        MsgBox::message_box("Nothing to copy: branch is empty.", kCellEditorInformation);
        return;
    }
    clipboard_branch.reset(branch);
}

void CellLocalManipulator::cutTreeElement()
{
    const long at = active_index();
    if (!tree || at < 0)
        return;
    CellTree::saved_version = CellTree::version;
    CellData* before = active_cell->data.has_previous() ? active_cell->data.previous : nullptr;
    if (manipulatorOptions == SingleCell)
    {
        // Taken out without being freed: the clipboard becomes the owner two lines further on.
        active_suite->remove(active_cell);
        // The former neighbour may be deleted while the cell waits on the clipboard, so the link
        // is turned back to the cell itself.
        active_cell->data.previous = &active_cell->data;
        clipboard_cell.reset(active_cell);
    }
    else
    {
        clipboard_branch.reset();
        active_cell->data.previous = &active_cell->data;
        auto* branch = new CellSuite;
        std::vector<Cell*> moved;
        // Collected first and removed afterwards, because each removal would shift the indices
        // this loop counts on.
        for (long i = at; i < active_suite->getCount(); ++i)
            if (Cell* cell = active_suite->at(i);
                cell && (manipulatorOptions == SubTree || !CellEditorJoint(cell)))
                moved.push_back(cell);
        for (Cell* cell : moved)
        {
            active_suite->remove(cell);
            branch->insert(cell);
        }
        clipboard_branch.reset(branch);
    }
    CellEditorRelink(*active_suite, at, before);
    active_cell = nullptr;
    rebuild_tree();
}

bool CellLocalManipulator::confirmTransplantant()
{
    return MsgBox::message_box("You are about to insert the element from another tree.\n"
                               "Materials of the insertion could be inconsistent.\n"
                               "Proceed anyway?",
                               kCellEditorQuestion) == kCellEditorOK;
}

void CellLocalManipulator::pasteTreeElement()
{
    const long at = active_index();
    if (!tree || at < 0)
        return;
    // Clipboard branches are cloned as whole suites, and Cell::read looks at this number to decide
    // whether a version byte is there.
    CellTree::saved_version = CellTree::version;
    // Pasted cells go right behind the active one: with it at 2 they start at 3, and the old cell
    // 3 moves back.
    insert_index = int32_t(at + 1);
    // Compares the tree noted in the cell; an empty place in a suite counts as belonging here, so
    // it raises no question.
    auto fromHere = [&](const Cell* cell) { return !cell || cell->data.tree == tree; };
    if (manipulatorOptions == SingleCell)
    {
        if (clipboard_cell && (fromHere(clipboard_cell.get()) || confirmTransplantant()))
            pasteCell();
    }
    else if (clipboard_branch && !clipboard_branch->isEmpty())
    {
        if (fromHere(clipboard_branch->at(0)) || confirmTransplantant())
        {
            // pasteBranch keeps the joints of the clipboard, while pasteSubTree leaves out those
            // at its top level.
            if (manipulatorOptions == SubTree)
                pasteBranch();
            else
                pasteSubTree();
        }
    }
    rebuild_tree();
}

Cell* CellLocalManipulator::make_joint(CellSuite* branch) const
{
    // The joint takes over the active cell's place and frame, and becomes the owner of the branch
    // handed in.
    auto* joint = new Cell(active_cell->data);
    joint->data.tree = tree;
    joint->branch = branch;
    return joint;
}

void CellLocalManipulator::pasteCell()
{
    Cell* copy = clone_for_tree(*clipboard_cell);
    // With the lowest bit set, the copy starts a side branch on a new joint; the suite and index
    // are moved there so that the insertion below works for both cases.
    if (forkOption & 1)
    {
        auto* side = new CellSuite;
        active_suite->at_insert(insert_index, make_joint(side));
        active_suite = side;
        insert_index = 0;
    }
    active_suite->at_insert(insert_index, copy);
    // The new cell becomes the active one, so the next paste continues from it; insertCell builds
    // on this when several classes are picked.
    active_cell = copy;
}

void CellLocalManipulator::pasteBranch()
{
    if (forkOption & 1)
    {
        // The whole suite is cloned, joints included, so the clipboard keeps its own and can be
        // pasted again.
        auto* side = static_cast<CellSuite*>(clipboard_branch->clone(true));
        for (long i = 0; i < side->getCount(); ++i)
            if (Cell* cell = side->at(i))
                cell->data.tree = tree;
        active_suite->at_insert(insert_index, make_joint(side));
        return;
    }
    // Counting up keeps the order: three cells pasted at 3 end up at 3, 4 and 5.
    long at = insert_index;
    for (long i = 0; i < clipboard_branch->getCount(); ++i)
        if (const Cell* cell = clipboard_branch->at(i))
            active_suite->at_insert(at++, clone_for_tree(*cell));
}

void CellLocalManipulator::pasteSubTree()
{
    if (forkOption & 1)
    {
        auto* side = static_cast<CellSuite*>(clipboard_branch->clone(true));
        // Backwards again, as freeing a joint moves the cells behind it.
        for (long i = side->getCount() - 1; i >= 0; --i)
        {
            Cell* cell = side->at(i);
            if (CellEditorJoint(cell))
                side->free(cell);
            else if (cell)
                cell->data.tree = tree;
        }
        active_suite->at_insert(insert_index, make_joint(side));
        active_suite = side;
        return;
    }
    long at = insert_index;
    for (long i = 0; i < clipboard_branch->getCount(); ++i)
        if (const Cell* cell = clipboard_branch->at(i); cell && !CellEditorJoint(cell))
            active_suite->at_insert(at++, clone_for_tree(*cell));
}

void CellLocalManipulator::insertCell()
{
    GClassDictionary classes;
    CollectAllDescendantsMetaClasses(Cell::gMetaClass_, classes);
    // The list starts from all descendants of Cell, so a new cell class turns up in the dialog by
    // itself unless it is named here.
    for (const GMetaClass* left : {&Cell::gMetaClass_, &Cell3ds::gMetaClass_,
                                   &ShadedCell::gMetaClass_, &RoadCell::gMetaClass_})
        classes.remove(left);
    PickClassNamesDialog dialog(classes, 0, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const uint16_t options = manipulatorOptions;
    // The new cells travel through the cell clipboard and the single-cell paste, so the user's
    // clipboard content and option are put aside and restored at the end.
    std::unique_ptr<Cell, GStreamableDestroyer> kept(clipboard_cell.release());
    manipulatorOptions = SingleCell;
    for (int i = 0; i < dialog.m_classes.getCount(); ++i)
    {
        GRTTIObject* made = dialog.m_classes.at(i)->buildObject();
        auto* cell = dynamic_cast<Cell*>(made);
        if (!cell)
        {
            // An object that is not a cell has no owner yet, so it is deleted here and the next
            // class is tried.
            delete made;
            continue;
        }
        cell->branch = nullptr;
        // Marks the cell as belonging here, so pasteTreeElement does not ask about another tree.
        cell->data.tree = tree;
        // Fresh cell data has -1, meaning no material; a new cell starts with entry 0 instead.
        cell->data.material = 0;
        clipboard_cell.reset(cell);
        // Pastes a clone. With two classes picked, the first goes behind the active cell and
        // becomes active itself, and the second follows it.
        pasteTreeElement();
    }
    clipboard_cell.reset(kept.release());
    manipulatorOptions = options;
}
