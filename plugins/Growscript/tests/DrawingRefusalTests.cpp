// A drawing service runs while other strips draw the same scene: every
// command that would change the scene or one of its objects is refused
// with the script error "<command>: not allowed while drawing", logged
// once for the object, and the objects keep every byte. What the drawing
// made itself it may still change.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"

#include "base/CLog.h"
#include "base/pstream.h"
#include "image/PixelMapLocation.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/terrain/ZMatrix.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Draws objects whose scripts try to change the scene and checks that each attempt is logged as
// refused and leaves no trace. The constructor puts a mesh, a terrain and a line into the scene as
// targets and sends the log to a file of the test. Draw hands one command to a new object and
// draws it once, Log reads back what was reported, and Bytes gives the stored form of the targets
// for comparison before and after. Two further tests mark the limits of the rule: a drawing may
// change what it made itself, and the same commands work outside a drawing.
class DrawingRefusals : public scripttest::ScriptedObjects
{
protected:
    DrawingRefusals()
    {
        m_mesh = new BilinearMesh(3, 3);
        m_mesh->set_label("mesh");
        // A texture as the mesh's material: the material commands have
        // something to change.
        m_mesh->new_shaders(new AdvancedTextureShader(PixelMapLocation(),
                                                      new AdvancedMappingParameters(1, 1, 0, 0, 0)),
                            true);
        m_land = new ZMatrix(2, 0, 0, 1, 1);
        m_land->set_label("land");
        // The line gets two points, so commands on node 0 or on the whole line have something they
        // could change.
        m_line =
            new ProjectableBrokenLine3D(1, RGB_Color(0, 128, 0), RGB_Color(64, 255, 255), 0, 1);
        m_line->set_label("line");
        m_line->insert_last(Vector3D(0, 0, 0));
        m_line->insert_last(Vector3D(1, 1, 0));
        // The scene must hold the targets before a script runs, because the scripts find them by
        // their labels.
        for (G3D_Object* object : Targets())
            G3D_Object::Scene()->insert(object);
        // The path is set before logging is switched on, so the lines go to the test's own file
        // from the start.
        CLog::setPath(m_log.c_str());
        CLog::setEnabled(true);
    }
    ~DrawingRefusals() override
    {
        // The log is closed first to let go of the file, then the switch returns to the value
        // saved before the constructor changed it.
        CLog::close();
        CLog::setEnabled(m_logging);
        CLog::setPath("");
    }

    std::vector<G3D_Object*> Targets() const { return {m_mesh, m_land, m_line}; }

    /// Each target as the project would store it.
    std::vector<std::string> Bytes() const
    {
        std::vector<std::string> all;
        for (G3D_Object* object : Targets())
        {
            // A new stream for each object keeps its bytes independent of what was written for the
            // others.
            ompstream out;
            out.writeStreamablePointer(object, false);
            // The length is given because the bytes may contain zeros, at which a plain C string
            // would end.
            all.emplace_back(static_cast<const char*>(out.buffer()), out.length());
        }
        return all;
    }

    /// A new object's service, drawn once, with the targets at hand as m, g
    /// and k and the mesh's material as x; the object's label.
    std::string Draw(const std::string& command)
    {
        // A refusal is logged once for an object, so each command needs an object of its own. A
        // reused one could stay silent on its second refusal.
        LSProceduralObject* object = AddObject();
        // Labels count up as drawn1, drawn2 and so on, which lets a test find the line of its own
        // object in a log that keeps growing.
        const std::string label = "drawn" + std::to_string(++m_drawn);
        object->set_label(label.c_str());
        // The handles are fetched ahead of the command in the same script. These lookups only
        // read, so the refusal found in the log belongs to the command.
        Serve(object, "VAR m = HANDLE(\"mesh\"); VAR g = HANDLE(\"land\"); VAR k ="
                      " HANDLE(\"line\"); VAR x = GET_MATERIAL(m, 0); " +
                          command);
        scripttest::DrawFilled(*object, 8, 8);
        return label;
    }

