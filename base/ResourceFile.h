// Resource files: many persistent objects and raw byte blocks in one file,
// each addressed by a folder path, a name and a type.
//
// Several ResourceFile objects that open the same file (found by device and inode) are clients of
// one ResourceFileServer, which holds the descriptor, the directory, the cache of loaded objects
// (owned by the file), a lock and a stream on the file. The directory is kept in memory and written
// by flush, close and pack; resources are appended as they are put, so that the directory on disk
// always describes complete data. Layout (ResourceFile.cpp): a magic and version, two header slots
// (generation, directory offset, length and CRC, each slot with its own CRC), then blocks and
// directories, only ever appended; `flush`/`close` write a new directory, sync it, then write the
// slot not in use.
//
// Readers take the newest slot whose directory checks out; a damaged newer slot makes the file
// read-only on the older state, no valid slot refuses it. An object block is the pointer record
// `writeStreamablePointer` makes, positioned as if the stream started at the file's start, so an
// `izpstream` on the whole file reads it at `get_resource_block`'s offset. `pack` copies the live
// blocks into a new file and renames it over the old. Class-wide call-backs
// (`ResourceFile::Reason_*`) receive a `ResourceFileNotice` whose first field is the server.
#pragma once

#include "base/CallBack.h"
#include "base/GFile.h"
#include "base/GObject.h"

#include <vector>

class opstream;
class ipstream;
class ResourceFile;
class ResourceFileServer;
class GCriticalSection;

/// A folder path inside a resource file; the root is the empty path.
/// Its readable form is every folder followed by '/' ("a/b/"; the root is
/// ""), so that a readable path followed by a name reads back with the name
/// as its last element.
class GResourcePath
{
public:
    GResourcePath() = default;
    /// Parses a readable form.
    explicit GResourcePath(const char* readable);

    long getCount() const { return long(m_elements.size()); }
    bool is_root() const { return m_elements.empty(); }
    bool isEmpty() const { return m_elements.empty(); }
    const GString& at(long i) const;
    const GString& operator[](long i) const { return at(i); }
    /// The last folder's name; empty for the root.
    GString last() const;
    GString get_last_element() const { return last(); }
    /// The path without its last folder (the root for the root).
    GResourcePath parent() const;

    /// Adds a folder at the end (an empty name is ignored).
    GResourcePath& append(const char* name);
    GResourcePath& operator+=(const char* name) { return append(name); }
    GResourcePath operator+(const char* name) const { return GResourcePath(*this).append(name); }
    /// Removes the last folder.
    void remove_last();
    void clear() { m_elements.clear(); }
    void empty() { m_elements.clear(); }

    /// Reads "a/b/c" (also "/a/b/", "a\b"): folders separated by '/' or
    /// '\'; empty parts are skipped. False only for a null text.
    bool parse_readable_form(const char* text);
    GString get_readable_form() const;
    void get_readable_form(GString& text) const { text = get_readable_form(); }

    /// This path lies below `other` (or equals it, when `equal_ok`).
    bool is_subdirectory(const GResourcePath& other, bool equal_ok = false) const;
    /// When this path is `old_root` or lies below it, replaces that part by
    /// `new_root` and answers true; otherwise leaves it and answers false.
    bool rename_path_from_root(const GResourcePath& old_root, const GResourcePath& new_root);

    bool operator==(const GResourcePath& other) const;
    bool operator!=(const GResourcePath& other) const { return !(*this == other); }
    bool operator<(const GResourcePath& other) const;

private:
    std::vector<GString> m_elements;
};

/// The stream form: the number of folders, then their names.
opstream& operator<<(opstream& out, const GResourcePath& path);
ipstream& operator>>(ipstream& in, GResourcePath& path);

/// The full name of a resource: folder, name and type.
class GResourceFullName
{
public:
    GResourceFullName() = default;
    GResourceFullName(const GResourcePath& path, const char* name, const char* type)
        : m_path(path), m_name(name), m_type(type)
    {
    }

