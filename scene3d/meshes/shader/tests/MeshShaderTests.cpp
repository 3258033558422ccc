// The mesh shader: where a sample lies in the areas' chart, how the
// materials of contents and of overlapping areas blend, post-process
// children run once after the blend, its place in a material beside the
// location disturber, its records, preparations and shading on several
// threads at once, and a rendered sheet with two painted areas (kept as
// build/screenshots/areas-mesh-shader.png).
#include "scene3d/meshes/shader/MeshShader.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/shaders/NoisyShaders.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/terrain/Fractal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
/// A material that paints one colour.
class Paint : public Shader
{
public:
    Paint(float r, float g, float b) : Shader(PhotometricShader), m_color(r, g, b) {}
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = m_color;
        s.output.opacity = 1;
        return true;
    }

private:
    GFColor m_color;
};

/// A post-process child that halves the colour and counts its runs.
class Dimmer : public Shader
{
public:
    Dimmer() : Shader(PostProcessShader) {}
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        ++runs;
        s.output.color *= 0.5f;
        return true;
    }
    std::atomic<int> runs{0};
};

Shader* Material(float r, float g, float b)
{
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new Paint(r, g, b));
    return material;
}

Polyangle* Box(double x0, double y0, double x1, double y1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(x0, y0), Vector2D(x1, y0), Vector2D(x1, y1), Vector2D(x0, y1)})
        p->add_point_data(v);
    return p;
}

/// Material contents whose weight on a slope of normal.z = c is
/// (c - cos(maxSlope)) / (1 - cos(maxSlope)) under an area whose slope
/// softening covers the whole band.
FloraContents* Grow(Shader* material, double maxSlope = 90)
{
    auto* flora = new FloraContents(
        PlacingConditions(0, -1e9f, 1e9f, 0, float(maxSlope), 0, 0, 360), "contents");
    Shader* empty = flora->get_material();
    flora->set_material(material);
    GStreamable::destroy(empty);
    return flora;
}

/// A flat mesh with the mesh shader as its material.
struct PaintedMesh
{
    PaintedMesh() : mesh(new BilinearMesh(2, 2)), shader(new MeshShader("Area Editor"))
    {
        mesh->attach(shader);
    }
    ~PaintedMesh()
    {
        mesh->shut_down();
        delete mesh;
    }
    Area* add_area(Polyangle* region, std::initializer_list<FloraContents*> contents)
    {
        auto* area = new Area(region);
        for (FloraContents* c : contents)
            area->add_contents(c);
        area->set_area_transition_rate(0);
        area->set_height_transition_rate(0);
        area->set_azimuth_transition_rate(0);
        area->set_z_angle_transition_rate(2);
        shader->get_area_collection()->insert_area(area);
        return area;
    }
    GFColor shade(float u, float v, const Vector3D& normal = Vector3D(0, 0, 1))
    {
        SurfaceLocalParameters s;
        s.u = u;
        s.v = v;
        s.normal = normal;
        s.output.opacity = 0.25f;
        shader->doit(s, renderer);
        opacity = s.output.opacity;
        return s.output.color;
    }
    BilinearMesh* mesh;
    MeshShader* shader;
    GRenderer renderer;
    float opacity = 0;
};

/// A fractalizer that moves the probe along u by a fixed step.
class Shift : public FractalizerContents
{
public:
    explicit Shift(float du) : m_du(du) {}
    void apply(SurfaceLocalParameters& probe) override { probe.u += m_du; }

private:
    float m_du;
};

void ExpectColor(const GFColor& c, float r, float g, float b)
{
    const float tolerance = 1.0f / 255;
    EXPECT_NEAR(c.red, r, tolerance);
    EXPECT_NEAR(c.green, g, tolerance);
    EXPECT_NEAR(c.blue, b, tolerance);
}
} // namespace

