// Objects drawn by scripts: the drawing service run at each drawing, the
// registration of services, the object's box, its record, where a script
// runs, and the polygons and primitives a drawing puts into its renderer.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "base/CLog.h"
#include "base/pstream.h"
#include "render/GFilledPolygonRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/StockShaders.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace
{
using scripttest::ScriptedObjects;

TEST_F(ScriptedObjects, ARedTriangleDrawsRedPixelsOnlyInsideIt)
{
    LSProceduralObject* object = AddObject();
    // The bounds cover the whole 32 x 32 picture. The right angle of the triangle is at (4, 4) and
    // both legs are 24 long, so the slanted edge runs along x + y = 32.
    Serve(object, "SET_BOUNDS type = 1, x = 32, y = 32, z = 1;"
                  "PUT_TRIANGLE x0 = 4, y0 = 4, z0 = 0.5, x1 = 28, y1 = 4, z1 = 0.5,"
                  " x2 = 4, y2 = 28, z2 = 0.5, r = 1, g = 0, b = 0;");
    const PixelMap picture = scripttest::DrawFilled(*object, 32, 32);
    long red = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            // Black is the background. What remains must be pure red, so a mixed colour at an edge
            // would fail too.
            if (c.red == 0 && c.green == 0 && c.blue == 0)
                continue;
            ++red;
            EXPECT_EQ(c.red, 255);
            EXPECT_EQ(c.green, 0);
            // Inside the triangle's pixels, its edges within one pixel.
            EXPECT_LE(x + y, 33) << x << "," << y;
            EXPECT_GE(x, 3);
            EXPECT_GE(y, 3);
        }
    // The triangle covers about 24 * 24 / 2 = 288 pixels. The lower bound of 200 leaves room for
    // edge rules, but keeps an empty picture from passing the loop unnoticed.
    EXPECT_GT(red, 200);
}

TEST_F(ScriptedObjects, OnlyAVisibleBoxWithADrawingServiceRunsIt)
{
    // The service marks its run by the size it sets.
    const char* marking = "SET_BOUNDS type = 1, x = 2, y = 2, z = 2;";
    LSProceduralObject* unseen = AddObject();
    Serve(unseen, marking);
    // The origin lies far outside the 16 x 16 picture, so the box can't be seen and the size keeps
    // its starting value of 1.
    unseen->set_origin(Vector3D(-500, -500, 5));
    rendertest::TestRenderer r(16, 16);
    unseen->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(unseen->get_size().x, 1);

    // Without a drawing service nothing is drawn.
    LSProceduralObject* bare = AddObject();
    bare->draw(r, RendererType::SoftwarePixel);
    // The renderer is shared with the unseen object above, so an empty record shows that neither
    // of the two drew anything.
    EXPECT_TRUE(r.sink().records.empty());

    LSProceduralObject* seen = AddObject();
    Serve(seen, marking);
    seen->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(seen->get_size().x, 2);
}

TEST_F(ScriptedObjects, RegistrationChangesOnlyTheKindsItNames)
{
    LSProceduralObject* object = AddObject();
    LScriptComponent* script = AddScript(object, "REGISTER_SERVICE name = 2;");
    script->run_and_take_output();
    // The cases below compare with this very script, so a later registration that replaced it
    // would be noticed, not just one that removed it.
    ASSERT_EQ(object->service(2), script);
    // The cases build on each other and their order matters. 3, -3 and 0 change nothing, 1 adds a
    // second service beside the drawing one, -1 takes that away again, and -2 removes the drawing
    // service, although a different script had registered it.
    const struct
    {
        const char* body;
        bool drawing, following;
    } cases[] = {
        {"REGISTER_SERVICE name = 3;", true, false},  {"REGISTER_SERVICE name = -3;", true, false},
        {"REGISTER_SERVICE name = 0;", true, false},  {"REGISTER_SERVICE name = 1;", true, true},
        {"REGISTER_SERVICE name = -1;", true, false}, {"REGISTER_SERVICE name = -2;", false, false},
    };
    for (const auto& c : cases)
    {
        // A new script component runs for every case, while the object and its registrations stay.
        AddScript(object, c.body)->run_and_take_output();
        EXPECT_EQ(object->service(2) == script, c.drawing) << c.body;
        EXPECT_EQ(object->service(1) != nullptr, c.following) << c.body;
        if (LScriptComponent* follower = object->service(1))
        {
            // Being registered as service 1 must also set the script to follow the frames.
            EXPECT_TRUE(follower->following_frames()) << c.body;
        }
    }
}

