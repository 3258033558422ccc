// Geometry contents: the eased value inside an area and how it meets the
// heights, the fractal's size over the area's nodes, small areas, seeded
// disturbance, and the records of both kinds.
#include "scene3d/terrain/GeometryContents.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "math/Vector2D.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaTools.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/PicGeometry.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/TexShader.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace scenetest;

namespace
{
struct AreaDeleter
{
    void operator()(Area* a) const { GStreamable::destroy(a); }
};
using AreaPtr = std::unique_ptr<Area, AreaDeleter>;

AreaPtr Square(double lo, double hi)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(lo, lo), Vector2D(hi, lo), Vector2D(hi, hi), Vector2D(lo, hi)})
        p->add_point_data(v);
    return AreaPtr(new Area(p));
}

/// A flat height field of n × n nodes at height h.
std::unique_ptr<Tree<ProjectableMesh>> Field(int n, float h)
{
    auto m = std::make_unique<Tree<ProjectableMesh>>(static_cast<unsigned short>(n),
                                                     static_cast<unsigned short>(n), 0, 0, 1, 1);
    m->fill(h);
    return m;
}

/// The frame of every kind with a constant value V.
class Constant : public GeometryContents
{
public:
    Constant(float v, short mode, float blend) : m_v(v)
    {
        m_how.active = 1;
        m_how.mode = mode;
        m_how.blend = blend;
    }
    void make_surface(ParametricMesh* mesh, Area* area) override
    {
        reshape(*g_cast<ProjectableMesh>(mesh), *area, m_how);
    }

protected:
    float source_value(int, int) override { return m_v; }

private:
    float m_v;
    Reshaping m_how;
};
} // namespace

TEST(GeometryContents, EasesTheValueInOverTheTransitionBand)
{
    // 41 nodes over the unit square; the area is all of it, D = 0.1.
    const AreaPtr all = Square(0, 1);
    auto mesh = Field(41, 2);
    Constant(3, GeometryContents::Add, 1).make_surface(mesh.get(), all.get());
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
        {
            const double d = std::min({i, j, 40 - i, 40 - j}) / 40.0;
            const float gain = (*mesh)[i][j] - 2;
            if (d > 0.1 + 1.0 / 40)
                EXPECT_EQ(gain, 3) << i << ", " << j;
            EXPECT_GE(gain, 0);
            EXPECT_LE(gain, 3);
        }
    // On the outline the node and its outer neighbours lie at distance 0:
    // only the inner neighbours, eased in from 0, give it anything.
    const float edge = (*mesh)[0][20] - 2, next = (*mesh)[1][20] - 2;
    EXPECT_LT(edge, 0.1f * 3);
    EXPECT_LT(edge, next);

    // How an inside node (gain weight 1) meets its height h = 2 and V = 5.
    struct Case
    {
        short mode;
        float blend, height;
    } const cases[] = {
        {GeometryContents::Add, 1, 7},
        {GeometryContents::Highest, 1, 5},
        {GeometryContents::Blend, 1, 5},
        {GeometryContents::Blend, 0.5f, 3.5f},
        {short(7), 1, 0},
    };
    for (const Case& c : cases)
    {
        auto m = Field(41, 2);
        Constant(5, c.mode, c.blend).make_surface(m.get(), all.get());
        EXPECT_FLOAT_EQ((*m)[20][20], c.height) << c.mode << " " << c.blend;
        // Blending moves towards V without passing it, near the outline too.
        if (c.mode == GeometryContents::Blend)
            for (int i = 0; i < 41; ++i)
                for (int j = 0; j < 41; ++j)
                    ASSERT_LE((*m)[i][j], 5.0f + 1e-5f) << i << ", " << j;
    }
    // Outside the area's rectangle nothing changes.
    auto part = Field(41, 2);
    const AreaPtr corner = Square(0, 0.25);
    Constant(3, GeometryContents::Add, 1).make_surface(part.get(), corner.get());
    EXPECT_EQ((*part)[30][30], 2);
    EXPECT_GT((*part)[5][5], 2);
}

