// The undoable commands on skeleton lines: the node commands (add, delete,
// move) with their undo records on SkeletonCommandUndoData, a snapshot of
// the line's local vertex positions, and the commands on whole lines
// (close, fractalize, defractalize). All are exported for other plug-ins,
// which build them for a line or by class name and rewrite their records.
#pragma once

#include "app/commands/G3DObjectGeneralCommand.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "math/Vector3D.h"

class BrokenLine3D;
class G3D_Object;
class ProjectableBrokenLine3D;

/// The snapshot of a line; fields are public, other plug-ins rewrite them.
class SkeletonCommandUndoData
{
public:
    /// No line, no positions; the seed is drawn.
    SkeletonCommandUndoData();
    /// The line's local vertex positions now, and a seed drawn.
    explicit SkeletonCommandUndoData(ProjectableBrokenLine3D* line);
    SkeletonCommandUndoData(const SkeletonCommandUndoData&) = default;
    SkeletonCommandUndoData& operator=(const SkeletonCommandUndoData&) = default;
    /// Records are kept and destroyed through this base by other plug-ins.
    virtual ~SkeletonCommandUndoData() = default;

    /// Puts the positions back as new vertices (keys are not restored);
    /// nothing when the line is gone.
    virtual void restore_data();

    /// The line, or null once it is gone.
    ProjectableBrokenLine3D* get_line() const;

    int seed = 0;
    TGPointer<ProjectableBrokenLine3D> line;
    TGVector<Vector3D> positions{4};
};

class CutSkeletonCommandUndoData : public SkeletonCommandUndoData
{
public:
    CutSkeletonCommandUndoData() = default;
    CutSkeletonCommandUndoData(ProjectableBrokenLine3D* line, int segment);

    /// The positions, then the closed flag as recorded.
    void restore_data() override;

    /// As the line's in_line answers: 0 for none.
    int segment = 0;
    /// The line cut off by the first execution.
    TGPointer<G3D_Object> piece;
    int closed = 0;
};

class AddNodeSkeletonCommandUndoData : public SkeletonCommandUndoData
{
public:
    AddNodeSkeletonCommandUndoData() = default;
    AddNodeSkeletonCommandUndoData(ProjectableBrokenLine3D* line, int segment, int end_vertex,
                                   const Vector3D& point);

    int segment = 0;
    int end_vertex = -1;
    Vector3D point;
};

class DeleteNodesSkeletonCommandUndoData : public SkeletonCommandUndoData
{
public:
    DeleteNodesSkeletonCommandUndoData() = default;
    DeleteNodesSkeletonCommandUndoData(ProjectableBrokenLine3D* line,
                                       const TGVector<Vector3D>& nodes);

    /// World positions of the vertices to delete.
    TGVector<Vector3D> nodes{4};
};

class MoveNodesSkeletonCommandUndoData : public SkeletonCommandUndoData
{
public:
    MoveNodesSkeletonCommandUndoData() = default;
    /// positions are the before list, after the line's positions now.
    MoveNodesSkeletonCommandUndoData(ProjectableBrokenLine3D* line,
                                     const TGVector<Vector3D>& before,
                                     const TGVector<int>& indices);

    /// Sets the moved vertices back when the count still fits, then makes
    /// "MoveNodesSkeletonEditorContext" current.
    void restore_data() override;

    TGVector<Vector3D> after{4};
    TGVector<int> indices{4};
};

/// Opens a closed line at a segment, or cuts an open one in two there; the
/// piece cut off joins the line's parent through a child insert command.
class CutSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    CutSkeletonCommand();
    /// segment i is the segment from vertex i - 1 to vertex i; the vertex
    /// count is the closing segment of a closed line.
    CutSkeletonCommand(ProjectableBrokenLine3D* line, int segment);
    /// A piece that is out of the scene goes with the command.
    ~CutSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Fails without a line, for segment 0, and when the piece cannot join
    /// the scene (the line is then put back).
    bool execute_command() override;

    const CutSkeletonCommandUndoData& record() const { return data; }

    APP_ACTION_FRAME()

protected:
    CutSkeletonCommandUndoData data;
};

