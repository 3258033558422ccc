// Flip boards: the star filter's reach and opacity, the picture moved to
// its lowest drawn row, the turn towards the viewer, the picture drawn
// texel for texel in a pixel-aligned view and under a perspective view
// against the eye ray's own hit, boards too small or flat to draw, and
// their records.
#include "scene3d/meshes/flipboards/FlipBoard.h"

#include "base/GException.h"
#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "platform/dlgs.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

using namespace scenetest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

/// A picture whose every pixel has its own colour, none black.
PixelMap* Distinct(int w, int h, AbstractImage::MapFormat format = AbstractImage::RGB)
{
    auto* m = new PixelMap(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m->set_pixel(x, y, RGB_Color(uint8_t(10 + 20 * x), uint8_t(10 + 20 * y), 200));
    return m;
}

struct Board : Tree<FlipBoard>
{
};

/// A parallel view from `eye` side along -eye, with the given up.
ProjectorInfo ViewFrom(const Vector3D& eye, const Vector3D& up)
{
    GViewportInfo v(GViewportPlaneInfo(eye * 10, -eye, up),
                    GViewportWindowInfo(Vector2D(-2, -2), Vector2D(4, 4)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, -1));
    return ProjectorInfo(v, GPoint(32, 32));
}

/// The board's local system in the pixel-aligned view: its width along the
/// pixel rows, its height up the screen, its face towards the viewer, `s`
/// pixels to a unit and its lower corner's middle at (cx, cy).
Matrix3D Facing(double s, double cx, double cy, double depth = 10)
{
    return Matrix3D(0, s, 0, cx, 0, 0, -s, cy, -1, 0, 0, depth, 0, 0, 0, 1);
}
} // namespace

TEST(FlipBoardFilter, StarReachAndOpacity)
{
    // The star takes its row, column and both diagonals, r = trunc(sqrt(f)/2 + 1).
    struct Case
    {
        double footprint;
        int samples;
    } const cases[] = {{0, 9}, {16, 25}, {3.9, 9}, {4, 17}};
    std::unique_ptr<PixelMap> big(Distinct(20, 20));
    Board board;
    for (const Case& c : cases)
    {
        float opacity = 0;
        int samples = 0;
        board.get_filtered_color(10, 10, opacity, big.get(), c.footprint, &samples);
        EXPECT_EQ(samples, c.samples) << c.footprint;
        EXPECT_FLOAT_EQ(opacity, 1.0f);
    }

    // Three black pixels of the nine lower the opacity by a ninth each; the
    // colour is the mean of the other six.
    PixelMap small(3, 3, AbstractImage::RGB);
    double red = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const bool black = (x == 0 && y == 0) || (x == 2 && y == 1) || (x == 1 && y == 2);
            const uint8_t r = uint8_t(30 * (x + 3 * y + 1));
            small.set_pixel(x, y, black ? RGB_Color() : RGB_Color(r, 0, 60));
            red += black ? 0 : r;
        }
    float opacity = 0;
    const GFColor c = board.get_filtered_color(1, 1, opacity, &small, 0);
    EXPECT_FLOAT_EQ(opacity, float(1 - 3.0 / 9));
    EXPECT_NEAR(c.red, red / 6 / 255, 1e-6);
    EXPECT_NEAR(c.blue, 60 / 255.0, 1e-6);

    // With alpha, an alpha of 255 is wholly clear: the star's colour is the
    // other pixels' alone, weighted by 1 - alpha / 255.
    PixelMap rgba(3, 3, AbstractImage::RGBAlpha);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            rgba.set_pixel(x, y,
                           x == 1 && y == 1 ? RGBA_Color(255, 255, 255, 255)
                           : x == 0         ? RGBA_Color(100, 0, 0, 0)
                                            : RGBA_Color(100, 0, 0, 102));
    board.SetUseAlpha(true);
    const GFColor a = board.get_filtered_color(1, 1, opacity, &rgba, 0);
    EXPECT_NEAR(a.red, 100 / 255.0, 1e-6);
    EXPECT_NEAR(a.green, 0, 1e-6);
    EXPECT_NEAR(opacity, (3 * 1.0 + 5 * 0.6) / 9, 1e-6);
    // Inverted, the alpha is the opacity and alpha 0 is left out.
    board.SetInvertAlpha(true);
    board.get_filtered_color(1, 1, opacity, &rgba, 0);
    EXPECT_NEAR(opacity, (1.0 + 5 * 0.4) / 9, 1e-6);
}

