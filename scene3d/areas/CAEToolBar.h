// CAEToolBar: the area editor's tool bar. A left click or double click on
// it goes straight to the window's default procedure, so the bar is never
// dragged off or floated by those clicks.
#pragma once

#include "platform/mfc/afxext.h"

class CAEToolBar : public CToolBar
{
public:
    CAEToolBar() = default;
    ~CAEToolBar() override;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
