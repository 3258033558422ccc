// Scene objects: identity, placement, centres, tracks, call-backs and
// their object records.
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace scenetest;

namespace
{
// Checks scene objects from construction to stored record: ids, placement, boxes, centres, tracks
// and call-backs. The record tests pass the bytes of WriteRecord to ReadRecord, which gives an
// object back or throws InvalidPStream_Exception. Helper subclasses write an older layout, or
// values that the ordinary setters would not let through, to reach the reader's conversions and
// refusals. The id counter, the current scene and the switches of LaxParent are static and shared,
// so a test that changes the scene or a switch puts it back.
Matrix3D Placement(double angle, const Vector3D& axis, const Vector3D& shift, double scale = 1)
{
    // Works from right to left: scale, then rotation, then shift. The scale is uneven, 2 giving
    // (2, 1, 4), so matrices multiplied in the wrong order give a different result.
    return Matrix3D::shift(shift) * Matrix3D::rot(axis, angle) *
           Matrix3D::scale(scale, scale * 0.5, scale * 2);
}

struct Owned
{
    // unique_ptr calls its deleter only for a pointer that is not null, so a null result of a read
    // needs no check here.
    void operator()(G3D_Object* o) const { GStreamable::destroy(o); }
};
using ObjectPtr = std::unique_ptr<G3D_Object, Owned>;
} // namespace

