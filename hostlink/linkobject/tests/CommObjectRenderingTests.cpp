// The link object renders for a host through a real link server: a host
// client of this process sends Render Z-Buffer, Render A-Buffer and Render
// Shadow, and the answers are compared with the application's own picture
// of the same camera, recorded by filters on either side of the exchange.
#include "hostlink/linkobject/CommFilter.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"
#include "hostlink/linkobject/LinkShadows.h"
#include "hostlink/server/CommServerModule.h"
#include "hostlink/server/tests/LinkTestSupport.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Exchange.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "math/FMatrix.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <filesystem>
#include <fstream>
#include <future>

namespace
{
using linktest::Peer;

// The callback's last argument is the pointer given at registration, so it must point to an int
// that lives until the callback is unregistered.
void CountMaps(GCallBackReason, void*, void* count)
{
    ++*static_cast<int*>(count);
}

/// Records the picture it post-processes: colours and depths.
class RecordingFilter : public GRenderingFilter
{
public:
    explicit RecordingFilter(PriorityClass c) : GRenderingFilter(c) {}
    // Every call replaces the whole record. A scene filter may also run on the map pictures of a
    // mirror, so after a request the record holds the picture that was post-processed last.
    void postprocess(Z_Buffer& b, const RFilterInfo&) override
    {
        width = b.get_width();
        height = b.get_height();
        colours.clear();
        depths.clear();
        // Rows are the outer loop because colour() and depth() find a pixel at x + y * width: in a
        // picture 64 wide, (32, 24) is entry 32 + 24 * 64 = 1568.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                colours.push_back(b.get_rgba(x, y));
                depths.push_back(b.GetDepth(x, y));
            }
        // An A_Buffer arrives here as a Z_Buffer reference, so the cast is what tells a Render
        // A-Buffer picture from a Render Z-Buffer one.
        abuffer = dynamic_cast<A_Buffer*>(&b) != nullptr;
    }
    using GRenderingFilter::postprocess;
    // The answer is yes for any list, even one that already holds a recorder, because the fixture
    // puts two of them in the same list.
    bool can_insert(const GRenderingFilterList*) override { return true; }
    // Neither this nor depth() checks its range: postprocess() must have run, and x and y must lie
    // inside the recorded width and height.
    RGBA_Color colour(int x, int y) const { return colours[std::size_t(x + y * width)]; }
    float depth(int x, int y) const { return depths[std::size_t(x + y * width)]; }

    int width = 0, height = 0;
    bool abuffer = false;
    std::vector<RGBA_Color> colours;
    std::vector<float> depths;
};

/// A link object that looks at the scene while it renders for a host.
class RenderingLink : public CommObject
{
public:
    // The hook runs just before the base class renders, when whatever the handler prepared for
    // this one rendering is already in place. It is the tests' only view of that state, because
    // the handler has put things back by the time it returns.
    bool render_for_host(bool setFrame) override
    {
        if (during)
            during();
        return CommObject::render_for_host(setFrame);
    }
    // Empty in tests that do not look inside a rendering. Calling an empty std::function throws,
    // hence the test before the call.
    std::function<void()> during;
};

/// Keeps the picture of a host's depth buffer, four times its size, as
/// build/screenshots/<name> when ImageMagick is there; false when it failed.
bool KeepHostPicture(const comm::CZBuffer& b, const std::string& name)
{
    // The picture is an extra, so a machine without the tool counts as a success. The buffer must
    // have at least one frame, since frame 0 is what gets written.
    if (!mrvtest::HaveTool("convert"))
        return true;
    mrvtest::ScratchFolder folder;
    const std::string ppm = folder.file("host.ppm");
    // Binary PPM: a text header closed by a single line feed, then three bytes per pixel, row by
    // row from the top.
    std::string bytes =
        "P6\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n255\n";
    for (std::int32_t y = 0; y < b.Height(); ++y)
        for (std::int32_t x = 0; x < b.Width(); ++x)
        {
            const std::uint32_t c = b[0].At(x, y).colour;
            // PPM has no fourth channel, so that byte of the colour word is left out.
            bytes += {char(comm::RedOf(c)), char(comm::GreenOf(c)), char(comm::BlueOf(c))};
        }
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the converter opens it.
    std::ofstream(ppm, std::ios::binary) << bytes;
    const std::string shots = mrvtest::InProgramFolder("../screenshots");
    std::error_code ec;
    // The error code overload keeps a failure from throwing. A folder that could not be made shows
    // up as the converter's failure below.
    std::filesystem::create_directories(shots, ec);
    return mrvtest::RunCommand(mrvtest::QuoteArgument(mrvtest::FindTool("convert")) + " " +
                               mrvtest::QuoteArgument(ppm) + " -scale 400% " +
                               mrvtest::QuoteArgument(shots + "/" + name));
}

