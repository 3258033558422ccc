// The table of named materials: lookups by label, its array record, and
// material files: saving over a file only when the user agrees and never
// losing the old file to a failed write, and loading that replaces the
// labels found, lists the missing ones, or fills an empty table.
#include "scene3d/meshes/MaterialsTable.h"

#include "base/GException.h"
#include "base/ResourceFile.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
/// A material told apart by its type word.
Shader* Material(const char* label, unsigned short type)
{
    return new Shader(type, label);
}

/// A material whose record cannot be written (a disk that fills up).
class Unwritable : public Shader
{
public:
    // Only writing fails; label and type work as for other materials, so the object can be put
    // into a table like them.
    Unwritable() : Shader(9, "broken") {}
    void write(opstream&) override { throw InvalidPStream_Exception("the disk is full"); }
};

// Opened in binary so that the comparison is byte for byte, without translated line ends. A file
// that cannot be opened gives an empty string.
std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Labels in table order, so that one comparison checks count, order and names.
std::vector<std::string> Labels(const MaterialsTable& t)
{
    std::vector<std::string> out;
    for (long i = 0; i < t.getCount(); ++i)
        out.push_back(t.at(i)->get_label().c_str());
    return out;
}

TEST(MaterialsTable, SameLabelLookupsAnswerTheFirst)
{
    // Two materials share a label and differ in type. Comparing pointers shows which of them a
    // lookup returned.
    Shader* shaders[] = {Material("bark", 1), Material("leaf", 2), Material("bark", 3)};
    MaterialsTable table(3, shaders);
    EXPECT_EQ(table.get_by_label("bark"), shaders[0]);
    EXPECT_EQ(table.find_by_label("leaf"), 1);
    // Case counts in a label. A miss is -1 when an index is asked for and null when a material is.
    EXPECT_EQ(table.find_by_label("Bark"), -1);
    EXPECT_EQ(table.get_by_label("moss"), nullptr);
}

TEST(MaterialsTable, TheArrayRecordReadsBackAndRefusesABadCount)
{
    MaterialsTable table;
    table.insert(Material("bark", 1));
    table.insert(Material("leaf", 2));
    ompstream os;
    table.saveAsArray(os);
    MaterialsTable back;
    impstream is(os.buffer(), os.length());
    back.loadAsArray(is);
    EXPECT_EQ(Labels(back), (std::vector<std::string>{"bark", "leaf"}));
    EXPECT_EQ(back.at(1)->getType(), 2);
    std::string bytes(os.buffer(), size_t(os.length()));
    // The record opens with its count, lowest byte first. Setting the top bit of the fourth byte
    // turns 2 into 0x80000002, which is negative as a signed 32-bit number.
    bytes[3] = char(0x80); // a negative count
    MaterialsTable refused;
    impstream bad(bytes.data(), long(bytes.size()));
    EXPECT_THROW(refused.loadAsArray(bad), InvalidPStream_Exception);
}

// Each test starts from a fresh file holding bark, leaf and moss with types 1, 2 and 3. The tests
// recognise materials from the file by these types.
class MaterialFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.path().empty());
        MaterialsTable table;
        table.insert(Material("bark", 1));
        table.insert(Material("leaf", 2));
        table.insert(Material("moss", 3));
        ASSERT_TRUE(table.save_to(GFile(m_path)));
    }

    // Must stay declared before m_path: members are initialised in the order of declaration, and
    // the path is built from the folder.
    mrvtest::ScratchFolder m_folder;
    const std::string m_path = m_folder.file("trees.shd");
};

