// The module's classes and the contents with two bases: building by name,
// casts across the two bases, drop rules, records, garden building and
// the name tables.
#include "plugins/Scatterer/AreaFractalizer.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/ScattererModule.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"

#include "base/CRC.h"
#include "base/GException.h"
#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "math/GBox.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace scatterertest;
using namespace scenetest;

TEST(ScattererModule, EveryClassIsBuiltByNameAndFoundUnderItsBases)
{
    // For the contents classes, contents is a base on the contents side and placement the second
    // base, null where there is just one. The two placement classes at the end of the table are
    // checked against GObject alone.
    struct Entry
    {
        const char* name;
        const GMetaClass* contents;
        const GMetaClass* placement;
    } table[] = {
        {"AreaFractalizer", &FractalizerContents::gMetaClass_, nullptr},
        {"LocationFractalizer", &AreaFractalizer::gMetaClass_, nullptr},
        {"NormalFractalizer", &AreaFractalizer::gMetaClass_, nullptr},
        {"TreesArrayInArea", &TreeContents::gMetaClass_, &Scatterer::gMetaClass_},
        {"RenderableScattererInArea", &RenderableObjectContents::gMetaClass_,
         &Scatterer::gMetaClass_},
        {"GrassArrayInArea", &MeadowContents::gMetaClass_, &Scatterer::gMetaClass_},
        {"TreesClustersInArea", &TreeContents::gMetaClass_, &ScatteredObjectsClusters::gMetaClass_},
        {"RenderableObjectsClustersInArea", &RenderableObjectContents::gMetaClass_,
         &ScatteredObjectsClusters::gMetaClass_},
        {"Scatterer", &GObject::gMetaClass_, nullptr},
        {"ScatteredObjectsClusters", &GObject::gMetaClass_, nullptr},
    };
    for (const Entry& e : table)
    {
        SCOPED_TRACE(e.name);
        const GMetaClass* meta = GMetaClass::FindByName(e.name);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->isKindOf(*e.contents));
        GRTTIObject* built = GMetaClass::BuildByName(e.name);
        ASSERT_NE(built, nullptr);
        // The object must report this module as its home, not the program or library that asked
        // for it by name.
        EXPECT_EQ(built->hinstance(), g_hScattererModule);
        EXPECT_EQ(built->getMetaClass(), meta);
        if (e.placement)
        {
            EXPECT_TRUE(meta->isKindOf(*e.placement));
            // Found as its contents, it is found as its placement part,
            // and back.
            auto* contents = g_cast<GardenerContents>(built);
            ASSERT_NE(contents, nullptr);
            // The two arms have unrelated pointer types, so one is cast to GObject and the other
            // converts to match.
            GObject* part = e.placement == &Scatterer::gMetaClass_
                                ? static_cast<GObject*>(g_cast<Scatterer>(built))
                                : g_cast<ScatteredObjectsClusters>(built);
            ASSERT_NE(part, nullptr);
            // The two bases are separate subobjects at different addresses. Reinterpreting one
            // pointer as the other would therefore be wrong, and code has to go through g_cast,
            // which the next check follows back to the starting point.
            EXPECT_NE(static_cast<void*>(part), static_cast<void*>(contents));
            EXPECT_EQ(g_cast<GardenerContents>(part), contents);
        }
        // Released through the metaclass that built it, and not with delete, so creation and
        // destruction stay paired.
        meta->destroyObject(built);
    }
}

TEST(PlacedContents, DropRulesTakePlantsOrRenderableObjectsAndRefuseLandscapesFirst)
{
    // The renderable contents take RenderableObject but turn down meshes and ZMatrix, so the
    // landscape rule has to be decided before the general one. The match also runs one way: tree
    // contents take a Plant but not the broader RenderableObject.
    const struct
    {
        const GMetaClass* contents;
        const GMetaClass* dropped;
        bool accepted;
    } cases[] = {
        {&TreesArrayInArea::gMetaClass_, &Plant::gMetaClass_, true},
        {&TreesArrayInArea::gMetaClass_, &ZMatrix::gMetaClass_, false},
        {&TreesClustersInArea::gMetaClass_, &Plant::gMetaClass_, true},
        {&TreesClustersInArea::gMetaClass_, &RenderableObject::gMetaClass_, false},
        {&RenderableScattererInArea::gMetaClass_, &ProjectableMesh::gMetaClass_, false},
        {&RenderableScattererInArea::gMetaClass_, &ZMatrix::gMetaClass_, false},
        {&RenderableScattererInArea::gMetaClass_, &RenderableObject::gMetaClass_, true},
        {&RenderableObjectsClustersInArea::gMetaClass_, &ProjectableMesh::gMetaClass_, false},
        {&RenderableObjectsClustersInArea::gMetaClass_, &Plant::gMetaClass_, true},
    };
    // Streams both class names into the message, since a bare true or false would not tell which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(Contents::CanContentsAcceptObject(c.contents, c.dropped, true), c.accepted)
            << c.contents->getName() << " " << c.dropped->getName();
}

