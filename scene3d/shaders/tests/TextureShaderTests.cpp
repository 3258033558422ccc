// The texture shader: its look-ups and filters, the box-filtered copy and
// its blend, records of every version, and an oblique checkerboard plane
// rendered through the pyramid against a supersampled reference (the
// picture is kept as build/screenshots/shaders-texture-pyramid.png).
#include "scene3d/shaders/TextureShader.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "platform/program/TestSupport.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/tests/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// A concrete renderer that overrides nothing: look-ups take a renderer argument, and Reference
// uses one for its projection alone, after Look has set it.
class TextureShaderPlainRenderer : public GRenderer
{
};

// The tolerance is absolute and per channel. One step of an 8-bit channel is about 0.0039, so a
// colour one step off fails at the default 1e-5.
void ExpectColor(const GFColor& actual, const GFColor& expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

// The colour expected where the picture and its filtered copy weigh the same.
GFColor Mean(const GFColor& a, const GFColor& b)
{
    return (a + b) * 0.5f;
}
} // namespace

// anti_aliasing gives blocks of trunc(width · a + 1) texels; the copy is
// blended in by the texel-to-pixel ratio the look-up brings.
TEST(TextureShader, BoxFilteredCopyAndItsBlend)
{
    // Width and height differ so that a mix-up of the two shows in the sizes below.
    PixelMap picture = sheets::Seeded(64, 48, AbstractImage::RGB, 1);
    TextureShader shader(sheets::Holding(&picture), nullptr);
    shader.set_filtering_method(TextureShader::BoxFiltered);

    // trunc(64 * 0.1 + 1) = trunc(7.4) = 7. With the height in place of the width it would be
    // trunc(5.8) = 5.
    shader.set_new_anti_aliasing(0.1f);
    shader.update_filter();
    EXPECT_EQ(shader.get_block_size(), 7);
    ASSERT_TRUE(shader.get_filtered_picture());
    EXPECT_EQ(shader.get_filtered_picture()->get_width(), 10); // 64 / 7 + 1
    EXPECT_EQ(shader.get_filtered_picture()->get_height(), 7); // 48 / 7 + 1
    // The last column's blocks wrap round to the picture's first columns.
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{9, 6}})
    {
        // Summed in floating point and divided once by the 49 texels, so rounding to 8 bits
        // happens a single time, at the end.
        GFColor sum;
        // For block (9, 6) the columns are 63 and then 0 to 5, the rows 42 to 47 and then 0. The
        // sum always has 49 terms, even where a block runs over the edge.
        for (int q = 0; q < 7; ++q)
            for (int r = 0; r < 7; ++r)
                sum += GFColor(picture.get_pixel((i * 7 + q) % 64, (j * 7 + r) % 48));
        EXPECT_EQ(shader.get_filtered_picture()->get_pixel(i, j), RGB_Color(sum / 49.0f))
            << i << "," << j;
    }

    // trunc(64 * 0.01 + 1) = 1: a block of one texel would only repeat the picture, so no copy is
    // expected.
    shader.set_new_anti_aliasing(0.01f);
    shader.update_filter();
    EXPECT_EQ(shader.get_block_size(), 1);
    EXPECT_FALSE(shader.get_filtered_picture());

    // Blocks of 4: r = 2 shows the picture, 0.2 the copy, 0.625 their
    // mean; a look-up that brings no ratio shows the picture.
    shader.set_new_anti_aliasing(3.0f / 64);
    // 3/64 has an exact binary form, so 64 * a + 1 is exactly 4 and truncation cannot drop it to
    // 3.
    shader.update_filter();
    ASSERT_EQ(shader.get_block_size(), 4);
    const float u = 0.37f, v = 0.61f;
    const GFColor M = PixelMapTools::BilinearApproximation(picture, u, v, false);
    const GFColor F =
        PixelMapTools::BilinearApproximation(*shader.get_filtered_picture(), u, v, false);
    // The cases below tell the picture from the copy by colour alone, so the two must differ at
    // this point by far more than ExpectColor's tolerance.
    ASSERT_GT(std::fabs(M.red - F.red) + std::fabs(M.green - F.green), 0.05f);
    TextureShaderPlainRenderer r;
    SurfaceLocalParameters s;
    // Starts outside 0..1, so the 0 expected after the first look-up has to have been written by
    // it.
    float alpha = -1;
    struct Case
    {
        float ratio;
        GFColor expected;
    };
    // 0.625 lies halfway between 1/4, one over the block size, and 1: (0.625 - 0.25) / 0.75 = 0.5,
    // hence equal weights.
    for (const Case& c : {Case{2.0f, M}, Case{0.2f, F}, Case{0.625f, Mean(M, F)},
                          Case{TextureShader::NoTexelRatio, M}})
    {
        SCOPED_TRACE(c.ratio);
        ExpectColor(shader.get_texture_color_at_ratio(s, r, u, v, alpha, c.ratio), c.expected);
        EXPECT_EQ(alpha, 0.0f);
    }
    // The look-up without a ratio must agree with the NoTexelRatio case, even though a filtered
    // copy exists.
    ExpectColor(shader.get_texture_color(s, r, u, v, alpha), M);
}

