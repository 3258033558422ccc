// The Video Post filter: the stand-in 3ds Max runs it over a small rendered
// frame, the application's side answers its request with records of its
// own, and the filter composes them into the frame by depth.
#include "hostlink/max/MaxLinkResource.h"
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/MixObjects.h"

#include "hostsdk/max/include/MaxRender.h"

#include "platform/controls.h"
#include "platform/messages.h"

#include <array>
#include <cmath>
#include <cstring>

using namespace maxtest;
using namespace mix;

namespace
{
constexpr int kSide = 4;
constexpr WORD kOldRed = 1000;
constexpr std::uint8_t kRed = 200;
/// A 3ds Max pixel that is opaque.
constexpr WORD kFull = 0xFFFF;

/// A frame of 4 x 4 rendered by 3ds Max at frame 3 from (0, -100, 0):
/// depth `depth`(x, y), red 1000, opaque.
Bitmap* Frame(float (*depth)(int, int), bool withInfo = true)
{
    BitmapInfo bi;
    bi.SetWidth(kSide);
    bi.SetHeight(kSide);
    Bitmap* frame = TheManager->Create(&bi);
    frame->CreateChannels(BMM_CHAN_Z);
    ULONG type = 0;
    auto* z = static_cast<float*>(frame->GetChannel(BMM_CHAN_Z, type));
    for (int y = 0; y < kSide; ++y)
    {
        std::vector<BMM_Color_64> row(kSide, BMM_Color_64{kOldRed, 0, 0, kFull});
        frame->PutPixels(0, y, kSide, row.data());
        for (int x = 0; x < kSide; ++x)
            z[y * kSide + x] = depth(x, y);
    }
    if (withInfo)
    {
        RenderInfo& info = frame->AllocRenderInfo();
        info.width = info.height = kSide;
        info.renderTime[0] = info.renderTime[1] = 3 * kTicksPerFrame;
        info.camToWorld[0].SetTrans(Point3(0, -100, 0));
        info.camToWorld[1] = info.camToWorld[0];
    }
    return frame;
}

BMM_Color_64 PixelOf(Bitmap& frame, int x, int y)
{
    BMM_Color_64 p;
    frame.GetPixels(x, y, 1, &p);
    return p;
}

float DepthOf(Bitmap& frame, int x, int y)
{
    ULONG type = 0;
    return static_cast<float*>(frame.GetChannel(BMM_CHAN_Z, type))[y * kSide + x];
}

class FilteringMax : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(max.loaded);
        ASSERT_NE(max.info.classes[1], nullptr);
        filter.reset(static_cast<ImageFilter*>(max.info.classes[1]->Create()));
        max.Connect();
        ASSERT_TRUE(max.Connected());
    }
    void TearDown() override
    {
        filter.reset();
        if (frame)
            frame->DeleteThis();
    }
    /// Video Post runs the filter over the frame.
    BOOL Run() { return max.host.RunFilter(*filter, *frame); }

    MaxWithLink max{"maxlink-filter"};
    std::unique_ptr<ImageFilter> filter;
    Bitmap* frame = nullptr;
};

TEST_F(FilteringMax, TheApplicationsRecordsAreComposedByDepth)
{
    EXPECT_STREQ(max.info.classes[1]->ClassName(), "MRV communication");
    EXPECT_EQ(max.info.classes[1]->SuperClassID(), FLT_CLASS_ID);
    EXPECT_EQ(max.info.classes[1]->ClassID(), Class_ID(0x15F47CC2, 0x522A09A7));
    EXPECT_EQ(filter->Capability(), 6u);
    // Column 0: 3ds Max at -10, column 1 at -5, column 2 at -3, column 3
    // at 0; the application's record is -6 in the first two, -1 after.
    frame = Frame([](int x, int) { return std::array<float, 4>{-10, -5, -3, 0}[size_t(x)]; });
    max.peer().link().pixel = [](int x, int) -> std::optional<ZBF_Pixel> {
        return ZBF_Pixel{x < 2 ? -6.0f : -1.0f, kRed, 0, 0, 0};
    };
    EXPECT_TRUE(Run());
    // Nearer: its depth and, at full coverage, almost its colour.
    EXPECT_FLOAT_EQ(DepthOf(*frame, 0, 1), -5.0f);
    const double cover = 255 * 256 * 1.52590219e-05;
    EXPECT_NEAR(PixelOf(*frame, 0, 1).r, std::trunc(cover * kRed * 256 + (1 - cover) * kOldRed),
                1.0);
    // As near: 3ds Max's pixel stays.
    EXPECT_FLOAT_EQ(DepthOf(*frame, 1, 1), -5.0f);
    EXPECT_EQ(PixelOf(*frame, 1, 1).r, kOldRed);
    // d = -1 lies at 0: nearer than anything but 0.
    EXPECT_FLOAT_EQ(DepthOf(*frame, 2, 1), 0.0f);
    EXPECT_FLOAT_EQ(DepthOf(*frame, 3, 1), 0.0f);
    EXPECT_EQ(PixelOf(*frame, 3, 1).r, kOldRed);
    // The camera of the frame went to the application.
    const auto asked = max.peer().link().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_FirstFrame, 3);
    EXPECT_EQ(asked[0].m_Width, kSide);
    EXPECT_DOUBLE_EQ(asked[0].m_Eye.y, -100.0);
    EXPECT_DOUBLE_EQ(asked[0].m_ViewDirection.z, -1.0);
}

