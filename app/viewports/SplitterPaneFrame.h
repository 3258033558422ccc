// What the view port of a pane asks of the frame that lays the panes out:
// single mode, its slot and the slot's view type.
#pragma once

class CWnd;

/// What a pane's view port asks of the frame that lays it out.
class SplitterPaneFrame
{
public:
    virtual bool IsSingleMode() const = 0;
    /// Shows `window` alone, or ends single mode.
    virtual void ToggleSingleMode(CWnd* window, bool leaveOnly) = 0;
    /// The window's slot in the active layout; -1 when absent.
    virtual int getViewIndex(CWnd* window) const = 0;
    virtual void setViewType(int index, int value) = 0;
    virtual void SaveActiveLayout() = 0;
    virtual bool UpdateLayout() = 0;

protected:
    ~SplitterPaneFrame() = default;
};
