// The registries that bind a class to the class that serves it, found for
// the class or its nearest bound base: editor handlers, creation commands,
// the contexts of the tools and of drag and drop, selector items.
#pragma once

#include "base/GRTTIObject.h"

/// Binds classes to the classes that serve them (an editor handler, a
/// creation command, a context): a class without a binding of its own is
/// served as its nearest bound base, and a binding of no class hides the
/// base's. Each family keeps one registry behind a function, so that the
/// statics of any library may bind at load time.
class GClassRegistry
{
public:
    /// The class serving `forClass` or its nearest bound base; null for
    /// none and for null.
    const GMetaClass* select(const GMetaClass* forClass);
    /// A new object of the serving class seen as T (the caller's); null
    /// when none serves or the class makes no T.
    template <class T> T* build(const GMetaClass* forClass)
    {
        const GMetaClass* served = select(forClass);
        GRTTIObject* built = served ? served->buildObject() : nullptr;
        T* object = g_cast<T>(built);
        if (!object && built)
            served->destroyObject(built);
        return object;
    }
    void bind(const GMetaClass& forClass, const GMetaClass* served);
    /// Takes the binding of `forClass` away while `served` answers for it:
    /// one another put in its place stays.
    void unbind(const GMetaClass& forClass, const GMetaClass* served);

private:
    GMetaIndex m_index;
};

/// Binds a class to serve another in the registry `Registry()` while it
/// lives: a static of the library that defines the served class, whose
/// unloading takes the binding away. The library that owns a registry
/// instantiates its registrator (`extern template class` beside its name,
/// `template class` in its source), so that the members live there and no
/// plug-in's copy is bound in their place, which would keep the plug-in
/// from unloading.
template <GClassRegistry& (*Registry)()> class GClassRegistrator
{
public:
    GClassRegistrator(const GMetaClass* served, const GMetaClass* forClass);
    GClassRegistrator(const GMetaClass& served, const GMetaClass& forClass);
    ~GClassRegistrator();
    GClassRegistrator(const GClassRegistrator&) = delete;
    /// Copies the remembered classes only.
    GClassRegistrator& operator=(const GClassRegistrator& other);

    const GMetaClass* object_class() const { return m_forClass; }

private:
    const GMetaClass* m_forClass;
    const GMetaClass* m_served;
};

template <GClassRegistry& (*Registry)()>
GClassRegistrator<Registry>::GClassRegistrator(const GMetaClass* served, const GMetaClass* forClass)
    : m_forClass(forClass), m_served(served)
{
    if (m_forClass)
        Registry().bind(*m_forClass, m_served);
}

template <GClassRegistry& (*Registry)()>
GClassRegistrator<Registry>::GClassRegistrator(const GMetaClass& served, const GMetaClass& forClass)
    : GClassRegistrator(&served, &forClass)
{
}

template <GClassRegistry& (*Registry)()> GClassRegistrator<Registry>::~GClassRegistrator()
{
    if (m_forClass)
        Registry().unbind(*m_forClass, m_served);
}

template <GClassRegistry& (*Registry)()>
GClassRegistrator<Registry>& GClassRegistrator<Registry>::operator=(const GClassRegistrator& other)
{
    m_forClass = other.m_forClass;
    m_served = other.m_served;
    return *this;
}
