// The property editor on a cube whose material "Terracotta" has a constant
// colour and a constant opacity child, the material's node current and
// previewed on the sphere, in a window of its own beside the preview. Once the X screen shows it,
// it answers "READY", then "NODE text" for the material node and each of its children in the
// material's order, "NAME
// text" and "SAMPLE text" (the name edit and the sample box), "PICTURE l t
// r b" (the picture button on the screen), "WINDOW l t r b" and "SHOWN";
// "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PreviewViewPort.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/NamesTables.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/shader_nodes/MaterialHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
class MaterialTitleScene : public CScene
{
    DECLARE_DYNCREATE(MaterialTitleScene)
};
IMPLEMENT_DYNCREATE(MaterialTitleScene, COleServerDoc)

class MaterialTitlePageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_OBJECT_PAGES});
        NamesMapper::Initialize(CString("ConstantColorEditorHandler=(Constant Color) "
                                        "ConstantOpacityEditorHandler=(Constant Opacity)"));
        // The preview opens in a frame of the scene's document.
        if (!m_scene.Open(*this, RUNTIME_CLASS(MaterialTitleScene), "Preview",
                          CRect(380, 40, 760, 420)))
            return FALSE;
        m_pMainWnd = m_scene.frame;

        auto* material = new Shader(Shader::MaterialShader, "Terracotta");
        material->insert(new ConstantColorShader(RGB_Color(200, 90, 40)));
        material->insert(new ConstantOpacityShader(1.0f));
        m_cube.new_shaders(material, true);
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               320, 560, nullptr, nullptr))
            return FALSE;
        if (!mrvtest::FillWithEditor(m_window, m_editor))
            return FALSE;
        m_editor.set_new_object(&m_cube, false, true);
        GEditorHandler* root = m_editor.get_root_handler();
        GEditorHandlerCollection* nodes = root ? root->get_subnodes() : nullptr;
        for (long i = 0; nodes && i < nodes->getCount(); ++i)
            if (auto* material = dynamic_cast<MaterialEditorHandler*>(nodes->at(i)))
                m_handler = material;
            else if (nodes->at(i))
                nodes->at(i)->expand(false);
        if (!m_handler)
            return FALSE;
        m_editor.make_current(m_handler);
        m_handler->expand(true);
        PreviewViewPort::SetDefaultRenderType(PreviewViewPort::Production);
        MaterialEditorHandler::sample_type = MaterialEditorHandler::SampleSphere;
        m_handler->OnPePreview();
        m_page = dynamic_cast<MaterialTitleDlg*>(m_editor.get_current_page());
        if (!m_page)
            return FALSE;
        m_handler->set_data(*m_page);
        new GWinThread(&mrvtest::CloseOnCommand, m_scene.frame->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::SayReady();
            std::printf("NODE %s\n", (const char*)m_handler->get_node_text());
            if (GEditorHandlerCollection* children = m_handler->get_subnodes())
                for (long i = 0; i < children->getCount(); ++i)
                    std::printf("NODE %s\n", (const char*)children->at(i)->get_node_text());
            CString name, sample;
            m_page->GetDlgItem(IDC_REPRESENTATION_NAME)->GetWindowText(name);
            m_page->GetDlgItem(IDC_MATERIAL_SAMPLE)->GetWindowText(sample);
            std::printf("NAME %s\nSAMPLE %s\n", (const char*)name, (const char*)sample);
            CRect picture, window;
            m_page->GetDlgItem(IDC_REPRESENTATION_PICTURE)->GetWindowRect(&picture);
            m_window.GetWindowRect(&window);
            std::printf("PICTURE %ld %ld %ld %ld\n", long(picture.left), long(picture.top),
                        long(picture.right), long(picture.bottom));
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            std::fflush(stdout);
        }
        return more;
    }

    int ExitInstance() override
    {
        m_editor.DestroyWindow();
        m_window.DestroyWindow();
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

private:
    Cube m_cube{GBox(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1))};
    CWnd m_window;
    PropertiesEditor m_editor;
    mrvtest::PreviewDocument m_scene;
    MaterialEditorHandler* m_handler = nullptr;
    MaterialTitleDlg* m_page = nullptr;
    bool m_ready = false;
};

MaterialTitlePageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
