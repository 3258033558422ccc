// Track dividers: each kind reads a stored key as the number the curve
// editor shows and stores an edited number back, as worked out by hand;
// missing or foreign tracks and bad component numbers read as the missing
// value and write nothing; the matrix channels read and set box sizes
// through the scene's scale rule.
#include "app/viewports/MatrixTrackDivider.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "base/GSUSInfo.h"
#include "scene3d/SimpleObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
/// The view scale for one test, the previous settings put back after.
class ViewScale
{
public:
    // Makes the given ratio the custom view scale in metres. Lengths are shown divided by it and
    // stored multiplied by it: at scale 2 a stored 8 shows as 4, and an entered 30 is stored as
    // 60. The setting is static in GSUSInfo, so an object of this class has to live as long as the
    // dividers are being read or written.
    explicit ViewScale(double scale)
    {
        GSUSInfo::SUSViewInfo view = m_before;
        view.view = GSUSInfo::ViewCustom;
        view.custom = SUSUnit::Metres;
        view.customRatio = scale;
        GSUSInfo::SetViewInfo(view);
    }
    ~ViewScale() { GSUSInfo::SetViewInfo(m_before); }

private:
    // Initialised before the constructor's body runs, so it holds the settings from before the
    // change.
    const GSUSInfo::SUSViewInfo m_before = GSUSInfo::GetViewInfo();
};

/// One key at frame 0 of a track of each kind.
struct Tracks
{
    Tracks()
    {
        number.insert_key(new GDoubleAnimatableParameter(0, 0.0));
        length.insert_key(new GSUSDoubleAnimatableParameter(0, 0.0));
        // These components show as 0.5 * 255 = 127.5 for red and 0.25 * 255 = 63.75 for green.
        colour.insert_key(new GFColorAnimatableParameter(0, GFColor(0.5f, 0.25f, 0.0f)));
        vector.insert_key(new GVector3DAnimatableParameter(0, Vector3D(10, 20, 30)));
    }
    double Number() { return number.get_typed_key(0)->value; }
    // Overwrites the value in the existing key, so the track keeps its single key.
    void Number(double v) { number.get_typed_key(0)->value = v; }
    double Length() { return length.get_typed_key(0)->value; }
    GFColor Colour() { return colour.get_typed_key(0)->value; }
    Vector3D Vector() { return vector.get_typed_key(0)->value; }

    GDoubleAnimationTrack number;
    GSUSDoubleAnimationTrack length;
    GFColorAnimationTrack colour;
    GVector3DAnimationTrack vector;
};
} // namespace

