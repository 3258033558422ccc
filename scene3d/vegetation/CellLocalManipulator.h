// CellLocalManipulator: the cell editor of one plant. The user picks a cell
// with the mouse in a view port drawn in a low mode, then moves, turns or
// scales it with the scene's manipulator box, edits its parameters, deletes
// it, cuts or copies it (alone, with the rest of its branch, or with all
// that grows from it) and pastes it into the same or another plant, in
// line or as a new side branch. The clipboard and the options are shared
// by the editors of all plants.
//
// The cell editor `CellLocalManipulator` (`CellLocalManipulator.h`) picks a cell by the line from
// its origin to its apex within 2 pixels of the click, only while the view port under the mouse
// draws in a low mode (types up to 2) and no manipulation runs, marks it in blue and repaints the
// old one through the view ports' renderers (`ViewPortSettings::DrawIntoViewPorts`, defined beside
// the view port); commands 12333 and 12501 to 12508 run its operations: the scene's `Manipulator`
// box (mask 504) around the cell's box, whose accepted box (call-back reason 3, or notice 1160)
// turns the cell's frame, and with the options the rest of its branch or all that grows from it, by
// the change of the box's edges (a flat box, as of a line without tension, by the manipulator's own
// change, and a change that is not finite is refused); editing, deleting, cutting, copying and
// pasting by the class-wide options (0 the cell, 1 the rest of its branch without the joints, 2
// everything from it), with the shared clipboard (`clipboard_cell`, `clipboard_branch`): a paste of
// cells of another plant asks first, a forked paste (`forkOption` bit 0) puts a joint carrying a
// new side branch after the selected cell, and cell classes picked in the class picker are inserted
// as pastes.
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <memory>

class FMatrix;
struct GEvent;
class GPoint;
class GRenderer;
class Matrix3D;
class Projector;

class CellLocalManipulator
{
public:
    /// The commands the editor answers.
    enum Command : unsigned
    {
        ShowOptions = 12333,
        ManipulateCell = 12501,
        AcceptManipulation = 12502,
        EditCell = 12503,
        DeleteElement = 12504,
        InsertCell = 12505,
        CutElement = 12506,
        CopyElement = 12507,
        PasteElement = 12508,
        /// The notification that carries an accepted manipulator.
        ManipulatorAccepted = 1160,
    };
    /// What a command acts on.
    enum Options : uint16_t
    {
        SingleCell = 0,
        Branch = 1,
        SubTree = 2,
    };
    /// A click this many pixels from a cell's line picks it.
    static constexpr long PickTolerance = 2;
    /// The modifications the manipulator box allows: turns and scales.
    static constexpr uint16_t ManipulatorMask = 504;

    explicit CellLocalManipulator(CellTree* tree);
    virtual ~CellLocalManipulator();
    CellLocalManipulator(const CellLocalManipulator&) = delete;
    CellLocalManipulator& operator=(const CellLocalManipulator&) = delete;

    /// Whether the event is one of the commands or notices the editor
    /// answers.
    static bool Answers(const GEvent& event);
    virtual void handle_event(GEvent& event);
    /// Picks the cell under the pixel, only in view ports drawn in a low
    /// mode and while no manipulation runs.
    virtual void select_active_cell(const Projector& projector, GPoint pixel);
    virtual void find_cell_in_branch(CellSuite* suite, const Projector& projector, GPoint pixel);
    virtual void manipulateCell();
    virtual void deleteTreeElement();
    virtual void copyTreeElement();
    virtual void cutTreeElement();
    virtual void pasteTreeElement();
    virtual void pasteCell();
    virtual void pasteBranch();
    virtual void pasteSubTree();
    /// The old cell's line drawn again in the cells' colour and the new
    /// one marked, in every view port drawn in a low mode.
    virtual void remove_selection_from(Cell* old);
    /// The selected cell's line in blue.
    virtual void draw_active_cell(GRenderer& renderer);
    /// Applies the box of an accepted manipulator to the selected cell (or
    /// the cells the options name).
    virtual void fix_new_box(Manipulator* manipulator);
    /// The manipulator box around the selected cell, in the scene.
    virtual void manipulate();
    virtual void transform_subtree(CellSuite* suite, Cell* from, const Matrix3D& m);
    virtual void showOptionsDialog();
    /// Cells of the classes the user picks pasted after the selected one.
    virtual void insertCell();
    virtual void editCell();

    void clear_event(GEvent& event);
    bool confirmDeletion();
    bool confirmTransplantant();

    Cell* active_cell = nullptr;
    int32_t insert_index = -1;
    CellSuite* active_suite = nullptr;
    CellTree* tree;

    static inline uint16_t manipulatorOptions = SingleCell;
    /// Bit 0: paste as a new side branch from the selected cell's apex.
    static inline uint16_t forkOption = 0;
    static std::unique_ptr<Cell, GStreamableDestroyer> clipboard_cell;
    static std::unique_ptr<CellSuite, GStreamableDestroyer> clipboard_branch;
    static TGPointer<Manipulator> manipulator;

private:
    /// The selected cell's place in the selected branch, -1 when it is not
    /// there (or nothing is selected).
    long active_index() const;
    /// The tree hidden, its boxes made anew, shown again.
    void rebuild_tree();
    /// A deep clone of the cell for this tree.
    Cell* clone_for_tree(const Cell& cell) const;
    /// A plain joint from the selected cell's data carrying `branch`.
    Cell* make_joint(CellSuite* branch) const;
    static void ManipulatorAcceptedCallBack(GCallBackReason reason, void* info, void* data);
};
