// The parameter pages of a script's header: the header search and the two
// write-backs on small texts, the page tree, and the numeric and colour
// pages driven through the property editor.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ParameterKinds.h"
#include "plugins/Growscript/ScriptEditorHandler.h"
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptHeader.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/ScriptVariator.h"
#include "plugins/Growscript/TextParameterKinds.h"

#include "app/AppResource.h"
#include "app/materials/VariationsWizard.h"
#include "app/materials/Variator.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/pages/ImageLocationPage.h"
#include "gui/GuiResource.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "platform/program/DialogUser.h"
#include "platform/program/MessagePump.h"
#include "platform/program/ScreenComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
/// A script declaring the parameters, with the header after them.
std::string PagedScript(const std::string& parameters, const std::string& header)
{
    // The parameters land between "PARAMETERS " and ";", so callers pass the list without a
    // closing semicolon: "pA = 1" gives "PARAMETERS pA = 1;". The header follows the last END as a
    // line comment, which keeps it out of the script's statements while the page reader still
    // finds its keys.
    return "//TARGET=LS_SCRIPT\nOBJECT T\nPARAMETERS " + parameters +
           ";\nCONSTRUCTOR\nVAR q = 0;\nEND\nEND\n// " + header + "\n";
}

// Builds one header entry whose parameter is the page name with a "p" in front, so page "H" edits
// "pH". An empty parent leaves the PARENT key out. The keys must end in a semicolon because
// ENDPAGE follows them directly, and the closing blank lets entries be joined.
std::string HeaderPage(const std::string& name, const std::string& type,
                       const std::string& parent = "", const std::string& keys = "")
{
    return "PAGE=" + name + ";TYPE=" + type + ";" +
           (parent.empty() ? "" : "PARENT=" + parent + ";") + "PARAMETER=p" + name + ";" + keys +
           "ENDPAGE ";
}

/// The handler's pages as "A[B[C]],D".
std::string TreeOf(GEditorHandler& handler)
{
    std::string out;
    GEditorHandlerCollection* children = handler.get_subnodes();
    // A handler without a child collection counts as a leaf, so the null check ends the recursion
    // with an empty string.
    for (long i = 0; children && i < children->getCount(); ++i)
    {
        GEditorHandler* child = children->at(i);
        out += (i ? "," : "") + std::string(static_cast<const char*>(child->get_node_text()));
        const std::string below = TreeOf(*child);
        // Brackets appear only where something lies below: a leaf C gives "C", its parent B gives
        // "B[C]", and A above them gives "A[B[C]]".
        if (!below.empty())
            out += "[" + below + "]";
    }
    return out;
}

/// The handler tree of a script object, as the property editor fills it.
struct ScriptPages
{
    explicit ScriptPages(const std::string& text) : script(new LScriptComponent(GString(text)))
    {
        // The object has to be set before the tree is built, since the pages are read from its
        // text.
        editor->set_object(static_cast<G3D_Object*>(script.get()));
        Variator::build_subnodes_tree(editor.get());
    }
    // Searches the handler tree for the parameter page of that name and gives null when there is
    // none, as dynamic_cast passes a null through. Callers check the result before using it.
    LSysParameterHandler* Named(const char* name)
    {
        return dynamic_cast<LSysParameterHandler*>(editor->traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            {
                auto* page = dynamic_cast<LSysParameterHandler*>(&h);
                // True means "go on" and false means "this is the one". Handlers that are not
                // parameter pages are passed over before their page_name could be read.
                return !page || page->page_name.str() != static_cast<const char*>(data);
            },
            const_cast<char*>(name)));
    }
    std::string Text() const { return script->get_string().str(); }

    // Declared before the editor and therefore destroyed after it, so the handler never outlives
    // the object it was given.
    std::unique_ptr<LScriptComponent> script;
    std::unique_ptr<LScriptEditorHandler> editor = std::make_unique<LScriptEditorHandler>();
};

// Tells whether the text still builds as a script. The tests call it after a write, because a
// badly placed quote, comma or semicolon can leave a text that looks right in a search but no
// longer parses. A failure prints the line and message of the parser.
bool ScriptParses(const std::string& text)
{
    LScriptComponent component{GString(text)};
    std::unique_ptr<ScriptLSystemTarget> target(component.make_target());
    const bool built = target && target->build_from(CString(text.c_str()), nullptr, nullptr);
    if (target && !built)
        std::printf("parse error at line %d: %s\n", target->error_line,
                    static_cast<const char*>(target->error_message));
    return built;
}
} // namespace

// ---- the header ----------------------------------------------------------------------------

TEST(ScriptHeader, KeysAreFoundAfterTheStartAndWithinThePage)
{
    // No search gives -7, so the 7 checked below must have been set by the call.
    int end = -7;
    const std::string page = " PAGE=A;ENDPAGE TYPE=FLOAT;PARAMETER=x;";
    EXPECT_EQ(scriptheader::FieldByName(page, "PAGE=", 0, end), "A");
    // The end is the position of the semicolon after the value: the blank is at 0, "PAGE=" fills 1
    // to 5, "A" is at 6 and ";" at 7.
    EXPECT_EQ(end, 7);
    // "TYPE=" after its "ENDPAGE" still counts, other keys do not.
    EXPECT_EQ(scriptheader::FieldByName(page, "TYPE=", end, end), "FLOAT");
    // A search that fails has to leave the caller's position alone. "PARAMETER=" does occur in the
    // text, but behind the ENDPAGE.
    int unchanged = 3;
    EXPECT_EQ(scriptheader::FieldByName(page, "PARAMETER=", 7, unchanged), "");
    EXPECT_EQ(unchanged, 3);
    // A key that begins exactly at the start position is not found.
    EXPECT_EQ(scriptheader::FieldByName("PAGE=A;ENDPAGE", "PAGE=", 0, end), "");
    // Without "ENDPAGE" only "PAGE=" and "TYPE=" are found.
    EXPECT_EQ(scriptheader::FieldByName(" PAGE=A;MIN=2;", "MIN=", 0, end), "");
}

TEST(ScriptHeader, ValuesReplaceOnlyTheOldValueAndSetTheDefault)
{
    // One write of `value` to the parameter `name`. `written` is the whole parameter list expected
    // afterwards, and `defaultKey` the key expected in the header.
    struct Case
    {
        const char* what;
        std::string statement;
        std::string name, value;
        std::string written; // the statement afterwards
        std::string defaultKey;
    };
    // Semicolons separate the header's keys, so a text containing one cannot be stored there:
    // "x;y" reaches the statement while DEFAULT=2 stays. Quotes belong to the statement alone, so
    // "Oak" becomes DEFAULT=Oak.
    const Case cases[] = {
        {"a middle value keeps its blanks", "height = 3, width = 2", "height", "12.500000",
         "height = 12.500000, width = 2", "DEFAULT=12.500000;"},
        {"the last one ends at the semicolon", "height = 3, width = 2", "width", "7.000000",
         "height = 3, width = 7.000000", "DEFAULT=7.000000;"},
        {"a decimal comma becomes a point", "height = 3", "height", "2,5", "height = 2.5",
         "DEFAULT=2.5;"},
        {"a text is quoted in the statement only", "kind = \"Elm\"", "kind", "\"Oak\"",
         "kind = \"Oak\"", "DEFAULT=Oak;"},
        {"a text ends at its closing quote", "kind = \"a,b;c\", height = 3", "kind", "\"x,z\"",
         "kind = \"x,z\", height = 3", "DEFAULT=x,z;"},
        {"a semicolon stays out of the default", "kind = \"Elm\"", "kind", "\"x;y\"",
         "kind = \"x;y\"", "DEFAULT=2;"},
    };
    for (const Case& c : cases)
    {
        // The old default, 2, differs from the values written, so a new DEFAULT key can be told
        // from one left as it was.
        std::string text = PagedScript(c.statement, "PAGE=P;TYPE=FLOAT;PARAMETER=" + c.name +
                                                        ";DEFAULT=2;ENDPAGE");
        EXPECT_TRUE(scriptheader::SetParameterValue(text, c.name, c.value, "")) << c.what;
        // Searching from "PARAMETERS " to the semicolon checks the neighbours too: after a write
        // to height, "width = 2" must still stand unchanged.
        EXPECT_NE(text.find("PARAMETERS " + c.written + ";"), std::string::npos) << c.what << text;
        EXPECT_NE(text.find(c.defaultKey), std::string::npos) << c.what << text;
        EXPECT_TRUE(ScriptParses(text)) << c.what << text;
    }
    // This page has no DEFAULT key. The write still succeeds, and reading the parameter back gives
    // the value with its quotes.
    std::string text = PagedScript("kind = \"Elm\"", "PAGE=P;TYPE=LIST;PARAMETER=kind;ENDPAGE");
    ASSERT_TRUE(scriptheader::SetParameterValue(text, "kind", "\"Oak\"", ""));
    EXPECT_EQ(scriptheader::RereadParameter(text, "kind"), "\"Oak\"");
}

