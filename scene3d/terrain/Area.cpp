#include "scene3d/terrain/Area.h"

#include "base/pstream.h"
#include "scene3d/Scene3DModule.h"

G_IMPLEMENT_RTTI(Area, GStreamable)
G_IMPLEMENT_META(AreaCollectionVersion, GStreamable, &g_h3DModule)

namespace
{
// Tags of pointer records that build an object the reader then holds: a
// new object, and the first owning pointer to one met before without owner.
constexpr uint8_t kNewObject = 0xB2;
constexpr uint8_t kFirstOwner = 0xB5;
} // namespace

Area::~Area()
{
    GStreamable::destroy(m_contents);
}

AreaCollection::~AreaCollection() = default;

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
