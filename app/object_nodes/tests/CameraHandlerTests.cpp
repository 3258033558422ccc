// The camera and light handlers fill the property editor's command bar: a
// camera loads the camera bar, a spot or volume light the spot-light bar,
// other lights none; each bar finds pictures for every one of its tools,
// and every tool has a label.
#include "app/object_nodes/cameras/CameraHandlers.h"
#include "app/object_nodes/lights/LightHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/NamesMapper.h"
#include "gui/toolbars/GIconHolder.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives no sign of a failed load; the tests notice a wrong text by its title or by an empty tool
// list.
GString AppString(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

/// The tools a bar's description names after its title.
std::vector<std::string> Tools(const GString& description)
{
    std::vector<std::string> tools;
    const std::string text = description.c_str();
    // Whatever stands before the first semicolon is the title and is skipped.
    // "Object;PEPageHelpCommand" gives one tool, and "A;B;;C;" gives B and C.
    size_t from = text.find(';');
    while (from != std::string::npos)
    {
        const size_t to = text.find(';', from + 1);
        // For the last tool there is no closing semicolon, and npos as the length takes the rest
        // of the text.
        const std::string tool =
            text.substr(from + 1, to == std::string::npos ? to : to - from - 1);
        if (!tool.empty())
            tools.push_back(tool);
        // The semicolon that closes one tool opens the next, so the search goes on from it and not
        // from behind it.
        from = to;
    }
    return tools;
}

// A real tool bar on a hidden popup window, which the handlers fill through the bar's loader as
// they would in the property editor.
struct CommandBar : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
        ASSERT_TRUE(bar.Create(&parent, CRect(0, 0, 300, 30), 1000));
        bar->setToolBarString(GString("Object;PEPageHelpCommand"));
    }
    void TearDown() override
    {
        // The bar goes before its parent, since destroying a parent window destroys its children
        // with it.
        bar.DestroyWindow();
        parent.DestroyWindow();
    }
    std::string Loaded(GEditorHandler& handler, GObject* object)
    {
        // Put back to a known text before each load, so that a handler which loads nothing shows
        // as this text unchanged and not as the bar of the case before.
        bar->setToolBarString(GString("Object;PEPageHelpCommand"));
        handler.set_object(object);
        handler.load_toolbar(*bar.getLoader());
        // The handler lets go of the object before returning: the lights passed in live for one
        // loop pass only, while the handler serves all of them.
        handler.set_object(nullptr);
        return bar->getToolBarString().c_str();
    }
    CWnd parent;
    GToolBarCtrl bar;
};
} // namespace

TEST_F(CommandBar, CamerasAndSpotOrVolumeLightsLoadTheirBarsAndOtherLightsNone)
{
    const std::string camera = AppString(IDS_CAMERA_TOOLBAR).c_str();
    const std::string spot = AppString(IDS_SPOT_LIGHT_TOOLBAR).c_str();
    // Searching backwards from position 0 tests for a prefix. Without these two checks, texts that
    // failed to load could be equal to each other and let the comparisons below pass.
    ASSERT_EQ(camera.rfind("Camera;", 0), 0u);
    ASSERT_EQ(spot.rfind("Spot Light;", 0), 0u);
    Camera shooting;
    GCameraHandler cameras;
    EXPECT_EQ(Loaded(cameras, &shooting), camera);
    GUniformLightSource3DHandler lights;
    const struct
    {
        UniformLightSource3D::LightType type;
        std::string bar;
    } cases[] = {
        {UniformLightSource3D::Point, "Object;PEPageHelpCommand"},
        {UniformLightSource3D::Parallel, "Object;PEPageHelpCommand"},
        {UniformLightSource3D::Spot, spot},
        {UniformLightSource3D::Volumetric, spot},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        UniformLightSource3D light(c.type, false);
        EXPECT_EQ(Loaded(lights, &light), c.bar);
    }
}

TEST_F(CommandBar, EachBarHasAPictureAndALabelForEveryTool)
{
    // The table of names has to be in place before user_name_for is asked for labels at the end of
    // the loop.
    NamesMapper::Initialize(CString(AppString(IDS_NAMES_TABLE_TOOLS).c_str()));
    for (unsigned id : {unsigned(IDS_CAMERA_TOOLBAR), unsigned(IDS_SPOT_LIGHT_TOOLBAR)})
    {
        const GString description = AppString(id);
        SCOPED_TRACE(description.c_str());
        const std::vector<std::string> tools = Tools(description);
        ASSERT_FALSE(tools.empty());
        // The bar's own pictures come first, one of 16 by 15 per tool.
        GToolBarImagesList list(g_hAppModule);
        GToolBarIL::InitILList(description, &list, 0);
        // Guards the access to the first entry on the next line.
        ASSERT_GE(list.getCount(), 1);
        GToolBarImages* images = list.at(0);
        EXPECT_EQ(images->getWidth(), 16);
        HIMAGELIST normal = images->getImage(0, g_hAppModule);
        ASSERT_NE(normal, nullptr);
        // Ties the picture strip to the text: a tool added to the description without a picture,
        // or a picture without a tool, breaks the equality.
        EXPECT_EQ(ImageList_GetImageCount(normal), int(tools.size()));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(normal, &cx, &cy);
        EXPECT_EQ(cy, 15);
        for (const std::string& tool : tools)
        {
            // The names in a bar's description are class names, so each must be found among the
            // registered classes.
            const GMetaClass* meta = GMetaClass::FindByName(tool.c_str());
            ASSERT_NE(meta, nullptr) << tool;
            // A text equal to the class name would mean that the tool has no label of its own for
            // the user.
            EXPECT_STRNE(static_cast<const char*>(NamesMapper::user_name_for(meta)), tool.c_str());
        }
    }
}