TEST(ScriptHeader, WritesThatFindNoPlaceLeaveTheText)
{
    struct Case
    {
        const char* what;
        std::string statement, name, value;
    };
    // The name must stand as a word of its own, and a tab or line break in front of it does not
    // count as a separator here. A value with an inner quote or line break is refused, since the
    // quote would close the script's text too early.
    const Case cases[] = {
        {"inside a longer word", "xheight = 1", "height", "5"},
        {"after a tab", "a = 1,\theight = 2", "height", "5"},
        {"after a line break", "a = 1,\nheight = 2", "height", "5"},
        {"an empty name", "height = 2", "", "5"},
        {"a text holding a quote", "kind = \"Elm\"", "kind", "\"O\"ak\""},
        {"a text holding a line break", "kind = \"Elm\"", "kind", "\"O\nak\""},
    };
    for (const Case& c : cases)
    {
        // The copy is compared as a whole, which shows that a refused write touches neither the
        // statement nor DEFAULT=1 in the header.
        const std::string before =
            PagedScript(c.statement, "PAGE=P;TYPE=FLOAT;PARAMETER=x;DEFAULT=1;ENDPAGE");
        std::string text = before;
        EXPECT_FALSE(scriptheader::SetParameterValue(text, c.name, c.value, "")) << c.what;
        EXPECT_EQ(text, before) << c.what;
    }
}

// ---- the page tree -------------------------------------------------------------------------

TEST(ScriptPageTree, PagesNestUnderTheFirstPageOfTheirParentsName)
{
    struct Case
    {
        const char* what;
        std::string header, tree;
    };
    // Pages are attached in the order they are read. In "a parent read later", C asks for B before
    // B exists and so stays at the top, giving "A[B],C". With two pages called X, Y goes below the
    // first one, which sits under A. A page of an unknown kind is left out and reading goes on
    // with the next.
    const Case cases[] = {
        {"a chain",
         HeaderPage("A", "FLOAT") + HeaderPage("B", "FLOAT", "A") + HeaderPage("C", "FLOAT", "B"),
         "A[B[C]]"},
        {"a parent read later",
         HeaderPage("A", "FLOAT") + HeaderPage("C", "FLOAT", "B") + HeaderPage("B", "FLOAT", "A"),
         "A[B],C"},
        {"two pages of one name",
         HeaderPage("A", "FLOAT") + HeaderPage("X", "FLOAT", "A") + HeaderPage("X", "FLOAT") +
             HeaderPage("Y", "FLOAT", "X"),
         "A[X[Y]],X"},
        {"an unknown kind",
         HeaderPage("A", "FLOAT") + HeaderPage("B", "NO_SUCH_KIND") + HeaderPage("C", "INT"),
         "A,C"},
        {"no pages", "TYPE=FLOAT;PARAMETER=x;ENDPAGE", ""},
    };
    for (const Case& c : cases)
    {
        // The script declares pA alone, yet the pages for pB, pC and the rest are expected in the
        // tree: nesting depends on the header and not on the parameters being there.
        ScriptPages pages(PagedScript("pA = 1", c.header));
        EXPECT_EQ(TreeOf(*pages.editor), c.tree) << c.what;
    }
}

TEST(ScriptPageTree, PagesTheTreeDeletedAreBuiltAgainFromTheHeader)
{
    // With destruction suspended, lists that are replaced stay alive until DestroyAll. That lets
    // the test refill the tree while the old lists still exist, and then choose the moment they
    // go.
    SuspendedDestruction::Enable(true);
    ScriptPages pages(
        PagedScript("pA = 1, pB = 2", HeaderPage("A", "FLOAT") + HeaderPage("B", "FLOAT", "A")));
    // Filled again while the old list waits: the pages move to the new one.
    pages.editor->fill_subnodes();
    // The second level is refilled as well, so B also has to move from a waiting list to a new
    // one. DestroyAll below would otherwise take it along with the old list.
    pages.Named("A")->fill_subnodes();
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(TreeOf(*pages.editor), "A[B]");
    // Freed, they are gone; the next fill reads the header again.
    pages.editor->free_subnodes();
    // The freed pages must really be gone before the rebuild, or the next check could pass on the
    // old ones.
    SuspendedDestruction::DestroyAll();
    Variator::build_subnodes_tree(pages.editor.get());
    EXPECT_EQ(TreeOf(*pages.editor), "A[B]");
    ASSERT_NE(pages.Named("B"), nullptr);
    // A rebuilt page has to be usable, not just present: it reads pB = 2 from the script's
    // statement.
    EXPECT_EQ(pages.Named("B")->reread_parameter("pB").str(), "2");
    // The switch is global, so it is turned off again for the tests that follow.
    SuspendedDestruction::Enable(false);
}

// ---- numeric and colour pages ------------------------------------------------------------

namespace
{
class NumberPages : public editorpages::EditorPages
{
protected:
    NumberPages()
    {
        // The registry location has to be set before the section is written. Trusted texts are
        // kept there and could outlast a test, so the consent section is cleared, with null for
        // both entry and value, to begin with nothing trusted.
        RegistryManager::get().Initialize("Velmark", "ParameterPages");
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    }
    /// A script object of the scene with the parameters and the header,
    /// its page `name` current.
    LSysParameterHandler* ShowPage(const std::string& parameters, const std::string& header,
                                   const char* name)
    {
        // Each call makes a new script and points `script` at it, while the earlier one stays in
        // the scene. ScriptText and Has therefore speak of the latest script.
        script = new LScriptComponent(GString(PagedScript(parameters, header)));
        G3D_Object::Scene()->insert(script);
        editor.set_new_object(static_cast<G3D_Object*>(script), false, true);
        LSysParameterHandler* found =
            dynamic_cast<LSysParameterHandler*>(editor.traverse_handlers_tree(
                [](GEditorHandler& h, void* data)
                {
                    auto* page = dynamic_cast<LSysParameterHandler*>(&h);
                    return !page || page->page_name.str() != static_cast<const char*>(data);
                },
                const_cast<char*>(name)));
        // Without a page of that name the current page is left as it is and null is returned,
        // which the tests check before they type anything.
        if (found)
            editor.make_current(found);
        return found;
    }
    /// Types into a plain edit of the current page and lets its handler
    /// take the page.
    void Type(LSysParameterHandler& page, unsigned id, const char* text)
    {
        // A failed ASSERT leaves this method but not the test that called it, so the checks after
        // a call to Type still run.
        ASSERT_NE(Control(id), nullptr) << id;
        // Setting the window text only fills the edit. The get_data call below makes the handler
        // read the page and write the script, and returns 1 when it accepts the values.
        Control(id)->SetWindowText(text);
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(page.get_data(*Page()), 1);
    }
    std::string ScriptText() const { return script->get_string().str(); }
    bool Has(const std::string& part) const { return ScriptText().find(part) != std::string::npos; }

    // The latest script made by a test. The scene holds it once inserted, so the fixture does not
    // delete it.
    LScriptComponent* script = nullptr;
};
} // namespace

TEST_F(NumberPages, FloatValuesKeepToTheirOrderedBounds)
{
    struct Case
    {
        const char* what;
        std::string keys;
        const char* typed;
        const char* written;
    };
    // The bounds are sorted before use: MIN=10 and MAX=2 mean 2 to 10, so 25 becomes 10 and -1
    // becomes 2. Missing bounds both count as 0, which turns a typed 7 into 0.
    const Case cases[] = {
        {"bounds read the wrong way round", "MIN=10;MAX=2;DEFAULT=4;", "25", "pH = 10.000000"},
        {"below the lower bound", "MIN=10;MAX=2;DEFAULT=4;", "-1", "pH = 2.000000"},
        {"no bounds hold 0", "DEFAULT=4;", "7", "pH = 0.000000"},
        {"within the bounds", "MIN=0;MAX=20;DEFAULT=1;", "12.5", "pH = 12.500000"},
    };
    for (const Case& c : cases)
    {
        LSysParameterHandler* page = ShowPage("pH = 1", HeaderPage("H", "FLOAT", "", c.keys), "H");
        ASSERT_NE(page, nullptr) << c.what;
        Type(*page, IDC_LSYS_VALUE, c.typed);
        EXPECT_TRUE(Has(c.written)) << c.what << ScriptText();
        // The offset 5 skips "pH = ", so "pH = 10.000000" leads to a search for
        // "DEFAULT=10.000000;". The statement and the header must hold the same number.
        EXPECT_TRUE(Has(std::string("DEFAULT=") + (c.written + 5) + ";")) << c.what << ScriptText();
    }
}

