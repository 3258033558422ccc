// The scene tree of a project in a window of its own after a library scene
// was dragged onto it and merged: the project's Pond and Meadow stay, the
// dropped scene's Rock and its own Meadow join, that one renamed. The drop
// goes through the framework's drag and drop, made of injected mouse input.
// Once the X screen shows it, it answers "READY", then "ITEM text" for each
// item of the tree from the top, "WINDOW l t r b" and "SHOWN"; "close" ends
// the program.
#include "app/browsers/SceneTreeControl.h"
#include "app/shell/CMRVScene.h"
#include "app/viewports/WVPDragDropContext.h"

#include "gui/application/GWinApp.h"
#include "gui/responders/GMover.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>
#include <memory>

namespace
{
/// A scene of the library holding a Rock and a Meadow.
class LibraryScene : public DraggedObject
{
public:
    const GMetaClass* get_object_class_id() override { return &G3D_Scene::gMetaClass_; }

protected:
    GObject* copy_object() override
    {
        auto* scene = new G3D_Scene;
        for (const char* label : {"Meadow", "Rock"})
        {
            auto* object = new G3D_Object;
            object->set_label(label);
            scene->insert(object);
        }
        return scene;
    }
};

WVPDragDropContext::SceneAnswer Merge()
{
    return WVPDragDropContext::Merge;
}

class SceneDropApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        ObjectSelector::Install(&m_selector);
        // The project is the scene from here on.
        m_project = std::make_unique<CMRVScene>();
        m_project->set_label("Project");
        for (const char* label : {"Meadow", "Pond"})
        {
            auto* object = new G3D_Object;
            object->set_label(label);
            m_project->insert(object);
        }
        if (!m_window.CreateEx(0, nullptr, "Scene tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               300, 360, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        CRect client;
        m_window.GetClientRect(&client);
        if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                               TVS_SHOWSELALWAYS,
                           client, &m_window, 12006))
            return FALSE;
        m_tree.initial_update();
        m_tree.expand_all();
        Drop();
        m_tree.expand_all();
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    /// The library scene dragged from beside the tree onto its first item.
    void Drop()
    {
        WVPDragDropContext::AskAboutScene before = WVPDragDropContext::SetSceneQuestion(&Merge);
        CRect item;
        m_tree.GetItemRect(m_tree.GetRootItem(), &item, TRUE);
        POINT to{item.CenterPoint().x, item.CenterPoint().y}, from{to.x + 200, to.y + 250};
        ::ClientToScreen(m_tree.GetSafeHwnd(), &to);
        ::ClientToScreen(m_tree.GetSafeHwnd(), &from);
        GMover mover;
        mover.add_dragged_object(new LibraryScene);
        MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
        MrvInjectMouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
        mover.do_dragdrop(DROPEFFECT_COPY);
        WVPDragDropContext::SetSceneQuestion(before);
    }

    /// At the first idle step.
    bool shown() override { return true; }
    void announce() override
    {
        m_tree.UpdateWindow();
        mrvtest::PresentBeforeAnswering();
        SayReady();
        for (HTREEITEM i = m_tree.GetRootItem(); i; i = m_tree.GetNextItem(i, TVGN_NEXTVISIBLE))
            std::printf("ITEM %s\n", (const char*)m_tree.GetItemText(i));
        CRect window;
        m_window.GetWindowRect(&window);
        std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                    long(window.right), long(window.bottom));
        std::fflush(stdout);
    }

    int ExitInstance() override
    {
        if (m_tree.GetSafeHwnd())
            m_tree.DestroyWindow();
        UndoBuffer::Get()->flush();
        m_project.reset();
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    ObjectSelector m_selector;
    ContextManager m_contexts;
    std::unique_ptr<CMRVScene> m_project;
    CWnd m_window;
    GMainSceneTreeControl m_tree;
};

SceneDropApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
