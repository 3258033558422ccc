#include "base/tests/TestObjects.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/PStreamTake.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

// Every test must leave no object of the test classes behind.
class ObjectStreams : public ::testing::Test
{
protected:
    void SetUp() override { m_live = LiveTestObjects(); }
    void TearDown() override { EXPECT_EQ(LiveTestObjects(), m_live) << "objects leaked"; }
    int m_live = 0;
};

// A byte layer that cannot seek, as an archive: writes append to a shared
// string, reads take from it in order.
class SequentialIO : public GIO
{
public:
    SequentialIO(std::string& bytes, int mode) : GIO(mode), m_bytes(bytes) {}
    long gseek(long, IOSeekDirection) override
    {
        set_error(IO_SeekError);
        return -1;
    }
    long gwrite(const void* data, long count) override
    {
        m_bytes.append(static_cast<const char*>(data), size_t(count));
        return count;
    }
    long gread(void* data, long count) override
    {
        long n = std::min<long>(count, long(m_bytes.size() - m_pos));
        std::memcpy(data, m_bytes.data() + m_pos, size_t(n));
        m_pos += size_t(n);
        return n;
    }

private:
    std::string& m_bytes;
    size_t m_pos = 0;
};

// A node class found under a meta-class the test registers and removes.
class TTransient : public TNode
{
public:
    static const GMetaClass* Meta;
    const GMetaClass* getMetaClass() const override { return Meta; }
};
const GMetaClass* TTransient::Meta = nullptr;

// A node that reads more than it wrote.
class TGreedy : public TNode
{
public:
    void read(ipstream& is) override
    {
        TNode::read(is);
        is.readDWord();
    }
    G_DECLARE_META()
};
// Holds a record of any class where it asks for a node.
class THolder : public GStreamable
{
public:
    void write(opstream& os) override
    {
        GStreamable::write(os);
        os.writeStreamablePointer(held, false);
    }
    void read(ipstream& is) override
    {
        GStreamable::read(is);
        node.reset(is.readPointer<TNode>());
    }
    GStreamable* held = nullptr;
    std::unique_ptr<TNode> node;
    int marks = 0;
    G_DECLARE_META()
};

// Not a node: reading it marks the holder it names, as an object that
// binds itself to a partner of the stream does.
class TReaching : public GStreamable
{
public:
    void write(opstream& os) override
    {
        GStreamable::write(os);
        os.writePointer(holder);
    }
    void read(ipstream& is) override
    {
        GStreamable::read(is);
        if (auto* h = is.readPointer<THolder>())
            ++h->marks;
    }
    THolder* holder = nullptr;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(TGreedy, TNode, nullptr)
G_IMPLEMENT_META(THolder, GStreamable, nullptr)
G_IMPLEMENT_META(TReaching, GStreamable, nullptr)

namespace
{
// A length after its writer's unit. Between them the record holds a
// project of its own (read through a stream of its own) and a length with no
// unit in a stream of its own, and reading runs the step the test gives.
class TScaled : public GStreamable
{
public:
    void write(opstream& os) override
    {
        GStreamable::write(os);
        for (const std::string* bytes : {&embedded, &bare})
        {
            os.writeDWord(uint32_t(bytes->size()));
            os.writeBytes(bytes->data(), bytes->size());
        }
        os << length;
    }
    void read(ipstream& is) override
    {
        GStreamable::read(is);
        if (Between)
            Between();
        std::string bytes = Bytes(is);
        if (!bytes.empty())
        {
            impstream project(bytes.data(), long(bytes.size()));
            inner.reset(project.readPointer<TScaled>());
        }
        bytes = Bytes(is);
        if (!bytes.empty())
        {
            impstream plain(bytes.data(), long(bytes.size()));
            plain >> bareLength;
            bareLength *= GSUSInfo::InputScale();
        }
        is >> length;
        length *= GSUSInfo::InputScale();
    }

    std::string embedded, bare;
    double length = 0, bareLength = 0;
    std::unique_ptr<TScaled> inner;
    static std::function<void()> Between;

