// A project packed into an archive file and unpacked into an empty folder:
// the archive holds the scene and the object file the project refers to,
// the running project is unchanged after the export, and the import makes
// the archived scene the current one with the file and the movie copied
// into the folder.
// A project without references archives "Scene" and an empty list. The
// extraction's box starts at a new folder beside the archive and refuses
// the folder of the open project; so does the folder export's, which
// refuses a folder holding a project too and empties another only after
// its warning.
#include "app/commands/tests/CommandTestScene.h"
#include "app/shell/CMRVScene.h"
#include "base/GObjectPlace.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/dlgs.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Archive/ArchiveExportImport.h"
#include "plugins/Archive/ArchivePacking.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/tests/ArchiveTestSupport.h"
#include "plugins/testsupport/SceneDump.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ArchiveExportImportModule;
namespace fs = std::filesystem;

namespace
{
// The test scene for the archive tests, with the state they share kept in check. Choices() returns
// a reference to settings that outlive a test, so they are reset both before and after each one;
// without the second reset, the archive_mode = 1 set by the folder test would leak into whatever
// runs next.
struct ArchiveProject : commandtest::SceneFixture
{
    ArchiveProject() : SceneFixture(RUNTIME_CLASS(CMRVScene)) { Choices() = ArchiveChoices(); }
    ~ArchiveProject() override { Choices() = ArchiveChoices(); }

    // Turns the top-level objects of the scene into one text, so that two states of the project
    // can be compared with a single string comparison. Entries of the document that are not
    // G3D_Objects are passed over and do not show up as a difference.
    std::string Dump() const
    {
        std::vector<G3D_Object*> top;
        for (long i = 0; i < doc->getCount(); ++i)
            if (auto* object = g_cast<G3D_Object>(doc->at(i)))
                top.push_back(object);
        return exchangetest::DumpObjects(top);
    }

    // Looks at the top-level objects only and compares the whole label. The null test comes first
    // because an object may have no label, and a std::string must not be built from a null
    // pointer.
    bool Holds(const char* label) const
    {
        for (long i = 0; i < doc->getCount(); ++i)
            if (auto* object = g_cast<G3D_Object>(doc->at(i)))
                if (object->get_label() && std::string(object->get_label()) == label)
                    return true;
        return false;
    }

    mrvtest::ScratchFolder scratch{"mrv-archive-project-"};
    // Answers OK to message boxes for the tests that install no answer of their own, so the
    // warning before a folder is emptied does not stop them.
    mrvtest::MessageBoxAnswer boxes{IDOK};
};

// Names an entry at the top of the archive, outside the "Objects/" and "Movies/" folders, where
// the scene and the lists of places are kept.
GResourceFullName Root(const char* name, const char* type)
{
    return GResourceFullName(GResourcePath(), name, type);
}
} // namespace

