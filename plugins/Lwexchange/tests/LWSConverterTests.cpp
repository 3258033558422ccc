// LightWave scenes to the application's objects, lights, cameras and keys
// and back: records written by the file layer and read by the converter,
// the sample scene of assimp-testmodels, where object files are found, and
// scenes written here read again and by assimp.
#include "plugins/Lwexchange/tests/LWMeshTestSupport.h"
#include "plugins/Lwexchange/tests/LWSTestSupport.h"
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "plugins/Lwexchange/LWSConverter.h"

#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace LightWave;

namespace
{
using Owned = GOwned<G3D_Object>;

/// A converter whose read objects are destroyed with it.
struct Reading : LWSConverter
{
    // This body runs before the members are destroyed, so the objects gathered here die with
    // `owned` directly afterwards. Objects with a parent are not in `result` and are not gathered.
    ~Reading() override
    {
        // View targets go with their cameras and lights.
        for (long i = 0; i < result.getCount(); ++i)
            if (!dynamic_cast<ViewTarget*>(result.at(i)))
                owned.emplace_back(result.at(i));
    }
    std::vector<Owned> owned;
};

/// Writes the record as a scene file of its version and answers its path.
std::string Write(LWSScene& scene, const mrvtest::ScratchFolder& folder,
                  const char* name = "scene.lws")
{
    const std::string path = folder.file(name);
    // A failed write is recorded but does not stop the caller, because a fatal assertion cannot be
    // used in a function that returns a value. The callers assert on the read that follows.
    EXPECT_TRUE(scene.write_lws(path.c_str()));
    return path;
}

template <class Item> Item& Add(LWSScene& scene, const char* name)
{
    auto item = std::make_unique<Item>();
    item->name = name;
    // The reference is taken before the pointer is moved into the list. It stays valid, also when
    // the list grows later, because the item itself does not move in memory.
    Item& added = *item;
    scene.items.push_back(std::move(item));
    return added;
}

/// A null object named `name`.
LWObject& AddNull(LWSScene& scene, const char* name)
{
    LWObject& o = Add<LWObject>(scene, name);
    o.null_object = 1;
    return o;
}

void Key(LWChannel& channel, double value, double time = 0)
{
    // Times are in seconds, and frame n is n / 30.0 in these tests. Keys are appended without
    // sorting, so add them in the order of time.
    channel.keys.push_back({value, time, LWKey::Linear, {}});
}

bool Near(const Matrix3D& a, const Matrix3D& b, double tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}
} // namespace

TEST(LWSceneImport, TheSampleSceneGivesItsCubeWithItsKeys)
{
    LW_REQUIRE_MODELS();
    Reading lws;
    ASSERT_TRUE(lws.read_lws(lwtest::Model("LWS/move_x_oldformat_6.lws").c_str()));
    G3D_Object* cube = nullptr;
    for (long i = 0; i < lws.result.getCount(); ++i)
        if (std::string(lws.result.at(i)->get_label()) == "simple_cube")
            cube = lws.result.at(i);
    ASSERT_TRUE(cube);
    // A mesh, and not some other kind of object, shows that the object file named in the scene was
    // found and read too.
    EXPECT_TRUE(dynamic_cast<Emulated3DSMesh*>(cube));
    EXPECT_EQ(cube->get_position_track().getCount(), 3);
}