TEST(SceneObject, UidsAreConsecutiveAndNeverReused)
{
    G3D_Object a;
    G3D_Object b;
    EXPECT_EQ(b.uid(), a.uid() + 1);
    G3D_Object copy(a);
    EXPECT_EQ(copy.uid(), b.uid() + 1);
    // The read object takes a new id rather than the one of the object that was written. If a has
    // 10, then b has 11, the copy 12 and the read one 13. Any other scene object constructed in
    // between would break the sequence.
    ObjectPtr read(ReadRecord(WriteRecord(a)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uid(), copy.uid() + 1);
    // The counter holds the last id handed out, not the next one.
    EXPECT_EQ(G3D_Object::IdCounter(), read->uid());
    // Construction sets option 0x4; the copy keeps options, matrix, flags.
    EXPECT_TRUE(a.get_options() & 0x4);
}

TEST(SceneObject, CopyKeepsMatrixAndFlagsButNotTracksOrCentre)
{
    G3D_Object a;
    a.set_loc_matr(Placement(0.3, Vector3D(0, 0, 1), Vector3D(1, 2, 3)));
    a.auxiliary(true);
    a.set_center(Vector3D(5, 5, 5));
    // Gives the source a key and a centre of its own, so that an empty track and an automatic
    // centre in the copy mean that they were left behind.
    a.get_position_track().insert_key(new GVector3DAnimatableParameter(3, Vector3D(1, 1, 1)));
    G3D_Object b(a);
    EXPECT_EQ(b.get_loc_matr(), a.get_loc_matr());
    EXPECT_TRUE(b.auxiliary());
    EXPECT_EQ(b.get_position_track().getCount(), 0);
    EXPECT_TRUE(b.center_is_automatic());
}

TEST(SceneObject, SetLocMatrNotifiesOnlyOnChange)
{
    G3D_Object o;
    CallbackLog log;
    // A new object already has the identity matrix, so this changes nothing and raises nothing.
    o.set_loc_matr(Matrix3D());
    EXPECT_TRUE(log.reasons.empty());
    const Matrix3D m = Placement(0.5, Vector3D(1, 0, 0), Vector3D(4, 0, 0));
    o.set_loc_matr(m);
    ASSERT_EQ(log.reasons.size(), 1u);
    EXPECT_EQ(log.reasons[0], G3D_Object::matrix_changed);
    EXPECT_EQ(log.infos[0], &o);
    // The comparison is by value: an equal matrix is no change, even right after one that was.
    o.set_loc_matr(m);
    EXPECT_EQ(log.reasons.size(), 1u);
}

TEST(SceneObject, DegenerateScalesAreClampedKeepingRotationAndShift)
{
    // A vanished axis has no direction of its own: only the rotation of
    // the others is checked where it is known.
    struct Case
    {
        Vector3D scale;
        // The scale expected after the assignment. An axis of 0, 1e-12 or NaN comes back as 1e-9,
        // while its neighbours keep their values: (4, 1e-12, 1) gives (4, 1e-9, 1).
        Vector3D kept;
        bool rotationKnown;
    } cases[] = {
        {Vector3D(2, 0, 3), Vector3D(2, 1e-9, 3), true},
        {Vector3D(4, 1e-12, 1), Vector3D(4, 1e-9, 1), true},
        {Vector3D(0, 0, 0), Vector3D(1e-9, 1e-9, 1e-9), false},
        {Vector3D(NAN, 1, 1), Vector3D(1e-9, 1, 1), false},
    };
    const Matrix3D rot = Matrix3D::rot(Vector3D(0, 1, 0), 0.7);
    const Vector3D shift(7, -2, 5);
    for (const Case& c : cases)
    {
        G3D_Object o;
        o.assign_loc_matr(Matrix3D::shift(shift) * rot * Matrix3D::scale(c.scale));
        const Matrix3D m = o.get_loc_matr();
        EXPECT_LT(Distance(m.get_shift(), shift), 1e-12);
        const Vector3D s = m.get_scale();
        // The tolerance lies far below 1e-9, so a clamped axis cannot be mistaken for one left at
        // 0.
        EXPECT_NEAR(s.x, c.kept.x, 1e-15);
        EXPECT_NEAR(s.y, c.kept.y, 1e-15);
        EXPECT_NEAR(s.z, c.kept.z, 1e-15);
        if (c.rotationKnown)
        {
            EXPECT_LT(MaxDifference(m.get_rotate(), rot), 1e-9);
        }
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m[i]));
    }
    // Scales that are fine around a shift or an axis that overflowed (as
    // a track's keys times a far centre give): the placement is repaired.
    for (const Matrix3D& bad : {Matrix3D::shift(Vector3D(INFINITY, 0, 0)),
                                Matrix3D::shift(shift) * Matrix3D::scale(Vector3D(1e200, 1, 1)) *
                                    Matrix3D::scale(Vector3D(1e200, 1, 1))})
    {
        // The second matrix multiplies 1e200 by 1e200 on the x axis; 1e400 is beyond the largest
        // double, about 1.8e308, and becomes infinity. Only finiteness is checked here, not which
        // placement results.
        G3D_Object o;
        o.assign_loc_matr(bad);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(o.get_loc_matr()[i]));
    }
}

TEST(SceneObject, GlobalMatricesMultiplyFromTheSceneDown)
{
    Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.set_loc_matr(Placement(0.2, Vector3D(0, 0, 1), Vector3D(10, 0, 0)));
    auto* group = new G3D_Group;
    auto* leaf = new G3D_Object;
    ASSERT_TRUE(scene.insert(group));
    ASSERT_TRUE(group->insert(leaf));
    group->set_loc_matr(Placement(1.1, Vector3D(1, 1, 0).normalized(), Vector3D(0, 3, 0), 2));
    leaf->set_loc_matr(Placement(-0.4, Vector3D(0, 1, 0), Vector3D(1, 1, 1)));
    EXPECT_LT(MaxDifference(group->make_global(), scene.get_loc_matr() * group->get_loc_matr()),
              1e-12);
    // The scene's own matrix takes part as well, leftmost, and the leaf's is applied first.
    const Matrix3D g = scene.get_loc_matr() * group->get_loc_matr() * leaf->get_loc_matr();
    EXPECT_LT(MaxDifference(leaf->make_global(), g), 1e-12);
    // make_local is the inverse of make_global. Inverting costs some accuracy, hence the wider
    // tolerance here and in the next check.
    EXPECT_LT(MaxDifference(leaf->make_local() * g, Matrix3D()), 1e-9);
    // The group is the leaf's parent, so the way from the leaf to the group is just the leaf's
    // local matrix.
    EXPECT_LT(MaxDifference(leaf->transform_to(*group), leaf->get_loc_matr()), 1e-9);

    // locate moves the box's middle to the world point.
    leaf->locate(Vector3D(-4, 8, 2), Vector3D());
    EXPECT_LT(Distance(leaf->location(), Vector3D(-4, 8, 2)), 1e-9);
    // The scene is a local variable, so the static pointer must be cleared before it goes out of
    // scope, or later tests would find a dangling one.
    G3D_Object::SetScene(nullptr);
}

