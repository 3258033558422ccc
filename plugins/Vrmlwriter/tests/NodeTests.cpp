// Node classes: their fields and defaults, their shared class tables,
// reference counts and the pointer lists.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include <cstring>
#include <string>

namespace
{
using Nodes = vrmltest::Library;

TEST_F(Nodes, ANewDecalHoldsOneElementInEachListAndWritesNone)
{
    QvDecal decal;
    EXPECT_EQ(decal.views_num.value, 0);
    // Pointers to the common base let one loop check lists of different element types.
    const QvMField* lists[] = {&decal.width,    &decal.height,    &decal.filename, &decal.x_origin,
                               &decal.y_origin, &decal.offset,    &decal.R_transp, &decal.G_transp,
                               &decal.B_transp, &decal.colors_num};
    for (const QvMField* list : lists)
    {
        // A list can hold an element and still count as default, which is why the node is written
        // below with no fields at all.
        EXPECT_EQ(list->getNum(), 1);
        EXPECT_TRUE(list->isDefault());
    }
    EXPECT_EQ(decal.width[0], 16);
    EXPECT_EQ(decal.x_origin[0], 64);
    EXPECT_EQ(decal.y_origin[0], 127);
    EXPECT_EQ(decal.colors_num[0], 8);
    EXPECT_EQ(vrmltest::WrittenNode(decal), "Decal {\n\t}\n");
}

TEST_F(Nodes, DefaultsAreTheCataloguesValues)
{
    QvCone cone;
    QvCylinder cylinder;
    QvSeparator separator;
    QvSwitch switchNode;
    QvPerspectiveCamera camera;
    QvShapeHints hints;
    QvIndexedFaceSet faces;
    // In VRML 1.0 parts is a bit mask whose default selects every part: two bits make 3 for the
    // cone, three bits make 7 for the cylinder.
    EXPECT_EQ(cone.parts.value, 3);
    EXPECT_EQ(cylinder.parts.value, 7);
    EXPECT_EQ(separator.renderCulling.value, 2);
    // With -1 a switch shows none of its children.
    EXPECT_EQ(switchNode.whichChild.value, -1);
    // This is a quarter of pi, 45 degrees in radians.
    EXPECT_FLOAT_EQ(camera.heightAngle.value, 0.785398163f);
    EXPECT_EQ(hints.faceType.value, QvShapeHints::CONVEX);
    EXPECT_EQ(faces.coordIndex[0], 0);
    EXPECT_EQ(faces.textureCoordIndex[0], -1);
    // The enumerations in the order the class's first node entered them.
    ASSERT_EQ(separator.renderCulling.numEnums, 3);
    EXPECT_STREQ(separator.renderCulling.enumNames[0].getString(), "ON");
    EXPECT_EQ(separator.renderCulling.enumValues[1], 0);
    ASSERT_EQ(cylinder.parts.numEnums, 4);
    EXPECT_EQ(cylinder.parts.enumValues[2], 4);
}

TEST_F(Nodes, NodesOfOneClassShareOneTableThatTheFirstFills)
{
    QvCube first;
    QvFieldTable* table = first.getFieldTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->getNumFields(), 3);
    QvCube second;
    // The second cube must find the filled table and add nothing to it; were its fields entered
    // again, the count would be 6.
    EXPECT_EQ(second.getFieldTable(), table);
    EXPECT_EQ(table->getNumFields(), 3);
    EXPECT_STREQ(table->getFieldName(2).getString(), "depth");
    // The table belongs to the class, so the node has to be passed in: index 2 gives the depth of
    // whichever cube is named.
    EXPECT_EQ(table->getField(&second, 2), &second.depth);
    EXPECT_EQ(table->getField(&first, 0), &first.width);
    // Sharing a table must not share the owner: the fields of each cube point back to that cube,
    // not to the first one made.
    for (QvCube* cube : {&first, &second})
        EXPECT_EQ(cube->width.getContainer(), cube);
}