TEST_F(ArchiveProject, AnArchivedProjectOpensFromAnEmptyFolderAndTheRunningOneStaysAsItWas)
{
    auto* rock = new G3D_Object;
    rock->set_label("Rock");
    doc->insert(rock);
    auto* mesh = new Emulated3DSMesh;
    mesh->set_label("Mesh");
    mesh->set_vertex_count(3);
    mesh->set_face_count(1);
    for (short k = 0; k < 3; ++k)
    {
        // The vertices are (0, 0, 1), (1, 1, 1) and (2, 4, 1). The square keeps them off one line,
        // so the single face is a real triangle.
        mesh->ivector(k) = Vector3D(k, k * k, 1);
        mesh->ivertex(0, k, k);
    }
    doc->insert(mesh);
    // Taken while the label is still "Rock"; the scene that comes out of the archive has to give
    // the same text.
    const std::string before = Dump();
    const std::string object = scratch.file("thing.mob");
    GObjectPlaceArray content;
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(object.c_str(), &content));
    // Neither this place nor the movie and the boulder below is handed to the exporter, which gets
    // just the archive's name. They only have to be alive while it runs, so they must stay in
    // scope until the export is done.
    GObjectPlace live(object.c_str(), 1);
    const std::string archive = scratch.file("a.mrp");
    const std::string clip = scratch.file("clip.avi");
    // The clip is made on the spot: three uncompressed frames of 16 x 16 pixels at 3 bytes each,
    // 2304 bytes of picture data. Without ffmpeg there is no movie to pack.
    if (!mrvtest::HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg is missing");
    ASSERT_TRUE(mrvtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=16x16:rate=5 "
                                    "-frames:v 3 -c:v rawvideo -pix_fmt bgr24 " +
                                    mrvtest::QuoteArgument(clip)));
    PixelMapLocation movie(new AVIPMSequence(clip.c_str()));
    const std::string library = scratch.file("Stones.odb");
    // An object inside a database rather than a file of its own. It takes the other route through
    // the export: it is expected in the unpacked database and not as a separate file in the
    // folder.
    GObjectPlace boulder(
        new ODB_ObjectPlacement(library.c_str(), GResourcePath("Rocks/"), "boulder"));
    ASSERT_TRUE(boulder.put(&content));

    ArchiveExporter().export_objects(archive.c_str());
    // The export must not leave the running project pointing into the archive, so both the class
    // of the placement and the file it names are checked.
    EXPECT_TRUE(g_cast<GObjectFilePlacement>(live.get_placement()));
    EXPECT_TRUE(live.get_filename().equals_to(GFile(object.c_str())));
    TGVector<GFile> playing;
    movie.collect_all_files(playing);
    ASSERT_EQ(playing.getCount(), 1);
    EXPECT_TRUE(playing[0].equals_to(clip.c_str()));
    {
        // The block closes the database before ExtractArchive opens the same file below.
        ObjectDatabase packed(archive.c_str(), IO_Read);
        EXPECT_TRUE(packed.get_resource_block(Root("Scene", "Scene")).present);
        EXPECT_TRUE(packed.get_resource_block(Root("Objects", "PlaceType")).present);
        EXPECT_TRUE(packed.get_resource_block(Root("Movies", "MovieType")).present);
        EXPECT_TRUE(
            packed
                .get_resource_block(GResourceFullName(GResourcePath("Objects/"), "0",
                                                      ObjectDatabase::MediatorResourceType.c_str()))
                .present);
        EXPECT_TRUE(packed
                        .get_resource_block(
                            GResourceFullName(GResourcePath("Movies/"), "0",
                                              ODB_MovieAttribute::GetMovieResourceType().c_str()))
                        .present);
    }

    // Changed after the export, so the archived scene and the running one differ. Had the import
    // left the running scene in place, "Changed" would still be found below.
    rock->set_label("Changed");
    const fs::path folder = fs::path(scratch.path()) / "unpacked";
    fs::create_directories(folder);
    ASSERT_TRUE(ExtractArchive(archive.c_str(), folder.string().c_str()));
    EXPECT_TRUE(Holds("Rock"));
    EXPECT_FALSE(Holds("Changed"));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(mrvtest::ReadText((folder / "thing.mob").string()), mrvtest::ReadText(object));
    EXPECT_EQ(mrvtest::ReadText((folder / "clip.avi").string()), mrvtest::ReadText(clip));
    // The three are thing.mob, clip.avi and a.odb, so the count also shows that nothing else was
    // written. The database takes its name from the archive: a.mrp gives a.odb.
    EXPECT_EQ(archivetest::FilesBelow(folder), 3u);
    ObjectDatabase unpacked((folder / "a.odb").string().c_str(), IO_Read);
    EXPECT_TRUE(
        unpacked
            .get_resource_block(GResourceFullName(GResourcePath("Objects/"), "0",
                                                  ObjectDatabase::MediatorResourceType.c_str()))
            .present)
        << "the library object";
}

TEST_F(ArchiveProject, AProjectWithoutReferencesArchivesItsSceneAndAnEmptyList)
{
    const std::string archive = scratch.file("empty.mrp");
    ArchiveExporter().export_objects(archive.c_str());
    ObjectDatabase packed(archive.c_str(), IO_Read);
    EXPECT_TRUE(packed.get_resource_block(Root("Scene", "Scene")).present);
    // The caller owns what get returns; places below only borrows from list and is valid as long
    // as it lives.
    std::unique_ptr<GStreamable> list(packed.get(Root("Objects", "PlaceType")));
    auto* places = g_cast<GObjectPlaceArray>(list.get());
    // Stops the test here if the entry is missing or of another class, since the next line goes
    // through the pointer.
    ASSERT_TRUE(places);
    EXPECT_TRUE(places->places.empty());
}

