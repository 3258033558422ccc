// Vista points: the sector windows, cameras along a sector, snapping to the
// sector rays, the records of every version, and the round view joined from
// rendered sectors (sector 0 at the right end), resumed after a cancel.
#include "scene3d/cameras/TessinVistaPoint.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/VistaPointPort.h"
#include "scene3d/tests/RenderTestScene.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

using scenetest::Tree;

namespace
{
constexpr double kVistaPi = std::numbers::pi;

std::string VistaBytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

/// The body of a vista-point record before version 2 (or of version 2
/// without the camera size), as an older program wrote it.
std::string OldVistaRecord(uint8_t version, uint16_t sectors, double windowHeight)
{
    scenetest::FixtureRecord record("TessinVistaPoint",
                                    [=](opstream& os)
                                    {
                                        os.writeByte(version);
                                        G3D_Object plain;
                                        plain.G3D_Object::write(os);
                                        os.writeWord(sectors);
                                        os << GFile("old.tif");
                                        os.writeByte(0);    // replace if exists
                                        os.writeByte(1);    // display output
                                        os.writeByte(4);    // renderer type
                                        os.writeByte(0);    // supersampling
                                        os.writeWord(3);    // supersampling factor
                                        os.writeWord(100);  // picture height
                                        os << windowHeight; // window height
                                        os.writeWord(100);  // sector width
                                        if (version >= 1)
                                        {
                                            os.writeWord(2); // active sector
                                            PortCollection ports;
                                            auto* port = new VistaPointPort;
                                            port->set_sector(5);
                                            port->set_entry(true);
                                            ports.insert(port);
                                            os.writeStreamablePointer(&ports, false);
                                        }
                                        if (version >= 2)
                                        {
                                            os << 0.75;
                                            os.writeByte(1);
                                            os.writeStreamablePointer(nullptr, false);
                                            os.writeDWord(0);
                                        }
                                    });
    return scenetest::WriteRecord(record);
}

/// A vertical coloured board at an azimuth, facing the origin, lit fully by
/// the Lambert fixture's light.
std::vector<scenetest::Tri> Board(double azimuth, double distance, double halfWidth)
{
    const Vector3D dir(std::cos(azimuth), std::sin(azimuth), 0);
    const Vector3D side(-dir.y, dir.x, 0);
    const Vector3D c = dir * distance;
    const Vector3D lit = Vector3D(0.3, -0.4, -1).normalized();
    const Vector3D a = c - side * halfWidth + Vector3D(0, 0, -3);
    const Vector3D b = c + side * halfWidth + Vector3D(0, 0, -3);
    const Vector3D d = c + side * halfWidth + Vector3D(0, 0, 3);
    const Vector3D e = c - side * halfWidth + Vector3D(0, 0, 3);
    return {{{a, b, d}, {lit, lit, lit}}, {{a, d, e}, {lit, lit, lit}}};
}

/// Boards that count their drawings and can interrupt one of them.
class CountedBoards : public scenetest::TriangleObject
{
public:
    using TriangleObject::TriangleObject;
    void draw(GRenderer& r, RendererType t) override
    {
        if (++draws == interruptAt)
            GTools::Interrupt();
        TriangleObject::draw(r, t);
    }
    static inline std::atomic<int> draws{0};
    static inline int interruptAt = -1;
};

/// The dominant channel of a pixel: 0 red, 1 green, 2 blue, -1 none.
int Dominant(const RGB_Color& c)
{
    const int v[3] = {c.red, c.green, c.blue};
    for (int k = 0; k < 3; ++k)
        if (v[k] > 100 && v[k] > v[(k + 1) % 3] + 60 && v[k] > v[(k + 2) % 3] + 60)
            return k;
    return -1;
}

/// A scene of boards round the origin, rendered one thread at a time.
struct RoundScene
{
    RoundScene()
    {
        G3D_Object::SetScene(&scene);
        GForkRendering::m_CPUNumber = 1;
        CountedBoards::draws = 0;
        CountedBoards::interruptAt = -1;
    }
    ~RoundScene()
    {
        GForkRendering::m_CPUNumber = cpus;
        GTools::ResetInterrupt();
        G3D_Object::SetScene(nullptr);
    }
    void add(double azimuth, const GFColor& colour)
    {
        scene.insert(new CountedBoards(Board(azimuth, 10, 1.5), 1.0f, colour));
    }
    /// A vista point of 8 sectors saving its round view as BMP.
    TessinVistaPoint* vista(const std::string& file)
    {
        auto* v = new TessinVistaPoint;
        v->set_picture_height(32);
        v->set_sector_width(32);
        v->set_renderer_type(4);
        v->set_output_file(GFile(file.c_str()));
        v->update_parameters();
        scene.insert(v);
        return v;
    }

