// Object databases, their options and the conversions of loaded objects.
#include "gui/objectdb/ObjectDatabase.h"

#include "gui/GuiModule.h"

#include "base/GException.h"
#include "base/Locks.h"
#include "base/pstream.h"

#include <mutex>
#include <vector>

// --- options -------------------------------------------------------------------------------

G_IMPLEMENT_META(ODB_Options, GStreamable, &g_hGuiModule)

ODB_Options::ODB_Options() : m_defaultMediator(&ODB_InternalObject::gMetaClass_) {}

ODB_Options::~ODB_Options() = default;

void ODB_Options::write(opstream& os)
{
    // The stream form is this byte, the base part, then the mediator class. read takes them in the
    // same order, so a change on one side needs the same change on the other.
    os.writeByte(0);
    GStreamable::write(os);
    os << m_defaultMediator;
}

void ODB_Options::read(ipstream& is)
{
    // The byte is consumed and its value ignored; skipping it would shift everything read after
    // it.
    is.readByte();
    GStreamable::read(is);
    is >> m_defaultMediator;
}

// --- conversions ---------------------------------------------------------------------------

namespace
{
struct Conversions
{
    std::mutex lock;
    // Null until the first AddConversion and again after DestroyConversions, so every user tests
    // it under the lock.
    TGCollection<ObjectDatabase::ConversionObject>* list = nullptr;

    static Conversions& Get()
    {
        // Allocated once and not deleted, so DestroyConversions can still take the mutex whatever
        // order static objects are destroyed in.
        static Conversions* conversions = new Conversions; // used until the library unloads
        return *conversions;
    }

    // Copies the pointers under the lock and lets it go before any conversion runs. A conversion
    // may therefore call AddConversion or RemoveConversion from its hooks without blocking on this
    // non-recursive mutex. The copies own nothing.
    std::vector<ObjectDatabase::ConversionObject*> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<ObjectDatabase::ConversionObject*> all;
        if (list)
            for (long i = 0; i < list->getCount(); ++i)
                all.push_back(list->at(i));
        return all;
    }
};

void DestroyConversions()
{
    Conversions& c = Conversions::Get();
    std::lock_guard<std::mutex> guard(c.lock);
    delete c.list;
    // Cleared so that a later snapshot comes back empty instead of reading a deleted list, and a
    // later AddConversion starts a new one.
    c.list = nullptr;
}

const GModuleDtor conversionsDtor(&DestroyConversions);

// Serves as both the name and the type of the options resource, which lies in the root folder.
const GString kOptionsName(".ODB options");
} // namespace

ObjectDatabase::ConversionObject::~ConversionObject() = default;

// Does nothing by default, so a conversion that works only on the loaded object need not override
// it.
void ObjectDatabase::ConversionObject::prepare_to_loading(ObjectDatabase&, const GResourceFullName&)
{
}

// Null is ignored. A load already under way works on its own snapshot and does not see the new
// entry.
void ObjectDatabase::AddConversion(ConversionObject* conversion)
{
    if (!conversion)
        return;
    Conversions& c = Conversions::Get();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.list)
        c.list = new TGCollection<ConversionObject>(0, 2, true);
    c.list->insert(conversion);
}

// A load that took its snapshot earlier still calls this conversion, so the caller must keep it
// alive until such loads have ended.
void ObjectDatabase::RemoveConversion(ConversionObject* conversion)
{
    Conversions& c = Conversions::Get();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.list && conversion)
        c.list->remove(conversion);
}

// --- the database --------------------------------------------------------------------------

const GString ObjectDatabase::MediatorResourceType(".ODB mediators");
// remove_object spares resources of this type; pack drops those left without a mediator.
const GString ObjectDatabase::ODB_IconResourceType(".ODB icon");
const GCallBackReason ObjectDatabase::Reason_MediatorModified = GCallBackReason::Unique();

// The builder makes a database without a file; read then fills it from the stream.
G_IMPLEMENT_META_BUILDER(ObjectDatabase, ResourceFile, &g_hGuiModule,
                         []() -> GRTTIObject* { return new ObjectDatabase(nullptr, IO_ReadWrite); })

ObjectDatabase::ObjectDatabase(const char* file, int mode) : ResourceFile(file, mode)
{
    register_callback();
    // Calls the base directly because the override in this class does nothing.
    ResourceFile::set_type(MediatorResourceType);
}