// Three parties meet at one real server: a UI that makes the session, this process as the
// application through the static CCommMRV, and a host peer with the uid "lw". Render() sends
// requests the whole way through the server, while OnReader() calls the link object's handlers
// directly.
struct HostRendering : commandtest::SceneFixture
{
    // A constructor cannot use the ASSERT macros, which return a value, so a failed step here is
    // reported and the test body still runs.
    HostRendering()
    {
        // The link object is not inserted in the document, so the destructor has to destroy it.
        link = new RenderingLink;
        MovieController::Get()->setFrameRange(0, 99, false);
        // The box spans -10 to 10 on each axis. Its top at z = 10 is what the depths in the tests
        // are measured against: 90 from the camera at z = 100 and 40 from a light at z = 50.
        cube = new Cube(GBox(GBasicBox(Vector3D(-10, -10, -10), Vector3D(10, 10, 10))));
        cube->set_label("Box");
        doc->insert(cube);
        server = std::make_unique<hostlink::CCommServer>(linktest::TestSettings(),
                                                         linktest::LogToStandardError);
        EXPECT_TRUE(server->Open());
        ui = std::make_unique<Peer>(server->Port());
        // The session has to exist before the UI, the application and the host can attach to it
        // with its password.
        EXPECT_TRUE(ui->link.CreateSession(comm::kApplicationSessionName, "pw"));
        EXPECT_TRUE(ui->link.AttachUI(comm::kApplicationSessionName, "pw"));
        EXPECT_TRUE(CCommMRV::Connect("local_host", server->Port()));
        EXPECT_TRUE(CCommMRV::AttachClient(comm::kApplicationSessionName, "pw"));
        host = std::make_unique<Peer>(server->Port());
        EXPECT_TRUE(host->link.AttachClient(comm::kApplicationSessionName, "pw", "lw"));
        // The server gives out the cookies, so the application's is found by elimination: with the
        // UI's list of clients, it is the one whose uid is not "lw". The host must therefore
        // attach under exactly that uid, and before this loop.
        for (const auto& c : linktest::Enumerate(ui->link, comm::kApplicationSessionName))
            if (c.uid != "lw")
                appCookie = c.cookie;
    }
    ~HostRendering() override
    {
        // Every connection is closed and the server is gone before the link object is destroyed,
        // so no request can arrive for an object that no longer exists.
        CCommMRV::Disconnect();
        host.reset();
        ui.reset();
        server.reset();
        // Also clears up after a test that a failed ASSERT left early, before it could remove its
        // recorders.
        RemoveRecorders();
        GStreamable::Destroy(static_cast<G3D_Object*>(link));
    }
    // The exchange with the host happens between the two priority classes: `before` sees the
    // application's own picture and `after` the merged one. Call it only when no recorders are in
    // the list, since the two pointers are overwritten.
    void AddRecorders()
    {
        before = new RecordingFilter(GRenderingFilter::FirstClass);
        after = new RecordingFilter(GRenderingFilter::LastClass);
        G3D_Object::Scene()->get_filters().insert(before);
        G3D_Object::Scene()->get_filters().insert(after);
    }
    void RemoveRecorders()
    {
        GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
        // Counting down keeps the indices still to be visited valid when an entry is removed.
        for (long i = list.getCount(); i-- > 0;)
            if (list.at(i) == before || list.at(i) == after)
                GStreamable::destroy(list.at(i)), list.at_remove(i);
        // With the pointers null again a second call finds nothing to remove, which matters
        // because a test may call this and the destructor calls it once more.
        before = after = nullptr;
    }

