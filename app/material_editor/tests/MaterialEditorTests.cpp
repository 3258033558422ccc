// The material editor window and its commands: sets and materials created,
// deleted, duplicated and selected with undo in the editor's own buffer;
// documents reset, loaded and saved; the window's first showing, closing,
// default file, label edits, drops, sizing and list; the settings node.
#include "app/frame/MainFrame.h"
#include "app/frame/WindowState.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/material_editor/MaterialEditorHandlers.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/materials/tests/MaterialEditorStage.h"
#include "app/pages/MaterialTitlePages.h"
#include "app/shader_nodes/MaterialHandlers.h"

#include "app/AppResource.h"
#include "base/Geometry.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/dlgs.h"
#include "platform/mfc/afxgdi.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using metest::MaterialEditorStage;
using metest::PressButton;

namespace
{
// Binary mode keeps line ends untranslated, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string and no error.
std::string StageFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A save whose file dialog answered a path where nothing can be written.
struct SaveToMissingFolder : SaveMECommand
{
    GString path;
    // Answers with the stored path in place of a dialog, so Do() can be called directly, without
    // ActInDialog.
    GString ask_path() override { return path; }
};

/// A file dialog answered with a path (empty: cancelled).
std::function<void(HWND)> ChooseMedFile(const std::string& path)
{
    // The path is captured by copy, because the returned function runs after ChooseMedFile has
    // returned and its argument may have been a temporary.
    return [path](HWND frame)
    {
        if (path.empty())
        {
            PostMessage(frame, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetDlgItemTextA(frame, edt1, path.c_str());
        // The button press is posted and not sent, so the dialog handles it from its own message
        // loop after this function has returned.
        PostMessage(frame, WM_COMMAND, IDOK, 0);
    };
}
} // namespace

TEST_F(MaterialEditorStage, SetsAreCreatedNumberedAndDeletedWithUndo)
{
    ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
    ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
    ASSERT_EQ(sets().getCount(), 2);
    EXPECT_STREQ(sets().at(0)->getLabel().c_str(), "Material Set 1");
    EXPECT_STREQ(sets().at(1)->getLabel().c_str(), "Material Set 2");
    EXPECT_EQ(sets().getMaterialSetIndex(), 1);
    EXPECT_EQ(undo.canUndo(), false) << "the scene's buffer stays out of it";
    own().Undo();
    own().Undo();
    EXPECT_EQ(sets().getCount(), 0);
    // This set goes in without a command, so the index read next is the one the two undos left
    // behind.
    sets().insert(new MaterialSet("x")); // the raw index is 0 again
    EXPECT_EQ(sets().getMaterialSetIndex(), 0);
    sets().free_all();
    // The sets were freed outside any command, so the steps still held for redo no longer match
    // the document. They are dropped before the next part begins.
    own().flush();

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PressButton<CreateMaterialSetMECommand>());
    // The pointer is kept to prove that undo puts the same set back, not a copy of it.
    MaterialSet* last = sets().at(2);
    ASSERT_EQ(sets().getMaterialSetIndex(), 2);
    ASSERT_TRUE(PressButton<DeleteMaterialSetMECommand>());
    EXPECT_EQ(sets().getCount(), 2);
    // Deleting the selected last set, index 2 of three, moves the selection to the new last one,
    // index 1. The undo below has to restore both the set and index 2.
    EXPECT_EQ(sets().getMaterialSet(), sets().at(1));
    own().Undo();
    ASSERT_EQ(sets().getCount(), 3);
    EXPECT_EQ(sets().at(2), last);
    EXPECT_EQ(sets().getMaterialSetIndex(), 2);
}

TEST_F(MaterialEditorStage, MaterialsAreCreatedDuplicatedAndSelectedWithUndo)
{
    Fill(3);
    EXPECT_EQ(label(2), "Material 3");
    set()->setMaterialIndex(0);
    ASSERT_TRUE(PressButton<DuplicateMaterialMECommand>());
    ASSERT_EQ(set()->getCount(), 4);
    // A duplicate is a separate object that keeps its source's label, goes to the end of the set
    // and becomes the selected material.
    EXPECT_EQ(label(3), "Material 1");
    EXPECT_NE(set()->mat(3), set()->mat(0));
    EXPECT_EQ(set()->getMaterialIndex(), 3);
    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    // The set held four materials before this one, yet the label is not Material 5: the duplicate
    // reused Material 1, and the number does not simply follow the count.
    EXPECT_EQ(label(4), "Material 4");
    own().Undo();
    own().Undo();
    EXPECT_EQ(set()->getCount(), 3);
    // The two undos take back the creation and then the duplication, and the selection returns to
    // index 0, where it was set before both.
    EXPECT_EQ(set()->getMaterialIndex(), 0);

    // Select, show the properties, undo: the material is selected again.
    auto* select = new SelectMECommand(true);
    // This command is run by Do() and not by PressButton, so the test itself enables it and gives
    // it an index first.
    select->enable_execute(true);
    select->set_index(1);
    ASSERT_TRUE(select->Do());
    EXPECT_EQ(set()->getMaterialIndex(), 1);
    ASSERT_TRUE(PressButton<ShowPropertiesMECommand>());
    EXPECT_EQ(set()->getMaterialIndex(), -1);
    EXPECT_EQ(set()->getMaterial(), nullptr);
    own().Undo();
    EXPECT_EQ(set()->getMaterialIndex(), 1);

    // With nothing selected there is nothing to store.
    set()->setMaterialIndex(-1);
    // The index was changed directly, not by a command. Emptying the buffer makes the canUndo
    // check below report only what the refused command might have added.
    own().flush();
    EXPECT_FALSE(PressButton<ShowPropertiesMECommand>());
    EXPECT_FALSE(own().canUndo());
    EXPECT_FALSE(PressButton<DeleteMaterialMECommand>());
    EXPECT_FALSE(PressButton<DuplicateMaterialMECommand>());
}

TEST_F(MaterialEditorStage, NewAndLoadAreUndoneAndCancelOrABadFileChangeNothing)
{
    Fill(2);
    // Addresses are compared because New puts another document object in place instead of emptying
    // the current one. The replaced document has to stay alive for undo to return it.
    MaterialEditorObject* before = &doc();
    ASSERT_TRUE(PressButton<NewMECommand>());
    MaterialEditorObject* fresh = &doc();
    EXPECT_NE(fresh, before);
    EXPECT_EQ(sets().getCount(), 0);
    own().Undo();
    EXPECT_EQ(&doc(), before);
    EXPECT_EQ(set()->getCount(), 2);
    own().Redo();
    EXPECT_EQ(&doc(), fresh);
    // Puts the first document back, since the loading checks below compare against it.
    own().Undo();

    const std::string good = folder.file("good.med"), bad = folder.file("bad.med");
    MaterialEditorObject saved;
    // The arrow on a document reaches its collection of sets, so this inserts a set into the
    // document.
    saved->insert(new MaterialSet("Saved"));
    ASSERT_TRUE(saved.FileSave(good.c_str()));
    std::ofstream(bad) << "not a material editor file";

    own().flush();
    mrvtest::MessageBoxAnswer answer;
    for (const std::string& path : {std::string(), bad})
    {
        SCOPED_TRACE(path);
        const auto run =
            mrvtest::ActInDialog(ChooseMedFile(path), [] { return PressButton<LoadMECommand>(); });
        // The dialog must have opened in both rounds; otherwise a false result could come from a
        // command that never got as far as asking for a file.
        EXPECT_TRUE(run.opened);
        EXPECT_FALSE(run.result);
        EXPECT_EQ(&doc(), before);
        EXPECT_FALSE(own().canUndo());
        EXPECT_FALSE(undo.canUndo());
    }
    // One message for two rounds: the cancelled dialog stays silent and only the unreadable file
    // is reported.
    EXPECT_EQ(answer.texts().size(), 1u) << "the bad file is reported";

    const auto loaded =
        mrvtest::ActInDialog(ChooseMedFile(good), [] { return PressButton<LoadMECommand>(); });
    ASSERT_TRUE(loaded.result);
    ASSERT_EQ(sets().getCount(), 1);
    EXPECT_STREQ(sets().at(0)->getLabel().c_str(), "Saved");
    own().Undo();
    EXPECT_EQ(&doc(), before);
}

TEST_F(MaterialEditorStage, SaveClearsOnlyTheEditorsHistoryAndOnlyWhenTheFileIsWritten)
{
    Fill(1);
    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    auto* scene = new SelectMECommand(true); // a step in the scene's buffer
    // The buffer is redirected before Do(), so the step lands in the scene's history. It serves as
    // the witness that a later save leaves that history alone.
    scene->setUndoBuffer(&undo);
    scene->enable_execute(true);
    scene->set_index(0);
    ASSERT_TRUE(scene->Do());
    ASSERT_TRUE(undo.canUndo());

    mrvtest::MessageBoxAnswer answer;
    auto* failing = new SaveToMissingFolder;
    failing->path = folder.file("missing-folder/state.med").c_str();
    // Do() returns true although nothing was written, so its result does not tell whether a save
    // worked. The kept history and the message box do.
    EXPECT_TRUE(failing->Do());
    EXPECT_TRUE(own().canUndo()) << "a failed save keeps the history";
    EXPECT_EQ(answer.texts().size(), 1u) << "and is reported";

    const std::string path = folder.file("state.med");
    const auto saved =
        mrvtest::ActInDialog(ChooseMedFile(path), [] { return PressButton<SaveMECommand>(); });
    EXPECT_TRUE(saved.opened);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(UndoMECommand().isEnable());
    EXPECT_FALSE(RedoMECommand().isEnable());
    EXPECT_TRUE(undo.canUndo());
    // With nothing left to undo, the tooltip reads the same whichever flag is passed.
    EXPECT_STREQ(UndoMECommand().ai_tooltip(nullptr, false),
                 UndoMECommand().ai_tooltip(nullptr, true));
}

TEST_F(MaterialEditorStage, FirstShowingStartsOneSetOrReadsTheDefaultFileAndClosingOnlyHides)
{
    ASSERT_TRUE(Window());
    // Creating the window neither shows it nor fills the document; the first ShowWindow does both.
    EXPECT_FALSE(editor.IsWindowVisible());
    editor.ShowWindow(SW_SHOW);
    ASSERT_EQ(sets().getCount(), 1);
    EXPECT_EQ(set()->getCount(), 1);
    // The set and material made for the first showing are not an undo step, so the user cannot
    // undo back to an empty document.
    EXPECT_FALSE(UndoMECommand().isEnable());
    EXPECT_EQ(editor.material_list().GetItemCount(), 1);

    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    MaterialEditorObject* shown = &doc();
    editor.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(editor.IsWindowVisible());
    editor.ShowWindow(SW_SHOW);
    EXPECT_EQ(&doc(), shown);
    // The newly created second material was selected when the window closed. The document, its
    // selection and its history all have to survive the hiding.
    EXPECT_EQ(set()->getMaterialIndex(), 1);
    EXPECT_TRUE(own().canUndo());

    // What it saves at the end is read at the next first showing.
    ASSERT_TRUE(editor.Save());
    const std::string path = MaterialEditorObject::DefaultFilePath().c_str();
    EXPECT_TRUE(std::filesystem::exists(path));
    // A second editor object plays the next run. It reads the default file without a window and
    // finds two materials: the one from the first showing and the one created after it.
    MaterialEditor next;
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.get_me_object()->getMaterialSets()->at(0)->getCount(), 2);
}