    const GResourcePath& get_path() const { return m_path; }
    GResourcePath& path() { return m_path; }
    const GString& get_name() const { return m_name; }
    const GString& get_type() const { return m_type; }
    void set_path(const GResourcePath& path) { m_path = path; }
    void set_name(const char* name) { m_name = name; }
    void set_type(const char* type) { m_type = type; }
    bool isEmpty() const { return m_path.is_root() && m_name.isEmpty() && m_type.isEmpty(); }
    void clear();

    /// The path's readable form, the name, ':' and the type.
    GString get_readable_form() const;

    bool operator==(const GResourceFullName& other) const;
    bool operator!=(const GResourceFullName& other) const { return !(*this == other); }
    bool operator<(const GResourceFullName& other) const;

private:
    GResourcePath m_path;
    GString m_name;
    GString m_type;
};

/// The stream form: the path, the name and the type.
opstream& operator<<(opstream& out, const GResourceFullName& name);
ipstream& operator>>(ipstream& in, GResourceFullName& name);

/// Where a resource's bytes lie in the server's stream.
struct ResourceBlock
{
    long start = -1;        // offset in the file (and in an izpstream on it)
    bool present = false;   // the resource exists
    long length = 0;        // bytes
    bool skip_only = false; // reached only by skipping forward from start
                            // (never: the file can be read at any offset)
    bool object = false;    // an object record (else raw bytes)
};

/// What a call-back of ResourceFile receives as its information. The first
/// field identifies the file: every client of one file has the same server.
struct ResourceFileNotice
{
    ResourceFileServer* server = nullptr;
    ResourceFile* file = nullptr; // the client that made the change
    GResourceFullName old_name;   // item renamed or removed, type removed
    GResourceFullName new_name;   // item renamed, put or copied
    GResourcePath old_path;       // folder renamed, removed, emptied
    GResourcePath new_path;       // folder renamed or created, current folder
};

/// The open file shared by all ResourceFile objects on it.
class ResourceFileServer
{
public:
    /// The result of the last operation: 0 when it succeeded, else an
    /// IOError code (4 write, 5 read) or 7 for damaged data.
    int error() const;
    void clear_error();

    /// The lock of the file. Its operations take it themselves; callers
    /// that read the file's stream directly hold it around seek and read.
    GCriticalSection& getLock();
    void lock();
    void unlock();

    /// The file as a stream; resource blocks lie at their offsets in it.
    ipstream* stream();

    const GFile& get_filename() const;
    bool is_writable() const;
    long getClientCount() const;
    ResourceFile* getClient(long i) const;

    struct Impl;

private:
    friend class ResourceFile;
    friend class GResourceIterator;
    friend class GResourceTypeIterator;
    friend class GResourceDirectoryIterator;
    friend struct ResourceServerRegistry;
    ResourceFileServer();
    ~ResourceFileServer();
    ResourceFileServer(const ResourceFileServer&) = delete;
    ResourceFileServer& operator=(const ResourceFileServer&) = delete;
    Impl* m;
};

class ResourceFile : public GStreamable
{
public:
    /// No file.
    ResourceFile();
    /// Opens the file (see open).
    ResourceFile(const char* name, int mode);
    /// Another client of the same file, with the same mode, folder and type.
    ResourceFile(const ResourceFile& other);
    ResourceFile& operator=(const ResourceFile& other);
    ~ResourceFile() override;

    /// Opens a file: mode 1 reads; 2 and 3 read and write, making the file
    /// when it is absent. A file that cannot be written opens for reading
    /// only (io_mode tells). A file that is not a valid resource file is
    /// refused and left untouched. True when open.
    virtual bool open(const char* name, int mode);
    /// Stops being a client; the last client writes the directory and
    /// closes the file.
    virtual void close();
    /// The type the overloads without a type use.
    virtual void set_type(const char* type);
    /// Writes the directory when it changed.
    virtual bool flush();
    /// Rewrites the file without the space of removed and replaced
    /// resources (through a new file that replaces the old one). Blocks
    /// asked for before move.
    virtual bool pack();

    bool is_open() const { return m_server != nullptr; }
    /// Null when no file is open.
    ResourceFileServer* get_server() const { return m_server; }
    /// The server's error, 4 without a server.
    int error() const;
    const GFile& get_filename() const { return m_filename; }
    /// 1 read, 3 read and write; 0 when closed.
    int io_mode() const { return m_server ? m_mode : 0; }
    bool is_writable() const { return m_server && (m_mode & 2) != 0; }
    const GString& get_type() const { return m_type; }

