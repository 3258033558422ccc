// The MDI client of the main frame with a border it paints itself: the
// system's, none, sunken, raised or flat in a colour, thin or double.
#pragma once

#include "platform/mfc/afxwnd.h"

class GMRVMDIClient : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    /// Border types.
    enum : int
    {
        SystemBorder = 0,
        NoBorder = 1,
        Sunken = 2,
        Raised = 3
        // any other value: flat, in the border colour
    };

    GMRVMDIClient();
    ~GMRVMDIClient() override;

    /// Stores the border and has the window recompute and repaint its frame.
    void SetBorderStyle(int type, bool thin, COLORREF colour);
    int GetBorderType() const { return m_type; }
    bool IsThin() const { return m_thin; }
    /// The width of the border on each side (0 for the system's and none).
    int BorderWidth() const;

protected:
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    LRESULT OnMDIDestroy(WPARAM wParam, LPARAM lParam);

private:
    int m_type = SystemBorder;
    bool m_thin = false;
    COLORREF m_colour = 0;
};
