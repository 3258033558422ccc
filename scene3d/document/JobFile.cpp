/*
 * Holds a render job as a text file that several processes share: a header line, then one line for
 * each frame with its state and the stamp of whoever claimed it. Work goes in a cycle: open()
 * locks the file, load() parses it, get_frame() or another frame method changes the list in
 * memory, and save() writes it while the lock is held. A save renames a new, already locked file
 * over the old one, so that open() must check that the file it locked still bears the name.
 * Whether another's claim may be taken over is judged from its stamp, its process, the scheduler
 * and the folder's clock.
 */
#include "scene3d/document/JobFile.h"

#include "scene3d/document/JobClaim.h"
#include "scene3d/document/SchedulerTasks.h"

#include "base/FileSystem.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "platform/fileapi.h"
#include "platform/filelocks.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace
{

const char* const kCancelled = "Job %s cancelled";                                         // 12145
const char* const kAttempting = "Attempting to open Job %s (%lu).  Press [Esc] to abort."; // 12146
const char* const kMissing = "Job %s doesn't exist";                                       // 12147
const char* const kSyntax = "Syntax error in JOB-file !!!\nRendering job may be performed "
                            "incorrectly !!!\n\nContinue anyway ?"; // 12148
const char* const kCantOpen = "Job %s can't be opened: %s";

// The comment lines of this version: the number of frames, right after
// the first line, and a frame's failures.
const char* const kFramesTag = ";frames ";
const char* const kFailedTag = ";failed ";
// Where the kind of lock of a job is kept: beside it, with this ending.
const char* const kLocksEnding = ".locks";
// Longest reason of a failure that a job file keeps.
const size_t kReasonLimit = 300;
// A test sets this computer's clock off by so many seconds.
const char* const kClockSkewVariable = "MRV_TEST_CLOCK_SKEW";

// Five minutes, in milliseconds. These settings belong to the whole process and are atomic, since
// a claim keeper's thread reads them as well.
std::atomic<unsigned long> g_unattendedWait{5ul * 60 * 1000};
std::atomic<JobFile::CameraCheck> g_cameraCheck{nullptr};
// 1800 seconds; 0 means that no claim goes stale by its age alone.
std::atomic<long long> g_claimTimeoutSeconds{30 * 60};
// The shared folder's clock less this computer's, in seconds, once known.
std::atomic<long long> g_clockOffset{0};
// Stored after the offset, so that a thread that sees it set sees the offset too.
std::atomic<bool> g_clockKnown{false};

HANDLE AsHandle(void* h)
{
    return static_cast<HANDLE>(h);
}

// The carriage return counts as blank, so that lines that end in CR and LF read like those that
// end in LF alone.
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
    // A quoted first name may hold blanks: "a b" "c" gives a b and c. Without quotes the split is
    // at the first space, so a b c gives a and b c. When the closing quote is absent, the whole
    // line is the first name.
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

// A decimal number within the frame numbers; false for anything else.
bool ParseNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    // strtol tells an overflow only through errno and never resets it, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: for "12a" strtol stops at the a, `*end` is not zero, and
    // the text is refused.
    if (errno == ERANGE || !end || *end || v < JobFile::NoFrame || v > JobFile::LastFrame)
        return false;
    value = v;
    return true;
}

enum class LineFault
{
    None,
    NotAFrame,
    RunTogether
};

// A frame line: optional state letter, a number that ends at the first
// blank, tab or line end, and the stamp, which never holds a tab (a tab
// there is the next line's, run into this one).
LineFault ParseFrameLine(const std::string& line, JobFileFrame& frame)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    frame.status = JobFileFrame::Free;
    if (i < line.size())
    {
        // The letter must touch its number: "w12" is frame 12 in work and "d7" is frame 7 done,
        // but "w 12" has no digit where one is due and is no frame line. Without a letter the
        // frame is free.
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
        return LineFault::NotAFrame;
    if (i < line.size() && !IsBlank(line[i]))
        return LineFault::NotAFrame;
    long value = 0;
    if (!ParseNumber(line.substr(start, i - start), value))
        return LineFault::NotAFrame;
    frame.frame = value;
    size_t rest = i < line.size() ? i + 1 : i;
    while (rest < line.size() && IsBlank(line[rest]))
        ++rest;
    const std::string stamp = Trim(line.substr(rest));
    // Trim has taken any tab at the end of the stamp, so the rest of the line behind the stamp is
    // searched as well.
    if (stamp.find('\t') != std::string::npos ||
        line.find('\t', rest + stamp.size()) != std::string::npos)
        return LineFault::RunTogether;
    frame.stamp = stamp.c_str();
    return LineFault::None;
}

