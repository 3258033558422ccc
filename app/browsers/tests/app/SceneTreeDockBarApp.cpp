// The property dock bar in a window of its own over a test scene: a group
// "Trees" of Oak, Birch (hidden) and Pine, with Oak and Pine marked, beside
// the property editor showing Oak. Once the X screen shows it, it answers
// "READY", then "CAPTION text", "BOLD" and the item texts that are bold,
// "MARKED x y" for a screen point inside each marked item's label, "PLAIN x
// y" for one in the unmarked Birch's, "HIGHLIGHT rgb", "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/browsers/PropertiesDockBar.h"
#include "app/browsers/SceneTreeControl.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"

#include "base/GCollection.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>
#include <string>

/// Names the shown object by its label.
class DockBarObjectHandler : public GEditorHandler
{
public:
    CString get_caption() override
    {
        auto* object = g_cast<G3D_Object>(get_object());
        return object ? CString(object->get_label()) : CString("?");
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(DockBarObjectHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gDockBarObjects(&DockBarObjectHandler::gMetaClass_, &G3D_Object::gMetaClass_);

/// One object is selected: the caption names it.
struct DockBarSelector : ObjectSelector
{
    long count_selected(bool) override { return 1; }
};

class SceneTreeDockBarApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        ObjectSelector::Install(&m_selector);
        G3D_Object::SetScene(&m_scene);
        m_scene.set_label("Forest");
        m_trees->set_label("Trees");
        const char* names[] = {"Pine", "Birch", "Oak"};
        for (int i = 0; i < 3; ++i)
        {
            m_objects[i] = new G3D_Object;
            m_objects[i]->set_label(names[i]);
            m_trees->insert(m_objects[i]); // each goes first
        }
        m_objects[1]->hide();
        m_scene.insert(m_trees);

        if (!m_window.CreateEx(0, nullptr, "Scene tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               760, 560, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        if (!m_bar.CreateBar(&m_window, nullptr))
            return FALSE;
        CRect client;
        m_window.GetClientRect(&client);
        m_bar.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        GMainSceneTreeControl& tree = m_bar.tree_dialog().tree();
        tree.initial_update();
        tree.expand_all();
        G3D_Object_List marked;
        marked.setOwner(false);
        marked.insert(m_objects[2]);
        marked.insert(m_objects[0]);
        tree.set_marked_objects(marked);
        m_bar.editor().set_new_object(m_objects[2], false, true);
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    /// At the first idle step.
    bool shown() override { return true; }
    void announce() override
    {
        // The marks in the highlight colour of a focused tree.
        GMainSceneTreeControl& tree = m_bar.tree_dialog().tree();
        tree.SetFocus();
        tree.UpdateWindow();
        mrvtest::PresentBeforeAnswering();
        SayReady();
        std::string bold;
        for (G3D_Object* object : m_objects)
        {
            HTREEITEM item = tree.find_item(object);
            if (tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD)
                bold += std::string(" ") + object->get_label();
            CRect label;
            tree.GetItemRect(item, &label, TRUE);
            tree.ClientToScreen(&label);
            std::printf("%s %ld %ld\n", tree.item_marked(item) ? "MARKED" : "PLAIN",
                        long(label.left + 1), long(label.top + 1));
        }
        CRect window;
        m_window.GetWindowRect(&window);
        const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
        std::printf("CAPTION %s\nBOLD%s\nHIGHLIGHT %06lx\n",
                    (const char*)m_bar.editor().get_caption_text(), bold.c_str(),
                    static_cast<unsigned long>((GetRValue(highlight) << 16) |
                                               (GetGValue(highlight) << 8) | GetBValue(highlight)));
        std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                    long(window.right), long(window.bottom));
        std::fflush(stdout);
    }

    int ExitInstance() override
    {
        m_bar.editor().set_new_object(nullptr, false, true);
        if (m_bar.GetSafeHwnd())
            m_bar.DestroyWindow();
        m_scene.remove(m_trees);
        GStreamable::destroy(m_trees);
        G3D_Object::SetScene(nullptr);
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    DockBarSelector m_selector;
    G3D_Scene m_scene;
    G3D_Group* m_trees = new G3D_Group;
    G3D_Object* m_objects[3] = {};
    CWnd m_window;
    GPropertiesDockBar m_bar;
};

SceneTreeDockBarApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