TEST_F(Nodes, AfterTheTablesAreFreedTheNextNodeBuildsItsTableAnew)
{
    {
        QvTexture2 texture;
        EXPECT_EQ(texture.getFieldTable()->getNumFields(), 4);
    }
    // The scope above has already destroyed its texture, so no node of this test still uses the
    // tables when they go.
    freeClassTables();
    QvTexture2 texture;
    ASSERT_NE(texture.getFieldTable(), nullptr);
    EXPECT_EQ(texture.getFieldTable()->getNumFields(), 4);
    // The enumerations have to be rebuilt together with the table: 2 shows that they were neither
    // left empty nor entered twice.
    EXPECT_EQ(texture.wrapS.numEnums, 2);
    // This compares pointers: both wrap fields use one array of names.
    EXPECT_EQ(texture.wrapT.enumNames, texture.wrapS.enumNames);
    EXPECT_STREQ(texture.wrapT.enumNames[1].getString(), "CLAMP");
}

TEST_F(Nodes, EveryBuiltInClassIsMadeByItsNodeName)
{
    const char* const names[] = {"AsciiText",
                                 "Cone",
                                 "Coordinate3",
                                 "Cube",
                                 "Cylinder",
                                 "Decal",
                                 "DirectionalLight",
                                 "FontStyle",
                                 "Group",
                                 "IndexedFaceSet",
                                 "IndexedLineSet",
                                 "Info",
                                 "LOD",
                                 "Material",
                                 "MaterialBinding",
                                 "MatrixTransform",
                                 "Normal",
                                 "NormalBinding",
                                 "OrthographicCamera",
                                 "PerspectiveCamera",
                                 "PointLight",
                                 "PointSet",
                                 "Rotation",
                                 "Scale",
                                 "Separator",
                                 "ShapeHints",
                                 "Sphere",
                                 "SpotLight",
                                 "Switch",
                                 "Texture2",
                                 "Texture2Transform",
                                 "TextureCoordinate2",
                                 "Transform",
                                 "TransformSeparator",
                                 "Translation",
                                 "WWWAnchor",
                                 "WWWInline"};
    for (const char* name : names)
    {
        // The name is the one written in a VRML file; the class name checked below is the same
        // with "Qv" in front.
        vrmltest::Held node(makeBuiltInNode(name));
        ASSERT_TRUE(node) << name;
        EXPECT_EQ(std::string("Qv") + name, node->getClassName());
        EXPECT_STREQ(node->getNodeName(), name);
        EXPECT_TRUE(node->isBuiltIn());
        // The fields are reached through the table, so a class that enters a field without giving
        // it its default state fails here.
        const QvFieldTable* table = node->getFieldTable();
        ASSERT_NE(table, nullptr) << name;
        for (int i = 0; i < table->getNumFields(); ++i)
            EXPECT_TRUE(table->getField(node.get(), i)->isDefault()) << name;
    }
    // The lookup is exact, upper and lower case included, and a name it does not know gives null.
    EXPECT_EQ(makeBuiltInNode("Unknown"), nullptr);
    EXPECT_EQ(makeBuiltInNode("cube"), nullptr);
}

TEST_F(Nodes, ListsCountTheirReferencesAndReleaseThem)
{
    // The checks below compare with this count, so they hold even if other nodes are alive.
    const int before = QvNode::liveNodes();
    QvGroup* group = new QvGroup;
    QvSphere* sphere = new QvSphere;
    // Every entry holds its own reference, so a node listed twice has a count of 2.
    group->getChildren()->append(sphere);
    group->getChildren()->append(sphere);
    EXPECT_EQ(sphere->getRefCount(), 2);
    EXPECT_EQ(group->getNumChildren(), 2);
    group->getChildren()->remove(0);
    EXPECT_EQ(sphere->getRefCount(), 1);
    group->getChildren()->append(sphere);
    // The sphere's last two references go here and it is deleted, which leaves only the group
    // above the starting count.
    group->getChildren()->truncate(0);
    EXPECT_EQ(QvNode::liveNodes(), before + 1);

    // A node never held is not deleted by an unref; it goes to -1.
    QvCube* cube = new QvCube;
    cube->unref();
    EXPECT_EQ(cube->getRefCount(), -1);
    // The group and the cube are both alive, hence 2; the cube has to be deleted by hand.
    EXPECT_EQ(QvNode::liveNodes(), before + 2);
    delete cube;

    group->getChildren()->append(new QvCube);
    // Without this ref() the unref() would take the count to -1 and delete nothing, as with the
    // cube above.
    group->ref();
    group->unref(); // the group and its child
    EXPECT_EQ(QvNode::liveNodes(), before);
}

