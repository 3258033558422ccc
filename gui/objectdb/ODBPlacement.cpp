// Database placements, the database file format, external objects and
// references.
#include "gui/objectdb/ODBPlacement.h"

#include "gui/GuiModule.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
GResourceFullName MediatorName(const GResourcePath& folder, const char* name)
{
    return GResourceFullName(folder, name, ObjectDatabase::MediatorResourceType);
}

GFile Absolute(const char* file)
{
    GFile f(file);
    if (!f.isEmpty())
        f.expand();
    return f;
}
} // namespace

// --- database placements -------------------------------------------------------------------

G_IMPLEMENT_META_BUILDER(ODB_ObjectPlacement, GObjectPlacement, &g_hGuiModule,
                         &ODB_ObjectPlacement::Build)

GRTTIObject* ODB_ObjectPlacement::Build()
{
    return new ODB_ObjectPlacement;
}

ODB_ObjectPlacement::ODB_ObjectPlacement() = default;

ODB_ObjectPlacement::ODB_ObjectPlacement(const char* file, const GResourcePath& folder,
                                         const GString& name)
    : GObjectPlacement(Absolute(file)), m_name(MediatorName(folder, name))
{
}

ODB_ObjectPlacement::ODB_ObjectPlacement(const ObjectDatabase& database,
                                         const GResourcePath& folder, const GString& name)
    : GObjectPlacement(database.get_filename()), m_name(MediatorName(folder, name))
{
}

ODB_ObjectPlacement::ODB_ObjectPlacement(const char* file, const GResourceFullName& name)
    : GObjectPlacement(Absolute(file)), m_name(name)
{
}

ODB_ObjectPlacement::ODB_ObjectPlacement(const ObjectDatabase& database,
                                         const GResourceFullName& name)
    : GObjectPlacement(database.get_filename()), m_name(name)
{
}

ODB_ObjectPlacement::~ODB_ObjectPlacement() = default;

GFile ODB_ObjectPlacement::get_filename() const
{
    return m_filename;
}

bool ODB_ObjectPlacement::place_exists()
{
    if (m_filename.isEmpty() || !m_filename.exists())
        return false;
    ObjectDatabase db(m_filename, IO_Read);
    return db.object_exists(m_name);
}

bool ODB_ObjectPlacement::change_not_exists()
{
    if (m_filename.isEmpty())
        return false;
    m_filename.redirect();
    if (!m_filename.exists())
        if (GObjectFilePlacement::AskFunction ask = GObjectFilePlacement::s_AskFunction)
        {
            GFile asked = m_filename;
            if (ask(asked))
                m_filename = Absolute(asked);
        }
    return place_exists();
}

GObject* ODB_ObjectPlacement::get_object(bool shared)
{
    if (m_filename.isEmpty() || !m_filename.exists())
        return nullptr;
    ObjectDatabase db(m_filename, IO_Read);
    GStreamable* object = db.get_object(m_name);
    if (shared && object)
        set_shared_object(object);
    return object;
}

const GMetaClass* ODB_ObjectPlacement::get_object_class_id()
{
    if (m_filename.isEmpty() || !m_filename.exists())
        return nullptr;
    ObjectDatabase db(m_filename, IO_Read);
    ODB_Mediator* m = db.get_mediator(m_name);
    return m ? m->get_object_class_identifier() : nullptr;
}

bool ODB_ObjectPlacement::put_object(GObject* object, bool shared)
{
    GStreamable* s = g_cast<GStreamable>(object);
    if (!s || m_filename.isEmpty())
        return false;
    ObjectDatabase db(m_filename, IO_ReadWrite);
    if (!db.is_writable())
        return false;
    ODB_Mediator* m = db.get_mediator(m_name);
    db.append_object(s, m_name, m ? m : new ODB_InternalObject);
    if (db.error() != 0)
        return false;
    GObjectPlacement::put_object(object, shared);
    return db.error() == 0;
}

