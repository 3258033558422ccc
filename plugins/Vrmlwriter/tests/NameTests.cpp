// Interned names, the character rules of node names and the name
// dictionary.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include <string>

namespace
{
using Names = vrmltest::Library;

TEST_F(Names, SetNameMendsWhatAVrmlNameCannotHold)
{
    // Each refused character turns into one underscore, so a blank followed by a quote gives two.
    // The length grows only when a leading digit gets an underscore put before it.
    struct Case
    {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"3DS object", "_3DS_object"}, // a digit cannot begin a name, a blank is none
        {"a{b", "a_b"},
        {"quote\"s and 'ticks'", "quote_s_and__ticks_"},
        {"plus+back\\slash}", "plus_back_slash_"},
        {"tab\there", "tab_here"},
        {"MeshTree", "MeshTree"},
        {"Dec/part.1#2", "Dec/part.1#2"}, // "/", "." and "#" may stand in a name
        {"_x", "_x"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        QvCube cube;
        cube.setName(c.given);
        EXPECT_STREQ(cube.getName().getString(), c.kept) << c.given;
        // Clearing the name takes the cube out of the dictionary before it is destroyed at the end
        // of the pass.
        cube.setName("");
    }
}

TEST_F(Names, InternedCopiesOfATextAreOneSymbol)
{
    // Joined at run time, so its characters lie elsewhere than the literal's; equality then has to
    // come from the text and not from a shared pointer.
    const std::string copy = "Mesh" + std::string("Land");
    EXPECT_EQ(QvSymbol(copy), QvSymbol("MeshLand"));
    // Both sides are plain character pointers, so this compares addresses and demands one stored
    // copy.
    EXPECT_EQ(QvSymbol(copy).getString(), QvSymbol("MeshLand").getString());
    EXPECT_NE(QvSymbol("MeshLand"), QvSymbol("Meshland"));
    EXPECT_EQ(QvSymbol(), QvSymbol(""));
    EXPECT_TRUE(QvSymbol().isEmpty());
}

TEST_F(Names, TextsOf3999CharactersLiveOutsideTheBlocks)
{
    // The two lengths sit on either side of the limit: 3998 characters still go into a block, 3999
    // do not.
    const QvSymbol inside(std::string(3998, 'a'));
    const QvSymbol outside(std::string(3999, 'b'));
    EXPECT_TRUE(inside.inStringBlock());
    EXPECT_FALSE(outside.inStringBlock());
    EXPECT_EQ(inside.getLength(), 3998u);
    EXPECT_EQ(outside.getLength(), 3999u);
    // A block that cannot take the next text is left; the text starts a new one.
    const QvSymbol next(std::string(3998, 'c'));
    EXPECT_TRUE(next.inStringBlock());
    EXPECT_EQ(QvSymbol(std::string(3998, 'a')), inside);
}

TEST_F(Names, RenamingMovesANodeBetweenTheDictionarysLists)
{
    QvSphere first, second;
    first.setName("ball");
    second.setName("ball");
    // The pointer is kept across the renamings below, which works because a list stays in the
    // dictionary even when its last node leaves.
    const QvPtrList* balls = QvNameDictionary::nodesNamed("ball");
    ASSERT_NE(balls, nullptr);
    ASSERT_EQ(balls->getLength(), 2);
    EXPECT_EQ((*balls)[0], &first);
    EXPECT_EQ((*balls)[1], &second);

    first.setName("globe");
    EXPECT_EQ(balls->getLength(), 1);
    EXPECT_EQ((*balls)[0], &second);
    const QvPtrList* globes = QvNameDictionary::nodesNamed("globe");
    ASSERT_NE(globes, nullptr);
    // find() gives an index, so 0 means first place and not failure.
    EXPECT_EQ(globes->find(&first), 0);

    // The empty name only takes the node out; the list stays, empty.
    first.setName("");
    EXPECT_EQ(globes->getLength(), 0);
    EXPECT_EQ(QvNameDictionary::nodesNamed(""), nullptr);
    second.setName("");
    EXPECT_EQ(reports(), "");
}

TEST_F(Names, ANodeWhoseNameHasNoListIsReportedAndStillDestroyed)
{
    QvCube* cube = new QvCube;
    cube->setName("lost");
    // The list for "lost" goes with the dictionary while the cube keeps its name, so its
    // destructor later looks for a list that the new dictionary does not have.
    QvNameDictionary::destroy();
    QvLibrary::init();
    const int alive = QvNode::liveNodes();
    // The count starts at 0; raising it to 1 first lets unref() bring it back to 0 and delete the
    // cube.
    cube->ref();
    cube->unref();
    EXPECT_EQ(QvNode::liveNodes(), alive - 1);
    const std::string report = reports();
    // The node's address differs from run to run, so the text before and after it is checked
    // separately.
    EXPECT_EQ(report.find("VRML error in QvNode::removeName(): Name \"lost\" (node 0x"), 0u)
        << report;
    EXPECT_NE(report.find(") is not in dictionary\n"), std::string::npos) << report;
}

TEST_F(Names, IdentifiersAndNodeNamesFollowVrmlsCharacterClasses)
{
    for (int i = 0; i < 256; ++i)
    {
        const char c = char(i);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(isIdentifierStart(c), letter || c == '_') << i;
        EXPECT_EQ(isIdentifierChar(c), letter || digit || c == '_') << i;
        EXPECT_EQ(isNodeNameStart(c), isIdentifierStart(c)) << i;
        // The range is tested on i because, where char is signed, bytes from 128 up are negative
        // as c and would wrongly count as below 33.
        const bool refused =
            i < 33 || i == 127 || std::string("+'\"\\{}").find(c) != std::string::npos;
        EXPECT_EQ(isNodeNameChar(c), !refused) << i;
    }
}
} // namespace
