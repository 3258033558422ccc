// The landscape commands on the headless top view of the manipulation
// fixture: the ready-made landscape with its shaders, area, material and
// forester in one undo step, the areas converter of another module when
// one is registered, the creator, and the three skin commands with their
// undo and redo on every selected landscape.
#include "plugins/Landshaper/LandscapeCommands.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "math/Math.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <vector>

using namespace manipulationtest;

namespace
{
/// An areas converter of another module: counts its applications.
class LandscapeTestConverter : public ExternalObjectModifier
{
public:
    int apply() override
    {
        ++Applied;
        return 1;
    }
    static int Applied;
    G_DECLARE_META()
};
int LandscapeTestConverter::Applied = 0;
} // namespace

G_IMPLEMENT_META(LandscapeTestConverter, ExternalObjectModifier, nullptr)

namespace
{
struct LandscapeTool : Tool
{
    ZMatrix* Create()
    {
        const long count = G3D_Object::Scene()->getCount();
        if (!(new CreateLandscapeCommand)->DoCreate(nullptr, nullptr) ||
            G3D_Object::Scene()->getCount() != count + 1)
            return nullptr;
        return g_cast<ZMatrix>(G3D_Object::Scene()->at(0));
    }
    /// A 17 x 17 landscape with seeded random heights, in the scene.
    ZMatrix* Rough(long seed)
    {
        auto* z = new ZMatrix(4, 0, 0, 1, 1);
        // Drawing does not make the skin anew; the commands do.
        z->set_option_rebuild_skin(2);
        Math::SetRand(seed);
        for (int i = 0; i < 17; ++i)
            for (int j = 0; j < 17; ++j)
                z->set(i, j, float(Math::Rand() * 20));
        doc->insert(z);
        return z;
    }
    static std::vector<float> Heights(const ZMatrix& z)
    {
        std::vector<float> out;
        for (int i = 0; i < z.get_nu(); ++i)
            out.insert(out.end(), z[i], z[i] + z.get_nv());
        return out;
    }
    static MeshAreaBehaviour* AreaBehaviour(G3D_Object* o)
    {
        for (GBehaviour* b = o->get_behaviours(); b; b = b->get_next())
            if (auto* m = g_cast<MeshAreaBehaviour>(b))
                return m;
        return nullptr;
    }
};
} // namespace

TEST_F(LandscapeTool, CreateLandscapeMakesAReadyLandscapeInOneStep)
{
    LandscapeTestConverter::Applied = 0;
    ZMatrix* z = Create();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->get_nu(), 65);
    EXPECT_EQ(z->get_nv(), 65);
    EXPECT_FLOAT_EQ(z->get_x(0), -500);
    EXPECT_FLOAT_EQ(z->get_y(0), -500);
    EXPECT_FLOAT_EQ(z->get_x_last(), 500);
    EXPECT_FLOAT_EQ(z->get_y_last(), 500);
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_TRUE(IsSelected(z));
    ASSERT_NE(MeshShader::Of(z), nullptr);
    EXPECT_STREQ(MeshShader::Of(z)->get_label().c_str(), "Area Editor");
    EXPECT_NE(MeshModifierShader::Of(z), nullptr);
    MeshAreaBehaviour* behaviour = AreaBehaviour(z);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_EQ(behaviour->get_areas()->getCount(), 1);
    Area* area = behaviour->get_areas()->at(0);
    EXPECT_STREQ(area->get_own_name().c_str(), "Area 1");
    ASSERT_EQ(area->get_region()->count(), 4);
    EXPECT_EQ(area->get_region()->get_point_data(1).y, 1);
    ASSERT_EQ(area->get_contents_count(), 1);
    auto* material = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->get_material()->get_label().c_str(), "Default material");
    G3D_Object* children = z;
    ASSERT_EQ(children->getCount(), 1);
    EXPECT_NE(g_cast<Forester>(children->at(0)), nullptr);
    EXPECT_EQ(LandscapeTestConverter::Applied, 0) << "no converter is registered";
    // The view ports look at it.
    EXPECT_NEAR(port->getCameraInfo().position.x, 0, 1e-3);
    EXPECT_NEAR(port->getCameraInfo().position.y, 0, 1e-3);

    undo.Undo();
    EXPECT_EQ(z->get_owner(), nullptr);
}

