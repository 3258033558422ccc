// The demo's frame as its render job records it, with its small trees and
// with them hidden: the trees and their shadows change a small part of the
// picture, much of it in the green of their leaves. The frame with the trees is
// kept as build/screenshots/demo-trees.png.
#include "app/demo/tests/fixtures/DemoFixtures.h"

#include "platform/program/ScreenComparison.h"
#include "scene3d/document/CScene.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
/// The demo's first frame; its trees hidden when asked.
std::unique_ptr<PixelMap> DemoTreesFrame(bool trees)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return nullptr;
    CScene& document = demo.document();
    int found = 0;
    for (long i = 0; i < document.getCount(); ++i)
        if (auto* plant = g_cast<Plant>(document.at(i)))
        {
            ++found;
            if (!trees)
                plant->hide();
        }
    EXPECT_GE(found, 3);
    return std::make_unique<PixelMap>(demo.record());
}

int DemoTreesDifference(const RGB_Color& a, const RGB_Color& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}
} // namespace

TEST(DemoTreePictures, TheTreesChangeASmallPartOfTheFrameMuchOfItInLeafGreen)
{
    const std::unique_ptr<PixelMap> with = DemoTreesFrame(true);
    const std::unique_ptr<PixelMap> without = DemoTreesFrame(false);
    ASSERT_TRUE(with && without);
    ASSERT_GT(with->get_width(), 0);
    ASSERT_EQ(without->get_width(), with->get_width());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*with, "demo-trees"));
    // Pixels the trees changed, and of those the ones in the green of
    // leaves.
    long changed = 0, leafy = 0;
    for (int y = 0; y < with->get_height(); ++y)
        for (int x = 0; x < with->get_width(); ++x)
        {
            const RGB_Color a = with->get_pixel(x, y), b = without->get_pixel(x, y);
            if (DemoTreesDifference(a, b) <= 30)
                continue;
            ++changed;
            leafy += a.green > a.red + 20 && a.green > a.blue + 20;
        }
    const long all = long(with->get_width()) * with->get_height();
    EXPECT_GT(changed, 150);
    EXPECT_LT(changed, all / 20) << "the trees change more than where they stand";
    EXPECT_GT(leafy, changed / 5);
}
