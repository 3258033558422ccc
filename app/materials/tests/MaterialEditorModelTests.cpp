// The material editor's document and its file: the first bytes and a
// byte-exact round trip, the defaults that older records keep, refused
// files and classes, the registry copy; unique names and the clamped
// indices of sets and collections.
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/MaterialEditorModel.h"

#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Binary mode keeps every byte as stored, so sizes and comparisons are exact. A path that can't be
// opened gives an empty string rather than an error.
std::string MedFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whatever the path held before is replaced, so a test can write to one path again and again. The
// unnamed stream is closed at the end of the statement, which puts the bytes on disk before the
// caller loads the file.
void WriteMedBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The callers insert the item into a set and do not delete it themselves.
MaterialItem* NewItem(const char* label)
{
    auto* item = new MaterialItem(CreateMaterialMECommand::NewMaterial(), nullptr);
    item->setLabel(label);
    return item;
}

/// A document of two sets, the second of three materials, one with a
/// picture and preview settings of its own.
void FillDocument(MaterialEditorObject& doc)
{
    auto* first = new MaterialSet("Stones");
    first->insert(NewItem("Granite"));
    auto* second = new MaterialSet("Leaves");
    for (const char* label : {"Oak", "Birch", "Beech"})
        second->insert(NewItem(label));
    // The second of three is changed, so a reader that took settings from the wrong record would
    // be noticed.
    MaterialItem* birch = second->item(1);
    // Unequal sides let a check for the width 4 tell a right read from swapped sides.
    birch->map = new PixelMap(4, 3, AbstractImage::RGBAlpha);
    birch->sample = MaterialItem::Leaf;
    birch->render_type = MaterialItem::DraftPreview;
    birch->background = RGB_Color(1, 2, 3);
    // A record that lacks these switches reads back as false, so true proves that they were
    // stored.
    birch->checkerboard = birch->scene_lighting = birch->back_light = true;
    // The index follows the inserts because it is clamped to the items present; an empty set could
    // not hold 1.
    second->setMaterialIndex(1);
    doc->insert(first);
    doc->insert(second);
    doc->setMaterialSetIndex(1);
    doc.setAutoUpdate(true);
    doc.setAmbientColor(GFColor(0.25f, 0.5f, 0.75f));
    doc.setMainLtColor(RGB_Color(10, 20, 30));
    doc.setBackLtColor(RGB_Color(40, 50, 60));
    doc.setIconSize(GPoint(64, 64));
}

/// Writes the G3D_Object part and the sets as a record of `version` does.
std::string OldObjectRecord(uint8_t version, MaterialEditorObject& doc)
{
    // Each version only appends to the one before: version 2 ends after the double word, version 3
    // goes on with three colours.
    ompstream os;
    os.writeByte(version);
    // The qualified call bypasses the derived class's own write, which would put out today's
    // fields as well.
    doc.G3D_Object::write(os);
    os.writeStreamable(doc.getMaterialSets());
    if (version > 1)
        os.writeDWord(1);
    // The second colour is the main light: a version 3 record must give 7, 8, 9 there.
    if (version > 2)
        os << GFColor(0.1f, 0.2f, 0.3f) << RGB_Color(7, 8, 9) << RGB_Color(4, 5, 6);
    // The length is passed because the record is binary and may hold zero bytes, at which a plain
    // C string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

/// A collection that writes its items as a set of version 1 did.
struct FirstVersionItems : GCollection
{
    FirstVersionItems() : GCollection(10, 10, false) {}
    // The pointer arrives as void*, so the cast is right only for items inserted as Shader*, as
    // the test below does. Changing the type inserted means changing it here too.
    void write_item(opstream& os, void* item) override
    {
        // A first-version item is just two pointers, the material and a null one here, with no
        // version byte before them and no preview settings after them.
        os.writeStreamablePointer(static_cast<Shader*>(item), true);
        os.writeStreamablePointer(nullptr, true);
    }
};

struct MaterialEditorFile : ::testing::Test
{
    // The folder must stay declared before the path, since members are initialised in that order
    // and the path is built from the folder.
    mrvtest::ScratchFolder folder{"mrv-med-"};
    std::string path = folder.file("library.med");
};
} // namespace