TEST(TextureShader, LookUpsClampAndReportAlpha)
{
    // Both pictures use seed 2, and Seeded draws four numbers a pixel whatever the format, so
    // their colours come from the same draws.
    PixelMap rgba = sheets::Seeded(16, 16, AbstractImage::RGBAlpha, 2);
    PixelMap rgb = sheets::Seeded(16, 16, AbstractImage::RGB, 2);
    TextureShaderPlainRenderer r;
    SurfaceLocalParameters s;
    struct Case
    {
        const char* name;
        PixelMap* picture;
        bool useAlpha;
        float u, v;
        // Where the look-up should land once u and v have been clamped; the expected colour is
        // read there.
        float atU, atV;
        // Whether the picture's own alpha is to be reported; otherwise 0 is expected.
        bool alpha;
    };
    // 1.3 clamps to 1 and -0.2 to 0. A NaN fails every ordered comparison, so a clamp made of
    // plain comparisons may let it through; it has to end up at 0. Alpha is reported only when the
    // picture has the channel and the shader is told to use it.
    const Case cases[] = {
        {"outside the unit square", &rgb, false, 1.3f, -0.2f, 1.0f, 0.0f, false},
        {"not a number", &rgb, false, NAN, 0.5f, 0.0f, 0.5f, false},
        {"four channels, alpha off", &rgba, false, 0.3f, 0.4f, 0.3f, 0.4f, false},
        {"four channels, alpha on", &rgba, true, 0.3f, 0.4f, 0.3f, 0.4f, true},
        {"three channels, alpha on", &rgb, true, 0.3f, 0.4f, 0.3f, 0.4f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureShader shader(sheets::Holding(c.picture), nullptr);
        shader.set_filtering_method(TextureShader::Bilinear);
        shader.set_use_alpha(c.useAlpha);
        // Alpha starts at -1 to tell a look-up that wrote 0 from one that wrote nothing.
        float alpha = -1, expectedAlpha = 0;
        const GFColor expected = PixelMapTools::BilinearApproximation(*c.picture, c.atU, c.atV,
                                                                      expectedAlpha, false, false);
        ExpectColor(shader.get_texture_color(s, r, c.u, c.v, alpha), expected);
        EXPECT_FLOAT_EQ(alpha, c.alpha ? expectedAlpha : 0.0f);
    }

    // No picture: black, alpha untouched.
    TextureShader empty(PixelMapLocation(), nullptr);
    // Here the -1 must survive, unlike in the cases above: with no picture the look-up returns
    // before giving alpha a value.
    float alpha = -1;
    EXPECT_EQ(empty.get_texture_color(s, r, 0.5f, 0.5f, alpha), GFColor());
    EXPECT_EQ(alpha, -1.0f);
    // Both start at -1, so get_size has to write the zeros itself.
    int w = -1, h = -1;
    empty.get_size(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// One shader goes through all the steps, so each step starts from the state the previous one left;
// their order matters.
TEST(TextureShader, FiltersFollowTheirMethodAndPicture)
{
    PixelMap picture = sheets::Seeded(64, 64, AbstractImage::RGB, 3);
    TextureShader shader(sheets::Holding(&picture), nullptr);
    // The values a new shader has before any setter is called; the pyramid built next relies on
    // this method and this scale.
    EXPECT_EQ(shader.get_filtering_method(), unsigned(TextureShader::Pyramidal));
    EXPECT_EQ(shader.get_pyramidal_scale(), 2.0f);
    EXPECT_STREQ(shader.get_label().c_str(), "TextureShader");
    EXPECT_EQ(shader.getType(), Shader::MappingShader);
    shader.update_filter();
    ASSERT_TRUE(shader.get_pyramid());
    // A side of 64 gives five levels; the 32-texel picture at the end of the test gives four,
    // which is how a rebuilt pyramid is told from a stale one.
    EXPECT_EQ(shader.get_pyramid()->get_levels_count(), 5);
    EXPECT_EQ(shader.get_pyramid()->pixel_ratio(0), 6);

    // A sample whose pixel spans 20 texels reads the pyramid's average.
    TextureShaderPlainRenderer r;
    SurfaceLocalParameters s;
    float alpha;
    // Compared exactly, since the average is handed over as it is, with no interpolation to round
    // it.
    EXPECT_EQ(shader.get_texture_color(s, r, 0.5f, 0.5f, alpha),
              shader.get_pyramid()->get_averaged_color());

    // Scale 0: no pyramid, plain look-ups.
    shader.set_pyramidal_scale(0.0f);
    // The scale takes effect at once: the look-up is already plain here, before update_filter has
    // dropped the pyramid.
    ExpectColor(shader.get_texture_color(s, r, 0.3f, 0.3f, alpha),
                PixelMapTools::BilinearApproximation(picture, 0.3f, 0.3f, false));
    shader.update_filter();
    EXPECT_FALSE(shader.get_pyramid());

    shader.set_pyramidal_scale(2.0f);
    shader.update_filter();
    ASSERT_TRUE(shader.get_pyramid());
    // Changing this setting discards the pyramid by itself, with no update_filter in between, so
    // the pyramid has to be built again before the next step.
    shader.set_invert_alpha(true);
    EXPECT_FALSE(shader.get_pyramid());

    // A new picture: until the filters are rebuilt the old pyramid is not
    // used (its picture may be gone), then it is rebuilt on the new one.
    shader.update_filter();
    auto other = std::make_unique<PixelMap>(sheets::Seeded(32, 32, AbstractImage::RGB, 4));
    {
        // The pyramid is built on this copy, and the shader is moved to the other picture while
        // the copy is still alive. Holding leaves ownership with the test, so the closing brace
        // really ends the copy's life.
        auto replaced = std::make_unique<PixelMap>(picture);
        shader.set_map_location(sheets::Holding(replaced.get()));
        shader.update_filter();
        shader.set_map_location(sheets::Holding(other.get()));
    } // the picture the pyramid was built on is gone
    ExpectColor(shader.get_texture_color(s, r, 0.3f, 0.3f, alpha),
                PixelMapTools::BilinearApproximation(*other, 0.3f, 0.3f, false));
    shader.update_filter();
    // The same address, not just equal pixels: the pyramid has to refer to the picture the shader
    // now shows.
    EXPECT_EQ(shader.get_pyramid()->get_map(), other.get());
    EXPECT_EQ(shader.get_pyramid()->get_levels_count(), 4);
}

TEST(TextureShader, CopiesAndBoxSizes)
{
    PixelMap picture = sheets::Seeded(8, 8, AbstractImage::RGB, 5);
    // The shader takes the mapping over, so the test does not delete it; the raw pointer is kept
    // to look at what prepare_to_draw stores in it.
    auto* mapping = new AdvancedMappingParameters(2, 3, 0, 0, 0);
    mapping->enable_cubic_mapping(true);
    TextureShader shader(sheets::Holding(&picture), mapping);
    shader.set_filtering_method(TextureShader::BoxFiltered);
    shader.set_new_anti_aliasing(0.25f);

    // The box size comes from the object being drawn.
    Box3D box;
    // A corner and three edge vectors, the second along z and the third along y. The size expected
    // below, (4, 5, 6), is the edges' lengths in the order given here; sorted by axis it would be
    // (4, 6, 5).
    box.set_bounding_box(Vector3D(1, 2, 3), Vector3D(4, 0, 0), Vector3D(0, 0, 5),
                         Vector3D(0, 6, 0));
    TextureShaderPlainRenderer r;
    shader.prepare_to_draw(&box, r);
    EXPECT_EQ(mapping->get_box_size(), Vector3D(4, 5, 6));

    // clone returns a GStreamable, which is released through destroy rather than delete, so the
    // pointer carries that function as its deleter.
    std::unique_ptr<GStreamable, void (*)(GStreamable*)> copy(shader.clone(true),
                                                              &GStreamable::destroy);
    auto* texture = dynamic_cast<TextureShader*>(copy.get());
    ASSERT_TRUE(texture);
    ASSERT_TRUE(texture->get_map());
    EXPECT_EQ(texture->get_map()->get_width(), 8);
    // Column and row differ, so a copy with exchanged axes would most likely show another noise
    // value.
    EXPECT_EQ(texture->get_color(3, 5), picture.get_pixel(3, 5));
    EXPECT_EQ(texture->get_anti_aliasing(), 0.25f);
    EXPECT_EQ(texture->get_filtering_method(), unsigned(TextureShader::BoxFiltered));
    // The copy must keep the mapping's derived type too; a plain MappingParameters would lose the
    // cubic flag checked next.
    auto* copied = g_cast<AdvancedMappingParameters>(texture->get_mapping());
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->cubic_mapping_enabled());
    EXPECT_EQ(copied->get_x_scale(), 2.0f);

    // The test makes no file of this name: label, default scale and clone are expected to work
    // without a picture.
    CubeFacesTextureShader cube("nowhere.tga");
    EXPECT_STREQ(cube.get_label().c_str(), "CubeFacesTextureShader");
    EXPECT_EQ(cube.get_mapping()->get_x_scale(), 300.0f);
    std::unique_ptr<GStreamable, void (*)(GStreamable*)> cubeCopy(cube.clone(true),
                                                                  &GStreamable::destroy);
    // A clone made as the base TextureShader would pass for a texture but fail this cast.
    EXPECT_TRUE(dynamic_cast<CubeFacesTextureShader*>(cubeCopy.get()));
}

namespace
{
/// A shader record of one version, hand-written as the versions stored it.
struct OldRecord
{
    // Decides which of the later fields Write puts out; a field newer than the version is left out
    // of the bytes.
    uint8_t version;
    bool inlineMapping; // a mapping body after its version byte, not a record
    // Writes the picture's part of the record, whose form changes between versions.
    std::function<void(opstream&)> picture;
    float antiAliasing = 0;
    // The scale as a whole number of halves: 4 stands for 2.0 and 3 for 1.5.
    int32_t twiceScale = 4;
    // These defaults are also what a reader should end up with when the version is too old to hold
    // the field.
    uint32_t method = 1;
    bool useAlpha = false;
    float scale = 2;
    bool invertAlpha = false;
};

// Puts out the fields in the order the reader takes them. Each version adds to the end of the one
// before, so the tests on the version build up, and a version above 9 gets the body of version 9.
std::string Write(const OldRecord& r)
{
    ompstream os;
    // The base shader's part comes first; its label is what the reading test expects back.
    Shader head(Shader::MappingShader, "old");
    head.write(os);
    if (r.inlineMapping)
        os.writeByte(1); // version 1: default placement, nothing more
    else
    {
        // Where the inline form has its version byte, this one has 101, followed by the mapping as
        // a pointer record. The scales of 2 and the shift of 0.5 keep it from passing for the
        // default placement.
        os.writeByte(101);
        MappingParameters mapping(2, 2, 0, 0.5f, 0);
        os.writeStreamablePointer(&mapping, true);
    }
    // The shader's own version byte follows the mapping, so a reader gets through the mapping
    // before it knows the version.
    os.writeByte(r.version);
    r.picture(os);
    if (r.version >= 4)
        os << r.antiAliasing;
    if (r.version >= 5)
    {
        PixelMapLocationAnimationTrack track;
        // The cast selects the stream operator for the base track type; the track itself is empty.
        os << static_cast<GAnimationTrack&>(track);
    }
    if (r.version >= 6)
    {
        // Still written from version 8 on, where the exact scale follows as a float, so such a
        // record holds the scale twice.
        os.writeDWord(uint32_t(r.twiceScale));
        os.writeDWord(r.method);
    }
    if (r.version >= 7)
        os.writeDWord(r.useAlpha);
    if (r.version >= 8)
        os << r.scale;
    if (r.version >= 9)
        os.writeDWord(r.invertAlpha);
    // Built with an explicit length, because the bytes may include zeros that would end a C string
    // early.
    return std::string(os.buffer(), size_t(os.length()));
}

/// Restores the current folder.
struct InFolder
{
    // The old folder is saved in the initialiser, before the body changes it. The destructor also
    // runs when an ASSERT leaves the test early.
    explicit InFolder(const std::string& folder) : saved(FileSystem::GetCurrentDirectory())
    {
        FileSystem::SetCurrentDirectory(folder.c_str());
    }
    ~InFolder() { FileSystem::SetCurrentDirectory(saved.c_str()); }
    GString saved;
};
} // namespace

TEST(TextureShader, RecordsOfEveryVersionRead)
{
    mrvtest::ScratchFolder folder;
    // Declared after the scratch folder and so destroyed before it: the program has left the
    // folder by the time the folder's destructor runs.
    InFolder here(folder.path());
    // A name of exactly twelve characters, as versions 0 and 2 keep it.
    const char* name = "abcdefgh.tga";
    const PixelMap picture = sheets::Seeded(6, 4, AbstractImage::RGB, 6);
    // Saved by its bare name, so it lands in the current folder, where the records that hold no
    // path look for it.
    ASSERT_TRUE(picture.save(name));
    const std::string path = folder.file(name);

    // Twelve bytes with neither a length nor a terminator, so the reader has to know the count and
    // end the name itself.
    const auto twelve = [&](opstream& os) { os.writeBytes(name, 12); };
    const auto oldPicture = [&](opstream& os)
    {
        // A 2 x 2 thumbnail ahead of the path: the width of 6 checked later proves that the
        // picture came from the file and not from here.
        PixelMap thumbnail(2, 2, AbstractImage::RGB);
        os.writeStreamablePointer(&thumbnail, true);
        os << GString(path.c_str());
    };
    const auto file = [&](opstream& os) { os << GFile(path.c_str()); };
    const auto location = [&](opstream& os)
    {
        PixelMapLocation at(new DiskPMSequence(GObjectPlace(path.c_str(), true)));
        os.writeStreamable(&at);
    };
    // The index equals the version, which the refusal test relies on when it takes records[9].
    // Fields left out keep the defaults of OldRecord.
    const OldRecord records[] = {
        {0, true, twelve},
        {1, false, oldPicture},
        {2, true, twelve},
        {3, false, file},
        {4, true, file, 0.125f},
        {5, false, location, 0.25f},
        {6, false, location, 0.25f, 3, 0},
        {7, false, location, 0, 3, 2, true},
        {8, false, location, 0, 3, 1, true, 0.75f},
        {9, false, location, 0, 3, 1, false, 0.75f, true},
    };
    for (const OldRecord& record : records)
    {
        SCOPED_TRACE(int(record.version));
        const std::string bytes = Write(record);
        TextureShader shader(PixelMapLocation(), nullptr);
        impstream is(bytes.data(), long(bytes.size()));
        ASSERT_NO_THROW(shader.read(is));
        // The whole record must be used up: a field skipped or misread in size would leave the
        // stream short of the end, even if the values looked right.
        EXPECT_EQ(is.tellg(), long(bytes.size()));
        EXPECT_STREQ(shader.get_label().c_str(), "old");
        EXPECT_EQ(shader.getType(), Shader::MappingShader);
        ASSERT_TRUE(shader.get_map());
        EXPECT_EQ(shader.get_map()->get_width(), 6);
        // The last pixel of the 6 x 4 picture.
        EXPECT_EQ(shader.get_color(5, 3), picture.get_pixel(5, 3));
        EXPECT_EQ(shader.get_mapping()->default_mapping_used(), record.inlineMapping);
        EXPECT_EQ(shader.get_anti_aliasing(), record.version >= 4 ? record.antiAliasing : 0.0f);
        // Versions 6 and 7 have only the halves, 3 * 0.5 = 1.5. In versions 8 and 9 the float 0.75
        // must win over the 3 that is still in the record. Older ones fall back to 2.
        const float scale = record.version >= 8   ? record.scale
                            : record.version >= 6 ? record.twiceScale * 0.5f
                                                  : 2.0f;
        EXPECT_EQ(shader.get_pyramidal_scale(), scale);
        EXPECT_EQ(shader.get_filtering_method(), record.version >= 6 ? record.method : 1u);
        EXPECT_EQ(shader.get_use_alpha(), record.useAlpha);
        EXPECT_EQ(shader.get_invert_alpha(), record.invertAlpha);
    }

    // What we write goes round whole; later versions and damaged records
    // are refused.
    const auto written = [](TextureShader& shader)
    {
        ompstream os;
        shader.write(os);
        return std::string(os.buffer(), size_t(os.length()));
    };
    // The settings differ from the defaults, so one that is lost on the way shows up as a
    // difference.
    TextureShader shader(path.c_str(), new AdvancedMappingParameters(2, 3, 0.5f, 0, 0.25f));
    // Twice 1.25 is 2.5, which the whole-number word cannot hold, so the value can only come back
    // through the float.
    shader.set_pyramidal_scale(1.25f);
    shader.set_use_alpha(true);
    shader.set_invert_alpha(true);
    shader.set_new_anti_aliasing(0.125f);
    shader.set_filtering_method(TextureShader::BoxFiltered);
    const std::string nine = written(shader);
    TextureShader back(PixelMapLocation(), nullptr);
    impstream is(nine.data(), long(nine.size()));
    back.read(is);
    // Comparing the second writing byte for byte also covers fields that have no check of their
    // own here.
    EXPECT_EQ(written(back), nine);
    EXPECT_EQ(back.get_pyramidal_scale(), 1.25f);
    // A scale beyond the older whole-number word (a damaged record's, say)
    // is written with the word saturated, and still goes round.
    for (float huge : {9.5e30f, -9.5e30f, 3e9f})
    {
        // Even the smallest of these overflows: twice 3e9 is 6e9, while a signed 32-bit word ends
        // at 2147483647.
        shader.set_pyramidal_scale(huge);
        const std::string bytes = written(shader);
        TextureShader wide(PixelMapLocation(), nullptr);
        impstream wideStream(bytes.data(), long(bytes.size()));
        wide.read(wideStream);
        EXPECT_EQ(wide.get_pyramidal_scale(), huge);
        EXPECT_EQ(written(wide), bytes);
    }

    OldRecord later = records[9];
    // Just the version byte changes, so the refusal must come from the version and not from the
    // body.
    later.version = 10;
    const std::string ten = Write(later);
    TextureShader refused(PixelMapLocation(), nullptr);
    impstream tenStream(ten.data(), long(ten.size()));
    EXPECT_THROW(refused.read(tenStream), GException);
    // Tries lengths 0, 3, 6 and so on, all shorter than the record. Each gets a new shader, so
    // what a failed read leaves behind cannot affect the next.
    for (size_t cut = 0; cut < nine.size(); cut += 3)
    {
        TextureShader damaged(PixelMapLocation(), nullptr);
        impstream cutShort(nine.data(), long(cut));
        EXPECT_THROW(damaged.read(cutShort), GException) << cut;
    }
}

namespace
{
constexpr int kTextureShaderW = 320, kTextureShaderH = 240;
constexpr double kFocus = 200.0;
// The ground: the middle of the view meets it kCentre in front of the view
// plane at kSlope radians; it runs from the view plane up to the horizon
// near the top row. A tile of the picture spans kTile.
constexpr double kCentre = 400.0;
// 30 degrees. The horizon is then 200 * tan(30°) = 115.5 above the middle of the view, about row 4
// of 240.
constexpr double kSlope = M_PI / 6;
// Seen from the eye, the far edge lies about 113.5 above the middle, near row 6, and reaches some
// 227 to either side, more than the half width of 160. The ground thus fills the rows below it
// from side to side.
constexpr double kFar = 40000.0;
constexpr double kTile = 240.0;
// An even number, so the pattern goes on without a break where one tile meets the next.
constexpr int kChecks = 8;
// 8 x 8 = 64 points a pixel in the reference.
constexpr int kSub = 8;

/// The ground's point at (x, w), w running away from the eye.
struct Ground
{
    // across, away and normal are unit vectors at right angles to each other, so a dot product
    // with across or away gives a ground coordinate directly as a distance.
    const Vector3D origin{0, 0, kCentre};
    const Vector3D across{1, 0, 0};
    const Vector3D away{0, -std::sin(kSlope), std::cos(kSlope)};
    /// Towards the eye.
    const Vector3D normal{0, -std::cos(kSlope), -std::sin(kSlope)};
    /// Where it meets the view plane.
    const double nearest = -kCentre / std::cos(kSlope);

    Vector3D at(double x, double w) const { return origin + across * x + away * w; }
};

/// A picture of kChecks x kChecks black and white squares.
PixelMap Checkerboard(int size)
{
    PixelMap m(size, size, AbstractImage::RGB);
    // Whole-number division: size should be a multiple of kChecks, and below kChecks the square
    // would be 0 and the loop would divide by it. 256 gives squares of 32 texels.
    const int square = size / kChecks;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            m.set_pixel(x, y,
                        (x / square + y / square) % 2 ? RGB_Color(255, 255, 255)
                                                      : RGB_Color(0, 0, 0));
    return m;
}

/// Perspective along +z, the eye kFocus before the view plane, one unit a
/// pixel on the view plane.
void Look(GRenderer& r)
{
    // The window starts at (-160, -120) and is 320 x 240 units, the same numbers as the pixels.
    // Render, Reference and the level check all come through here, so their rays agree.
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(-kTextureShaderW / 2.0, -kTextureShaderH / 2.0),
                                        Vector2D(kTextureShaderW, kTextureShaderH)),
                    1, float(kFocus));
    v.setEyePosition(Vector3D(0, 0, kFocus));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(kTextureShaderW, kTextureShaderH)));
}

