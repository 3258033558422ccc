// Responders in streams: a large tree read back by another process, old
// versions, and damaged blocks.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/ResponderTestSupport.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "gui/responders/GBehaviour.h"
#include "gui/responders/GResponder.h"
#include "gui/responders/GView.h"
#include "image/ColorCollections.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using guitest::HandMade;
using guitest::TestBehaviour;
using guitest::TestNode;

namespace guitest
{
// Four children to a node, with labels, behaviours, palettes, receivers,
// current children, hidden, disabled and unwritten parts.
TestNode* BuildBigTree()
{
    // Nodes by number. The parent of node i is (i - 1) / 4, which is always smaller than i and so
    // already made: node 7 hangs under node 1 and has nodes 29 to 32 as children.
    std::vector<TestNode*> nodes;
    for (int i = 0; i < 1000; ++i)
    {
        std::string label = "node " + std::to_string(i);
        TestNode* n = new TestNode(i % 9 == 4 ? nullptr : label.c_str());
        // Negative up to node 42 (42 * 7 - 300 = -6), so the number has to survive its trip
        // through an unsigned double word.
        n->number = i * 7 - 300;
        if (i > 0)
        {
            // The first child of each node has the higher priority, so the
            // order of writing is the order of the priority rule.
            if ((i - 1) % 4 == 0 && i % 3 == 0)
                n->set_options(GResponder::ofHighPriority, true);
            nodes[size_t((i - 1) / 4)]->insert_before(n, nullptr);
        }
        nodes.push_back(n);
        n->change_regime(unsigned(i % 3));
        if (i % 5 != 2)
            n->set_options(GResponder::ofSelectable, true);
        // 0x40000 does not fit in 16 bits, so options stored as a single word would lose it.
        if (i % 7 == 3)
            n->set_options(GResponder::ofFirstClick | 0x40000, true);
        if (i % 17 == 5)
            n->set_state(GResponder::sfShown, false);
        if (i % 23 == 6)
            n->set_state(0x4000 | 0x0400, true); // 0x4000 is not stored
        if (i % 4 == 1)
            n->set_use_parent_color(true);
        if (i % 6 == 1)
            n->set_use_parent_select_color(true);
        if (i % 13 == 0)
        {
            n->set_palette_entry(i % 250, RGB_Color(uint8_t(i % 256), 2, 3));
            // Entry numbers from 300 up do not fit in one byte.
            n->set_palette_entry(300 + i, RGB_Color(9, uint8_t(i % 200), 1));
        }
        if (i % 10 == 0)
            for (int k = 0; k < 3; ++k)
            {
                TestBehaviour* b = new TestBehaviour("b", uint8_t(1 + k));
                b->set_value(uint32_t(i * 10 + k));
                // Leaving out the middle behaviour means the written chain has to join its
                // neighbours: of the values 5000, 5001 and 5002 only the first and the last may
                // come back.
                if (i == 500 && k == 1)
                    b->shouldWrite(false); // the middle of a chain
                if (i == 600)
                    b->shouldWrite(false); // the whole chain
                n->attach(b);
            }
        if (i % 50 == 0)
        {
            // Receivers among the nodes that are written (a receiver that is
            // not written elsewhere in the stream would be read without owner).
            int up = i / 2;
            // Climbs from the receiver towards the root to learn whether it lies in the unwritten
            // subtree of node 7. For i = 250 the receiver is 125, and 125, 31, 7 ends at 7, so it
            // is skipped; for i = 50 the way is 25, 6 and the receiver is kept. Parents have
            // smaller numbers, so once below 7 the climb cannot meet it.
            while (up > 7)
                up = (up - 1) / 4;
            if (up != 7)
                n->notify_when_modified(nodes[size_t(i / 2)], 0x0400, unsigned(i));
            n->notify_when_modified(n, 0x0401, 1);
        }
    }
    // A subtree that is not written, and a current child.
    nodes[7]->shouldWrite(false);
    // The chosen nodes are children of the node they are set on, and none lies in the subtree left
    // out, so each current child can be found again after reading.
    nodes[1]->set_current(nodes[6]);
    nodes[2]->set_current(nodes[11]);
    nodes[0]->set_current(nodes[4]);
    nodes[13]->set_state(GResponder::sfDisabled | 0x0008, true);
    // The vector ends here; the caller gets the tree through its root alone and has to destroy it.
    return nodes[0];
}

// As written: the stored state bits and writable objects only; as read:
// without the bits that inserting and selecting set.
std::string Fingerprint(GResponder* root, bool asWritten)
{
    // Objects are numbered in the order of the visit, parents before their children. Links are
    // then printed as these numbers instead of addresses, which makes the texts of two processes
    // comparable.
    std::vector<GResponder*> order;
    std::map<const GResponder*, int> index;
    std::function<void(GResponder*)> visit = [&](GResponder* r)
    {
        // Returning before the children are visited drops the whole subtree. Later objects move up
        // in the numbering, just as they do in the tree that is read back.
        if (asWritten && !r->shouldWrite())
            return;
        index[r] = int(order.size());
        order.push_back(r);
        for (long i = 0; i < r->getCount(); ++i)
            visit(r->at(i));
    };
    visit(root);
    std::ostringstream out;
    for (GResponder* r : order)
    {
        const unsigned long state =
            asWritten ? r->get_state() & GResponder::sfWritten : r->get_state() & ~0x0024ul;
        // The cast needs a tree made of TestNode objects throughout; a responder of another class
        // must not be passed in.
        out << index[r] << ' ' << r->getClassName() << " '"
            << (r->get_label() ? r->get_label() : "(none)") << "' "
            << static_cast<TestNode*>(r)->number << " s" << std::hex << state << " o"
            << r->get_options() << std::dec << " r" << r->get_regime() << " c"
            << r->use_parent_color() << r->use_parent_select_color() << " b[";
        // For node 500 the written side prints the values 5000 and 5002, which is all the reading
        // side has.
        for (GBehaviour* b = r->get_behaviours(); b; b = b->get_next())
            if (!asWritten || b->shouldWrite())
                out << int(b->get_flags()) << ':' << b->get_value() << ' ';
        out << "] p[";
        if (PaletteCollection* p = r->get_palette())
            for (long i = 0; i < p->getCount(); ++i)
            {
                const RGB_Color& c = p->at(i)->color;
                out << p->at(i)->number << '=' << int(c.red) << ',' << int(c.green) << ','
                    << int(c.blue) << ' ';
            }
        // No current child, or one outside the visited objects, gives -1.
        auto current = index.find(r->get_current());
        out << "] cur" << (current == index.end() ? -1 : current->second) << " n[";
        GCollection receivers(0, 2, false);
        r->get_notification_receivers(receivers);
        for (long i = 0; i < receivers.getCount(); ++i)
        {
            auto* e = static_cast<GNotificationReceiver*>(receivers.at(i));
            auto target = index.find(e->receiver.get());
            // The responder is in the index too, so this test has to come first for a link to
            // itself to show as "self".
            if (e->receiver.get() == r)
                out << "self";
            else if (target != index.end())
                out << target->second;
            else
                continue;
            // Reached only for receivers with a number or "self"; a link to an object that was not
            // visited is left out of the text.
            out << '/' << e->kind << '/' << e->command << ' ';
        }
        int children = 0;
        // Counts only visited children, so node 1 shows 3 of its 4 on the written side, where node
        // 7 is missing.
        for (long i = 0; i < r->getCount(); ++i)
            children += index.count(r->at(i)) ? 1 : 0;
        out << "] k" << children << '\n';
    }
    return out.str();
}
} // namespace guitest

