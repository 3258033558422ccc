// Renderings for the application: the application's side asks the stand-in
// 3ds Max to render a red box through its camera, with its own blue ground
// in its depth image before the left half of the frame; the plug-in renders
// on its render thread with the Liaison atmospheric in the scene and writes
// the result back into the application's image.
#include "hostlink/max/peer/GroundImage.h"
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "hostsdk/max/include/MaxRender.h"

#include "base/CLog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>

using namespace maxtest;
using namespace mix;

namespace
{
constexpr int kWidth = 320, kHeight = 240;
/// The application's ground (peer/GroundImage.h) stands 50 units before
/// the eye over the left half, the box's front face 90.
constexpr int kLeftOfCentre = 150, kRightOfCentre = 170, kRow = 120;

/// The application's camera: from (0, -100, 0) at the box, 100 units wide.
MXC_RenderData Request()
{
    MXC_RenderData r;
    r.m_MapFormat = 3;
    r.m_Width = kWidth;
    r.m_Height = kHeight;
    r.m_Raster[0] = kWidth;
    r.m_Raster[1] = kHeight;
    r.m_Eye = Vector3D(0, -100, 0);
    r.m_ViewPlaneCentre = Vector3D(0, 0, 0);
    r.m_ViewDirection = Vector3D(0, 100, 0);
    r.m_Up = Vector3D(0, 0, 1);
    r.m_PlaneWidth = 100.0f;
    r.m_PlaneHeight = 75.0f;
    r.m_UnitScale = 1.0f;
    return r;
}

class RenderingMax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        max.host.SetMasterScale(1.0);
        INode* box = maxsim::AddBox(max.host.Root(), "Box", Point3(0, 0, 0), 20);
        box->SetWireColor(0x0000FF);
        max.Connect();
        ASSERT_TRUE(max.Connected());
        image = mixpeer::GroundImage(kWidth, kHeight, described);
        ASSERT_NE(image, nullptr);
    }

    /// Asks for a rendering and serves 3ds Max until it is answered; the
    /// answer's error word, or -1 without one.
    int Render(const MXC_RenderData& request, const ZBuffer_Info* with)
    {
        const size_t before = max.peer().link().AfterRenders().size();
        max.Ask([&](Peer& peer) { EXPECT_TRUE(peer.BeforeRender(request, with)); });
        const bool answered = max.host.Serve(
            kBound, [&] { return max.peer().link().AfterRenders().size() > before; });
        const auto answers = max.peer().link().AfterRenders();
        return answered ? answers.back() : -1;
    }
    int Render(const MXC_RenderData& request) { return Render(request, &described); }

    ZBF_Pixel At(int x, int y)
    {
        ZBF_Pixel p;
        EXPECT_TRUE(image->SeekToPixel(x, y) && image->ReadRecord(p));
        return p;
    }

    MaxWithLink max{"maxlink-render"};
    std::unique_ptr<ZBF_ImageStream> image;
    ZBuffer_Info described;
};

TEST_F(RenderingMax, TheBoxComesBackCutWhereTheApplicationsGroundIsNearer)
{
    ASSERT_EQ(Render(Request()), 0);
    std::vector<int> tens;
    for (int p = 10; p <= 100; p += 10)
        tens.push_back(p);
    EXPECT_EQ(max.peer().link().Percents(), tens);
    // 3ds Max's depth from the eye in the application's units, its colour
    // where the ground is not before it.
    const ZBF_Pixel box = At(kRightOfCentre, kRow);
    EXPECT_NEAR(box.depth, 90.0f, 1e-3f);
    EXPECT_EQ(box.red, 223);
    EXPECT_EQ(box.blue, 0);
    EXPECT_EQ(box.transparency, 0);
    const ZBF_Pixel cut = At(kLeftOfCentre, kRow);
    EXPECT_NEAR(cut.depth, 90.0f, 1e-3f);
    EXPECT_EQ(cut.red, 0);
    EXPECT_EQ(cut.blue, 255);
    // Nothing of 3ds Max: the far depth; clear but for the ground.
    const ZBF_Pixel empty = At(kWidth - 1, 0), ground = At(0, 0);
    EXPECT_EQ(empty.depth, 1.0e20f);
    EXPECT_EQ(empty.transparency, 255);
    EXPECT_EQ(ground.depth, 1.0e20f);
    EXPECT_EQ(ground.transparency, 0);
    EXPECT_EQ(ground.blue, 255);
    // The atmospheric added for the rendering went with it; the main thread
    // was parked meanwhile.
    EXPECT_TRUE(max.host.Atmospheres().empty());
    EXPECT_EQ(max.host.CurrentRenderer().closed, 1);
    EXPECT_EQ(max.host.DialogsSeen(),
              std::vector<std::string>{"MV communication|Max is busy.\nPlease, do not disturb!"});
}

