// Objects placed in databases, databases read as object files, objects in
// files of their own and references to other objects.
#pragma once

#include "gui/objectdb/ObjectDatabase.h"

#include "base/GObjectPlace.h"

/// An object inside a database: the file and the object's full name. Each
/// operation opens its own client of the file.
class ODB_ObjectPlacement : public GObjectPlacement
{
public:
    ODB_ObjectPlacement(const char* file, const GResourcePath& folder, const GString& name);
    ODB_ObjectPlacement(const ObjectDatabase& database, const GResourcePath& folder,
                        const GString& name);
    ODB_ObjectPlacement(const char* file, const GResourceFullName& name);
    ODB_ObjectPlacement(const ObjectDatabase& database, const GResourceFullName& name);
    ODB_ObjectPlacement(const ODB_ObjectPlacement&) = default;
    ~ODB_ObjectPlacement() override;

    const GFile& get_odb_filename() const { return m_filename; }
    const GResourceFullName& get_object_resource_name() const { return m_name; }

    GFile get_filename() const override;
    bool place_exists() override;
    bool change_not_exists() override;
    GObject* get_object(bool shared) override;
    const GMetaClass* get_object_class_id() override;
    /// Keeps the kind of mediator stored under the name.
    bool put_object(GObject* object, bool shared) override;
    /// Handles database to database only.
    bool copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to, bool& ok) override;
    bool remove_object() override;
    bool compare_items(const GObjectPlacement* other) const override;
    /// "file<folder/name>".
    void get_readable_form(GString& text) const override;
    GStreamable* clone(bool deep = true) const override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    ODB_ObjectPlacement();

private:
    static GRTTIObject* Build();
    GResourceFullName m_name;
};

/// Opens a whole database file as one object (an ObjectDatabase).
class ODB_ObjectDatabaseFormat : public GObjectFileFormat
{
public:
    ODB_ObjectDatabaseFormat() = default;
    ~ODB_ObjectDatabaseFormat() override;
    /// A database is never written as one object: 0.
    unsigned char write_object(const char* file, GStreamable* object) const override;
    GStreamable* read_object(const char* file) const override;
    GString read_object_class_name(const char* file) const override;
};

/// A mediator whose object lives at an object place, normally a file of its
/// own in the folder "LOBJS" beside the database. The file name is stored
/// relative to the database's folder; a stored name that is absolute or
/// climbs out of that folder is refused, and an object written to a place
/// outside that folder goes to LOBJS instead.
class ODB_ExternalObject : public ODB_Mediator
{
public:
    explicit ODB_ExternalObject(const GObjectPlace& place);
    /// An empty place; the file becomes the place once attached.
    explicit ODB_ExternalObject(const char* file = nullptr);
    ODB_ExternalObject(const ODB_ExternalObject& other);
    ~ODB_ExternalObject() override;

    static const ODB_ObjectDatabaseFormat& ObjectDatabaseFormat();

    GObjectPlace get_place() const { return m_place; }
    /// The place's file name when it is a file, else empty.
    GFile get_filename() const;

    GStreamable* get_object() override;
    void store_object(const GStreamable* object) override;
    /// Deletes the file, unless another mediator of the database uses it.
    void remove_object() override;
    void copy_object_from(ODB_Mediator& source) override;
    bool equals(const ODB_Mediator& other) const override;
    void set_DB(ObjectDatabase* database) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void convert_filename();
    void make_filename(const GObjectPlace& place, bool force);

private:
    GObjectPlace m_place;
    GFile m_pending;
    bool m_pendingStored = false; // the pending name came from a stream
};

/// A mediator that refers to an object of this or another database and
/// hands every request to that object's mediator (its host).
class ODB_ReferenceToObject : public ODB_Mediator
{
public:
    ODB_ReferenceToObject(const char* file, const GResourceFullName& name);
    ODB_ReferenceToObject(const ObjectDatabase& database, const GResourceFullName& name);
    ODB_ReferenceToObject(const ODB_ReferenceToObject& other);
    ~ODB_ReferenceToObject() override;

    GFile get_referenced_DB_filename() const;
    const GResourceFullName& get_referenced_object_resname() const { return m_refName; }
    bool is_in_same_DB() const { return m_same != 0; }
    /// The mediator the chain of references ends at, or null.
    ODB_Mediator* get_host_mediator();

    GStreamable* get_object() override;
    void store_object(const GStreamable* object) override;
    using ODB_Mediator::set_icon;
    void set_icon(PixelMap* picture) override;
    PixelMap* get_icon() override;
    void unload_icon() override;
    void set_DB(ObjectDatabase* database) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    ODB_ReferenceToObject();

private:
    static GRTTIObject* Build();
    bool open_referenced(const GFile& file, int mode);

    ObjectDatabase m_refDB;
    GFile m_refFile;
    GResourceFullName m_refName;
    unsigned char m_same = 0;
};
