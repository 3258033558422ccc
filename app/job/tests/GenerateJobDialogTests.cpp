// The "Generate Job File" dialog: frames within the movie's range, a last
// frame below the first swapped, and OK refused without a file name.
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/job/GenerateJobDialog.h"
#include "platform/controls.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GenerateJobDialog, FramesWithinTheMovieAndAFileNameAreNeeded)
{
    MovieController movie;
    MovieController* before = MovieController::Get();
    MovieController::Set(&movie);
    movie.setFrameRange(5, 24, false);
    mrvtest::MessageBoxAnswer boxes(IDOK);

    CGenerateJobDialog dialog;
    EXPECT_EQ(dialog.m_first, 5);
    EXPECT_EQ(dialog.m_last, 24);
    ASSERT_TRUE(dialog.Create(g_hAppModule, unsigned(IDD_GENERATE_JOB), nullptr));
    EXPECT_EQ(int(dialog.GetDlgItemInt(IDC_JOB_FROM, nullptr, TRUE)), 5);
    EXPECT_EQ(int(dialog.GetDlgItemInt(IDC_JOB_TO, nullptr, TRUE)), 24);

    // Outside the range: refused with the framework's message.
    dialog.SetDlgItemInt(IDC_JOB_FROM, 30, TRUE);
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(boxes.count(), 1u);

    // The last frame below the first: swapped.
    dialog.SetDlgItemInt(IDC_JOB_FROM, 20, TRUE);
    dialog.SetDlgItemInt(IDC_JOB_TO, 7, TRUE);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_first, 7);
    EXPECT_EQ(dialog.m_last, 20);

    // OK without a file name keeps the dialog open.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dialog.GetSafeHwnd() && ::IsWindow(dialog.GetSafeHwnd()));
    dialog.DestroyWindow();

    MovieController::Set(before);
}
