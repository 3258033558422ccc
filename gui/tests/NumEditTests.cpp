// Numbers exchanged with edit controls: accepted and refused texts, exact
// untouched values, trimming, stepping with snap and bounds, range checks.
#include "gui/dialogs/GNumEdit.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts a number edit on a bare host window and exchanges values with it as a dialog would. Attach
// must come first; Type and Text then act on the control's text, while Load and Save run
// DDX_Double in the two directions. A refused value raises a message box, which the boxes member
// answers with OK and counts, so nothing blocks. The snap settings are static in GNumEdit and
// outlast a test, so set-up and tear-down both reset them.
struct NumEditFixture : ::testing::Test
{
    CWnd host;
    GNumEdit edit;
    mrvtest::MessageBoxAnswer boxes{IDOK};
    static constexpr int kId = 101;

    void SetUp() override
    {
        GNumEdit::UseSnap(0);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                                  nullptr, nullptr));
    }
    void TearDown() override
    {
        // Tests may end before Attach has succeeded, so the edit can be without a window. The
        // child goes before its host.
        if (edit.m_hWnd)
            edit.DestroyWindow();
        host.DestroyWindow();
        GNumEdit::UseSnap(0);
        GNumEdit::Snap(1.0);
    }
    // The style matters at subclassing time: ES_NUMBER makes the edit an integer one, and without
    // it the edit takes real numbers.
    void Attach(DWORD style = 0)
    {
        // For a child window the menu argument carries the control id, by which the exchange finds
        // the edit.
        HWND h = ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | style, 4, 4, 80, 14,
                                   host.m_hWnd, (HMENU)(INT_PTR)kId, nullptr, nullptr);
        ASSERT_TRUE(edit.SubclassWindow(h));
    }
    void Type(const char* text) { ::SetWindowTextA(edit.m_hWnd, text); }
    std::string Text()
    {
        char buf[64] = {};
        ::GetWindowTextA(edit.m_hWnd, buf, sizeof buf);
        return buf;
    }
    // Save exchange of one value; false when the exchange failed.
    bool Save(GDouble& value)
    {
        CDataExchange dx(&host, TRUE);
        try
        {
            DDX_Double(&dx, kId, value);
        }
        catch (CUserException* e)
        {
            // MFC exceptions are heap objects caught by pointer and have to be released through
            // Delete.
            e->Delete();
            return false;
        }
        return true;
    }
    void Load(GDouble& value)
    {
        CDataExchange dx(&host, FALSE);
        DDX_Double(&dx, kId, value);
    }
};

TEST_F(NumEditFixture, TextsAreAcceptedOrRefused)
{
    Attach();
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"  12.5\t ", true, 12.5}, {"0", true, 0.0},    {"-0", true, 0.0},   {"0.0", true, 0.0},
        {"-3e2", true, -300},      {"abc", false, 0},   {"", false, 0},      {".0", true, 0.0},
        {"+0", true, 0.0},         {"-0.0", true, 0.0}, {"12abc", false, 0}, {"1 2", false, 0},
        {" \t", false, 0},
    };
    for (const Case& c : cases)
    {
        GDouble v(7.25);
        // Loading 7.25 first gives refused texts a known value to leave intact, and accepted ones
        // a text to differ from.
        Load(v);
        Type(c.text);
        // Cleared per case, so the count below is exactly 0 for accepted and 1 for refused text.
        boxes.clear();
        EXPECT_EQ(Save(v), c.ok) << c.text;
        EXPECT_EQ(boxes.count(), c.ok ? 0u : 1u) << c.text;
        EXPECT_EQ(v.get(), c.ok ? c.value : 7.25) << c.text;
        EXPECT_EQ(v.edited() != FALSE, c.ok) << c.text;
    }
}

// The control shows 1.234568 for 1.2345678. Parsing that text back would lose the last digit, so
// saving unchanged text must keep the stored number and not mark it edited.
TEST_F(NumEditFixture, UntouchedTextKeepsFullPrecision)
{
    Attach();
    GDouble v(1.2345678);
    Load(v);
    EXPECT_EQ(Text(), "1.234568");
    ASSERT_TRUE(Save(v));
    EXPECT_EQ(v.get(), 1.2345678);
    EXPECT_FALSE(v.edited());
}

// Zeros go only from the fraction: %e turns 1.5e10 into 1.500000e+10, which is cut to 1.5e+10,
// while the zeros of 100 and of the exponent stay.
TEST(GDoubleText, TrimsOnlyFractionZeros)
{
    struct Case
    {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"", 1.5, "1.5"},          {"", 2.0, "2"},         {"%.0f", 100.0, "100"},
        {"%e", 1.5e10, "1.5e+10"}, {"%e", 2e-10, "2e-10"}, {"%.3f", -0.25, "-0.25"},
        {"", 1e40, "1e+40"},
    };
    for (const Case& c : cases)
    {
        GDouble v(c.value);
        v.format(c.format);
        EXPECT_EQ(std::string((const char*)v.DisplayText()), c.text) << c.format << c.value;
    }
}

