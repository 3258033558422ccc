// Envelopes, values and motions in scene and motion text (see LWSScene.h).
#include "plugins/Lwexchange/lightwave/LWSScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LightWave
{
namespace
{
/// Tokens of one key: the old form's values and frame line, the new
/// form's "Key" line.
constexpr int kNewKeyTokens = 10;
// Frame, linear flag, tension, continuity and bias. The ten above are the word Key, value, time,
// shape and six parameters. Both have to match what the readers below take for each key, because
// they bound the key count.
constexpr int kOldKeyLineTokens = 5;
} // namespace

// Rejects a key count that the remaining text could not hold, before the callers loop over it.
// With 99 bytes left and 10 tokens a key, (99 + 1) / 20 allows 5 keys. The added 1 is there
// because the last token needs no space after it.
int LWSScene::checked_key_count(int32_t count, int tokens)
{
    // A token takes a character and the space after it.
    const size_t most = (bytes_left() + 1) / (2 * size_t(tokens));
    if (count < 0 || size_t(count) > most)
        expect_token("Correct Key Count");
    return count;
}

// Reads the channel count, the key count and then the keys. A key is one value for each channel
// followed by one frame line that all channels share, so they end up with equally many keys at the
// same times.
void LWSScene::read_old_envelope(LWChannelGroup& group)
{
    const int32_t channels = read_int();
    const int32_t count = read_int();
    // Fewer channels than the group has are accepted, and those beyond the count keep what they
    // held.
    if (channels > group.count() || channels < 0)
        expect_token("Correct Channel Number");
    const int keys = checked_key_count(count, channels + kOldKeyLineTokens);
    for (int c = 0; c < channels; ++c)
        group[c].keys.clear();
    std::vector<double> values(static_cast<size_t>(channels));
    for (int k = 0; k < keys; ++k)
    {
        for (double& v : values)
            v = read_float();
        const int32_t frame = read_int();
        const int32_t linear = read_int();
        const double tension = read_float(), continuity = read_float(), bias = read_float();
        for (int c = 0; c < channels; ++c)
        {
            LWKey key;
            key.value = values[size_t(c)];
            // Frames become seconds: frame 15 at 30 frames per second is 0.5. A rate of zero puts
            // every key at time 0 instead of dividing by it.
            key.time = frames_per_second != 0 ? frame / frames_per_second : 0;
            key.shape = linear > 0 ? LWKey::Linear : LWKey::TCB;
            key.params = {tension, continuity, bias, 0, 0, 0};
            group[c].keys.push_back(key);
        }
    }
    expect_keyword("EndBehavior");
    const int32_t behaviour = read_int();
    // The old form has a single behaviour, which serves both before the first key and after the
    // last.
    for (int c = 0; c < channels; ++c)
        group[c].pre_behaviour = group[c].post_behaviour = behaviour;
}

// Accepts three openings: "NumChannels" with a number, a bare number, or "{" straight away, which
// means all channels of the group. Each branch leaves the first token of the first channel
// current, as the loop expects.
void LWSScene::read_new_envelope(LWChannelGroup& group)
{
    // Stays in place when none of the openings matches. It then exceeds the channel count of any
    // group smaller than that, and the check below raises the error.
    int32_t channels = 1000;
    next_token(AsNumber);
    if (SameText(token(), "NumChannels"))
    {
        channels = read_int();
        next_token();
    }
    else if (m_token_kind == Integer)
    {
        channels = m_int;
        next_token();
    }
    else if (SameText(token(), "{"))
        channels = group.count();
    if (channels > group.count())
        expect_token("Correct Channel Number");
    for (int i = 0; i < channels; ++i)
    {
        if (i > 0)
            next_token();
        // Without a "Channel" line the position decides, so the second block goes to channel 1. An
        // index in the file overrides that, after a range check.
        int32_t target = i;
        if (SameText(token(), "Channel"))
        {
            target = read_int();
            if (target < 0 || target >= group.count())
                expect_token("Correct Channel Index");
            next_token();
        }
        expect_token("{");
        expect_keyword("Envelope");
        LWChannel& channel = group[target];
        const int keys = checked_key_count(read_int(), kNewKeyTokens);
        channel.keys.clear();
        for (int k = 0; k < keys; ++k)
        {
            expect_keyword("Key");
            LWKey key;
            key.value = read_float();
            key.time = read_float();
            key.shape = read_int();
            for (double& p : key.params)
                p = read_float();
            channel.keys.push_back(key);
        }
        expect_keyword("Behaviors");
        channel.pre_behaviour = read_int();
        channel.post_behaviour = read_int();
        // Skips whatever else the block holds after its behaviours. The loop stops on the brace
        // that brings the depth back to that outside the block.
        const int32_t outside = m_brace_depth - 1;
        while (m_brace_depth != outside)
            next_token();
        expect_token("}");
    }
}

// Takes either an envelope, in the form the file's version uses, or one plain number for each
// channel.
void LWSScene::read_value(LWChannelGroup& group)
{
    next_token(AsNumber);
    if (SameText(token(), "(envelope)"))
    {
        if (version == 1)
            read_old_envelope(group);
        else if (version == 3)
            read_new_envelope(group);
        return;
    }
    if (m_token_kind == Word)
        throw LWSError{LWSError::RealExpected, token(), {}};
    // The first number is already the current token, so it is taken from there and the loop starts
    // at channel 1. An integer is accepted where a real is expected.
    group[0].value = m_token_kind == Real ? m_real : m_int;
    for (int c = 1; c < group.count(); ++c)
        group[c].value = read_float();
}

void LWSScene::read_motion(LWChannelGroup& group)
{
    if (version == 1)
    {
        expect_keyword("(unnamed)");
        read_old_envelope(group);
    }
    else if (version == 3)
        read_new_envelope(group);
}

// The first channel decides the number of keys and their times, shapes and parameters; the others
// contribute values matched by key index.
void LWSScene::write_old_envelope(const LWChannelGroup& group)
{
    const int keys = group.count() > 0 ? group[0].key_count() : 0;
    write_word(" "), write_int(group.count()), end_line();
    write_word(" "), write_int(keys), end_line();
    for (int k = 0; k < keys; ++k)
    {
        write_word(" ");
        // A channel with fewer keys than the first gives its constant value.
        for (const LWChannel& c : group.channels)
            write_real(k < c.key_count() ? c.keys[size_t(k)].value : c.value);
        end_line();
        const LWKey& key = group[0].keys[size_t(k)];
        // floor after adding 0.5 also rounds correctly below zero. A frame of -15.3 gives -14.8
        // and then -15, where truncation alone would give -14.
        write_word(" ");
        // The nearest frame, also before frame 0.
        write_int(TruncatedInt(std::floor(key.time * frames_per_second + 0.5)));
        write_int(key.shape == LWKey::Linear ? 1 : 0);
        // The old frame line has room for tension, continuity and bias, so the last three
        // parameters are left out.
        for (int p = 0; p < 3; ++p)
            write_real(key.params[size_t(p)]);
        end_line();
    }
    write_word("EndBehavior"), write_word("1"), end_line();
}

// A `channels` below 1 means the whole group, and a larger number than the group has is cut to its
// size. Without `headers` the text starts at "{", which read_new_envelope takes to mean every
// channel of the group.
void LWSScene::write_new_envelope(const LWChannelGroup& group, bool headers, int channels)
{
    const int count = channels < 1 ? group.count() : std::min(channels, group.count());
    if (headers)
        write_word("NumChannels"), write_int(count), end_line();
    for (int i = 0; i < count; ++i)
    {
        const LWChannel& channel = group[i];
        if (headers)
            write_word("Channel"), write_int(i), end_line();
        write_word("{ Envelope"), end_line();
        write_word(" "), write_int(channel.key_count()), end_line();
        for (const LWKey& key : channel.keys)
        {
            write_word("  Key");
            write_real(key.value);
            write_real(key.time);
            write_int(key.shape);
            for (double p : key.params)
                write_real(p);
            end_line();
        }
        write_word("  Behaviors"), write_int(channel.pre_behaviour);
        write_int(channel.post_behaviour), end_line();
        write_word("}"), end_line();
    }
}

// A key in any channel turns the whole group into an envelope. Both forms end their last line, so
// callers must not add an end_line of their own.
void LWSScene::write_value(const LWChannelGroup& group)
{
    if (!group.any_keys())
    {
        for (const LWChannel& c : group.channels)
            write_real(c.value);
        end_line();
        return;
    }
    write_word("(envelope)"), end_line();
    if (version == 1)
        write_old_envelope(group);
    else
        write_new_envelope(group, false);
}

// `channels` limits the newer form alone; version 1 writes the whole group.
void LWSScene::write_motion(const char* keyword, const LWChannelGroup& group, int channels)
{
    write_word(keyword);
    if (version == 1)
    {
        write_word("(unnamed)"), end_line();
        write_old_envelope(group);
        return;
    }
    end_line();
    write_new_envelope(group, true, channels);
}
} // namespace LightWave
