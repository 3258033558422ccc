// Rendering for the application in this process, Maya's main thread:
// the two shading nodes, the shader insertion and its undo, depth buffers
// and A-buffers of the application's camera, and that every request puts
// Maya back as it found it.
#include "hostlink/maya/tests/RenderSupport.h"

#include "hostlink/maya/FragmentStore.h"
#include "hostsdk/maya/include/MDataBlock.h"
#include "hostsdk/maya/include/MPlug.h"

namespace
{
using mayatest::RenderScene;

/// The three values a node's output plug has for the sample.
std::array<double, 3> Output(mayasim::Host& maya, const std::string& node,
                             const std::string& attribute, const mayasim::ShadingSample& sample)
{
    // Evaluating the plug runs the node for the sample, so a CommSurfaceShader also records into
    // the current render target; some calls below want just that effect.
    double out[3];
    mayasim::EvaluatePlug(maya, mayasim::PlugByName(maya, node + "." + attribute), sample, out);
    return {out[0], out[1], out[2]};
}

TEST(MayaShaderNodes, TheInsertionPutsAPassThroughBeforeEveryShaderAndItsUndoTakesThemAway)
{
    RenderScene scene;
    scene.Box("box", 0, 0, 0, 1, "1 0 0");
    // A second shader on the same engine, as its volume shader, so that there are two connections
    // to interrupt and two pass-through nodes to expect.
    const std::string fog = scene.mel("shadingNode -asShader lambert;");
    EXPECT_EQ(scene.mel("connectAttr " + fog + ".outColor boxShapeSG.volumeShader;"), "");
    const RenderScene::State before = scene.state();
    {
        // Leaving this scope undoes the insertion through its destructor; the state is compared
        // after it without a call of Undo.
        maya::ShaderInsertion insertion;
        insertion.Insert();
        EXPECT_EQ(scene.mel("ls -type CommSurfaceShader;"),
                  "CommSurfaceShader1 CommSurfaceShader2");
        // Four commands for two connections; the second one puts the box's own lambert, lambert1
        // as the first made, back on the engine.
        EXPECT_EQ(insertion.UndoCommands().size(), 4u);
        EXPECT_EQ(insertion.UndoCommands()[1],
                  "connectAttr lambert1.outColor boxShapeSG.surfaceShader;\n");
        // The colour and the transparency of the shader it stands for.
        const MPlug surface = mayasim::PlugByName(scene.maya, "boxShapeSG.surfaceShader");
        MPlugArray sources;
        ASSERT_TRUE(surface.connectedTo(sources, true, false));
        EXPECT_EQ(sources[0].name().str(), "CommSurfaceShader1.outColor");
        EXPECT_EQ(Output(scene.maya, "CommSurfaceShader1", "outColor", {}),
                  (std::array<double, 3>{1, 0, 0}));
    }
    EXPECT_EQ(scene.state(), before);
    EXPECT_EQ(scene.mel("ls -type CommSurfaceShader;"), "");
}

TEST(MayaShaderNodes, OnlyCameraRaysAreRecordedAndTheNearestSampleKeepsThePixel)
{
    RenderScene scene;
    scene.Box("box", 0, 0, 0, 1, "0.5 0.25 1");
    maya::ShaderInsertion insertion;
    insertion.Insert();
    std::vector<float> depths(4, comm::kNoDepth);
    maya::SetRenderTarget({depths.data(), nullptr, 2, 2});
    mayasim::ShadingSample sample;
    sample.pixelX = 1.5; // column 1, row 0
    sample.pixelY = 0.2;
    struct Case
    {
        // Camera space looks down -z, so the greater z is the nearer: -5 lies before -20, and -20
        // before -30.
        double z;
        int rayDepth;
        float stored;
    };
    const Case cases[] = {
        {-20, 1, comm::kNoDepth}, // a reflection passes unrecorded
        {-20, 0, -20},            // anything replaces "no surface"
        {-30, 0, -20},            // a farther sample does not
        {-5, 0, -5},              // a nearer one does
    };
    // The order matters, as each case starts from the depth the one before it left. The colour
    // must come through unchanged in all of them, recorded or not.
    for (const Case& c : cases)
    {
        sample.pointCamera = MPoint(0, 0, c.z);
        sample.rayDepth = c.rayDepth;
        EXPECT_EQ(Output(scene.maya, "CommSurfaceShader1", "outColor", sample),
                  (std::array<double, 3>{0.5, 0.25, 1}));
        EXPECT_EQ(depths[1], c.stored) << c.z << " " << c.rayDepth;
    }
    EXPECT_EQ(depths[0], comm::kNoDepth);
    sample.pixelX = 2.5; // outside the target
    Output(scene.maya, "CommSurfaceShader1", "outColor", sample);
    // A-buffer: a fragment of the colour, its side by the normal.
    maya::FragmentGrid().Reset(2, 2);
    maya::SetRenderTarget({nullptr, &maya::FragmentGrid(), 2, 2});
    sample.pixelX = 0.5;
    sample.rayDepth = 0;
    // Pointing away from the camera, which looks along -z: the back side.
    sample.normalCamera = MVector(0, 0, -1);
    sample.objectId = 3;
    Output(scene.maya, "CommSurfaceShader1", "outColor", sample);
    comm::CABufferFrame frame(2, 2);
    maya::FragmentGrid().ReadOut(frame);
    // The sample's rows count from the bottom and the frame's from the top, so row 0 of two is y =
    // 1.
    ASSERT_EQ(frame.At(0, 1).Size(), 1u);
    // Colours are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75 gives 63.
    // The fourth byte follows the transparency, 0 for this opaque box and 127 for the half
    // transparent one in the A-buffer test, while an opaque Z-buffer element has 255.
    EXPECT_EQ(frame.At(0, 1)[0].colour, comm::MakeColourWord(127, 63, 255, 0));
    insertion.Undo();
    EXPECT_EQ(maya::CurrentRenderTarget().depths, nullptr);
}

TEST(MayaShaderNodes, TheShadowShaderIsBlackAndLetsCameraRaysThrough)
{
    RenderScene scene;
    const std::string shadow = scene.mel("shadingNode -asShader ShadowShader;");
    mayasim::ShadingSample sample;
    EXPECT_EQ(Output(scene.maya, shadow, "outColor", sample), (std::array<double, 3>{0, 0, 0}));
    // Full transparency with black lets the camera see what lies behind unchanged.
    EXPECT_EQ(Output(scene.maya, shadow, "outTransparency", sample),
              (std::array<double, 3>{1, 1, 1}));
    // For a ray beyond the camera's own, red and blue drop to a half while green stays at 1.
    sample.rayDepth = 1;
    EXPECT_EQ(Output(scene.maya, shadow, "outTransparency", sample),
              (std::array<double, 3>{0.5, 1, 0.5}));
}

TEST(MayaRendering, MayasNearerOpaqueSurfaceReplacesTheApplicationsAndItsOwnStaysElsewhere)
{
    RenderScene scene;
    scene.Box("box", 0, 0, 0, 1, "1 0 0");
    const RenderScene::State before = scene.state();
    comm::CZBuffer buffer(8, 6, 1);
    // The application's own surface, green and opaque: near on the left
    // half, far on the right.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            buffer[0].At(x, y) = {comm::MakeColourWord(0, 255, 0, 255), x < 4 ? -5.0f : -50.0f};
    // Frame 2 goes to buffer[0], since the buffer's frames count from the request's first.
    ASSERT_TRUE(maya::OnRender(RenderScene::Request(2, 2), &buffer, nullptr));
    const comm::ZBufferElement& right = buffer[0].At(4, 3);
    EXPECT_EQ(right.colour, comm::MakeColourWord(255, 0, 0, 255));
    // The camera stands at z = 10 and the box's front at z = 1, and depths are negative in front
    // of the camera: 1 - 10 = -9. That beats -50 on the right but not -5 on the left.
    EXPECT_FLOAT_EQ(right.depth, -9);
    EXPECT_EQ(buffer[0].At(3, 3).colour, comm::MakeColourWord(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(buffer[0].At(3, 3).depth, -5);
    // Where Maya drew nothing the element is its own.
    EXPECT_EQ(buffer[0].At(7, 0).colour, comm::MakeColourWord(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(buffer[0].At(7, 0).depth, -50);
    EXPECT_EQ(scene.state(), before);
    EXPECT_TRUE(scene.cursorOff());
    EXPECT_TRUE(scene.maya.renderCallbacks().empty());
}

TEST(MayaRendering, APictureSmallerThanTheFrameIsComposedWhereItHasPixels)
{
    RenderScene scene;
    scene.Box("box", 0, 0, 0, 1, "1 0 0");
    comm::CZBuffer buffer(8, 6, 1);
    // Maya's picture is 4 x 3: it covers the frame's bottom-left quarter.
    ASSERT_TRUE(maya::OnRender(RenderScene::Request(1, 1, 4, 3), &buffer, nullptr));
    // y counts from the top, so the picture's three rows are y = 3 to 5 of the frame, and (2, 4)
    // is its column 2, row 1 from the bottom, on the box.
    EXPECT_EQ(buffer[0].At(2, 4).colour, comm::MakeColourWord(255, 0, 0, 255));
    for (const auto& [x, y] : {std::pair{6, 4}, std::pair{2, 1}})
    {
        EXPECT_EQ(buffer[0].At(x, y).colour, 0u) << x << ", " << y;
        EXPECT_EQ(buffer[0].At(x, y).depth, comm::kNoDepth) << x << ", " << y;
    }
}

TEST(MayaRendering, AnABufferHoldsEachObjectsSidesNearestFirst)
{
    RenderScene scene;
    scene.Box("glass", 0, 0, 0, 1, "0 0 1", 0.5);
    comm::CABuffer buffer(8, 6, 0);
    ASSERT_TRUE(maya::OnRender(RenderScene::Request(1, 2), nullptr, &buffer));
    ASSERT_EQ(buffer.FrameCount(), 2); // the missing frames are added
    const comm::CABufferPixel& centre = buffer[1].At(4, 3);
    ASSERT_EQ(centre.Size(), 2u);
    EXPECT_FLOAT_EQ(centre[0].depth, -9);  // the front, facing the camera
    EXPECT_FLOAT_EQ(centre[1].depth, -11); // the back, seen through it
    EXPECT_EQ(comm::FourthOf(centre[0].colour), 127u);
    EXPECT_EQ(comm::BlueOf(centre[0].colour), 255u);
    EXPECT_TRUE(buffer[1].At(0, 0).Empty());
}

TEST(MayaRendering, EveryRequestPutsMayaBackAndRendersOnlyTheFramesItCan)
{
    RenderScene scene;
    scene.Box("box", 0, 0, 0, 1, "1 0 0");
    // A time inside the range that differs from its ends, so a rendering that left Maya at its
    // last frame, such as 4 for the request 3 to 6, would show in the state.
    ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(3)));
    const RenderScene::State before = scene.state();
    comm::CClientRenderParams noFov = RenderScene::Request(1, 1);
    noFov.viewport.Block().Param("FOV").Values().clear();
    comm::CClientRenderParams huge = RenderScene::Request(1, 1, 20000, 6);
    struct Case
    {
        const char* what;
        comm::CClientRenderParams params;
        // What OnRender returns. A reversed range is answered with no picture, while a request
        // without field of view, one 20000 wide and one that begins at INT32_MIN are refused, the
        // last although it reaches frames 1 and 2.
        bool answered;
        int rendered;
        // The lines expected in the script editor: one each for frames 5 and 6, but a single one
        // for 5 to 2147483647, where a line per frame would run to billions.
        std::vector<std::string> invalid;
    } cases[] = {
        {"first after last", RenderScene::Request(3, 2), true, 0, {}},
        {"partly outside",
         RenderScene::Request(3, 6),
         true,
         2,
         {"// Error: Invalid frame \u2116 5\n", "// Error: Invalid frame \u2116 6\n"}},
        {"no field of view", noFov, false, 0, {}},
        {"too large", huge, false, 0, {}},
        // Capped at the playback range before a frame is made.
        {"to the end of time",
         RenderScene::Request(3, INT32_MAX),
         true,
         2,
         {"// Error: Invalid frames \u2116 5 to 2147483647\n"}},
        {"far before the playback range", RenderScene::Request(INT32_MIN, 2), false, 0, {}},
    };
    for (Case& c : cases)
    {
        scene.maya.clearLogs();
        scene.maya.pictures().clear();
        comm::CZBuffer buffer(8, 6, 1);
        EXPECT_EQ(maya::OnRender(c.params, &buffer, nullptr), c.answered) << c.what;
        EXPECT_EQ(int(scene.maya.pictures().size()), c.rendered) << c.what;
        std::vector<std::string> invalid;
        for (const std::string& line : scene.maya.scriptEditor())
            if (line.find("Invalid frame \u2116") != std::string::npos ||
                line.find("Invalid frames \u2116") != std::string::npos)
                invalid.push_back(line);
        EXPECT_EQ(invalid, c.invalid) << c.what;
        // At most frames 3 and 4 can be rendered here; a buffer sized from the request itself
        // would need 2147483645 frames for the case that runs to INT32_MAX.
        EXPECT_LE(buffer.FrameCount(), 2) << c.what;
        EXPECT_EQ(scene.state(), before) << c.what;
        EXPECT_TRUE(scene.cursorOff()) << c.what;
        EXPECT_TRUE(scene.maya.renderCallbacks().empty()) << c.what;
    }
}
} // namespace
