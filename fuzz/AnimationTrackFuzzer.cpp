// Animation-track streams: the first byte chooses the track type, the rest
// is read as its stream; an accepted track is evaluated on a few frames
// around its keys and written out again.
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GIOAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GOrderColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVec2DArrayAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/PixelMapLocationAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <memory>

namespace
{
GAnimationTrack* NewTrack(int type)
{
    // The remainder maps any first byte to a track type: 9 gives 0 and a GDoubleAnimationTrack
    // again, while 8 and 17 reach the default.
    switch (type % 9)
    {
    case 0:
        return new GDoubleAnimationTrack;
    case 1:
        return new GFColorAnimationTrack;
    case 2:
        return new GIOAnimationTrack;
    case 3:
        return new GMatrix3DAnimationTrack;
    case 4:
        return new GOrderColorAnimationTrack;
    case 5:
        return new GSUSDoubleAnimationTrack;
    case 6:
        return new GVec2DArrayAnimationTrack;
    case 7:
        return new GVector3DAnimationTrack;
    default:
        return new PixelMapLocationAnimationTrack;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::unique_ptr<GAnimationTrack> track(NewTrack(data[0]));
    try
    {
        impstream is(data + 1, long(size - 1));
        is >> *track;
    }
    catch (const GException&)
    {
        // Rejected input is an expected outcome; the unique_ptr frees the partly read track.
        return 0;
    }
    // An accepted track may hold no keys, and key_at(0) needs one.
    if (track->getCount() > 0)
    {
        long first = track->key_at(0)->frame;
        // The last key's frame is taken as the upper end.
        long last = track->key_at(track->getCount() - 1)->frame;
        // Halving before adding keeps the middle frame from overflowing where first + last would;
        // 3 and 5 give 1 + 2 = 3. The key returned for a frame belongs to the caller, hence the
        // delete.
        for (long frame : {first - 1, first, first / 2 + last / 2, last, last + 1})
            delete track->new_key_at_frame(frame);
    }
    ompstream os;
    os << *track;
    return 0;
}
