// BoundaryConditions: a hidden landscape modifier that changes no height;
// attached to a terrain it gives the terrain a closed skeleton line along
// the border of its grid at height 0, kept as a child of the terrain.
#pragma once

#include "scene3d/terrain/MeshModifierBehaviour.h"

class ProjectableBrokenLine3D;

class BoundaryConditions : public MeshModifierBehaviour
{
public:
    BoundaryConditions() = default;
    /// Condemns the border line it still refers to.
    ~BoundaryConditions() override;

    /// Attaching to a terrain takes up the terrain's border line when it
    /// has one among its children, so that reloading, undo and redo add no
    /// second line; otherwise it makes one. Other objects get none.
    void attaching_to_object(GResponder* responder, unsigned char attach) override;

    /// The border line, null once it is destroyed.
    ProjectableBrokenLine3D* get_boundary_line() const { return m_boundary_line.get(); }

    /// Whether the child is a border line of this kind for the terrain: a
    /// closed line through the four corner nodes at height 0, without shift
    /// in x and y.
    static bool is_border_line(ZMatrix& terrain, GResponder* child);

    G_DECLARE_META()

private:
    TGPointer<ProjectableBrokenLine3D> m_boundary_line;
};
