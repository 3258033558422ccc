// What the rendering tests share: the stand-in Maya with the plug-in's
// two node types registered from this test program's own copy of them, a
// red cube before the application's camera, and the application's render
// requests.
#pragma once

#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/maya/RenderFrames.h"
#include "hostlink/maya/ShaderNodes.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MFnPlugin.h"

namespace mayatest
{
// A matrix that only moves: identity, with the offset in row 3, the layout the transforms' local
// matrices below use too.
inline comm::uniMatrix3D At(double x, double y, double z)
{
    comm::uniMatrix3D m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1 : 0;
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

/// Maya, Z-up like the application, playing 1 to 4, with the node types.
class RenderScene
{
public:
    // Both members exist by now, so the node types can be registered through the record as a
    // loaded plug-in would do it. The range 1 to 4 decides which frames a request may render: the
    // tests expect frame 5 to be reported as invalid.
    RenderScene()
    {
        maya.setYAxisUp(false);
        EXPECT_TRUE(MAnimControl::setMinMaxTime(MTime(1), MTime(4)));
        MFnPlugin plugin{MObject(&record)};
        const MString surface("shader/surface");
        EXPECT_TRUE(plugin.registerNode(
            "CommSurfaceShader", maya::CommSurfaceShader::id, maya::CommSurfaceShader::creator,
            maya::CommSurfaceShader::initialize, MPxNode::kDependNode, &surface));
        EXPECT_TRUE(plugin.registerNode("ShadowShader", maya::ShadowShader::id,
                                        maya::ShadowShader::creator, maya::ShadowShader::initialize,
                                        MPxNode::kDependNode, &surface));
    }
    ~RenderScene()
    {
        // A second function set on the same record takes the types back while the host is still
        // alive; the members go after this body.
        MFnPlugin plugin{MObject(&record)};
        plugin.deregisterNode(maya::CommSurfaceShader::id);
        plugin.deregisterNode(maya::ShadowShader::id);
    }

    // The MEL's result, or "failed". A command that ran without a result gives an empty text,
    // which is why Shade compares with "" to know that its commands went through.
    std::string mel(const std::string& text)
    {
        std::string result;
        return maya.runMel(text, &result) ? result : "failed";
    }
    /// A box of half side `half` at the centre, shaded by a lambert of the
    /// colour and transparency through its own shading engine.
    mayasim::Node* Box(const std::string& name, double cx, double cy, double cz, double half,
                       const std::string& colour, double transparency = 0)
    {
        mayasim::Node* transform = mayasim::CreateBox(maya, name, half);
        transform->local.matrix[3][0] = cx;
        transform->local.matrix[3][1] = cy;
        transform->local.matrix[3][2] = cz;
        Shade(name + "Shape", colour, transparency);
        return transform;
    }
    /// A square of half side `half` in the plane z = `height`.
    mayasim::Node* Ground(const std::string& name, double height, double half,
                          const std::string& colour)
    {
        mayasim::Node* transform = maya.createNode(mayasim::NodeKind::kTransform, name);
        mayasim::Node* shape = maya.createNode(mayasim::NodeKind::kMesh, name + "Shape", transform);
        // Counter-clockwise seen from +z, so the face is turned towards the camera above it.
        shape->points = {{-half, -half, height},
                         {half, -half, height},
                         {half, half, height},
                         {-half, half, height}};
        shape->polygons = {{0, 1, 2, 3}};
        Shade(name + "Shape", colour, 0);
        return transform;
    }
    // Gives the shape a new lambert through a shading engine named after it: "boxShape" gets
    // "boxShapeSG", a name the tests rely on. The engine must exist before the shader is connected
    // to it. The one transparency goes to red, green and blue, so 0.5 is sent as 0.500000 three
    // times.
    void Shade(const std::string& shape, const std::string& colour, double transparency)
    {
        const std::string shader = mel("shadingNode -asShader lambert;");
        const std::string engine = shape + "SG";
        maya.createDependencyNode(mayasim::NodeKind::kShadingEngine, engine);
        EXPECT_EQ(mel("setAttr " + shader + ".color " + colour + ";"), "");
        const std::string t = std::to_string(transparency);
        EXPECT_EQ(mel("setAttr " + shader + ".transparency " + t + " " + t + " " + t + ";"), "");
        EXPECT_EQ(mel("connectAttr " + shader + ".outColor " + engine + ".surfaceShader;"), "");
        EXPECT_EQ(mel("sets -e -forceElement " + engine + " " + shape + ";"), "");
    }

    /// The application's camera at (0, 0, 10) looking down -z, keyed at
    /// frames 1 to 4.
    static comm::SceneObjectDesc Camera(std::int32_t xres, std::int32_t yres)
    {
        comm::SceneObjectDesc camera(comm::kViewport, "View");
        auto& block = camera.Block();
        block.Set("XRes", comm::MultiValue::OfInt(xres));
        block.Set("YRes", comm::MultiValue::OfInt(yres));
        // The side of Maya's shadow maps. The spot light's buffer has to match it: the shadow
        // tests see 64 merged and 32 refused with a message.
        block.Set("XShadowRes", comm::MultiValue::OfInt(64));
        block.Set("Ortho", comm::MultiValue::OfBool(false));
        block.Set("Hither", comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 0.1));
        block.Set("Yon", comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 1000));
        comm::SceneObjectParam matrix(true), fov(true);
        // The five values are equal, so the camera stands still and a surface at rest has the same
        // depth in each frame.
        for (int f = 0; f <= 4; ++f)
        {
            matrix.ValueAt(f) = comm::MultiValue::OfMatrix(At(0, 0, 10));
            fov.ValueAt(f) = comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.5);
        }
        block.Set("WCSMatrix", matrix);
        block.Set("FOV", fov);
        return camera;
    }
    // The range is passed on as given, even reversed or far outside the playback range, because
    // tests send such requests on purpose. Lights, shadow buffers and the render type are left for
    // the caller to add.
    static comm::CClientRenderParams Request(std::int32_t first, std::int32_t last,
                                             std::int32_t xres = 8, std::int32_t yres = 6)
    {
        comm::CClientRenderParams params;
        params.firstFrame = first;
        params.lastFrame = last;
        params.viewport = Camera(xres, yres);
        return params;
    }

    /// What a rendering must leave as it found it.
    struct State
    {
        // Plug names, not pointers, so the snapshot can still be compared after nodes were deleted
        // or connected anew.
        std::vector<std::pair<std::string, std::string>> connections;
        std::string nodes;
        double time;
        bool operator==(const State&) const = default;
    };
    State state()
    {
        State s;
        for (const mayasim::Connection& c : maya.connections())
            s.connections.emplace_back(c.source.name().str(), c.destination.name().str());
        s.nodes = mel("ls;");
        s.time = MAnimControl::currentTime().value();
        return s;
    }
    // Looks from the end of the plug-in's MEL for the latest waitCursor command. None at all
    // counts as off, since the log then shows no command that switched it on.
    bool cursorOff() const
    {
        const auto& mel = maya.pluginMel();
        const auto last =
            std::find_if(mel.rbegin(), mel.rend(),
                         [](const std::string& line) { return line.rfind("waitCursor", 0) == 0; });
        return last == mel.rend() || *last == "waitCursor -state off;";
    }

    mayasim::Host maya;
    mayasim::PluginRecord record;
};
} // namespace mayatest
