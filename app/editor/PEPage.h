// The base of every property page: a modeless child dialog that the
// property editor shows for its current handler. It binds page controls to
// animation tracks, keeps snapshots of the bound controls to tell which
// tracks changed, draws a corner mark beside every bound control at idle
// time (the current control, animated ones, the rest), publishes the
// current track, turns Enter and Esc into the editor's Apply and Restore
// and a click on its background into a request to commit a pending entry.
//
// `PEPage` (a `GDialog` and a `GIdler`) binds controls to tracks in a `CWndTrackPairList`
// (`editor/CWndValue.h`; records ordered by control, tracks held weakly), keeps snapshots of the
// bound controls (`CWndValue`: text, check or radio position, list selection, colour, gradient of a
// `GradientControl`) to report the changed tracks (a pair beyond the stored snapshot counts as
// changed), draws the corner marks at idle time in the selector's named colours "PEPage" 0 to 4 (a
// pair whose track is gone gets none and never becomes current), publishes the current track and
// remembers per handler class which pair was current, and sends Enter and Esc to its parent as
// Apply (37002) and Restore (37003).
//
// The shared preview window is a `GProjection` frame whose view is a `PreviewViewPort`: it renders
// only its list (objects marked `isForPreview` belong to it and are condemned with the next list),
// without filters and shadows, takes the renderer, A-buffer and anti-aliasing of the default render
// type (preference "PreviewRenderingType"; skeleton, wire frame, OpenGL, then the software renderer
// per vertex and per pixel) and shows a finished software rendering in its window.
#pragma once

#include "app/editor/CWndValue.h"
#include "app/module/Forward.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "gui/dialogs/GDialog.h"

class CDC;
class GAnimationTrack;
class GAnimationTrackList;

/// The registered message "WM_GNUMEDIT_UPDATE": the receiving control
/// commits its pending entry now.
UINT GNumEditUpdateMessage();

class PEPage : public GDialog, public GIdler
{
    DECLARE_DYNAMIC(PEPage)
    DECLARE_MESSAGE_MAP()
public:
    /// The colours of the marks: named colours ("PEPage", index) of the
    /// object selector, else these defaults.
    enum MarkColor
    {
        MarkCurrent = 0,          // 0, 0, 255
        MarkCurrentAnimate = 1,   // 255, 0, 0
        MarkKeyed = 2,            // 192, 128, 0
        MarkUnkeyed = 3,          // 0, 128, 192
        MarkCurrentKeyAtFrame = 4 // 255, 0, 0: manual-key mode, a key at the frame
    };
    static RGB_Color MarkColorOf(MarkColor which);
    /// The width of a mark's pen and its distance outside the control.
    static constexpr int kMarkPenWidth = 3;
    static constexpr int kMarkOffset = 2;

    PEPage();
    PEPage(unsigned dialogId, CWnd* parent);
    ~PEPage() override;

    /// The editor and the handler are followed weakly: either may go first.
    void set_editor(PropertiesEditor* editor);
    PropertiesEditor* get_editor() const;
    void set_handler(GEditorHandler* handler);
    GEditorHandler* get_handler() const;
    LPCSTR GetTemplateName() const { return m_lpszTemplateName; }

    // ---- controls and tracks -----------------------------------------------------------
    CWndTrackPairList& GetTrackPairsList() { return m_pairs; }
    /// Binds the control to the track (again: the new track), and to a
    /// second track keyed with it when one is given; a disabled track is
    /// not bound.
    void wnd_track_pair(CWnd& control, GAnimationTrack& track, GAnimationTrack* second = nullptr);
    /// Saves the dialog data and keeps the snapshot; false (the old
    /// snapshot kept) when the save failed.
    bool store_control_values();
    /// The pairs (lent, not owned by `out`) whose control changed since the
    /// stored snapshot; a pair beyond it counts as changed. Nothing when
    /// the save fails.
    void get_changed_pairs(CWndTrackPairList& out);
    /// The distinct live tracks of the changed pairs, second tracks too.
    virtual void get_changed_tracks(GAnimationTrackList& out);
    /// Whether the editor may copy the page's values and tracks.
    virtual bool can_copy_clipboard();
    /// The track bound to the control (to the first button of its group for
    /// a radio button); null when none.
    virtual GAnimationTrack* get_active_track(CWnd* control);
    virtual GAnimationTrack* get_current_track();

    /// The application's current track: the fixed one, else the current
    /// page's of the current editor.
    static GAnimationTrack* GetCurrentTrack();
    static void SetCurrentTrack(GAnimationTrack* track, bool fixed);
    /// The editor whose page held the focus at the last idle call.
    static PropertiesEditor* GetCurrentEditor();

    // ---- marks ---------------------------------------------------------------------------
    /// Draws the marks of every bound control (on a client DC without one).
    void DrawCurrentTrack(CDC* dc = nullptr);
    /// A corner along the top and left sides, 2 pixels outside the control.
    void DrawRectRoundCWnd(CDC* dc, CWnd* control);
    /// Puts the bitmap into the static control, deleting the one it showed.
    void replace_static_bitmap(unsigned controlId, HBITMAP bitmap);

    void idle() override;

    // ---- dialog --------------------------------------------------------------------------
    /// Saving takes the current snapshot of the bound controls first.
    void DoDataExchange(CDataExchange* dx) override;
    /// Enter: Apply (37002), Esc: Restore (37003) to the parent.
    BOOL PreTranslateMessage(MSG* msg) override;
    /// The page does not take the focus when made.
    BOOL OnInitDialog() override;
    void OnPaint();
    /// The focused control commits its entry ("WM_GNUMEDIT_UPDATE").
    void OnLButtonDown(UINT flags, CPoint point);
    /// Sends the commit request to the focus window when it belongs to
    /// this thread (a blocking send, 3000 ms at most; a failure is logged
    /// and the caller goes on).
    static void CommitFocusedEntry();

    const CWndValueList& current_values() const { return m_current; }
    const CWndValueList& stored_values() const { return m_stored; }

    G_DECLARE_RTTI()

private:
    GAnimationTrack* remembered_track();
    void remember_track(GAnimationTrack* track);
    bool is_current_page() const;
    CWndTrackPair* pair_of_window(HWND window) const;

    CWndTrackPairList m_pairs;
    CWndValueList m_current;
    CWndValueList m_stored;
    TGPointer<GAnimationTrack> m_currentTrack;
    bool m_drawnAnimate = false;
    bool m_drawnManualKey = false;
    bool m_drawnKeyAtFrame = false;
    PropertiesEditor* m_drawnEditor = nullptr;
    bool m_marksNeeded = true;
    TGPointer<PropertiesEditor> m_editor;
    TGPointer<GEditorHandler> m_handler;
};
