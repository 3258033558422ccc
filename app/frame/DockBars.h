// The main frame's dock bars and the floating frames of its undocked tool
// bars: a right click on either opens the tool-bar manager's menu, and a
// closed floating bar can be shown again from the manager.
#pragma once

#include "platform/mfc/afxext.h"

class GMfcDockBar : public CDockBar
{
    DECLARE_DYNAMIC(GMfcDockBar)
    DECLARE_MESSAGE_MAP()
public:
    GMfcDockBar() = default;

protected:
    void OnRButtonDown(UINT flags, CPoint point);
    void OnNcPaint();
};

class GMiniDockFrameWnd : public CMiniDockFrameWnd
{
    DECLARE_DYNCREATE(GMiniDockFrameWnd)
    DECLARE_MESSAGE_MAP()
public:
    GMiniDockFrameWnd() = default;

protected:
    void OnNcRButtonDown(UINT hitTest, CPoint point);
    void OnClose();
};