TEST(TrackDividers, ShowAndStoreAsWorkedOutByHand)
{
    struct Case
    {
        const char* name;
        // Set for every row, but it matters only to kinds that measure lengths. The ranged vector
        // row runs at scale 2 and still shows its stored 30 as 30.
        double viewScale;
        // Returns a new divider, which the loop owns and deletes.
        std::function<TrackDivider*()> make;
        std::function<GAnimationTrack*(Tracks&)> track;
        // It reaches only the number track. The colour and vector rows start from the keys made by
        // Tracks, and the length row sets its own key in its track function, so their 0 here has
        // no effect.
        double stored;  ///< put into the key first (the number kinds)
        double shown;   ///< what get_value must answer
        // Mostly chosen outside the divider's range, to show that the entered number is clamped
        // before it is converted back: 150 percent becomes 100 and is stored as 1.0, and a red of
        // 300 becomes 255 and is stored as 1.0.
        double entered; ///< then given to set_value
        std::function<double(Tracks&)> storedAfter;
        // The offset row shows the inverse of scale and offset: 3 is shown as 3 * 2 + 1 = 7, and
        // an entered -4 is stored as (-4 - 1) / 2 = -2.5.
        double expected;
    };
    auto number = [](Tracks& t) -> GAnimationTrack* { return &t.number; };
    auto numberAfter = [](Tracks& t) { return t.Number(); };
    // An azimuth is shown as the stored angle less 90, wrapped into a full turn: 45 gives -45,
    // shown as 315, and 90 gives 0. Going back, 400 is held to 360 and stored as 360 + 90 = 450,
    // while -5 is held to 0 and stored as 90. The integer kind drops the fraction, so 7.9 becomes
    // 7, and the huge 1e300 must end at the upper limit of 100.
    const Case cases[] = {
        {"azimuth 45", 1, [] { return new AzimuthTrackDivider; }, number, 45, 315, 400, numberAfter,
         450},
        {"azimuth 90", 1, [] { return new AzimuthTrackDivider; }, number, 90, 0, -5, numberAfter,
         90},
        {"percent", 1, [] { return new DoubleTrackDivider(0, 100, 100, 0); }, number, 0.5, 50, 150,
         numberAfter, 1.0},
        {"offset", 1, [] { return new DoubleTrackDivider(-10, 10, 2, 1); }, number, 3, 7, -4,
         numberAfter, -2.5},
        {"integer", 1, [] { return new IntTrackDivider(0, 100); }, number, 12, 12, 7.9, numberAfter,
         7},
        {"integer below", 1, [] { return new IntTrackDivider(0, 100); }, number, 12, 12, -3,
         numberAfter, 0},
        {"integer above", 1, [] { return new IntTrackDivider(0, 100); }, number, 12, 12, 1e300,
         numberAfter, 100},
        {"red", 1, [] { return ColorTrackDivider::getRed(); },
         [](Tracks& t) -> GAnimationTrack* { return &t.colour; }, 0, 127.5, 300,
         [](Tracks& t) { return double(t.Colour().red); }, 1.0},
        {"green", 1, [] { return ColorTrackDivider::getGreen(); },
         [](Tracks& t) -> GAnimationTrack* { return &t.colour; }, 0, 63.75, 51,
         [](Tracks& t) { return double(t.Colour().green); }, 0.2f},
        {"vector x, view scale 2", 2, [] { return VectorTrackDivider::getX(); },
         [](Tracks& t) -> GAnimationTrack* { return &t.vector; }, 0, 5, 5,
         [](Tracks& t) { return t.Vector().x; }, 10},
        {"ranged z", 2, [] { return RangedVectorTrackDivider::getZ(0, 40); },
         [](Tracks& t) -> GAnimationTrack* { return &t.vector; }, 0, 30, 99,
         [](Tracks& t) { return t.Vector().z; }, 40},
        {"length, view scale 2", 2, [] { return new SUSDoubleTrackDivider(0, 100, 1, 0); },
         [](Tracks& t) -> GAnimationTrack*
         {
             // The key is written here because tracks.Number in the loop does not touch the length
             // track.
             t.length.get_typed_key(0)->value = 8;
             return &t.length;
         },
         0, 4, 30, [](Tracks& t) { return t.Length(); }, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In force before the divider is made and until the end of this pass, so no row sees the
        // scale of another.
        ViewScale scale(c.viewScale);
        Tracks tracks;
        tracks.Number(c.stored);
        std::unique_ptr<TrackDivider> divider(c.make());
        GAnimationTrack* track = c.track(tracks);
        EXPECT_DOUBLE_EQ(divider->get_value(track, 0), c.shown);
        divider->set_value(track, 0, c.entered);
        // Compared as floats because colour components are stored as float: 51 / 255 has to match
        // 0.2f.
        EXPECT_FLOAT_EQ(float(c.storedAfter(tracks)), float(c.expected));
        // A number that is none stores nothing.
        divider->set_value(track, 0, std::nan(""));
        EXPECT_FLOAT_EQ(float(c.storedAfter(tracks)), float(c.expected));
    }
}

TEST(TrackDividers, MissingForeignOrBadChannelsReadTheMissingValueAndWriteNothing)
{
    Tracks tracks;
    // Differs from the 1 that the loop tries to write, so a write that slipped through would show
    // in the checks at the end.
    tracks.Number(42);
    GAnimationTrack* const number = &tracks.number;
    GAnimationTrack* const length = &tracks.length;
    struct Case
    {
        const char* name;
        std::function<TrackDivider*()> make;
        // The colour and vector kinds get a track of their own type, so there it is the component
        // number 3, -1 or 7 that must be refused.
        GAnimationTrack* foreign; ///< a track of another type (or the right one)
        // The largest float, or the largest int for the integer kind.
        double missing;
    } cases[] = {
        {"double", [] { return new DoubleTrackDivider; }, length, 3.4028235e38},
        {"integer", [] { return new IntTrackDivider; }, length, 2147483647},
        {"length", [] { return new SUSDoubleTrackDivider; }, number, 3.4028235e38},
        {"azimuth", [] { return new AzimuthTrackDivider; }, &tracks.colour, 3.4028235e38},
        {"colour 3", [] { return new ColorTrackDivider(3); }, &tracks.colour, 3.4028235e38},
        {"vector -1", [] { return new VectorTrackDivider(-1); }, &tracks.vector, 3.4028235e38},
        {"ranged 7", [] { return new RangedVectorTrackDivider(7); }, &tracks.vector, 3.4028235e38},
        {"matrix", [] { return MatrixTrackDivider::get_scaleX(); }, &tracks.vector, 3.4028235e38},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TrackDivider> divider(c.make());
        // Both sides are narrowed to float, so the decimal literal rounds to the same largest
        // float that the divider answers.
        EXPECT_FLOAT_EQ(float(divider->get_value(nullptr, 0)), float(c.missing));
        divider->set_value(nullptr, 0, 1);
        EXPECT_FLOAT_EQ(float(divider->get_value(c.foreign, 0)), float(c.missing));
        divider->set_value(c.foreign, 0, 1);
    }
    // All rows share one set of tracks, so checking once after the loop covers every attempted
    // write.
    EXPECT_EQ(tracks.Number(), 42);
    EXPECT_EQ(tracks.Length(), 0);
    EXPECT_EQ(tracks.Colour(), GFColor(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(tracks.Vector(), Vector3D(10, 20, 30));
    // No key at the frame: nothing is written either.
    DoubleTrackDivider().set_value(&tracks.number, 5, 0.75);
    // Setting a value changes an existing key and does not insert one: the track still has just
    // the key at frame 0.
    EXPECT_EQ(tracks.number.getCount(), 1);
    EXPECT_EQ(tracks.Number(), 42);
}

TEST(TrackDividers, MatrixSizesFollowTheBoxAndSettingOneKeepsTheOthers)
{
    ViewScale scale(2);
    Box3D box;
    // Edges of length 2, 3 and 4, which view scale 2 shows as 1, 1.5 and 2.
    box.set_bounding_box(Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 3, 0),
                         Vector3D(0, 0, 4));
    box.set_center(Vector3D(1, 1.5, 2));
    // The box's own track, not a free-standing one: the sizes depend on the edges of the box as
    // well as on the key's matrix.
    GAnimationTrack& track = box.get_rot_scale_track();
    box.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(0, Matrix3D::gHI));
    // Takes ownership of the divider and uses a fresh one for each reading, so the answer comes
    // from the track and not from anything a divider remembers.
    auto read = [&](MatrixTrackDivider* made)
    {
        std::unique_ptr<MatrixTrackDivider> divider(made);
        return divider->get_value(&track, 0);
    };
    EXPECT_DOUBLE_EQ(read(MatrixTrackDivider::get_scaleX()), 1.0); // 2 / view scale 2
    EXPECT_DOUBLE_EQ(read(MatrixTrackDivider::get_scaleY()), 1.5);
    EXPECT_DOUBLE_EQ(read(MatrixTrackDivider::get_scaleZ()), 2.0);

    std::unique_ptr<MatrixTrackDivider> sizeX(MatrixTrackDivider::get_scaleX());
    // An edge of 2 shown as 5 needs 5 * 2 = 10 units, five times its length. The Y and Z sizes are
    // read again because all three share the one matrix in the key.
    sizeX->set_value(&track, 0, 5); // 10 in the box's units
    EXPECT_NEAR(read(MatrixTrackDivider::get_scaleX()), 5.0, 1e-9);
    EXPECT_NEAR(read(MatrixTrackDivider::get_scaleY()), 1.5, 1e-9);
    EXPECT_NEAR(read(MatrixTrackDivider::get_scaleZ()), 2.0, 1e-9);

    // A rotation of 30 degrees about Z shows as its axis and angle.
    std::unique_ptr<MatrixTrackDivider> angle(MatrixTrackDivider::get_theta());
    angle->set_value(&track, 0, 30);
    EXPECT_NEAR(read(MatrixTrackDivider::get_theta()), 30.0, 1e-6);
    // The absolute value accepts an axis along either direction of Z.
    EXPECT_NEAR(std::fabs(read(MatrixTrackDivider::get_axisZ())), 1.0, 1e-9);
    // The size set earlier must survive the rotation, since both are kept in the same matrix.
    EXPECT_NEAR(read(MatrixTrackDivider::get_scaleX()), 5.0, 1e-9);

    // A flat box: the edge of length 0 reads as the floor over the view scale.
    box.set_bounding_box(Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 3, 0),
                         Vector3D(0, 0, 0));
    // The key is unchanged and only the box differs, so the reading follows the box's current
    // edges. The floor of 1e-10 stands in for the zero length and is then divided by the view
    // scale, giving 5e-11.
    EXPECT_DOUBLE_EQ(read(MatrixTrackDivider::get_scaleZ()), 1e-10 / 2);
}

// The caller owns what a maker returns, so two calls sharing one object would delete it twice.
// Both dividers of a pair are alive when compared, so equal addresses could not come from reused
// memory.
TEST(TrackDividers, EveryMakerCallGivesADividerOfItsOwn)
{
    std::unique_ptr<TrackDivider> a(ColorTrackDivider::getRed());
    std::unique_ptr<TrackDivider> b(ColorTrackDivider::getRed());
    std::unique_ptr<TrackDivider> c(MatrixTrackDivider::get_theta());
    std::unique_ptr<TrackDivider> d(MatrixTrackDivider::get_theta());
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(c.get(), d.get());
}
