// Importing plant files: the question before a script runs, the label of
// the new object, plants of geometry alone, and files that do not read.
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantImporters.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantSelectorItem.h"

#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/MaterialsTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Copies the whole file through the stream buffer, line ends included. A file that does not open
// gives an empty text and no failure here, so a wrong test data path shows only later, in the
// tests that build a plant.
std::string FixtureScript()
{
    std::ifstream in(GREENFETCH_TEST_DATA "/FixturePlant.py");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a plant file of the script under the name.
void WritePlantFile(const std::string& path, const std::string& script, const std::string& name)
{
    // The engine is shared by the whole process, and clear() drops the plant it held. After this
    // call it holds the plant just written, so a test that cares about the engine's content must
    // load its own plant again.
    IPlantEngine* engine = thePlantEngine();
    engine->clear();
    engine->setScript(script.data(), unsigned(script.size()));
    engine->setName(name);
    ofpstream out(path.c_str(), IO_Write | IO_Create);
    // A fatal assertion leaves only this helper. The calling test is marked as failed but runs on,
    // so its later expectations can fail as a consequence of this one.
    ASSERT_TRUE(engine->save(out, -1));
}

// The questions asked while it lives, answered by `run`.
struct Questions
{
    // Static because SetQuestion takes a plain function, which has no instance to write to. Two of
    // these alive at once would share the list and the answer.
    static inline std::vector<std::string> asked;
    static inline bool run = true;
    static bool Answer(const GString& object, const GString& from, const GString&)
    {
        asked.push_back(object.str() + " | " + from.str());
        return run;
    }
    // Filled in the initializer list by the call that also installs Answer, so the handler that
    // was there is kept and the destructor can put it back.
    ScriptConsent::Question before;
    explicit Questions(bool answer) : before(ScriptConsent::SetQuestion(&Answer))
    {
        // Each new instance counts from zero, so a test can open several blocks and check the
        // questions of each import apart.
        asked.clear();
        RegistryManager::get().Initialize("Velmark", "GreenfetchTests");
        run = answer;
    }
    ~Questions() { ScriptConsent::SetQuestion(before); }
};

// An import's list, whose objects the test owns.
struct ImportList : G3D_Object_List
{
    ~ImportList() override
    {
        for (long i = 0; i < getCount(); ++i)
            GStreamable::destroy(at(i));
    }
};

// Gives null both for an empty list and for a first object of another class, so a caller that has
// not checked the count must check the result.
PyPlantObject* First(G3D_Object_List& list)
{
    return list.getCount() ? g_cast<PyPlantObject>(list.at(0)) : nullptr;
}
} // namespace

TEST(PlantImport, TheMenuNamesTheSceneImporter)
{
    PyGreenfetcher importer;
    GString name;
    importer.menu_name(name);
    EXPECT_STREQ(name.c_str(), "QXT File into Scene...");
}

// Runs the same import three times, in blocks that depend on their order: refused, then approved,
// then silent because the approval of the second block is remembered.
TEST(PlantImport, AnImportAsksOnceNamingTheFileAndDontRunImportsNothing)
{
    mrvtest::ScratchFolder folder;
    // A text of its own, so that no earlier approval counts.
    const std::string script = FixtureScript() + "\n# asked about\n";
    // The import has to name this path in its question, so it is kept for the comparison as well
    // as for writing.
    const std::string path = folder.file("asked.msh");
    WritePlantFile(path, script, "Fir");
    PyGreenfetcher importer;
    {
        // Must come before the section is cleared, because its constructor initializes the
        // registry that the next call writes to.
        Questions questions(false);
        // Nothing trusted from before.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
        ImportList list;
        importer.import_objects(path.c_str(), list);
        EXPECT_EQ(list.getCount(), 0);
        ASSERT_EQ(Questions::asked.size(), 1u);
        // The recorded text joins both arguments of the handler, the object and where it comes
        // from, so the plant's name and the file's path are both searched in the one entry.
        EXPECT_NE(Questions::asked[0].find("Fir"), std::string::npos);
        EXPECT_NE(Questions::asked[0].find(path), std::string::npos);
    }
    {
        // The refusal above was not remembered: the same file asks again here, and this time the
        // answer lets it in.
        Questions questions(true);
        ImportList list;
        importer.import_objects(path.c_str(), list);
        ASSERT_EQ(list.getCount(), 1);
        EXPECT_EQ(Questions::asked.size(), 1u);
        PyPlantObject* plant = First(list);
        ASSERT_NE(plant, nullptr);
        // The label is the plant's name with a number after it, so "Fir" becomes "Fir0".
        EXPECT_STREQ(plant->get_label(), "Fir0");
        EXPECT_TRUE(plant->is_valid());
        EXPECT_GT(plant->triangle_count(), 0);
        // The import makes one material for each object of the geometry, which lets the two be
        // matched by index.
        EXPECT_EQ(plant->materials()->getCount(), plant->geometry()->getObjCount());
        EXPECT_TRUE(ScriptConsent::IsTrusted(*plant));
    }
    {
        // Trusted now: no second question.
        Questions questions(false);
        // The handler would refuse if it were asked, so an imported object proves that the
        // remembered trust was used and not a second answer.
        ImportList list;
        importer.import_objects(path.c_str(), list);
        EXPECT_EQ(list.getCount(), 1);
        EXPECT_TRUE(Questions::asked.empty());
    }
}

