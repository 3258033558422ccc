// What long tasks show: the wait cursor only on the application's thread,
// nested cursors and the row step of progress reports.
#include "gui/GLongTask.h"

#include "gui/application/GWinApp.h"
#include "platform/gdi_draw.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GWaitCursor, ShowsOnlyOnTheApplicationsThread)
{
    {
        // Must run before the application object below exists.
        GWaitCursor none;
        EXPECT_FALSE(none.shown()) << "no application";
    }
    GWinApp app;
    // The arrow is set first, so that the cursor to be restored is known and differs from the wait
    // cursor.
    const HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    const HCURSOR before = ::GetCursor();
    {
        GWaitCursor outer;
        EXPECT_TRUE(outer.shown());
        EXPECT_EQ(::GetCursor(), wait);
        {
            GWaitCursor inner;
            EXPECT_EQ(::GetCursor(), wait);
        }
        EXPECT_EQ(::GetCursor(), wait) << "the outer task still runs";

        // Starts as true, so only the answer from the worker can make the check pass. The join
        // makes sure it has been written before it is read.
        bool shownOnWorker = true;
        std::thread worker([&] { shownOnWorker = GWaitCursor().shown(); });
        worker.join();
        EXPECT_FALSE(shownOnWorker);
        EXPECT_EQ(::GetCursor(), wait) << "a worker's task leaves the cursor alone";
    }
    // The inner cursor left the wait cursor in place; only the end of the outermost one brings the
    // arrow back.
    EXPECT_EQ(::GetCursor(), before);
}

TEST(ProgressStep, ReportsAtLeastEveryRow)
{
    const struct
    {
        // The step is the fraction of the rows, cut to a whole number but at least 1: 0.1 of 35 is
        // 3.5 and gives 3, 0.05 of 19 is 0.95 and gives 1. No rows at all give 1 too.
        double fraction;
        int rows, step;
    } table[] = {{0.05, 100, 5}, {0.05, 19, 1}, {0.05, 1, 1}, {0.05, 0, 1}, {0.1, 35, 3}};
    for (const auto& row : table)
        EXPECT_EQ(ProgressStep(row.fraction, row.rows), row.step)
            << row.fraction << " of " << row.rows;
}