TEST_F(ScriptedObjects, BoundsSetSizeOrOriginAndAreNotStored)
{
    LSProceduralObject* object = AddObject();
    // Type 1 sets the size and type 0 the origin. The two calls use different numbers, so a mix-up
    // would show in the checks.
    AddScript(object, "SET_BOUNDS type = 1, x = 2, y = 2, z = 2;"
                      "SET_BOUNDS type = 0, x = 5, y = 6, z = 7;"
                      "REGISTER_SERVICE name = 2;")
        ->run_and_take_output();
    EXPECT_EQ(object->get_size(), Vector3D(2, 2, 2));
    EXPECT_EQ(object->get_origin(), Vector3D(5, 6, 7));
    const GBox box = object->bounding_box();
    EXPECT_EQ(box.getOrigin(), Vector3D(5, 6, 7));
    // The service must exist before the object is written. Otherwise its absence after reading
    // would prove nothing.
    ASSERT_NE(object->service(2), nullptr);

    ompstream out;
    out.writeStreamablePointer(static_cast<G3D_Object*>(object), false);
    // The object is read back from memory, straight from the buffer of `out`, so `out` has to stay
    // alive while `in` is used.
    impstream in(out.buffer(), out.length());
    auto* read = g_cast<LSProceduralObject>(in.readPointer<G3D_Object>());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getMetaClass()->getName(), std::string("LSProceduralObject"));
    // The origin and size are back at the values of a new object, not the (5, 6, 7) and (2, 2, 2)
    // set by the script. A drawing service is expected to set them again when it runs.
    EXPECT_EQ(read->get_origin(), Vector3D(0, 0, 0));
    EXPECT_EQ(read->get_size(), Vector3D(1, 1, 1));
    EXPECT_EQ(read->service(2), nullptr);
    ASSERT_NE(read->get_materials(), nullptr);
    // The copy was not put into the scene, so the test has to destroy it.
    GStreamable::destroy(static_cast<G3D_Object*>(read));
}

TEST_F(ScriptedObjects, ThisAndTheRendererAreKnownWhereTheScriptRuns)
{
    // A script object under the scene: itself and the scene.
    LScriptComponent* script =
        AddScript(G3D_Object::Scene(), "GET_THIS; " + WriteLine("GET_THIS.id", "GET_THIS.owner") +
                                           "GET_RENDERER; " +
                                           WriteLine("GET_RENDERER.id", "GET_RENDERER.resX"));
    script->run_and_take_output();
    EXPECT_EQ(Written(), scripttest::Numbers({1, 0}) + "\n" + scripttest::Numbers({-1, -1}) + "\n");
    // Handle 1 is the running script itself. It deletes its own object, and the run must still
    // carry on to GET_THIS, which then finds neither object nor owner.
    AddScript(G3D_Object::Scene(),
              "DELETE id = 1; GET_THIS; " + WriteLine("GET_THIS.id", "GET_THIS.owner"))
        ->run_and_take_output();
    EXPECT_EQ(Written(), scripttest::Numbers({-1, -1}) + "\n");

    // In a drawing: the object as handle 2, the rendering handle as 3.
    LSProceduralObject* object = AddObject();
    Serve(object, "GET_THIS; " + WriteLine("GET_THIS.id", "GET_THIS.owner") + "GET_RENDERER; " +
                      WriteLine("GET_RENDERER.id", "GET_RENDERER.shading") +
                      WriteLine("GET_RENDERER.resX", "GET_RENDERER.resY"));
    // Width and height differ, so resX and resY can't be swapped without failing the test.
    rendertest::TestRenderer r(24, 16);
    object->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(Written(), scripttest::Numbers({1, 2}) + "\n" + scripttest::Numbers({3, 5}) + "\n" +
                             scripttest::Numbers({24, 16}) + "\n");
}

TEST_F(ScriptedObjects, RenderObjectPlacesTheObjectAndRestoresTheSystem)
{
    // Another drawn object, moved by (6, 6): its point lands there.
    LSProceduralObject* other = AddObject();
    other->set_label("other");
    // The other object puts its point at its own origin, so the shift alone decides that it lands
    // at (6, 6).
    other->set_loc_matr(Matrix3D::shift(Vector3D(6, 6, 0)));
    Serve(other, "PUT_VECTOR x0 = 0, y0 = 0, z0 = 0.5, r = 1;");
    LSProceduralObject* object = AddObject();
    // Drawing itself does nothing.
    Serve(object, "RENDER_OBJECT id = 2; RENDER_OBJECT id = HANDLE(\"other\");"
                  " PUT_VECTOR x0 = 3, y0 = 3, z0 = 0.5, r = 1;");
    // The drawn object is its own handle 2, so the first RENDER_OBJECT asks it to draw itself. Its
    // PUT_VECTOR comes after the other object was drawn: if the shift were still in force, the
    // point would land at (9, 9) instead of (3, 3).
    rendertest::TestRenderer r(16, 16);
    object->draw(r, RendererType::SoftwarePixel);
    // Comparing a set checks where pixels fall, leaving aside their order and repeats.
    const auto pixels = r.sink().pixels(rendertest::SinkRecord::Pixel);
    EXPECT_EQ(pixels, (std::set<std::pair<long, long>>{{6, 6}, {3, 3}}));
}

