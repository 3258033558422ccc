/*
 * Packs the running project's objects and movies into a database or a folder. ArchiveObjects and
 * ArchiveMovies follow the same course: collect the live references, choose a target for each,
 * point the live references at the targets, copy the contents, store the lists in the database and
 * purge it. The old and new references are returned side by side, matched by index. What is left
 * out depends on the shared Choices(), which has to be set before packing and stay unchanged until
 * it ends.
 */
#include "plugins/Archive/ArchivePacking.h"

#include "app/preferences/LibraryPreferences.h"
#include "base/TGVector.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "plugins/Archive/ArchiveExtract.h"

#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchiveModule.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/ArchiveResource.h"
#include <algorithm>

namespace ArchiveExportImportModule
{
namespace
{
bool IsStandardLibrary(const GFile& file)
{
    const TGVector<GString>& libraries = LibraryMenu::Entries;
    for (long i = libraries.getCount(); i-- > 0;)
    {
        GFile library(LibraryMenu::Path(libraries[i]).c_str());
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
        // Only the counts are compared. If 5 places are known and loading them brings 3 more, the
        // passes see 5, then 8, then 8 again, and the third returns. A project without places
        // returns at once.
        if (places.size() == packed.originals.size())
            return;
        packed.originals = std::move(places);
        // The new snapshot may order the places differently, so earlier results are dropped and
        // each object is asked for again.
        packed.loaded.assign(packed.originals.size(), nullptr);
        for (size_t i = 0; i < packed.originals.size(); ++i)
        {
            GObjectPlace& place = packed.originals[i];
            const GMetaClass* kind = place.get_class();
            // Pixel maps and places that stay outside the archive keep a null entry, which the
            // copying step in ArchiveObjects has to allow for.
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

// False only for an object of a standard library, when not importing and when those libraries are
// not to be included. RebindPlaces and both loops of ArchiveObjects ask this again for the same
// place, so the answer must not change between them.
bool ToBeArchived(const GObjectPlace& place)
{
    const ArchiveChoices& c = Choices();
    if (c.importing || c.include_standard_libraries ||
        !g_cast<ODB_ObjectPlacement>(place.get_placement()))
        return true;
    return !IsStandardLibrary(place.get_filename());
}

// Points all other places that share old[i]'s object at fresh[i]. old[i] itself is passed over and
// goes on naming the original, which ArchiveObjects needs as the source of its copy afterwards.
// Where the lists differ in length, only the common part is handled.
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

PackedObjects ArchiveObjects(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode,
                             const std::vector<GString>& movies)
{
    const auto isMovie = [&movies](const GObjectPlace& place)
    {
        if (!g_cast<GObjectFilePlacement>(place.get_placement()))
            return false;
        const GFile file = place.get_filename();
        return std::any_of(movies.begin(), movies.end(),
                           [&file](const GString& m) { return file.equals_to(m.c_str()); });
    };
    ArchiveFolder objects("Objects", ObjectDatabase::MediatorResourceType.c_str());
    ArchiveFolder files("Files", "FileType");
    PackedObjects packed;
    LoadAllPlaces(packed);
    packed.targets.resize(packed.originals.size());
    for (size_t i = 0; i < packed.originals.size(); ++i)
    {
        const GObjectPlace& place = packed.originals[i];
        GObjectPlacement* placement = place.get_placement();
        // The order of the cases matters. A place that is not packed is its own target, which
        // keeps the lists aligned. An entry kept in an archive becomes a file named after its
        // source file in either mode, because it is tested before folder_mode. Other places that
        // are not files become database entries, and only plain files depend on the mode.
        if (!ToBeArchived(place) || isMovie(place))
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
    // Comes after loading, so that the places made by loading are included, and before writing, so
    // that the objects put below refer to the new places.
    RebindPlaces(packed.originals, packed.targets);
    const GString progress = ArchiveText(IDS_ARCHIVE_ARCHIVING_OBJECT);
    for (size_t i = 0; i < packed.originals.size(); ++i)
    {
        GObjectPlace& source = packed.originals[i];
        MsgBox::PutInfo(progress.c_str(), source.get_string().c_str(), int(i + 1),
                        int(packed.originals.size()));
        if (!ToBeArchived(source) || isMovie(source))
            continue;
        // Bytes are copied when either end is a plain file, or when importing. Otherwise the
        // loaded object is written out anew, as copied bytes would still hold the old references.
        // A library object being exported is thus put, while a file "a.b" is copied. An object
        // that was not loaded is skipped.
        const bool bytes = g_cast<GObjectFilePlacement>(source.get_placement()) ||
                           g_cast<GObjectFilePlacement>(packed.targets[i].get_placement()) ||
                           Choices().importing;
        if (bytes)
            source.copy_to(packed.targets[i]);
        else if (packed.loaded[i])
            packed.targets[i].put(packed.loaded[i], false);
    }
    // The list holds a target for every place, those left outside included, in the order of the
    // originals.
    if (!folder_mode && !Choices().importing)
    {
        GObjectPlaceArray list;
        list.places = packed.targets;
        database.put(&list, GResourceFullName(GResourcePath(), "Objects", "PlaceType"));
    }
    // Objects leave through remove_object and kept files through plain remove, so each folder is
    // purged with its own function. The cast relies on purge handing back the database it was
    // given.
    objects.purge(database, [](ResourceFile& file, const GResourceFullName& name)
                  { static_cast<ObjectDatabase&>(file).remove_object(name); });
    files.purge(database,
                [](ResourceFile& file, const GResourceFullName& name) { file.remove(name); });
    return packed;
}

// Anything that is not a FLIC sequence, null included, becomes an AVI one. ArchiveMovies keeps
// only locations that passed IsMovie, so there the kind is preserved.
PixelMapSequence* MovieLike(const PixelMapSequence* like, const char* file)
{
    if (like && like->isKindOf(FLICPMSequence::gMetaClass_))
        return new FLICPMSequence(file, false);
    return new AVIPMSequence(file);
}

void RebindLocations(std::vector<PixelMapLocation>& old, const std::vector<GString>& files)
{
    for (size_t i = std::min(old.size(), files.size()); i-- > 0;)
    {
        TGCollection<PixelMapLocation> siblings(0, 4, false);
        old[i].get_siblings(siblings);
        // Each sibling gets a sequence object of its own. old[i] keeps its sequence, which
        // MovieLike reads for the kind on every turn.
        for (long s = 0; s < siblings.getCount(); ++s)
            if (siblings.at(s) != &old[i])
                siblings.at(s)->set_sequence(MovieLike(old[i].get_sequence(), files[i].c_str()));
    }
}

namespace
{
bool IsMovie(const PixelMapSequence* sequence)
{
    return sequence && (sequence->isKindOf(FLICPMSequence::gMetaClass_) ||
                        sequence->isKindOf(AVIPMSequence::gMetaClass_));
}

GString FirstFile(const PixelMapLocation& location)
{
    TGVector<GFile> files;
    location.collect_all_files(files);
    return files.getCount() > 0 ? GString(files[0].c_str()) : GString();
}
} // namespace

PackedMovies ArchiveMovies(ObjectDatabase& database, ArchiveFileNamer& namer, bool folder_mode)
{
    ArchiveFolder movies("Movies", ODB_MovieAttribute::GetMovieResourceType().c_str());
    PackedMovies packed;
    TGVector<PixelMapLocation> all;
    PixelMapLocation::GetAllLocations(all);
    for (long i = all.getCount(); i-- > 0;)
    {
        if (!IsMovie(all[i].get_sequence()))
            continue;
        const GString file = FirstFile(all[i]);
        // A "+" marks a name that may mean a movie inside a database; ParseMovieName splits it
        // into the database file and the entry.
        if (std::string(file.c_str()).find('+') != std::string::npos)
        {
            GFile kept;
            GResourceFullName name;
            if (!ODB_MovieAttribute::ParseMovieName(file.c_str(), kept, name))
                continue;
            if (kept.equals_to(database.get_filename().c_str()))
            {
                // Already in this archive: the entry stays.
                movies.reserve(name.get_name().c_str());
                continue;
            }
            // A movie of a standard library stays where it is unless those libraries are to be
            // included.
            if (!Choices().include_standard_libraries && IsStandardLibrary(kept))
                continue;
        }
        packed.kept.push_back(all[i]);
        packed.kept_files.push_back(file);
    }
    const size_t n = packed.kept.size();
    packed.fresh.resize(n);
    packed.fresh_files.resize(n);
    packed.sources.resize(n);
    packed.targets.resize(n);
    // kept was filled from the last location to the first, so going backwards hands out entry
    // names in the order of GetAllLocations: with movies 0, 1, 2, kept holds 2, 1, 0 and movie 0
    // is named first.
    for (size_t i = n; i-- > 0;)
    {
        const GResourceFullName name = movies.next();
        const GString& file = packed.kept_files[i];
        packed.fresh_files[i] =
            folder_mode ? namer.unique(file.c_str())
                        : ODB_MovieAttribute::BuildMovieName(database.get_filename(), name);
        packed.fresh[i].set_sequence(
            MovieLike(packed.kept[i].get_sequence(), packed.fresh_files[i].c_str()));
        packed.fresh[i].set_index(packed.kept[i].get_index());
        GFile inDatabase;
        GResourceFullName inside;
        // A movie inside a database is read as an entry of that database, any other as a plain
        // file.
        if (ODB_MovieAttribute::ParseMovieName(file.c_str(), inDatabase, inside))
            packed.sources[i].set_placement(
                new ResourceObjectPlacement(inDatabase.c_str(), inside));
        else
            packed.sources[i].set_placement(new GObjectFilePlacement(file.c_str(), false));
        if (folder_mode)
            packed.targets[i].set_placement(
                new GObjectFilePlacement(packed.fresh_files[i].c_str(), false));
        else
            packed.targets[i].set_placement(new ArchiveObjectPlacement(database, name));
    }
    // The sources were built from the file names above, so pointing the live locations at the new
    // files first does not change what is copied below.
    RebindLocations(packed.kept, packed.fresh_files);
    const GString progress = ArchiveText(IDS_ARCHIVE_ARCHIVING_MOVIE);
    for (size_t i = 0; i < n; ++i)
    {
        MsgBox::PutInfo(progress.c_str(), packed.sources[i].get_string().c_str(), int(i + 1),
                        int(n));
        packed.sources[i].copy_to(packed.targets[i]);
    }
    // Both lists are stored under the name "Movies" and told apart by type. They share their
    // order, so place i holds the movie of location i, and the fresh locations already name the
    // entries in this database.
    if (!folder_mode)
    {
        GObjectPlaceArray places;
        places.places = packed.targets;
        database.put(&places, GResourceFullName(GResourcePath(), "Movies", "PlaceType"));
        PixelMapLocationArray locations;
        locations.locations = packed.fresh;
        database.put(&locations, GResourceFullName(GResourcePath(), "Movies", "MovieType"));
    }
    movies.purge(database,
                 [](ResourceFile& file, const GResourceFullName& name) { file.remove(name); });
    return packed;
}
} // namespace ArchiveExportImportModule
