// The text the writers lay out, byte for byte, and their DEF and USE.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include "plugins/Vrmlwriter/vrml/QvWrite.h"

#include <functional>
#include <string>

namespace
{
using vrmltest::Add;

using Writing = vrmltest::Library;

/// What the writers give for the graph, after the header line and the
/// empty line that begin every file.
std::string Body(QvNode* root)
{
    // The graph must already be referenced by the caller, which still owns it afterwards.
    const std::string text = vrmltest::Written(root);
    const std::string header = "#VRML V1.0 ascii\n\n";
    // A wrong header is reported with the whole text, and the test goes on to compare the rest.
    EXPECT_EQ(text.compare(0, header.size(), header), 0) << text;
    return text.substr(header.size());
}

// Two rules run through the expected texts: a field left untouched is not written, and a node's
// closing brace stands one tab deeper than its opening line. Spaces and tabs at line ends count
// too.
TEST_F(Writing, TheLayoutIsFixedByteForByte)
{
    struct Case
    {
        // Goes into the failure message, since all cases share one loop.
        const char* what;
        // Builds the graph only when its case runs, and returns it without a reference, so that
        // one graph at a time is alive.
        std::function<QvNode*()> make;
        const char* text;
    };
    const Case cases[] = {
        {"an unnamed empty group", [] { return new QvGroup; }, "Group {\n\t}\n"},
        {"a node whose fields are all default", [] { return new QvMaterial; }, "Material {\n\t}\n"},
        {"a named node reached a second time",
         []
         {
             auto* group = new QvGroup;
             QvCube* box = Add<QvCube>(group, "box");
             // Add has already appended the box once, so the group now lists the same node twice.
             // The second entry comes out as USE.
             group->getChildren()->append(box);
             return group;
         },
         "Group {\n\tDEF box Cube {\n\t\t}\n\tUSE box\n\t}\n"},
        {"thirteen integers",
         []
         {
             auto* faces = new QvIndexedFaceSet;
             // Gives the thirteen values -1 to 11. Lines break after every sixth value, so they
             // fall into rows of 6, 6 and 1, and a broken line keeps the tab that follows its
             // comma.
             for (int i = 0; i < 13; ++i)
                 faces->coordIndex.setValue(i, i - 1);
             return faces;
         },
         "IndexedFaceSet {\n"
         "\tcoordIndex\t[ -1,\t 0,\t 1,\t 2,\t 3,\t 4,\t\n"
         "\t\t 5,\t 6,\t 7,\t 8,\t 9,\t 10,\t\n"
         "\t\t 11]\n"
         "\t}\n"},
        {"three points",
         []
         {
             auto* coordinates = new QvCoordinate3;
             // Three points still fit on one line. Numbers keep six significant digits: 123456789
             // becomes 1.23457e+08.
             coordinates->point.setValues({{0, 0, 0}, {1.5f, -2, 1e-7f}, {123456789.0f, 0.1f, 3}});
             return coordinates;
         },
         "Coordinate3 {\n\tpoint\t[ 0 0 0,\t 1.5 -2 1e-07,\t 1.23457e+08 0.1 3]\n\t}\n"},
        {"four points",
         []
         {
             auto* group = new QvSeparator;
             // The fourth point opens a new line. The coordinates stand one level down, so that
             // line is indented by three tabs where a node at level 0 would have two.
             Add<QvCoordinate3>(group)->point.setValues(
                 {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
             return group;
         },
         "Separator {\n\tCoordinate3 {\n\t\tpoint\t[ 1 1 1,\t 2 2 2,\t 3 3 3,\t\n\t\t\t 4 4 4]\n"
         "\t\t}\n\t}\n"},
        {"an empty list and texture points",
         []
         {
             auto* group = new QvGroup;
             auto* faces = Add<QvIndexedLineSet>(group);
             // A list set to no values is still written, as [], unlike a field that was never set.
             faces->coordIndex.setValues({});
             Add<QvTextureCoordinate2>(group)->point.setValues(
                 {{0, 1}, {0.5f, 0.25f}, {1, 0}, {2, 2}});
             return group;
         },
         "Group {\n\tIndexedLineSet {\n\t\tcoordIndex\t[]\n\t\t}\n"
         "\tTextureCoordinate2 {\n\t\tpoint\t[ 0 1,\t 0.5 0.25,\t 1 0,\t\n\t\t\t 2 2]\n\t\t}\n"
         "\t}\n"},
        {"five pixels of three components",
         []
         {
             auto* texture = new QvTexture2;
             const unsigned char pixels[15] = {0xff, 0, 0, 0, 0xff, 0,    0,   0,
                                               0xff, 1, 2, 3, 0x10, 0x20, 0xab};
             // Width 5, height 1 and three components take all 15 bytes. Each pixel becomes one
             // hexadecimal number with its first byte foremost and leading zeros kept: 0x10, 0x20,
             // 0xab gives 0x1020ab.
             texture->image.setValue(5, 1, 3, pixels);
             return texture;
         },
         "Texture2 {\n\timage\t5 1 3 \n"
         "\t\t0xff0000 0x00ff00 0x0000ff 0x010203 0x1020ab \n\t\t\n"
         "\t}\n"},
        {"a level of detail with three children",
         []
         {
             auto* lod = new QvLOD;
             lod->range.setValues({5, 10});
             // Of the three children only this first one is expected in the text; the sphere and
             // the cone are left out.
             Add<QvCube>(lod);
             Add<QvSphere>(lod);
             Add<QvCone>(lod);
             return lod;
         },
         "LOD {\n\trange\t[ 5,\t 10]\n\tCube {\n\t\t}\n\t}\n"},
        {"single values",
         []
         {
             auto* light = new QvSpotLight;
             light->on.setValue(false);
             light->intensity.setValue(0.75f);
             // A colour is followed by a space before the line ends; the plain numbers around it
             // are not.
             light->color.setValue(1, 0.5f, 0);
             light->cutOffAngle.setValue(0.3f);
             return light;
         },
         "SpotLight {\n\ton\tFALSE\n\tintensity\t0.75\n\tcolor\t1 0.5 0 \n"
         "\tcutOffAngle\t0.3\n\t}\n"},
        {"a rotation, a matrix and an enumeration",
         []
         {
             auto* group = new QvGroup;
             Add<QvRotation>(group)->rotation.setValue(0, 1, 0, 3.14159265f);
             // The sixteen numbers are written on one line in the order of this array, so 10 20 30
             // stay in the fourth row.
             const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
             Add<QvMatrixTransform>(group)->matrix.setValue(m);
             // Set by its number, written by its name.
             Add<QvNormalBinding>(group)->value.setValue(int32_t(QvBinding::PER_VERTEX_INDEXED));
             return group;
         },
         "Group {\n\tRotation {\n\t\trotation\t0 1 0 3.14159\n\t\t}\n"
         "\tMatrixTransform {\n\t\tmatrix\t1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1 \n\t\t}\n"
         "\tNormalBinding {\n\t\tvalue\tPER_VERTEX_INDEXED\n\t\t}\n\t}\n"},
        {"bit masks of one name and of several",
         []
         {
             auto* group = new QvGroup;
             // One flag stands bare; several are joined with a bar inside parentheses, as for the
             // cylinder below.
             Add<QvCone>(group)->parts.setValue(QvCone::BOTTOM);
             Add<QvCylinder>(group)->parts.setValue(QvCylinder::SIDES | QvCylinder::TOP);
             return group;
         },
         "Group {\n\tCone {\n\t\tparts\tBOTTOM\n\t\t}\n"
         "\tCylinder {\n\t\tparts\t(SIDES | TOP)\n\t\t}\n\t}\n"},
        {"strings with quotes and backslashes",
         []
         {
             auto* text = new QvAsciiText;
             // Each quote and each backslash gains a backslash, and each further string starts a
             // line of its own. The empty string is kept as a pair of quotes.
             text->string.setValues({"say \"hi\"", "C:\\dir\\", ""});
             return text;
         },
         "AsciiText {\n\tstring\t[\"say \\\"hi\\\"\",\n\t\t\"C:\\\\dir\\\\\",\n\t\t\"\"]\n\t}\n"},
        {"a switch that shows nothing and a node of an unknown class",
         []
         {
             auto* choice = new QvSwitch;
             choice->whichChild.setValue(-1);
             // The unknown node leaves no trace, not even its name, while the node after it is
             // written although the switch shows no child.
             Add<QvUnknownNode>(choice, "nothing");
             Add<QvInfo>(choice)->string.setValue("kept");
             return choice;
         },
         "Switch {\n\twhichChild\t-1\n\tInfo {\n\t\tstring\t\"kept\"\n\t\t}\n\t}\n"},
    };
    for (const Case& c : cases)
    {
        // Releases the graph at the end of each round, even after a failed comparison; otherwise
        // TearDown would count its nodes as left alive.
        vrmltest::Held root(c.make());
        EXPECT_EQ(Body(root.get()), c.text) << c.what;
        // The level is shared by all writers, so one left above 0 would shift the indentation of
        // every later case.
        EXPECT_EQ(qvWriteLevel(), 0) << c.what;
    }
    // Without a root the header is still written, alone.
    EXPECT_EQ(vrmltest::Written(nullptr), "#VRML V1.0 ascii\n\n");
}

TEST_F(Writing, OneNodeInTwoGroupsIsDefinedThenUsed)
{
    vrmltest::Held root(new QvSeparator);
    auto* top = static_cast<QvGroup*>(root.get());
    auto* shared = new QvSphere;
    shared->setName("ball");
    shared->radius.setValue(2);
    // Both groups hold the same sphere, not copies. Only its first appearance carries the radius;
    // the second is the bare name.
    Add<QvGroup>(top)->getChildren()->append(shared);
    Add<QvGroup>(top)->getChildren()->append(shared);
    EXPECT_EQ(Body(top), "Separator {\n"
                         "\tGroup {\n\t\tDEF ball Sphere {\n\t\t\tradius\t2\n\t\t\t}\n\t\t}\n"
                         "\tGroup {\n\t\tUSE ball\n\t\t}\n"
                         "\t}\n");
    // A node written outside a file write is written in full.
    EXPECT_EQ(vrmltest::WrittenNode(*shared), "DEF ball Sphere {\n\tradius\t2\n\t}\n");
}

TEST_F(Writing, TwoNodesOfOneNameAndClassAreBothWrittenInFull)
{
    vrmltest::Held root(new QvGroup);
    auto* top = static_cast<QvGroup*>(root.get());
    Add<QvCube>(top, "box");
    // The width tells the two boxes apart. Had the writer gone by name and class alone, a USE here
    // would have lost it.
    Add<QvCube>(top, "box")->width.setValue(5);
    EXPECT_EQ(Body(top), "Group {\n\tDEF box Cube {\n\t\t}\n"
                         "\tDEF box Cube {\n\t\twidth\t5\n\t\t}\n\t}\n");
}

TEST_F(Writing, AUseAlwaysStandsForTheNodeItReplaces)
{
    // The first box's name is taken by another node before the box comes
    // again: a "USE box" there would give a reader the second node, so the
    // box is written in full once more.
    vrmltest::Held root(new QvGroup);
    auto* top = static_cast<QvGroup*>(root.get());
    QvCube* box = Add<QvCube>(top, "box");
    // Marks this box, so that its second full text can be recognised.
    box->depth.setValue(7);
    Add<QvSphere>(top, "box");
    top->getChildren()->append(box);
    // The box has just been defined again, so the name is its own once more and USE is right for
    // this fourth entry.
    top->getChildren()->append(box);
    const std::string text = vrmltest::Written(top);
    // 18 is the length of the header with its empty line. The text is kept whole here because the
    // reader below needs the header.
    EXPECT_EQ(text.substr(18), "Group {\n\tDEF box Cube {\n\t\tdepth\t7\n\t\t}\n"
                               "\tDEF box Sphere {\n\t\t}\n"
                               "\tDEF box Cube {\n\t\tdepth\t7\n\t\t}\n"
                               "\tUSE box\n\t}\n");
    // Adopts the reference that Read took, so the count is not raised twice.
    vrmltest::Held back(vrmltest::Read(text));
    ASSERT_TRUE(back) << reports();
    auto* group = static_cast<QvGroup*>(back.get());
    // A USE counts as a child of its own. Stopping here on a wrong count keeps the lookups below
    // within range.
    ASSERT_EQ(group->getNumChildren(), 4);
    EXPECT_STREQ(group->getChild(2)->getClassName(), "QvCube");
    // Compares pointers: the USE must give back the very node defined just before it, not an equal
    // copy.
    EXPECT_EQ(group->getChild(3), group->getChild(2));
}
} // namespace
