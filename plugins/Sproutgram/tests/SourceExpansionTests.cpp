// The name expansion of a plant source's window: keywords become ready
// statements, HERMITLEAF and FILL open their visual editors on the sample
// plant, and the finish buttons write the shaped cell back in place of the
// selection; the editors' pages on any leaf or fuzzy cell.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "plugins/Sproutgram/CellSamplePages.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/editor/PropertiesEditor.h"
#include "platform/program/MessagePump.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What expand_name puts in place of a selection it can't turn into a statement. The tests compare
// it whole, so it must match the manager's text to the letter.
const char kNotExtendableMessage[] = "<The selection is not extendable. Press Alt+Bksp for undo.>";

// Each test starts with a property editor of its own on the scene object and a new, empty source
// in a view. Expand puts text into that view and expands it; the outcome is then read from the
// view's text, the shared sample plant, and the editor's current object and page. Type and Click
// drive that page as its controls would.
class SourceExpansion : public planttest::PlantScene
{
protected:
    SourceExpansion()
    {
        // The former editor is kept so that the destructor can put it back; otherwise the global
        // would point to a destroyed member after the test.
        before = PropertiesEditor::set_editor(&editor);
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(G3D_Object::Scene(), false, true);
        sources = new LSystemDocTemplate(g_hLsystemModule);
        app.AddDocTemplate(sources);
        auto* source = dynamic_cast<CLSystemSource*>(sources->OpenDocumentFile(nullptr));
        // If the source or its view can't be had, view stays null. Expand uses it unchecked, so a
        // test asserts view before its first Expand.
        view = source ? dynamic_cast<CLSystemView*>(source->getFirstView()) : nullptr;
    }
    ~SourceExpansion() override
    {
        // The loop walks a copy of the list, since closing a document takes it out of the
        // template's own list.
        for (CDocument* open : std::vector<CDocument*>(sources->Documents()))
        {
            open->SetModifiedFlag(FALSE);
            open->OnCloseDocument();
        }
        editor.DestroyWindow();
        PropertiesEditor::set_editor(before);
        undo.flush();
    }
    /// The text in the window, all of it selected, expanded.
    PlantLSysManager* Expand(const std::string& text)
    {
        view->SetWindowText(text.c_str());
        view->GetEditCtrl().SetSel(0, -1);
        auto* manager = g_cast<PlantLSysManager>(view->get_manager());
        // Without a plant manager nothing is expanded and null is returned, which the caller can
        // assert on.
        if (manager)
            manager->expand_name();
        // Messages posted by the expansion are handled here, so the caller sees the editor in its
        // final state.
        mrvtest::PumpPendingMessages();
        return manager;
    }
    std::string Text()
    {
        CString text;
        view->GetWindowText(text);
        return text.str();
    }
    // The first cell under the sample plant's root, or null if there is no sample, no root or no
    // cell. The plant keeps the cell, so the pointer is of no use once another sample replaces it.
    Cell* SampleCell()
    {
        Plant* plant = PlantLSysManager::sample();
        return plant && plant->root && plant->root->getCount() ? plant->root->at(0) : nullptr;
    }
    // Null also when a page of another type is shown, so a non-null result proves which editor is
    // open.
    template <class Page> Page* CurrentPage()
    {
        return dynamic_cast<Page*>(editor.get_current_page());
    }
    /// The field's text typed, as the user's keys change it.
    static void Type(CWnd& page, int id, const char* text)
    {
        page.SetDlgItemText(id, text);
        // SendMessage returns only after the page has handled the change, so the cell can be
        // checked right after Type.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE),
                         LPARAM(page.GetDlgItem(id)->GetSafeHwnd()));
    }
    static void Click(CWnd& page, int id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         LPARAM(page.GetDlgItem(id)->GetSafeHwnd()));
    }

    PropertiesEditor editor;
    PropertiesEditor* before = nullptr;
    // Handed to the application by AddDocTemplate; the fixture doesn't delete it.
    LSystemDocTemplate* sources = nullptr;
    CLSystemView* view = nullptr;
};