TEST(PlantImport, APlantWithoutNameIsLabelledWithTheFileStem)
{
    mrvtest::ScratchFolder folder;
    const std::string script = FixtureScript();
    // The test installs no question handler, so the text has to be trusted before the import or
    // the import would need an answer.
    ScriptConsent::TrustShipped(GString(script));
    const std::string path = folder.file("bare.msh");
    WritePlantFile(path, script, "");
    PyGreenfetcher importer;
    ImportList list;
    importer.import_objects(path.c_str(), list);
    ASSERT_EQ(list.getCount(), 1);
    // With an empty name the label starts from the file name without its extension, and the number
    // follows as usual: "bare.msh" gives "bare0".
    EXPECT_STREQ(First(list)->get_label(), "bare0");
}

TEST(PlantImport, APlantOfGeometryAloneImportsWithoutAQuestionAndKeepsItsGeometry)
{
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("mesh.msh");
    {
        // The inner block ends the life of the output stream before the importer opens the same
        // path, so the file is closed when it is read.
        PlantGeom g;
        PlantVertex a, b, c;
        b.x = 1;
        c.y = 1;
        c.z = 1;
        PlantMesh& mesh = g.addMesh(0);
        mesh.vertices = {a, b, c};
        mesh.triangles = {PlantTriangle{0, 1, 2, 0}};
        g.materials.emplace_back();
        // Called after the vertices, triangles and material are in place and before the geometry
        // is written.
        g.finish();
        ofpstream out(path.c_str(), IO_Write | IO_Create);
        ASSERT_TRUE(g.write(out, true));
    }
    // Set to refuse, so a question would show twice: as an entry in the list and as a plant that
    // is not imported.
    Questions questions(false);
    PyGreenfetcher importer;
    ImportList list;
    importer.import_objects(path.c_str(), list);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_TRUE(Questions::asked.empty());
    PyPlantObject* plant = First(list);
    EXPECT_EQ(plant->triangle_count(), 1);
    // Nothing in it for a project's question or a job to ask about.
    EXPECT_FALSE(plant->carries_script());
    // Without a script there is nothing to approve, and the object counts as trusted although no
    // answer was ever given.
    EXPECT_TRUE(ScriptConsent::IsTrusted(*plant));
    // Built again from its block, as after a project was read.
    plant->build_plant();
    EXPECT_TRUE(plant->is_valid());
    EXPECT_EQ(plant->triangle_count(), 1);
}

TEST(PlantImport, FilesThatDoNotReadOrBuildImportNothing)
{
    mrvtest::ScratchFolder folder;
    const std::string damaged = folder.file("damaged.msh");
    // The hex escape ends before the g, which is no hex digit, so the byte after the four letters
    // is 3. The temporary stream closes the file at the end of the statement.
    std::ofstream(damaged, std::ios::binary) << "PCOB\x03garbage";
    const std::string failing = folder.file("failing.msh");
    // The error is raised in the call of the model and not while the class is defined, so this
    // file reads well and fails only when the plant is built.
    const std::string raising = "class M(PE.Group):\n"
                                "    def __call__(self):\n"
                                "        raise ValueError('no plant here')\n"
                                "model = M()\n";
    // Trusted, so that the empty list below comes from the failed build and not from a refused
    // question.
    ScriptConsent::TrustShipped(GString(raising));
    WritePlantFile(failing, raising, "Broken");
    PyGreenfetcher importer;
    // Covers three points of failure: content that does not read, a script that fails in its
    // build, and a path where nothing was written.
    for (const std::string& path : {damaged, failing, folder.file("missing.msh")})
    {
        SCOPED_TRACE(path);
        ImportList list;
        importer.import_objects(path.c_str(), list);
        EXPECT_EQ(list.getCount(), 0);
    }
}

