// The responder tree: insertion by priority, refusals, state spreading,
// the current child, notification and command states.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/ResponderTestSupport.h"

#include "base/GCollection.h"
#include "gui/GIdler.h"
#include "gui/responders/GCommandSet.h"
#include "gui/responders/GResponder.h"
#include "image/ColorCollections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using guitest::Log;
using guitest::TestNode;

namespace
{
// A root that destroys its tree at the end of a test.
struct Tree
{
    // The root lives on the heap because the destructor hands it to GStreamable::destroy, which
    // takes the inserted children with it. A test therefore destroys by hand only nodes outside
    // the tree, such as removed ones.
    TestNode* root = new TestNode("root");
    ~Tree() { GStreamable::destroy(root); }
    // A null place asks for the end of the list. New nodes share one default priority, so children
    // stand in the order of the calls: add("a"), then add("b") gives "a b".
    TestNode* add(const char* name, GResponder* to = nullptr)
    {
        TestNode* n = new TestNode(name);
        (to ? to : root)->insert_before(n, nullptr);
        return n;
    }
};

// Every child needs a label here, since a null one cannot be appended to a std::string.
std::string Labels(const GResponder* r)
{
    std::string s;
    for (GResponder_Iterator i(r); i(); ++i)
        s += std::string(s.empty() ? "" : " ") + i.object()->get_label();
    return s;
}
} // namespace

TEST(CommandSet, ReadsEnabledBeyondItsBitsAndFillsTheGapWithEnabled)
{
    GCommandSet set;
    // No state has been set yet, so even id 5000 has to read as enabled.
    for (unsigned long id : {0ul, 7ul, 5000ul})
        EXPECT_EQ(set[id], gcsEnabled);
    // Setting id 10 stretches the set over ids 0 to 9, which were never given a state and must go
    // on reading as enabled.
    set.set(10, gcsDisabled);
    for (unsigned long id = 0; id < 10; ++id)
        EXPECT_EQ(set[id], gcsEnabled) << id;
    EXPECT_EQ(set[10], gcsDisabled);
    EXPECT_EQ(set[11], gcsEnabled);
    // Ids 2 and 3 are neighbours below the highest id set; writing one must disturb neither the
    // other nor id 10.
    set.set(2, gcsChecked);
    set.set(3, gcsSelected);
    EXPECT_EQ(set[2], gcsChecked);
    EXPECT_EQ(set[3], gcsSelected);
    EXPECT_EQ(set[10], gcsDisabled);
    // Equality goes by the states held: one id of the copy going from selected to enabled is
    // enough to end it.
    GCommandSet copy = set;
    EXPECT_TRUE(copy == set);
    copy.set(3, gcsEnabled);
    EXPECT_FALSE(copy == set);
}

TEST(CommandSet, ResponderStatesAndTheChangedFlag)
{
    // The command states belong to the GResponder class and not to an object, so changes outlast
    // this test. Both ids it touches are enabled again before it ends.
    const unsigned long id = 4321;
    GResponder::SetCommandState(id, GResponder::GetCommandState(id));
    // Earlier work in the same process may have raised the flag already, so the next check
    // compares with this value and not with false.
    const bool before = GResponder::CommandSetChanged();
    GResponder::EnableCommand(id); // already enabled: no change
    EXPECT_EQ(GResponder::CommandSetChanged(), before);
    GResponder::CheckCommand(id, true);
    EXPECT_TRUE(GResponder::CommandSetChanged());
    // A checked command also counts as enabled.
    EXPECT_TRUE(GResponder::CommandChecked(id));
    EXPECT_TRUE(GResponder::CommandEnabled(id));
    // An id has one state at a time: selecting the command takes its check away.
    GResponder::SelectCommand(id, true);
    EXPECT_TRUE(GResponder::command_selected(id));
    EXPECT_FALSE(GResponder::CommandChecked(id));
    GResponder::DisableCommand(id);
    EXPECT_FALSE(GResponder::command_enabled(id));
    // The command comes back as plainly enabled; the check and selection it had before are not
    // restored.
    GResponder::EnableCommand(id, true);
    EXPECT_EQ(GResponder::GetCommandState(id), gcsEnabled);

    // A whole set can be read, edited and put in place: the change to `out` shows in
    // CommandEnabled once SetCommands has run.
    GCommandSet out;
    GResponder::GetCommands(out);
    out.set(id + 1, gcsDisabled);
    GResponder::SetCommands(out);
    EXPECT_FALSE(GResponder::CommandEnabled(id + 1));
    GResponder::EnableCommand(id + 1);
}

