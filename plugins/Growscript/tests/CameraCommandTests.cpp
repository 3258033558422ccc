// What scripts read of cameras and turn: fields of view, pans about the up
// axis, and an object's size on the screen of a drawing.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"

#include <cmath>
#include <cstdio>

namespace
{
using scripttest::Numbers;

// Puts one labelled camera into a test scene, runs short scripts against it and checks either the
// numbers they write or the camera object afterwards. AddCamera has to come before Run, because
// Run finds the camera by its label "cam" and binds it to c. The drawing test takes another path:
// its script is served to an object, runs while that object is drawn, and its lines are read after
// the draw.
class ScriptCameras : public scripttest::ScriptedObjects
{
protected:
    /// A camera of a square picture, centred on its axis.
    Camera* AddCamera(const Vector3D& eye, const Vector3D& target, float angle)
    {
        // The equal sides of 240 make the picture square, so the one angle is expected back as
        // both the vertical and the horizontal field of view.
        auto* camera = new Camera(eye, target, 0.0f, angle, 1.0f, 240, 240);
        camera->set_label("cam");
        G3D_Object::Scene()->insert(camera);
        return camera;
    }
    // A failed script is reported but does not stop the test, so the returned text may then be
    // empty or cut short.
    std::string Run(const std::string& body)
    {
        const scripttest::ScriptResult run = RunWriting("VAR c = HANDLE(\"cam\");" + body);
        EXPECT_TRUE(run.ran) << run.error_message;
        return Written();
    }
};

TEST_F(ScriptCameras, FieldsOfViewAreReadFromCamerasOnly)
{
    const float angle = 0.8f;
    AddCamera(Vector3D(0, -10, 2), Vector3D(0, 0, 2), angle);
    // The mesh is asked after the camera, so its zeros also show that the 800 read before does not
    // linger in the result fields.
    const std::string written =
        Run("GET_CAMERA_PARAMETERS id = c;" +
            WriteLine("GET_CAMERA_PARAMETERS.VFOV * 1000", "GET_CAMERA_PARAMETERS.HFOV * 1000") +
            "GET_CAMERA_PARAMETERS id = NEW(\"Mesh\", 2, 2);" +
            WriteLine("GET_CAMERA_PARAMETERS.HFOV", "GET_CAMERA_PARAMETERS.VFOV"));
    float vfov = 0, hfov = 0;
    ASSERT_EQ(std::sscanf(written.c_str(), "%f %f", &vfov, &hfov), 2);
    EXPECT_NEAR(vfov, angle * 1000, 0.01);
    EXPECT_NEAR(hfov, angle * 1000, 0.01);
    EXPECT_EQ(written.substr(written.find('\n') + 1), Numbers({0, 0}) + "\n");
}

TEST_F(ScriptCameras, PansTurnTheTargetAboutTheUpAxisKeepingEyeAndDistance)
{
    // Eye and target share the height 3, so the line of sight (4, 0, 0) is level and a pan about
    // the up axis keeps z at 0.
    Camera* camera = AddCamera(Vector3D(1, 2, 3), Vector3D(5, 2, 3), 0.8f);
    ASSERT_NE(camera->target(), nullptr);
    const Vector3D eye = camera->get_eye(), before = camera->GetTarget() - eye;
    Run("PAN_CAMERA id = c, angle = 0;");
    EXPECT_LT((camera->GetTarget() - Vector3D(5, 2, 3)).length(), 1e-5);
    Run("PAN_CAMERA id = c, angle = 1.5707963;");
    const Vector3D after = camera->GetTarget() - camera->get_eye();
    EXPECT_LT((camera->get_eye() - eye).length(), 1e-5);
    EXPECT_NEAR(after.length(), before.length(), 1e-5);
    // A quarter turn takes (4, 0, 0) to (0, 4, 0) or (0, -4, 0). The dot product is 0 for both, so
    // the direction of the turn is left open.
    EXPECT_NEAR(after & before, 0, 1e-4) << "a quarter turn";
    EXPECT_NEAR(after.z, 0, 1e-5);
}

TEST_F(ScriptCameras, AnObjectOutOfTheDrawingHasNoSizeOnItsScreen)
{
    LSProceduralObject* behind = AddObject();
    behind->set_label("behind");
    behind->set_origin(Vector3D(200, 200, 5));
    LSProceduralObject* object = AddObject();
    object->set_size(Vector3D(8, 4, 1));
    Serve(object, "GET_VISIBLE_SIZE view = 3, id = HANDLE(\"behind\");" +
                      WriteLine("GET_VISIBLE_SIZE.onScreenX", "GET_VISIBLE_SIZE.x1") +
                      "GET_VISIBLE_SIZE view = 3, id = 2;" +
                      WriteLine("GET_VISIBLE_SIZE.onScreenX", "GET_VISIBLE_SIZE.onScreenY",
                                "GET_VISIBLE_SIZE.onScreenArea * 256") +
                      "GET_VISIBLE_SIZE view = 99, id = 2;" +
                      WriteLine("GET_VISIBLE_SIZE.onScreenX", "GET_VISIBLE_SIZE.y1"));
    rendertest::TestRenderer r(16, 16);
    object->draw(r, RendererType::SoftwarePixel);
    const std::string lines = Written();
    EXPECT_EQ(lines.substr(0, lines.find('\n')), Numbers({0, -1}));
    // The search starts before the final newline and so finds the one that ends the line before
    // the last.
    EXPECT_EQ(lines.substr(lines.rfind('\n', lines.size() - 2) + 1), Numbers({0, -1}) + "\n");
    // The object's own 8 x 4 box covers an eighth of the picture, give or
    // take its edge pixels.
    const std::string own = lines.substr(lines.find('\n') + 1);
    float x = 0, y = 0, area = 0;
    ASSERT_EQ(std::sscanf(own.c_str(), "%f %f %f", &x, &y, &area), 3) << own;
    EXPECT_NEAR(x, 8, 1);
    EXPECT_NEAR(y, 4, 1);
    // The script scaled the area by 256, the 16 x 16 pixels of the picture: an eighth becomes 32,
    // the same as 8 x 4.
    EXPECT_NEAR(area, x * y, 0.01);
}
} // namespace
