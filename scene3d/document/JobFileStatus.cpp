// What a job's frames say to a person: `morvane -jobstatus`, and what a
// run that ends leaves unfinished.
#include "scene3d/document/JobClaim.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/document/SchedulerTasks.h"

#include <string>
#include <vector>

namespace
{
// Frame numbers as ranges: "1-3, 7".
std::string Ranges(const std::vector<long>& frames)
{
    std::string text;
    // Works on ascending, unique numbers, the order in which the job keeps its frames: 1, 2, 3, 7
    // runs j from 1 to 3, writes "1-3", then starts again at 7. The `+ 1` is only computed when a
    // later, larger number follows, so it cannot overflow.
    for (size_t i = 0; i < frames.size();)
    {
        size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1)
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(frames[i]);
        if (j > i)
            text += "-" + std::to_string(frames[j]);
        i = j + 1;
    }
    return text;
}

// Callers pass at least 1; a zero would read "0 times".
std::string Times(int n)
{
    return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// "by ann on hall (process 42, Slurm task 1240_3) since 2026-12-31 03:02:09 UTC"
std::string Claimer(const JobClaim& c)
{
    // Each part brings its own leading space or comma, so callers append the result straight after
    // the frame number or "claimed". A stamp with none of these fields gives an empty string.
    std::string line;
    // One name is enough to print both; the other then shows as "?".
    if (!c.user.empty() || !c.computer.empty())
        line += " by " + (c.user.empty() ? std::string("?") : c.user) + " on " +
                (c.computer.empty() ? std::string("?") : c.computer);
    std::string who;
    if (!c.process.empty())
        who = "process " + c.process;
    if (!c.task.empty())
        who += (who.empty() ? "" : ", ") + std::string("Slurm task ") + c.task;
    if (!who.empty())
        line += " (" + who + ")";
    if (!c.claimed.empty())
        line += " since " + JobClaim::ReadableTime(c.claimed);
    if (!c.renewed.empty())
        line += ", renewed " + JobClaim::ReadableTime(c.renewed);
    return line;
}

// The words follow the claimer on the same line, hence the leading semicolon. `Live` gets none,
// and `GivenUp` is dealt with in `status_text` before this is called.
const char* StaleWords(JobFile::ClaimVerdict v)
{
    switch (v)
    {
    case JobFile::ClaimVerdict::ProcessEnded:
        return "; stale: its process has ended, the next run takes it again";
    case JobFile::ClaimVerdict::TaskEnded:
        return "; stale: its task has ended, the next run takes it again";
    case JobFile::ClaimVerdict::TimedOut:
        return "; stale: not renewed for too long, the next run takes it again";
    case JobFile::ClaimVerdict::TaskRunsAgain:
        return "; stale: its task runs again, and takes it again";
    default:
        return "";
    }
}

// Whole minutes are shown as minutes, anything else in seconds: 1800 gives "timeout 30 minutes",
// 90 gives "timeout 90 seconds".
std::string TimeoutWords(long long seconds)
{
    if (seconds <= 0)
        return "no timeout: they never go stale";
    if (seconds % 60 == 0)
        return "timeout " + std::to_string(seconds / 60) + " minutes";
    return "timeout " + std::to_string(seconds) + " seconds";
}

// How the claims were judged, for the status's last line.
std::string JudgedLine(bool clusterClaims, const SchedulerTasks* tasks)
{
    const long long timeout = JobFile::ClaimTimeoutSeconds();
    const std::string age = "by the time they were last renewed (" + TimeoutWords(timeout) + ")";
    if (!clusterClaims)
        return "judged: claims of this computer by their process, the others " + age;
    // An answer that names no cluster is not enough: `SchedulerTasks::state` then returns Unknown
    // for every task, so those claims fall back to their age.
    if (tasks && tasks->answered() && !tasks->cluster().empty())
        return "judged: claims of cluster '" + tasks->cluster() +
               "' by its scheduler (squeue), the others " + age;
    return "judged: the scheduler (squeue) could not be asked, so claims " + age;
}
} // namespace