TEST_F(LandscapeTool, TheCommandSpeaksWithTheModulesTextsAndIcon)
{
    CreateLandscapeCommand command;
    EXPECT_STREQ(command.ai_tooltip(nullptr, true), "Landscape");
    EXPECT_STREQ(command.ai_menuitem(nullptr, true), "Landscape");
    EXPECT_EQ(command.GetHelpID(), 37008u);
    ActionIconList* icons = command.ai_icon_list();
    ASSERT_NE(icons, nullptr);
    EXPECT_GE(icons->getCount(), 1);
    EXPECT_EQ(MakeSkinCommand().GetHelpID(), 50u);
    EXPECT_EQ(SmoothLandscapeCommand().GetHelpID(), 51u);
    EXPECT_EQ(ClearSkinCommand().GetHelpID(), 52u);
}

TEST_F(LandscapeTool, AConverterOfAnotherModuleIsAttachedAndApplied)
{
    const GMetaClass converter(LandscapeTestConverter::gMetaClass_, "AreasConvertor");
    LandscapeTestConverter::Applied = 0;
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(LandscapeTestConverter::Applied, 1);
}

TEST_F(LandscapeTool, TheCreatorIsALandscapeCreator)
{
    GRTTIObject* built = GMetaClass::BuildByName("LandscapeCreator");
    auto* creator = dynamic_cast<G3D_Creator*>(built);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->getObjectType(), 3);
    EXPECT_STREQ(creator->get_action(), "CreateLandscapeCommand");
    G3D_Object_List none;
    creator->create_objects(none);
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_NE(g_cast<ZMatrix>(G3D_Object::Scene()->at(0)), nullptr);
    delete built;
}

TEST_F(LandscapeTool, SkinCommandsActOnEverySelectedLandscapeWithUndo)
{
    const char* commands[] = {"SmoothLandscapeCommand", "ClearSkinCommand", "MakeSkinCommand"};
    for (const char* name : commands)
    {
        undo.flush();
        ZMatrix* a = Rough(3);
        ZMatrix* b = Rough(4);
        ZMatrix* other = Rough(5);
        Select({a, b});
        const std::vector<float> a0 = Heights(*a), b0 = Heights(*b), o0 = Heights(*other);
        auto* command = dynamic_cast<GeneralCommand*>(GMetaClass::BuildByName(name));
        ASSERT_NE(command, nullptr) << name;
        ASSERT_TRUE(command->Do()) << name;
        const std::vector<float> a1 = Heights(*a), b1 = Heights(*b);
        EXPECT_EQ(Heights(*other), o0) << name << ": not selected";
        EXPECT_NE(a1, a0) << name;
        EXPECT_NE(b1, b0) << name;
        // Without skeleton lines a new skin is flat as well.
        if (std::string(name) != "SmoothLandscapeCommand")
            EXPECT_EQ(a1, std::vector<float>(a1.size(), 0.0f)) << name;
        undo.Undo();
        EXPECT_EQ(Heights(*a), a0) << name;
        EXPECT_EQ(Heights(*b), b0) << name;
        undo.Redo();
        EXPECT_EQ(Heights(*a), a1) << name;
        EXPECT_EQ(Heights(*b), b1) << name;
    }
}

TEST_F(LandscapeTool, WithNoLandscapeSelectedNothingChanges)
{
    ZMatrix* z = Rough(8);
    const std::vector<float> before = Heights(*z);
    auto* command = new ClearSkinCommand;
    EXPECT_TRUE(command->Do());
    EXPECT_EQ(Heights(*z), before);
}