TEST(FlipBoardPicture, MovedDownByItsBlackBottomRows)
{
    std::unique_ptr<PixelMap> m(Distinct(6, 30));
    for (int y = 20; y < 30; ++y)
        for (int x = 0; x < 6; ++x)
            m->set_pixel(x, y, RGB_Color());
    m->set_pixel(3, 19, RGB_Color());
    const PixelMap before(*m);
    Board board;
    board.ShiftImageToBottom(*m);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const RGB_Color want = y < 10 ? RGB_Color() : before.get_pixel(x, y - 10);
            ASSERT_EQ(m->get_pixel(x, y), want) << x << ", " << y;
        }

    // A picture black throughout stays as it is.
    PixelMap black(4, 4, AbstractImage::RGB);
    board.ShiftImageToBottom(black);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(black.get_pixel(x, y), RGB_Color());
}

TEST(FlipBoardPicture, ASnapshotTakesWhatWasDrawnMovedDown)
{
    // A view port's picture of 8 x 12 and its depths: something was drawn
    // in columns 2 to 5 of rows 3 to 7, and at one pixel outside the depths.
    std::unique_ptr<PixelMap> picture(Distinct(8, 12));
    Z_Buffer depths(8, 11);
    auto drawn = [](int x, int y) { return x >= 2 && x <= 5 && y >= 3 && y <= 7; };
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 8; ++x)
            depths.SetDepth(x, y, drawn(x, y) ? 5.0f : Z_Buffer::EmptyDepth);
    Board board;
    board.SnapshotFrom(*picture, depths);
    const PixelMap* snapshot = board.get_picture().get_map();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->get_width(), 8);
    ASSERT_EQ(snapshot->get_height(), 12);
    // The lowest drawn row (7) is moved to the bottom (11).
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const RGB_Color want =
                y >= 4 && drawn(x, y - 4) ? picture->get_pixel(x, y - 4) : RGB_Color();
            ASSERT_EQ(snapshot->get_pixel(x, y), want) << x << ", " << y;
        }

    // Without a view port the board keeps its picture.
    board.SnapshotFromViewport();
    EXPECT_EQ(board.get_picture().get_map(), snapshot);
}

