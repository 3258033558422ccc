#include "scene3d/areas/AreaEditBehaviour.h"

#include "gui/GResponder.h"
#include "scene3d/areas/Area.h"

G_IMPLEMENT_RTTI(AreaEditBehaviour, GBehaviour)

AreaEditBehaviour::AreaEditBehaviour() : AreaEditBehaviour(new AreaCollection, 1) {}

AreaEditBehaviour::AreaEditBehaviour(AreaCollection* areas, unsigned char constructFlag)
    : m_areas(areas ? areas : new AreaCollection), m_constructFlag(constructFlag)
{
    // Its record (areas, map, markers) is not written yet: left out rather
    // than written as a bare behaviour.
    shouldWrite(false);
}

AreaEditBehaviour::~AreaEditBehaviour()
{
    GStreamable::destroy(m_areas);
}

void AreaEditBehaviour::adjust_chart()
{
    if (m_areas)
        m_areas->adjust_chart(0, 0, 1, 1);
}

void AreaEditBehaviour::transform_to_local(const Vector3D&, float& u, float& v)
{
    u = 0;
    v = 0;
}

void AreaEditBehaviour::handle_event(GEvent& event)
{
    GBehaviour::handle_event(event);
    if (event.what == kAreaQueryKind && event.command == kAreaQueryCode)
    {
        event.data = reinterpret_cast<intptr_t>(static_cast<GBehaviour*>(this));
        if (GResponder* owner = get_owner())
            owner->clear_event(event);
        else
            event.what = GEvent::evNothing;
    }
}

AreaEditBehaviour* AreaEditBehaviour::Of(GResponder* responder)
{
    if (!responder)
        return nullptr;
    GEvent event;
    event.what = kAreaQueryKind;
    event.command = kAreaQueryCode;
    event.data = 0;
    GResponder::Message(responder, event);
    if (event.what != GEvent::evNothing || !event.data)
        return nullptr;
    return g_cast<AreaEditBehaviour>(static_cast<GBehaviour*>(event.pointer()));
}
