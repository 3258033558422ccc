// A post-process layer painted inside one area: the area found through the
// flora contents that lists the shader, the sample's key truncated onto the
// outline's grid, the blend of the layer over the sample or its A-buffer
// element (values worked out here), and what a black layer or a refusing
// condition leaves.
#include "scene3d/meshes/shader/PostProcessShaderInArea.h"

#include "render/ABE.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/Fractal.h"

#include <gtest/gtest.h>

namespace
{
// A layer of one colour and opacity.
class FoamLayer : public PostProcessShaderInArea
{
public:
    FoamLayer(const GFColor& c, float opacity) : m_color(c), m_opacity(opacity) {}
    GFColor get_color(const SurfaceLocalParameters&, GRenderer&) override { return m_color; }
    float get_opacity(const SurfaceLocalParameters&, GRenderer&) override { return m_opacity; }

private:
    GFColor m_color;
    float m_opacity;
};

Polyangle* LayerBox(double x0, double y0, double x1, double y1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(x0, y0), Vector2D(x1, y0), Vector2D(x1, y1), Vector2D(x0, y1)})
        p->add_point_data(v);
    return p;
}

// A flat mesh whose mesh shader holds two areas side by side.
struct LayeredMesh
{
    LayeredMesh() : mesh(new BilinearMesh(2, 2)), shader(new MeshShader("Area Editor"))
    {
        mesh->attach(shader);
        left = add(LayerBox(0, 0, 0.5, 1));
        right = add(LayerBox(0.5, 0, 1, 1));
    }
    ~LayeredMesh()
    {
        mesh->shut_down();
        delete mesh;
    }
    Area* add(Polyangle* region)
    {
        auto* area = new Area(region);
        shader->get_area_collection()->insert_area(area);
        return area;
    }
    BilinearMesh* mesh;
    MeshShader* shader;
    Area* left;
    Area* right;
};

SurfaceLocalParameters LayerSample(float u, float v, const GFColor& c, float opacity)
{
    SurfaceLocalParameters s;
    s.u = u;
    s.v = v;
    s.normal = Vector3D(0, 0, 1);
    s.output.color = c;
    s.output.opacity = opacity;
    return s;
}

void ExpectSameLayerColor(const GFColor& a, const GFColor& b)
{
    EXPECT_NEAR(a.red, b.red, 1e-6);
    EXPECT_NEAR(a.green, b.green, 1e-6);
    EXPECT_NEAR(a.blue, b.blue, 1e-6);
}
} // namespace

TEST(PostProcessInArea, FindsTheAreaWhoseFloraListsItAndItsFractalizers)
{
    LayeredMesh m;
    FoamLayer foam(GFColor(1, 1, 1), 1);
    GRenderer renderer;

    // Listed by nobody: nothing found, every sample left alone.
    foam.prepare_to_draw(m.mesh, renderer);
    EXPECT_EQ(foam.get_area(), nullptr);
    SurfaceLocalParameters s = LayerSample(0.75f, 0.5f, GFColor(0.2f, 0.2f, 0.2f), 1);
    EXPECT_FALSE(foam.doit(s, renderer));
    ExpectSameLayerColor(s.output.color, GFColor(0.2f, 0.2f, 0.2f));
    foam.relax_after_draw(m.mesh, renderer);

    auto* other = new FloraContents("other");
    auto* flora = new FloraContents("foam");
    auto* fractal = new FractalizerContents("rough");
    m.left->add_contents(other);
    m.right->add_contents(fractal);
    m.right->add_contents(flora);
    flora->add_postprocess_shader(&foam);
    m.right->set_area_transition_rate(0.25);
    m.right->set_opacity(0.5);

    foam.prepare_to_draw(m.mesh, renderer);
    EXPECT_EQ(foam.get_area(), m.right);
    EXPECT_EQ(foam.get_conditions(), &flora->m_conditions);
    ASSERT_EQ(foam.get_fractalizers().size(), 1u);
    EXPECT_EQ(foam.get_fractalizers()[0], static_cast<AreaBorderFractalizer*>(fractal));
    ASSERT_NE(foam.get_points(), nullptr);
    EXPECT_DOUBLE_EQ(foam.get_points()->get_opacity(), 0.5);
    EXPECT_TRUE(foam.get_points()->contains(GPoint(7500, 5000)));
    EXPECT_FALSE(foam.get_points()->contains(GPoint(2500, 5000)));

    // A second strip prepares while the first shades: it keeps the outline
    // the first is reading. After both have drawn, the next rendering finds
    // the outline again.
    const PointArray* first = foam.get_points();
    foam.prepare_to_draw(m.mesh, renderer);
    EXPECT_EQ(foam.get_points(), first);
    EXPECT_EQ(foam.get_fractalizers().size(), 1u);
    foam.relax_after_draw(m.mesh, renderer);
    foam.relax_after_draw(m.mesh, renderer);
    m.right->set_opacity(0.25);
    foam.prepare_to_draw(m.mesh, renderer);
    ASSERT_NE(foam.get_points(), nullptr);
    EXPECT_DOUBLE_EQ(foam.get_points()->get_opacity(), 0.25);
}