TEST(MeshShader, AttachingMakesTheObjectAreaEditable)
{
    PaintedMesh p;
    EXPECT_EQ(p.shader->get_attached_object(), p.mesh);
    ASSERT_NE(p.shader->get_area_collection(), nullptr);
    EXPECT_NE(g_cast<MeshAreaBehaviour>(p.shader->get_area_edit_behaviour()), nullptr);
    EXPECT_EQ(p.shader->getType(), MeshShader::TypeWord);
}

TEST(MeshShader, TextureCoordinatesWrapIntoTheChart)
{
    const struct
    {
        float in, out;
    } table[] = {{1.25f, 0.25f}, {-0.25f, 0.75f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-1.5f, 0.5f}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(MeshShader::Wrap(row.in), row.out) << row.in;

    // A band from u = 0.2 to 0.3 paints red; outside every area a sample
    // is black and opaque.
    PaintedMesh p;
    p.add_area(Box(0.2, 0, 0.3, 1), {Grow(Material(1, 0, 0))});
    p.shader->prepare_to_draw(p.mesh, p.renderer);
    ExpectColor(p.shade(1.25f, 0.5f), 1, 0, 0);
    ExpectColor(p.shade(-0.75f, 0.5f), 1, 0, 0);
    ExpectColor(p.shade(0.5f, 0.5f), 0, 0, 0);
    EXPECT_EQ(p.opacity, 1.0f);
    p.shader->relax_after_draw(p.mesh, p.renderer);
}

TEST(MeshShader, MaterialsBlendByOrder)
{
    // On a slope of normal.z = 0.8 the upper contents (60 degrees at most)
    // weighs 0.6 and the lower one (90 degrees) 0.8.
    const Vector3D slope(0, 0.6, 0.8);
    {
        SCOPED_TRACE("two contents of one area");
        PaintedMesh p;
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1)), Grow(Material(1, 0, 0), 60)});
        p.shader->prepare_to_draw(p.mesh, p.renderer);
        ExpectColor(p.shade(0.5f, 0.5f, slope), 0.6f, 0, 0.4f);
        p.shader->relax_after_draw(p.mesh, p.renderer);
    }
    {
        SCOPED_TRACE("a fully covering upper area");
        PaintedMesh p;
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1))});
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 1, 0))});
        p.shader->prepare_to_draw(p.mesh, p.renderer);
        ExpectColor(p.shade(0.5f, 0.5f), 0, 1, 0);
        p.shader->relax_after_draw(p.mesh, p.renderer);
    }
    {
        SCOPED_TRACE("an upper area of weight 0.8 over a lower one");
        PaintedMesh p;
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1))});
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(1, 0, 0))});
        p.shader->prepare_to_draw(p.mesh, p.renderer);
        ExpectColor(p.shade(0.5f, 0.5f, slope), 0.8f, 0, 0.2f);
        p.shader->relax_after_draw(p.mesh, p.renderer);
    }
}

TEST(MeshShader, FractalizersMoveTheBorderOfTheirAreaOnly)
{
    // A red band u 0.2 to 0.3 whose fractalizers move the probe by +0.25
    // and then -0.05 (net +0.2) over a blue area everywhere. A sample at
    // u = 0.05 is probed at 0.25 and turns red; one at 0.25 is probed at
    // 0.45 and falls out of the band; the sample itself keeps its place,
    // and the blue area is asked at the sample's own coordinates.
    struct Case
    {
        float u;
        bool enabled;
        float red;
    } const cases[] = {
        {0.05f, true, 1}, {0.25f, true, 0}, {0.05f, false, 0}, {0.25f, false, 1}, {1.05f, true, 1}};
    for (const Case& c : cases)
    {
        PaintedMesh p;
        p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1))});
        auto* first = new Shift(0.25f);
        auto* second = new Shift(-0.05f);
        Area* band = p.add_area(Box(0.2, 0, 0.3, 1), {Grow(Material(1, 0, 0))});
        band->add_contents(first);
        band->add_contents(second);
        first->set_enabled(c.enabled);
        second->set_enabled(c.enabled);
        p.shader->prepare_to_draw(p.mesh, p.renderer);
        SurfaceLocalParameters s;
        s.u = c.u;
        s.v = 0.5f;
        s.normal = Vector3D(0, 0, 1);
        p.shader->doit(s, p.renderer);
        ExpectColor(s.output.color, c.red, 0, 1 - c.red);
        Shader* chosen = p.shader->select_material(p.renderer, s);
        ASSERT_NE(chosen, nullptr);
        p.shader->relax_after_draw(p.mesh, p.renderer);
    }
}