TEST(LWSceneImport, NamesAnglesLightsAndCameras)
{
    // Both versions are written from the same settings and must give the same objects. The angle
    // of a motion is stored in another unit in each, and the second camera exists in version 3
    // alone.
    for (int version : {1, 3})
    {
        LWSScene scene;
        scene.version = version;
        for (int i = 0; i < 3; ++i)
            AddNull(scene, "Cube");
        LWObject& turned = AddNull(scene, "Turned");
        turned.motion.size_keys(1);
        // Channel 3 is the heading. The record holds it in the unit of its version, degrees in
        // version 1 and radians in version 3, so both passes describe the same quarter turn.
        turned.motion[3].value = version == 1 ? 90 : M_PI / 2;
        turned.motion.set_key(0, 0, LWKey::Linear);
        LWLight& spot = Add<LWLight>(scene, "Spot");
        spot.type = LWLight::Spot;
        spot.cone_angle[0].value = 30;
        spot.edge_angle[0].value = 5;
        LWCamera& camera = Add<LWCamera>(scene, "Camera");
        camera.zoom[0].value = 3.2;
        // Version 1 has one camera.
        if (version == 3)
            Add<LWCamera>(scene, "Flat").pixel_aspect = 0;
        mrvtest::ScratchFolder folder;
        Reading lws;
        ASSERT_TRUE(lws.read_lws(Write(scene, folder).c_str()));
        std::vector<std::string> labels;
        // The list keeps the order of the record, which the fixed indices below rely on. An item
        // without an object gives an empty label, so it shows up in the comparison instead of
        // being dereferenced.
        for (auto& item : lws.items)
            labels.push_back(item->scene_object ? item->scene_object->get_label() : "");
        // The name used three times gets a number on each of its items, the first included. Names
        // used once stay as they are.
        std::vector<std::string> expected{"Cube (1)", "Cube (2)", "Cube (3)",
                                          "Turned",   "Spot",     "Camera"};
        if (version == 3)
            expected.push_back("Flat");
        EXPECT_EQ(labels, expected);
        // A heading of +90 degrees arrives as -90 degrees about the Z axis. The sign has to change
        // in export as well, where a turn of 30 degrees is written as -30.
        const Matrix3D rz = Matrix3D::rot(Vector3D(0, 0, 1), -M_PI / 2);
        const Matrix3D turn = lws.items[3]->scene_object->get_loc_matr();
        EXPECT_TRUE(Near(turn, rz, 1e-6))
            << version << ": " << turn[0] << " " << turn[1] << " " << turn[4] << " " << turn[5];
        auto* light = dynamic_cast<UniformLightSource3D*>(lws.items[4]->scene_object);
        ASSERT_TRUE(light);
        EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
        // LightWave's cone angle is measured from the axis to the edge, while the falloff spans
        // the whole cone: 2 * 30 = 60. The edge angle lies inside the cone, so the hotspot is 2 *
        // (30 - 5) = 50.
        EXPECT_NEAR(light->getFalloff(), 60 * M_PI / 180, 1e-6);
        EXPECT_NEAR(light->getHotspot(), 50 * M_PI / 180, 1e-6);
        auto* cam = dynamic_cast<Camera*>(lws.items[5]->scene_object);
        ASSERT_TRUE(cam);
        EXPECT_FLOAT_EQ(cam->get_aspect_ratio(), 0.75f);
        // The angle comes from the zoom and the aspect ratio together: 3.2 * 0.75 = 2.4, and half
        // the angle is the arc tangent of 1 / 2.4.
        EXPECT_FLOAT_EQ(cam->get_raster_angle(), float(2 * std::atan(1 / 2.4)));
        // A pixel aspect of zero cannot be used for a ratio, and the camera gets 1 instead.
        if (version == 3)
            EXPECT_FLOAT_EQ(dynamic_cast<Camera*>(lws.items[6]->scene_object)->get_aspect_ratio(),
                            1.0f);
    }
}

TEST(LWSceneImport, ParentsKeysAndWhatTheFlagsMake)
{
    LWSScene scene;
    scene.version = 1;
    AddNull(scene, "Root");
    AddNull(scene, "Arm");
    LWObject& hand = AddNull(scene, "Hand");
    // Parents are given by position counted from 1, so 2 means "Arm", which is items[1] after the
    // read. In the same way 5 and 4 below make "A" and "B" name each other.
    hand.parent = 2;
    Key(hand.motion[0], 0, 0);
    Key(hand.motion[0], 1, 10 / 30.0);
    // Two items naming each other: both stay at the top.
    LWObject& a = AddNull(scene, "A");
    LWObject& b = AddNull(scene, "B");
    a.parent = 5;
    b.parent = 4;
    // The scene's range is 5 to 20 while the keys of "Hand" run from frame 0 to 10, so the number
    // of keys made below shows which range is used.
    scene.first_frame = 5;
    scene.last_frame = 20;
    Key(scene.ambient_color[0], 255);
    mrvtest::ScratchFolder folder;
    const std::string path = Write(scene, folder);
    for (bool every : {false, true})
    {
        Reading lws;
        lws.every_frame = every;
        ASSERT_TRUE(lws.read_lws(path.c_str()));
        G3D_Object* child = lws.items[2]->scene_object;
        EXPECT_EQ(child->get_owner(), lws.items[1]->scene_object);
        // A child is reached through its owner and is not listed in `result` a second time.
        EXPECT_EQ(lws.result.indexOf(child), -1);
        // With every_frame there is one key for each frame from the first key to the last, 0 to 10
        // with both ends, which makes 11. The scene's own range would give 16. Without it the two
        // keys stay as they are.
        EXPECT_EQ(child->get_position_track().getCount(), every ? 11 : 2);
        // Following parents round the circle would not end, and dropping the items would lose
        // them. Both must therefore be found at the top level.
        EXPECT_GE(lws.result.indexOf(lws.items[3]->scene_object), 0);
        EXPECT_GE(lws.result.indexOf(lws.items[4]->scene_object), 0);
    }
    Reading none;
    // With the four switches off the file is still read successfully, but no object is made from
    // it.
    none.make_objects = none.make_lights = none.make_cameras = none.make_bones = false;
    ASSERT_TRUE(none.read_lws(path.c_str()));
    EXPECT_EQ(none.result.getCount(), 0);
}

