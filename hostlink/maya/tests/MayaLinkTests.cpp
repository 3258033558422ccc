// The Maya plug-in loaded into the stand-in Maya, in this process, which
// is Maya's main thread; the fake link server plays the application on
// the link's port.
#include "hostlink/client/testing/FakeLinkServer.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

namespace
{
using mayasim::ApiVersion;
using mayasim::Host;

TEST(MayaLinkLoading, EachBuildLoadsOnlyIntoTheMayaItIsBuiltFor)
{
    const struct
    {
        ApiVersion version;
        const char* path;
    } builds[] = {{ApiVersion::k700, MAYALINK_70},
                  {ApiVersion::k650, MAYALINK_65},
                  {ApiVersion::k600, MAYALINK_60}};
    for (const auto& host : builds)
        for (const auto& build : builds)
        {
            SCOPED_TRACE(std::string(build.path) + " into " +
                         std::to_string(static_cast<int>(host.version)));
            Host maya(host.version);
            std::string error;
            const bool same = host.version == build.version;
            ASSERT_EQ(maya.loadPlugin(build.path, error), same) << error;
            if (!same)
                continue;
            EXPECT_EQ(maya.callbackCount("quitApplication"), 1u);
            std::string result;
            EXPECT_TRUE(maya.runMel("commObj -q -s;", &result));
            EXPECT_EQ(result, "session");
            // The two shading nodes, as surface shaders, with the window
            // of new render nodes told of them.
            for (const auto& [name, id] :
                 {std::pair<std::string, unsigned>{"CommSurfaceShader", 0x81012},
                  {"ShadowShader", 0x81013}})
            {
                ASSERT_TRUE(maya.nodeTypes().count(name)) << name;
                EXPECT_EQ(maya.nodeTypes()[name].id, id);
                EXPECT_EQ(maya.nodeTypes()[name].classification, "shader/surface");
            }
            const auto& mel = maya.pluginMel();
            EXPECT_NE(std::find(mel.begin(), mel.end(),
                                "if( `window -exists createRenderNodeWindow` )  "
                                "{refreshCreateRenderNodeWindow(\"shader/surface\");}\n"),
                      mel.end());
            EXPECT_EQ(maya.runMel("shadingNode -asShader ShadowShader;", &result),
                      MStatus::kSuccess);
            // A node of the plug-in's in use keeps all of it, as Maya keeps
            // the node's type.
            EXPECT_FALSE(maya.unloadPlugin(build.path, error));
            EXPECT_TRUE(maya.runMel("commObj -q -s;"));
            EXPECT_EQ(maya.nodeTypes().size(), 2u);
            EXPECT_EQ(maya.callbackCount("quitApplication"), 1u);
            ASSERT_TRUE(maya.runMel("delete " + result + ";"));
            ASSERT_TRUE(maya.unloadPlugin(build.path, error)) << error;
            EXPECT_EQ(maya.callbackCount("quitApplication"), 0u);
            EXPECT_FALSE(maya.runMel("commObj -q -s;"));
            EXPECT_TRUE(maya.nodeTypes().empty());
            EXPECT_EQ(maya.pluginMel().back(),
                      "if( `window -exists createRenderNodeWindow` )  "
                      "{refreshCreateRenderNodeWindow(\"shader/volume\");}\n");
        }
}
} // namespace
