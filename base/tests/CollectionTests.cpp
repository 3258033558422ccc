/*
 * Drives the collections, vectors, bit set, matrices and sort routines through their public calls
 * and compares contents, positions and reported errors with worked-out values. The collection
 * tests share a fixture that notes how many nodes are alive at the start, so a test that ends with
 * a difference of zero has released what it made. Stream checks write into a memory output and
 * then read from that output's buffer, so the writer stays in scope while the reader runs. Forged
 * stream headers check that a claimed size is refused before room is taken for it.
 */
#include "base/tests/TestObjects.h"

#include "base/BitSet.h"
#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GMatrixBase.h"
#include "base/MSort.h"
#include "base/TGVector.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
// The node counter is global, so each test works with the difference from the value noted in
// SetUp. Nodes left alive by another test therefore do not disturb the result.
class Collections : public ::testing::Test
{
protected:
    void SetUp() override { m_live = TNode::Live; }
    // Positive while nodes made since SetUp are still alive, negative if more were destroyed than
    // made.
    int Made() const { return TNode::Live - m_live; }
    int m_live = 0;
};

// Sorted by the node's value.
class TNodesByValue : public TGSortedCollection<TNode>
{
public:
    using TGSortedCollection<TNode>::TGSortedCollection;
    // The key is a pointer into the node itself, so it is valid only while the node lives. Callers
    // of search must likewise pass the address of an int, because compare reads both sides as int.
    const void* keyOf(const void* item) const override
    {
        return &static_cast<const TNode*>(item)->value;
    }
    int compare(const void* a, const void* b) const override
    {
        // The sign of the difference gives the order. The keys used here lie between 1 and 10, so
        // the subtraction stays in range.
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }
};
} // namespace

