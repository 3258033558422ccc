// Manipulators: regimes and the mask, scaling by drag steps and factors,
// keys, dragging and its cancellation, accepting and cancelling, group
// manipulators and records.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/GException.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/editing/tests/EditEvents.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scenetest;

namespace
{
// Exercises manipulators by calling their scaling and turning methods directly and by sending them
// key and mouse events, then compares the matrices that result. A shared fixture points a view
// port, listens to every call-back reason and holds the object being changed. The manipulator
// keeps its change in its own matrix, and the object receives it only on accepting. Manipulators
// are made on the heap, and cancelling or accepting ends them; with destruction suspended they
// stay readable until the fixture frees them.
constexpr int kManipulatorW = 64, kManipulatorH = 48;

// A negative flatZ means a full cube, while zero or more replaces the z edge: Cube(10, 0) is a 10
// by 10 box with a zero z edge.
GBox Cube(double edge, double flatZ = -1)
{
    return GBox(Vector3D(0, 0, 0), Vector3D(edge, 0, 0), Vector3D(0, edge, 0),
                Vector3D(0, 0, flatZ >= 0 ? flatZ : edge));
}

// The lengths of the three box edges after the manipulator's matrix.
Vector3D EdgeLengths(const Manipulator& m, const GBox& box)
{
    // Edges are directions and go through the & operator; the tests use * for points, where the
    // shift counts.
    const Matrix3D M = m.get_loc_matr();
    return Vector3D((M & box.getX()).length(), (M & box.getY()).length(),
                    (M & box.getZ()).length());
}

// One infinite or undefined element among the 16 is enough to fail.
bool Finite(const Matrix3D& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// Suspended destruction and a pointed view port for the test's life; the
// call-back reasons raised meanwhile.
struct Fixture
{
    // The call-back is registered for the class and not for one manipulator, so reasons raised by
    // any manipulator during the test are noted.
    Fixture()
    {
        SuspendedDestruction::Enable(true);
        view.setProjectorInfo(rendertest::PixelAlignedView(kManipulatorW, kManipulatorH));
        G3D_Object::PointedViewport(&view);
        Manipulator::RegisterCallback(GAnyReason, &Note, this);
        // The centre of a cube of edge 10, which later checks expect to stay fixed under rotation.
        object.set_center(Vector3D(5, 5, 5));
    }
    ~Fixture()
    {
        // Takes the same three arguments as the registration. It comes before DestroyAll, so
        // nothing raised while objects are freed reaches a fixture that is going away.
        Manipulator::UnRegisterCallback(GAnyReason, &Note, this);
        G3D_Object::PointedViewport(nullptr);
        SuspendedDestruction::DestroyAll();
        SuspendedDestruction::Enable(false);
        // The object is a member and not on the heap, so it is shut down by hand, after the
        // manipulators that refer to it are gone.
        object.shut_down();
    }
    // Static because it serves as a plain function pointer; the fixture comes back through the
    // data argument given at registration.
    static void Note(GCallBackReason reason, void*, void* data)
    {
        static_cast<Fixture*>(data)->reasons.push_back(int(reason));
    }
    // Tells only that a reason was raised since the last make, not how often or in what order.
    bool saw(int reason) const
    {
        return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
    }
    Manipulator& make()
    {
        auto* m = new Manipulator(&object, true);
        // Sets a known regime and then forgets the reasons this raised, so a test sees only those
        // it causes itself.
        m->change_regime(Manipulator::MoveRegime);
        reasons.clear();
        return *m;
    }

    Projector view;
    Box3D object{Cube(10), RGB_Color(1, 2, 3)};
    std::vector<int> reasons;
};
} // namespace

TEST(Manipulator, NewManipulatorAndRegimesUnderTheMask)
{
    Fixture f;
    Manipulator& m = f.make();
    // Every bit of the 16 except 0x200, the one that forces uniform scaling in the factor table
    // below.
    EXPECT_EQ(m.enabled_modification(), 0xFDFF);
    EXPECT_EQ(m.get_object(), &f.object);
    EXPECT_TRUE(m.auxiliary());
    EXPECT_FALSE(m.shouldWrite());
    EXPECT_EQ(m.GetShiftMode(), Manipulator::Free_Shift);

    m.change_regime(Manipulator::RotateRegime);
    EXPECT_EQ(m.get_regime(), Manipulator::RotateRegime);
    EXPECT_TRUE(f.saw(Manipulator::RegimeChanged));
    // Move only: rotating switches to moving; scale and rotate are refused.
    m.enable_modification(0x007);
    EXPECT_EQ(m.get_regime(), Manipulator::MoveRegime);
    EXPECT_FALSE(m.change_regime(Manipulator::ScaleRegime));
    EXPECT_FALSE(m.change_regime(Manipulator::RotateRegime));
    EXPECT_EQ(m.get_regime(), Manipulator::MoveRegime);
    m.cancel();
}

// Drag steps in the manipulator's frame on a box of edge 10.
TEST(Manipulator, ScalingByDragStepsAndFactors)
{
    // A step adds to the edge length. Free scaling takes the component of largest size for all
    // edges: -5 turns 10 into 5 everywhere. X_Shift uses x alone, 10 + 3 = 13, and YZ_Shift gives
    // 10 - 5 = 5 and 10 + 1 = 11.
    const struct
    {
        Manipulator::ScaleModes mode;
        Vector3D step;
        Vector3D lengths;
    } drags[] = {
        {Manipulator::Free_Shift, Vector3D(3, -5, 1), Vector3D(5, 5, 5)},
        {Manipulator::Free_Shift, Vector3D(4, 4, -4), Vector3D(14, 14, 14)}, // ties: x
        {Manipulator::X_Shift, Vector3D(3, -5, 1), Vector3D(13, 10, 10)},
        {Manipulator::YZ_Shift, Vector3D(3, -5, 1), Vector3D(10, 5, 11)},
    };
    for (const auto& c : drags)
    {
        // A fresh fixture for each row, so that neither the scale nor the noted reasons of one row
        // reach the next.
        Fixture f;
        Manipulator& m = f.make();
        m.SetScaleMode(c.mode);
        m.grow_by(c.step);
        EXPECT_LT(Distance(EdgeLengths(m, Cube(10)), c.lengths), 1e-9) << int(c.mode);
        EXPECT_TRUE(f.saw(Manipulator::Scaled));
        m.cancel();
    }

    // With bit 0x200 set all edges take one factor, here 1.5, so 10 becomes 15. Without it each
    // edge takes its own: 10, 15 and 5. Clearing 0x080 holds y at 10 while x and z double.
    const struct
    {
        uint16_t mask;
        Vector3D factors;
        Vector3D lengths;
    } factors[] = {
        {0xFFFF, Vector3D(1, 1.5, 0.5), Vector3D(15, 15, 15)},
        {0xFDFF, Vector3D(1, 1.5, 0.5), Vector3D(10, 15, 5)},
        {0xFDFF, Vector3D(0, -2, 1e-13), Vector3D(10, 10, 10)}, // not above 1e-12: 1
        {0x02FF, Vector3D(2, 2, 2), Vector3D(10, 10, 10)},      // uniform without z: nothing
        {0xFDFF & ~0x080, Vector3D(2, 2, 2), Vector3D(20, 10, 20)},
    };
    for (const auto& c : factors)
    {
        Fixture f;
        Manipulator& m = f.make();
        m.enable_modification(c.mask);
        m.uniscale(c.factors);
        EXPECT_LT(Distance(EdgeLengths(m, Cube(10)), c.lengths), 1e-9) << std::hex << c.mask;
        m.cancel();
    }
}

TEST(Manipulator, RotateKeysAndTheirReverse)
{
    Fixture f;
    Manipulator& m = f.make();
    m.change_regime(Manipulator::RotateRegime);
    const Matrix3D before = m.get_loc_matr();
    for (uint16_t key : {uint16_t('x'), uint16_t('y'), uint16_t('z')})
    {
        GEvent down = edittest::Key(key);
        m.handle_event(down);
        EXPECT_EQ(down.what, GEvent::evNothing);
        EXPECT_GT(MaxDifference(m.get_loc_matr(), before), 1e-3);
        // The centre stays where it is.
        EXPECT_LT(Distance(m.get_loc_matr() * Vector3D(5, 5, 5), Vector3D(5, 5, 5)), 1e-9);
        // Turns the lower-case letter into its capital, for example 'y' (121) into 121 - 120 + 88
        // = 89, 'Y'. The capital turns the other way by the same angle.
        GEvent up = edittest::Key(uint16_t(key - 'x' + 'X'));
        m.handle_event(up);
        // Since each pair of keys ends at the starting matrix, the next axis can be compared with
        // the same one.
        EXPECT_LT(MaxDifference(m.get_loc_matr(), before), 1e-9) << char(key);
    }
    // The mode stays at the axis of the last key pressed.
    EXPECT_EQ(m.GetRotateMode(), Manipulator::Z_Rotate);
    // A key it does not know is left to others.
    GEvent other = edittest::Key('q');
    m.handle_event(other);
    EXPECT_EQ(other.what, GEvent::evKeyDown);
    m.cancel();
}

// Shift+Right moves ten times as far as Right, along the view's x; Up along
// the view's up.
TEST(Manipulator, KeyboardMoves)
{
    // Shift adds 512 to the key code: 541 is 512 + 29, and 543 is 512 + 31.
    const struct
    {
        uint16_t key;
        Vector3D moved;
    } keys[] = {{29, Vector3D(1, 0, 0)},
                {541, Vector3D(10, 0, 0)},
                {28, Vector3D(-1, 0, 0)},
                {30, Vector3D(0, -1, 0)},
                {543, Vector3D(0, 10, 0)}};
    for (const auto& c : keys)
    {
        Fixture f;
        Manipulator& m = f.make();
        // Starts in another regime on purpose, to show that an arrow key switches to moving by
        // itself.
        m.change_regime(Manipulator::ScaleRegime);
        GEvent e = edittest::Key(c.key);
        m.handle_event(e);
        EXPECT_EQ(m.get_regime(), Manipulator::MoveRegime);
        // The image of the origin is the shift part of the matrix alone.
        const Vector3D moved = m.get_loc_matr() * Vector3D(0, 0, 0);
        // The table only says up or down; the direction comes from the view. For 543 the entry 10
        // becomes this vector times -10, and for 30 the entry -1 becomes the vector itself.
        const Vector3D up = f.view.getWorldYort();
        // The view's y runs against its pixel rows.
        const Vector3D expected = c.moved.y != 0 ? up * -c.moved.y : c.moved;
        EXPECT_LT(Distance(moved, expected), 1e-9) << c.key;
        EXPECT_TRUE(f.saw(Manipulator::Shifted));
        m.cancel();
    }
}

// Esc during a drag puts the drag's start back and keeps the manipulator;
// Esc outside a drag cancels it and leaves the object as it was; accepting
// hands the matrix to the object.
TEST(Manipulator, EscapeInAndOutsideADragAndAccepting)
{
    Fixture f;
    Manipulator& m = f.make();
    // A shift made before the drag tells the two undo levels apart: Esc in the drag must return to
    // this matrix and not to the unmoved one.
    m.add_loc_shift(Vector3D(1, 2, 3));
    const Matrix3D start = m.get_loc_matr();
    GEvent press = edittest::Mouse(GEvent::evMouseDown, 10, 10);
    m.handle_event(press);
    G3D_Dragger* dragger = G3D_Object::GetDragger();
    ASSERT_NE(dragger, nullptr);
    EXPECT_EQ(m.get_pointed_projector(), &f.view);
    GEvent move = edittest::Mouse(GEvent::evMouseMove, 14, 13);
    dragger->handle_event(move);
    EXPECT_GT(MaxDifference(m.get_loc_matr(), start), 1);
    GEvent esc = edittest::Key(27);
    dragger->handle_event(esc);
    EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
    EXPECT_LT(MaxDifference(m.get_loc_matr(), start), 1e-12);
    EXPECT_FALSE(m.isCondemned());

    const Matrix3D objectBefore = f.object.get_loc_matr();
    GEvent esc2 = edittest::Key(27);
    // The same key now goes to the manipulator, as no dragger is left to take it. The shift it
    // still holds must not reach the object.
    m.handle_event(esc2);
    EXPECT_TRUE(m.isCondemned());
    EXPECT_TRUE(f.saw(Manipulator::Cancelled));
    EXPECT_LT(MaxDifference(f.object.get_loc_matr(), objectBefore), 1e-12);

    Manipulator& second = f.make();
    second.add_loc_shift(Vector3D(4, 0, 0));
    GEvent enter = edittest::Key(13);
    second.handle_event(enter);
    EXPECT_TRUE(f.saw(Manipulator::Accepted));
    EXPECT_TRUE(f.saw(Manipulator::ObjectModified));
    // Just the second shift: (1, 2, 3) from the cancelled manipulator left no trace.
    EXPECT_LT(Distance(f.object.get_loc_matr() * Vector3D(0, 0, 0), Vector3D(4, 0, 0)), 1e-12);
}

// A box without depth: no drag step divides by its zero edge, and turning
// about it does nothing.
TEST(Manipulator, FlatBoxStaysFinite)
{
    Fixture f;
    Box3D flat(Cube(10, 0), RGB_Color(0, 0, 0));
    // Built directly, because make always takes the fixture's own box.
    auto* m = new Manipulator(&flat, true);
    const Matrix3D before = m->get_loc_matr();
    for (auto mode : {Manipulator::Z_Shift, Manipulator::Free_Shift, Manipulator::XZ_Shift})
    {
        m->SetScaleMode(mode);
        // The step lies wholly along z, where the edge is zero, so a scale computed as new length
        // over old would have no finite value.
        m->grow_by(Vector3D(0, 0, 3));
        EXPECT_TRUE(Finite(m->get_loc_matr()));
    }
    EXPECT_LT(MaxDifference(m->get_loc_matr(), before), 1e-12);
    m->SetRotateMode(Manipulator::Z_Rotate);
    Vector3D centre, axis;
    double angle = 0;
    // Ten pixels of travel give ten degrees, about 0.1745 radians. The angle is computed as usual,
    // but the axis comes from the flat edge and has no length.
    m->rotation_params(GPoint(20, 0), GPoint(10, 0), centre, axis, angle);
    EXPECT_EQ(axis.length(), 0.0);
    EXPECT_NEAR(angle, 10 * M_PI / 180, 1e-12);
    m->rotate_dragger(f.view, GPoint(20, 0), GPoint(10, 0));
    EXPECT_LT(MaxDifference(m->get_loc_matr(), before), 1e-12);
    // The manipulator is ended first, as it still refers to the box that is shut down next.
    m->cancel();
    flat.shut_down();
}

TEST(Manipulator, RecordsAndOldVersion)
{
    Fixture f;
    Manipulator& m = f.make();
    m.enable_modification(0x007);
    m.add_loc_shift(Vector3D(1, 1, 1));
    ompstream os;
    m.write(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    {
        impstream is(bytes.data(), long(bytes.size()));
        Manipulator back(GStreamable::streamableInit);
        back.read(is);
        EXPECT_EQ(back.enabled_modification(), 0x007);
        EXPECT_LT(MaxDifference(back.get_old_loc_matr(), m.get_old_loc_matr()), 1e-12);
        // Reading starts the previous step at the old matrix, so the two agree before any new step
        // is made.
        EXPECT_LT(MaxDifference(back.get_previous_step_loc_matr(), back.get_old_loc_matr()), 1e-12);
        back.shut_down();
    }
    // Version 0 has no mask: 0xFDFF.
    ompstream old;
    // The old layout is written by hand in the order it is read: the box part, version byte 0, a
    // null object pointer, one byte and a matrix. The narrow mask 0x007 of m is not in it, so the
    // value found below is the reader's default.
    m.Box3D::write(old);
    old.writeByte(0);
    old.writeStreamablePointer(nullptr, false);
    old.writeByte(1);
    old << Matrix3D::gHI;
    const std::string oldBytes(old.buffer(), size_t(old.length()));
    impstream is(oldBytes.data(), long(oldBytes.size()));
    Manipulator back(GStreamable::streamableInit);
    back.read(is);
    EXPECT_EQ(back.enabled_modification(), 0xFDFF);
    back.shut_down();
    m.cancel();
}

// A group manipulator owns its list, not the objects: a destroyed object is
// skipped when the change is handed on.
TEST(Manipulator, GroupHoldsItsObjectsWeakly)
{
    Fixture f;
    auto* kept = new Box3D(Cube(2), RGB_Color(0, 0, 0));
    auto* gone =
        new Box3D(GBox(Vector3D(5, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
                  RGB_Color(0, 0, 0));
    auto* list = new GCollection(2, 2, true);
    list->v_insert(kept);
    list->v_insert(gone);
    auto* g = new GroupManipulator(list, true);
    EXPECT_LT(Distance(g->bounding_box().getOrigin(), Vector3D(0, 0, 0)), 1e-12);
    // One box spans x from 0 to 2 and the other from 5 to 6, so the common box is 6 long.
    EXPECT_NEAR(g->bounding_box().getXlen(), 6, 1e-12);
    // From here on gone must not be touched, though it was put in the list; accepting has to pass
    // over it.
    GStreamable::destroy(gone);
    g->add_loc_shift(Vector3D(0, 0, 7));
    g->accept();
    EXPECT_LT(Distance(kept->get_loc_matr() * Vector3D(0, 0, 0), Vector3D(0, 0, 7)), 1e-12);
    SuspendedDestruction::DestroyAll();
    // Read after the group has been freed, so it shows that the group did not take this box with
    // it.
    EXPECT_EQ(kept->get_loc_matr()[0], 1.0); // still alive
    // The group never owned the box, so the test releases it itself.
    GStreamable::destroy(kept);
}
