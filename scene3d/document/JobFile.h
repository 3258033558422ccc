// Render job files: a text file on a shared folder through which several
// computers render the frames of one animation.
//
//   "project.mrv" "cameras.vsq"
//   1<TAB>
//   w2<TAB>computer : 'hall' user : 'ann' process : 4242 since 991
//   d3<TAB>
//
// The first line names the project (and optionally a camera file); each
// further line a frame: "w" in work, "d" done, no letter free, then the
// number, a tab and who works on it.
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

    /// This process's stamp on a claimed frame.
    static GString MakeStamp();
    /// True when `stamp` was made on this computer by a process that no
    /// longer runs.
    static bool IsStaleStamp(const char* stamp);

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
    void release();

    GFile m_path;
    GFile m_desktop;
    GFile m_vsq;
    std::vector<JobFileFrame> m_frames;
    bool m_good = true;
    int m_errorLine = 0;
    void* m_handle = nullptr;
};
