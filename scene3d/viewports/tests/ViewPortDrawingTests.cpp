// Drawing the view port through OpenGL (off-screen Mesa layers): the grid,
// the axis tripod, line drawings checked against an independent pinhole
// model, redraw scheduling by messages and timers, and drawing faults.
#include "scene3d/tests/SceneTestSupport.h"

#include "platform/messages.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int kDrawingW = 160, kDrawingH = 120;

// A view port drawing into an off-screen preview renderer.
struct Drawn
{
    Drawn() : gl(1000.0, RGB_Color(0, 0, 0)), saved(ViewPortSettings::BackgroundColor())
    {
        // Unlike the objects' default colour.
        ViewPortSettings::BackgroundColor(RGB_Color(0, 0, 60));
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        view.set_resolution(GPoint(kDrawingW, kDrawingH), true);
        gl.setProjectorInfo(view.getProjectorInfo());
        gl.SetWindow(nullptr);
        view.opengl_renderer(&gl);
        view.set_renderer_type(RendererType::Wireframe);
        view.draw_grid(false);
        view.draw_axes(false);
    }
    ~Drawn()
    {
        ViewPortSettings::BackgroundColor(saved);
        view.opengl_renderer(nullptr);
        gl.FinishDrawing(nullptr);
    }
    RGB_Color At(int x, int y) const
    {
        const GLDIBLayer* l = gl.getLayer(0);
        const int stride = ((l->getWidth() * 24 + 31) / 32) * 4;
        const unsigned char* p =
            l->getBits() + size_t(l->getHeight() - 1 - y) * size_t(stride) + 3 * size_t(x);
        return RGB_Color(p[2], p[1], p[0]);
    }
    // Some pixel within one of (x, y) differs from the background.
    bool Near(double x, double y, const RGB_Color& background) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int px = int(std::floor(x)) + dx, py = int(std::floor(y)) + dy;
                if (px >= 0 && py >= 0 && px < kDrawingW && py < kDrawingH &&
                    !(At(px, py) == background))
                    return true;
            }
        return false;
    }
    OpenGLRenderer gl;
    RGB_Color saved;
    WorldViewPort view;
};

CameraParameters_Info TopCamera(double height, float angle)
{
    return CameraParameters_Info(Vector3D(0, 0, 20), Vector3D(0, 0, -1), Vector3D(0, 1, 0),
                                 float(height), angle);
}
} // namespace

TEST(ViewPortGrid, StepFollowsTheWorldSizeOfFivePixels)
{
    struct Case
    {
        double unitsPer5Pixels;
        double step;
    } cases[] = {{1, 1}, {7, 10}, {0.05, 0.1}, {30, 100}, {0.004, 0.01}};
    for (const Case& c : cases)
    {
        WorldViewPort view;
        view.set_resolution(GPoint(kDrawingW, kDrawingH), true);
        view.set_type(WorldViewPort::WVP_Top);
        view.setCameraInfo(TopCamera(c.unitsPer5Pixels / 5 * kDrawingH, 0));
        view.calculate_grid_step(view);
        EXPECT_NEAR(view.grid_step(), c.step, c.step * 1e-9) << c.unitsPer5Pixels;
        EXPECT_EQ(view.grid_plane(), 0);
        // The box covers the view, snapped to the step and one step wider.
        const double halfW = c.unitsPer5Pixels / 5 * kDrawingW / 2,
                     halfH = c.unitsPer5Pixels / 5 * kDrawingH / 2;
        EXPECT_LE(view.grid_min().x, -halfW - c.step * 0.999);
        EXPECT_GE(view.grid_max().x, halfW);
        EXPECT_GE(view.grid_max().y, halfH);
        EXPECT_LE(view.grid_min().y, -halfH - c.step * 0.999);
        EXPECT_NEAR(std::remainder(view.grid_min().x, c.step), 0, c.step * 1e-6);
        EXPECT_EQ(view.grid_min().z, 0);
        EXPECT_NEAR(view.grid_count1(), (view.grid_max().x - view.grid_min().x) / c.step, 0.5);
    }
    // A front view lies its grid in the XZ plane.
    WorldViewPort front;
    front.set_resolution(GPoint(kDrawingW, kDrawingH), true);
    front.set_type(WorldViewPort::WVP_Front);
    front.calculate_grid_step(front);
    EXPECT_EQ(front.grid_plane(), 1);
    EXPECT_EQ(front.grid_min().y, 0);
    // A perspective view towards the horizon keeps a finite grid.
    WorldViewPort persp(true);
    persp.set_resolution(GPoint(kDrawingW, kDrawingH), true);
    persp.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 5), Vector3D(0, 1, -0.05).normalized(),
                                              Vector3D(0, 0, 1), 4.0f, 1.0f));
    persp.calculate_grid_step(persp);
    EXPECT_EQ(persp.grid_plane(), 0);
    EXPECT_GT(persp.grid_count1(), 0);
    EXPECT_LT(persp.grid_count1(), 100000);
    EXPECT_LT(persp.grid_count2(), 100000);
    // One whose eye lies in the grid's plane, looking along it, sees the
    // plane edge-on: no grid, rather than a count past any integer.
    WorldViewPort level(true);
    level.set_resolution(GPoint(kDrawingW, kDrawingH), true);
    level.setCameraInfo(CameraParameters_Info(Vector3D(0.5, 0, 0), Vector3D(1, 0, 0),
                                              Vector3D(0, 0, 1), 0.41f, 0.79f));
    level.calculate_grid_step(level);
    EXPECT_GE(level.grid_count1(), 0);
    EXPECT_LT(level.grid_count1(), 100000);
    EXPECT_GE(level.grid_count2(), 0);
    EXPECT_LT(level.grid_count2(), 100000);
}

