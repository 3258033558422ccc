// The window of the test programs that show the property editor on one
// object: a "Properties" frame filled by the editor, the thread that closes
// it on "close", and the lines every such program answers once the X screen
// shows it ("READY" first, "WINDOW l t r b" and "SHOWN" last). A program
// declares its stage after the objects the editor shows, so that the editor
// goes first.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/NamesTables.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"

#include <cstdio>
#include <cstring>

namespace mrvtest
{
/// The editor made in `window`, filling its client area and shown; false
/// when it cannot be made.
inline bool FillWithEditor(CWnd& window, PropertiesEditor& editor)
{
    if (!editor.CreateEditorWindow(&window))
        return false;
    CRect client;
    window.GetClientRect(&client);
    editor.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
    editor.ShowWindow(SW_SHOW);
    return true;
}

struct EditorStage
{
    CWnd window;
    PropertiesEditor editor;

    /// The frame at (x, y) of the size given as the program's main window,
    /// the editor filling it on `object`; false when either cannot be made.
    bool Show(CWinApp& app, GObject* object, int x, int y, int width, int height)
    {
        if (!window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                             width, height, nullptr, nullptr))
            return false;
        app.m_pMainWnd = &window;
        if (!FillWithEditor(window, editor))
            return false;
        editor.set_new_object(object, false, true);
        new GWinThread(&mrvtest::CloseOnCommand, window.m_hWnd);
        return true;
    }

    /// The root's child `index` made current; false without it.
    bool ChooseRootChild(long index)
    {
        GEditorHandler* root = editor.get_root_handler();
        if (!root || !root->get_subnodes() || root->get_subnodes()->getCount() <= index)
            return false;
        editor.make_current(root->get_subnodes()->at(index));
        return true;
    }

    /// The first node of the handler class named, made current; false
    /// without one or without its page.
    bool ChooseNode(const char* className)
    {
        GEditorHandler* node = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* name)
            { return std::strcmp(h.getMetaClass()->getName(), static_cast<char*>(name)) != 0; },
            const_cast<char*>(className ? className : ""));
        if (!node)
            return false;
        editor.make_current(node);
        return editor.get_current_page() != nullptr;
    }

    /// "EDIT id text" for every control of the current page with a text.
    void PrintPageTexts()
    {
        CWnd* page = editor.get_current_page();
        for (CWnd* child = page ? page->GetWindow(GW_CHILD) : nullptr; child;
             child = child->GetWindow(GW_HWNDNEXT))
        {
            CString text;
            child->GetWindowText(text);
            if (child->GetDlgCtrlID() > 0 && !text.IsEmpty())
                std::printf("EDIT %d %s\n", child->GetDlgCtrlID(), (const char*)text);
        }
    }

    /// Once the X screen shows everything, "READY".
    void BeginAnswer() { SayReady(); }

    /// "NODE text" for each child of the root, as the tree shows it.
    void PrintRootNodes()
    {
        GEditorHandlerCollection* children = editor.get_root_handler()->get_subnodes();
        for (long i = 0; i < children->getCount(); ++i)
            std::printf("NODE %s\n", (const char*)editor.handler_tree().GetItemText(
                                         children->at(i)->get_tree_item()));
    }

    /// "NODE depth text" for the handler and every node under it, depth
    /// first, as the tree shows them.
    void PrintNodes(GEditorHandler* handler, int depth = 0)
    {
        if (!handler)
            return;
        std::printf("NODE %d %s\n", depth,
                    (const char*)editor.handler_tree().GetItemText(handler->get_tree_item()));
        if (GEditorHandlerCollection* children = handler->get_subnodes())
            for (long i = 0; i < children->getCount(); ++i)
                PrintNodes(children->at(i), depth + 1);
    }

    /// "WINDOW l t r b" and "SHOWN", flushed.
    void EndAnswer()
    {
        CRect rect;
        window.GetWindowRect(&rect);
        std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(rect.left), long(rect.top),
                    long(rect.right), long(rect.bottom));
        std::fflush(stdout);
    }
};
} // namespace mrvtest
