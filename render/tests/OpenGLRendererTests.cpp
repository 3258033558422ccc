/*
 * Drives the OpenGL renderer on a small pixel-aligned view and reads the picture back in several
 * ways: through the renderer's own queries, from a layer's bitmap memory, and from a raster posing
 * as a window. A drawing pass sets the static gl_prop, calls pre_render with a layer index (-1 for
 * the window), draws, and calls post_render. Layer memory is read only after FinishDrawing, and
 * the window raster only after SwapBuffers or Flush. As gl_prop is shared by all renderers, each
 * drawing test resets it before its first pass.
 */
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "platform/fileapi.h"
#include "platform/gdi.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace rendertest;

namespace
{
constexpr int W = 64, H = 48;

/// A preview renderer with its five layers on a pixel-aligned parallel
/// view; drawing goes into layer 0.
class Preview
{
public:
    // The farther argument is also the depth that an undrawn pixel reads back, 100 by default, and
    // it scales window depth: an object at depth 5 lands at 5 / 100 = 0.05.
    explicit Preview(double farther = 100.0) : r(farther, RGB_Color(0, 0, 0))
    {
        r.setProjectorInfo(PixelAlignedView(W, H));
        // Without a window the layers still exist, at the resolution set just above, and only
        // makeCurrent(-1) fails.
        r.SetWindow(nullptr);
    }
    ~Preview() { r.FinishDrawing(nullptr); }

    /// Red, green, blue at pixel (x, y) (y downwards) in a layer's bits.
    RGB_Color Bits(int layer, int x, int y) const
    {
        const GLDIBLayer* l = r.getLayer(layer);
        // Rows of a 24-bit bitmap are padded to four bytes. For W = 64 that is (1536 + 31) / 32 =
        // 48 words, or 192 bytes.
        const int stride = ((l->getWidth() * 24 + 31) / 32) * 4;
        // The bitmap is stored bottom row first, so y = 0 is found at row 47; the bytes of a pixel
        // run blue, green, red, hence the reversed indices below.
        const unsigned char* p = l->getBits() + size_t(H - 1 - y) * size_t(stride) + 3 * size_t(x);
        return RGB_Color(p[2], p[1], p[0]);
    }

    // Draws a right triangle at depth 5 with legs of 40 and 30 pixels. A pixel is inside when (x -
    // 10) / 40 + (y - 10) / 30 stays below 1: (15, 15) gives about 0.29 and is covered, while (45,
    // 35) gives about 1.71 and shows the background.
    void Triangle(const GFColor& c)
    {
        GRenderablePolygon t(3);
        const Vector3D v[3] = {{10, 10, 5}, {50, 10, 5}, {10, 40, 5}};
        for (int i = 0; i < 3; ++i)
        {
            t.at(i)->position = v[i];
            t.at(i)->normal = Vector3D(0, 0, -1); // toward the eye
            t.at(i)->output.color = c;
        }
        r.putPolygon(t, OpenGLRenderer::kColoured, OpenGLRenderer::kPolygons);
    }

    OpenGLRenderer r;
};

// Expected grey level, from 0 to 255, of a white surface whose normal makes an angle of the given
// cosine with the light. Cosine 1 gives 0.84 * 255, rounded to 214; cosine 0.5 gives 0.49 * 255,
// rounded to 125.
int Lit(double cosine)
{
    // Light-model ambient 0.2 times material ambient 0.7, plus the white
    // light's diffuse part on material diffuse 0.7 (no specular light).
    return int(std::lround(std::min(1.0, 0.2 * 0.7 + 0.7 * cosine) * 255));
}
} // namespace

TEST(OpenGLRenderer, LayersAndTypeIdentity)
{
    Preview p;
    ASSERT_EQ(p.r.getLayerCount(), 5);
    EXPECT_EQ(p.r.getLayer(5), nullptr);
    EXPECT_EQ(p.r.getLayer(-1), nullptr);
    EXPECT_EQ(p.r.getLayer(0)->getWidth(), W);
    EXPECT_EQ(p.r.getLayer(0)->getHeight(), H);
    EXPECT_FALSE(p.r.makeCurrent(-1)); // no window
    EXPECT_TRUE(p.r.makeCurrent(4));
    EXPECT_EQ(p.r.getCurrentDC(), p.r.getLayerDC(4));
    EXPECT_NE(p.r.cast_to_(OpenGLRenderer::gTypeInfo_), nullptr);
    EXPECT_NE(p.r.cast_to_(GRenderer::gTypeInfo_), nullptr);
    // Drawing is finished before the layers are replaced. The destructor of Preview calls this
    // again, so a repeated call has to be harmless.
    p.r.FinishDrawing(nullptr);
    // A new resolution makes the layers again at the new size.
    p.r.set_resolution(GPoint(32, 16), true);
    ASSERT_EQ(p.r.getLayerCount(), 5);
    EXPECT_EQ(p.r.getLayer(3)->getWidth(), 32);
    EXPECT_EQ(p.r.getLayer(3)->getHeight(), 16);
}

