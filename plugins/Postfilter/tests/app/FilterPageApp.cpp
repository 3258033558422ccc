// The property editor on a post filter's page, in a window of its own.
// "haze": a haze filter with its defaults; "levels": an RGB levels filter
// after an autolevels rendering of a picture whose red spans 64 to 192,
// green 10 to 20 and blue 0 to 255. Once the X screen shows it, it answers
// "READY", "EDIT id text" for each edit of the page, "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"
#include "plugins/Postfilter/PostfilterModule.h"

#include "app/editor/PEPage.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "render/Z_Buffer.h"

#include <cstdio>
#include <cstring>

namespace
{
class FilterPageApp : public GWinApp
{
public:
    bool levels = false;

    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hPostfilterModule, 64500);
        if (levels)
            measure();
        GObject* shown = levels ? static_cast<GObject*>(&m_levels) : &m_haze;
        if (!m_stage.Show(*this, shown, 40, 40, 300, 520))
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
            for (CWnd* child = m_page->GetWindow(GW_CHILD); child;
                 child = child->GetWindow(GW_HWNDNEXT))
            {
                char kind[32] = {0};
                ::GetClassNameA(child->m_hWnd, kind, sizeof kind);
                if (std::strcmp(kind, "Edit") != 0 && std::strcmp(kind, "EDIT") != 0)
                    continue;
                CString text;
                child->GetWindowText(text);
                std::printf("EDIT %d %s\n", child->GetDlgCtrlID(), (const char*)text);
            }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    /// One rendering through the filter, which measures its ranges.
    void measure()
    {
        Z_Buffer picture(2, 1);
        picture.set_pixel(0, 0, RGB_Color(64, 10, 0));
        picture.set_pixel(1, 0, RGB_Color(192, 20, 255));
        m_levels.postprocess(picture, RFilterInfo{});
    }

    HazeFilter m_haze;
    RGBLevelsFilter m_levels;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

FilterPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    theApp.levels = argc > 1 && std::strcmp(argv[1], "levels") == 0;
    return AfxWinMain(argc, argv);
}