// ";failed FRAME COUNT REASON"; false for any other line.
bool ParseFailedLine(const std::string& trimmed, long& frame, int& count, std::string& reason)
{
    // For ";failed 12 3 disk full" this gives frame 12, count 3 and the reason "disk full". The
    // reason may be absent, the count may not. The outputs hold a full answer only when the result
    // is true.
    if (trimmed.compare(0, std::strlen(kFailedTag), kFailedTag) != 0)
        return false;
    const std::string rest = trimmed.substr(std::strlen(kFailedTag));
    const size_t a = rest.find(' ');
    if (a == std::string::npos)
        return false;
    const size_t b = rest.find(' ', a + 1);
    long n = 0;
    if (!ParseNumber(rest.substr(0, a), frame) ||
        !ParseNumber(rest.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1),
                     n) ||
        n < 1 || n > 1000000)
        return false;
    count = int(n);
    reason = b == std::string::npos ? std::string() : Trim(rest.substr(b + 1));
    return true;
}

// Compares the volume and the file index, not the names, since after a save() two different files
// have borne the same name. False as well when either file tells nothing about itself.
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
    // Asks for no access to the contents, as only the file's identity is wanted. A path that
    // cannot be opened counts as no longer the same file, and open_with() then tries again.
    HANDLE probe = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    bool same = SameFile(h, probe);
    CloseHandle(probe);
    return same;
}

// A short write is a failure too; an empty text succeeds without a call.
bool WriteAll(HANDLE h, const std::string& text)
{
    DWORD written = 0;
    return text.empty() || (WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) &&
                            written == text.size());
}

// ---- clocks

// This computer's clock in seconds, as precisely as it tells.
double OwnClock()
{
    // Read once, at the first use; later changes of the variable have no effect. A value too long
    // for the buffer is ignored, because the call then returns the size it needs instead of the
    // length it copied.
    static const double skew = []
    {
        char text[32];
        const DWORD n = GetEnvironmentVariableA(kClockSkewVariable, text, sizeof text);
        return n > 0 && n < sizeof text ? std::strtod(text, nullptr) : 0.0;
    }();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + skew;
}

// A file just written bears the time of the folder's clock: how far it is
// from this computer's is noted for every later time.
void LearnClock(HANDLE written)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(written, &info))
        return;
    // File times count steps of 100 nanoseconds from 1601, so they are divided by 1e7 and moved to
    // the epoch of 1970. If the folder says 1000.6 and this computer 1090.2, the difference of
    // -89.6 is noted as -90, and Now() adds it to this computer's time.
    const uint64_t ticks =
        (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    const double kEpochDifference = 11644473600.0;
    const double folder = double(ticks) / 1e7 - kEpochDifference;
    g_clockOffset = std::llround(folder - OwnClock());
    g_clockKnown = true;
}

// Learns the folder's clock from a file made and removed beside `path`,
// unless it is known already; nothing when the folder takes no file.
void LearnClockBeside(const char* path)
{
    if (g_clockKnown.load())
        return;
    GString probe;
    // The process id in the name keeps processes of one computer from using the same probe file.
    probe.format("%s.%lu.clock", path, (unsigned long)GetCurrentProcessId());
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    LearnClock(h);
    CloseHandle(h);
    DeleteFileA(probe.c_str());
}

// ---- the kind of lock

const char* LockKindName(MrvFileLockKind kind)
{
    return kind == MRV_FILE_LOCKS_FCNTL ? "fcntl" : "flock";
}

// The kind of lock the computers of the job at `path` take, as the file
// beside it says: recorded with this computer's kind when there is none.
// False, with `why`, when it is another kind.
bool SameLockKind(const char* path, GString& why)
{
    const std::string file = std::string(path) + kLocksEnding;
    const char* mine = LockKindName(MrvGetFileLockKind());
    // Two rounds: when another process makes the file between the failed open and CREATE_NEW, the
    // second round reads what it wrote.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            char text[64] = {};
            DWORD read = 0;
            const BOOL ok = ReadFile(h, text, sizeof text - 1, &read, nullptr);
            CloseHandle(h);
            // A read that fails counts as an empty file, and so as agreement.
            const std::string kind = Trim(std::string(text, ok ? read : 0));
            // A file being written is empty for a moment: its maker's kind.
            if (kind.empty() || kind == mine)
                return true;
            why.format("the computers that render it take %s locks (as %s says), this one takes "
                       "%s locks; every computer of a job must take the same (setting "
                       "FileLocks of section Job)",
                       kind.c_str(), file.c_str(), mine);
            return false;
        }
        // Nobody has said yet: this computer's kind, unless another says first.
        h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            // A record only half written would mislead the other computers, so it is removed
            // again; the job itself is opened all the same.
            const bool written = WriteAll(h, std::string(mine) + "\n");
            CloseHandle(h);
            if (!written)
                DeleteFileA(file.c_str());
            return true;
        }
        // Read before any other call can change the last error. Only a file that has appeared
        // meanwhile is worth another round.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return true; // a folder that takes no file: nothing to keep
    }
    return true;
}

