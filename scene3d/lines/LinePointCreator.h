// LinePointCreator: the replaceable factory of the cursor that adds a point
// to a line, with the mesh on which points are made and the line that owns
// it (both held weakly). The meshes are a room above the lines: what needs
// the mesh class (the constructor and get_mesh) is defined beside them, in
// meshes/LinePointCreatorMesh.cpp.
//
// `LinePointCreator` makes a line's insertion cursor. Anchor counts read from streams are bounded
// by the data.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class Vector3D;

class LinePointCreator : public GStreamable
{
public:
    LinePointCreator(RenderableMesh* mesh = nullptr, Abstract_BrokenLine3D* line = nullptr);
    LinePointCreator(const LinePointCreator& other);
    LinePointCreator& operator=(const LinePointCreator& other);
    ~LinePointCreator() override;

    /// Null once the object is gone.
    RenderableMesh* get_mesh() const;
    Abstract_BrokenLine3D* get_line() const;

    /// A new add-point cursor at the position for vertex index, pulled by
    /// lines to count anchors.
    virtual PointCursor* create(const Vector3D& position, long index, unsigned count,
                                Vector3D* anchors);

    /// Byte 1, the mesh and the line as pointers not owned.
    void write(opstream& os) override;
    /// Versions 0 (without the line) and 1.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GPointer m_mesh;
    GPointer m_line;
};
