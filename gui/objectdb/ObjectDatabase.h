// Object databases: libraries of named objects in one resource file.
//
// Every object of a database has a mediator, a small persistent proxy kept
// under the object's folder and name with the type ".ODB mediators". The
// mediator records the object's class and knows where its data lives: in
// a resource of the same file (ODB_InternalObject), in a file of its own
// (ODB_ExternalObject) or in another object (ODB_ReferenceToObject). Other
// resources of the same folder and name belong to the object: its icon,
// its attributes, its default data.
//
// Several ObjectDatabase objects on one file are clients of one
// ResourceFileServer; mediators live in the server's cache and name the
// client that attached them (closing a client hands its mediators to
// another client of the file). All writes go through ResourceFile; loads
// run the registered conversions under the server's lock.
//
// An external object's file is by default "LOBJS/<8 digits>.lob" beside the
// library, written complete and then renamed into place; its name is kept
// relative to the library's folder, and a name read that is absolute,
// climbs out with ".." or names the library file itself is refused and
// never opened. A reference opens only libraries that exist. Movies play in
// place through the mmio procedure for 'ODB ', which reads the movie's block
// through the server's stream (platform/mmio.h). ODB_ObjectPlacement makes a
// library entry an object place; ODB_ObjectDatabaseFormat opens a whole
// library as one object.
#pragma once

#include "base/GCollection.h"
#include "base/ResourceFile.h"

class GStringCollection;
class ODB_Mediator;
class ODB_MediatorsArray;
class ODB_ObjectAttribute;
class ODB_AttributesArray;
class ODB_ContentsFilter;
class PixelMap;

/// Settings kept in the database file.
class ODB_Options : public GStreamable
{
public:
    /// The default mediator is ODB_InternalObject.
    ODB_Options();
    ~ODB_Options() override;

    const GMetaClass* get_default_mediator() const { return m_defaultMediator; }
    void set_default_mediator(const GMetaClass* meta) { m_defaultMediator = meta; }

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    const GMetaClass* m_defaultMediator;
};

class ObjectDatabase : public ResourceFile
{
public:
    /// Hooks into every load of an object from any database.
    class ConversionObject
    {
    public:
        ConversionObject() = default;
        ConversionObject(const ConversionObject&) = default;
        ConversionObject& operator=(const ConversionObject&) = default;
        virtual ~ConversionObject();
        /// Called before the object of that name is read.
        virtual void prepare_to_loading(ObjectDatabase& database, const GResourceFullName& name);
        /// The object to hand on: the one given, another one, or null.
        virtual GStreamable* convert_loaded_object(GStreamable* object, ObjectDatabase& database,
                                                   const GResourceFullName& name) = 0;
    };

    /// What functions registered for Reason_MediatorModified receive.
    struct MediatorNotice
    {
        ResourceFileServer* server = nullptr;
        ODB_Mediator* mediator = nullptr;
    };

    static const GString MediatorResourceType; // ".ODB mediators"
    static const GString ODB_IconResourceType; // ".ODB icon"
    static const GCallBackReason Reason_MediatorModified;

    /// Opens the file (mode 1 reads, 3 reads and writes); null: no file.
    explicit ObjectDatabase(const char* file = nullptr, int mode = IO_ReadWrite);
    /// Another client of the same file.
    ObjectDatabase(const ObjectDatabase& other);
    ObjectDatabase& operator=(const ObjectDatabase& other);
    ~ObjectDatabase() override;

    /// Closes first (see close), then opens.
    bool open(const char* name, int mode) override;
    /// Detaches the mediators this client attached, handing them to another
    /// database on the same file when there is one; then closes the file.
    void close() override;
    /// A database keeps the type ".ODB mediators".
    void set_type(const char* type) override;
    /// Drops the icons of objects that are gone, then packs the file.
    bool pack() override;

    bool object_exists(const char* name) const;
    bool object_exists(const GResourcePath& folder, const char* name) const;
    bool object_exists(const GResourceFullName& name) const;

    /// Stores the object with the mediator (a new ODB_InternalObject when
    /// null); the database takes the mediator.
    void append_object(const GStreamable* object, const char* name, ODB_Mediator* mediator);
    void append_object(const GStreamable* object, const GResourcePath& folder, const char* name,
                       ODB_Mediator* mediator);
    void append_object(const GStreamable* object, const GResourceFullName& name,
                       ODB_Mediator* mediator);

    /// A new copy of the stored object (the caller owns it), or null.
    GStreamable* get_object(const char* name);
    GStreamable* get_object(const GResourcePath& folder, const char* name);
    GStreamable* get_object(const GResourceFullName& name);