namespace
{
/// A fractalizer that lifts the probe's point and turns its normal.
class Roughen : public FractalizerContents
{
public:
    Roughen(double lift, const Vector3D& normal) : m_lift(lift), m_normal(normal) {}
    void apply(SurfaceLocalParameters& probe) override
    {
        probe.position.z += m_lift;
        probe.normal = m_normal;
    }

private:
    double m_lift;
    Vector3D m_normal;
};
} // namespace

TEST(MeshShader, AnAreasConditionsSeeTheProbeItsFractalizersMoved)
{
    // Red contents below height 5 on slopes up to 45 degrees over blue
    // contents everywhere, in one area. The probe lifted above 5, or tilted
    // beyond 45 degrees, leaves the red contents out; the sample itself
    // stays flat at height 0.
    struct Case
    {
        const char* what;
        double lift;
        Vector3D normal;
        float red;
    } const cases[] = {{"unchanged", 0, {0, 0, 1}, 1},
                       {"lifted above the highest altitude", 10, {0, 0, 1}, 0},
                       {"tilted to 60 degrees", 0, {0.8660254037844386, 0, 0.5}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PaintedMesh p;
        auto* red = new FloraContents(PlacingConditions(0, -1e9f, 5, 0, 45, 0, 0, 360), "low");
        Shader* empty = red->get_material();
        red->set_material(Material(1, 0, 0));
        GStreamable::destroy(empty);
        Area* low = p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1)), red});
        low->add_contents(new Roughen(c.lift, c.normal));
        p.shader->prepare_to_draw(p.mesh, p.renderer);
        const GFColor color = p.shade(0.5f, 0.5f);
        ExpectColor(color, c.red, 0, 1 - c.red);
        p.shader->relax_after_draw(p.mesh, p.renderer);
    }
}

TEST(MeshShader, TheHeaviestContentsWinsByWeight)
{
    PaintedMesh p;
    p.add_area(Box(0, 0, 1, 1), {Grow(Material(0, 0, 1)), Grow(Material(1, 0, 0), 60)});
    MeshShader::SetSelectMaterialsByOrder(false);
    p.shader->prepare_to_draw(p.mesh, p.renderer);
    // Both hold at a slope of 37 degrees, near the middle of both bands;
    // the narrower band (0 to 60 degrees) is the denser one there.
    const GFColor c = p.shade(0.5f, 0.5f, Vector3D(0, 0.6, 0.8));
    // At 70 degrees only the lower one holds.
    const GFColor steep = p.shade(0.5f, 0.5f, Vector3D(0, 0.94, 0.342));
    MeshShader::SetSelectMaterialsByOrder(true);
    p.shader->relax_after_draw(p.mesh, p.renderer);
    ExpectColor(c, 1, 0, 0);
    ExpectColor(steep, 0, 0, 1);
}

