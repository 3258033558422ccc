/*
 * Works out where each stored place of an archive is copied to, then makes the copies.
 * PlanExtraction fills two lists that share their index: sources, addressed to the archive's
 * present path, and targets, chosen by TargetOf. CopyPlaces walks both lists together. The namer
 * remembers the names it has given, so one namer has to serve the whole plan or two files could
 * get the same path.
 */
#include "plugins/Archive/ArchiveExtract.h"

#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBPlacement.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchiveModule.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/ArchiveResource.h"

namespace ArchiveExportImportModule
{
namespace
{
GObjectPlacement* TargetOf(GObjectPlacement* stored, const char* database, ArchiveFileNamer& namer)
{
    if (auto* kept = g_cast<ArchiveObjectPlacement>(stored))
    {
        // Without a source file there is no name for the copy, so the entry is passed over
        // silently; a refused name is reported.
        if (kept->source_file.isEmpty())
            return nullptr;
        const GString path = namer.unique(kept->source_file.c_str());
        if (path.isEmpty())
        {
            MsgBox::PutInfo(ArchiveText(IDS_ARCHIVE_REFUSED_NAME).c_str(),
                            kept->source_file.c_str());
            return nullptr;
        }
        return new GObjectFilePlacement(path.c_str(), false);
    }
    if (auto* resource = g_cast<ResourceObjectPlacement>(stored))
        return new ResourceObjectPlacement(database, resource->get_resource_name());
    if (auto* library = g_cast<ODB_ObjectPlacement>(stored))
        return new ODB_ObjectPlacement(database, library->get_object_resource_name());
    return nullptr;
}
} // namespace

Extraction PlanExtraction(const std::vector<GObjectPlace>& stored, const char* archive,
                          const char* database, ArchiveFileNamer& namer)
{
    Extraction plan;
    // One slot for each stored place, filled or not, keeps index i the same place in all three
    // lists.
    plan.sources.resize(stored.size());
    plan.targets.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        GObjectPlacement* placement = stored[i].get_placement();
        if (auto* kept = g_cast<ArchiveObjectPlacement>(placement))
        {
            auto* source = new ArchiveObjectPlacement(archive, kept->get_resource_name());
            source->source_file = kept->source_file;
            plan.sources[i].set_placement(source);
        }
        else if (auto* resource = g_cast<ResourceObjectPlacement>(placement))
            plan.sources[i].set_placement(
                new ResourceObjectPlacement(archive, resource->get_resource_name()));
        else if (auto* library = g_cast<ODB_ObjectPlacement>(placement))
            plan.sources[i].set_placement(
                new ODB_ObjectPlacement(archive, library->get_object_resource_name()));
        // A null target leaves the slot empty, which is what CopyPlaces tests before it copies.
        if (GObjectPlacement* target = TargetOf(placement, database, namer))
            plan.targets[i].set_placement(target);
    }
    return plan;
}

long CopyPlaces(const std::vector<GObjectPlace>& sources, std::vector<GObjectPlace>& targets,
                unsigned progress)
{
    const GString text = ArchiveText(progress);
    long copied = 0;
    for (size_t i = 0; i < sources.size() && i < targets.size(); ++i)
    {
        if (!text.isEmpty())
            MsgBox::PutInfo(text.c_str(), sources[i].get_string().c_str(), int(i + 1),
                            int(sources.size()));
        // A failed copy is left out of the count and the loop goes on, so the result can be lower
        // than the number shown in the progress text.
        if (!targets[i].is_empty() && sources[i].copy_to(targets[i]))
            ++copied;
    }
    return copied;
}
} // namespace ArchiveExportImportModule