// Each case runs one call on a collection of three nodes and measures the drop in the live count.
// The remove calls release nothing even when the collection owns its items, the free calls release
// even when it does not, and empty and shut_down follow the ownership flag.
TEST_F(Collections, WhichCallsReleaseItems)
{
    struct Case
    {
        const char* name;
        bool owns;
        // A plain function pointer, so the lambdas in the table may capture nothing. The first
        // node is passed in for the calls that take an item instead of an index.
        void (*act)(GCollection&, TNode* first);
        int released; // of three items
    };
    const Case cases[] = {
        {"remove", true, [](GCollection& c, TNode* n) { c.remove(n); }, 0},
        {"at_remove", true, [](GCollection& c, TNode*) { c.at_remove(0); }, 0},
        {"remove_all", true, [](GCollection& c, TNode*) { c.remove_all(); }, 0},
        {"free", false, [](GCollection& c, TNode* n) { c.free(n); }, 1},
        {"at_free", false, [](GCollection& c, TNode*) { c.at_free(0); }, 1},
        {"free_all", false, [](GCollection& c, TNode*) { c.free_all(); }, 3},
        {"empty owning", true, [](GCollection& c, TNode*) { c.empty(); }, 3},
        {"empty not owning", false, [](GCollection& c, TNode*) { c.empty(); }, 0},
        {"shut_down owning", true, [](GCollection& c, TNode*) { c.shut_down(); }, 3},
        {"ownership switched off", true,
         [](GCollection& c, TNode*)
         {
             // Switching ownership off after the inserts shows that the flag counts at the moment
             // of the call, not when an item was added.
             c.setOwner(false);
             c.empty();
         },
         0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<TNode*> nodes = {new TNode(1), new TNode(2), new TNode(3)};
        // Taken after the three nodes exist, so the later subtraction counts deletions alone.
        int before = TNode::Live;
        {
            // Room for two items with three to insert makes the collection grow before the tested
            // call.
            GCollection c(2, 1, k.owns);
            for (TNode* n : nodes)
                c.insert(n);
            k.act(c, nodes[0]);
            EXPECT_EQ(before - TNode::Live, k.released);
            // Whatever is still held by a non-owning collection is ours.
            c.setOwner(false);
        }
        // Delete what is left alive: nodes the collection forgot.
        int released = before - TNode::Live;
        // The count tells which nodes remain. With 0 released all three are alive; with 1 it was
        // the first node, since both free(n) and at_free(0) hit it, so deletion starts at index 1;
        // with 3 nothing is left to delete.
        if (released == 0)
            for (TNode* n : nodes)
                delete n;
        else if (released == 1)
            for (size_t i = 1; i < nodes.size(); ++i)
                delete nodes[i];
    }
    EXPECT_EQ(Made(), 0);
}

TEST_F(Collections, OwningCollectionFreesItsItemsWhenDestroyed)
{
    {
        // Starts with no room and a growth step of zero, so the fifty inserts show that a zero
        // step does not stop growth.
        GCollection c(0, 0, true);
        for (int i = 0; i < 50; ++i)
            c.insert(new TNode(i));
        EXPECT_EQ(c.getCount(), 50);
        EXPECT_GE(c.getLimit(), 50);
        TGCollection<TNode> typed(4, 4, true);
        // A derived object goes in and comes back through the base type. Its value is 1, the first
        // constructor argument.
        typed.insert(new TLeaf(1, 2));
        EXPECT_EQ(typed.at(0)->value, 1);
    }
    // Checked outside the inner scope, because both collections must have been destroyed first.
    EXPECT_EQ(Made(), 0);
}

TEST_F(Collections, PositionsShiftPutReplacesAndPackDropsNulls)
{
    TNode a(1), b(2), c(3), d(4);
    // The nodes live on the stack, so the collection must not own them: deleting one would corrupt
    // the program.
    GCollection col(10, 10, false);
    EXPECT_EQ(col.insert(&a), 0);
    EXPECT_EQ(col.insert(&c), 1);
    // The list a, c becomes a, b, c. The next insert at 3 equals the count and so appends, giving
    // a, b, c, d.
    col.at_insert(1, &b);
    col.at_insert(3, &d);
    EXPECT_EQ(col.indexOf(&d), 3);
    EXPECT_EQ(col.indexOf(&c), 2);
    // at_put replaces without shifting, giving null, b, c, d. The insert at 2 then shifts c and d,
    // giving null, b, null, c, d, five entries in which nulls count.
    col.at_put(0, nullptr);
    col.at_insert(2, nullptr);
    EXPECT_EQ(col.getCount(), 5);
    col.pack();
    ASSERT_EQ(col.getCount(), 3);
    EXPECT_EQ(col.at(0), &b);
    EXPECT_EQ(col.at(2), &d);
    EXPECT_EQ(col.indexOf(&a), -1);
    // With three items the readable indexes are 0 to 2. An insert may also name the count itself,
    // as the one at 3 did earlier, but 5 would leave a gap.
    EXPECT_THROW(col.at(3), IndexOutOfRange_Exception);
    EXPECT_THROW(col.at(-1), IndexOutOfRange_Exception);
    EXPECT_THROW(col.at_insert(5, &a), IndexOutOfRange_Exception);
    col.setLimit(1); // never below the count
    EXPECT_EQ(col.getLimit(), 3);
}

TEST_F(Collections, SortedCollectionSearchesAndRefusesEqualKeys)
{
    {
        TNodesByValue sorted(0, 4, true);
        for (int v : {5, 1, 9, 3})
            sorted.insert(new TNode(v));
        std::vector<int> order;
        for (long i = 0; i < sorted.getCount(); ++i)
            order.push_back(sorted.at(i)->value);
        EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 9}));

        // search answers twice: the result says whether the key is held, and index receives its
        // position or the place where it would be inserted. In 1, 3, 5, 9 the key 5 is at 2.
        long index = -1;
        int key = 5;
        EXPECT_TRUE(sorted.search(&key, index));
        EXPECT_EQ(index, 2);
        key = 4;
        EXPECT_FALSE(sorted.search(&key, index));
        EXPECT_EQ(index, 2); // where 4 belongs
        // A key above all held ones gives the count, 4, which is the append position.
        key = 10;
        EXPECT_FALSE(sorted.search(&key, index));
        EXPECT_EQ(index, 4);

        // An equal key is refused: the answer is the held item's index and
        // the refused item stays the caller's.
        TNode* twin = new TNode(3);
        long at = sorted.insert(twin);
        EXPECT_EQ(at, 1);
        EXPECT_NE(sorted.at(at), twin);
        EXPECT_EQ(sorted.getCount(), 4);
        // The collection never took the refused node, so it must be deleted here or the final
        // count would be off by one.
        delete twin;

        // With duplicates, equal keys go after the ones there.
        sorted.setDuplicates(true);
        // The list is still 1, 3, 5, 9. The second 3 goes to index 2 and leaves the first at 1, so
        // equal keys keep their order of arrival.
        TNode* first3 = sorted.at(1);
        TNode* second3 = new TNode(3);
        EXPECT_EQ(sorted.insert(second3), 2);
        EXPECT_EQ(sorted.at(1), first3);
        // Both nodes have key 3, so indexOf has to compare addresses among the equal keys;
        // stopping at the first match would answer 1.
        EXPECT_EQ(sorted.indexOf(second3), 2);
    }
    EXPECT_EQ(Made(), 0);
    // The default orders by item address.
    TNode x(1), y(2);
    GSortedCollection byAddress(4, 4, false);
    byAddress.insert(&y);
    byAddress.insert(&x);
    EXPECT_LT(byAddress.at(0), byAddress.at(1));
    // The same address is an equal key, so the insert is refused and answers with the held
    // position, leaving the count at 2.
    EXPECT_EQ(byAddress.insert(&x), byAddress.indexOf(&x));
    EXPECT_EQ(byAddress.getCount(), 2);
}

