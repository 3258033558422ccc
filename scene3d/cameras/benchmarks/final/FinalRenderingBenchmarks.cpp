// A final rendering at 1280 x 960 of what the demo project once rendered,
// its hilly ground alone under a parallel sun, through the demo's camera
// (A-buffer, per-pixel Phong, the picture written as a BMP file) on 1, 2,
// 4 and 7 threads, beside llvmpipe drawing the same ground
// triangles lit per pixel by the same Phong terms into a 4-sample
// framebuffer and writing the same BMP, with as many of its own threads
// (LP_NUM_THREADS in a child process each). The run ends with both
// speed-ups over their own one-thread time, the frame time outside the
// strips (set-up, queue building, resolve hand-off, output) and the
// processor time per frame.
// Same work: the same triangles seen by the same camera, lit per pixel by
// the same Phong terms, resolved over sub-pixel samples (4 against our 32)
// and written as the same BMP file, on as many threads.
#include "image/BMPReaderWriter.h"
#include "math/Projector.h"
#include "platform/fileapi.h"
#include "platform/opengl.h"
#include "platform/processes.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/benchmarks/FrameScaling.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int kWidth = 1280, kHeight = 960;
// The demo's ground: 41 x 41 heights over 100 x 100 around the origin.
constexpr int kGroundPoints = 41;
constexpr float kGroundSize = 100;

/// The folder of this process's pictures, removed at its end (kept when
/// MRV_TEST_KEEP is set); empty when it could not be made.
const std::string& Folder()
{
    static const mrvtest::ScratchFolder folder("mrv-final-");
    return folder.path();
}

double GroundHeight(double x, double y)
{
    return 9 * std::exp(-((x - 10) * (x - 10) + (y - 5) * (y - 5)) / 500) +
           2 * std::sin(x / 9) * std::cos(y / 11);
}

/// What the demo project rendered before its blocks, clouds, fog and
/// shadowed sun came (app/demo/MakeDemo.cpp has them now): its hilly ground
/// under a parallel sun, seen by the demo's camera, here at 1280 x 960
/// writing BMP files.
struct DemoStage
{
    DemoStage() : camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, kWidth, kHeight)
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        constexpr float step = kGroundSize / (kGroundPoints - 1);
        ground = new ProjectableMesh(kGroundPoints, kGroundPoints, -kGroundSize / 2,
                                     -kGroundSize / 2, step, step);
        for (int i = 0; i < kGroundPoints; ++i)
            for (int j = 0; j < kGroundPoints; ++j)
                ground->set(
                    i, j,
                    float(GroundHeight(-kGroundSize / 2 + i * step, -kGroundSize / 2 + j * step)));
        ground->attach(new ConstantColorShader(RGB_Color(96, 140, 64)));
        ground->attach(new PhongPhotometricShader(0.8f, 0.6f, 0.05f, 8.0f));
        scene.insert(ground);
        scene.insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, -40, 70),
                                              Vector3D(0, 0, 0), RGB_Color(255, 244, 220), 1.0));
        scene.set_ambient_color(GFColor(0.3f, 0.33f, 0.38f));
        scene.set_background_color(GFColor(0.45f, 0.62f, 0.85f));

        camera.set_state(0x1000, true);
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        f->set_filename(GFile((Folder() + "/demo.bmp").c_str()), false);
        list.insert(f);
        camera.set_output_formats(list);
        camera.set_output_overwrite(true);
        camera.set_viewport_rendering_type(5);
        camera.movie_recording(true);
        // The whole scene, as a view port shows it.
        if (WorldViewPort* port = camera.GetWVP(0))
        {
            G3D_ObjectListToRender list;
            list.mask(G3D_ObjectListToRender::WithSubObjects);
            list.insert(&scene);
            port->set_rendering_list(list);
        }
    }
    ~DemoStage()
    {
        if (WorldViewPort* port = camera.GetWVP(0))
            port->rendering_list().remove_all();
        camera.movie_recording(false);
    }
    bool frame(long k) { return camera.render_frame(k, true, false); }

    CScene scene;
    ProjectableMesh* ground = nullptr;
    Camera camera;
};

mrvbench::FrameCosts gCosts;

// ---- llvmpipe ------------------------------------------------------------------------------

/// The same Phong terms as the ground's shaders, per pixel, in world space.
const char* const kVertexShader = R"(#version 120
varying vec3 P;
varying vec3 N;
void main()
{
    P = gl_Vertex.xyz;
    N = gl_Normal;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
})";

