// The frame slider: a groove with a thumb that shows the current frame of
// the global movie controller within its range, labelled "frame / count".
// Dragging the thumb, or clicking beside it, changes the current frame by
// one undoable frame change when the button is released. The controller's
// call-backs may arrive on the player thread: there they only store the
// numbers and invalidate the window.
//
// The frame slider (`GFrameSlider`) draws its groove and thumb labelled "frame / count"; a click or
// drag ends in one `ChangeCurrentFrame` on release, none on the start frame; a right click cancels
// and, with `AnimPlayWhenDragging`, puts the scene back too; call-backs from the player thread only
// store and invalidate. The key parameters dialog (`CKeyParametersDialog`, one for the process,
// template 14069) has two modes: opened from the key view it runs modally on the view's track and
// key; opened from the curve editor (its key-dialog entry) it stays open beside it, modeless, and
// follows the editor's selected item and key; opening it in the other mode closes the window first.
//
// Apply moves the key by the track's own move and writes the spline numbers into the key where it
// then stands, and that and "Remove all keys" are one `ModifyTracksSetCommand` each, whose undo
// also brings the track's interpolation kind back. The dialog's two kind operations (read and set
// per track type) are the ones other editors use.
#pragma once

#include "platform/mfc/afxwin.h"

#include <atomic>
#include <string>

class GFrameSlider : public CWnd
{
public:
    GFrameSlider();
    GFrameSlider(const GFrameSlider&) = delete;
    GFrameSlider& operator=(const GFrameSlider&) = delete;
    /// Stops following the controller.
    ~GFrameSlider() override;

    /// Follows the controller's frame and range from now on, then shows
    /// both.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    /// The global controller's current frame (the first frame without a
    /// controller).
    void sync_current_frame();
    /// The global controller's frames from first to first + count - 1
    /// (0 to 99 without a controller) and its current frame.
    void sync_range();
    /// Invalidates the window; with `now`, on the window's own thread only,
    /// paints it at once too.
    void redraw(bool now);

    void set_thumb_size(SIZE size);
    SIZE get_thumb_size() const { return {m_thumbWidth, m_thumbHeight}; }
    /// The thumb at the current frame, in client coordinates.
    void get_thumb_rect(RECT& rect) const;
    bool is_on_thumb(int x) const;
    /// The drag range of a drag that grabs the thumb of `frame` at `x`.
    void frame_to_position(int x, int frame);
    /// The frame that the mouse at `x` points to.
    long position_to_frame(int x) const;

    /// "frame / count", as the thumb shows it.
    std::string get_label() const;

    long getFrame() const { return m_current.load(); }
    long getFirstFrame() const { return m_first.load(); }
    long getLastFrame() const { return m_last.load(); }
    bool isDragging() const { return m_dragging; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// The groove's inset and its left and right ends.
    struct Groove
    {
        int inset, left, right;
    };
    Groove groove() const;
    void OnPaint();
    void OnLButtonDown(int x);
    void OnMouseMove(int x);
    void OnLButtonUp(int x);
    void OnRButtonDown();
    /// A scene that followed the drag returns to the drag's start frame.
    void SceneBackToStart();

    std::atomic<long> m_current{0};
    std::atomic<long> m_first{0};
    std::atomic<long> m_last{0};
    int m_thumbWidth;
    int m_thumbHeight;
    bool m_dragging = false;
    long m_dragStart = 0;
    int m_dragLeft = 0;
    int m_dragRight = 0;
    bool m_following = false;
    /// The window as other threads may read it.
    std::atomic<HWND> m_window{nullptr};
};