// With the log on, the Liaison notes where its shading of a frame starts,
// at the frame's first pixel, once.
TEST_F(RenderingMax, TheLiaisonLogsTheStartOfShadingOnceAFrame)
{
    const std::filesystem::path log = max.folder / "shade-log.txt";
    CLog::setPath(log.string().c_str());
    CLog::setEnabled(true);
    const int answer = Render(Request());
    CLog::close();
    CLog::setEnabled(false);
    ASSERT_EQ(answer, 0);
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    const std::string lines = text.str();
    const size_t first = lines.find("Shade start");
    ASSERT_NE(first, std::string::npos) << lines;
    EXPECT_EQ(lines.find("Shade start", first + 1), std::string::npos);
}

TEST_F(RenderingMax, TheRenderersTimeViewAndBitmapFollowTheRequest)
{
    const auto& r = max.host.CurrentRenderer();
    MXC_RenderData request = Request();
    request.m_FirstFrame = 10;
    request.m_SecondField = 1;
    ASSERT_EQ(Render(request), 0);
    EXPECT_EQ(r.time, 1680);
    EXPECT_TRUE(r.depthsEmpty);
    EXPECT_EQ(r.answerWithoutTotal, 1);
    EXPECT_EQ(r.view.projType, PROJ_PERSPECTIVE);
    EXPECT_NEAR(r.view.fov, 2 * std::atan(0.5), 1e-6);

    // The request the link starts with: 320 x 240 of a view 300 x 200,
    // 100 units from (0, -150, 0) to (0, -50, 0).
    request.m_SecondField = 0;
    request.m_Eye = Vector3D(0, -150, 0);
    request.m_ViewPlaneCentre = Vector3D(0, -50, 0);
    request.m_PlaneWidth = 300.0f;
    request.m_PlaneHeight = 200.0f;
    ASSERT_EQ(Render(request), 0);
    EXPECT_EQ(r.time, 1600);
    EXPECT_NEAR(r.aspect, 1.125f, 1e-6f);
    EXPECT_NEAR(r.view.fov, 1.96559f, 1e-5f);
    request.m_Perspective = 0;
    ASSERT_EQ(Render(request), 0);
    EXPECT_EQ(r.view.projType, PROJ_PARALLEL);
    EXPECT_NEAR(r.view.zoom, 0.75f, 1e-6f);
    // Another render type renders without the application's image.
    request.m_MapFormat = 0;
    ASSERT_EQ(Render(request, nullptr), 0);
    EXPECT_EQ(r.opened, 4);
}

TEST_F(RenderingMax, TheSceneIsLeftAloneWhileItRendersAndACancelAnswersError1)
{
    auto& renderer = max.host.CurrentRenderer();
    bool listed = true, exported = true, imported = true;
    MXC_RenderData other = Request();
    other.m_Width = 8;
    renderer.onRow = [&](int row)
    {
        if (row != 0)
            return;
        max.peer().Run(
            [&](Peer& peer)
            {
                listed = peer.GetObjectList(kTypeMesh);
                MIX_ObjectEntry box(MIX_Object::Make(kTypeMesh), "Box");
                exported = peer.GetObjectAnim(box);
                imported = peer.SetObjectAnim(box);
                peer.SendRenderRequest(other, &described);
            });
    };
    ASSERT_EQ(Render(Request()), 0);
    EXPECT_FALSE(listed);
    EXPECT_FALSE(exported);
    EXPECT_FALSE(imported);
    // The request during the rendering was not taken up.
    EXPECT_EQ(max.peer().link().AfterRenders().size(), 1u);
    EXPECT_EQ(renderer.opened, 1);

    renderer.onRow = [&](int row)
    {
        if (row == 0)
            max.peer().Run([](Peer& peer) { peer.CancelRender(); });
    };
    EXPECT_EQ(Render(Request()), 1);
    EXPECT_TRUE(max.host.Atmospheres().empty());
    renderer.onRow = nullptr;
    // Afterwards the scene is served again.
    max.Ask([&](Peer& peer) { listed = peer.GetObjectList(kTypeMesh); });
    EXPECT_TRUE(listed);
}