TEST_F(ArchiveProject, AFolderHoldsTheProjectItsDatabaseAndCopiesWithClashesNumbered)
{
    GObjectPlaceArray content;
    fs::create_directories(scratch.file("one"));
    fs::create_directories(scratch.file("two"));
    // Two files with the same name in different folders, which cannot both keep it in one target
    // folder. One copy becomes thing.mob and the other thing(0).mob; the test does not fix which
    // is which.
    const std::string first = scratch.file("one/thing.mob"), second = scratch.file("two/thing.mob");
    for (const std::string& file : {first, second})
        ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(file.c_str(), &content));
    GObjectPlace a(first.c_str(), 1), b(second.c_str(), 1);
    const fs::path folder = fs::path(scratch.path()) / "Pack";
    fs::create_directories(folder);
    mrvtest::WriteText((folder / "stale.txt").string(), "old");
    // Selects the export into a folder, so the path given to export_objects is a folder and not an
    // archive file. The project and the database are named after it: Pack gives Pack.mrv and
    // Pack.odb.
    Choices().archive_mode = 1;
    ArchiveExporter().export_objects(folder.string().c_str());
    for (const char* name : {"Pack.mrv", "Pack.odb", "thing.mob", "thing(0).mob"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "stale.txt")) << "emptied after the warning";
    EXPECT_TRUE(a.get_filename().equals_to(GFile(first.c_str())));
    EXPECT_TRUE(b.get_filename().equals_to(GFile(second.c_str())));
}

TEST_F(ArchiveProject, TheExtractionBoxStartsAtANewFolderAndRefusesTheOpenProjectsOwn)
{
    const fs::path root(scratch.path());
    const std::string archive = scratch.file("Forest.mrp");
    ArchiveExporter().export_objects(archive.c_str());
    fs::create_directories(root / "work");
    const std::string project = (root / "work" / "work.mrv").string();
    mrvtest::WriteText(project, "the open project");
    // Makes root/work the folder of the open project, which is what the box has to refuse. FALSE
    // keeps the path out of the list of recent files.
    doc->SetPathName(project.c_str(), FALSE);

    struct Box
    {
        std::string caption, name;
    } first, second;
    // Copies the caption and the name field out while the dialog exists, since neither can be read
    // once it has closed.
    const auto read = [](Box& box, HWND dialog)
    {
        char text[512] = {};
        GetWindowTextA(dialog, text, sizeof text);
        box.caption = text;
        GetDlgItemTextA(dialog, edt1, text, sizeof text);
        box.name = text;
    };
    std::vector<mrvtest::MessageBoxSeen> told;
    // Takes over from the fixture's answer for this test and records each box, so the refusal can
    // be counted and its text read.
    mrvtest::MessageBoxAnswer answers(
        [&](const mrvtest::MessageBoxSeen& seen)
        {
            told.push_back(seen);
            return IDOK;
        });
    G3D_Object_List none;
    // The first action types the forbidden folder and the second cancels the box that follows the
    // refusal, so nothing is extracted. The commands are posted, not sent, so each action returns
    // before its dialog begins to close.
    const mrvtest::DialogRun run =
        mrvtest::ActInDialogs({[&](HWND dialog)
                               {
                                   // Read before the name is overwritten below; afterwards the
                                   // field would hold the typed path and not the proposal.
                                   read(first, dialog);
                                   // The project's own folder, typed as a person types it.
                                   SetDlgItemTextA(dialog, edt1, (root / "work").string().c_str());
                                   PostMessage(dialog, WM_COMMAND, IDOK, 0);
                               },
                               [&](HWND dialog)
                               {
                                   read(second, dialog);
                                   PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                               }},
                              [&]
                              {
                                  ArchiveImporter().import_objects(archive.c_str(), none);
                                  return true;
                              });
    EXPECT_TRUE(run.opened);
    EXPECT_EQ(first.caption, "Select Directory to Extract Into");
    EXPECT_EQ(first.name, "Forest");
    // After the refusal the box proposes the new folder again and does not keep the refused one.
    EXPECT_EQ(second.name, "Forest");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].text.find("holds the open project"), std::string::npos) << told[0].text;
    EXPECT_EQ(mrvtest::ReadText(project), "the open project");
    // The folder proposed and not taken goes again.
    EXPECT_FALSE(fs::exists(root / "Forest"));
}

