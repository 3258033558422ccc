// Choosing a source's build target by its "//TARGET=" line, and building
// with the target of the test plug-in.
#include "plugins/lsystem/LSystemTarget.h"

#include "base/GObject.h"
#include "platform/kernel.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The plug-in handle is static and serves the whole suite, while boxes is an ordinary member:
// GoogleTest makes a new fixture object per test, so the texts one test collects never reach
// another.
class LsysTargets : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Loading runs the library's static initialisers, which construct the metaclasses
        // "TEST::Builder" and "NOTARGET::Builder". A failed load leaves null here, and the tests
        // that need the plug-in assert on it.
        s_plugin = LoadLibraryA(mrvtest::BesideProgram("lsystem_test_builder.lst").c_str());
    }
    static void TearDownTestSuite()
    {
        if (s_plugin)
            FreeLibrary(s_plugin);
        s_plugin = nullptr;
    }
    static HMODULE s_plugin;
    mrvtest::MessageBoxAnswer boxes;
};
HMODULE LsysTargets::s_plugin = nullptr;

TEST_F(LsysTargets, TheFirstTargetLineNamesTheBuilderClass)
{
    const struct
    {
        const char* text;
        const char* className;
    } cases[] = {
        {"OBJECT A END", "PLANT::Builder"},
        {"//TARGET=LS_SCRIPT\r\nOBJECT A END", "LS_SCRIPT::Builder"},
        // Nothing is trimmed: a trailing blank names another class.
        {"//TARGET=LS_SCRIPT \nOBJECT A END", "LS_SCRIPT ::Builder"},
        // On the last line without a line end, the rest of the text.
        {"OBJECT A END\n// the target: //TARGET=TEST", "TEST::Builder"},
        {"//TARGET=TEST\n//TARGET=OTHER\n", "TEST::Builder"},
        {"//target=TEST\n", "PLANT::Builder"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(LSystemTarget::TargetClassName(c.text).c_str(), c.className) << c.text;
}

TEST_F(LsysTargets, UnknownTargetsWarnAndGiveNone)
{
    // Without the plug-in, NOTARGET would be merely an unknown name, and its case would pass
    // without reaching a registered class of the wrong type.
    ASSERT_NE(s_plugin, nullptr);
    EXPECT_EQ(LSystemTarget::build_target("OBJECT A END"), nullptr);
    EXPECT_EQ(LSystemTarget::build_target("//TARGET=LS_SCRIPT \nOBJECT A END"), nullptr);
    // A registered class that is no target.
    EXPECT_EQ(LSystemTarget::build_target("//TARGET=NOTARGET\n"), nullptr);
    const auto texts = boxes.texts();
    // The count must hold before the texts are indexed, hence ASSERT.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "PLANT::Builder - unknown l-system target.");
    EXPECT_EQ(texts[1], "LS_SCRIPT ::Builder - unknown l-system target.");
    EXPECT_EQ(texts[2], "NOTARGET::Builder - unknown l-system target.");
}

TEST_F(LsysTargets, TheTestTargetBuildsABoxOrReportsTheError)
{
    ASSERT_NE(s_plugin, nullptr);
    // The test owns the target. It is deleted when the test returns, before the suite unloads the
    // library that holds its code.
    std::unique_ptr<LSystemTarget> target(
        LSystemTarget::build_target("OBJECT A CONSTRUCTOR END END\n//TARGET=TEST"));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->error_position, -1);
    EXPECT_EQ(target->error_line, -1);
    ASSERT_TRUE(target->build_from("OBJECT A END", nullptr, nullptr));
    auto* box = g_cast<Box3D>(target->output.get());
    ASSERT_NE(box, nullptr);
    // Destroying the box empties output by itself, so the failing build below starts with no
    // output.
    GStreamable::destroy(box);
    EXPECT_EQ(target->output.get(), nullptr);

    const char broken[] = "OBJECT A\nCONSTRUCTOR [DRAW] END END";
    ASSERT_FALSE(target->build_from(broken, nullptr, nullptr));
    EXPECT_EQ(target->output.get(), nullptr);
    EXPECT_EQ(target->error_line, 2);
    EXPECT_STREQ(target->error_token.c_str(), "DRAW]");
    // The position lies just past the bad token: "DRAW]" starts at index 22 and has 5 characters,
    // which gives 27. Lines count from 1.
    EXPECT_EQ(target->error_position, int(std::string(broken).find("DRAW]") + 5));
    EXPECT_EQ(target->error_message.str(),
              "There were errors...\n\nLine 2: \nunknown name\nat: \nDRAW]");
    // A parse error is reported through the target's fields alone, unlike an unknown target, which
    // raises a box.
    EXPECT_TRUE(boxes.texts().empty());
}
} // namespace
