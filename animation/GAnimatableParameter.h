// Keys of animation tracks.
#pragma once

#include "platform/windef.h"

#include <cstdint>

class opstream;
class ipstream;

/// A frame number as keys and the movie controller hold it: the 32-bit
/// range, values beyond it clamped to its ends.
inline LONG ClampToFrame(long long frame)
{
    if (frame > INT32_MAX)
        return INT32_MAX;
    if (frame < INT32_MIN)
        return INT32_MIN;
    return LONG(frame);
}

/// A time truncated toward zero as a frame (NaN gives 0).
inline LONG TruncateToFrame(double time)
{
    if (!(time == time))
        return 0;
    if (time >= double(INT32_MAX))
        return INT32_MAX;
    if (time <= double(INT32_MIN))
        return INT32_MIN;
    return LONG(time);
}

/// Kochanek-Bartels weights of one key: the weights of the previous and the
/// next chord in the tangent that arrives at the key and in the one that
/// leaves it.
struct TCB_Coefficients
{
    double incoming_prev = 0;
    double incoming_next = 0;
    double outgoing_prev = 0;
    double outgoing_next = 0;
};

/// A key: a frame with its ease and tension/continuity/bias settings.
/// Typed keys add their value.
class GAnimatableParameter
{
public:
    explicit GAnimatableParameter(long frame);
    GAnimatableParameter(const GAnimatableParameter&) = default;
    GAnimatableParameter& operator=(const GAnimatableParameter&) = default;
    virtual ~GAnimatableParameter();

    /// A new key of the same type, equal to this one; the caller owns it.
    virtual GAnimatableParameter* copy() const = 0;
    /// Version byte (not looked at), frame, the five settings.
    virtual void read(ipstream& is);
    /// Byte 0, 32-bit frame, ease_to, ease_from, tension, continuity, bias.
    virtual void write(opstream& os) const;

    /// The weights of this key for neighbours at prev_frame and next_frame;
    /// all zero when the two are equal.
    void get_coefficients(long prev_frame, long next_frame, TCB_Coefficients& out) const;

    LONG frame;
    double ease_to = 0;
    double ease_from = 0;
    double tension = 0;
    double continuity = 0;
    double bias = 0;
};
