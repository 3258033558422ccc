// LightWave object files: the sample files of assimp-testmodels, small files
// laid out here that show one rule each, the "LWOB" writer against golden
// bytes and against assimp's reader, and hostile files that must be read
// as far as they are valid.
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "plugins/Lwexchange/lightwave/LWOFile.h"

#include "base/GSUSInfo.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

using namespace LightWave;
using lwtest::Bytes;
using lwtest::Form;
using lwtest::RecordingFile;

namespace
{
/// Answers every question Yes and keeps the texts.
struct AnswerYes : mrvtest::MessageBoxAnswer
{
    AnswerYes() : MessageBoxAnswer(IDYES) {}
};

} // namespace

// RecordingFile keeps what was read: seen_layers gets one entry for each layer that is finished,
// and the lists whose names start with last_ outlive the record, which is empty again once
// read_file returns. Checks made after a read therefore look at these and not at points or
// surfaces.
TEST(LWObjectSamples, EveryObjectFileReadsWithPolygonsOnItsOwnPoints)
{
    LW_REQUIRE_MODELS();
    std::vector<std::string> files;
    // The search goes down through the subfolders and takes the extension exactly as spelled, so a
    // file ending in ".LWO" would not be counted on a system that keeps the case of names.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(lwtest::Model("LWO")))
        if (entry.path().extension() == ".lwo")
            files.push_back(entry.path().string());
    files.push_back(lwtest::Model("LWS/simple_cube.lwo"));
    // 39 files come from the LWO folder and one is the cube added above. Without this count an
    // empty or partial sample folder would let the loop pass with little or nothing tested.
    EXPECT_EQ(files.size(), 40u);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        // A question answered No can make the read return false, as the curves in the next test
        // show, so Yes is needed for the assertion on read_file to hold for a file that asks.
        AnswerYes answer;
        RecordingFile lwo;
        ASSERT_TRUE(lwo.read_file(file.c_str()));
        size_t faces = 0;
        for (const lwtest::SeenLayer& layer : lwo.seen_layers)
        {
            faces += layer.polygons.size();
            for (const LWPolygon& polygon : layer.polygons)
            {
                // Vertex numbers count from 0 within the polygon's own layer. An index that ran
                // over the points of the whole file would fail here in a file with several filled
                // layers.
                for (uint32_t v : polygon.vertices)
                    ASSERT_LT(v, layer.points.size());
                // Surface numbers count from 1 into surface_names, so the last valid number equals
                // the size. That is why this comparison admits equality while the one for vertices
                // does not.
                EXPECT_LE(polygon.surface, layer.surface_names.size());
            }
        }
        // Subdivision.lwo holds only patches, read as their control polygons.
        EXPECT_GT(faces, 0u);
        // Comparing the two truth values checks both directions: the subdivision sample must
        // report patch polygons, and the other files must report none.
        EXPECT_EQ(lwo.patch_polygons > 0, file.find("Subdivision") != std::string::npos);
        EXPECT_FALSE(lwo.last_surfaces.empty());
        // The record is empty again after the read.
        EXPECT_TRUE(lwo.points.empty() && lwo.surfaces.empty() && lwo.layers.empty());
    }
    // The 41st is an empty file.
    const std::string empty = lwtest::Model("invalid/empty.lwo");
    mrvtest::MessageBoxAnswer box;
    EXPECT_FALSE(RecordingFile().read_file(empty.c_str()));
    EXPECT_EQ(box.texts(),
              std::vector<std::string>{"Can't import '" + empty + "': invalid file header (" +
                                       std::string(4, '?') + ")"});
}