ObjectDatabase::ObjectDatabase(const ObjectDatabase& other) : ResourceFile(other)
{
    // Registration is tied to the object's address, so a copy needs its own.
    register_callback();
}

ObjectDatabase& ObjectDatabase::operator=(const ObjectDatabase& other)
{
    // Assigning a database to itself must not reach close, which would shut the very file to be
    // shared.
    if (this != &other)
    {
        // Must come before the base assignment: close finds the attached mediators and their heir
        // through the old server.
        close();
        ResourceFile::operator=(other);
        m_options = other.m_options;
    }
    return *this;
}

ObjectDatabase::~ObjectDatabase()
{
    // Unregistered first, with the same three values as in register_callback, so that no rename
    // notice reaches a database being torn down.
    ResourceFile::UnRegisterCallback(Reason_DirectoryRenamed, &ResFileCallBackFunc, this);
    // Has to happen here, since the base destructor can no longer run this class's close and the
    // mediators would keep pointing at a dead database.
    close();
    // These options were not handed to the file, so this object still owns them.
    if (m_unstoredOptions)
        GStreamable::destroy(m_unstoredOptions);
}

void ObjectDatabase::register_callback()
{
    ResourceFile::RegisterCallback(Reason_DirectoryRenamed, &ResFileCallBackFunc, this);
}

bool ObjectDatabase::open(const char* name, int mode)
{
    // Mediators attached for the old file are detached or handed on before the base switches to
    // the new one.
    close();
    return ResourceFile::open(name, mode);
}

// Deliberately empty: the listing and lookup code relies on mediators being stored under one fixed
// type. The constructor sets it through the base.
void ObjectDatabase::set_type(const char*) {}

bool ObjectDatabase::IsMediatorType(const GString& type)
{
    return type == MediatorResourceType;
}

GString ObjectDatabase::get_folder() const
{
    return get_filename().get_directory();
}

void ObjectDatabase::shrink_filename(GFile& file) const
{
    GString folder = get_folder();
    if (!folder.isEmpty())
        file.shrink(folder);
}

namespace
{
// The overloads taking a folder and a name build their key here, so an object is addressed by the
// resource of its mediator.
GResourceFullName DatabaseMediatorName(const GResourcePath& folder, const char* name)
{
    return GResourceFullName(folder, name, ObjectDatabase::MediatorResourceType);
}
} // namespace

bool ObjectDatabase::object_exists(const char* name) const
{
    return object_exists(get_current_directory(), name);
}

bool ObjectDatabase::object_exists(const GResourcePath& folder, const char* name) const
{
    return object_exists(DatabaseMediatorName(folder, name));
}

bool ObjectDatabase::object_exists(const GResourceFullName& name) const
{
    return exist(name);
}

// Looking up.

void ObjectDatabase::attach(ODB_Mediator* mediator, const GResourceFullName& name)
{
    mediator->set_DB(this);
    mediator->set_DB_resname(name);
}

ODB_Mediator* ObjectDatabase::get_mediator(const char* name)
{
    return get_mediator(get_current_directory(), name);
}

ODB_Mediator* ObjectDatabase::get_mediator(const GResourcePath& folder, const char* name)
{
    return get_mediator(DatabaseMediatorName(folder, name));
}

// Returns null when the resource is missing, damaged or not a mediator. A mediator just read is
// attached to this database before it is handed out.
ODB_Mediator* ObjectDatabase::get_mediator(const GResourceFullName& name)
{
    GStreamable* stored = nullptr;
    try
    {
        stored = get(name, true);
    }
    catch (const GException&)
    {
        return nullptr; // damaged: the file's error tells
    }
    ODB_Mediator* mediator = g_cast<ODB_Mediator>(stored);
    // A cached mediator may already belong to another client of the same file. It stays with that
    // client, whose close passes it on.
    if (mediator && !mediator->get_DB())
    {
        // Just read: its full name is the resource's own.
        mediator->set_DB_resname(name);
        mediator->set_DB(this);
    }
    return mediator;
}

// Appending.

void ObjectDatabase::append_object(const GStreamable* object, const char* name,
                                   ODB_Mediator* mediator)
{
    append_object(object, get_current_directory(), name, mediator);
}

void ObjectDatabase::append_object(const GStreamable* object, const GResourcePath& folder,
                                   const char* name, ODB_Mediator* mediator)
{
    append_object(object, DatabaseMediatorName(folder, name), mediator);
}

