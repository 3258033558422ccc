// Extracting an archive's kept files into a folder: hostile names of the
// files they were copied from ("..", "../../x", an absolute path,
// "a\..\b") write nothing outside the folder, a refused one says so on the
// progress line, and the copies hold the archived bytes.
#include "base/GObjectPlace.h"
#include "base/ResourceFile.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/TestSupport.h"
#include "plugins/Archive/ArchiveExtract.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/ArchiveResource.h"
#include "plugins/Archive/tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ArchiveExportImportModule;
namespace fs = std::filesystem;

using archivetest::FilesBelow;

TEST(ArchiveExtract, HostileSourceNamesWriteNothingOutsideTheFolder)
{
    mrvtest::ScratchFolder scratch("mrv-archive-extract-");
    const fs::path root(scratch.path());
    const std::string archive = scratch.file("a.mrp");
    const std::string bytes = "archived bytes";
    mrvtest::WriteText(scratch.file("original.mob"), bytes);
    // Reduced to their last part, four of these give a usable file name: x, absolute.mob, b and
    // plain.mob. The first has none and is to be refused.
    const char* const sources[] = {"..", "../../x", "/tmp/absolute.mob", "a\\..\\b", "plain.mob"};
    std::vector<GObjectPlace> stored;
    for (size_t i = 0; i < std::size(sources); ++i)
    {
        GObjectPlace kept(new ArchiveObjectPlacement(
            archive.c_str(),
            GResourceFullName(GResourcePath("Files/"), std::to_string(i).c_str(), "FileType")));
        ASSERT_TRUE(GObjectPlace(new GObjectFilePlacement(scratch.file("original.mob").c_str()))
                        .copy_to(kept));
        // Copying into the entry has just noted original.mob as its source, so the hostile name
        // must be set after the copy and before the place is stored.
        g_cast<ArchiveObjectPlacement>(kept.get_placement())->source_file = sources[i];
        stored.push_back(kept);
    }
    // Three levels down, "../../x" would land in root/deep, still inside the scratch folder, where
    // the counts below would notice it.
    const fs::path target = root / "deep" / "er" / "target";
    fs::create_directories(target);
    const size_t before = FilesBelow(root);
    ArchiveFileNamer namer(target.string().c_str());
    // Clears the line, so that a refusal found on it later comes from the planning.
    MsgBox::PutInfo("%s", "");
    Extraction plan =
        PlanExtraction(stored, archive.c_str(), (target / "a.odb").string().c_str(), namer);
    // Read before the copying starts, so that it holds what the planning left there.
    const std::string refused = MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str();
    EXPECT_EQ(CopyPlaces(plan.sources, plan.targets, 0), 4);
    EXPECT_TRUE(plan.targets[0].is_empty());
    EXPECT_NE(refused.find("\"..\""), std::string::npos) << refused;
    for (const char* name : {"x", "absolute.mob", "b", "plain.mob"})
        EXPECT_EQ(mrvtest::ReadText((target / name).string()), bytes) << name;
    // The whole tree grew by four files and the target holds four, so none landed elsewhere.
    EXPECT_EQ(FilesBelow(root), before + 4);
    EXPECT_EQ(FilesBelow(target), 4u);
    EXPECT_FALSE(fs::exists(root / "deep" / "x"));
    // A file of this name may exist for other reasons; only one holding the archived bytes is a
    // failure.
    EXPECT_FALSE(fs::exists("/tmp/absolute.mob") &&
                 mrvtest::ReadText("/tmp/absolute.mob") == bytes);
}
