// Drawing a view port of 100,000 triangles into 800 x 600 through its
// OpenGL renderer (OSMesa), beside the same triangles replayed as one
// vertex-array glDrawArrays call in the same context, and the cost of
// composing the layers on a window. SceneBenchmarks.cpp prints the ratio.
#include "platform/opengl.h"
#include "platform/windows.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kW = 800, kH = 600;
constexpr int kCols = 250, kRows = 200; // 2 triangles per cell: 100,000

std::vector<float> Triangles()
{
    std::vector<float> v;
    v.reserve(size_t(kCols) * kRows * 18);
    const double sx = 16.0 / kCols, sy = 12.0 / kRows;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
        {
            const float x0 = float(-8 + c * sx), x1 = float(-8 + (c + 1) * sx);
            const float y0 = float(-6 + r * sy), y1 = float(-6 + (r + 1) * sy);
            const float z = float(0.1 * ((r + c) % 7));
            for (float f : {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z})
                v.push_back(f);
        }
    return v;
}

const std::vector<float>& Geometry()
{
    static const std::vector<float> v = Triangles();
    return v;
}

// A mesh that draws its triangles through the renderer (into its display list).
class TriangleField : public G3D_Object
{
public:
    int gl_get_priority() override { return 10; }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-8, -6, 0), Vector3D(16, 0, 0), Vector3D(0, 12, 0),
                    Vector3D(0, 0, 0.6));
    }
    void gl_draw(GRenderer& renderer) override
    {
        auto* gl = static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
        if (!gl)
            return;
        gl->enable(OpenGLRenderer::gTexture2D, false);
        gl->setColor(RGB_Color(200, 180, 40));
        gl->begin(OpenGLRenderer::gTriangles);
        const std::vector<float>& v = Geometry();
        for (size_t i = 0; i < v.size(); i += 3)
            gl->putVertex(Vector3D(v[i], v[i + 1], v[i + 2]));
        gl->end();
    }
};

// A window whose device context draws into a bitmap of its own.
struct Surface
{
    static inline HDC dc = nullptr;
    static HDC Get(HWND) { return dc; }
    static int Release(HWND, HDC) { return 1; }
    Surface()
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kW;
        bmi.bmiHeader.biHeight = -kH;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        raster = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = MrvCreateSurfaceDC(raster, 0, 0, nullptr);
        MrvSetWindowDCHooks(&Get, &Release);
    }
    ~Surface()
    {
        MrvSetWindowDCHooks(nullptr, nullptr);
        DeleteDC(dc);
        dc = nullptr;
        DeleteObject(raster);
    }
    HBITMAP raster = nullptr;
};

struct Scene
{
    Scene() : gl(100.0, RGB_Color(0, 0, 0))
    {
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        view.set_resolution(GPoint(kW, kH), true);
        view.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 5), Vector3D(0, 0, -1),
                                                 Vector3D(0, 1, 0), 12.0f, 0.0f));
        gl.setProjectorInfo(view.getProjectorInfo());
        gl.SetWindow(nullptr);
        view.opengl_renderer(&gl);
        view.set_renderer_type(RendererType::OpenGL);
        field = new TriangleField;
        root.insert(field);
        view.rendering_list().insert(field);
        view.draw_scene(true); // builds the display list
    }
    ~Scene()
    {
        view.rendering_list().remove(field);
        view.opengl_renderer(nullptr);
        root.shut_down();
    }
    OpenGLRenderer gl;
    WorldViewPort view;
    G3D_Group root;
    TriangleField* field = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

void BM_ViewPortDraw(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
        s.view.draw_scene(true);
    state.SetItemsProcessed(state.iterations());
}

// The anchor: clear, one glDrawArrays of the same triangles, finish.
void BM_ReplayDrawArrays(benchmark::State& state)
{
    Scene& s = TheScene();
    const std::vector<float>& v = Geometry();
    for (auto _ : state)
    {
        s.gl.assignProjector(s.view);
        s.gl.pre_render(0);
        s.gl.enable(OpenGLRenderer::gTexture2D, false);
        s.gl.setLocalCSMatrix(Matrix3D::gHI);
        glColor3ub(200, 180, 40);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, v.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        s.gl.post_render();
        s.gl.FinishDrawing(nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}

// Composing the five layers on a window.
void BM_ComposeLayers(benchmark::State& state)
{
    Scene& s = TheScene();
    Surface window;
    const HWND hwnd = reinterpret_cast<HWND>(uintptr_t(0x5151));
    for (auto _ : state)
        s.gl.Flush(hwnd);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// Mesa rasterises on threads of its own: frames are timed by the clock.
BENCHMARK(BM_ViewPortDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplayDrawArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeLayers)->Unit(benchmark::kMillisecond)->UseRealTime();
