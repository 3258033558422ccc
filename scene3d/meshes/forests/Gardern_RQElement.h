// The rendering-queue element of a garden: draws the gardener contents of
// an area of a mesh, if all three still live, when the queue is played.
#pragma once

#include "base/GObject.h"
#include "render/RenderingQueue.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

class Gardern_RQElement : public RQueueElement
{
public:
    enum : unsigned
    {
        /// Drawn even when the mesh is not shown.
        flEvenHidden = 2,
    };

    Gardern_RQElement(GardenerContents* contents, Area* area, RenderableMesh* mesh,
                      RendererType type, unsigned flags, RQueueElement::Type kind);
    ~Gardern_RQElement() override;

    /// The contents' draw_garden in the mesh's coordinates.
    void perform_draw(GRenderer& renderer) override;

    GardenerContents* contents() const { return m_contents.get(); }
    Area* area() const { return m_area.get(); }
    RenderableMesh* mesh() const { return m_mesh.get(); }
    RendererType renderer_type() const { return m_rendererType; }
    unsigned flags() const { return m_flags; }

private:
    TGPointer<GardenerContents> m_contents;
    TGPointer<Area> m_area;
    TGPointer<RenderableMesh> m_mesh;
    RendererType m_rendererType;
    unsigned m_flags;
};
