// The plug-in's filter by its registered name, and its string table.
#include "plugins/Focusblur/DOF2Filter.h"
#include "plugins/Focusblur/FocusblurModule.h"

#include "platform/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Reads a string of the plug-in's own module. An id without a string gives an empty result, since
// LoadStringA then returns 0.
std::string LoadText(UINT id)
{
    char text[512] = "";
    const int n = LoadStringA(g_hFocusblurModule, id, text, sizeof text);
    // The count leaves out the terminating zero, so it is the length of the text itself.
    return std::string(text, size_t(n > 0 ? n : 0));
}
} // namespace

TEST(FocusblurFrame, FilterBuildsByNameWithItsDefaultsAndNamesAsQuoted)
{
    GRTTIObject* built = GMetaClass::BuildByName("DOF2Filter");
    ASSERT_NE(built, nullptr);
    // BuildByName() gives the base type; cast_to_ is asked for a DOF2Filter, and its answer is
    // tested before the filter is used.
    auto* filter = static_cast<DOF2Filter*>(built->cast_to_(DOF2Filter::gTypeInfo_));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->getMetaClass()->isKindOf(&GRenderingFilter::gMetaClass_));
    EXPECT_EQ(filter->get_ApertureSize(), 100.0);
    EXPECT_EQ(filter->get_FocusDistance(), 1000.0);
    EXPECT_EQ(filter->get_FocusRange(), 0.0);
    EXPECT_EQ(filter->get_Accuracy(), 2);
    EXPECT_STREQ(filter->m_FocusDistance_track.getTrackNameForTypeInfo_(),
                 "DOF2Filter_m_FocusDistance_track");
    // The test owns what it had built and hands it to GStreamable::destroy instead of using
    // delete.
    GStreamable::destroy(filter);

    EXPECT_EQ(LoadText(100), "Depth of field filtering. Done %2.1lf%%.");
    EXPECT_EQ(LoadText(101), "Aperture Size");
    EXPECT_EQ(LoadText(102), "Focus Distance");
    EXPECT_EQ(LoadText(103), "Focus Range");
    EXPECT_EQ(LoadText(64500), "DOF2Filter=(Depth of Field Filter) DOF2Handler=(Depth of Field)");
    EXPECT_EQ(LoadText(64501), "[DOF2Filter]:Spatial Filtering;");
}