    Tree<G3D_Scene> scene;
    int cpus = GForkRendering::m_CPUNumber;
    mrvtest::ScratchFolder folder{"mrv_vista"};
};
} // namespace

TEST(TessinVistaPointWindows, SectorWindowsFollowTheSectorCountAndPictureSize)
{
    const struct
    {
        uint16_t sectors, height, width;
        double focal;
    } cases[] = {{8, 120, 120, 0.5}, {3, 60, 120, 2.0}, {20, 200, 50, 1.0}};
    for (const auto& c : cases)
    {
        Tree<TessinVistaPoint> vista;
        vista.set_sector_count(c.sectors);
        vista.set_picture_height(c.height);
        vista.set_sector_width(c.width);
        vista.set_focal_distance(c.focal);
        vista.update_parameters();
        const double width = 2 * std::tan(kVistaPi / c.sectors) * c.focal;
        const double height = width * c.height / c.width;
        EXPECT_NEAR(vista.get_window_width(), width, 1e-6) << c.sectors;
        EXPECT_NEAR(vista.get_window_height(), height, 1e-6) << c.sectors;
        EXPECT_NEAR(vista.get_view_angle(), 2 * std::atan(height / 2 / c.focal), 1e-6);
        // The windows close round the horizon: neighbouring sector centres
        // are a window width apart at the window's edge.
        const Vector3D a = vista.center(0), b = vista.center(1);
        EXPECT_NEAR((b - a).length(), 2 * c.focal * std::sin(kVistaPi / c.sectors), 1e-6);
    }
}

TEST(TessinVistaPointWindows, NewVistaPointsAreNumbered)
{
    TessinVistaPoint::s_vista_point_counter = 0;
    Tree<TessinVistaPoint> first, second;
    EXPECT_STREQ(first.get_label(), "VistaPoint_0");
    EXPECT_STREQ(first.get_output_file().c_str(), "vp_0.tif");
    EXPECT_STREQ(second.get_label(), "VistaPoint_1");
    EXPECT_STREQ(second.get_output_file().c_str(), "vp_1.tif");
}

// The vista point turned a quarter round z: its sectors turn with it, and a
// point is snapped onto the ray nearest it.
TEST(TessinVistaPointGeometry, SectorsTurnWithThePointAndPointsSnapToTheirRays)
{
    Tree<TessinVistaPoint> vista;
    vista.set_loc_matr(Matrix3D::shift(Vector3D(10, 20, 5)) *
                       Matrix3D::rot(Vector3D(0, 0, 1), kVistaPi / 2));
    EXPECT_LT(scenetest::Distance(vista.global_direction(0), Vector3D(0, 1, 0)), 1e-9);
    EXPECT_LT(scenetest::Distance(vista.global_center(2), Vector3D(9.5, 20, 5)), 1e-6);
    const struct
    {
        Vector3D p;
        uint16_t sector;
        Vector3D snapped;
    } cases[] = {
        // Straight ahead of sector 0 (world +y), a little off the ray.
        {Vector3D(10.5, 30, 5), 0, Vector3D(10, 30, 5)},
        // Behind: sector 4 (world -y).
        {Vector3D(10, 10, 6), 4, Vector3D(10, 10, 5)},
        // 45 degrees between world +y and -x: sector 1.
        {Vector3D(7, 23, 5), 1, Vector3D(7, 23, 5)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(vista.best_sector_for_direction(c.p - Vector3D(10, 20, 5)), c.sector);
        EXPECT_LT(scenetest::Distance(vista.snap_to_best_direction(c.p), c.snapped), 1e-5);
    }
}

TEST(TessinVistaPointCameras, ACameraLooksAlongTheActiveSector)
{
    Tree<TessinVistaPoint> vista;
    vista.set_active_sector(vista.get_sector_count());
    EXPECT_EQ(vista.create_camera(), nullptr);

    vista.set_active_sector(2);
    std::unique_ptr<Camera, void (*)(GStreamable*)> owned(vista.create_camera(),
                                                          &GStreamable::destroy);
    Camera* camera = owned.get();
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(scenetest::Distance(camera->get_center(), Vector3D(0, 0.5, 0)), 1e-6);
    EXPECT_LT(scenetest::Distance(camera->get_target(), Vector3D(0, 100, 0)), 1e-4);
    unsigned long w = 0, h = 0;
    camera->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 480u);
    EXPECT_EQ(h, 240u);
    // The camera's window is as high as the sector's window for its rows.
    EXPECT_NEAR(camera->get_height(), 240 * vista.get_window_height() / 120, 1e-6);
    if (ViewTarget* target = camera->target())
    {
        camera->forget_target();
        target->set_manager(nullptr);
        GStreamable::destroy(target);
    }
}