    G_DECLARE_META()

private:
    static std::string Bytes(ipstream& is)
    {
        const uint32_t n = is.readDWord();
        is.checkCount(n);
        std::string bytes(n, '\0');
        is.readBytes(bytes.data(), n);
        return bytes;
    }
};
std::function<void()> TScaled::Between;

// The record of a TScaled written where one unit is `unit`; read back where
// one unit is a metre.
std::string WrittenIn(SUSUnit::Unit unit, double length, const std::string& embedded = {},
                      const std::string& bare = {})
{
    const GSUSInfo::SUSInfo saved = GSUSInfo::GetInfo();
    GSUSInfo::SetInfo(unit, 1.0, false);
    TScaled object;
    object.length = length;
    object.embedded = embedded;
    object.bare = bare;
    ompstream os;
    os.writeStreamablePointer(&object, true);
    GSUSInfo::SetInfo(saved);
    return std::string(os.buffer(), size_t(os.length()));
}

std::unique_ptr<TScaled> ReadScaled(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return std::unique_ptr<TScaled>(is.readPointer<TScaled>());
}
} // namespace

G_IMPLEMENT_META(TScaled, GStreamable, nullptr)

namespace
{
TNode* RoundTrip(const std::function<void(const TNode*)>& write,
                 const std::function<TNode*()>& read, const TNode* graph)
{
    write(graph);
    return read();
}
} // namespace

TEST_F(ObjectStreams, GraphSurvivesMemoryFileAndSequentialStreams)
{
    std::unique_ptr<TNode> graph(MakeGraph());
    std::string path = TempPath("graph.mrvs");
    std::string sequential;

    struct Kind
    {
        const char* name;
        std::function<void(const TNode*)> write;
        std::function<TNode*()> read;
    };
    std::vector<char> memory;
    std::vector<Kind> kinds = {
        {"memory",
         [&](const TNode* g)
         {
             ompstream os;
             os.writeStreamablePointer(g, true);
             memory.assign(os.buffer(), os.buffer() + os.length());
         },
         [&]
         {
             impstream is(memory.data(), long(memory.size()));
             return is.readPointer<TNode>();
         }},
        {"file",
         [&](const TNode* g)
         {
             ofpstream os(path.c_str(), IO_Write, IO_CreateAlways, 0);
             os.writeStreamablePointer(g, true);
         },
         [&]
         {
             ifpstream is(path.c_str(), IO_Read, IO_OpenExisting, 1);
             return is.readPointer<TNode>();
         }},
        {"sequential",
         [&](const TNode* g)
         {
             opstream os(new GBufferedIO(new SequentialIO(sequential, IO_Write), 64));
             os.writeStreamablePointer(g, true);
             os.flush();
         },
         [&]
         {
             ipstream is(new GBufferedIO(new SequentialIO(sequential, IO_Read), 64));
             return is.readPointer<TNode>();
         }},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<TNode> back(RoundTrip(kind.write, kind.read, graph.get()));
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameGraph(graph.get(), back.get()));
        // Shared references are one object, cycles close, derived classes
        // come back as themselves, nulls stay null.
        TNode* leaf = back->children[0];
        ASSERT_TRUE(g_cast<TLeaf>(leaf));
        EXPECT_EQ(leaf->a, back->children[3]);
        EXPECT_EQ(leaf->b, back->children[1]->children[0]);
        EXPECT_EQ(back->children[1]->a, back.get());
        EXPECT_EQ(back->children[3]->a, back->children[3]);
        EXPECT_EQ(back->children[2], nullptr);
        EXPECT_EQ(back->b, nullptr);
    }
    std::remove(path.c_str());
}

TEST(BufferedLayer, WritesGoOnAfterAFlushOverALayerThatCannotSeek)
{
    std::string bytes;
    {
        opstream os(new GBufferedIO(new SequentialIO(bytes, IO_Write), 16));
        os.writeDWord(0x64636261);
        os.flush();
        EXPECT_EQ(bytes, "abcd");
        os.writeDWord(0x68676665);
        os.flush();
        os.writeBytes("ijklmnopqrstuvwxyz", 18);
        EXPECT_TRUE(os.good());
        EXPECT_EQ(os.tellp(), 26);
    }
    EXPECT_EQ(bytes, "abcdefghijklmnopqrstuvwxyz");
}

