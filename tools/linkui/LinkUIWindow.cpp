/*
 * Shows the clients of one session, the objects of the chosen client and rendered pictures, and
 * sends the person's requests over the link without blocking the window. A handler gives its work
 * to request(), the link thread in work() runs it and fills an Answer, and WM_LINKUI_DONE brings
 * that to OnDone, which updates the window. The lists and flags on display belong to the window's
 * thread, so a job captures copies of what it needs; m_lock guards the queue and the ending flag.
 * A registered broadcast message lets a second LinkUI bring this window to the front.
 */
#include "tools/linkui/LinkUIWindow.h"

#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "tools/linkui/LinkUIDialogs.h"
#include "tools/linkui/LinkUIResource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(LinkUIWindow, GDialog)
ON_BN_CLICKED(IDC_REFRESH, OnRefresh)
ON_BN_CLICKED(IDC_COPY, OnCopy)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_KEY_FRAME, OnKeyFrame)
ON_BN_CLICKED(IDC_RENDER, OnRender)
ON_BN_CLICKED(IDC_CANCEL_RENDER, OnCancelRender)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_CLIENTS, OnClientChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_OBJECTS, OnObjectsChanged)
ON_WM_TIMER()
ON_MESSAGE(WM_LINKUI_DONE, OnDone)
ON_MESSAGE(WM_LINKUI_CHANGED, OnChanged)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

using namespace linkui;

namespace
{
constexpr UINT_PTR kWatchTimer = 1;
/// How often the window looks whether the server still holds the session,
/// and moves the progress of a rendering on.
constexpr UINT kWatchPeriod = 250;
// The bar runs through 0 to 40 and starts again, one step for each timer tick: 41 ticks of 250 ms
// make a round of about ten seconds. It shows that a rendering goes on, not how far it is.
constexpr int kProgressSteps = 40;
constexpr int kColumnWidth = 110;
/// How long a LinkUI waits for another to say it came to the front.
constexpr UINT kRaiseWait = 3000;
// Name of the registered message that answers a raise request. Both programs must register the
// same text to get the same message number.
constexpr const char* kRaisedMessage = "LinkUI came to the front";
constexpr const char* kAskingClass = "LinkUIAsking";

/// The message by which a LinkUI of one session on one server is asked to
/// come to the front: session and server as the link has them.
std::string RaiseMessageName(const std::string& session, const std::string& server)
{
    // Asker and window each build this name for themselves, so the server is brought to one form
    // first: an empty one becomes the default, and a host name becomes its address. A host that
    // cannot be resolved is used as written.
    std::string host;
    int port = 0;
    if (!ParseServer(server.empty() ? std::string(comm::kLinkAddress) : server, host, port))
        port = 0;
    std::string address = host;
    if (!hostlink::ResolveLinkHost(host, address))
        address = host;
    return "LinkUI front " + address + ":" + std::to_string(port) + " " + session;
}

// Set by AskingProcedure and read by RaiseRunning. Both run on the thread that created the asking
// window, so a plain bool is enough.
bool gRaised = false;

// Window procedure of the hidden window that RaiseRunning creates; its one task is to note the
// answer.
LRESULT CALLBACK AskingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == RegisterWindowMessageA(kRaisedMessage))
    {
        gRaised = true;
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Columns(CListCtrl& list, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* name : names)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumnWidth;
        // The cast is needed because the structure also serves for reading a column back; on
        // insertion the text is only read.
        column.pszText = const_cast<char*>(name);
        list.InsertColumn(i++, &column);
    }
}
} // namespace

/// What a request found, handed to the window's thread.
struct LinkUIWindow::Answer
{
    Outcome outcome;
    bool clientsListed = false;
    std::vector<SessionClient> clients;
    bool objectsListed = false;
    // The client the objects belong to. OnDone compares it with the client shown when the answer
    // arrives.
    std::int32_t owner = 0;
    std::vector<ListedObject> objects;
    bool rendered = false;
    RenderedPicture picture;
    /// What to ask after the answer was shown: the objects of the client.
    std::int32_t relist = 0;
    /// Runs on the window's thread with the answer (a dialog it opens).
    std::function<void(LinkUIWindow&, Answer&)> then;
};

