// OpenGL rendering into DIB sections: pictures, depth, accumulation, GLU,
// and GDI working on the same bits.
#include "platform/tests/WglTestSupport.h"

#include "platform/kernel.h"

#include <dlfcn.h>

#include <cmath>
#include <string>

using namespace wgltest;

namespace
{
struct LayerCase
{
    int width, height, bpp;
    bool topDown;
};

class WglLayers : public ::testing::TestWithParam<LayerCase>
{
};

// A lit triangle in front of a farther quad: the light's diffuse term at
// known points, the quad hidden by the depth test, the background elsewhere,
// rows bottom-up in the bits as OpenGL has them.
TEST_P(WglLayers, LitTriangleLandsInTheBitsUpright)
{
    const LayerCase lc = GetParam();
    Layer layer(lc.width, lc.height, lc.bpp, lc.topDown);
    ASSERT_TRUE(layer.MakeCurrent());
    Ortho2D(lc.width, lc.height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const GLfloat none[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1};
    const GLfloat diffuse[] = {1.0f, 0.8f, 0.4f, 1.0f};
    const GLfloat direction[] = {0.8660254f, 0.0f, 0.5f, 0.0f}; // 60° off the normal
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    glVertex3f(-1, -1, 0);
    glVertex3f(0, -1, 0);
    glVertex3f(-1, 0, 0);
    glEnd();
    glDisable(GL_LIGHTING);
    glColor3f(1, 0, 0);
    Quad(-1, -1, 0, 1, -0.5f); // the left half, behind the triangle
    glFinish();

    const std::vector<int> lit{128, 102, 51}, red{255, 0, 0}, background{51, 102, 153};
    EXPECT_TRUE(Near(layer.At(1, 1), lit)) << layer.At(1, 1)[0] << " " << layer.At(1, 1)[1];
    EXPECT_TRUE(Near(layer.At(1, lc.height - 2), red));
    EXPECT_TRUE(Near(layer.At(lc.width / 2 - 2, lc.height / 2 + 2), red));
    EXPECT_TRUE(Near(layer.At(lc.width - 2, 1), background));
    EXPECT_TRUE(Near(layer.At(lc.width - 2, lc.height - 2), background));
    // GDI sees the same picture upright: OpenGL row 1 is GDI row height - 2.
    EXPECT_EQ(GetPixel(layer.dc, 1, lc.height - 2),
              RGB(layer.At(1, 1)[0], layer.At(1, 1)[1], layer.At(1, 1)[2]));
    EXPECT_EQ(GetPixel(layer.dc, 1, 1), RGB(255, 0, 0));

    int litCount = 0;
    for (int y = 0; y < lc.height; ++y)
        for (int x = 0; x < lc.width; ++x)
            litCount += Near(layer.At(x, y), lit) ? 1 : 0;
    double area = lc.width * lc.height / 8.0; // half of the lower-left quarter
    EXPECT_NEAR(litCount, area, lc.width / 2.0 + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WglLayers,
                         ::testing::Values(LayerCase{37, 23, 24, false},
                                           LayerCase{40, 20, 32, false},
                                           LayerCase{37, 23, 24, true}),
                         [](const ::testing::TestParamInfo<LayerCase>& info)
                         {
                             const LayerCase& c = info.param;
                             return std::to_string(c.bpp) + "Bits" +
                                    (c.topDown ? "TopDown" : "BottomUp") + std::to_string(c.width) +
                                    "x" + std::to_string(c.height);
                         });

struct DepthCase
{
    const char* name;
    bool perspective;
};

// Window depth of a tilted plane, read back with glReadPixels, against the
// depth computed from the plane and the projection.
TEST(WglDepth, ReadBackMatchesTiltedPlane)
{
    const int w = 48, h = 32;
    const double n = 1, f = 10;
    for (DepthCase dc : {DepthCase{"ortho", false}, DepthCase{"frustum", true}})
    {
        SCOPED_TRACE(dc.name);
        Layer layer(w, h);
        ASSERT_TRUE(layer.MakeCurrent());
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (dc.perspective)
            glFrustum(-1, 1, -1, 1, n, f);
        else
            glOrtho(-1, 1, -1, 1, n, f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        // The plane z = -4 - x / 2 (eye space), through the corners of the view.
        auto eyeZ = [&](double u) // of the point seen at normalised x = u
        { return dc.perspective ? -4.0 / (1.0 - 0.5 * u) : -4.0 - 0.5 * u; };
        glBegin(GL_QUADS);
        for (auto [u, v] : {std::pair{-1.1, -1.1}, {1.1, -1.1}, {1.1, 1.1}, {-1.1, 1.1}})
        {
            double z = eyeZ(u);
            double s = dc.perspective ? -z : 1.0;
            glVertex3d(u * s, v * s, z);
        }
        glEnd();

        std::vector<float> depth(size_t(w) * h);
        glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        double worst = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
            {
                double u = 2.0 * (x + 0.5) / w - 1.0;
                double z = eyeZ(u);
                double ndc = dc.perspective ? (f + n) / (f - n) + 2 * f * n / ((f - n) * z)
                                            : (-2 * z - (f + n)) / (f - n);
                double expected = (ndc + 1) / 2;
                worst = std::max(worst, std::abs(depth[size_t(y) * w + x] - expected));
            }
        EXPECT_LT(worst, 1e-5);
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        EXPECT_EQ(bits, 24);
    }
}

// The accumulation buffer averages two frames.
TEST(WglAccum, LoadAccumulateReturn)
{
    Layer layer(16, 16);
    ASSERT_TRUE(layer.MakeCurrent());
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    EXPECT_EQ(bits, 16);
    glClearAccum(0, 0, 0, 0);
    glClear(GL_ACCUM_BUFFER_BIT);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glAccum(GL_LOAD, 0.5f);
    glClearColor(0, 0.4f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glAccum(GL_ACCUM, 0.5f);
    glAccum(GL_RETURN, 1.0f);
    glFinish();
    EXPECT_TRUE(Near(layer.At(7, 7), {128, 51, 128}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// GLU calls OpenGL through the dynamic linker: they must reach Mesa's
// renderer, not a dispatcher without a context.
TEST(WglGlu, MatricesAndProjectionsReachTheContext)
{
    Dl_info where{};
    ASSERT_TRUE(dladdr(dlsym(RTLD_DEFAULT, "glMultMatrixd"), &where));
    EXPECT_NE(std::string(where.dli_fname).find("OSMesa"), std::string::npos) << where.dli_fname;

    const int w = 60, h = 40;
    Layer layer(w, h);
    ASSERT_TRUE(layer.MakeCurrent());
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.5, 1.0, 100.0);
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    const double cot = 1.0 / std::tan(M_PI / 6);
    const double expected[16] = {
        cot / 1.5, 0, 0, 0, 0, cot, 0, 0, 0, 0, -101.0 / 99.0, -1, 0, 0, -200.0 / 99.0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], expected[i], 1e-6) << i; // kept in single precision

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(3, 4, 12, 0, 0, 0, 0, 1, 0);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    auto apply = [&](double x, double y, double z, int row)
    { return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]; };
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(apply(3, 4, 12, row), 0, 1e-5); // the eye goes to the origin
    EXPECT_NEAR(apply(0, 0, 0, 2), -13, 1e-5);      // the centre ahead on -z
    EXPECT_NEAR(apply(0, 0, 0, 0), 0, 1e-5);

    // A point drawn where gluProject says, and back again.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double obj[3] = {1.5, -0.75, 2.0};
    double wx, wy, wz;
    ASSERT_TRUE(gluProject(obj[0], obj[1], obj[2], m, p, viewport, &wx, &wy, &wz));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glBegin(GL_POINTS);
    glVertex3dv(obj);
    glEnd();
    glFinish();
    int found = 0, fx = -1, fy = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (layer.At(x, y)[0] > 128)
                ++found, fx = x, fy = y;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(fx, int(std::floor(wx)));
    EXPECT_EQ(fy, int(std::floor(wy)));
    double back[3];
    ASSERT_TRUE(gluUnProject(wx, wy, wz, m, p, viewport, &back[0], &back[1], &back[2]));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], obj[i], 1e-6);

    // Mipmaps of a BGR picture through GLU: it asks OpenGL for limits and
    // loads every level.
    const GLubyte picture[8 * 4 * 3] = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 8, 4, GL_BGR_EXT, GL_UNSIGNED_BYTE, picture), 0);
    GLint last = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &last);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Layers composited by GDI: the picture of one copied, another ORed on it.
TEST(WglLayersByGdi, CompositeWithCopyAndOr)
{
    const int w = 20, h = 10;
    Layer a(w, h), b(w, h), target(w, h);
    auto paint = [&](Layer& l, float x0, float x1, float r, float g, float bl)
    {
        ASSERT_TRUE(l.MakeCurrent());
        Ortho2D(w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(r, g, bl);
        Quad(x0, -1, x1, 1);
        glFinish();
        wglMakeCurrent(nullptr, nullptr);
    };
    paint(a, -1, 0.2f, 1, 0, 0);
    paint(b, -0.2f, 1, 0, 0, 1);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, w, h, a.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, w, h, b.dc, 0, 0, SRCPAINT));
    EXPECT_EQ(target.At(1, 5), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(target.At(w / 2, 5), (std::vector<int>{255, 0, 255}));
    EXPECT_EQ(target.At(w - 2, 5), (std::vector<int>{0, 0, 255}));

    // OpenGL drawing into the composed layer starts from the composed picture.
    ASSERT_TRUE(target.MakeCurrent());
    GLubyte rgba[4];
    glReadPixels(w / 2, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 255);
}

// GDI and OpenGL take turns on one DIB section.
// On 24- and 32-bit layers alike; the fourth byte of a 32-bit pixel that
// OpenGL did not change stays as it was.
TEST(WglLayersByGdi, GdiAndOpenGLShareTheBits)
{
    for (int bpp : {24, 32})
    {
        SCOPED_TRACE(bpp);
        const int w = 24, h = 16;
        Layer layer(w, h, bpp);
        ASSERT_TRUE(layer.MakeCurrent());
        Ortho2D(w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();

        // GDI draws a red block (GDI rows from the top); OpenGL sees it after a
        // finish and blends onto it.
        for (int y = 2; y < 5; ++y)
            for (int x = 3; x < 6; ++x)
                SetPixel(layer.dc, x, y, RGB(255, 0, 0));
        glFinish();
        GLubyte rgba[4];
        glReadPixels(4, h - 1 - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_EQ(rgba[0], 255);
        EXPECT_EQ(rgba[2], 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(0, 0, 0.5f);
        Quad(-1, -1, 1, 1);
        glDisable(GL_BLEND);
        glFinish();
        EXPECT_TRUE(Near(layer.At(4, h - 1 - 3), {255, 0, 128}));
        EXPECT_TRUE(Near(layer.At(12, 8), {0, 0, 128}));

        // Text drawn by GDI into a layer whose context is not current survives
        // later OpenGL drawing elsewhere...
        wglMakeCurrent(nullptr, nullptr);
        SetPixel(layer.dc, 20, 1, RGB(255, 255, 255));
        ASSERT_TRUE(layer.MakeCurrent());
        glColor3f(0, 1, 0);
        Dot(12, 8, w, h);
        glFinish();
        EXPECT_EQ(layer.At(20, h - 2), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(layer.At(12, 8), (std::vector<int>{0, 255, 0}));
        if (bpp == 32)
        {
            BYTE* fourth = layer.bits + size_t(8) * size_t(layer.stride) + 4 * 2 + 3;
            *fourth = 0x55;
            glColor3f(1, 0, 1);
            Dot(14, 8, w, h);
            glFinish();
            EXPECT_EQ(layer.At(14, 8), (std::vector<int>{255, 0, 255}));
            EXPECT_EQ(*fourth, 0x55);
        }

        // ...while a pixel both drew on since the last flush goes to OpenGL.
        SetPixel(layer.dc, 12, h - 1 - 8, RGB(255, 255, 0));
        glColor3f(0, 0, 1);
        Dot(12, 8, w, h);
        glFlush();
        EXPECT_EQ(layer.At(12, 8), (std::vector<int>{0, 0, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
} // namespace

// A memory context draws into its own pixels, bottom row first, without a
// DC; its multisample target resolves into them.
TEST(WglMemoryContext, DrawsIntoItsPixels)
{
    EXPECT_EQ(MrvGLCreateMemoryContext(0, 4), nullptr);
    constexpr int W = 16, H = 8;
    MrvGLMemoryContext* c = MrvGLCreateMemoryContext(W, H);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(MrvGLMakeMemoryContextCurrent(c));
    Ortho2D(W, H);
    for (bool multisample : {false, true})
    {
        const GLuint fbo = multisample ? MrvGLCreateMultisampleTarget(W, H, 4) : 0;
        if (multisample)
        {
            ASSERT_NE(fbo, 0u);
        }
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The lower half red.
        glColor3f(1, 0, 0);
        glRectf(-1, -1, 1, 0);
        if (multisample)
        {
            ASSERT_TRUE(MrvGLResolveMultisampleTarget(fbo, W, H));
        }
        glFinish();
        const unsigned char* p = MrvGLMemoryContextPixels(c);
        const auto at = [&](int x, int row) { return p + (size_t(row) * W + size_t(x)) * 4; };
        EXPECT_EQ(at(3, 0)[2], 255) << "red at the bottom row";
        EXPECT_EQ(at(3, 0)[0], 0);
        EXPECT_EQ(at(3, H - 1)[0], 255) << "blue at the top row";
        EXPECT_EQ(at(3, H - 1)[2], 0);
        if (fbo)
            MrvGLDeleteMultisampleTarget(fbo);
    }
    EXPECT_TRUE(MrvGLMakeMemoryContextCurrent(nullptr));
    MrvGLDeleteMemoryContext(c);
}
