// Messages that lie about their sizes. Each is refused with an error and
// allocates nothing larger than its own bytes: CTest runs this suite once
// more under a small address-space limit (and the sanitized build under a
// small allocation limit), where a large allocation would fail the test.
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace comm;

namespace
{
using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::int32_t v)
{
    std::uint8_t w[4];
    StoreInt32(w, v);
    b.insert(b.end(), w, w + 4);
}

/// A message of one chunk that holds `items`.
Bytes OneChunk(const Bytes& items)
{
    // The framing is the number of chunks, then for a chunk its capacity, its used count and the
    // used bytes. The capacity is only announced: the unused part is not sent. The framing here is
    // truthful, so a lie in `items` gets as far as the record that reads it.
    Bytes b;
    Put(b, 1);
    Put(b, kDefaultChunkSize);
    Put(b, std::int32_t(items.size()));
    b.insert(b.end(), items.begin(), items.end());
    return b;
}

Bytes Ints(std::initializer_list<std::int32_t> values)
{
    Bytes b;
    for (std::int32_t v : values)
        Put(b, v);
    return b;
}

template <class T> std::function<void(CMessageArchive&)> Reads()
{
    // The record starts out as a new one on each call, so a refusal comes from the message and not
    // from something read before.
    return [](CMessageArchive& a)
    {
        T record;
        a.ReadObject(record);
    };
}

/// Nodes nested `depth` deep, each the only child of the one above.
Bytes NestedNodes(int depth)
{
    Bytes b;
    for (int i = 0; i < depth; ++i)
    {
        // The last number is the count of children: 1 for a node with another below it and 0 for
        // the deepest, so a depth of 3 gives 1, 1, 0. A child's bytes follow its parent's
        // directly, and joining the nodes end to end is enough to nest them.
        const Bytes node = Ints({1, 100, kNullObject, 0, 0, i + 1 < depth ? 1 : 0});
        b.insert(b.end(), node.begin(), node.end());
    }
    return b;
}

// For lies that ReadMessage itself has to refuse. It throws nothing, so if such a message were let
// through, the EXPECT_THROW at the end of the loop would fail.
const std::function<void(CMessageArchive&)> kNothing = [](CMessageArchive&) {};
} // namespace

