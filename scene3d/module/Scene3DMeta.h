// Meta-classes of the scene library's classes that are both persistent and
// animatable: the persistent base is the meta-class base, and casting also
// answers for GAnimatableObject.
#pragma once

#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "scene3d/module/Scene3DModule.h"

/// Builds the bare object that read then fills.
template <class T> GRTTIObject* G3DStreamBuilder()
{
    return new T(GStreamable::streamableInit);
}

#define G3D_IMPLEMENT_ANIMATABLE_META(Class, Base, builder)                                        \
    G_IMPLEMENT_RTTI2(Class, Base, GAnimatableObject)                                              \
    const ::GMetaClass Class::gMetaClass_(&g_h3DModule, Class::gTypeInfo_, #Class, builder,        \
                                          &::GDefaultDestroyer<Class>, &Base::gMetaClass_);        \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }
