// LightWave scene files: the samples of assimp-testmodels, items with their
// ids, names and parents, and scenes of both versions written and read
// back.
#include "plugins/Lwexchange/tests/LWSTestSupport.h"
#include "plugins/Lwexchange/tests/LWTestSupport.h"

#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace LightWave;
using lwtest::TestScene;

namespace
{
const std::string kHeader =
    "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n\n";

// Reads a scene out of memory and hands it back whether or not the read succeeded. The result of
// read_scene_text is dropped, so a caller has to look at errors before it relies on the items.
std::unique_ptr<TestScene> ReadScene(const std::string& text)
{
    auto scene = std::make_unique<TestScene>();
    scene->reset();
    scene->read_scene_text(text, "test.lws");
    return scene;
}
} // namespace

TEST(LWSSceneSamples, AnObjectOfTheVersionThreeSample)
{
    LW_REQUIRE_MODELS();
    TestScene scene;
    scene.reset();
    // The message is fetched only when the read fails. at(0) throws if the failure left no
    // message, where [0] would read past an empty vector.
    ASSERT_TRUE(scene.read_lws(lwtest::Model("LWS/move_x_oldformat_6.lws").c_str()))
        << scene.messages().at(0);
    EXPECT_EQ(scene.version, 3);
    EXPECT_EQ(scene.first_frame, 1);
    EXPECT_EQ(scene.last_frame, 60);
    EXPECT_EQ(scene.frames_per_second, 30.0);
    // An object, then a light and a camera.
    ASSERT_EQ(scene.items.size(), 3u);
    EXPECT_EQ(scene.items[1]->kind, LWItem::Light);
    EXPECT_EQ(scene.items[1]->id, 0x20000000u);
    // A static_cast is not checked at run time, so the cast holds only because the kind of this
    // item is Light. The other casts of items in these tests depend on the kind in the same way.
    EXPECT_EQ(static_cast<const LWLight&>(*scene.items[1]).type, LWLight::Distant);
    EXPECT_EQ(scene.items[1]->motion[1].keys.at(0).value, 2.0);
    EXPECT_EQ(scene.items[2]->kind, LWItem::Camera);
    EXPECT_EQ(scene.items[2]->id, 0x30000000u);
    EXPECT_EQ(scene.items[2]->name, "Camera");
    // The camera's keys stop at channel 5. Channel 6 can still be asked for and simply has no
    // keys, which agrees with the six channels a version 3 camera is written with below.
    EXPECT_EQ(scene.items[2]->motion[5].key_count(), 1);
    EXPECT_EQ(scene.items[2]->motion[6].key_count(), 0);
    const auto& object = static_cast<const LWObject&>(*scene.items[0]);
    EXPECT_EQ(object.kind, LWItem::Object);
    EXPECT_EQ(object.layer, 1);
    EXPECT_EQ(object.path, "simple_cube.lwo");
    // The scene gives no name for an object loaded from a file. It comes from the path without
    // folder and extension, here "simple_cube" from "simple_cube.lwo".
    EXPECT_EQ(object.name, "simple_cube");
    EXPECT_EQ(object.id, 0x10000000u);
    EXPECT_EQ(object.null_object, 0);
    EXPECT_EQ(object.show[0], 7);
    EXPECT_EQ(object.show[1], -1);
    EXPECT_EQ(object.shadow_options, 7);
    std::vector<int> keys;
    // The key counts go into one vector, so a single comparison checks the number of channels,
    // nine, as well as the keys in each.
    for (const LWChannel& c : object.motion.channels)
        keys.push_back(c.key_count());
    EXPECT_EQ(keys, (std::vector<int>{3, 1, 1, 1, 1, 1, 1, 1, 1}));
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place. The short decimals
    // around it are compared exactly.
    EXPECT_DOUBLE_EQ(object.motion[0].keys[2].time, 1.3333333333333333);
    EXPECT_DOUBLE_EQ(object.motion[0].keys[1].params[4], -1.1874328851699831);
    EXPECT_EQ(scene.ambient_color[0].value, 1.0);
    EXPECT_EQ(scene.ambient_intensity[0].value, 0.05);
}

TEST(LWSSceneSamples, OtherVersionsAreRefusedWithTheirToken)
{
    LW_REQUIRE_MODELS();
    int refused = 0;
    // The expected version follows from the file name. "oldformat_6" is passed over because the
    // test above reads it. "oldformat_56" does not contain that text, so it stays in and must be
    // refused as "2", and the remaining names as "5".
    for (const auto& entry : std::filesystem::directory_iterator(lwtest::Model("LWS")))
    {
        const std::string file = entry.path().string();
        if (entry.path().extension() != ".lws" || file.find("oldformat_6") != std::string::npos)
            continue;
        SCOPED_TRACE(file);
        const std::string version = file.find("oldformat_56") != std::string::npos ? "2" : "5";
        TestScene scene;
        scene.reset();
        // EXPECT rather than ASSERT lets the loop go on to the next file after a failure, and the
        // trace names the file concerned.
        EXPECT_FALSE(scene.read_lws(file.c_str()));
        // Comparing the whole vector also shows that a refusal reports exactly one error.
        EXPECT_EQ(scene.messages(),
                  std::vector<std::string>{"Can't import '" + file + "': file version '" + version +
                                           "' is not supported"});
        // The version is turned down before an item is added to the scene.
        EXPECT_TRUE(scene.items.empty());
        ++refused;
    }
    // The fixed count makes the test fail when the folder holds no scenes or a different set of
    // them, where the loop alone would pass without checking anything.
    EXPECT_EQ(refused, 13);
}

TEST(LWSSceneItems, NamesIdsAndParents)
{
    // ParentItem and TargetItem carry ids as hexadecimal digits without a prefix. A bone without
    // ParentItem belongs to the object before it. "SolidBackdrop" ends the reading, so the null
    // object after it must not turn up.
    auto scene =
        ReadScene(kHeader + "LoadObjectLayer 1 Objects/box.lwo\n"
                            "AddBone\nBoneName Bone A\n"
                            "AddNullObject Two Words\nParentItem 10000000\n"
                            "AddBone\nBoneName Root\nShowBone 1 2\n"
                            "AddBone\nBoneName Tip\nParentItem 40000001\n"
                            "AddLight\nLightName Key Light\nTargetItem 10000001\nLightType 2\n"
                            "AddCamera\nCameraName Main\nShowCamera 1 2\nFrameSize 320 200\n"
                            "SolidBackdrop 1\nAddNullObject After The End\n");
    ASSERT_TRUE(scene->errors.empty()) << scene->messages()[0];
    // The top four bits of an id hold the kind and the low bits count within it. A bone id has the
    // object's number at the bottom and the bone's own number from bit 16 up, starting again at 0
    // with each object. "Tip" is bone 1 of object 1, hence 0x40010001, while "Bone A" and "Root"
    // are both bone 0 of their objects.
    const struct
    {
        int kind;
        uint32_t id;
        const char* name;
        uint32_t parent;
    } expected[] = {
        {LWItem::Object, 0x10000000, "box", NoItem},
        {LWItem::Bone, 0x40000000, "Bone A", 0x10000000},
        {LWItem::Object, 0x10000001, "Two Words", 0x10000000},
        {LWItem::Bone, 0x40000001, "Root", 0x10000001},
        {LWItem::Bone, 0x40010001, "Tip", 0x40000001},
        {LWItem::Light, 0x20000000, "Key Light", NoItem},
        {LWItem::Camera, 0x30000000, "Main", NoItem},
    };
    // The loop indexes both lists, so their lengths have to agree first. Seven items also means
    // that the one after "SolidBackdrop" was left unread.
    ASSERT_EQ(scene->items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        const LWItem& item = *scene->items[i];
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.name, expected[i].name);
        EXPECT_EQ(item.parent, expected[i].parent);
    }
    // AddNullObject sets this flag, and the cube loaded from a file in the first test has 0 here.
    EXPECT_EQ(static_cast<const LWObject&>(*scene->items[2]).null_object, 1);
    EXPECT_EQ(scene->items[3]->show[1], 2);
    EXPECT_EQ(scene->items[5]->target, 0x10000001u);
    EXPECT_EQ(static_cast<const LWLight&>(*scene->items[5]).type, LWLight::Spot);
    EXPECT_EQ(static_cast<const LWCamera&>(*scene->items[6]).frame_width, 320);
}

TEST(LWSSceneItems, VersionOneNumbersItemsInOrderAndKnowsItsCameraSection)
{
    // Ids of version 1 are plain numbers from 1 in file order, whatever the kind. "ParentObject 2"
    // therefore points forward to "Pivot", which has not been read yet at that line. The camera
    // has no Add line: "ShowCamera" starts it and it gets the name "Camera".
    auto scene = ReadScene("LWSC\n1\nFirstFrame 1\nLastFrame 30\nFrameStep 1\nFramesPerSecond 25\n"
                           "LoadObject C:\\Objects\\Tree.LWO\nParentObject 2\n"
                           "AddNullObject Pivot\nAmbientColor 255 128 0\nAmbIntensity 0.5\n"
                           "AddLight\nLightName Sun\nLgtIntensity 1.5\n"
                           "ShowCamera 1 0\nZoomFactor 3.2\n");
    ASSERT_TRUE(scene->errors.empty()) << scene->messages()[0];
    ASSERT_EQ(scene->items.size(), 4u);
    std::vector<uint32_t> ids;
    for (const auto& item : scene->items)
        ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    // Backslashes part the folders here and the extension is in capitals, and both are still taken
    // off the name.
    EXPECT_EQ(scene->items[0]->name, "Tree");
    EXPECT_EQ(scene->items[0]->parent, 2u);
    EXPECT_EQ(scene->ambient_color[1].value, 128.0);
    EXPECT_EQ(static_cast<const LWLight&>(*scene->items[2]).intensity[0].value, 1.5);
    EXPECT_EQ(scene->items[3]->name, "Camera");
    // A setting given as one number, not as an envelope, ends up in the value of the channel.
    EXPECT_EQ(static_cast<const LWCamera&>(*scene->items[3]).zoom[0].value, 3.2);
    EXPECT_EQ(scene->frames_per_second, 25.0);
}