TEST_F(MaterialEditorStage, ADefaultFileIsNeverWrittenOverUnlessShownAndReadable)
{
    const std::string path = MaterialEditorObject::DefaultFilePath().c_str();
    MaterialEditorObject kept;
    kept->insert(new MaterialSet("Kept"));
    ASSERT_TRUE(kept.FileSave(path.c_str()));
    const std::string bytes = StageFileBytes(path);
    ASSERT_TRUE(Window());
    // Until the first showing the file has not been read, so saving would replace the kept set
    // with a document that never contained it.
    EXPECT_FALSE(editor.Save()) << "never shown in this run";
    EXPECT_EQ(StageFileBytes(path), bytes);

    std::ofstream(path, std::ios::binary) << "damaged";
    // The temporary stream above is closed at the end of its statement, so the damaged bytes are
    // complete on disk when they are read here.
    const std::string damaged = StageFileBytes(path);
    editor.ShowWindow(SW_SHOW);
    EXPECT_EQ(sets().getCount(), 1);
    EXPECT_EQ(set()->getCount(), 1);
    // After an unreadable file the editor works with a fresh set of one material, and it must not
    // write that over the file it could not read.
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(StageFileBytes(path), damaged);
}

TEST_F(MaterialEditorStage, ARenameToATakenOrEmptyLabelKeepsTheLabel)
{
    ASSERT_TRUE(Window());
    editor.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    CMaterialListCtrl& list = editor.material_list();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Sends the editor the notification a list view gives its parent when a label edit ends, so
    // the rename rules are tested without a real edit control. Row 1 is the second material.
    auto rename = [&](const char* text)
    {
        NMLVDISPINFO info{};
        info.hdr.hwndFrom = list.m_hWnd;
        info.hdr.idFrom = IDC_ME_MATERIAL_LIST;
        info.hdr.code = LVN_ENDLABELEDIT;
        info.item.iItem = 1;
        info.item.pszText = const_cast<char*>(text);
        editor.SendMessage(WM_NOTIFY, IDC_ME_MATERIAL_LIST, LPARAM(&info));
    };
    // Material 1 is the label of row 0 and therefore taken. The empty text is a real, empty
    // answer; a cancelled edit would arrive as a null pszText.
    for (const char* refused : {"Material 1", ""})
    {
        rename(refused);
        EXPECT_EQ(label(1), "Material 2") << refused;
    }
    rename("Basalt");
    // An accepted name has to reach both the material itself and the text of its row.
    EXPECT_EQ(label(1), "Basalt");
    EXPECT_STREQ(LPCSTR(list.GetItemText(1, 0)), "Basalt");
}

