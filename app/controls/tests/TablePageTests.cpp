// Table-driven pages: every registered table fills its page from an object,
// reads the same values back and refuses a number out of range with the
// object unchanged; the conversions are checked against values worked out
// by hand; the object colour page, with a test handler, starts with both
// switches cleared and makes one undo step of each switch or colour.
#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/controls/TablePages.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/data/EditorTests.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{
/// A table of the tests over the page of every control kind: a size in
/// thousandths, a negated switch, a radio group, a colour and a slider.
const PageTable kProbeTable{
    "ProbeTablePage",
    IDD_TEST_FIELDS,
    {{PageField::Number, IDC_FIELD_NUMBER1, 0.0, 100.0, &PageConversions::TimesThousand,
      &PageConversions::Thousandth},
     {PageField::Number, IDC_FIELD_NUMBER2, 0.0, 1.0, &PageConversions::ByteToUnit,
      &PageConversions::UnitToByteRounded},
     {PageField::Check, IDC_FIELD_CHECK, 0, 1, &PageConversions::Negated,
      &PageConversions::Negated},
     {PageField::Radio, IDC_FIELD_RADIO1},
     {PageField::Color, IDC_FIELD_COLOR},
     {PageField::Slider, IDC_FIELD_SLIDER, 0, 50}},
    {{IDC_FIELD_NUMBER2, IDC_FIELD_CHECK, PageEnableRule::WhenChecked, PageEnableRule::BothWays}}};
} // namespace

// Gives the page class whose Make() and Table() the later tests use, so that page and handler work
// from the same table.
MRV_DECLARE_TABLE_PAGE(ProbeTablePage)
MRV_IMPLEMENT_TABLE_PAGE(ProbeTablePage, kProbeTable)

/// Stores one value per control id: the object of any table.
class TableValues : public GObject
{
public:
    // Reading an id that was never stored inserts 0, so a fresh object starts with zero for each
    // number.
    std::map<unsigned, double> numbers;
    std::map<unsigned, RGB_Color> colours;
    G_DECLARE_META()
};
G_IMPLEMENT_META(TableValues, GObject, nullptr)

namespace
{
/// A handler of any table whose bindings store into TableValues.
class ProbeHandler : public TableEditorHandler
{
public:
    // Makes one binding for each field and fills all four accessors whatever the field's kind, so
    // the same handler serves any table.
    explicit ProbeHandler(const PageTable& table) : m_table(table)
    {
        for (const PageField& field : table.fields)
        {
            // Copied into a local because the lambdas capture it by value and outlive the loop.
            const unsigned id = field.controlId;
            PageBinding binding{id};
            // The cast is unchecked: the object given to this handler must be a TableValues.
            binding.get = [id](GObject& o) { return static_cast<TableValues&>(o).numbers[id]; };
            binding.set = [id](GObject& o, double v)
            { static_cast<TableValues&>(o).numbers[id] = v; };
            binding.getColour = [id](GObject& o)
            { return static_cast<TableValues&>(o).colours[id]; };
            binding.setColour = [id](GObject& o, const RGB_Color& c)
            { static_cast<TableValues&>(o).colours[id] = c; };
            // Bindings keep the order of the table's fields, so index 0 belongs to the table's
            // first field. The track test at the end relies on this.
            m_bindings.push_back(binding);
        }
    }
    const PageTable& page_table() const override { return m_table; }
    const std::vector<PageBinding>& bindings() const override { return m_bindings; }

private:
    // A reference, so the table has to outlive the handler.
    const PageTable& m_table;
    std::vector<PageBinding> m_bindings;
};

struct TableHost : CWnd
{
    TableHost()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 480, 400, nullptr,
                             nullptr));
    }
    // The window is destroyed here, while the object is still a TableHost, and takes its remaining
    // child windows with it.
    ~TableHost() override { DestroyWindow(); }
};