TEST_F(MaterialEditorFile, StartsWithItsLettersAndReadsBackToTheSameBytes)
{
    MaterialEditorObject doc;
    FillDocument(doc);
    ASSERT_TRUE(doc.FileSave(path.c_str()));
    const std::string bytes = MedFileBytes(path);
    ASSERT_GT(bytes.size(), 6u);
    // Six bytes are compared: 7, four letters and 1. The first escape ends before M because M is
    // no hexadecimal digit, and the explicit length fixes the count.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x07MVME\x01", 6));
    // A successful save must leave no file with .new added to its name beside the real one.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    // A fresh object takes the file, so what is found in it can't be left over from the document
    // saved.
    MaterialEditorObject read;
    ASSERT_TRUE(read.FileLoad(path.c_str(), false));
    MaterialSet* leaves = read->at(1);
    ASSERT_EQ(read->getCount(), 2);
    EXPECT_EQ(read->getMaterialSetIndex(), 1);
    ASSERT_EQ(leaves->getCount(), 3);
    EXPECT_STREQ(leaves->getLabel().c_str(), "Leaves");
    // The current item is found through the stored index 1, so this checks the index as well as
    // the label.
    EXPECT_STREQ(leaves->getMaterialItem()->getLabel().c_str(), "Birch");
    const MaterialItem& birch = *leaves->item(1);
    ASSERT_NE(birch.map, nullptr);
    EXPECT_EQ(birch.map->get_width(), 4);
    EXPECT_EQ(birch.sample, MaterialItem::Leaf);
    EXPECT_TRUE(birch.checkerboard && birch.scene_lighting && birch.back_light);
    EXPECT_TRUE(read.getAutoUpdate());
    EXPECT_EQ(read.getIconSize(), GPoint(64, 64));

    // Saving what was read covers the fields not checked one by one above, such as the light
    // colours and the preview background: one lost on the way would change the bytes.
    const std::string again = folder.file("again.med");
    ASSERT_TRUE(read.FileSave(again.c_str()));
    EXPECT_EQ(MedFileBytes(again), bytes);
}

TEST_F(MaterialEditorFile, OlderRecordsKeepTheDefaultsTheyLack)
{
    // A set of version 1: items without their version byte.
    FirstVersionItems items;
    Shader* material = CreateMaterialMECommand::NewMaterial();
    items.insert(material);
    ompstream os;
    // The record is put together by hand in the order the set reads it: version 1, the items, the
    // label, and a last double word of 0.
    os.writeByte(1);
    items.write(os);
    os << GString("Old");
    os.writeDWord(0);
    // The record is complete, so the source is no longer needed; the set makes a material of its
    // own from the bytes.
    GStreamable::destroy(material);
    MaterialSet set;
    impstream is(os.buffer(), os.length());
    set.read(is);
    ASSERT_EQ(set.getCount(), 1);
    const MaterialItem& item = *set.item(0);
    EXPECT_NE(item.material, nullptr);
    // The record says nothing about the preview, so these values can only be the item's own
    // defaults.
    EXPECT_EQ(item.sample, 0);
    EXPECT_EQ(item.render_type, 2);
    EXPECT_EQ(item.background, MaterialEditorColors::Get(MaterialEditorColors::PreviewBackground));
    EXPECT_FALSE(item.checkerboard || item.scene_lighting || item.back_light);

    // Objects of versions 2 and 3.
    const MaterialEditorObject defaults;
    for (uint8_t version : {uint8_t(2), uint8_t(3)})
    {
        // Both versions run through the same checks, so the trace names the one that failed. The
        // cast prints a number where uint8_t would print a character.
        SCOPED_TRACE(int(version));
        MaterialEditorObject source;
        const std::string bytes = OldObjectRecord(version, source);
        MaterialEditorObject read;
        // Neither version stores an icon size. A value set beforehand must therefore outlive the
        // read.
        read.setIconSize(GPoint(90, 90));
        impstream in(bytes.data(), long(bytes.size()));
        read.read(in);
        EXPECT_TRUE(read.getAutoUpdate());
        EXPECT_EQ(read.getIconSize(), GPoint(90, 90));
        // Version 2 ends before the colours and leaves the default light; version 3 brings its
        // own.
        if (version == 2)
            EXPECT_EQ(read.getMainLtColor(), defaults.getMainLtColor());
        else
            EXPECT_EQ(read.getMainLtColor(), RGB_Color(7, 8, 9));
    }
}

TEST_F(MaterialEditorFile, ForeignBytesAndClassesAreRefusedAndTheObjectKeepsItsSets)
{
    mrvtest::MessageBoxAnswer answer;
    WriteMedBytes(path, "just some text\nin a file\n");
    MaterialEditorObject doc;
    FillDocument(doc);
    // The second argument asks for a message. With true the failure reports one text; with false,
    // even a missing file adds none, so the count below stays at 1.
    EXPECT_FALSE(doc.FileLoad(path.c_str(), true));
    ASSERT_EQ(answer.texts().size(), 1u);
    EXPECT_EQ(answer.texts()[0], "Bad file format");
    EXPECT_FALSE(doc.FileLoad(folder.file("missing.med").c_str(), false));
    EXPECT_EQ(answer.texts().size(), 1u);

    // A scene object among the document's children is no part of it.
    MaterialEditorObject carrier;
    // Saving such a child succeeds; it is the load that refuses the file.
    carrier.silent_insert(new Cube(GBox()), false);
    ASSERT_TRUE(carrier.FileSave(path.c_str()));
    MaterialEditorObject fresh;
    EXPECT_FALSE(fresh.FileLoad(path.c_str(), false));

    // Cut short anywhere: false, never a crash.
    ASSERT_TRUE(doc.FileSave(path.c_str()));
    const std::string whole = MedFileBytes(path);
    // The cuts fall inside the six opening bytes, right after them with no object following, in
    // the middle, and one byte before the end. The casts give the list a single type.
    for (size_t size : {size_t(3), size_t(6), whole.size() / 2, whole.size() - 1})
    {
        WriteMedBytes(path, whole.substr(0, size));
        MaterialEditorObject cut;
        EXPECT_FALSE(cut.FileLoad(path.c_str(), false)) << size;
    }
}

