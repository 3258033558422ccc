// The Liaison atmospheric's panels in the stand-in 3ds Max's environment
// window and the legacy utility's import panels, with the application's
// side of the link on a thread of its own: the connection, units and
// frames of both sides, the import lists, and the import of the
// application's cameras and lights as keyed 3ds Max objects.
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/MixObjects.h"

#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "platform/controls.h"
#include "platform/program/MessagePump.h"

#include <cmath>
#include <sstream>

using namespace maxtest;
using namespace mix;

namespace
{
constexpr int kCommon = 0, kLightImport = 1, kCameraImport = 2;
constexpr int kLegacyLightImport = 1;
constexpr size_t kLiaisonClass = 4;

std::shared_ptr<MIX_Object> Camera(bool targeted, std::int32_t id)
{
    auto camera = std::make_shared<MIX_Camera>();
    camera->m_ObjectId = id;
    camera->m_Eye = Vector3D(0, -100, 0);
    camera->m_Direction = Vector3D(0, 50, 0);
    camera->m_Up = Vector3D(0, 0, 1);
    camera->m_FOV = 0.5f;
    camera->m_Roll = 0.25f;
    camera->m_Targeted = targeted;
    return camera;
}

std::shared_ptr<MIX_Object> Light(int kind, bool targeted, std::int32_t id)
{
    auto light = std::make_shared<MIX_UniLight>();
    light->m_ObjectId = id;
    light->m_LightType = kind;
    light->m_Color = Vector3D(1, 0.5, 0.25);
    light->m_Intensity = 2.0f;
    light->m_Position = Vector3D(0, 0, 40);
    light->m_Direction = Vector3D(0, 30, -40);
    light->m_Third = Vector3D(0, 0, 1);
    light->m_HotSpot = 0.5f;
    light->m_FallOff = 0.75f;
    light->m_Targeted = targeted;
    return light;
}

std::string Text(HWND page, int id)
{
    char text[256] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

std::vector<std::string> Entries(HWND page, int id)
{
    std::vector<std::string> entries;
    const HWND list = GetDlgItem(page, id);
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
    {
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        entries.push_back(text);
    }
    return entries;
}

/// Lengths cross the link in metres: equal within the float rounding.
void ExpectNear(const Point3& got, const Point3& want)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
}

bool Enabled(HWND page, int id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

/// 3ds Max connected to the application, whose objects, units and frames
/// are set before the panels open.
class LiaisonMax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        Peer& app = max.peer().link();
        {
            std::lock_guard<std::mutex> held(app.lock);
            app.objects = {{"Cam1", Camera(true, 11)},
                           {"Cam2", Camera(false, 12)},
                           {"Still", Camera(false, 13)},
                           {"Sun", Light(1, false, 21)},
                           {"Spot", Light(2, true, 22)}};
            app.unitId = 50;
            app.unitScale = 1.0f;
            app.firstFrame = 0;
            app.finalFrame = 99;
        }
        max.Connect();
        ASSERT_TRUE(max.Connected());
    }

    /// The Liaison atmospheric added to the scene's atmospheres.
    void AddLiaison()
    {
        ClassDesc* desc = max.info.classes[kLiaisonClass];
        GetCOREInterface()->AddAtmosphere(static_cast<Atmospheric*>(desc->Create()));
    }
    /// The environment window showing the Liaison atmospheric's panels.
    void OpenPanels()
    {
        AddLiaison();
        std::string error;
        ASSERT_TRUE(max.host.OpenEnvironment(0, error)) << error;
        ASSERT_EQ(max.host.EnvironmentPages().size(), 3u);
    }
    HWND Page(int i) { return max.host.EnvironmentPages()[size_t(i)]; }
    void Press(int page, int id) { ASSERT_TRUE(max.host.PressEnvironment(size_t(page), id)); }
    /// Selects the entries of the page's list that have these names.
    void Select(HWND page, int id, const std::vector<std::string>& names)
    {
        const HWND list = GetDlgItem(page, id);
        const std::vector<std::string> entries = Entries(page, id);
        for (size_t i = 0; i < entries.size(); ++i)
            if (std::find(names.begin(), names.end(), entries[i]) != names.end())
                SendMessageA(list, LB_SETSEL, TRUE, LPARAM(i));
    }
    /// Imports the named entries of an import rollup.
    void Import(int page, const std::vector<std::string>& names)
    {
        Select(Page(page), 1060, names);
        Press(page, 1058);
    }
    INode* Node(const char* name) { return GetCOREInterface()->GetINodeByName(name); }