namespace
{
// Serves both as the sign that this is the child process and as the path of the tree file.
const char* const kTreeVariable = "GV_RESPONDER_TREE";

GResponder* ReadRoot(ipstream& is)
{
    GStreamable* object = is.readPointer();
    // An object of another class gives null here. It has to be destroyed in this function, as the
    // caller receives only the null and could not release it.
    GResponder* root = g_cast<GResponder>(object);
    if (!root && object)
        GStreamable::destroy(object);
    return root;
}

// Reads a record of one object from bytes.
GResponder* ReadBytes(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return ReadRoot(is);
}

std::string WriteRecord(GStreamable& object)
{
    ompstream os;
    os.writeStreamablePointer(&object, true);
    // The length is passed because a record contains zero bytes; the copy is made before the
    // stream and its buffer go away.
    return std::string(os.buffer(), size_t(os.length()));
}

// The responder block a fresh responder writes.
void WriteEmptyBlock(opstream& os)
{
    TestNode plain;
    // old_write puts out the responder part alone. The version byte, the number and the
    // sub-objects that TestNode::write adds after it are left to the caller, who can then damage
    // them.
    plain.old_write(os);
}
} // namespace

TEST(ResponderStream, ABigTreeComesBackInAnotherProcess)
{
    // With the variable set this process is the child, which must not build the tree and start a
    // further process.
    if (std::getenv(kTreeVariable))
        GTEST_SKIP();
    mrvtest::ScratchFolder folder("gui-responders-");
    const std::string path = folder.file("tree.bin");
    TestNode* root = guitest::BuildBigTree();
    // Taken while the tree still exists; it goes to the child as a text file beside the tree.
    const std::string expected = guitest::Fingerprint(root, true);
    // Node 4 is the last of the root's four children, so it stands at position 3.
    ASSERT_EQ(root->get_current(), root->at(3));
    {
        // The inner block ends the stream before the child starts, so the file is closed and
        // complete when it is opened there.
        ofpstream os(path.c_str(), IO_Write | IO_Create);
        ASSERT_TRUE(os.good());
        os.writeStreamablePointer(root, true);
        ASSERT_TRUE(os.good());
    }
    GStreamable::destroy(root);
    mrvtest::WriteText(path + ".txt", expected);
    EXPECT_EQ(guitest::RunChild("ResponderStreamChild.ReadsTheBigTree",
                                {std::string(kTreeVariable) + "=" + path}),
              0);
}