TEST_F(ObjectStreams, SecondWriteIsAReferenceWithinOneStreamOnly)
{
    TNode node(7);
    ompstream os;
    os.writeStreamablePointer(&node, false);
    long first = os.length();
    os.writeStreamablePointer(&node, false);
    // A reference: tag, identity and the record's CRC.
    EXPECT_EQ(os.length() - first, 9);

    // Another stream keeps its own identities.
    ompstream other;
    other.writeStreamablePointer(&node, false);
    EXPECT_EQ(other.length(), first);

    // Forgetting the identities writes the object again.
    os.resetObjects();
    long before = os.length();
    os.writeStreamablePointer(&node, false);
    EXPECT_EQ(os.length() - before, first);

    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> a(is.readPointer<TNode>());
    TNode* b = is.readPointer<TNode>();
    EXPECT_EQ(a.get(), b);
    is.resetObjects();
    std::unique_ptr<TNode> c(is.readPointer<TNode>());
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), a.get());
    EXPECT_EQ(c->value, 7);
}

TEST_F(ObjectStreams, WrongTypeReadsNullAndFreesTheObject)
{
    TOther other;
    other.text = "other";
    other.owned = new TNode(3);
    TLeaf leaf(4, 1.5);
    ompstream os;
    os.writeStreamablePointer(&other, true);
    os.writeStreamablePointer(&leaf, true);
    os.writePointer(&other);      // a reference to the refused object
    os.writePointer(other.owned); // and to what it held
    os.writeStreamablePointer(&leaf, true);

    impstream is(os.buffer(), os.length());
    EXPECT_EQ(is.readPointer<TNode>(), nullptr);
    // Asked for a node, a leaf comes back as a leaf.
    std::unique_ptr<TNode> node(is.readPointer<TNode>());
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->hasTheSameClassAs(TLeaf::gMetaClass_));
    EXPECT_EQ(is.readPointer(), nullptr);
    EXPECT_EQ(is.readPointer(), nullptr);
    // A reference read as a class it is not reads null too.
    EXPECT_EQ(is.readPointer<TOther>(), nullptr);
    EXPECT_TRUE(is.good());
}

// A record of another class where a node is asked for is refused before
// it reads: it touches no object of the stream.
TEST_F(ObjectStreams, AnObjectOfAnotherClassIsRefusedBeforeItReads)
{
    THolder holder;
    TReaching reaching;
    reaching.holder = &holder;
    holder.held = &reaching;
    ompstream os;
    os.writeStreamablePointer(&holder, true);

    impstream is(os.buffer(), os.length());
    std::unique_ptr<THolder> read(is.readPointer<THolder>());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->node, nullptr);
    EXPECT_EQ(read->marks, 0) << "the refused object read its record";
    EXPECT_TRUE(is.good());
}

TEST_F(ObjectStreams, AnObjectMetThroughAPointerThatDoesNotOwnItCanBeTakenOnce)
{
    TNode met(1), owned(2), elsewhere(3);
    ompstream os;
    os.writeStreamablePointer(&met, false);
    os.writeStreamablePointer(&owned, true);
    os.writeStreamablePointer(&met, true);

    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> a(is.readPointer<TNode>());
    std::unique_ptr<TNode> b(is.readOwnedPointer<TNode>());
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(PStreamTakeObject(is, b.get()));
    EXPECT_FALSE(PStreamTakeObject(is, &elsewhere));
    EXPECT_TRUE(PStreamTakeObject(is, a.get()));
    EXPECT_FALSE(PStreamTakeObject(is, a.get()));
    // The owning pointer that comes after finds it taken.
    EXPECT_THROW(is.readOwnedPointer<TNode>(), InvalidPStream_Exception);
}

TEST_F(ObjectStreams, UnknownClassIsSkippedAndReadingGoesOn)
{
    ompstream os;
    {
        GMetaClass transient(nullptr, TNode::gTypeInfo_, "TTransient", &GDefaultBuilder<TNode>,
                             &GDefaultDestroyer<TNode>, &TNode::gMetaClass_);
        TTransient::Meta = &transient;
        TTransient t;
        TNode* inner = t.add(new TNode(11));
        TNode after(12);
        after.a = inner;
        os.writeStreamablePointer(&t, true);
        os.writeStreamablePointer(&after, true);
        TTransient::Meta = nullptr;
    }
    // The class is gone now, as when a plug-in is missing.
    ASSERT_EQ(GMetaClass::FindByName("TTransient"), nullptr);

    for (int layer = 0; layer < 2; ++layer)
    {
        std::string bytes(os.buffer(), size_t(os.length()));
        std::unique_ptr<ipstream> is;
        if (layer == 0)
            is.reset(new impstream(bytes.data(), long(bytes.size())));
        else // a layer that cannot seek skips by reading
            is.reset(new ipstream(new GBufferedIO(new SequentialIO(bytes, IO_Read), 16)));
        try
        {
            is->readPointer<TNode>();
            ADD_FAILURE() << "no exception";
        }
        catch (const UnknownStreamableType_Exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("TTransient"), std::string::npos);
        }
        std::unique_ptr<TNode> after(is->readPointer<TNode>());
        ASSERT_TRUE(after);
        EXPECT_EQ(after->value, 12);
        // It referred to a node inside the unknown object.
        EXPECT_EQ(after->a, nullptr);
        EXPECT_TRUE(is->good());
    }
}

