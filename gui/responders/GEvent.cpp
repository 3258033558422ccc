#include "gui/responders/GEvent.h"

#include "platform/windows_ui.h"

#include <cstring>
#include <initializer_list>

namespace
{
// The character of each virtual key; 0 for keys without one.
struct KeyTable
{
    unsigned char code[256] = {};
    KeyTable()
    {
        for (int vk : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE})
            code[vk] = (unsigned char)vk;
        code[VK_PRIOR] = 0x0B;
        code[VK_NEXT] = 0x0C;
        code[VK_END] = 0x04;
        code[VK_HOME] = 0x01;
        code[VK_LEFT] = 0x1C;
        code[VK_UP] = 0x1E;
        code[VK_RIGHT] = 0x1D;
        code[VK_DOWN] = 0x1F;
        code[VK_INSERT] = 0x05;
        code[VK_DELETE] = 0x7F;
        for (int i = 0; i < 10; ++i)
        {
            code['0' + i] = (unsigned char)('0' + i);
            code[0x60 + i] = (unsigned char)('0' + i);
        }
        for (int i = 0; i < 26; ++i)
            code['A' + i] = (unsigned char)('a' + i);
        const char* numpad = "*+/-./";
        for (int i = 0; i < 6; ++i)
            code[0x6A + i] = (unsigned char)numpad[i];
        for (int i = 0; i < 16; ++i)
            code[0x70 + i] = (unsigned char)(0xF0 + i);
        const char* oem = ";=,-./";
        for (int i = 0; i < 6; ++i)
            code[0xBA + i] = (unsigned char)oem[i];
        code[0xC0] = '`';
        code[0xDB] = '[';
        code[0xDC] = '\\';
        code[0xDD] = ']';
    }
};

const KeyTable kKeys;

// Pairs of unshifted and shifted characters.
const char kShiftPairs[] = "`~1!2@3#4$5%6^7&8*9(0)-_=+[{]};:'\",<.>/?\\|";
} // namespace

ShiftState GEvent::GetShiftState(bool async)
{
    struct Flag
    {
        int vk;
        unsigned char flag;
        bool toggle;
    };
    static const Flag flags[] = {{VK_SHIFT, kbShift, false},    {VK_CONTROL, kbCtrl, false},
                                 {VK_MENU, kbAlt, false},       {VK_SCROLL, kbScrollLock, true},
                                 {VK_NUMLOCK, kbNumLock, true}, {VK_CAPITAL, kbCapsLock, true}};
    ShiftState state = 0;
    for (const Flag& f : flags)
    {
        const unsigned short s =
            (unsigned short)(async ? GetAsyncKeyState(f.vk) : GetKeyState(f.vk));
        if (f.toggle ? (s & 0x0001) : (s & 0x8000))
            state |= f.flag;
    }
    return state;
}

void GEvent::translate_key_event(unsigned virtualKey)
{
    const ShiftState shift = GetShiftState(false);
    const unsigned char c = virtualKey < 256 ? kKeys.code[virtualKey] : 0;
    unsigned code = c;
    bool modifiers = true;
    if (shift & kbShift)
    {
        const char* pair = nullptr;
        for (const char* p = kShiftPairs; c && p[0] && p[1]; p += 2)
            if ((unsigned char)p[0] == c)
            {
                pair = p;
                break;
            }
        if (pair)
        {
            code = (unsigned char)pair[1];
            modifiers = false;
        }
        else if (c >= 'a' && c <= 'z')
        {
            code = unsigned(c - 'a' + 'A');
            modifiers = false;
        }
        else
            code = c + kcShift;
    }
    if (modifiers)
    {
        if (shift & kbCtrl)
            code += kcCtrl;
        if (shift & kbAlt)
            code += kcAlt;
    }
    if (code & 0xFF)
    {
        what = evKeyDown;
        command = (command & 0xFFFF0000u) | (code & 0xFFFF);
        data = shift;
    }
    else
        what = evNothing;
}