TEST(SceneObject, BoundingBoxesOfNoneOneAndSeveralChildren)
{
    Tree<G3D_Group> g;
    // A group without children reports the unit box, from 0 to 1 on each axis, rather than an
    // empty one.
    GBox unit = g.bounding_box();
    EXPECT_EQ(unit.getOrigin(), Vector3D(0, 0, 0));
    EXPECT_EQ(unit.getX(), Vector3D(1, 0, 0));
    EXPECT_EQ(unit.getZ(), Vector3D(0, 0, 1));

    auto* a = new G3D_Object;
    // The unit box doubled and then moved: x from 2 to 4, y and z from 0 to 2.
    a->set_loc_matr(Matrix3D::shift(Vector3D(2, 0, 0)) * Matrix3D::scale(2, 2, 2));
    g.insert(a);
    GBox one = g.bounding_box();
    EXPECT_EQ(one.getOrigin(), Vector3D(2, 0, 0));
    EXPECT_EQ(one.getX(), Vector3D(2, 0, 0));

    auto* b = new G3D_Object;
    // Covers x from -3 to -2, y from -1 to 0 and z from 5 to 6. Together with a that makes x from
    // -3 to 4, y from -1 to 2 and z from 0 to 6, so the edges are 7, 3 and 6 long.
    b->set_loc_matr(Matrix3D::shift(Vector3D(-3, -1, 5)));
    g.insert(b);
    GBox two = g.bounding_box();
    EXPECT_EQ(two.getOrigin(), Vector3D(-3, -1, 0));
    EXPECT_EQ(two.getX(), Vector3D(7, 0, 0));
    EXPECT_EQ(two.getY(), Vector3D(0, 3, 0));
    EXPECT_EQ(two.getZ(), Vector3D(0, 0, 6));
    // The deep bounds reach the grandchildren, the plain ones do not.
    auto* deep = new G3D_Object;
    deep->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 100)));
    a->insert(deep);
    // The grandchild ends at z = 101 in a's space, and a doubles that to 202.
    EXPECT_NEAR(g.get_deep_bounds().opposite().z, 2 * 101, 1e-9);
}

