/*
 * Binds a river to a rain through the rain's own accessors; an object of another class has no
 * river and refuses the binding.
 */
#include "plugins/Ziva/ZivaAssignRiver.h"

#include "plugins/Ziva/Ziva.h"

#include "plugins/Vevuz/RiverSurface.h"

RiverSurface* ZivaAssignRiverCommand::river_of(GObject* object) const
{
    auto* z = g_cast<Ziva>(object);
    return z ? z->get_river() : nullptr;
}

bool ZivaAssignRiverCommand::bind(GObject* object, RiverSurface* river)
{
    auto* z = g_cast<Ziva>(object);
    if (!z)
        return false;
    z->set_river(river);
    return true;
}