TEST(MeshShader, PostProcessChildRunsOnceAfterTheBlendAndComesBack)
{
    PaintedMesh p;
    Shader* material = Material(1, 1, 1);
    auto* dimmer = new Dimmer;
    material->insert(dimmer);
    p.add_area(Box(0, 0, 1, 1), {Grow(material)});
    p.shader->prepare_to_draw(p.mesh, p.renderer);
    EXPECT_TRUE(dimmer->isDisabled());
    ExpectColor(p.shade(0.5f, 0.5f), 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(dimmer->runs, 1);
    p.shader->relax_after_draw(p.mesh, p.renderer);
    EXPECT_FALSE(dimmer->isDisabled());
    // The next rendering takes it out again.
    p.shader->prepare_to_draw(p.mesh, p.renderer);
    ExpectColor(p.shade(0.5f, 0.5f), 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(dimmer->runs, 2);
    p.shader->relax_after_draw(p.mesh, p.renderer);
}

TEST(MeshShader, SharesItsTypeWithTheLocationDisturber)
{
    Shader material(Shader::MaterialShader);
    material.insert(new LocationDisturber);
    material.insert(new MeshShader);
    ASSERT_EQ(material.getCount(), 2);
    EXPECT_NE(material.at(0)->getMetaClass(), material.at(1)->getMetaClass());
    // A second mesh shader takes the first one's place.
    auto* second = new MeshShader;
    material.insert(second);
    ASSERT_EQ(material.getCount(), 2);
    EXPECT_TRUE(material.at(0) == second || material.at(1) == second);
}

TEST(MeshShader, RecordsOfEveryVersion)
{
    MeshShader shader("Area Editor");
    ompstream os;
    shader.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    impstream in(os.buffer(), os.length());
    MeshShader back;
    back.read(in);
    EXPECT_EQ(back.getType(), MeshShader::TypeWord);
    EXPECT_STREQ(back.get_label().c_str(), "Area Editor");
    ompstream again;
    back.write(again);
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);

    // Version 1 holds the old selector, which holds an area collection.
    ompstream old;
    old.writeByte(1);
    Shader(Shader::MaterialShader, "old").write(old);
    struct OldSelector : TextureContentsSelector
    {
        void write(opstream& os) override
        {
            AreaCollection areas;
            os.writeByte(0);
            os.writeStreamablePointer(&areas, true);
        }
    } selector;
    old.writeStreamablePointer(&selector, true);
    old.writeByte(0x5A);
    impstream oldIn(old.buffer(), old.length());
    MeshShader fromOld;
    fromOld.read(oldIn);
    EXPECT_EQ(fromOld.get_attached_object(), nullptr);
    EXPECT_EQ(fromOld.getType(), MeshShader::TypeWord);
    EXPECT_EQ(oldIn.readByte(), 0x5A);
}

// Rendering threads prepare, shade and relax one mesh at once: every sample
// gets the blend, and the materials are whole again at the end.
TEST(MeshShaderThreads, PrepareShadeAndRelaxTogether)
{
    PaintedMesh p;
    Shader* material = Material(1, 1, 1);
    auto* dimmer = new Dimmer;
    material->insert(dimmer);
    p.add_area(Box(0, 0, 1, 1), {Grow(material)});
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                GRenderer renderer;
                for (int round = 0; round < 20; ++round)
                {
                    p.shader->prepare_to_draw(p.mesh, renderer);
                    for (int k = 0; k < 50; ++k)
                    {
                        SurfaceLocalParameters s;
                        s.u = s.v = 0.5f;
                        s.normal = Vector3D(0, 0, 1);
                        p.shader->doit(s, renderer);
                        if (std::fabs(s.output.color.red - 0.5f) > 1e-6f)
                            ++wrong;
                    }
                    p.shader->relax_after_draw(p.mesh, renderer);
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(dimmer->isDisabled());
}

// A sheet painted with grass over its whole chart and rock from u = 0.5
// on, whose border fades over an eighth of the chart: rendered per sample
// by the software renderer on four threads, grass and rock keep their
// colours and the border runs from one to the other.
TEST(MeshShaderRendering, TwoPaintedAreasWithASoftBorder)
{
    const int width = 160, height = 64;
    sheets::SheetObject sheet({{0, 0, double(width), double(height), 10, 0, 1, 1, 0, 16}});
    auto* shader = new MeshShader("Area Editor");
    sheet.attach(shader);
    AreaCollection* areas = shader->get_area_collection();
    ASSERT_NE(areas, nullptr);
    const RGB_Color grass(70, 140, 40), rock(150, 140, 130);
    // Contents without placing conditions: everywhere in their areas.
    auto contents = [](const RGB_Color& c)
    {
        auto* flora = new FloraContents("contents");
        Shader* empty = flora->get_material();
        auto* m = new Shader(Shader::MaterialShader);
        m->insert(new ConstantColorShader(c));
        flora->set_material(m);
        GStreamable::destroy(empty);
        return flora;
    };
    auto* lower = new Area(contents(grass), Box(-0.1, -0.1, 1.1, 1.1));
    auto* upper = new Area(contents(rock), Box(0.5, -0.1, 1.1, 1.1));
    upper->set_area_transition_rate(0.2);
    areas->insert_area(lower);
    areas->insert_area(upper);

    const PixelMap picture = sheets::Render(sheet, width, height, 4);
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "areas-mesh-shader"));
    const int row = height / 2;
    auto at = [&](double u) { return picture.get_pixel(int(u * width), row); };
    for (double u : {0.05, 0.3, 0.45})
        EXPECT_TRUE(at(u) == grass) << u;
    for (double u : {0.65, 0.8, 0.95})
        EXPECT_TRUE(at(u) == rock) << u;
    // Across the border the red channel climbs from grass to rock.
    int previous = grass.red;
    int between = 0;
    for (int x = width / 2; x < int(0.62 * width); ++x)
    {
        const RGB_Color c = picture.get_pixel(x, row);
        EXPECT_GE(int(c.red), previous) << x;
        previous = c.red;
        between += c.red > grass.red && c.red < rock.red;
    }
    EXPECT_GT(between, 8);
    sheet.shut_down();
}

