// What an archive records of where things came from: persistent vectors of
// object places and of picture locations, a file kept inside an archive
// that remembers the file it was copied from, and the numbered folders of
// the archive's entries.
#pragma once

#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"
#include "image/PixelMapLocation.h"

#include <string>
#include <vector>

namespace ArchiveExportImportModule
{
/// Object places by value; byte 0, the count, each place embedded.
class GObjectPlaceArray : public GStreamable
{
public:
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;

    std::vector<GObjectPlace> places;
    G_DECLARE_META()
};

/// Picture locations by value; byte 0, the count, each one embedded.
class PixelMapLocationArray : public GStreamable
{
public:
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;

    std::vector<PixelMapLocation> locations;
    G_DECLARE_META()
};

/// A file kept inside an archive, with the name it was copied from.
class ArchiveObjectPlacement : public ResourceObjectPlacement
{
public:
    ArchiveObjectPlacement() = default;
    ArchiveObjectPlacement(const ResourceFile& file, const GResourceFullName& name)
        : ResourceObjectPlacement(file, name)
    {
    }
    ArchiveObjectPlacement(const char* file, const GResourceFullName& name)
        : ResourceObjectPlacement(file, name)
    {
    }

    /// A file into this entry notes its name; this entry into a file makes
    /// the file new, never through a link (a file or link of its name
    /// already there is not written). Anything else as a resource does.
    bool copy_object_from_to(GObjectPlacement& from, GObjectPlacement& to, bool& ok) override;
    GStreamable* clone(bool deep = true) const override;
    /// Byte 0, the resource placement, the source file.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GFile source_file;
    G_DECLARE_META()
};

/// One numbered folder of an archive: "0", "1", ... skipping names in use.
class ArchiveFolder
{
public:
    ArchiveFolder(const char* folder, const char* type);

    /// The next free name, now in use.
    const GResourceFullName& next();
    /// Keeps a name (an entry that stays) from being handed out.
    void reserve(const char* name);
    bool in_use(const char* name) const;
    /// Removes the entries of the folder no name in use names, through
    /// `remove`.
    void purge(ResourceFile& file,
               void (*remove)(ResourceFile& file, const GResourceFullName& name));

    const GResourceFullName& name() const { return m_name; }

private:
    GResourceFullName m_name;
    int m_counter = 0;
    /// Kept sorted by bytes.
    std::vector<std::string> m_used;
};
} // namespace ArchiveExportImportModule
