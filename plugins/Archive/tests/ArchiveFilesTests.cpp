// The target folder of an archive: names from an archive that would leave
// the folder are refused and nothing is written outside it, a file is made
// only where no file or link of its name is, clashing names take "(0)"
// before the extension, and emptying the folder removes a link to an
// outside file as a link and leaves folders alone, after a warning that
// names the folder and its number of files. An extraction proposes a new
// empty folder beside the archive; it and a folder export refuse one that
// holds a project.
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

using namespace ArchiveExportImportModule;
namespace fs = std::filesystem;

using archivetest::FilesBelow;

TEST(ArchiveFiles, NamesFromAnArchiveStayInTheFolderOrAreRefused)
{
    mrvtest::ScratchFolder scratch("mrv-archive-names-");
    const fs::path outside = fs::path(scratch.path()) / "outside";
    const fs::path target = outside / "target";
    fs::create_directories(target);
    struct Case
    {
        const char* source;
        const char* name; // "" when refused
    };
    const Case cases[] = {
        {"..", ""},
        {".", ""},
        {"", ""},
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"a\\..\\b", "b"},
        {"C:\\Models\\rock.mob", "rock.mob"},
        {"D:tree.mob", "tree.mob"},
        {"sub/..", ""},
        {"bad\x01name", ""},
        {"plain.avi", "plain.avi"},
    };
    ArchiveFileNamer namer(target.string().c_str());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_STREQ(ArchiveFileNamer::SafeName(c.source).c_str(), c.name);
        const GString path = namer.unique(c.source);
        if (!*c.name)
        {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        EXPECT_EQ(fs::path(path.c_str()).parent_path(), target);
        std::unique_ptr<GFileIO> file = namer.create(path.c_str());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->gwrite("bytes", 5), 5);
    }
    // A path of another folder is not made.
    EXPECT_FALSE(namer.create((outside / "x").string().c_str()));
    EXPECT_EQ(FilesBelow(outside), FilesBelow(target));
    EXPECT_TRUE(fs::exists(target / "x"));
    EXPECT_FALSE(fs::exists(outside / "x"));
}

TEST(ArchiveFiles, AFileIsMadeOnlyWhereNothingOfItsNameIsAndClashesTakeANumber)
{
    mrvtest::ScratchFolder scratch("mrv-archive-make-");
    const fs::path target = fs::path(scratch.path()) / "target";
    fs::create_directories(target);
    const fs::path victim = fs::path(scratch.path()) / "victim.txt";
    mrvtest::WriteText(victim.string(), "keep");
    fs::create_symlink(victim, target / "a.b");
    ArchiveFileNamer namer(target.string().c_str());
    const GString first = namer.unique("x/a.b");
    const GString second = namer.unique("y\\a.b");
    const GString third = namer.unique("a.b");
    EXPECT_EQ(fs::path(first.c_str()).filename(), "a.b");
    EXPECT_EQ(fs::path(second.c_str()).filename(), "a(0).b");
    EXPECT_EQ(fs::path(third.c_str()).filename(), "a(1).b");
    // The link of the same name is not followed, and the file not made.
    EXPECT_FALSE(namer.create(first.c_str()));
    EXPECT_EQ(mrvtest::ReadText(victim.string()), "keep");
    EXPECT_TRUE(namer.create(second.c_str()));
    EXPECT_FALSE(namer.create(second.c_str())) << "exclusive";
}