TEST_F(ArchiveProject, AFolderExportRefusesAFolderHoldingAProjectAndEmptiesAnotherAfterItsWarning)
{
    const fs::path root(scratch.path());
    // One folder for each case: the open project's own, one with another project, and one with an
    // ordinary file only.
    for (const char* folder : {"work", "old", "plain"})
        fs::create_directories(root / folder);
    const std::string project = (root / "work" / "work.mrv").string();
    const std::string picture = (root / "work" / "bark.bmp").string();
    const std::string other = (root / "old" / "Old.mrv").string();
    mrvtest::WriteText(project, "the open project");
    mrvtest::WriteText(picture, "its picture");
    mrvtest::WriteText(other, "another project");
    mrvtest::WriteText((root / "plain" / "stale.txt").string(), "old");
    doc->SetPathName(project.c_str(), FALSE);
    doc->SetModifiedFlag(FALSE);

    std::vector<mrvtest::MessageBoxSeen> told;
    mrvtest::MessageBoxAnswer answers(
        [&](const mrvtest::MessageBoxSeen& seen)
        {
            told.push_back(seen);
            return IDOK;
        });
    // A folder typed into the box as a person types it, and OK.
    const auto choose = [](const fs::path& folder)
    {
        // The path is captured by value because the action runs later, when the parameter it came
        // from is out of scope.
        return [folder](HWND dialog)
        {
            SetDlgItemTextA(dialog, edt1, folder.string().c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        };
    };
    // The two radio buttons have the ids 1002 and 1003; CheckRadioButton below clears the first
    // and checks the second.
    constexpr int kSaveAsFolder = 1003;
    // Four dialogs in a row: the export options, then the folder box three times. The first two
    // folders are refused and the box returns; the third is accepted after its warning.
    const mrvtest::DialogRun run = mrvtest::ActInDialogs(
        {[&](HWND dialog)
         {
             CheckRadioButton(dialog, kSaveAsFolder - 1, kSaveAsFolder, kSaveAsFolder);
             PostMessage(dialog, WM_COMMAND, IDOK, 0);
         },
         choose(root / "work"), choose(root / "old"), choose(root / "plain")},
        [&]
        {
            ArchiveExporter().export_it();
            return true;
        });
    EXPECT_TRUE(run.opened);
    // Two refusals and one confirmation, in the order the folders were chosen. The texts below are
    // indexed, so a wrong count ends the test here.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_NE(told[0].text.find("\"" + (root / "work").string() +
                                "\" holds the open project, whose files an export would remove"),
              std::string::npos)
        << told[0].text;
    EXPECT_NE(
        told[1].text.find("holds the project \"Old.mrv\", whose files an export would remove"),
        std::string::npos)
        << told[1].text;
    // The confirmation before emptying the folder taken.
    EXPECT_NE(told[2].text.find("Warning! All files from this directory will be removed!"),
              std::string::npos)
        << told[2].text;
    // The count covers stale.txt, the one file in the folder.
    EXPECT_NE(told[2].text.find("1 file(s) will be removed."), std::string::npos) << told[2].text;
    // The mask drops the icon and default-button bits and leaves the set of buttons, which must
    // offer Cancel as well as OK.
    EXPECT_EQ(told[2].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
    EXPECT_EQ(mrvtest::ReadText(project), "the open project");
    EXPECT_EQ(mrvtest::ReadText(picture), "its picture");
    EXPECT_EQ(mrvtest::ReadText(other), "another project");
    EXPECT_FALSE(fs::exists(root / "plain" / "stale.txt"));
    EXPECT_TRUE(fs::exists(root / "plain" / "plain.mrv"));
}