TEST(ResponderTree, InsertionFollowsPriorityUnlessTheChildKeepsItsPosition)
{
    enum How
    {
        Insert,  // insert(child)
        Before,  // insert_before(child, children[at]) or null for at < 0
        After,   // insert_after(child, children[at])
        AtIndex, // at_insert(at, child)
    };
    struct Case
    {
        std::vector<uint16_t> existing;
        uint16_t priority;
        // Sets sfKeepPosition on the new child before it goes in, so that its priority has no say
        // in the place.
        bool keep;
        How how;
        // Read according to `how`: Insert ignores it, Before takes a negative value as a null
        // place, After needs a valid index, and AtIndex passes it on as it is, even out of range.
        int at;
        int expected;
    };
    // Higher priorities stand in front. In the first row the walk starts at the front, passes
    // 0x8001 and stops at the first 0x8000, giving index 1; 0x7FFF passes all three and gives 3.
    // Among equals the place asked for holds, so Before 2 stays at 2. Index -5 counts as the front
    // and 9 as the end, and the walk starts from there.
    const Case cases[] = {
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, Insert, 0, 1},
        {{0x8001, 0x8000, 0x8000}, 0x8001, false, Insert, 0, 0},
        {{0x8001, 0x8000, 0x8000}, 0x7FFF, false, Insert, 0, 3},
        {{0x8001, 0x8000, 0x8000}, 0x9000, false, Insert, 0, 0},
        {{0x8001, 0x8000, 0x8000}, 0x7FFF, true, Insert, 0, 0},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, Before, 2, 2},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, Before, -1, 3},
        {{0x8001, 0x8000, 0x8000}, 0x9000, true, Before, -1, 3},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, After, 0, 1},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, After, 2, 3},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, AtIndex, -5, 1},
        {{0x8001, 0x8000, 0x8000}, 0x8001, true, AtIndex, 2, 2},
        {{0x8001, 0x8000, 0x8000}, 0x8000, false, AtIndex, 9, 3},
        // The walk goes on only past children of higher priority.
        {{0x8000, 0x8000, 0x8002}, 0x8001, false, Before, 2, 3},
        {{}, 0x8000, false, Insert, 0, 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        Tree tree;
        std::vector<TestNode*> children;
        for (uint16_t p : c.existing)
        {
            TestNode* n = tree.add("old");
            // The priority is set only after the insertion, while all are still equal. That keeps
            // the children in the listed order, even for a row that is not sorted, such as
            // {0x8000, 0x8000, 0x8002}.
            n->priority = p;
            children.push_back(n);
        }
        TestNode* child = new TestNode("new");
        child->priority = c.priority;
        if (c.keep)
            child->set_state(GResponder::sfKeepPosition, true);
        bool done = false;
        switch (c.how)
        {
        case Insert:
            done = tree.root->insert(child);
            break;
        case Before:
            // The sign is tested before the cast, because -1 as a size_t would index far outside
            // the vector.
            done = tree.root->insert_before(child, c.at < 0 ? nullptr : children[size_t(c.at)]);
            break;
        case After:
            done = tree.root->insert_after(child, children[size_t(c.at)]);
            break;
        case AtIndex:
            done = tree.root->at_insert(c.at, child);
            break;
        }
        // A refused child has no place or owner to look at, so the row stops here.
        ASSERT_TRUE(done);
        EXPECT_EQ(tree.root->index_of(child), c.expected);
        EXPECT_EQ(child->get_owner(), tree.root);
        EXPECT_TRUE(child->get_state(GResponder::sfInserted));
        EXPECT_EQ(tree.root->getCount(), long(c.existing.size() + 1));
    }
}

