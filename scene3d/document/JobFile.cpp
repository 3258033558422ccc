#include "scene3d/document/JobFile.h"

#include "scene3d/document/SchedulerTasks.h"

#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "platform/fileapi.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace
{

const char* const kCancelled = "Job %s cancelled";                                         // 12145
const char* const kAttempting = "Attempting to open Job %s (%lu).  Press [Esc] to abort."; // 12146
const char* const kMissing = "Job %s doesn't exist";                                       // 12147
const char* const kSyntax = "Syntax error in JOB-file !!!\nRendering job may be performed "
                            "incorrectly !!!\n\nContinue anyway ?"; // 12148
const char* const kCantOpen = "Job %s can't be opened";

std::atomic<unsigned long> g_unattendedWait{5ul * 60 * 1000};
std::atomic<JobFile::CameraCheck> g_cameraCheck{nullptr};
std::atomic<long> g_claimTimeoutMinutes{30};

HANDLE AsHandle(void* h)
{
    return static_cast<HANDLE>(h);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Blanks and double quotes around a name go.
std::string Unquote(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (IsBlank(s[a]) || s[a] == '"'))
        ++a;
    while (b > a && (IsBlank(s[b - 1]) || s[b - 1] == '"'))
        --b;
    return s.substr(a, b - a);
}

// The first line: one or two names, quoted or split at the first blank.
void SplitHeader(const std::string& line, std::string& desktop, std::string& vsq)
{
    std::string s = Trim(line);
    if (!s.empty() && s[0] == '"')
    {
        size_t close = s.find('"', 1);
        if (close == std::string::npos)
        {
            desktop = Unquote(s);
            vsq.clear();
            return;
        }
        desktop = Unquote(s.substr(0, close + 1));
        vsq = Unquote(s.substr(close + 1));
        return;
    }
    size_t blank = s.find(' ');
    desktop = Unquote(s.substr(0, blank));
    vsq = blank == std::string::npos ? std::string() : Unquote(s.substr(blank + 1));
}

// A frame line: optional state letter, a number that ends at the first
// blank, tab or line end, and the stamp.
bool ParseFrameLine(const std::string& line, JobFileFrame& frame)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    frame.status = JobFileFrame::Free;
    if (i < line.size())
    {
        char c = line[i];
        if (c == 'w' || c == 'W')
            frame.status = JobFileFrame::InWork, ++i;
        else if (c == 'd' || c == 'D')
            frame.status = JobFileFrame::Done, ++i;
    }
    size_t start = i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n')
        return false;
    std::string number = line.substr(start, i - start);
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(number.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end || value < JobFile::NoFrame || value > JobFile::LastFrame)
        return false;
    frame.frame = value;
    frame.stamp = Trim(line.substr(i)).c_str();
    return true;
}

// Fields of a stamp: "computer : 'NAME' user : 'USER' process : PID since T".
bool StampField(const std::string& stamp, const char* key, std::string& value)
{
    std::string k = std::string(key) + " : ";
    size_t at = stamp.find(k);
    if (at == std::string::npos)
        return false;
    at += k.size();
    if (at < stamp.size() && stamp[at] == '\'')
    {
        size_t close = stamp.find('\'', at + 1);
        if (close == std::string::npos)
            return false;
        value = stamp.substr(at + 1, close - at - 1);
        return true;
    }
    size_t end = stamp.find(' ', at);
    value = stamp.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return !value.empty();
}

std::string ComputerName()
{
    char buffer[256];
    DWORD size = sizeof buffer;
    return GetComputerNameA(buffer, &size) ? std::string(buffer) : std::string("?");
}

std::string UserName()
{
    char buffer[256];
    DWORD size = sizeof buffer;
    return GetUserNameA(buffer, &size) ? std::string(buffer) : std::string("?");
}

bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The file now at `path` is the one `h` holds.
bool StillAtPath(HANDLE h, const char* path)
{
    HANDLE probe = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    bool same = SameFile(h, probe);
    CloseHandle(probe);
    return same;
}

bool WriteAll(HANDLE h, const std::string& text)
{
    DWORD written = 0;
    return text.empty() || (WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) &&
                            written == text.size());
}