TEST_F(NumberPages, ACommittedEntryIsWrittenAndATrustedTextStaysTrusted)
{
    LSysParameterHandler* page =
        ShowPage("pH = 1", HeaderPage("H", "FLOAT", "", "MIN=0;MAX=20;"), "H");
    ASSERT_NE(page, nullptr);
    // Trust belongs to a text, so it is given to the exact string the object holds before the
    // edit.
    ScriptConsent::Trust(script->get_string());
    EXPECT_TRUE(Enter(IDC_LSYS_VALUE, "12.5"));
    EXPECT_TRUE(Has("PARAMETERS pH = 12.500000;")) << ScriptText();
    // The text is no longer the one that was trusted, so the write must have passed the trust on
    // to the new version.
    EXPECT_TRUE(ScriptConsent::IsTrusted(script->get_string()));
    // A text that was not trusted is not trusted by a rewrite.
    page = ShowPage("pH = 2", HeaderPage("H", "FLOAT", "", "MIN=0;MAX=20;"), "H");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enter(IDC_LSYS_VALUE, "3"));
    EXPECT_TRUE(Has("PARAMETERS pH = 3.000000;")) << ScriptText();
    // The second script starts as "pH = 2" because the "pH = 1" text was trusted above; starting
    // from that one again would have made this check meaningless.
    EXPECT_FALSE(ScriptConsent::IsTrusted(script->get_string()));
}

TEST_F(NumberPages, ThreeValuesKeepTheirBoundsAsRead)
{
    LSysParameterHandler* page =
        ShowPage("a = 1, b = 2, c = 3",
                 "PAGE=V;TYPE=FLOAT3;PARAMETER1=a;PARAMETER2=b;PARAMETER3=c;MIN1=10;MAX1=2;"
                 "MAX2=9;MAX3=9;DEFAULT1=1;DEFAULT2=1;DEFAULT3=1;ENDPAGE",
                 "V");
    ASSERT_NE(page, nullptr);
    // DEFAULT1=1 lies outside the bounds, and the page already shows 10 before anything is typed.
    EXPECT_EQ(Number(IDC_LSYS_3VALUE1), 10);
    // Unlike the single float page, this one does not sort its bounds. Sorted to 2 and 10 they
    // would have kept the 5; taken as read, with 10 as the lower one, they turn it into 10.
    EXPECT_TRUE(Enter(IDC_LSYS_3VALUE1, "5"));
    // One entry writes all three values, and the page starts from the header's defaults. So b and
    // c change from 2 and 3 to 1, their defaults, although nobody typed into them.
    EXPECT_TRUE(Has("a = 10.000000, b = 1.000000, c = 1.000000;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT1=10.000000;")) << ScriptText();
}

TEST_F(NumberPages, WholeNumbersKeepToTruncatedBounds)
{
    LSysParameterHandler* page =
        ShowPage("pN = 1", HeaderPage("N", "INT", "", "MIN=0.5;MAX=9.7;DEFAULT=3.7;"), "N");
    ASSERT_NE(page, nullptr);
    // Fractions are cut off, not rounded: the default 3.7 shows as 3, and the bounds 0.5 and 9.7
    // act as 0 and 9.
    EXPECT_EQ(Text(IDC_LSYS_VALUE), "3");
    Type(*page, IDC_LSYS_VALUE, "3");
    EXPECT_TRUE(Has("pN = 3;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT=3;")) << ScriptText();
    Type(*page, IDC_LSYS_VALUE, "12");
    EXPECT_TRUE(Has("pN = 9;")) << ScriptText();
    // The lower bound 0.5 is cut to 0, so -4 ends at 0 and not at 1.
    Type(*page, IDC_LSYS_VALUE, "-4");
    EXPECT_TRUE(Has("pN = 0;")) << ScriptText();
}

TEST_F(NumberPages, ASecondValueWithoutItsParameterChangesNothing)
{
    LSysParameterHandler* page =
        ShowPage("a = 1",
                 "PAGE=P;TYPE=FLOAT2;PARAMETER1=a;PARAMETER2=b;MAX1=9;MAX2=9;"
                 "DEFAULT1=1;DEFAULT2=4;ENDPAGE",
                 "P");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enter(IDC_LSYS_VALUE1, "6"));
    EXPECT_TRUE(Has("PARAMETERS a = 6.000000;")) << ScriptText();
    // b is missing from the statement, so its write finds no place, and its default must then stay
    // at 4 as well. A header that changed alone would no longer match the script.
    EXPECT_TRUE(Has("DEFAULT1=6.000000;DEFAULT2=4;")) << ScriptText();
    // Without "PARAMETER2=" the second value writes nothing either.
    page = ShowPage("a = 1, b = 2",
                    "PAGE=Q;TYPE=INT2;PARAMETER1=a;MAX1=9;MAX2=9;DEFAULT2=4;ENDPAGE", "Q");
    ASSERT_NE(page, nullptr);
    Type(*page, IDC_LSYS_VALUE2, "7");
    // Typing into the second edit still writes the whole page. The first value has no DEFAULT1 and
    // counts as 0, so a goes from 1 to 0, while b keeps its 2 because no key ties it to the page.
    EXPECT_TRUE(Has("PARAMETERS a = 0, b = 2;")) << ScriptText();
}

TEST_F(NumberPages, AColourNeedsThreeNamesAndWritesThreeFractions)
{
    const std::string keys = "PARAMETER_RED=r;PARAMETER_GREEN=g;DEFAULT_RED=0.5;";
    ScriptPages two(
        PagedScript("r = 0, g = 0, b = 0", "PAGE=C;TYPE=RGB_COLOR;" + keys + "ENDPAGE"));
    // The page is still created and kept in the list, though one of its three names is missing.
    // What it must not do is take over a part of the header.
    ASSERT_NE(two.editor->pages.size(), 0u);
    auto* empty = dynamic_cast<LSysRGBColorParameterHandler*>(two.editor->pages[0].get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->page_name.str(), "");
    // DEFAULT_RED=0.5 is in the header, but without PARAMETER_BLUE it is not taken over, and
    // neither is the page's name.
    EXPECT_EQ(empty->color[0], 0.0f);

    LSysParameterHandler* page = ShowPage(
        "r = 0, g = 0, b = 0",
        "PAGE=C;TYPE=RGB_COLOR;" + keys + "PARAMETER_BLUE=b;DEFAULT_GREEN=1;DEFAULT_BLUE=1;ENDPAGE",
        "C");
    ASSERT_NE(page, nullptr);
    // FromHandlePermanent gives the control object attached to the window, so the cast sees its
    // real class. A temporary CWnd wrapped around the handle would fail the cast.
    auto* button =
        dynamic_cast<GColorButtonCtrl*>(CWnd::FromHandlePermanent(Control(IDC_LSYS_COLOR)->m_hWnd));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_color().green, 255);
    // Fractions scale to 0 to 255 and are rounded: 0.5 gives 127.5 and so 128, while 1 gives 255.
    EXPECT_EQ(button->get_color().red, 128);
    // Changing the colour on the button is enough for a write; no get_data call is needed. The
    // bytes go back as fractions, 255 as 1.000000 and 0 as 0.000000, and replace the defaults of
    // green and blue, which were 1.
    button->change_color(RGB_Color(255, 0, 0));
    EXPECT_TRUE(Has("PARAMETERS r = 1.000000, g = 0.000000, b = 0.000000;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT_RED=1.000000;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT_GREEN=0.000000;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT_BLUE=0.000000;")) << ScriptText();
}

// ---- choices, messages and consent ---------------------------------------------------------

namespace
{
// The consent question is a plain function without data of its own, so its answer and the number
// of times it was asked are kept in globals.
bool gPageRunAnswer = false;
int gPageRunAsked = 0;
bool PageRunQuestion(const GString&, const GString&, const GString&)
{
    ++gPageRunAsked;
    return gPageRunAnswer;
}

class TextPages : public NumberPages
{
protected:
    // SetQuestion returns the question used before, which the destructor puts back so that later
    // tests are not answered by this one. The counter starts at 0 for each test, but the answer
    // keeps its last value, so a test that expects the question sets it first.
    TextPages() : m_question(ScriptConsent::SetQuestion(&PageRunQuestion)) { gPageRunAsked = 0; }
    ~TextPages() override { ScriptConsent::SetQuestion(m_question); }

    // Gives null both when the page lacks the control and when the control is not a list box.
    CListBox* List(unsigned id)
    {
        CWnd* control = Control(id);
        return control ? dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(control->m_hWnd))
                       : nullptr;
    }
    // Writes the entries in list order, a star after each selected one and a blank after each
    // entry, such as "a* b c* ". The expected strings therefore end in a blank, and a missing list
    // gives an empty one.
    std::string Selected(unsigned id)
    {
        std::string out;
        CListBox* list = List(id);
        for (int i = 0; list && i < list->GetCount(); ++i)
        {
            CString text;
            list->GetText(i, text);
            // A list box with multiple selection answers per entry through GetSel, while GetCurSel
            // is meant for lists with a single one.
            const bool on =
                id == IDC_LSYS_SEVERAL_CHOICES ? list->GetSel(i) > 0 : list->GetCurSel() == i;
            out += std::string(static_cast<const char*>(text)) + (on ? "* " : " ");
        }
        return out;
    }
    bool SceneHolds(const char* label)
    {
        // Labels can be null, and a std::string must not be made from a null pointer, so the label
        // is checked before it is compared.
        for (Scene_Iterator it(true); it(); ++it)
            if (it.object() && it.object()->get_label() &&
                std::string(it.object()->get_label()) == label)
                return true;
        return false;
    }
    ScriptConsent::Question m_question;
};