TEST(ResponderTree, RefusesOwnedChildrenForeignPlacesAndCyclesAndTakesManyChildren)
{
    Tree a, b;
    TestNode* inA = a.add("inA");
    TestNode* inB = b.add("inB");
    // This node is on the stack and must never get into a tree, whose end would destroy it; every
    // insertion of it below has to be refused.
    TestNode free("free");
    EXPECT_FALSE(a.root->insert(inB));               // has an owner
    EXPECT_FALSE(a.root->insert_before(&free, inB)); // before a child of another
    EXPECT_FALSE(a.root->insert_after(&free, inB));
    EXPECT_FALSE(a.root->insert(nullptr));
    EXPECT_FALSE(a.root->insert(a.root)); // itself
    // Accepting this would make the root a descendant of its own child.
    EXPECT_FALSE(inA->insert(a.root));    // the root of its own tree
    // The refusals must have changed nothing: the free node has no owner and both trees hold what
    // they held.
    EXPECT_EQ(free.get_owner(), nullptr);
    EXPECT_EQ(Labels(a.root), "inA");
    EXPECT_EQ(b.root->index_of(inB), 0);
    // Removal and rearranging also turn down a node that is not a child of the responder asked.
    EXPECT_FALSE(a.root->silent_remove(inB));
    EXPECT_FALSE(a.root->rearrange(inB, inA));

    // Past what a short counts, children go in at either end in order: the
    // odd ones first (the last of them in front), the even ones last.
    Tree big;
    // 70,000 is above 65,535 too, so even an unsigned 16-bit count or index would wrap.
    const long kMany = 70000;
    for (long i = 0; i < kMany; ++i)
    {
        auto* n = new TestNode;
        // The number records when the child was made. With equal priorities, the first four calls
        // give the order 3 1 0 2.
        n->number = int32_t(i);
        ASSERT_TRUE(i % 2 ? big.root->insert(n) : big.root->insert_before(n, nullptr)) << i;
    }
    ASSERT_EQ(big.root->getCount(), kMany);
    for (long i = 0; i < kMany; i += 997)
    {
        // The front half holds the odd numbers falling, the back half the even ones rising: index
        // 0 has 69999, 34999 has 1, 35000 has 0 and 69999 has 69998.
        const long expected = i < kMany / 2 ? kMany - 1 - 2 * i : 2 * (i - kMany / 2);
        EXPECT_EQ(static_cast<TestNode*>(big.root->at(i))->number, expected) << i;
    }
    EXPECT_EQ(big.root->index_of(big.root->last()), kMany - 1);
    // From either end: no removal moves the others.
    for (bool front = true; GResponder* end = front ? big.root->first() : big.root->last();
         front = !front)
        GStreamable::destroy(end);
    // The loop ended on a null first() or last(), which works only because a destroyed child takes
    // itself out of its owner. The count must agree.
    EXPECT_EQ(big.root->getCount(), 0);
}

TEST(ResponderTree, NeighboursWrapButViewNeighboursDoNot)
{
    Tree t;
    TestNode* a = t.add("a");
    TestNode* b = t.add("b");
    TestNode* c = t.add("c");
    EXPECT_EQ(Labels(t.root), "a b c");
    // next() and prev() treat the children as a ring, while the view versions answer null at the
    // ends.
    EXPECT_EQ(c->next(), a);
    EXPECT_EQ(a->prev(), c);
    EXPECT_EQ(c->next_view(), nullptr);
    EXPECT_EQ(a->prev_view(), nullptr);
    EXPECT_EQ(a->next_view(), b);
    // The root is not one of its own children, so it has no neighbour among them.
    EXPECT_EQ(t.root->next(t.root), nullptr);
    // A null owner is answered with true; otherwise the relation runs only from the lower node to
    // the one above it.
    EXPECT_TRUE(c->isSubobject(nullptr));
    EXPECT_TRUE(c->isSubobject(t.root));
    EXPECT_FALSE(t.root->isSubobject(c));

    // The moved child takes the index the other one had. In "a b c", c takes a's index 0 and lands
    // before it; in "c a b", c takes b's index 2 and lands after it.
    EXPECT_TRUE(t.root->rearrange(c, a));
    EXPECT_EQ(Labels(t.root), "c a b");
    EXPECT_TRUE(t.root->rearrange(c, b));
    EXPECT_EQ(Labels(t.root), "a b c");
    // With no second child the first one moves to the front.
    EXPECT_TRUE(t.root->rearrange(b, nullptr));
    EXPECT_EQ(Labels(t.root), "b a c");

    // The comparison is negated, so the greatest label comes first.
    t.root->sort([](const GResponder* x, const GResponder* y)
                 { return short(-std::string(x->get_label()).compare(y->get_label())); });
    EXPECT_EQ(Labels(t.root), "c b a");

    std::string reverse;
    // This iterator starts at the last child and is stepped with --, so "c b a" reads as "abc".
    for (GResponder_ReverseIterator i(t.root); i(); --i)
        reverse += i.object()->get_label();
    EXPECT_EQ(reverse, "abc");
    // An iterator can start at a given child. A start that is not a child of the owner, here the
    // owner itself, gives one that is finished from the beginning.
    GResponder_Iterator from(t.root, b);
    EXPECT_EQ(from.object(), b);
    GResponder_Iterator none(t.root, t.root);
    EXPECT_FALSE(none());
}