TEST(LWObjectSamples, PatchesComeInAsTheirControlPolygonsAndCurvesAsk)
{
    LW_REQUIRE_MODELS();
    // The prepared answer is No, so a question about patches would be counted and could stop the
    // read. The count of 0 below shows that patches come in without asking.
    mrvtest::MessageBoxAnswer none(IDNO);
    RecordingFile patches;
    ASSERT_TRUE(patches.read_file(lwtest::Model("LWO/LWO2/Subdivision.lwo").c_str()));
    EXPECT_EQ(none.count(), 0u);
    size_t polygons = 0;
    for (const lwtest::SeenLayer& layer : patches.seen_layers)
        polygons += layer.polygons.size();
    EXPECT_GT(polygons, 0u);
    // The counter runs over the whole file, so it is compared with the sum over the layers. The
    // empty first layer adds nothing to that sum.
    EXPECT_EQ(patches.patch_polygons, long(polygons));

    // Curves are no faces: the question asks whether to read on without.
    const std::string curves =
        Form("LWO2", Bytes()
                         .chunk("PNTS", Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
                         .chunk("POLS", Bytes().id("CURV").u2(3).u2s({0, 1, 2})));
    // The same bytes are read with both answers, so the result can differ through the answer
    // alone: Yes makes read return true, No makes it return false.
    for (const int answer : {IDYES, IDNO})
    {
        mrvtest::MessageBoxAnswer box(answer);
        RecordingFile lwo;
        EXPECT_EQ(lwo.read(curves), answer == IDYES);
        // This must be fatal, because the next line takes the first box from the list and an empty
        // list has none.
        ASSERT_EQ(box.count(), 1u);
        const mrvtest::MessageBoxSeen seen = box.boxes().front();
        EXPECT_NE(seen.text.find("contains curves ('CURV')"), std::string::npos) << seen.text;
        // The type word packs the buttons and the icon into separate groups of bits, so each group
        // is masked out before it is compared.
        EXPECT_EQ(seen.type & MB_TYPEMASK, UINT(MB_YESNO));
        EXPECT_EQ(seen.type & MB_ICONMASK, UINT(MB_ICONHAND));
        // No reads on to the end, so the last layer is not finished.
        EXPECT_EQ(lwo.seen_layers.size(), answer == IDYES ? 2u : 1u);
    }
}

TEST(LWObjectSamples, UVMapAndClipOfABox)
{
    LW_REQUIRE_MODELS();
    RecordingFile lwo;
    ASSERT_TRUE(lwo.read_file(lwtest::Model("LWO/LWO2/boxuv.lwo").c_str()));
    ASSERT_EQ(lwo.last_vertex_maps.size(), 1u);
    const LWVertexMap& map = lwo.last_vertex_maps.front();
    EXPECT_EQ(map.type, MakeID("TXUV"));
    EXPECT_EQ(map.dimension, 2);
    EXPECT_GT(map.entry_count(), 0);
    // The values lie in one flat list, with as many numbers for each entry as the map has
    // dimensions. With dimension 2, ten entries would take 20 values.
    EXPECT_EQ(map.values.size(), size_t(map.entry_count()) * 2);
    ASSERT_EQ(lwo.last_clips.size(), 1u);
    EXPECT_FALSE(lwo.last_clips.front().file_name().empty());
    // The surface's image block uses that map and that clip.
    ASSERT_EQ(lwo.last_surfaces.size(), 1u);
    const auto& colour = lwo.last_surfaces.front().textures[LWSurface::Colour];
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour.front()->mapping, LWTexture::UV);
    // The two references work differently: the texture finds its vertex map by name and its clip
    // by the clip's index number, which is a field of the clip and not its position in last_clips.
    EXPECT_EQ(colour.front()->uv_map, map.name);
    EXPECT_EQ(colour.front()->image_clip, lwo.last_clips.front().index);
}

TEST(LWObjectSamples, LayersOfAHierarchyWithTheirParents)
{
    LW_REQUIRE_MODELS();
    RecordingFile lwo;
    ASSERT_TRUE(lwo.read_file(lwtest::Model("LWO/LWO2/hierarchy.lwo").c_str()));
    std::vector<std::pair<int, int>> layers;
    for (const LWLayer& layer : lwo.last_layers)
        layers.emplace_back(layer.number, layer.parent);
    // The pairs are layer number and parent number, in the order of the file and not sorted by
    // number. Layer 3 comes first but names layer 4, which follows it, so a parent may be unknown
    // when its child is read. A parent of -1 means none.
    const std::vector<std::pair<int, int>> expected{{3, 4}, {4, -1}, {2, 3}, {1, 4}};
    EXPECT_EQ(layers, expected);
    EXPECT_EQ(lwo.last_layers[0].name, "ChildOfRoot0");
    // One finished layer for each, after the empty one before the first.
    EXPECT_EQ(lwo.seen_layers.size(), 5u);
}

