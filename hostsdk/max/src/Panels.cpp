// The stand-in 3ds Max's parameter maps and its environment window, whose
// rollup pages show the parameter dialog of one atmospheric effect.
#include "hostsdk/max/include/MaxPanels.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/messages.h"

#include <algorithm>

namespace
{
// Shows the parameter pages of one atmospheric effect in a window and routes each page's messages
// to the procedure held by its map. OpenEnvironment makes the window and hands the effect
// g_rollups; a map created with that interface gets its page through Host::AddEffectPage. PageProc
// ties page and map together at WM_INITDIALOG and forwards later messages. The host keeps page
// handles and closed flags in two lists sharing one index, so both must change together. Teardown
// goes dialog first, then leftover pages, then the window.
constexpr const char* kEnvironmentClass = "MaxSimEnvironment";
/// The environment window's height before its pages come.
constexpr int kEmptyHeight = 8;
constexpr int kEnvironmentWidth = 280;

// Owns its dialog procedure and frees it through DeleteThis, but only borrows the block and the
// rollup interface. m_page is null until the page gets WM_INITDIALOG and again after Close.
class StandInParamMap : public IParamMap
{
public:
    StandInParamMap(IParamBlock* block, IRendParams* ip, ParamMapUserDlgProc* proc)
        : m_block(block), m_ip(ip), m_proc(proc)
    {
    }
    ~StandInParamMap() override
    {
        if (m_proc)
            m_proc->DeleteThis();
    }
    // A copy would hold the same procedure, and both destructors would call DeleteThis on it.
    StandInParamMap(const StandInParamMap&) = delete;
    StandInParamMap& operator=(const StandInParamMap&) = delete;

    void SetParamBlock(IParamBlock* block) override { m_block = block; }
    IParamBlock* GetParamBlock() override { return m_block; }
    void SetUserDlgProc(ParamMapUserDlgProc* proc) override
    {
        // Setting the same procedure again must not free it, as it stays in use.
        if (m_proc && m_proc != proc)
            m_proc->DeleteThis();
        m_proc = proc;
        // A procedure given to an open page opens with it.
        if (m_proc && m_page)
            m_proc->DlgProc(Now(), this, m_page, WM_INITDIALOG, 0, 0);
    }
    ParamMapUserDlgProc* GetUserDlgProc() override { return m_proc; }
    void Invalidate() override
    {
        if (m_page)
            InvalidateRect(m_page, nullptr, TRUE);
    }
    HWND GetHWnd() override { return m_page; }

    bool Open(HINSTANCE module, LPCSTR dlgTemplate, LPCSTR title, DWORD flags)
    {
        // The returned handle is not needed: PageProc stores the page in m_page while the dialog
        // is being created, so a null m_page afterwards means that no page came up.
        m_ip->AddRollupPage(module, dlgTemplate, PageProc, title, LPARAM(this), flags);
        return m_page != nullptr;
    }
    void Close()
    {
        if (!m_page)
            return;
        const HWND page = m_page;
        // m_page is cleared only after the deletion, because PageProc drops messages whose window
        // is not m_page; whatever the page is sent while it goes still reaches the procedure.
        m_ip->DeleteRollupPage(page);
        m_page = nullptr;
    }

private:
    TimeValue Now() const { return m_ip->GetTime(); }

    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG)
        {
            auto* map = reinterpret_cast<StandInParamMap*>(lParam);
            // Only WM_INITDIALOG carries the map in lParam, so it is kept in the dialog's user
            // slot for every later message. m_page is set before the procedure runs, so the
            // procedure can already call GetHWnd or Invalidate.
            SetWindowLongPtrA(hwnd, DWLP_USER, LONG_PTR(map));
            map->m_page = hwnd;
            if (map->m_proc)
                map->m_proc->DlgProc(map->Now(), map, hwnd, message, wParam, lParam);
            // The procedure's own answer is dropped here; TRUE lets the system set the default
            // focus.
            return TRUE;
        }
        auto* map = reinterpret_cast<StandInParamMap*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        // A dialog can get messages such as WM_SETFONT before WM_INITDIALOG, while the user slot
        // is still zero. FALSE leaves them to the default dialog handling.
        if (!map || !map->m_proc || map->m_page != hwnd)
            return FALSE;
        return map->m_proc->DlgProc(map->Now(), map, hwnd, message, wParam, lParam);
    }

    IParamBlock* m_block;
    IRendParams* m_ip;
    ParamMapUserDlgProc* m_proc;
    HWND m_page = nullptr;
};

/// The environment window's side of the effect's pages.
class EnvironmentRollups : public IRendParams
{
public:
    HWND AddRollupPage(HINSTANCE module, LPCSTR dlgTemplate, DLGPROC proc, LPCSTR title,
                       LPARAM param, DWORD flags) override
    {
        return maxsim::Host::current()->AddEffectPage(module, dlgTemplate, proc, title, param,
                                                      flags);
    }
    void DeleteRollupPage(HWND page) override { maxsim::Host::current()->DeleteEffectPage(page); }
    TimeValue GetTime() override { return maxsim::Host::current()->Time(); }
} g_rollups;