std::string FragmentShader(const Vector3D& toSun, const Vector3D& eye)
{
    char text[1024];
    std::snprintf(text, sizeof text, R"(#version 120
varying vec3 P;
varying vec3 N;
const vec3 L = vec3(%f, %f, %f);
const vec3 E = vec3(%f, %f, %f);
const vec3 sun = vec3(1.0, 0.957, 0.863);
const vec3 ambient = vec3(0.3, 0.33, 0.38);
const vec3 albedo = vec3(0.376, 0.549, 0.251);
void main()
{
    vec3 n = normalize(N);
    float d = max(dot(n, L), 0.0);
    vec3 r = reflect(-L, n);
    float s = pow(max(dot(r, normalize(E - P)), 0.0), 8.0);
    gl_FragColor = vec4(albedo * (0.8 * ambient + 0.6 * d * sun) + 0.05 * s * sun, 1.0);
})",
                  toSun.x, toSun.y, toSun.z, eye.x, eye.y, eye.z);
    return text;
}

/// The demo's frame drawn by llvmpipe: the ground's triangles through the
/// camera's projection into a 4-sample framebuffer, resolved and written as
/// a BMP file. Seconds per frame (median of `frames`), or a negative value.
double LlvmpipeFrameSeconds(int frames)
{
    DemoStage stage; // for its camera's view and its ground only
    WorldViewPort* port = stage.camera.GetWVP(0);
    if (!port)
        return -1;
    const ProjectorInfo info = port->getProjectorInfo();
    Projector view;
    view.setProjectorInfo(info);
    std::vector<float> xyz, normals;
    for (int i = 0; i + 1 < kGroundPoints; ++i)
        for (int j = 0; j + 1 < kGroundPoints; ++j)
            for (const auto& [a, b] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
            {
                const auto u = (unsigned short)(i + a), v = (unsigned short)(j + b);
                const Vector3D p = stage.ground->get_vertex(u, v);
                const Vector3D n = stage.ground->Normal(u, v);
                xyz.insert(xyz.end(), {float(p.x), float(p.y), float(p.z)});
                normals.insert(normals.end(), {float(n.x), float(n.y), float(n.z)});
            }
    mrvbench::GLMemoryTarget target(kWidth, kHeight);
    if (!target.ready())
    {
        std::fprintf(stderr, "llvmpipe: no context\n");
        return -1;
    }
    const GLuint fbo = MrvGLCreateMultisampleTarget(kWidth, kHeight, 4);
    const Vector3D toSun = Vector3D(60, -40, 70).normalized();
    const std::string fragment = FragmentShader(toSun, Vector3D(-70, -60, 35));
    if (!fbo || !mrvbench::BuildProgram(kVertexShader, fragment.c_str()))
    {
        std::fprintf(stderr, "llvmpipe: no %s\n", fbo ? "shader program" : "multisample target");
        return -1;
    }
    // As the preview renderer projects (OpenGLRenderer::recalculate_matrices).
    const double n = info.focus_distance() != 0 ? info.focus_distance() : 0.0001;
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(info.getLeft(), info.getRight(), info.getBottom(), info.getTop(), n, n + 1000);
    glMatrixMode(GL_MODELVIEW);
    const Matrix3D m = Matrix3D::shift(Vector3D(0, 0, -n)) * view.fromLocalToViewport().forward();
    GLdouble column[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            column[4 * c + r] = m.elem(r, c);
    glLoadMatrixd(column);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_MULTISAMPLE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    const std::string file = Folder() + "/llvmpipe.bmp";
    std::vector<double> times;
    for (int k = 0; k <= frames; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        MrvGLBindMultisampleTarget(fbo);
        glClearColor(0.45f, 0.62f, 0.85f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(xyz.size() / 3));
        MrvGLResolveMultisampleTarget(fbo, kWidth, kHeight);
        glFinish();
        if (!target.writeBMP(file))
            return -1;
        if (k > 0) // the first frame builds the renderer's code
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    MrvGLDeleteMultisampleTarget(fbo);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void DemoFrame(benchmark::State& state)
{
    const int threads = int(state.range(0));
    GForkRendering::m_CPUNumber = threads;
    DemoStage stage;
    long k = 1;
    if (!stage.frame(k++)) // once untimed
    {
        state.SkipWithError("the frame was not rendered");
        return;
    }
    mrvbench::TimeFrames(state, threads, gCosts, [&] { return stage.frame(k++); });
}
} // namespace

int main(int argc, char** argv)
{
    const mrvtest::MessageBoxAnswer yes(IDYES);
    return mrvbench::RunFrameScaling(
        argc, argv, "DemoFrame", 5, Folder(), [] { return LlvmpipeFrameSeconds(5); }, DemoFrame,
        gCosts,
        "the demo's ground alone: the goals of the final frames are the stored demo's "
        "(app_demo_benchmarks)");
}
