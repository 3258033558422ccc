// Uniform lights in the view ports: the symbol of each type as the segments
// it draws, the bounds of each type, and the OpenGL preview light against
// the same light set up with direct OpenGL calls.
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lights/tests/SegmentRecorder.h"

#include "platform/opengl.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace lighttest;
using namespace scenetest;

namespace
{
using Light = UniformLightSource3D;

struct LightDeleter
{
    void operator()(Light* l) const { GStreamable::destroy(static_cast<Projector_Manager*>(l)); }
};
using LightPtr = std::unique_ptr<Light, LightDeleter>;

LightPtr MakeLight(Light::LightType type, const Vector3D& at, const Vector3D& target,
                   RGB_Color color = RGB_Color(255, 255, 255), double intensity = 1.0)
{
    LightPtr l(new Light(type, at, target, color, intensity));
    l->set_targeted(false);
    return l;
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Distance of p from the line through o along the unit vector u.
double FromAxis(const Vector3D& p, const Vector3D& o, const Vector3D& u)
{
    const Vector3D q = p - o;
    return (q - u * (q & u)).length();
}

class Refusing : public ObjectSelector
{
public:
    bool get_color(RGB_Color&, G3D_Object*, int) override { return false; }
};
} // namespace

TEST(LightSymbols, APointLightIsTheOctahedronAtEightPixels)
{
    const Vector3D P(10, 20, 30);
    LightPtr l = MakeLight(Light::Point, P, Vector3D(0, 0, 0));
    const struct
    {
        double pixel;
        float focus;
        double size; // of a pixel at the light
    } views[] = {
        {1.0, 0.0f, 1.0},
        {0.25, 0.0f, 0.25},
        {0.5, 10.0f, 0.5 * (30 / 10.0 + 1)}, // perspective: 30 before the window
    };
    for (const auto& view : views)
    {
        // Drawn in the light's frame, as the view ports do.
        SegmentRecorder r(view.pixel, view.focus);
        r.setLocalCSMatrix(l->make_global());
        l->draw(r, RendererType::Skeleton);
        const double pixel = view.size;
        ASSERT_EQ(r.lines.size(), 12u) << pixel;
        // Every edge joins vertices on two different axes; twelve such
        // pairs of the six vertices are all the octahedron's edges.
        std::set<std::pair<int, int>> edges;
        for (const Segment& s : r.lines)
        {
            int ends[2] = {-1, -1};
            for (int e = 0; e < 2; ++e)
                for (int k = 0; k < 6; ++k)
                {
                    Vector3D v(0, 0, 0);
                    (k < 2 ? v.x : k < 4 ? v.y : v.z) = (k % 2 ? -8 : 8) * pixel;
                    if (Distance(e ? s.b : s.a, P + v) < 1e-9)
                        ends[e] = k;
                }
            ASSERT_GE(std::min(ends[0], ends[1]), 0) << pixel;
            EXPECT_NE(ends[0] / 2, ends[1] / 2) << pixel;
            edges.insert(std::minmax(ends[0], ends[1]));
        }
        EXPECT_EQ(edges.size(), 12u) << pixel;
    }

    // Targeted: a line to the target too, in the light's frame.
    l->set_targeted(true);
    SegmentRecorder r;
    l->draw(r, RendererType::Wireframe);
    ASSERT_EQ(r.lines.size(), 13u);
    EXPECT_LT(Distance(r.lines[0].a, Vector3D(0, 0, 0)), 1e-12);
    EXPECT_LT(Distance(r.lines[0].b, Vector3D(-10, -20, -30)), 1e-12);

    // Nothing for the shaded types, nor when the selector does not draw it.
    for (RendererType type :
         {RendererType::OpenGL, RendererType::SoftwareVertex, RendererType::SoftwarePixel})
    {
        SegmentRecorder none;
        l->draw(none, type);
        EXPECT_TRUE(none.lines.empty()) << int(type);
    }
    Refusing refusing;
    ObjectSelector::Install(&refusing);
    SegmentRecorder refused;
    l->draw(refused, RendererType::BoundingBoxes);
    ObjectSelector::Install(nullptr);
    EXPECT_TRUE(refused.lines.empty());
}

TEST(LightSymbols, ASpotDrawsThirtyTwoPlusFourLinesPerCone)
{
    // Cones of 90 degrees at distance 1: straight down (the light's up
    // along its axis) and sideways.
    for (const Vector3D& T : {Vector3D(0, 0, -1), Vector3D(0.6, 0, 0.8)})
    {
        LightPtr spot = MakeLight(Light::Spot, Vector3D(5, 5, 1), Vector3D(5, 5, 1) + T);
        spot->setFalloff(M_PI / 2);
        spot->setHotspot(0.5);

        spot->set_show_cone(false);
        SegmentRecorder small;
        spot->draw(small, RendererType::Skeleton);
        ASSERT_EQ(small.lines.size(), 32u + 4u);

        spot->set_show_cone(true);
        SegmentRecorder r;
        spot->draw(r, RendererType::Skeleton);
        // The small cone, the hot-spot cone, the fall-off cone with its tick.
        ASSERT_EQ(r.lines.size(), 3 * (32u + 4u) + 1);
        const struct
        {
            size_t first;
            Vector3D axis;
            double radius;
        } cones[] = {
            {0, 16.0 * T, 16.0}, // 16 pixels long, its radius tan(45°) of that
            {36, T, std::tan(0.25)},
            {72, T, 1.0},
        };
        for (const auto& c : cones)
        {
            // The circle around the axis end, across the axis.
            for (size_t i = c.first; i < c.first + 32; ++i)
                for (const Vector3D& p : {r.lines[i].a, r.lines[i].b})
                {
                    EXPECT_NEAR(Distance(p, c.axis), c.radius, 1e-12) << i;
                    EXPECT_NEAR((p - c.axis) & T, 0.0, 1e-12) << i;
                }
            EXPECT_LT(Distance(r.lines[c.first].b, r.lines[c.first + 1].a), 1e-12);
            for (size_t i = c.first + 32; i < c.first + 36; ++i)
            {
                EXPECT_LT(r.lines[i].a.length(), 1e-12) << i;
                EXPECT_NEAR(Distance(r.lines[i].b, c.axis), c.radius, 1e-12) << i;
            }
        }
        // The tick continues the fall-off circle outwards by a tenth.
        const Segment& tick = r.lines.back();
        EXPECT_NEAR(Distance(tick.a, T), 1.0, 1e-12);
        EXPECT_NEAR(Distance(tick.b - T, 1.1 * (tick.a - T)), 0.0, 1e-12);
    }
}

TEST(LightSymbols, DirectedLightsDrawTheArrowTheBeamAndTheCylinders)
{
    LightPtr l = MakeLight(Light::Parallel, Vector3D(0, 0, 50), Vector3D(0, 0, 0));
    l->set_show_cone(false);
    SegmentRecorder arrow;
    l->draw(arrow, RendererType::Skeleton);
    ASSERT_EQ(arrow.lines.size(), 17u);
    // The arrow's tip, 16 pixels along -y, is turned towards the target.
    bool tip = false;
    for (const Segment& s : arrow.lines)
        tip = tip || Distance(s.b, Vector3D(0, 0, -16)) < 1e-12;
    EXPECT_TRUE(tip);

    l->set_show_cone(true);
    SegmentRecorder beam;
    l->draw(beam, RendererType::Skeleton);
    ASSERT_EQ(beam.lines.size(), 17u + 4 + 4);
    for (size_t i = 17; i < 21; ++i)
    {
        EXPECT_NEAR((beam.lines[i].b - beam.lines[i].a).length(), 50.0, 1e-12) << i;
        EXPECT_NEAR(FromAxis(beam.lines[i].a, Vector3D(), Vector3D(0, 0, 1)), 8.0, 1e-12) << i;
    }

    // A volumetric light adds its two cylinders from the light to the
    // target, in world coordinates, and gives the renderer its frame back.
    l->setLightType(Light::Volumetric);
    l->setRadius(30);
    l->setHotRadius(10);
    l->set_loc_matr(Matrix3D::shift(Vector3D(7, -3, 50)));
    const Vector3D E = l->get_eye(), Tw = l->get_target();
    ASSERT_LT(Distance(E, Vector3D(7, -3, 50)), 1e-9); // a beam starts at the light
    const Vector3D axis = (Tw - E).normalized();
    SegmentRecorder r;
    const Matrix3D local = Matrix3D::shift(Vector3D(7, -3, 50));
    r.setLocalCSMatrix(local);
    l->draw(r, RendererType::Skeleton);
    EXPECT_EQ(r.fromLocalToWorld().forward(), local);
    ASSERT_EQ(r.lines.size(), 25u + 2 * (2 * 36 + 4));
    int along[2] = {0, 0};
    for (size_t i = 25; i < r.lines.size(); ++i)
    {
        const Segment& s = r.lines[i];
        EXPECT_FALSE(s.colored);
        const double d = FromAxis(s.a, E, axis);
        EXPECT_TRUE(std::fabs(d - 30) < 1e-9 || std::fabs(d - 10) < 1e-9) << d;
        EXPECT_NEAR(FromAxis(s.b, E, axis), d, 1e-9);
        for (const Vector3D& p : {s.a, s.b})
            EXPECT_TRUE(Distance(p, E) <= d + 1e-9 || std::fabs((p - Tw) & axis) < 1e-9);
        if (std::fabs(((s.b - s.a) & axis) - (Tw - E).length()) < 1e-9)
            ++along[d > 20];
    }
    EXPECT_EQ(along[0], 4);
    EXPECT_EQ(along[1], 4);
}

TEST(LightSymbols, BoundsOfEachType)
{
    // A point light's box is the unit cube around it.
    LightPtr point = MakeLight(Light::Point, Vector3D(10, 20, 30), Vector3D(0, 0, 0));
    const GBox cube = point->bounding_box();
    EXPECT_LT(Distance(cube.getOrigin(), Vector3D(-0.5, -0.5, -0.5)), 1e-12);
    EXPECT_LT(Distance(cube.getX(), Vector3D(1, 0, 0)), 1e-12);
    EXPECT_LT(Distance(cube.getY(), Vector3D(0, 1, 0)), 1e-12);
    EXPECT_LT(Distance(cube.getZ(), Vector3D(0, 0, 1)), 1e-12);

    // A parallel light's box spans the light and its target.
    LightPtr parallel = MakeLight(Light::Parallel, Vector3D(4, 0, 10), Vector3D(0, 2, 0));
    const GBasicBox spanned = parallel->bounding_box().bounds();
    EXPECT_LT(Distance(spanned.origin(), Vector3D(-4, 0, -10)), 1e-12);
    EXPECT_LT(Distance(spanned.opposite(), Vector3D(0, 2, 0)), 1e-12);

    // Spot and volumetric lights: a square prism from the target to the
    // light, as wide as the cone at the target or the cylinder.
    const struct
    {
        Light::LightType type;
        double width;
    } cases[] = {
        {Light::Spot, 2 * 10 * std::tan(0.5)},
        {Light::Volumetric, 2 * 30.0},
    };
    for (const auto& c : cases)
    {
        LightPtr l = MakeLight(c.type, Vector3D(0, 0, 10), Vector3D(0, 0, 0));
        l->setFalloff(1.0);
        l->setRadius(30);
        const GBox box = l->bounding_box();
        EXPECT_NEAR(box.getXlen(), c.width, 1e-6) << c.type;
        EXPECT_NEAR(box.getYlen(), c.width, 1e-6) << c.type;
        EXPECT_LT(Distance(box.getZ(), Vector3D(0, 0, 10)), 1e-12) << c.type;
        EXPECT_LT(Distance(box.getCenter(), Vector3D(0, 0, -5)), 1e-12) << c.type;
    }
}

namespace
{
/// An OpenGL preview renderer that checks every line it is given.
class CheckedPreview : public OpenGLRenderer
{
public:
    CheckedPreview() : OpenGLRenderer(100.0, RGB_Color(0, 0, 0))
    {
        setProjectorInfo(rendertest::PixelAlignedView(W, H));
        SetWindow(nullptr);
    }
    ~CheckedPreview() override { FinishDrawing(nullptr); }
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override
    {
        ++lines;
        finite = finite && Finite(a) && Finite(b);
        OpenGLRenderer::putLine(a, b, c);
    }
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        ++lines;
        finite = finite && Finite(a) && Finite(b);
        OpenGLRenderer::putLine(a, b);
    }
    using OpenGLRenderer::putLine;

