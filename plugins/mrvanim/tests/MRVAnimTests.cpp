// The animation file of cameras and lights written over the frames of the
// animation and read back (its header and sample counts checked by a
// reader of its own in python3), the axis turned from Y up, lights with and
// without their targets, files that import nothing (a wrong magic,
// version 2, a cut file, which says so), and poly-mesh files as an
// animated mesh or one mesh a record.
#include "animation/MovieController.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/mrvanim/MRVAnimation.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MRVAnimExportImport;

namespace
{
/// Reads the header and the sample count of every camera and light.
const char* const kReader = R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
p = 0
def u8():
    global p
    p += 1
    return d[p - 1]
def u32():
    global p
    p += 4
    return struct.unpack_from('<I', d, p - 4)[0]
def record():
    global p
    u8()
    n = u32()
    name = d[p:p + n].decode()
    p += n
    u32()
    size = u32()
    u32()
    return name, p + size
def samples():
    global p
    name, end = record()
    u8(); u8()
    counts = []
    n = u32()
    u32()
    for i in range(n):
        _, inner = record()
        u8(); u8()
        counts.append(u32())
        p = inner
    p = end + 4
    return name, counts
magic = d[0:4].decode()
p = 4
version = u8()
axis = chr(u8())
print(magic, version, axis, samples(), samples())
)";

/// The objects of a test, destroyed with it.
struct Objects
{
    G3D_Object_List list;
    /// A view target goes with its camera or light.
    ~Objects()
    {
        // The owners are gathered before anything is destroyed. A target dies with its camera or
        // light, so casting the list's entries while deleting would touch objects that are already
        // gone.
        std::vector<G3D_Object*> owners;
        for (long i = 0; i < list.getCount(); ++i)
            if (!g_cast<ViewTarget>(list.at(i)))
                owners.push_back(list.at(i));
        for (G3D_Object* owner : owners)
            GStreamable::destroy(owner);
    }
    template <class T> T* find(long nth = 0) const
    {
        // The count drops for a match of type T and not for other objects, because the && reaches
        // nth after the cast has succeeded. In a list of a point light, a spot light and a target,
        // find<UniformLightSource3D>(1) gives the spot light.
        for (long i = 0; i < list.getCount(); ++i)
            if (auto* found = g_cast<T>(list.at(i)); found && nth-- == 0)
                return found;
        return nullptr;
    }
};

struct MRVAnim : ::testing::Test
{
    mrvtest::ScratchFolder folder{"mrv-anim-"};
    MovieController movie;

    MRVAnim()
    {
        // Frames 0 to 9 make ten samples, the count the tests below expect of the tracks and of
        // the file. WriteAnimation takes no controller as an argument, so this one is installed
        // for the whole test.
        movie.setFrameRange(0, 9, false);
        MovieController::Set(&movie);
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while
    // movie still exists and is not left pointing at a dead controller.
    ~MRVAnim() override { MovieController::Set(nullptr); }
};
} // namespace

