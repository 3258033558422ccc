// The module as the loader meets it: loaded beside the plant commands, it
// registers the fourteen MEL keywords for its own grammar and its target,
// whose sources the library keeps as plain sources, and takes them all away
// again when it is unloaded.
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Terminals.h"
#include "plugins/lsystem/LSystemTarget.h"

#include "base/GObject.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> MelKeywords()
{
    std::vector<std::string> keywords;
    for (const GTerminalRegistrator* r : GTerminalRegistrator::Registrations())
        if (r->registered() && std::string(r->get_grammar_metaclass()->getName()) == "MELGrammar")
            keywords.push_back(r->keyword.c_str());
    return keywords;
}

TEST(MelModule, RegistersItsCommandsBesideThePlantCommandsWhileLoaded)
{
    MrvSetHeadless(TRUE);
    HMODULE plants = LoadLibraryA(MRV_SPROUTGRAM_MODULE);
    ASSERT_NE(plants, nullptr);
    HMODULE mel = LoadLibraryA(MRV_SCRIPTFLORA_MODULE);
    ASSERT_NE(mel, nullptr);
    // The registry keeps them in keyword order.
    const std::vector<std::string> all = {
        "AXIS", "BACK_MATERIAL", "FILL", "FORCE", "HERMITLEAF", "JUMP",  "LIGHT",
        "LINE", "MATERIAL",      "PLOT", "POS",   "PROCLEAF",   "STUMP", "TAPE"};
    EXPECT_EQ(MelKeywords(), all);
    const char kMelText[] = "//TARGET=MEL\nOBJECT A\nEND\n";
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(kMelText));
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->getMetaClass()->getName(), "MEL::Builder");
    // The library keeps a MEL source as the plain source it is.
    GStreamable* stored = target->make_object_to_store(kMelText);
    auto* object = g_cast<LObject>(stored);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->get_string(), GString(kMelText));
    GStreamable::destroy(stored);
    target.reset();

    FreeLibrary(mel);
    EXPECT_TRUE(MelKeywords().empty());
    mrvtest::MessageBoxAnswer boxes;
    EXPECT_EQ(std::unique_ptr<LSystemTarget>(LSystemTarget::build_target(kMelText)), nullptr);
    EXPECT_EQ(boxes.texts().size(), 1u);
    FreeLibrary(plants);
}
} // namespace