TEST(PlacedContents, AClustersContentsSurvivesWriteAndReadWithItsObjectsAndParameters)
{
    // The samples' files are not there: the boxes that say so are answered.
    mrvtest::MessageBoxAnswer boxes(IDNO);
    RenderableObjectsClustersInArea original;
    original.get_locations()->insert(new GObjectPlace("rock.obj", 1));
    original.get_locations()->insert(new GObjectPlace("stone.obj", 1));
    original.set_seed(99);
    // The values come from both bases, the object list from the contents and the rest from the
    // placement part. A record that skipped one base would lose its half.
    original.set_n_obj_min(4);
    original.set_n_obj_max(9);
    original.set_diam_min(2.5);
    original.set_diam_max(7.5);
    original.set_respect_area(1);
    original.set_boundary_scale(0.5);
    const std::string bytes = WriteRecord(original);
    std::unique_ptr<RenderableObjectsClustersInArea, GStreamableDestroyer> back(
        ReadRecord<RenderableObjectsClustersInArea>(bytes));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->get_locations()->getCount(), 2);
    // Looks for a part of the name, so the test does not depend on how the path is written.
    // Finding it at index 1 also shows that the order of insertion is kept.
    EXPECT_NE(std::string(back->get_locations()->at(1)->get_filename().c_str()).find("stone"),
              std::string::npos);
    EXPECT_EQ(back->get_seed(), 99);
    EXPECT_EQ(back->get_n_obj_min(), 4);
    EXPECT_EQ(back->get_n_obj_max(), 9);
    EXPECT_EQ(back->get_diam_min(), 2.5);
    EXPECT_EQ(back->get_diam_max(), 7.5);
    EXPECT_TRUE(back->get_respect_area());
    EXPECT_EQ(back->get_boundary_scale(), 0.5);
    // Equal bytes cover the whole record, including fields without a check of their own above.
    EXPECT_EQ(WriteRecord(*back), bytes);
}