TEST_F(MaterialEditorFile, TheRegistryCopyIsTheObjectAloneAndReadsBack)
{
    MaterialEditorObject doc;
    FillDocument(doc);
    ASSERT_TRUE(doc.RegistrySave("MaterialEditorTest", "Copy"));
    // The call allocates the data with new[] and leaves it to the caller, hence the copy into a
    // string before delete[].
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(RegistryManager::get().GetProfileBinary("MaterialEditorTest", "Copy", data, size));
    const std::string stored(reinterpret_cast<char*>(data), size);
    delete[] data;
    // The object's stream whole (longer than the profile's first buffer).
    ompstream os;
    // The stored value must equal the object's plain stream, without the letters that open a file.
    os.writeStreamable(&doc);
    EXPECT_GT(os.length(), 2048);
    EXPECT_EQ(stored, std::string(os.buffer(), size_t(os.length())));

    MaterialEditorObject read;
    ASSERT_TRUE(read.RegistryLoad("MaterialEditorTest", "Copy"));
    EXPECT_EQ(read->getCount(), 2);
    EXPECT_FALSE(read.RegistryLoad("MaterialEditorTest", "Absent"));
    // Half of the value is written back under the same entry, so the next load finds an entry that
    // exists but ends too early.
    const std::string cut = stored.substr(0, stored.size() / 2);
    RegistryManager::get().WriteProfileBinary("MaterialEditorTest", "Copy",
                                              reinterpret_cast<const unsigned char*>(cut.data()),
                                              unsigned(cut.size()));
    MaterialEditorObject broken;
    EXPECT_FALSE(broken.RegistryLoad("MaterialEditorTest", "Copy"));
    // A null entry name removes the whole section, as with MFC's profile functions, so nothing
    // stays behind for a later run.
    RegistryManager::get().WriteProfileString("MaterialEditorTest", nullptr, nullptr);
}

TEST(MaterialEditorNames, TheFirstFreeNumberCountsOnlyExactLabels)
{
    MaterialSetCollection sets;
    EXPECT_STREQ(sets.getMaterialSetLabel().c_str(), "Material Set 1");
    sets.insert(new MaterialSet("Material Set 1"));
    sets.insert(new MaterialSet("Material Set 3"));
    sets.insert(new MaterialSet("material set 2"));
    // Labels 1 and 3 are taken and the lower-case one does not count, so the gap at 2 is filled;
    // the number is not the count plus one, which would be 4.
    EXPECT_STREQ(sets.getMaterialSetLabel().c_str(), "Material Set 2");

    MaterialSet set;
    for (const char* label : {"Material 1", "Material 2", "Material 3"})
        set.insert(NewItem(label));
    EXPECT_STREQ(set.getMaterialLabel().c_str(), "Material 4");
    // The numbering belongs to the pattern: no label reads Rock 1, so the three materials present
    // don't push it up.
    EXPECT_STREQ(set.getMaterialLabel("Rock %d").c_str(), "Rock 1");
}

TEST(MaterialEditorNames, IndicesAreClampedAndItemsFoundByThemselvesOrTheirMaterial)
{
    MaterialSet set;
    EXPECT_EQ(set.getMaterialIndex(), -1);
    EXPECT_EQ(set.getMaterial(), nullptr);
    for (const char* label : {"A", "B", "C"})
        set.insert(NewItem(label));
    // Three items allow 0 to 2, so 7 becomes 2. The empty set above has -1 and no material.
    set.setMaterialIndex(7);
    EXPECT_EQ(set.getMaterialIndex(), 2);
    EXPECT_EQ(set.getMaterial(), set.mat(2));
    // The lookup takes either the item's pointer or its material's and gives the same position for
    // both; null gives -1.
    EXPECT_EQ(set.v_index_of(set.item(1)), 1);
    EXPECT_EQ(set.v_index_of(set.mat(1)), 1);
    EXPECT_EQ(set.v_index_of(nullptr), -1);
    // The return value is the index that becomes current. Null is a valid argument and clears the
    // choice.
    EXPECT_EQ(set.setMaterial(set.mat(0)), 0);
    EXPECT_EQ(set.getMaterialIndex(), 0);
    EXPECT_EQ(set.setMaterial(nullptr), -1);
    EXPECT_EQ(set.getMaterialIndex(), -1);

    // The copy has a material of its own with as many children, not a shared pointer. It joins no
    // set, so the test deletes it.
    MaterialItem* copy = set.item(1)->clone();
    EXPECT_NE(copy->material, set.mat(1));
    EXPECT_STREQ(copy->getLabel().c_str(), "B");
    EXPECT_EQ(copy->material->getCount(), set.mat(1)->getCount());
    delete copy;
}