    void remove_object(const char* name);
    void remove_object(const GResourcePath& folder, const char* name);
    void remove_object(const GResourceFullName& name);

    /// Moves an object with everything that belongs to it. Refused when an
    /// object of the new name exists.
    void rename_object(const char* old_name, const char* new_name);
    void rename_object(const GResourcePath& old_folder, const char* old_name,
                       const GResourcePath& new_folder, const char* new_name);
    void rename_object(const GResourceFullName& old_name, const GResourceFullName& new_name);

    void copy_object_to(const char* name, ObjectDatabase& target, const char* new_name);
    void copy_object_to(const GResourcePath& folder, const char* name, ObjectDatabase& target,
                        const GResourcePath& new_folder, const char* new_name);
    void copy_object_to(const GResourceFullName& name, ObjectDatabase& target,
                        const GResourceFullName& new_name);

    /// The cached mediator (owned by the file), or null.
    ODB_Mediator* get_mediator(const char* name);
    ODB_Mediator* get_mediator(const GResourcePath& folder, const char* name);
    ODB_Mediator* get_mediator(const GResourceFullName& name);

    void get_contents(ODB_MediatorsArray& result, bool recursive);
    void get_contents(const GResourcePath& folder, ODB_MediatorsArray& result, bool recursive);
    /// Only the mediators the file has loaded already.
    void get_cached_mediators(const GResourcePath& folder, ODB_MediatorsArray& result,
                              bool recursive);
    void get_names(GStringCollection& names, bool recursive);
    void get_names(const GResourcePath& folder, GStringCollection& names, bool recursive);

    /// Copies every object to the same full name in the target.
    void copy_to(ObjectDatabase& target);
    /// Removes every object and empties the file.
    void empty();

    const GMetaClass* get_default_mediator();
    void set_default_mediator(const GMetaClass* meta);
    ODB_Options* get_DB_options();
    void update_DB_options();

    /// Makes the name relative to the database's folder when it lies inside.
    void shrink_filename(GFile& file) const;
    /// The folder of the database file, with its separator.
    GString get_folder() const;

    static bool IsMediatorType(const GString& type);
    /// Registers a conversion for every later load; the list takes it.
    static void AddConversion(ConversionObject* conversion);
    /// Takes a registered conversion off the list; the caller owns it again.
    static void RemoveConversion(ConversionObject* conversion);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    friend class ODB_Mediator;
    void notify_about_mediator_modification(ODB_Mediator* mediator);
    void attach(ODB_Mediator* mediator, const GResourceFullName& name);
    void register_callback();
    static void ResFileCallBackFunc(GCallBackReason reason, void* info, void* data);

    TGPointer<ODB_Options> m_options;
    ODB_Options* m_unstoredOptions = nullptr; // when the stored ones are unreadable
};

/// The base of every mediator.
class ODB_Mediator : public GStreamable
{
public:
    ODB_Mediator();
    /// A copy has no database and no icon of its own yet.
    ODB_Mediator(const ODB_Mediator& other);
    ODB_Mediator& operator=(const ODB_Mediator& other);
    ~ODB_Mediator() override;

    const GString& get_object_class_name() const { return m_className; }
    const GMetaClass* get_object_class_identifier() const { return m_classId; }
    ObjectDatabase* get_DB() const { return m_db; }
    const GResourceFullName& get_DB_resname() const { return m_name; }
    const GString& get_DB_key() const { return m_name.get_name(); }
    bool is_reference() const;

    /// The same object, or mediators of one class that are equal.
    bool operator==(const ODB_Mediator& other) const;
    bool operator!=(const ODB_Mediator& other) const { return !(*this == other); }

    /// A new copy of the object, or null.
    virtual GStreamable* get_object() = 0;
    /// Records the object's class; derived classes then store it.
    virtual void store_object(const GStreamable* object);
    virtual void remove_object();
    virtual void copy_object_from(ODB_Mediator& source);

    /// Takes the picture, stores it as the icon (null only drops the
    /// loaded one).
    virtual void set_icon(PixelMap* picture);
    /// Loads a picture file and sets it as the icon.
    void set_icon(const char* file);
    /// The icon, loaded on first use; the mediator keeps it.
    virtual PixelMap* get_icon();
    virtual void unload_icon();

    /// A new attribute of that class name (the caller owns it), or null.
    virtual ODB_ObjectAttribute* get_attribute(const GString& type);
    ODB_ObjectAttribute* get_attribute(const GMetaClass* meta);
    /// Every attribute of the object; the array owns them.
    void get_attributes(ODB_AttributesArray& result);
    /// Stores the attribute; with give_up it is deleted, else attached.
    virtual void set_attribute(ODB_ObjectAttribute* attribute, bool give_up);
    virtual void remove_attribute(const GString& type);
    void remove_attribute(const GMetaClass* meta);