TEST(LWSSceneItems, ErrorsKeepWhatWasReadBefore)
{
    const struct
    {
        const char* name;
        std::string text;
        // The number of items still in the scene after the error. The light counts although its
        // name line is wrong, because the item is added before the name is read; with the null
        // object that makes 2.
        size_t items;
        std::string message;
    } cases[] = {
        {"a light without its name", kHeader + "AddNullObject N\nAddLight\nLightNam X\n", 2,
         "'LightName' expected in line 11, found 'LightNam'"},
        {"ambient colour without intensity", kHeader + "AmbientColor 1 1 1\nAmbientIntensty 1\n", 0,
         "'AmbientIntensity | AmbIntensity' expected in line 10, found 'AmbientIntensty'"},
        {"a parent that is no number", kHeader + "AddNullObject N\nParentItem 1x\n", 1,
         "Integer number expected in line 10, found '1x'"},
        {"a version that is no number", "LWSC\nthree\n", 0,
         "Integer number expected in line 2, found 'three'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestScene scene;
        scene.reset();
        EXPECT_FALSE(scene.read_scene_text(c.text, "test.lws"));
        // One message for each case shows that reading stops at the first error.
        EXPECT_EQ(scene.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(scene.items.size(), c.items);
    }
    // A file that ends before "SolidBackdrop" is read to its end.
    TestScene scene;
    scene.reset();
    // Two braces open and only one closes, so the text ends inside the Plugin block. That is no
    // error either, and the object before the block is kept.
    EXPECT_TRUE(
        scene.read_scene_text(kHeader + "AddNullObject N\n{ Plugin\n  { Inner\n  }\n", "x"));
    EXPECT_EQ(scene.items.size(), 1u);
}

// ---- writing ------------------------------------------------------------------------------

namespace
{
/// Two objects (the second a null named with a space, parented to the
/// first), a spot light aimed at the first and a camera; ids as the
/// version numbers them.
void FillScene(LWSScene& scene, int version)
{
    scene.reset();
    scene.version = version;
    scene.first_frame = 1;
    scene.last_frame = 90;
    scene.frames_per_second = 30;
    // For version 1 the id is the number of items so far plus one, so it has to be taken before
    // the item is pushed: the box gets 1 and the camera 4. For version 3 the kind moves to the top
    // four bits, which makes the first light 0x20000000.
    const auto id = [&](int kind, int n) {
        return version == 1 ? uint32_t(scene.items.size() + 1) : uint32_t(kind) << 28 | uint32_t(n);
    };
    // Gives the first channels of a group two keys each. Channel 0 gets 0 at time 0 and 1.25 at
    // time 1.5, channel 2 gets 1 and 3.25.
    const auto keys = [&](LWChannelGroup& group, int channels)
    {
        for (int c = 0; c < channels; ++c)
        {
            LWChannel& channel = group[c];
            // set_key takes the key's value from the channel's own value. That value is borrowed
            // for both keys and put back at the end, since Describe compares it too.
            const double constant = channel.value;
            channel.size_keys(2);
            channel.value = c * 0.5;
            // The old form keeps only tension, continuity and bias.
            if (version == 1)
                channel.set_key(0, 0, LWKey::Linear, {0.5, -0.25, 0.75});
            else
                channel.set_key(0, 0, LWKey::Hermite, {0, 0, 0, 0.25, -0.75});
            channel.value = c + 1.25;
            channel.set_key(1, 1.5, LWKey::TCB);
            channel.value = constant;
        }
    };
    auto box = std::make_unique<LWObject>();
    box->id = id(LWItem::Object, 0);
    box->name = "box";
    box->path = "Objects/box.lwo";
    // The LoadObject line of version 1 has no place for a layer, so any other number would not
    // read back.
    box->layer = version == 1 ? 0 : 1;
    // A new LWObject is a null object until told otherwise. The second object leaves the flag
    // alone and is written with AddNullObject.
    box->null_object = 0;
    box->show[0] = 6;
    box->pivot[1] = 0.5;
    keys(box->motion, 9);
    scene.items.push_back(std::move(box));
    auto null = std::make_unique<LWObject>();
    null->id = id(LWItem::Object, 1);
    null->name = "Null Two";
    // The box pointer is empty after the move, so its id is taken from the scene. This gives 1 or
    // 0x10000000, whichever fits the version.
    null->parent = scene.items[0]->id;
    scene.items.push_back(std::move(null));
    // Version 1 writes colours as whole numbers, so 0.5 would not survive there.
    scene.ambient_color[0].value = version == 1 ? 128 : 0.5;
    scene.ambient_intensity[0].value = 0.25;
    auto light = std::make_unique<LWLight>();
    light->id = id(LWItem::Light, 0);
    light->name = "Key";
    light->target = scene.items[0]->id;
    light->type = LWLight::Spot;
    light->shadow_type = 2;
    light->use_cone_angle = false;
    light->shadow_map_angle[0].value = 20;
    // The half in 12.5 shows the difference between the versions: version 3 keeps it, version 1
    // writes 12.
    light->color[0].value = 200, light->color[1].value = 12.5, light->color[2].value = 0;
    keys(light->intensity, 1);
    keys(light->motion, 9);
    scene.items.push_back(std::move(light));
    auto camera = std::make_unique<LWCamera>();
    camera->id = id(LWItem::Camera, 0);
    camera->name = "Camera";
    camera->zoom[0].value = 3.2;
    camera->field_rendering = true;
    // A version 3 camera is written with six channels, so keys in further ones would be missing
    // when the scene is read back.
    keys(camera->motion, version == 1 ? 9 : 6);
    scene.items.push_back(std::move(camera));
}
} // namespace

TEST(LWSSceneWriting, AVersionThreeSceneReadsBackTheSame)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("scene.lws");
    TestScene scene;
    FillScene(scene, 3);
    scene.items[2]->motion = scene.items[0]->motion;
    ASSERT_TRUE(scene.write_lws(file.c_str()));
    const std::string text = mrvtest::ReadText(file);
    // The line ends at both sides of a text tie it to whole lines, and a text of several lines
    // checks their order as well. In "Key 0 0 1 0 0 0 0.25 -0.75 0" the value and time come first,
    // then the shape, 1 for Hermite, then six parameters, of which FillScene gave five.
    for (const char* line : {"\r\nLoadObjectLayer 1 Objects/box.lwo\r\nShowObject 6 3\r\n"
                             "ObjectMotion\r\nNumChannels 9\r\nChannel 0\r\n{ Envelope\r\n  2\r\n"
                             "  Key 0 0 1 0 0 0 0.25 -0.75 0\r\n  Key 1.25 1.5 0 0 0 0 0 0 0\r\n"
                             "  Behaviors 1 1\r\n}\r\n",
                             "\r\nAddNullObject Null Two\r\n", "\r\nParentItem 10000000\r\n",
                             "\r\nHController 1\r\nPController 1\r\nTargetItem 10000000\r\n",
                             "\r\nCameraMotion\r\nNumChannels 6\r\n", "\r\nLightConeAngle 30\r\n",
                             "\r\nShadowMapAngle 20\r\n", "\r\nAmbientColor 0.5 0 0\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    TestScene back;
    back.reset();
    ASSERT_TRUE(back.read_lws(file.c_str())) << back.messages().at(0);
    // Describe prints doubles in full, while the file carries fewer digits. The scene compares
    // equal because its numbers are short decimals such as 3.2 or 1.25; a third would come back
    // changed.
    EXPECT_EQ(lwtest::Describe(back), lwtest::Describe(scene));
}

TEST(LWSSceneWriting, AVersionOneSceneHasWholeColoursAndOneCamera)
{
    mrvtest::ScratchFolder folder;
    const std::string file = folder.file("scene.lws");
    TestScene scene;
    FillScene(scene, 1);
    // With this second camera the scene has five items, but the version 1 file holds only one
    // camera.
    scene.items.push_back(std::make_unique<LWCamera>());
    ASSERT_TRUE(scene.write_lws(file.c_str()));
    const std::string text = mrvtest::ReadText(file);
    // Below the motion line stand the number of channels and then the number of keys, without
    // braces. Parent and target are the plain item number 1.
    for (const char* line :
         {"\r\nLoadObject Objects/box.lwo\r\n", "\r\nObjectMotion (unnamed)\r\n  9\r\n  2\r\n",
          "\r\nLightColor 200 12 0\r\n", "\r\nParentObject 1\r\n", "\r\nTargetObject 1\r\n",
          "\r\nAmbientColor 128 0 0\r\nAmbIntensity 0.25\r\n",
          "\r\nCameraMotion (unnamed)\r\n  9\r\n",
          "\r\nPixelAspectRatio -1\r\nCustomPixelRatio 1\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    TestScene back;
    back.reset();
    ASSERT_TRUE(back.read_lws(file.c_str())) << back.messages().at(0);
    ASSERT_EQ(back.items.size(), 4u);
    std::vector<uint32_t> ids;
    for (const auto& item : back.items)
        ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    // Whole colours, the rest as it was (less the second camera).
    static_cast<LWLight&>(*scene.items[2]).color[1].value = 12;
    // The scene is adapted only now, after it was written, so that the file was made from the half
    // colour and both cameras.
    scene.items.pop_back();
    EXPECT_EQ(lwtest::Describe(back), lwtest::Describe(scene));
}

TEST(LWSSceneWriting, ATargetThatCannotBeWrittenSaysSo)
{
    mrvtest::ScratchFolder folder;
    // The folder "missing" is never made, and the writer does not make it either, so the file
    // cannot be opened.
    const std::string file = folder.file("missing/scene.lws");
    TestScene scene;
    FillScene(scene, 3);
    EXPECT_FALSE(scene.write_lws(file.c_str()));
    EXPECT_EQ(scene.messages(), std::vector<std::string>{"Can't open " + file});
}

TEST(LWSSceneWriting, AssimpReadsAVersionThreeScene)
{
    // Debian's assimp (5.2) reads scenes of version 3; it runs away on the
    // old envelopes of version 1, so those are not shown to it.
    LW_REQUIRE_MODELS();
    LW_REQUIRE(mrvtest::HaveTool("assimp"), "assimp (assimp-utils)");
    mrvtest::ScratchFolder folder;
    TestScene scene;
    FillScene(scene, 3);
    // The box is assimp's own sample object, which it can read.
    static_cast<LWObject&>(*scene.items[0]).path = lwtest::Model("LWS/simple_cube.lwo");
    const std::string file = folder.file("scene.lws");
    ASSERT_TRUE(scene.write_lws(file.c_str()));
    std::string out;
    // The path is quoted so that the shell passes it on as one argument. On failure the output of
    // the tool goes into the test's message.
    ASSERT_TRUE(mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(file), &out)) << out;
    // The mesh count shows that assimp followed the path in the scene to the cube. The blanks
    // belong to the layout of its report and have to match exactly.
    for (const char* line : {"Meshes:             1", "Cameras:            1",
                             "Lights:             1", "Animations:         1"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}
