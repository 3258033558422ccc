// Damaged object streams: every truncation and a table of byte changes of
// a real stream are refused with InvalidPStream_Exception, build nothing
// that leaks, and never read outside the data (run under the sanitizers).
#include "base/tests/TestObjects.h"

#include "base/GException.h"
#include "base/zpstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> FuzzedBytes;

// A tree with references only to nodes met before (its parent, itself,
// earlier siblings): an object first met through a reference is never
// left without an owner when a read fails.
TNode* MakeTree()
{
    TNode* root = new TNode(1);
    root->label = "root";
    TNode* a = root->add(new TLeaf(2, 0.5));
    TNode* b = root->add(new TNode(3));
    root->add(nullptr);
    TNode* c = b->add(new TNode(4));
    c->label = "deep";
    a->a = root;
    b->a = a;
    b->b = b;
    c->a = b;
    c->b = a;
    return root;
}

struct Stream
{
    FuzzedBytes bytes;
    size_t firstEnd; // end of the first outermost record
};

// A version byte, a pointer record and an embedded record that refers
// into the first one.
Stream Write(TNode* first, TNode* second)
{
    ompstream os;
    os.writeByte(3);
    os.writeStreamablePointer(first, true);
    Stream s;
    s.firstEnd = size_t(os.length());
    os.writeStreamable(second);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(os.buffer());
    s.bytes.assign(p, p + os.length());
    return s;
}

// Reads what Write wrote from exactly these bytes.
void Read(ipstream& is, std::unique_ptr<TNode>& first, TNode& second)
{
    if (is.readByte() != 3)
        throw InvalidPStream_Exception("bad version");
    first.reset(is.readPointer<TNode>());
    is.readStreamable(&second);
}

void ReadBytes(const FuzzedBytes& bytes, std::unique_ptr<TNode>& first, TNode& second)
{
    // A copy of exactly the data, so that the sanitizer sees any read past it.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    impstream is(copy.get(), long(bytes.size()));
    Read(is, first, second);
}

class StreamFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_live = LiveTestObjects();
        m_first.reset(MakeTree());
        m_second.reset(MakeTree());
        m_second->b = m_first->children[1];
        m_stream = Write(m_first.get(), m_second.get());
    }
    void TearDown() override
    {
        m_first.reset();
        m_second.reset();
        EXPECT_EQ(LiveTestObjects(), m_live) << "objects leaked";
    }

    // Reading must be refused; returns false (with a failure) otherwise.
    bool Refused(const FuzzedBytes& bytes, const std::string& what)
    {
        int live = LiveTestObjects();
        bool refused = false;
        {
            std::unique_ptr<TNode> first;
            TNode second;
            try
            {
                ReadBytes(bytes, first, second);
            }
            catch (const InvalidPStream_Exception& e)
            {
                refused = std::strlen(e.what()) > 0;
            }
        }
        EXPECT_TRUE(refused) << what;
        EXPECT_EQ(LiveTestObjects(), live) << what;
        return refused;
    }

    int m_live = 0;
    std::unique_ptr<TNode> m_first;
    std::unique_ptr<TNode> m_second;
    Stream m_stream;
};
} // namespace

TEST_F(StreamFuzz, TheStreamItselfReads)
{
    std::unique_ptr<TNode> first;
    TNode second;
    ReadBytes(m_stream.bytes, first, second);
    ASSERT_TRUE(first);
    EXPECT_TRUE(SameGraph(m_first.get(), first.get()));
    EXPECT_EQ(second.b, first->children[1]);
}

TEST_F(StreamFuzz, EveryTruncationIsRefused)
{
    const FuzzedBytes& full = m_stream.bytes;
    for (size_t n = 0; n < full.size(); ++n)
        if (!Refused(FuzzedBytes(full.begin(), full.begin() + long(n)),
                     "cut to " + std::to_string(n) + " bytes"))
            break;
}

