// Arenas and the vista-point database: the ring of views, the fan-shaped
// skeleton line and what copies and destruction do to it, the record, and
// the "*.tsn" file read back as plain bytes.
#include "scene3d/cameras/TessinArena.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/responders/GEvent.h"
#include "math/Matrix3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/cameras/VistaPointPort.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using scenetest::Tree;

namespace
{
std::string ArenaFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Lines of the scene labelled so.
int LinesLabelled(G3D_Scene& scene, const std::string& label)
{
    int n = 0;
    for (GResponder_Traverser it(&scene, true); it(); ++it)
        if (auto* line = g_cast<BrokenLine3D>(static_cast<GObject*>(it.object())))
            n += line->get_label() && label == line->get_label();
    return n;
}

/// A scene made current for the test.
struct ArenaScene
{
    ArenaScene() { G3D_Object::SetScene(&scene); }
    ~ArenaScene() { G3D_Object::SetScene(nullptr); }
    Tree<G3D_Scene> scene;
};

/// The names in a folder, sorted.
std::vector<std::string> ArenaFolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Presses Cancel in whatever window is active, again and again, while it
/// lives: the file box is cancelled once it is up.
struct ArenaFileBoxCancel
{
    ArenaFileBoxCancel() : timer(::SetTimer(nullptr, 0, kArenaCancelPeriod, &Press)) {}
    ~ArenaFileBoxCancel() { ::KillTimer(nullptr, timer); }
    static void CALLBACK Press(HWND, UINT, UINT_PTR, DWORD)
    {
        if (HWND f = ::GetActiveWindow())
            ::PostMessageA(f, WM_COMMAND, IDCANCEL, 0);
    }
    static constexpr UINT kArenaCancelPeriod = 50;
    UINT_PTR timer;
};
} // namespace

// The views lie on a ring at the focus height, spanning the view angle
// round x; each looks at the point above the origin and its up vector is
// square to its view and points upwards.
TEST(TessinArenaViews, TheRingOfViewsLooksAtTheRaisedOrigin)
{
    Tree<TessinArena> arena;
    arena.set_loc_matr(Matrix3D::shift(Vector3D(2, -1, 3)));
    const Vector3D raised(2, -1, 3 + 0.7);
    for (long i : {0L, 5L, 10L})
    {
        const double a = std::numbers::pi / 2 / 10 * double(i) - std::numbers::pi / 4;
        EXPECT_NEAR(arena.get_angle_at(i), a, 1e-12);
        const Vector3D focus = arena.get_focus(i);
        EXPECT_LT(scenetest::Distance(focus,
                                      Vector3D(2 + 15 * std::cos(a), -1 + 15 * std::sin(a), 3 + 5)),
                  1e-12);
        const Vector3D dir = arena.get_camera_dir(i);
        EXPECT_LT(scenetest::Distance(dir, (raised - focus).normalized()), 1e-12);
        EXPECT_LT(scenetest::Distance(arena.get_center(i), focus + dir * 10.0), 1e-12);
        const Vector3D up = arena.get_camera_up(i);
        EXPECT_NEAR(up.length(), 1, 1e-12);
        EXPECT_NEAR(up & dir, 0, 1e-12);
        EXPECT_GT(up.z, 0);
    }
    EXPECT_NEAR(arena.get_camera_height(), 2 * std::tan(std::numbers::pi / 24) * 10, 1e-12);
}

// The skeleton fans out from the centre over 36 wedges: 109 vertices, the
// centre every third; a second one replaces the first in the scene.
TEST(TessinArenaSkeleton, TheFanHas109VerticesAndReplacesTheOlderOne)
{
    ArenaScene fixture;
    auto* arena = new TessinArena;
    arena->set_label("A1");
    arena->set_loc_matr(Matrix3D::shift(Vector3D(4, 5, 1)));
    fixture.scene.insert(arena);
    GEvent make;
    make.what = GEvent::evCommand;
    make.command = TessinArena::MakeSkeletonCommand;
    arena->handle_event(make);
    EXPECT_EQ(make.what, GEvent::evNothing);
    const TGPointer<BrokenLine3D> first = arena->get_skeleton();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->points_number(), 109);
    const Vector3D centre(4, 5, 1);
    for (unsigned short i = 0; i < 109; i += 3)
        EXPECT_LT(scenetest::Distance(first->get_vertex(i), centre), 1e-12) << i;
    EXPECT_LT(scenetest::Distance(first->get_vertex(1), centre + Vector3D(3.5, 0, 0)), 1e-12);
    const double ten = std::numbers::pi / 18;
    EXPECT_LT(scenetest::Distance(first->get_vertex(2),
                                  centre + Vector3D(3.5 * std::cos(ten), 3.5 * std::sin(ten), 0)),
              1e-12);
    EXPECT_LT(scenetest::Distance(first->get_vertex(107), centre + Vector3D(3.5, 0, 0)), 1e-12);
    EXPECT_EQ(LinesLabelled(fixture.scene, "Skeleton_A1"), 1);

    arena->make_skeleton_lines();
    EXPECT_FALSE(first);
    ASSERT_TRUE(arena->get_skeleton());
    EXPECT_EQ(LinesLabelled(fixture.scene, "Skeleton_A1"), 1);

    // Other commands pass on.
    GEvent other;
    other.what = GEvent::evCommand;
    other.command = 19954;
    arena->handle_event(other);
    EXPECT_EQ(other.what, GEvent::evCommand);
}

