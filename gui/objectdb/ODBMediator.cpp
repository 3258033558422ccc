// Mediators, internal objects, the mediators' and attributes' arrays and
// the attribute base.
#include "gui/objectdb/ObjectDatabase.h"

#include "gui/GuiModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"

#include <cstring>
#include <memory>

// --- mediators -----------------------------------------------------------------------------

G_IMPLEMENT_ABSTRACT_META(ODB_Mediator, GStreamable, &g_hGuiModule)

ODB_Mediator::ODB_Mediator() = default;

ODB_Mediator::ODB_Mediator(const ODB_Mediator& other)
    : GStreamable(other), m_name(other.m_name), m_className(other.m_className),
      m_classId(other.m_classId)
{
}

ODB_Mediator& ODB_Mediator::operator=(const ODB_Mediator& other)
{
    if (this != &other)
    {
        GStreamable::operator=(other);
        unload_icon();
        m_name = other.m_name;
        m_className = other.m_className;
        m_classId = other.m_classId;
    }
    return *this;
}

ODB_Mediator::~ODB_Mediator()
{
    if (m_icon)
        GStreamable::destroy(m_icon);
}

bool ODB_Mediator::is_reference() const
{
    return isKindOf("ODB_ReferenceToObject");
}

bool ODB_Mediator::operator==(const ODB_Mediator& other) const
{
    if (this == &other)
        return true;
    return getMetaClass() == other.getMetaClass() && equals(other);
}

bool ODB_Mediator::equals(const ODB_Mediator& other) const
{
    return m_name == other.m_name;
}

void ODB_Mediator::store_object(const GStreamable* object)
{
    if (!object)
    {
        m_className.clear();
        m_classId = nullptr;
        return;
    }
    m_classId = object->getMetaClass();
    m_className = object->getClassName();
}

void ODB_Mediator::remove_object() {}

void ODB_Mediator::copy_object_from(ODB_Mediator&) {}

void ODB_Mediator::set_object_class_name(const char* name)
{
    m_className = name;
    m_classId = m_className.isEmpty() ? nullptr : GMetaClass::FindByName(m_className);
}

void ODB_Mediator::remove_all()
{
    remove_object();
}

void ODB_Mediator::set_DB(ObjectDatabase* database)
{
    m_db = database;
}

void ODB_Mediator::set_DB_resname(const GResourceFullName& name)
{
    m_name = name;
}

GResourceFullName ODB_Mediator::beside(const char* type) const
{
    return GResourceFullName(m_name.get_path(), m_name.get_name(), type);
}

void ODB_Mediator::modified()
{
    if (m_db)
        m_db->notify_about_mediator_modification(this);
}

// Icons.

PixelMap* ODB_Mediator::get_icon()
{
    if (m_icon || !m_db)
        return m_icon;
    GStreamable* stored = nullptr;
    try
    {
        stored = m_db->get(beside(ObjectDatabase::ODB_IconResourceType), false);
    }
    catch (const GException&)
    {
        return nullptr;
    }
    m_icon = g_cast<PixelMap>(stored);
    if (!m_icon && stored)
        GStreamable::destroy(stored);
    return m_icon;
}

void ODB_Mediator::set_icon(PixelMap* picture)
{
    bool had = m_icon != nullptr;
    unload_icon();
    if (picture)
    {
        if (m_db)
            m_db->put(picture, beside(ObjectDatabase::ODB_IconResourceType), false);
        m_icon = picture;
    }
    if (had || picture)
        modified();
}

void ODB_Mediator::set_icon(const char* file)
{
    if (PixelMap* picture = PixelMapTools::LoadFromFile(file))
        set_icon(picture);
}

void ODB_Mediator::unload_icon()
{
    if (m_icon)
        GStreamable::destroy(m_icon);
    m_icon = nullptr;
}

// Attributes.

void ODB_Mediator::set_attribute(ODB_ObjectAttribute* attribute, bool give_up)
{
    if (!attribute)
        return;
    if (m_db)
        m_db->put(attribute, beside(attribute->getClassName()), false);
    if (give_up)
        GStreamable::destroy(attribute);
    else
        attribute->set_mediator(this);
}