TEST(ViewPortGrid, LineColoursMarkTheAxisAndEveryTenthLine)
{
    const RGB_Color saved[3] = {ViewPortSettings::GridColor1(), ViewPortSettings::GridColor2(),
                                ViewPortSettings::GridColor3()};
    ViewPortSettings::GridColor1(RGB_Color(1, 0, 0));
    ViewPortSettings::GridColor2(RGB_Color(2, 0, 0));
    ViewPortSettings::GridColor3(RGB_Color(3, 0, 0));
    struct Case
    {
        double c;
        int color;
    } cases[] = {{0, 1}, {10, 2}, {20, 2}, {-10, 2}, {1, 3}, {9, 3}, {11, 3}, {0.2, 1}};
    for (const Case& k : cases)
        EXPECT_EQ(ViewPortSettings::GridLineColor(k.c, 1).red, k.color) << k.c;
    EXPECT_EQ(ViewPortSettings::GridLineColor(100, 10).red, 2);
    ViewPortSettings::GridColor1(saved[0]);
    ViewPortSettings::GridColor2(saved[1]);
    ViewPortSettings::GridColor3(saved[2]);
}

TEST(ViewPortDrawing, BoxFromTheTopMatchesAPinholeModel)
{
    Drawn d;
    const double height = 12;
    const float angle = 0.9f;
    d.view.setCameraInfo(TopCamera(height, angle));
    auto* box = new Box3D(
        GBox(Vector3D(-3, -2, 0), Vector3D(6, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 2)),
        RGB_Color(255, 255, 0));
    Tree<G3D_Group> root;
    root.insert(box);
    // A visible object draws in its own colour, others in the background's.
    root.set_state(GResponder::sfExposed, 1);
    ASSERT_TRUE(box->get_state() & GResponder::sfVisible);
    d.view.rendering_list().insert(box);
    d.view.draw_scene(true);
    d.view.rendering_list().remove(box);
    const RGB_Color background = d.view.get_background_color(RendererType::Wireframe);
    // The pinhole: the eye behind the view plane's centre by the focal
    // distance, pixels of height / kDrawingH units on that plane.
    const double focal = (height / 2) / std::tan(angle / 2);
    const Vector3D eye(0, 0, 20 + focal);
    const double pixelsPerUnit = kDrawingH / height;
    auto project = [&](const Vector3D& p, double& x, double& y)
    {
        const double depth = eye.z - p.z;
        x = kDrawingW / 2.0 + (p.x - eye.x) * focal / depth * pixelsPerUnit;
        y = kDrawingH / 2.0 - (p.y - eye.y) * focal / depth * pixelsPerUnit;
    };
    int checked = 0;
    for (int e = 0; e < 12; ++e)
    {
        Vector3D a, b;
        box->bounding_box().edge(e, a, b);
        for (int k = 1; k < 10; ++k)
        {
            const Vector3D p = a + (b - a) * (k / 10.0);
            double x, y;
            project(p, x, y);
            EXPECT_TRUE(d.Near(x, y, background)) << "edge " << e << " at " << x << "," << y;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 108);
    // Inside the box's top face nothing is drawn.
    EXPECT_EQ(d.At(kDrawingW / 2, kDrawingH / 2), background);
    EXPECT_EQ(d.At(3, 3), background);
}

TEST(ViewPortDrawing, LinesKeepTheirColoursWithTheLightingOfThePreviewsOn)
{
    Drawn d;
    OpenGLRenderer::gl_prop.lighting = true;
    d.view.setCameraInfo(TopCamera(12, 0.9f));
    auto* box = new Box3D(
        GBox(Vector3D(-3, -2, 0), Vector3D(6, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 2)),
        RGB_Color(255, 255, 0));
    Tree<G3D_Group> root;
    root.insert(box);
    root.set_state(GResponder::sfExposed, 1);
    d.view.rendering_list().insert(box);
    d.view.draw_scene(true);
    d.view.rendering_list().remove(box);
    long yellow = 0;
    for (int y = 0; y < kDrawingH; ++y)
        for (int x = 0; x < kDrawingW; ++x)
            yellow += d.At(x, y) == RGB_Color(255, 255, 0);
    // The top face's outline at least (6 x 4 units at 10 pixels a unit).
    EXPECT_GT(yellow, 150);
    OpenGLRenderer::gl_prop.lighting = false;
}

TEST(ViewPortDrawing, APointLightIsAnOctahedronOfEightPixelsWhereverItStands)
{
    Drawn d;
    const double height = 12;
    const float angle = 0.9f;
    d.view.setCameraInfo(TopCamera(height, angle));
    Tree<G3D_Group> root;
    const double focal = (height / 2) / std::tan(angle / 2);
    for (const Vector3D& at : {Vector3D(2, 1, 6), Vector3D(-4, 3, 14)})
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Point, at, Vector3D(0, 0, 0),
                                               RGB_Color(255, 255, 255), 1.0);
        light->set_targeted(false);
        root.insert(light);
        root.set_state(GResponder::sfExposed, 1);
        d.view.rendering_list().insert(light);
        d.view.draw_scene(true);
        d.view.rendering_list().remove(light);
        root.remove(light);
        GStreamable::destroy(static_cast<Projector_Manager*>(light));

        // Where the pinhole puts the light.
        const double k = focal / (20 + focal - at.z) * (kDrawingH / height);
        const double x = kDrawingW / 2.0 + at.x * k, y = kDrawingH / 2.0 - at.y * k;
        const RGB_Color background = d.view.get_background_color(RendererType::Wireframe);
        // Seen from above: a square of corners 8 pixels out on the axes.
        for (const auto& p : {std::pair(8, 0), std::pair(0, 8), std::pair(-8, 0), std::pair(0, -8),
                              std::pair(4, 4), std::pair(-4, -4)})
            EXPECT_TRUE(d.Near(x + p.first, y + p.second, background))
                << at.z << ": " << p.first << "," << p.second;
        for (const auto& p : {std::pair(7, 7), std::pair(-7, 7), std::pair(11, 0)})
            EXPECT_EQ(d.At(int(x) + p.first, int(y) + p.second), background)
                << at.z << ": " << p.first << "," << p.second;
    }
}

