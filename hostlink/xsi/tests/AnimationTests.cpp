// Transforms over XSI's play range, against the stand-in XSI: sampled
// into "WCSMatrix", written back as curves of the nine channels, keyed
// one frame at a time.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/xsi/XsiLink.h"

namespace xsi_animation_tests
{
using xsitest::CurveValues;
using xsitest::ObjectOf;

// Tolerance for values that went through matrices or trigonometry; counts, frames and copied
// values are compared exactly.
constexpr double kNear = 1e-9;
constexpr const wchar_t* kChannels[] = {L"sclx", L"scly", L"sclz", L"rotx", L"roty",
                                        L"rotz", L"posx", L"posy", L"posz"};

// SetIdentity comes first because it resets the whole matrix and would wipe an offset set before
// it.
comm::uniMatrix3D Translation(double x, double y, double z)
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    m.SetTranslation(x, y, z);
    return m;
}

// ValueAt makes the entry for a frame it does not hold yet, so each pair becomes one key. If a
// frame is listed twice, the later matrix replaces the earlier one.
comm::SceneObjectParam Keyed(const std::vector<std::pair<std::int32_t, comm::uniMatrix3D>>& keys)
{
    comm::SceneObjectParam matrix(true);
    for (const auto& [frame, value] : keys)
        matrix.ValueAt(frame) = comm::MultiValue::OfMatrix(value);
    return matrix;
}

