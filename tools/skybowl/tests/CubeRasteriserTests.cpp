// The cube-face rasteriser against a reference written here: a
// floating-point ray per pixel, the face by the largest component and the
// nearest texel, on faces made by ImageMagick; and, on faces whose texels
// carry their own face, column and row, the texels that chosen views hit.
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/program/TestSupport.h"
#include "tools/skybowl/raster/CubeFrame.h"
#include "tools/skybowl/raster/CubeRasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr const char* kSuffixes[CubeFrame::kFaces] = {"_UP", "_DN", "_FT", "_BK", "_RT", "_LF"};

struct Texel
{
    int face, column, row;
    bool operator==(const Texel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Texel& t)
{
    return out << "face " << t.face << " (" << t.column << ", " << t.row << ")";
}

/// Faces whose texels name themselves: blue and green the low bytes of
/// column and row, red the face times 32 plus the high bits.
std::unique_ptr<CubeFrame> CoordinateFaces(int width)
{
    auto frame = std::make_unique<CubeFrame>();
    for (int face = 0; face < CubeFrame::kFaces; ++face)
    {
        auto* map = new PixelMap(width, width, AbstractImage::RGBAlpha);
        for (int row = 0; row < width; ++row)
        {
            unsigned char* p = map->get_pixels_address(row);
            for (int column = 0; column < width; ++column, p += 4)
            {
                p[0] = (unsigned char)(column & 255);
                p[1] = (unsigned char)(row & 255);
                p[2] = (unsigned char)(face * 32 + (column >> 8) * 2 + (row >> 8));
                p[3] = 255;
            }
        }
        frame->set_face(face, map);
    }
    return frame;
}

Texel TexelAt(const PixelMap& picture, int x, int y)
{
    const unsigned char* p = picture.row_address(y) + 3 * x;
    return {p[2] >> 5, ((p[2] >> 1) & 1) << 8 | p[0], (p[2] & 1) << 8 | p[1]};
}

PixelMap Render(const CubeFrame& frame, int width, int height, double yaw, double pitch,
                double fov = kPi / 3)
{
    PixelMap picture(width, height, AbstractImage::RGB);
    std::memset(picture.get_pixels_address(), 0xFF, size_t(picture.get_size()));
    CubeRasteriser::render(frame, picture, yaw, pitch, fov);
    return picture;
}

/// The same view, a ray per pixel in floating point.
PixelMap Reference(const CubeFrame& frame, int width, int height, float yaw, float pitch, float fov)
{
    const auto dir = [](float a, float b)
    { return Vector3D(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)); };
    const Vector3D d = dir(yaw, pitch), u = dir(yaw, pitch + kPi / 2);
    const Vector3D r(d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x);
    const int w = width / 2, h = height / 2;
    const double f = int(h / std::tan(double(fov) / 2));
    const int n = frame.faces[0]->get_width(), c = n / 2, s = c - 1;
    PixelMap picture(width, height, AbstractImage::RGB);
    for (int y = 1 - h; y <= h; ++y)
        for (int x = -w; x < w; ++x)
        {
            const Vector3D v = f * d + double(x) * r + double(y) * u;
            const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
            int face;
            double column, row;
            if (az >= ay && az >= ax)
            {
                face = v.z < 0;
                column = c - s * v.y / az;
                row = v.z < 0 ? c - s * v.x / az : c + s * v.x / az;
            }
            else if (ay >= ax)
            {
                face = 2 + (v.y < 0);
                column = v.y < 0 ? c - s * v.x / ay : c + s * v.x / ay;
                row = c - s * v.z / ay;
            }
            else
            {
                face = 4 + (v.x < 0);
                column = v.x < 0 ? c + s * v.y / ax : c - s * v.y / ax;
                row = c - s * v.z / ax;
            }
            const unsigned char* t = frame.faces[face]->row_address(int(row)) + 4 * int(column);
            unsigned char* p = picture.get_pixels_address(h - y) + 3 * (x + w);
            p[0] = t[0], p[1] = t[1], p[2] = t[2];
        }
    return picture;
}

int DifferentPixels(const PixelMap& a, const PixelMap& b)
{
    int count = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            count += std::memcmp(a.row_address(y) + 3 * x, b.row_address(y) + 3 * x, 3) != 0;
    return count;
}