// Why a file that exists cannot be opened for writing, in words.
GString CantOpenReason(const char* path, DWORD error)
{
    // Taken first, because the trial open below replaces the last error. If the file opens for
    // reading, only the writing is refused, and the reason can say so.
    const GString system = FileSystem::LastErrorText();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
    {
        HANDLE r = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (r != INVALID_HANDLE_VALUE)
        {
            CloseHandle(r);
            return GString::Format("it is read-only (%s)", system.c_str());
        }
    }
    return system.isEmpty() ? GString("the system gives no reason") : system;
}

} // namespace

// ---- construction ------------------------------------------------------------------

JobFile::JobFile() = default;

// The copy gets the path, the frames and the parse result, but not the handle: the lock stays with
// the original, and the copy cannot save() before it is opened itself.
JobFile::JobFile(const JobFile& other)
    : m_path(other.m_path), m_desktop(other.m_desktop), m_vsq(other.m_vsq),
      m_frames(other.m_frames), m_good(other.m_good), m_damaged(other.m_damaged),
      m_errorLine(other.m_errorLine), m_errorText(other.m_errorText)
{
}

// Unlike the copy constructor, this leaves the path alone, and the handle too. A list can thus be
// assigned to a job that is open and then saved under that job's own name and lock. The damaged
// mark comes along, so a list from a damaged file still cannot be saved.
JobFile& JobFile::operator=(const JobFile& other)
{
    if (this != &other)
    {
        m_desktop = other.m_desktop;
        m_vsq = other.m_vsq;
        m_frames = other.m_frames;
        m_good = other.m_good;
        m_damaged = other.m_damaged;
        m_errorLine = other.m_errorLine;
        m_errorText = other.m_errorText;
    }
    return *this;
}

JobFile::~JobFile()
{
    release();
}

// Answers the value before, as the other setters here do, so that a caller can put it back.
unsigned long JobFile::SetUnattendedWait(unsigned long milliseconds)
{
    return g_unattendedWait.exchange(milliseconds);
}

unsigned long JobFile::UnattendedWait()
{
    return g_unattendedWait.load();
}

JobFile::CameraCheck JobFile::SetCameraCheck(CameraCheck check)
{
    return g_cameraCheck.exchange(check);
}

// The answer is in whole minutes, rounded down: an earlier timeout of 90 seconds comes back as 1.
// SetClaimTimeoutSeconds() gives it exactly.
long JobFile::SetClaimTimeout(long minutes)
{
    return long(SetClaimTimeoutSeconds(std::max(0l, minutes) * 60ll) / 60);
}

long long JobFile::SetClaimTimeoutSeconds(long long seconds)
{
    return g_claimTimeoutSeconds.exchange(std::max(0ll, seconds));
}

long long JobFile::ClaimTimeoutSeconds()
{
    return g_claimTimeoutSeconds.load();
}

// A quarter of the claim timeout, so that a single missed renewal does not yet make a claim stale.
// The default of 1800 seconds gives 450000 milliseconds.
unsigned long JobFile::RenewIntervalMs()
{
    // Claims that never go stale by their age are looked at as often as
    // those of the default timeout.
    const long long timeout = g_claimTimeoutSeconds.load();
    const long long seconds = timeout > 0 ? timeout : 30 * 60;
    return (unsigned long)std::max(100ll, seconds * 1000 / 4);
}

// Seconds by the shared folder's clock, as far as it is known. Computers whose own clocks differ
// thus stamp and judge claims by the same time. Until LearnClock() has run the offset is 0, and
// this is the computer's own time.
long long JobFile::Now()
{
    return std::llround(std::floor(OwnClock())) + g_clockOffset.load();
}

// ---- opening and closing -------------------------------------------------------------

bool JobFile::is_open() const
{
    return m_handle != nullptr;
}

// Closing the handle also gives up the lock. The frames stay in memory, which close() drops as
// well. It may be called when nothing is open.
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
    return open_with(path, allowMissing, false, g_unattendedWait.load());
}

// Shows no messages while it opens, and keeps to the deadline `waitMs` even in a run that a person
// attends. The reason of a failure is left in m_fileError.
bool JobFile::open_quietly(const GFile& path, unsigned long waitMs)
{
    return open_with(path, false, true, waitMs);
}

