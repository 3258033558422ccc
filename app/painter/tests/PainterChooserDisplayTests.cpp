// The painter's choosers and priorities dialog on an Xvfb screen. The main
// tool bar's landscape chooser lists the hill and the island of the scene
// with the hill chosen, the layer chooser the hill's two layers with the
// last current; their texts show on the screen
// (build/screenshots/painter-toolbar.png). Below the canvas the brush bar
// previews the brush with its size in points and shows the colour scale's
// gradient between its low and high squares. The priorities dialog lists the
// hill's three layers, the second unchecked: ticks show in the other two
// boxes only (build/screenshots/painter-priorities.png).
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The lines that begin with the word, the word taken off.
std::vector<std::string> ChooserSaidLines(const std::string& said, const std::string& word)
{
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(word + " ", 0) == 0)
            lines.push_back(line.substr(word.size() + 1));
    return lines;
}

/// A rectangle that begins a said line, and what follows it.
RECT ChooserSaidRect(const std::string& line, std::string* rest = nullptr)
{
    long l = 0, t = 0, r = 0, b = 0;
    int used = 0;
    std::sscanf(line.c_str(), "%ld %ld %ld %ld %n", &l, &t, &r, &b, &used);
    if (rest)
        *rest = line.substr(size_t(used));
    return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
}

long ChooserDarkPixels(const XwdImage& screen, const RECT& r)
{
    return CountPixelsWhere(screen, r,
                            [](uint32_t c) {
                                return (c >> 16 & 0xFF) < 64 && (c >> 8 & 0xFF) < 64 &&
                                       (c & 0xFF) < 64;
                            });
}

/// The brush bar's preview (the stamp's square on named colour 1, black,
/// and its size in points in named colour 3, white) and its colour scale
/// (the grey scheme rising from black at the low square to white at the
/// high one).
void CheckChooserBrushBar(const XwdImage& screen, const std::string& said)
{
    RECT brush{}, scale{}, gradient{};
    ASSERT_TRUE(ParseSaidRect(said, "BARBRUSH", &brush)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "BARSCALE", &scale)) << said;
    ASSERT_TRUE(ParseSaidRect(said, "BARGRADIENT", &gradient)) << said;
    const long h = brush.bottom - brush.top;
    ASSERT_GT(brush.right - brush.left, h + 20) << said;
    auto white = [](uint32_t c) { return c == 0xFFFFFF; };
    auto black = [](uint32_t c) { return c == 0; };
    // The stamp's square: full effect (black) in the middle and none
    // (white) round it; right of it the size text in white on black.
    const RECT square{brush.left + 3, brush.top, LONG(brush.left + 3 + h), brush.bottom};
    EXPECT_EQ(screen.At(int(square.left + h / 2), int(brush.top + h / 2)), 0u) << said;
    EXPECT_GT(CountPixelsWhere(screen, square, white), 4) << said;
    const RECT text{LONG(square.right + 3), brush.top + 1, brush.right - 1, brush.bottom - 1};
    EXPECT_GT(CountPixelsWhere(screen, text, white), 10) << said;
    EXPECT_GT(CountPixelsWhere(screen, text, black), CountPixelsWhere(screen, text, white)) << said;
    // The gradient's middle row: greys that never fall from left to right,
    // but for the marker, from near black to near white.
    const int y = int(gradient.top + gradient.bottom) / 2;
    std::vector<int> greys;
    for (long x = gradient.left + 1; x < gradient.right - 1; ++x)
    {
        const uint32_t c = screen.At(int(x), y);
        if ((c >> 16 & 0xFF) == (c & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF))
            greys.push_back(int(c & 0xFF));
    }
    ASSERT_GT(greys.size(), size_t(gradient.right - gradient.left) * 3 / 4) << said;
    int falls = 0;
    for (size_t i = 1; i < greys.size(); ++i)
        falls += greys[i] < greys[i - 1];
    EXPECT_LE(falls, 2) << "the marker only";
    EXPECT_LT(*std::min_element(greys.begin(), greys.end()), 16);
    EXPECT_GT(*std::max_element(greys.begin(), greys.end()), 240);
    // The low square black with its white letter, the high one the other
    // way round.
    const long side = scale.bottom - scale.top;
    const RECT low{LONG(scale.left + side + 3), scale.top + 1, LONG(scale.left + 2 * side + 1),
                   scale.bottom - 1};
    const RECT high{LONG(scale.right - side + 1), scale.top + 1, scale.right - 1, scale.bottom - 1};
    EXPECT_GT(CountPixelsWhere(screen, low, black), CountPixelsWhere(screen, low, white)) << said;
    EXPECT_GT(CountPixelsWhere(screen, low, white), 4) << said;
    EXPECT_GT(CountPixelsWhere(screen, high, white), CountPixelsWhere(screen, high, black)) << said;
    EXPECT_GT(CountPixelsWhere(screen, high, black), 4) << said;
}

