// What a camera asks before a finished picture takes its file: a render
// job lets a frame's pictures be written only while the frame is still
// its run's (scene3d/document/JobClaimKeeper.h), and may take a whole
// picture's writing over to run it while the next frame renders.
#pragma once

#include "base/GString.h"

#include <functional>

namespace PictureGate
{
/// Runs `write(data)`, which writes the picture to `target`, and answers
/// what it answers; or answers false with `why` without running it.
typedef bool (*Gate)(const char* target, bool (*write)(void*), void* data, GString& why);
/// Installs the gate for every camera (null: none). Returns the one before.
Gate Set(Gate gate);
/// Through the gate, or straight without one.
bool Pass(const char* target, bool (*write)(void*), void* data, GString& why);

/// A whole picture's writing, with its own copy of the picture: encodes
/// it, names its file through the gate and answers true, or false with
/// the reason and `tell` set when a person is to be told it (the gate's
/// refusals are the job's to say). It shows no message box.
typedef std::function<bool(GString& why, bool& tell)> Writing;
/// Takes a writing over to run it later, or answers false to have it run
/// at once.
typedef bool (*Deferral)(Writing& writing);
/// Installs the taker of writings (null: every writing runs at once).
/// Returns the one before.
Deferral SetDeferral(Deferral deferral);
/// Whether a taker is installed: a camera copies its picture only then.
bool Deferring();
/// Hands `writing` to the taker; false when there is none or it refused.
bool Defer(Writing& writing);
} // namespace PictureGate