namespace
{
/// A light whose colour follows the normal it is asked with, counting the
/// samples it is asked about.
class CountingLight : public PositionalLight
{
public:
    using PositionalLight::PositionalLight;
    GFColor get_intensity(GRenderer& r, const Vector3D& p, const Vector3D& n) override
    {
        ++asked;
        const float k = float(0.6 + 0.4 * n.z);
        const GFColor c = PositionalLight::get_intensity(r, p, n);
        return GFColor(c.red * k, c.green * k, c.blue * k);
    }
    using LightSource::get_intensity;
    long asked = 0;
};

Shader* Lit(Shader* first, Shader* second = nullptr)
{
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(first);
    if (second)
        material->insert(second);
    material->insert(new PhongPhotometricShader(0.6f, 0.7f, 0.3f, 9.0f));
    return material;
}

/// Samples along rows of the chart, slopes turning along each row; every
/// third sample at the point of the one before with another normal.
std::vector<SurfaceLocalParameters> RowsOfSamples(int rows, int perRow)
{
    std::vector<SurfaceLocalParameters> samples(size_t(rows * perRow));
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < perRow; ++i)
        {
            SurfaceLocalParameters& s = samples[size_t(r * perRow + i)];
            const bool again = i % 3 == 2;
            const float u = -0.05f + 1.1f * float(again ? i - 1 : i) / float(perRow - 1);
            const float v = 0.15f + 0.7f * float(r) / float(rows - 1);
            const double a = 1.2 * double(i) / perRow;
            s.u = u;
            s.v = v;
            s.position = Vector3D(100.0 * u, 100.0 * v, 2.0 * std::sin(3.0 * u));
            s.normal = Vector3D(0, std::sin(a), std::cos(a));
            s.eye_direction = Vector3D(0.1, -0.2, -1).normalized();
            s.output.opacity = 1;
            s.output.surface_id = 5;
        }
    return samples;
}
} // namespace