    /// A white plane at depth 5 over the whole view, facing the eye.
    void Plane()
    {
        const Vector3D corners[2][3] = {{{0, 0, 5}, {W, 0, 5}, {0, H, 5}},
                                        {{W, 0, 5}, {W, H, 5}, {0, H, 5}}};
        for (const auto& tri : corners)
        {
            GRenderablePolygon t(3);
            for (int i = 0; i < 3; ++i)
            {
                t.at(i)->position = tri[i];
                t.at(i)->normal = Vector3D(0, 0, -1);
                t.at(i)->output.color = GFColor(1, 1, 1);
            }
            putPolygon(t, GRenderer::kInsideView, GRenderer::kBothSides);
        }
    }
    std::vector<RGB_Color> Picture()
    {
        std::vector<RGB_Color> p;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                p.push_back(getOldColor(x, y));
        return p;
    }

    int lines = 0;
    bool finite = true;
};

bool Finite(const GLfloat* v, int n)
{
    return std::all_of(v, v + n, [](GLfloat f) { return std::isfinite(f); });
}
} // namespace

TEST(LightPreview, PointAndParallelLightsMatchDirectGLLights)
{
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    const Vector3D P(40, 10, -60);
    const RGB_Color color(200, 150, 100);
    const double intensity = 0.8;
    for (Light::LightType type : {Light::Point, Light::Parallel})
    {
        LightPtr l = MakeLight(type, P, Vector3D(32, 24, 5), color, intensity);
        // A turned frame: the preview light is placed in the light's frame.
        l->set_loc_matr(Matrix3D::shift(P) * Matrix3D::rot(Vector3D(1, 1, 0), 0.7));

        CheckedPreview p;
        p.pre_render(0);
        l->hw_draw(p, RendererType::OpenGL);
        EXPECT_EQ(p.get_number_light_source(), 1);
        p.setLocalCSMatrix(Matrix3D());
        p.Plane();
        const std::vector<RGB_Color> preview = p.Picture();
        p.post_render();

        // The same light set up directly; a far light stands 100 times the
        // far distance away towards it.
        p.pre_render(0);
        p.setLocalCSMatrix(Matrix3D());
        const Vector3D at = type == Light::Point ? P : P + 100.0 * 100.0 * P.normalized();
        const GLfloat black[4] = {0, 0, 0, 1};
        const GLfloat c[4] = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1};
        const GLfloat position[4] = {GLfloat(at.x), GLfloat(at.y), GLfloat(at.z), 1};
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
        glLightfv(GL_LIGHT0, GL_SPECULAR, c);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, GLfloat(1 / intensity));
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
        p.Plane();
        const std::vector<RGB_Color> direct = p.Picture();
        glDisable(GL_LIGHT0);
        p.post_render();

        // Unlit, for scale.
        p.pre_render(0);
        p.setLocalCSMatrix(Matrix3D());
        p.Plane();
        const RGB_Color unlit = p.getOldColor(W / 2, H / 2);
        p.post_render();

        ASSERT_EQ(preview.size(), direct.size());
        int worst = 0;
        for (size_t i = 0; i < preview.size(); ++i)
            worst = std::max({worst, std::abs(preview[i].red - direct[i].red),
                              std::abs(preview[i].green - direct[i].green),
                              std::abs(preview[i].blue - direct[i].blue)});
        EXPECT_LE(worst, 1) << type;
        const RGB_Color centre = preview[size_t(H / 2 * W + W / 2)];
        EXPECT_GT(centre.red, unlit.red + 40) << type;
        EXPECT_GT(centre.red, centre.blue + 20) << type;
    }
}