TEST(LWObjectSamples, AFileThatIsNoObjectIsRefusedWithItsMessage)
{
    mrvtest::ScratchFolder folder;
    // ScratchFolder::file makes a path and no file. The third case relies on this: missing.lwo is
    // named but not written, so opening it fails.
    const std::string notForm = folder.file("a.lwo"), otherType = folder.file("b.lwo");
    mrvtest::WriteText(notForm, "RIFF\0\0\0\4WAVE");
    mrvtest::WriteText(otherType, Form("ILBM", Bytes()));
    // The cases fail at successive stages: the first has the wrong leading id, the second is a
    // FORM whose type is not an object type, and the third cannot be opened. The four characters
    // in brackets are those the reader found.
    const struct
    {
        std::string file, message;
    } cases[] = {
        {notForm, "Can't import '" + notForm + "': invalid file header (RIFF)"},
        {otherType, "Can't import '" + otherType + "': invalid file type (ILBM)"},
        {folder.file("missing.lwo"), "Can't open file: " + folder.file("missing.lwo")},
    };
    for (const auto& c : cases)
    {
        mrvtest::MessageBoxAnswer box;
        RecordingFile lwo;
        EXPECT_FALSE(lwo.read_file(c.file.c_str()));
        EXPECT_EQ(box.texts(), std::vector<std::string>{c.message});
        // The refusal comes before a layer is finished. An accepted form, even one without chunks,
        // gives at least one, as the damaged files at the end show.
        EXPECT_TRUE(lwo.seen_layers.empty());
    }
}

TEST(LWObjectLayout, OneLayerOfAnOldFileEndsTwiceTheFirstTimeEmpty)
{
    // The import scale is shared by the whole program, so the old value is kept here to be put
    // back after the read.
    const double scale = GSUSInfo::InputScale();
    GSUSInfo::InputScale(2.0);
    // In the polygon list 0xFFFE is -2 as a signed number: the surface is 2, and the sign says
    // that a count of detail polygons follows. Here that count is 1, and the detail takes the next
    // six numbers: 4, its corners 0 1 2 3, and surface 1. The quadrangle starts after them.
    const std::string file = Form(
        "LWOB",
        Bytes()
            .chunk("SRFS", Bytes().s0("Red").s0("Skin"))
            .chunk("PNTS", Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 1))
            // A triangle of surface 2 with one detail polygon of four
            // vertices, then a quadrangle.
            .chunk("POLS", Bytes().u2s({3, 0, 1, 2, 0xFFFE, 1, 4, 0, 1, 2, 3, 1, 4, 0, 1, 2, 3, 1}))
            .chunk(
                "SURF", Bytes()
                            .s0("Red")
                            .sub("COLR", Bytes().u1(255).u1(0).u1(0).u1(0))
                            .sub("GLOS", Bytes().u2(64))
                            .sub("FLAG", Bytes().u2(0x104))));
    RecordingFile lwo;
    // The result is kept instead of asserted at once. A failed assertion leaves the test
    // immediately and would skip the line that restores the scale, so later tests would read their
    // points doubled.
    const bool read = lwo.read(file);
    GSUSInfo::InputScale(scale);
    ASSERT_TRUE(read);
    ASSERT_EQ(lwo.seen_layers.size(), 2u);
    EXPECT_TRUE(lwo.seen_layers[0].points.empty());
    const lwtest::SeenLayer& layer = lwo.seen_layers[1];
    ASSERT_EQ(layer.points.size(), 4u);
    EXPECT_EQ(layer.points[3], (LWVector{0, 0, 2})); // scaled by the import scale
    // The file lists three polygons, but the detail polygon is passed over and not kept. If its
    // numbers were not stepped over exactly, the quadrangle after it would be misread.
    ASSERT_EQ(layer.polygons.size(), 2u);
    EXPECT_EQ(layer.polygons[0].vertices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(layer.polygons[0].surface, 2);
    EXPECT_EQ(layer.polygons[1].vertices.size(), 4u);
    EXPECT_EQ(layer.surface_names, (std::vector<std::string>{"Red", "Skin"}));
    // Two names are listed but there is just one SURF chunk, for "Red". "Skin" stays a name
    // without a surface record, and polygon 0 still refers to it by number 2.
    ASSERT_EQ(layer.surfaces, 1u);
    const LWSurface& red = lwo.last_surfaces[0];
    EXPECT_NEAR(red.red, 1.0, 1e-6);
    EXPECT_EQ(red.green, 0.0);
    EXPECT_EQ(red.glossiness, 0.4);
    EXPECT_EQ(red.sidedness, 3); // FLAG bit 8: double-sided
}

