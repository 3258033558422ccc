// The rendering-queue element of a height-field terrain: draws its surface
// (and, in line drawings, its trajectory) when the queue is played.
#pragma once

#include "scene3d/G3D_RQElement.h"
#include "scene3d/module/Forward.h"

class ZMatrix_RQElement : public G3D_RQElement
{
public:
    ZMatrix_RQElement(ZMatrix* terrain, G3D_Object::RendererType type, unsigned flags,
                      RQueueElement::Type kind);
    ~ZMatrix_RQElement() override;

    /// Nothing when the terrain is gone, for kind 0, when the renderer is
    /// interrupted, or when neither the flags hold 2 nor the terrain is
    /// shown.
    void perform_draw(GRenderer& renderer) override;
    ZMatrix* terrain() const;

private:
    TGPointer<G3D_Object> m_terrain;
};