TEST_F(ObjectStreams, UnknownClassInsideAnObjectFailsItButNotTheStream)
{
    ompstream os;
    {
        GMetaClass transient(nullptr, TNode::gTypeInfo_, "TTransient", &GDefaultBuilder<TNode>,
                             &GDefaultDestroyer<TNode>, &TNode::gMetaClass_);
        TTransient::Meta = &transient;
        TNode outer(1);
        outer.add(new TNode(2));
        outer.add(new TTransient);
        TNode next(3);
        os.writeStreamablePointer(&outer, true);
        os.writeStreamablePointer(&next, true);
        TTransient::Meta = nullptr;
    }
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(is.readPointer<TNode>(), UnknownStreamableType_Exception);
    std::unique_ptr<TNode> next(is.readPointer<TNode>());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->value, 3);
}

TEST_F(ObjectStreams, AliasBuildsTheClassAndTellsTheRecordedName)
{
    GMetaClass alias(TNode::gMetaClass_, "TOldNode");
    EXPECT_EQ(GMetaClass::FindByName("TOldNode"), &TNode::gMetaClass_);
    EXPECT_EQ(GMetaClass::FindRecordByName("TOldNode"), &alias);

    ompstream os;
    {
        TTransient::Meta = &alias; // written under the old name
        TTransient old;
        old.value = 5;
        os.writeStreamablePointer(&old, true);
        TTransient::Meta = nullptr;
        TNode current(6);
        os.writeStreamablePointer(&current, true);
    }
    impstream is(os.buffer(), os.length());
    EXPECT_EQ(is.getRecordedClass(), nullptr);
    std::unique_ptr<TNode> old(is.readPointer<TNode>());
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->hasTheSameClassAs(TNode::gMetaClass_));
    EXPECT_EQ(old->value, 5);
    EXPECT_EQ(old->recordedAs, "TOldNode");
    std::unique_ptr<TNode> current(is.readPointer<TNode>());
    EXPECT_EQ(current->recordedAs, "TNode");
    EXPECT_EQ(is.getRecordedClass(), nullptr);
}

TEST_F(ObjectStreams, EmbeddedObjectIsReadInPlaceAndCanBeReferredTo)
{
    TNode scene(1);
    TNode* child = scene.add(new TNode(2));
    child->a = &scene; // refers back to the embedded object
    TNode hidden(3);
    hidden.shouldWrite(false);

    ompstream os;
    os.writeStreamable(&scene);
    os.writeStreamable(&hidden);
    os.writePointer(child);

    impstream is(os.buffer(), os.length());
    TNode back;
    is.readStreamable(&back);
    ASSERT_EQ(back.children.size(), 1u);
    EXPECT_EQ(back.children[0]->a, &back);
    EXPECT_EQ(back.recordedAs, "TNode");
    TNode untouched(99);
    is.readStreamable(&untouched); // absent: left as it is
    EXPECT_EQ(untouched.value, 99);
    EXPECT_EQ(is.readPointer<TNode>(), back.children[0]);
}

TEST_F(ObjectStreams, ObjectsThatShouldNotBeWrittenAreLeftOut)
{
    TNode root(1);
    root.add(new TNode(2))->shouldWrite(false);
    root.add(new TNode(3));
    ompstream os;
    os.writeStreamablePointer(&root, true);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> back(is.readPointer<TNode>());
    ASSERT_EQ(back->children.size(), 2u);
    EXPECT_EQ(back->children[0], nullptr);
    EXPECT_EQ(back->children[1]->value, 3);
}

