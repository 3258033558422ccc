// Render job files: a text file on a shared folder through which several
// computers render the frames of one animation.
//
//   "project.mrv" "cameras.vsq"
//   1<TAB>
//   w2<TAB>computer : 'hall' user : 'ann' process : 4242 since 991 claimed : 2026-12-31T03:12:09Z
//   w3<TAB>computer : 'n7' user : 'ann' process : 77 since 12 claimed : ... slurm : 1240 cluster :
//   'farm' d4<TAB>computer : 'hall' ... claimed : 2026-12-31T03:10:02Z done : 2026-12-31T03:12:08Z
//
// The first line names the project (and optionally a camera file); each
// further line a frame: "w" in work, "d" done, no letter free, then the
// number, a tab and who works on it: the computer, user and process, when
// the claim was made and when the frame was done (UTC), and the scheduler's
// task when a cluster runs it. Readers take the fields they know and pass
// over the rest.
//
// A frame in work is taken again by the next run when its claim is stale
// (`JudgeClaim`): its process has ended on this computer, its cluster task
// has ended, or, where neither can be asked, its claim is older than the
// claim timeout.
//
// A JobFile holds the file open and exclusively locked from `open` to
// `close`. Every rewrite goes to a temporary file beside the job, which is
// flushed and renamed over it, so a process killed at any moment leaves a
// whole file; the new file is locked before it takes the job's name, so
// the lock never lapses in between.
#pragma once

#include "base/GFile.h"

#include <cstdint>
#include <vector>

class JobFileFrame
{
public:
    enum Status
    {
        Free = 0,
        InWork = 1,
        Done = 2
    };

    JobFileFrame() = default;
    JobFileFrame(long number, Status status, const char* stamp = "")
        : frame(number), status(status), stamp(stamp)
    {
    }

    bool operator==(const JobFileFrame& other) const { return frame == other.frame; }
    bool operator<(const JobFileFrame& other) const { return frame < other.frame; }

    long frame = 0;
    Status status = Free;
    GString stamp;
};

class JobFile
{
public:
    /// Frame numbers are those of 32-bit longs, as stored job files hold
    /// them; NoFrame, what `get_frame` answers when no frame is free, is the
    /// smallest.
    static constexpr long NoFrame = INT32_MIN;
    static constexpr long LastFrame = INT32_MAX;
    /// Longest line read; longer lines are syntax errors.
    static constexpr int MaxLine = 2047;
    /// Most frames a job may list.
    static constexpr long MaxFrames = 1000000;

    JobFile();
    JobFile(const JobFile& other);
    JobFile& operator=(const JobFile& other);
    ~JobFile();

    /// Opens the job exclusively, retrying with growing random waits while
    /// another process holds it, until Esc (or, with nobody to press it,
    /// the unattended wait). A missing file fails at once unless
    /// `allowMissing`, which makes it.
    bool open(const GFile& path, bool allowMissing);
    void close();
    bool is_open() const;

    /// Parses the whole file. At a syntax error the user is asked whether
    /// to go on (No by default); the frames before it stay.
    bool load();
    /// Rewrites the whole file; false on any file error (the job on disk is
    /// then unchanged).
    bool save();

    /// Claims the lowest free frame: marks it in work with this computer's
    /// stamp. Before that, frames this computer claimed for processes that
    /// no longer run are freed. NoFrame when none is free.
    long get_frame();
    /// Frees the frames whose claims are stale (see `JudgeClaim`), asking
    /// the cluster's scheduler once when a claim needs it; `save` writes
    /// the change. Returns how many were freed.
    int free_stale_claims();
    void delete_frame(long frame);
    void return_frame(long frame);

    int get_frames_number() const;
    int get_done_frames_number() const;
    int get_inwork_frames_number() const;

    /// Ranges stop at MaxFrames entries.
    void set_frame_range(long first, long last, JobFileFrame::Status status);
    void add_frame_range(long first, long last, JobFileFrame::Status status);

    /// Asks the cameras whether their pictures of `frame` and of every free
    /// frame may be written.
    bool check_cameras(long frame);

    const GFile& get_desktop_file() const { return m_desktop; }
    const GFile& get_vsq_file() const { return m_vsq; }
    void set_desktop_file(const char* name) { m_desktop = name ? name : ""; }
    void set_vsq_file(const char* name) { m_vsq = name ? name : ""; }
    bool good() const { return m_good; }
    const GFile& get_path() const { return m_path; }
    /// The line (from 1) of the last syntax error; 0 when there was none.
    int get_error_line() const { return m_errorLine; }
    const std::vector<JobFileFrame>& get_frames() const { return m_frames; }
    const JobFileFrame* find_frame(long frame) const;

    /// This process's stamp on a claimed frame, claimed at `now` (seconds
    /// since 1970, UTC).
    static GString MakeStamp(long long now);
    static GString MakeStamp();
    /// True when `stamp` was made on this computer by a process that no
    /// longer runs.
    static bool IsStaleStamp(const char* stamp);

    /// Whether a claim still holds its frame, and why not.
    enum class ClaimVerdict
    {
        Live,
        ProcessEnded, // on this computer, its process no longer runs
        TaskEnded,    // the cluster's scheduler says its task has ended
        TimedOut      // older than the claim timeout, and nobody to ask
    };
    /// Judges a claim's stamp at `now`: its own computer asks whether the
    /// process runs; a cluster task of this run's cluster is judged by
    /// `tasks` (null: the scheduler could not be asked); any other claim
    /// with a claim time by the claim timeout.
    static ClaimVerdict JudgeClaim(const char* stamp, const class SchedulerTasks* tasks,
                                   long long now);
    /// How old a claim that nobody can judge may grow, in minutes (30 at
    /// first; 0: such claims never go stale). Returns the previous value.
    static long SetClaimTimeout(long minutes);

    /// Reads the job as it stands, without taking it: what a monitor may do
    /// while computers render. False when the file cannot be read or holds
    /// a syntax error (`get_error_line` then names its line).
    bool read(const GFile& path);
    /// Frames free, claimed (by whom, since when) and done, in lines a
    /// person reads, judged at `now` with `tasks` as `get_frame` judges them.
    GString status_text(const class SchedulerTasks* tasks, long long now) const;

    /// Seconds since 1970, UTC.
    static long long Now();

    /// How long `open` keeps trying when nobody can press Esc, in
    /// milliseconds (5 minutes at first). Returns the previous value.
    static unsigned long SetUnattendedWait(unsigned long milliseconds);

    /// Answers for `check_cameras`: the application installs the question
    /// to the scene's cameras. Without one every frame may be written.
    typedef bool (*CameraCheck)(long frame);
    static CameraCheck SetCameraCheck(CameraCheck check);

private:
    JobFileFrame* find(long frame);
    /// Inserts in order; false when the number is already listed.
    bool insert(const JobFileFrame& frame);
    bool read_all(std::string& text);
    /// Parses a whole job file's text; false at a syntax error.
    bool parse(const std::string& text);
    void release();

    GFile m_path;
    GFile m_desktop;
    GFile m_vsq;
    std::vector<JobFileFrame> m_frames;
    bool m_good = true;
    int m_errorLine = 0;
    void* m_handle = nullptr;
};