TEST_F(ScriptedObjects, ObjectsDrawingEachOtherEndAtTheNestingLimit)
{
    LSProceduralObject* a = AddObject();
    a->set_label("A");
    LSProceduralObject* b = AddObject();
    b->set_label("B");
    // Each service puts its point before it draws the other object, so every level of nesting
    // leaves one pixel, including the deepest.
    Serve(a, "PUT_VECTOR x0 = 1, y0 = 1, z0 = 0.5, r = 1; RENDER_OBJECT id = HANDLE(\"B\");");
    Serve(b, "PUT_VECTOR x0 = 2, y0 = 2, z0 = 0.5, g = 1; RENDER_OBJECT id = HANDLE(\"A\");");
    rendertest::TestRenderer r(8, 8);
    a->draw(r, RendererType::SoftwarePixel);
    // The records are counted, not the places, because all the levels together hit just (1, 1) and
    // (2, 2).
    const size_t drawn = r.sink().of(rendertest::SinkRecord::Pixel).size();
    EXPECT_EQ(drawn, size_t(ScriptLSystemTarget::kMaxNesting));
    // Reaching the limit must end the nesting quietly, without a message box.
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(ScriptedObjects, ObjectsMadeByAnOrdinaryRunStayInTheScene)
{
    const scripttest::ScriptResult run =
        RunBody("VAR o = NEW(\"LSProceduralObject\"); RENAME id = o, string = \"drawn\";");
    ASSERT_TRUE(run.ran) << run.error_message;
    // The object is looked up after the run has ended, so it must belong to the scene and not to
    // the script that made it.
    EXPECT_NE(g_cast<LSProceduralObject>(G3D_Object::Scene()->find_sub_object("drawn")), nullptr);
}

TEST_F(ScriptedObjects, ThePixelsOfADrawingAreReadAndWrittenInsideItsPicture)
{
    LSProceduralObject* object = AddObject();
    // The picture is 16 x 8, so x = 16 and x = -1 lie just outside on either side. Handle 3 is the
    // renderer of the drawing, used here like a picture.
    Serve(object,
          "SET_PIXEL bitmap = 3, x = 2, y = 1, r = 1, a = 1, z = 0.5;"
          "SET_PIXEL bitmap = 3, x = 16, y = 1; SET_PIXEL bitmap = 3, x = -1, y = 1;"
          "SET_PIXEL bitmap = 3, x = 4, y = 1, r = 1, a = 0;"
          "GET_PIXEL bitmap = 3, x = 2, y = 1;" +
              WriteLine("GET_PIXEL.z") + "GET_PIXEL bitmap = 3, x = 16, y = 1;" +
              WriteLine("GET_PIXEL.r", "GET_PIXEL.g", "GET_PIXEL.b", "GET_PIXEL.a", "GET_PIXEL.z"));
    rendertest::TestRenderer r(16, 8);
    r.setIO(new rendertest::RecordingSink(16, 8, true), true);
    object->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(r.sink().get_color(2, 1), RGB_Color(255, 0, 0));
    // The depth written at (2, 1) is read back as 0.5, and the read at x = 16 gives -1 for all
    // five values.
    EXPECT_EQ(Written(),
              scripttest::Numbers({0.5}) + "\n" + scripttest::Numbers({-1, -1, -1, -1, -1}) + "\n");
    // One sample reached the output: the others lie outside or are clear.
    const auto points = r.sink().of(rendertest::SinkRecord::Point);
    // Four SET_PIXEL calls leave two records: the red one at x = 2 and the one with a = 0, which
    // arrives with opacity 0. The two outside the picture leave no trace.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 2);
    EXPECT_EQ(points[1].sample.opacity, 0);
}

TEST_F(ScriptedObjects, ADrawingAsksTheUserNothingAndLogsABadServiceOnce)
{
    LSProceduralObject* object = AddObject();
    // YESNO and FILEBOX answer -1 at once, so a drawing can't stall while it waits for somebody to
    // click.
    Serve(object, "INFOLINE text = \"drawing\"; MSGBOX text = \"drawing\";" +
                      WriteLine("YESNO(\"Go on?\")", "FILEBOX(\"Open\", \"*.*\", 0)"));
    rendertest::TestRenderer r(8, 8);
    object->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(Written(), scripttest::Numbers({-1, -1}) + "\n");
    EXPECT_TRUE(boxes.texts().empty());

    const std::string log = File("log.txt");
    CLog::setPath(log.c_str());
    // The log is shared by the whole program, so its former setting is kept and put back after the
    // drawings.
    const bool logging = CLog::getEnabled();
    CLog::setEnabled(true);
    LSProceduralObject* broken = AddObject();
    broken->set_label("broken");
    // The missing value after "x0 =" keeps the service from being translated.
    Serve(broken, "PUT_VECTOR x0 = ;");
    // Three drawings must log one error between them. A broken service would otherwise add an
    // entry with every redraw.
    for (int i = 0; i < 3; ++i)
        broken->draw(r, RendererType::SoftwarePixel);
    // The log is closed before it is read, so that its last lines are in the file.
    CLog::close();
    CLog::setEnabled(logging);
    CLog::setPath("");
    EXPECT_TRUE(boxes.texts().empty());
    std::ifstream in(log);
    int errors = 0;
    for (std::string line; std::getline(in, line);)
        errors += line.find("There are errors in script: broken|") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// ---- polygons ----------------------------------------------------------------------------

TEST_F(ScriptedObjects, PolygonVerticesKeepWhatIsSetComponentByComponent)
{
    // Counts of 0 and -5 still make a polygon with one vertex, whose index is 0.
    const std::string made =
        "VAR p = NEW(\"PolygonHandle\", 0); VAR q = NEW(\"PolygonHandle\", -5);";
    // Arguments stay from one call to the next: the first case reads 8 from its second call, with
    // the 9s left by its first. Component 2 holds two values, so z and a keep their 7. Component 6
    // cuts x and y to whole numbers, 10.7 to 10 and 2.9 to 2, but keeps z = 1.5. Component 5
    // stores 2 and -1 unclamped. A bad polygon handle is told by component -1, while the unknown
    // component 7 just leaves the values alone.
    const struct
    {
        const char* body;
        std::string written;
    } cases[] = {
        // One vertex: vertex 1 is outside, nothing is read.
        {"GET_POLYGON_VERTEX poly = p, vertex = 1, x = 9, y = 9, z = 9, a = 9;"
         "GET_POLYGON_VERTEX poly = q, vertex = 1, x = 8;",
         scripttest::Numbers({8, 9, 9, 9, 0})},
        {"SET_POLYGON_VERTEX poly = p, component = 2, x = 0.25, y = 0.5;"
         "GET_POLYGON_VERTEX poly = p, component = 2, z = 7, a = 7;",
         scripttest::Numbers({0.25, 0.5, 7, 7, 2})},
        {"GET_POLYGON_VERTEX poly = p, component = 7, x = 3, y = 3, z = 3, a = 3;",
         scripttest::Numbers({3, 3, 3, 3, 7})},
        {"GET_POLYGON_VERTEX poly = 99, component = 1, x = 3, y = 3, z = 3, a = 3;",
         scripttest::Numbers({3, 3, 3, 3, -1})},
        {"SET_POLYGON_VERTEX poly = p, component = 6, x = 10.7, y = 2.9, z = 1.5;"
         "GET_POLYGON_VERTEX poly = p, component = 6, a = 4;",
         scripttest::Numbers({10, 2, 1.5, 4, 6})},
        {"SET_POLYGON_VERTEX poly = p, component = 5, x = 2, y = -1, z = 0.5, a = 0.25;"
         "GET_POLYGON_VERTEX poly = p, component = 5;",
         scripttest::Numbers({2, -1, 0.5, 0.25, 5})},
        {"GET_POLYGON_VERTEX poly = p, component = 5;", scripttest::Numbers({0, 0, 0, 1, 5})},
    };
    // Both polygons are made anew in each run, so the last case reads the starting values 0, 0, 0,
    // 1 and not those set by the case before it.
    for (const auto& c : cases)
    {
        const scripttest::ScriptResult run = RunWriting(
            made + c.body +
            WriteLine("GET_POLYGON_VERTEX.x", "GET_POLYGON_VERTEX.y", "GET_POLYGON_VERTEX.z",
                      "GET_POLYGON_VERTEX.a", "GET_POLYGON_VERTEX.component"));
        ASSERT_TRUE(run.ran) << run.error_message;
        EXPECT_EQ(Written(), c.written + "\n") << c.body;
    }
}

TEST_F(ScriptedObjects, RenderPolygonAddsDefaultMaterialsAndRenewsTheVertices)
{
    LSProceduralObject* object = AddObject();
    // Vertex 1 is set to (5, 1), and after two renderings it reads (0, 0). The 9s passed to the
    // read show that it really took place: a read that failed would have left them.
    Serve(object, "VAR p = NEW(\"PolygonHandle\", 3);"
                  "SET_POLYGON_VERTEX poly = p, vertex = 1, x = 5, y = 1, z = 1;"
                  "RENDER_POLYGON poly = p, material = 0;"
                  "RENDER_POLYGON poly = p, material = 0;"
                  "GET_POLYGON_VERTEX poly = p, vertex = 1, x = 9, y = 9;" +
                      WriteLine("GET_POLYGON_VERTEX.x", "GET_POLYGON_VERTEX.y") +
                      "RENDER_POLYGON poly = p, material = 7;");
    rendertest::TestRenderer r(16, 16);
    object->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(Written(), scripttest::Numbers({0, 0}) + "\n");
    MaterialsTable* table = object->get_materials();
    // Material 0 is added by the first RENDER_POLYGON and reused by the second. Material 7 adds
    // one more entry, and the table is not filled up to index 7.
    ASSERT_EQ(table->getCount(), 2);
    for (long i = 0; i < table->getCount(); ++i)
    {
        Shader* material = table->at(i);
        EXPECT_EQ(std::string(material->get_label()), "DefaultMaterial");
        ConstantColorShader* colour = nullptr;
        // A material is a list of shaders, so the constant colour is searched for by type and not
        // by its place.
        for (long k = 0; k < material->getCount(); ++k)
            if (auto* c = g_cast<ConstantColorShader>(material->at(k)))
                colour = c;
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->get_color(), RGB_Color(100, 100, 100));
    }
}

TEST_F(ScriptedObjects, PrimitivesAndVerticesGoStraightToTheRenderer)
{
    LSProceduralObject* object = AddObject();
    // PUT_VECTOR does not clamp its colour, unlike SET_PIXEL on a picture: 1.5 * 255 = 382.5 is
    // cut to 382 and wraps in a byte to 382 - 256 = 126.
    Serve(object, "PUT_VECTOR x0 = 2, y0 = 3, z0 = 0.5, r = 1;"
                  "PUT_VECTOR x0 = 4, y0 = 3, z0 = 0.5, r = 1.5;"
                  "VAR p = NEW(\"PolygonHandle\", 1);"
                  "SET_POLYGON_VERTEX poly = p, component = 6, x = 7, y = 8, z = 2;"
                  "SET_POLYGON_VERTEX poly = p, component = 5, x = 0, y = 1, z = 0, a = 1;"
                  "PUT_VERTEX poly = p;"
                  "PIXEL2VECTOR x = 5, y = 9, z = 0;" +
                      WriteLine("PIXEL2VECTOR.x", "PIXEL2VECTOR.y", "PIXEL2VECTOR.z"));
    rendertest::TestRenderer r(16, 16);
    object->draw(r, RendererType::SoftwarePixel);
    std::map<std::pair<long, long>, RGB_Color> pixels;
    // The records are sorted by place, so the checks don't depend on the order in which the pixels
    // arrive.
    for (const rendertest::SinkRecord& record : r.sink().of(rendertest::SinkRecord::Pixel))
        pixels[{record.x, record.y}] = record.rgb;
    EXPECT_EQ(pixels[std::make_pair(2L, 3L)].red, 255);
    EXPECT_EQ(pixels[std::make_pair(4L, 3L)].red, 126);
    // PUT_VERTEX arrives as one Point record, apart from the Pixel records of PUT_VECTOR. Its
    // place comes from component 6 and its green from component 5.
    const auto points = r.sink().of(rendertest::SinkRecord::Point);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].sample.x, 7);
    EXPECT_EQ(points[0].sample.y, 8);
    EXPECT_EQ(points[0].sample.color.green, 1);
    const Vector3D onPlane = r.pixelToWorld(5, 9);
    // Adding 0.0 turns a negative zero into a plain one, which "%f" would otherwise print as
    // -0.000000.
    EXPECT_EQ(Written(),
              scripttest::Numbers({onPlane.x + 0.0, onPlane.y + 0.0, onPlane.z + 0.0}) + "\n");
}
} // namespace
