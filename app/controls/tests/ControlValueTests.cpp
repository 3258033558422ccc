// Snapshots of page controls: what each kind of control reads as, how
// snapshots and lists of them compare, and track pairs whose track is gone.
#include "app/editor/CWndValue.h"
#include "app/editor/tests/data/EditorTests.h"
#include "app/nature/CGradientView.h"

#include "animation/GDoubleAnimation.h"
#include "gui/dialogs/GDialog.h"
#include "gui/pickers/GColorPicker.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
/// A top-level window that holds a page.
struct Host : CWnd
{
    // The window stays hidden (no WS_VISIBLE) and has no parent. It exists so that a page has a
    // real window to be created in.
    Host()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr));
    }
    ~Host() override { DestroyWindow(); }
};

/// A page with one control of every kind, each subclassed by its class.
struct KindsPage : GDialog
{
    // The dialog has to exist before the controls are subclassed, because SubclassDlgItem looks
    // each child window up by its id in the page. The list strings come last, since AddString
    // needs the list's window. They become items 0 and 1, which the list box cases rely on.
    KindsPage()
    {
        EXPECT_TRUE(Create(unsigned(IDD_TEST_CONTROL_KINDS), &host));
        edit.SubclassDlgItem(IDC_TEST_EDIT, this);
        combo.SubclassDlgItem(IDC_TEST_COMBO, this);
        colour.SubclassDlgItem(IDC_TEST_COLOR, this);
        check.SubclassDlgItem(IDC_TEST_CHECK, this);
        a1.SubclassDlgItem(IDC_TEST_RADIO_A1, this);
        a3.SubclassDlgItem(IDC_TEST_RADIO_A3, this);
        b2.SubclassDlgItem(IDC_TEST_RADIO_B2, this);
        list.SubclassDlgItem(IDC_TEST_LIST, this);
        slider.SubclassDlgItem(IDC_TEST_SLIDER, this);
        tree.SubclassDlgItem(IDC_TEST_TREE, this);
        label.SubclassDlgItem(IDC_TEST_STATIC, this);
        gradient.SubclassDlgItem(IDC_TEST_GRADIENT, this);
        list.AddString("first");
        list.AddString("second");
    }
    ~KindsPage() override { DestroyWindow(); }

    // The host is a member, so it is built before the constructor body creates the page in it. It
    // is also destroyed after the destructor body has closed the page.
    Host host;
    CEdit edit;
    CComboBox combo;
    GColorButton colour;
    CButton check, a1, a3, b2;
    CListBox list;
    CSliderCtrl slider;
    CTreeCtrl tree;
    CStatic label;
    CGradientView gradient;
};

// Each call builds new stops, so comparing a gradient with another TwoStops() can succeed only
// when the stops are compared by content and not by address.
OrderedColorCollection TwoStops()
{
    OrderedColorCollection g;
    g.insert(new OrderedColor(RGB_Color(255, 0, 0), 0.0));
    g.insert(new OrderedColor(RGB_Color(0, 0, 255), 1.0));
    return g;
}

// Sets text and state alone; colour and gradient stay as a new CWndValue has them. Two results
// with equal arguments can therefore differ only through what a test changes afterwards.
CWndValue Value(const std::string& text, int32_t state = 0)
{
    CWndValue v;
    v.text = text.c_str();
    v.state = state;
    return v;
}
} // namespace