TEST(TessinVistaPointRecords, TheLatestRecordComesBackWhole)
{
    Tree<TessinVistaPoint> vista;
    vista.set_sector_count(12);
    vista.set_focal_distance(1.25);
    vista.set_active_sector(7);
    vista.set_camera_resolution(640, 320);
    vista.set_cylinder_correction(true);
    auto* port = new VistaPointPort;
    port->set_sector(3);
    vista.get_ports().insert(port);
    vista.update_parameters();
    const std::string bytes = scenetest::WriteRecord(vista);
    std::unique_ptr<TessinVistaPoint, void (*)(GStreamable*)> back(
        scenetest::ReadRecord<TessinVistaPoint>(bytes), &GStreamable::destroy);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_sector_count(), 12);
    EXPECT_EQ(back->get_active_sector(), 7);
    EXPECT_EQ(back->get_focal_distance(), 1.25);
    EXPECT_TRUE(back->get_cylinder_correction());
    uint16_t w = 0, h = 0;
    back->get_camera_resolution(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 320);
    ASSERT_EQ(back->get_ports().getCount(), 1);
    EXPECT_EQ(back->get_ports().port(0)->get_sector(), 3);
    EXPECT_TRUE(back->compatible_with(vista));
    EXPECT_EQ(scenetest::WriteRecord(*back), bytes);
}

TEST(TessinVistaPointRecords, OldVersionsReadAsTheyWere)
{
    // Version 0: no ports and no active sector; the focal distance comes
    // from the window height, as for version 1.
    const double windowHeight = 0.8;
    const double focal = windowHeight * 0.5 / std::tan(2 * kVistaPi / 8);
    for (const uint8_t version : {0, 1})
    {
        std::unique_ptr<TessinVistaPoint, void (*)(GStreamable*)> vista(
            scenetest::ReadRecord<TessinVistaPoint>(OldVistaRecord(version, 8, windowHeight)),
            &GStreamable::destroy);
        ASSERT_TRUE(vista) << int(version);
        EXPECT_NEAR(vista->get_focal_distance(), focal, 1e-12) << int(version);
        EXPECT_EQ(vista->get_active_sector(), version == 0 ? 0 : 2);
        EXPECT_EQ(vista->get_ports().getCount(), version == 0 ? 0 : 1);
        uint16_t w = 0, h = 0;
        vista->get_camera_resolution(w, h);
        EXPECT_EQ(w, 480);
        EXPECT_EQ(h, 240);
    }
    // A stored count of none, or of more than the editor offers, is kept
    // to the editor's range.
    for (const auto& [stored, kept] : {std::pair<uint16_t, uint16_t>{0, 3}, {500, 20}})
    {
        std::unique_ptr<TessinVistaPoint, void (*)(GStreamable*)> vista(
            scenetest::ReadRecord<TessinVistaPoint>(OldVistaRecord(2, stored, 0.8)),
            &GStreamable::destroy);
        ASSERT_TRUE(vista);
        EXPECT_EQ(vista->get_sector_count(), kept);
        EXPECT_TRUE(std::isfinite(vista->get_window_width()));
        EXPECT_EQ(vista->get_focal_distance(), 0.75);
    }
}

TEST(TessinVistaPointRecords, CutAndLaterRecordsAreRefused)
{
    Tree<TessinVistaPoint> vista;
    ompstream os;
    vista.write(os);
    const std::string body = VistaBytes(os);
    for (size_t n = 0; n < body.size(); n += 7)
    {
        Tree<TessinVistaPoint> back;
        impstream is(body.data(), long(n));
        EXPECT_THROW(back.read(is), InvalidPStream_Exception) << n;
    }
    std::string later = body;
    later[0] = char(TessinVistaPoint::kVersion + 1);
    Tree<TessinVistaPoint> back;
    impstream is(later.data(), long(later.size()));
    EXPECT_THROW(back.read(is), InvalidPStream_Exception);
}