TEST_F(ObjectStreams, ReadingSetsTheInputScaleFromTheWritersUnit)
{
    GSUSInfo::SUSInfo saved = GSUSInfo::GetInfo();
    // Written where one unit is a centimetre...
    GSUSInfo::SetInfo(SUSUnit::Centimetres, 1.0, false);
    TNode node;
    node.length = 150;
    ompstream os;
    os.writeStreamablePointer(&node, true);
    // ...read where one unit is a metre: 150 cm are 1.5 m.
    GSUSInfo::SetInfo(SUSUnit::Metres, 1.0, false);
    GSUSInfo::InputScale(1.0);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> back(is.readPointer<TNode>());
    EXPECT_DOUBLE_EQ(back->length, 1.5);
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.01);
    // Inches read where one unit is 2 feet.
    GSUSInfo::SetInfo(SUSUnit::Inches, 1.0, false);
    node.length = 12;
    ompstream os2;
    os2.writeStreamablePointer(&node, true);
    GSUSInfo::SetInfo(SUSUnit::Feet, 2.0, false);
    impstream is2(os2.buffer(), os2.length());
    back.reset(is2.readPointer<TNode>());
    EXPECT_DOUBLE_EQ(back->length, 0.5);
    GSUSInfo::SetInfo(saved);
    GSUSInfo::InputScale(GSUSInfo::Scale());
}

// Two threads read at once, each stream in its own unit: both have read
// their unit before either reads its length.
TEST(StreamScaleThreads, TwoStreamsReadAtOnceEachWithItsOwnScale)
{
    ASSERT_EQ(GSUSInfo::GetInfo(), GSUSInfo::SUSInfo());
    const std::string bytes[2] = {WrittenIn(SUSUnit::Centimetres, 150),
                                  WrittenIn(SUSUnit::Inches, 100)};
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    bool together = true;
    TScaled::Between = [&]
    {
        std::unique_lock<std::mutex> hold(lock);
        ++arrived;
        changed.notify_all();
        if (!changed.wait_for(hold, std::chrono::seconds(20), [&] { return arrived == 2; }))
            together = false;
    };
    double lengths[2] = {-1, -1};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back(
            [&, i]
            {
                std::unique_ptr<TScaled> back = ReadScaled(bytes[i]);
                if (back)
                    lengths[i] = back->length;
            });
    for (std::thread& reader : readers)
        reader.join();
    TScaled::Between = nullptr;
    EXPECT_TRUE(together);
    EXPECT_DOUBLE_EQ(lengths[0], 1.5);
    EXPECT_DOUBLE_EQ(lengths[1], 2.54);
}

// A project embedded in a record is read in its own unit; a stream of bare
// lengths opened inside the record starts from the enclosing stream's
// scale; the enclosing stream goes on in its unit; and once the stream is
// closed the thread reads with its own scale again.
TEST_F(ObjectStreams, AnEmbeddedReadKeepsItsScaleApartFromTheEnclosingOne)
{
    ASSERT_EQ(GSUSInfo::GetInfo(), GSUSInfo::SUSInfo());
    ompstream bare;
    bare << 300.0;
    const std::string outer = WrittenIn(SUSUnit::Centimetres, 150, WrittenIn(SUSUnit::Inches, 100),
                                        std::string(bare.buffer(), size_t(bare.length())));
    GSUSInfo::InputScale(3.0);
    {
        impstream is(outer.data(), long(outer.size()));
        std::unique_ptr<TScaled> back(is.readPointer<TScaled>());
        ASSERT_TRUE(back && back->inner);
        EXPECT_DOUBLE_EQ(back->inner->length, 2.54);
        EXPECT_DOUBLE_EQ(back->bareLength, 3.0);
        EXPECT_DOUBLE_EQ(back->length, 1.5);
        // While the stream is open its scale is the one read with.
        EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 0.01);
        EXPECT_DOUBLE_EQ(is.inputScale(), 0.01);
    }
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 3.0);
    GSUSInfo::InputScale(1.0);
}

TEST_F(ObjectStreams, CloneCopiesTheGraphAndKeepsTheInputScale)
{
    std::unique_ptr<TNode> graph(MakeGraph());
    GSUSInfo::InputScale(2.0);
    std::unique_ptr<GStreamable> copy(graph->clone(true));
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 2.0);
    GSUSInfo::InputScale(1.0);
    TNode* node = g_cast<TNode>(copy.get());
    ASSERT_TRUE(node);
    EXPECT_NE(node, graph.get());
    EXPECT_TRUE(SameGraph(graph.get(), node));

    // A text clones itself.
    GText text("free text");
    std::unique_ptr<GStreamable> t(text.clone());
    EXPECT_EQ(g_cast<GText>(t.get())->getText(), "free text");
}