TEST(LWSceneImport, ObjectFilesAreFoundBesideAndAboveTheScene)
{
    mrvtest::ScratchFolder folder;
    const std::filesystem::path root(folder.file(""));
    std::filesystem::create_directories(root / "a/b/c");
    std::filesystem::create_directories(root / "a/objects");
    // The search looks at names and places alone, so the contents need not be a valid object file.
    mrvtest::WriteText((root / "a/objects/tree.lwo").string(), "x");
    mrvtest::WriteText((root / "a/b/c/rock.lwo").string(), "x");
    // This is a folder with the name of an object file. The search must not take it for one.
    std::filesystem::create_directories(root / "a/b/c/dir.lwo");
    // The scene file is not created, since its path is just the starting point of the search.
    // "objects/tree.lwo" is found by going up from a/b/c to a, and the two absolute paths are
    // found by their file name beside the scene.
    const std::string scene = (root / "a/b/c/scene.lws").string();
    const struct
    {
        const char* item;
        std::string found;
    } cases[] = {
        {"objects/tree.lwo", (root / "a/objects/tree.lwo").string()},
        {"C:\\LightWave\\Objects\\rock.lwo", (root / "a/b/c/rock.lwo").string()},
        {"/nowhere/rock.lwo", (root / "a/b/c/rock.lwo").string()},
        {"dir.lwo", ""},
        {"missing.lwo", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LWSConverter::FindObjectFile(scene, c.item), c.found) << c.item;
}

namespace
{
/// A triangle mesh at `shift`, labelled.
GOwned<Emulated3DSMesh> Mesh(const char* label, const Vector3D& shift)
{
    auto mesh =
        lwtest::TriangleMesh(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), label);
    // The shift goes into the mesh's matrix and the vertices stay at the origin, so the tests see
    // whether the placement itself is carried over.
    mesh->set_loc_matr(Matrix3D::shift(shift));
    return mesh;
}

/// The file's text has the line.
bool HasLine(const std::string& text, const std::string& line)
{
    // The line must be whole: a line break before it and the carriage return after it keep
    // "LightConeAngle 30" from matching a longer number. The first line of a text has no break
    // before it and is not found.
    return text.find("\n" + line + "\r\n") != std::string::npos;
}
} // namespace

