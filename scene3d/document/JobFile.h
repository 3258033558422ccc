// Render job files: a text file on a shared folder through which several
// computers render the frames of one animation.
//
//   "project.mrv" "cameras.vsq"
//   ;frames 4
//   1<TAB>
//   w2<TAB>computer : 'hall' user : 'ann' process : 4242 since 991 claimed : 2026-12-31T03:12:09Z
//   w3<TAB>computer : 'n7' user : 'ann' process : 77 since 12 claimed : ... slurm : 1240_3 ...
//   ;failed 3 1 the picture could not be written: ...
//   d4<TAB>computer : 'hall' ... claimed : 2026-12-31T03:10:02Z done : 2026-12-31T03:12:08Z
//
// The first line names the project (and optionally a camera file); each
// further line a frame: "w" in work, "d" done, no letter free, then the
// number, a tab and who works on it (see JobClaim.h). Comment lines (";")
// hold what older readers pass over: how many frames the file lists, so
// that a file cut short is known, and each failed frame's count of
// failures with its last reason.
//
// A frame in work is taken again by the next run when its claim is stale
// (`JudgeClaim`): its process has ended on this computer, its cluster task
// has ended or runs again elsewhere, or, where neither can be asked, its
// claim has not been renewed for the claim timeout. A frame that failed
// `MaxFailures` times stays in work with the reason in its stamp, so that
// it is not tried forever.
//
// A JobFile holds the file open and exclusively locked from `open` to
// `close`. Every rewrite goes to a temporary file beside the job, which is
// flushed and renamed over it, so a process killed at any moment leaves a
// whole file; the new file is locked before it takes the job's name, so
// the lock never lapses in between. A file that is damaged (cut short,
// zero bytes, two different lines for one frame) is refused and never
// rewritten. The kind of lock every computer takes is kept beside the job
// (JOB.locks); a computer that locks another way is refused.
//
// Claim times are those of the shared folder's clock, read from the times
// it gives the files written there, so computers whose clocks differ judge
// claims alike.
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
    /// How often the frame failed, and why it failed last (its ";failed"
    /// line).
    int failures = 0;
    GString failure;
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
    /// Failures after which a frame is given up.
    static constexpr int MaxFailures = 3;

    JobFile();
    JobFile(const JobFile& other);
    JobFile& operator=(const JobFile& other);
    ~JobFile();

    /// Opens the job exclusively, retrying with growing random waits while
    /// another process holds it, until Esc (or, with nobody to press it,
    /// the unattended wait). A missing file fails at once unless
    /// `allowMissing`, which makes it. A job whose computers lock it in
    /// another way than this one is refused (`get_file_error` says so).
    bool open(const GFile& path, bool allowMissing);
    /// The same without a word on the status line and deaf to Esc, giving
    /// up after `waitMs`: for a look at the job while a frame renders.
    bool open_quietly(const GFile& path, unsigned long waitMs);
    void close();
    bool is_open() const;

    /// Parses the whole file. At a syntax error the user is asked whether
    /// to go on (No by default); the frames before it stay, but the file is
    /// never saved again.
    bool load();
    /// Rewrites the whole file; false on any file error (the job on disk is
    /// then unchanged) and for a file whose load found an error.
    bool save();

    /// Claims the lowest frame that is free or whose claim is stale (that
    /// claim alone is taken): marks it in work with this process's stamp.
    /// NoFrame when none is.
    long get_frame();
    /// The frame `get_frame` would take, nothing changed; NoFrame when none.
    long takeable_frame() const;
    /// Marks the frame done (once: a done frame stays as it is).
    void delete_frame(long frame);
    void return_frame(long frame);
    /// True while the frame is in work under this very process's claim.
    bool holds(long frame) const;
    /// Renews this process's claim of the frame (its "renewed" time);
    /// false when the claim is no longer its own.
    bool renew(long frame);
    /// A failure of the frame: its count grows and its reason is kept; the
    /// frame is free again, or, after MaxFailures, stays in work with the
    /// reason in its stamp. True when it was given up.
    bool fail_frame(long frame, const char* why);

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
    /// The line (from 1) of the last syntax error, and what is wrong there;
    /// 0 and empty when there was none.
    int get_error_line() const { return m_errorLine; }
    const GString& get_error_text() const { return m_errorText; }
    /// Why the last `open`, `read` or `save` failed, in words ("it is
    /// read-only", the system's reason); empty after a success.
    const GString& get_file_error() const { return m_fileError; }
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
        ProcessEnded,  // on this computer, its process no longer runs
        TaskEnded,     // the cluster's scheduler says its task has ended
        TimedOut,      // not renewed for the claim timeout, and nobody to ask
        TaskRunsAgain, // this run's own task, run again elsewhere (requeued)
        GivenUp        // failed too often: nobody takes it until it is freed
    };
    /// Judges a claim's stamp at `now`: its own computer asks whether the
    /// process runs; a cluster task is judged by `tasks` (null, or a
    /// scheduler that did not answer for its cluster: not asked); any other
    /// claim by the time it was last renewed.
    static ClaimVerdict JudgeClaim(const char* stamp, const class SchedulerTasks* tasks,
                                   long long now);
    /// How old a claim that nobody can judge may grow, in minutes (30 at
    /// first; 0: such claims never go stale). Returns the previous value.
    static long SetClaimTimeout(long minutes);
    /// The same in seconds; returns the previous value.
    static long long SetClaimTimeoutSeconds(long long seconds);
    static long long ClaimTimeoutSeconds();
    /// How often a rendering renews its claim: a quarter of the timeout.
    static unsigned long RenewIntervalMs();
    /// Whether claims of the frames need the scheduler, and, when they do,
    /// asks it (`tasks.answered()` then says whether it answered).
    bool ask_scheduler(class SchedulerTasks& tasks) const;

    /// Reads the job as it stands, without taking it: what a monitor may do
    /// while computers render. False when the file cannot be read or holds
    /// a syntax error (`get_error_line` then names its line).
    bool read(const GFile& path);
    /// Frames free, claimed (by whom, since when), failed and done, and how
    /// claims were judged, in lines a person reads, judged at `now` with
    /// `tasks` as `get_frame` judges them.
    GString status_text(const class SchedulerTasks* tasks, long long now) const;
    /// The frames a run that found nothing to take leaves unfinished: those
    /// given up, and, for a task of a job array, those claimed by anybody
    /// but a live task of the same array; one line, empty when none.
    GString left_unfinished(const class SchedulerTasks* tasks, long long now) const;
    /// A frame's state in words: "done", "free", "claimed by ann on hall
    /// (process 42) since ...", "not in the job".
    GString frame_text(long frame) const;

    /// Seconds since 1970, UTC, by the shared folder's clock once a job file
    /// was opened or written, else by this computer's.
    static long long Now();

    /// How long `open` keeps trying when nobody can press Esc, in
    /// milliseconds (5 minutes at first). Returns the previous value.
    static unsigned long SetUnattendedWait(unsigned long milliseconds);
    static unsigned long UnattendedWait();

    /// Answers for `check_cameras`: the application installs the question
    /// to the scene's cameras. Without one every frame may be written.
    typedef bool (*CameraCheck)(long frame);
    static CameraCheck SetCameraCheck(CameraCheck check);

private:
    JobFileFrame* find(long frame);
    /// Inserts in order; false when the number is already listed.
    bool insert(const JobFileFrame& frame);
    bool open_with(const GFile& path, bool allowMissing, bool quiet, unsigned long waitMs);
    bool read_all(std::string& text);
    /// Parses a whole job file's text; false at a syntax error.
    bool parse(const std::string& text);
    bool refuse(int line, const char* why);
    void release();
    bool claim_takeable(const JobFileFrame& f, const class SchedulerTasks* tasks,
                        long long now) const;

    GFile m_path;
    GFile m_desktop;
    GFile m_vsq;
    std::vector<JobFileFrame> m_frames;
    bool m_good = true;
    /// The last load found an error: the file is never saved.
    bool m_damaged = false;
    int m_errorLine = 0;
    GString m_errorText;
    GString m_fileError;
    void* m_handle = nullptr;
};