TEST(LightPreview, NoConeNoIntensityAndNoDistanceSendNoNaNToOpenGL)
{
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    struct Case
    {
        const char* what;
        Light::LightType type;
        Vector3D at, target;
        double intensity;
    };
    const Case cases[] = {
        {"spot of no cone", Light::Spot, {10, 20, -30}, {30, 24, 5}, 1.0},
        {"spot on its target", Light::Spot, {10, 20, -30}, {10, 20, -30}, 1.0},
        {"beam on its target", Light::Volumetric, {10, 20, -30}, {10, 20, -30}, 1.0},
        {"parallel at the origin", Light::Parallel, {0, 0, 0}, {0, 0, 5}, 1.0},
        {"point of no intensity", Light::Point, {10, 20, -30}, {0, 0, 0}, 0.0},
    };
    for (const Case& c : cases)
    {
        LightPtr l = MakeLight(c.type, c.at, c.target, RGB_Color(255, 255, 255), c.intensity);
        l->setFalloff(0.0);
        l->set_targeted(true);
        CheckedPreview p;
        p.pre_render(0);
        for (RendererType type : {RendererType::BoundingBoxes, RendererType::Skeleton,
                                  RendererType::Wireframe, RendererType::OpenGL})
            l->hw_draw(p, type);
        EXPECT_GT(p.lines, 0) << c.what;
        EXPECT_TRUE(p.finite) << c.what;
        ASSERT_EQ(p.get_number_light_source(), 1) << c.what;
        GLfloat v[4];
        for (GLenum name : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION})
        {
            glGetLightfv(GL_LIGHT0, name, v);
            EXPECT_TRUE(Finite(v, 4)) << c.what << " " << name;
        }
        glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v);
        EXPECT_TRUE(Finite(v, 3)) << c.what;
        for (GLenum name : {GL_SPOT_CUTOFF, GL_SPOT_EXPONENT, GL_CONSTANT_ATTENUATION,
                            GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION})
        {
            glGetLightfv(GL_LIGHT0, name, v);
            EXPECT_TRUE(Finite(v, 1)) << c.what << " " << name;
        }
        glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, v);
        EXPECT_FLOAT_EQ(v[0], c.intensity == 0.0 ? 1e10f : 1.0f) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        p.post_render();

        // Neither a switched-off nor a hidden light joins the preview.
        for (int step = 0; step < 2; ++step)
        {
            if (step == 0)
                l->powerOn(false);
            else
            {
                l->powerOn(true);
                l->set_state(1, 0);
            }
            p.pre_render(0);
            l->hw_draw(p, RendererType::OpenGL);
            EXPECT_EQ(p.get_number_light_source(), 0) << c.what << step;
            p.post_render();
        }
    }
}
