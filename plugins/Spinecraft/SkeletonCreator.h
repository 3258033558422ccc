// The companion of the contexts that draw skeleton lines, exported for the
// plug-ins that build their own: the two creation cursors, loaded from this
// module whichever module builds it, the last point picked, the pen-depth
// step and the one-pixel nudge of the screen cursor by the arrow keys.
//
// `SkeletonCreator` (cursors 101, 102 through the anchor, the one-pixel nudge, the pen-depth step)
// and the anchor `Spinecraft::InstanceHolder`; cursors 101-106, bitmaps 111, 113-115, tool bar 111,
// menus 107 (appended to the tools' right-button menus) and 108, strings 2-9, name table 64500,
// version 4, 0, 0, 1 with special build 31. The tests drive a pen through `VirtualTablet`
// (`scene3d/viewports/`); `spinecraft_lines_app` shows three drawn lines and the creation menu on
// an Xvfb screen (`spinecraft-lines.png`).; the node-moving context
// `MoveSelectedSkeletonNodesContext` (soft falloff, cursor 106 through
// `MoveSkeletonNodesSelectorItem`) hands its line and nodes to the trajectory editor when it shuts
// down; the trajectory editor (see below and its `README.md`, "The trajectory editor"):
// `TrackSkeleton` with `TrajectorySelectorItem` (menu 108), `TrackSpinecraftContext`,
// `BrokenLineVertexProxy`, `ChangeTrajectoryCommand`, the key contexts
// `MoveTrajectoryNodesContext`, `AddKeyToTrajectoryContext`, `DeleteKeysOnTrajectoryContext` and
// the whole-line `MoveTrajectoryContext`, `RotateTrajectoryContext`, `ScaleTrajectoryContext`
// (registered for `TrajectorySelectorItem` with the move, rotate and scale tools), and
// `TrajectoryEditorHandler` with its page on the application's dialog 14187 and the "Trajectory"
// tool bar (string 7; bitmap 111 an action strip of its three actions).
//
// Exported code of Spinecraft may run on behalf of another module (a `SkeletonCreator` built by
// Vevuz), so it never loads resources through the calling module: `Spinecraft::Module()` asks the
// meta-class of `Spinecraft::InstanceHolder`, a class nothing builds, for its module, which is
// always Spinecraft's. Classes register in the order of their source units (one unity batch keeps
// it): the vertex proxy, the node contexts, then the commands, then the creator's unit with the
// anchor and the drawing contexts, then the trajectory line and its item, the trajectory editor and
// its contexts, the trajectory command and the page's handler. The fractal pair empties the node
// selection of the current context when that context is a `SkeletonNodeSelection` (the move-nodes
// context implements it), after executing and after undoing.
//
// `TSkeletonCreationContext<Line>` is a `SelectionContext` that draws one `Line` at a time: it owns
// the line under construction through a weak pointer (a line destroyed elsewhere is never touched
// again), hands a line with vertices to the scene by one `CreateObjectCommand` and condemns an
// empty one. Plug-ins instantiate it over their own line classes; the template itself stays light,
// reaching the picking, the pen, the creation command and menu 107 through the exported
// `SkeletonCreation` functions. A context adds entries to the right-button menu through its
// `modify_menu`, after the selection context's.
#pragma once

#include "math/Vector3D.h"
#include "platform/windef.h"

class SkeletonCreator
{
public:
    /// Loads the cursors; the current point is the origin.
    SkeletonCreator();

    /// Moves the screen cursor one pixel: 0 left, 1 up, 2 right, 3 down.
    /// Any other direction does nothing and answers false; else what
    /// setting the cursor position answers.
    bool adjust_mouse_pos(int direction);

    HCURSOR plane_cursor;
    HCURSOR surface_cursor;
    /// The last point picked under the mouse, in world coordinates.
    Vector3D current_point;

    /// The step of the pen depth.
    static double PenPressureIncrement;
};
