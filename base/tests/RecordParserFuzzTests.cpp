// The object-record parser itself under damaged input. A record's CRC
// refuses any damage before the parser runs, so these tests make the CRC
// right again after each change: every byte flip and every cut of a
// multi-object record must then be refused with an InvalidPStream_Exception
// (or read into a graph without dangling pointers), never crash or read
// outside the data (sanitizer build), and a failed read must leave nothing
// behind. Also: objects first met through a non-owning pointer are freed
// when the read fails before their owner takes them.
#include "base/tests/TestObjects.h"

#include "base/GCollection.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// A node whose read fails for the value 13, after reading its fields.
class TFailing : public TNode
{
public:
    TFailing() = default;
    explicit TFailing(int v) : TNode(v) {}
    void read(ipstream& is) override
    {
        TNode::read(is);
        if (value == 13)
            throw InvalidPStream_Exception("unlucky node");
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(TFailing, TNode, nullptr)

namespace
{
Bytes Record(const GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(os.buffer());
    return Bytes(p, p + os.length());
}

uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// The CRC that ends an outermost record, made right for its bytes.
void Reseal(Bytes& b)
{
    Put32(b, b.size() - 4, uint32_t(crc32(0, b.data(), uInt(b.size() - 4))));
}

// Where the payload length of the outermost record stands: after the tag,
// the class name and the identity.
size_t LengthField(const Bytes& b)
{
    return 1 + 4 + Get32(b, 1) + 4;
}

struct Outcome
{
    bool refused = false;
    bool read = false;
    int leftOver = 0; // nodes nobody owns after the read (freed here)
    int dangling = 0; // pointers to nodes that are gone
};

// Reads the bytes (from an exact copy, so that the sanitizer sees any read
// past them); frees the graph and any node left without owner.
Outcome ReadNodes(const Bytes& bytes)
{
    Outcome out;
    std::vector<TNode*> before = AllNodes();
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    TNode* root = nullptr;
    try
    {
        impstream is(copy.get(), long(bytes.size()));
        root = is.readPointer<TNode>();
        out.read = true;
    }
    catch (const InvalidPStream_Exception& e)
    {
        out.refused = std::strlen(e.what()) > 0;
    }

    std::vector<TNode*> now = AllNodes();
    std::set<TNode*> live(now.begin(), now.end());
    for (TNode* n : now)
    {
        for (TNode*& c : n->children)
            if (c && !live.count(c))
            {
                ++out.dangling;
                c = nullptr; // so that freeing the node below is safe
            }
        if ((n->a && !live.count(n->a)) || (n->b && !live.count(n->b)))
            ++out.dangling;
    }
    delete root;
    // What a read handed out without an owner: only damaged ownership
    // (a child record read through a non-owning slot) can leave such nodes.
    // One of them may hold another as a child: each is freed once, by itself.
    std::vector<TNode*> left;
    for (TNode* n : AllNodes())
        if (!n->adopted && std::find(before.begin(), before.end(), n) == before.end())
            left.push_back(n);
    const std::set<TNode*> leftSet(left.begin(), left.end());
    for (TNode* n : left)
        for (TNode*& c : n->children)
            if (leftSet.count(c))
                c = nullptr;
    for (TNode* n : left)
    {
        ++out.leftOver;
        delete n;
    }
    return out;
}

class RecordParserFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_live = LiveTestObjects();
        m_graph.reset(MakeGraph());
        m_bytes = Record(m_graph.get());
    }
    void TearDown() override
    {
        m_graph.reset();
        EXPECT_EQ(LiveTestObjects(), m_live) << "objects leaked";
    }
    int m_live = 0;
    std::unique_ptr<TNode> m_graph;
    Bytes m_bytes;
};
} // namespace

TEST_F(RecordParserFuzz, TheRecordReadsBack)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[m_bytes.size()]);
    std::memcpy(copy.get(), m_bytes.data(), m_bytes.size());
    impstream is(copy.get(), long(m_bytes.size()));
    std::unique_ptr<TNode> root(is.readPointer<TNode>());
    ASSERT_TRUE(root);
    EXPECT_TRUE(SameGraph(m_graph.get(), root.get()));
    // The graph refers forward to nodes written later: the parser meets
    // them first through non-owning pointers.
    EXPECT_NE(std::find(m_bytes.begin(), m_bytes.end(), 0xB4), m_bytes.end());
}

