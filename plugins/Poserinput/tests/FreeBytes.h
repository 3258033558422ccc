// The free bytes the Poser tracks see while a FreeBytes lives, in place of
// the temporary folder's.
#pragma once

#include "plugins/Poserinput/PoserFrames.h"

namespace postest
{
inline unsigned long long gFree = 0;
inline unsigned long long Measured(const char*)
{
    return gFree;
}

struct FreeBytes
{
    explicit FreeBytes(unsigned long long bytes) { gFree = bytes; }
    ~FreeBytes() { PoserAnimationTrack::SetFreeBytes(previous); }
    FreeBytes(const FreeBytes&) = delete;
    FreeBytes& operator=(const FreeBytes&) = delete;
    PoserAnimationTrack::FreeBytes previous = PoserAnimationTrack::SetFreeBytes(&Measured);
};
} // namespace postest