TEST(PostProcessInArea, KeyIsTruncatedOntoTheGrid)
{
    // The outline starts at grid column 1235: s = 0.12349 truncates to 1234
    // (outside) where rounding would give 1235; 0.1236 lies inside.
    FoamLayer foam(GFColor(1, 0, 0), 1);
    Polyangle* region = LayerBox(0.1235, 0, 1, 1);
    PointArray points(region);
    foam.set_points(&points);
    GRenderer renderer;
    const GFColor grey(0.5f, 0.5f, 0.5f);
    struct Case
    {
        float s;
        bool inside;
    };
    for (const Case& c : {Case{0.12345f, false}, Case{0.12349f, false}, Case{0.1236f, true}})
    {
        SurfaceLocalParameters s = LayerSample(c.s, 0.5f, grey, 1);
        EXPECT_EQ(foam.doit(s, renderer), c.inside) << c.s;
        ExpectSameLayerColor(s.output.color, c.inside ? GFColor(1, 0, 0) : grey);
    }
    GStreamable::destroy(region);
}

TEST(PostProcessInArea, LayerBlendsOverTheSampleOrItsElement)
{
    Polyangle* region = LayerBox(0, 0, 1, 1);
    PointArray points(region);
    GRenderer renderer;
    struct Case
    {
        GFColor layer;
        float alpha;
        GFColor base;
        float base_opacity;
        bool with_element;
    };
    const Case cases[] = {
        {GFColor(1, 0, 0.5f), 0.25f, GFColor(0.2f, 0.4f, 0.6f), 0.5f, false},
        {GFColor(1, 0, 0.5f), 0.25f, GFColor(0.2f, 0.4f, 0.6f), 0.5f, true},
        // Lit colours above 1 are clamped before the blend.
        {GFColor(3, 0.5f, 2), 1.0f, GFColor(0.1f, 0.1f, 0.1f), 0.0f, false},
        // A transparent layer over a transparent element: the element keeps
        // the least opacity.
        {GFColor(1, 1, 1), 0.0f, GFColor(0.3f, 0.2f, 0.1f), 0.0f, true},
    };
    for (const Case& c : cases)
    {
        FoamLayer foam(c.layer, c.alpha);
        foam.set_points(&points);
        SurfaceLocalParameters s = LayerSample(0.5f, 0.5f, GFColor(0.9f, 0.9f, 0.9f), 1);
        ABV_C element(1.0f, c.base_opacity, c.base);
        if (c.with_element)
            s.output.element = &element;
        else
        {
            s.output.color = c.base;
            s.output.opacity = c.base_opacity;
        }
        ASSERT_TRUE(foam.doit(s, renderer));
        const GFColor L(std::min(c.layer.red, 1.0f), std::min(c.layer.green, 1.0f),
                        std::min(c.layer.blue, 1.0f));
        const GFColor r(c.alpha * L.red + (1 - c.alpha) * c.base.red,
                        c.alpha * L.green + (1 - c.alpha) * c.base.green,
                        c.alpha * L.blue + (1 - c.alpha) * c.base.blue);
        float a = c.alpha + (1 - c.alpha) * c.base_opacity;
        if (c.with_element)
        {
            a = std::max(a, 0.001f);
            ExpectSameLayerColor(element.color, r);
            EXPECT_FLOAT_EQ(element.opacity, a);
        }
        ExpectSameLayerColor(s.output.color, r);
        EXPECT_FLOAT_EQ(s.output.opacity, a);
        s.output.element = nullptr;
    }
    GStreamable::destroy(region);
}

TEST(PostProcessInArea, BlackLayerWritesNothingAndRefusedSamplesStay)
{
    Polyangle* region = LayerBox(0, 0, 1, 1);
    PointArray points(region);
    GRenderer renderer;
    const GFColor grey(0.4f, 0.4f, 0.4f);

    // The base layer is black and opaque: the result is black, so nothing
    // is written although the sample is inside.
    PostProcessShaderInArea plain;
    plain.set_points(&points);
    SurfaceLocalParameters s = LayerSample(0.5f, 0.5f, grey, 0.5f);
    EXPECT_TRUE(plain.doit(s, renderer));
    ExpectSameLayerColor(s.output.color, grey);
    EXPECT_EQ(s.output.opacity, 0.5f);

    // Conditions that only allow heights from 10 up refuse a sample at 0.
    PlacingConditions high(0, 10, 20, 0, 90, 0, 0, 360);
    FoamLayer foam(GFColor(1, 0, 0), 1);
    foam.set_points(&points);
    foam.set_conditions(&high);
    SurfaceLocalParameters low = LayerSample(0.5f, 0.5f, grey, 1);
    EXPECT_FALSE(foam.doit(low, renderer));
    ExpectSameLayerColor(low.output.color, grey);
    GStreamable::destroy(region);
}
