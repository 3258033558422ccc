// The terrain object: power, drawing steps, labels, parameters, records of
// the first and the present version, and a tilted plane rendered through
// the parametric renderer.
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/terrain/ZMatrixBehaviour.h"

#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scenetest;

namespace
{
// Ends a terrain made with new: shut_down() runs while the object is still whole, and only then is
// it deleted.
void Destroy(ZMatrix* z)
{
    z->shut_down();
    delete z;
}

// Gives each point the same opaque white, so that the plane test has an evaluator but judges the
// depth alone.
class White : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
        s.output.opacity = 1;
    }
};

// The first record layout, written field by field.
void WriteVersion0(ZMatrix& z, opstream& os)
{
    z.ProjectableMesh::write(os);
    os.writeByte(0);
    os.writeWord(7);
    os.writeWord(9);
    // The version 0 test finds 33 again as the iterations and, from the next line, 2.5 as the
    // scale time; the order and width of these writes are the format.
    os.writeWord(33);
    os << 2.5f << 0.25f;
    os.writeByte(1);
}
} // namespace

TEST(ZMatrix, PowerStepsAndLabels)
{
    // The step does not grow steadily with the power: 8 gives 4 and 10 gives 8, but 4 and 12 both
    // give 50, so each pair is listed.
    struct Case
    {
        unsigned short power;
        short step;
    } cases[] = {{4, 50}, {5, 1}, {8, 4}, {12, 50}, {13, 100}, {7, 2}, {10, 8}};
    for (const Case& c : cases)
    {
        // Coarse steps keep the big grids' memory small.
        ZMatrix* z = new ZMatrix(c.power, 0, 0, 1, 1);
        EXPECT_EQ(z->get_power_two(), c.power);
        EXPECT_EQ(z->get_auto_step(), c.step) << c.power;
        EXPECT_TRUE(z->isAutoDetails());
        Destroy(z);
    }
    // The base mesh takes sides that are not 2^k + 1, such as 4; being on the stack, it is shut
    // down but not deleted.
    ProjectableMesh odd(5, 4, 0, 0, 1, 1);
    EXPECT_EQ(odd.get_nu(), 5);
    odd.shut_down();

    // A label carries the number of terrains alive when it was made: a gets n, b n + 1 and the
    // copy c n + 2. Once b is gone two remain, so d gets n + 2 as well; labels can repeat.
    const int n = ZMatrix::LiveCount();
    ZMatrix* a = new ZMatrix(3, 0, 0, 1, 1);
    ZMatrix* b = new ZMatrix(3, 0, 0, 1, 1);
    ZMatrix* c = new ZMatrix(*a);
    EXPECT_EQ(std::string(a->get_label()), "Landscape" + std::to_string(n));
    EXPECT_EQ(std::string(b->get_label()), "Landscape" + std::to_string(n + 1));
    EXPECT_EQ(std::string(c->get_label()), "Landscape" + std::to_string(n + 2));
    Destroy(b);
    ZMatrix* d = new ZMatrix(3, 0, 0, 1, 1);
    EXPECT_EQ(std::string(d->get_label()), "Landscape" + std::to_string(n + 2));

    // A grid made non-square reports no power and the step 1.
    d->ProjectableMesh::changeNumberPoints(9, 5);
    // 9 and 5 are both of the form 2^k + 1, but no single power describes two different sides.
    EXPECT_EQ(d->get_power_two(), -1);
    EXPECT_EQ(d->get_auto_step(), 1);

    // Parameters: equal values leave the dirty flag alone.
    a->rebuild_skin();
    EXPECT_FALSE(a->get_dirty());
    a->set_scale_time(a->get_scale_time());
    EXPECT_FALSE(a->get_dirty());
    a->set_dispersion(0.5f);
    EXPECT_TRUE(a->get_dirty());
    a->set_dispersion(0.0f);
    // The seed is set twice to the same value: had koefficients() drawn no random number, the last
    // LRand() would return the value in before again. It draws even though the dispersion is 0,
    // which is what makes the result exactly 10 times the scale time.
    Math::SetRand(3);
    const long before = Math::LRand();
    Math::SetRand(3);
    EXPECT_DOUBLE_EQ(a->koefficients(1, 2), 10.0 * a->get_scale_time());
    EXPECT_NE(Math::LRand(), before);

    // Sub-grids: finer by 2^k over the same origin.
    ZMatrix* sub = a->create_submesh(2);
    ASSERT_NE(sub, nullptr);
    // Power 3 + 2 = 5, and the spacing 1 is divided by 2^2 = 4.
    EXPECT_EQ(sub->get_power_two(), 5);
    EXPECT_FLOAT_EQ(sub->get_dx(), 0.25f);
    Destroy(sub);
    Destroy(a);
    Destroy(c);
    Destroy(d);
    EXPECT_EQ(ZMatrix::LiveCount(), n);
}