// A lit triangle rendered off screen and read back from the layer's memory,
// from the frame buffer and into a depth buffer.
TEST(OpenGLRenderer, LitTriangleReadBackFromMemory)
{
    for (double angle : {0.0, 60.0})
    {
        Preview p;
        // The background colour has to be in place before pre_render, since the pass starts from
        // it.
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.background_color = GFColor(0, 0, 1);
        p.r.pre_render(0);
        SOpenGLLight light;
        // Lit() counts no highlight, so the light must not add one.
        light.specular = RGBA_Color(0, 0, 0, 0);
        const double a = angle * 3.14159265358979 / 180;
        // With the triangle's normal at (0, 0, -1) the dot product is cos(a): at 60 degrees the
        // light stands at (0, 0.87, -0.5), which gives 0.5.
        light.position = Vector3D(0, std::sin(a), -std::cos(a)); // from the eye's side
        p.r.add_light_source(light);
        EXPECT_EQ(p.r.get_number_light_source(), 1);
        p.Triangle(GFColor(1, 1, 1));
        const int lit = Lit(std::cos(a));
        const RGB_Color inside = p.r.getOldColor(15, 15);
        // Two levels of tolerance leave room for rounding in the lighting; the three channels must
        // still agree exactly, as everything here is white.
        EXPECT_NEAR(inside.red, lit, 2) << angle;
        EXPECT_EQ(inside.red, inside.green);
        EXPECT_EQ(inside.red, inside.blue);
        EXPECT_EQ(p.r.getOldColor(45, 35), RGB_Color(0, 0, 255));
        EXPECT_NEAR(p.r.getOldDepth(15, 15), 5.0, 0.01);
        // Nothing was drawn here, so the far depth comes back.
        EXPECT_NEAR(p.r.getOldDepth(45, 35), 100.0, 0.01);

        Z_Buffer z(W, H);
        p.r.dump_zbuffer(&z);
        EXPECT_EQ(z.GetPixel(15, 15), inside);
        EXPECT_NEAR(z.GetDepth(15, 15), p.r.getOldDepth(15, 15), 1e-4); // the same units
        // A null buffer must be accepted without effect on the checks that follow.
        p.r.dump_zbuffer(nullptr);

        // Window and object points map into each other.
        Vector3D window, back;
        // Here glUnProject goes from object to window coordinates and glProject goes back. Window
        // y counts upwards, so object y = 15.5 becomes 48 - 15.5 = 32.5.
        ASSERT_TRUE(p.r.glUnProject(Vector3D(15.5, 15.5, 5), window));
        EXPECT_NEAR(window.x, 15.5, 1e-6);
        EXPECT_NEAR(window.y, H - 15.5, 1e-6);
        EXPECT_NEAR(window.z, 0.05, 1e-6);
        ASSERT_TRUE(p.r.glProject(window, back));
        EXPECT_NEAR(back.x, 15.5, 1e-6);
        EXPECT_NEAR(back.z, 5, 1e-6);

        p.r.post_render();
        EXPECT_EQ(p.r.get_number_light_source(), 0);
        p.r.FinishDrawing(nullptr);
        // Reads the same pixels as before the pass ended, now straight from the bitmap, which also
        // proves that its rows are not upside down.
        EXPECT_EQ(p.Bits(0, 15, 15), inside);
        EXPECT_EQ(p.Bits(0, 45, 35), RGB_Color(0, 0, 255));
        EXPECT_EQ(p.Bits(0, 5, 45), RGB_Color(0, 0, 255));
    }
}