TEST_F(FilteringMax, WithFieldsOnlyTheFieldsRowsComeBackButEveryDepthChanges)
{
    frame = Frame([](int, int) { return -10.0f; });
    RenderInfo* info = frame->GetRenderInfo();
    info->fieldRender = 1;
    info->fieldOdd = 1;
    max.peer().link().pixel = [](int, int) -> std::optional<ZBF_Pixel> {
        return ZBF_Pixel{-6.0f, kRed, 0, 0, 0};
    };
    // The second field fails: what the first composed stays, without a box.
    max.peer().link().renderErrors = {0, 1};
    EXPECT_FALSE(Run());
    const auto asked = max.peer().link().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].m_SecondField, 1);
    EXPECT_EQ(asked[1].m_SecondField, 0);
    for (int y = 0; y < kSide; ++y)
    {
        SCOPED_TRACE(y);
        EXPECT_FLOAT_EQ(DepthOf(*frame, 0, y), -5.0f);
        EXPECT_EQ(PixelOf(*frame, 0, y).r == kOldRed, y % 2 == 0);
    }
    EXPECT_EQ(max.boxes.count(), 0u);
}

TEST_F(FilteringMax, AnErrorOrAnAbortLeavesTheFrameAsItWas)
{
    frame = Frame([](int, int) { return -10.0f; });
    max.peer().link().pixel = [](int, int) -> std::optional<ZBF_Pixel> {
        return ZBF_Pixel{-6.0f, kRed, 0, 0, 0};
    };
    max.peer().link().renderError = 1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(max.boxes.texts(), std::vector<std::string>{"Error inside Morvane"});
    max.peer().link().renderError = 0;
    max.peer().link().silent = true;
    max.host.SetAbort(true);
    EXPECT_FALSE(Run());
    EXPECT_EQ(max.boxes.count(), 1u);
    EXPECT_FLOAT_EQ(DepthOf(*frame, 0, 0), -10.0f);
    EXPECT_EQ(PixelOf(*frame, 0, 0).r, kOldRed);
    max.host.SetAbort(false);
    // A frame without render information.
    Bitmap* bare = Frame([](int, int) { return -10.0f; }, false);
    std::swap(bare, frame);
    EXPECT_FALSE(Run());
    std::swap(bare, frame);
    bare->DeleteThis();
    EXPECT_EQ(max.boxes.texts().back(), "No camera Info");
}

TEST(MaxLinkFilter, WithoutTheApplicationNothingIsAskedAndTheOptionIsKept)
{
    MaxWithLink max("maxlink-filter-alone", "", false);
    ASSERT_TRUE(max.loaded);
    std::unique_ptr<ImageFilter> filter(static_cast<ImageFilter*>(max.info.classes[1]->Create()));
    BitmapInfo bi;
    bi.SetWidth(kSide);
    bi.SetHeight(kSide);
    Bitmap* frame = TheManager->Create(&bi);
    EXPECT_FALSE(max.host.RunFilter(*filter, *frame));
    EXPECT_EQ(max.boxes.texts(), std::vector<std::string>{"No connetion between MAX and MRV"});
    frame->DeleteThis();
    // The option's four bytes.
    EXPECT_EQ(filter->EvaluateConfigure(), 4u);
    std::int32_t stored = -1;
    ASSERT_TRUE(filter->SaveConfigure(&stored));
    EXPECT_EQ(stored, 1);
    // The connection dialog shows the option ticked, and cleared once four
    // zero bytes are loaded.
    const std::string dialog =
        "MV Communication|Connection with MV|This feature is currently present only for "
        "backward compatibility. We suggest using rendering from Morvane for editing and "
        "production.|Connection is not established|Connect|Disconnect|Antialias MAX and MV "
        "objects";
    max.host.OnDialogIdle([](HWND shown)
                          { SendMessageA(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    EXPECT_TRUE(filter->ShowControl(max.host.MainWindow()));
    const std::uint8_t cleared[4] = {0, 0, 0, 0};
    ASSERT_TRUE(filter->LoadConfigure(const_cast<std::uint8_t*>(cleared)));
    ASSERT_TRUE(filter->SaveConfigure(&stored));
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(filter->ShowControl(max.host.MainWindow()));
    EXPECT_EQ(max.host.DialogsSeen(),
              (std::vector<std::string>{dialog + " [x]|OK", dialog + "|OK"}));
}

TEST(MaxLinkFilter, VideoPostKeepsTheOptionOfAnEventsSetUpForItsNextFilters)
{
    MaxWithLink max("maxlink-filter-event", "", false);
    ASSERT_TRUE(max.loaded);
    const size_t event = max.host.AddFilterEvent(*max.info.classes[1]);
    // The user clears the option and presses OK.
    max.host.OnDialogIdle(
        [](HWND shown)
        {
            CheckDlgButton(shown, IDC_FILTER_ANTIALIAS, BST_UNCHECKED);
            SendMessageA(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    ASSERT_TRUE(max.host.SetUpFilterEvent(event));
    EXPECT_EQ(max.host.FilterConfiguration(event), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The next setup's filter, made anew, shows it cleared, and keeps it.
    max.host.OnDialogIdle([](HWND shown)
                          { SendMessageA(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    ASSERT_TRUE(max.host.SetUpFilterEvent(event));
    const std::vector<std::string> seen = max.host.DialogsSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("objects [x]|OK"), std::string::npos);
    EXPECT_NE(seen[1].find("objects|OK"), std::string::npos);
    EXPECT_EQ(seen[1].find("[x]"), std::string::npos);
    EXPECT_EQ(max.host.FilterConfiguration(event), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}
} // namespace