// Rows of samples over a soft-bordered rock on the grass and an area of two
// contents blending on slopes (the upper one unlit) take the colours each
// sample gets alone, bit for bit, and each light is asked about each sample
// as often either way; with Phong shading off too.
TEST(MeshShaderRendering, ARowOfSamplesIsShadedAsEachSampleAlone)
{
    const GFColor ambient = LightSource::Ambient();
    LightSource::Ambient(GFColor(0.2f, 0.25f, 0.3f));
    CountingLight sun(Vector3D(30, -40, -100), GFColor(1, 0.95f, 0.85f), 1.0, true);
    CountingLight lamp(Vector3D(-20, 30, 60), GFColor(0.6f, 0.3f, 0.2f), 1.0, false);
    PaintedMesh p;
    p.add_area(Box(-0.1, -0.1, 1.1, 1.1),
               {Grow(Lit(new NoisyTexture3D("noise"), new TuneHSVShader(1.1f, 0.8f, 1.2f)))});
    Area* rock = p.add_area(Box(0.5, -0.1, 1.1, 1.1),
                            {Grow(Lit(new ConstantColorShader(RGB_Color(150, 144, 136))))});
    rock->set_area_transition_rate(0.2);
    auto* flat = new Shader(Shader::MaterialShader);
    flat->insert(new ConstantColorShader(RGB_Color(40, 60, 200)));
    flat->insert(new ConstantOpacityShader(0.7f));
    Area* slopes =
        p.add_area(Box(0.1, 0.1, 0.45, 0.9),
                   {Grow(Lit(new ConstantColorShader(RGB_Color(200, 180, 90)))), Grow(flat, 40)});
    slopes->add_contents(new Shift(0.04f));
    Shader* root = p.mesh->get_shaders();
    ASSERT_NE(root, nullptr);
    const int rows = 4, perRow = 61;
    for (const bool phong : {true, false})
    {
        SCOPED_TRACE(phong ? "lit" : "Phong off");
        PhongPhotometricShader::Enabled(phong);
        long asked[2][2] = {};
        std::vector<SurfaceLocalParameters> shaded[2];
        for (int byRows = 0; byRows < 2; ++byRows)
        {
            GRenderer renderer;
            root->prepare_to_draw(p.mesh, renderer);
            EXPECT_TRUE(root->shades_samples_apart());
            sun.asked = lamp.asked = 0;
            std::vector<SurfaceLocalParameters> samples = RowsOfSamples(rows, perRow);
            for (int r = 0; r < rows; ++r)
            {
                SurfaceLocalParameters* row[perRow];
                for (int i = 0; i < perRow; ++i)
                    row[i] = &samples[size_t(r * perRow + i)];
                if (byRows)
                    root->apply_row(row, perRow, renderer, false);
                else
                    for (SurfaceLocalParameters* s : row)
                        root->apply(*s, renderer, false);
            }
            root->relax_after_draw(p.mesh, renderer);
            asked[byRows][0] = sun.asked;
            asked[byRows][1] = lamp.asked;
            shaded[byRows] = std::move(samples);
        }
        EXPECT_EQ(asked[1][0], asked[0][0]);
        EXPECT_EQ(asked[1][1], asked[0][1]);
        EXPECT_EQ(asked[0][0] > 0, phong);
        std::set<uint32_t> reds;
        for (size_t i = 0; i < shaded[0].size(); ++i)
        {
            const SurfaceLocalParameters &a = shaded[1][i], &b = shaded[0][i];
            ASSERT_EQ(std::memcmp(&a.output.color, &b.output.color, sizeof(GFColor)), 0) << i;
            ASSERT_EQ(std::memcmp(&a.output.opacity, &b.output.opacity, sizeof(float)), 0) << i;
            ASSERT_EQ(a.u, b.u);
            ASSERT_EQ(a.position, b.position);
            uint32_t bits;
            std::memcpy(&bits, &a.output.color.red, sizeof bits);
            reds.insert(bits);
        }
        EXPECT_GT(reds.size(), shaded[0].size() / 2); // colours of many kinds
    }
    PhongPhotometricShader::Enabled(true);
    LightSource::Ambient(ambient);
}