TEST(LWObjectLayout, PolygonTagsReuseASurfaceNameAndAppendANewOne)
{
    // The vertex count is in the low ten bits, so 0x8403 gives 3. An index whose first byte is
    // 0xFF takes four bytes with the value in the lower three, so 0xFF000002 is point 2. The tag
    // pairs are polygon and tag: the first SURF list sets polygons 0 and 1 to tag 1, and the last
    // one sets polygon 1 to tag 0.
    const std::string file = Form(
        "LWO2",
        Bytes()
            .chunk("TAGS", Bytes().s0("Wood").s0("Stone").s0("Flat"))
            .chunk("PNTS", Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0))
            // One triangle with a vertex count whose high bits are
            // flags, one with a four-byte index.
            .chunk("POLS", Bytes().id("FACE").u2s({0x8403, 0, 1, 2, 3}).u4(0xFF000002).u2(1).u2(0))
            .chunk("PTAG", Bytes().id("SURF").u2s({0, 1, 1, 1, 7, 0}))
            .chunk("PTAG", Bytes().id("SMGP").u2(1).u2(2))
            .chunk("PTAG", Bytes().id("SURF").u2(1).u2(0)));
    RecordingFile lwo;
    ASSERT_TRUE(lwo.read(file));
    ASSERT_EQ(lwo.seen_layers.size(), 2u);
    const lwtest::SeenLayer& layer = lwo.seen_layers[1];
    ASSERT_EQ(layer.polygons.size(), 2u);
    EXPECT_EQ(layer.polygons[0].vertices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(layer.polygons[1].vertices, (std::vector<uint32_t>{2, 1, 0}));
    // "Stone" twice gives one name; "Wood" comes after it; the pair of the
    // missing polygon 7 is left out.
    EXPECT_EQ(layer.surface_names, (std::vector<std::string>{"Stone", "Wood"}));
    // A surface number refers to the layer's own list of names, built in the order of use, and not
    // to TAGS. "Stone" is tag 1 and becomes surface 1, while "Wood" is tag 0 and becomes surface
    // 2.
    EXPECT_EQ(layer.polygons[0].surface, 1);
    // The later pair for polygon 1 replaces the earlier one, so the order of the PTAG chunks
    // decides which surface a polygon ends up with.
    EXPECT_EQ(layer.polygons[1].surface, 2);
    EXPECT_EQ(layer.smoothing_groups, (std::vector<std::string>{"Flat"}));
    // Smoothing groups are numbered like surfaces, from 1 in their own list: "Flat" is tag 2 in
    // the file but group 1 here.
    EXPECT_EQ(layer.polygons[1].smoothing_group, 1u);
}

