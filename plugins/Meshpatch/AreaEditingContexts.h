// The node tools on lines on meshes: a node is never placed at a free 3-D
// point but where the pick ray meets the mesh, with that point's (s, t),
// and the edits are the undoable line-on-mesh commands.
#pragma once

#include "plugins/Spinecraft/NodeContexts.h"

class BrokenLineOnMesh;

/// "Add Nodes To Area Boundary".
class AddNodeToAreaContext : public AddNodeSkeletonEditorContext
{
public:
    void make_current() override;
    /// Where the ray through the point meets the line's mesh.
    bool calculate_node_location(const GPoint& point, WorldViewPort* port) override;
    void do_insert_node() override;

    APP_ACTION_FRAME_WITH_HELP()

private:
    BrokenLineOnMesh* line() const;
    float m_s = 0;
    float m_t = 0;
};

/// "Delete Nodes From Area Boundary".
class DeleteAreaNodesContext : public DeleteNodeSkeletonEditorContext
{
public:
    /// Every node at a selected position goes, in one step.
    bool delete_selection() override;

    APP_ACTION_FRAME_WITH_HELP()
};