TEST(ResponderStreamChild, ReadsTheBigTree)
{
    const char* path = std::getenv(kTreeVariable);
    if (!path)
        GTEST_SKIP();
    // An empty expectation would mean that the file from the parent is missing or blank, and the
    // comparison would say nothing.
    const std::string expected = mrvtest::ReadText(std::string(path) + ".txt");
    ASSERT_FALSE(expected.empty());
    ifpstream is(path, IO_Read | IO_MustExist);
    ASSERT_TRUE(is.good());
    GResponder* root = ReadRoot(is);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(guitest::Fingerprint(root, false), expected);
    // Dropped: node 7 and the 84 nodes below it. The traverser leaves out
    // the root.
    int count = 0;
    for (GResponder_Traverser t(root, true); t(); ++t)
        ++count;
    // The subtree of node 7 has 1 + 4 + 16 + 64 = 85 nodes; its next level would start at number
    // 1877, past the last node. That leaves 1000 - 85 - 1 = 914.
    EXPECT_EQ(count, 1000 - 85 - 1);
    GStreamable::destroy(root);
}

TEST(ResponderStream, BlockOfEachVersionReadsItsFieldsAndKeepsTheUnstoredState)
{
    struct Case
    {
        uint8_t version;
        unsigned long before;   // the state before reading
        uint32_t storedState;   // what the stream says
        unsigned long expected; // the state after reading
        const char* label;
    };
    // Bit 0x0001 stays only if it was set before and is set in the stream: version 4 starts
    // without it and does not gain it, version 6 starts with it and loses it. A bit that is not
    // stored keeps its earlier value, as 0x4000 does in version 4. In version 5 the stream sets
    // thirteen bits, and only those in 0x0729 are found afterwards.
    const Case cases[] = {
        {0, 0x0001, 0x0109, 0x0109, nullptr}, {2, 0x0001, 0x0001, 0x0001, "two"},
        {4, 0x4000, 0x0009, 0x4008, "four"}, // hidden stays hidden
        {5, 0x0021, 0x1FFF, 0x0729, "five"},  {6, 0x0001, 0x0400, 0x0400, "six"},
        {9, 0x0001, 0x0201, 0x0201, "nine"}, // read as version 7
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        ompstream os;
        os.writeByte(c.version);
        if (c.version >= 6)
        {
            GText base;
            base.GStreamable::write(os);
        }
        // State and options are single words up to version 4 and double words from version 5, so
        // only the later blocks can carry the option 0x20000.
        if (c.version <= 4)
        {
            os.writeWord(uint16_t(c.storedState));
            os.writeWord(0x0005);
        }
        else
        {
            os.writeDWord(c.storedState);
            os.writeDWord(0x20005);
        }
        // The regime is a single word in version 0 only.
        if (c.version == 0)
            os.writeWord(77);
        else
            os.writeDWord(77);
        os.writeByte(0); // no behaviours
        if (c.version >= 2)
            os.writeString(c.label);
        if (c.version >= 3)
        {
            os.writeWord(1);
            os.writeByte(4); // the reader itself
            os.writeWord(0x0400);
            os.writeDWord(31);
        }
        if (c.version >= 4)
        {
            PaletteCollection palette;
            palette.add_entry(6, RGB_Color(6, 7, 8));
            os.writeStreamablePointer(&palette, true);
        }
        if (c.version >= 7)
        {
            // The first double word is the parent colour setting checked below, the second stays
            // off.
            os.writeDWord(1);
            os.writeDWord(0);
        }
        os.writeByte(0xEE); // what follows the block

        GSUSInfo::InputScale(1.0);
        // Read back from GSUSInfo rather than written as 1.0, so the later comparison is with
        // exactly what the setting yields.
        const double unscaled = GSUSInfo::InputScale();
        // Reading starts at a quarter, so the check at the end can hold only if reading a block up
        // to version 5 put the scale back.
        GInputScaleScope quarter(0.25);
        TestNode n;
        // Version 0 stores no label but expects none afterwards, so reading has to clear this one.
        n.set_label("old label");
        // Clears whatever bits the constructor set, so that the state before reading is exactly
        // c.before.
        n.set_state(~0ul, false);
        n.set_state(c.before, true);
        impstream is(os.buffer(), os.length());
        n.old_read(is);
        // A reader that took one byte too few or too many would not find 0xEE here.
        EXPECT_EQ(is.readByte(), 0xEE);
        EXPECT_TRUE(is.good());
        EXPECT_EQ(n.get_state(), c.expected);
        EXPECT_EQ(n.get_options(), c.version <= 4 ? 0x5u : 0x20005u);
        EXPECT_EQ(n.get_regime(), 77u);
        EXPECT_STREQ(n.get_label(), c.label);
        GCollection receivers(0, 2, false);
        n.get_notification_receivers(receivers);
        ASSERT_EQ(receivers.getCount(), c.version >= 3 ? 1 : 0);
        if (c.version >= 3)
        {
            EXPECT_EQ(static_cast<GNotificationReceiver*>(receivers.at(0))->receiver.get(), &n);
        }
        EXPECT_EQ(n.get_palette() != nullptr, c.version >= 4);
        if (c.version >= 4)
        {
            EXPECT_TRUE(n.get_palette_entry(6) == RGB_Color(6, 7, 8));
        }
        EXPECT_EQ(n.use_parent_color(), c.version >= 7);
        // Blocks before version 6 carry no unit information: what follows
        // them is read unscaled.
        if (c.version <= 5)
        {
            EXPECT_EQ(GSUSInfo::InputScale(), unscaled);
        }
    }
}

