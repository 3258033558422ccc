// The application's finished pictures composed with 3ds Max: the
// composition filter sends a picture to a host end of the link (on a thread
// of the test) when the interface object asked for a merge, and takes the
// host's colours and the nearer depths back.
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Projector.h"
#include "platform/module.h"
#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/ShadowsEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using mix::ZBF_Pixel;

constexpr int kWidth = 4;
constexpr int kHeight = 4;
constexpr float kRendered = 5.0f;
const RGBA_Color kOwnColour(10, 20, 30, 200);

/// The distance from the eye to the view-plane centre of a request.
float OffsetOf(const mix::MXC_RenderData& data)
{
    return float((data.m_ViewPlaneCentre - data.m_Eye).length());
}

/// The module's link connected to a host end, the interface object in the
/// scene, its composition filter, and a picture of 4 x 4 at depth 5 with a
/// final renderer of its view.
struct Composition
{
    Composition()
    {
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        link = MrvMaxInterface::GetInterface();
        host = maxtest::ConnectedHost<maxtest::AnsweringHost>();
        G3D_Object::SetScene(&scene);
        face = new MRV_MAX::MaxInterfaceObject();
        scene.insert(face);
        link->SetLinkObject(face);
        picture.FillBuffer(RGB_Color(kOwnColour.red, kOwnColour.green, kOwnColour.blue), kRendered);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture.set_pixel(x, y, kOwnColour);
        info.projector_info.setViewportInfo(CameraParameters_Info(Vector3D(0, 0, 0),
                                                                  Vector3D(0, 1, 0),
                                                                  Vector3D(0, 0, 1), 1.0f, 0.5f)
                                                .convert_to_viewport_info(GPoint(kWidth, kHeight)));
        info.projector_info.setResolution(GPoint(kWidth, kHeight));
        renderer.setProjectorInfo(info.projector_info);
        renderer.setIO(new GRendererZBufferInputOutput(picture), true);
    }
    ~Composition()
    {
        scene.remove(face);
        GStreamable::Destroy(face);
        G3D_Object::SetScene(nullptr);
        host.reset();
        MrvMaxModule::StopModule();
    }
    maxtest::AnsweringHost& peer() { return host->link(); }
    /// A final picture drawn with the interface object, then both passes of
    /// the filter.
    void render()
    {
        face->draw(renderer, RendererType::SoftwarePixel);
        filter.postprocess(renderer, true);
        filter.postprocess(picture, info);
    }

    MrvMaxInterface* link = nullptr;
    std::unique_ptr<mixtest::LinkThread<maxtest::AnsweringHost>> host;
    G3D_Scene scene;
    MRV_MAX::MaxInterfaceObject* face = nullptr;
    MaxComFilter filter;
    Z_Buffer picture{kWidth, kHeight, AbstractImage::RGBAlpha};
    RFilterInfo info;
    GFilledPolygonRenderer renderer;
};