    MaxWithLink max{"maxlink-liaison"};
};

TEST_F(LiaisonMax, TheCommonRollupShowsBothSidesAndFitsUnitsAndFrames)
{
    // Frames 10 and 20 and part of the next; a start before 0 is taken
    // toward zero too.
    max.host.SetMasterUnitInfo(UNITS_CENTIMETERS, 2.5f);
    max.host.SetAnimRange(Interval(-250, 20 * kTicksPerFrame + 100));
    OpenPanels();
    const HWND common = Page(kCommon);
    EXPECT_EQ(Text(common, 1026), "Connected");
    EXPECT_EQ(Text(common, 1027), "Disconnect");
    EXPECT_EQ(Text(common, 1030), "Unit = 1.00 Meters");
    EXPECT_EQ(Text(common, 1035), "Frames: 0 to 99");
    EXPECT_EQ(Text(common, 1034), "Unit = 2.50 centimeters");
    EXPECT_EQ(Text(common, 1036), "Frames: -1 to 20");
    EXPECT_TRUE(Enabled(common, 1028));
    EXPECT_TRUE(max.host.EnvironmentPageClosed(kCameraImport));
    EXPECT_FALSE(max.host.EnvironmentPageClosed(kCommon));

    max.host.SetAnimRange(Interval(10 * kTicksPerFrame + 100, 20 * kTicksPerFrame + 150));
    Press(kCommon, 1028);
    Press(kCommon, 1029);
    Peer& app = max.peer().link();
    {
        std::lock_guard<std::mutex> held(app.lock);
        EXPECT_EQ(app.unitId, 49);
        EXPECT_EQ(app.unitScale, 2.5f);
        EXPECT_EQ(app.firstFrame, 10);
        EXPECT_EQ(app.finalFrame, 20);
    }
    EXPECT_EQ(Text(common, 1030), "Unit = 2.50 Centimeters");
    EXPECT_EQ(Text(common, 1035), "Frames: 10 to 20");

    // 3ds Max's US units go as the ids of the application's unit table, so
    // the application knows them by name.
    max.host.SetMasterUnitInfo(UNITS_INCHES, 1.0f);
    Press(kCommon, 1028);
    {
        std::lock_guard<std::mutex> held(app.lock);
        EXPECT_EQ(app.unitId, int(SUSUnit::Inches));
    }
    EXPECT_EQ(Text(common, 1030), "Unit = 1.00 Inches");

    // A unit type the table lacks.
    max.host.SetMasterUnitInfo(9, 1.0f);
    Press(kCommon, 1028);
    {
        std::lock_guard<std::mutex> held(app.lock);
        EXPECT_EQ(app.unitId, -1);
    }
    UpdateWindow(common);
    SendMessageA(common, WM_PAINT, 0, 0);
    EXPECT_EQ(Text(common, 1034), "Unit = 1.00 Undefined unit");
    EXPECT_EQ(Text(common, 1030), "Unit = 1.00 Undefined unit");

    // Disconnected, the application's side is empty.
    Press(kCommon, 1027);
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return !max.Connected(); }));
    EXPECT_EQ(Text(common, 1026), "Disconnected");
    EXPECT_EQ(Text(common, 1027), "Connect");
    EXPECT_EQ(Text(common, 1030), "");
    EXPECT_EQ(Text(common, 1035), "");
    EXPECT_FALSE(Enabled(common, 1028));
    EXPECT_FALSE(Enabled(common, 1029));
}