TEST(FlipBoardFacing, TurnsTowardsTheViewer)
{
    struct Case
    {
        int mode;
        Vector3D eye, up;
        Vector3D normal; // where the board's face (+x) turns
    } const cases[] = {
        {0, Vector3D(0, 1, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0)},
        {0, Vector3D(0, 0, 1), Vector3D(0, 1, 0), Vector3D(1, 0, 0)},
        {0, Vector3D(-1, 0, 0), Vector3D(0, 0, 1), Vector3D(-1, 0, 0)},
        {0, Vector3D(1, -1, 1).normalized(), Vector3D(0, 0, 1), Vector3D(1, -1, 0).normalized()},
        {1, Vector3D(0, -1, 1).normalized(), Vector3D(0, 0, 1), Vector3D(0, -1, 1).normalized()},
        {2, Vector3D(0, 1, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Board board;
        board.set_facing_mode(c.mode);
        rendertest::TestRenderer r(32, 32);
        r.setProjectorInfo(ViewFrom(c.eye, c.up));
        const Matrix3D m = board.getAddMatrix(r);
        EXPECT_LT(Distance(m & Vector3D(1, 0, 0), c.normal), 1e-9) << c.mode << " " << c.eye.y;
        // The turn keeps the centre where it is.
        EXPECT_LT(Distance(m * board.get_center(), board.get_center()), 1e-9);
        if (c.mode == 1)
        {
            // Upright along the view's up, square to the view.
            const Vector3D up = m & Vector3D(0, 0, 1);
            EXPECT_NEAR(up & c.eye, 0, 1e-9);
            EXPECT_GT(up.z, 0);
        }
    }
    // Seen from +y the turn is pi / 2 about the vertical axis.
    Board board;
    rendertest::TestRenderer r(32, 32);
    r.setProjectorInfo(ViewFrom(Vector3D(0, 1, 0), Vector3D(0, 0, 1)));
    EXPECT_LT(MaxDifference(board.getAddMatrix(r), Matrix3D::rot(Vector3D(0, 0, 1), kPi / 2)),
              1e-12);
}

TEST(FlipBoardDrawing, PictureTexelForTexelInAnAlignedView)
{
    for (bool transparent : {false, true})
    {
        Board board;
        board.set_facing_mode(2);
        board.SetUseFiltering(false);
        board.setTransparent(transparent);
        PixelMap* picture = Distinct(8, 8);
        picture->set_pixel(2, 5, RGB_Color()); // a black texel stays undrawn
        board.set_picture(picture);
        rendertest::TestRenderer r(32, 32);
        r.setLocalCSMatrix(Facing(8, 12, 20));
        board.draw(r, RendererType::SoftwarePixel);
        const auto points = r.sink().of(rendertest::SinkRecord::Point);
        std::map<std::pair<long, long>, int> seen;
        for (const auto& p : points)
        {
            ++seen[{p.x, p.y}];
            // The board spans pixels 8..15 across and 12..19 down.
            ASSERT_GE(p.x, 8);
            ASSERT_LT(p.x, 16);
            ASSERT_GE(p.y, 12);
            ASSERT_LT(p.y, 20);
            const RGB_Color want = picture->get_pixel(int(p.x - 8), int(p.y - 12));
            EXPECT_NEAR(p.sample.color.red * 255, want.red, 1e-3) << p.x << ", " << p.y;
            EXPECT_NEAR(p.sample.color.green * 255, want.green, 1e-3) << p.x << ", " << p.y;
            EXPECT_NEAR(p.sample.depth, 10, 1e-9);
        }
        EXPECT_EQ(seen.size(), 63u);
        EXPECT_EQ(seen.count({8 + 2, 12 + 5}), 0u);
        // A transparent board draws each pixel once, also on the diagonal
        // both triangles share.
        if (transparent)
            EXPECT_EQ(points.size(), seen.size());
    }
}

TEST(FlipBoardDrawing, PerspectiveHitsTheTexelUnderTheEyeRay)
{
    Board board;
    board.set_facing_mode(2);
    board.SetUseFiltering(false);
    PixelMap* picture = Distinct(4, 4);
    board.set_picture(picture);
    constexpr int W = 64, H = 64;
    rendertest::TestRenderer r(W, H);
    ProjectorInfo view = rendertest::PixelAlignedView(W, H);
    GViewportInfo v = view;
    v.perspective(true);
    v.setEyePosition(Vector3D(W / 2.0, -H / 2.0, 40));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(W, H)));
    // The board leans away: its top is further from the eye than its foot.
    const Matrix3D lean = Matrix3D::shift(Vector3D(W / 2.0, H / 2.0 + 28, 30)) *
                          Matrix3D::rot(Vector3D(1, 0, 0), -1.0) * Facing(60, 0, 0, 0);
    r.setLocalCSMatrix(lean);
    board.draw(r, RendererType::SoftwarePixel);
    const auto points = r.sink().of(rendertest::SinkRecord::Point);
    ASSERT_GT(points.size(), 400u);
    int checked = 0;
    for (const auto& p : points)
    {
        // The board's point under the pixel centre, by the eye ray.
        const Vector3D a = r.pixelToLocal(int(p.x), int(p.y));
        const Vector3D b = r.pixelToLocal(int(p.x) + 1, int(p.y) + 1);
        const Vector3D o = (a + b) * 0.5, d = o - r.focusLocalPoint();
        const double t = (Vector3D(0, 0, 0) - o).x / d.x;
        const Vector3D hit = o + d * t;
        const double u = hit.y + 0.5, vv = hit.z;
        const double fu = u * 4 - std::floor(u * 4), fv = vv * 4 - std::floor(vv * 4);
        if (fu < 0.05 || fu > 0.95 || fv < 0.05 || fv > 0.95)
            continue; // too near a texel border to tell
        const RGB_Color want = picture->get_pixel(int(u * 4), 3 - int(vv * 4));
        ASSERT_NEAR(p.sample.color.red * 255, want.red, 1e-3) << p.x << ", " << p.y;
        ASSERT_NEAR(p.sample.color.green * 255, want.green, 1e-3) << p.x << ", " << p.y;
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

TEST(FlipBoardDrawing, TooSmallOrFlatBoardsDrawNothing)
{
    struct Case
    {
        double width, height, scale;
    } const cases[] = {{1, 1, 0.5}, {1, 0, 8}, {0, 1, 8}, {0, 0, 8}};
    for (const Case& c : cases)
    {
        Board board;
        board.set_facing_mode(2);
        board.set_size(c.width, c.height);
        board.set_picture(Distinct(8, 8));
        rendertest::TestRenderer r(32, 32);
        r.setLocalCSMatrix(Facing(c.scale, 12, 20));
        board.draw(r, RendererType::SoftwarePixel);
        EXPECT_TRUE(r.sink().of(rendertest::SinkRecord::Point).empty()) << c.width << c.height;
        // Sizing a flat board to a box leaves it finite.
        board.SetLocalMatrix(
            GBox(Vector3D(), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2)));
        const Matrix3D m = board.get_loc_matr();
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(m[i])) << c.width << c.height;
    }
}