TEST_F(RenderingMax, ARendererThatThrowsEndsTheConnectionAndCleansUp)
{
    max.host.CurrentRenderer().onRow = [](int) { throw std::runtime_error("renderer"); };
    const size_t before = max.peer().link().AfterRenders().size();
    max.Ask([&](Peer& peer) { EXPECT_TRUE(peer.BeforeRender(Request(), &described)); });
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.boxes.count() == 1; }));
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.host.CurrentRenderer().closed == 1; }));
    EXPECT_EQ(max.boxes.texts(),
              std::vector<std::string>{"Internal program error - Save MAX scene and restart MAX"});
    // The application is told nothing more: the connection is gone.
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return !max.Connected(); }));
    EXPECT_EQ(max.peer().link().AfterRenders().size(), before);
    EXPECT_TRUE(max.host.Atmospheres().empty());
    max.host.CurrentRenderer().onRow = nullptr;
}

TEST_F(RenderingMax, TheScenesEffectsRunOnlyThroughTheLiaisonAndALiaisonInTheSceneStays)
{
    maxsim::TestFog fog;
    max.host.Atmospheres().push_back(&fog);
    TraceLog log(max.folder / "users-log.txt");
    ASSERT_EQ(Render(Request()), 0);
    EXPECT_GT(fog.shades, 0);
    EXPECT_EQ(fog.shadesWhileDisabled, 0);
    EXPECT_FALSE(fog.TestAFlag(Atmospheric::kDisabled));
    EXPECT_EQ(max.host.Atmospheres(), std::vector<Atmospheric*>{&fog});
    // The fog lies before the box and before the application's ground,
    // which splits the segment: only its near 50 units are fogged over the
    // ground's blue, 5 % of the fog's grey.
    const ZBF_Pixel box = At(kRightOfCentre, kRow);
    EXPECT_GT(box.red, 0);
    EXPECT_GT(box.blue, 0);
    const ZBF_Pixel cut = At(kLeftOfCentre, kRow);
    EXPECT_EQ(cut.red, 6);
    EXPECT_EQ(cut.blue, 249);
    EXPECT_EQ(cut.transparency, 0);

    ClassDesc* liaison = max.info.classes[4];
    ASSERT_NE(liaison, nullptr);
    EXPECT_EQ(liaison->SuperClassID(), 0x1010u);
    EXPECT_EQ(liaison->ClassID(), Class_ID(0x7B3A1DF0, 0x73C22D1A));
    EXPECT_STREQ(liaison->ClassName(), "Lodestar");
    auto* effect = static_cast<Atmospheric*>(liaison->Create());
    max.host.Atmospheres().push_back(effect);
    ASSERT_EQ(Render(Request()), 0);
    EXPECT_EQ(max.host.Atmospheres(), (std::vector<Atmospheric*>{&fog, effect}));
    max.host.Atmospheres().clear();
    // The Liaison the first rendering added was one user of it while it
    // stood in the scene, and stayed when the scene let go of it.
    EXPECT_EQ(
        log.Lines("MRVComm25::", ", users "),
        (std::vector<std::string>{"MRVComm25::GetCreate, users 1", "MRVComm25::DeleteThis, users 0",
                                  "MRVComm25::GetCreate, users 1"}));
}

