// The final rendering of the stored demo project, as the program opens it
// (its ground, blocks, trees, lake, clouded sky, fog and shadowed sun),
// through its camera at 1280 x 960 writing BMP files on 1, 2, 4 and 7
// threads, beside llvmpipe drawing the project's ground, block and lake
// triangles through the same camera with as many of its own threads
// (LP_NUM_THREADS, a child process each).
// The run ends with both frame rates, both speed-ups over their own
// one-thread time, the frame time outside the strips and the processor time
// per frame.
// Not the same work, so no ratio of the speeds is printed: llvmpipe's frame
// lights the project's triangles per pixel by the demo's Phong terms and
// sun, with the sun's shadow through a depth map, the ground coloured by
// three octaves of noise through the demo's gradient, the smooth-step fog
// at the same distances, a sky of three-octave noise clouds behind, the
// lake mirroring the scene by a second pass, written as the same BMP file;
// but it draws no trees, resolves 4 samples a pixel against our 32, and
// takes one depth comparison a shadow where the sun's filter weighs up to
// 49 taps. Its speed-up over its own one-thread time, on the same threads
// in the same run, is the machine's reference for ours.
#include "app/shell/CMRVScene.h"
#include "base/GDynamicLinkLibrary.h"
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
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/benchmarks/FrameScaling.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kDemoWidth = 1280, kDemoHeight = 960;
constexpr unsigned long kDemoMarkedForRendering = 0x1000;

/// The folder of this process's pictures, removed at its end (kept when
/// MRV_TEST_KEEP is set); empty when it could not be made.
const std::string& DemoFolder()
{
    static const mrvtest::ScratchFolder folder("mrv-stored-demo-");
    return folder.path();
}

/// The stored demo loaded by the application's document, its camera marked
/// for rendering at 1280 x 960 writing BMP files into the scratch folder.
struct StoredDemo
{
    StoredDemo()
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        // The demo's camera names the JPEG writer: the project reads only
        // with the codec loaded.
        static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
        document = std::make_unique<CMRVScene>();
        if (!document->loadProject(MRV_STORED_DEMO))
        {
            failure = std::string("the demo does not load: ") + document->get_load_error().c_str();
            return;
        }
        GCollection cameras(10, 10, false);
        Camera::GetCameraList(cameras);
        for (long i = 0; i < cameras.getCount() && !camera; ++i)
            if (auto* c = static_cast<Camera*>(cameras.at(i));
                c && c->get_state(kDemoMarkedForRendering))
                camera = c;
        if (!camera)
        {
            failure = "the demo has no camera marked for rendering";
            return;
        }
        camera->set_viewport_resolution(kDemoWidth, kDemoHeight);
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        f->set_filename(GFile((DemoFolder() + "/demo.bmp").c_str()), false);
        list.insert(f);
        camera->set_output_formats(list);
        camera->set_output_overwrite(true);
        recorder = std::make_unique<GRecorder>(document->get_controller());
        if (!recorder->prepare_to_recording(true))
        {
            failure = "the recording does not start";
            recorder.reset();
            return;
        }
        // The whole scene, as the port of the camera's window shows it.
        if (WorldViewPort* port = camera->GetWVP(0))
        {
            G3D_ObjectListToRender objects;
            objects.mask(G3D_ObjectListToRender::WithSubObjects);
            objects.insert(document.get());
            port->set_rendering_list(objects);
        }
    }
    ~StoredDemo()
    {
        if (recorder)
            recorder->end_of_recording();
    }
    bool frame() { return recorder && recorder->record(1, true); }

    std::unique_ptr<CMRVScene> document;
    Camera* camera = nullptr;
    std::unique_ptr<GRecorder> recorder;
    std::string failure;
};

mrvbench::FrameCosts gCosts;

// ---- llvmpipe ------------------------------------------------------------------------------

