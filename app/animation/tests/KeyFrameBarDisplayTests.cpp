// The key-frame bar, the frame slider and the key parameters dialog as they
// are composed, on a film 0 to 99 at frame 25 with a position track keyed at
// 0, 10, 20 and 40: the bar with Move checked, its ruler, the red marker at
// 25, the keys at 10 and 20 selected (white) and the others grey, kept as
// build/screenshots/key-frame-bar.png; the slider at "25 / 100", kept as
// frame-slider.png; the dialog on the key at 20 with "Spline", kept as
// key-parameters.png.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/CKeyParametersDialog.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GFrameSlider.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/PEPage.h"
#include "app/keyframes/CKeyFrameView.h"
#include "app/keyframes/GKeyFrameBar.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScreenComparison.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
/// How many pixels of each colour the window shows as it is composed.
std::map<uint32_t, long> KeyBarColours(HWND window)
{
    std::map<uint32_t, long> counts;
    MrvPaintPendingWindows();
    HBITMAP shot = MrvCaptureWindow(window);
    DIBSECTION ds{};
    if (shot && GetObject(shot, sizeof ds, &ds) && ds.dsBm.bmBitsPixel == 32)
        for (int y = 0; y < ds.dsBm.bmHeight; ++y)
        {
            const auto* row = static_cast<const unsigned char*>(ds.dsBm.bmBits) +
                              size_t(y) * ds.dsBm.bmWidthBytes;
            for (int x = 0; x < ds.dsBm.bmWidth; ++x)
                ++counts[uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 |
                         row[x * 4]];
        }
    if (shot)
        DeleteObject(shot);
    return counts;
}
} // namespace

TEST(KeyFrameBarDisplay, ShowsTheKeysTheMarkerTheSliderAndTheKeyDialog)
{
    MovieController* before = MovieController::Get();
    MovieController controller;
    MovieController::Set(&controller);
    controller.setFrameRange(0, 99, false);
    controller.setCurrentFrame(25, GAnimationTrack::first_field);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    GAnimationTrack& track = object->get_position_track();
    for (long f : {0, 10, 20, 40})
        track.insert_key(new GVector3DAnimatableParameter(f, Vector3D(double(f), 0, 0)));
    CKeyParametersDialog::set_interpolation_kind(&track, CKeyParametersDialog::KindSpline);

    auto* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->Create(nullptr, "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 160)));
    {
        GKeyFrameBar bar;
        ASSERT_TRUE(bar.CreateBar(frame, nullptr));
        frame->RecalcLayout();
        CKeyFrameView* view = bar.getDialog().getView();
        PEPage::SetCurrentTrack(&track, true);
        view->idle();
        view->getSelection().select_range(10, 20);
        view->Invalidate();
        // The tool bars' own idle update, before or after the view's, keeps
        // the view's mode checked.
        GToolBarCtrl& upper = bar.getDialog().getUpperBar();
        upper.idle();
        ASSERT_TRUE(upper.SendMessage(TB_ISBUTTONCHECKED, ID_KF_MOVE));
        view->idle();
        upper.idle();
        ASSERT_TRUE(upper.SendMessage(TB_ISBUTTONCHECKED, ID_KF_MOVE));
        EXPECT_TRUE(upper.SendMessage(TB_ISBUTTONENABLED, ID_KF_MOVE));
        std::map<uint32_t, long> shown = KeyBarColours(bar.GetSafeHwnd());
        EXPECT_GT(shown[0xFF0000], 30); // the marker
        EXPECT_GT(shown[0xFFFFFF], 30); // two selected keys
        EXPECT_GT(shown[0x606060], 30); // two others
        EXPECT_TRUE(mrvtest::KeepWindowScreenshot(bar.GetSafeHwnd(), "key-frame-bar.png"));

        // The key parameters dialog beside the curve editor on the key at 20.
        GCurveEditor& editor = GCurveEditor::getEditor();
        TrackServiceItem x(&track, new RangedVectorTrackDivider(0), "X", GCurveEditor::getRColor());
        editor.setSelectedService(&x);
        editor.setSelectedFrame(20);
        editor.showCrispDialog();
        CKeyParametersDialog& dialog = CKeyParametersDialog::Get();
        ASSERT_TRUE(dialog.GetSafeHwnd());
        char kind[16] = {};
        ::GetDlgItemTextA(dialog.GetSafeHwnd(), IDC_KP_INTERPOLATOR, kind, sizeof kind);
        EXPECT_STREQ(kind, "Spline");
        EXPECT_EQ(dialog.getFrame(), 20);
        EXPECT_TRUE(mrvtest::KeepWindowScreenshot(dialog.GetSafeHwnd(), "key-parameters.png"));
        dialog.DestroyWindow();
        dialog.set_track(nullptr);
        editor.setSelectedService(nullptr);
        PEPage::SetCurrentTrack(nullptr, true);
    }
    {
        GFrameSlider slider;
        ASSERT_TRUE(
            slider.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 24), frame, 2));
        slider.set_thumb_size({120, 20});
        EXPECT_EQ(slider.get_label(), "25 / 100");
        std::map<uint32_t, long> shown = KeyBarColours(slider.GetSafeHwnd());
        EXPECT_GT(shown[0x000000], 20); // the label's text
        EXPECT_TRUE(mrvtest::KeepWindowScreenshot(slider.GetSafeHwnd(), "frame-slider.png"));
    }
    frame->DestroyWindow();
    MovieController::Set(before);
}