// Takes over the mediator in every case, including failure: it ends up in the file's cache or is
// destroyed.
void ObjectDatabase::append_object(const GStreamable* object, const GResourceFullName& name,
                                   ODB_Mediator* mediator)
{
    if (!mediator)
        mediator = new ODB_InternalObject;
    if (!is_writable())
    {
        // Nothing is written, not even an external object's own file; the
        // file's write error tells.
        put(mediator, name, false);
        // The caller may have passed the very mediator the file holds under this name; that one
        // belongs to the cache and must survive.
        if (mediator != get_cached(name))
            GStreamable::destroy(mediator);
        return;
    }
    ODB_Mediator* old = get_mediator(name);
    try
    {
        // Name and database are set before store_object, because a mediator such as
        // ODB_InternalObject derives the place of its data from them.
        mediator->set_DB_resname(name);
        mediator->set_DB(this);
        // An unequal old mediator may keep its data elsewhere, so that data is removed with it.
        // This precedes store_object because remove_object deletes the resources beside the
        // mediator and would take the new data too. An equal mediator is simply stored over.
        if (old && old != mediator && *old != *mediator)
            remove_object(name);
        mediator->store_object(object);
    }
    catch (...)
    {
        if (mediator != get_cached(name))
            GStreamable::destroy(mediator);
        throw;
    }
    // Written last, once store_object has recorded the object's class in the mediator; if storing
    // throws, the new mediator is not put into the file.
    put(mediator, name, true);
}

// Loading.

GStreamable* ObjectDatabase::get_object(const char* name)
{
    return get_object(get_current_directory(), name);
}

GStreamable* ObjectDatabase::get_object(const GResourcePath& folder, const char* name)
{
    return get_object(DatabaseMediatorName(folder, name));
}

GStreamable* ObjectDatabase::get_object(const GResourceFullName& name)
{
    ODB_Mediator* mediator = get_mediator(name);
    if (!mediator || !get_server())
        return nullptr;
    // Taken before the server's lock, so this thread does not hold the list's mutex while waiting
    // for the server.
    std::vector<ConversionObject*> conversions = Conversions::Get().snapshot();
    GSingleLock lock(get_server()->getLock());
    // Both passes run from the end of the list. With A and B in the list, B prepares before A, and
    // after loading A receives what B returned.
    for (auto it = conversions.rbegin(); it != conversions.rend(); ++it)
        (*it)->prepare_to_loading(*this, name);
    GStreamable* object = mediator->get_object();
    // Runs even when the mediator gave null, so a conversion must accept a null object. Nothing
    // here frees an object that a conversion replaces.
    for (auto it = conversions.rbegin(); it != conversions.rend(); ++it)
        object = (*it)->convert_loaded_object(object, *this, name);
    return object;
}

// Removing.

void ObjectDatabase::remove_object(const char* name)
{
    remove_object(get_current_directory(), name);
}

void ObjectDatabase::remove_object(const GResourcePath& folder, const char* name)
{
    remove_object(DatabaseMediatorName(folder, name));
}

// Does nothing on a read-only file or when no mediator can be read under the name.
void ObjectDatabase::remove_object(const GResourceFullName& name)
{
    if (!is_writable())
        return;
    ODB_Mediator* mediator = get_mediator(name);
    if (!mediator)
        return;
    // The mediator clears its own data first, while it is still loaded; the loop below removes its
    // resource too.
    mediator->remove_all();
    GResourceTypeIterator types(*this, name.get_path(), name.get_name());
    // Walks backwards so that a removal does not disturb the types still to come. The icon stays,
    // which lets it survive when append_object replaces an object by one with an unequal mediator.
    for (types.last(); types; --types)
        if (*types != ODB_IconResourceType)
            remove(GResourceFullName(name.get_path(), name.get_name(), *types));
}

// Renaming.

void ObjectDatabase::rename_object(const char* old_name, const char* new_name)
{
    rename_object(get_current_directory(), old_name, get_current_directory(), new_name);
}

void ObjectDatabase::rename_object(const GResourcePath& old_folder, const char* old_name,
                                   const GResourcePath& new_folder, const char* new_name)
{
    rename_object(DatabaseMediatorName(old_folder, old_name),
                  DatabaseMediatorName(new_folder, new_name));
}