TEST(MaxComposition, TheNearerDepthIsKeptAndTheHostsColourTaken)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    c.picture.SetDepth(1, 0, 9.0f);
    // The host's depths less the offset: 7 everywhere but 3 at (2, 0).
    c.peer().pixel = [](int x, int y, const mix::MXC_RenderData& data)
    {
        const float own = x == 2 && y == 0 ? 3.0f : 7.0f;
        return ZBF_Pixel{own + OffsetOf(data), 200, 100, 50, 7};
    };
    c.render();
    ASSERT_EQ(c.peer().requests.load(), 1);
    const float d = OffsetOf(c.peer().data);
    EXPECT_GT(d, 0.0f);
    EXPECT_EQ(c.peer().data.m_Width, kWidth);
    // The full raster and the picture's place in it, where 3ds Max renders.
    EXPECT_EQ(
        std::vector<int>(std::begin(c.peer().data.m_Raster), std::end(c.peer().data.m_Raster)),
        std::vector<int>({kWidth, kHeight, 0, 0}));
    // What went to the host: the negated depth beyond the view plane, the
    // colour and the fourth byte, the picture's transparency.
    EXPECT_FLOAT_EQ(c.peer().first.depth, -(kRendered + d));
    EXPECT_EQ(c.peer().first.red, kOwnColour.red);
    EXPECT_EQ(c.peer().first.transparency, kOwnColour.alpha);
    const struct
    {
        int x, y;
        float depth;
    } cases[] = {{0, 0, kRendered}, {1, 0, 7.0f}, {2, 0, 3.0f}, {3, 3, kRendered}};
    for (const auto& p : cases)
    {
        EXPECT_NEAR(c.picture.GetDepth(p.x, p.y), p.depth, 1e-4) << p.x << " " << p.y;
        const RGBA_Color got = c.picture.get_rgba(p.x, p.y);
        EXPECT_EQ(std::vector<int>({got.red, got.green, got.blue, got.alpha}),
                  std::vector<int>({200, 100, 50, 7}))
            << p.x << " " << p.y;
    }
    // Without a new merge request the next picture is not sent.
    c.filter.postprocess(c.picture, c.info);
    EXPECT_EQ(c.peer().requests.load(), 1);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxComposition, AShadedPictureAsksForTheMergeAndADepthMapsPassDoesNot)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    c.peer().depth = [](int, int) { return 1.0f; };
    // A light's depth map drawn with the object asks for no merge.
    c.renderer.setEvaluator(new ShadowsEvaluator, true);
    c.render();
    EXPECT_EQ(c.peer().requests.load(), 0);
    // The view port's final picture shades its surfaces.
    c.renderer.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    c.render();
    EXPECT_EQ(c.peer().requests.load(), 1);
}

TEST(MaxComposition, UnitsFittedByTheHostChangeTheLengthsOfTheNextRequest)
{
    mrvtest::MessageBoxAnswer boxes;
    const GSUSInfo::SUSInfo before = GSUSInfo::GetInfo();
    Composition c;
    c.peer().depth = [](int, int) { return 1.0f; };
    c.render();
    const Vector3D metres = c.peer().data.m_Eye;
    // 3ds Max makes the application's unit its own, the inch, and applies
    // it: the same eye goes out in inches now.
    constexpr float kInch = 0.0254f;
    c.host->Run([](maxtest::AnsweringHost& h) { h.SetPartnerSUS(SUSUnit::Metres, kInch); });
    EXPECT_DOUBLE_EQ(GSUSInfo::Scale(), double(kInch));
    c.render();
    GSUSInfo::SetInfo(before);
    ASSERT_EQ(c.peer().requests.load(), 2);
    EXPECT_NEAR(c.peer().data.m_Eye.y, metres.y * kInch, 1e-6);
}

TEST(MaxComposition, OnlyTheRenderedFieldTakesTheAnswerAndAnImageOfAnotherSizeNothing)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    c.peer().pixel = [](int, int, const mix::MXC_RenderData& data) {
        return ZBF_Pixel{1.0f + OffsetOf(data), 255, 0, 0, 0};
    };
    c.info.field_info = GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1);
    c.render();
    for (int y = 0; y < kHeight; ++y)
    {
        const bool composed = c.info.field_info.row_in_field(y);
        EXPECT_NEAR(c.picture.GetDepth(0, y), composed ? 1.0f : kRendered, 1e-4) << y;
        EXPECT_EQ(c.picture.get_rgba(0, y).red, composed ? 255 : kOwnColour.red) << y;
    }
    // An answer whose header claims another width changes nothing.
    Z_Buffer before(c.picture);
    c.peer().claimedWidth = kWidth + 1;
    c.info.field_info = GFieldRenderingInfo();
    c.render();
    EXPECT_EQ(c.peer().requests.load(), 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            EXPECT_EQ(c.picture.GetDepth(x, y), before.GetDepth(x, y));
            EXPECT_EQ(c.picture.get_rgba(x, y).red, before.get_rgba(x, y).red);
        }
}