TEST(LWObjectLayout, ASurfaceStartsAsACopyOfItsSourceSharingItsTextures)
{
    // The CHAN entry decides which of the surface's texture lists gets the block, here the one for
    // colour. PROJ 5 selects UV mapping, and VMAP names the vertex map to use.
    const Bytes block = Bytes()
                            .id("IMAP")
                            .u2(8)
                            .s0("\x80")
                            .sub("CHAN", Bytes().id("COLR"))
                            .sub("TMAP", Bytes())
                            .sub("CNTR", Bytes().vec(1, 2, 3))
                            .sub("PROJ", Bytes().u2(5))
                            .sub("VMAP", Bytes().s0("uv"));
    // The second string of a SURF chunk names the source surface and is empty when there is none.
    // "Base" stands before "Copy", so it is already known when "Copy" asks for it.
    const std::string file =
        Form("LWO2",
             Bytes()
                 .chunk("SURF",
                        Bytes().s0("Base").s0("").sub("DIFF", Bytes().f4(0.5f)).sub("BLOK", block))
                 .chunk("SURF", Bytes().s0("Copy").s0("Base").sub("SPEC", Bytes().f4(0.25f))));
    RecordingFile lwo;
    ASSERT_TRUE(lwo.read(file));
    ASSERT_EQ(lwo.last_surfaces.size(), 2u);
    const LWSurface &base = lwo.last_surfaces[0], &copy = lwo.last_surfaces[1];
    EXPECT_EQ(copy.name, "Copy");
    // 0.5 and 0.25 have exact values as four-byte floats, so they can be compared without a
    // tolerance after being widened to double.
    EXPECT_EQ(copy.diffuse, 0.5);
    EXPECT_EQ(copy.specular, 0.25);
    // The plain values are separate after the copy: the specular value set on "Copy" must not show
    // up in its source.
    EXPECT_EQ(base.specular, 0.0);
    ASSERT_EQ(base.textures[LWSurface::Colour].size(), 1u);
    const LWTexture& texture = *base.textures[LWSurface::Colour][0];
    EXPECT_EQ(texture.center, (LWVector{1, 2, 3}));
    EXPECT_EQ(texture.mapping, LWTexture::UV);
    EXPECT_EQ(texture.uv_map, "uv");
    // The addresses are compared, not the contents. Both surfaces point to one texture object, so
    // a change made through one of them is seen through the other.
    EXPECT_EQ(copy.textures[LWSurface::Colour][0].get(), &texture);
}

// ---- writing ------------------------------------------------------------------------------

namespace
{
/// A record filled by the writer's hooks: `count` points, one triangle on
/// the first three and the one surface "Default".
class TriangleFile : public LWOFile
{
public:
    // The count must be at least 3. A smaller one would make resize drop points that the triangle
    // still refers to.
    explicit TriangleFile(size_t count = 3) : m_count(count) {}
    void collect_surface_names() override { surface_names.append("Default"); }
    void collect_points() override
    {
        points = {{0, 0, 0}, {1, 0, 0}, {0, 2, 3}};
        // The added points belong to no polygon. They just raise the number of points, which the
        // test of the limit needs.
        points.resize(m_count, LWVector{0.5, 0.5, 0.5});
    }
    // The 1 after the corners is the surface number, which counts from 1 and so means the
    // "Default" appended to surface_names. The surface record has to carry the same name to belong
    // to it.
    void collect_polygons() override { polygons.push_back({{0, 1, 2}, 1, 0}); }
    void collect_surfaces() override
    {
        LWSurface s;
        s.name = "Default";
        // 0.5 lies between two byte values: 0.5 * 255 is 127.5, which is written as 127.
        // Glossiness keeps its default value and appears in the file as GLOS 64.
        s.red = s.green = s.blue = 0.5;
        surfaces.push_back(s);
    }

private:
    size_t m_count;
};
} // namespace

TEST(LWObjectWriting, ATriangleGivesTheGoldenBytes)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("triangle.lwo");
    TriangleFile lwo;
    ASSERT_TRUE(lwo.write_lwob(file.c_str()));
    // Numbers are stored with the high byte first. The form size 126 leaves out the 8 bytes of the
    // FORM id and the size itself: 4 for the type, then 16, 44, 18 and 44 for the four chunks with
    // their headers. The whole file thus has 134 bytes.
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(file);
    // clang-format off
    const std::vector<unsigned char> golden{
        'F','O','R','M', 0,0,0,126, 'L','W','O','B',
        'S','R','F','S', 0,0,0,8, 'D','e','f','a','u','l','t',0,
        'P','N','T','S', 0,0,0,36,
            0,0,0,0, 0,0,0,0, 0,0,0,0,
            0x3F,0x80,0,0, 0,0,0,0, 0,0,0,0,
            0,0,0,0, 0x40,0,0,0, 0x40,0x40,0,0,
        'P','O','L','S', 0,0,0,10, 0,3, 0,0, 0,1, 0,2, 0,1,
        'S','U','R','F', 0,0,0,36, 'D','e','f','a','u','l','t',0,
            'C','O','L','R', 0,4, 127,127,127,0,
            'V','D','I','F', 0,4, 0x3F,0x80,0,0,
            'G','L','O','S', 0,2, 0,64,
    };
    // clang-format on
    EXPECT_EQ(bytes, golden);
    // The record is empty after writing, and reads the file back.
    EXPECT_TRUE(lwo.points.empty());
    RecordingFile back;
    ASSERT_TRUE(back.read_file(file.c_str()));
    ASSERT_EQ(back.seen_layers.size(), 2u);
    // The writer's only layer is at index 1, because reading an "LWOB" file finishes an empty
    // layer first.
    EXPECT_EQ(back.seen_layers[1].points[2], (LWVector{0, 2, 3}));
    // The default glossiness survives the way through the file, where it is the whole number 64.
    EXPECT_EQ(back.last_surfaces.at(0).glossiness, 0.4);
}

