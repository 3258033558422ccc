// The requests of the reader thread, the rotation angles Layout takes,
// placing items from link descriptions and the LWO2 object files, run on
// this thread by this program's own copy of the module's code against the
// stand-in Layout, which carries the commands out.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/lightwave/LwoWriter.h"
#include "hostlink/lightwave/SceneChanges.h"
#include "hostsdk/lightwave/src/ObjectFile.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace
{
using namespace lwtest;
using Float3 = std::array<float, 3>;
constexpr double kPi = 3.141592653589793;

// The offset goes into row 3, where the link's matrices keep their translation. It is given in the
// link's axes, so (1, 2, 3) reaches Layout as position 1 3 2.
comm::uniMatrix3D Translated(double x, double y, double z)
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

// A description at `m` with the parameters of its type. Colour and target are set only where the
// type turned out to have them, so one helper serves meshes, lights, cameras and views. The three
// colour channels differ, so an exchange of channels would show in the commands.
comm::SceneObjectDesc Described(std::int32_t type, const std::string& name,
                                const comm::uniMatrix3D& m)
{
    comm::SceneObjectDesc desc(type, name);
    desc.DefineObject();
    desc.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(m));
    if (desc.Block().Find("RGBColor"))
        desc.SetParam("RGBColor", comm::MultiValue::OfVector({1, 0.5, 0.25}));
    if (desc.Block().Find("Target"))
        desc.SetParam("Target", comm::MultiValue::OfVector({0, 0, 0}));
    return desc;
}

/// Layout and this program's window, which carries Layout's commands out.
class LightWavePlacing : public ::testing::Test
{
protected:
    LightWavePlacing()
    {
        lwlink::Client().FillTypeTables();
        lightwave.layout = &layout;
    }
    /// The commands that placing the description at frame 0 sends.
    std::vector<std::string> Placed(const comm::SceneObjectDesc& desc, LWItemID parent = 0,
                                    double aspect = 1.0)
    {
        // The window keeps adding to this list, so it is emptied first; the answer then holds the
        // commands of this placement alone, and tests may index into it.
        lightwave.commands.clear();
        lwlink::PlaceItemFromDescription(desc, 0, 0.0f, parent, false, aspect);
        return lightwave.commands;
    }
    // The first command that begins with "ZoomFactor", or an empty string when none was sent,
    // which is how a test states that no zoom is expected.
    static std::string Zoom(const std::vector<std::string>& commands)
    {
        for (const std::string& c : commands)
            if (c.rfind("ZoomFactor", 0) == 0)
                return c;
        return "";
    }

    // Declared before the window, so that it is destroyed after it: the window holds a plain
    // pointer to this layout.
    lwsim::Layout layout;
    LocalLightWave lightwave;
};

TEST_F(LightWavePlacing, ItemsAreFoundByNameAndACommandIsTakenFromTheRecord)
{
    const LWItemID camera = layout.Add(kLWCamera, "Only a camera").id;
    const LWItemID object = layout.Add(kLWObject, "Both").id;
    layout.Add(kLWLight, "Both");
    // The search without a kind covers cameras as well as objects. For a name that an object and a
    // light share it answers the object, here also the one added first.
    EXPECT_EQ(lwlink::FindItemByName("Only a camera"), camera);
    EXPECT_EQ(lwlink::FindItemByName("Both"), object);
    EXPECT_EQ(lwlink::FindItemOfKindByName("Both", kLWObject), object);
    layout.Add(kLWObject, "Plain");
    // The name exists, but only as an object: a search for a kind answers 0 rather than an item of
    // another kind.
    EXPECT_EQ(lwlink::FindItemOfKindByName("Plain", kLWLight), 0u);
    EXPECT_EQ(lwlink::FindItemByName("Nobody"), 0u);
    // The command travels through the shared record: the window's key runs the generic, which
    // takes the command from there and hands it to Evaluate. Afterwards the record must be empty
    // and the command must have arrived exactly once.
    EXPECT_TRUE(lwlink::RunLayoutCommand("CameraView"));
    EXPECT_EQ(lwlink::Pending().command[0], '\0');
    EXPECT_EQ(lightwave.commands, std::vector<std::string>{"CameraView"});

    // First frame 10, last frame 4 and a step of 0. The backward range is handed on as it is,
    // neither swapped nor clamped; only the step is corrected.
    layout.interfaceInfo = {0, 10, 4, 0};
    layout.sceneInfo = {25, 0, 1};
    const lwlink::PreviewSettings s = lwlink::RefreshSceneSettings();
    EXPECT_EQ(s.firstFrame, 10);
    EXPECT_EQ(s.lastFrame, 4);
    EXPECT_EQ(s.step, 1); // a step of 0 is taken as 1
    EXPECT_EQ(s.framesPerSecond, 25);
}