    /// A host's view from (0, 0, 100) towards the origin, of w x h pixels.
    static comm::CRenderRequest Request(std::int32_t w, std::int32_t h)
    {
        // Parameters not set here, such as Hither, keep the values the viewport starts with; the
        // test of unreadable requests takes that one out again.
        comm::CRenderRequest r;
        r.viewport.DefineObject();
        Matrix3D m;
        m.set_shift(Vector3D(0, 0, 100));
        r.viewport.Block().Param("WCSMatrix").ValueAt(0) =
            comm::MultiValue::OfMatrix(linkobject::ToLink(m));
        r.viewport.Block().Param("XRes").ValueAt(0) = comm::MultiValue::OfInt(w);
        r.viewport.Block().Param("YRes").ValueAt(0) = comm::MultiValue::OfInt(h);
        // The number type is part of the request: the same parameter given as an int is refused
        // with the answer 1.
        r.viewport.Block().Param("FOV").ValueAt(0) =
            comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.5);
        r.viewport.Block().Param("Ortho").ValueAt(0) = comm::MultiValue::OfBool(false);
        return r;
    }
    /// The host's request on a thread of its own while this, the GUI
    /// thread, runs the dispatch window's messages, until the answer is
    /// back and the rendering has ended (the answer crosses a socket, which
    /// orders nothing the rendering thread wrote, the filters' records
    /// among it); the answer's code.
    template <class Buffer>
    std::int32_t Render(std::int32_t code, comm::CRenderRequest r, Buffer& buffer)
    {
        // The request is taken by value, so addressing it to the application leaves the caller's
        // copy alone.
        r.targets = {appCookie};
        // Request() blocks until the answer comes, and the rendering needs this thread's message
        // loop. Sent from this thread, the request would wait for messages nobody handles. The
        // lambda's references stay valid because done.get() ends the thread's work before this
        // method returns.
        auto done =
            std::async(std::launch::async,
                       [&]
                       {
                           comm::CReceivedMessages reply;
                           // On a refused or failed request there may be no reply message; the
                           // buffer then keeps what the caller put into it.
                           if (host->link.Request(code, {}, {r, buffer}, &reply) && !reply.empty())
                               buffer.Read(*reply[0]);
                           return host->link.State().lastReturnCode;
                       });
        EXPECT_TRUE(mrvtest::PumpMessagesUntil(
            [&]
            {
                // A wait of zero seconds only polls, so the message loop keeps turning.
                return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                       !ViewPortSettings::RenderingRunning();
            }));
        return done.get();
    }
    /// Nothing of a request is left behind: no filter of the link, no
    /// camera's frame, no reference.
    bool NothingLeft() const
    {
        // Only CommFilters count as left over, so the recorders may still be in the list when this
        // is asked.
        GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
        for (long i = 0; i < list.getCount(); ++i)
            if (dynamic_cast<CommFilter*>(list.at(i)))
                return false;
        return !link->host_filter_is(nullptr) && !ViewPortSettings::RenderingRunning();
    }

    /// The reader thread's call of a handler, while this thread runs the
    /// dispatch window's messages.
    template <class Call> bool OnReader(Call call)
    {
        // Like Render(), but without the server and its sockets. It waits for the handler's return
        // alone and not for RenderingRunning(), and it hands back the handler's own result.
        auto done = std::async(std::launch::async, call);
        EXPECT_TRUE(mrvtest::PumpMessagesUntil(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return done.get();
    }
    UniformLightSource3D* AddLight(UniformLightSource3D::LightType type, const char* label)
    {
        // The light stands at z = 50 and aims at the origin, so the top of the box is 40 in front
        // of it. A Point light gets six shadow maps, one per face.
        auto* light = new UniformLightSource3D(type, Vector3D(0, 0, 50), Vector3D(0, 0, 0),
                                               RGB_Color(255, 255, 255), 1.0);
        light->set_label(label);
        doc->insert(light);
        // The shadows are enabled once the light is in the document and before InitRunTime(); the
        // tests index the shadow maps right after this method returns.
        linkobject::EnableLightShadows(*light);
        light->InitRunTime();
        return light;
    }

    // Owned by the fixture, unlike the cube, which the document holds.
    RenderingLink* link = nullptr;
    Cube* cube = nullptr;
    // Null whenever the recorders are not in the scene's list. Both are valid only between
    // AddRecorders() and RemoveRecorders().
    RecordingFilter* before = nullptr;
    RecordingFilter* after = nullptr;
    std::unique_ptr<hostlink::CCommServer> server;
    std::unique_ptr<Peer> ui, host;
    // The target Render() puts into each request. It stays 0 if the application was not found
    // among the session's clients.
    std::int32_t appCookie = 0;
};

using HostDepths = HostRendering;

TEST_F(HostDepths, TheAnswerIsTheApplicationsPictureAndANearerOpaqueHostElementWins)
{
    AddRecorders();
    // A host buffer without frames gets one of its size.
    comm::CZBuffer buffer(64, 48, 0);
    // ASSERT rather than EXPECT, because the lines below index the frame and the records that only
    // a served request fills.
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), comm::kOk);
    ASSERT_EQ(before->width, 64);
    ASSERT_EQ(before->height, 48);
    ASSERT_EQ(buffer.FrameCount(), 1);
    bool surface = false, empty = false;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const RGBA_Color a = before->colour(x, y);
            const comm::ZBufferElement& e = buffer[0].At(x, y);
            // The two sides count the fourth byte in opposite directions: an opaque application
            // pixel has alpha 0 and becomes 255 in the host's word.
            ASSERT_EQ(e.colour, comm::MakeColourWord(a.red, a.green, a.blue, 255 - a.alpha))
                << x << " " << y;
            // A depth this large is the application's way of saying that no surface was hit.
            if (before->depth(x, y) > 1.0e30f)
            {
                // No surface: both sides take the empty host element's depth.
                empty = true;
                EXPECT_EQ(e.depth, comm::kNoDepth);
                EXPECT_EQ(after->depth(x, y), -comm::kNoDepth);
            }
            else
            {
                surface = true;
                // The host's depths are negative in front of the camera, so a surface at distance
                // 90 goes out as -90.
                EXPECT_EQ(e.depth, -before->depth(x, y));
                EXPECT_EQ(after->depth(x, y), before->depth(x, y));
            }
            EXPECT_EQ(after->colour(x, y).alpha, a.alpha);
        }
    // Both kinds of pixel must occur, or one of the branches above would have checked nothing.
    EXPECT_TRUE(surface && empty);

    // An opaque host element nearer than the box, in the middle.
    comm::CZBuffer host(64, 48, 1);
    // A block of 9 x 9 pixels around (32, 24). The depth -1 is a distance of 1 from the camera,
    // well before the box's top at 90, and the fourth byte 255 makes it opaque.
    for (int y = 20; y < 29; ++y)
        for (int x = 28; x < 37; ++x)
            host[0].At(x, y) = {comm::MakeColourWord(200, 10, 20, 255), -1.0f};
    // The local buffer hides the fixture's peer of the same name only in this body; Render() still
    // sends through the peer.
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), host), comm::kOk);
    const comm::ZBufferElement& e = host[0].At(32, 24);
    EXPECT_EQ(e.colour, comm::MakeColourWord(200, 10, 20, 255));
    EXPECT_EQ(e.depth, -1.0f);
    const RGBA_Color a = after->colour(32, 24);
    // The merged pixel is back in the application's terms: the host's opaque 255 has become alpha
    // 0, and the depth below is +1.
    EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue, a.alpha}),
              std::vector<int>({200, 10, 20, 0}));
    EXPECT_EQ(after->depth(32, 24), 1.0f);
    EXPECT_TRUE(NothingLeft());
    EXPECT_TRUE(KeepHostPicture(host, "hostlink-zbuffer.png"));

    // A host buffer smaller than the picture is exchanged where they overlap.
    comm::CZBuffer small(16, 8, 1);
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), small), comm::kOk);
    // The last pixel of the 16 x 8 overlap. The recorder was overwritten by this latest request,
    // so it is the right picture to compare with.
    const RGBA_Color corner = before->colour(15, 7);
    EXPECT_EQ(small[0].At(15, 7).colour,
              comm::MakeColourWord(corner.red, corner.green, corner.blue, 255 - corner.alpha));
    // Beyond the rendered width the host's pixels keep their values.
    comm::CZBuffer wide(80, 48, 1);
    wide[0].At(70, 10) = {comm::MakeColourWord(1, 2, 3, 4), -5.0f};
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), wide), comm::kOk);
    EXPECT_EQ(wide[0].At(70, 10), (comm::ZBufferElement{comm::MakeColourWord(1, 2, 3, 4), -5.0f}));
    // Inside the overlap the answer was written, so the check above does not pass merely because
    // nothing came back.
    EXPECT_NE(wide[0].At(10, 10).colour, 0u);
}