// A copy holds the original's fields but no skeleton: destroying the copy
// leaves the original's line, destroying the original takes it away.
TEST(TessinArenaSkeleton, ACopyNeverCondemnsTheOriginalsLine)
{
    ArenaScene fixture;
    const long before = TessinArena::instances;
    auto* arena = new TessinArena;
    fixture.scene.insert(arena);
    arena->set_diameter(3);
    arena->set_image_file(GFile("ring.jpg"));
    arena->make_skeleton_lines();
    const TGPointer<BrokenLine3D> line = arena->get_skeleton();
    ASSERT_TRUE(line);
    auto* copy = new TessinArena(*arena);
    EXPECT_EQ(TessinArena::instances, before + 2);
    EXPECT_EQ(copy->get_diameter(), 3);
    EXPECT_STREQ(copy->get_image_file().c_str(), "ring.jpg");
    EXPECT_EQ(copy->get_skeleton(), nullptr);
    GStreamable::destroy(copy);
    EXPECT_TRUE(line);
    fixture.scene.remove(arena);
    GStreamable::destroy(arena);
    EXPECT_FALSE(line);
    EXPECT_EQ(TessinArena::instances, before);
}

// The record as written field by field here reads into the arena, and the
// arena writes it again byte for byte; later versions and cut records are
// refused with the stream error.
TEST(TessinArenaRecords, TheRecordReadsBackAndBadOnesAreRefused)
{
    auto body = [](opstream& os, uint8_t version, double diameter, int32_t views)
    {
        os.writeByte(version);
        G3D_Object plain;
        plain.G3D_Object::write(os);
        os << diameter;
        os.writeStreamablePointer(nullptr, false); // skeleton
        os.writeDWord(uint32_t(views));
        os.writeDWord(7); // option 1
        os.writeDWord(8); // option 2
        os << GFile("ar_7.jpg");
        for (uint8_t b : {1, 2, 3, 4}) // options 3, 7, 4, 5
            os.writeByte(b);
        os.writeWord(9);           // option 6
        os << 0.25 << 12.0 << 1.5; // camera angle, distance, view angle
        os.writeWord(640);         // option 8
        os.writeWord(480);         // option 9
        os << 1.25 << 6.0 << 20.0; // target height, focus height and radius
        os.writeByte(0);           // option 10
    };
    scenetest::FixtureRecord good("TessinArena", [&](opstream& os) { body(os, 0, 9.5, 12); });
    const std::string bytes = scenetest::WriteRecord(good);
    std::unique_ptr<TessinArena, void (*)(GStreamable*)> back(
        scenetest::ReadRecord<TessinArena>(bytes), &GStreamable::destroy);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_diameter(), 9.5);
    EXPECT_EQ(back->get_view_count(), 12);
    EXPECT_STREQ(back->get_image_file().c_str(), "ar_7.jpg");
    EXPECT_EQ(back->get_camera_angle(), 0.25);
    EXPECT_EQ(back->get_camera_distance(), 12.0);
    EXPECT_EQ(back->get_view_angle(), 1.5);
    EXPECT_EQ(back->get_target_height(), 1.25);
    EXPECT_EQ(back->get_focus_height(), 6.0);
    EXPECT_EQ(back->get_focus_radius(), 20.0);
    EXPECT_EQ(scenetest::WriteRecord(*back), bytes);

    const struct
    {
        uint8_t version;
        double diameter;
        int32_t views;
    } refused[] = {{1, 7, 10}, {0, -1, 10}, {0, NAN, 10}, {0, 7, 0}};
    for (const auto& c : refused)
    {
        ompstream os;
        body(os, c.version, c.diameter, c.views);
        Tree<TessinArena> arena;
        impstream is(os.buffer(), os.length());
        EXPECT_THROW(arena.read(is), InvalidPStream_Exception) << int(c.version) << c.diameter;
        EXPECT_EQ(arena.get_diameter(), 7.0);
    }
    ompstream os;
    body(os, 0, 7, 10);
    for (long n = 0; n < os.length(); n += 5)
    {
        Tree<TessinArena> arena;
        impstream is(os.buffer(), n);
        EXPECT_THROW(arena.read(is), InvalidPStream_Exception) << n;
    }
}

