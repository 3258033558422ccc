// What the writers produce, read by a real VRML 1.0 reader (tovrmlx3d of
// view3dscene) and by the library's own reader, and the golden file of
// every standard node kind.
#include "plugins/Vrmlwriter/tests/VrmlTestSupport.h"

#include "platform/program/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
using vrmltest::Add;

using Interop = vrmltest::Library;

// The name has no folder, so a reader looks for it beside the scene; the anchor, the inline and
// the file made in SetUp all use it.
const char kInlineFile[] = "inline-part.wrl";

/// A scene of every standard node kind, each field set away from its
/// default where the kind allows it.
QvSeparator* AllKinds()
{
    // The root is returned without a reference of its own; the tests put it into a Held at once. A
    // change to any value here changes the text compared with both golden files.
    auto* root = new QvSeparator;
    root->setName("Root");
    root->renderCulling.setValue(QvSeparator::ON);

    auto* camera = Add<QvPerspectiveCamera>(root, "Eye");
    camera->position.setValue(0, -10, 4);
    camera->orientation.setValue(1, 0, 0, 1.2f);
    camera->focalDistance.setValue(10.5f);
    camera->heightAngle.setValue(0.6f);

    auto* views = Add<QvSwitch>(root, "Views");
    // The camera added next is child 0, the one this switch selects.
    views->whichChild.setValue(0);
    auto* top = Add<QvOrthographicCamera>(views);
    top->position.setValue(0, 0, 50);
    top->orientation.setValue(0, 0, 1, 0.5f);
    top->focalDistance.setValue(50);
    top->height.setValue(30);

    auto* sun = Add<QvDirectionalLight>(root);
    sun->on.setValue(true);
    sun->intensity.setValue(0.8f);
    sun->color.setValue(1, 0.95f, 0.9f);
    sun->direction.setValue(-1, -1, -2);
    auto* lamp = Add<QvPointLight>(root);
    lamp->on.setValue(false);
    lamp->intensity.setValue(0.5f);
    lamp->color.setValue(0.2f, 0.4f, 1);
    lamp->location.setValue(3, 4, 5);
    auto* spot = Add<QvSpotLight>(root);
    spot->intensity.setValue(0.25f);
    spot->color.setValue(1, 1, 0);
    spot->location.setValue(-3, 2, 8);
    spot->direction.setValue(0, 0, -1.5f);
    spot->dropOffRate.setValue(0.1f);
    spot->cutOffAngle.setValue(0.4f);

    auto* hints = Add<QvShapeHints>(root);
    hints->vertexOrdering.setValue(QvShapeHints::COUNTERCLOCKWISE);
    hints->shapeType.setValue(QvShapeHints::SOLID);
    hints->faceType.setValue(QvShapeHints::UNKNOWN_FACE_TYPE);
    hints->creaseAngle.setValue(0.75f);

    auto* mesh = Add<QvSeparator>(root, "MeshBox");
    mesh->renderCulling.setValue(QvSeparator::OFF);
    auto* material = Add<QvMaterial>(mesh);
    // The material's lists hold two elements each, so the bracketed form of a list is written for
    // all six fields.
    material->ambientColor.setValues({{0.1f, 0.1f, 0.1f}, {0.2f, 0, 0}});
    material->diffuseColor.setValues({{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}});
    material->specularColor.setValues({{1, 1, 1}, {0.5f, 0.5f, 0.5f}});
    material->emissiveColor.setValues({{0, 0, 0.1f}, {0, 0, 0}});
    material->shininess.setValues({0.35f, 0.8f});
    material->transparency.setValues({0, 0.25f});
    Add<QvMaterialBinding>(mesh)->value.setValue(int32_t(QvBinding::PER_FACE));
    auto* texture = Add<QvTexture2>(mesh);
    // Four pixels of three bytes, 12 in all: red and green, then blue and grey. The count must
    // match the 2 x 2 x 3 given to setValue, which gets no length.
    const unsigned char pixels[] = {0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
                                    0x00, 0x00, 0xff, 0x80, 0x80, 0x80};
    texture->image.setValue(2, 2, 3, pixels);
    texture->wrapS.setValue(QvTexture2::CLAMP);
    texture->wrapT.setValue(QvTexture2::CLAMP);
    auto* placing = Add<QvTexture2Transform>(mesh);
    placing->translation.setValue(0.5f, 0.25f);
    placing->rotation.setValue(0.1f);
    placing->scaleFactor.setValue(2, 3);
    placing->center.setValue(0.5f, 0.5f);
    // A unit square of four points. The face set below cuts it into triangles 0, 1, 2 and 0, 2, 3,
    // with -1 ending each face.
    Add<QvCoordinate3>(mesh)->point.setValues({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Add<QvNormal>(mesh)->vector.setValues({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    Add<QvNormalBinding>(mesh)->value.setValue(int32_t(QvBinding::PER_VERTEX_INDEXED));
    Add<QvTextureCoordinate2>(mesh)->point.setValues({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The blank in this name is not allowed in a VRML 1.0 name. The writer has to give it a form
    // that the outside reader takes without a warning and our own reader writes again unchanged.
    auto* faces = Add<QvIndexedFaceSet>(mesh, "Box face");
    faces->coordIndex.setValues({0, 1, 2, -1, 0, 2, 3, -1});
    faces->materialIndex.setValues({0, 1});
    faces->normalIndex.setValues({0, 1, 2, -1, 0, 2, 3, -1});
    faces->textureCoordIndex.setValues({0, 1, 2, -1, 0, 2, 3, -1});
    auto* lines = Add<QvIndexedLineSet>(mesh);
    // Index 0 stands again at the end because a line, unlike a face, is not closed by itself.
    lines->coordIndex.setValues({0, 1, 2, 3, 0, -1});
    lines->materialIndex.setValues({0});
    lines->normalIndex.setValues({0});
    lines->textureCoordIndex.setValues({0, 1, 2, 3, 0, -1});
    auto* points = Add<QvPointSet>(mesh);
    // Starts at the second point and takes two, so points 1 and 2 of the four are meant.
    points->startIndex.setValue(1);
    points->numPoints.setValue(2);

    auto* moved = Add<QvTransformSeparator>(root);
    auto* transform = Add<QvTransform>(moved);
    transform->translation.setValue(1, 2, 3);
    transform->rotation.setValue(0, 0, 1, 0.5f);
    transform->scaleFactor.setValue(2, 2, 2);
    transform->scaleOrientation.setValue(0, 1, 0, 0.25f);
    transform->center.setValue(0.5f, 0.5f, 0);
    Add<QvRotation>(moved)->rotation.setValue(1, 0, 0, 1.5f);
    Add<QvScale>(moved)->scaleFactor.setValue(1, 2, 0.5f);
    Add<QvTranslation>(moved)->translation.setValue(-4, 0, 1);
    // Rows are written one after another, with the translation 10, 20, 30 in the fourth. The upper
    // part is a quarter turn about x: with row vectors y (0, 1, 0) becomes (0, 0, 1), and z
    // becomes -y.
    const float matrix[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 10, 20, 30, 1};
    Add<QvMatrixTransform>(moved)->matrix.setValue(matrix);
    auto* cube = Add<QvCube>(moved, "Crate");
    cube->width.setValue(1);
    cube->height.setValue(3);
    cube->depth.setValue(0.5f);
    // The same node is appended a second time. It must be written in full once, as DEF Crate, and
    // then as USE Crate; the tests look for both and count the references after reading.
    moved->getChildren()->append(cube);

    auto* detail = Add<QvLOD>(root);
    detail->range.setValues({10, 100});
    detail->center.setValue(0, 0, 1);
    Add<QvSphere>(detail)->radius.setValue(2.5f);
    Add<QvGroup>(detail);

    auto* anchor = Add<QvWWWAnchor>(root);
    anchor->name.setValue(kInlineFile);
    anchor->description.setValue("The other part");
    anchor->map.setValue(QvWWWAnchor::POINT);
    auto* cone = Add<QvCone>(anchor);
    cone->parts.setValue(QvCone::SIDES);
    cone->bottomRadius.setValue(0.5f);
    cone->height.setValue(4);

    auto* part = Add<QvWWWInline>(root);
    part->name.setValue(kInlineFile);
    part->bboxSize.setValue(2, 2, 2);
    part->bboxCenter.setValue(0, 0, 1);

    auto* group = Add<QvGroup>(root, "Words");
    auto* font = Add<QvFontStyle>(group);
    font->size.setValue(2);
    font->family.setValue(QvFontStyle::SANS);
    // Two flags in one mask, so the form in brackets with '|' is written; the outside reader's
    // output is searched for BOLD.
    font->style.setValue(QvFontStyle::BOLD | QvFontStyle::ITALIC);
    auto* words = Add<QvAsciiText>(group);
    words->string.setValues({"Morvane", "VRML 1.0"});
    words->spacing.setValue(1.5f);
    words->justification.setValue(QvAsciiText::CENTER);
    words->width.setValues({4, 0});
    auto* tube = Add<QvCylinder>(group);
    tube->parts.setValue(QvCylinder::SIDES | QvCylinder::BOTTOM);
    tube->radius.setValue(0.25f);
    tube->height.setValue(6);
    Add<QvInfo>(group)->string.setValue("Every standard node kind");
    return root;
}

/// The decal of a billboard, as the exporter fills it.
QvDecal* Billboard()
{
    auto* decal = new QvDecal;
    decal->setName("DecTree");
    decal->info.setValue("some info");
    // The number of views goes with the lists below: each holds one element a view, so two here. A
    // third view needs a third element in all five.
    decal->views_num.setValue(2);
    decal->width.setValues({4, 4});
    decal->height.setValues({6, 6});
    decal->filename.setValues({"DecTree0000.bmp", "DecTree0001.bmp"});
    decal->x_origin.setValues({32, 32});
    decal->y_origin.setValues({99, 99});
    return decal;
}

/// The file holds the bytes of the golden file of the tests' data.
void ExpectGolden(const std::string& file, const char* golden)
{
    // The variable names the folder of the golden files. When it is not set, the assertion fails
    // the test but leaves only this helper, so the calling test still goes on to its converter
    // run.
    const char* data = std::getenv("MRV_TEST_DATA");
    ASSERT_NE(data, nullptr);
    // The comparison is byte for byte: a changed tab, line break or number format in the writers
    // fails here as a changed value does.
    EXPECT_EQ(mrvtest::ReadText(file), mrvtest::ReadText(std::string(data) + "/" + golden))
        << golden << " differs from " << file;
}

// These tests need the outside program and a scratch folder; those that use our own reader alone
// stay on Interop and run without either.
class Outside : public Interop
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before this one makes its first node and writes the part's
        // file.
        Interop::SetUp();
        m_tool = mrvtest::FindTool("tovrmlx3d");
        if (m_tool.empty())
            MRV_SKIP_UNLESS_CI("tovrmlx3d (view3dscene) is missing");
        ASSERT_FALSE(m_folder.path().empty());
        // The part the inline names, beside the scene.
        vrmltest::Held part(new QvCube);
        ASSERT_TRUE(writeVrmlFile(part.get(), m_folder.file(kInlineFile).c_str()));
    }

    /// Runs tovrmlx3d on the file: its exit code, output and warnings.
    struct Run
    {
        // Starts as a failure, so a program that never ran is not taken for one that ended well.
        DWORD exitCode = 1;
        std::string output;
        std::string warnings;
    };
    Run convert(const std::string& file)
    {
        Run run;
        // Warnings go to a file of their own, so the output holds nothing but the converted scene,
        // which the label test reads as VRML.
        const std::string errors = m_folder.file("errors.txt");
        EXPECT_TRUE(
            mrvtest::RunProgram(mrvtest::QuoteArgument(m_tool) + " " + mrvtest::QuoteArgument(file),
                                &run.output, &run.exitCode, errors));
        run.warnings = mrvtest::ReadText(errors);
        return run;
    }

    mrvtest::ScratchFolder m_folder{"mrv-vrml-"};
    std::string m_tool;
};

TEST_F(Outside, EveryStandardKindIsReadWithoutAWarning)
{
    vrmltest::Held scene(AllKinds());
    const std::string file = m_folder.file("all-nodes.wrl");
    ASSERT_TRUE(writeVrmlFile(scene.get(), file.c_str()));
    ExpectGolden(file, "all-nodes.wrl");

    const Run run = convert(file);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.warnings, "");
    // It read what it was given: the nodes come back under their names.
    for (const char* part :
         {"DEF Eye PerspectiveCamera", "DEF Crate Cube", "USE Crate", "IndexedLineSet",
          "\"VRML 1.0\"", "TextureCoordinate2", "2 2 3", "CLAMP", "BOLD"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
}

TEST_F(Outside, ADecalIsItsOnlyWarning)
{
    vrmltest::Held scene(AllKinds());
    // The decal is added to the full scene, so the test also shows that the nodes around an
    // unknown one are still read.
    static_cast<QvGroup*>(scene.get())->getChildren()->append(Billboard());
    const std::string file = m_folder.file("decal.wrl");
    ASSERT_TRUE(writeVrmlFile(scene.get(), file.c_str()));
    ExpectGolden(file, "decal.wrl");

    const Run run = convert(file);
    EXPECT_EQ(run.exitCode, 0u);
    // The whole text is compared, so a second warning from anywhere in the scene fails the test.
    // The node's type is written as Decal, without the prefix of its class.
    EXPECT_EQ(run.warnings,
              "tovrmlx3d: Warning: VRML/X3D: Unknown node of type \"Decal\" (named \"DecTree\")\n");
}

TEST_F(Outside, ALabelWithQuotesAndBackslashesIsReadWhole)
{
    // The label ends in a backslash and a quote. If only quotes were escaped, that end would be
    // written as two backslashes and a quote, which a reader takes for one backslash and the end
    // of the string.
    const std::string label = "say \"hi\" to C:\\dir\\ and \\\"";
    vrmltest::Held scene(new QvSeparator);
    auto* text = Add<QvAsciiText>(static_cast<QvGroup*>(scene.get()));
    // The label goes through both a list of strings and a single string. The "next" behind it
    // shows whether the label ended too early or ran into its neighbour.
    text->string.setValues({label, "next"});
    Add<QvInfo>(static_cast<QvGroup*>(scene.get()))->string.setValue(label);
    const std::string file = m_folder.file("label.wrl");
    ASSERT_TRUE(writeVrmlFile(scene.get(), file.c_str()));

    const Run run = convert(file);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.warnings, "");
    // What it read, it writes again as VRML 1.0, which our reader takes.
    vrmltest::Held converted(vrmltest::Read(run.output));
    ASSERT_TRUE(converted) << run.output << reports();
    // With a null name the search goes by type alone, which is enough as the scene holds one node
    // of each kind.
    const QvNode* info = findNode(converted.get(), nullptr, "QvInfo");
    const QvNode* words = findNode(converted.get(), nullptr, "QvAsciiText");
    ASSERT_TRUE(info && words) << run.output;
    EXPECT_EQ(static_cast<const QvInfo*>(info)->string.value, label);
    ASSERT_EQ(static_cast<const QvAsciiText*>(words)->string.getNum(), 2);
    EXPECT_EQ(static_cast<const QvAsciiText*>(words)->string[0], label);

    // And our own reader gives back what was written.
    vrmltest::Held back(readVrmlFile(file.c_str()));
    ASSERT_TRUE(back) << reports();
    EXPECT_EQ(static_cast<const QvInfo*>(findNode(back.get(), nullptr, "QvInfo"))->string.value,
              label);
}

TEST_F(Interop, AGraphWrittenReadAndWrittenAgainGivesTheSameBytes)
{
    vrmltest::Held scene(AllKinds());
    static_cast<QvGroup*>(scene.get())->getChildren()->append(Billboard());
    const std::string first = vrmltest::Written(scene.get());
    vrmltest::Held back(vrmltest::Read(first));
    ASSERT_TRUE(back) << reports();
    EXPECT_EQ(vrmltest::Written(back.get()), first);
    // The bytes can agree although the reader complained, so the reports must be empty as well.
    EXPECT_EQ(reports(), "");
    // The shared cube stands twice in the graph read back, as one node.
    const QvNode* crate = findNode(back.get(), "Crate", "QvCube");
    ASSERT_NE(crate, nullptr);
    // Both references come from the child list of the transform separator. A reader that made a
    // copy for USE would leave this node with one.
    EXPECT_EQ(crate->getRefCount(), 2);
}

TEST_F(Interop, WritingAFileLeavesTheStandardOutputWhereItWas)
{
    mrvtest::ScratchFolder folder("mrv-vrml-");
    vrmltest::Held scene(AllKinds());
    // The stream's buffer is compared after the write, since a buffer swapped and not put back
    // would send later output elsewhere.
    std::streambuf* before = std::cout.rdbuf();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(writeVrmlFile(scene.get(), folder.file("scene.wrl").c_str()));
    // Both ways to the standard output are tried, the C++ stream and C's printf. The stream is
    // flushed first, so that the two parts arrive in this order.
    std::cout << "still here" << std::flush;
    std::printf(", and here");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here, and here");
    EXPECT_EQ(std::cout.rdbuf(), before);
    // The file must hold the same text as the in-memory writer gives for the same graph.
    EXPECT_EQ(mrvtest::ReadText(folder.file("scene.wrl")), vrmltest::Written(scene.get()));
    // A file that cannot be made is a failure.
    EXPECT_FALSE(writeVrmlFile(scene.get(), folder.file("no/such/folder.wrl").c_str()));
}
} // namespace
