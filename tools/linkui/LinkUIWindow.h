// LinkUI's one window: the session's clients, the objects of the client
// picked, and the requests on them (copy to another client, remove, key
// frames, renderings). Every request runs on the window's link thread, one
// at a time, so the window keeps answering while the server works; what
// each did is said on the status line.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GPixelMapView.h"
#include "platform/mfc/afxcmn.h"
#include "tools/linkui/session/LinkSession.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PixelMap;

/// A request's answer, handed from the link thread to the window.
constexpr UINT WM_LINKUI_DONE = WM_USER + 201;
/// The server told of a change of the session.
constexpr UINT WM_LINKUI_CHANGED = WM_USER + 202;

class LinkUIWindow : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit LinkUIWindow(linkui::LinkSession& session, CWnd* parent = nullptr);
    ~LinkUIWindow() override;

    // What the window shows, for the scripted side.
    const std::vector<linkui::SessionClient>& clients() const { return m_clients; }
    const std::vector<linkui::ListedObject>& objects() const { return m_objects; }
    /// The client whose objects are shown; null when none is.
    const linkui::SessionClient* shown_client() const;
    std::vector<int> selected_objects() const;
    bool busy() const { return m_busy; }
    bool rendering() const { return m_rendering; }
    const std::string& status() const { return m_status; }
    const linkui::RenderedPicture& picture() const { return m_picture; }
    int renders() const { return m_renders; }
    /// How often a second LinkUI of the session brought the window up.
    int raised() const { return m_raised; }

    /// Asks a LinkUI that runs for the session on the server to come to the
    /// front; whether one did.
    static bool RaiseRunning(const std::string& session, const std::string& server);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// Enter does nothing; Escape and Close end the program.
    void OnOK() override {}
    void OnCancel() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
    /// Comes to the front when another LinkUI of the session asks.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnRefresh();
    void OnCopy();
    void OnRemove();
    void OnKeyFrame();
    void OnRender();
    void OnCancelRender();
    void OnClientChanged(NMHDR* notice, LRESULT* result);
    void OnObjectsChanged(NMHDR* notice, LRESULT* result);
    void OnTimer(UINT_PTR id);
    LRESULT OnDone(WPARAM, LPARAM);
    LRESULT OnChanged(WPARAM, LPARAM);
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);

private:
    struct Answer;
    /// Runs the request on the link thread; `shown` takes its answer on
    /// the window's thread.
    void request(std::function<void(Answer&)> work);
    void work();
    void list_clients();
    /// With `say`, the status line tells how many came.
    void list_objects(std::int32_t cookie, bool say);
    void fill_clients();
    void fill_objects();
    std::vector<linkui::ListedObject> picked() const;
    /// The objects picked in the list as it was filled last.
    std::vector<linkui::ListedObject> picked_before_fill() const;
    void say(const std::string& text);
    void update_buttons();
    void show_picture();
    /// The progress bar of a rendering: shown or not, at a step.
    void show_progress(bool shown, int step);

    linkui::LinkSession& m_session;
    CListCtrl m_clientList;
    CListCtrl m_objectList;
    GPixelMapView m_view;
    std::unique_ptr<PixelMap> m_map;

    std::vector<linkui::SessionClient> m_clients;
    std::vector<linkui::ListedObject> m_objects;
    std::int32_t m_shown = 0;  // the cookie whose objects are listed
    std::int32_t m_listed = 0; // the cookie whose objects the list shows
    std::vector<linkui::ListedObject> m_filledObjects;
    bool m_filling = false;
    bool m_busy = false;
    bool m_rendering = false;
    bool m_closed = false;
    int m_renderTicks = 0;
    int m_renders = 0;
    UINT m_raiseMessage = 0;
    int m_raised = 0;
    std::string m_status;
    std::string m_tip;
    linkui::RenderedPicture m_picture;

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
};
