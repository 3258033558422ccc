// The extraction of an archive's places into a target folder: each stored
// place gets the place of its copy (a file of the folder for a file kept in
// the archive, an entry of the folder's database for a library object),
// and the bytes are copied. A kept file's name comes from the archive, so
// it keeps only its last component and stays inside the folder; a name
// that would not is refused and the entry's progress line says so.
#pragma once

#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"

#include <vector>

namespace ArchiveExportImportModule
{
class ArchiveFileNamer;

struct Extraction
{
    /// The stored places, found in the archive where it is now.
    std::vector<GObjectPlace> sources;
    /// The places of their copies; empty where nothing is extracted.
    std::vector<GObjectPlace> targets;
};

/// What extracting the stored places from the archive into the namer's
/// folder and the new database copies from where to where.
Extraction PlanExtraction(const std::vector<GObjectPlace>& stored, const char* archive,
                          const char* database, ArchiveFileNamer& namer);
/// Copies each stored place to its target (none to an empty one), the
/// progress text `progress` of the module shown with the place, its
/// number and the count. The number of copies made.
long CopyPlaces(const std::vector<GObjectPlace>& sources, std::vector<GObjectPlace>& targets,
                unsigned progress);
} // namespace ArchiveExportImportModule
