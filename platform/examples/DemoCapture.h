// The screen capture the demos write when a test asks for one: the width
// and height as two 32-bit words, then the screen's rows as they are.
#pragma once

#include "platform/windows.h"

#include <cstdint>
#include <cstdio>

/// Writes the screen to `path`; false where it could not be written.
inline bool WriteCapture(const char* path)
{
    HBITMAP shot = MrvCaptureScreen();
    DIBSECTION ds{};
    GetObject(shot, sizeof ds, &ds);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    uint32_t size[2] = {uint32_t(ds.dsBm.bmWidth), uint32_t(ds.dsBm.bmHeight)};
    bool ok = std::fwrite(size, sizeof size, 1, f) == 1 &&
              std::fwrite(ds.dsBm.bmBits, size_t(ds.dsBm.bmWidthBytes), size_t(ds.dsBm.bmHeight),
                          f) == size_t(ds.dsBm.bmHeight);
    ok = std::fclose(f) == 0 && ok;
    DeleteObject(shot);
    return ok;
}
