// Where scripts put objects: locations, turns, sizes, anchors and whether
// objects and areas are shown.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "plugins/Grammarcore/Scanning.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"

namespace
{
class ScriptPlacement : public scripttest::ScriptScene
{
protected:
    /// A labelled box at the top level with edges of those lengths.
    Box3D* AddBox(const char* label, double x, double y, double z)
    {
        // The first vector is a corner and the others are the edges, so a box of 2, 2, 2 spans 1
        // to 3, 2 to 4 and 3 to 5, with its middle at (2, 3, 4).
        auto* box = new Box3D(Vector3D(1, 2, 3), Vector3D(x, 0, 0), Vector3D(0, y, 0),
                              Vector3D(0, 0, z), RGB_Color(1, 0, 0));
        box->set_label(label);
        // The scene holds the box from here on. The returned pointer is for looking at it, and a
        // test that destroys the box must remove it from the scene first.
        G3D_Object::Scene()->insert(box);
        return box;
    }
    /// The three values written ("%f" each) after `setup`.
    std::string Point(const std::string& setup, const std::string& command)
    {
        // The handle h is set before `setup` runs, so the setup can name the box by it. `command`
        // is the name whose x, y and z are written, so `setup` has to call that command first.
        const scripttest::ScriptResult run =
            RunWriting("VAR h = HANDLE(\"box\"); " + setup +
                       " WRITELN id = f, string = FORMAT(\"%f "
                       "%f %f\", " +
                       command + ".x, " + command + ".y, " + command + ".z);");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        // WRITELN ends the line, and dropping that end lets the tests compare bare triples. The
        // check for empty text comes first because back() on an empty string is undefined.
        if (!written.empty() && written.back() == '\n')
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptPlacement, SizesAreSetAndReadInSceneUnitsWithAFloor)
{
    AddBox("box", 1, 1, 1);
    // The cases run on the same box one after another. They don't add up because SET_SIZE takes a
    // final length, not a factor. A negative length counts by its amount, so -2 reads 2.
    const struct
    {
        const char* set;
        const char* size;
    } cases[] = {
        {"SET_SIZE id = h, x = 2, y = 3, z = 4;", "2.000000 3.000000 4.000000"},
        {"SET_SIZE id = h, x = -2, y = 1, z = 1;", "2.000000 1.000000 1.000000"},
        {"SET_SIZE id = h, x = 1, y = 1, z = 0;", "1.000000 1.000000 0.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Point(std::string(c.set) + " GET_SIZE id = h;", "GET_SIZE"), c.size) << c.set;
    Box3D* box = static_cast<Box3D*>(G3D_Object::Scene()->find_sub_object("box"));
    ASSERT_NE(box, nullptr);
    GBox sized = box->bounding_box();
    sized.modify(box->make_global());
    // The last case asked for z = 0. The thickness must stay above 0, yet so small that "%f" with
    // its six decimals prints 0.000000.
    EXPECT_GT(sized.getZlen(), 0);
    EXPECT_LT(sized.getZlen(), 1e-8);
    // A box flat on one axis reads the floor there.
    G3D_Object::Scene()->remove(box);
    // The old box leaves the scene before it is destroyed, so the scene keeps no pointer to it,
    // and the label "box" is free for the next one.
    GStreamable::destroy(static_cast<G3D_Object*>(box));
    AddBox("box", 2, 5, 0);
    // The script itself tests 0 < z < 0.001, since the printed number could not tell the floor
    // from 0. If either test fails, no line is written.
    const scripttest::ScriptResult flat =
        RunWriting("VAR h = HANDLE(\"box\"); GET_SIZE id = h; IF (GET_SIZE.z < 0.001) THEN "
                   "IF (GET_SIZE.z > 0) THEN WRITELN id = f, string = \"floor\"; ENDIF ENDIF");
    ASSERT_TRUE(flat.ran) << flat.error_message;
    EXPECT_EQ(Written(), "floor\n");
}

TEST_F(ScriptPlacement, TurnsAddUpAboutTheCentreAndLocationsComeBack)
{
    Box3D* box = AddBox("box", 2, 2, 2);
    const std::string before = Point("GET_LOCATION id = h;", "GET_LOCATION");
    // The second ROTATE names neither object nor axis and takes both from the first, so the turns
    // make 0.5 + 0.5 = 1.0. The location stays the same because the box turns about its own
    // centre.
    EXPECT_EQ(Point("ROTATE id = h, x = 0, y = 0, z = 1, angle = 0.5; ROTATE angle = 0.5;"
                    " GET_LOCATION id = h;",
                    "GET_LOCATION"),
              before);
    // getRotationAxis returns the axis and fills in `angle`.
    double angle = 0;
    const Vector3D axis = Matrix3D::getRotationAxis(box->get_loc_matr(), angle);
    EXPECT_NEAR(angle, 1.0, 1e-5);
    EXPECT_NEAR(axis.z, 1.0, 1e-5);
    // Method 1 undoes the present turn first.
    ASSERT_TRUE(
        RunBody("VAR h = HANDLE(\"box\"); ROTATE id = h, z = 1, angle = 0.25, method = 1;").ran);
    // Without undoing the earlier turn, the angle would be 1.0 + 0.25 = 1.25.
    Matrix3D::getRotationAxis(box->get_loc_matr(), angle);
    EXPECT_NEAR(angle, 0.25, 1e-5);
    EXPECT_EQ(
        Point("SET_LOCATION id = h, x = 7, y = -3, z = 2; GET_LOCATION id = h;", "GET_LOCATION"),
        "7.000000 -3.000000 2.000000");
    // Without "id" the scene itself moves.
    ASSERT_TRUE(RunBody("SET_LOCATION x = 5, y = 0, z = 0;").ran);
    EXPECT_NE(G3D_Object::Scene()->get_loc_matr().get_shift(), Vector3D(0, 0, 0));
}

TEST_F(ScriptPlacement, AnchorsAndShowing)
{
    // The box spans 3 to 5 in z. Anchor 3 leaves the centre as it was, anchor 2 puts it in the
    // middle of the bottom face at (2, 3, 3), and -1 takes the point given by x, y and z.
    Box3D* box = AddBox("box", 2, 2, 2);
    const Vector3D centre = box->get_center();
    ASSERT_TRUE(RunBody("VAR h = HANDLE(\"box\"); SET_ANCHOR id = h, at = 3;").ran);
    EXPECT_EQ(box->get_center(), centre);
    ASSERT_TRUE(RunBody("VAR h = HANDLE(\"box\"); SET_ANCHOR id = h, at = 2;").ran);
    EXPECT_EQ(box->get_center(), Vector3D(2, 3, 3));
    ASSERT_TRUE(
        RunBody("VAR h = HANDLE(\"box\"); SET_ANCHOR id = h, at = -1, x = 1, y = 1, z = 1;").ran);
    EXPECT_EQ(box->get_center(), Vector3D(1, 1, 1));

    ASSERT_TRUE(RunBody("VAR h = HANDLE(\"box\"); SHOW id = h, on = 0;").ran);
    EXPECT_FALSE(box->is_visible());
    ASSERT_TRUE(RunBody("VAR h = HANDLE(\"box\"); SHOW id = h, on = 1;").ran);
    EXPECT_TRUE(box->is_visible());

    // An area by its handle: scripts reach areas through the area commands.
    ScriptGrammar grammar;
    // This translator is built by hand, so the test has to give it the string store that a normal
    // run would bring along.
    ScriptTranslator run(&grammar, nullptr);
    GStringSuite strings;
    run.strings = &strings;
    Area area;
    const int h = run.add_handle(&area);
    // Hiding comes first, so showing the area afterwards has a state to change. The hidden flag is
    // the opposite of `on`.
    for (const float on : {0.0f, 1.0f})
    {
        ASSERT_TRUE(scripttest::RunCommandAlone("SHOW", {float(h), on}, &run));
        EXPECT_EQ(area.get_hidden_state(), on == 0);
    }
    // `strings` is declared after `run` and so is destroyed before it. Clearing the pointer keeps
    // the translator from holding a dead store while it is destroyed itself.
    run.strings = nullptr;
}
} // namespace
