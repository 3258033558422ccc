#include "base/GSUSInfo.h"

#include <gtest/gtest.h>

namespace
{
// Restores the unit settings a test changes.
class Units : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_info = GSUSInfo::GetInfo();
        m_view = GSUSInfo::GetViewInfo();
    }
    void TearDown() override
    {
        GSUSInfo::SetInfo(m_info);
        GSUSInfo::SetViewInfo(m_view);
        GSUSInfo::InputScale(GSUSInfo::Scale());
    }
    GSUSInfo::SUSInfo m_info;
    GSUSInfo::SUSViewInfo m_view;
};

struct Watcher : GScaledObject
{
    int calls = 0;
    double from = 0, to = 0;
    void scale_changed(double oldScale, double newScale) override
    {
        ++calls;
        from = oldScale;
        to = newScale;
    }
};
} // namespace

TEST_F(Units, TableHoldsMetricAndUSUnits)
{
    const SUSUnit* feet = GSUSInfo::atID(SUSUnit::Feet);
    ASSERT_TRUE(feet);
    EXPECT_EQ(feet->flags, unsigned(SUSUnit::US));
    EXPECT_DOUBLE_EQ(feet->metres, 0.3048);
    EXPECT_EQ(GSUSInfo::atID(SUSUnit::Metres)->flags, unsigned(SUSUnit::Metric));
    EXPECT_EQ(GSUSInfo::atID(12345), nullptr);
    int metric = 0, us = 0;
    for (int i = 0; i < GSUSInfo::getCount(); ++i)
    {
        metric += (GSUSInfo::at(i).flags & SUSUnit::Metric) != 0;
        us += (GSUSInfo::at(i).flags & SUSUnit::US) != 0;
    }
    EXPECT_EQ(metric, 4);
    EXPECT_EQ(us, 4);
}

TEST_F(Units, ScalesFollowTheSystemUnit)
{
    GSUSInfo::SetInfo(SUSUnit::Centimetres, 2.0, true); // one unit = 2 cm
    EXPECT_DOUBLE_EQ(GSUSInfo::Scale(), 0.02);
    EXPECT_TRUE(GSUSInfo::Convert());
    // A file in inches read into 2 cm units.
    GSUSInfo::InputScale(0.0254);
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 1.27);
    // Shown in millimetres: 1 unit = 20 mm, so the view scale is 1/20.
    GSUSInfo::SetViewInfo(GSUSInfo::ViewMetric, SUSUnit::Millimetres, SUSUnit::Feet, 1, false,
                          SUSUnit::Metres, 1);
    EXPECT_DOUBLE_EQ(GSUSInfo::GetViewScale(), 0.05);
    TGSNumber<double, 1> length(3.0);
    EXPECT_DOUBLE_EQ(length.view_value(), 60.0);
    TGSNumber<double, 2> area(3.0);
    EXPECT_DOUBLE_EQ(area.view_value(), 1200.0);
    bool fractional = true;
    GSUSInfo::SetViewInfo(GSUSInfo::ViewGeneric, SUSUnit::Millimetres, SUSUnit::Feet, 1, true,
                          SUSUnit::Metres, 1);
    EXPECT_DOUBLE_EQ(GSUSInfo::GetViewScale(&fractional), 1.0);
    EXPECT_FALSE(fractional);

    GSUSInfo::DefaultImportUnits(SUSUnit::Feet);
    GSUSInfo::DefaultImportRatio(2.0);
    EXPECT_DOUBLE_EQ(GSUSInfo::ImportScale(), 0.6096);
    // The five-value record form.
    GSUSInfo::SetInfo(GSUSInfo::SUSInfo(SUSUnit::Metres, 0, 0.0254, true, 0));
    EXPECT_DOUBLE_EQ(GSUSInfo::Scale(), 0.0254);
}

TEST_F(Units, ScaledObjectsHearOfAChangedScale)
{
    Watcher w;
    GSUSInfo::SetInfo(SUSUnit::Metres, 1.0, false);
    int before = w.calls;
    GSUSInfo::SetInfo(SUSUnit::Metres, 1.0, true); // same scale
    EXPECT_EQ(w.calls, before);
    GSUSInfo::SetInfo(SUSUnit::Kilometres, 1.0, true);
    EXPECT_EQ(w.calls, before + 1);
    EXPECT_DOUBLE_EQ(w.from, 1.0);
    EXPECT_DOUBLE_EQ(w.to, 1000.0);
}
