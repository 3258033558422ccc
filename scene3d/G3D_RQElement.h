// The rendering-queue element of a scene object: draws the object, if it
// still lives, when the queue is played.
#pragma once

#include "base/GObject.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Object.h"

#include <vector>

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

/// The objects whose elements a frame's strips collect, found once a frame:
/// the same walk as `do_collect_objects_for_draw` of each object of a list,
/// passing by the objects whose own elements draw nothing (their children
/// are still visited), so that a strip visits only objects that may draw.
class G3D_DrawnObjects
{
public:
    /// Walks the list's objects for renderers of `type` with `flags`.
    void find(const G3D_Object_List& list, G3D_Object::RendererType type, unsigned flags);
    /// The elements of every object found, in the order of the walk; the
    /// renderer is left in the local frame the walk's last object gives it.
    void collect(RenderingQueue& queue, GRenderer& renderer) const;

private:
    /// `last`: the walk's last object when it was passed by, else null.
    void visit(G3D_Object& object, G3D_Object*& last);

    std::vector<TGPointer<G3D_Object>> m_objects;
    /// The walk's last object when it was passed by (its frame is the
    /// renderer's afterwards), else none.
    TGPointer<G3D_Object> m_last;
    G3D_Object::RendererType m_type = G3D_Object::RendererType::SoftwarePixel;
    unsigned m_flags = 0;
};