TEST(OpenGLRenderer, UnlitPrimitivesAndPolygons)
{
    Preview p;
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer::gl_prop.lighting = false;
    p.r.pre_render(0);
    // Texturing is switched off after pre_render, in every unlit pass anew, so that the vertex
    // colours arrive unchanged.
    p.r.enable(OpenGLRenderer::gTexture2D, false);
    p.Triangle(GFColor(1, 0, 0));
    EXPECT_EQ(p.r.getOldColor(15, 15), RGB_Color(255, 0, 0));
    const RGBA_Color a = p.r.getOldColorA(15, 15);
    EXPECT_EQ(RGB_Color(a), RGB_Color(255, 0, 0));
    // A nearer green pentagon over it; a farther one stays hidden.
    GRenderablePolygon pent(5);
    const double cx = 20, cy = 20;
    for (int i = 0; i < 5; ++i)
    {
        const double a = i * 2 * 3.14159265358979 / 5;
        // At depth 8 the pentagon lies behind the triangle at depth 5 and must leave it red. Moved
        // to depth 2 further down, it must cover it.
        pent.at(i)->position = Vector3D(cx + 6 * std::cos(a), cy + 6 * std::sin(a), 8);
        pent.at(i)->output.color = GFColor(0, 0, 1);
    }
    p.r.putPolygon(pent, OpenGLRenderer::kColoured, OpenGLRenderer::kPolygons);
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(255, 0, 0));
    for (int i = 0; i < 5; ++i)
    {
        pent.at(i)->position.z = 2;
        pent.at(i)->output.color = GFColor(0, 1, 0);
    }
    p.r.putPolygon(pent, OpenGLRenderer::kColoured, OpenGLRenderer::kPolygons);
    EXPECT_EQ(p.r.getOldColor(20, 20), RGB_Color(0, 255, 0));
    EXPECT_NEAR(p.r.getOldDepth(20, 20), 2.0, 0.01);
    // A line in raster coordinates.
    p.r.putLine(5L, 45L, 1.0f, 60L, 45L, 1.0f, RGB_Color(255, 255, 0));
    EXPECT_EQ(p.r.getOldColor(30, 45), RGB_Color(255, 255, 0));
    p.r.post_render();
}

// Layer 0 copied and layer 2 ORed onto layer 4.
TEST(OpenGLRenderer, FlushCombinesTheLayers)
{
    Preview p;
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer::gl_prop.lighting = false;
    p.r.pre_render(0);
    p.r.enable(OpenGLRenderer::gTexture2D, false);
    p.Triangle(GFColor(1, 0, 0));
    p.r.post_render();
    p.r.pre_render(2);
    p.r.enable(OpenGLRenderer::gTexture2D, false);
    GRenderablePolygon q(4);
    // A blue strip over the full height, 20 pixels wide. It overlaps the red triangle at (15, 15),
    // where ORing gives magenta; at (30, 15) there is only red, at (15, 45) only blue, and at (50,
    // 40) neither.
    const Vector3D v[4] = {{0, 0, 5}, {20, 0, 5}, {20, 48, 5}, {0, 48, 5}};
    for (int i = 0; i < 4; ++i)
    {
        q.at(i)->position = v[i];
        q.at(i)->output.color = GFColor(0, 0, 1);
    }
    p.r.putPolygon(q, OpenGLRenderer::kColoured, OpenGLRenderer::kPolygons);
    p.r.post_render();
    p.r.Flush(nullptr);
    p.r.FinishDrawing(nullptr);
    EXPECT_EQ(p.Bits(4, 15, 15), RGB_Color(255, 0, 255));
    EXPECT_EQ(p.Bits(4, 30, 15), RGB_Color(255, 0, 0));
    EXPECT_EQ(p.Bits(4, 15, 45), RGB_Color(0, 0, 255));
    EXPECT_EQ(p.Bits(4, 50, 40), RGB_Color(0, 0, 0));
}

TEST(OpenGLRenderer, TexturesListsAndDepthLoading)
{
    Preview p;
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    p.r.pre_render(1);
    EXPECT_EQ(p.r.get_current_texture(), -2);
    unsigned ids[2] = {0, 0};
    p.r.gen_texture_uid(2, ids);
    p.r.bind_texture(ids[0]);
    EXPECT_EQ(p.r.get_current_texture(), long(ids[0]));
    EXPECT_TRUE(p.r.is_texture(ids[0]));
    EXPECT_FALSE(p.r.is_texture(0xFFFFFFFFu));
    p.r.delete_texture(2, ids);
    EXPECT_FALSE(p.r.is_texture(ids[0]));
    p.r.new_list(7);
    // A texture bound before the list was opened must not count as current inside it.
    EXPECT_EQ(p.r.get_current_texture(), -2);
    p.r.end_list();
    EXPECT_TRUE(p.r.is_list(7));
    p.r.delete_list(7);
    EXPECT_FALSE(p.r.is_list(7));

    // Depths loaded from a depth buffer come back in the same units.
    Z_Buffer z(W, H);
    z.FillDepth(40.0f);
    // One odd depth away from the middle reveals flipped rows: if the buffer were loaded upside
    // down, (3, 4) would read 40 and the 12.5 would turn up at (3, 43).
    z.SetDepth(3, 4, 12.5f);
    p.r.initDepth(&z);
    EXPECT_NEAR(p.r.getOldDepth(3, 4), 12.5, 0.01);
    EXPECT_NEAR(p.r.getOldDepth(30, 20), 40.0, 0.01);
    p.r.post_render();
}

namespace
{
/// The raster behind a window, reached through GetDC of its handle.
struct WindowSurface
{
    // Static because the hooks are plain function pointers and carry no object. For the same
    // reason only one WindowSurface may exist at a time.
    static inline HDC dc = nullptr;
    static HDC Get(HWND) { return dc; }
    static int Release(HWND, HDC) { return 1; }

