// The lake command on the headless top view of the manipulation fixture:
// the water surface it asks for, the area over the whole chart with its
// material, the forester and the shore line, the photometry shader that
// leaves the water out of its reflections, the plug-in shaders when their
// classes are there (registered here under their names for the test), the
// parts left out and named in the log when they are not, and the view
// ports looking at the new lake.
#include "app/viewports/ObjectCreationCommands.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "base/GCollection.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/WaterShader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
/// The photometry shader of a plug-in.
class LakeTestPhotometry : public EnvironMapShader
{
    G_DECLARE_META()
};

/// A ripples class of a plug-in that builds nothing.
class LakeTestNoRipples : public Shader
{
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(LakeTestPhotometry, EnvironMapShader, nullptr)
G_IMPLEMENT_ABSTRACT_META(LakeTestNoRipples, Shader, nullptr)

namespace
{
struct MakerCall
{
    const char* label = "unset";
    unsigned short power = 0;
    float size = 0, level = -1;
};
MakerCall gCall;

/// The water surface the command asks for, as a projectable mesh of that
/// many cells a side and that width about the origin.
G3D_Object* MakeSurface(const char* label, unsigned short power, float size, float level)
{
    gCall = {label, power, size, level};
    const unsigned short points = (1u << power) + 1;
    const float step = size / float(points - 1);
    return new ProjectableMesh(points, points, -size / 2, -size / 2, step, step);
}

struct Lake : Tool
{
    Lake() : before(CreateLakeCommand::SetSurfaceMaker(&MakeSurface)) { gCall = MakerCall(); }
    ~Lake() override { CreateLakeCommand::SetSurfaceMaker(before); }

    ProjectableMesh* Make()
    {
        const long count = G3D_Object::Scene()->getCount();
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr) ||
            G3D_Object::Scene()->getCount() != count + 1)
            return nullptr;
        return g_cast<ProjectableMesh>(G3D_Object::Scene()->at(0));
    }
    /// The surface's area behaviour when it has exactly one.
    static MeshAreaBehaviour* Behaviour(G3D_Object* o)
    {
        MeshAreaBehaviour* found = nullptr;
        int count = 0;
        for (GBehaviour* b = o->get_behaviours(); b; b = b->get_next())
            if (auto* mesh = g_cast<MeshAreaBehaviour>(b))
                found = mesh, ++count;
        return count == 1 ? found : nullptr;
    }
    static std::vector<Shader*> Layers(Area* area)
    {
        std::vector<Shader*> out;
        auto* contents = g_cast<FloraContents>(area->get_contents(0));
        Shader* material = contents ? contents->get_material() : nullptr;
        for (long k = 0; material && k < material->getCount(); ++k)
            out.push_back(static_cast<Shader*>(material->at(k)));
        return out;
    }

    CreateLakeCommand::SurfaceMaker before;
};
} // namespace

