// Icons written as files: a 24-bit Windows bitmap of the icon's colour
// image, or a Windows icon file of one 32-bit image with its mask.
#pragma once

#include "platform/windef.h"

/// False when the icon cannot be read or the file cannot be written.
bool WriteIconAsBitmap(HICON icon, const char* path);
bool WriteIconAsIcon(HICON icon, const char* path);