/// Keeps the samples of one column as they were shaded.
class ColumnEvaluator : public ShaderRendererEvaluator
{
public:
    // The false leaves the material with the caller; in Render it is a local object.
    ColumnEvaluator(Shader* material, long column)
        : ShaderRendererEvaluator(material, false), m_column(column)
    {
    }
    // Both forms are overridden, so samples are kept whether the renderer shades them singly or in
    // batches. The base class shades first, so what is kept is the finished sample.
    void calculate_color(SurfaceLocalParameters& s, GRenderer& renderer) override
    {
        ShaderRendererEvaluator::calculate_color(s, renderer);
        keep(s);
    }
    void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                          GRenderer& renderer) override
    {
        ShaderRendererEvaluator::calculate_colors(samples, count, renderer);
        for (long i = 0; i < count; ++i)
            keep(*samples[i]);
    }
    std::vector<SurfaceLocalParameters> column;

private:
    void keep(const SurfaceLocalParameters& s)
    {
        // Samples on the polygon's edge cover their pixel partly and are left out. The rest are
        // copied by value, since the renderer owns the originals.
        if (s.output.x == m_column && s.output.coverage >= 1.0f)
            column.push_back(s);
    }
    long m_column;
};

struct Rendering
{
    /// Grey of each wholly covered pixel (-1 elsewhere), and the picture
    /// with the sky behind.
    std::vector<float> grey;
    PixelMap picture{kTextureShaderW, kTextureShaderH, AbstractImage::RGB};
    std::vector<SurfaceLocalParameters> column;
};