TEST_F(ObjectStreams, ReadingPastTheRecordThrowsAndRestoresTheMask)
{
    TGreedy greedy;
    TNode after(2);
    ompstream os;
    os.writeStreamablePointer(&greedy, true);
    os.writeStreamablePointer(&after, true);
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(is.readPointer<TNode>(), InvalidPStream_Exception);
    EXPECT_EQ(is.exception_mask(), 0);
}

TEST_F(ObjectStreams, MetaClassReferences)
{
    ompstream os;
    os << &TLeaf::gMetaClass_ << static_cast<const GMetaClass*>(nullptr);
    os.writeString("NoSuchClass");
    impstream is(os.buffer(), os.length());
    const GMetaClass* a = nullptr;
    const GMetaClass* b = &TNode::gMetaClass_;
    const GMetaClass* c = &TNode::gMetaClass_;
    is >> a >> b >> c;
    EXPECT_EQ(a, &TLeaf::gMetaClass_);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(is.good());
}

TEST_F(ObjectStreams, TruncatedRecordAtTheEndThrowsWhilePrimitivesDoNot)
{
    TNode node(1);
    ompstream os;
    os.writeStreamablePointer(&node, true);
    impstream is(os.buffer(), os.length() - 1);
    EXPECT_THROW(is.readPointer<TNode>(), InvalidPStream_Exception);
    // An empty stream: no record at all.
    impstream empty("", 0);
    EXPECT_THROW(empty.readPointer<TNode>(), InvalidPStream_Exception);
    // Primitives past the end still answer 0xFF.
    impstream prim("", 0);
    EXPECT_EQ(prim.readByte(), 0xFF);
    EXPECT_TRUE(prim.eof());
}

TEST_F(ObjectStreams, WritePositionsInsideRecordsAreThoseOfTheStream)
{
    // A class that patches a size it writes through tellp/seekp.
    struct TPatch : TNode
    {
        long seenStart = -1;
        void write(opstream& os) override
        {
            seenStart = os.tellp();
            os.writeDWord(0);
            os.writeDWord(0xABCD);
            long end = os.tellp();
            os.seekp(seenStart);
            os.writeDWord(uint32_t(end - seenStart));
            os.seekp(end);
        }
    };
    ompstream os;
    os.writeDWord(0x11111111);
    TPatch patch;
    os.writeStreamablePointer(&patch, true);
    // The payload starts after the prefix, tag, name "TNode", id, length, span.
    EXPECT_EQ(patch.seenStart, 4 + 1 + 4 + 5 + 4 + 4 + 4);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(os.buffer());
    EXPECT_EQ(p[patch.seenStart], 8);
}

TEST_F(ObjectStreams, RecordsReadAgainGiveNewObjects)
{
    // As a clipboard: objects put one after another, pasted in cycles.
    TNode a(1);
    TNode b(2);
    b.a = &a;
    mpstream clip;
    clip.writeStreamablePointer(&a, false);
    clip.writeStreamablePointer(&b, false);
    std::vector<std::unique_ptr<TNode>> pasted;
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        clip.seekg(0, IO_SeekBegin);
        pasted.emplace_back(clip.readPointer<TNode>());
        pasted.emplace_back(clip.readPointer<TNode>());
        ASSERT_TRUE(pasted.back());
        EXPECT_EQ(pasted.back()->a, pasted[pasted.size() - 2].get());
    }
    EXPECT_NE(pasted[0].get(), pasted[2].get());

    // Records made independent by resetObjects read in any order.
    ompstream os;
    std::vector<long> at;
    for (int i = 0; i < 3; ++i)
    {
        os.resetObjects();
        at.push_back(os.tellp());
        TNode n(10 + i);
        n.add(new TNode(20 + i));
        os.writeStreamablePointer(&n, true);
    }
    impstream is(os.buffer(), os.length());
    for (int i : {2, 0, 1, 2})
    {
        is.seekg(at[size_t(i)]);
        std::unique_ptr<TNode> n(is.readPointer<TNode>());
        ASSERT_TRUE(n);
        EXPECT_EQ(n->value, 10 + i);
        EXPECT_EQ(n->children[0]->value, 20 + i);
    }
}