TEST(PlantSelection, APlantLoadsItsOwnPlantWhenTheEngineHoldsAnother)
{
    mrvtest::ScratchFolder folder;
    const std::string script = FixtureScript();
    ScriptConsent::TrustShipped(GString(script));
    PyGreenfetcher importer;
    ImportList list;
    // Both plants have the same script and differ in their names alone. One call of trust covers
    // them, and the engine's name tells which of them it holds.
    for (const char* name : {"Alder", "Birch"})
    {
        WritePlantFile(folder.file(name), script, name);
        // Each import adds to the same list, so index 0 is Alder and index 1 is Birch.
        importer.import_objects(folder.file(name).c_str(), list);
    }
    ASSERT_EQ(list.getCount(), 2);
    auto* a = g_cast<PyPlantObject>(list.at(0));
    auto* b = g_cast<PyPlantObject>(list.at(1));
    PyPlantSelectorItem item;
    EXPECT_EQ(item.get_default_color(), RGB_Color(100, 100, 255));

    a->load_plant_data();
    EXPECT_EQ(thePlantEngine()->getName(), "Alder");
    b->load_plant_data();
    EXPECT_EQ(thePlantEngine()->getName(), "Birch");
    // Another plant used the engine: A loads its own plant again first.
    ASSERT_TRUE(a->use_engine());
    EXPECT_EQ(thePlantEngine()->getName(), "Alder");
    // A plant that does not compile is left invalid.
    auto broken = std::make_unique<PyPlantObject>();
    const std::string bad = "this is no Python(\n";
    // Trust is given first, so that the object ends invalid because the text does not compile and
    // not because it may not run.
    ScriptConsent::TrustShipped(GString(bad));
    IPlantEngine* engine = thePlantEngine();
    engine->clear();
    engine->setScript(bad.data(), unsigned(bad.size()));
    // The new object takes its data from the engine's current plant, so the script has to be set
    // there first. Loading that data back is what compiles it.
    broken->save_plant_data();
    broken->load_plant_data();
    EXPECT_FALSE(broken->is_valid());
}

namespace
{
// A plant file with a thumbnail of 2 x 1 pixels, red then blue.
void WriteThumbnailPlant(const std::string& path, const std::string& script)
{
    // Filled by hand and written without the engine, because the helper that saves through the
    // engine sets no thumbnail.
    PlantFileRecord record;
    record.script = script;
    record.name = "Thumbed";
    record.hasThumbnail = true;
    record.thumbnail.setSize(2, 1);
    // Four bytes a pixel in the order red, green, blue, with the fourth left at 0. The library
    // test expects the same colours back from the icon.
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    record.thumbnail.setPixel(0, 0, red);
    record.thumbnail.setPixel(1, 0, blue);
    ofpstream out(path.c_str(), IO_Write | IO_Create);
    writePlantFile(out, -1, kPlantTagMain, record);
}
} // namespace

TEST(PlantLibraryImport, PlantsGoIntoTheirFolderWithTheirThumbnails)
{
    mrvtest::ScratchFolder folder;
    const std::string script = FixtureScript();
    ScriptConsent::TrustShipped(GString(script));
    const std::string library = folder.file("plants.odb");
    {
        // Opening for reading and writing makes the library file. The block closes it again before
        // the importer opens it by its path.
        ObjectDatabase made(library.c_str(), IO_ReadWrite);
        ASSERT_TRUE(made.is_writable());
    }
    WritePlantFile(folder.file("plain.msh"), script, "Plain");
    WriteThumbnailPlant(folder.file("thumbed.msh"), script);
    PyPlantLibraryImporter importer;
    GString name;
    importer.menu_name(name);
    EXPECT_STREQ(name.c_str(), "QXT Files into Library...");
    const std::vector<GString> files = {GString(folder.file("plain.msh")),
                                        GString(folder.file("thumbed.msh"))};
    // The result counts the plants that were stored, here one for each of the two files.
    EXPECT_EQ(importer.import_into(library.c_str(), files), 2);

    // Opened afresh and for reading, so the checks see what reached the file and not what the
    // importer held in memory.
    ObjectDatabase stored(library.c_str(), IO_Read);
    const GResourcePath plants("QXT Plants");
    ASSERT_TRUE(stored.directory_exists(plants));
    ODB_Mediator* plain = stored.get_mediator(plants, "Plain0");
    ODB_Mediator* thumbed = stored.get_mediator(plants, "Thumbed0");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(thumbed, nullptr);
    // A plant file without a thumbnail gets no icon at all, rather than an empty picture.
    EXPECT_EQ(plain->get_icon(), nullptr);
    PixelMap* icon = thumbed->get_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->get_pixel(0, 0), RGB_Color(255, 0, 0));
    EXPECT_EQ(icon->get_pixel(1, 0), RGB_Color(0, 0, 255));
    // The object read from the library belongs to the caller, so it is held by a pointer that
    // frees it the way streamable objects are freed.
    std::unique_ptr<GStreamable, GStreamableDestroyer> object(stored.get_object(plants, "Plain0"));
    EXPECT_NE(g_cast<PyPlantObject>(object.get()), nullptr);
}

TEST(PlantLibraryImport, ALibraryThatCannotBeWrittenIsToldOnceAndGetsNothing)
{
    mrvtest::ScratchFolder folder;
    const std::string script = FixtureScript();
    ScriptConsent::TrustShipped(GString(script));
    // Three good files, so that one message and a result of 0 show the target being checked once
    // and not again for each file.
    std::vector<GString> files;
    for (const char* name : {"a.msh", "b.msh", "c.msh"})
    {
        WritePlantFile(folder.file(name), script, name);
        files.push_back(GString(folder.file(name)));
    }
    // Answers the message boxes with OK and keeps their texts, so the import does not wait for a
    // user.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    PyPlantLibraryImporter importer;
    // A folder never opens for writing, whoever runs the test.
    EXPECT_EQ(importer.import_into(folder.path().c_str(), files), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0], "The file selected could not be open for writing.\nMake sure that "
                                "it is not write-protected.");
}