TEST(LightWaveAngles, HeadingPitchAndBankOfTheAxes)
{
    // A quarter turn in radians, as a float like the angles compared with it.
    const float q = 1.5707964f;
    // Heading and pitch follow from the z axis, the bank from the x axis. Headings count from 0 up
    // to a full turn: z along +x gives 3q, not -q. With z vertical the heading is 0 and the turn
    // about the vertical goes into the bank, as in the sixth case. The z of 9e-6 along x counts as
    // vertical; its heading would otherwise come out as 3q.
    const struct
    {
        Float3 x, z;
        Float3 hpb;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 0, 0}},     {{0, 0, -1}, {1, 0, 0}, {3 * q, 0, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {q, 0, 0}},    {{-1, 0, 0}, {0, 0, -1}, {2 * q, 0, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, -q, 0}},   {{-1, 0, 0}, {0, -1, 0}, {0, -q, 2 * q}},
        {{1, 0, 0}, {9e-6f, 1, 0}, {0, q, 0}}, // vertical below 1e-5 seen from above
        {{0, 0, 0}, {0, 0, 1}, {0, 0, q}},     // an x axis of length 0
    };
    for (const auto& c : cases)
    {
        lwlink::Affine3x4 m;
        m.x = c.x;
        m.z = c.z;
        const Float3 hpb = lwlink::AffineAngles(m);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(hpb[i], c.hpb[i], 1e-5) << i << " of z " << c.z[0] << c.z[1] << c.z[2];
    }
    // What is sent: headings and banks in -360..0, pitches in -90..90.
    const std::regex rotation(R"(Rotation (\S+) (\S+) (\S+))");
    // The sweep passes a full turn of heading both ways (7 is more than 6.283) and half a turn of
    // bank, so angles must be wrapped to stay in range. Pitch stops at 1.5, just short of
    // vertical.
    for (float h = -7; h < 7; h += 0.9f)
        for (float p = -1.5f; p < 1.6f; p += 0.5f)
            for (float b = -4; b < 4; b += 1.3f)
            {
                std::vector<std::string> sent;
                // The commands go to a callback here, so this part needs neither a window nor a
                // Layout.
                lwlink::KeyItemTransform([&](const std::string& c) { sent.push_back(c); },
                                         comm::kNullObject, lwlink::HpbRotation(h, p, b), 1.0);
                // A null object gets a position, a rotation and a key but no scale, which puts the
                // rotation at index 1.
                ASSERT_EQ(sent.size(), 3u);
                std::smatch m;
                ASSERT_TRUE(std::regex_match(sent[1], m, rotation)) << sent[1];
                const double angles[3] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
                EXPECT_TRUE(angles[0] >= -360 && angles[0] <= 0) << sent[1];
                EXPECT_TRUE(angles[1] >= -90 && angles[1] <= 90) << sent[1];
                EXPECT_TRUE(angles[2] >= -360 && angles[2] <= 0) << sent[1];
            }
}

