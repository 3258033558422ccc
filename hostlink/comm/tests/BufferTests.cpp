// Render parameters, shadow records, and depth and coverage buffers.
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/tests/RecordChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace comm;

namespace
{
using commtest::BytesOf;
using commtest::ReadFrom;

// Checks the render records and buffers by writing them into messages and reading them back, often
// into an object that already holds other data, so that anything left over shows. Some tests
// compare the bytes themselves, or the address of the storage, where the values alone would not
// tell the difference. This helper gives three consecutive components, so Vector(10) is (10, 11,
// 12), and the vectors made with it can be told apart by their first component.
uniVector3D Vector(double x)
{
    return uniVector3D(x, x + 1, x + 2);
}
} // namespace

TEST(RenderRecords, AProjectionSetKeepsItsVectorsThoughTheThirdTravelsFirst)
{
    CShadowProjParamSet set;
    EXPECT_EQ(BytesOf(set).size(), std::size_t(kShadowProjParamSetBytes));
    set.first = Vector(1);
    set.second = Vector(10);
    set.third = Vector(100);
    set.value = 3;
    set.depthOffset = 0.25;
    set.map = CShadowBuffer(2, 1);
    // Only the second of the two depths is set, and -4.5 is exact as a float, so the comparison
    // after reading needs no tolerance.
    set.map.At(1, 0) = -4.5f;
    const std::vector<std::uint8_t> bytes = BytesOf(set);
    // After the value, the projection, the map (8 + 8 bytes) and the two
    // doubles come the first, third and second vectors.
    const std::size_t vectors = 4 + 128 + 16 + 16;
    // The vectors start at byte 164 and take 24 bytes each. The first components at 164, 188 and
    // 212 are therefore 1, 100 and 10. The round trip below could not show this order, since a
    // writer and a reader that agreed on another would pass it too.
    EXPECT_EQ(LoadDouble(bytes.data() + vectors), 1.0);
    EXPECT_EQ(LoadDouble(bytes.data() + vectors + 24), 100.0);
    EXPECT_EQ(LoadDouble(bytes.data() + vectors + 48), 10.0);
    CShadowProjParamSet back;
    ReadFrom(set, back);
    EXPECT_EQ(back.first, set.first);
    EXPECT_EQ(back.second, set.second);
    EXPECT_EQ(back.third, set.third);
    EXPECT_EQ(back.map.At(1, 0), -4.5f);
    EXPECT_EQ(back.depthOffset, 0.25);
}

TEST(RenderRecords, RenderParametersOfEachTypeCarryWhatTheTypeNeeds)
{
    CClientRenderParams params;
    params.firstFrame = 3;
    params.lastFrame = 7;
    const std::vector<std::uint8_t> viewport = BytesOf(params.viewport);
    // Three little-endian int32s: render type 0, first frame 3 and last frame 7. The comparison
    // also shows that nothing follows the viewport for this type.
    std::vector<std::uint8_t> picture = {0, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0};
    picture.insert(picture.end(), viewport.begin(), viewport.end());
    EXPECT_EQ(BytesOf(params), picture);

    // A count of 0 leaves none of the five descriptions held before.
    CClientRenderParams held;
    held.renderType = kRenderShadowMaps;
    held.lights.resize(5);
    CClientRenderParams noLights;
    noLights.renderType = kRenderShadowMaps;
    noLights.firstShadowValue = 512;
    ReadFrom(noLights, held);
    EXPECT_TRUE(held.lights.empty());
    EXPECT_EQ(held.firstShadowValue, 512);
    // Reading resets the record, which empties the viewport's parameters, so this 320 has to come
    // from the message.
    EXPECT_EQ(held.viewport.Block().Param("XRes").ValueForFrame(0).AsInt(), 320);

    CClientRenderParams shadows;
    shadows.renderType = kRenderWithShadowMaps;
    // The first info stays empty and the second holds three sets, so the reader must take each
    // info's own count of sets to find the next one.
    shadows.shadowInfos.resize(2);
    shadows.shadowInfos[1].name = "Sun";
    shadows.shadowInfos[1].sets.resize(3);
    shadows.shadowDouble = 0.5;
    CClientRenderParams shadowsBack;
    ReadFrom(shadows, shadowsBack);
    ASSERT_EQ(shadowsBack.shadowInfos.size(), 2u);
    EXPECT_EQ(shadowsBack.shadowInfos[1].name, "Sun");
    EXPECT_EQ(shadowsBack.shadowInfos[1].sets.size(), 3u);
    EXPECT_EQ(shadowsBack.shadowDouble, 0.5);

    // Reset empties the viewport's parameters and the lists, no more.
    shadowsBack.Reset();
    EXPECT_EQ(shadowsBack.viewport.Block().Size(), 0u);
    EXPECT_EQ(shadowsBack.viewport.Type(), kViewport);
    EXPECT_TRUE(shadowsBack.shadowInfos.empty());
    EXPECT_EQ(shadowsBack.renderType, kRenderWithShadowMaps);
}