TEST_F(MaterialEditorStage, ANameTypedOnTheMaterialsTitlePageIsShownInTheListAtOnce)
{
    ASSERT_TRUE(Window());
    editor.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    CMaterialListCtrl& list = editor.material_list();
    ASSERT_EQ(list.GetItemCount(), 2);
    // The tree follows the list's selection once the messages ran.
    mrvtest::PumpPendingMessages();
    // The callback returns false at the first MaterialEditorHandler, which ends the walk and makes
    // that handler the result. It returns true for other nodes, so the walk goes on.
    GEditorHandler* title = editor.traverse_handlers_tree(
        [](GEditorHandler& h, void*)
        { return dynamic_cast<MaterialEditorHandler*>(&h) == nullptr; },
        nullptr);
    ASSERT_NE(title, nullptr);
    editor.make_current(title);
    PEPage* page = editor.get_current_page();
    ASSERT_NE(dynamic_cast<MaterialTitleDlg*>(page), nullptr);
    CWnd* name = page->GetDlgItem(IDC_REPRESENTATION_NAME);
    ASSERT_NE(name, nullptr);
    // Two texts in a row, with no focus change or button press between them, show that each change
    // reaches the material and its row at once, not only when the page is left.
    for (const char* typed : {"B", "Basalt"})
    {
        name->SetWindowText(typed);
        EXPECT_EQ(label(1), typed);
        EXPECT_STREQ(LPCSTR(list.GetItemText(1, 0)), typed);
    }
    EXPECT_STREQ(LPCSTR(list.GetItemText(0, 0)), "Material 1") << "the other keeps its name";
}

