/*
 * Holds a set of selected key frames on one track and carries out a pending shift, scale or slide
 * on the track's keys. The selection is a sorted list of frame numbers without duplicates, not of
 * key pointers, so it must be checked against the track when keys change. set_operation starts an
 * operation with offset 0, map_frame tells where a frame would land, and apply turns those answers
 * into one compound command. Afterwards the selection is rebuilt at the new frames.
 */
#include "app/animation/GKeySelection.h"

#include "animation/GAnimationTrack.h"
#include "app/animation/AnimationCommands.h"

#include <algorithm>
#include <climits>
#include <cmath>

void GKeySelection::set_track(GAnimationTrack* track)
{
    m_track = track;
    // Frame numbers belong to the track they were picked on, so they do not carry over.
    m_frames.clear();
}

bool GKeySelection::is_selected(long frame) const
{
    return std::binary_search(m_frames.begin(), m_frames.end(), frame);
}

void GKeySelection::insert(long frame)
{
    // Keeps the list sorted and unique, which the binary searches rely on.
    const auto at = std::lower_bound(m_frames.begin(), m_frames.end(), frame);
    if (at == m_frames.end() || *at != frame)
        m_frames.insert(at, frame);
}

void GKeySelection::select_range(long first, long last)
{
    m_frames.clear();
    add_range(first, last);
}

void GKeySelection::add_range(long first, long last)
{
    GAnimationTrack* track = get_track();
    if (!track)
        return;
    for (long i = 0; i < track->getCount(); ++i)
    {
        const long frame = track->key_at(i)->frame;
        if (frame >= first && frame <= last)
            insert(frame);
    }
}

void GKeySelection::toggle_range(long first, long last)
{
    GAnimationTrack* track = get_track();
    if (!track)
        return;
    for (long i = 0; i < track->getCount(); ++i)
    {
        const long frame = track->key_at(i)->frame;
        if (frame < first || frame > last)
            continue;
        const auto at = std::lower_bound(m_frames.begin(), m_frames.end(), frame);
        if (at != m_frames.end() && *at == frame)
            m_frames.erase(at);
        else
            m_frames.insert(at, frame);
    }
}

void GKeySelection::revalidate()
{
    GAnimationTrack* track = get_track();
    // Without a track every frame is dropped.
    std::erase_if(m_frames, [track](long frame) { return !track || !track->get_key(frame); });
}

void GKeySelection::set_operation(int operation, long first, long last)
{
    m_operation = operation;
    m_first = first;
    m_last = last;
    m_offset = 0;
}

long GKeySelection::map_frame(long frame) const
{
    switch (m_operation)
    {
    case ShiftOperation:
        return is_selected(frame) ? frame + m_offset : frame;
    case ScaleOperation:
        if (!is_selected(frame) || m_last == m_first)
            return frame;
        // Stretches the distance from m_first: with range 10 to 20 and offset 10 the factor is 2,
        // so frame 15 goes to 20. floor with 0.5 rounds to the nearest frame on both sides of
        // m_first, where a plain cast would round negative distances towards zero. The test above
        // keeps the divisor from being 0.
        return long(std::floor((double(m_offset) / double(m_last - m_first) + 1) *
                                   double(frame - m_first) +
                               0.5)) +
               m_first;
    case SlideOperation:
        // A slide ignores the selection: a negative offset carries everything up to m_last, a
        // positive one everything from m_first on.
        if ((m_offset < 0 && frame <= m_last) || (m_offset > 0 && frame >= m_first))
            return frame + m_offset;
        return frame;
    default:
        return frame;
    }
}

bool GKeySelection::apply(bool copy)
{
    GAnimationTrack* track = get_track();
    if (!track || m_operation == NoOperation)
    {
        m_operation = NoOperation;
        return false;
    }
    copy = copy && m_operation != SlideOperation;
    struct Step
    {
        long from, to;
    };
    std::vector<Step> steps;
    for (long i = track->getCount() - 1; i >= 0; --i)
    {
        const long frame = track->key_at(i)->frame;
        const long to = map_frame(frame);
        // Keys that stay put make no step, so an operation without effect ends with an empty
        // command.
        if (to != frame)
            steps.push_back({frame, to});
    }
    auto* command = new GeneralCommand;
    if (copy)
        for (const Step& step : steps)
        {
            GAnimatableParameter* clone = track->get_key(step.from)->copy();
            clone->frame = step.to;
            command->insert(new SetKeyCommand(track, clone));
        }
    else if (!steps.empty())
    {
        // A key that moves onto the frame of another moving key would
        // displace it: the moving keys are parked beyond the track first.
        const bool crossing =
            std::any_of(steps.begin(), steps.end(),
                        [&](const Step& s) {
                            // Shifting keys 10 and 15 by 5 crosses, because 15 is both a target
                            // and a source.
                            return std::any_of(steps.begin(), steps.end(),
                                               [&](const Step& t) { return t.from == s.to; });
                        });
        // Parked frames lie past every key and every target.
        long highest = track->key_at(track->getCount() - 1)->frame;
        long lowest = track->key_at(0)->frame;
        for (const Step& step : steps)
        {
            highest = std::max(highest, step.to);
            lowest = std::min(lowest, step.to);
        }
        // Parking after the keys must not pass INT_MAX; when there is too little room, the frames
        // before the lowest one are used. For keys 10 and 15 shifted by 5, the highest target is
        // 20, so they park at 22 and 21.
        const bool parkAfter = highest < long(INT_MAX) - long(steps.size());
        for (size_t i = 0; crossing && i < steps.size(); ++i)
        {
            const long park = parkAfter ? highest + 1 + long(i) : lowest - 1 - long(i);
            command->insert(new MoveKeyCommand(track, steps[i].from, park));
            // The second round of moves has to start from the parked frame.
            steps[i].from = park;
        }
        for (const Step& step : steps)
            command->insert(new MoveKeyCommand(track, step.from, step.to));
    }
    // The selection follows the moved or copied keys.
    std::vector<long> followed;
    // Mapped before the operation and offset are reset, because map_frame would then return each
    // frame unchanged.
    for (long frame : m_frames)
        followed.push_back(map_frame(frame));
    m_operation = NoOperation;
    m_offset = 0;
    if (!command->getCount())
    {
        // Nothing moves, so the selection stays as it was.
        delete command;
        return false;
    }
    const bool done = command->Do();
    // Rebuilt after the command has run, since revalidate keeps only frames that now hold a key.
    // insert also merges frames that a scale has rounded onto one another.
    m_frames.clear();
    for (long frame : followed)
        insert(frame);
    revalidate();
    return done;
}