void ObjectDatabase::rename_object(const GResourceFullName& old_name,
                                   const GResourceFullName& new_name)
{
    // Only folder and name count from here on; the types inside both arguments are not used.
    if (!is_writable() || new_name.get_name().isEmpty())
        return;
    const GResourcePath& from = old_name.get_path();
    const GResourcePath& to = new_name.get_path();
    if (from == to && old_name.get_name() == new_name.get_name())
        return;
    ODB_Mediator* mediator = get_mediator(old_name);
    if (!mediator)
        return;
    // A taken name is refused: the object there would be lost.
    GResourceFullName target(to, new_name.get_name(), MediatorResourceType);
    if (exist(target))
        return;
    // What is left there (an icon of a removed object) belongs to nobody
    // and must not be adopted by the renamed object.
    GResourceTypeIterator left(*this, to, new_name.get_name());
    for (left.last(); left; --left)
        remove(GResourceFullName(to, new_name.get_name(), *left));
    mediator->set_DB_resname(target);
    GResourceTypeIterator types(*this, from, old_name.get_name());
    // Moves every type under the old name, the mediator included. An object with a mediator, an
    // icon and one attribute takes three renames, each keeping its type.
    for (types.last(); types; --types)
        rename(GResourceFullName(from, old_name.get_name(), *types),
               GResourceFullName(to, new_name.get_name(), *types));
}

// Copying.

void ObjectDatabase::copy_object_to(const char* name, ObjectDatabase& target, const char* new_name)
{
    // Both names lie in this database's current folder.
    if (target.get_server() == get_server() && GString(name) == GString(new_name))
        return;
    copy_object_to(DatabaseMediatorName(get_current_directory(), name), target,
                   DatabaseMediatorName(get_current_directory(), new_name));
}

void ObjectDatabase::copy_object_to(const GResourcePath& folder, const char* name,
                                    ObjectDatabase& target, const GResourcePath& new_folder,
                                    const char* new_name)
{
    copy_object_to(DatabaseMediatorName(folder, name), target,
                   DatabaseMediatorName(new_folder, new_name));
}

void ObjectDatabase::copy_object_to(const GResourceFullName& name, ObjectDatabase& target,
                                    const GResourceFullName& new_name)
{
    if (!get_server() || !target.get_server())
        return;
    // Copying an object onto itself is stopped here, even when the two databases are different
    // clients of one file.
    if (target.get_server() == get_server() && name == new_name)
        return;
    ODB_Mediator* source = get_mediator(name);
    if (!source)
        return;
    if (!target.is_writable())
    {
        target.put(source, new_name, false); // writes nothing: the write error
        return;
    }
    // The clone starts without a database, so it gets its new name and target before it is asked
    // to copy the data.
    ODB_Mediator* copy = g_cast<ODB_Mediator>(source->clone(true));
    if (!copy)
        return;
    ODB_Mediator* old = target.get_mediator(new_name);
    try
    {
        copy->set_DB_resname(new_name);
        copy->set_DB(&target);
        // As in append_object, an unequal predecessor goes before the new data is written, since
        // its removal clears the resources under that name.
        if (old && *old != *copy)
            target.remove_object(new_name);
        copy->copy_object_from(*source);
    }
    catch (...)
    {
        // Unlike in append_object, no cache check is needed: the clone was made here and has not
        // been put yet.
        GStreamable::destroy(copy);
        throw;
    }
    target.put(copy, new_name, true);
    GResourceTypeIterator types(*this, name.get_path(), name.get_name());
    // put has just written the mediator meant for the target; copying the source's resource over
    // it would undo that. The other types, such as icon and attributes, follow as they are.
    for (types.last(); types; --types)
        if (!IsMediatorType(*types))
            target.copy_from(GResourceFullName(new_name.get_path(), new_name.get_name(), *types),
                             *this, GResourceFullName(name.get_path(), name.get_name(), *types));
}

void ObjectDatabase::copy_to(ObjectDatabase& target)
{
    if (!get_server() || target.get_server() == get_server())
        return;
    ODB_MediatorsArray all;
    get_contents(GResourcePath(), all, true);
    // The full names are collected before the first copy, so the loop does not depend on the
    // mediators staying loaded.
    std::vector<GResourceFullName> names;
    for (long i = 0; i < all.getCount(); ++i)
        names.push_back(all.at(i).get_DB_resname());
    for (const GResourceFullName& n : names)
        copy_object_to(n, target, n);
}

// Listing.

void ObjectDatabase::get_contents(ODB_MediatorsArray& result, bool recursive)
{
    get_contents(get_current_directory(), result, recursive);
}