TEST_F(MaterialEditorStage, AnAreaAddsItsFloraMaterialsInOneStepAndOtherDropsNothing)
{
    Fill(0);
    Area area;
    // The three contents differ: the first has a name and a new material, the second keeps what it
    // was constructed with, and the third has a new material but no name. Two materials are
    // expected, so the second adds nothing.
    for (int i = 0; i < 3; ++i)
    {
        auto* contents = new FloraContents;
        contents->set_name(i == 0 ? "Moss" : "");
        if (i != 1)
        {
            // The contents hand the material they had back to the caller.
            Shader* old = contents->get_material();
            contents->set_material(CreateMaterialMECommand::NewMaterial());
            GStreamable::destroy(old);
        }
        area.add_contents(contents);
    }
    EXPECT_TRUE(editor.addMaterials(&area));
    EXPECT_EQ(set()->getCount(), 2);
    EXPECT_EQ(label(0), "Moss");
    // Both materials go with a single undo, and nothing is left to undo after it.
    own().Undo();
    EXPECT_EQ(set()->getCount(), 0);
    EXPECT_FALSE(own().canUndo());

    own().flush();
    Area bare;
    EXPECT_FALSE(editor.addMaterials(&bare));
    // Being a Shader is not enough to be accepted: one of the MappingShader kind is refused.
    Shader part(Shader::MappingShader);
    EXPECT_FALSE(editor.addMaterials(&part));
    EXPECT_FALSE(own().canUndo());
    EXPECT_EQ(UndoBuffer::Get(), &undo) << "the scene's buffer is current again";
}