    /// The file exists and has a valid header and directory.
    static bool IsValidToRead(const char* file);

    // Folders. Folders come into being with the resources put into them or
    // by create_subdirectory, which also makes the missing parents.
    const GResourcePath& get_current_directory() const { return m_current; }
    bool set_current_directory(const GResourcePath& path);
    bool directory_exists(const GResourcePath& path) const;
    bool create_subdirectory(const GResourcePath& path);
    /// Removes a folder with everything in and below it (not the root).
    bool remove_directory(const GResourcePath& path);
    /// Moves a folder with everything below it; refused when the new path
    /// exists or lies inside the old one.
    bool rename_directory(const GResourcePath& old_path, const GResourcePath& new_path);
    /// Removes every resource and folder.
    bool empty();

    // Resources. The overloads with a name and a type use the current
    // folder; those with a name only also use the file's type.

    /// Stores an object. With `cache` the file takes the object and keeps
    /// it as the loaded object of that name (it is destroyed when the
    /// resource is removed or replaced, or the file closes).
    bool put(const GStreamable* object, const GResourceFullName& name, bool cache = false);
    bool put(const GStreamable* object, const char* name, const char* type, bool cache = false);
    bool put(const GStreamable* object, const char* name, bool cache = false);
    /// The stored object: with `cache`, the loaded object the file keeps
    /// (loaded now when needed; the file owns it); without, a new object the
    /// caller owns. Null when there is no such resource or it holds raw
    /// bytes; damaged data throws InvalidPStream_Exception.
    GStreamable* get(const GResourceFullName& name, bool cache = false);
    GStreamable* get(const char* name, const char* type, bool cache = false);
    GStreamable* get(const char* name, bool cache = false);
    /// The object the file has loaded for that name, or null; loads nothing.
    GStreamable* get_cached(const GResourceFullName& name) const;

    bool exist(const GResourceFullName& name) const;
    bool exist(const char* name, const char* type) const;
    bool exist(const char* name) const;
    bool remove(const GResourceFullName& name);
    bool remove(const char* name, const char* type);
    bool remove(const char* name);
    /// Removes every resource of a type in a folder.
    bool remove_type(const GResourcePath& folder, const char* type);
    /// Moves a resource to another full name (replacing what is there).
    bool rename(const GResourceFullName& old_name, const GResourceFullName& new_name);

    /// The class name of a stored object as a new[] string the caller
    /// deletes; null for a missing resource or raw bytes.
    char* read_class_name(const GResourceFullName& name) const;

    /// Stores `length` bytes of a stream (all up to its end for -1) as a
    /// raw resource. `mode` is not used: bytes are stored as they come.
    bool copy_from(const GResourceFullName& name, ipstream& in, long length = -1, int mode = 0);
    /// Copies a resource of another (or the same) file, as it is.
    bool copy_from(const GResourceFullName& name, ResourceFile& source,
                   const GResourceFullName& source_name);
    /// Writes the bytes of a resource (an object record or raw bytes) to a
    /// stream; false when it is missing, damaged or the stream fails.
    /// `flag` is not used.
    bool extract_to(opstream& out, const GResourceFullName& name, int flag = 0);

    ResourceBlock get_resource_block(const GResourceFullName& name) const;
    ResourceBlock get_resource_block(const char* name, const char* type) const;
    ResourceBlock get_resource_block(const char* name) const;

    // Call-backs of every resource file, with a ResourceFileNotice as info.
    static const GCallBackReason Reason_ItemPut;
    static const GCallBackReason Reason_ItemCopied;
    static const GCallBackReason Reason_ItemRemoved;
    static const GCallBackReason Reason_ItemRenamed;
    static const GCallBackReason Reason_TypeRemoved;
    static const GCallBackReason Reason_DirectoryCreated;
    static const GCallBackReason Reason_DirectoryRemoved;
    static const GCallBackReason Reason_DirectoryEmptied;
    static const GCallBackReason Reason_DirectoryRenamed;
    static const GCallBackReason Reason_CurrentDirectoryChanged;
    /// Calls the functions registered for the reason; others (such as
    /// object databases) raise their own reasons through it too.
    G_DECLARE_CLASS_CALLBACKS()

