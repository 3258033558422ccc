// A property page with three numeric edits bound to the tracks of an
// object, in animation mode with the first edit current, one track keyed
// and one not, beside the preview window, which renders a lit sphere.
// Once both are shown it answers "READY", then "MARKS x y" for the three
// mark pixels and "PREVIEW l t r b" for the preview's client (screen
// coordinates) and "SHOWN"; "close" ends the program.
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PreviewViewPort.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/PreviewTestScene.h"
#include "app/editor/tests/data/EditorTests.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "gui/GIdler.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class AppScene : public CScene
{
    DECLARE_DYNCREATE(AppScene)
};
IMPLEMENT_DYNCREATE(AppScene, COleServerDoc)

/// The object whose three values the page edits.
struct Shape : GAnimatableObject
{
    GDoubleAnimationTrack height{*this}, width{*this}, depth{*this};
};

struct NumbersPage : PEPage
{
    explicit NumbersPage(CWnd* parent) : PEPage(IDD_TEST_NUMBERS, parent)
    {
        Create(unsigned(IDD_TEST_NUMBERS), parent);
        edit[0].SubclassDlgItem(IDC_TEST_NUMBER1, this);
        edit[1].SubclassDlgItem(IDC_TEST_NUMBER2, this);
        edit[2].SubclassDlgItem(IDC_TEST_NUMBER3, this);
    }
    /// The page pixel of a control's mark, in screen coordinates.
    CPoint MarkPoint(CWnd& control)
    {
        CRect r;
        control.GetWindowRect(&r);
        return CPoint(r.left, r.top - kMarkOffset);
    }
    GNumEdit edit[3];
};

class EditorPageApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Editor page", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(20, 20, 620, 520)))
            return FALSE;
        m_pMainWnd = main;
        auto* tmpl = new CSceneTemplate(0x7600, RUNTIME_CLASS(AppScene), RUNTIME_CLASS(GProjection),
                                        RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument())
            return FALSE;

        // The page in the editor's window beside the main window.
        MovieController::Set(&m_controller);
        m_shape.width.insert_key(new GDoubleAnimatableParameter(10, 2.0));
        m_controller.setAnimate(true);
        if (!m_editorWindow.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     640, 20, 300, 220, main->m_hWnd, nullptr))
            return FALSE;
        m_page = new NumbersPage(&m_editorWindow);
        m_editor.set_current(&m_handler, m_page);
        m_page->wnd_track_pair(m_page->edit[0], m_shape.height);
        m_page->wnd_track_pair(m_page->edit[1], m_shape.width);
        m_page->wnd_track_pair(m_page->edit[2], m_shape.depth);
        const char* values[] = {"1.5", "2", "0.25"};
        for (int i = 0; i < 3; ++i)
            m_page->edit[i].SetWindowText(values[i]);
        m_page->store_control_values();

        // The preview of a sphere, rendered with the software renderer.
        PreviewViewPort::SetDefaultRenderType(PreviewViewPort::Production);
        GProjection* preview = GEditorHandler::GetPreviewWnd(1);
        if (!preview || !preview->get_viewport())
            return FALSE;
        preview->MoveWindow(10, 10, 300, 300);
        WorldViewPort* port = preview->get_viewport();
        const GPoint size = port->get_resolution();
        port->setProjectorInfo(rendertest::PixelAlignedView(size.x, size.y));
        port->set_renderer_type(PreviewViewPort::RendererTypeFor(PreviewViewPort::Production));
        G3D_Object* sphere =
            previewtest::MakeSphere(std::min(size.x, size.y) * 0.4, GFColor(0.95f, 0.55f, 0.15f));
        sphere->isForPreview(1);
        G3D_ObjectListToRender list;
        list.insert(sphere);
        port->set_rendering_list(list);
        m_handler.set_object(&m_sphereHolder);
        m_handler.draw_preview(true);

        ::SetActiveWindow(m_editorWindow.m_hWnd);
        ::SetFocus(m_page->edit[0].m_hWnd);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    /// The preview's view port, or null.
    WorldViewPort* preview() const
    {
        return GEditorHandler::GetPreviewWnd(0) ? GEditorHandler::GetPreviewWnd(0)->get_viewport()
                                                : nullptr;
    }
    /// The preview drawn and the page on the height.
    bool shown() override
    {
        WorldViewPort* port = preview();
        return port && !port->rendering_running() && m_page &&
               m_page->get_current_track() == &m_shape.height;
    }
    void announce() override
    {
        WorldViewPort* port = preview();
        // The X screen shows the page and the preview before the test
        // hears of them.
        mrvtest::PresentBeforeAnswering();
        CRect client;
        port->GetClientRect(&client);
        port->ClientToScreen(&client);
        SayReady();
        for (GNumEdit& edit : m_page->edit)
        {
            const CPoint p = m_page->MarkPoint(edit);
            std::printf("MARKS %ld %ld\n", long(p.x), long(p.y));
        }
        std::printf("PREVIEW %ld %ld %ld %ld\nSHOWN\n", long(client.left), long(client.top),
                    long(client.right), long(client.bottom));
        std::fflush(stdout);
    }

    int ExitInstance() override
    {
        m_editor.set_current(nullptr, nullptr);
        MovieController::Set(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    MovieController m_controller;
    Shape m_shape;
    CWnd m_editorWindow;
    PropertiesEditor m_editor;
    GEditorHandler m_handler;
    GText m_sphereHolder{"sphere"};
    NumbersPage* m_page = nullptr;
};

EditorPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