// The atmospheric hears of its parameter block: a change draws the three
// rollups again, the questions of names and dimensions are answered as
// handled, and name messages reach every open panel first.
TEST_F(LiaisonMax, TheAtmosphericRedrawsItsRollupsAndAnswersItsBlocksMessages)
{
    OpenPanels();
    auto* liaison = static_cast<Atmospheric*>(max.info.classes[kLiaisonClass]->Create());
    ASSERT_EQ(liaison->NumRefs(), 1);
    RefTargetHandle block = liaison->GetReference(0);
    ASSERT_NE(block, nullptr);
    for (int page = kCommon; page <= kCameraImport; ++page)
    {
        UpdateWindow(Page(page));
        ASSERT_FALSE(GetUpdateRect(Page(page), nullptr, FALSE)) << page;
    }
    block->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    for (int page = kCommon; page <= kCameraImport; ++page)
        EXPECT_TRUE(GetUpdateRect(Page(page), nullptr, FALSE)) << page;

    const std::filesystem::path log = max.folder / "names-log.txt";
    CLog::setPath(log.string().c_str());
    CLog::setEnabled(true);
    struct Case
    {
        RefMessage message;
        RefResult result;
    } const cases[] = {{REFMSG_GET_PARAM_NAME, REF_STOP},
                       {REFMSG_GET_PARAM_DIM, REF_STOP},
                       {0x20, REF_SUCCEED},
                       {0xF7, REF_SUCCEED},
                       {REFMSG_CHANGE, REF_SUCCEED},
                       {0x33, REF_SUCCEED}};
    for (const Case& c : cases)
    {
        PartID part = 0;
        EXPECT_EQ(liaison->NotifyRefChanged(FOREVER, block, part, c.message), c.result)
            << c.message;
    }
    CLog::close();
    CLog::setEnabled(false);
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    auto count = [&](const std::string& line)
    {
        int n = 0;
        for (size_t at = text.str().find(line); at != std::string::npos;
             at = text.str().find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("MRVComm25::NotifyRefChanged"), 6);
    EXPECT_EQ(count("MRVComm25DlgProcCommon::UpdateNames"), 2);
    EXPECT_EQ(count("MRVComm25DlgProcImport::UpdateNames"), 4);
}

// The legacy Communication Panel passes the mouse on to the command panel's
// rollups as every rollup of 3ds Max must.
TEST_F(LiaisonMax, TheCommunicationPanelPassesTheMouseToTheRollups)
{
    const HWND panel = max.host.Pages()[0];
    const int realised = max.host.PanelsRealised();
    const size_t mice = max.host.RollupMice().size();
    for (UINT message : {UINT(WM_MOUSEACTIVATE), UINT(WM_LBUTTONDOWN), UINT(WM_MOUSEMOVE),
                         UINT(WM_LBUTTONUP), UINT(WM_RBUTTONDOWN)})
        SendMessageA(panel, message, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(max.host.PanelsRealised(), realised + 1);
    const auto& seen = max.host.RollupMice();
    ASSERT_EQ(seen.size(), mice + 3);
    const UINT passed[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(seen[mice + i].rollup, panel) << i;
        EXPECT_EQ(seen[mice + i].message, passed[i]) << i;
    }
}

TEST_F(LiaisonMax, TheImportListsLeaveOutWhatIsInTheSceneAndEmptyWhenTheLinkEnds)
{
    OpenPanels();
    const HWND cameras = Page(kCameraImport), lights = Page(kLightImport);
    EXPECT_EQ(Entries(cameras, 1060), (std::vector<std::string>{"Cam1", "Cam2", "Still"}));
    EXPECT_EQ(Entries(lights, 1060), (std::vector<std::string>{"Sun", "Spot"}));
    EXPECT_EQ(SendDlgItemMessageA(cameras, 1060, LB_GETITEMDATA, 1, 0), 12);

    // A node of the imported name hides the camera until it is renamed.
    INode* earlier = maxsim::AddCamera(max.host.Root(), "MRV_Cam1", Point3());
    Press(kCameraImport, 1059);
    EXPECT_EQ(Entries(cameras, 1060), (std::vector<std::string>{"Cam2", "Still"}));
    earlier->SetName("Renamed");
    Press(kCameraImport, 1059);
    EXPECT_EQ(Entries(cameras, 1060), (std::vector<std::string>{"Cam1", "Cam2", "Still"}));

    // The application does not answer: the old entries stay, disabled.
    {
        Peer& app = max.peer().link();
        std::lock_guard<std::mutex> held(app.lock);
        app.answerLists = false;
    }
    Press(kCameraImport, 1059);
    EXPECT_EQ(Entries(cameras, 1060).size(), 3u);
    EXPECT_FALSE(Enabled(cameras, 1060));
    EXPECT_FALSE(Enabled(cameras, 1058));

    // The application ends the link: both lists go empty and disabled.
    max.Ask([](Peer& peer) { peer.CancelConnection(); });
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return Entries(lights, 1060).empty(); }));
    EXPECT_TRUE(Entries(cameras, 1060).empty());
    for (HWND page : {cameras, lights})
        for (int id : {1058, 1059, 1060})
            EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_EQ(Text(Page(kCommon), 1026), "Disconnected");
}

