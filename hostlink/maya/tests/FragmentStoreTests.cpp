// The A-buffer's fragment store: the pools' blocks, the resolution of an
// object's side of a pixel, and the order in which resolved elements are
// filed into the application's frame.
#include "hostlink/maya/FragmentStore.h"

#include <gtest/gtest.h>

namespace
{
using comm::CABufferElement;
using comm::MakeColourWord;

CABufferElement Element(float depth, unsigned transparency)
{
    CABufferElement element;
    element.colour = MakeColourWord(1, 2, 3, transparency);
    element.depth = depth;
    return element;
}

std::vector<float> Depths(const comm::CABufferPixel& pixel)
{
    std::vector<float> depths;
    for (const CABufferElement& element : pixel)
        depths.push_back(element.depth);
    return depths;
}

TEST(MayaFragments, ABlockHolds256NodesAndClearingStartsANewFirstBlock)
{
    maya::CFragmentGrid& grid = maya::FragmentGrid();
    grid.Reset(1, 1);
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 0u);
    for (int i = 0; i < 256; ++i)
        grid.AddSample(0, 0, 7, 0, 0, float(-i));
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 1u);
    EXPECT_EQ(maya::BucketPool().BlockCount(), 1u);
    grid.AddSample(0, 0, 7, 0, 0, -300);
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 2u);
    EXPECT_EQ(maya::ListPool().BlockCount(), 1u); // one object, one side
    grid.Clear();
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 0u);
    grid.Reset(1, 1);
    grid.AddSample(0, 0, 7, 0, 0, 0);
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 1u);
    grid.Clear();
}

TEST(MayaFragments, AnObjectsSideResolvesToItsMeanColourAndTransparency)
{
    struct Case
    {
        std::vector<std::uint32_t> colours;
        std::uint32_t samples;
        std::uint32_t resolved;
    };
    const Case cases[] = {
        // 10.5 rounds up; e = 0.5, (1 - 0.5) x 255 = 127.5 goes down.
        {{MakeColourWord(10, 20, 30, 0), MakeColourWord(11, 20, 30, 255)},
         0,
         MakeColourWord(11, 20, 30, 127)},
        // Two opaque fragments of four samples cover half the pixel.
        {{MakeColourWord(200, 0, 0, 0), MakeColourWord(200, 0, 0, 0)},
         4,
         MakeColourWord(200, 0, 0, 127)},
        {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        maya::CFragmentList list;
        for (std::uint32_t colour : c.colours)
            list.AddFragment(colour, -1);
        EXPECT_EQ(list.Resolve(c.samples), c.resolved);
    }
    maya::FragmentPool().ReleaseAll();
}

TEST(MayaFragments, ElementsAreFiledNearestFirstAndNothingStaysBehindAnOpaqueOne)
{
    comm::CABufferFrame frame(1, 1);
    const comm::CABufferPixel& pixel = frame.At(0, 0);
    maya::InsertResolved(frame, Element(-5, 100), 0, 0);
    maya::InsertResolved(frame, Element(-9, 100), 0, 0);
    maya::InsertResolved(frame, Element(-9, 50), 0, 0); // at the last one's depth: behind it
    EXPECT_EQ(Depths(pixel), (std::vector<float>{-5, -9, -9}));
    EXPECT_EQ(comm::FourthOf(pixel.Back().colour), 50u);
    maya::InsertResolved(frame, Element(-2, 100), 0, 0);
    maya::InsertResolved(frame, Element(-7, 0), 0, 0); // opaque: the farther ones go
    EXPECT_EQ(Depths(pixel), (std::vector<float>{-2, -5, -7}));
    maya::InsertResolved(frame, Element(-8, 100), 0, 0); // behind the opaque one: dropped
    EXPECT_EQ(Depths(pixel), (std::vector<float>{-2, -5, -7}));
    maya::InsertResolved(frame, Element(-1, 0), 0, 0);
    EXPECT_EQ(Depths(pixel), (std::vector<float>{-1}));
}

TEST(MayaFragments, TheReadOutResolvesEachObjectAndSideAndFlipsTheRows)
{
    maya::CFragmentGrid& grid = maya::FragmentGrid();
    grid.Reset(2, 3);
    // Bottom row, left: one object seen from both sides, and another.
    grid.AddSample(0, 0, 1, 0, MakeColourWord(10, 20, 30, 0), -4);
    grid.AddSample(0, 0, 1, 0, MakeColourWord(11, 20, 30, 255), -3);
    grid.AddSample(0, 0, 1, 1, MakeColourWord(0, 0, 0, 128), -6);
    grid.AddSample(0, 0, 2, 0, MakeColourWord(0, 0, 0, 200), -1);
    grid.AddSample(5, 0, 2, 0, 0, -1); // outside: nothing
    grid.AddSample(1, 2, 3, 0, MakeColourWord(9, 9, 9, 0), -2);
    comm::CABufferFrame frame(2, 3);
    grid.ReadOut(frame);
    const comm::CABufferPixel& bottomLeft = frame.At(0, 2);
    EXPECT_EQ(Depths(bottomLeft), (std::vector<float>{-1, -3, -6}));
    EXPECT_EQ(bottomLeft[1].colour, MakeColourWord(11, 20, 30, 127));
    EXPECT_EQ(bottomLeft[1].tag, -1);
    EXPECT_EQ(Depths(frame.At(1, 0)), (std::vector<float>{-2}));
    EXPECT_TRUE(frame.At(0, 0).Empty());
    EXPECT_EQ(maya::FragmentPool().BlockCount(), 0u);
}
} // namespace
