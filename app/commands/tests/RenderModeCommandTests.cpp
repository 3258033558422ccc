// The render-mode commands of the first view port: each sets its renderer
// type and the software renderer's switches, names itself, takes no part in
// undo, is disabled without a view port or with an empty scene, and keeps
// the mode while a rendering runs.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/RenderModeCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/NamesMapper.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <memory>

using commandtest::SceneFixture;

namespace
{
// Deleter for the owning pointers that Build returns: the command is deleted through its
// AbstractAction base when the pointer leaves scope.
struct DestroyAction
{
    void operator()(AbstractAction* action) const { delete action; }
};

// Makes a command from its class name alone, through the run-time class registry, so a test needs
// only the table's string. The caller owns the result.
std::unique_ptr<CommonRenderCommand, DestroyAction> Build(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    GRTTIObject* built = meta ? meta->buildObject() : nullptr;
    return std::unique_ptr<CommonRenderCommand, DestroyAction>(g_cast<CommonRenderCommand>(built));
}

struct RenderModes : SceneFixture
{
    // Initialised before the constructor body runs, so it holds the tables as they were before
    // Reset; the destructor hands them back, because the name tables are shared beyond this
    // fixture.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    RenderModes()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        // If no frame or view port comes up, port keeps the null of its initialiser, which is why
        // the tests assert it first.
        if (GProjection* frame = Open(WorldViewPort::WVP_Top))
            port = frame->get_viewport();
    }
    ~RenderModes() override { NamesMapper::Restore(namesBefore); }
    WorldViewPort* port = nullptr;
};

// One row per command. Rows that leave out the two switches get false for both, and for those
// types the switches are not checked afterwards.
const struct
{
    const char* name;
    const char* text;
    unsigned long help;
    RendererType type;
    bool abuffer, antialiasing; ///< the switches after it (software types only)
} kModes[] = {
    {"RenderBoundingBoxCommand", "Bounding Box Rendering", 35046, RendererType::BoundingBoxes},
    {"RenderSkeletonCommand", "Skeleton Rendering", 35047, RendererType::Skeleton},
    {"RenderWireframeCommand", "Wireframe Rendering", 35048, RendererType::Wireframe},
    {"RenderFlatCommand", "Smooth OpenGL Rendering", 35049, RendererType::OpenGL},
    {"RenderZBufferCommand", "Draft Preview Rendering", 35051, RendererType::SoftwarePixel, false,
     false},
    {"RenderABufferCommand", "Preview Rendering", 35052, RendererType::SoftwarePixel, true, false},
    {"RenderAABufferCommand", "Production Rendering", 35053, RendererType::SoftwarePixel, true,
     true},
};
} // namespace

TEST_F(RenderModes, EachSetsItsTypeAndSwitchesOnTheFirstPort)
{
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(WorldViewPort::GetFirst(), port);
    // The commands are disabled over an empty scene, so one object has to be there before isEnable
    // can hold.
    G3D_Object::Scene()->insert(new G3D_Object);
    // From production to each mode in turn, so that every switch changes.
    for (const auto& mode : kModes)
    {
        SCOPED_TRACE(mode.name);
        port->set_renderer_type(RendererType::Wireframe);
        // Both switches start as the opposite of what the row expects: RenderABufferCommand (true,
        // false) starts from false, true, so a command that left either one alone would fail.
        port->UseABuffer(!mode.abuffer);
        port->UseAntiAliasing(!mode.antialiasing);
        auto command = Build(mode.name);
        ASSERT_TRUE(command);
        EXPECT_STREQ(command->getMetaClass()->getBase(0)->getName(), "CommonRenderCommand");
        // Passing true reads the text again from the tables loaded by the fixture instead of one
        // kept for the class.
        EXPECT_STREQ(command->ai_menuitem(nullptr, true), mode.text);
        EXPECT_STREQ(command->ai_category(nullptr, true), "Rendering");
        EXPECT_EQ(command->GetHelpID(), mode.help);
        EXPECT_TRUE(command->isEnable());
        EXPECT_FALSE(command->isEnableUndo());
        EXPECT_TRUE(command->activate());
        EXPECT_EQ(port->get_renderer_type(), mode.type);
        // The other types have no switches to compare; where the port has an OpenGL renderer, its
        // lists must be marked for recalculation instead.
        if (IsSoftware(mode.type))
        {
            EXPECT_EQ(port->UseABuffer(), mode.abuffer);
            EXPECT_EQ(port->UseAntiAliasing(), mode.antialiasing);
        }
        else if (OpenGLRenderer* gl = port->opengl_renderer())
            EXPECT_TRUE(gl->need_recalculate_list());
    }
    // Seven activations have run by now, and none has left a step in the scene's buffer.
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(RenderModes, AnEmptySceneOrNoViewPortDisablesAll)
{
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(G3D_Object::Scene()->getCount(), 0);
    for (const auto& mode : kModes)
        EXPECT_FALSE(Build(mode.name)->isEnable()) << mode.name;
    // With an object in the scene, the missing view port is the only reason left for the commands
    // to be disabled.
    G3D_Object::Scene()->insert(new G3D_Object);
    doc->closeAllWindows();
    ASSERT_EQ(WorldViewPort::GetFirst(), nullptr);
    for (const auto& mode : kModes)
    {
        auto command = Build(mode.name);
        EXPECT_FALSE(command->isEnable()) << mode.name;
        // Called directly, without asking isEnable, so the command itself has to cope with there
        // being no first view port.
        EXPECT_FALSE(command->execute_command()) << mode.name;
    }
}

TEST_F(RenderModes, WhileARenderingRunsTheModeStaysButTheSwitchesAreSet)
{
    ASSERT_NE(port, nullptr);
    G3D_Object::Scene()->insert(new G3D_Object);
    port->set_renderer_type(RendererType::Wireframe);
    port->UseABuffer(false);
    port->UseAntiAliasing(false);
    // This setting is static rather than the port's own, so it is switched off again straight
    // after the command and does not carry over into later tests.
    ViewPortSettings::SequentialRendering(true);
    // The false result reports the refused mode only: the type stays Wireframe, yet both switches
    // go from false to true.
    EXPECT_FALSE(Build("RenderAABufferCommand")->execute_command());
    ViewPortSettings::SequentialRendering(false);
    EXPECT_EQ(port->get_renderer_type(), RendererType::Wireframe);
    EXPECT_TRUE(port->UseABuffer());
    EXPECT_TRUE(port->UseAntiAliasing());
}