TEST_F(LiaisonMax, ALiaisonAddedTwiceKeepsTheLastEntryWithOneMessage)
{
    maxsim::TestFog fog;
    AddLiaison();
    GetCOREInterface()->AddAtmosphere(&fog);
    AddLiaison();
    max.boxes.clear();
    std::string error;
    ASSERT_TRUE(max.host.OpenEnvironment(2, error)) << error;
    EXPECT_EQ(max.boxes.texts(), std::vector<std::string>{"Can't add more then one liaison"});
    ASSERT_EQ(GetCOREInterface()->NumAtmospheric(), 2);
    EXPECT_EQ(GetCOREInterface()->GetAtmospheric(0), &fog);
    EXPECT_STREQ(GetCOREInterface()->GetAtmospheric(1)->GetName(), "Lodestar");
    max.host.CloseEnvironment();
}

// The one Liaison of 3ds Max: its first user builds it, and its parameter
// block holds the link (with it the link connects without asking, without
// it the link goes). It counts the users the class descriptor gives it and
// the scene takes back, and none of them ever frees it.
TEST(LiaisonInstance, ItsBlockHoldsTheLinkAndItCountsItsUsersWithoutBeingFreed)
{
    MaxWithLink max{"maxlink-liaison-users"};
    ASSERT_TRUE(max.loaded);
    EXPECT_FALSE(max.Connected());
    TraceLog log(max.folder / "users-log.txt");
    ClassDesc* desc = max.info.classes[kLiaisonClass];
    auto* liaison = static_cast<Atmospheric*>(desc->Create());
    EXPECT_TRUE(max.Connected());
    EXPECT_TRUE(max.boxes.texts().empty()); // never asked
    EXPECT_EQ(desc->Create(), liaison);
    Interface* core = GetCOREInterface();
    core->AddAtmosphere(liaison);
    core->AddAtmosphere(liaison);
    // The common rollup keeps the last entry; the first goes.
    std::string error;
    ASSERT_TRUE(max.host.OpenEnvironment(1, error)) << error;
    ASSERT_EQ(core->NumAtmospheric(), 1);
    EXPECT_EQ(max.boxes.texts(), std::vector<std::string>{"Can't add more then one liaison"});
    max.boxes.clear();
    max.host.CloseEnvironment();
    core->DeleteAtmosphere(0);
    EXPECT_STREQ(liaison->GetName(), "Lodestar");

    // The host lets go of its block: the link goes; given the block again,
    // the link comes back.
    RefTargetHandle block = liaison->GetReference(0);
    ASSERT_NE(block, nullptr);
    liaison->MakeRefByID(FOREVER, 0, nullptr);
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return !max.Connected(); }));
    liaison->MakeRefByID(FOREVER, 0, block);
    EXPECT_TRUE(max.host.Serve(kBound, [&] { return max.Connected(); }));
    EXPECT_TRUE(max.boxes.texts().empty()); // never asked
    EXPECT_EQ(log.Lines("MRVComm25::", ", users "),
              (std::vector<std::string>{
                  "MRVComm25::GetCreate, users 1", "MRVComm25::GetCreate, users 2",
                  "MRVComm25::DeleteThis, users 1", "MRVComm25::DeleteThis, users 0"}));
}