const char kSeveral[] = "SELECTION=MULTIPLE;OPTION0=a;OPTION1=b;OPTION2=c;";
} // namespace

TEST_F(TextPages, ChoicesShowTheirDefaultAndWriteTheSelectedOptions)
{
    struct Case
    {
        const char* what;
        std::string keys;
        unsigned list;
        const char* shown;
    };
    // The default is split at the bars and reading stops at the first empty piece: "a||c" selects
    // a and never reaches c. Options are read by rising number in the same way, so without OPTION2
    // the existing OPTION3 is not shown.
    const Case cases[] = {
        {"several entries", std::string(kSeveral) + "DEFAULT=a|c;", IDC_LSYS_SEVERAL_CHOICES,
         "a* b c* "},
        {"an empty piece ends the default", std::string(kSeveral) + "DEFAULT=a||c;",
         IDC_LSYS_SEVERAL_CHOICES, "a* b c "},
        {"a gap ends the options", "OPTION0=a;OPTION1=b;OPTION3=d;DEFAULT=b;", IDC_LSYS_ONE_CHOICE,
         "a b* "},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(ShowPage("pL = \"a\"", HeaderPage("L", "LIST", "", c.keys), "L"), nullptr);
        EXPECT_EQ(Selected(c.list), c.shown) << c.what;
        // The page has a list for one choice and a list for several, and the one that does not
        // match the SELECTION key must be hidden.
        EXPECT_FALSE(
            Visible(c.list == IDC_LSYS_ONE_CHOICE ? IDC_LSYS_SEVERAL_CHOICES : IDC_LSYS_ONE_CHOICE))
            << c.what;
    }
    LSysParameterHandler* page =
        ShowPage("pL = \"a,x\", n = 1",
                 HeaderPage("L", "LIST", "", std::string(kSeveral) + "DEFAULT=a|c;"), "L");
    ASSERT_NE(page, nullptr);
    CListBox* list = List(IDC_LSYS_SEVERAL_CHOICES);
    // The default a|c has selected the first and third entries, so both are cleared and b alone
    // remains.
    list->SetSel(0, FALSE);
    list->SetSel(1, TRUE);
    list->SetSel(2, FALSE);
    EXPECT_EQ(page->get_data(*Page()), 1);
    // The old value "a,x" has a comma inside its quotes. The write has to replace the text up to
    // the closing quote and leave "n = 1" behind it alone.
    EXPECT_TRUE(Has("PARAMETERS pL = \"b\", n = 1;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT=b;")) << ScriptText();
    EXPECT_EQ(page->reread_parameter("pL").str(), "\"b\"");
}

TEST_F(TextPages, AnOptionHoldingACommaKeepsTheScriptAndAQuoteIsRefused)
{
    LSysParameterHandler* page = ShowPage(
        "pL = \"a\", n = 1", HeaderPage("L", "LIST", "", "OPTION0=Oak, old;OPTION1=O\"k;"), "L");
    ASSERT_NE(page, nullptr);
    List(IDC_LSYS_ONE_CHOICE)->SetCurSel(0);
    EXPECT_EQ(page->get_data(*Page()), 1);
    // The comma stays inside the quotes, so the statement still has two parameters. The parse
    // below confirms it.
    EXPECT_TRUE(Has("PARAMETERS pL = \"Oak, old\", n = 1;")) << ScriptText();
    EXPECT_TRUE(ScriptParses(ScriptText())) << ScriptText();
    const std::string before = ScriptText();
    const int prompts = editorpages::Prompts();
    List(IDC_LSYS_ONE_CHOICE)->SetCurSel(1);
    // The option O"k cannot be written as a quoted text. The page answers 0, the script stays as
    // it was, and the user gets one message.
    EXPECT_EQ(page->get_data(*Page()), 0);
    EXPECT_EQ(ScriptText(), before);
    EXPECT_EQ(editorpages::Prompts(), prompts + 1);
}

TEST_F(TextPages, AMessagePageRunsTheScriptWithoutWritingAndAsksForAnUntrustedText)
{
    const std::string header = "PAGE=M;TYPE=MESSAGE;PROMPT=Press run;ENDPAGE";
    // The constructor labels its skeleton "made", so looking for that label in the scene tells
    // whether the script ran.
    const std::string body = "pL = 1;\nCONSTRUCTOR\nVAR s = NEW(\"Skeleton\"); RENAME id = s, "
                             "string = \"made\";\nEND\nEND\n// " +
                             header + "\n";
    const std::string text = "//TARGET=LS_SCRIPT\nOBJECT T\nPARAMETERS " + body;
    // The untrusted pass has to come first. Both passes use the same text, so trusting it earlier
    // would silence the question, and the "made" left by a run would spoil the check that nothing
    // ran.
    for (const bool trusted : {false, true})
    {
        script = new LScriptComponent(GString(text));
        G3D_Object::Scene()->insert(script);
        if (trusted)
            ScriptConsent::Trust(script->get_string());
        editor.set_new_object(static_cast<G3D_Object*>(script), false, true);
        ASSERT_NE(Node(LSysDisplayTextHandler::gMetaClass_), nullptr);
        EXPECT_EQ(Text(IDC_LSYS_PROMPT), "Press run");
        EXPECT_FALSE(Visible(IDC_LSYS_VALUE));
        // The answer is "no" in both passes. The trusted script still has to run, which shows that
        // it went ahead without asking.
        gPageRunAnswer = false;
        Click(IDC_RUN_PAGE_SCRIPT);
        EXPECT_EQ(gPageRunAsked, trusted ? 0 : 1) << trusted;
        EXPECT_EQ(SceneHolds("made"), trusted) << trusted;
        EXPECT_EQ(ScriptText(), text);
        // Set back so that the next pass counts its own questions from 0.
        gPageRunAsked = 0;
    }
}

TEST_F(TextPages, MarkedObjectsAreLabelledByTheirClassAndADeletedOneIsLeftOut)
{
    auto* first = new G3D_Group;
    auto* named = new G3D_Group;
    auto* second = new G3D_Group;
    named->set_label("Named");
    for (G3D_Group* group : {first, named, second})
        G3D_Object::Scene()->insert(group);
    const std::string header = "PAGE=O;TYPE=OBJECT_TREE;PARAMETER=pO;PROMPT=Pick;ENDPAGE";
    auto* page = dynamic_cast<LSysObjectTreeParameterHandler*>(ShowPage("pO = \" \"", header, "O"));
    ASSERT_NE(page, nullptr);
    auto* tree = dynamic_cast<LSysObjectTreePage*>(Page());
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(Visible(IDC_LSYS_TREE_EXCLUDE));
    EXPECT_FALSE(Visible(IDC_LSYS_TREE_CAPTION));
    G3D_Object_List marks;
    for (G3D_Group* group : {first, named, second})
        marks.insert(group);
    tree->tree().set_marked_objects(marks);
    EXPECT_EQ(page->get_data(*tree), 1);
    // The class name is read from an object, so the expected text does not depend on how the class
    // is called.
    const std::string cls = first->getClassName();
    // The number is the position among the marked objects. `named` stands at position 1 and keeps
    // its own label, so `second` becomes number 2 and not 1.
    EXPECT_TRUE(Has("PARAMETERS pO = \"" + cls + "0|Named|" + cls + "2\";")) << ScriptText();
    // The invented name is also set on the object itself; a script could not find the object by it
    // otherwise.
    EXPECT_EQ(std::string(second->get_label()), cls + "2");

    // The value marks its objects when the page is shown again; one
    // deleted meanwhile is neither marked nor labelled.
    ASSERT_NE(ShowPage("pO = \" \"",
                       "PAGE=O;TYPE=OBJECT_TREE;PARAMETER=pO;DEFAULT=" + cls + "0|Named;ENDPAGE",
                       "O"),
              nullptr);
    auto* shown = dynamic_cast<LSysObjectTreeParameterHandler*>(editor.get_current_handler());
    ASSERT_NE(shown, nullptr);
    // Both names in DEFAULT were found in the scene, including the label that the first half of
    // the test gave to `first`.
    ASSERT_EQ(shown->marked.size(), 2u);
    // The object goes away while the page still has it marked, so the handler must notice this
    // before it reads a label.
    GStreamable::destroy(static_cast<GResponder*>(named));
    shown->set_data(*Page());
    shown->update_list();
    // The value is built again from the marks that are left, so "Named" drops out together with
    // the bar in front of it.
    EXPECT_EQ(shown->value.str(), cls + "0");
}