/// Six faces of 256 pixels by ImageMagick: each of its own colour with a
/// mark of another at its top left, so that a turned or mirrored face shows.
/// (The walk leaves a face once the texel index leaves it: the narrower the
/// face, the further past its edge.)
std::unique_ptr<CubeFrame> LabelledFaces(const std::string& folder)
{
    static const char* kColours[CubeFrame::kFaces][2] = {{"skyblue", "red"}, {"brown", "yellow"},
                                                         {"green", "blue"},  {"navy", "orange"},
                                                         {"purple", "lime"}, {"gold", "magenta"}};
    auto frame = std::make_unique<CubeFrame>();
    for (int face = 0; face < CubeFrame::kFaces; ++face)
    {
        const std::string path = folder + "/sky" + kSuffixes[face] + ".bmp";
        const std::string command = mrvtest::FindTool("convert") + " -size 256x256 " +
                                    mrvtest::QuoteArgument(std::string("xc:") + kColours[face][0]) +
                                    " -fill " + kColours[face][1] + " -draw " +
                                    mrvtest::QuoteArgument("rectangle 16,24 80,56") +
                                    " -type TrueColor " + mrvtest::QuoteArgument("BMP3:" + path);
        EXPECT_TRUE(mrvtest::RunCommand(command)) << command;
        frame->set_face(face, PixelMapTools::LoadFromFile(path.c_str()));
    }
    return frame;
}

struct ViewAngles
{
    float yaw, pitch, fov;
};
/// Views within what the viewer offers; the walk's error grows with the
/// field of view (its column step is truncated to 1/1024).
constexpr ViewAngles kViews[] = {{0, 0, kPi / 3},        {0.7f, 0.3f, kPi / 2},
                                 {2.5f, -0.9f, 1.2f},    {-1.9f, 1.2f, kPi / 3},
                                 {4.0f, -1.5f, kPi / 2}, {kPi / 4, kPi / 4, kPi / 2}};

bool NeedConvert()
{
    if (mrvtest::HaveTool("convert"))
        return true;
    EXPECT_FALSE(mrvtest::InContinuousIntegration()) << "ImageMagick's convert is missing";
    return false;
}
} // namespace

TEST(CubeRasteriser, AgreesWithAFloatingPointRayPerPixelOnLabelledFaces)
{
    if (!NeedConvert())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder("mrv_skybowl_faces");
    const auto frame = LabelledFaces(folder.path());
    ASSERT_TRUE(frame->is_complete());
    const auto coordinates = CoordinateFaces(512);
    for (const auto& view : kViews)
    {
        // On flat faces only pixels along an edge may differ, where the
        // fixed-point walk and the floating-point ray fall on either side:
        // the colour shown is the reference's a few pixels away.
        const PixelMap ours = Render(*frame, 160, 100, view.yaw, view.pitch, view.fov);
        const PixelMap reference = Reference(*frame, 160, 100, view.yaw, view.pitch, view.fov);
        EXPECT_LE(DifferentPixels(ours, reference), 160 * 100 / 20);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
            {
                const RGB_Color shown = ours.get_pixel(x, y);
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx)
                        near = reference.contains(x + dx, y + dy) &&
                               reference.get_pixel(x + dx, y + dy) == shown;
                ASSERT_TRUE(near) << "at " << x << ", " << y << ", yaw " << view.yaw << " pitch "
                                  << view.pitch << " fov " << view.fov;
            }

        // Texel by texel: within one of the reference's on its face, and on
        // another face only at an edge.
        const PixelMap walked = Render(*coordinates, 160, 100, view.yaw, view.pitch, view.fov);
        const PixelMap cast = Reference(*coordinates, 160, 100, view.yaw, view.pitch, view.fov);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
            {
                const Texel a = TexelAt(walked, x, y), b = TexelAt(cast, x, y);
                const auto atEdge = [](const Texel& t) {
                    return std::min({t.column, t.row, 511 - t.column, 511 - t.row}) <= 4;
                };
                ASSERT_TRUE(a.face == b.face
                                ? std::abs(a.column - b.column) <= 1 && std::abs(a.row - b.row) <= 1
                                : atEdge(a) && atEdge(b))
                    << a << " against " << b << " at " << x << ", " << y << ", yaw " << view.yaw
                    << " pitch " << view.pitch;
            }
    }

    // Looking ahead (+x) the middle shows the centre of "_RT"; straight up,
    // the centre of "_UP".
    const auto middle = [](const PixelMap& p) { return p.get_pixel(80, 50); };
    EXPECT_EQ(middle(Render(*frame, 160, 100, 0, 0)), frame->faces[4]->get_pixel(128, 128));
    EXPECT_EQ(middle(Render(*frame, 160, 100, 0, kPi / 2)), frame->faces[0]->get_pixel(128, 128));
}