// The database of a scene with two vista points (one with two ports and an
// arena, one without ports) and an arena standing on its own, against the
// file written here by hand; label line breaks become blanks.
TEST(TessinDatabase, TheFileOfAFixtureSceneIsExactlyAsExpected)
{
    ArenaScene fixture;
    mrvtest::ScratchFolder folder("mrv_tsn");
    const std::string path = folder.file("scene.tsn");
    {
        std::ofstream none(path, std::ios::binary);
    }
    {
        mrvtest::MessageBoxAnswer ok(IDOK);
        ASSERT_TRUE(TessinVistaPoint::write_tessin_db_to(GFile(path.c_str()), "Empty"));
        ASSERT_EQ(ok.count(), 1u);
        EXPECT_EQ(ok.texts()[0], "File " + path + " already exists.\nIt will be replaced!");
    }
    EXPECT_EQ(ArenaFileBytes(path), "/MRV_Project=Empty\r\n");

    auto* north = new TessinVistaPoint;
    north->set_label("North\r\nGate");
    north->set_output_file(GFile("/renders/north.tif"));
    for (const auto& [sector, in] : {std::pair<short, bool>{3, true}, {0, false}})
    {
        auto* port = new VistaPointPort;
        port->set_sector(sector);
        port->set_entry(in);
        north->get_ports().insert(port);
    }
    auto* under = new TessinArena;
    under->set_image_file(GFile("/renders/ar_north.jpg"));
    north->insert(under);
    fixture.scene.insert(north);
    auto* south = new TessinVistaPoint;
    south->set_label("South");
    south->set_output_file(GFile("south.tif"));
    fixture.scene.insert(south);
    auto* alone = new TessinArena;
    alone->set_image_file(GFile("alone.jpg"));
    fixture.scene.insert(alone);
    // The scene lists its last insertion first.
    const std::string expected = "/MRV_Project=Demo Valley\r\n"
                                 "/VistaPoint=South  /Image=south.tif /NPorts=0\r\n"
                                 "/VistaPoint=North  Gate  /Image=north.tif /NPorts=2\r\n"
                                 "  /PortType=IN /Sector=3\r\n"
                                 "  /PortType=OUT /Sector=0\r\n"
                                 "  /Arena=ar_north.jpg\r\n";
    {
        mrvtest::MessageBoxAnswer ok(IDOK);
        ASSERT_TRUE(TessinVistaPoint::write_tessin_db_to(GFile(path.c_str()), "Demo\nValley"));
    }
    EXPECT_EQ(ArenaFileBytes(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// Cancelling the file box or refusing to replace a file leaves every file
// as it was; a file that cannot be written says so and reports failure.
TEST(TessinDatabase, CancelledOrRefusedWritingLeavesTheFileSystemUntouched)
{
    ArenaScene fixture;
    fixture.scene.insert(new TessinVistaPoint);
    mrvtest::ScratchFolder folder("mrv_tsn_cancel");
    const std::filesystem::path offered =
        std::filesystem::path(fpbase::redirected_name("*.tsn").c_str()).parent_path();
    const std::vector<std::string> before = ArenaFolderNames(offered);
    {
        mrvtest::MessageBoxAnswer any(IDOK);
        ArenaFileBoxCancel cancel;
        TessinVistaPoint::write_tessin_db("P");
        EXPECT_EQ(any.count(), 0u);
    }
    EXPECT_EQ(ArenaFolderNames(offered), before);

    const std::string path = folder.file("kept.tsn");
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    {
        mrvtest::MessageBoxAnswer cancel(IDCANCEL);
        EXPECT_FALSE(TessinVistaPoint::write_tessin_db_to(GFile(path.c_str()), "P"));
        EXPECT_EQ(cancel.count(), 1u);
    }
    EXPECT_EQ(ArenaFileBytes(path), "old");
    EXPECT_EQ(ArenaFolderNames(folder.path()), std::vector<std::string>{"kept.tsn"});

    const std::string unwritable = folder.file("missing/db.tsn");
    mrvtest::MessageBoxAnswer error(IDOK);
    EXPECT_FALSE(TessinVistaPoint::write_tessin_db_to(GFile(unwritable.c_str()), "P"));
    ASSERT_EQ(error.count(), 1u);
    EXPECT_EQ(error.texts()[0], "Can not write to: " + unwritable);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}
