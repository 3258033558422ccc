// The noise pages over noise blocks of their own: the tiling and density
// sliders reach the stored values through their curves and read back, a
// value beyond a field's range is refused and leaves the block, the 3-D
// page sets the amplitude to 1, the 2-D page keeps it, and the shifts are
// the channels the curve editor lists.
#include "app/nature/NoisePages.h"

#include "animation/GAnimationTrack.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/shaders/NewNoiseData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Puts one handler, its noise block and its page on a host window. The tests change the noise
// directly and call set_data to bring the page up to date, or go the other way with Apply, which
// types into the fields and stores them.
template <class Handler, class Noise> struct NoisePageStage
{
    NoisePageStage()
    {
        // The checks here do not stop a test, as a constructor cannot return from a fatal one.
        // Each test that uses the page therefore asserts that it exists.
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
        handler.set_object(&noise);
        page.reset(handler.get_editor(&host));
        EXPECT_NE(page, nullptr);
        if (page)
            handler.set_data(*page);
    }
    ~NoisePageStage()
    {
        // The page's window goes before its C++ object, and both go before the host window that is
        // its parent.
        if (page)
            page->DestroyWindow();
        page.reset();
        host.DestroyWindow();
    }
    /// Types the texts into their fields and applies the page.
    int Apply(std::initializer_list<std::pair<unsigned, const char*>> fields)
    {
        // All texts are set before the page is applied once, so the fields are judged together.
        // The result is 1 when the page is accepted and 0 when a field is refused.
        for (const auto& f : fields)
            page->SetDlgItemText(int(f.first), f.second);
        return handler.get_data(*page);
    }
    std::string Text(unsigned id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return static_cast<const char*>(text);
    }

    // The order of the members matters: the application object exists before any window is created
    // and is destroyed after the others.
    CWinApp app;
    CWnd host;
    Noise noise;
    Handler handler;
    std::unique_ptr<PEPage> page;
};
using Noise2D = NoisePageStage<Noise2DParametresHandler, NewNoiseData2D>;
using Noise3D = NoisePageStage<Noise3DParametresHandler, NewNoiseData3D>;
} // namespace

TEST(NoiseCurves, TilingReachesTheFactorsAtTheEndsAndReadsBack)
{
    const NoiseSliderCurve& c2 = C2DNoiseParametersDialog::kCurve;
    // The slider counts tilings and the noise stores a frequency, about one over the other. At 25
    // the reciprocal lies between 25 and 26, not exactly on 25, and reading back must still give
    // 25.
    const float f25 = c2.frequency_of(25);
    EXPECT_GT(1.0f / f25, 25.0f);
    EXPECT_LT(1.0f / f25, 26.0f);
    EXPECT_EQ(c2.tiling_of(f25), 25);
    EXPECT_FLOAT_EQ(c2.frequency_of(50), 0.01f);
    EXPECT_FLOAT_EQ(c2.frequency_of(-50), 100.0f);
    EXPECT_FLOAT_EQ(c2.frequency_of(0), 1.0f);
    const NoiseSliderCurve& c3 = C3DNoiseParametersDialog::kCurve;
    EXPECT_FLOAT_EQ(c3.frequency_of(-500), 1000.0f);
    EXPECT_FLOAT_EQ(c3.frequency_of(500), 0.001f);
    // Frequencies the sliders cannot express show at the nearest end.
    EXPECT_EQ(c2.tiling_of(0.0f), 50);
    // Anything outside the slider's range, even a value that is no number, has to give a valid
    // position, as the result goes straight to the slider.
    EXPECT_EQ(c2.tiling_of(1e9f), -50);
    EXPECT_EQ(c2.tiling_of(std::nanf("")), -50);
    // All 101 positions survive the way there and back, so opening and applying a page does not
    // make a slider creep.
    for (int v = -50; v <= 50; ++v)
        EXPECT_EQ(c2.tiling_of(c2.frequency_of(v)), v);
}

TEST(NoiseCurves, DensityLiesBetweenTheBoundsOfTheNoisesSum)
{
    const NoiseSliderCurve& c = C2DNoiseParametersDialog::kCurve;
    NewNoiseData2D noise;
    noise.m_octaves = 3;
    noise.m_amplitude = 1.0f;
    noise.m_noise_type = 0;
    // The middle of the slider means another shift for each noise type, 0.05 for type 0 and -0.20
    // for type 1, because the bounds depend on the type.
    EXPECT_NEAR(c.shift_of(0, noise), 0.05, 0.01);
    noise.m_noise_type = 1;
    EXPECT_NEAR(c.shift_of(0, noise), -0.20, 0.01);
    // Amplitude 0: both bounds coincide; the slider shows the middle and
    // applying stores the bound.
    noise.m_amplitude = 0.0f;
    // A shift that lies off the bounds, which are both 0 here: the position cannot be had by
    // dividing by their distance.
    noise.m_shift = 0.3f;
    EXPECT_EQ(c.density_of(noise), 0);
    EXPECT_EQ(c.shift_of(20, noise), 0.0f);
}

