// The library browser in its container on a screen of its own, over a
// library of four objects: a material with an orange icon, one without an
// icon, a picture that is its own icon and a reference to the first
// material. Once shown it says where the browser's list of icons lies
// ("ICONS": left top right bottom on the screen), then "READY", "VIEW ..."
// and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/ContainerDialog.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "gui/application/GWinApp.h"
#include "gui/objectdb/ODBPlacement.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "image/PixelMap.h"
#include "platform/kernel.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/shaders/Shader.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// The map comes back as a raw pointer from new. Every pixel is written, row by row, so nothing
// depends on what a new map holds: 64 by 64 makes 4096 writes.
PixelMap* FilledPicture(int width, int height, const RGB_Color& colour)
{
    auto* map = new PixelMap(width, height, PixelMap::RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map->set_pixel(x, y, colour);
    return map;
}

// An entry is keyed by name under the default path with the mediator type. Storing, finding and
// linking all build the key here, so "Granite" means the same entry in append_object, get_mediator
// and the reference.
GResourceFullName LibraryEntry(const char* name)
{
    return GResourceFullName(GResourcePath(), name, ObjectDatabase::MediatorResourceType.c_str());
}

class LibraryBrowserApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        // The process id in the name keeps programs running at the same time from sharing one
        // file; ExitInstance removes it.
        m_file = (std::filesystem::temp_directory_path() /
                  ("library-browser-" + std::to_string(GetCurrentProcessId()) + ".odb"))
                     .string();
        {
            // The inner block ends the life of this database object before the viewer opens the
            // same file for reading and writing below.
            ObjectDatabase db(m_file.c_str(), IO_ReadWrite);
            Shader granite(Shader::MaterialShader), moss(Shader::MaterialShader);
            db.append_object(&granite, LibraryEntry("Granite"), nullptr);
            db.append_object(&moss, LibraryEntry("Moss"), nullptr);
            // The icon is set through the entry's mediator, so the object has to be appended
            // first. Moss gets no such call and stays without an icon.
            db.get_mediator(LibraryEntry("Granite"))
                ->set_icon(FilledPicture(64, 64, RGB_Color(255, 128, 0)));
            PixelMap* sky = FilledPicture(32, 32, RGB_Color(0, 200, 255));
            db.append_object(sky, LibraryEntry("Sky"), nullptr);
            db.get_mediator(LibraryEntry("Sky"))->set_icon(sky);
            db.append_object(nullptr, LibraryEntry("Granite link"),
                             new ODB_ReferenceToObject(db, LibraryEntry("Granite")));
            db.create_subdirectory(GResourcePath("rocks"));
        }
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Library", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 760, 520)))
            return FALSE;
        m_pMainWnd = main;
        if (!m_container.Create(IDD_CONTAINER_LIBRARY, nullptr, &m_browser, main))
            return FALSE;
        // Within the frame's 760 by 520 the container reaches from 20 to 660 across and from 20 to
        // 320 down. SWP_NOZORDER makes the null window argument ignored.
        m_container.SetWindowPos(nullptr, 20, 20, 640, 300, SWP_NOZORDER);
        m_container.Activate(true);
        m_viewer =
            m_browser.getWindow(0, 0)->openODBFile(m_file.c_str(), IO_ReadWrite, false, false);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return m_viewer != nullptr;
    }

    // The null test comes first because m_viewer is unset until the library file is opened. Valid
    // content is required too, so the announced rectangle is not that of a list still waiting for
    // its icons.
    bool shown() override
    {
        return m_viewer && m_viewer->IsWindowVisible() && m_viewer->content_valid();
    }
    void announce() override
    {
        RECT r{};
        m_viewer->GetWindowRect(&r);
        std::printf("ICONS %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
        // The same RECT is reused, so the ICONS line must be printed before this call overwrites
        // it.
        m_container.GetWindowRect(&r);
        std::printf("BROWSER %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
        mrvtest::AnnounceView(m_pMainWnd->m_hWnd);
    }

    int ExitInstance() override
    {
        // InitInstance can fail before the container has a window, hence the test. The window goes
        // before the file it displays.
        if (m_container.m_hWnd)
            m_container.DestroyWindow();
        std::error_code error;
        // With the error_code argument a failed removal throws nothing, and the base class still
        // gets its ExitInstance call.
        std::filesystem::remove(m_file, error);
        return ScriptedWinApp::ExitInstance();
    }

private:
    std::string m_file;
    GContainerDialog m_container;
    GLibraryMainWindow m_browser;
    GObjectLibraryViewer* m_viewer = nullptr;
};

LibraryBrowserApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