TEST(MaxComposition, AnABuffersAnswerIsTakenAs3dsMaxWritesItAndOnlyWhenItsBlockHoldsIt)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    // Large enough that half its rows fit in fewer pages than the whole.
    constexpr int kSide = 64;
    c.info.projector_info.setResolution(GPoint(kSide, kSide));
    c.renderer.setProjectorInfo(c.info.projector_info);
    // Blue samples at 5 but in column 3.
    const auto render = [&](A_Buffer& picture)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (x != 3)
                    picture.PutPixel(x, y, kRendered, RGB_Color(0, 0, 255));
        c.renderer.setIO(new GRendererZBufferInputOutput(picture), true);
        c.face->draw(c.renderer, RendererType::SoftwarePixel);
        c.filter.postprocess(c.renderer, true);
        c.filter.postprocess(picture, c.info);
    };
    // 3ds Max's camera depths, negative before the eye: 3 beyond the view
    // plane in column 1, 9 in column 2; -1e30 where it rendered nothing.
    c.peer().pixel = [](int x, int, const mix::MXC_RenderData& data)
    {
        const float d = OffsetOf(data);
        return x == 1   ? ZBF_Pixel{-(3.0f + d), 200, 100, 50, 0}
               : x == 2 ? ZBF_Pixel{-(9.0f + d), 200, 100, 50, 0}
                        : ZBF_Pixel{-1.0e30f, 0, 0, 255, 0};
    };
    A_Buffer picture(kSide, kSide, AbstractImage::RGBAlpha);
    render(picture);
    ASSERT_EQ(c.peer().requests.load(), 1);
    const struct
    {
        int x;
        float depth;
        int red;
    } cases[] = {
        {0, kRendered, 0}, {1, 3.0f, 200}, {2, kRendered, 200}, {3, A_Buffer::FarDepth, 0}};
    for (const auto& p : cases)
        for (int y : {0, kSide - 1})
        {
            EXPECT_NEAR(picture.GetDepth(p.x, y, A_Buffer::DepthFirst), p.depth, 1e-4)
                << p.x << " " << y;
            EXPECT_EQ(picture.get_rgba(p.x, y).red, p.red) << p.x << " " << y;
        }
    // An answer whose block holds only half the picture's rows changes
    // nothing.
    c.peer().answerRows = kSide / 2;
    A_Buffer again(kSide, kSide, AbstractImage::RGBAlpha);
    render(again);
    ASSERT_EQ(c.peer().requests.load(), 2);
    EXPECT_EQ(again.GetDepth(1, 0, A_Buffer::DepthFirst), kRendered);
    EXPECT_EQ(again.get_rgba(1, 0).red, 0);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MaxComposition, InterruptingTheRenderingEndsTheWaitForAHostThatNeverAnswers)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    c.peer().silent = true;
    c.face->draw(c.renderer, RendererType::SoftwarePixel);
    std::thread rendering([&] { c.filter.postprocess(c.picture, c.info); });
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return c.peer().requests.load() == 1; }));
    GTools::Interrupt();
    rendering.join();
    GTools::ResetInterrupt();
    EXPECT_EQ(c.picture.GetDepth(2, 2), kRendered);
    EXPECT_EQ(c.picture.get_rgba(2, 2).red, kOwnColour.red);
    // An answer that comes after the wait finds no picture.
    EXPECT_EQ(c.link->m_Picture, nullptr);
}

TEST(MaxComposition, AFilterListHoldsOneAndADisabledFilterSendsNothing)
{
    mrvtest::MessageBoxAnswer boxes;
    Composition c;
    GRenderingFilterList& list = c.scene.get_filters();
    EXPECT_TRUE(MaxComFilter::OfferToScene(new MaxComFilter));
    EXPECT_FALSE(MaxComFilter::OfferToScene(new MaxComFilter));
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_TRUE(MaxComFilter::RemoveFromScene());
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_FALSE(MaxComFilter::RemoveFromScene());
    // Stored and read again: the switch is kept.
    c.filter.set_enabled(false);
    ompstream os;
    os.writeStreamable(&c.filter);
    impstream is(os.buffer(), os.length());
    MaxComFilter back;
    is.readStreamable(&back);
    EXPECT_FALSE(back.enabled());
    c.peer().depth = [](int, int) { return 1.0f; };
    c.render();
    EXPECT_EQ(c.peer().requests.load(), 0);
    EXPECT_EQ(c.picture.GetDepth(1, 1), kRendered);
}
} // namespace