LinkUIWindow::LinkUIWindow(LinkSession& session, CWnd* parent)
    : GDialog(IDD_LINKUI_MAIN, parent), m_session(session)
{
    // Started in the body, when the lock, the queue and the other members exist. The thread just
    // waits until the dialog is up and makes its first request.
    m_thread = std::thread([this] { work(); });
}

LinkUIWindow::~LinkUIWindow()
{
    {
        // Jobs not yet started are dropped, and the flag is set under the lock so that the waiting
        // thread cannot miss it.
        std::lock_guard<std::mutex> lock(m_lock);
        m_ending = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // A request under way ends at once; an idle session detaches as usual.
    if (m_busy)
        m_session.Cancel(false);
    // Jobs use this object and its session, so the members may not go before the thread has ended.
    m_thread.join();
    // The view holds a plain pointer to the map that m_map owns, so it lets go of it before the
    // map is destroyed.
    m_view.set_map(nullptr, false);
}

void LinkUIWindow::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CLIENTS, m_clientList);
    DDX_Control(dx, IDC_OBJECTS, m_objectList);
    DDX_Control(dx, IDC_PICTURE, m_view);
}

BOOL LinkUIWindow::OnInitDialog()
{
    // The base call attaches the lists and the picture view, so the columns and the draw type can
    // be set only after it.
    GDialog::OnInitDialog();
    const std::string title =
        "LinkUI - " + m_session.SessionName() + " on " + m_session.ServerText();
    SetWindowText(title.c_str());
    Columns(m_clientList, {"Computer", "Application", "UID"});
    Columns(m_objectList, {"Name", "Type", "Parent"});
    m_view.set_draw_type(GPixelMapView::Proportional);
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE32, 0, kProgressSteps);
    show_progress(false, 0);
    EnableToolTips(TRUE);
    // From here on WindowProc recognises the request to come to the front. Until then the number
    // is 0 and matches nothing.
    m_raiseMessage = RegisterWindowMessageA(
        RaiseMessageName(m_session.SessionName(), m_session.ServerText()).c_str());
    // The callback captures the window handle, not this object, and only posts. Whatever thread
    // calls it, the work is done in OnChanged on the window's thread.
    m_session.OnChange([window = m_hWnd] { ::PostMessageA(window, WM_LINKUI_CHANGED, 0, 0); });
    SetTimer(kWatchTimer, kWatchPeriod, nullptr);
    say(m_status.empty() ? "Attached to the session" : m_status);
    list_clients();
    GotoDlgCtrl(&m_clientList);
    return FALSE;
}

void LinkUIWindow::OnCancel()
{
    // The callback is taken back before the window goes, so that no later change is posted to a
    // handle that no longer exists.
    m_session.OnChange({});
    KillTimer(kWatchTimer);
    GDialog::OnCancel();
}

// ---- the link thread --------------------------------------------------------------------------

void LinkUIWindow::work()
{
    for (;;)
    {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // The condition is tested before waiting and after each wake-up, so a job queued
            // earlier is not missed and a false wake-up does no harm.
            m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            // Ending comes before any job still in the queue.
            if (m_ending)
                return;
            // The job leaves the queue under the lock but runs without it, so the window can queue
            // more meanwhile. With one thread, jobs run one after the other in the order they were
            // queued.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void LinkUIWindow::request(std::function<void(Answer&)> work)
{
    // Once the server has closed the connection nothing more is queued.
    if (m_closed)
        return;
    // Set before the buttons are updated, so they go grey before the job starts.
    m_busy = true;
    update_buttons();
    // Copied here, on the window's thread, so that the job need not read m_hWnd from the other
    // one.
    const HWND window = m_hWnd;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_jobs.push_back(
            [window, work = std::move(work)]
            {
                auto answer = std::make_unique<Answer>();
                // Whatever a request meets, the window goes on.
                try
                {
                    work(*answer);
                }
                catch (const std::exception& e)
                {
                    *answer = Answer();
                    // The answer was reset just before, so a half-filled list or picture is not
                    // shown: only this text reaches OnDone.
                    answer->outcome = {false, std::string("The request failed: ") + e.what()};
                }
                // A posted message owns the answer and OnDone frees it. If posting fails, the
                // unique_ptr keeps it and frees it here.
                if (::PostMessageA(window, WM_LINKUI_DONE, 0, LPARAM(answer.get())))
                    answer.release();
            });
    }
    m_wake.notify_all();
}

LRESULT LinkUIWindow::OnDone(WPARAM, LPARAM lParam)
{
    // Takes back the ownership that the link thread gave up when it posted.
    std::unique_ptr<Answer> answer(reinterpret_cast<Answer*>(lParam));
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        pending = !m_jobs.empty();
    }
    m_busy = pending;
    if (answer->clientsListed)
    {
        m_clients = answer->clients;
        fill_clients();
    }
    // If another client was chosen while the request was under way, its answer no longer fits the
    // list and is left out.
    if (answer->objectsListed && answer->owner == m_shown)
    {
        m_objects = answer->objects;
        fill_objects();
    }
    if (answer->rendered)
    {
        m_picture = std::move(answer->picture);
        ++m_renders;
        show_picture();
    }
    if (m_rendering && !pending)
    {
        m_rendering = false;
        show_progress(false, 0);
    }
    if (!answer->outcome.text.empty())
        say(answer->outcome.text);
    update_buttons();
    // Runs after the rendering state has been settled above, because it may itself start a
    // rendering. It can also open a modal dialog; the answer stays alive in this call until that
    // has closed.
    if (answer->then)
        answer->then(*this, *answer);
    // Asks for the objects quietly, so that the result of the copy or removal stays in the status
    // line.
    if (answer->relist)
        list_objects(answer->relist, false);
    return 0;
}