TEST(GDoubleText, LengthsFollowTheViewScale)
{
    double scale = GSUSInfo::GetViewScale();
    // A length of power 1 is held divided by the view scale, so 10 * scale is stored as 10 and
    // multiplied back on conversion to double.
    GDouble v(TGSNumber<double, 1>(10.0 * scale));
    EXPECT_DOUBLE_EQ(v.get(), 10.0);
    EXPECT_EQ(v.power(), 1.0);
    EXPECT_DOUBLE_EQ(double(v), 10.0 * scale);
    // Assigning a plain number drops the power to 0, and from then on conversion applies no scale.
    v = 3.0;
    EXPECT_EQ(v.power(), 0.0);
    EXPECT_EQ(double(v), 3.0);
}

// Without snap the step is one percent, so 500 becomes 505, but at least 0.01, so 0.003 becomes
// 0.013. With snap 0.25, one step down from 1.0 gives 0.75. From 9.99 the step would pass 10, so
// the maximum is taken.
TEST_F(NumEditFixture, RealSteppingUsesPercentOrSnapAndBounds)
{
    Attach();
    ASSERT_TRUE(edit.floating_number());
    struct Case
    {
        const char* text;
        int snap;
        double max;
        int delta;
        const char* result;
    } cases[] = {
        {"0.003", 0, 1e308, 1, "0.013"}, {"500", 0, 1e308, 1, "505"},
        {"1.0", 1, 1e308, -1, "0.75"},   {"9.99", 0, 10.0, 1, "10"},
        {"0", 0, 1e308, -1, "-0.01"},
    };
    for (const Case& c : cases)
    {
        GNumEdit::UseSnap(c.snap);
        // The snap distance is set in every case but takes effect only where UseSnap is 1.
        GNumEdit::Snap(0.25);
        edit.set_max(c.max);
        Type(c.text);
        edit.step_by(c.delta);
        EXPECT_EQ(Text(), c.result) << c.text;
    }
}

TEST_F(NumEditFixture, IntegerSteppingClampsAtTheBounds)
{
    Attach(ES_NUMBER);
    ASSERT_FALSE(edit.floating_number());
    EXPECT_FALSE(edit.GetStyle() & ES_NUMBER); // a minus sign may be typed
    struct Case
    {
        const char* text;
        // Bounds are doubles and may lie beyond the int range or between integers. Stepping 5 by
        // -9 gives -4, which is raised to the minimum 2.7 cut to 2. At 2147483647 a step up stays
        // put instead of wrapping.
        double min, max;
        int delta;
        const char* result;
    } cases[] = {
        {"10", 0, 10, 1, "10"},
        {"2147483647", -1e12, 1e12, 1, "2147483647"},
        {"-2147483648", -1e12, 1e12, -1, "-2147483648"},
        {"5", 2.7, 9.9, -9, "2"},
        {"-4", -1e308, 1e308, 1, "-3"},
    };
    for (const Case& c : cases)
    {
        edit.set_min(c.min);
        edit.set_max(c.max);
        Type(c.text);
        edit.step_by(c.delta);
        EXPECT_EQ(Text(), c.result) << c.text;
    }
    EXPECT_FALSE(GNumEdit::validation_routine());
}

TEST_F(NumEditFixture, RangeCheckFailsOutsideAndLimitsTheSpinner)
{
    Attach();
    EXPECT_TRUE(edit.spinner().m_hWnd != nullptr);
    // The buddy must be the edit object itself, not another wrapper around the same handle.
    EXPECT_EQ(edit.spinner().GetBuddy(), &edit);
    // Turns the exception of a failed range check into false, so both directions can be tested as
    // plain conditions.
    auto check = [&](BOOL save)
    {
        CDataExchange dx(&host, save);
        try
        {
            DDV_MinMaxNumEdit(&dx, edit, 0, 255);
        }
        catch (CUserException* e)
        {
            e->Delete();
            return false;
        }
        return true;
    };
    Type("256");
    EXPECT_FALSE(check(TRUE));
    EXPECT_EQ(boxes.count(), 1u);
    // The flag must be down again even though the check was left by an exception.
    EXPECT_FALSE(GNumEdit::validation_routine());
    Type("255");
    EXPECT_TRUE(check(TRUE));
    EXPECT_TRUE(check(FALSE));
    // No test line calls set_max here: the range check itself passed 255 on to the edit, so a step
    // up from 255 has no effect.
    edit.step_by(1);
    EXPECT_EQ(Text(), "255");
}
} // namespace
