// Reading VRML 1.0 text into a graph: the header, comments, DEF and USE,
// unknown classes, and the report of every fault with its line.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include <cstdlib>
#include <string>

namespace
{
using Reading = vrmltest::Library;

const std::string kHeader = "#VRML V1.0 ascii\n";

// The search resumes one character after each hit, so overlapping occurrences count too.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(Reading, FaultsAreReportedOnceWithTheirLine)
{
    struct Case
    {
        std::string text;
        const char* report;
        int line;
    };
    const Case cases[] = {
        {"#VRML V2.0 utf8\nGroup {}", "File does not have a valid header string", 2},
        {"Group {}", "File does not have a valid header string", 1},
        {"", "File does not have a valid header string", 1},
        {"#VRML V1.0 ascii " + std::string(300, 'x') + "\nGroup {}",
         "File does not have a valid header string", 2},
        {kHeader + "Foo { a 1 }", "Unknown class \"Foo\"", 2},
        {kHeader + "\n}", "Extra characters ('}') found in input", 3},
        {kHeader + "Cube { width 1\n\n size 2 }", "Unknown field \"size\"", 4},
        {kHeader + "Group { USE missing }", "Unknown reference \"missing\"", 2},
        {kHeader + "Group { USE", "Premature end of file after USE", 2},
        {kHeader + "DEF", "Premature end of file after DEF", 2},
        {kHeader + "DEF \"\" Cube {}", "No name given after DEF", 2},
        {kHeader + "DEF a { }", "Invalid definition of a", 2},
        {kHeader + "Cube width 2 }", "Expected '{'; got 'w'", 2},
        {kHeader + "Group { Cube {}", "Expected '}'; got EOF", 2},
        {kHeader + "Cube { width 2 ]", "Expected '}'; got ']'", 2},
        {kHeader + "Foo { fields [ SFNode child ] }", "Unknown field type \"SFNode\"", 2},
        {kHeader + "Foo { fields [ SFFloat ] }", "Bad field declarations for node", 2},
        // A node may not hold itself, nor nest without end.
        {kHeader + "DEF loop Group { Group { USE loop } }",
         "Reference \"loop\" inside the node it names", 2},
        {kHeader +
             []
             {
                 std::string deep;
                 for (int i = 0; i <= QvTextInput::kMaxDepth; ++i)
                     deep += "Group { ";
                 return deep;
             }(),
         "Nodes nested deeper than 256", 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(vrmltest::Read(c.text), nullptr) << c.text;
        // Taking the reports also empties them, or the cases that share one message would count it
        // more than once; the text is therefore kept for all the checks below.
        const std::string report = reports();
        EXPECT_EQ(Occurrences(report, c.report), 1u) << c.text << "\n" << report;
        char line[64];
        std::snprintf(line, sizeof line, "\n\tOccurred at line %3d\n", c.line);
        EXPECT_NE(report.find(std::string(c.report) + line), std::string::npos) << report;
        // Position 0 means that nothing was reported before the read error.
        EXPECT_EQ(report.find("VRML read error: "), 0u) << report;
    }
}

TEST_F(Reading, ACommentRunningToTheEndIsReportedOnceAndReadingGoesOn)
{
    // The last comment has no newline either, but it comes after the complete node, so it is not
    // reported.
    vrmltest::Held cube(vrmltest::Read(kHeader + "# a box\nCube { width 3 # wide\n}\n# the end"));
    ASSERT_TRUE(cube);
    EXPECT_EQ(static_cast<QvCube*>(cube.get())->width.value, 3);
    EXPECT_EQ(reports(), "");

    // Here the reader meets the end of the text inside the comment while still looking for a node.
    // The result is null, yet the missing node adds no second error.
    EXPECT_EQ(vrmltest::Read(kHeader + "# nothing but a comment"), nullptr);
    const std::string report = reports();
    EXPECT_EQ(Occurrences(report, "EOF reached before end of comment"), 1u) << report;
    // The read itself succeeded, with no node.
    EXPECT_EQ(Occurrences(report, "VRML read error"), 1u) << report;
}

TEST_F(Reading, LinesEndingInACarriageReturnReadAsLines)
{
    // A carriage return and its newline count as one line: header 1, "Cube {" 2, width 3, x 4.
    // Counting both characters would give a higher number.
    vrmltest::Held cube(vrmltest::Read("#VRML V1.0 ascii\r\nCube {\r\n width 2\r\n x }"));
    EXPECT_FALSE(cube);
    EXPECT_NE(reports().find("Unknown field \"x\"\n\tOccurred at line   4"), std::string::npos);
    vrmltest::Held info(vrmltest::Read("#VRML V1.0 ascii\r\nInfo { string \"a\r\nb\" }\r\n"));
    ASSERT_TRUE(info) << reports();
    // Within a quoted string the pair is likewise kept as a single newline.
    EXPECT_EQ(static_cast<QvInfo*>(info.get())->string.value, "a\nb");
}

TEST_F(Reading, DefNamesAreMendedWhileUseFindsThemAsWritten)
{
    // The quoted name contains a blank, which a node name cannot hold, so the text after DEF and
    // the name of the node differ.
    vrmltest::Held root(vrmltest::Read(kHeader + "Group {\n"
                                                 "  DEF \"my box\" Cube { height 4 }\n"
                                                 "  USE \"my box\"\n"
                                                 "  Separator { USE \"my box\" }\n"
                                                 "}"));
    ASSERT_TRUE(root) << reports();
    auto* group = static_cast<QvGroup*>(root.get());
    ASSERT_EQ(group->getNumChildren(), 3);
    QvNode* box = group->getChild(0);
    EXPECT_STREQ(box->getName().getString(), "my_box");
    // USE puts the same node in the graph again, not a copy.
    EXPECT_EQ(group->getChild(1), box);
    EXPECT_EQ(static_cast<QvGroup*>(group->getChild(2))->getChild(0), box);
    // One reference for each place in the graph: two in the group and one in the separator. The
    // reader keeps none once it is done.
    EXPECT_EQ(box->getRefCount(), 3);
    // Under the mended name nothing was defined.
    EXPECT_EQ(vrmltest::Read(kHeader + "Group { DEF \"a b\" Cube {} USE a_b }"), nullptr);
    EXPECT_NE(reports().find("Unknown reference \"a_b\""), std::string::npos);
}

TEST_F(Reading, AnUnknownClassWithFieldsReadsItsOwnTable)
{
    vrmltest::Held root(
        vrmltest::Read(kHeader + "Separator {\n"
                                 "  Foo { fields [ SFFloat size, MFLong list, SFString label ]\n"
                                 "        size 2.5 list [1, 2] Cube { } }\n"
                                 "  Foo { fields [ SFFloat other ] other 1 }\n"
                                 "  Sphere { fields [ SFFloat radius ] radius 3 }\n"
                                 "}"));
    ASSERT_TRUE(root) << reports();
    auto* separator = static_cast<QvGroup*>(root.get());
    ASSERT_EQ(separator->getNumChildren(), 3);
    // A checked cast, since a declared but unknown class must come back as this very type; the
    // cast gives null for anything else.
    auto* foo = dynamic_cast<QvUnknownNode*>(separator->getChild(0));
    ASSERT_NE(foo, nullptr);
    EXPECT_FALSE(foo->isBuiltIn());
    EXPECT_EQ(foo->getUnknownClassName(), "Foo");
    // The C++ class name is the same for every unknown node; the name from the file is kept apart
    // from it.
    EXPECT_STREQ(foo->getClassName(), "QvUnknownNode");
    const QvFieldTable* table = foo->getFieldTable();
    ASSERT_EQ(table->getNumFields(), 3);
    EXPECT_STREQ(table->getFieldName(1).getString(), "list");
    // The indexes follow the order of the declaration: size 0, list 1, label 2.
    auto* size = dynamic_cast<QvSFFloat*>(table->getField(foo, 0));
    auto* list = dynamic_cast<QvMFLong*>(table->getField(foo, 1));
    ASSERT_TRUE(size && list);
    EXPECT_EQ(size->value, 2.5f);
    EXPECT_EQ(list->getNum(), 2);
    // label was declared but given no value in the text.
    EXPECT_TRUE(table->getField(foo, 2)->isDefault());
    // The Cube follows the field values without a field name, so it is read as a child.
    EXPECT_EQ(foo->getNumChildren(), 1);
    // Each unknown node has a table of its own; a built-in class ignores a
    // field declaration.
    EXPECT_EQ(separator->getChild(1)->getFieldTable()->getNumFields(), 1);
    EXPECT_EQ(static_cast<QvSphere*>(separator->getChild(2))->radius.value, 3);

    // Without a declaration of its own the class is refused; the one from the earlier read does
    // not carry over.
    EXPECT_EQ(vrmltest::Read(kHeader + "Foo { size 2 }"), nullptr);
    EXPECT_NE(reports().find("Unknown class \"Foo\""), std::string::npos);
}

TEST_F(Reading, AGroupReadsItsFieldsThenItsChildren)
{
    // "NULL" ends the children: the brace must follow it.
    EXPECT_EQ(vrmltest::Read(kHeader + "Switch { whichChild 1 Cube {} NULL Sphere {} }"), nullptr);
    // The message quotes only the first character it met, the S of Sphere.
    EXPECT_NE(reports().find("Expected '}'; got 'S'"), std::string::npos);
    // Reading stops at the brace that closes the root node, so the words after it raise no error.
    vrmltest::Held lod(vrmltest::Read(
        kHeader + "LOD { range [ 10, 20 ] center 1 2 3 Sphere {} Cube {} } trailing text"));
    ASSERT_TRUE(lod) << reports();
    auto* node = static_cast<QvLOD*>(lod.get());
    EXPECT_EQ(node->range.getNum(), 2);
    EXPECT_EQ(node->center.value[2], 3);
    EXPECT_EQ(node->getNumChildren(), 2);
    EXPECT_EQ(reports(), "");
}

TEST_F(Reading, AFileIsReadFromItsPathOrReportedWhenItCannotBeOpened)
{
    const char* data = std::getenv("MRV_TEST_DATA");
    // A fatal check, because building a string from a null pointer below would be undefined. The
    // variable must name the directory with the test data, or the test fails.
    ASSERT_NE(data, nullptr);
    vrmltest::Held scene(readVrmlFile((std::string(data) + "/all-nodes.wrl").c_str()));
    ASSERT_TRUE(scene) << reports();
    // With neither name nor class every visited node counts, and a shared node counts once for
    // each place it stands in.
    EXPECT_EQ(countNodes(scene.get(), nullptr, nullptr), 38); // the shared cube twice
    EXPECT_EQ(reports(), "");

    // A file that cannot be opened gives null, just as a faulty text does; only the report tells
    // them apart.
    EXPECT_EQ(readVrmlFile("/nonexistent/scene.wrl"), nullptr);
    EXPECT_NE(reports().find("Cannot open \"/nonexistent/scene.wrl\" for reading"),
              std::string::npos);
}
} // namespace