// Tries until it holds the lock on the file that bears the job's name now. Any job held before is
// released first, even if this attempt then fails. Only a lock held by another, or a file replaced
// meanwhile, leads to a new try; other errors end it at once with the reason in m_fileError. On
// success the frames are still empty until load().
bool JobFile::open_with(const GFile& path, bool allowMissing, bool quiet, unsigned long waitMs)
{
    release();
    m_frames.clear();
    m_damaged = false;
    m_fileError.clear();
    m_path = path;
    const char* name = m_path.c_str();
    auto say = [&](const char* format, auto... args)
    {
        if (!quiet)
            MsgBox::put_information(format, args...);
    };
    const DWORD began = GetTickCount();
    DWORD nextTry = began;
    unsigned long a = 13, c = 8;
    unsigned long attempt = 1;
    const bool unattended = quiet || MrvIsUnattended() != FALSE;
    for (;; ++attempt)
    {
        if (!quiet && GTools::InterruptedByKey())
            break;
        // The unsigned difference stays right when the tick count wraps to 0. The test comes
        // before the try, so a wait of 0 gives up without one. A run that a person attends has no
        // deadline and ends its wait by the key.
        if (unattended && GetTickCount() - began >= waitMs)
        {
            m_fileError.format("another process held it for %lu seconds", waitMs / 1000);
            if (quiet)
                return false;
            break;
        }
        say(kAttempting, name, attempt);
        if (!allowMissing && !m_path.exists())
        {
            m_fileError = "it does not exist";
            say(kMissing, name);
            return false;
        }
        // The pause is spent in steps of a millisecond, so that the key and the deadline above are
        // still looked at. The signed difference keeps the order right across a wrap of the tick
        // count.
        if (LONG(GetTickCount() - nextTry) < 0)
        {
            Sleep(1);
            continue;
        }
        // With `allowMissing` a missing job is created empty here, and load() then answers false
        // without an error line.
        HANDLE h =
            CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        allowMissing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            const DWORD error = GetLastError();
            // The file can vanish between the test above and this open, so it is reported in the
            // same way.
            if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && !allowMissing)
            {
                m_fileError = "it does not exist";
                say(kMissing, name);
                return false;
            }
            // Not a lock: waiting would not help.
            m_fileError = CantOpenReason(name, error);
            say(kCantOpen, name, m_fileError.c_str());
            return false;
        }
        GString why;
        // Compared before locking, because locks of different kinds need not exclude each other:
        // two computers could then both believe that they hold the job.
        if (!SameLockKind(name, why))
        {
            CloseHandle(h);
            m_fileError = why;
            say(kCantOpen, name, why.c_str());
            return false;
        }
        // Covers the whole range of the file and fails at once instead of blocking, so that the
        // waiting stays in this loop.
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, nullptr))
        {
            // A holder may have renamed a new job over this one meanwhile.
            if (StillAtPath(h, name))
            {
                m_handle = h;
                LearnClockBeside(name);
                if (!quiet)
                    MsgBox::put_information();
                return true;
            }
            // This lock is on a file that a save() has replaced and is worth nothing. The next try
            // follows without a pause and opens the new file.
            CloseHandle(h);
            continue;
        }
        CloseHandle(h);
        // Someone else holds it: wait a random share of a growing time.
        c += a;
        // With the swap below, the upper bound grows as a Fibonacci sequence: from 13 and 8 it is
        // 21 milliseconds, then 34, 55, 89. The random share keeps waiting processes from all
        // coming back at the same moment.
        nextTry = GetTickCount() + DWORD(Math::Rand() * double(c));
        std::swap(a, c);
    }
    // Empty only when the key ended the loop; the deadline has noted its own reason.
    if (m_fileError.isEmpty())
        m_fileError = "it was cancelled";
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
    // Reads from the start each time, so that a job can be loaded again over the same handle.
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

// Needs an open job. False has two meanings, told apart by the error line: 0 for a file that is
// empty or cannot be read, otherwise the line of a syntax error with which the user did not want
// to go on. JobClaimKeeper::WhileHeld() relies on this.
bool JobFile::load()
{
    std::string text;
    if (!read_all(text) || text.empty())
    {
        m_good = true;
        m_errorLine = 0;
        m_errorText.clear();
        m_desktop.clear();
        m_vsq.clear();
        m_frames.clear();
        return false;
    }
    // If the user goes on, the frames gathered before the faulty line are used. m_damaged stays
    // set even so, since a save() would lose the lines that were never read.
    if (!parse(text))
    {
        // No by default: an unattended run refuses the file.
        m_damaged = true;
        m_good = MsgBox::message_box(kSyntax, 0x0003 | 0x0100 | 0x0008) == 6;
    }
    return m_good;
}

