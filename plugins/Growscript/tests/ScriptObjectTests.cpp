// Script objects: inserted into the scene they run once and leave, after
// the consent gate; their records keep the text; the library creator.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// The question is handed over as a plain function pointer, which cannot carry data of its own, so
// the answer to give and the record of what was asked are kept in globals.
int gScriptAsked = 0;
bool gScriptAnswer = false;
std::string gScriptAskedFrom;
bool ScriptTestQuestion(const GString&, const GString& from, const GString&)
{
    ++gScriptAsked;
    gScriptAskedFrom = from.str();
    return gScriptAnswer;
}

// Each test starts with the consent settings reset and with a question that answers from
// gScriptAnswer instead of showing a box.
class ScriptObjects : public scripttest::ScriptScene
{
protected:
    ScriptObjects()
    {
        // The names are set first, so that the reset on the next line reaches the settings of
        // these tests. Without the reset, a text approved in one test would no longer be asked
        // about in another.
        RegistryManager::get().Initialize("Velmark", "ScriptObjects");
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
        // SetQuestion hands back the question that was set before, and the destructor puts it
        // back.
        m_question = ScriptConsent::SetQuestion(&ScriptTestQuestion);
        // The counter outlives a single test and has to start from zero. gScriptAnswer is not
        // reset, so a test that expects to be asked sets it itself.
        gScriptAsked = 0;
    }
    ~ScriptObjects() override { ScriptConsent::SetQuestion(m_question); }

    /// The text of a script that writes one line to the file `out`.
    GString WriterText() const
    {
        // Within a test each call gives the same text, so trusting WriterText() also covers the
        // scripts that Writer() makes.
        return GString(
            scripttest::Source("VAR f = FILE(\"" + File("out") +
                               "\", 0, 2); WRITELN id = f, string = \"ran\"; "
                               "VAR s = NEW(\"Skeleton\"); RENAME id = s, string = \"made\";"));
    }
    LScriptComponent* Writer() const { return new LScriptComponent(WriterText()); }
    /// Inserts it into the scene and lets the idle pass destroy what waits.
    void Insert(LScriptComponent* script)
    {
        G3D_Object::Scene()->insert(script);
        // A script that has run waits to be destroyed and is gone after this call, so its pointer
        // must not be used again. One that was refused stays in the scene, and its pointer remains
        // good.
        SuspendedDestruction::DestroyAll();
    }
    ScriptConsent::Question m_question = nullptr;
};

TEST_F(ScriptObjects, InsertedOnceItRunsAndLeavesWhatItMade)
{
    ScriptConsent::Trust(WriterText());
    LScriptComponent* script = Writer();
    // The pointer turns null when its object is destroyed, which lets the test look for the script
    // after it has gone.
    GPointer alive(static_cast<G3D_Object*>(script));
    const long before = G3D_Object::Scene()->getCount();
    Insert(script);
    EXPECT_EQ(Written(), "ran\n");
    EXPECT_EQ(alive.get(), nullptr);
    // The script has left and the skeleton it made has stayed, so the count is one more than
    // before the insertion.
    EXPECT_EQ(G3D_Object::Scene()->getCount(), before + 1);
    EXPECT_NE(G3D_Object::Scene()->find_sub_object("made"), nullptr);
    EXPECT_EQ(gScriptAsked, 0);
}

TEST_F(ScriptObjects, AnUntrustedScriptAsksAndDontRunLeavesItPassive)
{
    LScriptComponent* refused = Writer();
    refused->origin = "trees.odb";
    gScriptAnswer = false;
    Insert(refused);
    EXPECT_EQ(gScriptAsked, 1);
    EXPECT_EQ(Written(), "");
    // The scene still owns the refused script: it was put in, but it neither ran nor left.
    EXPECT_EQ(refused->get_owner(), static_cast<GResponder*>(G3D_Object::Scene()));
    ASSERT_FALSE(ScriptConsent::Refusals().empty());
    EXPECT_NE(ScriptConsent::Refusals().back().str().find("trees.odb"), std::string::npos);

    gScriptAnswer = true;
    // This script has the same text as the refused one and is asked about again, so a refusal is
    // not kept as an answer for the text.
    Insert(Writer());
    EXPECT_EQ(Written(), "ran\n");
    // Approved once: the next drop asks nothing.
    Insert(Writer());
    // One question for the refusal, one for the approval and none for the third script make two.
    EXPECT_EQ(gScriptAsked, 2);
}

