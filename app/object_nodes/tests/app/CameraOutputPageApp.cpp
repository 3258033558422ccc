// The property editor on a camera that writes BMP and JPEG files, with the
// camera's "Output" node selected, in a window of its own. Once the X
// screen shows it, it answers "READY", then "NODE text" for each child of
// the camera's node in order, "FORMAT checked text" for each line of the
// writers' check list (and "CUT text" after a line whose text does not fit
// beside its box), "WINDOW l t r b" and "SHOWN"; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/cameras/CameraHandlers.h"

#include "base/GDynamicLinkLibrary.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/BMPReaderWriter.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"

#include <cstdio>

namespace
{
/// The check box of a line and the margins before and after it.
constexpr int kCheckRoom = 2 + 13 + 2 + 2;

/// A line's text fits the list beside its check box.
bool FitsBesideItsBox(CCheckListBox& list, const CString& text)
{
    CRect client;
    list.GetClientRect(&client);
    CClientDC dc(&list);
    CFont* old = dc.SelectObject(list.GetFont());
    CRect need(0, 0, 0, 0);
    dc.DrawText(text, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
    return need.Width() <= client.Width() - kCheckRoom;
}

class CameraOutputPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !m_codec.isLoaded())
            return FALSE;
        GString names;
        if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES))
            NamesMapper::Initialize(CString(names.c_str()));
        m_camera.set_label("Camera01");
        CameraOutputFormatList formats;
        for (const char* path : {"/tmp/frames/shot.bmp", "/tmp/frames/shot.jpg"})
        {
            auto* format =
                new CameraOutputFormat(AbstractImageReaderWriter::GetWriter(GFile(path)));
            format->set_filename(GFile(path), false);
            formats.insert(format);
        }
        m_camera.set_output_formats(formats);
        if (!m_stage.Show(*this, &m_camera, 40, 40, 320, 560) || !m_stage.editor.get_root_handler())
            return FALSE;
        m_stage.editor.get_root_handler()->expand(true);
        if (!m_stage.ChooseRootChild(1))
            return FALSE;
        m_page = m_stage.editor.get_current_page();
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintRootNodes();
            if (auto* list = dynamic_cast<CCheckListBox*>(
                    CWnd::FromHandlePermanent(m_page->GetDlgItem(IDC_CO_FORMATS)->m_hWnd)))
                for (int i = 0; i < list->GetCount(); ++i)
                {
                    CString text;
                    list->GetText(i, text);
                    std::printf("FORMAT %d %s\n", list->GetCheck(i), (const char*)text);
                    if (!FitsBesideItsBox(*list, text))
                        std::printf("CUT %s\n", (const char*)text);
                }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    GDynamicLinkLibrary m_codec{mrvtest::InProgramFolder("Jpegcodec.mxi").c_str()};
    Camera m_camera;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

CameraOutputPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
