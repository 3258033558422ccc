// Contents filters.
#include "gui/objectdb/ODBFilters.h"

#include "gui/GuiModule.h"

#include "base/pstream.h"

#include <cstring>

G_IMPLEMENT_ABSTRACT_META(ODB_ContentsFilter, GStreamable, &g_hGuiModule)

ODB_ContentsFilter::~ODB_ContentsFilter() = default;

void ODB_MediatorsArray::apply_filter(const ODB_ContentsFilter& filter)
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (!filter.accept(at(i)))
            at_remove(i);
}

// --- names ---------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_RegularExpressionFilter, ODB_ContentsFilter, &g_hGuiModule)

ODB_RegularExpressionFilter::ODB_RegularExpressionFilter(const char* pattern)
    : m_expression(pattern)
{
}

ODB_RegularExpressionFilter::~ODB_RegularExpressionFilter() = default;

int ODB_RegularExpressionFilter::accept(const ODB_Mediator& mediator) const
{
    return m_expression == mediator.get_DB_key().c_str() ? 1 : 0;
}

void ODB_RegularExpressionFilter::write(opstream& os)
{
    os.writeByte(0);
    GStreamable::write(os);
    os << m_expression;
}

void ODB_RegularExpressionFilter::read(ipstream& is)
{
    is.readByte();
    GStreamable::read(is);
    is >> m_expression;
}

// --- classes -------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_ClassFilter, ODB_ContentsFilter, &g_hGuiModule)

ODB_ClassFilter::ODB_ClassFilter(const char* class_name, unsigned char include_flag)
    : m_class(class_name && *class_name ? GMetaClass::FindByName(class_name) : nullptr),
      m_className(class_name), m_include(include_flag)
{
}

ODB_ClassFilter::ODB_ClassFilter(const GMetaClass* meta, unsigned char include_flag)
    : m_class(meta), m_className(meta ? meta->getName() : ""), m_include(include_flag)
{
}

ODB_ClassFilter::~ODB_ClassFilter() = default;

int ODB_ClassFilter::accept(const ODB_Mediator& mediator) const
{
    const GMetaClass* object = mediator.get_object_class_identifier();
    if (object && m_class)
    {
        // Included: the filter's class is the object's or derives from it.
        if (m_include)
            return m_class->isKindOf(*object) ? 1 : 0;
        return *m_class == *object ? 1 : 0;
    }
    return std::strcmp(m_className.c_str(), mediator.get_object_class_name().c_str()) == 0 ? 1 : 0;
}

void ODB_ClassFilter::write(opstream& os)
{
    os.writeByte(0);
    GStreamable::write(os);
    os << m_className;
    os.writeByte(m_include);
}

void ODB_ClassFilter::read(ipstream& is)
{
    is.readByte();
    GStreamable::read(is);
    is >> m_className;
    m_include = is.readByte();
    is.check();
    m_class = m_className.isEmpty() ? nullptr : GMetaClass::FindByName(m_className);
}

// --- containers ----------------------------------------------------------------------------

G_IMPLEMENT_META2(ODB_FiltersContainer, ODB_ContentsFilter, GCollection, &g_hGuiModule)

ODB_FiltersContainer::ODB_FiltersContainer() : GCollection(0, 2, true) {}

ODB_FiltersContainer::~ODB_FiltersContainer()
{
    GCollection::shut_down();
}

int ODB_FiltersContainer::accept(const ODB_Mediator& mediator) const
{
    for (long i = 0; i < getCount(); ++i)
        if (ODB_ContentsFilter* f = at(i); f && !f->accept(mediator))
            return 0;
    return 1;
}

void ODB_FiltersContainer::shut_down()
{
    GCollection::shut_down();
}

void ODB_FiltersContainer::write(opstream& os)
{
    os.writeByte(0);
    ODB_ContentsFilter::write(os);
    GCollection::write(os);
}

void ODB_FiltersContainer::read(ipstream& is)
{
    is.readByte();
    ODB_ContentsFilter::read(is);
    GCollection::read(is);
}

GStreamable* ODB_FiltersContainer::clone(bool deep) const
{
    return ODB_ContentsFilter::clone(deep);
}

void ODB_FiltersContainer::freeItem(void* item)
{
    if (item)
        GStreamable::destroy(static_cast<ODB_ContentsFilter*>(item));
}

void ODB_FiltersContainer::write_item(opstream& os, void* item)
{
    os.writeStreamablePointer(static_cast<ODB_ContentsFilter*>(item), true);
}

void* ODB_FiltersContainer::read_item(ipstream& is)
{
    return is.readPointer<ODB_ContentsFilter>();
}