TEST_F(RecordParserFuzz, EveryCutPayloadIsRefusedAndLeavesNothing)
{
    // The payload cut after n bytes, its length and CRC made to match: the
    // nested records now overrun their outer record.
    size_t lengthAt = LengthField(m_bytes);
    size_t payloadAt = lengthAt + 8;
    uint32_t length = Get32(m_bytes, lengthAt);
    ASSERT_EQ(payloadAt + length + 4, m_bytes.size());
    for (uint32_t n = 0; n < length; ++n)
    {
        Bytes cut(m_bytes.begin(), m_bytes.begin() + long(payloadAt + n));
        Put32(cut, lengthAt, n);
        cut.resize(cut.size() + 4);
        Reseal(cut);
        Outcome o = ReadNodes(cut);
        ASSERT_TRUE(o.refused) << "payload cut to " << n;
        // The bytes left are well formed: owners and non-owners read what
        // was written for them, so the stream frees everything it built.
        EXPECT_EQ(o.leftOver, 0) << "payload cut to " << n;
        EXPECT_EQ(o.dangling, 0) << "payload cut to " << n;
    }
}

TEST_F(RecordParserFuzz, EveryFlippedBitOrByteIsHandledCleanly)
{
    const unsigned char masks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF};
    int refused = 0, read = 0;
    for (size_t i = 0; i + 4 < m_bytes.size(); ++i)
        for (unsigned char mask : masks)
        {
            Bytes damaged = m_bytes;
            damaged[i] ^= mask;
            Reseal(damaged);
            Outcome o = ReadNodes(damaged);
            ASSERT_TRUE(o.refused || o.read) << "byte " << i << " ^ " << int(mask);
            refused += o.refused;
            read += o.read;
            // A graph that was read has no pointer to a freed node.
            if (o.read)
            {
                EXPECT_EQ(o.dangling, 0) << "byte " << i << " ^ " << int(mask);
            }
        }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST_F(RecordParserFuzz, NonOwnedObjectsOfAFailedReadAreFreed)
{
    // The root owns a leaf, a failing node and a third node; the leaf
    // refers to the third one, which is therefore written (and read) inside
    // the leaf, before the failing node and before its owner takes it.
    for (bool nested : {false, true})
    {
        TNode* root = new TNode(1);
        TNode* holder = nested ? root->add(new TNode(2)) : root;
        TNode* leaf = holder->add(new TLeaf(3, 1.5));
        holder->add(new TFailing(13));
        TNode* third = holder->add(new TNode(4));
        leaf->a = third;
        third->a = leaf;
        Bytes bytes = Record(root);
        delete root;

        int live = LiveTestObjects();
        std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        impstream is(copy.get(), long(bytes.size()));
        EXPECT_THROW(is.readPointer<TNode>(), InvalidPStream_Exception);
        EXPECT_EQ(LiveTestObjects(), live) << (nested ? "nested" : "at the top");
    }
}

TEST_F(RecordParserFuzz, NonOwnedObjectsOfAFailedInnerRecordAreFreedWhileReadingGoesOn)
{
    // A failed record takes along what it met through non-owning pointers;
    // the stream can be read on, and references to those objects read null.
    TNode* bad = new TNode(1);
    TNode* failing = new TFailing(13);
    TNode* target = new TNode(7);
    failing->a = target; // met first inside the failing record
    bad->add(failing);
    ompstream os;
    os.writeStreamablePointer(bad, true);
    os.writeStreamablePointer(target, true); // the owner comes later
    delete bad;
    delete target;

    int live = LiveTestObjects();
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(is.readPointer<TNode>(), InvalidPStream_Exception);
    EXPECT_EQ(LiveTestObjects(), live);
    // The target's record was lost with the failed one: its owning pointer
    // now reads null.
    EXPECT_EQ(is.readPointer<TNode>(), nullptr);
    EXPECT_EQ(LiveTestObjects(), live);
}

