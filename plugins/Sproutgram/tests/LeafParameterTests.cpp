// The leaf parameter of a script: a HERMITLEAF page entry read from the
// script's header, its page driven through the property editor, the shape
// written back into the script text, the channels the variations wizard
// gets and the light the preview adds to a dark scene.
#include "plugins/Sproutgram/LeafParameter.h"

#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "platform/program/MessagePump.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kLeafOne[] = "HERMITLEAF Tz=1, Tx=1, Vox=0, Voz=0, Vtx=1, Vtz=0, Wox=1, Woy=0, Woz=0, "
                        "Wtx=0, Wty=-1, Wtz=0";

/// A script whose header holds the leaf page "Leaf" of leaf1 with that
/// default; Vox and Voz of its own parameters stand at 7.
std::string LeafScript(const std::string& shape)
{
    return "//TARGET=LS_SCRIPT\nOBJECT T\nPARAMETERS leaf1_Tz = 1, leaf1_Tx = 1, leaf1_Vox = 7, "
           "leaf1_Voz = 7, leaf1_Woz = 0, leaf1_Wtz = 0, n = 1;\nCONSTRUCTOR\nVAR q = 0;\nEND\n"
           "END\n// PAGE=Leaf;TYPE=HERMITLEAF;PARAMETER=leaf1;DEFAULT=" +
           shape + ";ENDPAGE\n";
}

int SceneLights()
{
    int lights = 0;
    for (Scene_Iterator it(true); it(); ++it)
        lights += dynamic_cast<LightSource*>(it.object()) != nullptr;
    return lights;
}

class LeafParameterPages : public editorpages::EditorPages
{
protected:
    LeafParameterPages()
    {
        RegistryManager::get().Initialize("Velmark", "LeafParameterPages");
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    }
    ~LeafParameterPages() override { editor.set_new_object(G3D_Object::Scene(), false, true); }
    /// The script object in the scene, its leaf page current.
    LSysLeafParametersHandler* ShowLeaf(const std::string& shape)
    {
        script = new LScriptComponent(GString(LeafScript(shape)));
        G3D_Object::Scene()->insert(script);
        editor.set_new_object(static_cast<G3D_Object*>(script), false, true);
        auto* found =
            dynamic_cast<LSysLeafParametersHandler*>(Node(LSysLeafParametersHandler::gMetaClass_));
        return found;
    }
    std::string ScriptText() const { return script->get_string().str(); }
    bool Has(const std::string& part) const { return ScriptText().find(part) != std::string::npos; }

    LScriptComponent* script = nullptr;
};
} // namespace

TEST_F(LeafParameterPages, TheDefaultGivesTheTwelveNumbersAndAnyOtherKeepsThem)
{
    struct Case
    {
        const char* what;
        std::string shape;
        float values[LSysLeafParametersHandler::kChannels];
    };
    const Case cases[] = {
        {"a leaf", kLeafOne, {1, 1, 0, 0, 1, 0, 1, 0, 0, 0, -1, 0}},
        {"another cell", "STUMP L=2", {}},
        {"no statement", "HERMITLEAF Tz=", {}},
    };
    for (const Case& c : cases)
    {
        LSysLeafParametersHandler* leaf = ShowLeaf(c.shape);
        ASSERT_NE(leaf, nullptr) << c.what;
        EXPECT_EQ(leaf->parameter.str(), "leaf1") << c.what;
        for (int i = 0; i < LSysLeafParametersHandler::kChannels; ++i)
            EXPECT_EQ(leaf->channels_of_leaf[i].value, c.values[i]) << c.what << " " << i;
        // Edit 1477 is Tx, 1498 Wty.
        EXPECT_EQ(Number(1477), c.values[1]) << c.what;
        EXPECT_EQ(Number(1498), c.values[10]) << c.what;
    }
}

TEST_F(LeafParameterPages, AnEditWritesTheStatementAsDefaultAndTenNumbersAsParameters)
{
    LSysLeafParametersHandler* leaf = ShowLeaf(kLeafOne);
    ASSERT_NE(leaf, nullptr);
    ScriptConsent::Trust(script->get_string());
    EXPECT_TRUE(Enter(1499, "0.25")); // Woz
    EXPECT_TRUE(Enter(1500, "0.5"));  // Wtz
    EXPECT_TRUE(Enter(1487, "1.5"));  // Vox
    EXPECT_TRUE(Has("DEFAULT=HERMITLEAF Tz=1.000000, Tx=1.000000, Vox=1.500000, Voz=0.000000, "
                    "Vtx=1.000000, Vtz=0.000000, Wox=1.000000, Woy=0.000000, Woz=0.250000, "
                    "Wtx=0.000000, Wty=-1.000000, Wtz=0.500000;ENDPAGE"))
        << ScriptText();
    EXPECT_TRUE(Has("leaf1_Tx = 1.000000,")) << ScriptText();
    EXPECT_TRUE(Has("leaf1_Woz = 0.250000, leaf1_Wtz = 0.500000, n = 1;")) << ScriptText();
    EXPECT_TRUE(Has("leaf1_Vox = 7, leaf1_Voz = 7,")) << ScriptText();
    EXPECT_TRUE(ScriptConsent::IsTrusted(script->get_string()));
    // The sample leaf of the preview has the shape too.
    HermitLeaf* sample = LSysLeafParametersHandler::preview_leaf();
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(sample->Woz, 0.25f);
    EXPECT_FLOAT_EQ(sample->Vox, 1.5f);
    // The edit is one undo step, the script's text back with it.
    const int steps = Steps();
    undo.Undo();
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(Steps(), steps - 1);
    EXPECT_FLOAT_EQ(leaf->channels_of_leaf[2].value, 0.0f);
    EXPECT_TRUE(Has("Vox=0.000000, Voz")) << ScriptText();
}