TEST(ResponderTree, FindsLabelsAndTraversesLeavesAndInnerNodes)
{
    Tree t;
    TestNode* a = t.add("a");
    TestNode* a1 = t.add("a1", a);
    // A node without a label, needed for the search for null below.
    TestNode* a2 = t.add(nullptr, a);
    TestNode* b = t.add("b");
    // The search goes below the direct children: a1 is a child of a.
    EXPECT_EQ(t.root->find_sub_object("a1"), a1);
    // A null label finds the first responder without one.
    EXPECT_EQ(t.root->find_sub_object(nullptr), a2);
    EXPECT_EQ(t.root->find_sub_object("zz"), nullptr);

    auto walk = [&](bool inner)
    {
        std::vector<GResponder*> seen;
        // With `inner` set, a node that has children is reported before them; without it only the
        // childless ones are. The root the walk starts from is in neither list.
        for (GResponder_Traverser i(t.root, inner); i(); ++i)
            seen.push_back(i.object());
        return seen;
    };
    EXPECT_EQ(walk(false), (std::vector<GResponder*>{a1, a2, b}));
    EXPECT_EQ(walk(true), (std::vector<GResponder*>{a, a1, a2, b}));
    // A start without children is itself the one result, unlike the root above.
    GResponder_Traverser leaf(b, true);
    EXPECT_EQ(leaf.object(), b);

    // A new responder is already shown, so the option is all that a1 lacks to match both masks.
    a1->set_options(GResponder::ofSelectable, true);
    EXPECT_EQ(a->first_match(GResponder::sfShown, GResponder::ofSelectable), a1);
    // Both a and b have labels and a stands first, yet b is the answer: first_that begins at the
    // last child.
    EXPECT_EQ(
        t.root->first_that([](GResponder* r, void*) { return r->get_label() != nullptr; }, nullptr),
        b);
}

TEST(ResponderState, DisablingAndExposureSpreadDownSelectionDoesNot)
{
    Tree t;
    TestNode* a = t.add("a");
    TestNode* a1 = t.add("a1", a);
    TestNode* a11 = t.add("a11", a1);

    // a11 is three levels down, so the state has to pass through each level, both when set and
    // when cleared.
    t.root->set_state(GResponder::sfDisabled, true);
    EXPECT_TRUE(a11->is_disabled());
    t.root->set_state(GResponder::sfDisabled, false);
    EXPECT_FALSE(a11->is_disabled());
    t.root->set_state(GResponder::sfSelected, true);
    EXPECT_FALSE(a->get_state(GResponder::sfSelected));

    // Exposing the root exposes and shows the whole tree.
    t.root->set_state(GResponder::sfExposed, true);
    for (GResponder* r : {static_cast<GResponder*>(t.root), static_cast<GResponder*>(a),
                          static_cast<GResponder*>(a1), static_cast<GResponder*>(a11)})
    {
        EXPECT_TRUE(r->is_exposed());
        EXPECT_TRUE(r->is_visible());
    }
    // Hiding a node makes its subtree invisible but leaves it exposed.
    a1->set_state(GResponder::sfShown, false);
    EXPECT_FALSE(a1->is_visible());
    EXPECT_FALSE(a11->is_visible());
    EXPECT_TRUE(a11->is_exposed());
    // This is a11's own flag, which hiding a1 leaves alone. Showing a1 again is therefore enough
    // to make a11 visible.
    EXPECT_TRUE(a11->is_shown());
    a1->set_state(GResponder::sfShown, true);
    EXPECT_TRUE(a11->is_visible());

    // A child inserted into an exposed owner is exposed; removed, it is not.
    TestNode* late = new TestNode("late");
    // The child goes in while its owner is still outside any tree, so the later insertion has to
    // expose the whole subtree and not just its top node.
    TestNode* lateChild = t.add("lateChild", late);
    a->insert(late);
    EXPECT_TRUE(lateChild->is_exposed());
    EXPECT_TRUE(lateChild->is_visible());
    a->remove(late);
    EXPECT_FALSE(late->is_exposed());
    EXPECT_FALSE(lateChild->is_visible());
    EXPECT_FALSE(late->get_state(GResponder::sfInserted));
    // Removal hands the node back: the tree no longer destroys it.
    GStreamable::destroy(late);

    // An idler while exposed.
    TestNode* idler = new TestNode("idler");
    // The option has to be in place before the insertion, because going into an exposed owner is
    // what starts the idling.
    idler->set_options(GResponder::ofIdleWhileExposed, true);
    // Other idlers may exist in the process, so only the difference counts.
    const long before = GIdler::Count();
    a->insert(idler);
    EXPECT_TRUE(idler->allow_idle());
    EXPECT_EQ(GIdler::Count(), before + 1);
    t.root->set_state(GResponder::sfExposed, false);
    EXPECT_FALSE(idler->allow_idle());
    EXPECT_FALSE(a11->is_visible());
}

