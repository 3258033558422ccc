/*
 * Calls Default() in both handlers instead of CToolBar's versions, where docking drags would
 * begin.
 */
#include "scene3d/areas/CAEToolBar.h"

BEGIN_MESSAGE_MAP(CAEToolBar, CToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CAEToolBar::~CAEToolBar() = default;

void CAEToolBar::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CAEToolBar::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