TEST_F(Lake, OneCommandMakesTheSurfaceWithItsAreaForesterAndShoreLine)
{
    const GMetaClass photometry(LakeTestPhotometry::gMetaClass_, "WaterPhotometryShader");
    ProjectableMesh* surface = Make();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(gCall.label, nullptr);
    EXPECT_EQ(gCall.power, 5);
    EXPECT_EQ(gCall.size, 980.0f);
    EXPECT_EQ(gCall.level, 0.0f);
    EXPECT_EQ(surface->get_nu(), 33);
    EXPECT_EQ(surface->get_nv(), 33);
    EXPECT_FLOAT_EQ(surface->get_x_last() - surface->get_x(0), 980.0f);
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_TRUE(CreateObjectSelectorItemFor(surface)->isSelected());

    // The area editor's shader and one area over the whole chart.
    MeshShader* areaShader = MeshShader::Of(surface);
    ASSERT_NE(areaShader, nullptr);
    EXPECT_STREQ(areaShader->get_label().c_str(), "Area Editor");
    MeshAreaBehaviour* behaviour = Behaviour(surface);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_EQ(behaviour->get_areas()->getCount(), 1);
    Area* area = behaviour->get_areas()->at(0);
    EXPECT_STREQ(area->get_own_name().c_str(), "Area 1");
    Polyangle* outline = area->get_region();
    ASSERT_NE(outline, nullptr);
    const Vector2D square[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_EQ(outline->count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(outline->get_point_data(i).x, square[i].x) << i;
        EXPECT_EQ(outline->get_point_data(i).y, square[i].y) << i;
    }
    ASSERT_EQ(area->get_contents_count(), 1);
    auto* material = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->get_material()->get_label().c_str(), "Default material");

    // The plug-in's photometry shader leaves the water out; the stock
    // ripples of 19 sources.
    LakeTestPhotometry* water = nullptr;
    RipplesShader* ripples = nullptr;
    for (Shader* layer : Layers(area))
    {
        if (auto* w = g_cast<LakeTestPhotometry>(layer))
            water = w;
        if (auto* r = g_cast<RipplesShader>(layer))
            ripples = r;
    }
    ASSERT_NE(water, nullptr);
    GCollection excluded(0, 4, false);
    water->get_excluded_objects(&excluded);
    EXPECT_TRUE(excluded.contains(surface));
    ASSERT_NE(ripples, nullptr);
    EXPECT_EQ(ripples->get_sources(), 19);
    EXPECT_NEAR(ripples->get_length(), 0.007, 1e-7);
    EXPECT_NEAR(ripples->get_velocity(), 1.3, 1e-6);
    EXPECT_NEAR(ripples->get_magnitude(), 0.001, 1e-7);

    // The forester and the shore line, named and linked like the area.
    G3D_Object* children = surface;
    ASSERT_EQ(children->getCount(), 2);
    Forester* forester = nullptr;
    AbstractLineOnMesh* shore = nullptr;
    for (short i = 0; i < 2; ++i)
    {
        if (auto* f = g_cast<Forester>(children->at(i)))
            forester = f;
        if (auto* l = g_cast<AbstractLineOnMesh>(children->at(i)))
            shore = l;
    }
    EXPECT_NE(forester, nullptr);
    ASSERT_NE(shore, nullptr);
    EXPECT_STREQ(shore->get_label(), "Area 1");
    EXPECT_EQ(shore->get_area(), area);
    EXPECT_EQ(shore->get_behaviour(), behaviour);
    EXPECT_EQ(shore->get_mesh(), surface);
    EXPECT_EQ(area->get_area_boundary(), shore);

    undo.Undo();
    EXPECT_EQ(surface->get_owner(), nullptr);
}

TEST_F(Lake, EveryViewPortLooksAtTheNewLake)
{
    port->setCameraInfo(CameraParameters_Info(Vector3D(5000, 5000, 100), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), float(kHeight * kPixel), 0.0f));
    ASSERT_NE(Make(), nullptr);
    const Vector3D at = port->getCameraInfo().position;
    EXPECT_NEAR(at.x, 0, 1e-3);
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_GE(port->getCameraInfo().height, 980.0f) << "the whole lake in sight";
}

TEST_F(Lake, MissingShaderClassesLeaveTheirPartsOutAndTheOthersStay)
{
    // No photometry class of a plug-in: the stock water shader stands in; a
    // ripples class of a plug-in that builds nothing adds no shader, not
    // the stock one.
    const GMetaClass noRipples(LakeTestNoRipples::gMetaClass_, "SharpRipplesShader");
    ProjectableMesh* surface = Make();
    ASSERT_NE(surface, nullptr);
    MeshAreaBehaviour* behaviour = Behaviour(surface);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_EQ(behaviour->get_areas()->getCount(), 1);
    const std::vector<Shader*> layers = Layers(behaviour->get_areas()->at(0));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_NE(g_cast<WaterShader>(layers[0]), nullptr);
    EXPECT_EQ(static_cast<G3D_Object*>(surface)->getCount(), 2) << "forester and shore line";
}

TEST_F(Lake, WithoutAWaterSurfaceNothingIsInserted)
{
    CreateLakeCommand::SetSurfaceMaker([](const char*, unsigned short, float, float) -> G3D_Object*
                                       { return nullptr; });
    const long count = G3D_Object::Scene()->getCount();
    EXPECT_FALSE((new CreateLakeCommand)->DoCreate(nullptr, nullptr));
    EXPECT_EQ(G3D_Object::Scene()->getCount(), count);
    EXPECT_EQ(undo.getCount(), 0);
}