TEST(HostileMessages, EachLieIsRefusedBeforeItIsBelieved)
{
    // Several rows aim at the arithmetic behind a size check. 65536 x 65536 is 2^32, which wraps
    // to 0 in 32 bits, and so do 2^30 fragments of twelve bytes. -4096 x -4096 has a positive
    // product, so the sign must be checked before multiplying. A million frames of 0 x 7 need no
    // pixel bytes at all, so the frame count needs a bound of its own. The keys are given as bytes
    // because the flag takes a single one: 1, then 0x20000000, which is 2^29.
    const struct
    {
        const char* what;
        Bytes wire;
        std::function<void(CMessageArchive&)> read;
        std::size_t limit;
    } cases[] = {
        {"a used count above the capacity", Ints({1, 4, 8, 1, 2}), kNothing, kLargestMessage},
        {"a negative used count", Ints({1, 4, -1}), kNothing, kLargestMessage},
        {"a message above the receiver's limit", OneChunk(Bytes(32, 0)), kNothing, 16},
        {"a chunk of 2 GiB of which 10 bytes come", Ints({1, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0}),
         kNothing, kLargestMessage},
        {"2 billion chunks of which none comes", Ints({0x7FFFFFFF}), kNothing, kLargestMessage},
        {"no chunk", Ints({0}), kNothing, kLargestMessage},
        {"a text of 0x7FFFFFFF bytes", OneChunk(Ints({0x7FFFFFFF, 0})),
         [](CMessageArchive& a) { a.ReadString(); }, kLargestMessage},
        {"a text of -1 bytes", OneChunk(Ints({-1, 0})), [](CMessageArchive& a) { a.ReadString(); },
         kLargestMessage},
        {"a point array of 2^30 points", OneChunk(Ints({MultiValue::PointArray, 1 << 30, 0})),
         Reads<MultiValue>(), kLargestMessage},
        {"a triangle array of -5", OneChunk(Ints({MultiValue::TriangleArray, -5})),
         Reads<MultiValue>(), kLargestMessage},
        {"a block of 2^31 - 1 parameters", OneChunk(Ints({0x7FFFFFFF, 1, 2})),
         Reads<SceneObjectParamBlock>(), kLargestMessage},
        {"keys of 2^29 frames", OneChunk(Bytes{1, 0, 0, 0, 0x20}), Reads<SceneObjectParam>(),
         kLargestMessage},
        {"a depth buffer of 1000 frames of 1000 x 1000", OneChunk(Ints({1000, 1000, 1000, 0, 0})),
         Reads<CZBuffer>(), kLargestMessage},
        {"a coverage buffer of 65536 x 65536", OneChunk(Ints({1, 65536, 65536, 0})),
         Reads<CABuffer>(), kLargestMessage},
        {"a million frames without pixels", OneChunk(Ints({1000000, 0, 7})), Reads<CZBuffer>(),
         kLargestMessage},
        {"a negative width and height", OneChunk(Ints({1, -4096, -4096, 0})), Reads<CZBuffer>(),
         kLargestMessage},
        {"a coverage pixel of 2^30 fragments", OneChunk(Ints({1, 1, 1, 1 << 30, 0})),
         Reads<CABuffer>(), kLargestMessage},
        {"a shadow map of 65536 x 65536", OneChunk(Ints({65536, 65536, 0, 0})),
         Reads<CShadowBuffer>(), kLargestMessage},
        {"a shadow info of 2^28 sets", OneChunk(Ints({0, 1 << 28, 0})), Reads<CShadowInfo>(),
         kLargestMessage},
        {"a name list of 2^31 - 1 names", OneChunk(Ints({0x7FFFFFFF, 0})), Reads<CNameList>(),
         kLargestMessage},
        {"a connection list of 2^30 clients", OneChunk(Ints({1 << 30, 0})),
         Reads<CConnectionList>(), kLargestMessage},
        {"a node of 2^31 - 1 children", OneChunk(Ints({1, 100, 0, 0, 0, 0x7FFFFFFF})),
         Reads<CSceneObjectNode>(), kLargestMessage},
        {"objects nested 65 deep", OneChunk(NestedNodes(kMostNodeDepth + 1)),
         Reads<CSceneObjectNode>(), kLargestMessage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryTransport transport(c.wire);
        CReceiveLimits limits;
        limits.largestMessage = c.limit;
        std::string error;
        std::unique_ptr<CMessageArchive> message = ReadMessage(transport, limits, &error);
        // A lie may be refused at either stage: by the framing, which gives no message and an
        // error text, or by the record, which throws. This test accepts both and does not check
        // which one it was.
        if (!message)
        {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_THROW(c.read(*message), ESceneException);
    }
}

TEST(HostileMessages, TruthfulNeighboursOfTheLiesAreTaken)
{
    // A chunk may announce far more than it uses: only its bytes are kept.
    CMemoryTransport large(Ints({1, 0x7FFFFFFF, 4, 5}));
    std::unique_ptr<CMessageArchive> message = ReadMessage(large);
    ASSERT_TRUE(message);
    // The size counts the used bytes, 4, and not the announced capacity.
    EXPECT_EQ(message->Size(), 4u);
    EXPECT_EQ(message->ReadInt32(), 5);

    // Objects nested as deep as the limit are read.
    CMemoryTransport nested(OneChunk(NestedNodes(kMostNodeDepth)));
    // One level fewer than the nest refused above, so the two tests together fix the limit to the
    // exact depth.
    message = ReadMessage(nested);
    ASSERT_TRUE(message);
    CSceneObjectNode node;
    EXPECT_NO_THROW(message->ReadObject(node));

    // A message exactly at the limit, and one that says it is empty.
    CMemoryTransport atLimit(OneChunk(Bytes(16, 0)));
    CReceiveLimits limits;
    limits.largestMessage = 16;
    // The limit is inclusive: 16 bytes pass under a limit of 16.
    EXPECT_TRUE(ReadMessage(atLimit, limits));
    CMemoryTransport empty(Ints({1, 524288, 0}));
    message = ReadMessage(empty);
    // A message of no bytes is still a message. Null is kept for a refusal, so a caller can tell
    // the two apart.
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Size(), 0u);
}

// A refusal names what it refused and the value found: the count that the
// message cannot hold, the size a message would grow to.
TEST(HostileMessages, ARefusalNamesTheFieldAndTheValue)
{
    // These rows all have truthful framing, so the refusal has to come from the record being read.
    // For the negative sizes the text names -4096 itself and not a product, which shows that the
    // single value is checked.
    const struct
    {
        const char* what;
        Bytes wire;
        std::function<void(CMessageArchive&)> read;
        const char* said;
    } cases[] = {
        {"a text of 0x7FFFFFFF bytes", OneChunk(Ints({0x7FFFFFFF, 0})),
         [](CMessageArchive& a) { a.ReadString(); },
         "CMessageArchive: count 2147483647 does not fit the message"},
        {"a text of -1 bytes", OneChunk(Ints({-1, 0})), [](CMessageArchive& a) { a.ReadString(); },
         "CMessageArchive: count -1 does not fit the message"},
        {"a triangle array of -5", OneChunk(Ints({MultiValue::TriangleArray, -5})),
         Reads<MultiValue>(), "CMessageArchive: count -5 does not fit the message"},
        {"a negative width and height", OneChunk(Ints({1, -4096, -4096, 0})), Reads<CZBuffer>(),
         "CMessageArchive: count -4096 does not fit the message"},
        {"a million frames without pixels", OneChunk(Ints({1000000, 0, 7})), Reads<CZBuffer>(),
         "CMessageArchive: count of empty frames 1000000 does not fit the message"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryTransport transport(c.wire);
        std::string error;
        std::unique_ptr<CMessageArchive> message = ReadMessage(transport, CReceiveLimits(), &error);
        ASSERT_TRUE(message) << error;
        try
        {
            c.read(*message);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "taken";
        }
        catch (const ESceneException& e)
        {
            EXPECT_EQ(e.Message(), c.said);
        }
    }

    // Records that would take the message past its largest size.
    CMessageArchive out;
    // These four bytes are part of the expected size: 2^30 records of 8 bytes are 8589934592, and
    // with them 8589934596.
    out.WriteInt32(7);
    try
    {
        // The callback fills nothing, because the refusal has to come before any room is made or
        // any record written. The product does not fit 32 bits, so the size has to be worked out
        // in a wider type for the text to be right.
        out.WriteRecords(std::size_t(1) << 30, 8, [](std::uint8_t*, std::size_t) {});
        ADD_FAILURE() << "written";
    }
    catch (const ESceneException& e)
    {
        EXPECT_EQ(e.Message(), "CMemoryStream: message size 8589934596 is beyond 2147483647 "
                               "bytes, the most a message holds");
    }
}