/// The demo's colours and terms (app/demo/MakeDemo.cpp), as the shaders
/// below take them.
const char* const kDemoCommon = R"(#version 120
const vec3 sun = vec3(1.0, 0.957, 0.863);
const vec3 ambient = vec3(0.3, 0.33, 0.38);
const vec3 fogColour = vec3(0.78, 0.82, 0.88);
float hash(vec3 p)
{
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x)
{
    vec3 i = floor(x), f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float octaves(vec3 x)
{
    return 0.5333 * noise(x) + 0.2667 * noise(2.0 * x) + 0.1333 * noise(4.0 * x);
}
)";

const char* const kDemoVertexShader = R"(#version 120
varying vec3 P;
varying vec3 N;
varying vec4 S;
void main()
{
    P = gl_Vertex.xyz;
    N = gl_Normal;
    S = gl_TextureMatrix[0] * gl_Vertex;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
})";

/// Phong per pixel with the object's terms in the colour's alpha: 1 the
/// ground (noise colours; 0.8, 0.6, 0.05, 8), else a block (0.7, 0.6, 0.2,
/// 12), shadowed through the sun's depth map and fogged by depth.
std::string DemoFragmentShader(const Vector3D& toSun, const Vector3D& eye, const Vector3D& view)
{
    char text[4096];
    std::snprintf(text, sizeof text, R"(
uniform sampler2D depthMap;
varying vec3 P;
varying vec3 N;
varying vec4 S;
const vec3 L = vec3(%f, %f, %f);
const vec3 E = vec3(%f, %f, %f);
const vec3 V = vec3(%f, %f, %f);
vec3 gradient(float t)
{
    vec3 a = vec3(0.376, 0.588, 0.235), b = vec3(0.275, 0.463, 0.188);
    vec3 c = vec3(0.549, 0.463, 0.282), d = vec3(0.808, 0.784, 0.737);
    return t < 0.3 ? mix(a, b, t / 0.3) : t < 0.6 ? mix(b, c, (t - 0.3) / 0.3)
                                                   : mix(c, d, (t - 0.6) / 0.4);
}
void main()
{
    bool ground = gl_Color.a > 0.5;
    vec3 albedo = ground ? gradient(clamp(octaves(P * vec3(0.04, 0.04, 0.12)), 0.0, 1.0))
                         : gl_Color.rgb;
    float ka = ground ? 0.8 : 0.7, ks = ground ? 0.05 : 0.2, e = ground ? 8.0 : 12.0;
    vec3 n = normalize(N);
    vec3 s = S.xyz / S.w;
    float lit = texture2D(depthMap, s.xy).r + 0.002 < s.z ? 0.0 : 1.0;
    float d = max(dot(n, L), 0.0) * lit;
    vec3 r = reflect(-L, n);
    float h = pow(max(dot(r, normalize(E - P)), 0.0), e) * lit;
    vec3 c = albedo * (ka * ambient + 0.6 * d * sun) + ks * h * sun;
    float k = dot(P - E, V) / 300.0;
    c = k > 1.0 ? fogColour : mix(c, fogColour, k * k * (3.0 - 2.0 * k));
    gl_FragColor = vec4(c, 1.0);
})",
                  toSun.x, toSun.y, toSun.z, eye.x, eye.y, eye.z, view.x, view.y, view.z);
    return std::string(kDemoCommon) + text;
}

/// The sky behind: blue towards the top, clouds of three octaves of noise.
const char* const kSkyFragment = R"(
void main()
{
    vec2 q = gl_FragCoord.xy / vec2(1280.0, 960.0);
    vec3 blue = mix(vec3(0.62, 0.74, 0.9), vec3(0.45, 0.62, 0.85), q.y);
    float c = smoothstep(0.45, 0.75, octaves(vec3(q.x * 6.0, 2.0 / (0.05 + q.y), 0.5)));
    gl_FragColor = vec4(mix(blue, vec3(0.96), c), 1.0);
})";

const char* const kSkyVertex = R"(#version 120
void main() { gl_Position = gl_Vertex; })";