TEST(RenderRecords, ShadowRecordsReadAgainHoldOnlyWhatCameLast)
{
    CShadowInfo first;
    first.sets.resize(4);
    CShadowInfo second;
    second.name = "Spot";
    second.sets.resize(1);
    CShadowInfo info;
    ReadFrom(first, info);
    // The same object is read into twice. A reader that appended would end with 4 + 1 = 5 sets
    // instead of 1.
    ReadFrom(second, info);
    EXPECT_EQ(info.name, "Spot");
    EXPECT_EQ(info.sets.size(), 1u);

    CShadowBuffer map;
    ReadFrom(CShadowBuffer(4, 4), map);
    EXPECT_EQ(map.Depths().size(), 16u);
    ReadFrom(CShadowBuffer(), map);
    EXPECT_EQ(map.Width(), 0);
    EXPECT_TRUE(map.Depths().empty());
    // A size with no values, at the end of a message.
    ReadFrom(CShadowBuffer(3, 0), map);
    EXPECT_EQ(map.Width(), 3);
    CZBuffer noPixels;
    // With a width of 0 there are no pixels to carry, yet the frame count of 2 must still arrive.
    ReadFrom(CZBuffer(0, 5, 2), noPixels);
    EXPECT_EQ(noPixels.FrameCount(), 2);
}

TEST(Buffers, DepthBuffersReadInPlaceOnlyWhenOfTheSameSize)
{
    CZBuffer buffer(3, 2, 3);
    // The address is taken before reading. Finding it again afterwards shows that the first frame
    // kept its allocation when only the number of frames fell from 3 to 2.
    const ZBufferElement* storage = buffer[0].Elements().data();
    CZBuffer fewer(3, 2, 2);
    // The last pixel of the last frame, so a read that stopped early would miss it.
    fewer[1].At(2, 1) = {0x11223344u, -8.0f};
    ReadFrom(fewer, buffer);
    EXPECT_EQ(buffer.FrameCount(), 2);
    EXPECT_EQ(buffer[0].Elements().data(), storage);
    EXPECT_EQ(buffer[1].At(2, 1), (ZBufferElement{0x11223344u, -8.0f}));

    // Here the width and height differ, so the old layout cannot serve: x = 4 exists only in the
    // new frame.
    CZBuffer other(5, 1, 1);
    other[0].At(4, 0).depth = -3.0f;
    ReadFrom(other, buffer);
    EXPECT_EQ(buffer.FrameCount(), 1);
    EXPECT_EQ(buffer.Width(), 5);
    EXPECT_EQ(buffer[0].At(4, 0).depth, -3.0f);
    EXPECT_EQ(buffer[0].At(0, 0), ZBufferElement()); // colour 0, no surface

    CABuffer coverage(2, 2, 2);
    // The fragments end up in the order 2, 1, 3, because the second goes in at the front. The
    // order must survive the message as well as the contents.
    coverage[1].At(0, 1).Append({1, -1.0f, -1});
    coverage[1].At(0, 1).InsertFront({2, -0.5f, -1});
    coverage[1].At(0, 1).Append({3, -9.0f, 4});
    CABuffer coverageBack(7, 7, 1);
    // A fragment at a place outside the 2 x 2 frames that are read over it.
    coverageBack[0].At(6, 6).Append({9, -1.0f, -1});
    ReadFrom(coverage, coverageBack);
    ASSERT_EQ(coverageBack.FrameCount(), 2);
    EXPECT_EQ(coverageBack[1].At(0, 1), coverage[1].At(0, 1));
    EXPECT_EQ(coverageBack[1].At(0, 1)[0].colour, 2u);
    EXPECT_TRUE(coverageBack[0].At(1, 1).Empty());
}

