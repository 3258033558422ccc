/*
 * Connects a modifier's settings to its owner's rebuild. The setters and the area notice rebuild
 * nothing themselves; they raise a mark on the river found through the owner, not through the link
 * that set_river stores.
 */
#include "plugins/Vevuz/RiverSurfaceModifier.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/pstream.h"
#include "scene3d/areas/Area.h"

G_IMPLEMENT_META(RiverSurfaceModifier, ExternalObjectModifier, &g_hVevuzModule)

namespace
{
constexpr uint8_t kModifierRecordVersion = 0;
}

RiverSurfaceModifier::RiverSurfaceModifier()
{
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
}

RiverSurfaceModifier::RiverSurfaceModifier(const RiverSurfaceModifier& other)
    : ExternalObjectModifier(other), m_area(other.m_area), m_river(other.m_river),
      m_meshFactor(other.m_meshFactor), m_riverMeshChanged(other.m_riverMeshChanged)
{
    // Registration is tied to this object's address, so copying the fields alone would leave the
    // copy without area notices.
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
}

RiverSurfaceModifier::~RiverSurfaceModifier()
{
    // Repeats the registered reason, function and data, so that no later notice is delivered to a
    // destroyed object.
    Area::UnRegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
}

RiverSurface* RiverSurfaceModifier::get_river() const
{
    return m_river.get();
}

void RiverSurfaceModifier::set_river(RiverSurface* river)
{
    m_river = river;
}

RiverSurface* RiverSurfaceModifier::owner_river() const
{
    return g_cast<RiverSurface>(get_owner());
}

void RiverSurfaceModifier::set_area(Area* area)
{
    RiverSurface* river = owner_river();
    // Without an owner river the new area is dropped, not kept for later.
    if (area == m_area.get() || !river)
        return;
    m_area = area;
    river->set_mesh_changed();
}

void RiverSurfaceModifier::set_mesh_factor(int n)
{
    RiverSurface* river = owner_river();
    if (n == m_meshFactor || !river)
        return;
    m_meshFactor = n;
    river->set_mesh_changed();
}

void RiverSurfaceModifier::AreaChanged(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<RiverSurfaceModifier*>(data);
    Area* area = self->m_area.get();
    // The null test keeps a null info from matching a modifier that has no area.
    if (!area || info != area)
        return;
    if (RiverSurface* river = self->owner_river())
        river->set_mesh_changed();
}

void RiverSurfaceModifier::write(opstream& os)
{
    os.writeByte(kModifierRecordVersion);
    ExternalObjectModifier::write(os);
    os.writePointer(m_area.get());
    // A negative multiplier survives the casts: -1 is written as 4294967295 and read back as -1.
    os.writeDWord(uint32_t(m_meshFactor));
}

void RiverSurfaceModifier::read(ipstream& is)
{
    // Every version reads alike.
    is.readByte();
    ExternalObjectModifier::read(is);
    // Stored directly, since set_area would discard it without an owner river.
    m_area = is.readPointer<Area>();
    m_meshFactor = int32_t(is.readDWord());
}