ODB_ObjectAttribute* ODB_Mediator::get_attribute(const GString& type)
{
    if (!m_db)
        return nullptr;
    GStreamable* stored = nullptr;
    try
    {
        stored = m_db->get(beside(type), false);
    }
    catch (const GException&)
    {
        return nullptr; // damaged, or of a class not loaded
    }
    ODB_ObjectAttribute* attribute = g_cast<ODB_ObjectAttribute>(stored);
    if (!attribute)
    {
        if (stored)
            GStreamable::destroy(stored);
        return nullptr;
    }
    attribute->set_mediator(this);
    return attribute;
}

ODB_ObjectAttribute* ODB_Mediator::get_attribute(const GMetaClass* meta)
{
    if (!meta || !meta->isKindOf(ODB_ObjectAttribute::gMetaClass_))
        return nullptr;
    return get_attribute(GString(meta->getName()));
}

void ODB_Mediator::get_attributes(ODB_AttributesArray& result)
{
    result.empty();
    result.setOwner(true);
    if (!m_db)
        return;
    GResourceTypeIterator types(*m_db, m_name.get_path(), m_name.get_name());
    for (types.last(); types; --types)
    {
        // Resources of a known class that is no attribute are not read.
        std::unique_ptr<char[]> stored(m_db->read_class_name(beside(*types)));
        if (!stored)
            continue;
        const GMetaClass* meta = GMetaClass::FindByName(stored.get());
        if (meta && !meta->isKindOf(ODB_ObjectAttribute::gMetaClass_))
            continue;
        if (ODB_ObjectAttribute* a = get_attribute(*types))
        {
            long at = result.insert(a);
            if (at < 0 || at >= result.getCount() || result.at(at) != a)
                GStreamable::destroy(a);
        }
    }
}

void ODB_Mediator::remove_attribute(const GString& type)
{
    if (m_db)
        m_db->remove(beside(type));
}

void ODB_Mediator::remove_attribute(const GMetaClass* meta)
{
    if (meta)
        remove_attribute(GString(meta->getName()));
}

// Stream form.

namespace
{
// A file name of an old version: read and dropped.
void SkipFileName(ipstream& is)
{
    GFile file;
    is >> file;
}

void SkipAttributes(ipstream& is)
{
    ODB_AttributesArray old;
    old.setOwner(true);
    old.read(is);
}
} // namespace

void ODB_Mediator::write(opstream& os)
{
    os.writeByte(3);
    GStreamable::write(os);
    os << m_className;
}

void ODB_Mediator::read(ipstream& is)
{
    uint8_t version = is.readByte();
    GStreamable::read(is);
    GString name;
    is >> name;
    is.check();
    set_object_class_name(name);
    switch (version)
    {
    case 0:
        SkipFileName(is);
        if (is.readByte() != 0)
            SkipAttributes(is);
        break;
    case 1:
        if (is.readByte() != 0)
            SkipFileName(is);
        if (is.readByte() != 0)
            SkipAttributes(is);
        break;
    case 2:
        if (is.readByte() != 0)
            SkipFileName(is);
        break;
    default:
        break;
    }
    is.check();
}

// --- internal objects ----------------------------------------------------------------------

G_IMPLEMENT_META(ODB_InternalObject, ODB_Mediator, &g_hGuiModule)

ODB_InternalObject::ODB_InternalObject() = default;

ODB_InternalObject::ODB_InternalObject(const GString& name, const GString& type)
    : m_data(GResourcePath(), name, type), m_mode(1)
{
}

ODB_InternalObject::ODB_InternalObject(const GResourceFullName& name) : m_data(name), m_mode(2) {}

ODB_InternalObject::~ODB_InternalObject() = default;

const GString& ODB_InternalObject::GetDefaultResourceType()
{
    static const GString type(".ODB default object's resource type");
    return type;
}

GResourceFullName ODB_InternalObject::get_resource_name()
{
    const GResourceFullName& own = get_DB_resname();
    switch (m_mode)
    {
    case 0:
        m_data = GResourceFullName(own.get_path(), own.get_name(), GetDefaultResourceType());
        break;
    case 1:
        m_data = GResourceFullName(own.get_path(), m_data.get_name(), m_data.get_type());
        break;
    default:
        break;
    }
    return m_data;
}

