// Object places: where an object lives (a file, a resource of a resource
// file, an object in memory) and how to read, write, copy and remove it.
//
// A GObjectPlace is a value holding a placement (a GObjectPlacement, one
// class per kind of place). Loading with sharing (get(true)) goes through a
// process-wide cache: every place equal to another gets the same object
// until the cache lets it go. The cache owns such objects: one is destroyed
// when the last place holding it releases it (empty_cache(false), the
// place's destruction or reassignment), or at once by empty_cache(true).
// An object its users destroyed themselves is noticed through a weak
// pointer and loaded again.
#pragma once

#include "base/GFile.h"
#include "base/GObject.h"
#include "base/ResourceFile.h"

class GMetaClass;
class GCollection;
template <class T> class TGVector;

/// How an object is kept in a file of its own. The base writes and reads
/// the library's object files: a gzip stream holding a short signature and
/// one object pointer record. Other formats (images, databases) derive from
/// it; every format object registers itself while it lives, so that a file
/// place with no format given finds the one that reads a file.
class GObjectFileFormat
{
public:
    GObjectFileFormat();
    virtual ~GObjectFileFormat();
    GObjectFileFormat(const GObjectFileFormat&) = delete;
    GObjectFileFormat& operator=(const GObjectFileFormat&) = delete;

    /// Writes the object to the file (replacing it only once the whole
    /// object is written); 1 on success, 0 on failure.
    virtual unsigned char write_object(const char* file, GStreamable* object) const;
    /// A new object read from the file, or null.
    virtual GStreamable* read_object(const char* file) const;
    /// The class name of the object in the file; empty when the format
    /// does not read the file.
    virtual GString read_object_class_name(const char* file) const;

    /// The library's own object-file format.
    static const GObjectFileFormat& DefaultFormat();
    /// The format that reads a file: the default one when the file is one
    /// of its own, else the last registered format that names a class for
    /// it; null when none does.
    static const GObjectFileFormat* FindFormatFor(const char* file);
};

/// Where an object lives. The base keeps a file name (the file, or the file
/// that holds the object). Placements are persistent so that places travel
/// in streams.
class GObjectPlacement : public GStreamable
{
public:
    GObjectPlacement() = default;
    explicit GObjectPlacement(const char* file) : m_filename(file) {}
    GObjectPlacement(const GObjectPlacement&) = default;
    ~GObjectPlacement() override;

    virtual GFile get_filename() const;
    /// The object is there.
    virtual bool place_exists();
    /// Deals with a missing place (looks for the file elsewhere, asks the
    /// user); true when the place exists afterwards.
    virtual bool change_not_exists();
    /// The object: with `shared` one the place's cache keeps (placements
    /// that load objects register them with set_shared_object), without it
    /// a new object for the caller. Null when there is none.
    virtual GObject* get_object(bool shared);
    /// The class of the stored object, null when unknown.
    virtual const GMetaClass* get_object_class_id();
    /// Stores the object (the caller keeps it). The base does what every
    /// placement does after storing: with `shared` the object becomes the
    /// cache's object for this place (the cache takes it), without it the
    /// object the cache holds for the place is no longer handed out.
    virtual bool put_object(GObject* object, bool shared);
    /// Copies the stored object from one place to another when this
    /// placement knows how (the target's placement is asked first, then
    /// the source's); answers whether it handled the copy, `ok` its success.
    virtual bool copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to, bool& ok);
    virtual bool remove_object();
    /// Same place. The base answers true for placements of the same class
    /// whose file names are the same file.
    virtual bool compare_items(const GObjectPlacement* other) const;
    virtual void get_readable_form(GString& text) const;

    /// Registers an object just loaded as the cache's object of this place.
    void set_shared_object(GObject* object);

    /// Placements of exactly the same class.
    bool same_class_as(const GObjectPlacement* other) const;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    GFile m_filename;
};

/// An object in a file of its own.
class GObjectFilePlacement : public GObjectPlacement
{
public:
    /// Asked about a missing file; may change the name (to a file the user
    /// picked) and answers whether it did.
    typedef bool (*AskFunction)(GFile& file);
    static AskFunction s_AskFunction;
    /// Sets the question; returns the previous one.
    static AskFunction SetAskUserForFileNameFunction(AskFunction function);

    GObjectFilePlacement() = default;
    /// `expand` makes the path absolute. Without a format the file's own
    /// (found when reading; the default one when writing) is used.
    GObjectFilePlacement(const char* file, bool expand = true,
                         const GObjectFileFormat* format = nullptr);
    GObjectFilePlacement(const GObjectFilePlacement&) = default;
    ~GObjectFilePlacement() override;

    const GObjectFileFormat* get_format() const { return m_format; }
    void set_format(const GObjectFileFormat* format) { m_format = format; }

    bool place_exists() override;
    /// Redirects the name, then asks s_AskFunction.
    bool change_not_exists() override;
    GObject* get_object(bool shared) override;
    const GMetaClass* get_object_class_id() override;
    bool put_object(GObject* object, bool shared) override;
    /// File to file: the bytes are copied.
    bool copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to, bool& ok) override;
    bool remove_object() override;
    void get_readable_form(GString& text) const override;
    GStreamable* clone(bool deep = true) const override;

    /// Stream form: version byte, base form, file name. The format is not
    /// kept: a place read back finds the file's own.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    const GObjectFileFormat* findFormat() const;
    const GObjectFileFormat* m_format = nullptr;
};