// Only looks at the job, without the lock and without asking about a syntax error. It holds no
// handle afterwards, so save() refuses. Another process may change the job at once, so what is
// found here is no ground for a claim.
bool JobFile::read(const GFile& path)
{
    release();
    m_path = path;
    m_errorLine = 0;
    m_errorText.clear();
    m_fileError.clear();
    m_frames.clear();
    std::string text;
    HANDLE h = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        m_fileError = FileSystem::LastErrorText();
        return false;
    }
    // Rewrites replace the file whole, so this one stays as it was.
    m_handle = h;
    const bool whole = read_all(text);
    release();
    LearnClockBeside(m_path.c_str());
    if (!whole)
        m_fileError = FileSystem::LastErrorText();
    else if (text.empty())
        m_fileError = "it is empty";
    return whole && !text.empty() && parse(text);
}

// Answers false each time, so that parse() can note the fault and end its loop in one statement.
bool JobFile::refuse(int line, const char* why)
{
    m_errorLine = line;
    m_errorText = why;
    m_good = false;
    return false;
}

// Stops at the first fault and leaves its line and reason behind. Since a file cut short can still
// look like a good list, the line feed at the end and the announced number of frames are checked
// as well. Comment lines other than the announcement and the failures are skipped, and so are gone
// after the next save().
bool JobFile::parse(const std::string& text)
{
    m_good = true;
    m_errorLine = 0;
    m_errorText.clear();
    m_desktop.clear();
    m_vsq.clear();
    m_frames.clear();
    size_t at = 0;
    int lineNumber = 0;
    bool ended = true; // the last line read ended with its line feed
    auto nextLine = [&](std::string& line) -> bool
    {
        // A text that ends in a line feed gives no further empty line, and one without it gives
        // its rest as a last line. The next call then finds `at` past the end.
        if (at >= text.size())
            return false;
        size_t end = text.find('\n', at);
        ended = end != std::string::npos;
        if (!ended)
            end = text.size();
        line.assign(text, at, end - at);
        at = end + 1;
        ++lineNumber;
        return true;
    };
    // What every line must be, the first too.
    auto whole = [&](const std::string& line) -> const char*
    {
        if (line.find('\0') != std::string::npos)
            return "it holds a zero byte: the file is damaged";
        if (line.size() > size_t(MaxLine))
            return "it is longer than 2047 characters";
        if (!ended && !Trim(line).empty())
            return "it does not end with a line feed: the file was cut short";
        return nullptr;
    };

    // Frames are gathered in the file's order and sorted once, so that
    // any order loads in the same time; a repeated frame keeps its first
    // line, and may only repeat it.
    std::unordered_map<long, size_t> seen; // frame -> its place in m_frames
    std::vector<int> lineOf;               // the line of each frame gathered
    std::unordered_map<long, std::pair<int, std::string>> failures;
    long announced = -1;
    std::string line;
    nextLine(line);
    bool ok = true;
    if (const char* fault = whole(line))
        ok = refuse(lineNumber, fault);
    if (ok)
    {
        std::string desktop, vsq;
        SplitHeader(line, desktop, vsq);
        m_desktop = desktop.c_str();
        m_vsq = vsq.c_str();
    }
    while (ok && nextLine(line))
    {
        if (const char* fault = whole(line))
        {
            ok = refuse(lineNumber, fault);
            break;
        }
        std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed[0] == ';')
        {
            long number = 0, frame = 0;
            int count = 0;
            std::string reason;
            if (lineNumber == 2 && trimmed.compare(0, std::strlen(kFramesTag), kFramesTag) == 0 &&
                ParseNumber(Trim(trimmed.substr(std::strlen(kFramesTag))), number) && number >= 0)
                announced = number;
            else if (ParseFailedLine(trimmed, frame, count, reason) && !failures.count(frame))
                failures[frame] = {count, reason};
            continue;
        }
        JobFileFrame frame;
        const LineFault fault = ParseFrameLine(line, frame);
        if (fault != LineFault::None)
        {
            ok = refuse(lineNumber, fault == LineFault::RunTogether
                                        ? "a tab within a claim: two lines run together here"
                                        : "it is not a frame line");
            break;
        }
        // Frame 5 listed twice with the same state and stamp is taken once. Listed as done and
        // then as free it is refused, since nothing tells which line is right.
        auto first = seen.find(frame.frame);
        if (first != seen.end())
        {
            const JobFileFrame& before = m_frames[first->second];
            if (before.status == frame.status && before.stamp == frame.stamp)
                continue;
            ok = refuse(lineNumber, GString::Format("frame %ld is listed in line %d already, "
                                                    "otherwise",
                                                    frame.frame, lineOf[first->second])
                                        .c_str());
            break;
        }
        if (long(m_frames.size()) >= MaxFrames)
        {
            ok = refuse(lineNumber, "the job lists more than 1000000 frames");
            break;
        }
        seen[frame.frame] = m_frames.size();
        lineOf.push_back(lineNumber);
        m_frames.push_back(frame);
    }
    if (ok && announced >= 0 && long(m_frames.size()) != announced)
    {
        const GString why =
            long(m_frames.size()) < announced
                ? GString::Format("the file ends here with %ld of the %ld frames that line 2 "
                                  "announces: it was cut short",
                                  long(m_frames.size()), announced)
                : GString::Format("line 2 announces %ld frames, but the file lists %ld", announced,
                                  long(m_frames.size()));
        ok = refuse(long(m_frames.size()) < announced ? lineNumber : 2, why.c_str());
    }
    // Done after a refusal too, because find() and insert() search by halves and need the frames
    // in order, also in a list the user goes on with.
    std::sort(m_frames.begin(), m_frames.end());
    for (JobFileFrame& f : m_frames)
        if (auto it = failures.find(f.frame); it != failures.end())
        {
            f.failures = it->second.first;
            f.failure = it->second.second.c_str();
        }
    return ok;
}

