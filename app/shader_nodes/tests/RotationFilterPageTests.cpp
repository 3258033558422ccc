// The rotation page and the cell-filter page, each through a handler of
// the tests: refused entries show the framework's prompt and leave the
// object and the undo buffer as they were; the filter's switches enable
// their controls at once, and every fill shows the stored choices.
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/CellsSelectionFilterPage.h"
#include "app/shader_nodes/SizeDensityPages.h"

#include "app/AppResource.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <gtest/gtest.h>

#include <set>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
// Wraps the block of angles in a GObject, because handlers and their bindings work on GObject
// references.
class RotationBlockHolder : public GObject
{
public:
    Objcnt_data block;
    G_DECLARE_META()
};

// The cast is unchecked. It holds because the registrator below ties the rotation handler to this
// one class, so no other object may be passed in.
Objcnt_data& TurnsOf(GObject& o)
{
    return static_cast<RotationBlockHolder&>(o).block;
}

// Joins the layout of the real rotation page to bindings that read and write the test's own block.
// The page's limits and prompts are thus tested without a scene object.
class RotationTestHandler : public TableEditorHandler
{
public:
    const PageTable& page_table() const override { return RotationPEPage::Table(); }
    const std::vector<PageBinding>& bindings() const override
    {
        // Makes one binding from a control and a member pointer. The two functions capture the
        // member pointer by value because they live on in the list long after this call has ended.
        auto angle = [](unsigned id, double Objcnt_data::*field)
        {
            PageBinding b{id};
            b.get = [field](GObject& o) { return TurnsOf(o).*field; };
            b.set = [field](GObject& o, double v) { TurnsOf(o).*field = v; };
            return b;
        };
        // Static because the function returns a reference: the list is built at the first call and
        // must outlive it.
        static const std::vector<PageBinding> list{
            angle(IDC_ROT_MAX_X, &Objcnt_data::m_max_X_angle),
            angle(IDC_ROT_MIN_X, &Objcnt_data::m_min_X_angle),
            angle(IDC_ROT_MAX_Z, &Objcnt_data::m_max_Z_angle),
            angle(IDC_ROT_MIN_Z, &Objcnt_data::m_min_Z_angle)};
        return list;
    }
    G_DECLARE_META()
};

/// The settings a cell filter keeps.
class FilterSettings : public GObject
{
public:
    int maxDepth = 7, minDepth = 2;
    int byDepth = 0, byMaterial = 0, byClass = 0, multiple = 1;
    int expansion = 2;
    std::set<int> classes{1}, materials{0, 2};
    G_DECLARE_META()
};