bool ODB_ObjectPlacement::copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to,
                                              bool& ok)
{
    auto* source = g_cast<ODB_ObjectPlacement>(&from);
    auto* target = g_cast<ODB_ObjectPlacement>(&to);
    ok = false;
    if (!source || !target)
        return false;
    ObjectDatabase out(target->m_filename, IO_ReadWrite);
    ObjectDatabase in(source->m_filename, IO_Read);
    in.copy_object_to(source->m_name, out, target->m_name);
    ok = in.get_server() && out.get_server() && in.error() == 0 && out.error() == 0 &&
         out.object_exists(target->m_name);
    if (ok)
        to.GObjectPlacement::put_object(nullptr, false);
    return true;
}

bool ODB_ObjectPlacement::remove_object()
{
    if (m_filename.isEmpty())
        return false;
    GObjectPlacement::put_object(nullptr, false);
    ObjectDatabase db(m_filename, IO_ReadWrite);
    db.remove_object(m_name);
    return db.error() == 0;
}

bool ODB_ObjectPlacement::compare_items(const GObjectPlacement* other) const
{
    auto* o = g_cast<ODB_ObjectPlacement>(other);
    return o && same_class_as(other) && m_filename.compare(o->m_filename) == 0 &&
           m_name == o->m_name;
}

void ODB_ObjectPlacement::get_readable_form(GString& text) const
{
    text = m_filename + "<" + m_name.get_path().get_readable_form() + m_name.get_name() + ">";
}

GStreamable* ODB_ObjectPlacement::clone(bool) const
{
    return new ODB_ObjectPlacement(*this);
}

void ODB_ObjectPlacement::write(opstream& os)
{
    os.writeByte(1);
    GObjectPlacement::write(os);
    os << m_filename << m_name;
}

void ODB_ObjectPlacement::read(ipstream& is)
{
    uint8_t version = is.readByte();
    GObjectPlacement::read(is);
    is >> m_filename;
    if (version >= 1)
        is >> m_name;
    else
    {
        GString name;
        is >> name;
        m_name = MediatorName(GResourcePath(), name);
    }
    is.check();
    if (!m_filename.isEmpty())
    {
        if (!m_filename.exists())
            m_filename.redirect();
        m_filename.expand();
    }
}

// --- databases as object files ---------------------------------------------------------------

ODB_ObjectDatabaseFormat::~ODB_ObjectDatabaseFormat() = default;

unsigned char ODB_ObjectDatabaseFormat::write_object(const char*, GStreamable*) const
{
    return 0;
}

GStreamable* ODB_ObjectDatabaseFormat::read_object(const char* file) const
{
    if (!ResourceFile::IsValidToRead(file))
        return nullptr;
    auto* db = new ObjectDatabase(file, IO_ReadWrite);
    if (db->get_server() && db->error() == 0)
        return db;
    GStreamable::destroy(db);
    return nullptr;
}

GString ODB_ObjectDatabaseFormat::read_object_class_name(const char* file) const
{
    return ResourceFile::IsValidToRead(file) ? GString(ObjectDatabase::gMetaClass_.getName())
                                             : GString();
}

