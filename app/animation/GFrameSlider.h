// The frame slider: a track bar over the animation's frames whose thumb
// shows the current frame of the global movie controller. It follows the
// controller's frame and range through the controller's call-backs, which
// may arrive on the player thread: there they only store the numbers, and
// the bar shows them once its own thread reads its messages.
#pragma once

#include "platform/mfc/afxcmn.h"

#include <atomic>

class GFrameSlider : public CSliderCtrl
{
public:
    GFrameSlider() = default;
    GFrameSlider(const GFrameSlider&) = delete;
    GFrameSlider& operator=(const GFrameSlider&) = delete;
    /// Stops following the controller.
    ~GFrameSlider() override;

    /// Follows the controller's frame and range from now on, then shows
    /// both.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD style);
    /// The global controller's current frame (its first frame without a
    /// controller).
    void sync_current_frame();
    /// The global controller's frames from first to first + count - 1
    /// (0 to 99 without a controller) and its current frame.
    void sync_range();
    /// Shows the stored numbers: at once on the window's own thread when
    /// `now`, otherwise when that thread next reads its messages.
    void redraw(bool now);

    long getFrame() const { return m_current.load(); }
    long getFirstFrame() const { return m_first.load(); }
    long getLastFrame() const { return m_last.load(); }
    /// The thumb's length along the bar in pixels.
    void setThumbWidth(int pixels);
    int getThumbWidth() const { return m_thumb; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// Puts the stored range and frame into the control (its own thread).
    void Show();

    std::atomic<long> m_current{0};
    std::atomic<long> m_first{0};
    std::atomic<long> m_last{0};
    /// A redraw is posted and not yet shown.
    std::atomic<bool> m_posted{false};
    bool m_following = false;
    int m_thumb = 0;
};