// Carries the settings to the page in set_data and back in get_data. Numbers and switches pass
// through the page's members, while the two lists and the expansion choice are read and written
// directly on their controls, so the page's window must exist before either call.
class FilterTestHandler : public GEditorHandler
{
public:
    FilterSettings* settings() const { return static_cast<FilterSettings*>(get_object()); }
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new CellsSelectionFilterPage;
        if (!page->Create(IDD_CELLS_SELECTION_FILTER, parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    void set_data(PEPage& base) override
    {
        auto* page = dynamic_cast<CellsSelectionFilterPage*>(&base);
        FilterSettings* s = settings();
        if (!page || !s)
            return;
        page->m_maxDepth = s->maxDepth;
        page->m_minDepth = s->minDepth;
        page->m_depthSwitch = s->byDepth;
        page->m_materialSwitch = s->byMaterial;
        page->m_classSwitch = s->byClass;
        page->m_multiple = s->multiple;
        Fill(page->classes(), {"Stump", "Leaf", "Line"}, s->classes);
        Fill(page->materials(), {"Bark", "Leaves", "Blossom", "Fruit"}, s->materials);
        page->expansion().SetCurSel(s->expansion);
        // Called after the members are filled, so that the base class finds the new values in
        // them.
        GEditorHandler::set_data(base);
    }
    int get_data(PEPage& base) override
    {
        auto* page = dynamic_cast<CellsSelectionFilterPage*>(&base);
        FilterSettings* s = settings();
        // The base class comes first here. When it returns 0 for a refused entry, the function
        // leaves before the first setting is written, so the stored settings are never half
        // updated.
        if (!page || !s || !GEditorHandler::get_data(base))
            return 0;
        s->maxDepth = page->m_maxDepth;
        s->minDepth = page->m_minDepth;
        s->byDepth = page->m_depthSwitch;
        s->byMaterial = page->m_materialSwitch;
        s->byClass = page->m_classSwitch;
        s->multiple = page->m_multiple;
        s->classes = Chosen(page->classes());
        s->materials = Chosen(page->materials());
        s->expansion = page->expansion().GetCurSel();
        return 1;
    }
    // Empties the list first, so filling a page again does not double its lines. The chosen
    // numbers are positions in the given names, which holds only while the list box keeps the
    // order in which lines are added.
    static void Fill(CListBox& list, std::initializer_list<const char*> names,
                     const std::set<int>& chosen)
    {
        list.ResetContent();
        for (const char* name : names)
            list.AddString(name);
        for (int i : chosen)
            list.SetSel(i, TRUE);
    }
    static std::set<int> Chosen(CListBox& list)
    {
        std::set<int> chosen;
        // GetSel gives a positive value for a selected line, 0 for an unselected one and -1 on an
        // error, so a plain test for non-zero would count errors as chosen.
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetSel(i) > 0)
                chosen.insert(i);
        return chosen;
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(RotationBlockHolder, GObject, nullptr)
G_IMPLEMENT_META(RotationTestHandler, GEditorHandler, nullptr)
G_IMPLEMENT_META(FilterSettings, GObject, nullptr)
G_IMPLEMENT_META(FilterTestHandler, GEditorHandler, nullptr)

namespace
{
// Globals of one source file are built in the order they are written, so the registrators stand
// after the metaclasses whose addresses they take.
const GEditorRegistrator gRotationTestEditor(&RotationTestHandler::gMetaClass_,
                                             &RotationBlockHolder::gMetaClass_);
const GEditorRegistrator gFilterTestEditor(&FilterTestHandler::gMetaClass_,
                                           &FilterSettings::gMetaClass_);

struct RotationPage : EditorPages
{
    // Members are built before the constructor's body runs, so Show already gets a finished
    // holder. The reference to its block must stay declared after the holder it is taken from.
    RotationPage() { EXPECT_NE(Show(holder, RotationTestHandler::gMetaClass_), nullptr); }
    RotationBlockHolder holder;
    Objcnt_data& turns = holder.block;
};

struct FilterPage : EditorPages
{
    FilterPage() { EXPECT_NE(Show(settings, FilterTestHandler::gMetaClass_), nullptr); }
    // Looks up the current page at each call and gives null if it is of another type. Show may put
    // a new page in place, so a pointer from before it should not be kept.
    CellsSelectionFilterPage* Filter() { return dynamic_cast<CellsSelectionFilterPage*>(Page()); }
    FilterSettings settings;
};
} // namespace

TEST_F(RotationPage, TheFullTurnEitherWayIsTheLimitAndTheMinimumMayPassTheMaximum)
{
    // The picture lies under the edits, on the dialog's own bitmap.
    EXPECT_NE(dynamic_cast<GBitmapStretcher*>(
                  CWnd::FromHandlePermanent(Control(IDC_ROT_PICTURE)->m_hWnd)),
              nullptr);
    ASSERT_TRUE(Enter(IDC_ROT_MAX_X, "360"));
    ASSERT_TRUE(Enter(IDC_ROT_MIN_X, "-360"));
    EXPECT_DOUBLE_EQ(turns.m_max_X_angle, 360);
    EXPECT_DOUBLE_EQ(turns.m_min_X_angle, -360);
    // The minimum of 20 is accepted above the maximum of -10: each angle is checked against the
    // full turn and not against its partner.
    ASSERT_TRUE(Enter(IDC_ROT_MAX_Z, "-10"));
    ASSERT_TRUE(Enter(IDC_ROT_MIN_Z, "20"));
    EXPECT_DOUBLE_EQ(turns.m_min_Z_angle, 20);

    // Taken after the accepted entries, which may add undo steps of their own. The refused ones
    // that follow must leave the number as it is.
    const int steps = Steps();
    for (unsigned id : {IDC_ROT_MAX_X, IDC_ROT_MIN_X})
        for (const char* typed : {"361", "-361"})
        {
            SCOPED_TRACE(typed);
            // Shows the object afresh, so each refused text meets a page with the stored 360 and
            // -360 and not the text refused in the round before.
            Show(holder, RotationTestHandler::gMetaClass_);
            const int prompts = Prompts();
            EXPECT_FALSE(Enter(id, typed)) << id;
            EXPECT_EQ(Prompts(), prompts + 1) << id;
            EXPECT_DOUBLE_EQ(turns.m_max_X_angle, 360);
            EXPECT_DOUBLE_EQ(turns.m_min_X_angle, -360);
        }
    EXPECT_EQ(Steps(), steps);
}

TEST_F(FilterPage, EachSwitchEnablesItsControlsAtOnce)
{
    const struct
    {
        unsigned check;
        std::vector<unsigned> controls;
        int FilterSettings::*value;
    } rows[] = {
        {IDC_CSF_BY_DEPTH,
         {IDC_CSF_MIN_DEPTH, IDC_CSF_MAX_DEPTH, IDC_CSF_MIN_LABEL, IDC_CSF_MAX_LABEL},
         &FilterSettings::byDepth},
        {IDC_CSF_BY_CLASS, {IDC_CSF_CLASSES}, &FilterSettings::byClass},
        {IDC_CSF_BY_MATERIAL, {IDC_CSF_MATERIALS}, &FilterSettings::byMaterial},
    };
    for (const auto& row : rows)
        for (int on : {0, 1, 0})
        {
            SCOPED_TRACE(row.check);
            if (Checked(row.check) != on)
                Click(row.check);
            EXPECT_EQ(settings.*row.value, on);
            for (unsigned id : row.controls)
                EXPECT_EQ(Enabled(id), on == 1) << id;
        }
}

TEST_F(FilterPage, DepthsAreWholeNumbersUpToTenThousandAndTheMaximumIsCheckedFirst)
{
    Click(IDC_CSF_BY_DEPTH);
    // In the second round the minimum becomes 10000 while the maximum is still 0, and that entry
    // must be accepted too.
    for (const char* typed : {"0", "10000"})
        for (unsigned id : {IDC_CSF_MIN_DEPTH, IDC_CSF_MAX_DEPTH})
        {
            SCOPED_TRACE(typed);
            EXPECT_TRUE(Enter(id, typed)) << id;
        }
    EXPECT_EQ(settings.maxDepth, 10000);
    EXPECT_EQ(settings.minDepth, 10000);
    // The page lets the minimum pass the maximum.
    ASSERT_TRUE(Enter(IDC_CSF_MAX_DEPTH, "5"));
    EXPECT_EQ(settings.maxDepth, 5);
    EXPECT_EQ(settings.minDepth, 10000);
    // Puts the maximum back, so both depths are 10000 and any value that slips through from the
    // refused rows below would show.
    ASSERT_TRUE(Enter(IDC_CSF_MAX_DEPTH, "10000"));

    const int steps = Steps();
    const char* const notWhole = "Please enter an integer.";
    const char* const outside = "Please enter an integer between 0 and 10000.";
    const struct
    {
        const char* maxDepth;
        const char* minDepth;
        const char* prompt;
    } rows[] = {{"10001", "5", outside},
                {"2.5", "5", notWhole},
                {"5", "0.5", notWhole},
                {"5", "-1", outside},
                // Both wrong: the maximum's prompt.
                {"10001", "1.5", outside}};
    const mrvtest::MessageBoxAnswer noted;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.maxDepth) + " " + row.minDepth);
        Show(settings, FilterTestHandler::gMetaClass_);
        // Only sets the text, without the entry that makes the page save. The maximum entered
        // below starts the save, so both texts are checked together in one go.
        Control(IDC_CSF_MIN_DEPTH)->SetWindowText(row.minDepth);
        const size_t prompts = noted.count();
        // The edits have no range of their own: the page's save refuses.
        Enter(IDC_CSF_MAX_DEPTH, row.maxDepth);
        // Fatal, because the next line reads the last noted text and needs this round to have
        // added one.
        ASSERT_EQ(noted.count(), prompts + 1);
        EXPECT_EQ(noted.texts().back(), row.prompt);
        EXPECT_EQ(settings.maxDepth, 10000);
        EXPECT_EQ(settings.minDepth, 10000);
    }
    EXPECT_EQ(Steps(), steps);
}

