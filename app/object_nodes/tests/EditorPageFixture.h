// The command-test scene with a property editor of its own, for the tests
// of the object editors' pages: a node found by its handler class and made
// current, values typed into its page's numeric edits and committed as a
// control command, check boxes clicked, the framework's prompts counted.
#pragma once

#include "app/commands/tests/CommandTestScene.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>

namespace editorpages
{
/// An update request that notes whether the item is enabled and checked.
struct CommandProbe : CCmdUI
{
    bool enabled = false;
    int checked = -1;
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
};

inline CommandProbe Probe(CCmdTarget& target, unsigned id)
{
    CommandProbe probe;
    probe.m_nID = id;
    probe.m_nIndexMax = 1;
    probe.DoUpdate(&target, TRUE);
    return probe;
}

inline int& Prompts()
{
    static int count = 0;
    return count;
}

/// While it lives, every prompt is answered with OK and counted in
/// Prompts(), which it sets to 0.
struct CountedPrompts : mrvtest::MessageBoxAnswer
{
    CountedPrompts()
        : MessageBoxAnswer(
              [](const mrvtest::MessageBoxSeen&)
              {
                  ++Prompts();
                  return IDOK;
              })
    {
        Prompts() = 0;
    }
};

struct EditorPages : commandtest::SceneFixture
{
    CountedPrompts prompted;

    EditorPages()
    {
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
    }
    ~EditorPages() override
    {
        editor.DestroyWindow();
        undo.flush();
    }
    /// The `nth` node of the handler class in the tree of the object (the
    /// tree is walked children last first), made current; null if none.
    GEditorHandler* Show(GObject& object, const GMetaClass& cls)
    {
        editor.set_new_object(&object, false, true);
        return Node(cls);
    }
    GEditorHandler* Node(const GMetaClass& cls)
    {
        const GMetaClass* wanted = &cls;
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            { return h.getMetaClass() != static_cast<const GMetaClass*>(data); },
            const_cast<GMetaClass*>(wanted));
        if (found)
            editor.make_current(found);
        return found;
    }
    PEPage* Page() { return editor.get_current_page(); }
    /// A menu command on the node, made current first.
    void Command(GEditorHandler& node, unsigned id)
    {
        editor.make_current(&node);
        editor.SendMessage(WM_COMMAND, id, 0);
    }
    CWnd* Control(unsigned id)
    {
        PEPage* page = Page();
        return page ? page->GetDlgItem(int(id)) : nullptr;
    }
    /// Types into a numeric edit of the current page and commits it; false
    /// when refused.
    bool Enter(unsigned id, const char* text)
    {
        CWnd* edit = Control(id);
        auto* control =
            edit ? dynamic_cast<GNumEditCtrl*>(CWnd::FromHandlePermanent(edit->m_hWnd)) : nullptr;
        EXPECT_NE(control, nullptr) << id;
        if (!control)
            return false;
        // A fresh focus starts the edit's command.
        ::SetFocus(editor.m_hWnd);
        ::SetFocus(edit->m_hWnd);
        edit->SetWindowText(text);
        return control->execute_command(false);
    }
    void Click(unsigned id)
    {
        CWnd* button = Control(id);
        ASSERT_NE(button, nullptr) << id;
        ::SetFocus(editor.m_hWnd);
        ::SetFocus(button->m_hWnd);
        button->SendMessage(BM_CLICK, 0, 0);
    }
    std::string Text(unsigned id)
    {
        CString text;
        if (CWnd* control = Control(id))
            control->GetWindowText(text);
        return static_cast<const char*>(text);
    }
    double Number(unsigned id) { return std::stod(Text(id)); }
    bool Visible(unsigned id)
    {
        CWnd* control = Control(id);
        return control && (control->GetStyle() & WS_VISIBLE) != 0;
    }
    bool Enabled(unsigned id)
    {
        CWnd* control = Control(id);
        return control && control->IsWindowEnabled();
    }
    int Checked(unsigned id)
    {
        CWnd* button = Control(id);
        return button ? int(button->SendMessage(BM_GETCHECK, 0, 0)) : -1;
    }
    int Steps() const { return undo.get_current() + 1; }

    PropertiesEditor editor;
};
} // namespace editorpages
