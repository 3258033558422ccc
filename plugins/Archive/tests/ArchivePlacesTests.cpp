// What an archive keeps: a file copied into an archive's entry remembers
// its name and comes out only as a new file (never through a link), the
// lists of places read back, and the numbered folders skip names in use
// and purge the entries no name in use names.
#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "platform/program/TestSupport.h"
#include "plugins/Archive/ArchivePlaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ArchiveExportImportModule;
namespace fs = std::filesystem;

namespace
{
GResourceFullName Entry(const char* folder, const char* name, const char* type)
{
    return GResourceFullName(GResourcePath((std::string(folder) + "/").c_str()), name, type);
}
} // namespace

TEST(ArchivePlaces, AKeptFileRemembersItsNameAndComesOutOnlyAsANewFile)
{
    mrvtest::ScratchFolder scratch("mrv-archive-places-");
    const std::string source = scratch.file("rock.mob");
    mrvtest::WriteText(source, std::string("object bytes\0with a zero", 24));
    const std::string archive = scratch.file("a.mrp");
    GObjectPlace from(new GObjectFilePlacement(source.c_str()));
    GObjectPlace kept(new ArchiveObjectPlacement(archive.c_str(), Entry("Files", "0", "FileType")));
    ASSERT_TRUE(from.copy_to(kept));
    auto* placement = g_cast<ArchiveObjectPlacement>(kept.get_placement());
    ASSERT_TRUE(placement);
    EXPECT_TRUE(placement->source_file.equals_to(GFile(source.c_str())));

    // The place travels in a stream with its source.
    ompstream os;
    GObjectPlaceArray list;
    list.places.push_back(kept);
    os.writeStreamable(&list);
    impstream is(os.buffer(), os.length());
    GObjectPlaceArray back;
    is.readStreamable(&back);
    ASSERT_EQ(back.places.size(), 1u);
    auto* read = g_cast<ArchiveObjectPlacement>(back.places[0].get_placement());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->source_file.equals_to(GFile(source.c_str())));

    fs::create_directories(scratch.file("out"));
    GObjectPlace copy(new GObjectFilePlacement(scratch.file("out/rock.mob").c_str()));
    ASSERT_TRUE(back.places[0].copy_to(copy));
    EXPECT_EQ(mrvtest::ReadText(scratch.file("out/rock.mob")), mrvtest::ReadText(source));

    // A link where the copy would go is left as it is, and what it names
    // untouched.
    const std::string victim = scratch.file("victim.txt");
    mrvtest::WriteText(victim, "keep");
    fs::create_symlink(victim, scratch.file("out/linked.mob"));
    GObjectPlace linked(new GObjectFilePlacement(scratch.file("out/linked.mob").c_str()));
    kept.copy_to(linked);
    EXPECT_EQ(mrvtest::ReadText(victim), "keep");
}

TEST(ArchivePlaces, FolderNamesSkipThoseInUseAndThePurgeRemovesTheRest)
{
    mrvtest::ScratchFolder scratch("mrv-archive-folder-");
    ResourceFile archive(scratch.file("a.mrp").c_str(), IO_ReadWrite);
    ASSERT_TRUE(archive.is_writable());
    GObjectPlaceArray any;
    for (const char* name : {"0", "1", "2", "3"})
        ASSERT_TRUE(archive.put(&any, Entry("Files", name, "FileType")));
    ArchiveFolder files("Files", "FileType");
    files.reserve("1");
    EXPECT_EQ(files.next().get_name(), GString("0"));
    EXPECT_EQ(files.next().get_name(), GString("2"));
    files.purge(archive,
                [](ResourceFile& file, const GResourceFullName& name) { file.remove(name); });
    for (const char* name : {"0", "1", "2"})
        EXPECT_TRUE(archive.get_resource_block(Entry("Files", name, "FileType")).present) << name;
    EXPECT_FALSE(archive.get_resource_block(Entry("Files", "3", "FileType")).present);
}
