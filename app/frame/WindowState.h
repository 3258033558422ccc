// The main window's state in the registry: section "Layout", the binary
// value "Stream" with its CRC-32 in "StreamCRC". The stream: version 8,
// "LMRV", the screen size and dialog base units it was saved with, six
// flag bytes of the window layout, and the placements of the main window
// and its four tool windows (40 bytes each). A value whose CRC does not
// match, of another version or magic, or saved on another screen changes
// nothing.
#pragma once

#include "platform/windef.h"

#include <string>

class CWnd;

class WindowState
{
public:
    /// The bars and windows the stream records as shown.
    struct Flags
    {
        unsigned char animationControls = 0;
        unsigned char propertiesEditor = 1;
        unsigned char trackEditor = 0;
        unsigned char layoutKind = 0;
        unsigned char creationToolbar = 1;
        unsigned char library = 0;
    };
    static Flags& CurrentFlags();

    static constexpr unsigned char Version = 8;

    /// The stream of the main window `frame`.
    static std::string Serialize(CWnd& frame);
    /// Applies a stream; false when it was ignored (version, magic, screen).
    static bool Deserialize(CWnd& frame, const std::string& bytes);

    /// Writes "Stream" and "StreamCRC".
    static void Save(CWnd& frame);
    /// Reads them; true whenever the value exists, applied or not.
    static bool Load(CWnd& frame);
};
