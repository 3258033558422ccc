// The link object renders for a host through a real link server: a host
// client of this process sends Render Z-Buffer, Render A-Buffer and Render
// Shadow, and the answers are compared with the application's own picture
// of the same camera, recorded by filters on either side of the exchange.
#include "hostlink/linkobject/CommFilter.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkConventions.h"
#include "hostlink/linkobject/LinkShadows.h"
#include "hostlink/server/tests/LinkTestSupport.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "math/FMatrix.h"
#include "platform/program/MessagePump.h"
#include "render/A_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <future>

namespace
{
using linktest::Peer;

/// Records the picture it post-processes: colours and depths.
class RecordingFilter : public GRenderingFilter
{
public:
    explicit RecordingFilter(PriorityClass c) : GRenderingFilter(c) {}
    void postprocess(Z_Buffer& b, const RFilterInfo&) override
    {
        width = b.get_width();
        height = b.get_height();
        colours.clear();
        depths.clear();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                colours.push_back(b.get_rgba(x, y));
                depths.push_back(b.GetDepth(x, y));
            }
        abuffer = dynamic_cast<A_Buffer*>(&b) != nullptr;
    }
    using GRenderingFilter::postprocess;
    bool can_insert(const GRenderingFilterList*) override { return true; }
    RGBA_Color colour(int x, int y) const { return colours[std::size_t(x + y * width)]; }
    float depth(int x, int y) const { return depths[std::size_t(x + y * width)]; }

    int width = 0, height = 0;
    bool abuffer = false;
    std::vector<RGBA_Color> colours;
    std::vector<float> depths;
};

