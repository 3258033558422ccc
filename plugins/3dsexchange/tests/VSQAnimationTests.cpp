// The VSQ animation on a scene with a camera, a light "Lamp" and a mesh
// "Box": the example file of the format moves them at the first frame
// change, keys interpolate between frames (and hold before the first and
// after the last), lines it does not know or cannot hold are passed over,
// baking makes keys at the key frames, and a project keeps only the path.
#include "plugins/3dsexchange/tests/Scenes3DS.h"

#include "animation/MovieController.h"
#include "app/external/ImportReport.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/3dsexchange/Exchange3DS.h"
#include "plugins/3dsexchange/VSQAnimation.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace _3DSExportImport;

namespace
{
/// The example of the format: a camera at (0, -100, 0) looking at the
/// origin with a lens of 53.333332, a white lamp and Box at (10, 0, 0).
const char* const kExample =
    "VERSION 201\n"
    "\n"
    "frame 0\n"
    "camera 0.000000 -100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 53.333332\n"
    "light \"Lamp\" 0.000000 0.000000 100.000000 1.000000 1.000000 1.000000\n"
    "transform \"Box\" 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
    "0.000000 1.000000 10.000000 0.000000 0.000000\n";

/// Box's transform line at the frame, moved along x.
std::string BoxAt(int frame, double x)
{
    // The nine numbers are an identity matrix, so the box only shifts. std::to_string gives x six
    // decimals: BoxAt(5, 1) yields "frame 5" and a transform ending in "1.000000 0 0".
    return "frame " + std::to_string(frame) + "\ntransform \"Box\" 1 0 0 0 1 0 0 0 1 " +
           std::to_string(x) + " 0 0\n";
}

// Sets up the globals the animation works through (scene, controller, units) and puts them back in
// the destructor. Its body runs before the members die, so no global still points at scene or
// controller afterwards.
struct VSQScene : ::testing::Test
{
    CWinApp app;
    scenetest::Tree<G3D_Scene> scene;
    MovieController controller;
    // Read while the members are initialised, before the constructor body installs the test's own
    // controller; the destructor hands this one back.
    MovieController* controllerBefore = MovieController::Get();
    mrvtest::ScratchFolder folder;
    // Answers message boxes with OK and keeps their texts, so a test can check both that one was
    // shown and that none was.
    mrvtest::MessageBoxAnswer boxes{IDOK};
    Camera* camera = new Camera;
    // The lamp starts at (1, 2, 3) with a dark colour, so finding it at z = 100 later shows that
    // the light line was applied.
    UniformLightSource3D* lamp =
        new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(1, 2, 3), Vector3D(0, 0, 0),
                                 RGB_Color(10, 10, 10), 1.0);
    G3D_Object* box = new G3D_Object;
    const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();

    VSQScene()
    {
        G3D_Object::SetScene(&scene);
        MovieController::Set(&controller);
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        // Light and transform lines find their object by its label, so these must match the quoted
        // names in the texts. The camera line carries no name and the camera gets no label.
        lamp->set_label("Lamp");
        box->set_label("Box");
        for (G3D_Object* o :
             {static_cast<G3D_Object*>(camera), static_cast<G3D_Object*>(lamp), box})
        {
            scene.insert(o);
            o->set_state(GResponder::sfShown, true);
        }
    }
    ~VSQScene() override
    {
        // Takes away the installed animation first, while the scene and the controller it works
        // with still exist.
        controller.set_AuxiliaryAnimation(nullptr);
        GSUSInfo::SetInfo(units);
        MovieController::Set(controllerBefore);
        G3D_Object::SetScene(nullptr);
    }
    std::string File(const std::string& text, const char* name = "a.vsq")
    {
        const std::string path = folder.file(name);
        mrvtest::WriteText(path, text);
        return path;
    }
    // The cast is unchecked: call it only while nothing but a VSQFileAnimation has been installed.
    // With none installed it gives null.
    VSQFileAnimation* Installed()
    {
        return static_cast<VSQFileAnimation*>(controller.get_AuxiliaryAnimation());
    }
};
} // namespace