LRESULT LinkUIWindow::OnChanged(WPARAM, LPARAM)
{
    // The notice does not say what changed, so the clients are asked for anew. If the one shown
    // has left, fill_clients notices it.
    list_clients();
    return 0;
}

void LinkUIWindow::OnTimer(UINT_PTR id)
{
    if (id != kWatchTimer)
        return;
    // m_closed makes this happen once, although the timer goes on. From then on request() refuses
    // work and update_buttons disables each of its buttons.
    if (!m_closed && m_session.ClosedByServer())
    {
        m_closed = true;
        say("The server closed the connection");
        update_buttons();
    }
    if (m_rendering)
        show_progress(true, ++m_renderTicks % (kProgressSteps + 1));
}

// ---- lists -------------------------------------------------------------------------------------

void LinkUIWindow::list_clients()
{
    request(
        [this](Answer& a)
        {
            a.outcome = m_session.Clients(a.clients);
            // On failure the flag stays false: the old list remains and only the error text is
            // shown.
            a.clientsListed = a.outcome.ok;
            if (a.outcome.ok)
                a.outcome.text.clear(); // the list says it
        });
}

// The parameter decides whether a success is reported in the status line; a failure is reported in
// either case.
void LinkUIWindow::list_objects(std::int32_t cookie, bool say)
{
    request(
        [this, cookie, say](Answer& a)
        {
            a.owner = cookie;
            a.outcome = m_session.Objects(cookie, a.objects);
            a.objectsListed = a.outcome.ok;
            if (a.outcome.ok && !say)
                a.outcome.text.clear(); // what the request did stays said
        });
}