struct HostRendering : commandtest::SceneFixture
{
    HostRendering()
    {
        link = new CommObject;
        MovieController::Get()->setFrameRange(0, 99, false);
        auto* cube = new Cube(GBox(GBasicBox(Vector3D(-10, -10, -10), Vector3D(10, 10, 10))));
        cube->set_label("Box");
        doc->insert(cube);
        server = std::make_unique<hostlink::CCommServer>(linktest::TestSettings(),
                                                         linktest::LogToStandardError);
        EXPECT_TRUE(server->Open());
        ui = std::make_unique<Peer>(server->Port());
        EXPECT_TRUE(ui->link.CreateSession(comm::kApplicationSessionName, "pw"));
        EXPECT_TRUE(ui->link.AttachUI(comm::kApplicationSessionName, "pw"));
        EXPECT_TRUE(CCommMRV::Connect("local_host", server->Port()));
        EXPECT_TRUE(CCommMRV::AttachClient(comm::kApplicationSessionName, "pw"));
        host = std::make_unique<Peer>(server->Port());
        EXPECT_TRUE(host->link.AttachClient(comm::kApplicationSessionName, "pw", "lw"));
        for (const auto& c : linktest::Enumerate(ui->link, comm::kApplicationSessionName))
            if (c.uid != "lw")
                appCookie = c.cookie;
    }
    ~HostRendering() override
    {
        CCommMRV::Disconnect();
        host.reset();
        ui.reset();
        server.reset();
        RemoveRecorders();
        GStreamable::Destroy(static_cast<G3D_Object*>(link));
    }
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
        for (long i = list.getCount(); i-- > 0;)
            if (list.at(i) == before || list.at(i) == after)
                GStreamable::destroy(list.at(i)), list.at_remove(i);
        before = after = nullptr;
    }

    /// A host's view from (0, 0, 100) towards the origin, of w x h pixels.
    static comm::CRenderRequest Request(std::int32_t w, std::int32_t h)
    {
        comm::CRenderRequest r;
        r.viewport.DefineObject();
        Matrix3D m;
        m.set_shift(Vector3D(0, 0, 100));
        r.viewport.Block().Param("WCSMatrix").ValueAt(0) =
            comm::MultiValue::OfMatrix(linkobject::ToLink(m));
        r.viewport.Block().Param("XRes").ValueAt(0) = comm::MultiValue::OfInt(w);
        r.viewport.Block().Param("YRes").ValueAt(0) = comm::MultiValue::OfInt(h);
        r.viewport.Block().Param("FOV").ValueAt(0) =
            comm::MultiValue::OfNumber(comm::MultiValue::Double, 0.5);
        r.viewport.Block().Param("Ortho").ValueAt(0) = comm::MultiValue::OfBool(false);
        return r;
    }
    /// The host's request on a thread of its own while this, the GUI
    /// thread, runs the dispatch window's messages; the answer's code.
    template <class Buffer>
    std::int32_t Render(std::int32_t code, comm::CRenderRequest r, Buffer& buffer)
    {
        r.targets = {appCookie};
        auto done =
            std::async(std::launch::async,
                       [&]
                       {
                           comm::CReceivedMessages reply;
                           if (host->link.Request(code, {}, {r, buffer}, &reply) && !reply.empty())
                               buffer.Read(*reply[0]);
                           return host->link.State().lastResult;
                       });
        EXPECT_TRUE(mrvtest::PumpMessagesUntil(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return done.get();
    }
    /// Nothing of a request is left behind: no filter of the link, no
    /// camera's frame, no reference.
    bool NothingLeft() const
    {
        GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
        for (long i = 0; i < list.getCount(); ++i)
            if (dynamic_cast<CommFilter*>(list.at(i)))
                return false;
        return !link->host_filter_is(nullptr) && !ViewPortSettings::RenderingRunning();
    }

    CommObject* link = nullptr;
    RecordingFilter* before = nullptr;
    RecordingFilter* after = nullptr;
    std::unique_ptr<hostlink::CCommServer> server;
    std::unique_ptr<Peer> ui, host;
    std::int32_t appCookie = 0;
};

using HostDepths = HostRendering;

TEST_F(HostDepths, TheAnswerIsTheApplicationsPictureAndANearerOpaqueHostElementWins)
{
    AddRecorders();
    // A host buffer without frames gets one of its size.
    comm::CZBuffer buffer(64, 48, 0);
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
            ASSERT_EQ(e.colour, comm::MakeColourWord(a.red, a.green, a.blue, 255 - a.alpha))
                << x << " " << y;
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
                EXPECT_EQ(e.depth, -before->depth(x, y));
                EXPECT_EQ(after->depth(x, y), before->depth(x, y));
            }
            EXPECT_EQ(after->colour(x, y).alpha, a.alpha);
        }
    EXPECT_TRUE(surface && empty);

    // An opaque host element nearer than the box, in the middle.
    comm::CZBuffer host(64, 48, 1);
    host[0].At(32, 24) = {comm::MakeColourWord(200, 10, 20, 255), -1.0f};
    ASSERT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), host), comm::kOk);
    const comm::ZBufferElement& e = host[0].At(32, 24);
    EXPECT_EQ(e.colour, comm::MakeColourWord(200, 10, 20, 255));
    EXPECT_EQ(e.depth, -1.0f);
    const RGBA_Color a = after->colour(32, 24);
    EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue, a.alpha}),
              std::vector<int>({200, 10, 20, 0}));
    EXPECT_EQ(after->depth(32, 24), 1.0f);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(HostDepths, ARequestThatCannotBeReadAnswersOneAndLeavesNothingBehind)
{
    const struct
    {
        const char* what;
        std::function<void(comm::CRenderRequest&)> change;
    } cases[] = {
        {"no Hither",
         [](comm::CRenderRequest& r)
         {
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
        comm::CRenderRequest r = Request(64, 48);
        c.change(r);
        comm::CZBuffer buffer(64, 48, 1);
        EXPECT_EQ(Render(comm::kRenderZBuffer, r, buffer), 1) << c.what;
        EXPECT_TRUE(NothingLeft()) << c.what;
    }
    // The next request is served.
    comm::CZBuffer buffer(64, 48, 1);
    EXPECT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), comm::kOk);
    // A second CommFilter in the scene's list refuses the request.
    auto* other = new CommFilter;
    G3D_Object::Scene()->get_filters().insert(other);
    EXPECT_EQ(Render(comm::kRenderZBuffer, Request(64, 48), buffer), 1);
    GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
    ASSERT_EQ(list.getCount(), 1);
    list.at_remove(0);
    GStreamable::destroy(other);
}

TEST_F(HostRendering, CoverageFragmentsGoInWeightedByTheirMasksAndTheVisibleOnesComeBack)
{
    EXPECT_EQ(CountMaskBits(0xFFFFFFFFu), 32);
    EXPECT_EQ(CountMaskBits(0x0000FFFFu), 16);
    AddRecorders();
    comm::CABuffer buffer(64, 48, 1);
    // In front of the box, opaque: one covering all, one half.
    buffer[0].At(32, 24).Append({comm::MakeColourWord(255, 0, 0, 0), -1.0f, -1});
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
    EXPECT_NEAR(int(comm::RedOf(half.Front().colour)), 63, 1);
    EXPECT_NEAR(int(comm::FourthOf(half.Front().colour)), 191, 1);
    // Where the application has no surface no fragment comes back.
    EXPECT_TRUE(buffer[0].At(0, 0).Empty());
    EXPECT_TRUE(NothingLeft());
}
} // namespace
