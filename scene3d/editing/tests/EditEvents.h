// The events the editing tests hand to cursors and manipulators: a mouse
// event at a pixel and a key press.
#pragma once

#include "gui/responders/GEvent.h"

#include <cstdint>

namespace edittest
{
/// A mouse event of kind `what` at pixel (x, y) with the buttons down.
inline GEvent Mouse(GEvent::GEventType what, int x, int y, int buttons = 1)
{
    GEvent e;
    e.what = what;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.buttons = buttons;
    return e;
}

/// A key press of `key`.
inline GEvent Key(uint16_t key)
{
    GEvent e;
    e.what = GEvent::evKeyDown;
    e.command = key;
    return e;
}
} // namespace edittest