namespace
{
// Nodes made in place in a buffer, `stride` bytes apart.
class PlacedNodes
{
public:
    PlacedNodes(size_t count, size_t stride)
        : m_stride(std::max(stride, sizeof(TNode))), m_bytes(count * m_stride + alignof(TNode))
    {
        for (size_t i = 0; i < count; ++i)
            m_nodes.push_back(new (slot(i)) TNode(int(i)));
    }
    ~PlacedNodes()
    {
        for (TNode* n : m_nodes)
            n->~TNode();
    }
    PlacedNodes(const PlacedNodes&) = delete;
    PlacedNodes& operator=(const PlacedNodes&) = delete;
    const std::vector<TNode*>& nodes() const { return m_nodes; }
    /// The i-th node destroyed and another made at its address.
    TNode* remake(size_t i, int value)
    {
        m_nodes[i]->~TNode();
        return m_nodes[i] = new (slot(i)) TNode(value);
    }

private:
    void* slot(size_t i)
    {
        const uintptr_t start =
            (uintptr_t(m_bytes.data()) + alignof(TNode) - 1) & ~uintptr_t(alignof(TNode) - 1);
        return reinterpret_cast<void*>(start + i * m_stride);
    }
    size_t m_stride;
    std::vector<char> m_bytes;
    std::vector<TNode*> m_nodes;
};
} // namespace

// Objects side by side, one to a memory page at the same place in each, or
// far apart: every one is written once, then referred to (a reference is 9
// bytes) in another order, and each reference reads back as its object.
TEST_F(ObjectStreams, EveryObjectKeepsItsIdentityWhileTheTableGrows)
{
    const struct
    {
        size_t count, stride;
    } kLayouts[] = {{20000, 0}, {3000, 4096}, {300, (size_t(1) << 16) + 48}};
    for (const auto& layout : kLayouts)
    {
        SCOPED_TRACE(layout.stride);
        PlacedNodes placed(layout.count, layout.stride);
        const std::vector<TNode*>& nodes = placed.nodes();
        const size_t n = nodes.size();
        ompstream os;
        for (TNode* node : nodes)
            os.writeStreamablePointer(node, true);
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = (i * 7919) % n; // 7919 is prime to every count above
        for (size_t i : order)
        {
            const long before = os.length();
            os.writePointer(nodes[i]);
            ASSERT_EQ(os.length() - before, 9) << "object " << i << " written again";
        }
        impstream is(os.buffer(), os.length());
        std::vector<std::unique_ptr<TNode>> back;
        for (size_t i = 0; i < n; ++i)
            back.emplace_back(is.readPointer<TNode>());
        for (size_t i : order)
            ASSERT_EQ(is.readPointer<TNode>(), back[i].get()) << "object " << i;
        EXPECT_EQ(back.back()->value, int(n - 1));
    }
}

// A new object at the address of one destroyed meanwhile is another object.
TEST_F(ObjectStreams, AnObjectAtADestroyedOnesAddressIsWrittenInFull)
{
    PlacedNodes placed(1, 0);
    ompstream os;
    os.writeStreamablePointer(placed.nodes()[0], true);
    const long first = os.length();
    os.writeStreamablePointer(placed.remake(0, 42), true);
    EXPECT_EQ(os.length(), 2 * first);
    os.writePointer(placed.nodes()[0]); // refers to the new one
    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> a(is.readPointer<TNode>()), b(is.readPointer<TNode>());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 42);
    EXPECT_EQ(is.readPointer<TNode>(), b.get());
}

// An object embedded twice is referred to as the second; after a failed
// record that embedded it again, it is never referred to by an identity of
// that record.
TEST_F(ObjectStreams, AnObjectEmbeddedAgainIsReferredToAsTheLastWritten)
{
    struct TFailing : TNode
    {
        TNode* embed = nullptr;
        void write(opstream& os) override
        {
            os.writeStreamable(embed);
            throw GLibraryException("cannot write");
        }
    };
    TNode embedded(3);
    ompstream os;
    os.writeStreamable(&embedded);
    os.writeStreamable(&embedded);
    os.writePointer(&embedded);
    TFailing failing;
    failing.embed = &embedded;
    EXPECT_THROW(os.writeStreamablePointer(&failing, true), GLibraryException);
    os.writePointer(&embedded);

    impstream is(os.buffer(), os.length());
    TNode first, second;
    is.readStreamable(&first);
    is.readStreamable(&second);
    EXPECT_EQ(is.readPointer<TNode>(), &second);
    TNode* last = is.readPointer<TNode>();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value, 3);
    if (last != &first && last != &second)
        delete last; // written in full again: nobody owns it
}