TEST_F(Nodes, TheLibraryIsNotFreedUnderLiveNodes)
{
    auto* cube = new QvCube;
    cube->setName("kept");
    // finish() refuses while a node lives and must leave everything the node relies on in place,
    // which the checks after it use.
    EXPECT_FALSE(QvLibrary::finish());
    // The number covers all live nodes, so a node left over from elsewhere would change this text.
    EXPECT_NE(reports().find("VRML error in QvLibrary::finish(): 1 nodes are still alive"),
              std::string::npos);
    // Its name and class table are still there.
    EXPECT_STREQ(cube->getName().getString(), "kept");
    EXPECT_EQ(cube->getFieldTable()->getNumFields(), 3);
    delete cube;
}

TEST_F(Nodes, PointerListsGrowByDoublingFromFourAndNeverShrink)
{
    // The integers serve only as distinct addresses. Four appends fill the capacity of 4, a
    // removal leaves three entries, and two more appends make five, so the capacity doubles to 8.
    QvPtrList list;
    int items[6] = {};
    EXPECT_EQ(list.capacity(), 0);
    for (int i = 0; i < 4; ++i)
        list.append(&items[i]);
    EXPECT_EQ(list.capacity(), 4);
    list.remove(1);
    EXPECT_EQ(list.capacity(), 4);
    // Removal closes the gap and keeps the order, so the third item moves down to index 1.
    EXPECT_EQ(list[1], &items[2]);
    list.append(&items[4]);
    list.append(&items[5]);
    EXPECT_EQ(list.capacity(), 8);
    EXPECT_EQ(list.getLength(), 5);
    // The list now holds items 0, 2, 3, 4 and 5, which puts item 5 at index 4.
    EXPECT_EQ(list.find(&items[5]), 4);
    EXPECT_EQ(list.find(&items[1]), -1);
}

TEST_F(Nodes, TheTraversalStateKeepsElementsByDepth)
{
    QvTraversalState state;
    auto* outer = new QvStateElement;
    outer->type = QvStateElement::Translation;
    state.push();
    state.addElement(QvTraversalState::TransformationIndex, outer);
    state.push();
    auto* inner = new QvStateElement;
    inner->type = QvStateElement::Rotation;
    state.addElement(QvTraversalState::TransformationIndex, inner);
    // addElement() stamps the element with the current depth, here 2 after two pushes, and links
    // it in front of the one added before.
    EXPECT_EQ(inner->depth, 2);
    EXPECT_EQ(inner->next, outer);
    std::ostringstream printed;
    state.print(printed);
    // The walk follows the next links, so the newest element is printed first. The stack number is
    // padded to two places, as the "[ 0]" below shows.
    EXPECT_NE(printed.str().find("\tStack [12] (Transformation):\n\t\tElement of type Rotation\n"
                                 "\t\tElement of type Translation\n"),
              std::string::npos)
        << printed.str();
    EXPECT_NE(printed.str().find("\tStack [ 0] (Camera):\n\t\tNULL\n"), std::string::npos);
    // Leaving depth 2 takes away the element added there and uncovers the one from depth 1.
    state.pop();
    EXPECT_EQ(state.getTopElement(QvTraversalState::TransformationIndex), outer);
}
} // namespace