// Writes the whole list to a file beside the job and renames it over the job, so that a reader
// finds either the old list or the new one, not a mixture. Needs the lock from open() and keeps
// the job locked afterwards, so that it can be changed and saved again. When it fails, the old
// file and the old lock stay, and m_fileError says why.
bool JobFile::save()
{
    if (!m_handle)
        return false;
    if (m_damaged)
    {
        m_fileError.format("it holds an error in line %d, so it is not rewritten", m_errorLine);
        return false;
    }
    m_fileError.clear();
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
    text += kFramesTag + std::to_string(m_frames.size()) + "\n";
    for (const JobFileFrame& f : m_frames)
    {
        if (f.status == JobFileFrame::InWork)
            text += 'w';
        else if (f.status == JobFileFrame::Done)
            text += 'd';
        // Its length counts against the line's limit: for frame 12 the stamp is cut to MaxLine
        // less 4, which leaves room for the state letter, the two digits and the tab. A longer
        // line would be refused by the next parse().
        const std::string number = std::to_string(f.frame);
        text += number;
        text += '\t';
        // Lines stay within what a reader reads.
        text.append(f.stamp.c_str(),
                    std::min(size_t(f.stamp.length()), size_t(MaxLine) - number.size() - 2));
        text += '\n';
        // Written whatever the state of the frame, so that the count goes on after the frame was
        // freed and claimed by another process.
        if (f.failures > 0)
            text += kFailedTag + number + " " + std::to_string(f.failures) + " " +
                    JobClaim::OneLine(f.failure.c_str(), kReasonLimit) + "\n";
    }

    GString temporary;
    // In the job's own folder, so that the rename stays on one volume. The process id keeps it
    // apart from the files of other processes there, and a file left by an earlier run of that
    // name is overwritten.
    temporary.format("%s.%lu.tmp", m_path.c_str(), (unsigned long)GetCurrentProcessId());
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        const GString system = FileSystem::LastErrorText();
        m_fileError = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
                          ? GString::Format("its folder is read-only (%s)", system.c_str())
                          : system;
        return false;
    }
    // Locked before it takes the job's name, as otherwise another process could open and lock the
    // job between the rename and this lock. Flushed before the rename, so that the name does not
    // pass to contents that are not yet on disk.
    bool ok = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, nullptr) &&
              WriteAll(h, text) && SetEndOfFile(h) && FlushFileBuffers(h);
    if (ok)
        LearnClock(h);
    ok = ok && MoveFileExA(temporary.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok)
    {
        // The reason is taken before the calls below can change the last error.
        m_fileError = FileSystem::LastErrorText();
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

// Keeps the order that the search depends on. A frame that is listed already keeps its state and
// stamp, and the answer is false.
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

// The process id alone does not name a process, because the system gives ids out again; with the
// start time behind "since" IsStaleStamp() can tell the two apart. A run under the scheduler adds
// its task and cluster, by which other computers can ask about it.
GString JobFile::MakeStamp(long long now)
{
    DWORD pid = GetCurrentProcessId();
    ULONGLONG since = 0;
    MrvGetProcessStartTime(pid, &since);
    std::string stamp = "computer : '" + JobClaim::ThisComputer() + "' user : '" +
                        JobClaim::ThisUser() + "' process : " + std::to_string(pid) + " since " +
                        std::to_string(since) + " claimed : " + JobClaim::IsoTime(now);
    const std::string task = SchedulerTasks::OwnTask();
    if (!task.empty())
        stamp += " slurm : " + task + " cluster : '" + SchedulerTasks::OwnCluster() + "'";
    return stamp.c_str();
}

// Goes from the surest evidence to the weakest: a claim given up, this run's own task, the process
// on this computer, the scheduler, and last the age. Null `tasks` leaves out the scheduler. What
// cannot be decided counts as live, so that in doubt a frame is not rendered twice.
JobFile::ClaimVerdict JobFile::JudgeClaim(const char* text, const SchedulerTasks* tasks,
                                          long long now)
{
    const std::string stamp(text ? text : "");
    const JobClaim claim = JobClaim::Parse(stamp);
    if (!claim.failed.empty())
        return ClaimVerdict::GivenUp;
    // This run's own task id on a claim it did not make: the task ran
    // before, and that run has ended (the scheduler runs it again).
    const std::string own = SchedulerTasks::OwnTask();
    if (!own.empty() && claim.task == own && claim.cluster == SchedulerTasks::OwnCluster() &&
        !claim.is_this_process())
        return ClaimVerdict::TaskRunsAgain;
    // Here the process itself answers.
    if (!claim.computer.empty() && claim.computer == JobClaim::ThisComputer() &&
        !claim.process.empty())
        return IsStaleStamp(text) ? ClaimVerdict::ProcessEnded : ClaimVerdict::Live;
    if (!claim.task.empty() && tasks)
    {
        const SchedulerTasks::State state = tasks->state(claim.task, claim.cluster);
        if (state == SchedulerTasks::State::Ended)
            return ClaimVerdict::TaskEnded;
        if (state == SchedulerTasks::State::Live)
            return ClaimVerdict::Live;
    }
    long long heard = 0;
    // With the default of 1800 seconds, a claim last heard at 1000 is live at 2799 and timed out
    // at 2800. A stamp that gives no time does not time out.
    const long long timeout = g_claimTimeoutSeconds.load();
    if (timeout > 0 && claim.last_heard(heard) && now - heard >= timeout)
        return ClaimVerdict::TimedOut;
    return ClaimVerdict::Live;
}

// True only when this computer can tell that the claiming process is gone. A claim of another
// computer, or one whose process id or start time is absent or malformed, is not stale here.
bool JobFile::IsStaleStamp(const char* text)
{
    const JobClaim claim = JobClaim::Parse(text ? text : "");
    if (claim.computer != JobClaim::ThisComputer() || claim.process.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long pid = std::strtoul(claim.process.c_str(), &end, 10);
    if (errno || !end || *end || pid == 0 || pid > 0xFFFFFFFFul || claim.since.empty())
        return false;
    const unsigned long long since = std::strtoull(claim.since.c_str(), nullptr, 10);
    ULONGLONG running = 0;
    // No start time for the id means that no such process is running now.
    if (!MrvGetProcessStartTime(DWORD(pid), &running))
        return true;
    // The id now belongs to a later process.
    return running != since;
}

// Asks at most once for the whole list, and not at all when no claim depends on it. Given-up
// claims are left out as they cannot be taken anyway, and claims of this computer because the
// process itself is looked up.
bool JobFile::ask_scheduler(SchedulerTasks& tasks) const
{
    // Only claims of cluster tasks of other computers need it.
    const std::string here = JobClaim::ThisComputer();
    const bool needed =
        std::any_of(m_frames.begin(), m_frames.end(),
                    [&](const JobFileFrame& f)
                    {
                        if (f.status != JobFileFrame::InWork)
                            return false;
                        const JobClaim c = JobClaim::Parse(f.stamp.c_str());
                        return !c.task.empty() && c.failed.empty() && c.computer != here;
                    });
    if (needed)
        tasks.ask();
    return needed;
}

// A done frame is never taken, and neither is a given-up one, although that is still marked as in
// work.
bool JobFile::claim_takeable(const JobFileFrame& f, const SchedulerTasks* tasks,
                             long long now) const
{
    if (f.status == JobFileFrame::Free)
        return true;
    if (f.status != JobFileFrame::InWork)
        return false;
    const ClaimVerdict v = JudgeClaim(f.stamp.c_str(), tasks, now);
    return v != ClaimVerdict::Live && v != ClaimVerdict::GivenUp;
}

// Takes the first frame that is free or whose claim has lapsed, and as the list is sorted this is
// the lowest. The claim exists only in memory until save(), so the caller must hold the lock from
// load() until then, or two processes could take the same frame.
long JobFile::get_frame()
{
    SchedulerTasks tasks;
    ask_scheduler(tasks);
    const long long now = Now();
    for (JobFileFrame& f : m_frames)
        if (claim_takeable(f, &tasks, now))
        {
            f.status = JobFileFrame::InWork;
            f.stamp = MakeStamp(now);
            return f.frame;
        }
    return NoFrame;
}

// Judges as get_frame() does but claims nothing, so it also serves for a job that was only read.
long JobFile::takeable_frame() const
{
    SchedulerTasks tasks;
    ask_scheduler(tasks);
    const long long now = Now();
    for (const JobFileFrame& f : m_frames)
        if (claim_takeable(f, &tasks, now))
            return f.frame;
    return NoFrame;
}

// The frame stays in the list and is marked as done. Its stamp is kept and gains the time, so it
// still tells who rendered it. A frame done already keeps its first time.
void JobFile::delete_frame(long frame)
{
    JobFileFrame* f = find(frame);
    if (!f || f->status == JobFileFrame::Done)
        return;
    f->status = JobFileFrame::Done;
    f->stamp = JobClaim::WithField(f->stamp.c_str(), "done", JobClaim::IsoTime(Now())).c_str();
}

// Keeps the number of failures and the last reason, on which fail_frame() relies when it frees a
// frame for another try.
void JobFile::return_frame(long frame)
{
    if (JobFileFrame* f = find(frame))
    {
        f->status = JobFileFrame::Free;
        f->stamp.clear();
    }
}

// A run must ask this again before it writes, since another may have taken the frame over after a
// timeout. A given-up claim does not count, even if this process made it.
bool JobFile::holds(long frame) const
{
    const JobFileFrame* f = find_frame(frame);
    if (!f || f->status != JobFileFrame::InWork)
        return false;
    const JobClaim c = JobClaim::Parse(f->stamp.c_str());
    return c.failed.empty() && c.is_this_process();
}

// Changes the stamp in memory only; JobClaimKeeper::Renew() saves it afterwards. When the claim is
// another's, nothing is changed.
bool JobFile::renew(long frame)
{
    if (!holds(frame))
        return false;
    JobFileFrame* f = find(frame);
    f->stamp = JobClaim::WithField(f->stamp.c_str(), "renewed", JobClaim::IsoTime(Now())).c_str();
    return true;
}

// Counts the failure and frees the frame for another try, until the count reaches MaxFailures.
// True means that the frame was given up. Like the other changes, it needs a save() to reach the
// file.
bool JobFile::fail_frame(long frame, const char* why)
{
    JobFileFrame* f = find(frame);
    if (!f)
        return false;
    std::string reason = JobClaim::OneLine(why ? why : "", kReasonLimit);
    if (reason.empty())
        reason = "it was not rendered";
    // Stops at the highest count that ParseFailedLine() accepts; a greater one would be skipped
    // when the job is read again.
    f->failures = std::min(f->failures + 1, 1000000);
    f->failure = reason.c_str();
    if (f->failures < MaxFailures)
    {
        return_frame(frame);
        return false;
    }
    // Given up: it stays in work, with why, until a person frees it.
    f->status = JobFileFrame::InWork;
    // The "failed" field is what makes JudgeClaim() answer GivenUp, so that get_frame() passes the
    // frame by from now on.
    f->stamp = JobClaim::WithField(f->stamp.c_str(), "failed",
                                   std::to_string(f->failures) + " times: " + reason)
                   .c_str();
    return true;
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

// Given-up frames are counted too, since they keep this state.
int JobFile::get_inwork_frames_number() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(),
                             [](const JobFileFrame& f)
                             { return f.status == JobFileFrame::InWork; }));
}

void JobFile::set_frame_range(long first, long last, JobFileFrame::Status status)
{
    // A new list: nothing of a damaged file is left to keep.
    m_frames.clear();
    // Lets save() write again, which it refuses as long as the mark is set.
    m_damaged = false;
    add_frame_range(first, last, status);
}

// Adds only what is absent: with 1 to 3 in the list, a range of 2 to 5 adds 4 and 5 and leaves 2
// and 3 as they were. A range that ends before it begins adds nothing, and at MaxFrames the adding
// stops without a message.
void JobFile::add_frame_range(long first, long last, JobFileFrame::Status status)
{
    first = std::max(first, NoFrame);
    last = std::min(last, LastFrame);
    // The counter is wider than the frame numbers may be, so that the step past the last one
    // cannot overflow.
    for (long long n = first; n <= last && long(m_frames.size()) < MaxFrames; ++n)
        insert(JobFileFrame(long(n), status));
}

// Looks at the given frame and then at the free ones, which this run may still come to; frames in
// work or done are left out. Without a check set by SetCameraCheck() the answer is true.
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
