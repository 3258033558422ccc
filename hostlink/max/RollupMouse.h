// What a rollup's dialog procedure passes on to 3ds Max of the mouse.
#pragma once

#include "hostsdk/max/include/MaxPlugin.h"
#include "platform/messages.h"
#include "platform/windows_ui.h"

/// Mouse activation is reported (the panel realised) and left-button
/// presses, releases and moves go to the rollup's own mouse handling. True
/// for those messages, which the procedure then answers with FALSE.
inline bool PassRollupMouse(Interface* ip, HWND rollup, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!ip)
        return false;
    switch (message)
    {
    case WM_MOUSEACTIVATE:
        ip->RealizeParamPanel();
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        ip->RollupMouseMessage(rollup, message, wParam, lParam);
        return true;
    default:
        return false;
    }
}