void LinkUIWindow::fill_clients()
{
    // Filling the list sends the same change notices as a click. Without this flag OnClientChanged
    // would take the reselection below for a new choice and ask for the objects again.
    m_filling = true;
    m_clientList.DeleteAllItems();
    int keep = -1;
    for (int i = 0; i < int(m_clients.size()); ++i)
    {
        const SessionClient& c = m_clients[size_t(i)];
        m_clientList.InsertItem(i, c.computer.c_str());
        m_clientList.SetItemText(i, 1, c.name.c_str());
        m_clientList.SetItemText(i, 2, c.uid.c_str());
        // The shown client is found by its cookie, since its row may differ in the new list.
        if (c.cookie == m_shown)
            keep = i;
    }
    if (keep >= 0)
        m_clientList.SetItemState(keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_filling = false;
    // A cookie of 0 in m_shown means that no client is shown.
    if (keep < 0 && m_shown)
    {
        // The client left the session.
        m_shown = 0;
        m_objects.clear();
        fill_objects();
    }
}

void LinkUIWindow::fill_objects()
{
    // The objects picked before stay picked when they are still there.
    std::vector<std::vector<std::string>> kept;
    // The control still holds the old rows while m_objects is already new, so the selection is
    // read from the copy made at the last filling. If Lamp was row 1 and is now row 0, its path is
    // found in the old copy and row 0 is selected. After a change of client nothing is kept.
    if (m_listed == m_shown)
        for (const ListedObject& o : picked_before_fill())
            kept.push_back(o.path);
    m_filling = true;
    m_objectList.DeleteAllItems();
    for (int i = 0; i < int(m_objects.size()); ++i)
    {
        const ListedObject& o = m_objects[size_t(i)];
        m_objectList.InsertItem(i, o.name.c_str());
        m_objectList.SetItemText(i, 1, TypeText(o.type).c_str());
        m_objectList.SetItemText(i, 2, o.parent.c_str());
        if (std::find(kept.begin(), kept.end(), o.path) != kept.end())
            m_objectList.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // These two record what the control now holds, for the next filling to compare with.
    m_listed = m_shown;
    m_filledObjects = m_objects;
    m_filling = false;
    const SessionClient* shown = shown_client();
    SetDlgItemText(IDC_OBJECTS_LABEL,
                   shown ? ("&Objects of " + shown->name + ":").c_str() : "&Objects:");
    update_buttons();
}

// The pointer leads into m_clients and is good only until that list is next replaced. It is null
// when no client is shown.
const SessionClient* LinkUIWindow::shown_client() const
{
    for (const SessionClient& c : m_clients)
        if (c.cookie == m_shown)
            return &c;
    return nullptr;
}

std::vector<int> LinkUIWindow::selected_objects() const
{
    std::vector<int> picked;
    // There may be no list control yet, and then nothing is selected.
    if (!m_objectList.m_hWnd)
        return picked;
    // Starting from -1 finds the first selected row, and each call goes on after the last one, so
    // the positions come out ascending.
    for (int i = m_objectList.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = m_objectList.GetNextItem(i, LVNI_SELECTED))
        picked.push_back(i);
    return picked;
}

// Differs from picked() in the vector it reads: the rows as last filled, not the newest answer.
std::vector<ListedObject> LinkUIWindow::picked_before_fill() const
{
    std::vector<ListedObject> objects;
    for (int i : selected_objects())
        if (i < int(m_filledObjects.size()))
            objects.push_back(m_filledObjects[size_t(i)]);
    return objects;
}

std::vector<ListedObject> LinkUIWindow::picked() const
{
    std::vector<ListedObject> objects;
    for (int i : selected_objects())
        if (i < int(m_objects.size()))
            objects.push_back(m_objects[size_t(i)]);
    return objects;
}

void LinkUIWindow::OnClientChanged(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<NMLISTVIEW*>(notice);
    // A notice also comes for the row that loses the selection; only one whose new state is
    // selected counts as a choice.
    if (m_filling || !(change->uNewState & LVIS_SELECTED) || change->iItem < 0 ||
        change->iItem >= int(m_clients.size()))
        return;
    m_shown = m_clients[size_t(change->iItem)].cookie;
    // The previous client's objects go at once. Otherwise they could be picked under the new
    // client's name until the answer arrives.
    m_objects.clear();
    fill_objects();
    list_objects(m_shown, true);
}

void LinkUIWindow::OnObjectsChanged(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    // Filling can send a notice for many rows; fill_objects updates the buttons once at its end.
    if (!m_filling)
        update_buttons();
}

void LinkUIWindow::OnRefresh()
{
    list_clients();
    if (m_shown)
        list_objects(m_shown, true);
}

// ---- requests
// ------------------------------------------------------------------------------------

void LinkUIWindow::OnCopy()
{
    const SessionClient* source = shown_client();
    std::vector<ListedObject> objects = picked();
    if (!source || objects.empty())
        return;
    std::vector<SessionClient> targets;
    // The source is left out, so an index from the dialog counts in targets and not in m_clients.
    for (const SessionClient& c : m_clients)
        if (c.cookie != source->cookie)
            targets.push_back(c);
    if (targets.empty())
    {
        say("The session has no other client to copy to");
        return;
    }
    const std::string what =
        objects.size() == 1
            ? "Copy \"" + objects[0].name + "\" of " + source->name + " to:"
            : "Copy " + std::to_string(objects.size()) + " objects of " + source->name + " to:";
    CopyDialog dialog(what, targets, this);
    // An index of -1 means that OK was pressed with no target selected.
    if (dialog.DoModal() != IDOK || dialog.m_target < 0 || dialog.m_target >= int(targets.size()))
        return;
    const SessionClient from = *source, to = targets[size_t(dialog.m_target)];
    request(
        [this, from, to, objects](Answer& a)
        {
            std::vector<ListedObject> there;
            // Copy is given the objects the target already has, so these are fetched first. If
            // that fails, nothing is copied and the failure is what the window says.
            a.outcome = m_session.Objects(to.cookie, there);
            if (a.outcome.ok)
                a.outcome = m_session.Copy(from, objects, to, there);
            a.relist = from.cookie;
        });
}

void LinkUIWindow::OnRemove()
{
    const SessionClient* owner = shown_client();
    std::vector<ListedObject> objects = picked();
    if (!owner || objects.empty())
        return;
    const SessionClient from = *owner;
    request(
        [this, from, objects](Answer& a)
        {
            a.outcome = m_session.Remove(from, objects);
            // Set whatever the outcome, so the list is asked for again after a failed removal too.
            a.relist = from.cookie;
        });
}

void LinkUIWindow::OnKeyFrame()
{
    const SessionClient* owner = shown_client();
    std::vector<ListedObject> objects = picked();
    if (!owner || objects.empty())
        return;
    const std::string what =
        objects.size() == 1
            ? "A key of \"" + objects[0].name + "\" of " + owner->name + " at the frame:"
            : "Keys of " + std::to_string(objects.size()) + " objects of " + owner->name +
                  " at the frame:";
    KeyFrameDialog dialog(what, this);
    if (dialog.DoModal() != IDOK)
        return;
    const SessionClient from = *owner;
    const int frame = dialog.m_frame;
    // No relist follows: the columns show name, type and parent, and nothing of keys.
    request([this, from, objects, frame](Answer& a)
            { a.outcome = m_session.SetKeyFrame(from, objects, frame); });
}

void LinkUIWindow::OnRender()
{
    // The cameras of every client, then the dialog with them.
    const std::vector<SessionClient> clients = m_clients;
    // Rendering takes two requests. The first only collects the cameras, because asking each
    // client for its objects may take time; its answer then opens the dialog, and the dialog's OK
    // sends the second.
    request(
        [this, clients](Answer& a)
        {
            // Shared, because the follow-up function outlives this job and is run later on the
            // window's thread.
            auto cameras = std::make_shared<std::vector<CameraChoice>>();
            for (const SessionClient& c : clients)
            {
                std::vector<ListedObject> objects;
                a.outcome = m_session.Objects(c.cookie, objects);
                // One client that cannot be listed ends the attempt: the follow-up is not set yet,
                // so its error is shown and no dialog opens.
                if (!a.outcome.ok)
                    return;
                for (const ListedObject& o : objects)
                    if (o.type == comm::kCamera)
                        cameras->push_back({c, o});
            }
            // Clears the success text of the last listing, which would say nothing about
            // rendering.
            a.outcome.text.clear();
            a.then = [cameras, clients](LinkUIWindow& window, Answer&)
            {
                if (cameras->empty())
                {
                    window.say("The session has no camera to render through");
                    return;
                }
                RenderDialog dialog(*cameras, &window);
                if (dialog.DoModal() != IDOK || dialog.m_camera < 0 ||
                    dialog.m_camera >= int(cameras->size()))
                    return;
                RenderOrder order;
                const CameraChoice& chosen = (*cameras)[size_t(dialog.m_camera)];
                order.cameraOwner = chosen.owner.cookie;
                order.cameraPath = chosen.camera.path;
                order.frame = dialog.m_frame;
                order.width = dialog.m_width;
                order.height = dialog.m_height;
                // With no kind selected the index is -1, which becomes 0, the first kind.
                order.kind = RenderKind(std::clamp(dialog.m_kind, 0, 2));
                // Set before the request below, whose update of the buttons then enables Cancel.
                window.m_rendering = true;
                window.m_renderTicks = 0;
                window.show_progress(true, 0);
                window.say("Rendering through \"" + chosen.camera.name + "\" of " +
                           chosen.owner.name + "...");
                window.request(
                    [&window, order, clients](Answer& r)
                    {
                        // The clients are those known when Render was pressed, the same ones whose
                        // cameras were offered.
                        r.outcome = window.m_session.Render(order, clients, r.picture);
                        r.rendered = r.outcome.ok;
                    });
            };
        });
}

void LinkUIWindow::OnCancelRender()
{
    if (!m_rendering)
        return;
    say("Cancelling the rendering...");
    // Called directly and not through request(), where it would wait behind the very rendering it
    // is to stop. The bar disappears when that rendering's answer arrives.
    m_session.Cancel();
}

// ---- what the window shows ----------------------------------------------------------------------

void LinkUIWindow::say(const std::string& text)
{
    m_status = text;
    SetDlgItemText(IDC_STATUS, text.c_str());
}

void LinkUIWindow::update_buttons()
{
    const bool open = !m_closed;
    const bool idle = open && !m_busy;
    const bool some = !selected_objects().empty() && shown_client();
    auto enable = [this](int id, bool on)
    {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    enable(IDC_REFRESH, idle);
    // Copying needs a second client as its target, besides a selected object.
    enable(IDC_COPY, idle && some && m_clients.size() > 1);
    enable(IDC_REMOVE, idle && some);
    enable(IDC_KEY_FRAME, idle && some);
    enable(IDC_RENDER, idle && !m_clients.empty());
    // Not tied to idle like the others: a rendering is itself a request under way.
    enable(IDC_CANCEL_RENDER, open && m_rendering);
}

void LinkUIWindow::show_progress(bool shown, int step)
{
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS))
    {
        bar->SendMessage(PBM_SETPOS, WPARAM(step), 0);
        bar->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
}

void LinkUIWindow::show_picture()
{
    auto map = std::make_unique<PixelMap>(m_picture.width, m_picture.height);
    for (int y = 0; y < m_picture.height; ++y)
        for (int x = 0; x < m_picture.width; ++x)
        {
            // Pixels are stored row by row: in a picture 320 wide, x 5 of row 2 is at 2 * 320 + 5
            // = 645.
            const std::uint32_t p =
                m_picture.pixels[size_t(y) * size_t(m_picture.width) + size_t(x)];
            // Each colour is one byte of the pixel and the cast drops the bits above it:
            // 0x00FF8040 gives 255, 128 and 64. The top byte is not used.
            map->set_pixel(x, y,
                           RGB_Color(static_cast<unsigned char>(p >> 16),
                                     static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p)));
        }
    // The view gets the new map before the assignment below destroys the old one, so it never
    // points at a freed map.
    m_view.set_map(map.get(), false);
    m_map = std::move(map);
}

LRESULT LinkUIWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message number is known only at run time. The test for 0 keeps message 0 from being
    // taken for a request before the name is registered.
    if (!m_raiseMessage || message != m_raiseMessage)
        return GDialog::WindowProc(message, wParam, lParam);
    ++m_raised;
    ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
    ::BringWindowToTop(m_hWnd);
    // The asker's window handle comes in wParam. The answer is sent while the asker still waits in
    // its broadcast, and the time limit keeps this window from hanging on an asker that has gone
    // silent.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(reinterpret_cast<HWND>(wParam), RegisterWindowMessageA(kRaisedMessage), 0,
                          0, SMTO_BLOCK, kRaiseWait, &answer);
    return 1;
}