// Draws the ground as one large quad with the given texture and gathers the results from a
// recording sink. The caller keeps the texture and must have built its filters beforehand, as
// nothing here calls update_filter.
Rendering Render(TextureShader* texture)
{
    Shader material;
    material.insert(texture);
    ColumnEvaluator evaluator(&material, kTextureShaderW / 2);
    GFilledPolygonRenderer r;
    Look(r);
    // The renderer owns the sink, so this pointer is good while r lives; the records are read
    // before the function returns.
    auto* sink = new rendertest::RecordingSink(kTextureShaderW, kTextureShaderH);
    r.setIO(sink, true);
    r.setEvaluator(&evaluator, false);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    const Ground ground;
    GRenderablePolygon quad(4);
    const double corners[4][2] = {
        {-kFar, ground.nearest}, {kFar, ground.nearest}, {kFar, kFar}, {-kFar, kFar}};
    for (int i = 0; i < 4; ++i)
    {
        SurfaceLocalParameters* v = quad.at(i);
        v->position = ground.at(corners[i][0], corners[i][1]);
        v->normal = ground.normal;
        // Counted in tiles, so u runs from about -166.7 to 166.7; Reference divides by kTile in
        // the same way.
        v->u = float(corners[i][0] / kTile);
        v->v = float(corners[i][1] / kTile);
        // The step on the ground for one whole unit of u, in keeping with u = x / kTile. If the
        // two disagreed, the filter would misjudge how many texels a pixel spans.
        v->dPdu = ground.across * kTile;
        v->dPdv = ground.away * kTile;
    }
    // The corners lie far outside the view, so the quad has to be clipped to it.
    r.putPolygon(quad, GRenderer::kClipToView, GRenderer::kBothSides);
    r.setEvaluator(nullptr, false);

    Rendering out;
    out.grey.assign(size_t(kTextureShaderW) * kTextureShaderH, -1.0f);
    std::vector<GFColor> sum(size_t(kTextureShaderW) * kTextureShaderH);
    std::vector<float> covered(size_t(kTextureShaderW) * kTextureShaderH, 0.0f);
    for (const rendertest::SinkRecord& rec : sink->of(rendertest::SinkRecord::Point))
    {
        const size_t at = size_t(rec.y) * kTextureShaderW + size_t(rec.x);
        // A pixel may receive several partial samples, so colours are added up weighted by
        // coverage.
        sum[at] += rec.color * rec.sample.coverage;
        covered[at] += rec.sample.coverage;
        // Just a wholly covered sample sets the grey. Green can stand for it because the
        // checkerboard's three channels are equal.
        if (rec.sample.coverage >= 1.0f)
            out.grey[at] = rec.color.green;
    }
    const GFColor sky(0.55f, 0.7f, 0.9f);
    for (int y = 0; y < kTextureShaderH; ++y)
        for (int x = 0; x < kTextureShaderW; ++x)
        {
            const size_t at = size_t(y) * kTextureShaderW + size_t(x);
            // Capped at 1, so that rounding in the coverages cannot give the sky a negative
            // weight.
            const float c = std::min(covered[at], 1.0f);
            out.picture.set_pixel(x, y, RGB_Color(sum[at] + sky * (1.0f - c)));
        }
    out.column = std::move(evaluator.column);
    // The qualified name calls the collection's own version directly, past any override. Without
    // this step the local material would still hold the texture when it is destroyed.
    material.GCollection::v_at_remove(0); // the texture stays the caller's
    return out;
}

