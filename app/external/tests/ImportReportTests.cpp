// The report of an import: values out of range replaced and counted under
// their subject, lines of one kind added up, the one text, and the import
// entry that shows it once, after the objects are in the scene; the check
// of what an import made puts right the points of every kind of mesh and
// the placements beyond reach, and counts the placements objects put
// right themselves as they were set.
#include "app/commands/tests/CommandTestScene.h"
#include "app/external/ImportReport.h"
#include "app/external/MenuBasedClasses.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/PolyMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// An importer whose reading is a function of the current report.
class ReportingImporter : public G3D_Importer
{
public:
    void file_filter(GString& filter) const override { filter = "Test...|Test (*.tst)|*.tst"; }
    void import_objects(const char*, G3D_Object_List& objects) override
    {
        read(ImportReport::Current(), objects);
    }
    std::function<void(ImportReport&, G3D_Object_List&)> read;
};

struct ImportEntry : commandtest::SceneFixture
{
};
} // namespace

TEST(ImportReport, ValuesOutOfRangeAreReplacedAndCountedUnderTheirSubject)
{
    ImportReport report("/some/folder/box.lwo");
    EXPECT_EQ(report.within(2.5, 0, 10, 1), 2.5);
    EXPECT_EQ(report.within(kNaN, 0, 10, 1), 1);
    EXPECT_EQ(report.within(-kInf, 0, 10, 1), 1);
    EXPECT_EQ(report.within(99999999999999L, 0, 8192, 512, "Light \"Sun\""), 512);
    EXPECT_EQ(report.within(7L, 0, 8192, 512, "Light \"Sun\""), 7);

    // Not finite, or beyond the largest value the program keeps.
    const Vector3D v = report.coordinates(Vector3D(kNaN, 2, kInf), "Layer 1");
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 0);
    const Vector3D beyond = report.coordinates(
        Vector3D(ImportReport::kLargestValue, -1.5 * ImportReport::kLargestValue, 1e308),
        "Layer 2");
    EXPECT_EQ(beyond, Vector3D(ImportReport::kLargestValue, 0, 0));
    const Vector3D far = report.within(Vector3D(1, -5e20, 3), 1e20, "Layer 1");
    EXPECT_EQ(far.y, 0);

    const Matrix3D good = Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::scale(2, 2, 2);
    EXPECT_EQ(report.placement(good, Matrix3D(), "the identity", "Spot"), good);
    Matrix3D flat;
    flat.set_elem(0, 1, 1);
    flat.set_elem(1, 1, 0);
    Matrix3D nan = good;
    nan.set_elem(1, 3, kNaN);
    // Flat, not finite, too short to turn, and moved beyond reach.
    for (const Matrix3D& bad :
         {flat, nan, Matrix3D::scale(1e-12, 1, 1), Matrix3D::shift(Vector3D(0, 0, 1e15))})
        EXPECT_EQ(report.placement(bad, Matrix3D(), "the identity", "Spot"), Matrix3D());

    EXPECT_EQ(report.values_out_of_range(), 12);
    EXPECT_EQ(report.text(), "box.lwo had 2 values out of range; they were set to 1.\n"
                             "Light \"Sun\" had 1 value out of range; it was set to 512.\n"
                             "Layer 1 had 3 values out of range; they were set to 0.\n"
                             "Layer 2 had 2 values out of range; they were set to 0.\n"
                             "Spot had 4 values out of range; they were set to the identity.");
}