TEST_F(ScriptObjects, SourcesItInheritsOrImportsPassTheGateToo)
{
    const std::string writes =
        "VAR f = FILE(\"" + File("out") + "\", 0, 2); WRITELN id = f, string = \"ran\";";
    const struct
    {
        const char* file;
        // The lambdas capture nothing, so they convert to this function pointer. Each builds a
        // script that reads the file part and has body in its constructor.
        std::string (*text)(const std::string& part, const std::string& body);
    } cases[] = {
        {"imported.l", [](const std::string& part, const std::string& body)
         { return scripttest::Source("IMPORT file = \"" + part + "\"; " + body); }},
        {"ancestor.l",
         [](const std::string& part, const std::string& body)
         {
             return "//TARGET=LS_SCRIPT\nOBJECT T INHERITS Part \"" + part + "\";\nCONSTRUCTOR\n" +
                    body + "\nEND\nEND\n";
         }},
    };
    for (const auto& c : cases)
    {
        const std::string part = File(c.file);
        // The file name in the comment makes the two sources differ. With equal texts, the
        // approval given in the first case would also cover the second, and its question would not
        // come.
        std::ofstream(part, std::ios::binary) << "OBJECT Part // " << c.file << "\nEND\n";
        const GString text(c.text(part, writes));
        // The script's own text is trusted: only the source it reads asks.
        ScriptConsent::Trust(text);
        gScriptAsked = 0;
        gScriptAnswer = false;
        // Boxes from an earlier round are dropped, so the count of one below belongs to this
        // script.
        boxes.clear();
        Insert(new LScriptComponent(text));
        EXPECT_EQ(gScriptAsked, 1) << c.file;
        EXPECT_EQ(gScriptAskedFrom, part);
        EXPECT_EQ(Written(), "") << c.file;
        ASSERT_FALSE(ScriptConsent::Refusals().empty());
        EXPECT_NE(ScriptConsent::Refusals().back().str().find(part), std::string::npos);
        ASSERT_EQ(boxes.texts().size(), 1u) << c.file;
        EXPECT_NE(boxes.texts()[0].find("source not approved"), std::string::npos)
            << boxes.texts()[0];

        gScriptAnswer = true;
        Insert(new LScriptComponent(text));
        EXPECT_EQ(Written(), "ran\n") << c.file;
        Insert(new LScriptComponent(text));
        // Asked once when refused and once when approved; the third insertion finds both the
        // script and its source trusted.
        EXPECT_EQ(gScriptAsked, 2) << c.file;
        // The next case starts by expecting nothing written, so the output of this one has to go.
        std::filesystem::remove(File("out"));
    }
}

TEST_F(ScriptObjects, AScriptFromALibraryNamesItsEntryWhenAskedAndWhenItFails)
{
    const std::string file = File("scripts.odb");
    // The declaration has no name, so the script cannot compile, and once allowed to run it has an
    // error to report.
    const GString broken(scripttest::Source("VAR = ;"));
    {
        // The block closes the library after writing, before it is opened again for reading.
        ObjectDatabase library(file.c_str(), IO_ReadWrite);
        LScriptComponent stored(broken);
        library.append_object(static_cast<G3D_Object*>(&stored), GResourcePath("fences"), "broken",
                              nullptr);
    }
    ObjectDatabase library(file.c_str(), IO_Read);
    // ASSERT_NE would return without a value, which a lambda that returns a pointer does not
    // allow. It therefore uses EXPECT_NE, and the callers assert on the result.
    auto loaded = [&]
    {
        GStreamable* object = library.get_object(GResourcePath("fences"), "broken");
        auto* script = g_cast<LScriptComponent>(object);
        EXPECT_NE(script, nullptr);
        return script;
    };
    LScriptComponent* first = loaded();
    ASSERT_NE(first, nullptr);
    // The test sets no origin itself: it comes with loading the entry from the library.
    EXPECT_NE(first->origin.str().find(file), std::string::npos) << first->origin.str();
    gScriptAnswer = false;
    Insert(first);
    EXPECT_EQ(gScriptAsked, 1);
    // The script was refused and so is still alive here, which makes reading its origin valid.
    EXPECT_EQ(gScriptAskedFrom, first->origin.str());

    gScriptAnswer = true;
    boxes.clear();
    LScriptComponent* second = loaded();
    ASSERT_NE(second, nullptr);
    Insert(second);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find(file), std::string::npos) << boxes.texts()[0];
}

