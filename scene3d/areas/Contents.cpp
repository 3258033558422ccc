#include "scene3d/areas/Contents.h"

#include "scene3d/Scene3DModule.h"

G_IMPLEMENT_ABSTRACT_META(Contents, GStreamable, &g_h3DModule)
G_IMPLEMENT_RTTI(GardenerContents, Contents)

Contents::~Contents() = default;

Contents* Contents::Clone()
{
    return new Contents();
}

GardenerContents::~GardenerContents() = default;

ContentsList::~ContentsList() = default;