void ObjectDatabase::get_contents(const GResourcePath& folder, ODB_MediatorsArray& result,
                                  bool recursive)
{
    GResourceIterator items(*this, folder, MediatorResourceType);
    // Loads every mediator of the folder. Those that get_mediator cannot read are left out, and
    // the result is added to, not cleared first.
    for (items.last(); items; --items)
        if (ODB_Mediator* m = get_mediator(*items))
            result.insert(m);
    if (!recursive)
        return;
    GResourceDirectoryIterator folders(*this, folder);
    for (folders.last(); folders; --folders)
        get_contents(*folders, result, true);
}

void ObjectDatabase::get_cached_mediators(const GResourcePath& folder, ODB_MediatorsArray& result,
                                          bool recursive)
{
    GResourceIterator items(*this, folder, MediatorResourceType);
    // Uses get_cached instead of get_mediator, so nothing is read or attached, and a mediator
    // found here may belong to another client or to none.
    for (items.last(); items; --items)
        if (ODB_Mediator* m = g_cast<ODB_Mediator>(get_cached(*items)))
            result.insert(m);
    if (!recursive)
        return;
    GResourceDirectoryIterator folders(*this, folder);
    for (folders.last(); folders; --folders)
        get_cached_mediators(*folders, result, true);
}

void ObjectDatabase::get_names(GStringCollection& names, bool recursive)
{
    get_names(get_current_directory(), names, recursive);
}

void ObjectDatabase::get_names(const GResourcePath& folder, GStringCollection& names,
                               bool recursive)
{
    ODB_MediatorsArray all;
    // Names come from the mediators, so an object with a damaged mediator is not listed, and a
    // recursive call can yield the same name from two folders.
    get_contents(folder, all, recursive);
    all.get_names(names);
}

// Emptying, closing, packing.

void ObjectDatabase::empty()
{
    if (!is_writable())
        return;
    ODB_MediatorsArray all;
    get_contents(GResourcePath(), all, true);
    for (long i = all.getCount() - 1; i >= 0; --i)
    {
        // Gone at once, so that a file two objects share is seen unused
        // by the last of them.
        GResourceFullName name = all.at(i).get_DB_resname();
        // The name was copied first because remove may free the mediator that holds it.
        all.at(i).remove_all();
        remove(name);
    }
    ResourceFile::empty();
}

// Does nothing when no file is open, so the destructor, open, read and assignment can all call it
// freely.
void ObjectDatabase::close()
{
    if (!is_open())
        return;
    ODB_MediatorsArray cached;
    get_cached_mediators(GResourcePath(), cached, true);
    // Runs backwards because at_remove shifts later entries down. Afterwards the array holds just
    // the mediators this client had attached, all now without a database.
    for (long i = cached.getCount() - 1; i >= 0; --i)
        if (cached.at(i).get_DB() == this)
            cached.at(i).set_DB(nullptr);
        else
            cached.at_remove(i);
    // The file stays open for other databases: they take the mediators.
    ObjectDatabase* heir = nullptr;
    ResourceFileServer* server = get_server();
    // Takes the last other client that is an ObjectDatabase. With this database, a plain
    // ResourceFile and databases B and C as clients in that order, C inherits; the plain file
    // fails the cast.
    for (long i = server->getClientCount() - 1; i >= 0 && !heir; --i)
    {
        ResourceFile* client = server->getClient(i);
        if (client != this)
            heir = g_cast<ObjectDatabase>(client);
    }
    // Without an heir the mediators stay detached, and get_mediator attaches them again when a
    // database next asks.
    if (heir)
        for (long i = 0; i < cached.getCount(); ++i)
            cached.at(i).set_DB(heir);
    // The options belong to the file, so the pointer is let go before the file closes.
    m_options.reset();
    ResourceFile::close();
}

bool ObjectDatabase::pack()
{
    std::vector<GResourceFullName> icons;
    struct Walk
    {
        static void Icons(ObjectDatabase& db, const GResourcePath& folder,
                          std::vector<GResourceFullName>& icons)
        {
            GResourceIterator items(db, folder, ODB_IconResourceType);
            for (items.last(); items; --items)
                icons.push_back(*items);
            GResourceDirectoryIterator folders(db, folder);
            for (folders.last(); folders; --folders)
                Icons(db, *folders, icons);
        }
    };
    // Icons are gathered first and removed afterwards, so no iterator walks a folder while it
    // changes.
    Walk::Icons(*this, GResourcePath(), icons);
    // An icon stays only while a mediator of the same folder and name exists. Removing an object
    // "door" leaves its icon behind, and the next pack drops it unless "door" has been stored
    // again.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it)
        if (!exist(GResourceFullName(it->get_path(), it->get_name(), MediatorResourceType)))
            remove(*it);
    return ResourceFile::pack();
}