TEST(ResponderState, CurrentChildSelectionAndFocus)
{
    Tree t;
    TestNode* a = t.add("a");
    TestNode* b = t.add("b");
    TestNode* c = t.add("c");
    TestNode* b1 = t.add("b1", b);
    // set_current ignores a child without this option.
    for (TestNode* n : {a, b, c, b1})
        n->set_options(GResponder::ofSelectable, true);

    t.root->set_current(b);
    EXPECT_EQ(t.root->get_current(), b);
    EXPECT_TRUE(b->get_state(GResponder::sfSelected));

    // Not selectable, or hidden: nothing happens.
    c->set_options(GResponder::ofSelectable, false);
    t.root->set_current(c);
    EXPECT_EQ(t.root->get_current(), b);
    c->set_options(GResponder::ofSelectable, true);
    c->set_state(GResponder::sfShown, false);
    t.root->set_current(c);
    EXPECT_EQ(t.root->get_current(), b);

    // Focus goes down the chain of current children and moves with selection.
    b->set_current(b1);
    t.root->set_state(GResponder::sfFocused, true);
    EXPECT_TRUE(b->get_state(GResponder::sfFocused));
    EXPECT_TRUE(b1->get_state(GResponder::sfFocused));
    EXPECT_FALSE(a->get_state(GResponder::sfFocused));
    EXPECT_EQ(t.root->topmost(), b1);
    // Moving the current child takes the focus from b and from b1 below it; b also loses its
    // selection.
    t.root->set_current(a);
    EXPECT_TRUE(a->get_state(GResponder::sfFocused));
    EXPECT_FALSE(b->get_state(GResponder::sfFocused));
    EXPECT_FALSE(b->get_state(GResponder::sfSelected));
    EXPECT_FALSE(b1->get_state(GResponder::sfFocused));

    // select_next skips hidden (c) and disabled children, and comes round.
    b->set_state(GResponder::sfDisabled, true);
    t.root->select_next(true);
    EXPECT_EQ(t.root->get_current(), a); // the only eligible child again
    b->set_state(GResponder::sfDisabled, false);
    // With c hidden, only a and b are eligible, so each call swaps them. The third call starts at
    // the first child and must come round past c to reach b.
    t.root->select_next(true);
    EXPECT_EQ(t.root->get_current(), b);
    t.root->select_next(false);
    EXPECT_EQ(t.root->get_current(), a);
    t.root->select_next(false);
    EXPECT_EQ(t.root->get_current(), b);

    t.root->set_current(nullptr);
    EXPECT_EQ(t.root->get_current(), nullptr);
    EXPECT_FALSE(b->get_state(GResponder::sfSelected));
    // With no current child, this picks a, which stands first and is shown, enabled and
    // selectable.
    t.root->reset_current();
    EXPECT_EQ(t.root->get_current(), a);

    // Top-select brings a responder to the front of its priority class.
    c->set_state(GResponder::sfShown, true);
    c->set_options(GResponder::ofTopSelect, true);
    // All priorities are equal here, so the front of the class is the front of the list: "a b c"
    // becomes "c a b". Selecting also makes c current.
    c->select();
    EXPECT_EQ(Labels(t.root), "c a b");
    EXPECT_EQ(t.root->get_current(), c);
    EXPECT_TRUE(c->is_shown());

    // A removed current child is forgotten.
    t.root->remove(c);
    // No other child is chosen in its place.
    EXPECT_EQ(t.root->get_current(), nullptr);
    GStreamable::destroy(c);
}