    /// Stream form: version byte, file name, open mode, current folder and
    /// type; reading opens the file again.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    friend class GResourceIterator;
    friend class GResourceTypeIterator;
    friend class GResourceDirectoryIterator;
    friend struct ResourceServerRegistry;
    GResourceFullName full(const char* name, const char* type) const;
    void notify(GCallBackReason reason, ResourceFileNotice& notice);

    /// What a change made under the file's lock came to: refused (false),
    /// nothing to do (true), or done (true, and the call-back is made).
    enum class Outcome
    {
        Refused,
        Kept,
        Changed,
    };
    struct Edit;
    /// The frame of every change: with a file open, under its lock (and
    /// under `other`'s, the two in one order), with the error cleared,
    /// `change` edits the server. Loaded objects it lets go of are
    /// destroyed once the locks are released, and before the call-back.
    template <class Change>
    bool edit(GCallBackReason reason, ResourceFileNotice notice, Change change,
              ResourceFileServer* other = nullptr);

    ResourceFileServer* m_server = nullptr;
    GFile m_filename;
    int m_mode = 0;
    GResourcePath m_current;
    GString m_type;
};

/// The resources of one folder (optionally of one type), in name and type
/// order, taken when the iterator is made.
class GResourceIterator
{
public:
    GResourceIterator(const ResourceFile& file, const GResourcePath& folder,
                      const char* type = nullptr);

    long getCount() const { return long(m_items.size()); }
    const GResourceFullName& at(long i) const;

    /// A cursor over the list: first (or last), then ++ (or --) while it
    /// is valid.
    void first() { m_pos = 0; }
    void last() { m_pos = getCount() - 1; }
    bool valid() const { return m_pos >= 0 && m_pos < getCount(); }
    explicit operator bool() const { return valid(); }
    GResourceIterator& operator++()
    {
        ++m_pos;
        return *this;
    }
    GResourceIterator& operator--()
    {
        --m_pos;
        return *this;
    }
    const GResourceFullName& current() const { return at(m_pos); }
    const GResourceFullName& operator*() const { return current(); }
    const GResourceFullName* operator->() const { return &current(); }

private:
    std::vector<GResourceFullName> m_items;
    long m_pos = 0;
};

/// The types used in the whole file, or under one folder and name.
class GResourceTypeIterator
{
public:
    explicit GResourceTypeIterator(const ResourceFile& file);
    GResourceTypeIterator(const ResourceFile& file, const GResourcePath& folder, const char* name);

    long getCount() const { return long(m_items.size()); }
    const GString& at(long i) const;
    void first() { m_pos = 0; }
    void last() { m_pos = getCount() - 1; }
    bool valid() const { return m_pos >= 0 && m_pos < getCount(); }
    explicit operator bool() const { return valid(); }
    GResourceTypeIterator& operator++()
    {
        ++m_pos;
        return *this;
    }
    GResourceTypeIterator& operator--()
    {
        --m_pos;
        return *this;
    }
    const GString& current() const { return at(m_pos); }
    const GString& operator*() const { return current(); }

private:
    std::vector<GString> m_items;
    long m_pos = 0;
};

/// The folders directly below a folder, as full paths in name order.
class GResourceDirectoryIterator
{
public:
    GResourceDirectoryIterator(const ResourceFile& file, const GResourcePath& folder);

    long getCount() const { return long(m_items.size()); }
    const GResourcePath& at(long i) const;
    void first() { m_pos = 0; }
    void last() { m_pos = getCount() - 1; }
    bool valid() const { return m_pos >= 0 && m_pos < getCount(); }
    explicit operator bool() const { return valid(); }
    GResourceDirectoryIterator& operator++()
    {
        ++m_pos;
        return *this;
    }
    GResourceDirectoryIterator& operator--()
    {
        --m_pos;
        return *this;
    }
    const GResourcePath& current() const { return at(m_pos); }
    const GResourcePath& operator*() const { return current(); }

private:
    std::vector<GResourcePath> m_items;
    long m_pos = 0;
};