TEST_F(LightWavePlacing, AMeshNullAndCameraAreSentInLayoutsAxesAndKeyed)
{
    lwsim::Item& mesh = layout.Add(kLWObject, "Mesh");
    // Placing sends no command that selects an item; position, rotation and key go to whatever is
    // selected, so the test has to select first.
    layout.selection = {mesh.id};
    const comm::uniMatrix3D at = Translated(1, 2, 3);
    EXPECT_EQ(Placed(Described(comm::kMesh, "Mesh", at)),
              (std::vector<std::string>{"GoToFrame 0", "Position 1.000000 3.000000 2.000000",
                                        "Rotation 0.000000 0.000000 0.000000",
                                        "Scale 1.000000 1.000000 1.000000", "CreateKey 0.000000"}));
    const lwsim::Item* placed = layout.Find(mesh.id);
    ASSERT_EQ(placed->keys.size(), 1u);
    EXPECT_EQ(placed->keys[0].position, (lwsim::Vector{1, 3, 2}));
    // The same matrix gives a null a pitch of a quarter turn, where the mesh had none, and no
    // scale. The value 90.000003 is a quarter turn held as a float, converted to degrees and
    // printed with six places.
    EXPECT_EQ(
        Placed(Described(comm::kNullObject, "Mesh", at)),
        (std::vector<std::string>{"GoToFrame 0", "Position 1.000000 3.000000 2.000000",
                                  "Rotation 0.000000 90.000003 0.000000", "CreateKey 0.000000"}));
    // A camera is turned first, and zooms by its aspect.
    comm::SceneObjectDesc camera = Described(comm::kCamera, "Cam", at);
    // Half of this field of view is 45 degrees, whose tangent is 1, so the zoom equals the aspect.
    // The 1.5 must come from the camera's own AspectRatio, since Placed passes 1.0.
    camera.SetParam("FOV", comm::MultiValue::OfNumber(comm::MultiValue::Double, kPi / 2));
    camera.SetParam("AspectRatio", comm::MultiValue::OfNumber(comm::MultiValue::Double, 1.5));
    const std::vector<std::string> sent = Placed(camera);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2], "Rotation 0.000000 90.000003 0.000000");
    EXPECT_EQ(sent[3], "ZoomFactor 1.500000");
}

TEST_F(LightWavePlacing, LightsSendColourIntensityAndTheirCone)
{
    lwsim::Item& spot = layout.Add(kLWLight, "Spot");
    spot.lightType = kLWSpotLight;
    layout.selection = {spot.id};
    comm::SceneObjectDesc desc = Described(comm::kSpotlight, "Spot", Translated(0, 0, 0));
    // Link angles are in radians over the whole cone, Layout's are in degrees from its axis: a
    // Falloff of 1.0 becomes 0.5 rad, sent as 28.647890. The edge comes to 0.25 rad, sent as
    // 14.323945.
    desc.SetParam("Falloff", comm::MultiValue::OfNumber(comm::MultiValue::Double, 1.0));
    desc.SetParam("Hotspot", comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.5));
    desc.SetParam("Intensity", comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.75));
    const std::vector<std::string> sent = Placed(desc);
    // The slice below runs up to the fifth command, so a shorter list has to end the test here.
    // Its start skips GoToFrame.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.begin() + 5),
              (std::vector<std::string>{"LightColor 1.000000 0.500000 0.250000",
                                        "LightIntensity 0.750000", "LightConeAngle 28.647890",
                                        "LightEdgeAngle 14.323945"}));
    const lwsim::Item* lit = layout.Find(spot.id);
    EXPECT_NEAR(lit->coneRadius, 0.5, 1e-6);
    EXPECT_NEAR(lit->coneEdge, 0.25, 1e-6);
    EXPECT_EQ(lit->intensity, 0.75);
    // A light without its cone's values stops there.
    comm::SceneObjectDesc bare(comm::kSpotlight, "Spot");
    // DefineObject is not called here, so the description has just the parameters set by hand.
    // Colour and intensity are among them, which lets placing get as far as the cone before a
    // lookup fails.
    bare.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(Translated(0, 0, 0)));
    bare.SetParam("RGBColor", comm::MultiValue::OfVector({1, 1, 1}));
    bare.SetParam("Intensity", comm::MultiValue::OfNumber(comm::MultiValue::Double, 1));
    try
    {
        Placed(bare);
        ADD_FAILURE() << "no exception";
    }
    catch (const comm::ESceneException& e)
    {
        EXPECT_STREQ(e.what(), "Falloff :: Parameter not found");
    }
}

TEST_F(LightWavePlacing, AViewZoomsOnlyForAFieldOfViewBetween0AndPi)
{
    // The zoom is the aspect over the tangent of half the angle: 2.0 / tan(45 degrees) = 2. At 0
    // that tangent is 0 and at pi it has no finite value, so both ends are excluded and no zoom is
    // sent. The aspect here is the one Placed passes.
    const struct
    {
        double fov;
        const char* zoom;
    } cases[] = {{kPi / 2, "ZoomFactor 2.000000"}, {0, ""}, {-1, ""}, {kPi, ""}, {4, ""}};
    for (const auto& c : cases)
    {
        comm::SceneObjectDesc view = Described(comm::kViewport, "View", Translated(0, 0, 0));
        view.SetParam("FOV", comm::MultiValue::OfNumber(comm::MultiValue::Double, c.fov));
        EXPECT_EQ(Zoom(Placed(view, 0, 2.0)), c.zoom) << c.fov;
    }
}