TEST(ViewPortDrawing, AxisTripodStays33PixelsFromTheCorner)
{
    for (double height : {3.0, 300.0})
    {
        Drawn d;
        d.view.set_type(WorldViewPort::WVP_Front);
        CameraParameters_Info c = d.view.getCameraInfo();
        c.height = float(height);
        d.view.setCameraInfo(c);
        d.view.draw_axes(true);
        d.view.draw_scene(true);
        // X to the right, Z up; Y points into the screen (half intensity).
        const RGB_Color red = d.At(33 + 15, kDrawingH - 33);
        RGB_Color blue = d.At(33, kDrawingH - 33 - 15);
        for (int x : {32, 34})
            if (d.At(x, kDrawingH - 33 - 15).blue > blue.blue)
                blue = d.At(x, kDrawingH - 33 - 15);
        EXPECT_GT(red.red, 200) << height;
        EXPECT_EQ(red.green, 0);
        EXPECT_GT(blue.blue, 200) << height;
        EXPECT_EQ(blue.red, 0);
        // Nothing left of the tripod's origin on its row.
        EXPECT_EQ(d.At(33 - 6, kDrawingH - 33),
                  d.view.get_background_color(RendererType::Wireframe));
        // The arrow head ends 40 pixels from the origin.
        EXPECT_GT(d.At(33 + 38, kDrawingH - 33).red, 200);
        EXPECT_EQ(d.At(33 + 44, kDrawingH - 33),
                  d.view.get_background_color(RendererType::Wireframe));
    }
}

