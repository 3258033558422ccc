// The library browser as the main frame's library container window, named
// by the application's library menu, with the help movie of a clicked
// object.
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/frame/MainFrame.h"
#include "app/preferences/LibraryPreferences.h"
#include "app/shell/GFlashPlayer.h"
#include "base/GFile.h"

#include <memory>

namespace
{
/// The name part of the last library menu entry for the file.
GString LibraryMenuName(const GFile& file)
{
    GString name;
    for (const GString& entry : LibraryMenu::Entries)
    {
        GFile path(LibraryMenu::Path(entry));
        path.redirect();
        if (path.equals_to(file.c_str()))
            name = LibraryMenu::Name(entry);
    }
    return name;
}

class LibraryContainerWindow : public ContainerWindowMaker
{
public:
    void init() override {}
    /// A fresh browser for every frame that makes its containers.
    CWnd* window() override
    {
        if (!m_window || !m_window->GetSafeHwnd())
            m_window = std::make_unique<GLibraryMainWindow>();
        return m_window.get();
    }

private:
    std::unique_ptr<GLibraryMainWindow> m_window;
};

struct LibraryBrowserAtLoad
{
    LibraryBrowserAtLoad()
    {
        CMainFrame::ContainerWindows::Install(CMainFrame::LibraryContainer, &window);
        GLibraryMainWindow::LibraryNameHook::Install(&LibraryMenuName);
        GObjectLibraryViewer::ItemClickedHook::Install(&GFlashPlayer::FlashCallBackFunc);
    }
    ~LibraryBrowserAtLoad()
    {
        CMainFrame::ContainerWindows::Install(CMainFrame::LibraryContainer, nullptr);
        GLibraryMainWindow::LibraryNameHook::Install(nullptr);
        GObjectLibraryViewer::ItemClickedHook::Install(nullptr);
    }
    LibraryContainerWindow window;
} gLibraryBrowserAtLoad;
} // namespace