// "2026-12-31T03:12:09Z" for seconds since 1970.
std::string IsoTime(long long seconds)
{
    using namespace std::chrono;
    using seconds_t = std::chrono::seconds;
    const sys_seconds t{seconds_t(seconds)};
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<seconds_t> time{t - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

// The seconds of an IsoTime text; false when it is none.
bool ParseIsoTime(const std::string& text, long long& seconds)
{
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 ||
        z != 'Z' || h > 23 || mi > 59 || s > 60)
        return false;
    using namespace std::chrono;
    using seconds_t = std::chrono::seconds;
    const year_month_day date{year(y), month(mo), day(d)};
    if (!date.ok())
        return false;
    seconds = (sys_days(date).time_since_epoch() / seconds_t(1)) + h * 3600ll + mi * 60ll + s;
    return true;
}

// A time as a person reads it: "2026-12-31 03:12:09 UTC".
std::string ReadableTime(const std::string& iso)
{
    long long seconds = 0;
    if (!ParseIsoTime(iso, seconds))
        return iso;
    std::string text = IsoTime(seconds);
    text[10] = ' ';
    text.pop_back();
    return text + " UTC";
}

// A stamp's fields as this version writes them; absent ones stay empty.
struct Claim
{
    std::string computer, user, process, claimed, done, task, cluster;
};

Claim ParseClaim(const std::string& stamp)
{
    Claim c;
    StampField(stamp, "computer", c.computer);
    StampField(stamp, "user", c.user);
    StampField(stamp, "process", c.process);
    StampField(stamp, "claimed", c.claimed);
    StampField(stamp, "done", c.done);
    StampField(stamp, "slurm", c.task);
    StampField(stamp, "cluster", c.cluster);
    return c;
}

// Frame numbers as ranges: "1-3, 7".
std::string Ranges(const std::vector<long>& frames)
{
    std::string text;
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

} // namespace

// ---- construction ------------------------------------------------------------------

JobFile::JobFile() = default;

JobFile::JobFile(const JobFile& other)
    : m_path(other.m_path), m_desktop(other.m_desktop), m_vsq(other.m_vsq),
      m_frames(other.m_frames), m_good(other.m_good), m_errorLine(other.m_errorLine)
{
}

JobFile& JobFile::operator=(const JobFile& other)
{
    if (this != &other)
    {
        m_desktop = other.m_desktop;
        m_vsq = other.m_vsq;
        m_frames = other.m_frames;
        m_good = other.m_good;
        m_errorLine = other.m_errorLine;
    }
    return *this;
}

JobFile::~JobFile()
{
    release();
}

unsigned long JobFile::SetUnattendedWait(unsigned long milliseconds)
{
    return g_unattendedWait.exchange(milliseconds);
}

JobFile::CameraCheck JobFile::SetCameraCheck(CameraCheck check)
{
    return g_cameraCheck.exchange(check);
}

long JobFile::SetClaimTimeout(long minutes)
{
    return g_claimTimeoutMinutes.exchange(std::max(0l, minutes));
}

long long JobFile::Now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// ---- opening and closing -------------------------------------------------------------

bool JobFile::is_open() const
{
    return m_handle != nullptr;
}

void JobFile::release()
{
    if (m_handle)
    {
        CloseHandle(AsHandle(m_handle));
        m_handle = nullptr;
    }
}

void JobFile::close()
{
    release();
    m_frames.clear();
}

bool JobFile::open(const GFile& path, bool allowMissing)
{
    release();
    m_frames.clear();
    m_path = path;
    const char* name = m_path.c_str();
    const DWORD began = GetTickCount();
    DWORD nextTry = began;
    unsigned long a = 13, c = 8;
    unsigned long attempt = 1;
    const bool unattended = MrvIsUnattended() != FALSE;
    for (;; ++attempt)
    {
        if (GTools::InterruptedByKey())
            break;
        if (unattended && GetTickCount() - began >= g_unattendedWait.load())
            break;
        MsgBox::put_information(kAttempting, name, attempt);
        if (!allowMissing && !m_path.exists())
        {
            MsgBox::put_information(kMissing, name);
            return false;
        }
        if (LONG(GetTickCount() - nextTry) < 0)
        {
            Sleep(1);
            continue;
        }
        HANDLE h =
            CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        allowMissing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            {
                if (!allowMissing)
                {
                    MsgBox::put_information(kMissing, name);
                    return false;
                }
            }
            // Not a lock: waiting would not help.
            MsgBox::put_information(kCantOpen, name);
            return false;
        }
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, nullptr))
        {
            // A holder may have renamed a new job over this one meanwhile.
            if (StillAtPath(h, name))
            {
                m_handle = h;
                MsgBox::put_information();
                return true;
            }
            CloseHandle(h);
            continue;
        }
        CloseHandle(h);
        // Someone else holds it: wait a random share of a growing time.
        c += a;
        nextTry = GetTickCount() + DWORD(Math::Rand() * double(c));
        std::swap(a, c);
    }
    MsgBox::put_information(kCancelled, name);
    GTools::ResetInterrupt();
    return false;
}

