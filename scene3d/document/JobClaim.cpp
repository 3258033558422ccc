/*
 * Reads and edits the one-line stamps by which processes claim frames, and converts the times in
 * them. Parse and WithField walk a stamp with the same Scan, so they agree on where a field begins
 * and ends. Scan reports positions instead of copies, which lets WithField change one value and
 * keep the rest of the text, unknown fields included, letter for letter. Times travel as ISO text
 * in UTC and are compared as seconds.
 */
#include "scene3d/document/JobClaim.h"

#include "platform/processes.h"
#include "platform/sysinfo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
const char* const kFailedKey = "failed";

bool IsStampSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One "key : value" of a stamp: where it starts and where its value lies.
struct Field
{
    std::string key;
    // Offsets into the stamp, the end being one past the last character. Quotes lie outside: in
    // "user : 'ann'" the value runs from 8 to 11, so a replacement keeps them.
    size_t start = 0, valueStart = 0, valueEnd = 0;
};

// Walks the fields of a stamp in order; words that are no field (the
// "since" after a process) come as fields without a colon: key "", the word
// as value. A "failed" field takes the rest of the stamp.
template <class Visit> void Scan(const std::string& s, Visit visit)
{
    size_t i = 0;
    while (i < s.size())
    {
        while (i < s.size() && IsStampSpace(s[i]))
            ++i;
        if (i >= s.size())
            break;
        Field f;
        f.start = i;
        size_t end = i;
        while (end < s.size() && !IsStampSpace(s[end]))
            ++end;
        const std::string word = s.substr(i, end - i);
        // A key needs exactly one blank on each side of its colon. "done: T" is read as two loose
        // words.
        if (end + 2 < s.size() && s[end] == ' ' && s[end + 1] == ':' && s[end + 2] == ' ')
        {
            f.key = word;
            size_t v = end + 3;
            if (word == kFailedKey)
            {
                // A reason may itself contain " : " or quotes, so the walk stops here and nothing
                // in it is taken for a field.
                f.valueStart = v;
                f.valueEnd = s.size();
                while (f.valueEnd > v && IsStampSpace(s[f.valueEnd - 1]))
                    --f.valueEnd;
                visit(f);
                return;
            }
            if (v < s.size() && s[v] == '\'')
            {
                const size_t close = s.find('\'', v + 1);
                f.valueStart = v + 1;
                // Without a closing quote the value runs to the end of the stamp.
                f.valueEnd = close == std::string::npos ? s.size() : close;
                i = close == std::string::npos ? s.size() : close + 1;
            }
            else
            {
                f.valueStart = v;
                f.valueEnd = v;
                while (f.valueEnd < s.size() && !IsStampSpace(s[f.valueEnd]))
                    ++f.valueEnd;
                i = f.valueEnd;
            }
        }
        else
        {
            f.valueStart = i;
            f.valueEnd = end;
            i = end;
        }
        visit(f);
    }
}
} // namespace

JobClaim JobClaim::Parse(const std::string& stamp)
{
    JobClaim c;
    std::string previous, word;
    bool sinceNext = false;
    Scan(stamp,
         [&](const Field& f)
         {
             const std::string value = stamp.substr(f.valueStart, f.valueEnd - f.valueStart);
             if (f.key.empty())
             {
                 // "process : 4242 since 991"
                 if (sinceNext)
                     c.since = value;
                 // Traced on "process : 4242 since 991": the process field sets previous, the word
                 // "since" directly after it sets sinceNext, and "991" is stored. A "since"
                 // anywhere else is passed over.
                 sinceNext = previous == "process" && value == "since";
                 previous.clear();
                 return;
             }
             sinceNext = false;
             previous = f.key;
             // The keys are the words in the stamp, not the member names: "slurm" fills task.
             std::string* into = f.key == "computer"   ? &c.computer
                                 : f.key == "user"     ? &c.user
                                 : f.key == "process"  ? &c.process
                                 : f.key == "claimed"  ? &c.claimed
                                 : f.key == "renewed"  ? &c.renewed
                                 : f.key == "done"     ? &c.done
                                 : f.key == "slurm"    ? &c.task
                                 : f.key == "cluster"  ? &c.cluster
                                 : f.key == kFailedKey ? &c.failed
                                                       : nullptr;
             // The first of a field counts.
             if (into && into->empty())
                 *into = value;
         });
    return c;
}

