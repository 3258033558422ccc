#include "scene3d/areas/Area.h"

#include "base/pstream.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/Scene3DModule.h"
#include "scene3d/lines/GPolyline.h"

G_IMPLEMENT_RTTI(Area, GStreamable)
G_IMPLEMENT_META(AreaCollectionVersion, GStreamable, &g_h3DModule)

namespace
{
// Tags of pointer records that build an object the reader then holds: a
// new object, and the first owning pointer to one met before without owner.
constexpr uint8_t kNewObject = 0xB2;
constexpr uint8_t kFirstOwner = 0xB5;

} // namespace

Area::Area() : m_contents(new ContentsList)
{
    GPolyline::RegisterCallback(0, &PolylineChanged, this);
}

Area::Area(Polyangle* region) : Area()
{
    m_region = region;
}

Area::~Area()
{
    GPolyline::UnRegisterCallback(0, &PolylineChanged, this);
    GStreamable::destroy(m_contents);
    if (m_region)
        GStreamable::destroy(m_region);
}

void Area::PolylineChanged(GCallBackReason, void* info, void* data)
{
    auto* area = static_cast<Area*>(data);
    if (info && info == static_cast<GPolyline*>(area->m_region))
        EvokeCallback(ReasonRegionChanged, area);
}

void Area::set_name(const char* name)
{
    m_name = name;
    EvokeCallback(ReasonName, this);
}

G3D_Object* Area::get_area_boundary() const
{
    return static_cast<G3D_Object*>(m_boundary.get());
}

void Area::set_area_boundary(G3D_Object* boundary)
{
    m_boundary = boundary;
}

G_IMPLEMENT_CLASS_CALLBACKS(Area)

AreaCollection::~AreaCollection() = default;

void AreaCollection::v_at_insert(long i, void* item)
{
    TGCollection<Area>::v_at_insert(i, item);
    AreaCallBackInfo info{static_cast<Area*>(item), this, i};
    Area::EvokeCallback(Area::ReasonInserted, &info);
}

void AreaCollection::v_at_put(long i, void* item)
{
    TGCollection<Area>::v_at_put(i, item);
    AreaCallBackInfo info{static_cast<Area*>(item), this, i};
    Area::EvokeCallback(Area::ReasonInserted, &info);
}

void AreaCollection::v_at_remove(long i)
{
    Area* area = (i >= 0 && i < getCount()) ? at(i) : nullptr;
    TGCollection<Area>::v_at_remove(i);
    AreaCallBackInfo info{area, this, i};
    Area::EvokeCallback(Area::ReasonRemoved, &info);
}

AreaCollectionVersion::~AreaCollectionVersion() = default;

void AreaCollectionVersion::read(ipstream& is)
{
    is.readByte();
    DropStreamablePointer(is);
    is.readDWord();
    is.check();
}

void DropStreamablePointer(ipstream& is)
{
    const long start = is.tellg();
    uint8_t tag = 0;
    if (start >= 0)
    {
        tag = is.readByte();
        is.check();
        is.seekg(start);
    }
    GStreamable* object = is.readPointer();
    if (object && (tag == kNewObject || tag == kFirstOwner))
        GStreamable::destroy(object);
}
