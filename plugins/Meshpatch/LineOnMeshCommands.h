// The undoable edits of lines on meshes. Each keeps what it needs to undo
// itself; the area's (s, t) polygon is restored with the 3-D vertices,
// because the line follows its polygon.
//
// The line commands (`LineOnMeshCommands.h`).
#pragma once

#include "plugins/Meshpatch/LineOnMesh.h"

#include "app/commands/GeneralCommand.h"
#include "app/viewports/CreationCommands.h"
#include "plugins/Spinecraft/SkeletonCommands.h"

#include <memory>
#include <vector>

/// Duplicates nothing: a line on a mesh of another module stays single.
class CreateAbstractLineOnMeshCommand : public CreateObjectCommand
{
public:
    bool isEnableUndo() override { return false; }
    APP_ACTION_FRAME()

protected:
    bool duplicate_object() override { return true; }
};

/// A duplicate's area takes the first free "Area n" from 2.
class CreateLineOnMeshCommand : public CreateObjectCommand
{
public:
    APP_ACTION_FRAME()

protected:
    bool duplicate_object() override;
};

/// Inserts one vertex and its polygon point.
class LineOnMeshAddPointCommand : public GeneralCommand
{
public:
    LineOnMeshAddPointCommand();
    /// A vertex that is not in the line goes with the command.
    ~LineOnMeshAddPointCommand() override;

    virtual void set_node(BrokenLineOnMesh* line, PointOnMesh* vertex, int index);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override { return execute_command(); }

    APP_ACTION_FRAME()

protected:
    bool insert();
    bool take_out();

    int m_index = 0;
    PointOnMesh* m_vertex = nullptr;
    /// The polygon point the vertex stands for, as the polygon holds it.
    Vector2D m_point;
    bool m_inLine = false;
    TGPointer<BrokenLineOnMesh> m_line;
};

/// Removes one vertex and its polygon point.
class LineOnMeshDeletePointCommand : public LineOnMeshAddPointCommand
{
public:
    LineOnMeshDeletePointCommand();
    void set_node(BrokenLineOnMesh* line, PointOnMesh* vertex, int index) override;
    bool execute_command() override { return take_out(); }
    bool Undo() override { return insert(); }

    APP_ACTION_FRAME()
};

/// The fractal pair keeps the (s, t) points of a line on a mesh.
class LineOnMeshFractalLineCommand : public FractalSkeletonCommand
{
public:
    LineOnMeshFractalLineCommand();
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void restore_data(int i) override;
};

class LineOnMeshUnfractalLineCommand : public UnFractalSkeletonCommand
{
public:
    LineOnMeshUnfractalLineCommand();
    APP_ACTION_FRAME_WITH_HELP()

protected:
    void restore_data(int i) override;
};

/// The vertices of a line before and after a drag.
class MoveAreaNodesCommand : public GeneralCommand
{
public:
    struct Node
    {
        Vector3D position;
        float s = 0;
        float t = 0;
    };
    MoveAreaNodesCommand();
    ~MoveAreaNodesCommand() override;

    void set_line(BrokenLineOnMesh* line) { m_line = line; }
    std::vector<Node> old_nodes;
    std::vector<Node> new_nodes;
    /// False when the count no longer matches the line.
    virtual bool apply_nodes(const std::vector<Node>& nodes);
    bool execute_command() override { return apply_nodes(new_nodes); }
    bool Undo() override { return apply_nodes(old_nodes); }
    bool Redo() override { return apply_nodes(new_nodes); }

    APP_ACTION_FRAME()

private:
    TGPointer<BrokenLineOnMesh> m_line;
};

/// Snaps the selected line to the mesh's vertices.
class SnapLineToMeshCommand : public GeneralCommand
{
public:
    SnapLineToMeshCommand();
    ~SnapLineToMeshCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    /// The polygon takes the points and the line follows it.
    bool put_back(const std::vector<Vector2D>& points);

    TGPointer<BrokenLineOnMesh> m_line;
    std::vector<Vector2D> m_after;
    std::vector<Vector2D> m_before;
};

/// Rebuilds a new line from its area; part of the creation of an area.
class CorrectPointsCommand : public GeneralCommand
{
public:
    CorrectPointsCommand();
    explicit CorrectPointsCommand(BrokenLineOnMesh* line);
    bool execute_command() override;

    APP_ACTION_FRAME()

private:
    TGPointer<BrokenLineOnMesh> m_line;
};
