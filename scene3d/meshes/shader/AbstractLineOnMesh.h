// AbstractLineOnMesh: the line on a mesh that outlines one of its areas.
// It owns that area (deleting the line takes the area out of the mesh's
// collection and deletes it), keeps its hidden state in step with its own
// and draws the gardens of the area's contents with itself.
#pragma once

#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/module/Forward.h"

class AbstractLineOnMesh : public ProjectableBrokenLine3D
{
public:
    /// Not drawn itself (its gardens are), green, yellow when selected.
    AbstractLineOnMesh();
    ~AbstractLineOnMesh() override;
    AbstractLineOnMesh(const AbstractLineOnMesh&) = delete;
    AbstractLineOnMesh& operator=(const AbstractLineOnMesh&) = delete;

    RenderableObject* get_mesh() const;
    void set_mesh(RenderableObject* mesh);
    AreaEditBehaviour* get_behaviour() const;
    void set_behaviour(AreaEditBehaviour* behaviour);
    Area* get_area() const;
    /// The line owns the area from then on and is its boundary.
    void set_area(Area* area);
    bool get_drawing_disabled() const { return m_drawingDisabled; }
    void set_drawing_disabled(bool on) { m_drawingDisabled = on; }
    /// Whether "Full Area" made the area cover the whole mesh; it lives
    /// with the line, not in its record.
    bool get_full() const { return m_full; }
    void set_full(bool on) { m_full = on; }

    /// The gardens of the area (types up to 4, while the mesh is in a
    /// scene), then the line itself unless its drawing is disabled.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Hides or shows the area with the line.
    void hide() override;
    void show() override;
    /// Moves the line onto its area's region; nothing here.
    virtual void correct_points() {}

    /// Version 0: the line, the mesh, the area (owned), the behaviour, the
    /// drawing switch.
    void write(opstream& os) override;
    /// A record without an area, or whose area another owner holds and its
    /// behaviour's collection does not, is refused; the line takes nothing
    /// from a damaged record.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// What a record gives the line, read whole before the line takes any.
    struct Record
    {
        RenderableObject* mesh = nullptr;
        Area* area = nullptr;
        AreaEditBehaviour* behaviour = nullptr;
        bool drawingDisabled = true;
    };
    /// Reads the block `write` puts; the line keeps its line part only.
    Record read_record(ipstream& is);
    /// Takes what a record gave: refused without an area, or when another
    /// owner holds the area and the behaviour's collection does not.
    void take_record(ipstream& is, const Record& record);

private:
    GPointer m_mesh;
    GPointer m_behaviour;
    GPointer m_area;
    bool m_drawingDisabled = true;
    bool m_full = false;
};