TEST(GeometryContents, FractalOverTheAreasNodes)
{
    struct Case
    {
        int rows, columns, side;
    } const cases[] = {{300, 200, 512}, {256, 100, 256}, {3, 1, 4},
                       {2, 2, 0},       {1, 0, 0},       {5000, 3, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(GeometricMethod2::FractalSide(c.rows, c.columns), c.side)
            << c.rows << " × " << c.columns;

    // Areas of 1 to 3 rows of nodes, and one wider than its fractal.
    const AreaPtr all = Square(0, 1);
    for (int n : {2, 3, 4, 9})
    {
        auto mesh = Field(n, 0);
        GeometricMethod2 fractal;
        fractal.reshaping().active = 1;
        fractal.make_surface(mesh.get(), all.get());
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_TRUE(std::isfinite((*mesh)[i][j]));
    }
    GeometricMethod2 idle;
    auto flat = Field(9, 1);
    idle.make_surface(flat.get(), all.get());
    EXPECT_EQ((*flat)[4][4], 1) << "a new method is inactive";
}

TEST(GeometryContents, ProfileRaisesThePictureInsideTheArea)
{
    // A ramp picture (red 20·x, green 10·y) and a 9 × 9 field at height 1
    // under an area over the whole chart, radii 0: a node deep inside gains
    // the picture's height at its place, as the picture form of picture
    // geometry computes it (rectangle 8 × 8, scale 1 times 10).
    mrvtest::ScratchFolder folder;
    const std::string file = folder.path() + "/ramp.bmp";
    PixelMap ramp(12, 12, AbstractImage::RGB);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ramp.set_pixel(x, y, RGB_Color(uint8_t(20 * x), uint8_t(10 * y), 0));
    ASSERT_TRUE(ramp.save(file.c_str()));

    GeometricMethod1 profile;
    EXPECT_STREQ(profile.get_profile_name(), "Profiler");
    profile.set_picture(new TexShader(file.c_str()));
    profile.set_node_radius(0);
    profile.set_sampling_radius(0);
    const AreaPtr all = Square(0, 1);

    MsgBox::PutInfo("%s", "before");
    auto idle = Field(9, 1);
    profile.make_surface(idle.get(), all.get());
    EXPECT_EQ((*idle)[4][4], 1) << "a new method is inactive";
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Profiling Done!");

    profile.reshaping().active = 1;
    profile.reshaping().transition = 0.1f; // D = 0.1 of the chart
    auto mesh = Field(9, 1);
    profile.make_surface(mesh.get(), all.get());
    const short smallest = 0, largest = 250;
    for (int i : {3, 4, 5})
        for (int j : {2, 6})
        {
            const float V = PicGeometry::calculated_height(
                &ramp, short(i), short(j), 10, 0, 0, 0, Vector3D(1, 0, 0), 8, 8, smallest, largest);
            EXPECT_FLOAT_EQ((*mesh)[i][j], 1 + V) << i << ", " << j;
        }
    EXPECT_GT((*mesh)[5][4], (*mesh)[3][4]) << "the ramp shows";
    // A node on the boundary: its three neighbours on the boundary weigh 0,
    // the three inside (1/8 away, beyond D) 1, so it gains half its value.
    const float V0 = PicGeometry::calculated_height(&ramp, 0, 4, 10, 0, 0, 0, Vector3D(1, 0, 0), 8,
                                                    8, smallest, largest);
    EXPECT_FLOAT_EQ((*mesh)[0][4], 1 + V0 / 2);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Profiling Done!");

    // Areas of 1 to 3 node rows report without dividing by zero.
    for (int n : {2, 3, 4})
    {
        auto small = Field(n, 0);
        profile.make_surface(small.get(), all.get());
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_TRUE(std::isfinite((*small)[i][j]));
    }
}

TEST(GeometryContents, ProfileRecordKeepsItsPictureAndName)
{
    GeometricMethod1 profile;
    profile.set_profile_name("/some/folder/relief.bmp");
    profile.set_picture(new TexShader("/some/folder/relief.bmp"));
    profile.set_channel(1);
    profile.set_height_scale(2.5f);
    profile.reshaping() = {1, 0.5f, GeometryContents::Highest, 0.2f};

    const std::string bytes = WriteRecord(profile);
    GStreamable* back = impstream(bytes.data(), long(bytes.size())).readPointer();
    ASSERT_NE(back, nullptr);
    auto* read = g_cast<GeometricMethod1>(back);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->get_profile_name(), "relief.bmp") << "the file part of the path";
    EXPECT_EQ(read->get_channel(), 1);
    EXPECT_EQ(read->get_height_scale(), 2.5f);
    EXPECT_EQ(read->reshaping().mode, GeometryContents::Highest);
    ASSERT_NE(read->get_picture(), nullptr);
    ASSERT_NE(read->get_mapping(), nullptr);
    // Read once, the record is stable, and a copy writes it alike.
    const std::string again = WriteRecord(*read);
    GStreamable* third = impstream(again.data(), long(again.size())).readPointer();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(WriteRecord(*third), again);
    Contents* copy = read->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WriteRecord(*copy), again);
    GStreamable::destroy(copy);
    GStreamable::destroy(third);

    ompstream os;
    read->write(os);
    const std::string body(os.buffer(), size_t(os.length()));
    for (size_t cut : {size_t(5), body.size() / 2, body.size() - 3})
    {
        impstream is(body.data(), long(cut));
        EXPECT_THROW(read->read(is), InvalidPStream_Exception) << cut;
        EXPECT_STREQ(read->get_profile_name(), "relief.bmp");
        EXPECT_EQ(read->get_height_scale(), 2.5f) << "a refused record changes nothing";
    }
    GStreamable::destroy(back);
}