// One pass over the frames collects each kind in its own list or text; the report is put together
// afterwards, so it is grouped by state whatever the order of the frames.
GString JobFile::status_text(const SchedulerTasks* tasks, long long now) const
{
    std::vector<long> done, free;
    std::string claims, failed;
    int givenUp = 0;
    bool clusterClaims = false;
    const std::string here = JobClaim::ThisComputer();
    for (const JobFileFrame& f : m_frames)
    {
        // Leaving here keeps earlier failures of a frame that was done in the end out of the
        // report.
        if (f.status == JobFileFrame::Done)
        {
            done.push_back(f.frame);
            continue;
        }
        // Opens a line without ending it; exactly one of the branches below adds "free again",
        // "given up" or "claimed again" and the line break.
        if (f.failures > 0)
            failed += "failed: " + std::to_string(f.frame) + ", " + Times(f.failures) + " (" +
                      f.failure.c_str() + ")";
        if (f.status == JobFileFrame::Free)
        {
            free.push_back(f.frame);
            if (f.failures > 0)
                failed += "; free again\n";
            continue;
        }
        const ClaimVerdict verdict = JudgeClaim(f.stamp.c_str(), tasks, now);
        if (verdict == ClaimVerdict::GivenUp)
        {
            ++givenUp;
            // No line was opened above for a frame without a failure count, so it is opened here
            // with the reason held in the stamp.
            if (f.failures == 0)
                failed += "failed: " + std::to_string(f.frame) + " (" +
                          JobClaim::Parse(f.stamp.c_str()).failed + ")";
            failed += "; given up: no run takes it again until its line is freed\n";
            continue;
        }
        if (f.failures > 0)
            failed += "; claimed again\n";
        const JobClaim c = JobClaim::Parse(f.stamp.c_str());
        // A cluster task claimed on this computer does not count, as its process can be asked
        // directly.
        clusterClaims |= !c.task.empty() && c.computer != here;
        claims += "claimed: " + std::to_string(f.frame) + Claimer(c) + StaleWords(verdict) + "\n";
    }
    const int frames = int(m_frames.size());
    // What remains is claimed, stale claims included: 10 frames with 4 done, 3 free and 1 given up
    // leave 2.
    const int claimed = frames - int(done.size()) - int(free.size()) - givenUp;
    std::string text = "Job " + std::string(m_path.c_str()) + ": " + std::to_string(frames) +
                       " frames, " + std::to_string(done.size()) + " done, " +
                       std::to_string(claimed) + " claimed, " + std::to_string(free.size()) +
                       " free";
    if (givenUp > 0)
        text += ", " + std::to_string(givenUp) + " given up";
    text += "\nproject: " + std::string(m_desktop.c_str()) + "\n";
    if (!done.empty())
        text += "done: " + Ranges(done) + "\n";
    text += claims;
    if (!free.empty())
        text += "free: " + Ranges(free) + "\n";
    text += failed;
    // With no claims there was nothing to judge, so the line is left out.
    if (claimed > 0)
        text += JudgedLine(clusterClaims, tasks) + "\n";
    return text.c_str();
}

// Frames are joined into one line, such as "frame 3 is free, frame 7 failed 3 times (...) and is
// given up". Outside a job array only free and given-up frames appear; inside one, stale claims
// and those of other jobs do too.
GString JobFile::left_unfinished(const SchedulerTasks* tasks, long long now) const
{
    const std::string array = SchedulerTasks::OwnArray();
    const std::string cluster = SchedulerTasks::OwnCluster();
    std::string text;
    auto add = [&](const std::string& what)
    { text += (text.empty() ? "frame " : ", frame ") + what; };
    for (const JobFileFrame& f : m_frames)
    {
        if (f.status == JobFileFrame::Done)
            continue;
        if (f.status == JobFileFrame::Free)
        {
            add(std::to_string(f.frame) + " is free");
            continue;
        }
        const ClaimVerdict verdict = JudgeClaim(f.stamp.c_str(), tasks, now);
        const JobClaim c = JobClaim::Parse(f.stamp.c_str());
        if (verdict == ClaimVerdict::GivenUp)
        {
            // A given-up frame may carry no count or reason of its own; it then counts as failed
            // once, with the reason from its stamp.
            add(std::to_string(f.frame) + " failed " + Times(std::max(f.failures, 1)) + " (" +
                (f.failure.isEmpty() ? c.failed : std::string(f.failure.c_str())) +
                ") and is given up");
            continue;
        }
        // Outside an array others' claims are theirs to finish; a live task
        // of this array finishes its own and judges the job after it.
        if (array.empty() || (verdict == ClaimVerdict::Live && c.cluster == cluster &&
                              c.task.compare(0, array.size() + 1, array + "_") == 0))
            continue;
        add(std::to_string(f.frame) + " is claimed" + Claimer(c));
    }
    return text.c_str();
}

// The claim is not judged here, so a stale or given-up frame also reads "claimed by ...".
GString JobFile::frame_text(long frame) const
{
    const JobFileFrame* f = find_frame(frame);
    if (!f)
        return "not in the job";
    if (f->status == JobFileFrame::Done)
        return "done";
    if (f->status == JobFileFrame::Free)
        return "free";
    return ("claimed" + Claimer(JobClaim::Parse(f->stamp.c_str()))).c_str();
}