TEST(SceneObject, AutomaticCentreIsFixedOnceAndTravelsInTheRecord)
{
    Tree<G3D_Group> g;
    auto* a = new G3D_Object;
    a->set_loc_matr(Matrix3D::shift(Vector3D(4, 6, 8)));
    g.insert(a);
    // Starts after the group is built, so that the placing and inserting of the child are not in
    // the log.
    CallbackLog log;
    EXPECT_TRUE(g.center_is_automatic());
    // The first read fixes the centre: the child's box runs from (4, 6, 8) to (5, 7, 9), and its
    // middle is stored with one center_changed. The automatic state has to be asked for before
    // this, since the read ends it.
    EXPECT_EQ(g.get_center(), Vector3D(4.5, 6.5, 8.5));
    EXPECT_FALSE(g.center_is_automatic());
    EXPECT_EQ(log.reasons, std::vector<int>{G3D_Object::center_changed});
    // Moves the box but no longer the centre, which was fixed by the first read.
    a->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 0)));
    EXPECT_EQ(g.get_center(), Vector3D(4.5, 6.5, 8.5));
    ObjectPtr back(ReadRecord(WriteRecord(g)));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->center_is_automatic());
    EXPECT_EQ(back->get_center(), Vector3D(4.5, 6.5, 8.5));

    // A box without end has no centre, nor has a pivot that is not a
    // number: the object keeps one its record holds.
    Tree<G3D_Group> endless;
    for (double x : {-1e308, 1e308})
    {
        auto* o = new G3D_Object;
        // For x = 1e308 the far side lies at 1e308 + 1e308, which overflows to infinity, so the
        // box has no middle to compute.
        o->set_loc_matr(Matrix3D::shift(Vector3D(x, 0, 0)) * Matrix3D::scale(1e308, 1, 1));
        endless.insert(o);
    }
    EXPECT_TRUE(endless.get_center().is_finite());
    endless.set_center(Vector3D(std::nan(""), 0, 0));
    EXPECT_TRUE(endless.get_center().is_finite());
    // A record whose centre is not finite would be refused on reading, so this shows that a usable
    // centre was written.
    EXPECT_TRUE(ObjectPtr(ReadRecord(WriteRecord(endless))));
}

TEST(SceneObject, MovingThePivotKeepsTheAnimatedWorldPlacement)
{
    G3D_Object o;
    // Fixes the pivot before any key goes in, so that the keys refer to a known point.
    o.set_center(Vector3D(0, 0, 0));
    const long frames[] = {0, 10, 20};
    for (long f : frames)
    {
        o.get_rot_scale_track().insert_key(
            new GMatrix3DAnimatableParameter(f, Matrix3D::rot(Vector3D(0, 0, 1), 0.1 * double(f))));
        o.get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(double(f), 1, 2)));
    }
    // Has to be taken before the pivot moves, as the reference for the same frames afterwards.
    Matrix3D before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = o.get_loc_matr_for_frame(frames[i]);
    // A position key says where the pivot goes, so it has to follow the new pivot if the placement
    // is to stay. At frame 0, without rotation, (0, 1, 2) has to become (3, -1, 9).
    o.set_center(Vector3D(3, -2, 7));
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(MaxDifference(o.get_loc_matr_for_frame(frames[i]), before[i]), 1e-12) << i;
    // Going to a frame applies both tracks.
    o.go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_LT(MaxDifference(o.get_loc_matr(), before[1]), 1e-12);
}

TEST(SceneObject, LabelStateAndRegimeCallbacks)
{
    G3D_Object o;
    struct Step
    {
        const char* label;
        bool raises;
    } steps[] = {{nullptr, false}, {"a", true}, {"a", false}, {"b", true}, {nullptr, true}};
    // The steps run on one object, so each label is compared with the one left by the step before:
    // null on a fresh object raises nothing, the second "a" raises nothing, and null after "b"
    // counts as a change.
    for (const Step& s : steps)
    {
        CallbackLog log;
        o.set_label(s.label);
        EXPECT_EQ(log.reasons.size(), s.raises ? 1u : 0u) << (s.label ? s.label : "null");
        if (s.raises)
        {
            EXPECT_EQ(log.reasons[0], G3D_Object::label_changed);
        }
    }
    CallbackLog log;
    // The two calls together must raise exactly one call-back.
    o.set_state(0x1000, 0);
    o.set_state(0x20, 1);
    EXPECT_EQ(log.reasons, std::vector<int>{G3D_Object::display_changed});
}

// --- records ---------------------------------------------------------------------------------

