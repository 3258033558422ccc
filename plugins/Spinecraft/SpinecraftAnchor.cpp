// The module's anchor, registered after the commands and before the
// creation contexts.
#include "SpinecraftModule.h"

namespace Spinecraft
{
// The type record is named after the class alone, the meta-class after its
// full name.
const ::type_info InstanceHolder::gTypeInfo_("InstanceHolder");
const ::type_info& InstanceHolder::getTypeInfo_() const
{
    return gTypeInfo_;
}
void* InstanceHolder::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<InstanceHolder*>(this);
    return GObject::cast_to_(type);
}
const ::GMetaClass InstanceHolder::gMetaClass_(&g_hSpinecraftModule, InstanceHolder::gTypeInfo_,
                                               "Spinecraft::InstanceHolder",
                                               &::GDefaultBuilder<InstanceHolder>,
                                               &::GDefaultDestroyer<InstanceHolder>,
                                               &GObject::gMetaClass_);
const ::GMetaClass* InstanceHolder::getMetaClass() const
{
    return &gMetaClass_;
}

HINSTANCE Module()
{
    return InstanceHolder::gMetaClass_.getModule();
}
} // namespace Spinecraft