TEST_F(SourceExpansion, NumbersLoseTheZerosThatEndTheirFraction)
{
    // Only a number followed by a comma or semicolon is trimmed, so the last row stays as it is.
    // Zeros of a whole number stay (seed=100), a fraction of zeros goes with its point (2.000000
    // becomes 2), and a minus sign is kept.
    struct Row
    {
        const char* text;
        const char* trimmed;
    } const rows[] = {
        {"Tz=0.500000, Tx=2.000000;", "Tz=0.5, Tx=2;"},
        {"seed=100, n=0.000000;", "seed=100, n=0;"},
        {"angle=-0.000000;", "angle=-0;"},
        {"length=10.250, density=1000.000000;", "length=10.25, density=1000;"},
        {"a=0.500000 b=1.000", "a=0.500000 b=1.000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlantLSysManager::trim_number_zeros(GString(row.text)).str(), row.trimmed)
            << row.text;
}

TEST_F(SourceExpansion, AKeywordBecomesItsStatementAndAnUnknownNameTheMessageUndoneByTheEditor)
{
    ASSERT_NE(view, nullptr);
    struct Row
    {
        // Names match in either case and may be cut short, as "Li" for LINE. A full keyword with a
        // blank after it is refused.
        const char* selection;
        const char* expanded;
    } const rows[] = {
        {"s", "STUMP length=1, tension=1, twoSided=0;"},
        {"STUMP ", kNotExtendableMessage},
        {"t", "TAPE length=1, tension=1, twoSided=0;"},
        {"Li", "LINE length=1, tension=1;"},
        {"N", "NOISE seed=4129352;"},
        {"axis", "AXIS scaleX=1, scaleY=1, scaleZ=1, rotX=0, rotY=0, rotZ=0;"},
        {"me", "  MEMBER   IS\r\n    IF (a>b) THEN\r\n \r\n    ENDIF\r\n  END\r\n \r\n"},
        {"TREE", kNotExtendableMessage},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(Expand(row.selection), nullptr);
        EXPECT_EQ(Text(), row.expanded) << row.selection;
        // One undo must bring the selection back, so the expansion has to be a single step of the
        // edit control.
        view->GetEditCtrl().Undo();
        EXPECT_EQ(Text(), row.selection);
    }
    // A statement of no editor, in lower case, or that does not build
    // changes nothing and opens no editor.
    const TGPointer<Plant> sample(PlantLSysManager::sample());
    for (const char* statement :
         {"STUMP length=1;", "hermitleaf Tz=1, Tx=0;", "HERMITLEAF Tz=1, Tx=;"})
    {
        Expand(statement);
        EXPECT_EQ(Text(), statement);
        // The sample is shared by all managers and may remain from an earlier test, so it is
        // compared with the one from before, not with null.
        EXPECT_EQ(PlantLSysManager::sample(), sample.get()) << statement;
        EXPECT_EQ(editor.get_current_object(), G3D_Object::Scene()) << statement;
    }
}

TEST_F(SourceExpansion, LeafTwiceKeepsOneSampleAndFillReplacesIt)
{
    ASSERT_NE(view, nullptr);
    Expand("LEAF");
    // This pointer doesn't keep the plant alive: it turns null when the plant is destroyed, which
    // the check after "FI" relies on.
    TGPointer<Plant> leafSample(PlantLSysManager::sample());
    ASSERT_NE(leafSample.get(), nullptr);
    EXPECT_NE(g_cast<HermitLeaf>(SampleCell()), nullptr);
    EXPECT_EQ(editor.get_current_object(), SampleCell());
    auto* page = CurrentPage<LeafEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->source_view, view);
    // Unlike "s" or "axis", a keyword with a visual editor leaves the text alone until the finish
    // button is pressed.
    EXPECT_EQ(Text(), "LEAF");

    Expand("le");
    EXPECT_EQ(PlantLSysManager::sample(), leafSample.get());

    Expand("FI");
    EXPECT_EQ(leafSample.get(), nullptr);
    EXPECT_NE(g_cast<FuzzyCell>(SampleCell()), nullptr);
    EXPECT_NE(CurrentPage<FillEditorPage>(), nullptr);
}

TEST_F(SourceExpansion, ASelectedLeafIsShapedAndWrittenBackTrimmed)
{
    ASSERT_NE(view, nullptr);
    const std::string statement = "HERMITLEAF Tz=1.5, Tx=0.25, Vox=0, Voz=0, Vtx=0, Vtz=0, "
                                  "Wox=0, Woy=0, Woz=0, Wtx=0, Wty=-1, Wtz=0;";
    // The page already shows the sample's first leaf when the statement
    // comes: loading its new values changes nothing on the way.
    Expand("LEAF");
    Expand(statement);
    auto* leaf = g_cast<HermitLeaf>(SampleCell());
    ASSERT_NE(leaf, nullptr);
    EXPECT_FLOAT_EQ(leaf->Tz, 1.5f);
    EXPECT_FLOAT_EQ(leaf->Wty, -1.0f);
    EXPECT_EQ(leaf->data.tree, PlantLSysManager::sample());
    auto* page = CurrentPage<LeafEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(), statement);
    EXPECT_FLOAT_EQ(leaf->Tx, 0.25f);
    CString shown;
    page->GetDlgItemText(LeafEditorPage::IDC_LEAF_TZ, shown);
    // Compared as a number, so the count of decimals in the field doesn't matter.
    EXPECT_EQ(std::stod(shown.str()), 1.5);
    // No message box may have come up while loading. The front() call is evaluated only on
    // failure, when the list has an entry.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;

    Type(*page, LeafEditorPage::IDC_LEAF_TX, "-0.5");
    EXPECT_FLOAT_EQ(leaf->Tx, -0.5f);
    Type(*page, LeafEditorPage::IDC_LEAF_WOY, "0.000000");
    // Finish replaces the selection, so the whole statement must be selected again.
    view->GetEditCtrl().SetSel(0, -1);
    Click(*page, LeafEditorPage::IDC_LEAF_FINISH);
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(Text(), "HERMITLEAF Tz=1.5, Tx=-0.5, Vox=0, Voz=0, Vtx=0, Vtz=0, Wox=0, Woy=0, "
                      "Woz=0, Wtx=0, Wty=-1, Wtz=0;");
    EXPECT_EQ(editor.get_current_object(), G3D_Object::Scene());
}