TEST_F(MaterialFiles, LoadingReplacesOnlyTheLabelsFoundAndListsTheMisses)
{
    MaterialsTable table;
    // The types 7 and 8 do not occur in the file, so a type of 2 afterwards proves that leaf was
    // replaced, and 8 that rock was kept.
    table.insert(Material("leaf", 7));
    table.insert(Material("rock", 8));
    mrvtest::MessageBoxAnswer boxes(IDOK);
    table.load_from(GFile(m_path), true);
    // Bark and moss are in the file but not in the table. A table that already holds something
    // does not gain them.
    EXPECT_EQ(Labels(table), (std::vector<std::string>{"leaf", "rock"}));
    EXPECT_EQ(table.at(0)->getType(), 2);
    EXPECT_EQ(table.at(1)->getType(), 8);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Materials\nrock\n\nwere not changed."}));
    // An empty table takes every material of the file.
    MaterialsTable empty;
    empty.load_from(GFile(m_path), true);
    EXPECT_EQ(empty.getCount(), 3);
    EXPECT_EQ(empty.get_by_label("moss")->getType(), 3);
}

TEST_F(MaterialFiles, SavingOverAFileAsksAndAFailedWriteLeavesTheOldFile)
{
    const std::string before = FileContents(m_path);
    MaterialsTable smaller;
    smaller.insert(Material("bark", 5));
    {
        // Each prepared answer lives in a block of its own, so that it is gone before the next one
        // is set up.
        mrvtest::MessageBoxAnswer no(IDNO);
        EXPECT_FALSE(smaller.save_to(GFile(m_path)));
        ASSERT_EQ(no.count(), 1u);
        EXPECT_EQ(no.texts()[0], "File " + m_path + "\n already exists. Overwrite?");
    }
    EXPECT_EQ(FileContents(m_path), before);
    MaterialsTable broken;
    // The good material comes first, so the write fails at the second one, after part of the
    // output has been produced.
    broken.insert(Material("bark", 5));
    broken.insert(new Unwritable);
    {
        mrvtest::MessageBoxAnswer yes(IDYES);
        // The user agreed to overwrite, yet the exception thrown by write must end here as a plain
        // false, with the old file intact.
        EXPECT_FALSE(broken.save_to(GFile(m_path)));
    }
    EXPECT_EQ(FileContents(m_path), before);
    {
        mrvtest::MessageBoxAnswer yes(IDYES);
        EXPECT_TRUE(smaller.save_to(GFile(m_path)));
    }
    // The file holds exactly the table's materials.
    MaterialsTable back;
    // Loading into an empty table takes everything in the file, so a leaf or moss left over from
    // the old contents would show up.
    back.load_from(GFile(m_path), true);
    EXPECT_EQ(Labels(back), (std::vector<std::string>{"bark"}));
    EXPECT_EQ(back.at(0)->getType(), 5);
}

TEST_F(MaterialFiles, ReplacingAllAsksWhenTheFileHoldsFewer)
{
    // Four materials against the three in the file: replacing them would lose one, so the question
    // is asked, and No leaves all four in place.
    MaterialsTable table;
    for (const char* label : {"a", "b", "c", "d"})
        table.insert(Material(label, 1));
    ResourceFile file(m_path.c_str(), 1);
    file.set_type(MaterialsTable::MaterialType);
    {
        mrvtest::MessageBoxAnswer no(IDNO);
        table.load_and_replace_all(file);
        EXPECT_EQ(no.count(), 1u);
    }
    EXPECT_EQ(table.getCount(), 4);
    MaterialsTable two;
    // One material against three asks nothing. The prepared No would block the replacement if a
    // question did come up.
    two.insert(Material("a", 1));
    {
        mrvtest::MessageBoxAnswer none(IDNO);
        two.load_and_replace_all(file);
        EXPECT_EQ(none.count(), 0u);
    }
    EXPECT_EQ(Labels(two), (std::vector<std::string>{"bark", "leaf", "moss"}));
}

TEST_F(MaterialFiles, AFileThatCannotBeUsedLeavesTheTableAndSaysSo)
{
    const std::string junk = m_folder.file("junk.shd");
    std::ofstream(junk) << "not a resource file";
    MaterialsTable table;
    table.insert(Material("bark", 4));
    // One object gathers the messages of both loads, so their order is checked too.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    table.load_from(GFile(junk), true);
    table.load_from(GFile(m_folder.file("missing.shd")), false);
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Invalid resource file.", "New file assumed."}));
    EXPECT_EQ(table.at(0)->getType(), 4);
    EXPECT_EQ(FileContents(junk), "not a resource file");
}
} // namespace
