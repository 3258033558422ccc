// What an object through which a view port looks (a camera, a light) does
// when the view port's camera changes.
#pragma once

#include "scene3d/module/Forward.h"

class Freshener
{
public:
    /// The camera of the view port changed; called only while the
    /// fresh-event flag is clear.
    virtual void refresh(WorldViewPort* viewport) = 0;
    virtual ~Freshener() = default;

    /// Set while the object itself moves the view port's camera.
    bool get_fresh_event() const { return m_freshEvent; }
    void set_fresh_event(bool on) { m_freshEvent = on; }

private:
    bool m_freshEvent = false;
};