namespace
{
// Writes the record of an object as the old format did: one matrix track
// of whole local matrices and no position track (version 7).
class Version7Object : public G3D_Object
{
public:
    Version7Object() = default;
    explicit Version7Object(StreamableInit init) : G3D_Object(init) {}
    void write(opstream& os) override
    {
        old_write(os);
        // The version byte tells the reader which layout follows. The fields after it must stay in
        // this order, as the reader has nothing else to find them by.
        os.writeByte(7);
        os << m_locMatr;
        write_subobjects(os);
        os.writeByte(m_flags);
        os << oldTrack;
        os.writeDWord(0);
        os << m_center;
    }
    // Keys are whole local matrices with their shift, unlike those of the rotation and scale
    // track, which carry none. The base class does not know this track.
    GMatrix3DAnimationTrack oldTrack;
    G_DECLARE_META()
};
} // namespace
#include "scene3d/module/Scene3DMeta.h"
// The class overrides write but not read, so its records go through the reader inherited from
// G3D_Object, where the old layout is converted.
G3D_IMPLEMENT_ANIMATABLE_META(Version7Object, G3D_Object, &::G3DStreamBuilder<Version7Object>)

TEST(SceneObjectRecord, Version7MatrixTracksAreSplit)
{
    struct Case
    {
        GAnimationInterpolator* matrix;
        // The interpolator classes expected after the split. Step and linear keep their kind in
        // both tracks; either spline becomes a Hermite spline for positions and a linear one for
        // matrices.
        const type_info* position;
        const type_info* matrixAfter;
    } cases[] = {
        {new GStepMatrix3DInterpolator, &GStepVector3DInterpolator::gTypeInfo_,
         &GStepMatrix3DInterpolator::gTypeInfo_},
        {new GLinearMatrix3DInterpolator, &GLinearVector3DInterpolator::gTypeInfo_,
         &GLinearMatrix3DInterpolator::gTypeInfo_},
        {new GSplineMatrix3DInterpolator, &GHermitSplineVector3DInterpolator::gTypeInfo_,
         &GLinearMatrix3DInterpolator::gTypeInfo_},
        {new GHermitSplineMatrix3DInterpolator, &GHermitSplineVector3DInterpolator::gTypeInfo_,
         &GLinearMatrix3DInterpolator::gTypeInfo_},
    };
    // Away from the origin, so that position keys differ from plain shifts. At frame 0 the matrix
    // scales by (1, 0.5, 2) and shifts by (0, 2, 1), which takes this centre to (1, 3, 7), the
    // value expected in the first position key.
    const Vector3D centre(1, 2, 3);
    for (const Case& c : cases)
    {
        Version7Object old;
        old.oldTrack.set_interpolator(c.matrix);
        std::vector<Matrix3D> whole;
        for (long f = 0; f <= 30; f += 10)
        {
            Matrix3D m = Placement(0.05 * double(f), Vector3D(0, 1, 0), Vector3D(double(f), 2, 1));
            auto* key = new GMatrix3DAnimatableParameter(f, m);
            // Differs from key to key (0, 2.5, 5, 7.5), so a tension that lands on the wrong key
            // is noticed.
            key->tension = 0.25 * double(f);
            old.oldTrack.insert_key(key);
            whole.push_back(m);
        }
        old.set_center(centre);
        storedfiles::KeepRecord("G3D_Object-v7-" + std::string(c.matrix->getTypeInfo_().name()),
                                "G3D_Object", [&](opstream& os) { old.write(os); });
        ObjectPtr read(ReadRecord(WriteRecord(old)));
        ASSERT_TRUE(read);
        G3D_RotScaleTrack& rot = read->get_rot_scale_track();
        G3D_PositionTrack& pos = read->get_position_track();
        ASSERT_EQ(rot.getCount(), 4);
        ASSERT_EQ(pos.getCount(), 4);
        EXPECT_EQ(read->get_center(), centre);
        for (long i = 0; i < 4; ++i)
        {
            // The shift has moved out of the matrix key; the position key holds the image of the
            // centre instead.
            EXPECT_EQ(rot.at(i)->value.get_shift(), Vector3D(0, 0, 0));
            EXPECT_EQ(pos.at(i)->frame, rot.at(i)->frame);
            EXPECT_EQ(pos.at(i)->tension, 0.25 * double(pos.at(i)->frame));
            EXPECT_LT(Distance(pos.at(i)->value, whole[size_t(i)] * centre), 1e-12);
            // The two tracks and the centre together must give back the old whole matrix.
            EXPECT_LT(
                MaxDifference(read->get_loc_matr_for_frame(rot.at(i)->frame), whole[size_t(i)]),
                1e-12);
        }
        ASSERT_TRUE(pos.get_interpolator());
        EXPECT_TRUE(pos.get_interpolator()->getTypeInfo_() == *c.position);
        EXPECT_TRUE(rot.get_interpolator()->getTypeInfo_() == *c.matrixAfter);
    }
}