    WindowSurface()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = W;
        // The negative height puts row 0 at the top, and 32-bit pixels need no row padding, so
        // At() can index with y * W + x.
        bmi.bmiHeader.biHeight = -H; // top-down
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        raster = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = MrvCreateSurfaceDC(raster, 0, 0, nullptr);
        MrvSetWindowDCHooks(&Get, &Release);
    }
    ~WindowSurface()
    {
        // The hooks go first, so that no later GetDC hands out the context deleted on the next
        // line; the context goes before the raster it draws on.
        MrvSetWindowDCHooks(nullptr, nullptr);
        DeleteDC(dc);
        dc = nullptr;
        DeleteObject(raster);
    }
    /// 0x00RRGGBB at (x, y).
    uint32_t At(int x, int y) const { return bits[y * W + x] & 0xFFFFFFu; }

    HBITMAP raster = nullptr;
    uint32_t* bits = nullptr;
};
} // namespace

// A window context drawn and swapped into the window's raster, and the
// layers flushed onto the window.
TEST(OpenGLRenderer, WindowContextAndFlushReachTheWindow)
{
    WindowSurface window;
    // An arbitrary handle is enough, because the hooks ignore it and answer with the raster's
    // context.
    const HWND hwnd = reinterpret_cast<HWND>(uintptr_t(0x5150));
    {
        OpenGLRenderer r(100.0, RGB_Color(0, 0, 0));
        r.setProjectorInfo(PixelAlignedView(W, H));
        r.SetWindow(hwnd);
        EXPECT_EQ(r.getLayerCount(), 5);
        ASSERT_NE(r.get_glrc(), nullptr);
        EXPECT_EQ(r.getLayerDC(-1), WindowSurface::dc);
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        OpenGLRenderer::gl_prop.background_color = GFColor(0, 0, 1);
        r.pre_render(-1);
        r.enable(OpenGLRenderer::gTexture2D, false);
        r.putTriangle(Vector3D(10, 10, 5), Vector3D(50, 10, 5), Vector3D(10, 40, 5),
                      RGB_Color(255, 0, 0));
        r.post_render();
        r.SwapBuffers(hwnd);
        EXPECT_EQ(window.At(15, 15), 0xFF0000u);
        EXPECT_EQ(window.At(45, 35), 0x0000FFu);

        // A black background lets the flush show itself: pixel (45, 35) is still blue from the
        // swap and turns black only if layer 0 is copied over the window.
        OpenGLRenderer::gl_prop.background_color = GFColor(0, 0, 0);
        r.pre_render(0);
        r.enable(OpenGLRenderer::gTexture2D, false);
        r.putTriangle(Vector3D(10, 10, 5), Vector3D(50, 10, 5), Vector3D(10, 40, 5),
                      RGB_Color(0, 255, 0));
        r.post_render();
        r.pre_render(2); // nothing drawn: black ORs nothing
        r.post_render();
        r.Flush(hwnd);
        r.FinishDrawing(hwnd);
        EXPECT_EQ(window.At(15, 15), 0x00FF00u);
        EXPECT_EQ(window.At(45, 35), 0x000000u);
    }
}

TEST(OpenGLRenderer, OptionsLiveInTheRegistry)
{
    mrvtest::ScratchFolder folder("mrv-gl-registry-");
    ASSERT_FALSE(folder.path().empty());
    // Points the registry at a file in the scratch folder. It does not exist yet, so the first
    // read finds no key and must return false.
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", folder.file("registry.txt").c_str());
    SOpenGLProperties options;
    EXPECT_FALSE(options.read_registry("Software\\Velmark\\Morvane"));
    options.texture_filter = 9984;
    options.draw_plant_as_flipboard = true;
    options.save_zbuffer = true;
    options.draw_back_faces_as_points = 0;
    ASSERT_TRUE(options.write_registry("Software\\Velmark\\Morvane"));
    SOpenGLProperties back;
    ASSERT_TRUE(back.read_registry("Software\\Velmark\\Morvane"));
    EXPECT_EQ(back.texture_filter, 9984);
    EXPECT_TRUE(back.draw_plant_as_flipboard);
    EXPECT_TRUE(back.save_zbuffer);
    EXPECT_EQ(back.draw_back_faces_as_points, 0);
    // Never assigned above, so this checks that a field left at its default survives the round
    // trip as well.
    EXPECT_EQ(back.use_hw_double_buffer, 0);
    // A null value removes the variable, so that tests running later in this process do not see
    // the scratch file.
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", nullptr);

    SOpenGLTypeProperties a, b;
    // The kind takes no part in the comparison: objects of different kinds are equal as long as
    // their values are.
    b.kind = 3;
    EXPECT_EQ(a, b);
    b.value3 = 0.25f;
    EXPECT_NE(a, b);
}
