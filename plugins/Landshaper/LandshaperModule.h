// The landscape-modifier plug-in's module handle: its meta-classes and
// string table name it. Texts of the module's string table, by id.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hLandshaperModule;

/// String `id` of the module, or `fallback` when the table has none.
GString LandshaperText(unsigned id, const char* fallback);

/// The meta-class of an animatable modifier class of the module, built by
/// its default constructor; the base is kept by address and resolved on
/// first use, so the order of the sources' initialisers does not matter.
#define LANDSHAPER_IMPLEMENT_MODIFIER_META(Class, Base)                                            \
    G_IMPLEMENT_RTTI2(Class, Base, GAnimatableObject)                                              \
    const ::GMetaClass Class::gMetaClass_(&g_hLandshaperModule, Class::gTypeInfo_, #Class,         \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &Base::gMetaClass_);                                     \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }
