// Packing a project's places into an archive: an object file the project
// refers to goes into the archive's folder "Files", the list of places is
// stored, the live place refers to the archive until it is bound back, and
// a second export purges the entries the first left.
#include "app/preferences/LibraryPreferences.h"
#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "platform/program/TestSupport.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchivePacking.h"
#include "plugins/Archive/ArchivePlaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ArchiveExportImportModule;

namespace
{
GResourceFullName FileEntry(const char* name)
{
    return GResourceFullName(GResourcePath("Files/"), name, "FileType");
}
} // namespace

// Exports twice into the same archive. The inner block ends the life of the live place, the packed
// lists and the database together, so the second export opens the file anew and finds no reference
// to the object.
TEST(ArchivePacking, AnObjectFileGoesIntoTheArchiveAndTheProjectIsBoundBackAfterwards)
{
    mrvtest::ScratchFolder scratch("mrv-archive-pack-");
    const std::string object = scratch.file("thing.mob");
    // An empty place array serves as the object: it can be streamed and refers to nothing further,
    // so exactly one original is expected.
    GObjectPlaceArray content;
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(object.c_str(), &content));
    const std::string archive = scratch.file("a.mrp");
    {
        // The project's reference to the file, alive while it packs.
        auto live = std::make_unique<GObjectPlace>(object.c_str(), 1);
        ObjectDatabase database(archive.c_str(), IO_ReadWrite);
        ASSERT_TRUE(database.is_writable());
        ArchiveFileNamer namer(scratch.path().c_str());
        PackedObjects packed = ArchiveObjects(database, namer, false);
        ASSERT_EQ(packed.originals.size(), 1u);
        auto* kept = g_cast<ArchiveObjectPlacement>(live->get_placement());
        ASSERT_TRUE(kept) << "the live place refers to the archive while the scene is saved";
        EXPECT_EQ(kept->get_resource_name(), FileEntry("0"));
        // The same call with the lists swapped: live places equal to a target get the original's
        // value again. The placement is fetched anew afterwards, because rebinding changes what
        // the place refers to.
        RebindPlaces(packed.targets, packed.originals);
        EXPECT_TRUE(g_cast<GObjectFilePlacement>(live->get_placement()));
        EXPECT_TRUE(live->get_filename().equals_to(GFile(object.c_str())));
        // Binding back changes places in memory only; the entry and the stored list stay in the
        // archive.
        EXPECT_TRUE(database.get_resource_block(FileEntry("0")).present);
        std::unique_ptr<GStreamable> list(
            database.get(GResourceFullName(GResourcePath(), "Objects", "PlaceType")));
        auto* places = g_cast<GObjectPlaceArray>(list.get());
        ASSERT_TRUE(places);
        ASSERT_EQ(places->places.size(), 1u);
        // The stored list knows where the entry came from.
        auto* stored = g_cast<ArchiveObjectPlacement>(places->places[0].get_placement());
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->source_file.equals_to(GFile(object.c_str())));
    }
    // Exported again without the reference: the stale entry goes.
    ObjectDatabase database(archive.c_str(), IO_ReadWrite);
    ArchiveFileNamer namer(scratch.path().c_str());
    PackedObjects again = ArchiveObjects(database, namer, false);
    // With no place left to archive, entry "0" is no longer a name in use, and the purge takes it.
    EXPECT_TRUE(again.originals.empty());
    EXPECT_FALSE(database.get_resource_block(FileEntry("0")).present);
}

// Packs the same library place twice, first with the standard libraries left out and then with
// them included.
TEST(ArchivePacking, LibraryObjectsStayInTheStandardLibrariesWhenTheyAreLeftOut)
{
    mrvtest::ScratchFolder scratch("mrv-archive-library-");
    const std::string library = scratch.file("Stones.odb");
    {
        // The block closes the new library before anything refers to it. Nothing is put in it, so
        // "boulder" names an object that is not there, and its place is still expected among the
        // originals.
        ObjectDatabase made(library.c_str(), IO_ReadWrite);
        ASSERT_TRUE(made.is_writable());
    }
    TGVector<GString>& libraries = LibraryMenu::Entries;
    // The library list is shared by the whole program, so it is copied here and put back at the
    // end.
    const TGVector<GString> before = libraries;
    libraries.append((library + " = Stones").c_str());
    GObjectPlace live(new ODB_ObjectPlacement(library.c_str(), GResourcePath("Rocks/"), "boulder"));
    for (const bool include : {false, true})
    {
        SCOPED_TRACE(include);
        Choices().include_standard_libraries = include;
        // Each round has its own archive, so entries of the first cannot affect the second.
        ObjectDatabase database(scratch.file(include ? "b.mrp" : "a.mrp").c_str(), IO_ReadWrite);
        ArchiveFileNamer namer(scratch.path().c_str());
        PackedObjects packed = ArchiveObjects(database, namer, false);
        // One original in both rounds: leaving the libraries out changes where the place goes, not
        // whether it is listed.
        ASSERT_EQ(packed.originals.size(), 1u);
        auto* bound = g_cast<ODB_ObjectPlacement>(live.get_placement());
        ASSERT_TRUE(bound);
        // With include false the live place must still name Stones.odb; with include true it must
        // name another file.
        EXPECT_EQ(GFile(bound->get_odb_filename()).equals_to(library.c_str()), !include);
        // Bound back inside the loop, so that the second round starts from the library place
        // again.
        RebindPlaces(packed.targets, packed.originals);
        EXPECT_TRUE(GFile(g_cast<ODB_ObjectPlacement>(live.get_placement())->get_odb_filename())
                        .equals_to(library.c_str()));
    }
    Choices() = ArchiveChoices();
    libraries = before;
}