TEST(SceneObjectRecord, Version7TracksWhosePositionsOverflowAreRefused)
{
    // Finite whole matrices and centre whose positions (matrix times
    // centre) are not: the record could not be written back as read.
    Version7Object old;
    Matrix3D m;
    m.set_shift(Vector3D(1e308, 0, 0));
    old.oldTrack.insert_key(new GMatrix3DAnimatableParameter(0, m));
    // The shift of 1e308 plus this centre makes 2e308, which is infinite as a double.
    old.set_center(Vector3D(1e308, 0, 0));
    EXPECT_THROW(ReadRecord(WriteRecord(old)), InvalidPStream_Exception);
}

TEST(SceneObjectRecord, DamagedRecordsAreRefused)
{
    Tree<G3D_Group> g;
    g.insert(new G3D_Object);
    // With a child and a modifier in the record, the cuts can also fall inside nested objects.
    g.attach_modifier(new CountingModifier);
    const std::string good = WriteRecord(g);
    // The uncut record must be readable first, so that the refusals below are due to the cuts.
    // These keep the first 0, 7, 14 and so on bytes.
    ObjectPtr ok(ReadRecord(good));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getCount(), 1);
    EXPECT_EQ(ok->get_modifiers().getCount(), 1);

    // Every cut of the record is refused with the stream exception.
    for (size_t n = 0; n + 1 < good.size(); n += 7)
        EXPECT_THROW(ReadRecord(good.substr(0, n)), InvalidPStream_Exception) << n;
}

namespace
{
// Writes whatever placement it is given, as a plain scene object.
class RawPlacement : public G3D_Object
{
public:
    // Writes the member directly. The setters would repair a broken matrix or not take a centre
    // that is not a number, and no bad record would arise.
    void put(const Matrix3D& m) { m_locMatr = m; }
    void put_center(const Vector3D& c) { m_center = c; }
};
} // namespace