TEST(LWSceneExport, MeshesALightAndACameraAsAVersion3Scene)
{
    auto rock = Mesh("Rock", Vector3D(1, 2, 3)), other = Mesh("Rock", Vector3D(-4, 5, 0.5));
    GOwned<UniformLightSource3D> spot(
        new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, -10, 5), Vector3D(0, 0, 0),
                                 RGB_Color(255, 255, 255), 1.0));
    spot->set_label("Spot");
    // The angles are those of the import test the other way round: half of 60 gives the cone angle
    // 30, and half of 60 - 50 gives the edge angle 5.
    spot->setFalloff(60 * M_PI / 180);
    spot->setHotspot(50 * M_PI / 180);
    GOwned<Camera> camera(new Camera());
    camera->set_label("Camera");
    camera->set_viewport_resolution(640, 480);
    camera->set_aspect_ratio(0.75f);
    camera->set_raster_angle(float(2 * std::atan(1 / 2.4)));
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("scene.lws");
    LWSConverter lws;
    lws.write_version = 3;
    // The light and the camera are inserted between the two meshes on purpose: the scene must list
    // objects, lights and cameras in that order, whatever the order here.
    for (G3D_Object* o :
         std::initializer_list<G3D_Object*>{rock.get(), spot.get(), camera.get(), other.get()})
        lws.result.insert(o);
    ASSERT_TRUE(lws.write_lws(path.c_str()));
    // The objects belong to the holders declared above, so they are taken out of the converter
    // once the scene is written.
    lws.result.remove_all();

    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("Rock.LWO")));
    // Both meshes are labelled "Rock". The second needs a file name of its own, or it would
    // overwrite the first one's object file.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("Rock_1.LWO")));
    const std::string text = mrvtest::ReadText(path);
    EXPECT_TRUE(HasLine(text, "LightConeAngle 30")) << text;
    EXPECT_TRUE(HasLine(text, "LightEdgeAngle 5")) << text;
    EXPECT_TRUE(HasLine(text, "ZoomFactor 3.2")) << text;

    lwtest::TestScene read;
    ASSERT_TRUE(read.read_lws(path.c_str()));
    std::vector<uint32_t> ids;
    for (auto& item : read.items)
        ids.push_back(item->id);
    // The leading digit of an id tells the kind, 1 for objects, 2 for lights and 3 for cameras,
    // and the rest counts from 0 within the kind.
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x10000000, 0x10000001, 0x20000000, 0x30000000}));
    // Objects without keys get one key at the first frame.
    EXPECT_EQ(read.items[0]->motion[0].key_count(), 1);
    EXPECT_NEAR(read.items[0]->motion[0].keys[0].time, read.first_frame / 30.0, 1e-7);

    // assimp reads the scene: its two objects by their ids, the light and
    // the camera. (Debian's assimp 5.2 gives no mesh of any "LWOB" file,
    // so the objects' meshes are OpenSceneGraph's to read.)
    std::string info;
    LW_REQUIRE(mrvtest::HaveTool("assimp"), "assimp (assimp-utils)");
    EXPECT_TRUE(mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(path), &info)) << info;
    for (const char* shown :
         {"Lights:             1", "Cameras:            1", "Rock_(10000000)", "Rock_1_(10000001)"})
        EXPECT_NE(info.find(shown), std::string::npos) << shown << "\n" << info;

    Reading again;
    ASSERT_TRUE(again.read_lws(path.c_str()));
    ASSERT_EQ(again.items.size(), 4u);
    for (auto [i, shift] : {std::pair{0, Vector3D(1, 2, 3)}, std::pair{1, Vector3D(-4, 5, 0.5)}})
    {
        G3D_Object* o = again.items[size_t(i)]->scene_object;
        ASSERT_TRUE(dynamic_cast<Emulated3DSMesh*>(o)) << i;
        // A corner of the triangle is sent through the matrix instead of comparing the shift
        // alone, so a wrong turn or scale along X would be noticed as well.
        const Vector3D at = o->get_loc_matr() * Vector3D(1, 0, 0);
        EXPECT_NEAR((at - (shift + Vector3D(1, 0, 0))).length(), 0, 1e-5) << i;
    }
    auto* camera_again = dynamic_cast<Camera*>(again.items[3]->scene_object);
    ASSERT_TRUE(camera_again);
    EXPECT_NEAR((camera_again->get_eye() - camera->get_eye()).length(), 0, 1e-5);
}

TEST(LWSceneExport, AHeadingInVersion1AndALabelThatLeavesTheFolder)
{
    // Used as it is, this label would put the object file one folder above the scene. The file
    // name must come out as "_x", inside the scene's folder.
    auto turned = Mesh("../x", Vector3D(0, 0, 0));
    turned->set_loc_matr(Matrix3D::rot(Vector3D(0, 0, 1), 30 * M_PI / 180));
    mrvtest::ScratchFolder folder;
    std::filesystem::create_directories(folder.file("out"));
    const std::string path = folder.file("out/scene.lws");
    LWSConverter lws;
    lws.write_version = 1;
    lws.result.insert(turned.get());
    ASSERT_TRUE(lws.write_lws(path.c_str()));
    lws.result.remove_all();
    lwtest::TestScene read;
    ASSERT_TRUE(read.read_lws(path.c_str()));
    ASSERT_EQ(read.items.size(), 1u);
    // Version 1 stores degrees, so the value is compared with -30 directly.
    EXPECT_NEAR(read.items[0]->motion[3].keys.at(0).value, -30, 1e-6);
    // The scene names its object from its own folder.
    const auto& object = static_cast<const LWObject&>(*read.items[0]);
    EXPECT_EQ(object.path, "_x.LWO");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("out/_x.LWO")));
    // The path written into the scene must lead the search back to the file that was written with
    // it.
    EXPECT_EQ(LWSConverter::FindObjectFile(path, object.path), folder.file("out/_x.LWO"));
}
