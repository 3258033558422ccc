// Plug-in name tables.
#include "gui/tests/GuiTestSupport.h"

#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"

#include <gtest/gtest.h>

namespace
{
struct Meta
{
    explicit Meta(const char* name)
        : type(name), meta(nullptr, type, name, nullptr, nullptr, &GRTTIObject::gMetaClass_)
    {
    }
    ::type_info type;
    GMetaClass meta;
};

class NamesMapperTest : public ::testing::Test
{
protected:
    void SetUp() override { NamesMapper::Reset(); }
    void TearDown() override { NamesMapper::Reset(); }
};
} // namespace

TEST_F(NamesMapperTest, ReadsConsecutiveStringsUpToOneOfAnotherForm)
{
    Meta a("NmA"), b("NmB"), c("NmC"), plain("NmPlain");
    NamesMapper::Initialize(64500u);
    EXPECT_STREQ(NamesMapper::user_name_for(a.meta), "First Class");
    EXPECT_STREQ(NamesMapper::user_name_for(&b.meta), "Second Class"); // blanks stripped
    EXPECT_STREQ(NamesMapper::category_name_for(a.meta), "Test Category");
    EXPECT_STREQ(NamesMapper::category_name_for(&b.meta), "Test Category"); // no blank after ","
    // Reading ended at the plain caption of 64502.
    EXPECT_STREQ(NamesMapper::user_name_for(c.meta), "NmC");
    EXPECT_STREQ(NamesMapper::user_name_for(plain.meta), "NmPlain");
    EXPECT_STREQ(NamesMapper::category_name_for(plain.meta), "");
    // Categories of categories.
    EXPECT_STREQ(NamesMapper::category_name_for(CString("Underwater Media")),
                 NamesMapper::globalShadersCategory);

    // Reading the table again changes no answer.
    NamesMapper::Initialize(64500u);
    EXPECT_STREQ(NamesMapper::user_name_for(a.meta), "First Class");
    EXPECT_STREQ(NamesMapper::category_name_for(b.meta), "Test Category");
    EXPECT_STREQ(NamesMapper::ClassNameFor("First Class"), "");
}

TEST_F(NamesMapperTest, EntryGrammarEdges)
{
    struct Case
    {
        const char* entry;
        const char* cls;
        const char* user;
        const char* category;
    };
    const Case cases[] = {
        // "=(" at the first character makes no name string.
        {"=(Nothing)", "NmX", "NmX", ""},
        // The key is found after a colon or an underscore, not after a letter.
        {"ns::NmT=(Scoped)", "NmT", "Scoped", ""},
        {"Big_NmU=(Underscored)", "NmU", "Underscored", ""},
        {"XNmV=(Prefixed)", "NmV", "NmV", ""},
        {"NmW=(Open to the end", "NmW", "Open to the end", ""},
        {"[AreaModifier]:HIDDEN;", "AreaModifier", "AreaModifier", "HIDDEN"},
        {"[]:Postprocess Utility Shaders;", "Postprocess Utility Shaders", "", ""},
        {"[NmY, NmZ]:  Spaced  ;", "NmZ", "NmZ", "Spaced"},
        {"[NmQ]:Unterminated", "NmQ", "NmQ", ""},
    };
    for (const Case& c : cases)
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(c.entry));
        Meta m(c.cls);
        if (*c.user)
        {
            EXPECT_STREQ(NamesMapper::user_name_for(m.meta), c.user) << c.entry;
        }
        EXPECT_STREQ(NamesMapper::category_name_for(m.meta), c.category) << c.entry;
    }
}

TEST_F(NamesMapperTest, AMetaClassAskedAboutBeforeItsConstructionHasNoName)
{
    // Static storage before its constructor has run: all zero.
    alignas(GMetaClass) static const unsigned char unbuilt[sizeof(GMetaClass)] = {};
    const auto* meta = reinterpret_cast<const GMetaClass*>(unbuilt);
    NamesMapper::Initialize(CString("NmR=(Named)"));
    EXPECT_STREQ(NamesMapper::user_name_for(meta), "");
    EXPECT_STREQ(NamesMapper::category_name_for(meta), "");
}

// What a person reads for a class: the table's name, else the words of the
// class name, never the name as code spells it.
TEST_F(NamesMapperTest, AReadableNameIsTheTablesElseTheClassNameInWords)
{
    Meta named("NmNamedLayer"), cell("FuzzyCell"), scene("G3D_Scene"), prefixed("GSelectableAll"),
        line("ProjectableBrokenLine3D");
    NamesMapper::Initialize(CString("NmNamedLayer=(Moon and Halo)"));
    const struct
    {
        const GMetaClass& meta;
        const char* shown;
    } cases[] = {{named.meta, "Moon and Halo"},
                 {cell.meta, "Fuzzy Cell"},
                 {scene.meta, "Scene"},
                 {prefixed.meta, "Selectable All"},
                 {line.meta, "Projectable Broken Line3D"}};
    for (const auto& c : cases)
        EXPECT_STREQ(NamesMapper::readable_name_for(&c.meta), c.shown) << c.meta.getName();
    EXPECT_STREQ(NamesMapper::readable_name_for(nullptr), "");
}