TEST_F(RecordParserFuzz, ObjectsNeverTakenBySuccessfulReadsStayWithTheReader)
{
    // Written through a non-owning pointer only: the stream cannot know who
    // owns it, and a successful read hands it out as it is.
    TNode* root = new TNode(1);
    TNode* loose = new TNode(2);
    root->a = loose;
    Bytes bytes = Record(root);
    delete root;
    delete loose;
    int live = LiveTestObjects();
    impstream is(bytes.data(), long(bytes.size()));
    std::unique_ptr<TNode> read(is.readPointer<TNode>());
    ASSERT_TRUE(read && read->a);
    EXPECT_EQ(read->a->value, 2);
    delete read->a;
    read.reset();
    EXPECT_EQ(LiveTestObjects(), live);
}

namespace
{
// A collection that owns its items, counted while alive.
class TBag : public GCollection
{
public:
    TBag() : GCollection(4, 4, true) { ++Live; }
    ~TBag() override
    {
        shut_down();
        --Live;
    }
    /// For writing: holds without owning.
    TBag& hold(GStreamable* item)
    {
        setOwner(false);
        at_insert(getCount(), item);
        return *this;
    }
    static int Live;
    G_DECLARE_META()
};
int TBag::Live = 0;
} // namespace

G_IMPLEMENT_META(TBag, GCollection, nullptr)

TEST_F(RecordParserFuzz, OwningReadsRefuseObjectsOwnedAlreadyOrOwningTheReader)
{
    // Collections that own their items read them through owning reads. A
    // reference there to the collection itself, to a collection that holds
    // it, or to an object some owner took already would give an object two
    // owners or make it own itself: freeing the tree, on failure or later,
    // would free it twice.
    struct Case
    {
        const char* name;
        std::function<void(opstream&)> write;
        bool reads;
    };
    const Case cases[] = {
        {"itself",
         [](opstream& os)
         {
             TBag top;
             os.writeStreamablePointer(&top.hold(&top), true);
         },
         false},
        {"itself, then a failing node",
         [](opstream& os)
         {
             TBag top;
             TFailing failing(13);
             os.writeStreamablePointer(&top.hold(&top).hold(&failing), true);
         },
         false},
        {"the collection that holds it",
         [](opstream& os)
         {
             TBag top, inner;
             inner.hold(&top);
             os.writeStreamablePointer(&top.hold(&inner), true);
         },
         false},
        {"one node twice",
         [](opstream& os)
         {
             TBag top;
             TNode node(1);
             os.writeStreamablePointer(&top.hold(&node).hold(&node), true);
         },
         false},
        {"a node of two collections",
         [](opstream& os)
         {
             TBag top, a, b;
             TNode node(1);
             a.hold(&node);
             b.hold(&node);
             os.writeStreamablePointer(&top.hold(&a).hold(&b), true);
         },
         false},
        {"a node met first through a non-owning pointer",
         [](opstream& os)
         {
             TBag top;
             TNode first(1), node(2);
             first.a = &node;
             os.writeStreamablePointer(&top.hold(&first).hold(&node), true);
         },
         true},
        {"a node met first through a non-owning pointer, then a failing node",
         [](opstream& os)
         {
             TBag top;
             TNode first(1), node(2);
             TFailing failing(13);
             first.a = &node;
             os.writeStreamablePointer(&top.hold(&first).hold(&node).hold(&failing), true);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int live = LiveTestObjects();
        const int bags = TBag::Live;
        ompstream os;
        c.write(os);
        impstream is(os.buffer(), os.length());
        if (!c.reads)
            EXPECT_THROW(is.readPointer<TBag>(), InvalidPStream_Exception);
        else
        {
            std::unique_ptr<TBag> bag(is.readPointer<TBag>());
            ASSERT_TRUE(bag);
            ASSERT_EQ(bag->getCount(), 2);
            auto* first = static_cast<TNode*>(bag->at(0));
            EXPECT_EQ(first->a, static_cast<TNode*>(bag->at(1)));
            EXPECT_EQ(first->a->value, 2);
        }
        EXPECT_EQ(LiveTestObjects(), live);
        EXPECT_EQ(TBag::Live, bags);
    }
}
