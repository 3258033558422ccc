#include "plugins/sky/AltostratusClouds.h"

#include "SkyModule.h"

#include "base/pstream.h"

G_IMPLEMENT_META(AltostratusClouds, SkyLayer, &g_hSkyModule)

AltostratusClouds::AltostratusClouds()
{
    set_label(make_layer_name("AltostratusClouds"));
}

AltostratusClouds::~AltostratusClouds() = default;

void AltostratusClouds::write(opstream& os)
{
    os.writeByte(0);
    SkyLayer::write(os);
}

void AltostratusClouds::read(ipstream& is)
{
    is.readByte();
    SkyLayer::read(is);
    RefuseTruncated(is);
}