TEST(ZMatrix, RecordsOfVersionsThirteenAndZero)
{
    Tree<G3D_Group> scene;
    ZMatrix* z = new ZMatrix(3, -4, 2, 0.5f, 0.75f);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            z->set(i, j, float(i * j) * 0.1f);
    z->set_iterations(12);
    z->set_scale_time(1.5f);
    z->set_dispersion(0.2f);
    z->set_CastShadow(true);
    z->set_option_rebuild_skin(2);
    z->set_enable_lod(true);
    z->set_solver_step_factor(0.125);
    // Must follow the loop that sets the heights: the start value read back is expected to hold 8
    // * 8 * 0.1 = 6.4 at the last corner.
    z->storeStartValue();
    const std::string bytes = WriteRecord(*z);
    storedfiles::Keep("ZMatrix-v13.rec", bytes);
    ZMatrix* back = ReadRecord<ZMatrix>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_iterations(), 12);
    EXPECT_FLOAT_EQ(back->get_scale_time(), 1.5f);
    EXPECT_FLOAT_EQ(back->get_dispersion(), 0.2f);
    EXPECT_TRUE(back->get_CastShadow());
    EXPECT_EQ(back->get_option_rebuild_skin(), 2);
    EXPECT_TRUE(back->get_enable_lod());
    EXPECT_DOUBLE_EQ(back->get_solver_step_factor(), 0.125);
    ASSERT_NE(back->get_start_value(), nullptr);
    EXPECT_FLOAT_EQ(back->get_start_value()->get_z(8, 8), 6.4f);
    // Reading gives the terrain its forest object; from then on the
    // record comes back byte for byte.
    const std::string again = WriteRecord(*back);
    ZMatrix* third = ReadRecord<ZMatrix>(again);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(WriteRecord(*third), again);
    Destroy(third);
    Destroy(back);
    Destroy(z);

    // Version 0: dirty cleared, rebuild option 1.
    ZMatrix* old = new ZMatrix(2, 0, 0, 1, 1);
    old->set_option_rebuild_skin(3);
    storedfiles::KeepRecord("ZMatrix-v0", "ZMatrix",
                            [&](opstream& out) { WriteVersion0(*old, out); });
    ompstream os;
    WriteVersion0(*old, os);
    ZMatrix* target = new ZMatrix(GStreamable::streamableInit);
    impstream is(os.buffer(), os.length());
    target->read(is);
    EXPECT_FALSE(target->get_dirty());
    EXPECT_EQ(target->get_option_rebuild_skin(), 1);
    EXPECT_EQ(target->get_iterations(), 33);
    EXPECT_FLOAT_EQ(target->get_scale_time(), 2.5f);
    EXPECT_EQ(target->get_nu(), 5);
    // Records before version 9 did not write the terrain's shader.
    ASSERT_NE(target->get_shaders(), nullptr);
    ASSERT_EQ(target->get_shaders()->getCount(), 1);
    EXPECT_NE(dynamic_cast<MeshModifierShader*>(target->get_shaders()->at(0)), nullptr);
    Destroy(target);

    // A damaged line count is refused.
    ompstream bad;
    // The record ends after a count of 0xFFFFFFF0, with no lines behind it. The fields before it
    // keep their usual order, so that reading gets as far as the count.
    old->ProjectableMesh::write(bad);
    bad.writeByte(13);
    bad.writeWord(1);
    bad << 1.0f << 0.5f;
    bad.writeWord(0);
    bad.writeStreamablePointer(nullptr, false);
    bad.writeByte(1);
    bad.writeDWord(0xFFFFFFF0u);
    ZMatrix* refused = new ZMatrix(GStreamable::streamableInit);
    impstream bis(bad.buffer(), bad.length());
    EXPECT_THROW(refused->read(bis), InvalidPStream_Exception);
    Destroy(refused);
    Destroy(old);
}

TEST(ZMatrix, TiltedPlaneRendersItsDepth)
{
    // The cells are 112 / 16 = 7 wide and 80 / 16 = 5 high, so the 17 by 17 points span -8 to 104
    // and -8 to 72, a border of 8 around the picture.
    const int w = 96, h = 64;
    // A 2^4 grid over more than the picture, heights a + b x + c y.
    ZMatrix* z = new ZMatrix(4, -8, -8, (w + 16) / 16.0f, (h + 16) / 16.0f);
    const double a = 10, b = 0.01, c = 0.02;
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            const Vector3D p =
                z->get_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
            z->set(i, j, float(a + b * p.x + c * p.y));
        }
    z->set_double_sided(1);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
    FMatrix depth(w, h);
    r.setIO(new GRendererFMatrixInputOutput(depth), true);
    White white;
    r.setEvaluator(&white, false);
    ParametricMeshRenderer(*z, r).run();
    // The evaluator is declared after r and so is destroyed first; r must not keep a pointer to
    // it.
    r.setEvaluator(nullptr, false);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Depth is compared at pixel centres: pixel (0, 0) expects 10 + 0.005 + 0.01 = 10.015.
            // The error is relative to that value.
            const double want = a + b * (x + 0.5) + c * (y + 0.5);
            worst = std::max(worst, std::fabs(depth[x][y] - want) / want);
        }
    EXPECT_LT(worst, 1e-4);
    Destroy(z);
}

TEST(ZMatrix, OldBehaviourIsReadAndNeverWritten)
{
    GBehaviour plain;
    plain.set_value(77);
    ompstream os;
    // A zero byte followed by a plain GBehaviour record is the layout that ZMatrixBehaviour reads.
    os.writeByte(0);
    plain.write(os);
    ZMatrixBehaviour old;
    impstream is(os.buffer(), os.length());
    old.read(is);
    EXPECT_EQ(old.get_value(), 77u);
    EXPECT_FALSE(old.shouldWrite());
    ompstream out;
    old.write(out);
    EXPECT_EQ(out.length(), 0);
    EXPECT_EQ(GMetaClass::FindByName("ZMatrixBehaviour"), &ZMatrixBehaviour::gMetaClass_);
}