// ---- reading and writing ---------------------------------------------------------------

bool JobFile::read_all(std::string& text)
{
    text.clear();
    if (!m_handle)
        return false;
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(AsHandle(m_handle), zero, nullptr, FILE_BEGIN))
        return false;
    char buffer[65536];
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(AsHandle(m_handle), buffer, sizeof buffer, &read, nullptr))
            return false;
        if (read == 0)
            return true;
        text.append(buffer, read);
    }
}

bool JobFile::load()
{
    std::string text;
    if (!read_all(text) || text.empty())
    {
        m_good = true;
        m_errorLine = 0;
        m_desktop.clear();
        m_vsq.clear();
        m_frames.clear();
        return false;
    }
    if (!parse(text))
        // No by default: an unattended run refuses the file.
        m_good = MsgBox::message_box(kSyntax, 0x0003 | 0x0100 | 0x0008) == 6;
    return m_good;
}

bool JobFile::read(const GFile& path)
{
    release();
    m_path = path;
    m_errorLine = 0;
    m_frames.clear();
    std::string text;
    HANDLE h = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Rewrites replace the file whole, so this one stays as it was.
    m_handle = h;
    const bool whole = read_all(text);
    release();
    return whole && !text.empty() && parse(text);
}

bool JobFile::parse(const std::string& text)
{
    m_good = true;
    m_errorLine = 0;
    m_desktop.clear();
    m_vsq.clear();
    m_frames.clear();
    size_t at = 0;
    int lineNumber = 0;
    auto nextLine = [&](std::string& line) -> bool
    {
        if (at >= text.size())
            return false;
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, at, end - at);
        // Names and stamps are C strings: a zero byte ends the line.
        line.resize(std::min(line.size(), line.find('\0')));
        at = end + 1;
        ++lineNumber;
        return true;
    };

    // Frames are gathered in the file's order and sorted once, so that
    // any order loads in the same time; a repeated frame keeps its first
    // line.
    std::unordered_set<long> seen;
    std::string line;
    nextLine(line);
    bool bad = line.size() > size_t(MaxLine);
    if (!bad)
    {
        std::string desktop, vsq;
        SplitHeader(line, desktop, vsq);
        m_desktop = desktop.c_str();
        m_vsq = vsq.c_str();
        while (nextLine(line))
        {
            if (line.size() > size_t(MaxLine))
            {
                bad = true;
                break;
            }
            std::string trimmed = Trim(line);
            if (trimmed.empty() || trimmed[0] == ';')
                continue;
            JobFileFrame frame;
            if (!ParseFrameLine(line, frame) || long(m_frames.size()) >= MaxFrames)
            {
                bad = true;
                break;
            }
            if (seen.insert(frame.frame).second)
                m_frames.push_back(frame);
        }
    }
    std::sort(m_frames.begin(), m_frames.end());
    if (bad)
    {
        m_errorLine = lineNumber;
        m_good = false;
    }
    return !bad;
}

bool JobFile::save()
{
    if (!m_handle)
        return false;
    std::string text;
    text.reserve(64 + m_frames.size() * 16);
    text += '"';
    text += m_desktop.c_str();
    text += '"';
    if (!m_vsq.isEmpty())
    {
        text += " \"";
        text += m_vsq.c_str();
        text += '"';
    }
    text += '\n';
    for (const JobFileFrame& f : m_frames)
    {
        if (f.status == JobFileFrame::InWork)
            text += 'w';
        else if (f.status == JobFileFrame::Done)
            text += 'd';
        text += std::to_string(f.frame);
        text += '\t';
        text += f.stamp.c_str();
        text += '\n';
    }

    GString temporary;
    temporary.format("%s.%lu.tmp", m_path.c_str(), (unsigned long)GetCurrentProcessId());
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, nullptr) &&
              WriteAll(h, text) && SetEndOfFile(h) && FlushFileBuffers(h) &&
              MoveFileExA(temporary.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok)
    {
        CloseHandle(h);
        DeleteFileA(temporary.c_str());
        return false;
    }
    // The new file is locked already; the old one can go, and whoever
    // waits on it finds that it no longer bears the job's name.
    release();
    m_handle = h;
    return true;
}