// add sorts and refuses a string already held, answering with its index. append puts the string at
// the end whatever its value, and find has to work for both kinds of list.
TEST_F(Collections, StringCollectionSortsOrKeepsTheCallersOrder)
{
    GStringCollection names;
    EXPECT_EQ(names.add("pear"), 0);
    names.add("apple");
    names.add("Zebra");
    EXPECT_EQ(names.add("apple"), names.find("apple"));
    ASSERT_EQ(names.getCount(), 3);
    EXPECT_EQ(*names.at(0), "Zebra"); // byte order: capitals first
    EXPECT_EQ(*names.at(1), "apple");
    // Comparison respects case, so "Apple" does not find "apple".
    EXPECT_EQ(names.find("Apple"), -1);

    GStringCollection list;
    list.append("NONE");
    list.append("b");
    list.append("a");
    EXPECT_EQ(*list.at(0), "NONE");
    // The list is NONE, b, a, which is out of order, so a search that relied on sorting could miss
    // this entry.
    EXPECT_EQ(list.find("a"), 2);

    ompstream os;
    list.write(os);
    impstream is(os.buffer(), os.length());
    GStringCollection back;
    back.read(is);
    ASSERT_EQ(back.getCount(), 3);
    // Sorting on read would put "b" at index 2; finding "a" there shows that the caller's order
    // travels with the stream.
    EXPECT_EQ(*back.at(2), "a");
}

TEST_F(Collections, CollectionsStreamTheirItems)
{
    {
        TNodesByValue sorted(4, 4, true);
        // Must be set before the inserts, or the second node with value 2 would be refused and
        // leak.
        sorted.setDuplicates(true);
        TNode* shared = new TNode(2);
        sorted.insert(new TNode(7));
        sorted.insert(shared);
        sorted.insert(new TNode(2));
        // Does not own its items, because the shared node already belongs to the sorted collection
        // and would otherwise be deleted twice.
        GCollection plain(4, 4, false);
        plain.insert(shared);
        plain.insert(nullptr);

        ompstream os;
        // Both go into one stream, which lets the second collection refer to a node the first has
        // already written. They must be read in the same order.
        sorted.write(os);
        plain.write(os);
        impstream is(os.buffer(), os.length());
        // Made without duplicates allowed, so the setting checked below has to come from the
        // stream.
        TNodesByValue sortedBack(0, 0, true);
        GCollection plainBack(0, 0, false);
        sortedBack.read(is);
        plainBack.read(is);
        ASSERT_EQ(sortedBack.getCount(), 3);
        EXPECT_TRUE(sortedBack.getDuplicates());
        EXPECT_EQ(sortedBack.at(2)->value, 7);
        ASSERT_EQ(plainBack.getCount(), 2);
        // The shared node is the one the sorted collection holds.
        EXPECT_EQ(plainBack.at(0), sortedBack.at(0));
        // A null entry is stored and restored as null, and it still counts as an item.
        EXPECT_EQ(plainBack.at(1), nullptr);
    }
    EXPECT_EQ(Made(), 0);
}

