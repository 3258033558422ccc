// Attributes of library objects: a text description, named pictures and a
// movie kept inside the database file, which the AVI reader plays in place
// through a multimedia I/O procedure.
//
// A movie is named "<database file>+" followed by records: byte 1, a
// folder, byte 4 (one per folder); byte 2, the object's name, byte 4;
// byte 3, the resource type, byte 4. The database file name ends at the
// first "+" that a record tag follows, so folders whose names hold "+"
// still work.
#pragma once

#include "gui/objectdb/ObjectDatabase.h"

class GInputAVIFile;
class PixelMap;

class ODB_TextDescriptionAttribute : public ODB_ObjectAttribute
{
public:
    explicit ODB_TextDescriptionAttribute(const char* text = nullptr);
    ~ODB_TextDescriptionAttribute() override;

    const GString& get_text() const { return m_text; }
    /// Sets the text and stores the attribute.
    void set_text(const char* text);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GString m_text;
};

/// Named pictures of an object, each its own resource
/// "ODB_PixelMapAttribute.<name>".
class ODB_PixelMapAttribute : public ODB_ObjectAttribute
{
public:
    ODB_PixelMapAttribute();
    ~ODB_PixelMapAttribute() override;

    /// The names of this object's pictures; the collection owns them.
    void get_names(GStringCollection& names) const;
    /// A new picture (the caller owns it), or null.
    PixelMap* get_map(const char* name) const;
    /// Stores the picture; the caller keeps it.
    void add_map(const char* name, PixelMap* picture);
    /// Stores the picture of a file.
    void add_map(const char* name, const char* file);
    void remove_map(const char* name);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    GResourceFullName map_name(const char* name) const;
};

/// A whole movie file kept as raw bytes under "ODB_MovieAttribute.movie".
class ODB_MovieAttribute : public ODB_ObjectAttribute
{
public:
    ODB_MovieAttribute();
    ~ODB_MovieAttribute() override;

    static GString GetMovieResourceType();
    GResourceFullName get_movie_resource_name() const;

    /// Stores the file's bytes; null removes the movie. A file that cannot
    /// be read changes nothing.
    void set_movie(const char* file);
    /// Writes the movie's bytes to the file (replacing it only once all are
    /// written); false when there is no movie or writing fails.
    bool extract_movie(const char* file);
    /// The name the AVI reader opens; empty when only_if_present and there
    /// is no movie.
    GString get_movie_name(bool only_if_present) const;
    /// A reader on the movie (the caller owns it), or null.
    GInputAVIFile* get_movie() const;

    static GString BuildMovieName(const GFile& database, const GResourceFullName& name);
    static bool ParseMovieName(const char* text, GFile& database, GResourceFullName& name);
    /// Installs the movie I/O procedure for files with that extension
    /// (first four characters, upper case); once per code.
    static void RegisterIOProc(const char* extension);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
