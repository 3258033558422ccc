// The drawing colours against the table ezdxf keeps of the AutoCAD Color
// Index, and the colour numbers a file gives outside 0 to 255.
#include "platform/program/TestSupport.h"
#include "plugins/Dxfexchange/DXFPalette.h"
#include "plugins/Dxfexchange/tests/DxfTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace DXFExportImportModule;

TEST(DXFPalette, TheHuesAreThoseOfTheCommonTableAndTheRestAsTheModuleGivesThem)
{
    const std::string missing = dxftest::EzdxfMissing();
    if (!missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    mrvtest::ScratchFolder folder("mrv-dxf-palette-");
    std::string table;
    ASSERT_TRUE(dxftest::Ezdxf(folder,
                               "from ezdxf.colors import DXF_DEFAULT_COLORS as c\n"
                               "print(' '.join(str(x) for x in c[10:250]))\n",
                               &table));
    // ezdxf's table rounds some shares up where ours cuts them, and holds
    // a few misprints brighter than their row's shade; those are left out.
    constexpr int kShades[] = {255, 165, 127, 76, 38};
    std::istringstream numbers(table);
    for (int i = 10; i < 250; ++i)
    {
        long rgb = -1;
        ASSERT_TRUE(numbers >> rgb) << i;
        const int theirs[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
        const int shade = kShades[((i - 10) % 10) / 2];
        if (std::max({theirs[0], theirs[1], theirs[2]}) != shade)
            continue;
        const RGB_Color c = PaletteColour(i);
        const int ours[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ours[k], theirs[k], 1) << "colour " << i << " channel " << k;
    }
    EXPECT_TRUE(PaletteColour(1) == RGB_Color(250, 0, 0));
    EXPECT_TRUE(PaletteColour(9) == RGB_Color(203, 203, 203));
    EXPECT_TRUE(PaletteColour(250) == RGB_Color(84, 84, 84));
}

TEST(DXFPalette, NumbersOutsideThePaletteTakeTheirMagnitudeOrWhite)
{
    const int cases[][2] = {{-5, 5}, {-255, 255}, {-256, 7}, {300, 7}, {0, 0}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(PaletteNumber(c[0]), c[1]) << c[0];
}