TEST_F(LightWavePlacing, UnderAParentTheTransformIsMadeRelativeUnlessTheParentIsSingular)
{
    lwsim::Item& parent = layout.Add(kLWObject, "Parent");
    parent.motion.position = {10, 0, 0};
    // Ids are copied before the next Add, so no reference to an item is used after the layout has
    // grown.
    const LWItemID moved = parent.id;
    lwsim::Item& flat = layout.Add(kLWObject, "Flat");
    // A scale of 0 along y flattens the parent, and its matrix has no inverse.
    flat.motion.scaling = {1, 0, 1};
    const LWItemID singular = flat.id;
    const comm::SceneObjectDesc mesh = Described(comm::kMesh, "Child", Translated(1, 2, 3));
    // The child's link position (1, 2, 3) is (1, 3, 2) in Layout's axes, and the parent stands at
    // x = 10, so x becomes 1 - 10 = -9. Under the flat parent the world position is sent
    // unchanged.
    EXPECT_EQ(Placed(mesh, moved)[1], "Position -9.000000 3.000000 2.000000");
    EXPECT_EQ(Placed(mesh, singular)[1], "Position 1.000000 3.000000 2.000000");
}

/// Link points or triangles of triples.
template <class Link, class T>
std::vector<Link> Triples(const std::vector<std::array<T, 3>>& values)
{
    std::vector<Link> made(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int k = 0; k < 3; ++k)
            made[i][k] = values[i][std::size_t(k)];
    return made;
}

std::vector<comm::uniPoint3D> Points(const std::vector<std::array<double, 3>>& values)
{
    return Triples<comm::uniPoint3D>(values);
}

std::vector<comm::uniTriangle> Triangles(const std::vector<std::array<int, 3>>& values)
{
    return Triples<comm::uniTriangle>(values);
}