TEST_F(HostDepths, OnlyThePictureIsExchangedNotTheMapsAMirrorRendersForIt)
{
    // A mirror below the box, whose plane map renders the scene with the
    // scene's filters, and a ceiling behind the view that only the map
    // sees: the host's buffer is exchanged with the picture alone.
    auto* mirror = new Cube(GBox(GBasicBox(Vector3D(-30, -30, -31), Vector3D(30, 30, -30))));
    mirror->set_label("Mirror");
    auto* ceiling = new Cube(GBox(GBasicBox(Vector3D(-500, -500, 150), Vector3D(500, 500, 151))));
    ceiling->set_label("Ceiling");
    doc->insert(ceiling);
    auto* map = new EnvironMapShader;
    map->SetType(EnvironMapShader::PlaneMap);
    map->SetGenerate(EnvironMapShader::EveryFrame);
    mirror->attach(map);
    doc->insert(mirror);
    int maps = 0;
    // The address of the local counter is registered, so the callback is taken out again below
    // with the same three arguments while the counter still exists.
    EnvironMapShader::RegisterCallback(EnvironMapShader::MapStarts, &CountMaps, &maps);
    AddRecorders();
    comm::CZBuffer buffer(64, 48, 1);
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), comm::kOk);
    EnvironMapShader::UnRegisterCallback(EnvironMapShader::MapStarts, &CountMaps, &maps);
    // Without a map rendered during the request the comparison below would prove nothing.
    EXPECT_GT(maps, 0) << "the mirror made its map";
    // The differences are counted and checked once, so that a wrong picture gives one failure and
    // not up to 64 * 48 = 3072 of them.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const RGBA_Color a = before->colour(x, y);
            differing += buffer[0].At(x, y).colour !=
                         comm::MakeColourWord(a.red, a.green, a.blue, 255 - a.alpha);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(HostDepths, ARequestThatCannotBeReadAnswersOneAndLeavesNothingBehind)
{
    // Each case spoils one thing in an otherwise good request: a missing parameter, a wrong type,
    // a size without pixels, an unknown render type. All must give the answer 1 rather than a
    // guessed value.
    const struct
    {
        const char* what;
        std::function<void(comm::CRenderRequest&)> change;
    } cases[] = {
        {"no Hither",
         [](comm::CRenderRequest& r)
         {
             // The block is rebuilt from every parameter but one, which leaves the others exactly
             // as they were.
             comm::SceneObjectParamBlock kept;
             for (const auto& [name, param] : r.viewport.Block().Params())
                 if (name != "Hither")
                     kept.Set(name, param);
             r.viewport.Block() = kept;
         }},
        {"FOV an int", [](comm::CRenderRequest& r)
         { r.viewport.Block().Param("FOV").ValueAt(0) = comm::MultiValue::OfInt(3); }},
        {"XRes 0", [](comm::CRenderRequest& r)
         { r.viewport.Block().Param("XRes").ValueAt(0) = comm::MultiValue::OfInt(0); }},
        {"render type 7", [](comm::CRenderRequest& r) { r.renderType = 7; }},
    };
    for (const auto& c : cases)
    {
        // A fresh request for each case, so that the faults do not add up.
        comm::CRenderRequest r = Request(64, 48);
        c.change(r);
        comm::CZBuffer buffer(64, 48, 1);
        EXPECT_EQ(Render(comm::kRenderZBuffer, r, buffer), 1) << c.what;
        EXPECT_TRUE(NothingLeft()) << c.what;
    }
    // A rendering longer than the server waits is cancelled and answers 1.
    {
        hostlink::CServerSettings quick = CommServerModule::Settings();
        const hostlink::CServerSettings before = quick;
        // With a deadline of 0 any rendering takes too long. The change goes through
        // CommServerModule, although the fixture's server was built from TestSettings(): the limit
        // that cancels the rendering is taken from the module's settings.
        quick.renderDeadline = 0;
        CommServerModule::SetSettings(quick);
        comm::CZBuffer large(1024, 768, 1);
        EXPECT_EQ(Render(comm::kRenderZBuffer, Request(1024, 768), large), 1);
        // Put back before the checks, as the requests further down need the normal deadline.
        // `before` is the saved settings here, not the recorder.
        CommServerModule::SetSettings(before);
        EXPECT_NE(
            std::string(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str()).find("longer"),
            std::string::npos)
            << MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str();
        EXPECT_TRUE(NothingLeft());
    }
    // The next request is served; an oversized width is held to the
    // largest picture side.
    AddRecorders();
    comm::CZBuffer buffer(64, 48, 1);
    // The width asked for is 7 above the limit and the host's buffer is only 64 wide; the request
    // is still served, with the picture cut to the limit and the height unchanged.
    EXPECT_EQ(Render(comm::kRenderZBuffer, Request(CommObject::kLargestOutputSide + 7, 40), buffer),
              comm::kOk);
    EXPECT_EQ(before->width, CommObject::kLargestOutputSide);
    EXPECT_EQ(before->height, 40);
    // The recorders must be gone before the end of this test, which counts on its own filter being
    // alone in the list.
    RemoveRecorders();
    EXPECT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), comm::kOk);
    // A second CommFilter in the scene's list refuses the request.
    auto* other = new CommFilter;
    G3D_Object::Scene()->get_filters().insert(other);
    EXPECT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), 1);
    GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
    // One entry means the refused request added no filter of its own beside the one inserted here.
    ASSERT_EQ(list.getCount(), 1);
    // This filter is not a recorder, so the destructor would not take it out; the test removes and
    // destroys it itself.
    list.at_remove(0);
    GStreamable::destroy(other);
}