TEST_F(Collections, BogusCollectionCountIsRefused)
{
    ompstream os;
    // A header that claims 2147483647 items with a growth step of 4 and no item data behind it.
    os.writeByte(1).writeDWord(0x7FFFFFFF).writeDWord(4);
    impstream is(os.buffer(), os.length());
    GCollection c(0, 0, true);
    EXPECT_THROW(c.read(is), InvalidPStream_Exception);
    // The failed read leaves no items behind, and the limit shows that no room was reserved on the
    // strength of the claimed count.
    EXPECT_EQ(c.getCount(), 0);
    EXPECT_LT(c.getLimit(), 2048);

    // A stored growth step of two thousand million items does not take
    // room for them: the room grows with what is read.
    ompstream big;
    big.writeByte(1).writeDWord(1100).writeDWord(0x7FFFFFFF);
    for (int i = 0; i < 1100; ++i)
        big.writeByte(0);
    impstream in(big.buffer(), big.length());
    // Replaces the reading of one item so that 1100 items cost 1100 bytes. The collection does not
    // own them, since the pointers it holds point at nothing that could be deleted.
    struct OneByteItems : GCollection
    {
        OneByteItems() : GCollection(0, 0, false) {}
        void* read_item(ipstream& is) override
        {
            // Adding 1 turns the zero byte into a pointer that is not null. It is stored and
            // counted but never followed.
            return reinterpret_cast<void*>(uintptr_t(is.readByte()) + 1);
        }
    } items;
    items.read(in);
    EXPECT_EQ(items.getCount(), 1100);
    // The step itself is kept as stored; it is the room taken that must stay small, here below
    // 1048576 entries.
    EXPECT_EQ(items.getDelta(), 0x7FFFFFFF);
    EXPECT_LT(items.getLimit(), 1 << 20);
}

// --- TGVector -------------------------------------------------------------------------

TEST(Vectors, InsertAppendAndIndexErrors)
{
    // The constructor argument is the growth step, not a count, so the first append lands at 0.
    TGVector<int> v(4);
    EXPECT_EQ(v.append(1), 0);
    EXPECT_EQ(v.append(3), 1);
    v.insert(1, 2);
    v.insert(5, 9); // past the end: lands at 5, the gap is default values
    ASSERT_EQ(v.getCount(), 6);
    EXPECT_EQ((std::vector<int>(v.begin(), v.end())), (std::vector<int>{1, 2, 3, 0, 0, 9}));
    // Written out by hand because EXPECT_THROW checks only the type, and the index and range
    // carried by the exception matter here. With six elements the range is 0 to 5, both ends
    // included.
    try
    {
        v.insert(-1, 0);
        FAIL() << "no exception";
    }
    catch (const TGVector_IndexOutOfRange_Exception& e)
    {
        EXPECT_EQ(e.getIndex(), -1);
        EXPECT_EQ(e.getLow(), 0);
        EXPECT_EQ(e.getHigh(), 5);
    }
    EXPECT_THROW(v[6], TGVector_IndexOutOfRange_Exception);
    v.remove(0);
    EXPECT_EQ(v[0], 2);
    // Growth in steps of the delta.
    TGVector<int> g(16);
    // The first append takes a whole step of 16. Sixteen more make 17 elements, which need a
    // second step, so the capacity becomes 32.
    g.append(1);
    EXPECT_EQ(g.getCapacity(), 16);
    for (int i = 0; i < 16; ++i)
        g.append(i);
    EXPECT_EQ(g.getCapacity(), 32);
    // Emptied by capacity 0 and count 0.
    g.setCapacity(0);
    g.setCount(0);
    EXPECT_EQ(g.getCount(), 0);
    EXPECT_EQ(g.getCapacity(), 0);
}

