// The size-and-density page, through a handler of the tests on an object
// set's parameter block: values beyond 0 ... 100000 refuse the save with
// the framework's prompt and leave the block and the undo buffer as they
// were; "proportional scale" greys and frees the width and length edits at
// once. The common shadow options page is a check box and its value.
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/SizeDensityPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <gtest/gtest.h>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
/// An object that carries a parameter block, as the contents do.
class SizeDensityBlockHolder : public GObject
{
public:
    Objcnt_data block;
    G_DECLARE_META()
};

Objcnt_data& HeldBlock(GObject& o)
{
    return static_cast<SizeDensityBlockHolder&>(o).block;
}

/// Moves the block's sizes, distance, magic number and switches.
class SizeDensityTestHandler : public TableEditorHandler
{
public:
    const PageTable& page_table() const override { return SizeDensityPEPage::Table(); }
    const std::vector<PageBinding>& bindings() const override
    {
        auto number = [](unsigned id, double Objcnt_data::*field)
        {
            PageBinding b{id};
            b.get = [field](GObject& o) { return HeldBlock(o).*field; };
            b.set = [field](GObject& o, double v) { HeldBlock(o).*field = v; };
            return b;
        };
        PageBinding keep{IDC_SD_PROPORTIONAL};
        keep.get = [](GObject& o) { return double(HeldBlock(o).m_aspectCheckBox); };
        keep.set = [](GObject& o, double v) { HeldBlock(o).set_aspectCheckBox(uint16_t(v)); };
        static const std::vector<PageBinding> list{
            number(IDC_SD_MAX_HEIGHT, &Objcnt_data::m_max_h),
            number(IDC_SD_MIN_HEIGHT, &Objcnt_data::m_min_h),
            number(IDC_SD_MAX_WIDTH, &Objcnt_data::m_max_w),
            number(IDC_SD_DISTANCE, &Objcnt_data::m_distance), keep};
        return list;
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(SizeDensityTestHandler, GEditorHandler, nullptr)
G_IMPLEMENT_META(SizeDensityBlockHolder, GObject, nullptr)

namespace
{
const GEditorRegistrator gSizeDensityTestEditor(&SizeDensityTestHandler::gMetaClass_,
                                                &SizeDensityBlockHolder::gMetaClass_);

struct SizeDensity : EditorPages
{
    SizeDensity()
    {
        block.m_max_h = 12;
        block.m_aspectCheckBox = 0;
        EXPECT_NE(Show(holder, SizeDensityTestHandler::gMetaClass_), nullptr);
    }
    SizeDensityBlockHolder holder;
    Objcnt_data& block = holder.block;
};
} // namespace

TEST_F(SizeDensity, ValuesOutsideTheRangeAreRefusedAndLeaveTheBlock)
{
    ASSERT_TRUE(Enter(IDC_SD_MAX_HEIGHT, "100000"));
    EXPECT_DOUBLE_EQ(block.m_max_h, 100000);
    const int steps = Steps();
    for (unsigned id : {IDC_SD_MAX_HEIGHT, IDC_SD_DISTANCE, IDC_SD_MAX_WIDTH})
        for (const char* typed : {"100000.5", "-0.5"})
        {
            SCOPED_TRACE(typed);
            Show(holder, SizeDensityTestHandler::gMetaClass_);
            const int prompts = Prompts();
            const double distance = block.m_distance, width = block.m_max_w;
            EXPECT_FALSE(Enter(id, typed)) << id;
            EXPECT_EQ(Prompts(), prompts + 1) << id;
            EXPECT_DOUBLE_EQ(block.m_max_h, 100000);
            EXPECT_DOUBLE_EQ(block.m_distance, distance);
            EXPECT_DOUBLE_EQ(block.m_max_w, width);
            EXPECT_EQ(Steps(), steps) << id;
        }
}

TEST_F(SizeDensity, ProportionalScaleGreysTheWidthsAndLengthsAtOnce)
{
    const unsigned greyed[] = {IDC_SD_MIN_WIDTH, IDC_SD_MAX_WIDTH, IDC_SD_MIN_LENGTH,
                               IDC_SD_MAX_LENGTH};
    const unsigned free[] = {IDC_SD_MIN_HEIGHT, IDC_SD_MAX_HEIGHT, IDC_SD_DISTANCE, IDC_SD_MAGIC};
    for (int on : {1, 0})
    {
        SCOPED_TRACE(on);
        Click(IDC_SD_PROPORTIONAL);
        EXPECT_EQ(block.m_aspectCheckBox, on);
        for (unsigned id : greyed)
            EXPECT_EQ(Enabled(id), on == 0) << id;
        for (unsigned id : free)
            EXPECT_TRUE(Enabled(id)) << id;
    }
}
