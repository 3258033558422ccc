/*
 * Streams a key's frame and settings in a fixed order and derives its tangent weights. read and
 * write must change together, since fields are told apart only by position.
 */
#include "animation/GAnimatableParameter.h"

#include "base/pstream.h"

#include <cmath>

GAnimatableParameter::GAnimatableParameter(long f) : frame(ClampToFrame(f)) {}

GAnimatableParameter::~GAnimatableParameter() = default;

void GAnimatableParameter::read(ipstream& is)
{
    is.readByte();
    frame = LONG(int32_t(is.readDWord()));
    is >> ease_to >> ease_from >> tension >> continuity >> bias;
}

void GAnimatableParameter::write(opstream& os) const
{
    os.writeByte(0);
    os.writeDWord(uint32_t(frame));
    os << ease_to << ease_from << tension << continuity << bias;
}

void GAnimatableParameter::get_coefficients(long prev_frame, long next_frame,
                                            TCB_Coefficients& out) const
{
    out = TCB_Coefficients();
    // Equal neighbours would make h zero and the ratios below a division by zero.
    if (next_frame == prev_frame)
        return;
    // Half the span is the unit, so even spacing gives two ratios of 1. Frames 0, 10 and 40 give h
    // = 20, o = 0.5 and m = 1.5; with settings of 0 the incoming weights are 0.25 and the outgoing
    // ones 0.75.
    double h = (double(next_frame) - double(prev_frame)) * 0.5;
    double o = (double(frame) - double(prev_frame)) / h;
    double m = (double(next_frame) - double(frame)) / h;
    double c = std::fabs(continuity);
    // Continuity pulls both spacing ratios towards 1.
    o = c + o - c * o;
    m = c + m - c * m;
    double t = 1 - tension;
    out.incoming_prev = o * t * (1 - continuity) * (1 + bias) / 2;
    out.incoming_next = o * t * (1 + continuity) * (1 - bias) / 2;
    out.outgoing_prev = m * t * (1 + continuity) * (1 + bias) / 2;
    out.outgoing_next = m * t * (1 - continuity) * (1 - bias) / 2;
}