TEST_F(HostRendering, CoverageFragmentsGoInWeightedByTheirMasksAndTheVisibleOnesComeBack)
{
    // A fragment's coverage is the number of set bits in its 32-bit mask, so these two counts are
    // the base of the weights checked below.
    EXPECT_EQ(CountMaskBits(0xFFFFFFFFu), 32);
    EXPECT_EQ(CountMaskBits(0x0000FFFFu), 16);
    AddRecorders();
    comm::CABuffer buffer(64, 48, 1);
    // In front of the box, opaque: one covering all, one half.
    buffer[0].At(32, 24).Append({comm::MakeColourWord(255, 0, 0, 0), -1.0f, -1});
    // Opacity runs the other way from the depth buffer here: a fourth byte of 0 is opaque. The
    // mask -1 of the pixel before has all 32 bits set, this one 16.
    buffer[0].At(33, 24).Append({comm::MakeColourWord(255, 0, 0, 0), -1.0f, 0x0000FFFF});
    ASSERT_EQ(Render(comm::kRenderABuffer, Request(64, 48), buffer), comm::kOk);
    EXPECT_TRUE(before->abuffer);
    const comm::CABufferPixel& full = buffer[0].At(32, 24);
    ASSERT_FALSE(full.Empty());
    EXPECT_EQ(full.Front().depth, -1.0f);
    EXPECT_EQ(comm::RedOf(full.Front().colour), 255u);
    EXPECT_EQ(comm::FourthOf(full.Front().colour), 0u);
    const comm::CABufferPixel& half = buffer[0].At(33, 24);
    ASSERT_FALSE(half.Empty());
    // Weight (16/32)^2: a quarter of red, three quarters let through.
    EXPECT_EQ(half.Front().depth, -1.0f);
    // 255 * 1/4 = 63.75 for red and 255 * 3/4 = 191.25 for the fourth byte; the tolerance of 1
    // leaves room for either rounding.
    EXPECT_NEAR(int(comm::RedOf(half.Front().colour)), 63, 1);
    EXPECT_NEAR(int(comm::FourthOf(half.Front().colour)), 191, 1);
    // Where the application has no surface no fragment comes back.
    EXPECT_TRUE(buffer[0].At(0, 0).Empty());
    EXPECT_TRUE(NothingLeft());
}