TEST(NoisePages, The2DPageAppliesItsSlidersAndKeepsTheAmplitude)
{
    Noise2D stage;
    ASSERT_NE(stage.page, nullptr);
    // Changed behind the page's back, so set_data has to follow before the page is applied.
    stage.noise.m_amplitude = 0.5f;
    stage.handler.set_data(*stage.page);
    EXPECT_EQ(stage.Apply({{IDC_NOISE2_TILING_X, "25"}, {IDC_NOISE2_DETAILS, "3"}}), 1);
    EXPECT_FLOAT_EQ(stage.noise.m_x_frequency, C2DNoiseParametersDialog::kCurve.frequency_of(25));
    EXPECT_EQ(stage.noise.m_octaves, 3);
    EXPECT_EQ(stage.noise.m_amplitude, 0.5f);
    stage.handler.set_data(*stage.page);
    EXPECT_EQ(stage.Text(IDC_NOISE2_TILING_X), "25");
    // Switching fractal and turbulent keeps the slider where it is.
    stage.Apply({{IDC_NOISE2_DENSITY, "20"}});
    // The shift is worked out from the slider and the noise type together. With the slider left at
    // 20, changing the type must change the stored shift, and reading it back with the new type
    // must give 20 again.
    const float turbulent = stage.noise.m_shift;
    stage.page->CheckRadioButton(IDC_NOISE2_FRACTAL, IDC_NOISE2_TURBULENT, IDC_NOISE2_FRACTAL);
    EXPECT_EQ(stage.handler.get_data(*stage.page), 1);
    EXPECT_EQ(stage.noise.m_noise_type, 0);
    EXPECT_NE(stage.noise.m_shift, turbulent);
    stage.handler.set_data(*stage.page);
    EXPECT_EQ(stage.Text(IDC_NOISE2_DENSITY), "20");
}

TEST(NoisePages, The3DPageSetsTheAmplitudeAndRefusesTilingsBeyondItsRange)
{
    Noise3D stage;
    ASSERT_NE(stage.page, nullptr);
    stage.noise.m_amplitude = 0.25f;
    stage.handler.set_data(*stage.page);
    EXPECT_EQ(stage.Apply({{IDC_NOISE3_TILING_Z, "-500"}, {IDC_NOISE3_DENSITY, "300"}}), 1)
        << "the density edit takes more than its label says";
    EXPECT_FLOAT_EQ(stage.noise.m_z_frequency, 1000.0f);
    EXPECT_EQ(stage.noise.m_amplitude, 1.0f);
    const float shift = stage.noise.m_shift;
    // Answers the message box in place of a user; without it the test would wait at the box for
    // ever.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // The Z tiling of 500 is valid by itself and would store 0.001, but the X tiling of 600 is
    // not. Z stays at 1000, so one refused field keeps all the others from being stored.
    EXPECT_EQ(stage.Apply({{IDC_NOISE3_TILING_X, "600"}, {IDC_NOISE3_TILING_Z, "500"}}), 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FLOAT_EQ(stage.noise.m_z_frequency, 1000.0f);
    EXPECT_FLOAT_EQ(stage.noise.m_x_frequency, 1.0f);
    EXPECT_EQ(stage.noise.m_shift, shift);
}

TEST(NoisePages, TheShiftsAreTheCurveEditorsChannels)
{
    Noise2D stage;
    TrackServiceCollection items;
    stage.handler.map_tracks_to_dividers(&items);
    ASSERT_EQ(items.getCount(), 2);
    // The trailing space belongs to the name and is compared with it.
    EXPECT_EQ(std::string(items.at(0)->get_name().c_str()), "Shift X ");
    EXPECT_EQ(std::string(items.at(1)->get_name().c_str()), "Shift Y ");
    EXPECT_EQ(items.at(0)->get_color(), GCurveEditor::getRColor());
    EXPECT_EQ(items.at(1)->get_color(), GCurveEditor::getGColor());
    EXPECT_EQ(items.at(0)->get_track(), &stage.noise.x_origin_track());
    Noise3D cube;
    TrackServiceCollection three;
    cube.handler.map_tracks_to_dividers(&three);
    EXPECT_EQ(three.getCount(), 3);
}