TEST_F(MaterialEditorStage, EnlargingMakesOnlyTheListTaller)
{
    ASSERT_TRUE(Window());
    editor.ShowWindow(SW_SHOW);
    CRect window, list, tree;
    editor.GetWindowRect(&window);
    editor.material_list().GetWindowRect(&list);
    editor.handler_tree().GetWindowRect(&tree);
    // The limits are asked for by sending the message directly. Equal minimum and maximum widths
    // pin the width, while the minimum height is the height the window starts with.
    MINMAXINFO limits{};
    editor.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, window.Width());
    EXPECT_EQ(limits.ptMinTrackSize.y, window.Height());
    EXPECT_EQ(limits.ptMaxTrackSize.x, window.Width()) << "it may only grow taller";
    editor.SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + 40,
                        SWP_NOMOVE | SWP_NOZORDER);
    CRect grown, grownList, movedTree;
    editor.GetWindowRect(&grown);
    editor.material_list().GetWindowRect(&grownList);
    editor.handler_tree().GetWindowRect(&movedTree);
    EXPECT_EQ(grown.Width(), window.Width());
    EXPECT_EQ(grown.Height(), window.Height() + 40);
    // The 40 added pixels all go to the list. The tree below keeps its height and moves down by
    // 40.
    EXPECT_EQ(grownList.Height(), list.Height() + 40);
    // Positions are taken relative to the window's own top edge, so the comparison does not depend
    // on where the window stands on the screen.
    EXPECT_EQ(grownList.top - grown.top, list.top - window.top);
    EXPECT_EQ(movedTree.top - grown.top, tree.top - window.top + 40);
    EXPECT_EQ(movedTree.Height(), tree.Height());
}