namespace
{
/// The numbers of the `count` lines after the first line of `text` from
/// `from` on that starts with `head`.
std::vector<double> NumbersAfter(const std::string& text, const std::string& from,
                                 const std::string& head, int count)
{
    // When `from` does not occur, find gives the largest size_t, and substr would throw for it.
    // Limited to the text's length, it gives an empty text and so an empty list.
    std::istringstream lines(text.substr(std::min(text.size(), text.find(from))));
    std::string line;
    // `head` may stand anywhere in the line, so indented text matches too. The matching line is
    // used up here and its own numbers are not returned.
    while (std::getline(lines, line) && line.find(head) == std::string::npos)
        ;
    std::vector<double> numbers;
    for (int i = 0; i < count && std::getline(lines, line); ++i)
    {
        std::istringstream in(line);
        // Reading stops at the first word that is not a number, so a line with a closing brace
        // adds nothing. The list can therefore be shorter than expected, and callers check its
        // size before they index it.
        for (double d; in >> d;)
            numbers.push_back(d);
    }
    return numbers;
}
} // namespace

TEST(LWObjectWriting, OpenSceneGraphReadsTheTriangle)
{
    // Debian's assimp (5.2) refuses every "LWOB" file, its own samples
    // among them ("Unable to build a valid node graph"); OpenSceneGraph's
    // reader takes them.
    LW_REQUIRE(mrvtest::HaveTool("osgconv"), "osgconv (openscenegraph)");
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("triangle.lwo"), text = folder.file("triangle.osgt");
    ASSERT_TRUE(TriangleFile().write_lwob(file.c_str()));
    std::string out;
    ASSERT_TRUE(mrvtest::RunCommand(
        "osgconv " + mrvtest::QuoteArgument(file) + " " + mrvtest::QuoteArgument(text), &out))
        << out;
    const std::string scene = mrvtest::ReadText(text);
    // One geometry of one triangle.
    EXPECT_NE(scene.find("Mode TRIANGLES"), std::string::npos) << scene;
    EXPECT_NE(scene.find("Count 3"), std::string::npos) << scene;
    // Its corners are the points, with LightWave's Y-up axes turned to
    // Z-up, so its box is theirs.
    std::vector<double> corners = NumbersAfter(scene, "VertexArray", "vector 3", 3);
    ASSERT_EQ(corners.size(), 9u) << scene;
    std::vector<std::vector<double>> points;
    // The second and third numbers change places, which undoes the turn of the axes: the point (0,
    // 2, 3) stands in the scene text as 0 3 2.
    for (size_t i = 0; i < 9; i += 3)
        points.push_back({corners[i], corners[i + 2], corners[i + 1]});
    // The order of the corners in the converted file is left open, so the points are sorted before
    // the comparison. Sorting has to follow the swap, since it compares the numbers from left to
    // right.
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<std::vector<double>>{{0, 0, 0}, {0, 2, 3}, {1, 0, 0}}));
    // The surface's colour, 127 of 255.
    const std::vector<double> colour = NumbersAfter(scene, "ColorArray", "vector 1", 1);
    ASSERT_EQ(colour.size(), 4u) << scene;
    // 127 / 255 is about 0.498. The tolerance is tight enough to tell it from the 0.5 that the
    // surface started with.
    EXPECT_NEAR(colour[0], 127 / 255.0, 1e-6);
}