TEST_F(LeafParameterPages, TheWizardGetsTwelveBoundedChannelsThatLeaveTheDefault)
{
    LSysLeafParametersHandler* leaf = ShowLeaf(kLeafOne);
    ASSERT_NE(leaf, nullptr);
    leaf->collect_channels_with_subnodes();
    TGCollection<VariatorChannelInfo>& channels = leaf->channels();
    ASSERT_EQ(channels.getCount(), LSysLeafParametersHandler::kChannels);
    const char* const suffixes[] = {"_Tz",  "_Tx",  "_Vox", "_Voz", "_Vtx", "_Vtz",
                                    "_Wox", "_Woy", "_Woz", "_Wtx", "_Wty", "_Wtz"};
    for (int i = 0; i < LSysLeafParametersHandler::kChannels; ++i)
    {
        auto* channel = g_cast<LSysVarFloatChannelInfo>(channels.at(i));
        ASSERT_NE(channel, nullptr) << i;
        EXPECT_EQ(channel->name.str(), std::string("leaf1") + suffixes[i]);
        EXPECT_EQ(channel->exponent, i < 2 ? 1.0f : 3.0f) << suffixes[i];
    }
    auto* tx = g_cast<LSysVarFloatChannelInfo>(channels.at(1));
    EXPECT_FLOAT_EQ(*tx->lower, 0.9f);
    EXPECT_FLOAT_EQ(*tx->upper, 1.1f);
    // A mutation of Tx stays in its bounds and writes no default.
    VariatorChannelInfo::SetSeed(142);
    const std::string before = ScriptText();
    const std::string header = before.substr(before.find("// PAGE="));
    tx->level = 1;
    for (int i = 0; i < 20; ++i)
    {
        tx->run_mutation();
        const float value = std::stof(leaf->reread_parameter("leaf1_Tx").str());
        EXPECT_GE(value, 0.9f);
        EXPECT_LE(value, 1.1f);
    }
    EXPECT_NE(ScriptText(), before);
    EXPECT_EQ(ScriptText().substr(ScriptText().find("// PAGE=")), header);
    VariatorChannelInfo::ClearSeed();
}

TEST_F(LeafParameterPages, ThePreviewLightsADarkSceneOnce)
{
    ASSERT_EQ(SceneLights(), 0);
    G3D_Object::Scene()->set_ambient_color(GFColor(0, 0, 0));
    LSysLeafParametersHandler* leaf = ShowLeaf(kLeafOne);
    ASSERT_NE(leaf, nullptr);
    // The property editor's preview command reaches the page's preview.
    Command(*leaf, ID_PE_SHOW_PREVIEW);
    EXPECT_EQ(SceneLights(), 1);
    leaf->OnPePreview();
    EXPECT_EQ(SceneLights(), 1);
    const GFColor ambient = G3D_Object::Scene()->get_ambient_color();
    EXPECT_FLOAT_EQ(ambient.red, 0.3f);
    EXPECT_FLOAT_EQ(ambient.blue, 0.3f);
}

namespace
{
int gLeafRunAsked = 0;
bool RefuseLeafRun(const GString&, const GString&, const GString&)
{
    ++gLeafRunAsked;
    return false;
}
} // namespace

TEST_F(LeafParameterPages, RunningTheScriptOfAnUntrustedTextAsksFirst)
{
    const ScriptConsent::Question before = ScriptConsent::SetQuestion(&RefuseLeafRun);
    gLeafRunAsked = 0;
    for (const bool trusted : {false, true})
    {
        ASSERT_NE(ShowLeaf(kLeafOne), nullptr);
        if (trusted)
            ScriptConsent::Trust(script->get_string());
        Control(1478)->SetWindowText("1.5"); // Tz
        Click(1006);
        EXPECT_EQ(gLeafRunAsked, 1) << trusted; // asked for the untrusted text only
        // The page's values reach the script whether it runs or not.
        EXPECT_TRUE(Has("DEFAULT=HERMITLEAF Tz=1.500000,")) << ScriptText();
        EXPECT_TRUE(Has("leaf1_Tz = 1.500000,")) << ScriptText();
        EXPECT_EQ(ScriptConsent::IsTrusted(script->get_string()), trusted);
    }
    ScriptConsent::SetQuestion(before);
}
