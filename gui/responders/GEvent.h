// Events that travel through the responder tree: mouse, keys, commands and
// messages between responders.
#pragma once

#include <cstdint>

class GResponder;

/// The mouse part of an event: the window layer puts the button state in
/// the first word and the pointer's x and y (pixels) in the next two.
struct MouseEvent
{
    MouseEvent() : buttons(0), x(0), y(0), word4(0), word5(0), word6(0) {}
    int32_t buttons;
    int32_t x;
    int32_t y;
    int32_t word4;
    int32_t word5;
    int32_t word6;
};

/// Flags of the keyboard (GEvent::GetShiftState).
typedef unsigned char ShiftState;
enum : unsigned char
{
    kbShift = 0x01,
    kbCtrl = 0x02,
    kbAlt = 0x04,
    kbScrollLock = 0x10,
    kbNumLock = 0x20,
    kbCapsLock = 0x40,
};

/// Key codes: the character in the low byte, modifiers above.
enum : uint16_t
{
    kcShift = 0x0200, // only for keys without a shifted character
    kcCtrl = 0x0400,
    kcAlt = 0x0800,
};

/// A plain record, copied byte for byte.
struct GEvent
{
    /// The kind of an event, a set of bits; 0 means no event (handled).
    typedef uint32_t GEventType;
    enum : GEventType
    {
        evNothing = 0,
        evMouseDown = 0x0001,
        evMouseUp = 0x0002,
        evMouseMove = 0x0040,
        evMouseAuto = 0x0080,
        evMouse = 0x00C3,   // responders and behaviours are asked mouse_ran_round
        evKeyDown = 0x0100, // made by translate_key_event
        evCommand = 0x0200,
        evFocused = 0x03C3,   // meant for one receiver: not for disabled ones, not passed down
        evBroadcast = 0x0800, // clear_event cannot clear it
    };

    GEvent() = default;

    GEventType what = 0;
    MouseEvent mouse;
    /// A key event's code in the low 16 bits, or a message's command.
    uint32_t command = 0;
    /// A key event's shift state, or a message's data (a number or a pointer).
    intptr_t data = 0;
    /// The responder that cleared the event.
    GResponder* handler = nullptr;
    /// The cursor (an HCURSOR) a receiver chose for the mouse's place, and
    /// that receiver; later receivers leave another one's choice alone.
    void* cursor = nullptr;
    GResponder* cursorOwner = nullptr;

    uint16_t keyCode() const { return uint16_t(command & 0xFFFF); }
    void* pointer() const { return reinterpret_cast<void*>(data); }

    /// The keyboard flags, from the key state of the messages this thread
    /// took (GetKeyState) or, when async, of this moment.
    static ShiftState GetShiftState(bool async);
    /// Makes a key event of a virtual key and the present shift state; kind
    /// 0 when the key has no code.
    void translate_key_event(unsigned virtualKey);
};