TEST(LWObjectWriting, TooManyPointsLeaveTheTargetAsItWas)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("many.lwo");
    {
        mrvtest::MessageBoxAnswer box;
        // 65535 points is the largest count that is written, and it must pass without a message.
        ASSERT_TRUE(TriangleFile(65535).write_lwob(file.c_str()));
        EXPECT_EQ(box.count(), 0u);
    }
    const std::vector<unsigned char> before = mrvtest::ReadBytes(file);
    // 134 bytes is the size of the file with three points. Each further point takes three floats
    // of four bytes, so the file has 134 + 65532 * 12 = 786518 bytes.
    EXPECT_EQ(before.size(), 134u + (65535 - 3) * 12);
    mrvtest::MessageBoxAnswer box;
    TriangleFile tooMany(65536);
    // The target already holds a good file here. A writer that opened it before checking the count
    // would have emptied it, which the comparison with `before` would show.
    EXPECT_FALSE(tooMany.write_lwob(file.c_str()));
    ASSERT_EQ(box.count(), 1u);
    EXPECT_NE(box.texts()[0].find("Maximum number of points"), std::string::npos);
    EXPECT_EQ(mrvtest::ReadBytes(file), before);
    // The record is cleared after a refused write as well, so the object does not keep the 65536
    // points.
    EXPECT_TRUE(tooMany.points.empty());
}

TEST(LWObjectWriting, ATargetThatCannotBeWrittenSaysSo)
{
    mrvtest::ScratchFolder folder;
    // The folder in this path is not created beforehand, and the writer does not create it either.
    const std::string file = folder.file("no-such-folder/triangle.lwo");
    mrvtest::MessageBoxAnswer box;
    EXPECT_FALSE(TriangleFile().write_lwob(file.c_str()));
    EXPECT_EQ(box.texts(), std::vector<std::string>{"Can't open file: " + file});
}

// ---- hostile files ------------------------------------------------------------------------