// ---- frames ------------------------------------------------------------------------------

JobFileFrame* JobFile::find(long frame)
{
    auto it =
        std::lower_bound(m_frames.begin(), m_frames.end(), JobFileFrame(frame, JobFileFrame::Free));
    return it != m_frames.end() && it->frame == frame ? &*it : nullptr;
}

const JobFileFrame* JobFile::find_frame(long frame) const
{
    return const_cast<JobFile*>(this)->find(frame);
}

bool JobFile::insert(const JobFileFrame& frame)
{
    auto it = std::lower_bound(m_frames.begin(), m_frames.end(), frame);
    if (it != m_frames.end() && it->frame == frame.frame)
        return false;
    m_frames.insert(it, frame);
    return true;
}

GString JobFile::MakeStamp()
{
    return MakeStamp(Now());
}

GString JobFile::MakeStamp(long long now)
{
    DWORD pid = GetCurrentProcessId();
    ULONGLONG since = 0;
    MrvGetProcessStartTime(pid, &since);
    std::string stamp = "computer : '" + ComputerName() + "' user : '" + UserName() +
                        "' process : " + std::to_string(pid) + " since " + std::to_string(since) +
                        " claimed : " + IsoTime(now);
    const std::string task = SchedulerTasks::OwnTask();
    if (!task.empty())
        stamp += " slurm : " + task + " cluster : '" + SchedulerTasks::OwnCluster() + "'";
    return stamp.c_str();
}

JobFile::ClaimVerdict JobFile::JudgeClaim(const char* text, const SchedulerTasks* tasks,
                                          long long now)
{
    const std::string stamp(text ? text : "");
    const Claim claim = ParseClaim(stamp);
    // Here the process itself answers.
    if (!claim.computer.empty() && claim.computer == ComputerName() && !claim.process.empty())
        return IsStaleStamp(text) ? ClaimVerdict::ProcessEnded : ClaimVerdict::Live;
    if (!claim.task.empty() && tasks && claim.cluster == SchedulerTasks::OwnCluster())
        return tasks->has_ended(claim.task) ? ClaimVerdict::TaskEnded : ClaimVerdict::Live;
    long long claimed = 0;
    const long timeout = g_claimTimeoutMinutes.load();
    if (timeout > 0 && ParseIsoTime(claim.claimed, claimed) && now - claimed >= timeout * 60ll)
        return ClaimVerdict::TimedOut;
    return ClaimVerdict::Live;
}

bool JobFile::IsStaleStamp(const char* text)
{
    std::string stamp(text ? text : "");
    std::string computer, process;
    if (!StampField(stamp, "computer", computer) || computer != ComputerName() ||
        !StampField(stamp, "process", process))
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long pid = std::strtoul(process.c_str(), &end, 10);
    if (errno || !end || *end || pid == 0 || pid > 0xFFFFFFFFul)
        return false;
    unsigned long long since = 0;
    size_t at = stamp.find(" since ");
    if (at == std::string::npos)
        return false;
    since = std::strtoull(stamp.c_str() + at + 7, nullptr, 10);
    ULONGLONG running = 0;
    if (!MrvGetProcessStartTime(DWORD(pid), &running))
        return true;
    // The id now belongs to a later process.
    return running != since;
}

namespace
{
// The scheduler is asked only by a run in a cluster, and only when a claim
// of another computer names a task of that cluster.
bool NeedsScheduler(const std::vector<JobFileFrame>& frames)
{
    const std::string cluster = SchedulerTasks::OwnCluster();
    if (SchedulerTasks::OwnTask().empty())
        return false;
    const std::string here = ComputerName();
    return std::any_of(frames.begin(), frames.end(),
                       [&](const JobFileFrame& f)
                       {
                           if (f.status != JobFileFrame::InWork)
                               return false;
                           const Claim c = ParseClaim(f.stamp.c_str());
                           return !c.task.empty() && c.cluster == cluster && c.computer != here;
                       });
}
} // namespace

