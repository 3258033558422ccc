/*
 * Queues scene objects for drawing and gathers the ones worth queueing. Each element holds its
 * object through a TGPointer and asks for it again at every use, so an object that is gone by draw
 * time is skipped. G3D_DrawnObjects runs in two phases: find walks the list and stores objects
 * together with type and flags, then collect replays them into a queue with those same settings.
 */
#include "scene3d/G3D_RQElement.h"

#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"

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
    // Starts above any usual depth so the first corner replaces it; corner depths of 7, 4 and 9
    // leave 4.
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

void G3D_DrawnObjects::find(const G3D_Object_List& list, G3D_Object::RendererType type,
                            unsigned flags)
{
    m_objects.clear();
    m_type = type;
    m_flags = flags;
    G3D_Object* last = nullptr;
    for (long i = 0; i < list.getCount(); ++i)
        if (G3D_Object* o = list.at(i))
            visit(*o, last);
    m_last = last;
}

void G3D_DrawnObjects::visit(G3D_Object& object, G3D_Object*& last)
{
    // Returning here drops the whole subtree and leaves last untouched, so a hidden object cannot
    // become the walk's last one.
    if (!(m_flags & G3D_Object::dfHidden) && !object.is_shown())
        return;
    if (!object.element_draws_nothing(m_type))
    {
        m_objects.emplace_back(&object);
        last = nullptr;
        return;
    }
    last = &object;
    if (!(m_flags & G3D_Object::dfSubobjects))
        return;
    // Children are visited from the highest index down, which fixes their order in m_objects.
    for (long i = object.getCount() - 1; i >= 0; --i)
        if (G3D_Object* child = object.at(i))
            visit(*child, last);
}

void G3D_DrawnObjects::collect(RenderingQueue& queue, GRenderer& renderer) const
{
    for (const TGPointer<G3D_Object>& p : m_objects)
    {
        // An interrupted pass also skips the final setLocalCSMatrix.
        if (renderer.interrupted())
            return;
        if (G3D_Object* o = p.get())
            o->do_collect_objects_for_draw(queue, renderer, m_type, m_flags);
    }
    if (G3D_Object* last = m_last.get())
        renderer.setLocalCSMatrix(last->make_global());
}