TEST_F(SourceExpansion, AFillIsWrittenBackWithItsSeedWholeAndTheTensionWaitsForAnotherField)
{
    ASSERT_NE(view, nullptr);
    Expand("FILL fillType=3, length=1.25, density=40, seed=10, angle=0.5;");
    auto* cell = g_cast<FuzzyCell>(SampleCell());
    auto* page = CurrentPage<FillEditorPage>();
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(page, nullptr);
    CString shown;
    page->type_box().GetLBText(page->type_box().GetCurSel(), shown);
    EXPECT_EQ(shown.str(), "Pine Needles");

    const float tension = cell->tension;
    Type(*page, FillEditorPage::IDC_FILL_TENSION, "0.75");
    // The typed tension isn't applied at once; the change of the seed below carries both values
    // into the cell.
    EXPECT_FLOAT_EQ(cell->tension, tension);
    Type(*page, FillEditorPage::IDC_FILL_SEED, "12");
    EXPECT_EQ(cell->seed, 12);
    EXPECT_FLOAT_EQ(cell->tension, 0.75f);

    page->type_box().SetCurSel(1);
    // SetCurSel doesn't notify the parent, so the selection change is sent by hand.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(FillEditorPage::IDC_FILL_TYPE, CBN_SELCHANGE),
                      LPARAM(page->type_box().GetSafeHwnd()));
    EXPECT_EQ(cell->needleKind, 1);

    Type(*page, FillEditorPage::IDC_FILL_SEED, "10");
    view->GetEditCtrl().SetSel(0, -1);
    Click(*page, FillEditorPage::IDC_FILL_FINISH);
    // The whole numbers 40 and 10 keep their zeros. The changed tension isn't written, as the
    // selected statement had no such parameter.
    EXPECT_EQ(Text(), "FILL fillType=1, length=1.25, density=40, seed=10, angle=0.5;");
}