/// The bytes of a file, read big-endian.
struct Bytes
{
    // Numbers are read through at(), so a file that is too short throws instead of being read past
    // its end. Tag works on iterators without that check: its four bytes must be known to exist.
    std::vector<unsigned char> b;
    std::uint32_t U4(std::size_t at) const
    {
        // Each byte is widened before the shift; as a plain int, a byte of 128 or more shifted by
        // 24 would run into the sign bit.
        return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 |
               std::uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
    }
    std::uint32_t U2(std::size_t at) const { return std::uint32_t(b.at(at)) << 8 | b.at(at + 1); }
    std::string Tag(std::size_t at) const
    {
        return std::string(b.begin() + long(at), b.begin() + long(at + 4));
    }
    float F4(std::size_t at) const
    {
        const std::uint32_t v = U4(at);
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
};

/// A scratch folder as the current directory, and the files written in it.
class LwoFiles : public ::testing::Test
{
protected:
    LwoFiles() : in(scratch.path()) {}
    /// Writes the mesh under the name and answers its path and the cleaned name.
    std::string Write(std::string& name, const std::vector<comm::uniPoint3D>& points,
                      const std::vector<comm::uniTriangle>& triangles)
    {
        // The writer cleans the name in place, which is why Write takes it by reference and
        // callers can compare it afterwards.
        lwlink::LwoWriter writer(name);
        EXPECT_TRUE(lwlink::WriteMeshFile(writer, points, triangles)) << name;
        return writer.Path();
    }
    Bytes Written(std::string name, const std::vector<comm::uniPoint3D>& points,
                  const std::vector<comm::uniTriangle>& triangles)
    {
        return {mrvtest::ReadBytes(Write(name, points, triangles))};
    }
    // The order matters: the folder must exist before `in` makes it current, and on the way out
    // the former directory is restored before the scratch folder is destroyed.
    mrvtest::ScratchFolder scratch{"lwo-"};
    InFolder in;
};

TEST_F(LwoFiles, AnEmptyMeshTakes180BytesAndCornersAndAxesAreExchanged)
{
    const Bytes empty = Written("empty", {}, {});
    ASSERT_EQ(empty.b.size(), 180u);
    // Each chunk is an 8-byte header and its data, so the offsets follow from the sizes: TAGS at
    // 12 with 8 bytes puts LAYR at 12 + 8 + 8 = 28. FORM counts all but its own header, 180 - 8 =
    // 172. POLS and PTAG hold only their 4-byte type.
    const struct
    {
        std::size_t at;
        const char* tag;
        std::uint32_t size;
    } chunks[] = {{0, "FORM", 172}, {12, "TAGS", 8}, {28, "LAYR", 18}, {54, "PNTS", 0},
                  {62, "BBOX", 24}, {94, "POLS", 4}, {106, "PTAG", 4}, {118, "SURF", 54}};
    for (const auto& c : chunks)
    {
        EXPECT_EQ(empty.Tag(c.at), c.tag) << c.at;
        EXPECT_EQ(empty.U4(c.at + 4), c.size) << c.tag;
    }
    // Without points there is nothing to bound, and the box is written as a unit cube about the
    // origin.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(empty.F4(70 + 4 * std::size_t(i)), i < 3 ? -0.5f : 0.5f) << i;

    const Bytes one =
        Written("one", Points({{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}), Triangles({{0, 1, 2}}));
    EXPECT_EQ(one.F4(62), 1.0f);
    EXPECT_EQ(one.F4(66), 3.0f);
    EXPECT_EQ(one.F4(70), 2.0f);
    const std::size_t pols = 62 + 36 + 32; // after the points and the box
    EXPECT_EQ(one.Tag(pols), "POLS");
    EXPECT_EQ(one.U4(pols + 4), 12u);
    // The corner count, then corners a, c, b. Exchanging y and z mirrors the mesh, and the
    // reversed order keeps each face turned to its proper side.
    const std::uint32_t corners[] = {3, 0, 2, 1};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(one.U2(pols + 12 + 2 * i), corners[i]) << i;
}

TEST_F(LwoFiles, IndicesFrom65280TakeFourBytes)
{
    // One more than 65280 of both, so that index 65280 refers to a real point and the last
    // triangle's number is 65280 as well.
    std::vector<comm::uniPoint3D> points(65281);
    std::vector<comm::uniTriangle> triangles =
        Triangles(std::vector<std::array<int, 3>>(65281, {0, 1, 2}));
    triangles[0] = Triangles({{65279, 65280, 0}})[0];
    const Bytes big = Written("big", points, triangles);
    const std::size_t pols = 62 + 12 * points.size() + 32;
    ASSERT_EQ(big.Tag(pols), "POLS");
    // The type takes 4 bytes. The first triangle takes 10: count, two short indices and one long
    // one. The other 65280 take 8 each.
    EXPECT_EQ(big.U4(pols + 4), 4u + 10u + 8u * 65280u);
    EXPECT_EQ(big.U2(pols + 12), 3u);
    EXPECT_EQ(big.U2(pols + 14), 65279u);      // a
    EXPECT_EQ(big.U2(pols + 16), 0u);          // c
    // LWO2 marks a four-byte index by a first byte of FF. 65280 is 0xFF00, so as a short index it
    // would itself begin with FF; 65279, or 0xFEFF, is the last that fits in two bytes.
    EXPECT_EQ(big.U4(pols + 18), 0xFF00FF00u); // b
    const std::size_t ptag = pols + 8 + big.U4(pols + 4);
    ASSERT_EQ(big.Tag(ptag), "PTAG");
    EXPECT_EQ(big.U4(ptag + 4), 4u + 4u * 65280u + 6u); // the last triangle's number is long
    EXPECT_EQ(big.U4(ptag + 12 + 4 * 65280), 0xFF00FF00u);
    lwsim::ObjectFile read;
    std::string error;
    ASSERT_TRUE(lwsim::ReadObjectFile(scratch.path() + "/comm_tmp/big.lwo", read, error)) << error;
    EXPECT_EQ(read.polygons.at(0), (std::vector<std::uint32_t>{65279, 0, 65280}));
    EXPECT_EQ(read.polygons.size(), 65281u);
}

TEST_F(LwoFiles, NamesBecomePlainFileNamesInsideTheTemporaryFolder)
{
    const std::string folder = std::filesystem::absolute("comm_tmp").string();
    // Separators, colons and blanks become underscores, while dots and brackets stay. A name that
    // is empty or just ".." becomes "object". Different names can share a file: "a:b" and "a/b"
    // both end up as a_b.lwo, the later write replacing the earlier.
    const struct
    {
        const char* name;
        const char* cleaned;
    } cases[] = {{"a:b", "a_b"},   {"[x] y", "[x]_y"}, {":lead", "_lead"},
                 {"../x", ".._x"}, {"a/b", "a_b"},     {"c\\d", "c_d"},
                 {"..", "object"}, {"", "object"},     {"tab\tx", "tab_x"}};
    for (const auto& c : cases)
    {
        std::string name = c.name;
        const std::string path = Write(name, {}, {});
        EXPECT_EQ(name, c.cleaned);
        EXPECT_EQ(path, folder + "/" + c.cleaned + ".lwo");
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
    // Had "../x" been taken as a path, its file would lie beside comm_tmp, so the scratch folder
    // must hold nothing else.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"comm_tmp"});

    // A link of the name is replaced, and what it pointed at stays as it was.
    const std::string outside = scratch.file("outside");
    mrvtest::WriteText(outside, "keep");
    // The loop has already written this file, and a link cannot be created over an existing name.
    std::filesystem::remove(folder + "/a_b.lwo");
    std::filesystem::create_symlink(outside, folder + "/a_b.lwo");
    std::string name = "a:b";
    const std::string path = Write(name, {}, {});
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::file_size(path), 180u);
    EXPECT_EQ(mrvtest::ReadText(outside), "keep");
}

/// Vertex and face counts that assimp reports for a file.
std::pair<long, long> AssimpCounts(const std::string& assimp, const std::string& file)
{
    std::string output;
    EXPECT_TRUE(mrvtest::RunCommand(
        mrvtest::QuoteArgument(assimp) + " info " + mrvtest::QuoteArgument(file), &output))
        << output;
    std::smatch vertices, faces;
    // The faces are searched only once the vertices were found, so both matches are read only if
    // `found` holds. Otherwise the counts are -1, which no mesh can have.
    const bool found = std::regex_search(output, vertices, std::regex(R"(Vertices:\s+(\d+))")) &&
                       std::regex_search(output, faces, std::regex(R"(Faces:\s+(\d+))"));
    EXPECT_TRUE(found) << output;
    return found ? std::pair<long, long>{std::stol(vertices[1]), std::stol(faces[1])}
                 : std::pair<long, long>{-1, -1};
}

TEST_F(LwoFiles, AssimpReadsACubeAndALargeGrid)
{
    const std::string assimp = mrvtest::FindTool("assimp");
    if (assimp.empty())
        MRV_SKIP_UNLESS_CI("assimp (assimp-utils) is not installed");
    std::vector<std::array<double, 3>> corners;
    // The bits of i are the coordinates: bit 0 is x, bit 1 y and bit 2 z, so corner 5 is (1, 0,
    // 1).
    for (int i = 0; i < 8; ++i)
        corners.push_back({double(i & 1), double(i >> 1 & 1), double(i >> 2 & 1)});
    const auto cube = Points(corners);
    const auto sides = Triangles({{0, 1, 3},
                                  {0, 3, 2},
                                  {4, 6, 7},
                                  {4, 7, 5},
                                  {0, 4, 5},
                                  {0, 5, 1},
                                  {2, 3, 7},
                                  {2, 7, 6},
                                  {0, 2, 6},
                                  {0, 6, 4},
                                  {1, 5, 7},
                                  {1, 7, 3}});
    std::string name = "cube";
    const auto [cubeVertices, cubeFaces] = AssimpCounts(assimp, Write(name, cube, sides));
    EXPECT_EQ(cubeFaces, 12);
    // Only a lower bound, as a reader may split a corner shared by several faces into separate
    // vertices; the face count has to match exactly.
    EXPECT_GE(cubeVertices, 8);

    // 300 x 300 gives 90000 points, beyond 65280, so the file mixes short and long indices. The
    // cells make 2 x 299 x 299 = 178802 triangles.
    constexpr int kSide = 300;
    std::vector<std::array<double, 3>> places;
    std::vector<std::array<int, 3>> corners3;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            places.push_back({double(x), double(y), 0});
            // Points of the last column and row start no cell, as their neighbours would lie
            // outside the grid. Each cell is cut along the diagonal from a to a + kSide + 1.
            if (x + 1 < kSide && y + 1 < kSide)
            {
                const int a = y * kSide + x;
                corners3.push_back({a, a + 1, a + kSide + 1});
                corners3.push_back({a, a + kSide + 1, a + kSide});
            }
        }
    const auto grid = Points(places);
    const auto cells = Triangles(corners3);
    name = "grid";
    const auto [gridVertices, gridFaces] = AssimpCounts(assimp, Write(name, grid, cells));
    EXPECT_EQ(gridFaces, long(cells.size()));
    EXPECT_GE(gridVertices, long(grid.size()));
}
} // namespace