TEST_F(RenderingMax, DamagedRequestsAreAnsweredWithError1AndNothingIsRendered)
{
    const struct
    {
        const char* what;
        void (*damage)(MXC_RenderData&, ZBuffer_Info&);
    } cases[] = {
        {"a depth unit of 0", [](MXC_RenderData& r, ZBuffer_Info&) { r.m_UnitScale = 0.0f; }},
        {"a negative depth unit", [](MXC_RenderData& r, ZBuffer_Info&) { r.m_UnitScale = -1; }},
        {"a region beyond the frame", [](MXC_RenderData& r, ZBuffer_Info&) { r.m_Raster[2] = 1; }},
        {"a width of 2^31 - 1",
         [](MXC_RenderData& r, ZBuffer_Info&)
         {
             r.m_Width = 0x7FFFFFFF;
             r.m_Raster[0] = 0;
         }},
        {"an image nobody made",
         [](MXC_RenderData&, ZBuffer_Info& z) { z.m_Info.m_MappingName = CopyOf("MrvMaxGone"); }},
        {"the coverage mode", [](MXC_RenderData& r, ZBuffer_Info&) { r.m_MapFormat = 5; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MXC_RenderData request = Request();
        ZBuffer_Info with = described;
        c.damage(request, with);
        EXPECT_EQ(Render(request, &with), 1);
    }
    EXPECT_EQ(max.host.CurrentRenderer().opened, 0);
    EXPECT_TRUE(max.host.DialogsSeen().empty());
}
} // namespace

namespace
{
/// 3ds Max rendering over the application's A-buffer, whose depths start
/// at its view plane 60 units before the eye: a blue sample 20 units
/// behind the plane in every pixel of the frame's left half, before the
/// box's front face (90 from the eye), and one 50 behind it, behind the
/// face, in the right half.
constexpr float kNearSample = 20.0f, kFarSample = 50.0f;
constexpr double kPlaneFromEye = 60.0;

class CoverageMax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        max.host.SetMasterScale(1.0);
        maxsim::AddBox(max.host.Root(), "Box", Point3(0, 0, 0), 20)->SetWireColor(0x0000FF);
        max.Connect();
        ASSERT_TRUE(max.Connected());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.PutRGBAPixel(x, y, x < kWidth / 2 ? kNearSample : kFarSample,
                                     RGBA_Color(0, 0, 255, 0));
        long longest = 0;
        for (int y = 0; y < kHeight; ++y)
            longest = std::max(longest, picture.sizeOfHLine(y));
        const long globals = picture.sizeOfSceneGlobals(A_Buffer::GlobalsAndFilters, true, true);
        request = Request();
        // The same view through a nearer plane.
        const double shrink = kPlaneFromEye / 100.0;
        request.m_ViewPlaneCentre = request.m_Eye + Vector3D(0, kPlaneFromEye, 0);
        request.m_PlaneWidth = float(request.m_PlaneWidth * shrink);
        request.m_PlaneHeight = float(request.m_PlaneHeight * shrink);
        request.m_MapFormat = MXC_RenderData::kABufferFormat;
        request.m_ABufferLineSize = std::int32_t(longest + 4);
        Image_Info info;
        info.m_Width = kWidth;
        info.m_Height = kHeight;
        info.m_MappingName = CopyOf(kABufferStreamName);
        FillApplicationValues(info);
        info.m_RecordSize = 0;
        info.m_Version = 1;
        info.m_ExtraBlockSize = std::int32_t(globals + 4);
        scene = std::make_unique<ABF_ImageStream>(info, FileMapStream::CreateShared);
        ASSERT_EQ(scene->Create(), 0);
        ASSERT_TRUE(scene->WriteFileHeader() && scene->WriteInfoHeader());
        std::vector<char> packed(std::size_t(globals) + 1);
        const long n =
            picture.packSceneGlobals(packed.data(), A_Buffer::GlobalsAndFilters, true, true);
        scene->Seek(ImageStream::kRecordsAt, 0);
        ASSERT_TRUE(scene->WriteInt32(std::int32_t(n)) &&
                    scene->WriteBlock(packed.data(), std::uint32_t(n)));
        described.m_Info = info;
        max.peer().link().coverage = &picture;
        max.peer().link().lineSize = request.m_ABufferLineSize;
    }

    int Render()
    {
        const size_t before = max.peer().link().AfterRenders().size();
        max.Ask([&](Peer& peer) { EXPECT_TRUE(peer.BeforeRender(request, &described)); });
        const bool answered = max.host.Serve(
            kBound, [&] { return max.peer().link().AfterRenders().size() > before; });
        return answered ? max.peer().link().AfterRenders().back() : -1;
    }

    /// The answer maxlink60 leaves for the application to read; null when
    /// it cannot be opened.
    std::unique_ptr<ZBF_ImageStream> Answer()
    {
        Image_Info info;
        info.m_Width = kWidth;
        info.m_Height = kHeight;
        info.m_MappingName = CopyOf("MRV_MAX_ExStreamw");
        auto result = std::make_unique<ZBF_ImageStream>(info, FileMapStream::OpenShared);
        return result->Create() == 0 ? std::move(result) : nullptr;
    }

    MaxWithLink max{"maxlink-coverage", "Deadline=1000\n"};
    A_Buffer picture{kWidth, kHeight};
    MXC_RenderData request;
    std::unique_ptr<ABF_ImageStream> scene;
    ABuffer_Info described;
};