TEST_F(VSQScene, TheExampleMovesTheCameraTheLampAndTheBoxAndAddsNoObject)
{
    VSQImporter importer;
    GString filter;
    importer.menu_name(filter);
    EXPECT_STREQ(filter.c_str(), "VSQ...");
    G3D_Object_List added;
    // Something has to be installed already for the name check below to show that an import
    // replaces it.
    controller.set_AuxiliaryAnimation(new VSQFileAnimation(GString("earlier.vsq")));
    importer.import_objects(File(kExample).c_str(), added);
    // The importer animates objects already in the scene, so the list for new objects stays empty.
    EXPECT_EQ(added.getCount(), 0);
    ASSERT_NE(Installed(), nullptr);
    EXPECT_EQ(std::string(Installed()->get_name().c_str()), folder.file("a.vsq"))
        << "it replaced the earlier one";
    // The import has read the file already: camera, lamp and box are counted before any frame is
    // applied. An animation read from a project counts 0 at this point.
    EXPECT_EQ(Installed()->object_count(), 3);
    Installed()->apply_frame(0, GAnimationTrack::first_field);
    const Vector3D at = box->get_loc_matr().get_shift();
    EXPECT_NEAR(at.x, 10, 1e-6);
    EXPECT_NEAR(at.y, 0, 1e-6);
    const Vector3D eye = camera->get_eye();
    EXPECT_NEAR(eye.x, 0, 1e-4);
    EXPECT_NEAR(eye.y, -100, 1e-4);
    EXPECT_NEAR(eye.z, 0, 1e-4);
    // The angle is in radians, hence pi / 4 for 45 degrees.
    EXPECT_NEAR(camera->get_raster_angle(), M_PI / 4, 1e-6) << "a lens of 53.333332: 45 degrees";
    EXPECT_NEAR(lamp->get_center().z, 100, 1e-6);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(VSQScene, KeysInterpolateAndHoldOutsideTheirFrames)
{
    VSQFileAnimation animation;
    // Parsing takes any stream, so no file is needed. The box has key 0 at frame 0 with x = 0 and
    // key 1 at frame 10 with x = 20.
    std::istringstream text("VERSION 201\n" + BoxAt(0, 0) + BoxAt(10, 20));
    animation.parse(text);
    ASSERT_EQ(animation.object_count(), 1);
    const VSQFileObject& object = *animation.object_at(0);
    // Here t is the way from key previous to key next. A second field counts as half a frame:
    // frame 5, field 1 is 5.5 / 10 = 0.55. Before the first key and from the last one on, both
    // indices name the same key and t is 0.
    const struct
    {
        long frame;
        int field;
        double t;
        long previous, next;
    } cases[] = {
        {5, 0, 0.5, 0, 1}, {5, 1, 0.55, 0, 1}, {-3, 0, 0.0, 0, 0},
        {0, 0, 0.0, 0, 1}, {10, 0, 0.0, 1, 1}, {25, 0, 0.0, 1, 1},
    };
    for (const auto& c : cases)
    {
        // Names the failing case by one number: frame 5, field 1 shows as 51.
        SCOPED_TRACE(c.frame * 10 + c.field);
        // No key has index -1, so an index that key_interval leaves unset fails the checks.
        long previous = -1, next = -1;
        EXPECT_DOUBLE_EQ(object.key_interval(c.frame, c.field, previous, next), c.t);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
    }
    // The centre moves on the line between the keys.
    for (const auto& [frame, x] : {std::pair{5L, 10.0}, {-3L, 0.0}, {25L, 20.0}})
    {
        // Frame 5 lies halfway, 0 + 0.5 * 20 = 10; frames -3 and 25 hold the end keys' 0 and 20.
        animation.apply_frame(frame, GAnimationTrack::first_field);
        EXPECT_NEAR(box->get_loc_matr().get_shift().x, x, 1e-6) << frame;
    }
}

TEST_F(VSQScene, LinesItDoesNotKnowOrCannotHoldArePassedOver)
{
    VSQFileAnimation animation;
    // The unknown words and the line of 10,000 characters are skipped and the key at frame 3 is
    // still read. The transform with two numbers instead of twelve stops the parsing, so the key
    // at frame 9 never arrives.
    std::istringstream text("VERSION 201\n"
                            "morph \"Box\" 1 2 3\n"
                            "wobble 7\n"
                            "user anything at all\n" +
                            std::string(10000, 'x') + "\n" + BoxAt(3, 1) +
                            "transform \"Box\" 1 2\n" + BoxAt(9, 2));
    animation.parse(text);
    ASSERT_EQ(animation.object_count(), 1);
    const VSQFileObject& object = *animation.object_at(0);
    ASSERT_EQ(object.key_count(), 1) << "a malformed line ends the parsing";
    EXPECT_EQ(object.key(0).m_frame, 3);

    // So does a transform without an inverse, which no object can stand in.
    VSQFileAnimation flat;
    // The first two rows of the matrix are equal, so its determinant is 0. The count stays 1
    // because neither this key nor the one at frame 9 is taken.
    std::istringstream singular("VERSION 201\n" + BoxAt(3, 1) +
                                "frame 5\ntransform \"Box\" 2 0 0 2 0 0 0 1 0 0 0 1\n" +
                                BoxAt(9, 2));
    flat.parse(singular);
    ASSERT_EQ(flat.object_count(), 1);
    EXPECT_EQ(flat.object_at(0)->key_count(), 1);

    // A second key of one frame replaces the first.
    VSQFileAnimation twice;
    std::istringstream again("VERSION 201\n" + BoxAt(4, 1) + BoxAt(4, 7));
    twice.parse(again);
    ASSERT_EQ(twice.object_at(0)->key_count(), 1);
    // The later line wins: x is 7, not 1.
    twice.apply_frame(4, GAnimationTrack::first_field);
    EXPECT_NEAR(box->get_loc_matr().get_shift().x, 7, 1e-6);
}

TEST_F(VSQScene, BakingMakesKeysAtTheKeyFrames)
{
    VSQFileAnimation animation;
    std::istringstream text("VERSION 201\n" + BoxAt(0, 0) + BoxAt(10, 20));
    animation.parse(text);
    // Baking writes into the box's own position track, which then holds the movement without the
    // animation.
    animation.bake_keys();
    const GAnimationTrack& track = box->get_position_track();
    ASSERT_EQ(track.getCount(), 2);
    EXPECT_EQ(track.key_at(0)->frame, 0);
    EXPECT_EQ(track.key_at(1)->frame, 10);
}

TEST_F(VSQScene, AProjectKeepsOnlyThePathAndReadsTheFileAgainAtTheFirstFrameChange)
{
    const std::string vsq = File(kExample);
    const std::string project = folder.file("record.bin");
    {
        // The inner scope closes the stream, so the whole record is on disk before it is read
        // back.
        VSQFileAnimation loaded{GString(vsq.c_str())};
        // The keys are loaded before writing; otherwise their absence from the record would prove
        // nothing.
        loaded.load();
        ofpstream os(project.c_str(), IO_Write | IO_Create);
        loaded.write(os);
    }
    const std::string bytes = mrvtest::ReadText(project);
    EXPECT_EQ(bytes[0], '\0') << "the version byte";
    EXPECT_NE(bytes.find(vsq), std::string::npos);
    EXPECT_EQ(bytes.find("Box"), std::string::npos) << "no keys are stored";

    VSQFileAnimation read;
    {
        ifpstream is(project.c_str(), IO_Read);
        read.read(is);
    }
    EXPECT_EQ(std::string(read.get_name().c_str()), vsq);
    // Reading the record restores the path alone; the file itself is opened by the first
    // apply_frame below.
    EXPECT_EQ(read.object_count(), 0);
    read.apply_frame(0, GAnimationTrack::first_field);
    EXPECT_EQ(read.object_count(), 3);
    EXPECT_NEAR(box->get_loc_matr().get_shift().x, 10, 1e-6);

    // A missing file is told, and the animation stays empty.
    VSQFileAnimation missing{GString(folder.file("none.vsq").c_str())};
    missing.load();
    EXPECT_EQ(missing.object_count(), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "File " + folder.file("none.vsq") + " not exist");
}

// A spot placed beyond what the program keeps (once too far for its
// shadow map) is put right as the file is read and the import says so; it
// then moves and bakes without a fault.
TEST_F(VSQScene, ASpotBeyondWhatTheProgramKeepsIsPutRightAsTheFileIsRead)
{
    std::vector<std::string> told;
    // The handler is a plain function pointer, so its lambda can capture nothing and reaches the
    // list through a static pointer.
    static std::vector<std::string>* faults = nullptr;
    faults = &told;
    const auto before =
        MovieController::SetFrameFaultHandler([](const char* text) { faults->push_back(text); });
    auto* spot = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(1, 2, 3),
                                          Vector3D(0, 0, 0), RGB_Color(10, 10, 10), 1.0);
    spot->set_label("Spot");
    scene.insert(spot);
    spot->set_state(GResponder::sfShown, true);
    VSQFileAnimation animation;
    // The y of about 2.2e25 and the z of about 2.2e17 are both out of range and become 0, while x
    // = 5 is kept. That makes the two values of the report and the centre (5, 0, 0).
    std::istringstream text("VERSION 201\nframe 0\nlight \"Spot\" 5 22222222222222222222222222 "
                            "222222222222222220 1 1 1\n");
    {
        // The report is not passed to parse: it collects what is put right while it is alive, so
        // it must exist before the parsing starts.
        ImportReport report("spot.vsq");
        animation.parse(text);
        EXPECT_EQ(report.text(), "spot.vsq had 2 values out of range; they were set to 0.");
    }
    EXPECT_NO_THROW(animation.apply_frame(0, GAnimationTrack::first_field));
    EXPECT_NO_THROW(animation.bake_keys());
    EXPECT_EQ(spot->get_center(), Vector3D(5, 0, 0));
    EXPECT_TRUE(told.empty());
    // The list dies with this test, so the handler that writes to it must not stay installed.
    MovieController::SetFrameFaultHandler(before);
}
