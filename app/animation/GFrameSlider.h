// The frame slider: a track bar over the animation's frames whose thumb
// shows the current frame.
#pragma once

#include "platform/mfc/afxcmn.h"

class GFrameSlider : public CSliderCtrl
{
public:
    BOOL Create(CWnd* parent, const RECT& rect, UINT id, DWORD style);
    /// The frames from first to last (last below first shows first only).
    void setFrameRange(long first, long last);
    void setFrame(long frame);
    long getFrame() const { return long(GetPos()); }
    /// The thumb's length along the bar in pixels.
    void setThumbWidth(int pixels);
    int getThumbWidth() const { return m_thumb; }

private:
    int m_thumb = 0;
};