TEST(XsiLinkAnimation, SamplingTakesOneKeyAFrameOfThePlayRange)
{
    struct Case
    {
        double in, out;
        std::vector<std::int32_t> keys; // first, last
        std::size_t count;
    };
    // From 0.5 to 3.5 the samples fall at 0.5, 1.5, 2.5 and 3.5, which are kept under 0, 1, 2 and
    // 3: four keys. An in point of -1 is no real range but selects the case without a play
    // control, which yields the single key -1.
    const Case cases[] = {{1, 100, {1, 100}, 100}, {0.5, 3.5, {0, 3}, 4}, {-1, -1, {-1, -1}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        xsisim::Host host;
        if (c.in == -1)
            host.RemovePlayControl();
        else
            host.SetPlayControl(c.in, c.out);
        xsisim::Item* ball = host.Add(L"null", L"ball");
        // Position x equals the frame number between 0 and 10, so a sampled matrix tells the exact
        // time it was taken at. Before frame 0 the curve holds 0, which is why the -1 case expects
        // 0.
        xsitest::Animate(ball->Channel(L"posx"), {{0, 0}, {10, 10}});
        comm::SceneObjectParam matrix(true);
        SampleTransform(ObjectOf(ball), 1, matrix);
        // Asserted rather than expected, since begin and rbegin are dereferenced next and must not
        // meet an empty container.
        ASSERT_EQ(matrix.Values().size(), c.count);
        EXPECT_EQ(matrix.Values().begin()->first, c.keys[0]);
        EXPECT_EQ(matrix.Values().rbegin()->first, c.keys[1]);
        // Sampled at the frame itself, kept under its whole part.
        const double first = c.in == -1 ? 0 : c.in;
        EXPECT_NEAR((*matrix.Values().begin()->second.AsMatrix3DPtr())[3][0], first, kNear);
    }
}

TEST(XsiLinkAnimation, WritingKeysEveryChannelEveryFrameFromTheKeyInForce)
{
    xsisim::Host host;
    xsisim::Item* ball = host.Add(L"null", L"ball");
    // Only this channel is animated, so exactly one removal command may come from the write below.
    xsitest::Animate(ball->Channel(L"posy"), {{1, 7}});
    // A matrix keyed at 0 only holds at every frame.
    WriteKinematics(ObjectOf(ball), Keyed({{0, Translation(2, 0, 0)}}));
    ASSERT_EQ(host.Commands().size(), 1u); // the animated channel lost its curve first
    EXPECT_EQ(host.Commands()[0].name, "RemoveAnimation");
    EXPECT_EQ(host.Commands()[0].arguments,
              (std::vector<std::string>{"ball.kine.global.posy", "1.000000"}));
    for (const wchar_t* channel : kChannels)
    {
        ASSERT_EQ(CurveValues(ball->Channel(channel)).size(), 100u);
        EXPECT_EQ(ball->Channel(channel)->curve->kind, XSI::siStandardFCurve);
    }
    // The host starts with the play range 1 to 100. The key at 0 lies before it, yet its value
    // fills all 100 frames.
    EXPECT_EQ(CurveValues(ball->Channel(L"posx")), std::vector<double>(100, 2.0));

    // Keys 10 and 20: the key-10 value before 20 (also before 10), then
    // the key-20 value.
    host.SetPlayControl(1, 25);
    WriteKinematics(ObjectOf(ball),
                    Keyed({{10, Translation(1, 0, 0)}, {20, Translation(5, 0, 0)}}));
    // The list starts at frame 1: 19 entries of 1 cover frames 1 to 19, and the resize adds six
    // entries of 5 for frames 20 to 25.
    std::vector<double> expected(19, 1.0);
    expected.resize(25, 5.0);
    EXPECT_EQ(CurveValues(ball->Channel(L"posx")), expected);

    // A turn by 90 degrees about XSI's Y is the link's turn about Z.
    comm::uniMatrix3D turned;
    turned.SetIdentity();
    // Rows are the images of the axes: X goes to (0, 1, 0) and Y to (-1, 0, 0), a quarter turn
    // about Z.
    turned[0][0] = turned[1][1] = 0;
    turned[0][1] = 1;
    turned[1][0] = -1;
    // With a range of one frame each rewritten curve has a single value, which at(0) reads.
    host.SetPlayControl(1, 1);
    WriteKinematics(ObjectOf(ball), Keyed({{1, turned}}));
    EXPECT_NEAR(CurveValues(ball->Channel(L"roty")).at(0), 90, kNear);
    EXPECT_NEAR(CurveValues(ball->Channel(L"rotx")).at(0), 0, kNear);
    EXPECT_NEAR(CurveValues(ball->Channel(L"rotz")).at(0), 0, kNear);
}

TEST(XsiLinkAnimation, AValueOfAnotherTypeFailsBeforeXsiChanges)
{
    xsisim::Host host;
    host.SetPlayControl(1, 3);
    xsisim::Item* ball = host.Add(L"null", L"ball");
    comm::SceneObjectParam mixed = Keyed({{1, Translation(1, 0, 0)}});
    // The wrong type sits at the last frame on purpose. A writer that checked each frame only as
    // it keyed it would already have left curves for frames 1 and 2.
    mixed.ValueAt(3) = comm::MultiValue::OfInt(4);
    EXPECT_THROW(WriteKinematics(ObjectOf(ball), mixed), comm::ESceneException);
    EXPECT_THROW(SetKinematicKeys(ObjectOf(ball), mixed, 3), comm::ESceneException);
    // A parameter without any key has no value in force, and is refused like a wrong type.
    EXPECT_THROW(WriteKinematics(ObjectOf(ball), comm::SceneObjectParam(true)),
                 comm::ESceneException);
    for (const wchar_t* channel : kChannels)
        EXPECT_FALSE(ball->Channel(channel)->curve);
}

TEST(XsiLinkAnimation, AKeyFrameAddsOneKeyToEachChannelsCurve)
{
    xsisim::Host host;
    xsisim::Item* ball = host.Add(L"null", L"ball");
    xsitest::Animate(ball->Channel(L"posx"), {{1, 0}, {10, 3}});
    // The link's (8, 0, -4) becomes x 8, y -4, z 0 in XSI, as the link's Z is XSI's Y. The new key
    // goes between the existing ones and leaves them as they are.
    SetKinematicKeys(ObjectOf(ball), Keyed({{5, Translation(8, 0, -4)}}), 5);
    EXPECT_EQ(ball->Channel(L"posx")->curve->keys,
              (std::vector<std::pair<double, double>>{{1, 0}, {5, 8}, {10, 3}}));
    // A channel without a curve gets one with the key alone.
    EXPECT_EQ(ball->Channel(L"posy")->curve->keys,
              (std::vector<std::pair<double, double>>{{5, -4}}));
    EXPECT_EQ(CurveValues(ball->Channel(L"sclz")), std::vector<double>{1});
    // Unlike WriteKinematics, setting a single key must not remove animation, or the keys at 1 and
    // 10 would be lost.
    EXPECT_TRUE(host.Commands().empty());
}
} // namespace xsi_animation_tests