RECT ChooserUnion(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
} // namespace

TEST(PainterChooserDisplay, TheMainToolBarShowsBothChoosersFilled)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP, "choosers"}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    const std::vector<std::string> choosers = ChooserSaidLines(said, "CHOOSER");
    ASSERT_EQ(choosers.size(), 2u) << said;
    std::string landscapes, layers;
    const RECT landscapeBox = ChooserSaidRect(choosers[0], &landscapes);
    const RECT layerBox = ChooserSaidRect(choosers[1], &layers);
    EXPECT_EQ(landscapes, "Hill|Island|Hill");
    EXPECT_EQ(layers, "Layer 2|Layer 1|Layer 2");
    // The chosen texts drawn in both lists.
    EXPECT_GT(ChooserDarkPixels(screen, landscapeBox), 20) << said;
    EXPECT_GT(ChooserDarkPixels(screen, layerBox), 20) << said;
    RECT painter{};
    ASSERT_TRUE(ParseSaidRect(said, "PAINTER", &painter)) << said;
    CheckChooserBrushBar(screen, said);
    RECT bar = ChooserUnion(landscapeBox, layerBox);
    bar.left = painter.left;
    bar.right = painter.right;
    bar.top = std::max(painter.top, bar.top - 4);
    bar.bottom += 4;
    EXPECT_TRUE(KeepScreenshot(dump, "painter-toolbar.png", CropOf(bar)));
}

TEST(PainterChooserDisplay, ThePrioritiesDialogShowsThreeLayersOneUnchecked)
{
    DisplayStage stage;
    if (!stage.skip.empty())
        MRV_SKIP_UNLESS_CI(stage.skip);
    const std::string dump = stage.file("screen.xwd");
    const ShownRun run = ShowAndClose(stage, {MRV_PAINTER_APP, "priorities"}, dump);
    ASSERT_TRUE(run.started);
    const std::string& said = run.said;
    const XwdImage& screen = run.screen;
    EXPECT_EQ(run.exitCode, 0u) << said;
    ASSERT_TRUE(run.taken) << said;
    RECT dialog{};
    ASSERT_TRUE(ParseSaidRect(said, "PRIORITIES", &dialog)) << said;
    const std::vector<std::string> rows = ChooserSaidLines(said, "ROW");
    ASSERT_EQ(rows.size(), 3u) << said;
    int unchecked = 0;
    for (const std::string& row : rows)
    {
        std::string checked;
        const RECT box = ChooserSaidRect(row, &checked);
        SCOPED_TRACE(row);
        if (checked == "1")
            EXPECT_GT(ChooserDarkPixels(screen, box), 5);
        else
        {
            ++unchecked;
            // The sunken frame's dark edge, but no tick inside it.
            const RECT inside{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
            EXPECT_EQ(ChooserDarkPixels(screen, inside), 0);
        }
    }
    EXPECT_EQ(unchecked, 1);
    EXPECT_TRUE(KeepScreenshot(dump, "painter-priorities.png", CropOf(dialog)));
}