TEST_F(TextPages, APictureIsWrittenAsAQuotedFileName)
{
    mrvtest::ScratchFolder folder{"mrv-script-pages-"};
    // The comma and the blank in the name make the quotes necessary. No picture is stored under
    // this path, and the page still has to keep the name.
    const std::string path = folder.file("bark, old.bmp");
    const std::string header = "PAGE=Img;TYPE=IMAGE;PARAMETER=img;DEFAULT=" + path + ";ENDPAGE";
    LSysParameterHandler* page = ShowPage("img = \"none\", n = 1", header, "Img");
    ASSERT_NE(page, nullptr);
    auto* picture = dynamic_cast<ImageLocationPEPage*>(Page());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->get_filename().str(), path);
    EXPECT_EQ(page->get_data(*picture), 1);
    EXPECT_TRUE(Has("PARAMETERS img = \"" + path + "\", n = 1;")) << ScriptText();
    EXPECT_TRUE(ScriptParses(ScriptText())) << ScriptText();
}

TEST_F(TextPages, SceneObjectChoicesOfferTheLabelsOfTheirClass)
{
    for (const char* label : {"Rock", "Pond"})
    {
        auto* group = new G3D_Group;
        group->set_label(label);
        G3D_Object::Scene()->insert(group);
    }
    const std::string cls = G3D_Group().getClassName();
    struct Case
    {
        const char* what;
        std::string keys;
        const char* shown;
    };
    // OF_CLASS and KIND_OF give the same two groups here, and the script objects that ShowPage
    // adds to the scene appear in neither list. With neither key the list stays empty instead of
    // offering the whole scene.
    const Case cases[] = {
        {"exactly the class", "OF_CLASS=" + cls + ";DEFAULT=Pond;", "Pond* Rock "},
        {"the class or one derived", "KIND_OF=" + cls + ";", "Pond Rock "},
        {"no class", "", ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(ShowPage("pS = \" \"", HeaderPage("S", "3D_OBJECTS", "", c.keys), "S"), nullptr)
            << c.what;
        EXPECT_EQ(Selected(IDC_LSYS_ONE_CHOICE), c.shown) << c.what;
    }
}

TEST_F(TextPages, AWizardPageShowsItsTextAndWritesNothing)
{
    ASSERT_NE(ShowPage("pW = 1", "PAGE=W;TYPE=WIZARD;PROMPT=Breed variants;ENDPAGE", "W"), nullptr);
    const std::string before = ScriptText();
    EXPECT_EQ(Text(IDC_LSYS_PROMPT), "Breed variants");
    // The page has nothing to store, yet it answers 1, the same as a page whose values were taken.
    EXPECT_EQ(editor.get_current_handler()->get_data(*Page()), 1);
    EXPECT_EQ(ScriptText(), before);
}

// ---- variation channels --------------------------------------------------------------------

namespace
{
/// The float page "V" of a script whose value v has the bounds, and its
/// channels collected as the variations wizard collects them.
struct FloatChannelPage
{
    // The value goes into both the statement and the DEFAULT key, so the two agree at the start.
    // Channels are collected after the page is found; if it is not, `page` stays null and the
    // tests stop on it.
    explicit FloatChannelPage(const std::string& value, const std::string& keys = "MIN=0;MAX=10;")
        : pages(PagedScript("v = " + value, "PAGE=V;TYPE=FLOAT;PARAMETER=v;" + keys +
                                                "DEFAULT=" + value + ";ENDPAGE"))
    {
        page = pages.Named("V");
        if (page)
            page->collect_channels_with_subnodes();
    }
    // Reads the number from the script's current text and not from the page, so it sees what a
    // mutation has really written.
    float Value() { return std::stof(page->reread_parameter("v").str()); }
    ScriptPages pages;
    LSysParameterHandler* page = nullptr;
};
} // namespace

TEST(ScriptPageChannels, MutationsStayWithinTheLevelsShareOfTheWayToABound)
{
    FloatChannelPage five("5");
    ASSERT_NE(five.page, nullptr);
    ASSERT_EQ(five.page->channels().getCount(), 1);
    // A fixed seed makes the draws repeatable, so the limits below are met or missed in the same
    // way on each run.
    VariatorChannelInfo::SetSeed(140);
    const GString start = five.pages.script->get_string();
    float lowest = 10, highest = 0;
    for (int i = 0; i < 10000; ++i)
    {
        // Each mutation starts from 5 again. Without the reset the steps would add up and wander
        // out of the range being checked.
        five.pages.script->set_string(start);
        five.page->run_mutation();
        lowest = std::min(lowest, five.Value());
        highest = std::max(highest, five.Value());
    }
    // From 5 the way to either bound, 0 or 10, is 5, and the level allows half of it: 2.5 down to
    // 2.5 and 2.5 up to 7.5.
    EXPECT_GE(lowest, 2.5f);
    EXPECT_LE(highest, 7.5f);
    // Staying within the range would also be true of a value that hardly moves, so the draws must
    // get below 4 and above 6 as well.
    EXPECT_LT(lowest, 4.0f);
    EXPECT_GT(highest, 6.0f);
    // A value above its upper bound moves down whichever way is drawn.
    FloatChannelPage above("14", "MIN=0;MAX=20;");
    ASSERT_NE(above.page, nullptr);
    std::string text = above.pages.Text();
    // The value is written straight into the text because the page would hold it to its upper
    // bound of 20.
    ASSERT_TRUE(scriptheader::SetParameterValue(text, "v", "30", ""));
    for (int i = 0; i < 50; ++i)
    {
        above.pages.script->set_string(GString(text.c_str()));
        above.page->run_mutation();
        EXPECT_LE(above.Value(), 30.0f);
    }
    // A switched-off channel keeps its value.
    five.pages.script->set_string(start);
    five.page->channels().at(0)->enabled = false;
    five.page->run_mutation();
    EXPECT_EQ(five.pages.script->get_string().str(), start.str());
    // The seed is shared by all channels, so it is cleared for the tests that follow.
    VariatorChannelInfo::ClearSeed();
}

TEST(ScriptPageChannels, CrossbreedingAveragesTheVariantsValues)
{
    FloatChannelPage page("1");
    ASSERT_NE(page.page, nullptr);
    TGCollection<GString> variants(4, 4, true);
    // The average of 2, 4 and 9 is 5. The page's own value of 1 does not count; with it the result
    // would be 4.
    for (const char* value : {"2", "4", "9"})
    {
        std::string text = page.pages.Text();
        ASSERT_TRUE(scriptheader::SetParameterValue(text, "v", value, ""));
        variants.insert(new GString(text.c_str()));
    }
    GString target = page.pages.script->get_string();
    page.page->average_parameters(target, variants);
    EXPECT_NE(target.str().find("PARAMETERS v = 5.000000;"), std::string::npos) << target.str();
    // A variant that lacks the parameter leaves it as it was.
    variants.insert(new GString("OBJECT X END"));
    // The earlier average went into the copy `target`, so the script object still holds its first
    // text. One variant without v stops the whole average, and the other three are not averaged on
    // their own.
    GString unchanged = page.pages.script->get_string();
    const std::string before = unchanged.str();
    page.page->average_parameters(unchanged, variants);
    EXPECT_EQ(unchanged.str(), before);
}

TEST_F(NumberPages, AnAngleIsEnteredOnItsArrowEdit)
{
    LSysParameterHandler* page =
        ShowPage("pA = 1", HeaderPage("A", "AZIMUTH", "", "MIN=0;MAX=360;DEFAULT=45;"), "A");
    ASSERT_NE(page, nullptr);
    // The angle page uses the same control id as the plain number pages, so the control's class is
    // what tells them apart.
    ASSERT_NE(dynamic_cast<GArrowEdit*>(CWnd::FromHandlePermanent(Control(IDC_LSYS_VALUE)->m_hWnd)),
              nullptr);
    EXPECT_EQ(Number(IDC_LSYS_VALUE), 45);
    EXPECT_TRUE(Enter(IDC_LSYS_VALUE, "90"));
    EXPECT_TRUE(Has("PARAMETERS pA = 90.000000;")) << ScriptText();
    EXPECT_TRUE(Has("DEFAULT=90.000000;")) << ScriptText();
}

// ---- the script handler's commands -----------------------------------------------------------

namespace
{
/// A script building a skeleton labelled "made", or nothing.
std::string PreviewedScript(bool builds)
{
    // The constructor never reads pV. Writing a new value therefore changes the text, and with it
    // what has to be trusted, but not what the script builds.
    return "//TARGET=LS_SCRIPT\nOBJECT T\nPARAMETERS pV = 1;\nCONSTRUCTOR\n" +
           std::string(builds ? "STAY_RESIDENT; VAR s = NEW(\"Skeleton\"); RENAME id = s, "
                                "string = \"made\"; SET_OUTPUT id = s;\n"
                              : "VAR q = 0;\n") +
           "END\nEND\n// PAGE=V;TYPE=FLOAT;PARAMETER=pV;MIN=0;MAX=10;DEFAULT=1;ENDPAGE\n";
}

class ScriptCommands : public TextPages
{
protected:
    // The ambient light is global and may be left over from another test. Black makes the scene
    // unlit, which is the state in which a preview adds its own light.
    ScriptCommands() { LightSource::Ambient(GFColor(0, 0, 0)); }
    /// The script object of the scene, its own handler current.
    LScriptEditorHandler* ShowScript(const std::string& text, bool trusted)
    {
        // Trust is given to the string the object returns and comes before its handler is shown.
        // The result is null when the shown handler is of another class.
        script = new LScriptComponent(GString(text));
        script->set_label("Growing");
        G3D_Object::Scene()->insert(script);
        if (trusted)
            ScriptConsent::Trust(script->get_string());
        return dynamic_cast<LScriptEditorHandler*>(
            Show(*static_cast<G3D_Object*>(script), LScriptEditorHandler::gMetaClass_));
    }
    std::vector<UniformLightSource3D*> Lights()
    {
        std::vector<UniformLightSource3D*> lights;
        // Collects the lights from the whole scene, so a second light added by a later preview
        // would be seen; g_cast gives null for objects of other classes.
        for (Scene_Iterator it(true); it(); ++it)
            if (auto* light = g_cast<UniformLightSource3D>(it.object()))
                lights.push_back(light);
        return lights;
    }
    /// The labels on the preview window's rendering list.
    std::string Previewed()
    {
        // Without a window or a viewport the result is an empty string, so a test can compare the
        // state before and after a command even if nothing was shown.
        GProjection* window = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = window ? window->get_viewport() : nullptr;
        std::string out;
        if (!port)
            return out;
        // This is the list the viewport renders from, so it can hold objects that are not in the
        // scene. Ones without a label show up as "?".
        G3D_ObjectListToRender list;
        port->get_rendering_list(list);
        for (long i = 0; i < list.getCount(); ++i)
            if (auto* object = g_cast<G3D_Object>(list.at(i)))
                out += std::string(object->get_label() ? object->get_label() : "?") + " ";
        return out;
    }
};
} // namespace

TEST_F(ScriptCommands, APreviewShowsTheOutputAloneAndLightsAnUnlitSceneOnce)
{
    // Building nothing changes neither the scene nor the preview.
    LScriptEditorHandler* nothing = ShowScript(PreviewedScript(false), true);
    ASSERT_NE(nothing, nullptr);
    const long count = G3D_Object::Scene()->getCount();
    GEditorHandler::GetPreviewWnd(1);
    const std::string shown = Previewed();
    Command(*nothing, ID_PE_SHOW_PREVIEW);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), count);
    EXPECT_TRUE(Lights().empty());
    EXPECT_EQ(RGB_Color(ShadingLight::Ambient()), RGB_Color(0, 0, 0));
    EXPECT_EQ(Previewed(), shown);

    LScriptEditorHandler* handler = ShowScript(PreviewedScript(true), true);
    ASSERT_NE(handler, nullptr);
    // The second preview finds the light added by the first and must not add another, so the count
    // is 1 both times.
    for (int preview = 0; preview < 2; ++preview)
    {
        Command(*handler, ID_PE_SHOW_PREVIEW);
        const std::vector<UniformLightSource3D*> lights = Lights();
        ASSERT_EQ(lights.size(), 1u) << preview;
        EXPECT_EQ(lights[0]->get_center(), Vector3D(10, 10, 10));
        EXPECT_EQ(lights[0]->getLightColor(), RGB_Color(255, 255, 255));
        EXPECT_FLOAT_EQ(ShadingLight::Ambient().red, 0.3f);
        EXPECT_FLOAT_EQ(ShadingLight::Ambient().blue, 0.3f);
        // The skeleton is on the preview's list but not in the scene, so a preview leaves no built
        // objects behind for the user.
        EXPECT_FALSE(SceneHolds("made"));
        EXPECT_EQ(Previewed(), "made ");
    }
    EXPECT_EQ(gPageRunAsked, 0);
}

