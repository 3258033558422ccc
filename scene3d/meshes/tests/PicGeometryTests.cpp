// Picture geometry: brightness, the node and pixel windows and their
// weights, heights built from a picture, and the outline of a patch.
#include "scene3d/meshes/PicGeometry.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"
#include "scene3d/meshes/RenderablePatch.h"
#include "scene3d/meshes/TexShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/tests/PolygonRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace scenetest;

namespace
{
/// A picture whose pixel (x, y) has red 10·x, green 20·y, blue 0.
PixelMap Ramp(int w, int h)
{
    PixelMap p(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set_pixel(x, y, RGB_Color(uint8_t(10 * x), uint8_t(20 * y), 0));
    return p;
}
} // namespace

TEST(PicGeometry, BrightnessAndWindows)
{
    struct Case
    {
        RGB_Color c;
        short v;
    } const cases[] = {{{10, 200, 30}, 200}, {{0, 0, 0}, 0}, {{255, 1, 2}, 255}, {{7, 8, 9}, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(PicGeometry::value(c.c), c.v);

    PixelMap ramp = Ramp(12, 12);
    const Vector3D dir(1, 0, 0);
    // Window radius 0: one node's sample, read straight from the pixel at
    // trunc((W - 2)·s), trunc((H - 2)·t) with s = (i + 0.5)/(last + 1).
    for (short i : {0, 3, 9})
    {
        const float h =
            PicGeometry::calculated_height(&ramp, i, 4, 255, 0, 0, 0, dir, 9, 9, 0, 255);
        const int x = int(10 * ((i + 0.5) / 10)), y = int(10 * (4.5 / 10));
        EXPECT_FLOAT_EQ(h, float(PicGeometry::value(ramp.get_pixel(x, y)))) << i;
    }
    // Radius 1: nine nodes, the corners weighted 0; over a uniform picture
    // every weighted mean is the colour itself, less the smallest grey.
    PixelMap grey(8, 8, AbstractImage::RGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            grey.set_pixel(x, y, RGB_Color(90, 90, 90));
    EXPECT_FLOAT_EQ(PicGeometry::calculated_height(&grey, 3, 3, 255, 1, 1, 0, dir, 7, 7, 40, 90),
                    50);
    // With the pixel window, rows of a vertical ramp average symmetrically
    // about the centre; the corners (distance g) count with weight 0.
    const float mean = PicGeometry::get_result(&ramp, 0.5f, 0.5f, 1, 0, dir, 0, 255);
    EXPECT_FLOAT_EQ(mean, float(PicGeometry::value(ramp.get_pixel(5, 5))));

    // Heights built by a geometry over the ramp with the default settings:
    // one sample per node, full brightness at the height scale 10.
    PicGeometry g(&ramp, 5, 5);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Profiled!");
    EXPECT_EQ(g.get_max_value(), 220);
    EXPECT_EQ(g.get_min_value(), 0);
    for (short i = 0; i < 5; ++i)
        for (short j = 0; j < 5; ++j)
        {
            const float s = float((i + 0.5) / 6), t = float((j + 0.5) / 6);
            const RGB_Color c = g.bil_approx(1 - s, t);
            EXPECT_FLOAT_EQ(g[i][j], float(PicGeometry::value(c)) * 10 / 255) << i << ", " << j;
        }
    // Bilinear colours mix the four pixels; positions are clamped.
    EXPECT_EQ(g.bil_approx(0, 0), ramp.get_pixel(0, 0));
    EXPECT_EQ(g.bil_approx(2, 2), ramp.get_pixel(9, 9));
    EXPECT_EQ(g.bil_approx(1.0f / 18, 0), RGB_Color(5, 0, 0));
}

TEST(PicGeometry, SamplesATextureShaderThroughItsMapping)
{
    // The shader reads the ramp from a file; with its default mapping every
    // sample equals the picture form's, channels 0 and 1 alike.
    mrvtest::ScratchFolder folder;
    const std::string file = folder.path() + "/ramp.bmp";
    PixelMap ramp = Ramp(12, 12);
    ASSERT_TRUE(ramp.save(file.c_str()));
    std::unique_ptr<TexShader, void (*)(GStreamable*)> shader(new TexShader(file.c_str()),
                                                              &GStreamable::destroy);
    const Vector3D dir(1, 0, 0);
    for (short channel : {0, 1})
        for (short i : {0, 4, 9})
            for (short radius : {0, 1})
                EXPECT_FLOAT_EQ(PicGeometry::calculated_height(shader.get(), i, 3, 100, radius,
                                                               radius, channel, dir, 9, 9, 0, 255),
                                PicGeometry::calculated_height(&ramp, i, 3, 100, radius, radius,
                                                               channel, dir, 9, 9, 0, 255))
                    << channel << " " << i << " " << radius;
    EXPECT_EQ(PicGeometry::get_min_value(shader.get()), 0);
    EXPECT_EQ(PicGeometry::get_max_value(shader.get()), 220) << "green 20 at row 11";

    // The slope of brightness one pixel to the right on the ramp: red grows
    // by 10 a column, green by 20 a row, so where green leads it is 0 and
    // where red leads (row 0, column 5: red 50 against green 0) it is 10.
    EXPECT_FLOAT_EQ(PicGeometry::get_gradient(shader.get(), 5, 0, 0, dir), 10);
    EXPECT_FLOAT_EQ(PicGeometry::get_gradient(shader.get(), 1, 5, 0, dir), 0);
    EXPECT_FLOAT_EQ(PicGeometry::get_result(shader.get(), 0.5f, 0.0f, 0, 2, dir, 0, 255), 10);
    EXPECT_FLOAT_EQ(PicGeometry::get_result(&ramp, 0.5f, 0.0f, 0, 2, dir, 0, 255), 0)
        << "the picture form has no slopes";

    // A shifted mapping moves the node centres: node 0 of 10 (s = 0.05)
    // shifted by 0.5 reads where node 5 (s = 0.55) reads unshifted.
    auto* mapping = new MappingParameters();
    mapping->set_default_mapping(false);
    mapping->set_x_shift(0.5f);
    mapping->update_internal_parameters();
    shader->set_mapping(mapping);
    EXPECT_FLOAT_EQ(
        PicGeometry::calculated_height(shader.get(), 0, 3, 100, 0, 0, 0, dir, 9, 9, 0, 255),
        PicGeometry::calculated_height(&ramp, 5, 3, 100, 0, 0, 0, dir, 9, 9, 0, 255));

    // Without a picture the extremes stay at their starting values.
    std::unique_ptr<TexShader, void (*)(GStreamable*)> none(
        new TexShader((folder.path() + "/missing.bmp").c_str()), &GStreamable::destroy);
    EXPECT_EQ(PicGeometry::get_min_value(none.get()), 255);
    EXPECT_EQ(PicGeometry::get_max_value(none.get()), 0);
    EXPECT_EQ(PicGeometry::calculated_height(none.get(), 0, 0, 100, 1, 1, 0, dir, 9, 9, 0, 255), 0);
}

TEST(TexShader, RecordNamesItsClassAndRoundTrips)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.path() + "/relief.bmp";
    std::unique_ptr<TexShader, void (*)(GStreamable*)> shader(new TexShader(file.c_str()),
                                                              &GStreamable::destroy);
    EXPECT_STREQ(shader->getMetaClass()->getName(), "TexShader");
    ompstream os;
    os.writeStreamablePointer(shader.get(), false);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<TexShader, void (*)(GStreamable*)> back(is.readOwnedPointer<TexShader>(),
                                                            &GStreamable::destroy);
    ASSERT_NE(back, nullptr);
    // The plain mapping of a new shader reads back as the advanced one (as
    // for every texture shader); from then on the record is stable.
    EXPECT_NE(dynamic_cast<AdvancedMappingParameters*>(back->get_map_parameters()), nullptr);
    ompstream again;
    again.writeStreamablePointer(back.get(), false);
    impstream is2(again.buffer(), again.length());
    std::unique_ptr<TexShader, void (*)(GStreamable*)> third(is2.readOwnedPointer<TexShader>(),
                                                             &GStreamable::destroy);
    ASSERT_NE(third, nullptr);
    ompstream last;
    last.writeStreamablePointer(third.get(), false);
    EXPECT_EQ(std::string(last.buffer(), last.length()),
              std::string(again.buffer(), again.length()));

    // A cut record is refused with the stream error.
    impstream cut(os.buffer(), os.length() / 2);
    using Owned = std::unique_ptr<TexShader, void (*)(GStreamable*)>;
    EXPECT_THROW(Owned(cut.readOwnedPointer<TexShader>(), &GStreamable::destroy),
                 InvalidPStream_Exception);
}

TEST(RenderablePatch, OutlineIsFourLines)
{
    const Vector3D p[4] = {{0, 0, 5}, {4, 0, 5}, {0, 4, 5}, {4, 4, 5}};
    const Vector3D n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const Vector2D c[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    RenderablePatch patch(p, n, c, RGB_Color(1, 2, 3), 1);
    PolygonRecorder r(16, 16, true);
    patch.draw(r, RendererType::Wireframe);
    ASSERT_EQ(r.lines.size(), 4u);
    const int ends[4][2] = {{0, 1}, {2, 3}, {0, 2}, {3, 1}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(r.lines[size_t(k)].first, p[ends[k][0]]);
        EXPECT_EQ(r.lines[size_t(k)].second, p[ends[k][1]]);
        EXPECT_EQ(r.colors[size_t(k)], RGB_Color(1, 2, 3));
    }
    EXPECT_TRUE(r.corners.empty()) << "no triangle in a line drawing";
    r.forget();
    patch.draw(r, RendererType::BoundingBoxes);
    EXPECT_TRUE(r.lines.empty());
}