LRESULT CALLBACK EnvironmentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
} // namespace

IParamMap* CreateRParamMap(ParamUIDesc*, int, IParamBlock* block, TimeValue, IRendParams* ip,
                           HINSTANCE module, LPCSTR dlgTemplate, LPCSTR title, DWORD flags,
                           ParamMapUserDlgProc* proc)
{
    if (!ip)
        return nullptr;
    auto* map = new StandInParamMap(block, ip, proc);
    if (!map->Open(module, dlgTemplate, title, flags))
    {
        // Deleting the map also frees the procedure passed in, so after a page that failed to open
        // the caller must not use it again.
        delete map;
        return nullptr;
    }
    return map;
}

void DestroyRParamMap(IParamMap* map)
{
    // The cast is unchecked: the map must come from CreateRParamMap. Null stays null through it
    // and is ignored.
    auto* own = static_cast<StandInParamMap*>(map);
    if (!own)
        return;
    // The page goes before the map, since its messages use the map and the procedure that the
    // destructor frees.
    own->Close();
    delete own;
}

namespace maxsim
{
bool Host::OpenEnvironment(size_t index, std::string& error)
{
    // Checked before CloseEnvironment, so a bad index leaves an environment window that is already
    // open as it was.
    if (index >= m_atmospheres.size() || !m_atmospheres[index])
    {
        error = "no atmospheric effect " + std::to_string(index);
        return false;
    }
    CloseEnvironment();
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, kEnvironmentClass, &wc))
    {
        wc.lpfnWndProc = EnvironmentProc;
        wc.lpszClassName = kEnvironmentClass;
        wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
        RegisterClassA(&wc);
    }
    m_environment =
        CreateWindowExA(0, kEnvironmentClass, "Environment", WS_OVERLAPPEDWINDOW, 0, 0,
                        kEnvironmentWidth, kEmptyHeight, nullptr, nullptr, nullptr, nullptr);
    if (!m_environment)
    {
        error = "the environment window was not made";
        return false;
    }
    ShowWindow(m_environment, SW_SHOW);
    // The window must exist by now: AddEffectPage refuses pages while m_environment is null.
    m_effectDialog = m_atmospheres[index]->CreateParamDialog(&g_rollups);
    return true;
}

void Host::CloseEnvironment()
{
    // The dialog goes first, while the window still stands, so that it can delete its own pages
    // through g_rollups. The loop below ends because each call takes the last page off the list.
    if (m_effectDialog)
        m_effectDialog->DeleteThis();
    m_effectDialog = nullptr;
    // Pages the effect left are the window's to close.
    while (!m_effectPages.empty())
        DeleteEffectPage(m_effectPages.back());
    if (m_environment)
        DestroyWindow(m_environment);
    m_environment = nullptr;
}

// Tells whether the page was added with APPENDROLL_CLOSED, not how it is shown; an index past the
// end gives false.
bool Host::EnvironmentPageClosed(size_t page) const
{
    return page < m_effectPagesClosed.size() && m_effectPagesClosed[page];
}

bool Host::PressEnvironment(size_t page, int id)
{
    return PressOn(m_effectPages, page, id);
}

HWND Host::AddEffectPage(HINSTANCE module, LPCSTR name, DLGPROC proc, LPCSTR title, LPARAM param,
                         DWORD flags)
{
    // A page added rolled up is noted, and shown open.
    if (!m_environment ||
        !AddRollup(m_effectRollups, m_environment, module, name, proc, title, param, true))
        return nullptr;
    const HWND page = m_effectRollups.back().page;
    // The page is listed only once AddRollup has succeeded, so its WM_INITDIALOG has run before
    // the page can be found in m_effectPages.
    m_effectPages.push_back(page);
    m_effectPagesClosed.push_back((flags & APPENDROLL_CLOSED) != 0);
    StackEffectPages();
    return page;
}

void Host::DeleteEffectPage(HWND page)
{
    auto found = std::find(m_effectPages.begin(), m_effectPages.end(), page);
    if (found == m_effectPages.end())
        return;
    // The flag goes first because erasing the page invalidates the iterator its offset comes from.
    // For the second of three pages the offset is 1, and the flag at index 1 goes with it. A page
    // not listed was ignored above.
    m_effectPagesClosed.erase(m_effectPagesClosed.begin() + (found - m_effectPages.begin()));
    m_effectPages.erase(found);
    RemoveRollup(m_effectRollups, page);
    StackEffectPages();
}

void Host::StackEffectPages()
{
    if (m_environment)
        LayOutRollups(m_environment, WS_OVERLAPPEDWINDOW, m_effectRollups);
}
} // namespace maxsim