TEST_F(ScriptCommands, AnUntrustedPreviewAsksOnceAndAValueWrittenAfterRunAsksNoMore)
{
    LScriptEditorHandler* handler = ShowScript(PreviewedScript(true), false);
    ASSERT_NE(handler, nullptr);
    gPageRunAnswer = false;
    GEditorHandler::GetPreviewWnd(1);
    const std::string shown = Previewed();
    Command(*handler, ID_PE_SHOW_PREVIEW);
    EXPECT_EQ(gPageRunAsked, 1);
    // After a "no" the preview shows what it did before, and the light is not added either, as
    // nothing was run.
    EXPECT_EQ(Previewed(), shown);
    EXPECT_TRUE(Lights().empty());

    gPageRunAnswer = true;
    Command(*handler, ID_PE_SHOW_PREVIEW);
    // The count covers the whole test: the earlier "no" was not remembered, so the second preview
    // asks again.
    EXPECT_EQ(gPageRunAsked, 2);
    EXPECT_EQ(Previewed(), "made ");
    auto* page = dynamic_cast<LSysParameterHandler*>(Node(LSysFloatParameterHandler::gMetaClass_));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Enter(IDC_LSYS_VALUE, "4"));
    ASSERT_TRUE(Has("pV = 4.000000;"));
    // Looking up the float page made it the current one, so the script's handler is fetched again
    // before its command is sent.
    handler = dynamic_cast<LScriptEditorHandler*>(Node(LScriptEditorHandler::gMetaClass_));
    ASSERT_NE(handler, nullptr);
    Command(*handler, ID_PE_SHOW_PREVIEW);
    // Still 2 after a third preview: the "yes" has made the text trusted, and the write of pV = 4
    // passed that on to the new text.
    EXPECT_EQ(gPageRunAsked, 2);
}