namespace
{
/// The bytes of a hexadecimal text.
std::string FromHex(const char* hex)
{
    std::string bytes;
    // Tests the first digit before looking at the second, so it does not read past the terminator,
    // and an odd digit at the end is dropped. The pair "b2" becomes the single byte 178.
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes += char(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return bytes;
}

/// The record read, or null when refused with the stream exception.
GStreamable* ReadOrRefuse(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    try
    {
        // The caller owns the object returned. Just the stream exception is turned into null;
        // another kind of exception escapes and fails the test, so a refusal cannot be confused
        // with some other error.
        return is.readPointer();
    }
    catch (const InvalidPStream_Exception&)
    {
        return nullptr;
    }
}
} // namespace

// A trees array of the first records keeps its height range as two floats.
// One that is not finite is refused there, as the record the array would
// write of it is; a finite one is read, and what it writes reads back and
// writes the same bytes again.
TEST(PlacedContents, AnOldTreesArrayIsRefusedOrSettlesAsItsOwnRecord)
{
    // A fuzzer's find: a height range of NaN and a subnormal number.
    std::string old =
        FromHex("b21000000054726565734172726179496e41726561016b000040000000000000000000"
                "000000000000ffffffffffffffff000000000000000010000000660000000000000000"
                "0000f03f000000000000000000000000617253536e740a0000006963610000");
    // The 97 bytes under the check sum plus the 4 that hold it. The offsets below count on this
    // length, so a slip in the text stops the test here.
    ASSERT_EQ(old.size(), 101u);
    // The check sum follows the payload.
    const size_t heights = 45, sealed = 97;
    // Captures by reference, so each call seals the bytes as they are at that moment. The sum is
    // stored lowest byte first: 0x11223344 goes in as 44 33 22 11.
    auto seal = [&]
    {
        const uint32_t crc = g_mem_CRC32(old.data(), sealed);
        for (size_t k = 0; k < 4; ++k)
            old[sealed + k] = char(crc >> (8 * k));
    };
    // The sum must be right before the first read. Otherwise the record could be refused for a bad
    // sum, and the test would say nothing about the heights.
    seal();
    // Makes the input scale equal to the current one, so lengths are read unchanged and the
    // heights can be compared with 1 and 2 exactly.
    GSUSInfo::InputScale(GSUSInfo::Scale());
    GOwned<GStreamable> refused(ReadOrRefuse(old));
    EXPECT_EQ(refused, nullptr);

    // The range 1 to 2 in its place.
    const float range[2] = {2.0f, 1.0f};
    // Copies 8 bytes, offsets 45 to 52, without needing the target to be aligned for a float. The
    // payload has changed, so the record has to be sealed again before it is read.
    std::memcpy(old.data() + heights, range, sizeof range);
    seal();
    GOwned<TreesArrayInArea> read(g_cast<TreesArrayInArea>(ReadOrRefuse(old)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parameters().m_min_h, 1.0);
    EXPECT_EQ(read->parameters().m_max_h, 2.0);
    // The array is now written in the current form, which need not match the old bytes. The test
    // compares the second and third writings, by which point the record has to have settled.
    const std::string first = WriteRecord(*read);
    GOwned<TreesArrayInArea> back(ReadRecord<TreesArrayInArea>(first));
    ASSERT_NE(back, nullptr);
    const std::string second = WriteRecord(*back);
    GOwned<TreesArrayInArea> again(ReadRecord<TreesArrayInArea>(second));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WriteRecord(*again), second);
}

TEST(PlacedContents, BuildingSwapsInANewGardenAndFailsWithoutAGenerator)
{
    auto mesh = FlatGrid();
    Area area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Tree contents without plants make no generator.
    TreesArrayInArea trees;
    // Two nodes, which sets the upper limit on the grass seedlings counted at the end.
    auto line = LineThrough({{10, 10, 0}, {20, 20, 0}});
    trees.add_line(line.get());
    trees.set_area(&area);
    // The build reports failure, yet a garden object is there afterwards, with no seedlings. The
    // contents stay dirty, so a later build is still due.
    EXPECT_FALSE(trees.build_garden(mesh.get()));
    EXPECT_NE(trees.get_garden(), nullptr);
    EXPECT_EQ(trees.get_seedlings_count(), 0);
    EXPECT_TRUE(trees.get_dirty());
    // The area is a local of this test that both contents use in turn, so each lets go of it when
    // its part is done.
    trees.set_area(nullptr);

    // Grass along the line: a seedling at each node, up to date.
    GrassArrayInArea grass;
    grass.add_line(line.get());
    grass.set_area(&area);
    ASSERT_TRUE(grass.build_garden(mesh.get()));
    EXPECT_FALSE(grass.get_dirty());
    EXPECT_LE(grass.get_seedlings_count(), 2);
    grass.set_area(nullptr);
}

TEST(ScattererModule, TheNameTablesNameTheClassesAndTheirLibraryCategories)
{
    // The tables are shared by the whole process. They are cleared first so that earlier entries
    // cannot answer for this module, and again at the end so that later tests do not see these
    // names.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hScattererModule, 64500);
    const struct
    {
        const char* name;
        const char* shown;
        const char* category;
    } names[] = {
        {"TreesArrayInArea", "Vegetation Array", "Vegetation/Grass"},
        {"RenderableScattererInArea", "Shaded Objects Array", "Scattered Objects"},
        {"GrassArrayInArea", "Grass Array", "Vegetation/Grass"},
        {"TreesClustersInArea", "Clusters of Vegetation", "Vegetation/Grass"},
        {"RenderableObjectsClustersInArea", "Clusters of Shaded Objects", "Scattered Objects"},
        {"AreaFractalizer", "Area Boundary Fractalizer", "Utilities"},
        {"LocationFractalizer", "Altitude Fractalizer", "Utilities"},
        {"NormalFractalizer", "Exposure Fractalizer", "Utilities"}};
    for (const auto& n : names)
    {
        const GMetaClass* meta = GMetaClass::FindByName(n.name);
        EXPECT_STREQ(NamesMapper::user_name_for(meta), n.shown) << n.name;
        // The cast gives the comparison the plain character pointer it needs. Both checks compare
        // the text, not the addresses.
        EXPECT_STREQ((const char*)NamesMapper::category_name_for(meta), n.category) << n.name;
    }
    NamesMapper::Reset();
}