/// The picture on the ground averaged over kSub x kSub points of each
/// pixel: the plain look-up at each point where its ray meets the ground.
std::vector<float> Reference(const PixelMap& texture)
{
    TextureShaderPlainRenderer r;
    Look(r);
    const Ground ground;
    const Vector3D eye = r.focusLocalPoint();
    const Vector3D corner = r.pixelToLocal(0, 0);
    // Pixels map evenly onto the view plane, so one corner and two steps give the point for any
    // fraction of a pixel.
    const Vector3D perX = r.pixelToLocal(1, 0) - corner, perY = r.pixelToLocal(0, 1) - corner;
    std::vector<float> grey(size_t(kTextureShaderW) * kTextureShaderH, -1.0f);
    for (int y = 0; y < kTextureShaderH; ++y)
        for (int x = 0; x < kTextureShaderW; ++x)
        {
            double sum = 0;
            int hits = 0;
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i)
                {
                    // Points sit at the centres of the sub-cells, from 0.0625 to 0.9375 of the
                    // pixel.
                    const Vector3D q =
                        corner + perX * (x + (i + 0.5) / kSub) + perY * (y + (j + 0.5) / kSub);
                    const Vector3D d = q - eye;
                    // The & is the dot product. The normal faces the eye, so a ray meets the
                    // ground ahead only when this is negative; the test also keeps zero out of the
                    // division below.
                    const double toward = d & ground.normal;
                    if (toward >= 0)
                        continue; // above the horizon
                    // Ray and plane: the distance from eye to plane along the normal, divided by
                    // the ray's advance along it.
                    const Vector3D p = eye + d * (((ground.origin - eye) & ground.normal) / toward);
                    const double w = (p - ground.origin) & ground.away;
                    if (w > kFar)
                        continue;
                    const double s = ((p - ground.origin) & ground.across) / kTile, t = w / kTile;
                    // Taking off the floor wraps the coordinate into one tile, for negative values
                    // as well: -0.25 becomes 0.75.
                    sum += PixelMapTools::BilinearApproximation(texture, float(s - std::floor(s)),
                                                                float(t - std::floor(t)), false)
                               .green;
                    ++hits;
                }
            // A pixel with even one point past the horizon or the far edge stays at -1, and
            // MeanError passes over it.
            if (hits == kSub * kSub)
                grey[size_t(y) * kTextureShaderW + size_t(x)] = float(sum / hits);
        }
    return grey;
}