// Boards at the azimuths of sectors 0, 3 and 5 land in the middle columns
// of those sectors, counted from the right; a board on the border of
// sectors 6 and 7 shows on both sides of the seam.
TEST(TessinVistaPointRoundView, BoardsLandInTheirSectorsColumns)
{
    RoundScene s;
    const double step = 2 * kVistaPi / 8;
    s.add(0 * step, GFColor(1, 0, 0));
    s.add(3 * step, GFColor(0, 1, 0));
    s.add(5 * step, GFColor(0, 0, 1));
    s.add(6.5 * step, GFColor(1, 0, 0));
    const std::string file = s.folder.path() + "/round.bmp";
    TessinVistaPoint* vista = s.vista(file);
    mrvtest::MessageBoxAnswer boxes(IDYES);
    vista->generate_round_view();
    EXPECT_EQ(vista->get_round_view(), nullptr);
    EXPECT_TRUE(boxes.texts().empty());
    PixelMap round(file.c_str(), AbstractImage::RGB);
    ASSERT_EQ(round.get_width(), 8 * 32);
    ASSERT_EQ(round.get_height(), 32);
    const int middle = 16;
    auto column = [](int sector) { return (8 - sector - 1) * 32 + 16; };
    EXPECT_EQ(Dominant(round.get_pixel(column(0), middle)), 0);
    EXPECT_EQ(Dominant(round.get_pixel(column(3), middle)), 1);
    EXPECT_EQ(Dominant(round.get_pixel(column(5), middle)), 2);
    for (const int empty : {1, 2, 4})
        EXPECT_EQ(Dominant(round.get_pixel(column(empty), middle)), -1) << empty;
    // Sector 7 lies left of sector 6: the seam is at column 32.
    EXPECT_EQ(Dominant(round.get_pixel(31, middle)), 0);
    EXPECT_EQ(Dominant(round.get_pixel(32, middle)), 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(round, "vista-round-view"));
}

// A rendering stopped in sector 3 keeps what it made when asked to; the
// next one resumes at sector 3 and the picture is the uninterrupted one.
TEST(TessinVistaPointRoundView, ACancelledRenderingResumesAtItsSector)
{
    RoundScene s;
    s.add(1 * (2 * kVistaPi / 8), GFColor(0, 1, 0));
    const std::string whole = s.folder.path() + "/whole.bmp";
    TessinVistaPoint* vista = s.vista(whole);
    {
        mrvtest::MessageBoxAnswer boxes(IDYES);
        vista->generate_round_view();
    }
    const int perSector = CountedBoards::draws / 8;
    ASSERT_GT(perSector, 0);
    ASSERT_EQ(CountedBoards::draws % 8, 0);

    const std::string resumed = s.folder.path() + "/resumed.bmp";
    vista->set_output_file(GFile(resumed.c_str()));
    CountedBoards::draws = 0;
    CountedBoards::interruptAt = 3 * perSector + 1;
    {
        mrvtest::MessageBoxAnswer boxes(IDYES);
        vista->generate_round_view();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Save intermediate result?");
    }
    EXPECT_NE(vista->get_round_view(), nullptr);
    EXPECT_EQ(vista->get_next_sector(), 3);
    EXPECT_FALSE(std::ifstream(resumed).good());

    GTools::ResetInterrupt();
    CountedBoards::draws = 0;
    CountedBoards::interruptAt = -1;
    {
        mrvtest::MessageBoxAnswer boxes(IDYES);
        vista->generate_round_view();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Use saved intermediate result?");
    }
    EXPECT_EQ(CountedBoards::draws, 5 * perSector);
    EXPECT_EQ(vista->get_round_view(), nullptr);
    PixelMap a(whole.c_str(), AbstractImage::RGB), b(resumed.c_str(), AbstractImage::RGB);
    ASSERT_EQ(a.get_width(), b.get_width());
    long differing = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            differing += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    EXPECT_EQ(differing, 0);
}

// Cancelling sector 0 keeps nothing and asks nothing.
TEST(TessinVistaPointRoundView, ACancelInTheFirstSectorKeepsNothing)
{
    RoundScene s;
    s.add(0, GFColor(1, 0, 0));
    TessinVistaPoint* vista = s.vista(s.folder.path() + "/none.bmp");
    CountedBoards::interruptAt = 1;
    mrvtest::MessageBoxAnswer boxes(IDYES);
    vista->generate_round_view();
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(vista->get_round_view(), nullptr);
    EXPECT_EQ(vista->get_next_sector(), 0);
}
