// Searches by name and class over a graph, with the rules of switches,
// levels of detail and inlines.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

namespace
{
using vrmltest::Add;

using Search = vrmltest::Library;

TEST_F(Search, FindFirstGivesTheFirstMatchDepthFirst)
{
    vrmltest::Held root(new QvGroup);
    auto* top = static_cast<QvGroup*>(root.get());
    QvGroup* branch = Add<QvGroup>(top, "branch");
    QvCube* deep = Add<QvCube>(Add<QvSeparator>(branch), "x");
    QvSphere* high = Add<QvSphere>(top, "x");
    QvCube* second = Add<QvCube>(top);

    EXPECT_EQ(findNode(top, "x", nullptr), deep); // lower in the tree, earlier in order
    EXPECT_EQ(findNode(top, "x", "QvSphere"), high);
    EXPECT_EQ(findNode(top, nullptr, "QvCube"), deep);
    EXPECT_EQ(findNode(top, nullptr, "QvSeparator"), branch->getChild(0));
    EXPECT_EQ(findNode(top, "x", "QvGroup"), nullptr);
    EXPECT_EQ(findNode(top, nullptr, nullptr), nullptr);
    EXPECT_EQ(findNode(top, "branch", "QvGroup"), branch);

    // findNextNode walks on from the last node found.
    EXPECT_EQ(findNode(top, nullptr, "QvCube"), deep);
    EXPECT_EQ(findNextNode(top, nullptr, "QvCube"), second);
    EXPECT_EQ(findNextNode(top, nullptr, "QvCube"), nullptr);
    EXPECT_EQ(findNextNode(top, nullptr, "QvCube"), deep); // nothing found last: from the start

    EXPECT_EQ(countNodes(top, "x", nullptr), 2);
    EXPECT_EQ(countNodes(top, nullptr, "QvCube"), 2);
    EXPECT_EQ(countNodes(top, nullptr, nullptr), 6); // every node visited, the root too
}

TEST_F(Search, SwitchesLevelsOfDetailAndInlinesKeepTheirChildrenFromSomeSearches)
{
    vrmltest::Held root(new QvGroup);
    auto* top = static_cast<QvGroup*>(root.get());
    QvSwitch* choice = Add<QvSwitch>(top);
    QvCube* offCube = Add<QvCube>(choice, "a");
    QvCube* onCube = Add<QvCube>(choice, "a");
    QvLOD* lod = Add<QvLOD>(top);
    QvCube* nearCube = Add<QvCube>(lod, "a");
    Add<QvCube>(lod, "a"); // below a second level: never found nor counted
    Add<QvCube>(Add<QvWWWInline>(top), "a");
    QvCube* anchored = Add<QvCube>(Add<QvWWWAnchor>(top), "a");

    struct Case
    {
        int32_t whichChild;
        int counted;
        QvNode* first; // what findNext gives from the start
    };
    const Case cases[] = {
        {-1, 2, nearCube}, // no child of the switch
        {1, 3, onCube},    // the one it names
        {-3, 4, offCube},  // all of them
        {5, 2, nearCube},  // a child it does not have
    };
    for (const Case& c : cases)
    {
        choice->whichChild.setValue(c.whichChild);
        // findFirst visits every child of a switch.
        EXPECT_EQ(findNode(top, "a", "QvCube"), offCube) << c.whichChild;
        EXPECT_EQ(countNodes(top, "a", "QvCube"), c.counted) << c.whichChild;
        // The cube findFirst found lies where findNext may not look: from
        // it nothing follows, unless the switch shows it.
        const QvNode* afterOff = findNextNode(top, "a", "QvCube");
        EXPECT_EQ(afterOff, c.whichChild == -3 ? onCube : nullptr) << c.whichChild;
        // From a cube every walk sees, findNext goes on in order.
        QvNode* previous = nearCube;
        QvNode* result = nullptr;
        top->findNext("a", "QvCube", previous, result);
        EXPECT_EQ(result, anchored) << c.whichChild;
        previous = nullptr;
        result = nullptr;
        top->findNext("a", "QvCube", previous, result);
        EXPECT_EQ(result, c.first) << c.whichChild;
    }
}
} // namespace