TEST(ControlSnapshot, EachKindOfControlReadsWhatItShows)
{
    KindsPage page;
    ASSERT_TRUE(page.GetSafeHwnd());
    struct Case
    {
        const char* what;
        std::function<void()> show;
        CWnd* control;
        std::function<void(const CWndValue&)> check;
    };
    const CWndValue reset;
    auto isReset = [&](const CWndValue& v) { EXPECT_TRUE(v == reset); };
    // The cases share one page and run from top to bottom, so what one sets stays for the next.
    // The second group's button, once checked, remains checked through the later radio cases. A
    // radio group reads as the index of its checked button, and a group with none checked reads 0
    // as well, the same as its first button.
    const Case cases[] = {
        {"edit", [&] { page.edit.SetWindowText("1.0"); }, &page.edit,
         [](const CWndValue& v) { EXPECT_STREQ(v.text, "1.0"); }},
        {"combo box", [&] { page.combo.SetWindowText("abc"); }, &page.combo,
         [](const CWndValue& v) { EXPECT_STREQ(v.text, "abc"); }},
        {"colour button", [&] { page.colour.set_color(RGB_Color(10, 20, 30)); }, &page.colour,
         [](const CWndValue& v) { EXPECT_EQ(v.colour, RGB_Color(10, 20, 30)); }},
        {"check box", [&] { page.check.SetCheck(1); }, &page.check,
         [](const CWndValue& v) { EXPECT_EQ(v.state, 1); }},
        {"radio group, none checked", [] {}, &page.a1,
         [](const CWndValue& v) { EXPECT_EQ(v.state, 0); }},
        {"radio group, the next group's button checked", [&] { page.b2.SetCheck(1); }, &page.a1,
         [](const CWndValue& v) { EXPECT_EQ(v.state, 0); }},
        {"radio group, first checked", [&] { page.a1.SetCheck(1); }, &page.a1,
         [](const CWndValue& v) { EXPECT_EQ(v.state, 0); }},
        {"radio group, third checked",
         [&]
         {
             // SetCheck on one radio button does not clear its neighbours, as a click would, so
             // the first button is cleared by hand before the third is checked.
             page.a1.SetCheck(0);
             page.a3.SetCheck(1);
         },
         &page.a1, [](const CWndValue& v) { EXPECT_EQ(v.state, 2); }},
        {"list box without selection", [] {}, &page.list,
         [](const CWndValue& v)
         {
             EXPECT_EQ(v.state, -1);
             EXPECT_STREQ(v.text, "");
         }},
        {"list box with selection", [&] { page.list.SetCurSel(1); }, &page.list,
         [](const CWndValue& v)
         {
             EXPECT_EQ(v.state, 1);
             EXPECT_STREQ(v.text, "second");
         }},
        {"slider", [&] { page.slider.SetPos(30); }, &page.slider, isReset},
        {"tree", [&] { page.tree.SelectItem(page.tree.InsertItem("item")); }, &page.tree, isReset},
        {"static", [&] { page.label.SetWindowText("changed"); }, &page.label, isReset},
        {"gradient view", [&] { page.gradient.setGradient(TwoStops()); }, &page.gradient,
         [](const CWndValue& v) { EXPECT_TRUE(v.gradient == TwoStops()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.show();
        // The snapshot starts with leftovers, so a kind of control that has no value to read must
        // clear them: the slider at 30 has to end equal to a new CWndValue, not keep "stale" and
        // 7.
        CWndValue v = Value("stale", 7);
        v.get_value(c.control);
        c.check(v);
    }
}

TEST(ControlSnapshot, ValuesAndListsCompareExactly)
{
    // Texts compare as they are, not as numbers.
    EXPECT_NE(Value("1"), Value("1.0"));
    EXPECT_EQ(Value("1"), Value("1"));
    EXPECT_NE(Value("1", 0), Value("1", 1));
    CWndValue blue = Value("");
    blue.colour = RGB_Color(0, 0, 255);
    EXPECT_NE(blue, Value(""));
    CWndValue graded = Value("");
    graded.gradient.copy(TwoStops());
    EXPECT_NE(graded, Value(""));
    const CWndValue copy = graded;
    EXPECT_EQ(copy, graded);

    // Lists of different length differ even where they overlap.
    CWndValueList two, three;
    // The longer list begins with the same two values as the shorter one. Both directions are
    // compared, as a loop over the left list's length alone would find two equal to three.
    two.append(Value("a"));
    two.append(Value("b"));
    three = two;
    EXPECT_EQ(three, two);
    three.append(Value("c"));
    EXPECT_NE(three, two);
    EXPECT_NE(two, three);
    CWndValueList other = two;
    other.at(0) = Value("A");
    EXPECT_NE(other, two);
}

TEST(ControlSnapshot, AListOfControlsTakesOneValueEach)
{
    KindsPage page;
    page.edit.SetWindowText("7");
    page.check.SetCheck(1);
    CWndList controls;
    controls.insert(&page.edit);
    controls.insert(&page.check);
    const CWndList copied = controls;
    ASSERT_EQ(copied.getCount(), 2);
    CWndValueList values;
    // Three old values against two controls: get_values has to replace the content and shrink the
    // list to 2. Appending would leave 5.
    values.append(Value("left over"));
    values.append(Value("left over"));
    values.append(Value("left over"));
    values.get_values(copied);
    ASSERT_EQ(values.getCount(), 2);
    EXPECT_STREQ(values.at(0).text, "7");
    EXPECT_EQ(values.at(1).state, 1);
}

TEST(ControlTrackTable, PairsAreFoundByControlAndOutliveTheirTracks)
{
    // Neither window is ever created; the table finds a pair by the address of its control. The
    // pair of b goes in first, so finding a means getting past another entry.
    CWnd a, b;
    auto* track = new GDoubleAnimationTrack;
    GDoubleAnimationTrack kept;
    CWndTrackPairList table;
    table.insert(new CWndTrackPair(&b, &kept));
    table.insert(new CWndTrackPair(&a, track));
    ASSERT_TRUE(table.find(&a));
    EXPECT_EQ(table.find(&a)->get_track(), track);
    EXPECT_EQ(table.find(&b)->get_track(), &kept);
    EXPECT_EQ(table.find(nullptr), nullptr);

    // Destroying the track leaves its pair in the table. The pair then gives a null track, so code
    // that looks a control up must check the track as well as the pair.
    GStreamable::destroy(track);
    ASSERT_TRUE(table.find(&a));
    EXPECT_EQ(table.find(&a)->control, &a);
    EXPECT_EQ(table.find(&a)->get_track(), nullptr);
    EXPECT_EQ(table.find(&b)->get_track(), &kept);
}