/// Inserts a point before a vertex, or extends the line at an end.
class AddNodeSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    AddNodeSkeletonCommand();
    /// segment i inserts before vertex i; segment 0 extends the line at
    /// end_vertex (0 or the last). The point is in local coordinates.
    AddNodeSkeletonCommand(ProjectableBrokenLine3D* line, int segment, int end_vertex,
                           const Vector3D& point);
    ~AddNodeSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Fails without a line and for an end vertex that is no end.
    bool execute_command() override;

    const AddNodeSkeletonCommandUndoData& record() const { return data; }

    APP_ACTION_FRAME()

protected:
    AddNodeSkeletonCommandUndoData data;
};

/// Deletes the vertices at recorded world positions.
class DeleteNodesSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    DeleteNodesSkeletonCommand();
    /// nodes are world positions, each SkeletonNodeWorldPosition of a vertex.
    DeleteNodesSkeletonCommand(ProjectableBrokenLine3D* line, const TGVector<Vector3D>& nodes);
    ~DeleteNodesSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Fails without a line; a position that matches no vertex is skipped.
    bool execute_command() override;

    const DeleteNodesSkeletonCommandUndoData& record() const { return data; }

    // No text hooks of its own: it answers with its base's.
    G_DECLARE_META()

protected:
    DeleteNodesSkeletonCommandUndoData data;
};

/// Records a drag that already moved vertices of the line.
class MoveNodesSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    MoveNodesSkeletonCommand();
    MoveNodesSkeletonCommand(ProjectableBrokenLine3D* line, const TGVector<Vector3D>& before,
                             const TGVector<int>& indices);
    ~MoveNodesSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Fails without a line and when its vertex count changed.
    bool execute_command() override;

    const MoveNodesSkeletonCommandUndoData& record() const { return data; }

    APP_ACTION_FRAME()

protected:
    MoveNodesSkeletonCommandUndoData data;
};

/// The closed flag of one line before Close Skeleton.
class CloseSkeletonCommandUndoData
{
public:
    CloseSkeletonCommandUndoData() = default;
    explicit CloseSkeletonCommandUndoData(BrokenLine3D* line);

    int closed = 0;
    TGPointer<BrokenLine3D> line;
};

/// Closes the selected lines.
class CloseSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    /// One record per selected BrokenLine3D.
    CloseSkeletonCommand();
    ~CloseSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Always succeeds; lines that are gone are skipped.
    bool execute_command() override;

    const TGVector<CloseSkeletonCommandUndoData>& get_records() const { return records; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    TGVector<CloseSkeletonCommandUndoData> records{4};
};

/// Subdivides lines once each, seeded from their records.
class FractalSkeletonCommand : public G3DObjectGeneralCommand
{
public:
    /// The selected skeleton lines.
    FractalSkeletonCommand();
    /// That line; null takes the selected skeleton lines.
    explicit FractalSkeletonCommand(ProjectableBrokenLine3D* line);
    ~FractalSkeletonCommand() override;

    bool Undo() override;
    bool Redo() override;
    /// Always succeeds (a line that declines to subdivide included).
    bool execute_command() override;

    TGVector<SkeletonCommandUndoData>& get_records() { return records; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// Puts record i back into its line, when the line still exists.
    virtual void restore_data(int i);
    /// Empties the node selection of the current context when it edits
    /// nodes (see SkeletonNodeSelection).
    void reset_context();

    TGVector<SkeletonCommandUndoData> records{4};

private:
    void collect(ProjectableBrokenLine3D* line);
};

/// Removes the vertices one subdivision added.
class UnFractalSkeletonCommand : public FractalSkeletonCommand
{
public:
    UnFractalSkeletonCommand();
    explicit UnFractalSkeletonCommand(ProjectableBrokenLine3D* line);
    ~UnFractalSkeletonCommand() override;

    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// What a node-editing context offers the fractal commands: its selected
/// nodes, which a change of the vertex count makes meaningless.
class SkeletonNodeSelection
{
public:
    virtual ~SkeletonNodeSelection() = default;
    virtual void clear_selected_nodes() = 0;
};
