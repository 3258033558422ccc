// The plant skeleton files: the lines of a small plant against its golden
// bytes, nested branches, plants without cells, a list without plants, the
// same bytes under a German locale, a python3 reader that finds the cells'
// starts and cross axes, and a target that cannot be written.
#include "plugins/Cellsmith/PlantSkeletonExporter.h"
#include "plugins/Cellsmith/tests/TestPlant.h"

#include "gui/NamesMapper.h"
#include "platform/program/GermanLocale.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cellsmithtest;

namespace
{
/// A stump from `from` along x, its cross axes 0.5 along y and 0.25
/// along z.
Cell* Along(const Vector3D& from, int material)
{
    Cell* c = Stump(material, Vector3D(1, 0, 0));
    c->data.origin = from;
    c->data.axes.y = c->data.rest_axes.y = Vector3D(0, 0.5, 0);
    c->data.axes.z = c->data.rest_axes.z = Vector3D(0, 0, 0.25);
    return c;
}

Cell* Fork(std::initializer_list<Cell*> cells)
{
    auto* node = new Cell;
    node->branch = new CellSuite;
    for (Cell* c : cells)
        node->branch->insert(c);
    return node;
}

/// Plant_0: one material, two stumps, a side branch of one stump before
/// the second, and in it a side branch of its own.
std::unique_ptr<Plant> Plant0()
{
    auto plant = std::make_unique<Plant>();
    plant->set_label("Plant_0");
    plant->set_materials(new MaterialsTable);
    plant->get_materials()->insert(new Shader(Shader::MaterialShader, "Bark"));
    plant->root = new CellSuite;
    plant->root->insert(Along({0, 0, 0}, 0));
    plant->root->insert(
        Fork({Along({2, 0, 0}, 0), Fork({Along({2, 1.5, 0}, -1)}), new Cell, Fork({})}));
    plant->root->insert(Along({2, 0, 0}, 0));
    return plant;
}

const char kCell[] = "0.000000 1.000000 0.000000 0.000000 0.000000 1.000000 0.500000 0.250000 "
                     "(StumpCell)";
const std::string kPlant0 = std::string("VERSION=0\r\nNAME=Plant_0\r\n1\r\n") +
                            "0.000000 0.000000 0.000000 " + kCell + " 0\r\n" + "[\r\n" +
                            " 2.000000 0.000000 0.000000 " + kCell + " 0\r\n" + " [\r\n" +
                            "  2.000000 1.500000 0.000000 " + kCell + " -1\r\n" + " ]\r\n" +
                            "]\r\n" + "2.000000 0.000000 0.000000 " + kCell + " 0\r\n";

/// The names of the classes as the program starts, without a table.
struct PlainNames
{
    const NamesMapper::Tables before = NamesMapper::Current();
    PlainNames() { NamesMapper::Reset(); }
    ~PlainNames() { NamesMapper::Restore(before); }
};

/// Writes the plants through the exporter; the bytes of the file.
std::string Export(const std::string& path, std::initializer_list<Plant*> plants)
{
    G3D_Object_List list;
    for (Plant* p : plants)
        list.insert(p);
    PSXPlantsExporter exporter;
    exporter.export_objects_list(path.c_str(), list);
    return mrvtest::ReadText(path);
}

const char kReader[] = R"(import sys
with open(sys.argv[1], newline='') as f:
    text = f.read()
assert text.endswith('\r\n') and '\n' not in text.replace('\r\n', '')
for line in text.split('\r\n')[3:]:
    line = line.strip()
    if not line or line in '[]':
        continue
    numbers, kind = line.split(' (')
    v = [float(x) for x in numbers.split()]
    print('%.6f %.6f %.6f %.6f %.6f %s' % (v[0], v[1], v[2], v[9], v[10], kind.split(') ')[1]))
)";
} // namespace

TEST(SkeletonExport, APlantsCellsAreWrittenNestedByBranchesInCrLfLines)
{
    const PlainNames names;
    mrvtest::ScratchFolder folder{"mrv-pls-"};
    const std::unique_ptr<Plant> plant = Plant0();
    const std::string path = folder.file("plant.pls");
    EXPECT_EQ(Export(path, {plant.get()}), kPlant0);

    // The same bytes under a locale whose decimal point is ",".
    {
        const mrvtest::GermanLocale locale(folder);
        ASSERT_TRUE(locale.made || !mrvtest::InContinuousIntegration()) << locale.said;
        if (locale.made)
        {
            ASSERT_TRUE(locale.german);
            EXPECT_EQ(Export(folder.file("german.pls"), {plant.get()}), kPlant0);
        }
    }

    // A plant without cells writes its header; plants follow one another;
    // a list without plants writes an empty file.
    Plant empty;
    empty.set_label("Bare");
    EXPECT_EQ(Export(folder.file("two.pls"), {&empty, plant.get()}),
              "VERSION=0\r\nNAME=Bare\r\n0\r\n" + kPlant0);
    EXPECT_EQ(Export(folder.file("none.pls"), {}), "");

    // A reader of its own finds the starts and the cross axes.
    if (!mrvtest::HaveTool("python3"))
        MRV_SKIP_UNLESS_CI("python3 is missing");
    mrvtest::WriteText(folder.file("reader.py"), kReader);
    std::string read;
    ASSERT_TRUE(mrvtest::RunCommand("python3 " + mrvtest::QuoteArgument(folder.file("reader.py")) +
                                        " " + mrvtest::QuoteArgument(path),
                                    &read))
        << read;
    EXPECT_EQ(read, "0.000000 0.000000 0.000000 0.500000 0.250000 0\n"
                    "2.000000 0.000000 0.000000 0.500000 0.250000 0\n"
                    "2.000000 1.500000 0.000000 0.500000 0.250000 -1\n"
                    "2.000000 0.000000 0.000000 0.500000 0.250000 0\n");
}

TEST(SkeletonExport, TheExporterIsOfferedUnderItsFilterAndSaysWhenItCannotWrite)
{
    PSXPlantsExporter exporter;
    GString text;
    exporter.file_filter(text);
    EXPECT_STREQ(text.c_str(), "Plant Skeleton...|Plant Skeleton Ascii file (*.pls)|*.pls");
    exporter.menu_name(text);
    EXPECT_STREQ(text.c_str(), "Plant Skeleton...");
    EXPECT_EQ(exporter.getObjectType(), G3D_MenuBasedClass::Exporter);

    mrvtest::ScratchFolder folder{"mrv-pls-"};
    const std::unique_ptr<Plant> plant = Plant0();
    const mrvtest::MessageBoxAnswer answer;
    const std::string path = folder.file("missing/plant.pls");
    Export(path, {plant.get()});
    ASSERT_EQ(answer.count(), 1u);
    EXPECT_NE(answer.texts()[0].find(path), std::string::npos) << answer.texts()[0];
}