TEST_F(FilterPage, EveryFillShowsTheStoredChoices)
{
    // Each round differs from the one before in all three choices: expansion 2 goes with class 2
    // and material 1, 0 with class 0 and material 3, 1 with class 1 and material 2. A selection
    // left over from an earlier fill would therefore be noticed.
    for (int expansion : {2, 0, 1})
    {
        SCOPED_TRACE(expansion);
        settings.expansion = expansion;
        settings.classes = {expansion};
        settings.materials = {3 - expansion};
        Show(settings, FilterTestHandler::gMetaClass_);
        CellsSelectionFilterPage* page = Filter();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->expansion().GetCurSel(), expansion);
        // Still three lines after each fill, so showing the page again adds none.
        EXPECT_EQ(page->expansion().GetCount(), 3);
        EXPECT_EQ(FilterTestHandler::Chosen(page->classes()), std::set<int>{expansion});
        EXPECT_EQ(FilterTestHandler::Chosen(page->materials()), std::set<int>{3 - expansion});
        EXPECT_EQ(Checked(IDC_CSF_MULTIPLE), 1);
    }
    // Ties the stored number to its wording: expansion 2 is the line "Sub-tree", so a change in
    // the order of the lines would alter the meaning of stored settings.
    CString text;
    Filter()->expansion().GetLBText(2, text);
    EXPECT_STREQ(text, "Sub-tree");
}