/// A page value inside the field's range that survives the conversions.
double SampleFor(const PageField& field, CWnd* control)
{
    switch (field.kind)
    {
    case PageField::Number:
    case PageField::Azimuth:
    {
        // Limits of 1e300 or beyond in either direction count as no limit, and such a field gets
        // the plain sample 12.5.
        const bool bounded = field.max < 1e300 && field.min > -1e300;
        // Three eighths of the way up avoids both the ends and the middle: a range of 0 to 100
        // gives 37.5, or 37 when the field takes whole numbers.
        double v = bounded ? field.min + (field.max - field.min) * 0.375 : 12.5;
        if (field.whole)
            v = std::floor(v);
        // Going to the object and back settles on a value the conversion can hold. With a byte
        // shown as 0 to 1, 0.375 becomes 95.625, is rounded to 96 and returns as about 0.3765,
        // which then converts without further loss.
        return field.toPage(field.fromPage(v));
    }
    case PageField::Check:
        return 1;
    case PageField::Radio:
        return 0;
    case PageField::Combo:
        // The first entry if the list has any, otherwise -1, the index Windows uses for no
        // selection.
        return control && control->SendMessage(CB_GETCOUNT, 0, 0) > 0 ? 0 : -1;
    case PageField::Slider:
        // Slider positions are whole numbers; a range of 0 to 50 gives 25.
        return std::floor((field.min + field.max) / 2);
    case PageField::Color:
        // Not used for comparison, since colours are stored and checked separately from numbers.
        return 0;
    }
    return 0;
}

class EveryPageTable : public ::testing::TestWithParam<const PageTable*>
{
protected:
    // Answers the message box a refused number brings up, so the test does not wait for a user,
    // and counts the boxes.
    mrvtest::MessageBoxAnswer prompts;
    TableHost host;
};
} // namespace

TEST_P(EveryPageTable, FillsReadsBackAndRefusesANumberOutOfRange)
{
    const PageTable& table = *GetParam();
    ASSERT_NE(table.make, nullptr);
    // The page is a local, so it is destroyed before the host window that the fixture owns.
    std::unique_ptr<PEPage> made(table.make(&host));
    auto* page = dynamic_cast<TablePEPage*>(made.get());
    ASSERT_NE(page, nullptr);
    ProbeHandler handler(table);
    TableValues source;
    handler.set_object(&source);
    for (const PageField& field : table.fields)
    {
        const double shown = SampleFor(field, page->control_of(field.controlId));
        // The object gets the converted value, not the shown one, so set_data has to apply the
        // opposite conversion to fill the control.
        source.numbers[field.controlId] = field.fromPage(shown);
        source.colours[field.controlId] = RGB_Color(17, 34, 51);
    }
    handler.set_data(*page);

    // Reading into a second, empty object proves that the values come from the controls and not
    // from the object that filled them.
    TableValues back;
    handler.set_object(&back);
    prompts.clear();
    // get_data returns 1 when it accepts the page and 0 when it refuses it, as the second half of
    // the test shows.
    ASSERT_EQ(handler.get_data(*page), 1);
    EXPECT_EQ(prompts.count(), 0u);
    for (const PageField& field : table.fields)
    {
        SCOPED_TRACE(field.controlId);
        // Colours must match exactly, while numbers are allowed a tiny difference because they may
        // pass through text and a conversion.
        if (field.kind == PageField::Color)
            EXPECT_EQ(back.colours[field.controlId], RGB_Color(17, 34, 51));
        else
            EXPECT_NEAR(back.numbers[field.controlId], source.numbers[field.controlId], 1e-9);
    }

    for (const PageField& field : table.fields)
    {
        // Only fields with a typed number and a real upper limit can be pushed out of range by
        // typing.
        if (!field.typed_number() || !(field.max < 1e300))
            continue;
        SCOPED_TRACE(field.controlId);
        // A full copy of the accepted values, to compare with after the refusal.
        const TableValues before = back;
        // Beyond the bound by more than the rounding of a huge bound.
        char text[64];
        // The excess is at least 1 and grows with the limit: 100 gives 101, and 1000000 gives
        // 1001000. Seventeen significant digits write a double without loss.
        std::snprintf(text, sizeof text, "%.17g",
                      field.max + std::max(1.0, std::fabs(field.max) * 1e-3));
        page->GetDlgItem(int(field.controlId))->SetWindowText(text);
        prompts.clear();
        EXPECT_EQ(handler.get_data(*page), 0);
        EXPECT_EQ(prompts.count(), 1u);
        // The whole map is compared, so a refusal must not leave other fields already stored
        // either.
        EXPECT_EQ(back.numbers, before.numbers);
        // Without this the bad text would stay in the control and the next field's check would
        // meet two wrong numbers.
        handler.set_data(*page); // the object's value again
    }
}

