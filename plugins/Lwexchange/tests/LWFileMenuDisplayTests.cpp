// The program on an Xvfb screen with the LightWave plug-in (and the mappers
// plug-in it links) beside a copy of it: File > Import opens with its three
// entries "LightWave objects...", "LightWave scene..." and "LightWave
// motion file...". The screenshot is kept as
// build/screenshots/lw-import-menu.png.
#include "plugins/testsupport/ProgramMenu.h"

#include <gtest/gtest.h>

TEST(LWFileMenuDisplay, FileImportListsTheThreeLightWaveEntries)
{
    const long height = exchangetest::OpenedMenuHeight(
        MRV_MORVANE, {MRV_LW_PLUGIN, MRV_MAPPERS_PLUGIN}, MRV_BIN_DIR, "fi", "lw-import-menu.png");
    if (height < 0)
        MRV_SKIP_UNLESS_CI("no screen");
    // Three entries: a pop-up of three lines of menu text (two are 30 to
    // 60 pixels high).
    EXPECT_GT(height, 45);
    EXPECT_LT(height, 90);
}