TEST_F(LiaisonMax, ACameraImportedOverTheRangeIsKeyedFromFrameZero)
{
    max.host.SetAnimRange(Interval(10 * kTicksPerFrame, 20 * kTicksPerFrame));
    OpenPanels();
    Import(kCameraImport, {"Cam1", "Cam2"});
    EXPECT_EQ(Entries(Page(kCameraImport), 1060), std::vector<std::string>{"Still"});
    Peer& app = max.peer().link();
    {
        std::lock_guard<std::mutex> held(app.lock);
        ASSERT_EQ(app.animRequests.size(), 2u);
        EXPECT_EQ(app.animRequests[0]->m_ObjectId, 11);
        EXPECT_EQ(app.animRequests[0]->m_FirstFrame, 10);
        EXPECT_EQ(app.animRequests[0]->m_LastFrame, 20);
        EXPECT_EQ(app.animRequests[0]->m_TypeId, kTypeCamera);
    }
    // The target camera: keys at frames 0 to 10, its target at eye plus
    // direction.
    INode* targeted = Node("MRV_Cam1");
    INode* target = Node("MRV_Cam1.target");
    ASSERT_TRUE(targeted && target);
    EXPECT_EQ(targeted->EvalWorldState(0).obj->ClassID(), Class_ID(TARGET_CAMERA_CLASS_ID, 0));
    EXPECT_EQ(targeted->GetTMController()->GetTarget(), target);
    EXPECT_EQ(targeted->NumTMKeys(), 11);
    ExpectNear(targeted->GetNodeTM(10 * kTicksPerFrame).GetTrans(), Point3(10, -100, 0));
    ExpectNear(target->GetNodeTM(10 * kTicksPerFrame).GetTrans(), Point3(10, -50, 0));
    ExpectNear(targeted->GetNodeTM(0).GetTrans(), Point3(0, -100, 0));
    EXPECT_FLOAT_EQ(static_cast<GenCamera*>(targeted->EvalWorldState(0).obj)->GetFOV(0), 0.5f);
    EXPECT_FALSE(GetCOREInterface()->GetAnimateButtonState());

    // The free camera looks along its direction with its up vector.
    INode* free = Node("MRV_Cam2");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(Node("MRV_Cam2.target"), nullptr);
    EXPECT_EQ(free->EvalWorldState(0).obj->ClassID(), Class_ID(FREE_CAMERA_CLASS_ID, 0));
    const Matrix3 m = free->GetNodeTM(0);
    ExpectNear(m.GetRow(2), Point3(0, -1, 0));
    ExpectNear(m.GetRow(0), Point3(1, 0, 0));
    ExpectNear(m.GetRow(1), Point3(0, 0, 1));
    EXPECT_EQ(free->NumTMKeys(), 11);

    // A free camera without a direction keeps the identity, not a matrix
    // of NaNs.
    {
        std::lock_guard<std::mutex> held(app.lock);
        static_cast<MIX_Camera&>(*app.objects[2].record).m_Direction = Vector3D(0, 0, 0);
    }
    Import(kCameraImport, {"Still"});
    INode* still = Node("MRV_Still");
    ASSERT_NE(still, nullptr);
    ExpectNear(still->GetNodeTM(0).GetRow(0), Point3(1, 0, 0));
    ExpectNear(still->GetNodeTM(0).GetRow(2), Point3(0, 0, 1));
}