TEST_F(ImportEntry, ReasonsAndCountsJoinTheOneTextAndTheEntryShowsItOnce)
{
    ReportingImporter importer;
    importer.read = [](ImportReport& report, G3D_Object_List& objects)
    {
        report.counted(2, "polygon was triangulated by a fallback",
                       "polygons were triangulated by a fallback");
        report.counted(1, "polygon was triangulated by a fallback",
                       "polygons were triangulated by a fallback");
        report.counted(0, "point was left out", "points were left out");
        report.out_of_range(4, "0");
        objects.insert(new G3D_Object);
        // A report made inside is its own and leaves the import's current.
        {
            ImportReport inner;
            inner.out_of_range(1, "0");
        }
        EXPECT_EQ(&ImportReport::Current(), &report);
    };
    mrvtest::MessageBoxAnswer answer;
    EXPECT_EQ(importer.import_file("/tmp/damaged.tst"), 1);
    ASSERT_EQ(answer.count(), 1u);
    EXPECT_EQ(answer.boxes()[0].text, "3 polygons were triangulated by a fallback.\n"
                                      "damaged.tst had 4 values out of range; they were set to 0.");
    EXPECT_EQ(answer.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));

    // Nothing imported says why; a clean file says nothing.
    answer.clear();
    importer.read = [](ImportReport& report, G3D_Object_List&)
    { report.nothing_imported("the file is empty"); };
    EXPECT_EQ(importer.import_file("empty.tst"), 0);
    EXPECT_EQ(answer.texts(), std::vector<std::string>{"Nothing was imported because the file "
                                                       "is empty."});
    answer.clear();
    importer.read = [](ImportReport&, G3D_Object_List& objects) { objects.insert(new G3D_Object); };
    EXPECT_EQ(importer.import_file("clean.tst"), 1);
    EXPECT_EQ(answer.count(), 0u);

    // Outside an import, the thread's own report is never shown and never
    // grows.
    ImportReport::Current().out_of_range(1, "0");
    EXPECT_TRUE(ImportReport::Current().empty());
}

TEST_F(ImportEntry, EveryMeshAndPlacementAnImportMakesIsCheckedAndEveryChangeCounted)
{
    constexpr double kFar = 1e15;
    ReportingImporter importer;
    importer.read = [](ImportReport&, G3D_Object_List& objects)
    {
        auto* triangles = new Emulated3DSMesh;
        triangles->set_label("Triangles");
        triangles->set_vertex_count(3);
        triangles->set_face_count(1);
        for (short k = 0; k < 3; ++k)
            triangles->ivertex(0, k, k);
        triangles->ivector(2) = Vector3D(0, kFar, 0);
        auto* polygons = new PolyMesh;
        polygons->set_label("Polygons");
        polygons->vertices().append(Vector3D(1, 2, 3));
        polygons->vertices().append(Vector3D(-kFar, 0, kFar));
        polygons->normals().append(Vector3D(0, 0, 1));
        auto* grid = new BilinearMesh(2, 2);
        grid->set_label("Grid");
        grid->set_vertex(1, 1, Vector3D(0, 0, -kFar));
        // Moved beyond reach, and not finite (put right as it is set).
        auto* moved = new G3D_Object;
        moved->set_label("Moved");
        moved->set_loc_matr(Matrix3D::shift(Vector3D(kFar, 5, 0)) * Matrix3D::scale(2, 2, 2));
        auto* broken = new G3D_Object;
        broken->set_label("Broken");
        Matrix3D nan;
        nan.set_elem(0, 3, kNaN);
        broken->set_loc_matr(nan);
        for (G3D_Object* o :
             {static_cast<G3D_Object*>(triangles), static_cast<G3D_Object*>(polygons),
              static_cast<G3D_Object*>(grid), moved, broken})
            objects.insert(o);
    };
    mrvtest::MessageBoxAnswer answer;
    EXPECT_EQ(importer.import_file("far.tst"), 5);
    ASSERT_EQ(answer.count(), 1u);
    EXPECT_EQ(answer.boxes()[0].text,
              "\"Broken\" had 1 value out of range; it was set to the nearest placement.\n"
              "\"Triangles\" had 1 value out of range; it was set to 0.\n"
              "\"Polygons\" had 2 values out of range; they were set to 0.\n"
              "\"Grid\" had 1 value out of range; it was set to 0.\n"
              "\"Moved\" had 1 value out of range; it was set to 0.");
    for (long i = 0; i < doc->getCount(); ++i)
        if (auto* o = g_cast<G3D_Object>(doc->at(i)))
        {
            SCOPED_TRACE(o->get_label());
            EXPECT_TRUE(ImportReport::Places(o->get_loc_matr()));
            EXPECT_TRUE(ImportReport::Kept(o->bounding_box().bounds().origin()));
            EXPECT_TRUE(ImportReport::Kept(o->bounding_box().bounds().opposite()));
        }
}