TEST_F(MRVAnim, ACameraOverTenFramesComesBackWithAKeyAFrameAndItsTarget)
{
    // Frame 4 is neither the first nor the last, so a writer that left the movie at either end of
    // its sampling run would fail the check after the writing.
    movie.setCurrentFrame(4, GAnimationTrack::first_field, true);
    Objects scene;
    auto* camera = new Camera;
    camera->set_label("Cam");
    camera->set_center(Vector3D(1, 2, 3));
    scene.list.insert(camera);
    const std::string path = folder.file("cam.mrvanim");
    ASSERT_TRUE(WriteAnimation(path.c_str(), scene.list));
    EXPECT_EQ(movie.getCurrentFrame(), 4);

    if (!mrvtest::HaveTool("python3"))
        MRV_SKIP_UNLESS_CI("python3 is missing");
    mrvtest::WriteText(folder.file("reader.py"), kReader);
    std::string header;
    ASSERT_TRUE(mrvtest::RunCommand("python3 " + mrvtest::QuoteArgument(folder.file("reader.py")) +
                                        " " + mrvtest::QuoteArgument(path),
                                    &header))
        << header;
    // The camera list has one element with ten samples. The list of lights is in the file although
    // it is empty, and both class names are stored with their namespace.
    EXPECT_EQ(header, "MVan 1 z ('MRVAnimExportImport::MRVAnimation_CameraList', [10]) "
                      "('MRVAnimExportImport::MRVAnimation_LightList', [])\n");

    Objects read;
    ReadAnimation(path.c_str(), read.list);
    // One camera was written and two objects come back, because its target is entered as an object
    // of its own, right after the camera.
    ASSERT_EQ(read.list.getCount(), 2);
    auto* back = read.find<Camera>();
    ASSERT_TRUE(back && back->target());
    EXPECT_EQ(read.list.at(1), back->target());
    EXPECT_STREQ(back->get_label(), "Cam");
    ASSERT_EQ(back->center_track().getCount(), 10);
    // The camera does not move, yet there is a key for each of the frames 0 to 9: equal
    // neighbouring samples are not merged into one.
    for (long k = 0; k < 10; ++k)
        EXPECT_EQ(back->center_track().key_at(k)->frame, k);
    EXPECT_EQ(back->target()->get_position_track().getCount(), 10);
    const Vector3D centre = back->get_center();
    EXPECT_NEAR(centre.x, 1, 1e-9);
    EXPECT_NEAR(centre.z, 3, 1e-9);
}

TEST_F(MRVAnim, APointLightComesWithoutItsTargetAndASpotWithIt)
{
    Objects scene;
    auto* point = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(1, 2, 3),
                                           Vector3D(0, 0, 0), RGB_Color(10, 20, 30), 0.5);
    auto* spot = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(4, 5, 6),
                                          Vector3D(0, 0, 1), RGB_Color(200, 100, 50), 0.75);
    point->set_label("Point");
    spot->set_label("Spot");
    scene.list.insert(point);
    scene.list.insert(spot);
    const std::string path = folder.file("lights.mrvanim");
    ASSERT_TRUE(WriteAnimation(path.c_str(), scene.list));
    Objects read;
    ReadAnimation(path.c_str(), read.list);
    // The three are the point light, the spot light and the spot's target, in this order. The
    // point light's target makes no object.
    ASSERT_EQ(read.list.getCount(), 3);
    auto* first = read.find<UniformLightSource3D>(0);
    auto* second = read.find<UniformLightSource3D>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getLightType(), UniformLightSource3D::Point);
    EXPECT_EQ(second->getLightType(), UniformLightSource3D::Spot);
    EXPECT_EQ(read.list.at(2), second->target());
    EXPECT_TRUE(second->getLightColor() == RGB_Color(200, 100, 50));
    EXPECT_DOUBLE_EQ(second->getIntensity(), 0.75);
    EXPECT_EQ(second->intensity_track().getCount(), 10);
    EXPECT_STREQ(second->get_label(), "Spot");
}