    /// The log's lines so far.
    std::string Log()
    {
        // Closing the log first makes sure that the lines written so far are in the file before it
        // is read.
        CLog::close();
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int m_drawn = 0;
    BilinearMesh* m_mesh = nullptr;
    ZMatrix* m_land = nullptr;
    ProjectableBrokenLine3D* m_line = nullptr;

private:
    // Both members get their values before the constructor's body runs, so the path is ready for
    // it and the old switch is saved before it is changed.
    std::string m_log = File("log.txt");
    bool m_logging = CLog::getEnabled();
};

// Goes through a table of commands and draws each one once. To cover a new command that changes
// the scene, add a row with its name as the log reports it and a script that would change one of
// the targets.
TEST_F(DrawingRefusals, EveryCommandThatChangesTheSceneIsRefused)
{
    const struct
    {
        // The name expected in the log, which need not be the script's first word: NEW stands
        // behind a VAR, and SET_OUTPUT follows STAY_RESIDENT.
        const char* command;
        const char* source;
    } cases[] = {
        // creation, deletion and the output
        {"NEW", "VAR a = NEW(\"Area\", g, k);"},
        {"DELETE", "DELETE id = m;"},
        {"SET_OUTPUT", "STAY_RESIDENT; SET_OUTPUT id = m;"},
        // hierarchy and names
        {"INSERT", "INSERT child = k, parent = m;"},
        {"RENAME", "RENAME id = m, string = \"other\";"},
        // placement
        {"SET_LOCATION", "SET_LOCATION id = m, x = 5;"},
        {"ROTATE", "ROTATE id = m, z = 1, angle = 1;"},
        {"SET_SIZE", "SET_SIZE id = m, x = 3, y = 3, z = 3;"},
        {"SET_ANCHOR", "SET_ANCHOR id = m, at = 1;"},
        {"SHOW", "SHOW id = m, on = 0;"},
        // vertices and shaping
        {"SET_VERTEX", "SET_VERTEX id = m, s = 1, t = 1, z = 4;"},
        {"SET_TOPOLOGY", "SET_TOPOLOGY id = m, twoSided = 1, smooth = 1;"},
        {"VORONOY_SHAPE", "VORONOY_SHAPE id = m, skeleton = k;"},
        {"PUNCH", "PUNCH id = m, s = 1, t = 1;"},
        {"SMOOTH_MESH", "SMOOTH_MESH id = m, force = 1;"},
        {"PLANAR_CRACK", "PLANAR_CRACK id = m, x1 = 1, depth = 1;"},
        {"MESH_SLICE", "VAR c = MESH_SLICE(m, NEW(\"PixelMap\", 2, 1));"},
        {"ENABLE_AREAS", "ENABLE_AREAS id = m;"},
        // skeleton lines
        {"ADD_NODE", "ADD_NODE id = k, x = 3;"},
        {"SET_NODE", "SET_NODE id = k, n = 0, x = 3;"},
        {"CLOSE_SKELETON", "CLOSE_SKELETON id = k, flag = 1;"},
        {"NODES_ANIMATION", "NODES_ANIMATION id = k, flag = 1;"},
        {"SET_INFLUENCE", "SET_INFLUENCE id = k, flag = 1;"},
        {"FRACTALIZE", "FRACTALIZE id = k, flag = 0, dx = 1;"},
        // terrain
        {"BUILD_SKIN", "BUILD_SKIN land = g, flag = 0;"},
        {"SET_SKIN_PARAMETERS", "SET_SKIN_PARAMETERS land = g, evolution = 3;"},
        {"SET_LAND_VERTEX", "SET_LAND_VERTEX land = g, s = 1, t = 1, z = 9;"},
        {"SET_VISIBILITY", "SET_VISIBILITY land = g, flag = 0;"},
        {"SET_LAND_NODES", "SET_LAND_NODES land = g, n = 3;"},
        // materials and light
        {"SET_MATERIAL", "SET_MATERIAL id = m, material = x;"},
        {"SET_RGB", "SET_RGB id = m, r = 1;"},
        {"SET_TEXTURE", "SET_TEXTURE id = x, file = \"x.bmp\";"},
        {"SET_TEXTURE_MAPPING", "SET_TEXTURE_MAPPING id = x, scaleX = 2;"},
        {"AMBIENT", "AMBIENT r = 0.25, g = 0.5, b = 0.75;"},
        {"REGISTER_SERVICE", "REGISTER_SERVICE name = 1;"},
        // frames and keys
        {"FRAME", "FRAME n = 3;"},
        {"ANIMATE", "ANIMATE flag = 1;"},
        {"SET_KEY", "SET_KEY id = m;"},
        {"CLEAR_KEYS", "CLEAR_KEYS id = m;"},
        // windows and libraries
        {"OPEN_VIEW", "OPEN_VIEW sizeX = 64, sizeY = 48;"},
        {"RENDER", "RENDER view = 0;"},
        {"INFOLINE", "INFOLINE text = \"drawn\";"},
        {"STORE", "STORE file = \"lib.odb\", resource = \"plants/m\", id = m;"},
        {"SET_ODB_ICON", "SET_ODB_ICON file = \"lib.odb\", resource = \"plants/m\","
                         " icon = \"icon.bmp\";"},
    };
    // Taken once before the loop and not for each case, so a change that slips through also fails
    // the cases after it. The first failure reported is the one to look at.
    const std::vector<std::string> before = Bytes();
    short children = G3D_Object::Scene()->getCount();
    const GFColor ambient = ShadingLight::Ambient();
    for (const auto& c : cases)
    {
        // Draw adds one object to the scene, so the expected count rises by one for each case. A
        // command that inserted or deleted an object would put it off.
        ++children;
        const std::string label = Draw(c.source);
        // The label ties the message to this case, and the command's name makes sure that this
        // command was refused and not another one in the script.
        EXPECT_NE(Log().find("There are errors in script: " + label + "|: " + c.command +
                             ": not allowed while drawing"),
                  std::string::npos)
            << c.source;
        EXPECT_EQ(Bytes(), before) << c.source;
        // The drawn object of each case stays; nothing else comes or goes.
        EXPECT_EQ(G3D_Object::Scene()->getCount(), children) << c.source;
        EXPECT_EQ(m_mesh->get_label(), std::string("mesh")) << c.source;
        EXPECT_TRUE(m_mesh->is_shown()) << c.source;
        // The ambient light belongs to no target, so Bytes would not show a change by AMBIENT and
        // it is compared on its own.
        EXPECT_EQ(ShadingLight::Ambient(), ambient) << c.source;
    }
}

TEST_F(DrawingRefusals, ADrawingChangesWhatItMadeItself)
{
    LSProceduralObject* object = AddObject();
    // The mesh is made and changed within the same run. Reading z back as 4 shows that SET_VERTEX
    // took effect and was not skipped without a word.
    Serve(object, "VAR own = NEW(\"Mesh\", 3, 3); SET_VERTEX id = own, s = 1, t = 1, z = 4,"
                  " cs = 1; GET_VERTEX id = own, s = 1, t = 1, cs = 1;" +
                      WriteLine("GET_VERTEX.z"));
    // Taken after the script is handed over and before the draw, so a difference below could only
    // come from drawing.
    const std::vector<std::string> before = Bytes();
    scripttest::DrawFilled(*object, 8, 8);
    EXPECT_EQ(Written(), scripttest::Numbers({4}) + "\n");
    EXPECT_EQ(Log().find("not allowed while drawing"), std::string::npos);
    EXPECT_EQ(Bytes(), before);
}

// The counterpart to the refusals: SET_VERTEX and RENAME on the same mesh succeed in an ordinary
// run. This shows that the mesh accepts these changes and that drawing is what forbids them.
TEST_F(DrawingRefusals, TheSameCommandsChangeTheSceneOutsideADrawing)
{
    const scripttest::ScriptResult run =
        RunBody("VAR m = HANDLE(\"mesh\"); SET_VERTEX id = m, s = 1, t = 1, z = 4, cs = 1;"
                " RENAME id = m, string = \"renamed\";");
    ASSERT_TRUE(run.ran) << run.error_message;
    // Checked on the mesh itself and not through the script, so the change has reached the object
    // in the scene.
    EXPECT_EQ(m_mesh->get_vertex(1, 1).z, 4);
    EXPECT_EQ(m_mesh->get_label(), std::string("renamed"));
    EXPECT_EQ(Log().find("not allowed while drawing"), std::string::npos);
}
} // namespace
