// "Create Area": the view-port context that draws a new area directly on
// the selected mesh. Each click or drag adds a boundary node where the ray
// through the pointer meets the mesh, with its (s, t); finishing the line
// makes the line, its area and its selection one undoable creation.
//
// "Create Area" `AreaCreationContext` on Spinecraft's template (`AreaCreationContext.h`, messages 6
// and 7); the selector items `AbstractLineOnMeshSelectorItem` and `LineOnMeshSelectorItem` (areas
// group, menu 108; `AreaSelectorItems.h`); strings 3, 5-7, names 64500 and the hidden modifier at
// 64501.
#pragma once

#include "plugins/Meshpatch/LineOnMesh.h"

#include "plugins/Spinecraft/SkeletonCreationContext.h"

class AreaCreationContext : public TSkeletonCreationContext<BrokenLineOnMesh>
{
public:
    AreaCreationContext();
    ~AreaCreationContext() override;

    /// Takes the selected mesh; without one that can carry areas (messages
    /// 7 and 6) the selection context comes instead.
    void make_current() override;
    /// Picks on the kept mesh only; a miss adds nothing.
    bool pick_point(int x, int y, WorldViewPort* port) override;
    void add_point(int x, int y, WorldViewPort* port) override;
    /// The line, its area and its selection as one step; a line without an
    /// area (a mesh without area behaviour) is condemned.
    void commit_line(BrokenLineOnMesh* line) override;
    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override;

    /// Whether the mesh's coordinates let it carry areas; says why not.
    static bool CoordinatesFit(RenderableMesh* mesh);

    RenderableMesh* get_mesh() const;
    bool last_pick_hit() const { return m_hit; }

    APP_ACTION_FRAME_WITH_HELP()

private:
    /// The area of the line under construction, made on its first node.
    bool make_area(BrokenLineOnMesh& line);

    GPointer m_mesh;
    Vector3D m_position;
    float m_s = 0;
    float m_t = 0;
    bool m_hit = false;
};
