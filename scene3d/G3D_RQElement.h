// The rendering-queue element of a scene object: draws the object, if it
// still lives, when the queue is played.
#pragma once

#include "base/GObject.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Object.h"

class G3D_RQElement : public RQueueElement
{
public:
    G3D_RQElement(G3D_Object* object, G3D_Object::RendererType type, unsigned flags,
                  RQueueElement::Type kind);
    ~G3D_RQElement() override;

    /// do_draw of the living object (nothing for kind 0).
    void perform_draw(GRenderer& renderer) override;
    /// The distance is the nearest depth of the object's box corners;
    /// the largest float without a living object.
    void calculate_params(GRenderer& renderer) override;

    G3D_Object* object() const { return m_object.get(); }
    G3D_Object::RendererType renderer_type() const { return m_rendererType; }
    unsigned flags() const { return m_flags; }

private:
    TGPointer<G3D_Object> m_object;
    G3D_Object::RendererType m_rendererType;
    unsigned m_flags;
};

/// The sky's element: drawn behind everything.
class GSky_RQElement : public G3D_RQElement
{
public:
    using G3D_RQElement::G3D_RQElement;
    /// Distance 100000.
    void calculate_params(GRenderer& renderer) override;
};
