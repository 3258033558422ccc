// LightWave envelopes: every animatable value of a scene (item motions,
// colours, intensities, angles, zoom) is a group of channels, each a
// constant value or keys in time. A channel is evaluated at a time as
// LightWave's published envelope evaluation does: before the first and
// after the last key by the channel's behaviours (0 reset, 1 constant,
// 2 repeat, 3 oscillate, 4 offset repeat, 5 linear), between two keys by
// the shape of the later one (0 TCB, 1 Hermite, 2 Bezier, 3 linear,
// 4 stepped, 5 two-dimensional Bezier).
//
// Key parameters: TCB p1 tension, p2 continuity, p3 bias; Hermite and
// Bezier p4 incoming and p5 outgoing tangent; two-dimensional Bezier p1
// and p2 the incoming handle (time and value offsets), p3 and p4 the
// outgoing one. Keys are kept in time order as read; a key's neighbours
// are those beside it in the array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace LightWave
{
struct LWKey
{
    enum Shape : int32_t
    {
        TCB = 0,
        Hermite = 1,
        Bezier = 2,
        Linear = 3,
        Stepped = 4,
        Bezier2D = 5,
    };

    double value = 0;
    /// In seconds.
    double time = 0;
    int32_t shape = TCB;
    std::array<double, 6> params{};

    bool operator==(const LWKey&) const = default;
};

class LWChannel
{
public:
    enum Behaviour : int32_t
    {
        Reset = 0,
        Constant = 1,
        Repeat = 2,
        Oscillate = 3,
        OffsetRepeat = 4,
        LinearBehaviour = 5,
    };

    std::vector<LWKey> keys;
    int32_t pre_behaviour = Constant;
    int32_t post_behaviour = Constant;
    /// The value of a channel without keys, and where an evaluation of a
    /// group leaves its result.
    double value = 0;

    int key_count() const { return int(keys.size()); }
    /// Discards the keys and makes n empty ones.
    void size_keys(int n);
    /// Key i gets the channel's current value, the time, the shape and up
    /// to six parameters (the others 0).
    void set_key(int i, double time, int32_t shape, std::initializer_list<double> params = {});
    /// No keys, value 0, both behaviours constant.
    void reset();
    /// The channel's value at a time (seconds).
    double evaluate(double time) const;

    bool operator==(const LWChannel&) const = default;
};

/// The frame of a time in seconds: the nearest at `fps` frames a second.
int32_t KeyFrame(double time, double fps);
/// Inserts a frame into an ascending list without repeats.
void AddFrame(std::vector<int32_t>& frames, int32_t frame);
/// Adds every whole frame between the list's first and last (a span of
/// more than a million frames keeps its own).
void FillFrames(std::vector<int32_t>& frames);

class LWChannelGroup
{
public:
    enum Kind
    {
        Scalar = 1,
        Colour = 3,
        /// Position x, y, z; heading, pitch, bank; scale x, y, z.
        Motion = 9,
    };
    /// The first of a motion's scale channels.
    static constexpr int ScaleX = 6;

    explicit LWChannelGroup(Kind kind = Scalar);

    std::vector<LWChannel> channels;

    int count() const { return int(channels.size()); }
    LWChannel& operator[](int i) { return channels[size_t(i)]; }
    const LWChannel& operator[](int i) const { return channels[size_t(i)]; }
    /// Resets every channel; a motion's scale channels are 1 again.
    void reset();
    /// Every channel's current value becomes its value at the time.
    void evaluate(double time);
    bool any_keys() const;
    /// Every channel holds n keys.
    void size_keys(int n);
    /// Key i of every channel: its current value, the time, the shape.
    void set_key(int i, double time, int32_t shape);
    /// Adds the frame of every key (the nearest at `fps` frames a second)
    /// to an ascending list of frames without repeats.
    void collect_key_frames(std::vector<int32_t>& frames, double fps) const;

    bool operator==(const LWChannelGroup& o) const { return channels == o.channels; }
};
} // namespace LightWave