TEST(ResponderStream, AnOldViewRecordReads)
{
    // A view record of the old form, made by hand: responder block version
    // 4 with a behaviour of version 0 that names its owner, view part
    // version 3 with the old sub-object block, a name and a font.
    TestNode kidA("kid A"), kidB("kid B");
    kidB.set_options(GResponder::ofSelectable, true);
    PaletteCollection palette;
    palette.add_entry(5, RGB_Color(10, 20, 30));
    // The behaviour names the view as its owner and the view contains the behaviour, so one has to
    // exist first. The functions capture this pointer by reference and run only when the record is
    // written, after it has been set.
    HandMade* viewPointer = nullptr;
    HandMade behaviour(GBehaviour::gMetaClass_,
                       [&](opstream& os)
                       {
                           os.writeByte(0);
                           os.writeStreamablePointer(viewPointer, false); // the owner, read before
                           os.writeByte(0);                               // no next
                           os.writeByte(GBehaviour::bfAfter);
                       });
    HandMade view(GView::gMetaClass_,
                  [&](opstream& os)
                  {
                      os.writeByte(4);
                      // 0x4000 is put into the stored word on purpose: the state read back is
                      // 0x0109, without it.
                      os.writeWord(0x0109 | 0x4000);
                      os.writeWord(0x0003);
                      os.writeDWord(12);
                      os.writeStreamablePointer(&behaviour, true);
                      os.writeString("old view");
                      os.writeWord(1);
                      os.writeByte(4);
                      os.writeWord(0x0400);
                      os.writeDWord(99);
                      os.writeStreamablePointer(&palette, true);
                      // the view part
                      os.writeByte(3);
                      GRect(1, 2, 300, 200).write_old(os);
                      os.writeWord(17);
                      // The count has to match the two children that follow. They come last first,
                      // and reading restores the order: kid A at 0, kid B at 1.
                      os.writeWord(2);
                      os.writeStreamablePointer(&kidB, true); // the last child first
                      os.writeStreamablePointer(&kidA, true);
                      // The value 0 announces a pointer to the current child. Here it names kid B
                      // a second time, and the view read back must have that same object both as a
                      // child and as its current one.
                      os.writeByte(0); // the old marker
                      os.writeStreamablePointer(&kidB, true);
                      os.writeByte(0x5A);
                      os.writeString("view name");
                      os.writeByte(1); // a font follows
                      os.writeByte(0);
                      os.writeString("Arial");
                      os.writeWord(10);
                      os.writeWord(400);
                  });
    viewPointer = &view;
    const std::string bytes = WriteRecord(view);

    GResponder* read = ReadBytes(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->getClassName(), "GView");
    EXPECT_STREQ(read->get_label(), "old view");
    EXPECT_EQ(read->get_state(), 0x0109u);
    EXPECT_EQ(read->get_options(), 0x0003u);
    EXPECT_EQ(read->get_regime(), 12u);
    GBehaviour* b = read->get_behaviours();
    ASSERT_NE(b, nullptr);
    // The owner in the stream was the view itself while still being written; it must turn into the
    // view just read, not a second one.
    EXPECT_EQ(b->get_owner(), read);
    EXPECT_EQ(b->get_flags(), GBehaviour::bfAfter);
    EXPECT_EQ(b->get_next(), nullptr);
    GCollection receivers(0, 2, false);
    read->get_notification_receivers(receivers);
    ASSERT_EQ(receivers.getCount(), 1);
    EXPECT_EQ(static_cast<GNotificationReceiver*>(receivers.at(0))->receiver.get(), read);
    EXPECT_TRUE(read->get_palette_entry(5) == RGB_Color(10, 20, 30));
    ASSERT_EQ(read->getCount(), 2);
    EXPECT_STREQ(read->at(0)->get_label(), "kid A");
    EXPECT_STREQ(read->at(1)->get_label(), "kid B");
    EXPECT_EQ(read->get_current(), read->at(1));

    // Written again, a view reads back with its children.
    GResponder* again = ReadBytes(WriteRecord(*read));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->get_label(), "old view");
    // The second trip uses the present form of the view record, so state, order and current child
    // have to survive both forms.
    EXPECT_EQ(again->get_state(), 0x0109u);
    ASSERT_EQ(again->getCount(), 2);
    EXPECT_STREQ(again->at(1)->get_label(), "kid B");
    EXPECT_EQ(again->get_current(), again->at(1));
    // The two trees are separate objects, so both are destroyed.
    GStreamable::destroy(again);
    GStreamable::destroy(read);
}

