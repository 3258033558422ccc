#include "plugins/Archive/ArchivePacking.h"

#include "app/shell/CMrv20App.h"
#include "base/TGVector.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "plugins/Archive/ArchiveExtract.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchiveModule.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/ArchiveResource.h"

namespace ArchiveExportImportModule
{
namespace
{
bool IsStandardLibrary(const GFile& file)
{
    const TGVector<GString>& libraries = CMrv20App::LibrariesMenuStrings;
    for (long i = libraries.getCount(); i-- > 0;)
    {
        GFile library(CMrv20App::get_library_path(libraries[i]).c_str());
        library.redirect();
        if (library.equals_to(file.c_str()))
            return true;
    }
    return false;
}

std::vector<GObjectPlace> AllPlaces()
{
    TGVector<GObjectPlace> all;
    GObjectPlace::GetAllPlaces(all);
    return std::vector<GObjectPlace>(all.begin(), all.end());
}

/// The loading iteration: loading an object makes the places of the
/// objects it refers to, so it goes on until no new places appear.
void LoadAllPlaces(PackedObjects& packed)
{
    const GString progress = ArchiveText(IDS_ARCHIVE_LOADING);
    for (int iteration = 1;; ++iteration)
    {
        std::vector<GObjectPlace> places = AllPlaces();
        if (places.size() == packed.originals.size())
            return;
        packed.originals = std::move(places);
        packed.loaded.assign(packed.originals.size(), nullptr);
        for (size_t i = 0; i < packed.originals.size(); ++i)
        {
            GObjectPlace& place = packed.originals[i];
            const GMetaClass* kind = place.get_class();
            if (ToBeArchived(place) && !(kind && kind->isKindOf(PixelMap::gMetaClass_)))
                packed.loaded[i] = place.get(true);
            MsgBox::PutInfo(progress.c_str(), iteration, int(i + 1), int(packed.originals.size()));
        }
    }
}
} // namespace

ArchiveChoices& Choices()
{
    static ArchiveChoices choices;
    return choices;
}

bool ToBeArchived(const GObjectPlace& place)
{
    const ArchiveChoices& c = Choices();
    if (c.importing || c.include_standard_libraries ||
        !g_cast<ODB_ObjectPlacement>(place.get_placement()))
        return true;
    return !IsStandardLibrary(place.get_filename());
}

void RebindPlaces(std::vector<GObjectPlace>& old, const std::vector<GObjectPlace>& fresh)
{
    for (size_t i = std::min(old.size(), fresh.size()); i-- > 0;)
    {
        if (!ToBeArchived(old[i]))
            continue;
        TGVector<GObjectPlace*> siblings;
        old[i].get_siblings(siblings);
        for (long s = 0; s < siblings.getCount(); ++s)
            if (siblings[s] != &old[i])
                *siblings[s] = fresh[i];
    }
}

PackedObjects ArchiveObjects(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode)
{
    ArchiveFolder objects("Objects", ObjectDatabase::MediatorResourceType.c_str());
    ArchiveFolder files("Files", "FileType");
    PackedObjects packed;
    LoadAllPlaces(packed);
    packed.targets.resize(packed.originals.size());
    for (size_t i = 0; i < packed.originals.size(); ++i)
    {
        const GObjectPlace& place = packed.originals[i];
        GObjectPlacement* placement = place.get_placement();
        if (!ToBeArchived(place))
            packed.targets[i] = place;
        else if (auto* kept = g_cast<ArchiveObjectPlacement>(placement))
            packed.targets[i].set_placement(
                new GObjectFilePlacement(namer.unique(kept->source_file.c_str()).c_str(), false));
        else if (!g_cast<GObjectFilePlacement>(placement))
            packed.targets[i].set_placement(new ODB_ObjectPlacement(database, objects.next()));
        else if (folder_mode)
            packed.targets[i].set_placement(new GObjectFilePlacement(
                namer.unique(place.get_filename().c_str()).c_str(), false));
        else
            packed.targets[i].set_placement(new ArchiveObjectPlacement(database, files.next()));
    }
    RebindPlaces(packed.originals, packed.targets);
    const GString progress = ArchiveText(IDS_ARCHIVE_ARCHIVING_OBJECT);
    for (size_t i = 0; i < packed.originals.size(); ++i)
    {
        GObjectPlace& source = packed.originals[i];
        MsgBox::PutInfo(progress.c_str(), source.get_string().c_str(), int(i + 1),
                        int(packed.originals.size()));
        if (!ToBeArchived(source))
            continue;
        const bool bytes = g_cast<GObjectFilePlacement>(source.get_placement()) ||
                           g_cast<GObjectFilePlacement>(packed.targets[i].get_placement()) ||
                           Choices().importing;
        if (bytes)
            source.copy_to(packed.targets[i]);
        else if (packed.loaded[i])
            packed.targets[i].put(packed.loaded[i], false);
    }
    if (!folder_mode && !Choices().importing)
    {
        GObjectPlaceArray list;
        list.places = packed.targets;
        database.put(&list, GResourceFullName(GResourcePath(), "Objects", "PlaceType"));
    }
    objects.purge(database, [](ResourceFile& file, const GResourceFullName& name)
                  { static_cast<ObjectDatabase&>(file).remove_object(name); });
    files.purge(database,
                [](ResourceFile& file, const GResourceFullName& name) { file.remove(name); });
    return packed;
}
} // namespace ArchiveExportImportModule
