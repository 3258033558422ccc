// The Maya plug-in loaded into the stand-in Maya, in this process, which
// is Maya's main thread; the fake link server plays the application on
// the link's port.
#include "hostlink/client/testing/FakeLinkServer.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <gtest/gtest.h>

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
            ASSERT_TRUE(maya.unloadPlugin(build.path, error)) << error;
            EXPECT_EQ(maya.callbackCount("quitApplication"), 0u);
            EXPECT_FALSE(maya.runMel("commObj -q -s;"));
        }
}
} // namespace
