// The "Rendering information" window: an MDI child with the progress of a
// rendering for output (frames done of how many, the task and its
// percentage, times), the rendering camera's settings, scene statistics and
// memory use. One window at a time; it closes itself at the last frame,
// when the rendering ends, or on Cancel.
//
// Threads: the window lives on the GUI thread. Call-backs of the movie
// controller, the projector manager and the view ports may come from the
// player thread; they only post messages. Progress reports of rendering
// threads take the progress lock, copy the task text and percentage into
// the window, release the lock and then hand the display over with a send
// that gives up after 500 ms. The GUI thread takes the same lock before it
// reads the task text and before it destroys the window, so a report never
// writes into a window that is going.
#pragma once

#include "base/GString.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxframe.h"

#include <cstdint>
#include <vector>

/// A bar filled from the left by its position within its range.
class RenderInfoProgressBar : public CWnd
{
public:
    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    int GetHigh() const { return m_high; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
};

class CRenderingInfoDialog : public GDialog
{
public:
    /// Window messages of the window.
    enum : UINT
    {
        kCloseMessage = 1139,
        kViewPortInfoMessage = 1141,
        kUpdateCurrentMessage = 1142,
        kNextFrameMessage = 1143,
    };
    enum : UINT_PTR
    {
        kSecondsTimer = 1144,
        kCancelTimer = 1145,
    };

    explicit CRenderingInfoDialog(CWnd* parent = nullptr);
    ~CRenderingInfoDialog() override;

    void RISetFrameRange(int from, int to, int every, int mode, int cameras,
                         const CString& project);
    /// The dialog goes only with its frame window.
    BOOL DestroyWindow() override { return TRUE; }

    /// A window is open and listening.
    static bool isOn();

    /// Frames each camera renders: one in single-frame mode, else the range
    /// (none when To is before From) in steps of `every` (0 counts as 1).
    static int FramesToRender(int from, int to, int every, int mode);
    /// "hh:mm:ss", hours in two digits below 100.
    static GString TimeText(long seconds);
    /// A project name of more than 30 characters: its first folder, "..."
    /// and its tail from a separator within the last 25 characters.
    static GString ShortProjectName(const char* name);

    int frames() const { return m_frames; }
    int every() const { return m_every; }
    int cameras() const { return m_cameras; }
    int done() const { return m_done; }
    int frame_number() const { return m_frame_number; }
    int seconds() const { return m_seconds; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override {}
    void OnOK() override {}
    void OnRicancel();
    void OnTimer(UINT_PTR id);
    LRESULT OnRINextFrame(WPARAM frame, LPARAM);
    /// wParam: the part across and down; lParam: the split counts.
    LRESULT OnRIViewPortInfo(WPARAM part, LPARAM split);
    LRESULT OnRIUpdateCurrent(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    friend class RenderInfoContainer;
    friend struct RenderInfoCallbacks;

    void show_statistics();
    void show_memory();
    void set_text(int id, const char* text);

    RenderInfoProgressBar m_total;
    RenderInfoProgressBar m_task;

    int m_frames = 0;
    int m_every = 1;
    int m_cameras = 1;
    int m_frame_number = 0;
    int m_done = 0;
    int m_seconds = 0;
    int m_part_x = 0, m_part_y = 0, m_split_x = 1, m_split_y = 1;
    int64_t m_previous_stamp = 0, m_last_stamp = 0;
    long m_total_time = 0;
    bool m_fields = false;

    // Written by the call-backs under the progress lock.
    double m_progress = 0;
    GString m_task_text;
    GString m_viewport, m_render_type, m_width, m_height, m_antialiasing, m_render_fields, m_aspect,
        m_last_frame_time;
    std::vector<GString> m_outputs;
};

class RenderInfoContainer : public CMDIChildWnd
{
    DECLARE_DYNCREATE(RenderInfoContainer)

public:
    RenderInfoContainer();
    ~RenderInfoContainer() override;

    /// 0 when a window is open already; else opens one for these frames.
    static int CreateRenderInfo(int from, int to, int every, int mode, int cameras,
                                CString project);
    /// The open window, or null.
    static RenderInfoContainer* Get();

    /// 0 unless the main window is an MDI frame.
    int Create(int from, int to, int every, int mode, int cameras, const CString& project);
    using CMDIChildWnd::Create;
    /// The totals of a job's rendering.
    void Modify(int frames, int done);
    /// All (1), or only once every camera frame is done (0).
    LRESULT OnCloseRIWindow(WPARAM all, LPARAM);

    CRenderingInfoDialog& dialog() { return m_dialog; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend class CRenderingInfoDialog;
    /// Closes the window under the progress lock: nothing listens any more.
    void close();

    CRenderingInfoDialog m_dialog;
};