bool LinkUIWindow::RaiseRunning(const std::string& session, const std::string& server)
{
    WNDCLASSA asking{};
    asking.lpfnWndProc = AskingProcedure;
    asking.lpszClassName = kAskingClass;
    // On a second call the class is already registered and this fails without effect; the window
    // is created from the existing class.
    RegisterClassA(&asking);
    const HWND window = CreateWindowExA(0, kAskingClass, kAskingClass, 0, 0, 0, 0, 0, nullptr,
                                        nullptr, nullptr, nullptr);
    // Cleared on each call, since an earlier one may have left it set.
    gRaised = false;
    // The broadcast reaches every top-level window, and those that do not know the message ignore
    // it. While it waits, this thread can still receive the answer sent to its hidden window, so
    // gRaised is settled when the call returns.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(HWND_BROADCAST,
                          RegisterWindowMessageA(RaiseMessageName(session, server).c_str()),
                          WPARAM(window), 0, SMTO_ABORTIFHUNG, kRaiseWait, &answer);
    ::DestroyWindow(window);
    // The flag is the result, because the broadcast's own return value does not tell whether a
    // LinkUI answered.
    return gRaised;
}

INT_PTR LinkUIWindow::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    return GDialog::OnToolHitTest(point, info);
}

BOOL LinkUIWindow::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    return ControlTip(notice, result, m_tip);
}
