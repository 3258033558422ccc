// maxlink60 in the stand-in 3ds Max, with the application's side of the
// link on a thread of its own: the exports, connecting, the codes, the
// time sliders, the object list, the animation export and its import.
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/MixCodes.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/module.h"

#include <cmath>

using namespace maxtest;
using namespace mix;

namespace
{
TEST(MaxLinkLibrary, AnswersThroughItsExportsAndListsTheHiddenUtility)
{
    MaxWithLink max("maxlink-exports");
    ASSERT_TRUE(max.loaded);
    EXPECT_EQ(max.info.description, "MV communication utility (Velmark)");
    EXPECT_EQ(max.info.classCount, 5);
    EXPECT_EQ(max.info.version, 0x17700D00ul);
    ASSERT_EQ(max.info.classes.size(), 5u);
    ClassDesc* utility = max.info.classes[0];
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(utility->IsPublic(), 0);
    EXPECT_EQ(utility->SuperClassID(), UTILITY_CLASS_ID);
    EXPECT_EQ(utility->ClassID(), Class_ID(0x0C922935, 0x1CFB758B));
    EXPECT_STREQ(utility->Category(), "MRV Commucation");
    EXPECT_STREQ(utility->ClassName(), "MRV Communication Utility");
    HMODULE module = GetModuleHandleA((max.folder / "maxlink60.so").string().c_str());
    auto classAt = reinterpret_cast<ClassDesc* (*)(int)>(GetProcAddress(module, "LibClassDesc"));
    ASSERT_NE(classAt, nullptr);
    EXPECT_EQ(classAt(5), nullptr);
    // The Communication Panel is the utility's page.
    EXPECT_EQ(max.host.Pages().size(), 1u);
}
} // namespace