TEST_F(CoverageMax, EachLineIsAskedForOnceAndTheBoxIsCutWhereTheApplicationsSamplesAreNearer)
{
    ASSERT_EQ(Render(), 0);
    std::vector<int> rows(kHeight);
    std::iota(rows.begin(), rows.end(), 0);
    EXPECT_EQ(max.peer().link().LinesAsked(), rows);
    // The result stays for the application to read.
    std::unique_ptr<ZBF_ImageStream> answer = Answer();
    ASSERT_TRUE(answer);
    ZBF_ImageStream& result = *answer;
    ZBF_Pixel box, cut, empty;
    ASSERT_TRUE(result.SeekToPixel(kRightOfCentre, kRow) && result.ReadRecord(box));
    ASSERT_TRUE(result.SeekToPixel(kLeftOfCentre, kRow) && result.ReadRecord(cut));
    ASSERT_TRUE(result.SeekToPixel(kWidth - 1, 0) && result.ReadRecord(empty));
    EXPECT_EQ(box.red, 223);
    EXPECT_EQ(box.blue, 0);
    EXPECT_EQ(cut.red, 0);
    EXPECT_EQ(cut.blue, 255);
    // 3ds Max's own depths: its camera's, negative before the eye; where
    // it rendered nothing the application's sample shows.
    EXPECT_NEAR(box.depth, -90.0f, 1e-3f);
    EXPECT_NEAR(cut.depth, -90.0f, 1e-3f);
    EXPECT_EQ(empty.depth, -1.0e30f);
    EXPECT_EQ(empty.blue, 255);
}

TEST_F(CoverageMax, TheApplicationsUnitScalesItsDepthsAndTheFogBeforeItsSamples)
{
    maxsim::TestFog fog;
    max.host.Atmospheres().push_back(&fog);
    // Two of 3ds Max's units to the application's one: the near samples lie
    // 40 units behind the view plane, 100 from the eye, behind the box's
    // face; the fog before a sample of the left half fogs those 100 units.
    request.m_UnitScale = 2.0f;
    ASSERT_EQ(Render(), 0);
    max.host.Atmospheres().clear();
    std::unique_ptr<ZBF_ImageStream> answer = Answer();
    ASSERT_TRUE(answer);
    ZBF_ImageStream& result = *answer;
    ZBF_Pixel box, beside;
    ASSERT_TRUE(result.SeekToPixel(kLeftOfCentre, kRow) && result.ReadRecord(box));
    ASSERT_TRUE(result.SeekToPixel(kLeftOfCentre - 60, kRow) && result.ReadRecord(beside));
    // The box's red, 9 % of the fog's grey over its 90 units; beside it the
    // sample's blue with 10 % of the grey.
    EXPECT_GT(box.red, 200);
    EXPECT_EQ(box.blue, 11);
    EXPECT_EQ(beside.red, 13);
    EXPECT_EQ(beside.blue, 242);
}

TEST_F(CoverageMax, DamagedCoverageRequestsAreAnsweredWithError1)
{
    request.m_ABufferLineSize = 0x7FFFFFFF;
    EXPECT_EQ(Render(), 1);
    request.m_ABufferLineSize = 64;
    // A scene-globals block longer than its image.
    scene->Seek(ImageStream::kRecordsAt, 0);
    ASSERT_TRUE(scene->WriteInt32(0x7FFFFFF0));
    EXPECT_EQ(Render(), 1);
    EXPECT_TRUE(max.peer().link().LinesAsked().empty());
    EXPECT_EQ(max.host.CurrentRenderer().opened, 0);
}

TEST_F(CoverageMax, ALineThatNeverComesEndsTheRenderingWithError1)
{
    max.peer().link().withheldLine = 5;
    EXPECT_EQ(Render(), 1);
    // Nothing more was asked once the line did not come.
    EXPECT_EQ(max.peer().link().LinesAsked().back(), 5);
    EXPECT_TRUE(max.host.Atmospheres().empty());
}
} // namespace