namespace
{
const ODB_ObjectDatabaseFormat theDatabaseFormat{};

// A name read from a library must stay inside the library's folder tree.
bool StaysInside(const GFile& name)
{
    if (name.isEmpty() || GFile::IsAbsolute(name))
        return false;
    GString normal = GFile::Normalize(name);
    const char* p = normal.c_str();
    if (*p == '~')
        return false;
    for (;;)
    {
        const char* slash = std::strchr(p, '/');
        size_t n = slash ? size_t(slash - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return false;
        if (!slash)
            return true;
        p = slash + 1;
    }
}

bool Usable(const GFile& file)
{
    return !file.isEmpty() && !FileSystem::HasWildcards(file) && !file.get_name().isEmpty() &&
           !file.is_directory();
}
} // namespace

// --- external objects ------------------------------------------------------------------------

G_IMPLEMENT_META_BUILDER(ODB_ExternalObject, ODB_Mediator, &g_hGuiModule,
                         []() -> GRTTIObject* { return new ODB_ExternalObject(nullptr); })

ODB_ExternalObject::ODB_ExternalObject(const GObjectPlace& place) : m_place(place) {}

ODB_ExternalObject::ODB_ExternalObject(const char* file) : m_pending(file) {}

ODB_ExternalObject::ODB_ExternalObject(const ODB_ExternalObject& other)
    : ODB_Mediator(other), m_place(other.m_place), m_pending(other.m_pending),
      m_pendingStored(other.m_pendingStored)
{
}

ODB_ExternalObject::~ODB_ExternalObject() = default;

const ODB_ObjectDatabaseFormat& ODB_ExternalObject::ObjectDatabaseFormat()
{
    return theDatabaseFormat;
}

GFile ODB_ExternalObject::get_filename() const
{
    if (g_cast<GObjectFilePlacement>(m_place.get_placement()))
        return m_place.get_filename();
    return GFile();
}

namespace
{
// A name against the database file: absolute names stay, relative ones
// go beside the database (or into it, when the database name is a folder).
GFile Resolve(const GFile& name, const ObjectDatabase* db)
{
    if (GFile::IsAbsolute(name) || !db)
        return name;
    const GFile& database = db->get_filename();
    if (database.is_directory())
        return GFile(database, name);
    return GFile(database.get_directory(), name);
}
} // namespace

void ODB_ExternalObject::convert_filename()
{
    ObjectDatabase* db = get_DB();
    if (m_pending.isEmpty() || !db)
        return;
    GFile name = m_pending;
    bool stored = m_pendingStored;
    m_pending.clear();
    m_pendingStored = false;
    if (stored && !StaysInside(name))
    {
        m_place.set_placement(nullptr); // refused: never opened
        return;
    }
    GFile resolved = Resolve(name, db);
    resolved.expand();
    if (stored)
    {
        GFile folder(db->get_folder());
        folder.expand();
        GFile inside = resolved;
        // Nor is the library file itself: removing the object would delete it.
        GFile database = db->get_filename();
        database.expand();
        if (folder.isEmpty() || !inside.shrink(folder) || resolved.compare(database) == 0)
        {
            m_place.set_placement(nullptr);
            return;
        }
    }
    m_place.set_placement(new GObjectFilePlacement(resolved, true, nullptr));
}

void ODB_ExternalObject::make_filename(const GObjectPlace& place, bool force)
{
    if (!force && Usable(get_filename()))
        return;
    ObjectDatabase* db = get_DB();
    if (!db || db->get_filename().isEmpty())
        return;
    GFile name;
    if (g_cast<GObjectFilePlacement>(place.get_placement()))
        name = place.get_filename();
    GFile file = Resolve(name, db);
    bool chosen = false;
    if (!file.exists())
    {
        GFile folder(file.get_directory());
        if (!folder.isEmpty() && !folder.exists() && FileSystem::CreateDirectory(folder))
            chosen = true;
    }
    if (!chosen)
    {
        GString dir = db->get_folder();
        GFile lobjs(dir, "LOBJS");
        file = FileSystem::CreateDirectory(lobjs) ? GFile(lobjs, "*.lob") : GFile(dir, "*.lob");
        if (!Usable(file) || file.exists())
        {
            GString text = file;
            GString just = file.get_name();
            if (FileSystem::HasWildcards(just))
            {
                std::string s = just.str();
                size_t star = s.find('*');
                if (star != std::string::npos)
                    s.replace(star, 1, "????????");
                file.replace_name(s.c_str());
            }
            else if (file.is_directory())
                file = GFile(file, "????????");
            else
                file.replace_name("????????");
            GString unique = file;
            if (FileSystem::UniqueName(unique, '?'))
                file = unique;
        }
        file.expand();
    }
    m_place.set_placement(new GObjectFilePlacement(file, true, nullptr));
}

GStreamable* ODB_ExternalObject::get_object()
{
    GObject* object = m_place.get(false);
    GStreamable* s = g_cast<GStreamable>(object);
    if (!s && object)
        delete object;
    return s;
}

namespace
{
// Inside the library's folder tree, and not the library file itself.
bool InsideFolderOf(const GFile& file, const ObjectDatabase& db)
{
    GFile folder(db.get_folder()), name(file), database(db.get_filename());
    folder.expand();
    database.expand();
    return !folder.isEmpty() && !name.isEmpty() && name.expand().compare(database) != 0 &&
           name.shrink(folder) && StaysInside(name);
}
} // namespace

void ODB_ExternalObject::store_object(const GStreamable* object)
{
    ODB_Mediator::store_object(object);
    make_filename(m_place, false);
    // A library records only files inside its folder tree (others are
    // refused when read back): an object placed elsewhere, or on the
    // library file itself, goes to LOBJS.
    if (object && get_DB() && !m_place.is_empty() && !InsideFolderOf(get_filename(), *get_DB()))
        make_filename(GObjectPlace(), true);
    if (object)
    {
        if (!m_place.is_empty())
            m_place.put(const_cast<GStreamable*>(object), false);
    }
    else
    {
        const GMetaClass* meta = m_place.get_class();
        set_object_class_name(meta ? meta->getName() : "");
    }
}

void ODB_ExternalObject::remove_object()
{
    GFile file = get_filename();
    if (file.isEmpty())
        return;
    if (ObjectDatabase* db = get_DB())
    {
        // A file another object still uses stays.
        ODB_MediatorsArray all;
        db->get_contents(GResourcePath(), all, true);
        for (long i = 0; i < all.getCount(); ++i)
        {
            auto* other = g_cast<ODB_ExternalObject>(&all.at(i));
            if (other && other != this && other->get_filename().compare(file) == 0)
                return;
        }
    }
    m_place.remove();
}

void ODB_ExternalObject::copy_object_from(ODB_Mediator& source)
{
    auto* from = g_cast<ODB_ExternalObject>(&source);
    if (!from)
        return;
    make_filename(from->m_place, true);
    if (!m_place.is_empty())
        from->m_place.copy_to(m_place);
}

bool ODB_ExternalObject::equals(const ODB_Mediator& other) const
{
    auto* o = g_cast<ODB_ExternalObject>(&other);
    return ODB_Mediator::equals(other) && o && m_place == o->m_place;
}

void ODB_ExternalObject::set_DB(ObjectDatabase* database)
{
    ODB_Mediator::set_DB(database);
    convert_filename();
}

void ODB_ExternalObject::write(opstream& os)
{
    os.writeByte(0);
    ODB_Mediator::write(os);
    GFile file = get_filename();
    if (!file.isEmpty())
    {
        if (ObjectDatabase* db = get_DB())
            db->shrink_filename(file);
    }
    else
        file = m_pending;
    os << file;
}

void ODB_ExternalObject::read(ipstream& is)
{
    is.readByte();
    ODB_Mediator::read(is);
    is >> m_pending;
    is.check();
    m_pendingStored = true;
    m_place.set_placement(nullptr);
}

// --- references ------------------------------------------------------------------------------

G_IMPLEMENT_META_BUILDER(ODB_ReferenceToObject, ODB_Mediator, &g_hGuiModule,
                         &ODB_ReferenceToObject::Build)

GRTTIObject* ODB_ReferenceToObject::Build()
{
    return new ODB_ReferenceToObject;
}

ODB_ReferenceToObject::ODB_ReferenceToObject()
    : m_refDB(nullptr, IO_ReadWrite), m_refName(MediatorName(GResourcePath(), ""))
{
}

ODB_ReferenceToObject::ODB_ReferenceToObject(const char* file, const GResourceFullName& name)
    : m_refDB(nullptr, IO_ReadWrite), m_refFile(Absolute(file)), m_refName(name)
{
}

ODB_ReferenceToObject::ODB_ReferenceToObject(const ObjectDatabase& database,
                                             const GResourceFullName& name)
    : m_refDB(nullptr, IO_ReadWrite), m_refFile(database.get_filename()), m_refName(name)
{
}

ODB_ReferenceToObject::ODB_ReferenceToObject(const ODB_ReferenceToObject& other)
    : ODB_Mediator(other), m_refDB(nullptr, IO_ReadWrite), m_refFile(other.m_refFile),
      m_refName(other.m_refName), m_same(other.m_same)
{
}

ODB_ReferenceToObject::~ODB_ReferenceToObject()
{
    m_refDB.close();
}

GFile ODB_ReferenceToObject::get_referenced_DB_filename() const
{
    if (m_same && get_DB())
        return get_DB()->get_filename();
    return m_refFile;
}

bool ODB_ReferenceToObject::open_referenced(const GFile& file, int mode)
{
    // Only an existing library is opened: a reference never makes a file.
    if (file.isEmpty() || !file.exists() || !ResourceFile::IsValidToRead(file))
    {
        m_refDB.close();
        return false;
    }
    if (m_refDB.is_open() && m_refDB.get_filename().compare(file) == 0 &&
        (m_refDB.io_mode() & mode) == mode)
        return true;
    return m_refDB.open(file, mode);
}

ODB_Mediator* ODB_ReferenceToObject::get_host_mediator()
{
    std::vector<const ODB_ReferenceToObject*> seen{this};
    ODB_ReferenceToObject* current = this;
    for (;;)
    {
        ObjectDatabase* where = current->m_same              ? current->get_DB()
                                : current->m_refDB.is_open() ? &current->m_refDB
                                                             : nullptr;
        if (!where)
            return nullptr;
        ODB_Mediator* m = where->get_mediator(current->m_refName);
        if (!m)
            return nullptr;
        if (!m->is_reference())
            return m;
        auto* next = g_cast<ODB_ReferenceToObject>(m);
        if (!next || std::find(seen.begin(), seen.end(), next) != seen.end())
            return nullptr; // the chain comes back
        seen.push_back(next);
        current = next;
    }
}

GStreamable* ODB_ReferenceToObject::get_object()
{
    ODB_Mediator* host = get_host_mediator();
    return host ? host->get_object() : nullptr;
}

void ODB_ReferenceToObject::store_object(const GStreamable* object)
{
    ODB_Mediator::store_object(object);
    if (ODB_Mediator* host = get_host_mediator())
        set_object_class_name(host->get_object_class_name());
}

void ODB_ReferenceToObject::set_icon(PixelMap* picture)
{
    if (ODB_Mediator* host = get_host_mediator())
        host->set_icon(picture);
    else if (picture)
        GStreamable::destroy(picture);
}

PixelMap* ODB_ReferenceToObject::get_icon()
{
    ODB_Mediator* host = get_host_mediator();
    return host ? host->get_icon() : nullptr;
}

void ODB_ReferenceToObject::unload_icon()
{
    if (ODB_Mediator* host = get_host_mediator())
        host->unload_icon();
}

void ODB_ReferenceToObject::set_DB(ObjectDatabase* database)
{
    ODB_Mediator::set_DB(database);
    if (!database)
    {
        m_refDB.close();
        return;
    }
    if (!m_same && m_refFile.compare(database->get_filename()) == 0)
        m_same = 1;
    if (!m_same)
    {
        int mode = database->io_mode() ? database->io_mode() : IO_Read;
        open_referenced(m_refFile, mode);
        ODB_Mediator* host = get_host_mediator();
        if (host && host->get_DB() && host->get_DB()->get_server() != m_refDB.get_server())
        {
            // The chain leads on to a third file: refer to the object itself.
            m_refFile = host->get_DB()->get_filename();
            m_refName = host->get_DB_resname();
            if (m_refFile.compare(database->get_filename()) == 0)
                m_same = 1;
        }
        if (!m_same)
        {
            open_referenced(m_refFile, mode);
            return;
        }
    }
    m_refDB.close();
    m_refFile.clear();
}

void ODB_ReferenceToObject::write(opstream& os)
{
    os.writeByte(2);
    ODB_Mediator::write(os);
    os.writeByte(m_same ? 1 : 0);
    if (!m_same)
        os << m_refFile;
    os << m_refName;
}

void ODB_ReferenceToObject::read(ipstream& is)
{
    uint8_t version = is.readByte();
    ODB_Mediator::read(is);
    m_same = version < 2 ? 0 : (is.readByte() != 0 ? 1 : 0);
    if (!m_same)
    {
        is >> m_refFile;
        if (!m_refFile.isEmpty() && !m_refFile.exists())
            m_refFile.redirect();
    }
    if (version >= 1)
        is >> m_refName;
    else
    {
        GString name;
        is >> name;
        m_refName = MediatorName(GResourcePath(), name);
    }
    is.check();
}