TEST_F(ScriptCommands, DuplicateCopiesUnderTheNameAndDeleteKeepsACancelledObject)
{
    G3D_Group* parent = new G3D_Group;
    G3D_Object::Scene()->insert(parent);
    script = new LScriptComponent(GString(PreviewedScript(false)));
    script->set_label("Growing");
    parent->insert(script);
    LScriptEditorHandler handler;
    handler.set_object(static_cast<G3D_Object*>(script));
    std::string proposed;
    // The second function opens the dialog and does not return until it closes; the first one acts
    // inside it meanwhile.
    auto typed = mrvtest::ActInDialog(
        [&](HWND box)
        {
            char text[64] = {};
            // The proposed name is read before it is replaced, so the test sees what the user
            // would have been offered.
            GetDlgItemText(box, IDC_GV_INPUT_TEXT, text, sizeof text);
            proposed = text;
            SetDlgItemText(box, IDC_GV_INPUT_TEXT, "Copy");
            // Posted and not sent, so OK is handled after this function has returned and not in
            // the middle of it.
            PostMessage(box, WM_COMMAND, IDOK, 0);
        },
        [&]
        {
            handler.On3DOCopy();
            return true;
        });
    ASSERT_TRUE(typed.opened);
    EXPECT_EQ(proposed, "Growing");
    auto* copy = dynamic_cast<LScriptComponent*>(parent->find_sub_object("Copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, script);
    EXPECT_EQ(copy->G3D_Object::get_owner(), parent);
    EXPECT_EQ(copy->get_string().str(), ScriptText());

    // Without a parent nothing is asked and nothing made.
    LScriptComponent loose{GString(PreviewedScript(false))};
    LScriptEditorHandler looseHandler;
    looseHandler.set_object(static_cast<G3D_Object*>(&loose));
    // Should a dialog open after all, it is confirmed at once, so the test fails on `opened`
    // instead of hanging.
    auto none = mrvtest::ActInDialog([](HWND box) { PostMessage(box, WM_COMMAND, IDOK, 0); },
                                     [&]
                                     {
                                         looseHandler.On3DOCopy();
                                         return true;
                                     });
    EXPECT_FALSE(none.opened);

    // A cancelled question keeps the object; a yes condemns it.
    {
        const mrvtest::MessageBoxAnswer no(IDNO);
        handler.On3DODelete();
    }
    EXPECT_FALSE(script->G3D_Object::isCondemned());
    EXPECT_EQ(script->G3D_Object::get_owner(), parent);
    // A "yes" may destroy the object at once or only mark it, so it is watched through a weak
    // pointer. The fixture's raw pointer is cleared first and cannot be left dangling.
    const LSysWeakPointer<LScriptComponent, G3D_Object> doomed = script;
    script = nullptr;
    {
        const mrvtest::MessageBoxAnswer yes(IDYES);
        handler.On3DODelete();
    }
    EXPECT_TRUE(!doomed.get() || doomed->G3D_Object::isCondemned());
    // Deleting the script must not take the copy along, even though both hang under the same
    // parent.
    EXPECT_EQ(copy->G3D_Object::get_owner(), parent);
}

// ---- variations of a script ------------------------------------------------------------------

namespace
{
/// A script whose WIZARD page W holds the float page V of v = `value` in
/// [0, 10], and a variator made on W with the wizard's ten samples.
struct ScriptVariations
{
    explicit ScriptVariations(const std::string& value = "5", const char* wizard = "W")
        : pages(PagedScript("v = " + value,
                            "PAGE=W;TYPE=WIZARD;PROMPT=Breed;ENDPAGE PAGE=V;TYPE=FLOAT;PARENT=W;"
                            "PARAMETER=v;MIN=0;MAX=10;DEFAULT=" +
                                value + ";ENDPAGE"))
    {
        LSysParameterHandler* page = pages.Named("W");
        if (page)
            page->page_name = GString(wizard);
        // The variator looks for the page by name among pages of its own. A page renamed to "Gone"
        // just before has no counterpart there, and the variator's `focus` stays null.
        variator = std::make_unique<LSysVariator>(page);
        variator->init_variants_storage(VariationsWizard::kSlots);
        // The channels as the wizard's channel tree gathers them.
        variator->collect_nodes();
        for (long i = 0; i < variator->nodes().getCount(); ++i)
            variator->nodes().at(i)->collect_channels_with_subnodes();
        // The order matters: the nodes are gathered first, then each collects its channels, and
        // the variator takes them over last. Earlier it would find none.
        variator->collect_channels(variator->channels());
    }
    /// The value of v in the sample's text.
    std::string Value(int slot) const
    {
        // Cuts out what stands between "v = " and the next semicolon: "PARAMETERS v = 5;" gives
        // "5". This works because v is the last parameter of the list. A text without v gives an
        // empty string.
        const std::string text = variator->variants[slot].str();
        const size_t at = text.find("v = ");
        return at == std::string::npos ? "" : text.substr(at + 4, text.find(';', at) - at - 4);
    }
    // Declared first, so the script and its pages are still alive while the variator made from
    // them is destroyed.
    ScriptPages pages;
    std::unique_ptr<LSysVariator> variator;
};
} // namespace

TEST(ScriptVariations, ChildrenStayWithinTheLevelsShareAndTheCurrentSampleIsNotOverwritten)
{
    RegistryManager::get().Initialize("Velmark", "ParameterPages");
    RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    ScriptVariations five;
    ASSERT_NE(five.variator->focus.get(), nullptr);
    // The wizard page's constant channel and the float's.
    ASSERT_EQ(five.variator->channels().getCount(), 2);
    VariatorChannelInfo* v = five.variator->channels().at(1);
    ASSERT_EQ(v->name.str(), "v");
    ASSERT_GE(five.variator->variants.getCount(), VariationsWizard::kSlots);
    VariatorChannelInfo::SetSeed(114);
    ScriptConsent::Trust(five.pages.script->get_string());
    for (int child = 1; child <= VariationsWizard::kSamples; ++child)
    {
        // Each child is bred from the current sample, which stays at 5, so the range of 2.5 to 7.5
        // is the same for all of them.
        five.variator->run_mutation(VariationsWizard::kCurrent, child);
        const float value = std::stof(five.Value(child));
        EXPECT_GE(value, 2.5f) << child;
        EXPECT_LE(value, 7.5f) << child;
        // The comparison is of text: a written value has six decimals, so even a draw of exactly 5
        // would read "5.000000". An equal text would mean that nothing was written.
        EXPECT_NE(five.Value(child), "5") << child;
        // A variant bred from a trusted text stays trusted.
        EXPECT_TRUE(ScriptConsent::IsTrusted(five.variator->variants[child])) << child;
    }
    for (int to : {0, VariationsWizard::kCurrent})
    {
        // Slot 0 and the current one are not places for a child, so both still read "5" after
        // being named as the target.
        five.variator->run_mutation(VariationsWizard::kCurrent, to);
        EXPECT_EQ(five.Value(to), "5") << to;
    }
    five.variator->set_as_current(3);
    EXPECT_EQ(five.Value(VariationsWizard::kCurrent), five.Value(3));

    // A switched-off channel keeps its value in children and crosses.
    v->enabled = false;
    // The current sample now holds the value of sample 3. Slot 1 had a value of its own and must
    // end up with this one, so with the channel off the text is still copied, just not varied.
    const std::string current = five.Value(VariationsWizard::kCurrent);
    five.variator->run_mutation(VariationsWizard::kCurrent, 1);
    EXPECT_EQ(five.Value(1), current);
    int crossed[] = {2, 4};
    five.variator->crossbreed(crossed, 2, VariationsWizard::kCurrent);
    EXPECT_EQ(five.Value(VariationsWizard::kCurrent), current);
    VariatorChannelInfo::ClearSeed();
}

TEST(ScriptVariations, CrossingAveragesTheChosenSamplesIntoTheCurrentOne)
{
    ScriptVariations samples;
    ASSERT_NE(samples.variator->focus.get(), nullptr);
    // Three slots get their own values, and the others keep 5. The average is (2 + 4 + 9) / 3 = 5,
    // and the six decimals of "5.000000" tell it from the "5" the current slot started with.
    const struct
    {
        int slot;
        const char* value;
    } set[] = {{1, "2"}, {2, "4"}, {5, "9"}};
    for (const auto& s : set)
    {
        std::string text = samples.variator->variants[s.slot].str();
        ASSERT_TRUE(scriptheader::SetParameterValue(text, "v", s.value, ""));
        samples.variator->variants[s.slot] = GString(text.c_str());
    }
    int chosen[] = {1, 2, 5};
    samples.variator->crossbreed(chosen, 3, VariationsWizard::kCurrent);
    EXPECT_EQ(samples.Value(VariationsWizard::kCurrent), "5.000000");
    EXPECT_TRUE(ScriptParses(samples.variator->variants[VariationsWizard::kCurrent].str()));
}

TEST(ScriptVariations, SamplesLeaveAsScriptObjectsAndDroppedScriptsBecomeSamples)
{
    ScriptVariations samples;
    ASSERT_NE(samples.variator->focus.get(), nullptr);
    std::string third = samples.variator->variants[3].str();
    ASSERT_TRUE(scriptheader::SetParameterValue(third, "v", "3", ""));
    samples.variator->variants[3] = GString(third.c_str());
    // The caller owns the object it gets, so it is held in a unique_ptr.
    std::unique_ptr<GStreamable> dragged(samples.variator->get_draggable(3));
    auto* script = dynamic_cast<LScriptComponent*>(dragged.get());
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->G3D_Object::get_label(), "LSystem_3");
    EXPECT_EQ(script->get_string().str(), third);
    // The slots run from 0 to 9, so 10 is the first number outside them. It gives no object here
    // and is refused as a drop target below.
    EXPECT_EQ(samples.variator->get_draggable(10), nullptr);

    LScriptComponent dropped{GString(PagedScript("v = 8", "PAGE=V;TYPE=FLOAT;ENDPAGE"))};
    EXPECT_TRUE(samples.variator->take_variant(&dropped, 5));
    // The dropped text is taken over as it is, although its header differs from that of the other
    // samples.
    EXPECT_EQ(samples.variator->variants[5].str(), dropped.get_string().str());
    EXPECT_FALSE(samples.variator->take_variant(&dropped, 10));
    // Nothing dragged, or not a copy, is refused.
    EXPECT_EQ(samples.variator->OnDragOver(nullptr, 0, 5), 0u);
    EXPECT_FALSE(samples.variator->OnDrop(nullptr, 1, 5));
}

TEST(ScriptVariations, SideViewsLookAtTheCentreFromTenAway)
{
    ScriptVariations samples;
    const Vector3D centre(1, 2, 3);
    // The eye lies ten units from the centre against the viewing direction: for view 1, (1, 2, 3)
    // minus 10 times (0, 1, 0) is (1, -8, 3). Views 5 and 6 look along z, so their up vector is y;
    // z would be parallel to the view.
    const struct
    {
        int view;
        Vector3D eye, direction, up;
    } views[] = {
        {1, {1, -8, 3}, {0, 1, 0}, {0, 0, 1}},
        {5, {1, 2, 13}, {0, 0, -1}, {0, 1, 0}},
        {6, {1, 2, -7}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const auto& v : views)
    {
        CameraParameters_Info camera;
        samples.variator->get_camera_info(camera, v.view, centre);
        EXPECT_EQ(camera.position, v.eye) << v.view;
        EXPECT_EQ(camera.normal, v.direction) << v.view;
        EXPECT_EQ(camera.up, v.up) << v.view;
        EXPECT_FLOAT_EQ(camera.height, 1.0f);
    }
    EXPECT_EQ(samples.variator->get_view_names().getCount() >= 7, true);
    // The names are indexed by view number, so entry 5 names the view above that looks straight
    // down from z = 13.
    EXPECT_EQ(samples.variator->get_view_names()[5].str(), "Top");
    EXPECT_EQ(samples.variator->get_renderer_names()[4].str(), "Preview qty");
}

TEST(ScriptVariations, AWizardPageWithoutItsCopyGivesAVariatorThatDoesNothing)
{
    ScriptVariations lost("5", "Gone");
    EXPECT_EQ(lost.variator->focus.get(), nullptr);
    EXPECT_EQ(lost.variator->nodes().getCount(), 0);
    EXPECT_EQ(lost.variator->variants.getCount(), 0);
    // There are no variants at all here, so each slot number is out of range. The calls must
    // return without touching the empty collection.
    lost.variator->run_mutation(9, 1);
    int chosen[] = {0};
    lost.variator->crossbreed(chosen, 1, 9);
    lost.variator->set_as_current(1);
    EXPECT_EQ(lost.variator->get_draggable(0), nullptr);
    EXPECT_EQ(lost.variator->get_picture(0, 4, 1, false), nullptr);
}

namespace
{
/// A quad whose far corner lies at (w, w), the float page V of w below
/// the WIZARD page W. It wears a copy of the material of the scene's
/// object "Paint" (none without one: a mesh of its own has no material).
const char kBredQuad[] =
    "//TARGET=LS_SCRIPT\nOBJECT Quad\nPARAMETERS w = 1.5;\nCONSTRUCTOR\n"
    "STAY_RESIDENT; VAR m = NEW(\"Mesh\", 2, 2);\n"
    "SET_VERTEX id = m, s = 0, t = 0, x = 0, y = 0, z = 0;\n"
    "SET_VERTEX id = m, s = 1, t = 0, x = 1, y = 0, z = 0;\n"
    "SET_VERTEX id = m, s = 0, t = 1, x = 0, y = 1, z = 0;\n"
    "SET_VERTEX id = m, s = 1, t = 1, x = w, y = w, z = 0;\n"
    "SET_MATERIAL id = m, material = GET_MATERIAL(HANDLE(\"Paint\"), 0); SET_OUTPUT id = m;\n"
    "END\nEND\n"
    "// PAGE=W;TYPE=WIZARD;PROMPT=Breed quads;ENDPAGE\n"
    "// PAGE=V;TYPE=FLOAT;PARENT=W;PARAMETER=w;MIN=0.5;MAX=3;DEFAULT=1.5;ENDPAGE\n";

/// The pixels of a sample brighter than the preview's background: the
/// lit side of the quad.
long LitPixels(const PixelMap& picture)
{
    constexpr int kBrighterThanBackground = 120;
    long lit = 0;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            // The brightest of the three channels decides, so a coloured pixel counts even when
            // its other channels are dark. The comparison adds 1 or 0.
            lit += std::max({c.red, c.green, c.blue}) > kBrighterThanBackground;
        }
    return lit;
}
} // namespace

TEST_F(ScriptCommands, TheWizardPageBreedsTenPicturesOfTheScriptAfterTheConsentQuestion)
{
    // The light and the ambient the script's own preview would add; the
    // wizard adds none.
    G3D_Object::Scene()->insert(new UniformLightSource3D(UniformLightSource3D::Parallel,
                                                         Vector3D(10, 10, 10), Vector3D(0, 0, 0),
                                                         RGB_Color(255, 255, 255), 1.0));
    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.3f));
    // The quad's script fetches its material from the object labelled "Paint", so this object has
    // to be in the scene before the script first runs.
    auto* paint = new BilinearMesh(2, 2);
    paint->set_label("Paint");
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new PhongPhotometricShader(0.3f, 1.0f, 0.2f, 1.0f));
    material->insert(new ConstantColorShader(RGB_Color(230, 200, 120)));
    paint->new_shaders(material, true);
    G3D_Object::Scene()->insert(paint);
    script = new LScriptComponent(GString(kBredQuad));
    G3D_Object::Scene()->insert(script);
    editor.set_new_object(static_cast<G3D_Object*>(script), false, true);
    ASSERT_NE(Node(LSysWizardHandler::gMetaClass_), nullptr);
    // "Don't run" opens no wizard.
    gPageRunAnswer = false;
    Click(IDC_LSYS_RUN_WIZARD);
    EXPECT_EQ(gPageRunAsked, 1);
    // The wizard is a window of its own and is looked up by its title, so finding none shows that
    // the refusal came before it was opened.
    EXPECT_EQ(FindWindow(nullptr, "Variations Wizard"), nullptr);

    gPageRunAnswer = true;
    Click(IDC_LSYS_RUN_WIZARD);
    HWND found = FindWindow(nullptr, "Variations Wizard");
    ASSERT_NE(found, nullptr);
    auto* wizard = dynamic_cast<VariationsWizard*>(CWnd::FromHandlePermanent(found));
    ASSERT_NE(wizard, nullptr);
    // The wizard switches its channels on by a posted command.
    mrvtest::PumpPendingMessages();
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's click would cause is sent by hand.
    const auto choose = [&](unsigned id, int index)
    {
        CWnd* box = wizard->GetDlgItem(int(id));
        ASSERT_NE(box, nullptr);
        box->SendMessage(CB_SETCURSEL, WPARAM(index), 0);
        wizard->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(box->m_hWnd));
    };
    choose(IDC_VW_RENDERING, 4); // "Preview qty"
    wizard->make_step_from(VariationsWizard::kCurrent);
    choose(IDC_VW_VIEW, 5); // "Top": every picture again
    int shown = 0;
    for (int slot = 0; slot < VariationsWizard::kSlots; ++slot)
        if (const PixelMap* picture = wizard->view(slot).map())
        {
            ++shown;
            // The lit quad covers a good part of its picture.
            EXPECT_GT(LitPixels(*picture), picture->get_width() * picture->get_height() / 20)
                << slot;
        }
    // Slots without a picture are skipped in the loop, so this count is what makes sure that none
    // was missing.
    EXPECT_EQ(shown, VariationsWizard::kSlots);
    auto* variator = dynamic_cast<LSysVariator*>(wizard->variator());
    ASSERT_NE(variator, nullptr);
    int bred = 0;
    // Slot 0 keeps the text the wizard started with, and each child is compared with it.
    for (int slot = 1; slot <= VariationsWizard::kSamples; ++slot)
        bred += variator->variants[slot].str() != variator->variants[0].str();
    EXPECT_EQ(bred, VariationsWizard::kSamples);
    // The script the wizard started on keeps its text.
    EXPECT_EQ(ScriptText(), kBredQuad);
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(found, "growscript-variations.png"));
    wizard->DestroyWindow();
}