TEST(LWObjectHostile, DamagedFilesAreReadAsFarAsTheyAreValid)
{
    const Bytes points = Bytes().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0);
    // The file has 12 bytes of form header, 44 of PNTS and 20 of POLS. Cutting 3 bytes off the end
    // takes part of the triangle's corners. The second case keeps 20 bytes of point data, which is
    // one whole point of 12 bytes and a piece of the next.
    const std::string good = Form(
        "LWO2", Bytes().chunk("PNTS", points).chunk("POLS", Bytes().id("FACE").u2s({3, 0, 1, 2})));
    // Sizes that are too large are limited to the bytes that are there, so the points still
    // arrive. A form size of zero is taken at its word and gives no points. A polygon whose
    // numbers run out is dropped, while a complete one before the damage is kept, as in the case
    // with the huge detail count.
    const struct
    {
        const char* name;
        // A std::string carries its length, which these cases need because their bytes include
        // zeros that would end a C string.
        std::string bytes;
        size_t points, polygons;
    } cases[] = {
        {"cut inside a chunk", good.substr(0, good.size() - 3), 3, 0},
        {"cut inside a point", good.substr(0, 12 + 8 + 20), 1, 0},
        {"a chunk size past the end",
         Form("LWO2", Bytes().id("PNTS").u4(0x7FFFFFF0).raw(points.str())), 3, 0},
        {"a form size past the end",
         Bytes().id("FORM").u4(0xFFFFFFFF).id("LWOB").chunk("PNTS", points).str(), 3, 0},
        {"a form size of zero", Bytes().id("FORM").u4(0).id("LWOB").chunk("PNTS", points).str(), 0,
         0},
        {"odd chunk sizes",
         Form("LWO2", Bytes().chunk("TAGS", Bytes().raw("A")).chunk("PNTS", points)), 3, 0},
        {"a huge vertex count",
         Form("LWOB", Bytes().chunk("PNTS", points).chunk("POLS", Bytes().u2s({0xFFFF, 0, 1}))), 3,
         0},
        {"an odd byte after the polygons",
         Form("LWOB",
              Bytes().chunk("PNTS", points).chunk("POLS", Bytes().u2s({3, 0, 1, 2, 1}).u1(9))),
         3, 1},
        {"a huge detail count",
         Form("LWOB", Bytes()
                          .chunk("PNTS", points)
                          .chunk("POLS", Bytes().u2s({3, 0, 1, 2, 0xFFFF, 0xFFFF, 9}))),
         3, 1},
        {"a cut four-byte index",
         Form("LWO2",
              Bytes().chunk("PNTS", points).chunk("POLS", Bytes().id("FACE").u2(1).u2(0xFF01))),
         3, 0},
        {"a huge vertex map dimension",
         Form("LWO2", Bytes()
                          .chunk("VMAP", Bytes().id("TXUV").u2(0xFFFF).s0("uv").u2(0).f4(1))
                          .chunk("PNTS", points)),
         3, 0},
        {"a tag of a missing polygon",
         Form("LWO2", Bytes()
                          .chunk("TAGS", Bytes().s0("T"))
                          .chunk("PNTS", points)
                          .chunk("PTAG", Bytes().id("SURF").u4(0xFFFFFFFF).u2(0))),
         3, 0},
        {"a sub-chunk larger than its chunk",
         Form("LWO2", Bytes()
                          .chunk("SURF", Bytes().s0("S").s0("").id("COLR").u2(900).vec(1, 1, 1))
                          .chunk("PNTS", points)),
         3, 0},
        {"an unterminated name",
         Form("LWO2", Bytes().chunk("PNTS", points).chunk("SURF", Bytes().raw("Endless"))), 3, 0},
        {"an unterminated clip name",
         Form("LWOB", Bytes()
                          .chunk("CLIP", Bytes().u4(1).id("STIL").u2(5).raw("abcde").u1(0))
                          .chunk("PNTS", points)),
         3, 0},
        {"a block with a long ordinal",
         Form("LWO2",
              Bytes()
                  .chunk("PNTS", points)
                  .chunk("SURF", Bytes().s0("S").s0("").sub("BLOK", Bytes()
                                                                        .id("IMAP")
                                                                        .u2(12)
                                                                        .s0("\x80\x81\x82\x83\x84")
                                                                        .sub("CHAN",
                                                                             Bytes().id("COLR"))
                                                                        .sub("PROJ",
                                                                             Bytes().u2(2))))),
         3, 0},
        {"a block without its header",
         Form("LWO2", Bytes()
                          .chunk("SURF", Bytes().s0("S").s0("").sub("BLOK", Bytes().raw("IM")))
                          .chunk("PNTS", points)),
         3, 0},
        {"nothing after the form type", std::string("FORM\0\0\0\4LWOB", 12), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mrvtest::MessageBoxAnswer box(IDYES);
        RecordingFile lwo;
        // The result is deliberately not checked. What counts is which points and polygons were
        // delivered before the reader met the damage.
        lwo.read(c.bytes);
        ASSERT_FALSE(lwo.seen_layers.empty());
        // The last layer is the one with the content, since an empty one may have been finished
        // before it.
        EXPECT_EQ(lwo.seen_layers.back().points.size(), c.points);
        EXPECT_EQ(lwo.seen_layers.back().polygons.size(), c.polygons);
    }
    // The long ordinal keeps the block's sub-chunks in step.
    RecordingFile lwo;
    // The number 15 is the position of the long ordinal in the table above. A case inserted before
    // it shifts the position, and this part would then read another file.
    lwo.read(cases[15].bytes);
    ASSERT_EQ(lwo.last_surfaces.size(), 1u);
    ASSERT_EQ(lwo.last_surfaces[0].textures[LWSurface::Colour].size(), 1u);
    // The ordinal has five bytes and a terminator. A reader that assumed a fixed length would look
    // for CHAN at the wrong place and would find neither the colour channel nor PROJ 2, the
    // spherical mapping.
    EXPECT_EQ(lwo.last_surfaces[0].textures[LWSurface::Colour][0]->mapping, LWTexture::Spherical);
}