TEST_F(MaterialEditorStage, TheListDrawsFramedItemsAndItsKeysRunTheCommands)
{
    contexts.Init();
    ASSERT_TRUE(Window());
    editor.ShowWindow(SW_SHOW);
    // A material without a label (set_label gives an empty text the
    // class name).
    set()->insert(new MaterialItem(new Shader(Shader::MaterialShader), nullptr));
    set()->at_free(0);
    // With the first showing's material removed, the unlabelled one is at index 0 and this new one
    // at index 1.
    ASSERT_TRUE(PressButton<CreateMaterialMECommand>());
    set()->item(1)->setLabel("A very long label for a material of stones and moss");
    // The insertion, the removal and the long label bypassed the commands, so the rows have to be
    // rebuilt by hand before they are read.
    editor.ResetMaterialList();
    CMaterialListCtrl& list = editor.material_list();
    EXPECT_STREQ(LPCSTR(list.GetItemText(0, 0)), "Material");

    CClientDC dc(&list);
    // Drawing also rewrites the row's text: the class name gives way to an empty text, and a label
    // too long for its place is shortened with dots. The row's text is therefore not a source for
    // the real label.
    list.DrawItem(&dc, 0);
    list.DrawItem(&dc, 1);
    EXPECT_STREQ(LPCSTR(list.GetItemText(0, 0)), "") << "an empty label shows no text";
    const std::string shortened = LPCSTR(list.GetItemText(1, 0));
    EXPECT_LT(shortened.size(), label(1).size());
    EXPECT_NE(shortened.find("..."), std::string::npos);
    // Editing starts with the whole label.
    list.SetFocus();
    if (CEdit* edit = list.EditLabel(1))
    {
        CString whole;
        edit->GetWindowText(whole);
        EXPECT_EQ(std::string(LPCSTR(whole)), label(1));
        // Escape cancels the edit, so the label stays as it was and no edit control is open for
        // the steps below.
        edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
    else
        ADD_FAILURE() << "no edit for the label";
    CRect icon;
    ASSERT_TRUE(list.GetIconRect(0, icon));
    EXPECT_EQ(icon.Width(), 90);
    // The point 45, 45 is the middle of the 90-pixel icon, read back through the device context
    // that DrawItem painted on.
    EXPECT_EQ(GetPixel(dc.GetSafeHdc(), icon.left + 45, icon.top + 45), RGB(0, 0, 0));

    // Right clicks change nothing; Delete and Insert run the commands.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The click falls on item 0 while item 1 is selected, so a selection that followed the right
    // button would show up here.
    list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(icon.left + 5, icon.top + 5));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // Clears earlier steps so that the undo after the Delete key can only take back that deletion.
    own().flush();
    set()->setMaterialIndex(1);
    list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(set()->getCount(), 1);
    own().Undo();
    EXPECT_EQ(set()->getCount(), 2);
    list.SendMessage(WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_EQ(set()->getCount(), 3);
}

TEST_F(MaterialEditorStage, TheSettingsNodeTakesSizesInItsRangeAndRebuildsOnlyForThem)
{
    ASSERT_TRUE(Window());
    editor.ShowWindow(SW_SHOW);
    // False makes this the settings node instead of the tree's root. It is built directly and not
    // looked up in the tree.
    MERootHandler settings(false);
    std::unique_ptr<PEPage> page(settings.get_editor(&editor));
    ASSERT_NE(page, nullptr);
    auto& values = static_cast<MaterialEditorSettingsPage&>(*page);
    settings.set_data(*page);
    EXPECT_EQ(int(double(values.m_previewSize)), 90);

    mrvtest::MessageBoxAnswer answer;
    // 19 and 401 lie one step outside the accepted range of 20 to 400. Each is refused with a
    // message, and the document keeps its 90 by 90 icons.
    for (int refused : {19, 401})
    {
        values.m_sizeEdit.SetWindowText(std::to_string(refused).c_str());
        EXPECT_EQ(settings.get_data(*page), 0) << refused;
        EXPECT_EQ(doc().getIconSize(), GPoint(90, 90));
    }
    EXPECT_EQ(answer.texts().size(), 2u);
    EXPECT_FALSE(own().canUndo());

    CMaterialListCtrl& list = editor.material_list();
    // A rebuild would write the material's label over this text, so finding it intact later proves
    // that no rebuild took place.
    list.SetItemText(0, 0, "marked");
    values.m_mainLightButton.set_color(RGB_Color(1, 2, 3));
    // The field still holds the refused 401, and the page is taken as a whole, so the colour would
    // be refused too without a valid size. 90 is also the current size, which leaves the colour as
    // the only change.
    values.m_sizeEdit.SetWindowText("90");
    ASSERT_EQ(settings.get_data(*page), 1);
    EXPECT_EQ(doc().getMainLtColor(), RGB_Color(1, 2, 3));
    EXPECT_STREQ(LPCSTR(list.GetItemText(0, 0)), "marked") << "no rebuild for a colour";
    // Both ends of the range are accepted, and the list's own icon size has to follow the
    // document's.
    for (int accepted : {20, 400})
    {
        values.m_sizeEdit.SetWindowText(std::to_string(accepted).c_str());
        ASSERT_EQ(settings.get_data(*page), 1) << accepted;
        EXPECT_EQ(doc().getIconSize(), GPoint(accepted, accepted));
        EXPECT_EQ(list.getIconSize(), GPoint(accepted, accepted));
    }
    // The window is destroyed while the page is still a complete object; leaving it to the
    // destructor would run the base class's clean-up after the derived parts are gone.
    page->DestroyWindow();
}

TEST_F(MaterialEditorStage, ADocumentDroppedOnTheRootReplacesTheEditorsOneUndoably)
{
    Fill(1);
    MaterialEditorObject* before = &doc();
    MaterialEditorObject dropped;
    dropped->insert(new MaterialSet("Dropped"));
    MERootHandler root;
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&dropped));
    // The handler is called directly here, so the test makes the editor's buffer current for the
    // drop. Set returns the buffer that was current before, which is put back right afterwards.
    UndoBuffer* current = UndoBuffer::Set(editor.getUndoBuffer());
    EXPECT_EQ(root.catchdrop(&mover), 1);
    UndoBuffer::Set(current);
    ASSERT_EQ(sets().getCount(), 1);
    EXPECT_STREQ(sets().at(0)->getLabel().c_str(), "Dropped");
    // The drop takes a copy. The dropped document is a local of this test and must not end up
    // owned by the editor.
    EXPECT_EQ(dropped->getCount(), 1) << "the dropped document stays as it was";
    own().Undo();
    EXPECT_EQ(&doc(), before);
}

