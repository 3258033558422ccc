/*
 * Stores each binding as a pointer in m_index; unbind asks select for the current answer before
 * removing, so a replaced registrator going away leaves the newer binding standing.
 */
#include "base/GClassRegistry.h"

const GMetaClass* GClassRegistry::select(const GMetaClass* forClass)
{
    return forClass ? static_cast<const GMetaClass*>(GMetaData(m_index, *forClass).getPtr())
                    : nullptr;
}

void GClassRegistry::bind(const GMetaClass& forClass, const GMetaClass* served)
{
    GMetaData(m_index, forClass).setPtr(const_cast<GMetaClass*>(served));
}

void GClassRegistry::unbind(const GMetaClass& forClass, const GMetaClass* served)
{
    if (select(&forClass) == served)
        GMetaData(m_index, forClass).removeData();
}