TEST(ResponderState, RegimesChangeOnlyWhenEveryChildAgrees)
{
    struct Picky : TestNode
    {
        // change_regime asks this with the new regime as the command, so 13 is refused and 5
        // passes.
        bool valid(unsigned long command) override { return command != 13; }
    };
    Tree t;
    TestNode* a = t.add("a");
    Picky* p = new Picky;
    // The child sits two levels below the root, so its refusal has to come up through a and its
    // change has to go down through it.
    a->insert(p);
    EXPECT_TRUE(t.root->change_regime(5));
    EXPECT_EQ(p->get_regime(), 5u);
    EXPECT_FALSE(t.root->change_regime(13));
    EXPECT_EQ(t.root->get_regime(), 5u);
}

TEST(ResponderColours, PaletteEntriesAreLookedUpTheTree)
{
    Tree t;
    TestNode* a = t.add("a");
    TestNode* a1 = t.add("a1", a);
    // Index 3 is set on both levels. a1 has no entries of its own and gets the nearest one above
    // it, that of a; once that is removed, the root's shows through.
    t.root->set_palette_entry(3, RGB_Color(1, 2, 3));
    a->set_palette_entry(3, RGB_Color(9, 9, 9));
    a->set_palette_entry(4, RGB_Color(4, 4, 4));
    EXPECT_TRUE(a1->get_pal(3) == RGB_Color(9, 9, 9));
    EXPECT_TRUE(a1->get_palette_entry(4) == RGB_Color(4, 4, 4));
    a->remove_palette_entry(3);
    EXPECT_TRUE(a1->get_palette_entry(3) == RGB_Color(1, 2, 3));
    // An index found nowhere up the tree gives black and does not throw.
    EXPECT_TRUE(a1->get_palette_entry(77) == RGB_Color(0, 0, 0));
    EXPECT_STREQ(PaletteIndexIsAbsent_Exception(77).what(), "Palette index #77 is absent");

    // A copy has its own label and palette, no place in a tree.
    TestNode* copy = new TestNode(*a);
    // Changing the original after copying shows that the copy shares neither label nor palette
    // with it.
    a->set_label("changed");
    a->set_palette_entry(4, RGB_Color(5, 5, 5));
    EXPECT_STREQ(copy->get_label(), "a");
    EXPECT_TRUE(copy->get_palette_entry(4) == RGB_Color(4, 4, 4));
    EXPECT_EQ(copy->get_owner(), nullptr);
    // The child a1 stays with the original and is not copied.
    EXPECT_EQ(copy->getCount(), 0);
    GStreamable::destroy(copy);
}

TEST(ResponderNotification, ReceiversGetOneMessageEachAndGoneOnesNone)
{
    Tree t;
    TestNode* source = t.add("source");
    TestNode* r1 = t.add("r1");
    TestNode* r2 = t.add("r2");
    std::vector<std::string> got;
    // Each receiver logs label, event, command and whether the event's pointer is the source. That
    // last test relies on the source being the first child of the root.
    for (TestNode* r : {r1, r2})
        r->onEvent = [&got](TestNode* self, GEvent& e)
        {
            got.push_back(std::string(self->get_label()) + ":" + std::to_string(e.what) + ":" +
                          std::to_string(e.command) +
                          (e.pointer() == self->get_owner()->first() ? ":src" : ":?"));
        };
    source->notify_when_modified(r1, 0x0400, 7);
    source->notify_when_modified(r1, 0x0400, 7); // kept once
    source->notify_when_modified(r2, 0x0400, 8);
    // A null receiver is not kept, as the count of 2 shows.
    source->notify_when_modified(nullptr, 0x0400, 9);
    // Made as an owner on purpose: the call below must switch that off, or the list would destroy
    // responders that belong to the tree.
    GCollection list(0, 2, true);
    source->get_notification_receivers(list);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_FALSE(list.isOwner());
    source->object_modified();
    EXPECT_EQ(got, (std::vector<std::string>{"r1:1024:7:src", "r2:1024:8:src"}));

    got.clear();
    // Destroying a receiver must strike it from the source's list, or the next notification would
    // reach a dead object.
    GStreamable::destroy(r1);
    source->object_modified();
    EXPECT_EQ(got, (std::vector<std::string>{"r2:1024:8:src"}));
    // The list is emptied before it is filled: it held 2 and now holds 1, not 3.
    source->get_notification_receivers(list);
    EXPECT_EQ(list.getCount(), 1);
    // The registration is named by the same receiver, event and command it was made with.
    source->cancel_notification(r2, 0x0400, 8);
    source->get_notification_receivers(list);
    EXPECT_EQ(list.getCount(), 0);
}