namespace
{
// Counts its OpenGL drawings; throws when asked.
class Probe : public G3D_Object
{
public:
    explicit Probe(int priority, bool fails) : m_priority(priority), m_fails(fails) {}
    int gl_get_priority() override { return m_priority; }
    void hw_draw(GRenderer&, RendererType) override
    {
        ++drawn;
        if (m_fails)
            throw std::runtime_error("broken");
    }
    int drawn = 0;

private:
    int m_priority;
    bool m_fails;
};

void Drawings(GCallBackReason, void*, void* data)
{
    ++*static_cast<int*>(data);
}

void Pump(HWND w)
{
    MSG msg;
    while (PeekMessageA(&msg, w, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}
} // namespace

TEST(ViewPortDrawing, OpenGLDrawingSortsByPriorityAndStopsAtAFault)
{
    Drawn d;
    d.view.set_renderer_type(RendererType::OpenGL);
    Tree<G3D_Group> root;
    auto* late = new Probe(5, false);
    auto* broken = new Probe(2, true);
    auto* first = new Probe(1, false);
    auto* never = new Probe(100, false);
    auto* hidden = new Probe(1, false);
    for (Probe* o : {late, broken, first, never, hidden})
    {
        root.insert(o);
        d.view.rendering_list().insert(o);
    }
    hidden->hide();
    d.view.draw_scene(true);
    EXPECT_EQ(first->drawn, 1);
    EXPECT_EQ(broken->drawn, 1);
    EXPECT_EQ(late->drawn, 0);
    EXPECT_EQ(never->drawn, 0);
    EXPECT_EQ(hidden->drawn, 0);
    EXPECT_FALSE(d.view.rendering_running());
    d.view.rendering_list().free_all();
}

namespace
{
/// A key's message waiting in this thread's input queue, as the display
/// gives it.
void KeyWaits(UINT message, WPARAM key)
{
    MSG msg{};
    msg.message = message;
    msg.wParam = key;
    msg.lParam = message == WM_KEYUP ? LPARAM(0xC0000001) : 1;
    ASSERT_TRUE(MrvPostInputMessage(GetCurrentThreadId(), &msg));
}

/// The keys left in this thread's queue, taken, as "down Ctrl, up Z".
std::string KeysLeft()
{
    std::string left;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    {
        const std::string key = msg.wParam == VK_ESCAPE    ? "Esc"
                                : msg.wParam == VK_CONTROL ? "Ctrl"
                                                           : std::string(1, char(msg.wParam));
        left += (left.empty() ? "" : ", ") +
                std::string(msg.message == WM_KEYUP ? "up " : "down ") + key;
    }
    return left;
}
} // namespace

TEST(ViewPortDrawing, KeysGivenWhileAViewDrawsWaitForTheirWindowAndEscStopsTheDrawing)
{
    Drawn d;
    d.view.set_renderer_type(RendererType::OpenGL);
    Tree<G3D_Group> root;
    auto* probe = new Probe(1, false);
    root.insert(probe);
    d.view.rendering_list().insert(probe);
    // Keys an earlier test of this process left are not this test's.
    KeysLeft();
    // Ctrl+Z typed while the view draws: the drawing ends and leaves them.
    KeyWaits(WM_KEYDOWN, VK_CONTROL);
    KeyWaits(WM_KEYDOWN, 'Z');
    KeyWaits(WM_KEYUP, 'Z');
    d.view.draw_scene(true);
    EXPECT_EQ(probe->drawn, 1);
    EXPECT_EQ(KeysLeft(), "down Ctrl, down Z, up Z");
    // Esc stops the drawing and is taken; a key after it stays.
    KeyWaits(WM_KEYDOWN, VK_ESCAPE);
    KeyWaits(WM_KEYDOWN, 'Y');
    d.view.draw_scene(true);
    EXPECT_EQ(probe->drawn, 1) << "Esc did not stop the drawing";
    EXPECT_EQ(KeysLeft(), "down Y");
    d.view.rendering_list().free_all();
}

TEST(ViewPortDrawing, RedrawsAreScheduledByMessagesAndTimers)
{
    CWinApp app("ViewPortDrawingTest");
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer gl(1000.0, RGB_Color(0, 0, 0));
    gl.SetWindow(nullptr);
    // The window deletes its view when destroyed.
    auto* view = new WorldViewPort;
    ASSERT_TRUE(view->Create(nullptr, "View", WS_CHILD | WS_VISIBLE,
                             CRect(0, 0, kDrawingW, kDrawingH), &owner, 1, nullptr));
    view->set_renderer_type(RendererType::Wireframe);
    view->opengl_renderer(&gl);
    const HWND w = view->GetSafeHwnd();
    int drawings = 0;
    ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_DrawBegins, &Drawings, &drawings);
    Pump(w);
    drawings = 0;

    // Two invalidations, one redraw.
    view->invalidate_scene();
    view->invalidate_scene();
    EXPECT_TRUE(view->redraw_posted());
    Pump(w);
    EXPECT_EQ(drawings, 1);
    EXPECT_FALSE(view->redraw_posted());

    // Validating cancels.
    view->invalidate_scene();
    view->validate_scene();
    Pump(w);
    EXPECT_EQ(drawings, 1);

    // While another view port renders the redraw waits for the timer.
    ViewPortSettings::SequentialRendering(true);
    view->invalidate_scene();
    Pump(w);
    EXPECT_EQ(drawings, 1);
    view->SendMessage(WM_TIMER, WorldViewPort::kRedrawMessage, 0);
    Pump(w);
    EXPECT_EQ(drawings, 1);
    ViewPortSettings::SequentialRendering(false);
    view->SendMessage(WM_TIMER, WorldViewPort::kRedrawMessage, 0);
    Pump(w);
    EXPECT_EQ(drawings, 2);

    // Unattended without a display (a job), nobody sees the window: a
    // posted redraw draws nothing.
    const BOOL unattended = MrvIsUnattended();
    MrvSetUnattended(TRUE);
    view->invalidate_scene();
    Pump(w);
    EXPECT_EQ(drawings, 2);
    EXPECT_FALSE(view->redraw_posted());
    MrvSetUnattended(unattended);

    // A full redraw of a software view port only posts; so does a change
    // of the objects once it is made, but not one of the selection alone,
    // nor a step of a drag, nor the tools' layer.
    view->set_renderer_type(RendererType::SoftwarePixel);
    struct Redraw
    {
        unsigned long mask;
        bool posts;
    };
    for (const Redraw& redraw : {Redraw{0x100, true}, Redraw{0x3D, true}, Redraw{0x10, true},
                                 Redraw{0xBD, false}, Redraw{0x7D, false}, Redraw{0x2C, false}})
    {
        SCOPED_TRACE(redraw.mask);
        view->mask_redraw(redraw.mask);
        EXPECT_EQ(view->redraw_posted(), redraw.posts);
        EXPECT_EQ(drawings, 2);
        view->validate_scene();
    }

    ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_DrawBegins, &Drawings, &drawings);
    view->opengl_renderer(nullptr);
    view->DestroyWindow();
    owner.DestroyWindow();
}

