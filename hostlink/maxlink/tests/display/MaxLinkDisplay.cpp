// A program of the display tests: a main window over a scene with two
// shadow-casting lights and the link's interface object, whose page
// "Lights Export" it shows with the light "Sun" chosen for export, the
// export switch on and the bias 1.0; with the argument "filter", page 112
// of a composition filter with "Call MAX Renderer" checked; with "offers",
// the page "MAX Meshes" listing the meshes of a host end on a thread of its
// own, two of them tagged; with "interface", the property editor showing
// the interface object while that host end is connected. It says "PAGE
// <left> <top> <right> <bottom>", then, driven by the test
// (platform/program/ScriptedProgram.h), "SHOWN" once the page is on the
// screen.
#include "app/editor/PropertiesEditor.h"
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxExportLights.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkPages.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/MeshesHost.h"

#include "math/FMatrix.h"
#include "platform/kernel.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/program/ScriptedProgram.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
constexpr int kMainWidth = 480, kMainHeight = 400;
constexpr int kPageMargin = 20;

UniformLightSource3D* ShadowCasting(const char* label)
{
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    light->set_label(label);
    light->shadowMap(0)->use_shadow(1);
    return light;
}

/// The host end with three meshes on a thread of its own.
class HostThread
{
public:
    HostThread()
    {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread(
            [this, ready]
            {
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
                m_id = GetCurrentThreadId();
                maxtest::MeshesHost host;
                m_connected = host.CreateLinkWindow() && host.Connect() == 0 &&
                              host.PrepareDataExchange(mix::kDataExchangeName);
                SetEvent(ready);
                while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                    DispatchMessageA(&msg);
            });
        // This thread's windows answer the host's broadcast meanwhile.
        const DWORD start = GetTickCount();
        while (MsgWaitForMultipleObjects(1, &ready, FALSE, kHostBound, QS_ALLINPUT) !=
                   WAIT_OBJECT_0 &&
               GetTickCount() - start < kHostBound)
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        CloseHandle(ready);
    }
    ~HostThread()
    {
        PostThreadMessageA(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    bool connected() const { return m_connected; }

private:
    static constexpr DWORD kHostBound = 20000;
    std::thread m_thread;
    DWORD m_id = 0;
    bool m_connected = false;
};

/// Where the window shown is, for the test's screenshot.
void SayPlace(CWnd& window)
{
    CRect r;
    window.GetWindowRect(&r);
    std::printf("PAGE %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right), long(r.bottom));
    std::fflush(stdout);
}

void SayState()
{
    std::printf("STATE\n");
    std::fflush(stdout);
}

class MaxLinkDisplayApp : public CWinApp
{
public:
    MaxLinkDisplayApp() : CWinApp("MaxLinkDisplay") {}

    BOOL InitInstance() override
    {
        auto* main = new CFrameWnd;
        main->Create(nullptr, "3ds Max link", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(0, 0, kMainWidth, kMainHeight));
        m_pMainWnd = main;
        MrvMaxModule::StartModule(GetModuleHandleA(nullptr));
        m_sun = ShadowCasting("Sun");
        m_key = ShadowCasting("Key");
        m_face = new MRV_MAX::MaxInterfaceObject();
        m_face->set_export_switch(true);
        m_face->add_export_light(static_cast<Projector_Manager*>(m_sun));
        GEditorHandler* handler = &m_handler;
        if (gFilterPage)
        {
            handler = &m_filterHandler;
            m_filterHandler.set_object(&m_filter);
        }
        else if (gInterface)
        {
            m_host = std::make_unique<HostThread>();
            if (MrvMaxInterface* link = MrvMaxInterface::GetInterface())
                link->SetLinkObject(m_face);
            m_editor = std::make_unique<PropertiesEditor>();
            PropertiesEditor::set_editor(m_editor.get());
            m_editor->CreateEditorWindow(main);
            m_editor->set_new_object(m_face, false, true);
            m_editor->make_current(m_editor->get_root_handler());
            m_editor->SetWindowPos(nullptr, kPageMargin, kPageMargin, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER);
            m_editor->ShowWindow(SW_SHOW);
            SayPlace(*m_editor);
            mrvtest::ScriptedProgram::Start(&SayState, nullptr);
            return TRUE;
        }
        else if (gOffers)
        {
            m_host = std::make_unique<HostThread>();
            handler = &m_offers;
            m_offers.set_object(m_face);
        }
        else
            m_handler.set_object(m_face);
        m_page = handler->get_editor(main);
        if (m_page)
        {
            m_page->SetWindowPos(nullptr, kPageMargin, kPageMargin, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER);
            handler->set_data(*m_page);
            if (gOffers)
                TagTwo();
            m_page->ShowWindow(SW_SHOW);
            SayPlace(*m_page);
        }
        mrvtest::ScriptedProgram::Start(&SayState, nullptr);
        return TRUE;
    }

    int ExitInstance() override
    {
        if (m_page)
            m_page->DestroyWindow();
        delete m_page;
        if (m_editor)
        {
            PropertiesEditor::set_editor(nullptr);
            m_editor->DestroyWindow();
            m_editor.reset();
        }
        m_host.reset();
        GStreamable::Destroy(m_face);
        GStreamable::Destroy(static_cast<Projector_Manager*>(m_sun));
        GStreamable::Destroy(static_cast<Projector_Manager*>(m_key));
        MrvMaxModule::StopModule();
        return CWinApp::ExitInstance();
    }

    static inline bool gFilterPage = false;
    static inline bool gOffers = false;
    static inline bool gInterface = false;

private:
    /// The first two lines of the offer list tagged.
    void TagTwo()
    {
        auto* page = dynamic_cast<MaxLinkPage*>(m_page);
        if (CListBox* list = page ? page->offer_list() : nullptr)
            for (int line = 0; line < 2 && line < list->GetCount(); ++line)
                list->SetSel(line, TRUE);
    }

    MaxExportLightsHandler m_handler;
    MaxComFilter m_filter;
    MaxFilterHandler m_filterHandler;
    MaxObjectListHandler m_offers{MaxObject::kMesh};
    std::unique_ptr<HostThread> m_host;
    std::unique_ptr<PropertiesEditor> m_editor;
    PEPage* m_page = nullptr;
    MRV_MAX::MaxInterfaceObject* m_face = nullptr;
    UniformLightSource3D* m_sun = nullptr;
    UniformLightSource3D* m_key = nullptr;
};

MaxLinkDisplayApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MaxLinkDisplayApp::gFilterPage = argc > 1 && std::strcmp(argv[1], "filter") == 0;
    MaxLinkDisplayApp::gOffers = argc > 1 && std::strcmp(argv[1], "offers") == 0;
    MaxLinkDisplayApp::gInterface = argc > 1 && std::strcmp(argv[1], "interface") == 0;
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