TEST(FlipBoardRecords, CurrentRoundTripsAndOlderVersionsRead)
{
    Board board;
    board.set_size(3, 5);
    board.set_facing_mode(1);
    board.SetUseAlpha(true);
    board.SetUseFiltering(false);
    board.set_picture(Distinct(3, 2));
    board.picture_track().looping(true);
    board.picture_track().set_key_from_object(4);
    const std::string bytes = WriteRecord(board);
    storedfiles::Keep("FlipBoard-v6.rec", bytes);
    FlipBoard* back = ReadRecord<FlipBoard>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_TRUE(back->picture_track().looping());
    ASSERT_EQ(back->picture_track().getCount(), 1);
    EXPECT_EQ(back->picture_track().key_at(0)->frame, 4);
    EXPECT_EQ(back->get_picture_width(), 3);
    EXPECT_TRUE(back->GetUseAlpha());
    EXPECT_FALSE(back->GetUseFiltering());
    EXPECT_LT(Distance(back->GetFBVertices(2), board.GetFBVertices(2)), 1e-12);
    back->shut_down();
    GStreamable::destroy(back);

    // Older records: version 0 always applies shaders, versions 0 and 1
    // get a default shader, filtering from 3, alpha from 5, and none has a
    // picture track: the board's picture stays, linear.
    struct Case
    {
        uint8_t version;
        bool shaderAdded, filtering;
    } const cases[] = {
        {0, true, true}, {1, true, true}, {3, false, false}, {4, false, false}, {5, false, false}};
    for (const Case& c : cases)
    {
        const auto body = [&](opstream& os)
        {
            os.writeByte(c.version);
            os << 2.0 << 4.0 << 1.0 << 1.0 << 1.0 << int32_t(0) << int32_t(0);
            PixelMapLocation none;
            os.writeStreamable(&none);
            if (c.version >= 3)
                os << int32_t(0);
            if (c.version >= 5)
                os << int32_t(0) << int32_t(0);
            RenderableObject plain;
            plain.RenderableObject::write(os);
            plain.shut_down();
        };
        storedfiles::KeepRecord("FlipBoard-v" + std::to_string(c.version), "FlipBoard", body);
        FixtureRecord record("FlipBoard", body);
        const std::string oldBytes = WriteRecord(record);
        // Read where the internal unit is twice the file's.
        GSUSInfo::SUSInfo saved;
        GSUSInfo::GetInfo(saved);
        const double before = GSUSInfo::InputScale();
        GSUSInfo::SetInfo(saved.unit, saved.ratio * 2, saved.convert);
        GSUSInfo::InputScale(1.0);
        const double scale = GSUSInfo::InputScale();
        FlipBoard* old = ReadRecord<FlipBoard>(oldBytes);
        GSUSInfo::SetInfo(saved);
        GSUSInfo::InputScale(before * GSUSInfo::Scale());
        ASSERT_NE(scale, 1.0);
        ASSERT_NE(old, nullptr) << int(c.version);
        EXPECT_EQ(old->get_apply_shaders(), c.version == 0) << int(c.version);
        EXPECT_EQ(old->get_shaders() != nullptr, c.shaderAdded) << int(c.version);
        EXPECT_EQ(old->GetUseFiltering(), c.filtering) << int(c.version);
        EXPECT_FALSE(old->GetUseAlpha());
        EXPECT_FALSE(old->picture_track().looping());
        EXPECT_EQ(old->picture_track().getCount(), 0);
        EXPECT_DOUBLE_EQ(old->get_height(), 2 * scale);
        EXPECT_DOUBLE_EQ(old->get_width(), 4 * scale);
        old->shut_down();
        GStreamable::destroy(old);
    }

    // A record of a later version is refused with the stream error.
    {
        ompstream os;
        board.write(os);
        std::string body(os.buffer(), size_t(os.length()));
        body[0] = char(FlipBoard::version + 1);
        Board target;
        impstream is(body.data(), long(body.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    }
}

TEST(FlipBoardPictures, AnObjectSeenFromTheSide)
{
    // A box twice as wide as deep and four times as high, turned and moved:
    // the board takes its size, the picture about 65,536 pixels of its
    // side (256 x 256 for the preview), and the object keeps its placement.
    struct Case
    {
        RendererType type;
        int width, height;
    } const cases[] = {{RendererType::SoftwarePixel, 181, 362},
                       {RendererType::OpenGL, 256, 256},
                       {RendererType::Wireframe, 0, 0}};
    for (const Case& c : cases)
    {
        Tree<Cube> cube(
            GBox(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 4)));
        const Matrix3D placed =
            Matrix3D::shift(Vector3D(5, -3, 2)) * Matrix3D::rot(Vector3D(0, 0, 1), 0.7);
        cube.set_loc_matr(placed);
        const RGB_Color paint(40, 160, 90);
        cube.attach(new ConstantColorShader(paint));
        Board board;
        ASSERT_TRUE(board.CreateMapOn3dObject(&cube, c.type, false, false));
        EXPECT_LT(MaxDifference(cube.get_loc_matr(), placed), 1e-12);
        GBox b = board.bounding_box();
        b.modify(board.make_global());
        EXPECT_NEAR(b.getYlen(), 2, 1e-9);
        EXPECT_NEAR(b.getZlen(), 4, 1e-9);
        const PixelMap* picture = board.get_picture().get_map();
        if (c.width == 0)
        {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->get_width(), c.width);
        EXPECT_EQ(picture->get_height(), c.height);
        // The side fills the view: (nearly) every pixel shows its paint.
        int drawn = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                drawn += picture->get_pixel(x, y) == paint;
        EXPECT_GT(drawn, c.width * c.height * 9 / 10);
    }

    // No width or height, or nothing to draw: no board, nothing changed.
    for (const Vector3D& z : {Vector3D(0, 0, 0), Vector3D(0, 0, 1e-14)})
    {
        Tree<Cube> flat(GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 2, 0), z));
        flat.set_loc_matr(Matrix3D::shift(Vector3D(1, 1, 1)));
        Board board;
        EXPECT_FALSE(board.CreateMapOn3dObject(&flat, RendererType::SoftwarePixel, false, false));
        EXPECT_EQ(board.get_picture().get_map(), nullptr);
        EXPECT_LT(MaxDifference(board.get_loc_matr(), Matrix3D()), 1e-12);
        EXPECT_LT(MaxDifference(flat.get_loc_matr(), Matrix3D::shift(Vector3D(1, 1, 1))), 1e-12);
    }
    // A mesh without vertices has the empty box of nothing to draw.
    Tree<GTriMesh> empty;
    empty.set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
    Board board;
    EXPECT_FALSE(board.CreateMapOn3dObject(&empty, RendererType::SoftwarePixel, false, false));
    EXPECT_EQ(board.get_picture().get_map(), nullptr);
    EXPECT_LT(MaxDifference(empty.get_loc_matr(), Matrix3D::shift(Vector3D(1, 2, 3))), 1e-12);
}