namespace
{
class ProbeLight : public Probe, public LightSource
{
public:
    ProbeLight() : Probe(3, false) {}
    GFColor get_intensity(GRenderer&, const Vector3D&, const Vector3D&) override
    {
        return GFColor();
    }
};
} // namespace

TEST(ViewPortDrawing, LightsAreDrawnWhileSwitchedOn)
{
    Drawn d;
    d.view.set_renderer_type(RendererType::OpenGL);
    Tree<G3D_Group> root;
    auto* on = new ProbeLight;
    auto* off = new ProbeLight;
    for (ProbeLight* o : {on, off})
    {
        root.insert(o);
        d.view.rendering_list().insert(o);
    }
    on->powerOn(true);
    off->powerOn(false);
    d.view.draw_scene(true);
    EXPECT_EQ(on->drawn, 1);
    EXPECT_EQ(off->drawn, 0);
    on->powerOn(false);
    d.view.rendering_list().free_all();
}

// A terrain in a line view straight down shows the colour map of its
// heights, not only its box; seen at a slant, the lines of its surface.
TEST(ViewPortDrawing, ATerrainFromTheTopShowsItsHeightMap)
{
    struct Case
    {
        const char* name;
        Vector3D dir;
        bool mapped;
    };
    const Case cases[] = {
        {"straight down", Vector3D(0, 0, -1), true},
        {"at a slant", Vector3D(0, 0.6, -0.8), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Drawn d;
        d.view.set_renderer_type(RendererType::Skeleton);
        d.view.setCameraInfo(
            CameraParameters_Info(Vector3D(0, 0, 20), c.dir, Vector3D(0, 1, 0), 12.0f, 0.0f));
        auto* terrain = new ZMatrix(3, -8, -8, 2, 2);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                terrain->set(i, j, float(i + j));
        terrain->set_option_rebuild_skin(0); // the heights as set
        Tree<G3D_Group> root;
        root.insert(terrain);
        root.set_state(GResponder::sfExposed, 1);
        d.view.rendering_list().insert(terrain);
        d.view.draw_scene(true);
        d.view.rendering_list().remove(terrain);
        const RGB_Color background = d.view.get_background_color(RendererType::Skeleton);
        int coloured = 0;
        for (int y = kDrawingH / 4; y < 3 * kDrawingH / 4; ++y)
            for (int x = kDrawingW / 4; x < 3 * kDrawingW / 4; ++x)
                coloured += !(d.At(x, y) == background);
        const int middle = (kDrawingW / 2) * (kDrawingH / 2);
        if (c.mapped)
            EXPECT_GT(coloured, 0.9 * middle);
        else
        {
            // Lines across the middle, not a filled map.
            EXPECT_GT(coloured, middle / 50);
            EXPECT_LT(coloured, middle / 3);
        }
    }
}

// Each view draws in OpenGL contexts of its own: a terrain's map made in
// one view, or another terrain's, is the one every view then shows.
TEST(ViewPortDrawing, EveryViewFromTheTopShowsTheHeightMapAsItIsNow)
{
    Drawn first, second;
    for (Drawn* d : {&first, &second})
    {
        d->view.set_renderer_type(RendererType::Skeleton);
        d->view.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 20), Vector3D(0, 0, -1),
                                                    Vector3D(0, 1, 0), 12.0f, 0.0f));
    }
    // A slope, and the same ground flat with one deep hollow.
    const auto terrain = [](bool slope)
    {
        auto* t = new ZMatrix(3, -8, -8, 2, 2);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                t->set(i, j, slope ? float(i + j) : i == 0 && j == 0 ? -8.0f : 0.0f);
        t->set_option_rebuild_skin(0); // the heights as set
        return t;
    };
    Tree<G3D_Group> root;
    root.set_state(GResponder::sfExposed, 1);
    const auto draw = [&](Drawn& d, ZMatrix* t)
    {
        d.view.rendering_list().insert(t);
        d.view.draw_scene(true);
        d.view.rendering_list().remove(t);
    };
    const auto middle = [](const Drawn& d)
    {
        std::vector<RGB_Color> pixels;
        for (int y = kDrawingH / 3; y < 2 * kDrawingH / 3; y += 7)
            for (int x = kDrawingW / 3; x < 2 * kDrawingW / 3; x += 7)
                pixels.push_back(d.At(x, y));
        return pixels;
    };
    ZMatrix* slope = terrain(true);
    root.insert(slope);
    draw(first, slope);
    const std::vector<RGB_Color> sloped = middle(first);
    root.remove(slope);
    delete slope;
    ZMatrix* flat = terrain(false);
    root.insert(flat);
    draw(second, flat);
    draw(first, flat);
    EXPECT_NE(middle(second), sloped);
    EXPECT_EQ(middle(first), middle(second)) << "a view kept the map it showed before";
    // The flat ground's map made anew: both views show the new one.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            flat->set(i, j, float(i - j));
    flat->set_need_make_map(true);
    const std::vector<RGB_Color> before = middle(first);
    draw(second, flat);
    draw(first, flat);
    EXPECT_NE(middle(first), before);
    EXPECT_EQ(middle(first), middle(second));
    root.remove(flat);
    delete flat;
}
