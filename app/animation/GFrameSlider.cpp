#include "app/animation/GFrameSlider.h"

#include "platform/commctrl.h"

#include <algorithm>

BOOL GFrameSlider::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    return CSliderCtrl::Create(style, rect, parent, id);
}

void GFrameSlider::setFrameRange(long first, long last)
{
    SetRange(int(first), int(std::max(first, last)), TRUE);
}

void GFrameSlider::setFrame(long frame)
{
    SetPos(int(frame));
}

void GFrameSlider::setThumbWidth(int pixels)
{
    m_thumb = pixels;
    if (m_hWnd)
        SendMessage(TBM_SETTHUMBLENGTH, WPARAM(pixels), 0);
}