namespace
{
constexpr int GW = 32, GH = 32;

/// The OpenGL preview of a pixel-aligned view, its context current.
class BoardPreview : public ::testing::Test
{
protected:
    BoardPreview()
    {
        kept = OpenGLRenderer::gl_prop;
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        gl.setProjectorInfo(rendertest::PixelAlignedView(GW, GH));
        gl.SetWindow(nullptr);
        gl.pre_render(0);
    }
    ~BoardPreview() override
    {
        gl.post_render();
        gl.FinishDrawing(nullptr);
        OpenGLRenderer::gl_prop = kept;
    }
    SOpenGLProperties kept;
    OpenGLRenderer gl{100.0, RGB_Color(0, 0, 0)};
};
} // namespace

TEST_F(BoardPreview, TheBoardShowsItsPictureWithBlackLeftOut)
{
    Board board;
    board.set_facing_mode(2);
    // Left half red, right half black.
    auto* picture = new PixelMap(4, 4, AbstractImage::RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture->set_pixel(x, y, x < 2 ? RGB_Color(255, 0, 0) : RGB_Color());
    board.set_picture(picture);
    board.gl_init_material(gl);
    ASSERT_TRUE(gl.is_texture(board.gl_get_texture()));
    // A green board behind shows where the black part is left out.
    gl.enable(OpenGLRenderer::gTexture2D, false);
    GRenderablePolygon back(4);
    const Vector3D corners[4] = {{0, 0, 50}, {GW, 0, 50}, {GW, GH, 50}, {0, GH, 50}};
    for (int i = 0; i < 4; ++i)
    {
        back.at(i)->position = corners[i];
        back.at(i)->output.color = GFColor(0, 1, 0);
    }
    gl.putPolygon(back, OpenGLRenderer::kColoured, OpenGLRenderer::kPolygons);
    gl.setLocalCSMatrix(Facing(16, 16, 24));
    gl.setColor(RGB_Color(255, 255, 255));
    board.gl_draw_list(gl);
    gl.setLocalCSMatrix(Matrix3D());
    // The board spans pixels 8..23 across and 8..23 down.
    EXPECT_EQ(gl.getOldColor(11, 15), RGB_Color(255, 0, 0));
    EXPECT_EQ(gl.getOldColor(20, 15), RGB_Color(0, 255, 0));
    EXPECT_EQ(gl.getOldColor(3, 15), RGB_Color(0, 255, 0));
}

TEST(FlipBoardNames, TheFirstNumberNoObjectOfTheSceneBears)
{
    const GString plain = FlipBoard::GetNextName();
    EXPECT_FALSE(plain.isEmpty());
    {
        Board outside;
        EXPECT_EQ(GString(outside.get_label()), plain);
    }
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    for (int i : {0, 1, 3})
    {
        auto* taken = new Point3D;
        taken->set_label((std::string(plain.c_str()) + std::to_string(i)).c_str());
        scene.insert(taken);
    }
    Board board;
    EXPECT_EQ(std::string(board.get_label()), std::string(plain.c_str()) + "2");
    G3D_Object::SetScene(nullptr);
}

// With no object at hand the board asks for an object file: the one chosen
// is pictured (and is gone afterwards); a file that holds no scene object
// says so and makes nothing; a cancelled box makes nothing.
TEST(FlipBoardPictures, WithNoObjectTheUserPicksAnObjectFile)
{
    mrvtest::ScratchFolder folder;
    const std::string cubeFile = folder.file("tall.3oz"), textFile = folder.file("notes.3oz");
    {
        Tree<Box3D> box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2),
                        RGB_Color(40, 160, 90));
        ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(cubeFile.c_str(), &box));
        GText text("not an object");
        ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(textFile.c_str(), &text));
    }
    std::vector<std::string> said;
    mrvtest::MessageBoxAnswer boxes{[&](const mrvtest::MessageBoxSeen& seen)
                                    {
                                        said.push_back(seen.text);
                                        return IDOK;
                                    }};
    struct Case
    {
        std::string file; // empty: cancelled
        bool made;
        const char* says;
    } const cases[] = {{cubeFile, true, nullptr},
                       {textFile, false, "Can't load object from file\n'"},
                       {"", false, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        said.clear();
        Board board;
        std::string title;
        const mrvtest::DialogRun run = mrvtest::ActInDialog(
            [&](HWND box)
            {
                char text[128] = {};
                GetWindowTextA(box, text, sizeof text);
                title = text;
                SetDlgItemTextA(box, edt1, c.file.c_str());
                PostMessageA(box, WM_COMMAND, c.file.empty() ? IDCANCEL : IDOK, 0);
            },
            [&] { return board.CreateMapOn3dObject(nullptr, RendererType::OpenGL, false, false); });
        ASSERT_TRUE(run.opened) << "no file box";
        EXPECT_EQ(title, "Choose Object for Flipboard");
        EXPECT_EQ(run.result, c.made);
        EXPECT_EQ(board.get_picture().get_map() != nullptr, c.made);
        if (c.says)
        {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind(c.says, 0), 0u) << said[0];
            EXPECT_NE(said[0].find(c.file), std::string::npos);
        }
        else if (!said.empty())
            ADD_FAILURE() << "said: " << said.front();
    }
}
