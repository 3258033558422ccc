#include "scene3d/G3D_RQElement.h"

#include <algorithm>
#include <limits>

G3D_RQElement::G3D_RQElement(G3D_Object* object, G3D_Object::RendererType type, unsigned flags,
                             RQueueElement::Type kind)
    : RQueueElement(kind), m_object(object), m_rendererType(type), m_flags(flags)
{
}

G3D_RQElement::~G3D_RQElement() = default;

void G3D_RQElement::perform_draw(GRenderer& renderer)
{
    if (G3D_Object* o = m_object.get(); o && get_type() != 0)
        o->do_draw(renderer, m_rendererType, m_flags);
}

void G3D_RQElement::calculate_params(GRenderer& renderer)
{
    RQueueElement::calculate_params(renderer);
    G3D_Object* o = m_object.get();
    if (!o)
    {
        set_distance(std::numeric_limits<float>::max());
        return;
    }
    const GBox box = o->bounding_box();
    double nearest = std::numeric_limits<float>::max();
    for (int v = 0; v < 8; ++v)
        nearest = std::min(nearest, renderer.getDepth(box.get_vertex(v)));
    set_distance(float(nearest));
}

void GSky_RQElement::calculate_params(GRenderer& renderer)
{
    RQueueElement::calculate_params(renderer);
    set_distance(100000.0f);
}