TEST(SceneObjectRecord, PlacementsWithoutAnImageAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto general = [](int index, double value)
    {
        // The identity with one element replaced. Elements 12 to 14 make a matrix perspective when
        // they are not 0, and element 15 is its weight, normally 1.
        double e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        e[index] = value;
        return Matrix3D(e);
    };
    enum Where
    {
        Local,
        RotScaleKey,
        PositionKey,
        Centre
    };
    struct Case
    {
        const char* what;
        // Decides which of m and v is used; the other stays at its default.
        Where where;
        Matrix3D m;
        Vector3D v;
    } cases[] = {
        {"perspective local matrix", Local, general(12, 0.5), {}},
        {"local matrix without weight", Local, general(15, 0), {}},
        {"local matrix not a number", Local, general(3, nan), {}},
        {"perspective rotation key", RotScaleKey, general(14, -1), {}},
        {"infinite rotation key", RotScaleKey, general(5, inf), {}},
        {"infinite position key", PositionKey, {}, {inf, 0, 0}},
        {"centre not a number", Centre, {}, {0, nan, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Tree<RawPlacement> o;
        o.set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
        // The same object is read back intact before it is damaged, so the refusal at the end
        // comes from the one value put in.
        EXPECT_EQ(ObjectPtr(ReadRecord(WriteRecord(o)))->get_loc_matr().get_shift(),
                  Vector3D(1, 2, 3));
        switch (c.where)
        {
        case Local:
            o.put(c.m);
            break;
        case RotScaleKey:
            // The local matrix stays valid here: a single bad key must be enough to refuse the
            // record.
            o.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(4, c.m));
            break;
        case PositionKey:
            o.get_position_track().insert_key(new GVector3DAnimatableParameter(4, c.v));
            break;
        case Centre:
            o.put_center(c.v);
            break;
        }
        EXPECT_THROW(ReadRecord(WriteRecord(o)), InvalidPStream_Exception);
    }
}

namespace
{
// A responder that is no scene object.
class PlainResponder : public GResponder
{
public:
    PlainResponder() = default;
    // Only the responder's part is written; there is no placement, child list or track as in a
    // scene object's record.
    void write(opstream& os) override { old_write(os); }
    void read(ipstream& is) override { old_read(is); }
    G_DECLARE_META()
};

// A scene object that, while writing is allowed, takes any responder as a
// child and can claim a bogus child count.
class LaxParent : public G3D_Object
{
public:
    LaxParent() = default;
    explicit LaxParent(StreamableInit init) : G3D_Object(init) {}
    bool insert_before(GResponder* child, GResponder* before) override
    {
        // Goes straight to the responder's version and so skips the scene object's own, which is
        // used whenever the switch is off.
        if (gLax)
            return GResponder::insert_before(child, before);
        return G3D_Object::insert_before(child, before);
    }
    void write(opstream& os) override
    {
        if (!gBogusCount)
        {
            G3D_Object::write(os);
            return;
        }
        old_write(os);
        os.writeByte(9);
        os << m_locMatr;
        // Announces 65535 children, but only one more byte follows. The reader must refuse this
        // instead of relying on the count.
        os.writeWord(0xFFFF);
        os.writeByte(1);
    }
    // Static, so the switches also apply to a LaxParent that the reader constructs. They should be
    // on only while a bad record is being prepared.
    static bool gLax;
    static bool gBogusCount;
    G_DECLARE_META()
};
bool LaxParent::gLax = false;
bool LaxParent::gBogusCount = false;
} // namespace
G_IMPLEMENT_META(PlainResponder, GResponder, nullptr)
G3D_IMPLEMENT_ANIMATABLE_META(LaxParent, G3D_Object, &::G3DStreamBuilder<LaxParent>)

TEST(SceneObjectRecord, ForeignClassesAndBogusCountsAreRefused)
{
    {
        LaxParent::gLax = true;
        Tree<LaxParent> parent;
        ASSERT_TRUE(parent.insert(new PlainResponder));
        // Must be off before the read: otherwise the parent built by the reader would itself
        // accept the foreign child.
        LaxParent::gLax = false;
        const std::string bytes = WriteRecord(parent);
        EXPECT_THROW(ReadRecord(bytes), InvalidPStream_Exception);
    }
    {
        LaxParent::gBogusCount = true;
        Tree<LaxParent> parent;
        const std::string bytes = WriteRecord(parent);
        // Only write looks at this switch, so it can go back as soon as the bytes exist.
        LaxParent::gBogusCount = false;
        EXPECT_THROW(ReadRecord(bytes), InvalidPStream_Exception);
    }
    {
        // A scene object where a modifier belongs.
        Tree<G3D_Object> holder;
        G3D_Object intruder;
        // Names the base class's insert to get past the modifier collection's own, and the cast
        // hides the real class from the compiler.
        holder.get_modifiers().GCollection::insert(static_cast<GStreamable*>(&intruder));
        const std::string bytes = WriteRecord(holder);
        // The intruder is a local declared after the holder and so dies first; left in the
        // collection, it would be a dangling pointer when the holder is destroyed.
        holder.get_modifiers().remove_all();
        EXPECT_THROW(ReadRecord(bytes), InvalidPStream_Exception);
    }
}