TEST(ArchiveFiles, EmptyingTheFolderRemovesALinkAsALinkAndLeavesFoldersAlone)
{
    mrvtest::ScratchFolder scratch("mrv-archive-empty-");
    const fs::path target = fs::path(scratch.path()) / "target";
    fs::create_directories(target / "sub");
    const fs::path victim = fs::path(scratch.path()) / "victim.txt";
    mrvtest::WriteText(victim.string(), "keep");
    mrvtest::WriteText((target / "old.mrv").string(), "old");
    mrvtest::WriteText((target / "sub" / "inner.txt").string(), "inner");
    fs::create_symlink(victim, target / "link.txt");
    fs::create_directory_symlink(fs::path(scratch.path()), target / "up");
    {
        mrvtest::MessageBoxAnswer cancel(IDCANCEL);
        EXPECT_FALSE(EmptyTargetFolder(target.string().c_str()));
        EXPECT_TRUE(fs::exists(target / "old.mrv"));
    }
    mrvtest::MessageBoxAnswer ok(IDOK);
    EXPECT_TRUE(EmptyTargetFolder(target.string().c_str()));
    ASSERT_EQ(ok.texts().size(), 1u);
    // The warning names the folder and the files it would remove.
    EXPECT_EQ(ok.texts()[0], "Warning! All files from this directory will be removed!\n\n" +
                                 target.string() + "\n\n3 file(s) will be removed.");
    EXPECT_FALSE(fs::exists(target / "old.mrv"));
    EXPECT_FALSE(fs::is_symlink(target / "link.txt"));
    EXPECT_FALSE(fs::is_symlink(target / "up"));
    EXPECT_EQ(mrvtest::ReadText(victim.string()), "keep");
    EXPECT_EQ(mrvtest::ReadText((target / "sub" / "inner.txt").string()), "inner");
}

TEST(ArchiveFiles, AnEmptyFolderIsTakenWithoutAWarning)
{
    mrvtest::ScratchFolder scratch("mrv-archive-empty-");
    mrvtest::MessageBoxAnswer cancel(IDCANCEL);
    EXPECT_TRUE(EmptyTargetFolder(scratch.path().c_str()));
    EXPECT_EQ(cancel.count(), 0u);
}

TEST(ArchiveFiles, AnExtractionAndAnExportRefuseAFolderHoldingAProject)
{
    mrvtest::ScratchFolder scratch("mrv-archive-refuse-");
    const fs::path root(scratch.path());
    for (const char* folder : {"open", "other", "plain"})
        fs::create_directories(root / folder);
    mrvtest::WriteText((root / "open" / "work.mrv").string(), "project");
    mrvtest::WriteText((root / "other" / "Old.MRV").string(), "project");
    mrvtest::WriteText((root / "plain" / "notes.txt").string(), "text");
    const std::string open = (root / "open" / "work.mrv").string();
    const struct
    {
        fs::path folder;
        std::string told;
    } cases[] = {
        {root / "open", "holds the open project, whose files an "},
        {root / "open" / ".", "holds the open project, whose files an "},
        {root / "other", "holds the project \"Old.MRV\", whose files an "},
        {root / "plain", ""},
    };
    for (const auto& [use, by] : {std::pair{FolderUse::Extraction, "extraction would remove"},
                                  std::pair{FolderUse::Export, "export would remove"}})
        for (const auto& c : cases)
        {
            const std::string refused =
                RefusedTargetFolder(c.folder.string().c_str(), open.c_str(), use).c_str();
            if (c.told.empty())
                EXPECT_EQ(refused, "") << c.folder;
            else
            {
                EXPECT_NE(refused.find(c.told + by), std::string::npos) << refused;
                EXPECT_NE(refused.find(c.folder.string()), std::string::npos) << refused;
            }
        }
    // Without an open project only project files count.
    EXPECT_NE(
        std::string(RefusedTargetFolder((root / "open").string().c_str(), "", FolderUse::Extraction)
                        .c_str())
            .find("\"work.mrv\""),
        std::string::npos);
}

TEST(ArchiveFiles, TheProposedFolderIsNewAndEmptyBesideTheArchive)
{
    mrvtest::ScratchFolder scratch("mrv-archive-propose-");
    const fs::path root(scratch.path());
    const std::string archive = (root / "Forest.mrp").string();
    EXPECT_EQ(ProposedExtractionFolder(archive.c_str()), (root / "Forest").string());
    EXPECT_TRUE(fs::is_directory(root / "Forest"));
    // An empty one is taken again; one that holds something, or a file of
    // the name, is passed by.
    EXPECT_EQ(ProposedExtractionFolder(archive.c_str()), (root / "Forest").string());
    mrvtest::WriteText((root / "Forest" / "kept.txt").string(), "kept");
    mrvtest::WriteText((root / "Forest (2)").string(), "a file");
    EXPECT_EQ(ProposedExtractionFolder(archive.c_str()), (root / "Forest (3)").string());
    EXPECT_TRUE(fs::is_empty(root / "Forest (3)"));
    EXPECT_EQ(mrvtest::ReadText((root / "Forest" / "kept.txt").string()), "kept");
}