TEST(Vectors, CopySortAndSortedInsert)
{
    TGVector<double> a(32);
    for (double d : {3.0, -1.0, 2.5, 10.0})
        a.append(d);
    TGVector<double> b(4);
    // copy takes over the growth step as well: b was made with 4 and ends with 32.
    b.copy(a);
    EXPECT_EQ(b.getDelta(), 32);
    // Returns the sign and not the difference, because 3.0 minus 2.5 cut to an integer would be 0
    // and make the two look equal.
    b.QSort([](const double& x, const double& y) { return x < y ? -1 : (x > y ? 1 : 0); });
    EXPECT_EQ((std::vector<double>(b.begin(), b.end())),
              (std::vector<double>{-1.0, 2.5, 3.0, 10.0}));
    // Sorting the copy leaves the source in its first order, so the two share no elements.
    EXPECT_EQ(a[0], 3.0);
    b.setRawCopy(true);
    TGVector<double> c(b);
    EXPECT_EQ(c[3], 10.0);

    // Keeps its elements in order without duplicates: 4, 1, 4, 3, 1 becomes 1, 3, 4. A refused
    // value answers -1 here, whereas the sorted collection answers with the held index.
    TGSortedVector<int> s;
    for (int v : {4, 1, 4, 3, 1})
        s.insert(v);
    EXPECT_EQ((std::vector<int>(s.begin(), s.end())), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(s.insert(3), -1);
    EXPECT_EQ(s.find(4), 2);
    EXPECT_EQ(s.find(2), -1);
    // append on a sorted vector still places by value: 2 goes between 1 and 3, at index 1.
    EXPECT_EQ(s.append(2), 1);

    // A move takes the elements and the step and leaves the source empty
    // (its count with it: it is appended to afterwards).
    TGVector<double> moved(std::move(a));
    EXPECT_EQ(moved.getCount(), 4);
    EXPECT_EQ(moved.getDelta(), 32);
    EXPECT_EQ(a.getCount(), 0);
    // Landing at 0 shows that the count was reset together with the storage; a stale count of 4
    // would put the element elsewhere.
    EXPECT_EQ(a.append(7.0), 0);
    TGVector<double> target(4);
    target = std::move(moved);
    EXPECT_EQ((std::vector<double>(target.begin(), target.end())),
              (std::vector<double>{3.0, -1.0, 2.5, 10.0}));
    // Move assignment replaces the target's own step of 4 with that of the source.
    EXPECT_EQ(target.getDelta(), 32);
    EXPECT_EQ(moved.getCount(), 0);
}

TEST(Vectors, WeakPointerElementsReadNullOnceTheObjectDies)
{
    TGVector<TGPointer<TNode>> v;
    TNode* n = new TNode(1);
    v.append(n);
    // The elements of the copy must follow the object's death as well. A copy holding only the
    // bare address would go on returning it after the delete.
    TGVector<TGPointer<TNode>> copy(v);
    EXPECT_EQ(copy[0].get(), n);
    delete n;
    EXPECT_EQ(v[0].get(), nullptr);
    EXPECT_EQ(copy[0].get(), nullptr);
}

// --- BitSet ---------------------------------------------------------------------------

TEST(Bits, SetTestResizeAndStream)
{
    BitSet b(10);
    b += 3;
    b += 9;
    b += 40; // grows
    // Growing goes to the highest bit plus one, so bit 40 gives a size of 41.
    EXPECT_EQ(b.size(), 41);
    EXPECT_TRUE(b.test(3));
    EXPECT_FALSE(b.test(4));
    // Testing past the end reads as a clear bit and is not an error.
    EXPECT_FALSE(b.test(100));
    b -= 3;
    EXPECT_FALSE(b[3]);
    EXPECT_EQ(b.count(), 2);
    BitSet copy = b;
    b.resize(9); // drops bits 9 and 40
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(copy.count(), 2);
    copy.enable_all();
    // Exactly the size is counted; spare bits in the last unit of storage must not show up in the
    // total.
    EXPECT_EQ(copy.count(), 41);
    copy.disable_all();
    EXPECT_TRUE(copy.isEmpty());

    BitSet s(13);
    s += 0;
    s += 12;
    ompstream os;
    os << s;
    // Four bytes hold the size, and 13 bits round up to two bytes. Bits 0 and 12 are set, so both
    // ends of the range are covered.
    EXPECT_EQ(os.length(), 4 + 2);
    impstream is(os.buffer(), os.length());
    BitSet back;
    is >> back;
    EXPECT_EQ(back, s);

    ompstream bogus;
    // Claims almost 2 to the power of 32 bits without data. Read as a signed number it is -16, so
    // a plain upper bound on a signed size would not catch it.
    bogus.writeDWord(0xFFFFFFF0u);
    impstream bad(bogus.buffer(), bogus.length());
    EXPECT_THROW(bad >> back, InvalidPStream_Exception);
}

// --- matrices ---------------------------------------------------------------------------

TEST(Matrices, ResizeKeepsOrClearsAndRowsSwap)
{
    TGMatrix<float> m(2, 3);
    EXPECT_EQ(m[1][2], 0.0f); // new storage is cleared
    for (long r = 0; r < 2; ++r)
        for (long c = 0; c < 3; ++c)
            m[r][c] = float(10 * r + c);
    // Kept elements stay at their row and column, not at their flat offset: the storage 0, 1, 2,
    // 10, 11, 12 cut into rows of two would put 10 at [1][1], but 11 is expected.
    m.resize(3, 2, true);
    EXPECT_EQ(m[1][1], 11.0f);
    EXPECT_EQ(m[2][1], 0.0f);
    m.swap_rows(0, 1);
    EXPECT_EQ(m[0][0], 10.0f);
    TGMatrix<float> copy(m);
    // The copy is made after the swap and must show the swapped order of rows.
    EXPECT_EQ(copy[0][1], 11.0f);
    m.resize(4, 4, false);
    EXPECT_EQ(m.getRows(), 4);
    EXPECT_THROW(m.at(4, 0), Matrix_IndexOutOfRange_Exception);
    EXPECT_THROW(m.resize(-1, 2, false), InvalidMatrixSize_Exception);
    // The product is about 4.6 times 10 to the 18th elements, so the size must be refused without
    // relying on a multiplication that can overflow.
    EXPECT_THROW(m.resize(0x7FFFFFFF, 0x7FFFFFFF, false), InvalidMatrixSize_Exception);
}

TEST(Matrices, NewStorageIsClearedWhereFreedMatricesLay)
{
    // Small matrices come from reused heap blocks, large ones from fresh
    // pages or a block another large matrix gave back: all read zero.
    for (long side : {3L, 64L, 1300L})
        for (int round = 0; round < 3; ++round)
        {
            {
                // Filled with a nonzero pattern and destroyed at the end of the inner block, so
                // that its memory can be handed to the next matrix of the same size.
                TGMatrix<uint32_t> dirty(side, side);
                for (long r = 0; r < side; ++r)
                    for (long c = 0; c < side; ++c)
                        dirty[r][c] = 0xDEADBEEFu;
            }
            TGMatrix<uint32_t> fresh(side, side);
            // Counting first gives one message for each matrix, where 1300 by 1300 would otherwise
            // mean 1690000 separate checks.
            long nonzero = 0;
            for (long r = 0; r < side; ++r)
                for (long c = 0; c < side; ++c)
                    nonzero += fresh[r][c] != 0;
            EXPECT_EQ(nonzero, 0) << side << " x " << side << ", round " << round;
            fresh.resize(side + 1, side, false); // storage made again, contents not kept
            EXPECT_EQ(fresh[side][side - 1], 0u) << side;
        }
}

TEST(Matrices, AttachedViewSharesElementsAndFreesNothing)
{
    TGMatrix<int> big(4, 5);
    big[2][3] = 7;
    {
        TGMatrix<int> view;
        // Covers two rows and three columns from row 1, column 2, so view[r][c] is big[1 + r][2 +
        // c]. view[1][1] is big[2][3], and view[0][0] is big[1][2].
        view.attach_matrix(big, 1, 2, 2, 3);
        EXPECT_TRUE(view.isAttached());
        EXPECT_EQ(view[1][1], 7);
        view[0][0] = 5;
        EXPECT_EQ(big[1][2], 5);
        // Two rows from row 3 would need a row 4, and the matrix ends at row 3.
        EXPECT_THROW(view.attach_matrix(big, 3, 0, 2, 1), Matrix_IndexOutOfRange_Exception);
        // A resized view owns new storage and leaves the other alone.
        view.resize(3, 3, true);
        EXPECT_FALSE(view.isAttached());
        view[1][1] = 0;
    }
    // Read after the view is gone: neither its resize, nor the zero written afterwards, nor its
    // destruction may touch this element.
    EXPECT_EQ(big[2][3], 7);
}

TEST(Matrices, StreamFormAndBogusSizes)
{
    TGMathMatrix<float> m(2, 2);
    m.fill(1.5f);
    m *= 2.0f;
    ompstream os;
    // The cast selects the stream form of the base matrix, which is also the type read back.
    os << static_cast<const TGMatrix<float>&>(m);
    // Two sides of four bytes each, then four floats of four bytes.
    EXPECT_EQ(os.length(), 8 + 4 * 4);
    impstream is(os.buffer(), os.length());
    TGMatrix<float> back;
    is >> back;
    EXPECT_EQ(back.getCols(), 2);
    EXPECT_EQ(back[1][1], 3.0f);
    float lo, hi;
    EXPECT_TRUE(m.range(lo, hi));
    EXPECT_EQ(hi, 3.0f);
    TGMathMatrix<float> other(2, 3);
    EXPECT_THROW(m += other, MatrixDifferentSizes_Exception);

    // Sizes no stream could hold, and an empty matrix with a huge side.
    for (auto [rows, cols] : {std::pair{100000u, 100000u}, {0x7FFFFFFFu, 0u}, {0u, 0x7FFFFFFFu}})
    {
        // 100000 times 100000 wraps to 1410065408 in 32 bits, and the other two products are 0, so
        // each side has to be checked as well as the product.
        ompstream bogus;
        bogus.compat_writeDWord(rows).compat_writeDWord(cols);
        impstream bad(bogus.buffer(), bogus.length());
        EXPECT_THROW(bad >> back, InvalidPStream_Exception) << rows << " x " << cols;
    }
}

// --- sorting -----------------------------------------------------------------------------

TEST(Sorting, QuickSortByBeforeAndHeapSortByOrder)
{
    // The fixed seed repeats the same data on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 17, 100, 1000})
    {
        std::vector<int> v(static_cast<size_t>(n));
        // Only 50 different values, so the larger arrays hold many equal elements, for which both
        // a before b and b before a are false.
        for (int& x : v)
            x = int(rng() % 50);
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        std::vector<int> q = v;
        MSort::QSort(q.data(), long(q.size()), [](int a, int b) { return a < b; });
        EXPECT_EQ(q, expected);
        // Farthest first with "a before b when a is deeper".
        MSort::QSort(q.data(), long(q.size()), [](int a, int b) { return a > b; });
        // Ascending when read from the back means descending. This second sort starts from fully
        // ordered data, the reverse of what it must produce.
        EXPECT_TRUE(std::is_sorted(q.rbegin(), q.rend()));

        std::vector<int*> ptrs;
        for (int& x : v)
            ptrs.push_back(&x);
        // Sorts the pointers and leaves v as it is, so they stay valid. Values lie below 50, so
        // each difference is between -49 and 49 and fits in a short.
        MSort::HSort(reinterpret_cast<void**>(ptrs.data()), long(ptrs.size()),
                     [](const void* a, const void* b)
                     { return short(*static_cast<const int*>(a) - *static_cast<const int*>(b)); });
        std::vector<int> h;
        for (int* p : ptrs)
            h.push_back(*p);
        EXPECT_EQ(h, expected);
    }
}

// The comparison answers at random, so no order can be expected. What must hold is that swaps stay
// inside the array and that the sort ends.
TEST(Sorting, InconsistentComparisonStaysInsideTheData)
{
    std::vector<int> v(500);
    std::iota(v.begin(), v.end(), 0);
    std::mt19937 rng(3);
    // The callbacks are plain functions with one untyped argument, so the array and the generator
    // travel together through it.
    struct Data
    {
        std::vector<int>* v;
        std::mt19937* rng;
    } data{&v, &rng};
    MSort::QSort(
        long(v.size()),
        [](long, long, void* d) { return ((*static_cast<Data*>(d)->rng)() & 1) != 0; },
        [](long i, long j, void* d)
        {
            std::vector<int>& w = *static_cast<Data*>(d)->v;
            ASSERT_GE(i, 0);
            // The cast turns a negative j into a huge number, so this one check covers both ends
            // for j. A failed assertion leaves the callback before the swap.
            ASSERT_LT(size_t(j), w.size());
            std::swap(w[size_t(i)], w[size_t(j)]);
        },
        &data);
    // Sorting the result must give 0 to 499 again; a lost or doubled element would break the
    // match.
    std::vector<int> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(500);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected); // still a permutation
}