    /// The base compares the full names.
    virtual bool equals(const ODB_Mediator& other) const;
    virtual void set_DB(ObjectDatabase* database);
    virtual void set_DB_resname(const GResourceFullName& name);

    /// Stores this mediator again and tells the database's listeners.
    void modified();

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void set_object_class_name(const char* name);
    void remove_all();
    /// A resource beside the mediator: same folder and name.
    GResourceFullName beside(const char* type) const;

private:
    friend class ObjectDatabase;
    ObjectDatabase* m_db = nullptr;
    GResourceFullName m_name;
    PixelMap* m_icon = nullptr;
    GString m_className;
    const GMetaClass* m_classId = nullptr;
};

/// A mediator whose object is a resource of the same database.
class ODB_InternalObject : public ODB_Mediator
{
public:
    /// Kept beside the mediator under the default type.
    ODB_InternalObject();
    /// Kept in the mediator's folder under that name and type.
    ODB_InternalObject(const GString& name, const GString& type);
    /// Kept exactly there.
    explicit ODB_InternalObject(const GResourceFullName& name);
    ~ODB_InternalObject() override;

    static const GString& GetDefaultResourceType();
    /// Where the object lives.
    GResourceFullName get_resource_name();
    int get_placement_mode() const { return m_mode; }

    GStreamable* get_object() override;
    void store_object(const GStreamable* object) override;
    void remove_object() override;
    void copy_object_from(ODB_Mediator& source) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GResourceFullName m_data;
    int m_mode = 0; // 0 beside the mediator, 1 the mediator's folder, 2 exactly m_data
};

/// Mediators sorted by object name (equal names allowed); the array does
/// not own them.
class ODB_MediatorsArray : public GSortedCollection
{
public:
    ODB_MediatorsArray();
    ODB_MediatorsArray(const ODB_MediatorsArray& other);
    ODB_MediatorsArray& operator=(const ODB_MediatorsArray& other);
    ~ODB_MediatorsArray() override;

    ODB_Mediator& at(long i) const { return *static_cast<ODB_Mediator*>(GCollection::at(i)); }
    /// The index of a mediator of that name, or -1.
    long find(const GString& name) const;
    /// Copies of the names in the array's order; the collection owns them.
    void get_names(GStringCollection& names) const;
    /// Removes every mediator the filter refuses.
    void apply_filter(const ODB_ContentsFilter& filter);

    const void* keyOf(const void* item) const override;
    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;
};

/// The base of object attributes: extra data an object carries, stored
/// beside it under the attribute's class name.
class ODB_ObjectAttribute : public GStreamable
{
public:
    ODB_ObjectAttribute() = default;
    ~ODB_ObjectAttribute() override;

    ODB_Mediator* get_mediator() const { return m_mediator; }
    virtual void set_mediator(ODB_Mediator* mediator) { m_mediator = mediator; }
    /// The mediator's database, or null.
    ObjectDatabase* get_DB() const;
    /// The mediator's folder and name with this attribute's class name.
    void get_DB_resname(GResourceFullName& name) const;
    /// Stores this attribute again at once.
    virtual void modified();

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    ODB_Mediator* m_mediator = nullptr;
};

/// An attribute of a class this program does not know: its stored bytes.
class ODB_UnknownAttribute : public ODB_ObjectAttribute
{
public:
    /// Takes the buffer (new[]).
    ODB_UnknownAttribute(void* content, long size);
    ~ODB_UnknownAttribute() override;
    ODB_UnknownAttribute(const ODB_UnknownAttribute&) = delete;
    ODB_UnknownAttribute& operator=(const ODB_UnknownAttribute&) = delete;

    long get_size() const { return m_size; }
    const void* get_content() const { return m_content; }

    G_DECLARE_META()

private:
    char* m_content;
    long m_size;
};

/// Attributes keyed by their class; not owning unless told.
class ODB_AttributesArray : public GSortedCollection
{
public:
    ODB_AttributesArray();
    ~ODB_AttributesArray() override;

    ODB_ObjectAttribute* at(long i) const
    {
        return static_cast<ODB_ObjectAttribute*>(GCollection::at(i));
    }
    /// The attribute of that class, or null.
    ODB_ObjectAttribute* find(const GMetaClass* meta) const;

    const void* keyOf(const void* item) const override;
    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;

    /// Version byte, count, then each attribute as a byte count and its
    /// own self-contained record (an unknown one as the bytes it came as).
    void write(opstream& os) override;
    void read(ipstream& is) override;
};