void ODB_InternalObject::store_object(const GStreamable* object)
{
    ODB_Mediator::store_object(object);
    const GResourceFullName& own = get_DB_resname();
    if (m_data.isEmpty())
        m_data = GResourceFullName(own.get_path(), own.get_name(), GetDefaultResourceType());
    ObjectDatabase* db = get_DB();
    if (!db)
        return;
    if (object)
        db->put(object, get_resource_name(), false);
    else
    {
        std::unique_ptr<char[]> name(db->read_class_name(get_resource_name()));
        set_object_class_name(name.get());
    }
}

GStreamable* ODB_InternalObject::get_object()
{
    ObjectDatabase* db = get_DB();
    return db ? db->get(get_resource_name(), false) : nullptr;
}

void ODB_InternalObject::remove_object()
{
    if (ObjectDatabase* db = get_DB())
        db->remove(get_resource_name());
}

void ODB_InternalObject::copy_object_from(ODB_Mediator& source)
{
    ODB_InternalObject* from = g_cast<ODB_InternalObject>(&source);
    ObjectDatabase* db = get_DB();
    if (!from || !db || !from->get_DB())
        return;
    GResourceFullName mine = get_resource_name(), theirs = from->get_resource_name();
    auto besideItsMediator = [](const GResourceFullName& data, const GResourceFullName& own)
    { return data.get_path() == own.get_path() && data.get_name() == own.get_name(); };
    // The database copies the resources beside the mediator itself.
    if (besideItsMediator(mine, get_DB_resname()) &&
        besideItsMediator(theirs, from->get_DB_resname()))
        return;
    db->copy_from(mine, *from->get_DB(), theirs);
}

void ODB_InternalObject::write(opstream& os)
{
    os.writeByte(3);
    ODB_Mediator::write(os);
    os << m_data;
    os.writeByte(uint8_t(m_mode));
}

void ODB_InternalObject::read(ipstream& is)
{
    uint8_t version = is.readByte();
    ODB_Mediator::read(is);
    switch (version)
    {
    case 0:
    {
        GString name, type;
        is >> name >> type;
        m_data = GResourceFullName(GResourcePath(), name, type);
        m_mode = 1;
        break;
    }
    case 1:
        is >> m_data;
        m_mode = 0;
        break;
    case 2:
        is >> m_data;
        m_mode = is.readByte() != 0 ? 2 : 0;
        break;
    default:
        is >> m_data;
        m_mode = is.readByte();
        if (m_mode > 2)
            throw InvalidPStream_Exception("Unknown placement of an internal object");
        break;
    }
    is.check();
}

// --- the mediators' array --------------------------------------------------------------------

ODB_MediatorsArray::ODB_MediatorsArray() : GSortedCollection(0, 16, false)
{
    setDuplicates(true);
}

ODB_MediatorsArray::ODB_MediatorsArray(const ODB_MediatorsArray& other)
    : GSortedCollection(0, 16, false)
{
    setDuplicates(true);
    for (long i = 0; i < other.getCount(); ++i)
        at_insert(i, &other.at(i));
}

ODB_MediatorsArray& ODB_MediatorsArray::operator=(const ODB_MediatorsArray& other)
{
    if (this != &other)
    {
        remove_all();
        for (long i = 0; i < other.getCount(); ++i)
            at_insert(i, &other.at(i));
    }
    return *this;
}

ODB_MediatorsArray::~ODB_MediatorsArray()
{
    remove_all();
}

const void* ODB_MediatorsArray::keyOf(const void* item) const
{
    return &static_cast<const ODB_Mediator*>(item)->get_DB_key();
}

int ODB_MediatorsArray::compare(const void* key1, const void* key2) const
{
    return std::strcmp(static_cast<const GString*>(key1)->c_str(),
                       static_cast<const GString*>(key2)->c_str());
}

void ODB_MediatorsArray::freeItem(void*) {}

long ODB_MediatorsArray::find(const GString& name) const
{
    long index = -1;
    return search(&name, index) ? index : -1;
}

void ODB_MediatorsArray::get_names(GStringCollection& names) const
{
    names.empty();
    names.setOwner(true);
    for (long i = 0; i < getCount(); ++i)
        names.append(at(i).get_DB_key());
}

