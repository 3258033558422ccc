// A plant source window whose selected HERMITLEAF (argument "leaf") or FILL
// statement (argument "fill") is expanded: the property editor shows the
// visual editor's page on the sample plant and the preview window draws
// the sample. With "parameter" a script's leaf page is shown instead, its
// sample leaf in the preview. Once the X screen shows it all, it answers "READY", "PREVIEW
// l t r b" (the preview's view on the screen), "PAGE l t r b", "WINDOW l t
// r b" (all the windows together) and "SHOWN"; "close" ends the program.
#include "plugins/Sproutgram/CellSamplePages.h"
#include "plugins/Sproutgram/LeafParameter.h"
#include "plugins/Sproutgram/PlantTarget.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Puts a property editor page, a preview and either a source window or a script object on the
// screen, then reports where they stand. InitInstance builds the windows and takes one of two
// routes: it expands a statement selected in a source window, or it hands a script object to the
// editor. Either route ends by setting m_page, which OnIdle waits for before it draws the sample
// and prints the rectangles once. ExitInstance then takes down the preview, the source documents
// and the frame, in that order.
class SampleAppScene : public CScene
{
    // RUNTIME_CLASS(SampleAppScene) in InitInstance needs this, so that the document can be
    // created from its class.
    DECLARE_DYNCREATE(SampleAppScene)
};
IMPLEMENT_DYNCREATE(SampleAppScene, COleServerDoc)

const char kSampleAppLeaf[] = "HERMITLEAF Tz=1.2, Tx=0.2, Vox=0.5, Voz=0.2, Vtx=0.4, Vtz=0.1, "
                              "Wox=0.1, Woy=0.3, Woz=0.1, Wtx=0.2, Wty=-0.3, Wtz=0.1;";
const char kSampleAppFill[] = "FILL fillType=3, length=1, density=400, seed=10, angle=40;";
// The PAGE line ties the page to the parameter leaf1, whose Tz the object itself declares as
// leaf1_Tz with the same 1.2 as the default leaf.
const char kSampleAppScript[] =
    "//TARGET=LS_SCRIPT\nOBJECT T\nPARAMETERS leaf1_Tz = 1.2;\nCONSTRUCTOR\nVAR q = 0;\nEND\nEND\n"
    "// PAGE=Leaf;TYPE=HERMITLEAF;PARAMETER=leaf1;DEFAULT=HERMITLEAF Tz=1.2, Tx=0.2, Vox=0.5, "
    "Voz=0.2, Vtx=0.4, Vtz=0.1, Wox=0.1, Woy=0.3, Woz=0.1, Wtx=0.2, Wty=-0.3, Wtz=0.1;ENDPAGE\n";

// Grows `all` to cover the printed window too, so that the WINDOW line can give the union. For
// example, 20 20 320 540 joined with 330 20 1000 740 becomes 20 20 1000 740.
void PrintSampleAppRect(const char* what, CWnd& window, CRect* all)
{
    CRect rect;
    window.GetWindowRect(&rect);
    std::printf("%s %ld %ld %ld %ld\n", what, long(rect.left), long(rect.top), long(rect.right),
                long(rect.bottom));
    all->UnionRect(*all, rect);
}

class SampleEditorsApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hSproutgramModule, IDS_PLANT_NAMES_TABLE);
        // An empty command line shows the leaf as well. "parameter" is tested further down and
        // wins over "fill".
        const bool leaf = !(m_lpCmdLine && std::strstr(m_lpCmdLine, "fill"));
        if (!m_stage.Show(*this, nullptr, 20, 20, 300, 520))
            return FALSE;
        // Source windows and the preview are children of a frame of their own.
        if (!m_scene.Open(*this, RUNTIME_CLASS(SampleAppScene), "Sources",
                          CRect(330, 20, 1000, 740)))
            return FALSE;
        m_sources = m_scene.frame;
        if (m_lpCmdLine && std::strstr(m_lpCmdLine, "parameter"))
            return ShowLeafParameter();
        auto* sources = m_sourceTemplate = new LSystemDocTemplate(g_hLsystemModule);
        AddDocTemplate(sources);
        // MFC creates a document's child frame under the main window, so the source frame has to
        // hold that place while the template opens the document. The stage's window takes over
        // once the page is up.
        m_pMainWnd = m_sources;
        auto* source = dynamic_cast<CLSystemSource*>(sources->OpenDocumentFile(nullptr));
        m_view = source ? dynamic_cast<CLSystemView*>(source->getFirstView()) : nullptr;
        if (!m_view)
            return FALSE;
        m_view->GetParentFrame()->SetWindowPos(nullptr, 0, 0, 640, 200, SWP_NOZORDER);
        const std::string statement = leaf ? kSampleAppLeaf : kSampleAppFill;
        const std::string text =
            "OBJECT Sample\r\nCONSTRUCTOR\r\n  " + statement + "\r\nEND\r\nEND";
        m_view->SetWindowText(text.c_str());
        // The selection covers the statement alone, without the lines around it. The text ahead of
        // it is 30 characters long, so the 58 characters of the FILL statement are selected from
        // 30 to 88.
        const int start = int(text.find(statement));
        m_view->GetEditCtrl().SetSel(start, start + int(statement.size()));
        auto* manager = g_cast<PlantLSysManager>(m_view->get_manager());
        if (!manager)
            return FALSE;
        // The preview in its place first: sizing it later would draw lines.
        GProjection* preview = GEditorHandler::GetPreviewWnd(1);
        if (!preview)
            return FALSE;
        preview->SetWindowPos(nullptr, 0, 210, 320, 320, SWP_NOZORDER);
        // Comes after the selection and the preview's placing, because it works on the selected
        // statement and shows the sample in that preview.
        manager->expand_name();
        m_pMainWnd = &m_stage.window;
        // The cast is also the check that the expansion opened a cell sample page; with another
        // page, or none, the start fails.
        m_page = dynamic_cast<CellSamplePage*>(m_stage.editor.get_current_page());
        if (!m_page)
            return FALSE;
        m_view->GetEditCtrl().SetFocus();
        return TRUE;
    }

    /// The script object's leaf page current, the preview in its place.
    BOOL ShowLeafParameter()
    {
        m_pMainWnd = m_sources;
        auto* script = new LScriptComponent(GString(kSampleAppScript));
        G3D_Object::Scene()->insert(script);
        GProjection* preview = GEditorHandler::GetPreviewWnd(1);
        if (!preview)
            return FALSE;
        preview->SetWindowPos(nullptr, 0, 210, 320, 320, SWP_NOZORDER);
        m_stage.editor.set_new_object(static_cast<G3D_Object*>(script), false, true);
        // The callback answers false for a leaf parameter handler and true for the rest, so the
        // walk passes over the other handlers in the tree. Without such a handler m_leaf stays
        // null and the start fails.
        m_leaf = dynamic_cast<LSysLeafParametersHandler*>(m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !dynamic_cast<LSysLeafParametersHandler*>(&h); },
            nullptr));
        if (!m_leaf)
            return FALSE;
        // The leaf's handler must be current before the page is fetched, or m_page could be the
        // page of another handler.
        m_stage.editor.make_current(m_leaf);
        m_pMainWnd = &m_stage.window;
        m_page = m_stage.editor.get_current_page();
        return m_page != nullptr;
    }

    // MFC calls this after a failed InitInstance too, so the preview and the template may not
    // exist yet.
    int ExitInstance() override
    {
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        // Walks a copy of the list, since closing a document takes it out of its template and
        // would upset a loop over the original.
        for (CDocument* open : m_sourceTemplate
                                   ? std::vector<CDocument*>(m_sourceTemplate->Documents())
                                   : std::vector<CDocument*>())
        {
            // Filling the window changed the text; clearing the flag lets the document close
            // without counting as unsaved.
            open->SetModifiedFlag(FALSE);
            open->OnCloseDocument();
        }
        // The frame goes after the documents, whose windows are its children.
        m_scene.Close();
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        // Until the answer is given, the base class sees a count of 0 and so repeats its first
        // idle step, whatever the real count is.
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || !m_page)
            return more;
        // Set before the drawing, so the report is tried once even if the calls below lead back
        // here. Without a preview port nothing is printed.
        m_ready = true;
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = preview ? preview->get_viewport() : nullptr;
        if (!port)
            return more;
        // A leaf parameter has to build its sample through its handler. In the statement modes the
        // port already has the sample and is told to redraw it.
        if (m_leaf)
            m_leaf->OnPePreview();
        else
            port->SendMessage(WorldViewPort::kRedrawMessage, 0, 0);
        // The rendering must finish before the window is painted and SHOWN is printed, because the
        // reader may capture the screen as soon as it sees that line.
        port->wait_rendering();
        port->UpdateWindow();
        m_stage.BeginAnswer();
        CRect all;
        m_stage.window.GetWindowRect(&all);
        PrintSampleAppRect("PREVIEW", *port, &all);
        PrintSampleAppRect("PAGE", *m_page, &all);
        PrintSampleAppRect("SOURCE", *m_sources, &all);
        // PREVIEW gives the port alone; the union takes the preview's whole window, with its
        // frame.
        preview->GetWindowRect(&m_previewFrame);
        all.UnionRect(all, m_previewFrame);
        std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(all.left), long(all.top),
                    long(all.right), long(all.bottom));
        std::fflush(stdout);
        return more;
    }

private:
    mrvtest::EditorStage m_stage;
    mrvtest::PreviewDocument m_scene;
    // Stays null in the "parameter" mode, where no source document is opened.
    LSystemDocTemplate* m_sourceTemplate = nullptr;
    CMDIFrameWnd* m_sources = nullptr;
    CLSystemView* m_view = nullptr;
    // Null until one of the two routes succeeds; OnIdle does nothing of its own before that.
    PEPage* m_page = nullptr;
    // Set in the "parameter" mode alone, and so also tells OnIdle which way to draw the preview.
    LSysLeafParametersHandler* m_leaf = nullptr;
    CRect m_previewFrame;
    bool m_ready = false;
};

SampleEditorsApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