bool JobClaim::last_heard(long long& seconds) const
{
    long long claimedAt = 0, renewedAt = 0;
    const bool c = ParseIsoTime(claimed, claimedAt);
    const bool r = ParseIsoTime(renewed, renewedAt);
    if (!c && !r)
        return false;
    // The later of the two times counts, and one that cannot be read is ignored. When neither can,
    // seconds is left untouched.
    seconds = !c ? renewedAt : !r ? claimedAt : std::max(claimedAt, renewedAt);
    return true;
}

bool JobClaim::is_this_process() const
{
    if (computer != ThisComputer() || process.empty())
        return false;
    const DWORD pid = GetCurrentProcessId();
    ULONGLONG started = 0;
    MrvGetProcessStartTime(pid, &started);
    // The system reuses process numbers, so the start time must match as well. Both are compared
    // as decimal text, the form the stamp holds.
    return process == std::to_string(pid) && since == std::to_string(started);
}

std::string JobClaim::ThisComputer()
{
    char buffer[256];
    DWORD size = sizeof buffer;
    return GetComputerNameA(buffer, &size) ? std::string(buffer) : std::string("?");
}

std::string JobClaim::ThisUser()
{
    char buffer[256];
    DWORD size = sizeof buffer;
    return GetUserNameA(buffer, &size) ? std::string(buffer) : std::string("?");
}

std::string JobClaim::IsoTime(long long seconds)
{
    using namespace std::chrono;
    using seconds_t = std::chrono::seconds;
    const sys_seconds t{seconds_t(seconds)};
    // floor rounds towards the past, so times before 1970 keep a valid time of day: -1 gives
    // 1969-12-31T23:59:59Z, where cutting towards zero would give a negative one.
    const sys_days day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<seconds_t> time{t - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

bool JobClaim::ParseIsoTime(const std::string& text, long long& seconds)
{
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char z = 0;
    // All seven items must be read, so a text without the closing Z fails. A second of 60, as in a
    // leap second, is accepted and counts as the start of the next minute.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 ||
        z != 'Z' || h > 23 || mi > 59 || s > 60)
        return false;
    using namespace std::chrono;
    using seconds_t = std::chrono::seconds;
    const year_month_day date{year(y), month(mo), day(d)};
    // Refuses days the calendar does not have, such as 31 February.
    if (!date.ok())
        return false;
    // Dividing by one second turns the days into a plain number: 1970-01-02 gives 86400.
    seconds = (sys_days(date).time_since_epoch() / seconds_t(1)) + h * 3600ll + mi * 60ll + s;
    return true;
}

std::string JobClaim::ReadableTime(const std::string& iso)
{
    long long seconds = 0;
    if (!ParseIsoTime(iso, seconds))
        return iso;
    // Writing the time anew evens out its form: "2026-1-5T3:2:9Z" becomes "2026-01-05 03:02:09
    // UTC". Position 10 is the T after the ten characters of the date.
    std::string text = IsoTime(seconds);
    text[10] = ' ';
    text.pop_back();
    return text + " UTC";
}

std::string JobClaim::WithField(const std::string& stamp, const char* key, const std::string& value)
{
    size_t valueStart = std::string::npos, valueEnd = 0, failedAt = std::string::npos;
    Scan(stamp,
         [&](const Field& f)
         {
             // The first field of that key is the one changed, as it is the one Parse reads.
             if (f.key == key && valueStart == std::string::npos)
                 valueStart = f.valueStart, valueEnd = f.valueEnd;
             if (f.key == kFailedKey)
                 failedAt = f.start;
         });
    // Only the value's own span is exchanged. For "failed" that is the whole reason.
    if (valueStart != std::string::npos)
        return stamp.substr(0, valueStart) + value + stamp.substr(valueEnd);
    // The value goes in as given; no quotes are added.
    const std::string field = std::string(key) + " : " + value;
    if (failedAt != std::string::npos)
        return stamp.substr(0, failedAt) + field + " " + stamp.substr(failedAt);
    std::string text = stamp;
    while (!text.empty() && IsStampSpace(text.back()))
        text.pop_back();
    return text.empty() ? field : text + " " + field;
}

std::string JobClaim::OneLine(const std::string& text, size_t limit)
{
    std::string line;
    for (char c : text)
    {
        if (line.size() >= limit)
            break;
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are kept.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
        {
            // A run of control characters becomes one blank and a leading run none, so "a\r\nb"
            // gives "a b".
            if (!line.empty() && line.back() != ' ')
                line += ' ';
            continue;
        }
        line += c;
    }
    // Done after the cut at the limit, so the line may end up shorter than the limit but does not
    // end in a blank.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