/// The triangles the demo holds: its height-field ground and its polygon
/// meshes, corners with normals, alpha 1 on the ground; apart, its lake's
/// triangles in the world and the lake's height.
struct DemoTriangles
{
    std::vector<float> xyz, normals, colours;
    std::vector<float> lake;
    double lakeHeight = 0;
    void add(const Vector3D& p, const Vector3D& n, float r, float g, float b, float a)
    {
        xyz.insert(xyz.end(), {float(p.x), float(p.y), float(p.z)});
        normals.insert(normals.end(), {float(n.x), float(n.y), float(n.z)});
        colours.insert(colours.end(), {r, g, b, a});
    }
};

DemoTriangles CollectDemoTriangles()
{
    DemoTriangles t;
    static const std::map<std::string, std::array<float, 3>> kBlockColours = {
        {"Red block", {200 / 255.0f, 60 / 255.0f, 40 / 255.0f}},
        {"Yellow block", {220 / 255.0f, 190 / 255.0f, 60 / 255.0f}},
        {"Blue block", {50 / 255.0f, 90 / 255.0f, 200 / 255.0f}},
    };
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        if (auto* water = dynamic_cast<WaterSurface*>(o))
        {
            const Matrix3D world = water->get_loc_matr();
            for (unsigned short i = 0; i + 1 < water->get_nu(); ++i)
                for (unsigned short j = 0; j + 1 < water->get_nv(); ++j)
                    for (const auto& [a, b] :
                         {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
                    {
                        const Vector3D p = world * water->get_vertex((unsigned short)(i + a),
                                                                     (unsigned short)(j + b));
                        t.lake.insert(t.lake.end(), {float(p.x), float(p.y), float(p.z)});
                        t.lakeHeight = p.z;
                    }
        }
        else if (auto* ground = dynamic_cast<ZMatrix*>(o))
        {
            for (unsigned short i = 0; i + 1 < ground->get_nu(); ++i)
                for (unsigned short j = 0; j + 1 < ground->get_nv(); ++j)
                    for (const auto& [a, b] :
                         {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
                    {
                        const auto u = (unsigned short)(i + a), v = (unsigned short)(j + b);
                        t.add(ground->get_vertex(u, v), ground->Normal(u, v), 0, 0, 0, 1);
                    }
        }
        else if (auto* mesh = dynamic_cast<PolyMesh*>(o))
        {
            const auto found = kBlockColours.find(mesh->get_label() ? mesh->get_label() : "");
            const std::array<float, 3> c =
                found != kBlockColours.end() ? found->second : std::array<float, 3>{1, 1, 1};
            const TGVector<Vector3D>& vertices = mesh->get_vertices();
            const TGVector<PolygonData>& faces = mesh->get_polygons();
            for (long f = 0; f < faces.getCount(); ++f)
            {
                const PolygonData& face = faces[f];
                for (long k = 1; k + 1 < face.corners(); ++k)
                    for (long corner : {0L, k, k + 1})
                        t.add(vertices[face.m_vertex_indices[corner]], face.m_normal, c[0], c[1],
                              c[2], 0);
            }
        }
    }
    return t;
}

/// The lake's colour as the demo's ambient light shows it through its
/// ambient term (app/demo/MakeDemo.cpp: colour 60, 90, 120; Ka 0.15).
constexpr float kLakeAmbientTerm = 0.15f;
const float kLakeShown[3] = {60 / 255.0f * 0.3f * kLakeAmbientTerm,
                             90 / 255.0f * 0.33f * kLakeAmbientTerm,
                             120 / 255.0f * 0.38f * kLakeAmbientTerm};

/// A row-major matrix as OpenGL's column-major one.
void LoadDemoMatrix(const Matrix3D& m)
{
    GLdouble column[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            column[4 * c + r] = m.elem(r, c);
    glLoadMatrixd(column);
}

/// The demo's frame as llvmpipe draws it: the GL objects and matrices of
/// one run, and its stages (the sun's depth map, the lit scene, the lake's
/// reflection).
class LlvmpipeDemoFrame
{
public:
    /// The sun's depth map is this wide (and as high as the frame).
    static constexpr int kMap = 1024;

    LlvmpipeDemoFrame(const DemoTriangles& tris, const ProjectorInfo& info, const Projector& view)
        : m_tris(tris), m_info(info), m_count(GLsizei(tris.xyz.size() / 3)),
          m_lakeCount(GLsizei(tris.lake.size() / 3))
    {
        // As the preview renderer projects (OpenGLRenderer::recalculate_matrices).
        m_near = info.focus_distance() != 0 ? info.focus_distance() : 0.0001;
        m_camera = Matrix3D::shift(Vector3D(0, 0, -m_near)) * view.fromLocalToViewport().forward();
    }
    ~LlvmpipeDemoFrame()
    {
        if (m_depthMap)
            glDeleteTextures(1, &m_depthMap);
        if (m_fbo)
            MrvGLDeleteMultisampleTarget(m_fbo);
    }

    /// The programs, the multisample target and the sun's view; false (and
    /// said why) when one is missing.
    bool prepare(const Vector3D& eye, const Vector3D& target)
    {
        using UseProgram = void (*)(GLuint);
        m_useProgram = reinterpret_cast<UseProgram>(wglGetProcAddress("glUseProgram"));
        m_fbo = MrvGLCreateMultisampleTarget(kDemoWidth, kDemoHeight, 4);
        const Vector3D toSun = Vector3D(80, 40, 45).normalized();
        const Vector3D look = (target - eye).normalized();
        m_sky =
            mrvbench::BuildProgram(kSkyVertex, (std::string(kDemoCommon) + kSkyFragment).c_str());
        const std::string fragment = DemoFragmentShader(toSun, eye, look);
        m_lit = mrvbench::BuildProgram(kDemoVertexShader, fragment.c_str());
        if (!m_fbo || !m_sky || !m_lit || !m_useProgram)
        {
            std::fprintf(stderr, "llvmpipe: no %s\n",
                         m_fbo ? "shader program" : "multisample target");
            return false;
        }
        // The sun's depth map: a parallel view along the sun over the scene.
        glGenTextures(1, &m_depthMap);
        glBindTexture(GL_TEXTURE_2D, m_depthMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, kMap, kDemoHeight, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-190, 190, -190, 190, -400, 400);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(toSun.x, toSun.y, toSun.z, 0, 0, 0, 0, 0, 1);
        glGetDoublev(GL_MODELVIEW_MATRIX, m_sunModel);
        glGetDoublev(GL_PROJECTION_MATRIX, m_sunProjection);
        return true;
    }

    /// One frame into the multisample target, resolved.
    void draw()
    {
        sceneArrays();
        drawSunDepths();
        drawLitScene();
        if (m_lakeCount > 0)
            drawLake();
        MrvGLResolveMultisampleTarget(m_fbo, kDemoWidth, kDemoHeight);
    }

private:
    void sceneArrays()
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_tris.xyz.data());
        glNormalPointer(GL_FLOAT, 0, m_tris.normals.data());
        glColorPointer(4, GL_FLOAT, 0, m_tris.colours.data());
    }
    void lakeArrays()
    {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_tris.lake.data());
    }
    /// The sky over the whole frame (its program ignores the matrices).
    void skyQuad()
    {
        m_useProgram(m_sky);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
    /// The depth map, drawn into the plain framebuffer and copied; the
    /// lake casts no shadow.
    void drawSunDepths()
    {
        MrvGLBindMultisampleTarget(0);
        m_useProgram(0);
        glViewport(0, 0, kMap, kDemoHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(m_sunProjection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(m_sunModel);
        glEnable(GL_DEPTH_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, m_count);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, m_depthMap);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kMap, kDemoHeight);
    }
    /// The frame: sky, then the lit triangles.
    void drawLitScene()
    {
        MrvGLBindMultisampleTarget(m_fbo);
        glViewport(0, 0, kDemoWidth, kDemoHeight);
        glEnable(GL_MULTISAMPLE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        skyQuad();
        glEnable(GL_DEPTH_TEST);
        m_useProgram(m_lit);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslated(0.5, 0.5, 0.5);
        glScaled(0.5, 0.5, 0.5);
        glMultMatrixd(m_sunProjection);
        glMultMatrixd(m_sunModel);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(m_info.getLeft(), m_info.getRight(), m_info.getBottom(), m_info.getTop(), m_near,
                  m_near + 5000);
        glMatrixMode(GL_MODELVIEW);
        LoadDemoMatrix(m_camera);
        glDrawArrays(GL_TRIANGLES, 0, m_count);
    }
    /// The lake's pixels: the sky and the scene mirrored in its plane, and
    /// its own colour over them.
    void drawLake()
    {
        // The lake's visible pixels get alpha 0.
        m_useProgram(0);
        lakeArrays();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glColor4f(0, 0, 0, 0);
        glDrawArrays(GL_TRIANGLES, 0, m_lakeCount);
        // The sky and every triangle mirrored in the lake's plane, kept
        // only there.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
        glDisable(GL_DEPTH_TEST);
        skyQuad();
        glEnable(GL_DEPTH_TEST);
        m_useProgram(m_lit);
        sceneArrays();
        glTranslated(0, 0, 2 * m_tris.lakeHeight);
        glScaled(1, 1, -1);
        glDrawArrays(GL_TRIANGLES, 0, m_count);
        // The lake's own colour added over its pixels.
        LoadDemoMatrix(m_camera);
        m_useProgram(0);
        lakeArrays();
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        glColor4f(kLakeShown[0], kLakeShown[1], kLakeShown[2], 1);
        glDrawArrays(GL_TRIANGLES, 0, m_lakeCount);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    const DemoTriangles& m_tris;
    const ProjectorInfo m_info;
    const GLsizei m_count, m_lakeCount;
    double m_near = 0;
    Matrix3D m_camera;
    void (*m_useProgram)(GLuint) = nullptr;
    GLuint m_fbo = 0, m_sky = 0, m_lit = 0, m_depthMap = 0;
    GLdouble m_sunModel[16] = {}, m_sunProjection[16] = {};
};

/// The demo's frame drawn by llvmpipe: the sun's depth map, then the sky
/// and the triangles through the camera's projection into a 4-sample
/// framebuffer, resolved and written as a BMP file. Seconds per frame
/// (median of `frames`), or a negative value.
double LlvmpipeDemoSeconds(int frames)
{
    StoredDemo demo; // for its camera's view and its triangles only
    WorldViewPort* port = demo.camera ? demo.camera->GetWVP(0) : nullptr;
    if (!port)
    {
        std::fprintf(stderr, "llvmpipe: %s\n", demo.failure.c_str());
        return -1;
    }
    const DemoTriangles tris = CollectDemoTriangles();
    const ProjectorInfo info = port->getProjectorInfo();
    Projector view;
    view.setProjectorInfo(info);
    mrvbench::GLMemoryTarget target(kDemoWidth, kDemoHeight);
    if (!target.ready())
    {
        std::fprintf(stderr, "llvmpipe: no context\n");
        return -1;
    }
    LlvmpipeDemoFrame frame(tris, info, view);
    if (!frame.prepare(demo.camera->get_center(), demo.camera->GetTarget()))
        return -1;
    const std::string file = DemoFolder() + "/llvmpipe.bmp";
    std::vector<double> times;
    for (int k = 0; k <= frames; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        frame.draw();
        glFinish();
        if (!target.writeBMP(file))
            return -1;
        if (k > 0) // the first frame builds the renderer's code
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void StoredDemoFrame(benchmark::State& state)
{
    const int threads = int(state.range(0));
    StoredDemo demo;
    if (!demo.failure.empty())
    {
        state.SkipWithError(demo.failure.c_str());
        return;
    }
    // After the loading: the project's stored preferences set the count.
    GForkRendering::m_CPUNumber = threads;
    if (!demo.frame()) // once untimed
    {
        state.SkipWithError("the frame was not rendered");
        return;
    }
    mrvbench::TimeFrames(state, threads, gCosts, [&] { return demo.frame(); });
}
} // namespace

int main(int argc, char** argv)
{
    const mrvtest::MessageBoxAnswer yes(IDYES);
    return mrvbench::RunFrameScaling(
        argc, argv, "StoredDemoFrame", 3, DemoFolder(), [] { return LlvmpipeDemoSeconds(3); },
        StoredDemoFrame, gCosts, mrvbench::kDemoFrameGoals, false);
}