TEST_F(SourceExpansion, AFillOutOfRangeFailsTheValidationAndTheCellKeepsItsValues)
{
    ASSERT_NE(view, nullptr);
    Expand("FI");
    auto* cell = g_cast<FuzzyCell>(SampleCell());
    auto* page = CurrentPage<FillEditorPage>();
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(page, nullptr);
    const float density = cell->needleCount, angle = cell->needleAngle;
    for (auto [id, text] : {std::pair{FillEditorPage::IDC_FILL_DENSITY, "100001"},
                            std::pair{FillEditorPage::IDC_FILL_DENSITY, "-1"},
                            std::pair{FillEditorPage::IDC_FILL_ANGLE, "181"}})
    {
        // The page is updated before each row, so that text refused in one row doesn't decide the
        // next.
        editor.updatePage();
        Type(*page, int(id), text);
        EXPECT_FLOAT_EQ(cell->needleCount, density) << text;
        EXPECT_FLOAT_EQ(cell->needleAngle, angle) << text;
    }
}

TEST_F(SourceExpansion, ALeafOfAnyPlantGetsItsPageAndNoSourceToWriteInto)
{
    ASSERT_NE(view, nullptr);
    planttest::PlantBuild run = Build("HERMITLEAF Tz=1, Tx=0;");
    ASSERT_TRUE(run.built) << run.error_message;
    auto* leaf = g_cast<HermitLeaf>(run.plant->root->at(0));
    ASSERT_NE(leaf, nullptr);
    editor.set_new_object(leaf, false, true);
    EXPECT_NE(g_cast<HLeafHandler>(editor.get_current_handler()), nullptr);
    auto* page = CurrentPage<LeafEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->source_view, nullptr);
    // A copy of the tip from before the edit; the new Tx must also move the leaf's geometry, not
    // just its parameter.
    const Vector3D tip = leaf->data.apex;

    Type(*page, LeafEditorPage::IDC_LEAF_TX, "0.5");
    EXPECT_FLOAT_EQ(leaf->Tx, 0.5f);
    EXPECT_NE(leaf->data.apex, tip);

    // The finished edit is one step of the editor's undo.
    CWnd* tz = page->GetDlgItem(LeafEditorPage::IDC_LEAF_TZ);
    // The edit of Tz is bracketed by focus: it begins in this field and is finished when the focus
    // goes to another one. The undo then takes Tz from 3 back to 1 in one step.
    tz->SetFocus();
    Type(*page, LeafEditorPage::IDC_LEAF_TZ, "3");
    page->GetDlgItem(LeafEditorPage::IDC_LEAF_WTZ)->SetFocus();
    mrvtest::PumpPendingMessages();
    EXPECT_FLOAT_EQ(leaf->Tz, 3.0f);
    undo.Undo();
    mrvtest::PumpPendingMessages();
    EXPECT_FLOAT_EQ(leaf->Tz, 1.0f);
    undo.Redo();
    EXPECT_FLOAT_EQ(leaf->Tz, 3.0f);

    view->SetWindowText("LEAF");
    view->GetEditCtrl().SetSel(0, -1);
    Click(*page, LeafEditorPage::IDC_LEAF_FINISH);
    // With no source view, finish writes nothing, even though a source with selected text is open,
    // and the leaf stays the current object.
    EXPECT_EQ(Text(), "LEAF");
    EXPECT_EQ(editor.get_current_object(), leaf);
    // The leaf belongs to the plant in run, which ends with this test, so the editor is moved off
    // it first.
    editor.set_new_object(G3D_Object::Scene(), false, true);
}
} // namespace
