// The libraries of a program of the platform and OpenGL alone: SDL is mapped by
// the first window shown on a display, never before, and never by drawing
// with OpenGL, whose GLU calls reach Mesa.
#include <gtest/gtest.h>

#include "platform/program/DisplayStage.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"

#include <string>

TEST(LibrariesOnDemand, OpenGLDrawsThroughGluWithoutSdl)
{
    std::string said;
    ASSERT_TRUE(mrvtest::RunCommand(std::string(MRV_LIBRARIES_PEER) + " opengl", &said)) << said;
    EXPECT_EQ(said, "start mesa=1 llvm=1 glu=1 sdl=0\n"
                    // As OpenGL answers without a current context.
                    "without a context error=0 list=0 current=0 mesa=1\n"
                    "projected 1 6 3 0.5\n"
                    // The texture's green: GLU's levels reached Mesa.
                    "mipmaps 0 pixel 00ff00 error=0\n"
                    "end mesa=1 llvm=1 glu=1 sdl=0\n");
}

TEST(LibrariesOnDemand, SdlComesWithTheFirstWindowShownOnADisplay)
{
    mrvtest::DisplayStage stage({.prefix = "mrv_libraries_"});
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    mrvtest::ScriptedApp peer(stage.x(), {MRV_LIBRARIES_PEER, "window"});
    ASSERT_TRUE(peer.started());
    EXPECT_EQ(peer.waitForLine("shown "), "shown flushed=1 headless=0 mesa=1 llvm=1 glu=1 sdl=1")
        << peer.said();
}
