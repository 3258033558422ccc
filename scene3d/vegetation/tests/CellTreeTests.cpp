// Plants as scene objects: their records of every stored version, paging
// their cells out to swap files and back, and the commands they answer.
#include "scene3d/vegetation/CellTree.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/responders/GEvent.h"
#include "platform/fileapi.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windef.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace scenetest;
using namespace celltest;

namespace
{
using CellTreeTreePtr = std::unique_ptr<CellTree, GStreamableDestroyer>;

// The caller owns the tree that is read. A malformed record leaves by InvalidPStream_Exception
// instead of giving a null pointer.
CellTreeTreePtr ReadTree(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return CellTreeTreePtr(is.readOwnedPointer<CellTree>());
}

// The length is passed explicitly because the bytes may contain zeros, at which a plain C string
// would end.
std::string Bytes(const std::function<void(opstream&)>& body)
{
    ompstream os;
    body(os);
    return std::string(os.buffer(), size_t(os.length()));
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, so a
// comparison with real data fails.
std::string FileBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A tree of `cells` cells with two deformers.
CellTreeTreePtr GrownTree(int cells)
{
    CellTreeTreePtr tree(new CellTree);
    // The raw pointer is released into the tree, which holds the cells from here on.
    tree->root = GrownSuite(cells).release();
    tree->root_point = Vector3D(1, 2, 3);
    tree->root_offset = Vector3D(0.5, 0, 0);
    tree->deformers->insert(new CellDeformer);
    tree->deformers->insert(new CellDeformer);
    return tree;
}

// A block of a stored version: no paging, a root branch of `cells`
// joints, the version's materials, offset and deformers.
std::string OldTree(int version, int cells, const Vector3D& offset = Vector3D(7, 8, 9))
{
    // The fields follow the order in which the reader takes them, and each condition below adds or
    // drops one by version. Version 5 has both the extra double word and the offset, version 6 has
    // the offset without the double word, and version 7 adds the deformers after the offset.
    FixtureRecord record("CellTree",
                         [&](opstream& os)
                         {
                             RenderableObject plain;
                             plain.RenderableObject::write(os);
                             os.writeByte(uint8_t(version));
                             // A version 1 record ends right after its version byte, which is
                             // enough for the reader to turn it down.
                             if (version < 2)
                                 return;
                             // With these bytes zero, the root point and the root branch follow in
                             // the record itself. AFileNamedByAProjectIsOnlyRead writes other
                             // values here and a file name after them.
                             os.writeByte(0).writeByte(0).writeByte(0);
                             os << Vector3D(4, 5, 6);
                             // Joints as that version stores them: from version 5 with their
                             // own version byte, before it with an old object block first.
                             std::vector<std::unique_ptr<FixtureRecord>> joints;
                             // The list holds plain pointers to records that the vector owns, so
                             // both must live until the root has been written.
                             GCollection list(1, 1, false);
                             for (int i = 0; i < cells; ++i)
                             {
                                 // Each record is allocated separately, so the address kept in the
                                 // list stays good when the vector grows and moves its elements.
                                 joints.push_back(std::make_unique<FixtureRecord>(
                                     "Cell",
                                     [version](opstream& o)
                                     {
                                         if (version >= 5)
                                             o.writeByte(3);
                                         else
                                         {
                                             RenderableObject old;
                                             old.RenderableObject::write(o);
                                         }
                                         CellData().save(o);
                                         o.writeStreamablePointer(nullptr, true);
                                         if (version >= 5)
                                             o << GBox();
                                     }));
                                 list.insert(joints.back().get());
                             }
                             FixtureRecord root("CellSuite", [&](opstream& o) { list.write(o); });
                             os.writeStreamablePointer(&root, true);
                             CellData().save(os);
                             if (version <= 5)
                                 os.writeDWord(0);
                             os << GBox(GBasicBox(Vector3D(-1, -2, -3), Vector3D(1, 2, 3)));
                             if (version >= 5)
                                 os << offset;
                             if (version >= 7)
                                 CellDeformers().save(os);
                         });
    std::string bytes = WriteRecord(record);
    // The static version goes back to the current one, so when a test later finds an older number
    // there, it was the read that set it.
    CellTree::saved_version = CellTree::version;
    return bytes;
}

// Each test gets a new fixture, so its list of message texts starts empty. Resetting the static
// version in TearDown also covers a test that stops early at a failed ASSERT and would otherwise
// pass an old version on to the next test.
class Plants : public ::testing::Test
{
protected:
    void TearDown() override { CellTree::saved_version = CellTree::version; }
    mrvtest::MessageBoxAnswer boxes{IDOK};
};
} // namespace

TEST_F(Plants, AGreatTreeIsWrittenReadAndWrittenAgainByteForByte)
{
    CellTreeTreePtr tree = GrownTree(10000);
    const std::string bytes = WriteRecord(*tree);
    CellTreeTreePtr back = ReadTree(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->root);
    EXPECT_EQ(CountCells(*back->root), 10000);
    EXPECT_EQ(back->get_deformers()->getCount(), 2);
    EXPECT_EQ(back->root_point, Vector3D(1, 2, 3));
    EXPECT_EQ(back->root_offset, Vector3D(0.5, 0, 0));
    // The state must point at the tree just read, not at the one that was written.
    EXPECT_EQ(back->state.tree, back.get());
    // Writing the copy again compares every stored field at once, including those without a check
    // of their own above.
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(Plants, EveryStoredVersionIsRead)
{
    for (int version = 2; version <= 7; ++version)
    {
        CellTreeTreePtr tree = ReadTree(OldTree(version, 30));
        ASSERT_TRUE(tree) << version;
        ASSERT_TRUE(tree->root) << version;
        EXPECT_EQ(CountCells(*tree->root), 30) << version;
        EXPECT_EQ(tree->root_point, Vector3D(4, 5, 6));
        EXPECT_EQ(tree->box.getOrigin(), Vector3D(-1, -2, -3)) << version;
        // The offset is stored from version 5 on. For versions 2 to 4 the 7, 8, 9 given to OldTree
        // is not written, and the tree must come back with a zero offset.
        EXPECT_EQ(tree->root_offset, version >= 5 ? Vector3D(7, 8, 9) : Vector3D()) << version;
        ASSERT_TRUE(tree->get_deformers());
        EXPECT_EQ(tree->get_deformers()->getCount(), 0);
        // Reading leaves the version of the record in the static member, where the records of the
        // cells can be told apart by it.
        EXPECT_EQ(CellTree::saved_version, version);
        EXPECT_TRUE(tree->isValid());
    }
    EXPECT_TRUE(boxes.texts().empty());

    // Version 1: the message, and a tree without cells that goes.
    CellTreeTreePtr old = ReadTree(OldTree(1, 0));
    // An unsupported version is not a stream error: the read returns a tree, which has no root and
    // reports itself invalid.
    ASSERT_TRUE(old);
    EXPECT_EQ(old->root, nullptr);
    EXPECT_FALSE(old->isValid());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Sorry, old plants versions\nare not supported.");
}

TEST_F(Plants, BadRecordsAreRefusedWithTheStreamError)
{
    std::string later = OldTree(7, 3);
    const std::string stranger = WriteRecord(*std::make_unique<CellDeformer>());
    // The header is well formed, but a complete deformer record stands where the root branch is
    // expected, so the refusal has to come from the type of the object.
    FixtureRecord foreignRoot("CellTree",
                              [&](opstream& os)
                              {
                                  RenderableObject plain;
                                  plain.RenderableObject::write(os);
                                  os.writeByte(7).writeByte(0).writeByte(0).writeByte(0);
                                  os << Vector3D();
                                  os.writeBytes(stranger.data(), stranger.size());
                              });
    // An offset that is no number would move every cell there.
    const std::string nowhere = OldTree(7, 3, Vector3D(std::nan(""), 0, 0));
    // In version 7 the deformers follow the offset, while in version 5 the offset is the last
    // field. Both layouts must refuse the value.
    const std::string olderNowhere = OldTree(5, 3, Vector3D(std::nan(""), 0, 0));
    // The four cases are a root of the wrong type, a record cut off in the middle, and the bad
    // offset in two versions.
    for (const std::string& bytes :
         {WriteRecord(foreignRoot), later.substr(0, later.size() / 2), nowhere, olderNowhere})
    {
        EXPECT_THROW(ReadTree(bytes), InvalidPStream_Exception);
        // The next record, a cell's too, is read as a current one.
        EXPECT_EQ(CellTree::saved_version, CellTree::version);
    }
}

TEST_F(Plants, PagedOutCellsComeBackAsTheyWere)
{
    for (Overlayable::TCompression kind : {Overlayable::Plain, Overlayable::Deflate})
    {
        CellTreeTreePtr tree = GrownTree(500);
        tree->compression = kind;
        // Two references are taken while the cells are in memory: the root as a record, to compare
        // the cells after paging in, and the output of write_data, which is the form a swap file
        // holds.
        const std::string cells = WriteRecord(*tree->root);
        const std::string plain = Bytes([&](opstream& os) { tree->write_data(os); });

        tree->overlay(1);
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // text to show.
        ASSERT_TRUE(boxes.texts().empty()) << boxes.texts()[0];
        ASSERT_FALSE(tree->resident()) << kind;
        EXPECT_EQ(tree->root, nullptr);
        EXPECT_TRUE(tree->isValid());
        // The name is copied because it is needed after the tree has been destroyed.
        const std::string file = tree->swap_file.c_str();
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(Overlayable::IsOwnSwapFile(tree->swap_file));
        if (kind == Overlayable::Plain)
            EXPECT_EQ(FileBytes(file), plain);
        else
        {
            // gzip reads the compressed file back to the plain form.
            const std::string out = file + ".plain";
            // Reading through standard input spares gzip the check of the file's suffix, which a
            // swap file name need not satisfy.
            ASSERT_EQ(std::system(("gzip -dc < '" + file + "' > '" + out + "'").c_str()), 0);
            EXPECT_EQ(FileBytes(out), plain);
            std::remove(out.c_str());
        }

        ASSERT_EQ(tree->swapIn(), 1);
        ASSERT_TRUE(tree->root);
        EXPECT_EQ(WriteRecord(*tree->root), cells);
        EXPECT_EQ(tree->swapIn(), 1) << "resident: nothing to do";

        // Saved while paged out, the project holds the cells, and the tree
        // stays paged out; gone, it takes its own swap file with it.
        tree->overlay(1);
        // Writing has to fetch the cells for the project without making the tree resident, which
        // the next check confirms.
        const std::string project = WriteRecord(*tree);
        EXPECT_FALSE(tree->resident());
        tree.reset();
        EXPECT_NE(access(file.c_str(), F_OK), 0) << "its own swap file goes";
        // The swap file is already deleted here, so the cells can come only from the project's
        // bytes.
        CellTreeTreePtr back = ReadTree(project);
        ASSERT_TRUE(back && back->root);
        EXPECT_TRUE(back->resident());
        EXPECT_EQ(WriteRecord(*back->root), cells);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(Plants, AFileNamedByAProjectIsOnlyRead)
{
    // A swap file this process did not make, as an old project names one.
    CellTreeTreePtr model = GrownTree(40);
    const std::string data = Bytes([&](opstream& os) { model->write_data(os); });
    const std::string cells = WriteRecord(*model->root);
    char made[MAX_PATH];
    // With 0 as the unique number the call creates an empty file and writes its name into the
    // buffer. It returns 0 on failure.
    ASSERT_NE(GetTempFileNameA(FileSystem::GetTemporaryDirectory().c_str(), "old", 0, made), 0u);
    const std::string name = made;
    {
        std::ofstream out(name, std::ios::binary);
        out.write(data.data(), std::streamsize(data.size()));
        ASSERT_TRUE(out.good());
    }

    // A paged-out tree stores the file name where a resident one stores its root point and cells;
    // the box, the offset and the deformers follow.
    const auto named = [&](const std::string& file)
    {
        FixtureRecord record("CellTree",
                             [&](opstream& os)
                             {
                                 RenderableObject plain;
                                 plain.RenderableObject::write(os);
                                 os.writeByte(7).writeByte(1).writeByte(0).writeByte(1);
                                 os << GString(file.c_str());
                                 os << GBox() << Vector3D();
                                 CellDeformers().save(os);
                             });
        return WriteRecord(record);
    };
    {
        // The inner block destroys this tree before the named file is compared, so the comparison
        // also shows that the destructor left the file alone.
        CellTreeTreePtr tree = ReadTree(named(name));
        ASSERT_TRUE(tree);
        EXPECT_FALSE(tree->resident());
        EXPECT_FALSE(Overlayable::IsOwnSwapFile(tree->swap_file));
        ASSERT_EQ(tree->swapIn(), 1);
        EXPECT_EQ(WriteRecord(*tree->root), cells);
        // Paged out again, the data goes to a file of its own.
        tree->swapOut();
        EXPECT_TRUE(Overlayable::IsOwnSwapFile(tree->swap_file));
        EXPECT_NE(std::string(tree->swap_file.c_str()), name);
    }
    EXPECT_EQ(FileBytes(name), data) << "neither written nor deleted";
    std::remove(name.c_str());
    EXPECT_TRUE(boxes.texts().empty());

    // A file that cannot be read: the message once, the tree stays with
    // its reference and is saved as it was read.
    const std::string missing = named(name + ".gone");
    CellTreeTreePtr lost = ReadTree(missing);
    ASSERT_TRUE(lost);
    // Both calls fail, but the second must do so without another message, which the count of one
    // text checks.
    EXPECT_EQ(lost->swapIn(), 0);
    EXPECT_EQ(lost->swapIn(), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Object data corrupted.\nFile:" + name + ".gone");
    EXPECT_TRUE(lost->isValid());
    // With no cells to write, saving must repeat the reference, so opening and saving a project
    // does not lose the link to its data.
    EXPECT_EQ(WriteRecord(*lost), missing);
}

TEST_F(Plants, PagingCommandsMoveTheCells)
{
    CellTreeTreePtr tree = GrownTree(20);
    GEvent out;
    out.what = GEvent::evCommand;
    out.command = CellTree::PageOut;
    tree->handle_event(out);
    // The handler clears the event it has used, which marks the command as answered.
    EXPECT_EQ(out.what, GEvent::evNothing);
    EXPECT_FALSE(tree->resident());
    // Two states are followed here: whether the cells are in memory, and whether the tree is set
    // to be paged. KeepInMemory must bring the cells back and clear the setting too.
    EXPECT_TRUE(tree->isOverlayed());
    GEvent in;
    in.what = GEvent::evCommand;
    in.command = CellTree::KeepInMemory;
    tree->handle_event(in);
    EXPECT_TRUE(tree->resident());
    ASSERT_TRUE(tree->root);
    EXPECT_EQ(CountCells(*tree->root), 20);
    EXPECT_FALSE(tree->isOverlayed());
}