TEST_F(ScriptCommands, TheOptionsChooseWhetherASampleLeavesAsScriptOrAsItsObject)
{
    // Building the object runs the script, so the text is trusted beforehand and no question comes
    // up.
    ScriptConsent::Trust(GString(kBredQuad));
    ScriptPages pages(kBredQuad);
    LSysVariator variator(pages.Named("W"));
    ASSERT_NE(variator.focus.get(), nullptr);
    variator.init_variants_storage(VariationsWizard::kSlots);
    std::string caption;
    // Neither checked nor unchecked, so the value found below must have been read from the dialog.
    int checked = -1;
    auto chosen = mrvtest::ActInDialog(
        [&](HWND box)
        {
            char text[64] = {};
            GetWindowText(box, text, sizeof text);
            caption = text;
            checked = int(IsDlgButtonChecked(box, IDC_LSYS_EXPORT_LSYSTEM));
            CheckRadioButton(box, IDC_LSYS_EXPORT_LSYSTEM, IDC_LSYS_EXPORT_OBJECT,
                             IDC_LSYS_EXPORT_OBJECT);
            PostMessage(box, WM_COMMAND, IDOK, 0);
        },
        [&]
        {
            variator.custom_options_dialog();
            return true;
        });
    ASSERT_TRUE(chosen.opened);
    EXPECT_EQ(caption, "LSystem Variator Options");
    EXPECT_EQ(checked, BST_CHECKED);
    EXPECT_FALSE(variator.export_lsystem);
    // The sample now leaves as the mesh its script builds.
    GStreamable* dragged = variator.get_draggable(2);
    auto* mesh = g_cast<G3D_Object>(dragged);
    ASSERT_NE(mesh, nullptr);
    // A script component would pass the cast above as well, so this check tells the built mesh
    // from the script.
    EXPECT_EQ(dynamic_cast<LScriptComponent*>(mesh), nullptr);
    // The sample was handed over to the caller, who has to destroy it.
    GStreamable::Destroy(dragged);
}
