// A drawing ezdxf writes (a red and a blue face on one layer, and a block
// of green faces inserted as an array of 3 x 2) imported through the DXF
// entry into an empty scene and shown from above, shaded, on an Xvfb
// screen: the scene holds the layers' objects and the view shows the faces
// in their three colours. The screenshot is kept as
// build/screenshots/dxf-import.png.
#include "platform/program/DisplayStage.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "plugins/Dxfexchange/tests/DxfTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace mrvtest;

namespace
{
/// Pixels whose channel `c` (0 red, 1 green, 2 blue) stands out.
long Dominant(const XwdImage& screen, const RECT& view, int c)
{
    long n = 0;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            const int rgb[3] = {int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255};
            n += rgb[c] > 60 && rgb[c] > 2 * rgb[(c + 1) % 3] && rgb[c] > 2 * rgb[(c + 2) % 3];
        }
    return n;
}
} // namespace

TEST(DXFImportDisplay, TheImportedFacesShowInTheirColoursAndTheArrayAsItsCopies)
{
    const std::string missing = dxftest::EzdxfMissing();
    if (!missing.empty())
        MRV_SKIP_UNLESS_CI(missing);
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    ScratchFolder folder("mrv-dxf-display-");
    ASSERT_TRUE(dxftest::Ezdxf(
        folder,
        "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n"
        "msp.add_3dface([(0,0,0),(4,0,0),(4,4,0),(0,4,0)], "
        "dxfattribs={'layer':'Faces','color':1})\n"
        "msp.add_3dface([(5,0,0),(9,0,0),(9,4,0),(5,4,0)], "
        "dxfattribs={'layer':'Faces','color':5})\n"
        "b = doc.blocks.new('B')\n"
        "b.add_3dface([(0,0,0),(2,0,0),(2,2,0),(0,2,0)], dxfattribs={'layer':'Copies','color':3})\n"
        "msp.add_blockref('B', (0,6,0), dxfattribs={'column_count':3,'row_count':2,"
        "'column_spacing':3,'row_spacing':3})\n"
        "doc.saveas(path('drawing.dxf'))\n"));
    const std::string dump = stage.file("screen.xwd");
    ShownRun run;
    ASSERT_TRUE(
        ShowAndCheck(stage, {MRV_DXF_IMPORT_DRAWING_APP, folder.file("drawing.dxf")}, dump, &run));
    const RECT& view = run.view;
    const XwdImage& screen = run.screen;
    EXPECT_NE(run.said.find("OBJECT Faces"), std::string::npos) << run.said;
    EXPECT_NE(run.said.find("OBJECT Copies"), std::string::npos) << run.said;
    EXPECT_GT(Dominant(screen, view, 0), 200) << "the red face";
    EXPECT_GT(Dominant(screen, view, 2), 200) << "the blue face";
    EXPECT_GT(Dominant(screen, view, 1), 6 * 50) << "the six green copies";
    EXPECT_TRUE(KeepScreenshot(dump, "dxf-import.png", "660x540+0+0"));
}