// Compares just the pixels that both sides marked as valid. With none in common it returns 0,
// which looks like a perfect match, so callers have to check count as well.
double MeanError(const std::vector<float>& a, const std::vector<float>& reference, long& count)
{
    double sum = 0;
    count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] >= 0 && reference[i] >= 0)
        {
            sum += std::fabs(a[i] - reference[i]);
            ++count;
        }
    return count ? sum / double(count) : 0.0;
}
} // namespace

// An oblique checkerboard plane: through the pyramid it fades evenly into
// grey towards the horizon, much nearer a supersampled reference than the
// plain bilinear look-up, and the level it reads grows with depth.
TEST(TextureShader, ObliquePlaneThroughThePyramid)
{
    PixelMap texture = Checkerboard(256);
    const std::vector<float> reference = Reference(texture);

    auto* bilinear = new TextureShader(sheets::Holding(&texture), nullptr);
    bilinear->set_filtering_method(TextureShader::Bilinear);
    auto* pyramidal = new TextureShader(sheets::Holding(&texture), nullptr);
    // The pyramid has to exist before Render; the bilinear shader needs no such step.
    pyramidal->update_filter();
    // Render takes the texture out of its material again, so these owners are the ones that delete
    // the shaders.
    std::unique_ptr<TextureShader> ownBilinear(bilinear), ownPyramidal(pyramidal);
    const Rendering plain = Render(bilinear);
    const Rendering filtered = Render(pyramidal);

    long plainCount = 0, filteredCount = 0;
    const double plainError = MeanError(plain.grey, reference, plainCount);
    const double filteredError = MeanError(filtered.grey, reference, filteredCount);
    // Allows for at most 16 rows lost at the horizon, 320 * 224 = 71680 pixels, and so guards
    // against a small error got from hardly any pixels.
    EXPECT_GT(plainCount, kTextureShaderW * (kTextureShaderH - 16));
    // Both renderings share one geometry, so the filter must not change which pixels count.
    EXPECT_EQ(filteredCount, plainCount);
    EXPECT_LT(filteredError, 0.5 * plainError)
        << "pyramid " << filteredError << ", bilinear " << plainError;

    // Along the middle column the level read (its index and the blend
    // towards the next) does not fall as the depth grows.
    ASSERT_GT(filtered.column.size(), size_t(kTextureShaderH - 16));
    const PyramidalFilter& pyramid = *pyramidal->get_pyramid();
    GFilledPolygonRenderer r;
    // The levels are worked out anew from the kept samples, which needs the same projection as the
    // rendering.
    Look(r);
    std::vector<std::pair<float, float>> levels;
    for (SurfaceLocalParameters s : filtered.column)
    {
        const PixelMap *lower, *upper;
        float t;
        // Used when get_mip_maps finds no pair of levels: it ranks above all real levels, as the
        // coarsest reading.
        float level = float(pyramid.get_levels_count());
        if (pyramidal->get_pyramid()->get_mip_maps(s, r, lower, upper, t))
            for (int i = 0; i < pyramid.get_levels_count(); ++i)
                if (lower == pyramid.get_map(i))
                    level = float(i) + std::clamp(t, 0.0f, 1.0f);
        // Depth comes first in the pair because the sort goes by it; equal depths are ordered by
        // level.
        levels.emplace_back(s.output.depth, level);
    }
    std::sort(levels.begin(), levels.end());
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_GE(levels[i].second, levels[i - 1].second - 1e-4f) << "depth " << levels[i].first;
    // The plane must span a real range: near the eye it reads the first level, far away level 4 or
    // beyond. A constant level would pass the loop above but not these two.
    EXPECT_LT(levels.front().second, 1.0f);
    EXPECT_GE(levels.back().second, 4.0f);

    // The picture, for the eye.
    if (mrvtest::HaveTool("convert"))
    {
        mrvtest::ScratchFolder folder;
        const std::string tga = folder.file("plane.tga");
        ASSERT_TRUE(filtered.picture.save(tga.c_str()));
        const std::string shots = mrvtest::BesideProgram("../screenshots");
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(
            mrvtest::RunCommand("convert " + mrvtest::QuoteArgument(tga) + " -auto-orient " +
                                mrvtest::QuoteArgument(shots + "/shaders-texture-pyramid.png")));
    }
}