// --- attributes ------------------------------------------------------------------------------

G_IMPLEMENT_ABSTRACT_META(ODB_ObjectAttribute, GStreamable, &g_hGuiModule)

ODB_ObjectAttribute::~ODB_ObjectAttribute() = default;

ObjectDatabase* ODB_ObjectAttribute::get_DB() const
{
    return m_mediator ? m_mediator->get_DB() : nullptr;
}

void ODB_ObjectAttribute::get_DB_resname(GResourceFullName& name) const
{
    if (m_mediator)
        name = GResourceFullName(m_mediator->get_DB_resname().get_path(), m_mediator->get_DB_key(),
                                 getClassName());
    else
        name = GResourceFullName(GResourcePath(), "", getClassName());
}

void ODB_ObjectAttribute::modified()
{
    ObjectDatabase* db = get_DB();
    if (!db)
        return;
    GResourceFullName name;
    get_DB_resname(name);
    db->put(this, name, false);
}

void ODB_ObjectAttribute::write(opstream& os)
{
    os.writeByte(0);
    GStreamable::write(os);
}

void ODB_ObjectAttribute::read(ipstream& is)
{
    is.readByte();
    GStreamable::read(is);
}

G_IMPLEMENT_ABSTRACT_META(ODB_UnknownAttribute, ODB_ObjectAttribute, &g_hGuiModule)

ODB_UnknownAttribute::ODB_UnknownAttribute(void* content, long size)
    : m_content(static_cast<char*>(content)), m_size(size)
{
}

ODB_UnknownAttribute::~ODB_UnknownAttribute()
{
    delete[] m_content;
}

// --- the attributes' array -------------------------------------------------------------------

ODB_AttributesArray::ODB_AttributesArray() : GSortedCollection(0, 2, false) {}

ODB_AttributesArray::~ODB_AttributesArray()
{
    shut_down();
}

const void* ODB_AttributesArray::keyOf(const void* item) const
{
    return static_cast<const ODB_ObjectAttribute*>(item)->getMetaClass();
}

int ODB_AttributesArray::compare(const void* key1, const void* key2) const
{
    return key1 < key2 ? -1 : key1 > key2 ? 1 : 0;
}

void ODB_AttributesArray::freeItem(void* item)
{
    if (item)
        GStreamable::destroy(static_cast<ODB_ObjectAttribute*>(item));
}

ODB_ObjectAttribute* ODB_AttributesArray::find(const GMetaClass* meta) const
{
    for (long i = 0; i < getCount(); ++i)
        if (at(i)->getMetaClass() == meta)
            return at(i);
    return nullptr;
}

void ODB_AttributesArray::write(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(getCount()));
    for (long i = 0; i < getCount(); ++i)
    {
        ODB_ObjectAttribute* a = at(i);
        if (a->hasTheSameClassAs(ODB_UnknownAttribute::gMetaClass_))
        {
            auto* unknown = static_cast<ODB_UnknownAttribute*>(a);
            os.writeDWord(uint32_t(unknown->get_size()));
            os.writeBytes(unknown->get_content(), size_t(unknown->get_size()));
            continue;
        }
        ompstream record;
        record.writeStreamablePointer(a, false);
        long n = record.tellp();
        os.writeDWord(uint32_t(n));
        os.writeBytes(record.buffer(), size_t(n));
    }
}

void ODB_AttributesArray::read(ipstream& is)
{
    empty();
    is.readByte();
    uint32_t count = is.readDWord();
    is.check();
    is.checkCount(count, 4);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t size = is.readDWord();
        is.check();
        is.checkCount(size, 1);
        std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
        if (is.readBytes(bytes.get(), size) != size)
            is.check();
        is.check();
        ODB_ObjectAttribute* attribute = nullptr;
        try
        {
            impstream record(bytes.get(), long(size), IO_Read);
            attribute = record.readPointer<ODB_ObjectAttribute>();
        }
        catch (const UnknownStreamableType_Exception&)
        {
            attribute = new ODB_UnknownAttribute(bytes.release(), long(size));
        }
        if (attribute)
            at_insert(getCount(), attribute);
    }
}