TEST(CubeRasteriser, ViewsHitTheTexelsOfTheFaceMapping)
{
    const auto frame = CoordinateFaces(512);
    // The middle of a 200 x 200 view (column 100, row 100 from the top).
    const struct
    {
        const char* what;
        float yaw, pitch;
        Texel middle;
    } cases[] = {
        {"ahead: the centre of the right face", 0, 0, {4, 256, 256}},
        {"up: the centre of the up face", 0, kPi / 2, {0, 256, 256}},
        {"down: the centre of the down face", 0, -kPi / 2, {1, 256, 256}},
        {"behind: the centre of the left face", kPi, 0, {5, 256, 256}},
        {"left of ahead: the front face", kPi / 2, 0, {2, 256, 256}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TexelAt(Render(*frame, 200, 200, test.yaw, test.pitch), 100, 100), test.middle)
            << test.what;

    // Ahead, the top row shows the upper part of the right face and the left
    // column its left part: 256 - 255 * 100 / 173.
    const PixelMap ahead = Render(*frame, 200, 200, 0, 0);
    EXPECT_EQ(TexelAt(ahead, 100, 0), (Texel{4, 256, 108}));
    EXPECT_EQ(TexelAt(ahead, 0, 100), (Texel{4, 108, 256}));

    // Rays along the cube's edges, where rows start in a 198 x 200 view of
    // 90 degrees (f = 99 = w): (99, 99, 0) goes to the front face (y before
    // x) at column 511, (99, 99, 99) to the up face at column 1.
    const PixelMap edges = Render(*frame, 198, 200, 0, 0, kPi / 2);
    EXPECT_EQ(TexelAt(edges, 0, 100), (Texel{2, 511, 256}));
    EXPECT_EQ(TexelAt(edges, 0, 1), (Texel{0, 1, 510}));
}

TEST(CubeRasteriser, OddSizesLeaveTheirLastColumnAndRowUntouched)
{
    const auto frame = CoordinateFaces(64);
    const PixelMap p = Render(*frame, 321, 201, 0.4, 0.2);
    const RGB_Color untouched(255, 255, 255);
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 321; ++x)
            ASSERT_EQ(p.get_pixel(x, y) == untouched, x == 320 || y == 200) << x << ", " << y;
}

TEST(CubeRasteriser, OneHundredEightyTurnsOfTwoDegreesGiveTheSamePicture)
{
    const auto frame = CoordinateFaces(128);
    float yaw = 0.3f;
    const PixelMap start = Render(*frame, 320, 200, yaw, 0.2);
    for (int turn = 0; turn < 180; ++turn)
        yaw += 0.0349066f;
    // The same picture, but for texels the rounding of the angle moves
    // across: none by more than one.
    const PixelMap turned = Render(*frame, 320, 200, yaw, 0.2);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const Texel a = TexelAt(start, x, y), b = TexelAt(turned, x, y);
            ASSERT_TRUE(a.face == b.face && std::abs(a.column - b.column) <= 1 &&
                        std::abs(a.row - b.row) <= 1)
                << a << " against " << b << " at " << x << ", " << y;
        }
    EXPECT_LE(DifferentPixels(start, turned), 320 * 200 / 100);
}

TEST(CubeRasteriser, DrawsNothingFromAnIncompleteFrameOrIntoAPictureNotOf24Bits)
{
    const struct
    {
        const char* what;
        int face;
        PixelMap* replacement;
    } cases[] = {
        {"a face missing", 3, nullptr},
        {"a face narrower than face 0", 2, new PixelMap(32, 32, AbstractImage::RGBAlpha)},
        {"a face not square", 5, new PixelMap(64, 63, AbstractImage::RGBAlpha)},
        {"a face of 24 bits", 1, new PixelMap(64, 64, AbstractImage::RGB)},
    };
    for (const auto& test : cases)
    {
        auto frame = CoordinateFaces(64);
        frame->set_face(test.face, test.replacement);
        EXPECT_FALSE(frame->is_complete()) << test.what;
        const PixelMap p = Render(*frame, 40, 30, 0, 0);
        EXPECT_EQ(p.get_pixel(20, 15), RGB_Color(255, 255, 255)) << test.what;
    }

    const auto frame = CoordinateFaces(64);
    PixelMap alpha(40, 30, AbstractImage::RGBAlpha);
    CubeRasteriser::render(*frame, alpha, 0, 0, kPi / 3);
    EXPECT_EQ(alpha.get_rgba(20, 15), RGBA_Color(0, 0, 0, 0));

    // A field of view of 0 looks at the centre of the face ahead.
    const PixelMap narrow = Render(*frame, 40, 30, 0, 0, 0.0);
    for (const POINT at : {POINT{0, 0}, POINT{39, 29}, POINT{20, 15}})
    {
        const Texel t = TexelAt(narrow, at.x, at.y);
        EXPECT_TRUE(t.face == 4 && std::abs(t.column - 32) <= 1 && std::abs(t.row - 32) <= 1) << t;
    }
}

TEST(CubeRasteriser, TheFocalDistanceTakesTheAngleInSinglePrecision)
{
    EXPECT_EQ(CubeRasteriser::focal_distance(100, 60 * std::numbers::pi / 180), 173);
    // 90 degrees in single precision is slightly more than 90.
    EXPECT_EQ(CubeRasteriser::focal_distance(100, 90 * std::numbers::pi / 180), 99);
}
