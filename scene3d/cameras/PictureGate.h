// What a camera asks before a finished picture takes its file: a render
// job lets a frame's pictures be written only while the frame is still
// its run's (scene3d/document/JobClaimKeeper.h).
#pragma once

#include "base/GString.h"

namespace PictureGate
{
/// Runs `write(data)`, which writes the picture to `target`, and answers
/// what it answers; or answers false with `why` without running it.
typedef bool (*Gate)(const char* target, bool (*write)(void*), void* data, GString& why);
/// Installs the gate for every camera (null: none). Returns the one before.
Gate Set(Gate gate);
/// Through the gate, or straight without one.
bool Pass(const char* target, bool (*write)(void*), void* data, GString& why);
} // namespace PictureGate