TEST(GeometryContents, DisturbanceIsSeeded)
{
    const AreaPtr all = Square(0, 1);
    GeometricMethod3 noise;
    noise.reshaping().active = 1;
    noise.set_amplitude(2);
    auto a = Field(9, 0), b = Field(9, 0);
    Math::SetRand(77);
    noise.make_surface(a.get(), all.get());
    Math::SetRand(77);
    noise.make_surface(b.get(), all.get());
    bool moved = false;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
        {
            EXPECT_EQ((*a)[i][j], (*b)[i][j]);
            EXPECT_LE((*a)[i][j], 2);
            moved = moved || (*a)[i][j] != 0;
        }
    EXPECT_TRUE(moved);
}

TEST(GeometryContents, RecordsRoundTripOrAreRefused)
{
    GeometricMethod2 fractal;
    fractal.reshaping() = {1, 0.25f, GeometryContents::Blend, 0.3f};
    fractal.fractal_data().seed = 99;
    fractal.fractal_data().roughness = 12.5;
    GeometricMethod3 noise;
    noise.set_amplitude(4.5f);
    noise.reshaping().mode = GeometryContents::Highest;
    for (GeometryContents* c :
         {static_cast<GeometryContents*>(&fractal), static_cast<GeometryContents*>(&noise)})
    {
        const std::string bytes = WriteRecord(*c);
        GStreamable* back = impstream(bytes.data(), long(bytes.size())).readPointer();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getMetaClass(), c->getMetaClass());
        EXPECT_EQ(WriteRecord(*back), bytes);
        GStreamable::destroy(back);
        Contents* copy = c->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(WriteRecord(*copy), bytes);
        GStreamable::destroy(copy);

        ompstream os;
        c->write(os);
        const std::string body(os.buffer(), size_t(os.length()));
        impstream cut(body.data(), long(body.size() - 3));
        EXPECT_THROW(c->read(cut), InvalidPStream_Exception);
    }
    EXPECT_EQ(fractal.fractal_data().seed, 99) << "a refused record changes nothing";
    EXPECT_EQ(noise.get_amplitude(), 4.5f);
}