TEST(ResponderStream, DamagedBlocksAreRefused)
{
    // A streamable object that is not a responder, for the case of a child of the wrong class.
    PaletteCollection stranger;
    TestNode child("child");
    // Each function writes the body of one TestNode record. Some capture child and stranger by
    // reference, so those two have to be declared before the list and outlive it.
    const std::function<void(opstream&)> damages[] = {
        // A receiver count far beyond the bytes of the record.
        [](opstream& os)
        {
            os.writeByte(7);
            GText().GStreamable::write(os);
            os.writeDWord(1);
            os.writeDWord(0);
            os.writeDWord(0);
            os.writeByte(0);
            os.writeString("x");
            // 0x7FFF announces 32767 receivers, and a single byte follows.
            os.writeWord(0x7FFF);
            os.writeByte(4);
        },
        // A receiver reference of an unknown kind.
        [](opstream& os)
        {
            os.writeByte(3);
            os.writeWord(1);
            os.writeWord(0);
            os.writeDWord(0);
            os.writeByte(0);
            os.writeString("x");
            os.writeWord(1);
            // Kind 9 stands where the other blocks in these tests have 0 or 4.
            os.writeByte(9);
            os.writeWord(0x400);
            os.writeDWord(1);
        },
        // A receiver whose record makes an object for the link to own.
        [&](opstream& os)
        {
            os.writeByte(7);
            GText().GStreamable::write(os);
            os.writeDWord(1);
            os.writeDWord(0);
            os.writeDWord(0);
            os.writeByte(0);
            os.writeString("x");
            os.writeWord(1);
            os.writeByte(0);
            os.writeStreamablePointer(&child, true);
            os.writeWord(0x400);
            os.writeDWord(1);
            os.writeStreamablePointer(nullptr, true);
            os.writeDWord(0);
            os.writeDWord(0);
            os.writeByte(1);
            os.writeDWord(0);
            os.writeWord(0);
            os.writeByte(1);
        },
        // A child count far beyond the bytes of the record.
        [](opstream& os)
        {
            // The responder block is sound in this and the following cases, so the refusal has to
            // come from the part after it.
            WriteEmptyBlock(os);
            os.writeByte(1);
            os.writeDWord(0);
            os.writeWord(30000);
            os.writeByte(0);
            os.writeByte(1);
        },
        // More children than a responder can hold.
        [](opstream& os)
        {
            WriteEmptyBlock(os);
            os.writeByte(1);
            os.writeDWord(0);
            os.writeWord(0xFFFF);
        },
        // A child of another class.
        [&](opstream& os)
        {
            WriteEmptyBlock(os);
            os.writeByte(1);
            os.writeDWord(0);
            // The proper child comes before the stranger, so reading fails with one child already
            // read.
            os.writeWord(2);
            os.writeStreamablePointer(&child, true);
            os.writeStreamablePointer(&stranger, true);
            os.writeByte(1);
            os.writeByte(0);
        },
        // A current child that is none of the children.
        [&](opstream& os)
        {
            WriteEmptyBlock(os);
            os.writeByte(1);
            os.writeDWord(0);
            // No children are announced, yet a current child follows, so it cannot belong to the
            // node.
            os.writeWord(0);
            os.writeByte(0); // old marker: a current pointer follows
            os.writeStreamablePointer(&child, true);
            os.writeByte(0);
        },
        // The record ends inside the sub-object block.
        [](opstream& os)
        {
            WriteEmptyBlock(os);
            os.writeByte(1);
            os.writeDWord(0);
            // One child is announced and the bytes end there.
            os.writeWord(1);
        },
    };
    for (size_t k = 0; k < std::size(damages); ++k)
    {
        SCOPED_TRACE(k);
        HandMade record(TestNode::gMetaClass_, damages[k]);
        const std::string bytes = WriteRecord(record);
        // The assignment inside EXPECT_THROW takes place only if ReadBytes returns, so a null
        // afterwards confirms that no object came out.
        GResponder* read = nullptr;
        EXPECT_THROW(read = ReadBytes(bytes), InvalidPStream_Exception);
        EXPECT_EQ(read, nullptr);
    }
    // The same frame with sound contents reads.
    HandMade sound(TestNode::gMetaClass_,
                   [&](opstream& os)
                   {
                       WriteEmptyBlock(os);
                       os.writeByte(1);
                       os.writeDWord(5);
                       // Here the count of 1 agrees with the one child that follows, unlike the
                       // counts in the damaged records.
                       os.writeWord(1);
                       os.writeStreamablePointer(&child, true);
                       os.writeByte(1);
                       // A null pointer stands for no current child.
                       os.writeStreamablePointer(nullptr, true);
                   });
    GResponder* read = ReadBytes(WriteRecord(sound));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TestNode*>(read)->number, 5);
    ASSERT_EQ(read->getCount(), 1);
    EXPECT_STREQ(read->first()->get_label(), "child");
    GStreamable::destroy(read);
}