TEST_F(LiaisonMax, LightsAreOrientedByTheirTargetOrTheirVectors)
{
    {
        Peer& app = max.peer().link();
        std::lock_guard<std::mutex> held(app.lock);
        app.objects.push_back({"Aimed", Light(1, true, 23)});
        app.objects.push_back({"Odd", Light(7, false, 24)});
    }
    OpenPanels();
    Import(kLightImport, {"Sun", "Aimed", "Odd"});
    EXPECT_EQ(Entries(Page(kLightImport), 1060), std::vector<std::string>{"Spot"});
    EXPECT_EQ(Node("MRV_Odd"), nullptr) << "a light of no kind";

    // Without a target: oriented from the vectors, the target distance the
    // direction's length.
    INode* sun = Node("MRV_Sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(Node("MRV_Sun.target"), nullptr);
    auto* light = static_cast<GenLight*>(AsLight(sun->EvalWorldState(0).obj));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Type(), DIRECT_LGT);
    EXPECT_NEAR(light->GetTDist(0), 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(light->GetIntensity(0), 2.0f);
    const Matrix3 m = sun->GetNodeTM(0);
    EXPECT_NEAR(m.GetRow(2).y, -0.6f, 1e-6f);
    EXPECT_NEAR(m.GetRow(2).z, 0.8f, 1e-6f);
    EXPECT_NEAR(m.GetRow(0).x, 1.0f, 1e-6f);
    ExpectNear(m.GetTrans(), Point3(0, 0, 40));

    // With a target: a target node at position plus direction.
    INode* aimed = Node("MRV_Aimed");
    INode* target = Node("MRV_Aimed.target");
    ASSERT_TRUE(aimed && target);
    ExpectNear(target->GetNodeTM(0).GetTrans(), Point3(0, 30, 0));
    EXPECT_EQ(aimed->GetTMController()->GetTarget(), target);
}

TEST_F(LiaisonMax, BothLegacyImportPanelsListTheApplicationsObjectsOnceConnected)
{
    // The Connect of the set-up, and nothing pressed since.
    const HWND lights = max.host.Pages()[kLegacyLightImport];
    const HWND cameras = max.host.Pages()[kLegacyLightImport + 1];
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return !Entries(cameras, 1053).empty(); }));
    EXPECT_EQ(Entries(lights, 1053), (std::vector<std::string>{"Sun", "Spot"}));
    EXPECT_EQ(Entries(cameras, 1053), (std::vector<std::string>{"Cam1", "Cam2", "Still"}));
    EXPECT_TRUE(Enabled(lights, 1054));
}

TEST_F(LiaisonMax, TheLegacyImportWidensTheConeTwiceAndDropsEveryEntryTried)
{
    OpenPanels();
    {
        Peer& app = max.peer().link();
        std::lock_guard<std::mutex> held(app.lock);
        app.unanswered = "Sun";
    }
    // The same spot record through the atmospheric's rollup and the
    // utility's.
    Import(kLightImport, {"Spot"});
    INode* spot = Node("MRV_Spot");
    ASSERT_NE(spot, nullptr);
    const float hotspot =
        static_cast<GenLight*>(AsLight(spot->EvalWorldState(0).obj))->GetHotspot(0);
    spot->SetName("First spot");
    Node("MRV_Spot.target")->SetName("First spot.target");

    const HWND legacy = max.host.Pages()[kLegacyLightImport];
    ASSERT_TRUE(max.host.Press(kLegacyLightImport, 1055));
    EXPECT_EQ(Entries(legacy, 1053), (std::vector<std::string>{"Sun", "Spot"}));
    Select(legacy, 1053, {"Sun", "Spot"});
    ASSERT_TRUE(max.host.Press(kLegacyLightImport, 1054));
    EXPECT_TRUE(Entries(legacy, 1053).empty()) << "the unanswered entry goes too";
    EXPECT_EQ(Node("MRV_Sun"), nullptr);
    INode* wide = Node("MRV_Spot");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(Node("MRV_Spot.target"), nullptr);
    auto* wideLight = static_cast<GenLight*>(AsLight(wide->EvalWorldState(0).obj));
    EXPECT_FLOAT_EQ(wideLight->GetHotspot(0), 2 * hotspot);
    ExpectNear(wide->GetNodeTM(0).GetTrans(), Point3(0, 0, 40));

    // Back after the next update.
    ASSERT_TRUE(max.host.Press(kLegacyLightImport, 1055));
    EXPECT_EQ(Entries(legacy, 1053), std::vector<std::string>{"Sun"});
}
} // namespace