// Makes one test per registered table and names it after the table, so a failure shows which page
// is at fault. GoogleTest requires these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Registered, EveryPageTable, ::testing::ValuesIn(PageTable::All()),
                         [](const ::testing::TestParamInfo<const PageTable*>& info)
                         { return std::string(info.param->name); });

TEST(PageConversions, TruncateRoundAndNegateAsWorkedOutByHand)
{
    struct Case
    {
        double (*convert)(double);
        double in, out;
    } cases[] = {
        {&PageConversions::TimesThousand, 0.0125, 12.5},
        {&PageConversions::Thousandth, 2500.0, 2.5},
        {&PageConversions::ByteToUnit, 51.0, 0.2},
        {&PageConversions::UnitToByteTruncated, 0.999, 254.0}, // 254.745
        {&PageConversions::UnitToByteRounded, 0.999, 255.0},
        {&PageConversions::UnitToByteTruncated, 0.5, 127.0}, // 127.5
        {&PageConversions::UnitToByteRounded, 0.5, 128.0},
        {&PageConversions::Negated, 0.0, 1.0},
        {&PageConversions::Negated, 1.0, 0.0},
    };
    // The hand calculation uses 255 steps: 51 / 255 is 0.2, and 0.5 * 255 is 127.5, which
    // truncates to 127 and rounds to 128. The comparison allows only the last few bits to differ.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.convert(c.in), c.out) << c.in;
}

TEST(PageTables, ASwitchEnablesItsControlOnFillAndWhenClicked)
{
    TableHost host;
    std::unique_ptr<PEPage> page(ProbeTablePage::Make(&host));
    ASSERT_NE(page, nullptr);
    ProbeHandler handler(ProbeTablePage::Table());
    TableValues values;
    values.numbers[IDC_FIELD_CHECK] = 1.0; // negated: shown cleared
    handler.set_object(&values);
    // Filling the page must already apply the enable rule, without a click.
    handler.set_data(*page);
    CWnd* number = page->GetDlgItem(IDC_FIELD_NUMBER2);
    EXPECT_FALSE(number->IsWindowEnabled());
    // BM_CLICK acts like a real click and notifies the parent. BM_SETCHECK would change the mark
    // without a notification, and the rule would have nothing to react to.
    page->GetDlgItem(IDC_FIELD_CHECK)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(number->IsWindowEnabled());
    // Each kind keeps its own identity.
    std::unique_ptr<PEPage> colour(ObjectColorPEPage::Make(&host));
    ASSERT_NE(colour, nullptr);
    // Table pages come from the same macros, so this makes sure that two of them do not end up
    // sharing a runtime class or a message map.
    EXPECT_NE(page->GetRuntimeClass(), colour->GetRuntimeClass());
    EXPECT_NE(page->GetMessageMap(), colour->GetMessageMap());
}

// ---- the object colour page ------------------------------------------------------------------