TEST(Buffers, BuffersLargerThanAChunkComeBackWhole)
{
    // Records cross the chunks' ends at every offset the sizes give.
    CABuffer coverage(301, 299, 1);
    CZBuffer depth(301, 299, 2);
    std::uint32_t n = 0;
    for (int y = 0; y < 299; ++y)
        for (int x = 0; x < 301; ++x, ++n)
        {
            // Pixel n gets n % 5 fragments, so the records vary in length. Pixel 7, for example,
            // gets two, with colours 217 and 218 and depths -7 and -8.
            for (std::uint32_t k = 0; k < n % 5; ++k)
                coverage[0].At(x, y).Append({n * 31 + k, -float(n + k), std::int32_t(k)});
            // Even pixels go to frame 0 and odd ones to frame 1; the others keep their default
            // value, so mixing up the frames would show.
            depth[int(n % 2)].At(x, y) = {n, -float(n)};
        }
    CMessageArchive message;
    message.WriteObject(coverage).WriteObject(depth);
    // Guards the test itself: in a message of few chunks, hardly any records would cross an end.
    ASSERT_GT(message.Stream().ChunkCount(), 4u);
    CABuffer coverageBack;
    CZBuffer depthBack;
    // Read in the order written. The second buffer starts where the first stopped, and nothing may
    // remain after both.
    message.ReadObject(coverageBack).ReadObject(depthBack);
    EXPECT_EQ(message.Remaining(), 0u);
    EXPECT_TRUE(coverageBack[0].Pixels() == coverage[0].Pixels());
    EXPECT_TRUE(depthBack[0].Elements() == depth[0].Elements());
    EXPECT_TRUE(depthBack[1].Elements() == depth[1].Elements());
}

TEST(Buffers, ABufferGoesOutChunkByChunkAsTheWholeMessageWouldGo)
{
    // Chunks of 64 bytes; sizes below, at and past a chunk's end, and a
    // whole number of chunks, each sent as the buffer is written and as the
    // message written first. Chunks large enough that the depths complete
    // them where they lie: past three chunks, and two chunks exactly.
    for (const auto& [width, height, frames, chunk] : {std::tuple{1, 1, 1, 64},
                                                       {2, 3, 2, 64},
                                                       {3, 4, 1, 64},
                                                       {4, 4, 1, 64},
                                                       {13, 7, 3, 64},
                                                       {64, 64, 2, 32768},
                                                       {64, 64, 2, 32774}})
    {
        SCOPED_TRACE(testing::Message()
                     << width << " x " << height << " x " << frames << ", chunks of " << chunk);
        // In the last case the depths take 64 x 64 x 2 x 8 = 65536 bytes and the three sizes 12
        // more, which makes 65548, or exactly two chunks of 32774.
        CZBuffer depth(width, height, frames);
        CABuffer coverage(width, height, frames);
        std::uint32_t n = 0;
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, ++n)
                {
                    depth[f].At(x, y) = {n * 7, -float(n)};
                    // Pixels get 0, 1 or 2 fragments in turn. The very first gets none, so the 1 x
                    // 1 x 1 coverage buffer consists of one empty pixel.
                    for (std::uint32_t k = 0; k < n % 3; ++k)
                        coverage[f].At(x, y).Append({n + k, -float(k), std::int32_t(n)});
                }
        // The casts give both elements one pointer type, without which the braced list has no type
        // to deduce.
        for (const CStreamable* buffer :
             {static_cast<const CStreamable*>(&depth), static_cast<const CStreamable*>(&coverage)})
        {
            CMessageArchive whole(chunk);
            whole.WriteObject(*buffer);
            // The size computed from the buffer must equal what writing it really produces, for
            // every shape in the list.
            EXPECT_EQ(buffer->WireSize(), std::int64_t(whole.Size()));
            CMemoryTransport asMessage, asRecord;
            ASSERT_TRUE(WriteMessage(asMessage, whole));
            ASSERT_TRUE(WriteMessage(asRecord, *buffer, chunk));
            EXPECT_EQ(asRecord.Written(), asMessage.Written());
        }
    }
}

TEST(Buffers, AccessOutsideAFrameOrBufferNamesIt)
{
    CZBuffer depth(2, 2, 1);
    CABuffer coverage(2, 2, 1);
    CShadowBuffer map(2, 2);
    // Each index is -1 or one past the end. At(2, 0) matters most: in a 2 x 2 frame stored row by
    // row it would land on element 2 of 4, so a check of the combined index alone would let it
    // pass.
    commtest::ExpectRefusals({
        {[&] { depth[0].At(2, 0); }, "ZBufferFrame::At: invalid index"},
        {[&] { depth[0].At(0, -1); }, "ZBufferFrame::At: invalid index"},
        {[&] { depth[1]; }, "CZBuffer::operator[]: invalid index"},
        {[&] { coverage[0].At(0, 2); }, "CABufferFrame::At: invalid index"},
        {[&] { coverage[-1]; }, "CABuffer::operator[]: invalid index"},
        {[&] { map.At(-1, 0); }, "CShadowBuffer::At: invalid index"},
    });
}