/// A square map of n x n with one depth.
comm::CShadowBuffer HostMap(std::int32_t w, std::int32_t h, float value)
{
    // Width and height are separate so that a test can also make a map that is not square, which
    // the link object has to leave out.
    comm::CShadowBuffer b(w, h);
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y)
            b.At(x, y) = value;
    return b;
}

std::unique_ptr<FMatrix> DepthsOf(int n, float value)
{
    // The caller gets the ownership and passes it on with release() when a shadow map is to keep
    // the matrix.
    auto m = std::make_unique<FMatrix>(n, n);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            (*m)[x][y] = value;
    return m;
}

/// The shadows of lights over the box.
using HostShadowExchange = HostRendering;

TEST(HostShadowNames, TheApplicationsTagIsDroppedWithoutReadingPastTheName)
{
    // The tag goes together with the one character after it, whatever that is, so "[mv4] Key" and
    // "[mv4]XKey" both give "Key". A name that ends within those six characters gives an empty
    // string, and another program's tag stays part of the name.
    const struct
    {
        const char* name;
        const char* light;
    } cases[] = {
        {"[mv4] Key", "Key"}, {"[mv4]XKey", "Key"}, {"Key", "Key"}, {"[lw] Key", "[lw] Key"},
        {"[mv4", ""},         {"[mv4]", ""},        {"[mv4]X", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(linkobject::WithoutOwnTag(c.name, "mv4"), c.light) << c.name;
}

TEST_F(HostShadowExchange, RenderShadowAnswersASetPerProjectionOfTheAskedLights)
{
    UniformLightSource3D* omni = AddLight(UniformLightSource3D::Point, "Key");
    AddLight(UniformLightSource3D::Spot, "Spot");
    ASSERT_EQ(omni->get_shadows().getCount(), 6);
    // Two faces lose their shadows.
    GStreamable::destroy(omni->shadowMap(0));
    GStreamable::destroy(omni->shadowMap(1));
    // The list closes up only here, so index 1 above still meant the second face. Four of the six
    // maps remain.
    omni->get_shadows().remove_deleted_shadows();

    comm::CClientRenderParams p;
    p.renderType = comm::kRenderShadowMaps;
    p.lights = {comm::SceneObjectDesc(comm::kSpotlight, "[mv4] Spot"),
                comm::SceneObjectDesc(comm::kOmniLight, "[mv4] Spot"), // not an omni light
                comm::SceneObjectDesc(comm::kOmniLight, "[mv4]XKey")};
    std::vector<comm::CShadowProjParamSet> sets;
    ASSERT_TRUE(OnReader([&] { return link->OnRenderShadow(p, sets); }));
    std::vector<int> values;
    for (const auto& set : sets)
        values.push_back(set.value);
    // A set's value is the position of its light in the request. The spot at 0 gives one set and
    // the point light at 2 one for each of its four remaining faces. Position 1 names a spot as an
    // omni light: it gives no set but still counts as a position.
    EXPECT_EQ(values, std::vector<int>({0, 2, 2, 2, 2}));
    // A first shadow value of 2 skips two lights.
    p.firstShadowValue = 2;
    sets.clear();
    ASSERT_TRUE(OnReader([&] { return link->OnRenderShadow(p, sets); }));
    // Positions 0 and 1 are passed over, which leaves the four faces of the light at position 2.
    EXPECT_EQ(sets.size(), 4u);
    // While the application renders the answer is 1.
    sets.clear();
    {
        // The object marks a rendering as running for as long as it lives, and the braces end it
        // before the checks go on.
        WVP_SequentialRendering rendering;
        EXPECT_FALSE(OnReader([&] { return link->OnRenderShadow(p, sets); }));
    }
    EXPECT_TRUE(sets.empty());
}

/// A message of words that no record of the link reads.
struct Words : comm::CStreamable
{
    explicit Words(std::vector<std::int32_t> words) : words(std::move(words)) {}
    void Write(comm::CMessageArchive& archive) const override
    {
        for (std::int32_t w : words)
            archive.WriteInt32(w);
    }
    // Reads nothing, because the type is only ever sent.
    void Read(comm::CMessageArchive&) override {}
    std::vector<std::int32_t> words;
};

TEST_F(HostShadowExchange, RenderShadowAnswersTheSameWhateverItsSecondMessageHolds)
{
    AddLight(UniformLightSource3D::Spot, "Spot");
    comm::CClientRenderParams p;
    p.renderType = comm::kRenderShadowMaps;
    p.lights = {comm::SceneObjectDesc(comm::kSpotlight, "[mv4] Spot")};
    // The second messages range from no set, over a single default one and three filled ones, to
    // words that form no valid list. The answer may depend on none of them.
    comm::CShadowSetList none, one, three;
    one.sets.resize(1);
    three.sets.resize(3);
    for (std::size_t i = 0; i < three.sets.size(); ++i)
    {
        three.sets[i].value = std::int32_t(i) + 7;
        three.sets[i].map = HostMap(4, 4, 3.0f);
    }
    const Words junk({-1, 0x7FFFFFFF, 116});
    std::vector<std::vector<std::uint8_t>> answers;
    const std::vector<const comm::CStreamable*> seconds = {&one, &none, &three, &junk};
    for (const comm::CStreamable* second : seconds)
    {
        comm::CMemoryTransport request, reply;
        ASSERT_TRUE(comm::SendNotification(request, comm::kRenderShadow, {p, *second}));
        // Taken before the transport is turned round for reading, as the number of bytes the
        // handler has to consume.
        const std::size_t sent = request.Written().size();
        request.TurnAround();
        std::int32_t code = 0;
        // Dispatch() expects the code word to have been read already and gets it as an argument.
        ASSERT_TRUE(comm::ReadCodeWord(request, code));
        ASSERT_TRUE(OnReader([&] { return link->Dispatch(request, reply, code); }));
        // The second message was read off the connection.
        EXPECT_EQ(request.BytesRead(), sent);
        answers.push_back(reply.Written());
    }
    // Only the first answer is decoded; the others are compared with it byte for byte.
    comm::CMemoryTransport first(answers[0]);
    std::int32_t result = -1;
    comm::CReceivedMessages messages;
    ASSERT_TRUE(comm::ReadAnswer(first, comm::kRenderShadow, result, messages));
    ASSERT_EQ(result, comm::kOk);
    comm::CShadowSetList sets;
    ASSERT_EQ(messages.size(), 1u);
    messages[0]->ReadObject(sets);
    // The spot's map: in its middle the top of the box, 40 below the light.
    ASSERT_EQ(sets.sets.size(), 1u);
    const comm::CShadowBuffer& map = sets.sets[0].map;
    ASSERT_GT(map.Width(), 0);
    // The light at z = 50 is 40 above the box's top at z = 10, and the link counts depths in front
    // as negative.
    EXPECT_NEAR(map.At(map.Width() / 2, map.Height() / 2), -40.0f, 0.5f);
    for (std::size_t i = 1; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], answers[0]) << "second message " << i;
}

TEST_F(HostShadowExchange, AHostsMapsServeOneRenderingAndLeaveTheShadowsAsTheyWere)
{
    UniformLightSource3D* spot = AddLight(UniformLightSource3D::Spot, "Spot");
    UniformLightSource3D* off = AddLight(UniformLightSource3D::Spot, "Off");
    // This light has its shadow turned off, so the same host maps that serve the first spot must
    // add nothing to it.
    off->shadowMap(0)->use_shadow(0);
    UniformLightSource3D* parallel = AddLight(UniformLightSource3D::Parallel, "Sun");
    UniformLightSource3D* omni = AddLight(UniformLightSource3D::Point, "Key");
    constexpr int n = 8;
    // Each face gets a known depth and the modes 0, 1, 2, 0, 1, 2, so that a value not restored
    // afterwards, or restored to the wrong face, shows.
    for (long i = 0; i < omni->get_shadows().getCount(); ++i)
    {
        omni->shadowMap(int(i))->setDepthBuffer(DepthsOf(n, 500.0f).release());
        omni->shadowMap(int(i))->setGenerateMap(int(i % 3));
    }
    const long spotShadows = spot->get_shadows().getCount();
    const long parallelShadows = parallel->get_shadows().getCount();

    comm::CClientRenderParams p = Request(64, 48);
    p.renderType = comm::kRenderWithShadowMaps;
    comm::CShadowInfo spotInfo;
    spotInfo.name = "[mv4] Spot";
    spotInfo.sets.resize(2);
    spotInfo.sets[0].map = HostMap(256, 128, 1.0f); // not square: nothing
    spotInfo.sets[1].map = HostMap(16, 16, 1.0f);
    comm::CShadowInfo offInfo = spotInfo;
    offInfo.name = "[mv4] Off";
    comm::CShadowInfo sunInfo;
    sunInfo.name = "Sun";
    sunInfo.sets.resize(1);
    sunInfo.sets[0].map = HostMap(16, 16, 1.0f);
    sunInfo.sets[0].first = comm::uniVector3D(0, 0, 50);
    sunInfo.sets[0].second = comm::uniVector3D(0, 5, 50);
    comm::CShadowInfo omniInfo;
    omniInfo.name = "Key";
    // Two whole groups of six faces and one set over.
    omniInfo.sets.resize(13);
    for (auto& set : omniInfo.sets)
        set.map = HostMap(n, n, 0.0f);
    // The thirteenth, beyond two whole groups, would be nearer than all.
    omniInfo.sets[12].map = HostMap(n, n, 100.0f);
    p.shadowInfos = {spotInfo, offInfo, sunInfo, omniInfo};

    std::vector<int> modes;
    float merged = 0;
    long spotDuring = 0, offDuring = 0;
    double sunHeight = 0;
    // Runs inside the rendering and only notes values in locals. They are checked after OnReader()
    // has returned, when nothing writes to them any more.
    link->during = [&]
    {
        spotDuring = spot->get_shadows().getCount();
        offDuring = off->get_shadows().getCount();
        // The host's map is appended to the light's own shadows, so it is the last entry.
        ShadowMaskCommon* host = parallel->shadowMap(int(parallel->get_shadows().getCount() - 1));
        sunHeight = host->getProjector().getCameraInfo().height;
        for (long i = 0; i < omni->get_shadows().getCount(); ++i)
            modes.push_back(omni->shadowMap(int(i))->getGenerateMap());
        merged = (*omni->shadowMap(0)->getDepthBuffer())[0][0];
    };
    comm::CZBuffer buffer(64, 48, 1);
    ASSERT_TRUE(OnReader([&] { return link->OnRenderZBuffer(p, buffer); }));
    // Two sets were sent for the spot, but only the square 16 x 16 map became a shadow.
    EXPECT_EQ(spotDuring, spotShadows + 1);
    EXPECT_EQ(offDuring, off->get_shadows().getCount());
    // Depth offset 0: orthographic, twice the distance of the two vectors.
    EXPECT_NEAR(sunHeight, 10.0, 1e-4);
    // All six faces are held at mode 0 during the rendering, whatever mode each had before.
    EXPECT_EQ(modes, std::vector<int>(6, 0));
    // A host depth of 0 is the application's depth of minus the offset;
    // the thirteenth set was left out.
    EXPECT_LT(merged, 500.0f);
    // Above 500 nothing would have been merged. The sign turns between the two sides, so the
    // left-out set's 100 would have brought the depth to about -100, below this bound.
    EXPECT_GT(merged, -50.0f);

    // Afterwards: the modes, the depths and no host map.
    EXPECT_EQ(spot->get_shadows().getCount(), spotShadows);
    EXPECT_EQ(parallel->get_shadows().getCount(), parallelShadows);
    for (long i = 0; i < omni->get_shadows().getCount(); ++i)
    {
        // The same pattern as set at the start, face by face, and below it the depth of 500
        // without the host's values.
        EXPECT_EQ(omni->shadowMap(int(i))->getGenerateMap(), int(i % 3));
        EXPECT_EQ((*omni->shadowMap(int(i))->getDepthBuffer())[0][0], 500.0f);
    }
    EXPECT_TRUE(NothingLeft());
}
} // namespace
