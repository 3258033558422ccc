// Envelopes in their two text forms, values that may be enveloped, motion
// files, and the evaluation of a channel between and beyond its keys.
#include "plugins/Lwexchange/tests/LWSTestSupport.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace LightWave;
using lwtest::TestScene;

namespace
{
/// An old-form envelope of nine channels with keys at frames 0 and 30.
const char* const kOldMotion = "LWMO\r\n1\r\n"
                               "  9\r\n  2\r\n"
                               "  0 1 2 3 4 5 1 1 1\r\n  0 1 0.5 0 0\r\n"
                               "  10 11 12 13 14 15 2 2 2\r\n  30 0 0 0 0\r\n"
                               "EndBehavior 2\r\n";

/// Reads a scene of version 3 whose first light has `keyword` and `rest`.
std::unique_ptr<TestScene> LightScene(const std::string& lines)
{
    auto scene = std::make_unique<TestScene>();
    scene->read_scene_text("LWSC\n3\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n"
                           "AddLight\nLightName Sun\n" +
                               lines,
                           "test.lws");
    return scene;
}

const LWLight& FirstLight(const LWSScene& scene)
{
    return static_cast<const LWLight&>(*scene.items.at(0));
}
} // namespace

TEST(LWEnvelopeText, OldFormKeysAtFramesBecomeSecondsAndGoBack)
{
    TestScene scene;
    scene.reset();
    ASSERT_TRUE(scene.read_motion_text(kOldMotion, "a.mot"));
    ASSERT_EQ(scene.motion.count(), 9);
    for (int c = 0; c < 9; ++c)
    {
        SCOPED_TRACE(c);
        const LWChannel& channel = scene.motion[c];
        ASSERT_EQ(channel.key_count(), 2);
        EXPECT_EQ(channel.keys[0].time, 0.0);
        EXPECT_EQ(channel.keys[1].time, 1.0);
        EXPECT_EQ(channel.keys[0].shape, LWKey::Linear);
        EXPECT_EQ(channel.keys[1].shape, LWKey::TCB);
        EXPECT_EQ(channel.keys[0].params[0], 0.5); // tension
        EXPECT_EQ(channel.post_behaviour, 2);
    }
    EXPECT_EQ(scene.motion[3].keys[1].value, 13.0);
    // Written back, frame by frame; a key at 0.49 s falls on frame 15, one
    // at -0.1 s on frame -3.
    scene.motion[0].keys[1].time = 0.49;
    scene.motion[0].keys[0].time = -0.1;
    const std::string text = scene.motion_text();
    EXPECT_NE(text.find("\r\n  -3 1 0.5 0 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n  15 0 0 0 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("EndBehavior 1\r\n"), std::string::npos) << text;
}

TEST(LWEnvelopeText, NewFormFillsTheChannelsItNames)
{
    const std::string channel = "{ Envelope\n  1\n  Key 7 0.5 3 0 0 0 0 0 0\n  Behaviors 1 4\n}\n";
    const struct
    {
        const char* name;
        std::string text;
        std::vector<int> filled;
    } cases[] = {
        {"six channels of a motion",
         "NumChannels 6\n" +
             [&]
             {
                 std::string s;
                 for (int i = 0; i < 6; ++i)
                     s += "Channel " + std::to_string(i) + "\n" + channel;
                 return s;
             }(),
         {0, 1, 2, 3, 4, 5}},
        {"a channel named out of order", "NumChannels 1\nChannel 7\n" + channel, {7}},
        {"a count first", "2\n" + channel + channel, {0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestScene scene;
        scene.reset();
        ASSERT_TRUE(scene.read_motion_text("LWMO\n3\n" + c.text, "a.mot")) << scene.messages()[0];
        for (int i = 0; i < 9; ++i)
        {
            const bool filled = std::count(c.filled.begin(), c.filled.end(), i) > 0;
            EXPECT_EQ(scene.motion[i].key_count(), filled ? 1 : 0) << i;
            EXPECT_EQ(scene.motion[i].post_behaviour, filled ? 4 : 1) << i;
        }
        // The scale channels that were not filled keep their value.
        EXPECT_EQ(scene.motion[8].value, 1.0);
    }
    // After "{", a value fills one channel, or three in a row for a colour.
    auto scene = LightScene("LightIntensity (envelope)\n" + channel + "LightColor (envelope)\n" +
                            channel + channel + channel + "LightType 0\n");
    ASSERT_TRUE(scene->errors.empty()) << scene->messages()[0];
    const LWLight& light = FirstLight(*scene);
    EXPECT_EQ(light.intensity[0].key_count(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(light.color[c].keys.at(0).value, 7.0);
    EXPECT_EQ(light.type, 0);
}

TEST(LWEnvelopeText, AValueIsConstantOrAnEnvelope)
{
    auto constant = LightScene("LightIntensity 0.8\nLightColor 1 0.5 0.25\n");
    const LWLight& light = FirstLight(*constant);
    EXPECT_EQ(light.intensity[0].value, 0.8);
    EXPECT_FALSE(light.intensity.any_keys());
    EXPECT_EQ(light.color[2].value, 0.25);
    auto enveloped =
        LightScene("LightIntensity (envelope)\n{ Envelope\n  2\n  Key 1 0 0 0 0 0 0 0 0\n"
                   "  Key 0.5 2 3 0 0 0 0 0 0\n  Behaviors 1 1\n}\n");
    EXPECT_EQ(FirstLight(*enveloped).intensity[0].key_count(), 2);
    // Written as they came.
    TestScene out;
    out.version = 3;
    out.items.push_back(std::make_unique<LWLight>());
    out.items.push_back(std::make_unique<LWLight>());
    static_cast<LWLight&>(*out.items[0]).intensity = light.intensity;
    static_cast<LWLight&>(*out.items[1]).intensity = FirstLight(*enveloped).intensity;
    const std::string text = out.scene_text();
    EXPECT_NE(text.find("\r\nLightIntensity 0.8\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nLightIntensity (envelope)\r\n{ Envelope\r\n  2\r\n  Key 1 0 0 "),
              std::string::npos)
        << text;
}

TEST(LWEnvelopeText, WrongEnvelopesAreRefusedWithTheirMessage)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a motion file of version 2", "LWMO\n2\n",
         "Can't import 'a.mot': file version '2' is not supported"},
        {"too many channels", "LWMO\n1\n10 1\n",
         "'Correct Channel Number' expected in line 3, found '1'"},
        {"a channel out of range", "LWMO\n3\nNumChannels 1\nChannel 9\n",
         "'Correct Channel Index' expected in line 4, found '9'"},
        {"a negative key count", "LWMO\n1\n9 -1\n",
         "'Correct Key Count' expected in line 3, found '-1'"},
        {"more keys than the text can hold", "LWMO\n3\n{ Envelope\n 2000000000\n  Key 1 2 3\n",
         "'Correct Key Count' expected in line 4, found '2000000000'"},
        {"a word for a value", "LWMO\n3\n{ Envelope\n 1\n  Key one 0 0 0 0 0 0 0 0\n",
         "Floating point number expected in line 5, found 'one'"},
        {"a missing Behaviors", "LWMO\n3\n{ Envelope\n 0\n}\n",
         "'Behaviors' expected in line 5, found '}'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestScene scene;
        scene.reset();
        EXPECT_FALSE(scene.read_motion_text(c.text, "a.mot"));
        EXPECT_EQ(scene.messages(), std::vector<std::string>{c.message});
    }
    // Keys read before an error stay.
    TestScene scene;
    scene.reset();
    EXPECT_FALSE(scene.read_motion_text(
        "LWMO\n3\n{ Envelope\n 2\n  Key 5 0 0 0 0 0 0 0 0\n  Kee 0 0 0 0 0 0 0 0 0\n", "a.mot"));
    EXPECT_EQ(scene.motion[0].key_count(), 1);
}

TEST(LWEnvelopeText, MotionFilesWriteAndReadBack)
{
    mrvtest::ScratchFolder folder;
    for (const int version : {1, 3})
    {
        SCOPED_TRACE(version);
        TestScene scene;
        scene.reset();
        scene.version = version;
        for (int c = 0; c < 9; ++c)
        {
            scene.motion[c].size_keys(2);
            scene.motion[c].value = c;
            scene.motion[c].set_key(0, 0, LWKey::Linear);
            scene.motion[c].value = c + 0.5;
            scene.motion[c].set_key(1, 2, LWKey::TCB, {0.25, -0.5, 1});
            // A keyed channel's constant is not written.
            scene.motion[c].value = c < LWChannelGroup::ScaleX ? 0 : 1;
        }
        const std::string file = folder.file("motion.mot");
        ASSERT_TRUE(scene.write_mot(file.c_str()));
        TestScene back;
        back.reset();
        ASSERT_TRUE(back.read_mot(file.c_str()));
        EXPECT_EQ(back.version, version);
        EXPECT_EQ(lwtest::Describe(back.motion), lwtest::Describe(scene.motion));
    }
    TestScene missing;
    EXPECT_FALSE(missing.read_mot(folder.file("none.mot").c_str()));
    EXPECT_EQ(missing.messages(),
              std::vector<std::string>{"Can't open " + folder.file("none.mot")});
}

// ---- evaluation ---------------------------------------------------------------------------

TEST(LWEnvelopeEvaluation, BetweenAndBeyondTheKeys)
{
    LWChannel line;
    line.keys = {{0, 0, LWKey::Linear, {}}, {10, 1, LWKey::Linear, {}}};
    const struct
    {
        int post;
        double time, value;
    } cases[] = {
        {LWChannel::Constant, 0.25, 2.5},   {LWChannel::Constant, 3, 10},
        {LWChannel::Reset, 3, 0},           {LWChannel::Repeat, 1.5, 5},
        {LWChannel::OffsetRepeat, 1.5, 15}, {LWChannel::OffsetRepeat, 2.5, 25},
        {LWChannel::Oscillate, 1.25, 7.5},  {LWChannel::LinearBehaviour, 3, 30},
    };
    for (const auto& c : cases)
    {
        line.post_behaviour = c.post;
        EXPECT_DOUBLE_EQ(line.evaluate(c.time), c.value) << c.post << " at " << c.time;
    }
    line.pre_behaviour = LWChannel::LinearBehaviour;
    EXPECT_DOUBLE_EQ(line.evaluate(-1), -10);

    LWChannel stepped = line;
    stepped.keys[1].shape = LWKey::Stepped;
    EXPECT_EQ(stepped.evaluate(0.75), 0.0);
    LWChannel three;
    three.keys = {{1, 0, LWKey::TCB, {}}, {4, 1, LWKey::TCB, {}}, {2, 2, LWKey::TCB, {}}};
    EXPECT_EQ(three.evaluate(1), 4.0);
    EXPECT_GT(three.evaluate(0.5), 1.0);
    LWChannel none;
    none.value = 3;
    EXPECT_EQ(none.evaluate(-100000), 3.0);
    none.keys = {{6, 5, LWKey::TCB, {}}};
    EXPECT_EQ(none.evaluate(-100000), 6.0);
}

TEST(LWEnvelopeEvaluation, CrossingBezierHandlesStillGiveAValue)
{
    // The outgoing handle reaches past the next key and the incoming one
    // before the first: the curve's time runs backwards inside the span.
    LWChannel curve;
    curve.keys = {{0, 0, LWKey::Bezier2D, {0, 0, 3, 5, 0, 0}},
                  {10, 1, LWKey::Bezier2D, {-3, -5, 0, 0, 0, 0}}};
    for (double t : {0.1, 0.5, 0.9})
        EXPECT_TRUE(std::isfinite(curve.evaluate(t))) << t;
}

TEST(LWEnvelopeEvaluation, KeyFramesAreCollectedOnceInOrder)
{
    LWChannelGroup group(LWChannelGroup::Colour);
    group[0].keys = {{0, 0.51, LWKey::TCB, {}}, {0, 2, LWKey::TCB, {}}};
    group[2].keys = {{0, 0.5, LWKey::TCB, {}}};
    std::vector<int32_t> frames;
    group.collect_key_frames(frames, 30);
    EXPECT_EQ(frames, (std::vector<int32_t>{15, 60}));
    FillFrames(frames);
    EXPECT_EQ(frames.size(), 46u);
    EXPECT_EQ(frames.back(), 60);
    // Times from a file far apart keep their own frames.
    std::vector<int32_t> far{KeyFrame(-1e300, 30), KeyFrame(1e300, 30)};
    FillFrames(far);
    EXPECT_EQ(far.size(), 2u);
}