int JobFile::free_stale_claims()
{
    SchedulerTasks tasks;
    const bool asked = NeedsScheduler(m_frames) && tasks.ask();
    const long long now = Now();
    int freed = 0;
    for (JobFileFrame& f : m_frames)
        if (f.status == JobFileFrame::InWork &&
            JudgeClaim(f.stamp, asked ? &tasks : nullptr, now) != ClaimVerdict::Live)
        {
            f.status = JobFileFrame::Free;
            f.stamp.clear();
            ++freed;
        }
    return freed;
}

long JobFile::get_frame()
{
    free_stale_claims();
    for (JobFileFrame& f : m_frames)
        if (f.status == JobFileFrame::Free)
        {
            f.status = JobFileFrame::InWork;
            f.stamp = MakeStamp();
            return f.frame;
        }
    return NoFrame;
}

void JobFile::delete_frame(long frame)
{
    if (JobFileFrame* f = find(frame))
    {
        f->status = JobFileFrame::Done;
        std::string stamp = f->stamp.c_str();
        if (!stamp.empty())
            stamp += ' ';
        f->stamp = (stamp + "done : " + IsoTime(Now())).c_str();
    }
}

void JobFile::return_frame(long frame)
{
    if (JobFileFrame* f = find(frame))
    {
        f->status = JobFileFrame::Free;
        f->stamp.clear();
    }
}

int JobFile::get_frames_number() const
{
    return int(m_frames.size());
}

int JobFile::get_done_frames_number() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(),
                             [](const JobFileFrame& f) { return f.status == JobFileFrame::Done; }));
}

int JobFile::get_inwork_frames_number() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(),
                             [](const JobFileFrame& f)
                             { return f.status == JobFileFrame::InWork; }));
}

void JobFile::set_frame_range(long first, long last, JobFileFrame::Status status)
{
    m_frames.clear();
    add_frame_range(first, last, status);
}

void JobFile::add_frame_range(long first, long last, JobFileFrame::Status status)
{
    first = std::max(first, NoFrame);
    last = std::min(last, LastFrame);
    for (long long n = first; n <= last && long(m_frames.size()) < MaxFrames; ++n)
        insert(JobFileFrame(long(n), status));
}

bool JobFile::check_cameras(long frame)
{
    CameraCheck check = g_cameraCheck.load();
    if (!check)
        return true;
    if (!check(frame))
        return false;
    for (const JobFileFrame& f : m_frames)
        if (f.status == JobFileFrame::Free && !check(f.frame))
            return false;
    return true;
}

// ---- status ------------------------------------------------------------------------------

GString JobFile::status_text(const SchedulerTasks* tasks, long long now) const
{
    std::vector<long> done, free;
    std::string claims;
    for (const JobFileFrame& f : m_frames)
    {
        if (f.status == JobFileFrame::Done)
            done.push_back(f.frame);
        else if (f.status == JobFileFrame::Free)
            free.push_back(f.frame);
        else
        {
            const Claim c = ParseClaim(f.stamp.c_str());
            std::string line = "claimed: " + std::to_string(f.frame);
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
                line += " since " + ReadableTime(c.claimed);
            switch (JudgeClaim(f.stamp, tasks, now))
            {
            case ClaimVerdict::Live:
                break;
            case ClaimVerdict::ProcessEnded:
                line += "; stale: its process has ended, the next run takes it again";
                break;
            case ClaimVerdict::TaskEnded:
                line += "; stale: its task has ended, the next run takes it again";
                break;
            case ClaimVerdict::TimedOut:
                line += "; stale: claimed too long ago, the next run takes it again";
                break;
            }
            claims += line + "\n";
        }
    }
    const int frames = int(m_frames.size());
    const int claimed = frames - int(done.size()) - int(free.size());
    std::string text = "Job " + std::string(m_path.c_str()) + ": " + std::to_string(frames) +
                       " frames, " + std::to_string(done.size()) + " done, " +
                       std::to_string(claimed) + " claimed, " + std::to_string(free.size()) +
                       " free\n";
    text += "project: " + std::string(m_desktop.c_str()) + "\n";
    if (!done.empty())
        text += "done: " + Ranges(done) + "\n";
    text += claims;
    if (!free.empty())
        text += "free: " + Ranges(free) + "\n";
    return text.c_str();
}