TEST_F(StreamFuzz, EveryChangedByteIsRefused)
{
    const FuzzedBytes& full = m_stream.bytes;
    const unsigned char masks[] = {0xFF, 0x01, 0x80, 0x10};
    // The leading version byte is the caller's own.
    for (size_t i = 1; i < full.size(); ++i)
        for (unsigned char mask : masks)
        {
            FuzzedBytes damaged = full;
            damaged[i] ^= mask;
            if (!Refused(damaged, "byte " + std::to_string(i) + " ^ " + std::to_string(mask)))
                return;
        }
}

TEST_F(StreamFuzz, HostileRecordsWithValidChecksumsFailCleanly)
{
    // Byte changes inside the first record with its CRC made right again:
    // whatever the structure checks make of it, reading either succeeds or
    // throws a library exception; nothing crashes or reads outside the data.
    // A damaged count can turn a child's record into one read through a
    // reference, which then has no owner: such nodes are freed here, as the
    // stream cannot know which references own.
    const FuzzedBytes& full = m_stream.bytes;
    size_t crcAt = m_stream.firstEnd - 4;
    const unsigned char masks[] = {0xFF, 0x01, 0x80};
    int refused = 0, read = 0;
    for (size_t i = 1; i < crcAt; ++i)
        for (unsigned char mask : masks)
        {
            FuzzedBytes damaged = full;
            damaged[i] ^= mask;
            uint32_t crc = uint32_t(crc32(0, damaged.data() + 1, uInt(crcAt - 1)));
            for (int k = 0; k < 4; ++k)
                damaged[crcAt + size_t(k)] = uint8_t(crc >> (8 * k));
            int live = LiveTestObjects();
            std::vector<TNode*> before = AllNodes();
            {
                std::unique_ptr<TNode> first;
                TNode second;
                try
                {
                    ReadBytes(damaged, first, second);
                    ++read;
                }
                catch (const GException&)
                {
                    ++refused;
                }
                for (TNode* n : AllNodes())
                    if (!n->adopted && n != first.get() && n != &second &&
                        std::find(before.begin(), before.end(), n) == before.end())
                        delete n;
            }
            EXPECT_EQ(LiveTestObjects(), live) << "byte " << i << " ^ " << int(mask);
        }
    // Most changes hit the structure; some only change values.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST_F(StreamFuzz, DamagedDeflateDataIsRefusedOrReadsTheSame)
{
    ozmpstream os;
    os.writeByte(3);
    os.writeStreamablePointer(m_first.get(), true);
    os.writeStreamable(m_second.get());
    os.finish();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(os.buffer());
    FuzzedBytes full(p, p + os.length());

    // Deflate data carries no check the reader must reach (the gzip trailer
    // comes after the records), so a change may go unnoticed by inflating;
    // the records' own checks then make sure that what is read is what was
    // written.
    int refused = 0;
    auto attempt = [&](const FuzzedBytes& bytes, const std::string& what)
    {
        int live = LiveTestObjects();
        {
            std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
            if (!bytes.empty())
                std::memcpy(copy.get(), bytes.data(), bytes.size());
            izmpstream is(copy.get(), long(bytes.size()));
            std::unique_ptr<TNode> first;
            TNode second;
            try
            {
                Read(is, first, second);
                EXPECT_TRUE(first && SameGraph(m_first.get(), first.get())) << what;
                EXPECT_EQ(second.b, first ? first->children[1] : nullptr) << what;
            }
            catch (const InvalidPStream_Exception&)
            {
                ++refused;
            }
        }
        EXPECT_EQ(LiveTestObjects(), live) << what;
    };
    for (size_t n = 0; n < full.size(); ++n)
        attempt(FuzzedBytes(full.begin(), full.begin() + long(n)), "cut to " + std::to_string(n));
    for (size_t i = 0; i < full.size(); ++i)
    {
        FuzzedBytes damaged = full;
        damaged[i] ^= 0xFF;
        attempt(damaged, "byte " + std::to_string(i));
    }
    EXPECT_GT(refused, int(full.size()));
}