namespace
{
/// A list of lights that writes whatever it holds.
struct ForeignList : MRVAnimation_LightList
{
    // This replaces the list's own element writing, so that an element of another class gets into
    // the file and the reader's check of the class can be tried.
    void write_item(opstream& os, void* item) override
    {
        os.writeStreamablePointer(static_cast<GStreamable*>(item), false);
    }
};

std::string ForeignFile()
{
    ompstream os;
    os.writeDWord(kMagic);
    os.writeByte(kVersion);
    os.writeByte(kZUp);
    MRVAnimation_CameraList cameras;
    ForeignList lights;
    // Items travel as void pointers, so this one is inserted as the same GStreamable pointer type
    // that write_item casts it back to.
    lights.insert(static_cast<GStreamable*>(new MRVAnimation_Camera));
    os.writeStreamable(&cameras);
    os.writeStreamable(&lights);
    return std::string(os.buffer(), size_t(os.length()));
}

/// A file of one light sample at (1, 2, 3) with its target at (4, 5, 6),
/// of the given magic, version and axis.
std::string LightFile(uint32_t magic, uint8_t version, uint8_t axis, uint8_t kind = 3)
{
    ompstream os;
    os.writeDWord(magic);
    os.writeByte(version);
    // The axis byte exists from version 1 on. A version 0 header goes straight from the version
    // byte to the lists.
    if (version >= 1)
        os.writeByte(axis);
    MRVAnimation_CameraList cameras;
    MRVAnimation_LightList lights;
    auto* light = new MRVAnimation_Light;
    light->name = "L";
    auto* sample = new MRVAnimation_LightFrame;
    sample->kind = kind;
    sample->position = Vector3D(1, 2, 3);
    sample->target = Vector3D(4, 5, 6);
    // The sample passes to the light and the light to the list. Both are owning collections, so
    // nothing is deleted by hand here.
    light->insert(sample);
    lights.insert(light);
    os.writeStreamable(&cameras);
    os.writeStreamable(&lights);
    // The length is given because the binary contents can hold zero bytes, at which a plain C
    // string would end.
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST_F(MRVAnim, TheYAxisIsTurnedToZUpVersionZeroIsZUpAndAnUnknownKindIsAPointLight)
{
    const std::string path = folder.file("y.mrvanim");
    mrvtest::WriteText(path, LightFile(kMagic, 1, 'y'));
    Objects read;
    ReadAnimation(path.c_str(), read.list);
    auto* light = read.find<UniformLightSource3D>();
    ASSERT_TRUE(light);
    const Vector3D at = light->location();
    // With Y up the position (1, 2, 3) turns into (1, -3, 2): x stays, the new y is minus the old
    // z, and the new z is the old y.
    EXPECT_NEAR(at.x, 1, 1e-9);
    EXPECT_NEAR(at.y, -3, 1e-9);
    EXPECT_NEAR(at.z, 2, 1e-9);

    // A file of version 0 has no axis byte and is taken as Z up.
    {
        ompstream os;
        os.writeDWord(kMagic);
        os.writeByte(0);
        MRVAnimation_CameraList cameras;
        auto* samples = new MRVAnimation_Camera;
        ProjectorInfo info;
        info.perspective(true);
        info.setPlaneParameters(Vector3D(1, 2, 3), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
        samples->append(info, 0);
        cameras.insert(samples);
        // No list of lights follows the cameras in this file, and the camera is still expected to
        // come back.
        os.writeStreamable(&cameras);
        mrvtest::WriteText(path, std::string(os.buffer(), size_t(os.length())));
    }
    Objects old;
    ReadAnimation(path.c_str(), old.list);
    auto* camera = old.find<Camera>();
    ASSERT_TRUE(camera);
    const Vector3D centre = camera->get_center();
    // A centre that is not turned keeps y = 2 and z = 3. Taken as Y up, it would come back with y
    // = -3 and z = 2.
    EXPECT_NEAR(centre.y, 2, 1e-9);
    EXPECT_NEAR(centre.z, 3, 1e-9);

    // Kind 9 lies outside 1 to 3. It is read as a point light and so gives one object, where the
    // same file with kind 3 gives a light and its target.
    mrvtest::WriteText(path, LightFile(kMagic, 1, 'z', 9));
    Objects odd;
    ReadAnimation(path.c_str(), odd.list);
    ASSERT_EQ(odd.list.getCount(), 1);
    EXPECT_EQ(odd.find<UniformLightSource3D>()->getLightType(), UniformLightSource3D::Point);
}

TEST_F(MRVAnim, FilesThatDoNotReadImportNothingAndACutOneSaysSoOnce)
{
    const std::string good = LightFile(kMagic, 1, 'z');
    struct Case
    {
        const char* what;
        std::string bytes;
        long objects;
        size_t messages;
    };
    // A wrong magic (here one more in its lowest byte) or an unknown version is passed over
    // without a message. A failure inside the lists, once the header has been accepted, brings one
    // message box. Cutting 20 bytes off the end leaves the header whole, so that case belongs to
    // the second group.
    const Case cases[] = {
        {"a good file", good, 2, 0},
        {"a wrong magic", LightFile(0x6E61564E, 1, 'z'), 0, 0},
        {"version 2", LightFile(kMagic, 2, 'z'), 0, 0},
        {"a file cut in its lights", good.substr(0, good.size() - 20), 0, 1},
        {"a camera in the list of lights", ForeignFile(), 0, 1},
    };
    MRVAnimImporter importer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("case.mrvanim");
        mrvtest::WriteText(path, c.bytes);
        // It has to exist before the import whose boxes it answers. It is made anew for each case,
        // so its texts are those of this case alone.
        mrvtest::MessageBoxAnswer boxes(IDOK);
        Objects read;
        importer.import_objects(path.c_str(), read.list);
        EXPECT_EQ(read.list.getCount(), c.objects);
        EXPECT_EQ(boxes.texts().size(), c.messages);
        if (!boxes.texts().empty())
            EXPECT_NE(boxes.texts()[0].find(path), std::string::npos) << boxes.texts()[0];
    }
}

namespace
{
std::string MeshRecords(int count)
{
    PolyMesh mesh;
    mesh.set_label("Part");
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)})
        mesh.vertices().append(p);
    mesh.normals().append(Vector3D(0, 0, 1));
    PolygonData triangle;
    triangle.m_normal = Vector3D(0, 0, 1);
    // Corner k takes vertex k, and the three corners share normal 0.
    for (int k = 0; k < 3; ++k)
        triangle.add_corner(k, 0, Vector2D(0, 0));
    mesh.polygons().append(triangle);
    // Edges and box follow from the vertices and polygons, so they are brought up to date after
    // both are filled and before the mesh is written.
    mesh.update_edges();
    mesh.update_box();
    ompstream os;
    // The records follow one another with no header or count before them, so their number shows
    // only by reading on to the end of the file.
    for (int i = 0; i < count; ++i)
        mesh.write_raw_data(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST_F(MRVAnim, APolyMeshFileWithAFrameNumberIsOneAnimatedMeshAndOneWithoutAMeshARecord)
{
    const std::string records = MeshRecords(2);
    // Both files hold the same bytes, so the frame number in the name is what decides between one
    // animated mesh and two separate ones.
    mrvtest::WriteText(folder.file("walk.0001.mrvmesh"), records);
    mrvtest::WriteText(folder.file("walk.mrvmesh"), records);
    PolyMeshExportImport::PolyMeshImporter importer;
    Objects animated, plain;
    importer.import_objects(folder.file("walk.0001.mrvmesh").c_str(), animated.list);
    importer.import_objects(folder.file("walk.mrvmesh").c_str(), plain.list);
    ASSERT_EQ(animated.list.getCount(), 1);
    auto* manager = animated.find<ImportedPolyMeshAnimationManager>();
    ASSERT_TRUE(manager);
    // There is one numbered file, so the manager's two meshes are the two records inside it.
    EXPECT_EQ(manager->get_meshes_count(), 2);
    ASSERT_EQ(plain.list.getCount(), 2);
    EXPECT_TRUE(plain.find<PolyMesh>(1));

    // A record cut short imports nothing from the file, and says so.
    mrvtest::WriteText(folder.file("cut.mrvmesh"), records.substr(0, records.size() - 7));
    mrvtest::MessageBoxAnswer boxes(IDOK);
    Objects cut;
    importer.import_objects(folder.file("cut.mrvmesh").c_str(), cut.list);
    // The first record is whole and the second lacks its last seven bytes. The first is not kept
    // either: a file is imported completely or not at all.
    EXPECT_EQ(cut.list.getCount(), 0);
    EXPECT_EQ(boxes.texts().size(), 1u);
}
