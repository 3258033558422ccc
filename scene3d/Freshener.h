// What an object through which a view port looks (a camera, a light) does
// when the view port's camera changes. The object's own view reaches the
// port through WorldViewPort::show_owner_view, which does not call back:
// only a change made in the port refreshes the object.
#pragma once

#include "scene3d/module/Forward.h"

class Freshener
{
public:
    /// The camera of the view port changed; called only while the
    /// fresh-event flag is clear.
    virtual void refresh(WorldViewPort* viewport) = 0;
    virtual ~Freshener() = default;

    /// Set while the object refreshes itself (from a view port, or from
    /// its own change), so that what it changes does not run again.
    bool get_fresh_event() const { return m_freshEvent; }
    void set_fresh_event(bool on) { m_freshEvent = on; }

private:
    bool m_freshEvent = false;
};
