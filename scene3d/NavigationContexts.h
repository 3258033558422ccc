// The view-port contexts the application's tools derive from, and the
// background context: the context manager offers it the left clicks the
// current context leaves, and a drag it started from such a click ends by
// going back to the context before it.
#pragma once

#include "scene3d/ContextManager.h"

class BaseViewportContext : public AbstractDraggingContext
{
public:
    G_DECLARE_META()
};

class BackgroundContext : public BaseViewportContext
{
public:
    /// The drag ends; in background mode the mode ends too and the context
    /// before this one comes back. True.
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;

    /// Set while the manager tries the context for a left click, and kept
    /// when the context takes it.
    virtual void set_background_mode(bool on) { m_backgroundMode = on; }
    virtual bool isBackgroundMode() const { return m_backgroundMode; }

    G_DECLARE_META()

private:
    bool m_backgroundMode = false;
};
