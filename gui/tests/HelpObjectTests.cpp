// Help ids of help objects: the special-build number of the module's
// version block goes into bits 20 and up.
#include "gui/tests/data/GuiTest.h"

#include "gui/GHelp.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/version.h"

#include <gtest/gtest.h>

namespace
{
constexpr unsigned long kId = 0x1234;

class HelpObjectSpecialBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HRSRC r = FindResourceA(self_, MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION);
        ASSERT_TRUE(r);
        original_ = Entry(r);
    }
    void TearDown() override { MrvRegisterResources(self_, &original_, 1); }

    /// Puts variant `id` of the version block in the place of the program's.
    void Use(WORD id)
    {
        HRSRC r = FindResourceA(self_, MAKEINTRESOURCE(id), RT_VERSION);
        ASSERT_TRUE(r) << id;
        MrvResourceEntry e = Entry(r);
        MrvRegisterResources(self_, &e, 1);
    }

    MrvResourceEntry Entry(HRSRC r) const
    {
        return {RT_VERSION, MAKEINTRESOURCE(VS_VERSION_INFO), LockResource(LoadResource(self_, r)),
                SizeofResource(self_, r)};
    }

    HINSTANCE self_ = GetModuleHandleA(nullptr);
    MrvResourceEntry original_{};
};

TEST_F(HelpObjectSpecialBuild, NumberOfTheFirstTranslationGoesAboveBit20)
{
    EXPECT_EQ(GHelpObject(&self_, kId).GetHelpID(), kId | (12ul << 20));
    struct Case
    {
        WORD variant;
        unsigned long id;
    };
    const Case cases[] = {
        {IDV_TEST_HEX, kId | (0x1Ful << 20)},
        {IDV_TEST_OCTAL, kId | (15ul << 20)},
        {IDV_TEST_LETTERS, kId},
        {IDV_TEST_NONE, kId},
        {IDV_TEST_SECOND, kId},
        // Help ids have 32 bits: the build number's high bits fall away.
        {IDV_TEST_LARGE, kId | (1ul << 20)},
    };
    for (const Case& c : cases)
    {
        Use(c.variant);
        EXPECT_EQ(GHelpObject(&self_, kId).GetHelpID(), c.id) << c.variant;
    }
}

TEST_F(HelpObjectSpecialBuild, ModulesWithoutNumberGiveThePlainId)
{
    EXPECT_EQ(GHelpObject(nullptr, kId).GetHelpID(), kId);
    HINSTANCE none = nullptr;
    EXPECT_EQ(GHelpObject(&none, kId).GetHelpID(), kId);
    // The library of the help objects has no version block.
    HINSTANCE gui =
        MrvModuleOfAddress(reinterpret_cast<const void*>(&GHelp::TranslateWinHelpCmdToHTMLHelpCmd));
    ASSERT_TRUE(gui);
    ASSERT_NE(gui, self_);
    EXPECT_EQ(GHelpObject(&gui, kId).GetHelpID(), kId);
    // Nor is a module that is not one.
    HINSTANCE bogus = reinterpret_cast<HINSTANCE>(&self_);
    EXPECT_EQ(GHelpObject(&bogus, kId).GetHelpID(), kId);
    EXPECT_EQ(GHelpObject().GetHelpID(), 10031ul);
}
} // namespace