TEST_F(ObjectStreams, AFailedWriteLeavesNothingToReferTo)
{
    struct TFailing : TNode
    {
        void write(opstream& os) override
        {
            TNode::write(os);
            throw GLibraryException("cannot write");
        }
    };
    TNode shared(5);
    TNode holder(1);
    holder.a = &shared;
    TFailing failing;
    failing.add(new TNode(2));
    failing.a = &shared;
    ompstream os;
    EXPECT_THROW(os.writeStreamablePointer(&failing, true), GLibraryException);
    EXPECT_EQ(os.length(), 0);
    os.writeStreamablePointer(&holder, true);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<TNode> back(is.readPointer<TNode>());
    ASSERT_TRUE(back && back->a);
    // Written in full inside the holder: the holder does not own it.
    std::unique_ptr<TNode> sharedBack(back->a);
    EXPECT_EQ(sharedBack->value, 5);
}

namespace
{
// Writes one fixed sequence of records covering every tag: a graph with
// owned, forward, backward and cyclic pointers, an embedded object, a null,
// a non-owning pointer then its owning one, and references to both.
void WriteFixedRecords(opstream& os, const TNode* graph)
{
    os.writeStreamablePointer(graph, true);
    TNode embedded(11);
    embedded.label = "embedded";
    os.writeStreamable(&embedded);
    os.writeStreamablePointer(nullptr, true);
    TLeaf weak(12, -3.5);
    os.writePointer(&weak);
    os.writeStreamablePointer(&weak, true);
    os.writePointer(graph);
    os.writePointer(graph->children[1]);
}

std::string Hex(const char* data, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[uint8_t(data[i]) >> 4];
        s += digits[uint8_t(data[i]) & 15];
    }
    return s;
}
} // namespace

// The bytes of the records, CRCs included, are those of files already
// written: any change to them is a change of the file format.
TEST_F(ObjectStreams, RecordBytesStayAsFilesHoldThem)
{
    static const char kGolden[] =
        "b205000000544e6f646501000000260100000400000001000000000000f03f0101000000"
        "04000000726f6f74000000000000044004000000b205000000544c65616602000000e100"
        "00000300000001000000000000f03f0102000000040000006c6561660000000000000000"
        "00000000b405000000544e6f6465030000002d0000000000000001000000000000f03f01"
        "04000000050000007468697264000000000000000000000000b103000000b102000000b4"
        "05000000544e6f6465040000005e0000000100000001000000000000f03f010500000000"
        "000000000000000000f4bf00000000b405000000544e6f64650500000029000000000000"
        "0001000000000000f03f010300000000000000000000000000000001000000b504000000"
        "b1010000000000000000000000e83fb50500000000b5030000000000a0da9d14b3050000"
        "00544e6f646506000000280000000000000001000000000000f03f010b00000008000000"
        "656d62656464656400000000000000000000000000007fab65d700b405000000544c6561"
        "6607000000280000000000000001000000000000f03f010c000000000000000000000000"
        "0000000000000000000000000000000cc055dd71f8b507000000c048d283b101000000dc"
        "b13953b1050000008b265bdc";
    std::unique_ptr<TNode> graph(MakeGraph());

    ompstream memory;
    WriteFixedRecords(memory, graph.get());
    EXPECT_EQ(Hex(memory.buffer(), size_t(memory.length())), kGolden);

    std::string sequential;
    {
        opstream os(new GBufferedIO(new SequentialIO(sequential, IO_Write), 64));
        WriteFixedRecords(os, graph.get());
        os.flush();
    }
    EXPECT_EQ(Hex(sequential.data(), sequential.size()), kGolden);

    // And they read back as written.
    impstream is(memory.buffer(), memory.length());
    std::unique_ptr<TNode> back(is.readPointer<TNode>());
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameGraph(graph.get(), back.get()));
    TNode embedded;
    is.readStreamable(&embedded);
    EXPECT_EQ(embedded.value, 11);
    EXPECT_EQ(embedded.label, "embedded");
    EXPECT_EQ(is.readPointer<TNode>(), nullptr);
    TNode* weak = is.readPointer<TNode>();
    ASSERT_TRUE(weak);
    std::unique_ptr<TNode> owned(is.readPointer<TNode>());
    EXPECT_EQ(owned.get(), weak);
    EXPECT_EQ(static_cast<TLeaf*>(weak)->weight, -3.5);
    EXPECT_EQ(is.readPointer<TNode>(), back.get());
    EXPECT_EQ(is.readPointer<TNode>(), back->children[1]);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_TRUE(is.good());
}