/// An object with the colours the page edits, until the object handlers
/// bring their own colour handler.
class ColouredThing : public GObject
{
public:
    // These starting colours are what the undo checks expect to find again.
    RGB_Color normal{0, 0, 255};
    RGB_Color selected{255, 255, 0};
    bool normalFromParent = false;
    bool selectedFromParent = false;
    G_DECLARE_META()
};
G_IMPLEMENT_META(ColouredThing, GObject, nullptr)

class TestObjectColorHandler : public TableEditorHandler
{
public:
    const PageTable& page_table() const override { return ObjectColorPEPage::Table(); }
    const std::vector<PageBinding>& bindings() const override
    {
        // Built on the first call and kept for the rest of the run, so the returned reference
        // stays valid.
        static const std::vector<PageBinding> list = []
        {
            auto thing = [](GObject& o) -> ColouredThing&
            { return static_cast<ColouredThing&>(o); };
            // One slot for each of the four controls assigned below; a further binding needs a
            // larger count.
            std::vector<PageBinding> b(4);
            b[0].controlId = IDC_OBJECT_COLOR_NORMAL;
            // Colour controls get only the colour accessors, and the switches below only the
            // numeric ones.
            b[0].getColour = [thing](GObject& o) { return thing(o).normal; };
            b[0].setColour = [thing](GObject& o, const RGB_Color& c) { thing(o).normal = c; };
            b[1].controlId = IDC_OBJECT_COLOR_NORMAL_PARENT;
            // A switch travels as a number: true is 1.0 and false 0.0, and on the way back
            // anything but zero is true.
            b[1].get = [thing](GObject& o) { return thing(o).normalFromParent ? 1.0 : 0.0; };
            b[1].set = [thing](GObject& o, double v) { thing(o).normalFromParent = v != 0; };
            b[2].controlId = IDC_OBJECT_COLOR_SELECTED;
            b[2].getColour = [thing](GObject& o) { return thing(o).selected; };
            b[2].setColour = [thing](GObject& o, const RGB_Color& c) { thing(o).selected = c; };
            b[3].controlId = IDC_OBJECT_COLOR_SELECTED_PARENT;
            b[3].get = [thing](GObject& o) { return thing(o).selectedFromParent ? 1.0 : 0.0; };
            b[3].set = [thing](GObject& o, double v) { thing(o).selectedFromParent = v != 0; };
            return b;
        }();
        return list;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestObjectColorHandler, GEditorHandler, nullptr)

namespace
{
// Lets the properties editor find this handler, and with it the object colour page, when it is
// given a ColouredThing.
GEditorRegistrator gColourRegistration(&TestObjectColorHandler::gMetaClass_,
                                       &ColouredThing::gMetaClass_);
}

TEST(ObjectColorPage, StartsClearedAndEachSwitchOrColourIsOneStep)
{
    TableHost host;
    {
        std::unique_ptr<PEPage> fresh(ObjectColorPEPage::Make(&host));
        ASSERT_NE(fresh, nullptr);
        // No object has been loaded into this page, so the state read here is that of the newly
        // made dialog.
        for (unsigned id : {IDC_OBJECT_COLOR_NORMAL_PARENT, IDC_OBJECT_COLOR_SELECTED_PARENT})
            EXPECT_EQ(fresh->GetDlgItem(int(id))->SendMessage(BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    UndoBuffer undo;
    UndoBuffer::Set(&undo);
    {
        // Declared before the editor, so the object being edited outlives it.
        ColouredThing thing;
        PropertiesEditor editor;
        ASSERT_TRUE(editor.CreateEditorWindow(&host));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(&thing, false, true);
        auto* page = dynamic_cast<ObjectColorPEPage*>(editor.get_current_page());
        ASSERT_NE(page, nullptr);

        CWnd* normalSwitch = page->GetDlgItem(IDC_OBJECT_COLOR_NORMAL_PARENT);
        ::SetFocus(normalSwitch->m_hWnd);
        // One click has to reach the object at once and record one step, with no separate apply.
        normalSwitch->SendMessage(BM_CLICK, 0, 0);
        EXPECT_TRUE(thing.normalFromParent);
        // The index counts from zero: 0 means one entry, and the colour change below brings it to
        // 1.
        EXPECT_EQ(undo.get_current(), 0);

        auto* selectedButton =
            dynamic_cast<GColorButtonCtrl*>(page->control_of(IDC_OBJECT_COLOR_SELECTED));
        ASSERT_NE(selectedButton, nullptr);
        // Sets the colour on the button directly, so no colour dialog opens during the test.
        selectedButton->change_color(RGB_Color(1, 2, 3));
        EXPECT_EQ(thing.selected, RGB_Color(1, 2, 3));
        EXPECT_EQ(undo.get_current(), 1);

        // Steps come back in reverse order: first the colour, then the switch.
        undo.Undo();
        EXPECT_EQ(thing.selected, RGB_Color(255, 255, 0));
        undo.Undo();
        EXPECT_FALSE(thing.normalFromParent);
        // The normal colour was never edited, so neither the switch nor the undo may have touched
        // it.
        EXPECT_EQ(thing.normal, RGB_Color(0, 0, 255));
        editor.DestroyWindow();
        // Empties the history while the object its steps refer to still exists.
        undo.flush();
    }
    // The buffer is local to this test and must not stay installed after it returns.
    UndoBuffer::Set(nullptr);
}

TEST(PageTables, BoundTracksGoToTheirControlsAndToTheCurveEditor)
{
    struct Tracked : TableValues, GAnimatableObject
    {
        // Bound to the object it is part of; the assertions below compare against the address of
        // this very member.
        GDoubleAnimationTrack size{*this};
    } values;
    struct TrackedHandler : ProbeHandler
    {
        TrackedHandler() : ProbeHandler(ProbeTablePage::Table())
        {
            // The qualified name is needed. A plain bindings() would call the override below and
            // return m_tracked itself, still empty, and the access to index 0 would be out of
            // range.
            m_tracked = ProbeHandler::bindings();
            // Index 0 is the first field of the probe table, IDC_FIELD_NUMBER1. The casts go down
            // one class at a time, from GObject to TableValues to Tracked.
            m_tracked[0].track = [](GObject& o) -> GAnimationTrack*
            { return &static_cast<Tracked&>(static_cast<TableValues&>(o)).size; };
            m_tracked[0].trackNameId = IDS_PE_NODE_ON; // any string of the library
            m_tracked[0].curveColour = RGB_Color(200, 10, 10);
        }
        const std::vector<PageBinding>& bindings() const override { return m_tracked; }
        std::vector<PageBinding> m_tracked;
    } handler;
    TableHost host;
    std::unique_ptr<PEPage> page(ProbeTablePage::Make(&host));
    ASSERT_NE(page, nullptr);
    handler.set_object(static_cast<TableValues*>(&values));
    handler.map_controls_to_tracks(*page);
    auto* table = dynamic_cast<TablePEPage*>(page.get());
    // Only one of the six bindings has a track, so the others must not add a pair.
    ASSERT_EQ(page->GetTrackPairsList().getCount(), 1);
    EXPECT_EQ(page->GetTrackPairsList().at(0)->control, table->control_of(IDC_FIELD_NUMBER1));
    // Address equality: the pair has to lead to the object's own track, not to a copy.
    EXPECT_EQ(page->GetTrackPairsList().at(0)->get_track(), &values.size);

    TrackServiceCollection items;
    handler.map_tracks_to_dividers(&items);
    // The curve editor's list follows the same rule as the page's pairs: one bound track, one
    // item.
    ASSERT_EQ(items.getCount(), 1);
    EXPECT_EQ(items.at(0)->get_track(), &values.size);
    // The expected name is compared whole, including the space and colon in front of the resource
    // string.
    EXPECT_STREQ((const char*)items.at(0)->get_name(), " :ON");
    EXPECT_EQ(items.at(0)->get_color(), RGB_Color(200, 10, 10));
}