/// An object in memory. The placement refers to it (and owns it when told
/// so, or when it was read from a stream); copies of the placement refer to
/// the same object. get(false) gives a copy.
class GObjectInMemoryPlacement : public GObjectPlacement
{
public:
    GObjectInMemoryPlacement();
    explicit GObjectInMemoryPlacement(GStreamable* object, bool owned = false);
    GObjectInMemoryPlacement(const GObjectInMemoryPlacement& other);
    ~GObjectInMemoryPlacement() override;

    /// Null once an object it does not own is gone.
    GStreamable* get_memory_object() const;

    bool place_exists() override;
    GObject* get_object(bool shared) override;
    const GMetaClass* get_object_class_id() override;
    /// Keeps a copy of the object in place of the one it had.
    bool put_object(GObject* object, bool shared) override;
    /// Forgets the object (destroying it when owned).
    bool remove_object() override;
    /// The same object.
    bool compare_items(const GObjectPlacement* other) const override;
    void get_readable_form(GString& text) const override;
    GStreamable* clone(bool deep = true) const override;

    /// Stream form: version byte, base form, the object as a pointer.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    struct Holder;

private:
    Holder* m_holder;
};

/// An object (or raw bytes holding an object file) as a resource of a
/// resource file. Each operation opens its own client of the file.
class ResourceObjectPlacement : public GObjectPlacement
{
public:
    ResourceObjectPlacement() = default;
    ResourceObjectPlacement(const ResourceFile& file, const GResourceFullName& name);
    ResourceObjectPlacement(const char* file, const GResourceFullName& name);
    ResourceObjectPlacement(const ResourceObjectPlacement&) = default;
    ~ResourceObjectPlacement() override;

    const GResourceFullName& get_resource_name() const { return m_name; }
    void set_resource_name(const GResourceFullName& name) { m_name = name; }

    bool place_exists() override;
    bool change_not_exists() override;
    /// An object resource is read as it is; raw bytes are read as an object
    /// file through the formats.
    GObject* get_object(bool shared) override;
    const GMetaClass* get_object_class_id() override;
    bool put_object(GObject* object, bool shared) override;
    /// Resource to resource, file to resource and resource to file: the
    /// bytes are copied.
    bool copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to, bool& ok) override;
    bool remove_object() override;
    bool compare_items(const GObjectPlacement* other) const override;
    /// "file<folder/name:type>".
    void get_readable_form(GString& text) const override;
    GStreamable* clone(bool deep = true) const override;

    /// Stream form: version byte, base form, file name, full name.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    GResourceFullName m_name;
};

/// A place: a value holding its placement (owned), or empty.
class GObjectPlace : public GStreamable
{
public:
    GObjectPlace();
    /// A place on a file: `kind` 1 (or true) makes a file placement on the
    /// path (made absolute) with the format (null: the file's own); 0, or
    /// an empty path, an empty place.
    GObjectPlace(const char* path, int kind, const GObjectFileFormat* format = nullptr);
    /// Takes the placement.
    explicit GObjectPlace(GObjectPlacement* placement);
    /// A copy has a copy of the placement and holds no shared object.
    GObjectPlace(const GObjectPlace& other);
    GObjectPlace(GObjectPlace&& other) noexcept;
    GObjectPlace& operator=(const GObjectPlace& other);
    GObjectPlace& operator=(GObjectPlace&& other) noexcept;
    /// Takes the placement.
    GObjectPlace& operator=(GObjectPlacement* placement);
    ~GObjectPlace() override;

    GObjectPlacement* get_placement() const { return m_placement; }
    /// Takes the placement (null empties the place).
    void set_placement(GObjectPlacement* placement);
    bool is_empty() const { return m_placement == nullptr; }

    /// The object at the place: with `shared` the cached object the place
    /// now holds (the caller must not destroy it); without, a new object the
    /// caller owns. Null when the place is empty or nothing could be read.
    GObject* get(bool shared = false);
    /// Stores the object; the caller keeps it (with `shared` the cache
    /// takes it instead, see GObjectPlacement::put_object).
    bool put(GObject* object, bool shared = false);
    bool exists() const;
    bool change_not_exists();
    const GMetaClass* get_class() const;
    GFile get_filename() const;
    /// The placement's readable form; a '<' in it marks an entry of a
    /// library file.
    GString get_string() const;
    /// Copies the stored object to another place: the target's placement
    /// decides first, then the source's; else the object is read and put.
    bool copy_to(GObjectPlace& target) const;
    bool remove();
    /// false: this place lets its shared object go (destroyed when no other
    /// place holds it). true: the cached object for this place is destroyed
    /// now for every place, so that the next get reads it again.
    void empty_cache(bool all = false);

    bool operator==(const GObjectPlace& other) const;
    bool operator!=(const GObjectPlace& other) const { return !(*this == other); }

    /// Replaces the vector's content with one copy of every distinct place
    /// alive (empty places left out), in the order they were made.
    static void GetAllPlaces(TGVector<GObjectPlace>& places);
    /// Appends every live place equal to this one (itself included).
    void get_siblings(TGVector<GObjectPlace*>& siblings) const;
    /// The same into a collection, which must not own its items.
    void get_siblings(GCollection& siblings) const;

    /// Stream form: version byte, then the placement as a pointer.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;

    G_DECLARE_META()

    struct SharedEntry;

private:
    friend struct PlaceRegistry;
    void release();
    GObjectPlacement* m_placement = nullptr;
    SharedEntry* m_held = nullptr;
    GObjectPlace* m_prev = nullptr;
    GObjectPlace* m_next = nullptr;
};
