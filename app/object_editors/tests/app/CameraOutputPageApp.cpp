// The property editor on a camera that writes BMP and JPEG files, with the
// camera's "Output" node selected, in a window of its own. Once the X
// screen shows it, it answers "READY", then "NODE text" for each child of
// the camera's node in order, "FORMAT checked text" for each line of the
// writers' check list, "WINDOW l t r b" and "SHOWN"; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_editors/CameraHandlers.h"

#include "base/GDynamicLinkLibrary.h"
#include "gui/GWinApp.h"
#include "gui/NamesMapper.h"
#include "image/BMPReaderWriter.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"

#include <cstdio>

namespace
{
// InitInstance builds the camera, the window and the editor and selects the node; the first idle
// pass after that prints the report. A FALSE from InitInstance ends the program before any
// "READY", which is how a failed set-up shows.
class CameraOutputPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !m_codec.isLoaded())
            return FALSE;
        // A missing names table is no failure: the program goes on without initialising the mapper
        // from it.
        GString names;
        if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES))
            NamesMapper::Initialize(CString(names.c_str()));
        m_camera.set_label("Camera01");
        CameraOutputFormatList formats;
        for (const char* path : {"/tmp/frames/shot.bmp", "/tmp/frames/shot.jpg"})
        {
            // Each path serves twice, to look up a writer and to name the output file, so the two
            // formats come from two different writers.
            auto* format =
                new CameraOutputFormat(AbstractImageReaderWriter::GetWriter(GFile(path)));
            format->set_filename(GFile(path), false);
            formats.insert(format);
        }
        m_camera.set_output_formats(formats);
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               320, 560, nullptr, nullptr))
            return FALSE;
        // The framework ends the message loop when its main window is destroyed, so closing this
        // window ends the program.
        m_pMainWnd = &m_window;
        if (!m_editor.CreateEditorWindow(&m_window))
            return FALSE;
        CRect client;
        m_window.GetClientRect(&client);
        m_editor.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        m_editor.ShowWindow(SW_SHOW);
        m_editor.set_new_object(&m_camera, false, true);
        GEditorHandler* root = m_editor.get_root_handler();
        // Index 1 is selected below, so at least two children are needed.
        if (!root || !root->get_subnodes() || root->get_subnodes()->getCount() < 2)
            return FALSE;
        root->expand(true);
        m_editor.make_current(root->get_subnodes()->at(1));
        m_page = m_editor.get_current_page();
        if (!m_page)
            return FALSE;
        // Started last, once the window has a handle to pass on and no later failure can leave the
        // thread behind.
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        // Idle passes recur, so the flag limits the report to one. The page is tested too, as
        // there is nothing to report without it.
        if (!m_ready && m_page)
        {
            m_ready = true;
            // This comes before "READY", because the reader takes that word to mean that the
            // window can be seen on the screen.
            mrvtest::PresentBeforeAnswering();
            std::printf("READY\n");
            GEditorHandlerCollection* children = m_editor.get_root_handler()->get_subnodes();
            for (long i = 0; i < children->getCount(); ++i)
                std::printf("NODE %s\n", (const char*)m_editor.handler_tree().GetItemText(
                                             children->at(i)->get_tree_item()));
            // Only the permanent map yields the object the page itself attached to the control; a
            // temporary wrapper would be a plain CWnd and fail the cast. If the cast fails, no
            // FORMAT line is printed.
            if (auto* list = dynamic_cast<CCheckListBox*>(
                    CWnd::FromHandlePermanent(m_page->GetDlgItem(IDC_CO_FORMATS)->m_hWnd)))
                for (int i = 0; i < list->GetCount(); ++i)
                {
                    CString text;
                    list->GetText(i, text);
                    std::printf("FORMAT %d %s\n", list->GetCheck(i), (const char*)text);
                }
            CRect window;
            m_window.GetWindowRect(&window);
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            // Output to a pipe is buffered in blocks, so without the flush the reader could wait
            // for lines that have not left the program.
            std::fflush(stdout);
        }
        return more;
    }

private:
    // Declared first, so the library is loaded before the camera is made and outlives the camera
    // and its formats.
    GDynamicLinkLibrary m_codec{mrvtest::InProgramFolder("Jpegcodec.mxi").c_str()};
    Camera m_camera;
    CWnd m_window;
    PropertiesEditor m_editor;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

// The framework finds the application through this global, which has to exist before AfxWinMain
// runs.
CameraOutputPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
