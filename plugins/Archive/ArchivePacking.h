// Packing a project: every object place the project refers to (loaded
// until no new places appear) gets a place in the archive, or in the
// target folder in folder mode; every live place equal to one is rebound
// to its new place while the scene is saved, and back afterwards, so that
// the running project is unchanged.
#pragma once

#include "base/GObjectPlace.h"
#include "image/PixelMapLocation.h"

#include <vector>

class ObjectDatabase;
class GObject;

namespace ArchiveExportImportModule
{
class ArchiveFileNamer;

/// The module's choices while the application runs.
struct ArchiveChoices
{
    /// 0 "Save as archive", 1 "Save as folder".
    int archive_mode = 0;
    bool include_standard_libraries = true;
    /// While the importer runs every place counts as one to archive.
    bool importing = false;
};
ArchiveChoices& Choices();

/// Whether the place goes into the archive.
bool ToBeArchived(const GObjectPlace& place);
/// Gives every live place equal to old[i] (but old[i] itself) the value of
/// fresh[i], the last first, for the places to be archived.
void RebindPlaces(std::vector<GObjectPlace>& old, const std::vector<GObjectPlace>& fresh);

/// The places of the objects packed into the database (or the folder in
/// folder mode) and where they went; the live places refer to the targets
/// until RebindPlaces(targets, originals).
struct PackedObjects
{
    std::vector<GObjectPlace> originals;
    std::vector<GObjectPlace> targets;
    /// The objects loaded, one per original (null where none was).
    std::vector<GObject*> loaded;
};

/// Loads every place to be archived until no new places appear, gives each
/// its target, rebinds the live places, copies the objects and bytes, and
/// removes the database's stale entries. Places on the files of `movies`
/// are left to the movies, so that a movie is archived once.
PackedObjects ArchiveObjects(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode,
                             const std::vector<GString>& movies = {});
/// The movies packed, and where they went: the live locations play the
/// new ones until RebindLocations(fresh, kept_files) binds them back.
struct PackedMovies
{
    std::vector<PixelMapLocation> kept;
    /// The first file of each kept movie.
    std::vector<GString> kept_files;
    std::vector<PixelMapLocation> fresh;
    std::vector<GString> fresh_files;
    std::vector<GObjectPlace> sources;
    std::vector<GObjectPlace> targets;
};

/// A movie sequence of the class of `like` (a FLIC or an AVI) on the file.
PixelMapSequence* MovieLike(const PixelMapSequence* like, const char* file);
/// Gives every location that plays the movie of old[i] (but old[i] itself)
/// the movie of files[i], the last first.
void RebindLocations(std::vector<PixelMapLocation>& old, const std::vector<GString>& files);
/// Every movie of the project (a FLIC or AVI file, or a movie kept in a
/// database) gets its place in the archive's folder "Movies" or a copy in
/// the target folder; the live locations are rebound, the bytes copied, and
/// the stale entries removed.
PackedMovies ArchiveMovies(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode);
} // namespace ArchiveExportImportModule
