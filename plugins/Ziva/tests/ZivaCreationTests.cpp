// The module's classes, the rain's creation in the headless top view of
// the manipulation fixture, its scene-tree item and its render-start hook.
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaCreation.h"
#include "plugins/Ziva/ZivaModule.h"

#include "plugins/Cataract/DirArrow.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "gui/NamesMapper.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
// Adds a typed look into the scene to the Tool fixture; the tests use its port, undo list and
// document to create a rain and then check what the scene holds.
struct RainCreating : Tool
{
    // Walks the current scene by index and keeps, in scene order, the objects that g_cast accepts
    // as a T. The result is a snapshot of borrowed pointers, so the tests ask again after an undo
    // or redo.
    template <class T> std::vector<T*> Of()
    {
        std::vector<T*> out;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            if (T* t = g_cast<T>(G3D_Object::Scene()->at(i)))
                out.push_back(t);
        return out;
    }
};

void CollectRainModuleClasses(const GMetaClass& meta, void* data)
{
    // Classes of other modules are registered in the same list, so without this filter the exact
    // comparison would depend on what else is linked in.
    if (meta.getModule() == g_hZivaModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}
} // namespace

TEST(ZivaModule, RegistersItsClassesInOrderUnderTheirUserNames)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(&CollectRainModuleClasses, &names);
    // Comparing whole vectors fixes the order as well as the set, so a class added to the module
    // has to be added here at its place.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "ZivaSelectorItem", "Ziva", "CreateZivaContext", "ZivaCreator",
                         "ZivaAssignRiverCommand", "ZivaAssignRiverContext", "ZivaHandler",
                         "ZivaSettingsHandler", "ZivaVisHandler", "ZivaPhysHandler",
                         "ZivaBCObjectsHandler", "ZivaEmitHandler", "ZivaWaveHandler"}));
    // The user names and the text looked up below depend on this load, so it comes first.
    NamesMapper::InitializeFromMXM(g_hZivaModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(Ziva::gMetaClass_), CString("Ziva/Snow"));
    EXPECT_EQ(NamesMapper::user_name_for(CreateZivaContext::gMetaClass_),
              CString("Create Ziva/Snow"));
    EXPECT_EQ(ZivaText(64509, ""), GString("Particles per Frame"));
    ZivaCreator creator;
    EXPECT_STREQ(creator.popup_name, "&Sky");
    EXPECT_EQ(creator.getObjectType(), 7);
}

TEST_F(RainCreating, AClickPlacesARainWithBothArrowsInOneUndoStep)
{
    ASSERT_TRUE(port);
    ZivaCreator creator;
    G3D_Object_List none;
    creator.create_objects(none);
    ASSERT_STREQ(Current(), "CreateZivaContext");
    // Counted once the creation context is current, so the difference of 1 belongs to the click
    // alone.
    const long steps = undo.getCount();
    // The 50 pixels right of the middle come back as a shift of x = 5 below, a tenth of a unit a
    // pixel.
    Click(GPoint(kWidth / 2 + 50, kHeight / 2));
    EXPECT_EQ(undo.getCount(), steps + 1);
    ASSERT_EQ(Of<Ziva>().size(), 1u);
    Ziva* z = Of<Ziva>()[0];
    EXPECT_FALSE(z->auxiliary());
    EXPECT_TRUE(z->get_areas_list()) << "areas can be drawn on a new rain";
    const std::vector<DirArrow*> arrows = Of<DirArrow>();
    // Sets are compared because the order in which the two arrows enter the scene does not matter.
    EXPECT_EQ(std::set<DirArrow*>(arrows.begin(), arrows.end()),
              (std::set<DirArrow*>{z->getGravObj(), z->getWindObj()}));
    EXPECT_NEAR(z->get_shift_vector().x, 5, 1e-9);
    EXPECT_TRUE(z->callbacks_attached());

    // The item: the rain's colours unless named colours say otherwise.
    auto* item = g_cast<ZivaSelectorItem>(CreateObjectSelectorItemFor(z));
    ASSERT_TRUE(item);
    const ColorAttr* colors = item->getColorAttr(0);
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->normal, RGB_Color(255, 160, 128));
    EXPECT_EQ(colors->context, RGB_Color(255, 240, 192));
    EXPECT_EQ(item->getScaleRestrictions(), 3);

    // The rain z is still looked at after the undo: the undone step keeps the object, and the redo
    // has to bring back this same pointer rather than a new rain.
    undo.Undo();
    EXPECT_TRUE(Of<Ziva>().empty());
    EXPECT_TRUE(Of<DirArrow>().empty());
    EXPECT_FALSE(z->callbacks_attached()) << "a removed rain listens to nothing";
    undo.Redo();
    EXPECT_EQ(Of<Ziva>(), (std::vector<Ziva*>{z}));
    EXPECT_EQ(Of<DirArrow>().size(), 2u);
}

TEST_F(RainCreating, AFilledRenderingOfAViewComputesTheShownRainFirst)
{
    ASSERT_TRUE(port);
    auto* z = new Ziva;
    // Starting at frame -10 with 5 particles a frame gives the 5 * 10 = 50 records expected in the
    // computed cases.
    z->m_first_frame = -10;
    z->m_psg_num = 5;
    doc->insert(z);
    struct Case
    {
        RendererType type;
        bool shown, computed;
    } cases[] = {
        {RendererType::OpenGL, true, true},
        {RendererType::SoftwarePixel, true, true},
        {RendererType::Wireframe, true, false},
        {RendererType::OpenGL, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " shown " << c.shown);
        // Throws away what the case before computed. Without it the frame left by the software
        // case would still stand when the wireframe case expects kNoFrame.
        z->rebuild();
        c.shown ? z->show() : z->hide();
        port->set_renderer_type(c.type);
        ViewPortSettings::Reason_BaseInfo info;
        info.viewport = port;
        info.full = true;
        // The render-start callbacks are evoked directly, so the hook is tested without rendering
        // an image.
        ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
        EXPECT_EQ(z->m_state.frame != ZivaParticleArray::kNoFrame, c.computed);
        if (c.computed)
            EXPECT_EQ(z->m_state.count, 5 * 10);
    }
    // The last case leaves the port set to OpenGL, so it is put back to wireframe here.
    port->set_renderer_type(RendererType::Wireframe);
}