TEST_F(ScriptObjects, TargetsThatAreNoScriptsDoNothing)
{
    for (const char* text : {"//TARGET=NOTASCRIPT\nOBJECT A END", "OBJECT A END"})
    {
        // With the text trusted, no question comes up and the insertion gets as far as the target.
        // A name that is not known and a missing target line end in the same message.
        ScriptConsent::Trust(text);
        boxes.clear();
        auto* script = new LScriptComponent(GString(text));
        Insert(script);
        EXPECT_EQ(script->get_owner(), static_cast<GResponder*>(G3D_Object::Scene()));
        ASSERT_EQ(boxes.texts().size(), 1u) << text;
        EXPECT_NE(boxes.texts()[0].find("unknown l-system target"), std::string::npos);
    }
    // Parameter pages keep a script passive without a question.
    auto* paged = new LScriptComponent(GString(scripttest::Source("// PAGE=1")));
    // This text was never trusted, and still the count stays at 0: the pages stop the script
    // before the consent gate is reached.
    Insert(paged);
    EXPECT_EQ(paged->get_owner(), static_cast<GResponder*>(G3D_Object::Scene()));
    EXPECT_EQ(gScriptAsked, 0);
}

TEST_F(ScriptObjects, RecordsKeepTheTextAndTheCreatorMakesAScript)
{
    LScriptComponent original(GString("//TARGET=LS_SCRIPT\nOBJECT K END"));
    ompstream out;
    // The script is written as a G3D_Object and has to be read back as one. The cast to the
    // script's own type follows after that.
    out.writeStreamablePointer(static_cast<G3D_Object*>(&original), false);
    impstream in(out.buffer(), out.length());
    auto* copy = g_cast<LScriptComponent>(in.readPointer<G3D_Object>());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_string().str(), original.get_string().str());
    GStreamable::destroy(static_cast<G3D_Object*>(copy));

    LScriptODBCreator creator;
    GString caption;
    ASSERT_TRUE(creator.get_menu_text(caption));
    EXPECT_EQ(caption.str(), "L-System Script");
    GObject* made = nullptr;
    GResourceFullName name;
    GString proposed;
    creator.create_object(nullptr, name, made, proposed);
    auto* entry = g_cast<LScriptComponent>(made);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get_string().str(), "//TARGET=LS_SCRIPT");
    // The creator's starting text is already trusted, so a new entry made from it brings up no
    // question.
    EXPECT_TRUE(ScriptConsent::IsTrusted(entry->get_string()));
    delete entry;
}

TEST_F(ScriptObjects, AReadSceneRunsNoScriptButACopyPutInDoes)
{
    ScriptConsent::Trust(WriterText());
    G3D_Group group;
    // Put into a parent, it runs; its record is written before it goes.
    group.insert(Writer());
    ompstream out;
    out.writeStreamablePointer(&group, false);
    EXPECT_EQ(Written(), "ran\n");
    // Takes away what the first run wrote, so that an empty result after reading shows that the
    // script read back did not run.
    std::filesystem::remove(File("out"));
    impstream in(out.buffer(), out.length());
    std::unique_ptr<G3D_Group> read(in.readPointer<G3D_Group>());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getCount(), 1);
    // The idle pass is run before the check, so a script that had run on being read would show
    // itself both in the file and by leaving the group.
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(Written(), "");
    auto* script = g_cast<LScriptComponent>(read->at(0));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->get_string().str(), WriterText().str());
    // A copy put into the scene runs.
    G3D_Object::Scene()->insert(g_cast<G3D_Object>(script->G3D_Object::clone(true)));
    // The copy has the text trusted at the start of the test, so it runs without a question.
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(Written(), "ran\n");
}

TEST_F(ScriptObjects, DraggedTextWithObjectAndEndIsAScript)
{
    ScriptManager manager;
    // Small letters are enough for the two words to be recognised, though the other scripts here
    // write them in capitals. The result belongs to the caller.
    std::unique_ptr<LSystemComponent> script(manager.make_dragged_object("object X end"));
    EXPECT_NE(g_cast<LScriptComponent>(script.get()), nullptr);
    std::unique_ptr<LSystemComponent> raw(manager.make_dragged_object("just words"));
    EXPECT_EQ(g_cast<LScriptComponent>(raw.get()), nullptr);
    // Text without the two words is still accepted, but as a raw source and not as a script.
    EXPECT_NE(g_cast<RawLSource>(raw.get()), nullptr);
}
} // namespace