// Options.

ODB_Options* ObjectDatabase::get_DB_options()
{
    if (ODB_Options* o = m_options.get())
        return o;
    // Keeps returning the same object, so settings changed in memory are not lost between calls.
    if (m_unstoredOptions)
        return m_unstoredOptions;
    GResourceFullName name(GResourcePath(), kOptionsName, kOptionsName);
    GStreamable* stored = nullptr;
    bool damaged = false;
    try
    {
        stored = get(name, true);
    }
    catch (const GException&)
    {
        damaged = true;
    }
    // The cast gives null when nothing is stored or the resource is of another class; defaults
    // then take its place.
    if (ODB_Options* o = g_cast<ODB_Options>(stored))
    {
        m_options = o;
        return o;
    }
    ODB_Options* fresh = new ODB_Options;
    if (damaged || !is_writable())
    {
        // Unreadable options are not overwritten behind the user's back.
        m_unstoredOptions = fresh;
        return fresh;
    }
    // On a writable file the defaults are stored at once, so merely asking for the options can
    // write to the file.
    m_options = fresh;
    put(fresh, name, true);
    return fresh;
}

void ObjectDatabase::update_DB_options()
{
    ODB_Options* o = get_DB_options();
    GResourceFullName name(GResourcePath(), kOptionsName, kOptionsName);
    // Options held only in memory move to the file as soon as it is writable. The raw pointer is
    // cleared first, or the destructor would destroy an object the file now owns.
    if (o == m_unstoredOptions)
    {
        if (!is_writable())
            return;
        m_unstoredOptions = nullptr;
        m_options = o;
    }
    put(o, name, true);
}

const GMetaClass* ObjectDatabase::get_default_mediator()
{
    return get_DB_options()->get_default_mediator();
}

void ObjectDatabase::set_default_mediator(const GMetaClass* meta)
{
    get_DB_options()->set_default_mediator(meta);
    // On a read-only file with unstored options the new choice lasts only as long as this object.
    update_DB_options();
}

// Notices.

void ObjectDatabase::notify_about_mediator_modification(ODB_Mediator* mediator)
{
    // Stored before the listeners are told, so they find the changed mediator in the file.
    put(mediator, mediator->get_DB_resname(), true);
    MediatorNotice notice;
    notice.server = get_server();
    notice.mediator = mediator;
    // The notice lives on this stack frame; a listener must copy what it wants to keep.
    EvokeCallback(Reason_MediatorModified, &notice);
}

void ObjectDatabase::ResFileCallBackFunc(GCallBackReason, void* info, void* data)
{
    auto* notice = static_cast<ResourceFileNotice*>(info);
    auto* db = static_cast<ObjectDatabase*>(data);
    // The callback is not tied to one file, so notices about other servers are filtered out here.
    if (!notice || !db || !notice->server || notice->server != db->get_server())
        return;
    ODB_MediatorsArray cached;
    // Searches under the new path, which relies on the folder having moved by the time the notice
    // arrives.
    db->get_cached_mediators(notice->new_path, cached, true);
    for (long i = 0; i < cached.getCount(); ++i)
    {
        ODB_Mediator& m = cached.at(i);
        // Mediators of other clients are left to those clients' own callbacks.
        if (m.get_DB() != db)
            continue;
        GResourceFullName name = m.get_DB_resname();
        // If folder a became b, a mediator found in b/c still says a/c and is corrected to b/c;
        // one not under the old path is left as it is. Only the folder part changes, so the
        // array's order by object name holds.
        if (name.path().rename_path_from_root(notice->old_path, notice->new_path))
            m.set_DB_resname(name);
    }
}

// Stream form.

void ObjectDatabase::write(opstream& os)
{
    os.writeByte(0);
    ResourceFile::write(os);
}

void ObjectDatabase::read(ipstream& is)
{
    is.readByte();
    // The old file is closed before the base reads the new state, while its mediators can still be
    // found and handed on.
    close();
    ResourceFile::read(is);
}
