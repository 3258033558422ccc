// Packing a project: every object place the project refers to (loaded
// until no new places appear) gets a place in the archive, or in the
// target folder in folder mode; every live place equal to one is rebound
// to its new place while the scene is saved, and back afterwards, so that
// the running project is unchanged.
#pragma once

#include "base/GObjectPlace.h"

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
/// removes the database's stale entries.
PackedObjects ArchiveObjects(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode);
} // namespace ArchiveExportImportModule