namespace
{
/// The main frame's material editor as the stage's editor.
struct StageEditorMaker : FrameEditorMaker
{
    explicit StageEditorMaker(MaterialEditor& e) : editor(e) {}
    // Creating and destroying do nothing, because the editor belongs to the test stage and this
    // object only refers to it.
    void create(CWnd*) override {}
    void save() override { editor.Save(); }
    void destroy() override {}
    CWnd* window() override { return &editor; }
    MaterialEditor& editor;
};
} // namespace

TEST_F(MaterialEditorStage, TheMainWindowsStateKeepsTheEditorsPlace)
{
    ASSERT_TRUE(Window());
    StageEditorMaker maker(editor);
    // Install returns the maker that was in place. It has to be put back before the test ends,
    // since the new one is a local object.
    FrameEditorMaker* before = CMainFrame::MaterialEditorMaker::Install(&maker);
    editor.SetWindowPos(nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect placed;
    editor.GetWindowRect(&placed);
    const std::string bytes = WindowState::Serialize(*main);
    // The editor is moved away after its place was recorded, so only a working Deserialize can
    // bring it back to 120, 80.
    editor.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(WindowState::Deserialize(*main, bytes));
    CRect back;
    editor.GetWindowRect(&back);
    CMainFrame::MaterialEditorMaker::Install(before);
    EXPECT_EQ(back, placed);
    EXPECT_FALSE(editor.IsWindowVisible()) << "a hidden editor stays hidden";
}

TEST_F(MaterialEditorStage, AMaterialDraggedOutOfTheEditorIsRefusedBackAndTakenFromElsewhere)
{
    ASSERT_TRUE(Window());
    editor.SetWindowPos(nullptr, 200, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    editor.ShowWindow(SW_SHOW);
    mrvtest::PumpPendingMessages();
    own().flush();
    CRect list;
    editor.material_list().GetWindowRect(&list);
    const POINT to = list.CenterPoint();
    // The test keeps ownership of the material and drags the same one in both rounds; what the
    // editor takes in the second round is a copy.
    GOwned<Shader> material(CreateMaterialMECommand::NewMaterial());
    const struct
    {
        CWnd* sender;
        DROPEFFECT effect;
        long count;
    } cases[] = {{&editor, DROPEFFECT_NONE, 1}, {main, DROPEFFECT_COPY, 2}};
    // Only the sender differs between the rounds. Dragged from the editor, the material is refused
    // and the count stays 1; dragged from the main window, it is copied and the count becomes 2.
    for (const auto& c : cases)
    {
        GMover mover(c.sender);
        mover.add_dragged_object(new StreamableDraggedObject(material.get()));
        // The whole gesture is injected before do_dragdrop, because that call does not return
        // until the drag is over. The moves pass a point halfway to the middle of the list, where
        // the button is released.
        MrvInjectMouse(WM_LBUTTONDOWN, 100, 500, 0);
        MrvInjectMouse(WM_MOUSEMOVE, (100 + to.x) / 2, (500 + to.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        const DROPEFFECT effect = mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
        mrvtest::PumpPendingMessages();
        EXPECT_EQ(effect, c.effect) << (c.sender == main ? "elsewhere" : "the editor");
        EXPECT_EQ(set()->getCount(), c.count);
    }
    EXPECT_TRUE(own().canUndo()) << "the copy is one step of the editor";
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(UndoBuffer::Get(), &undo);
}

TEST_F(MaterialEditorStage, ADocumentAsAnObjectShowsItsListPageThenOneNodePerSet)
{
    MaterialEditorObject shown;
    shown->insert(new MaterialSet("Leaves"));
    shown->insert(new MaterialSet());
    std::unique_ptr<GEditorHandler> node(GEditorHandler::CreateEditorHandlerFor(&shown));
    ASSERT_NE(dynamic_cast<MEObjectHandler*>(node.get()), nullptr);
    // The subnodes are built by this call and have to exist before get_subnodes is read. Three are
    // expected: the list page and one node for each of the two sets.
    node->fill_subnodes();
    GEditorHandlerCollection* children = node->get_subnodes();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->getCount(), 3);
    EXPECT_NE(dynamic_cast<MEObjectEditorHandler*>(children->at(0)), nullptr);
    // A set's caption is its label; an unnamed set keeps the one it had.
    for (long i : {1L, 2L})
    {
        auto* set = dynamic_cast<MaterialSetEditorHandler*>(children->at(i));
        ASSERT_NE(set, nullptr);
        CString caption("Set");
        // The caption arrives with a text already in it. The named set replaces it with Leaves,
        // while the unnamed one must leave Set untouched.
        set->modify_caption(caption);
        EXPECT_STREQ(LPCSTR(caption), i == 1 ? "Leaves" : "Set");
    }
    // Another class leaves a node empty.
    MEObjectHandler other;
    // A collection of sets is not a document, so set_object refuses it and the node holds no
    // object.
    other.set_object(&sets());
    EXPECT_EQ(other.get_object(), nullptr);
}

TEST_F(MaterialEditorStage, TheCheckerboardStartsBlackAndLeavesAWhiteMargin)
{
    // At 18 pixels a cell, 90 rows make exactly five cells, while 92 columns make five and leave
    // two over, columns 90 and 91, as the white margin.
    editor.CreateBackgroundMap(GPoint(92, 90));
    const PixelMap* board = editor.getBackgroundMap();
    ASSERT_NE(nullptr, board);
    ASSERT_EQ(92, board->get_width());
    ASSERT_EQ(90, board->get_height());
    struct Cell
    {
        int x, y;
        unsigned char value;
    };
    // Cells are 18 by 18; the 91st column lies beyond the fifth.
    const Cell cells[] = {{0, 0, 0}, {18, 0, 255}, {18, 18, 0}, {91, 0, 255}, {89, 89, 0}};
    // A cell is black when its column and row numbers add up to an even number. Pixel 18, 0 is in
    // cell 1, 0 and so white; pixel 89, 89 is in cell 4, 4, as 89 / 18 gives 4, and so black.
    for (const Cell& c : cells)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const RGB_Color pixel = board->get_pixel(c.x, c.y);
        EXPECT_EQ(c.value, pixel.red);
        EXPECT_EQ(c.value, pixel.blue);
    }
}
