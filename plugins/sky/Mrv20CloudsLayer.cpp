/*
 * Registers a sky layer class that can be built by name but condemns its instance as soon as
 * on_created() is called. The type information and metaclass are written out by hand, because the
 * type name and the class name differ.
 */
#include "plugins/sky/Mrv20CloudsLayer.h"

#include "plugins/sky/SkyModule.h"

// The class is found as "Mrv20CloudsLayer"; its type is named after the
// creator it stands for.
const ::type_info Mrv20CloudsLayer::gTypeInfo_("Mrv20CloudsLayerCreator");

const ::type_info& Mrv20CloudsLayer::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* Mrv20CloudsLayer::cast_to_(const ::type_info& type) const
{
    // Casts compare with this class's own type information first and then climb to SkyLayer.
    if (type == gTypeInfo_)
        return const_cast<Mrv20CloudsLayer*>(this);
    return SkyLayer::cast_to_(type);
}

// Takes gTypeInfo_, which is defined above it and so is constructed first.
const ::GMetaClass Mrv20CloudsLayer::gMetaClass_(&g_hSkyModule, Mrv20CloudsLayer::gTypeInfo_,
                                                 "Mrv20CloudsLayer",
                                                 &::GDefaultBuilder<Mrv20CloudsLayer>,
                                                 &::GDefaultDestroyer<Mrv20CloudsLayer>,
                                                 &SkyLayer::gMetaClass_);

const ::GMetaClass* Mrv20CloudsLayer::getMetaClass() const
{
    return &gMetaClass_;
}

Mrv20CloudsLayer::Mrv20CloudsLayer() = default;

Mrv20CloudsLayer::~Mrv20CloudsLayer() = default;

void Mrv20CloudsLayer::on_created(AbstractCommand&)
{
    condemn();
}
