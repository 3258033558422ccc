// What a job file's stamp says of the process that claimed a frame:
//
//   computer : 'hall' user : 'ann' process : 4242 since 991 claimed : 2026-12-31T03:12:09Z
//   [slurm : 1240_3 cluster : 'farm'] [renewed : T] [done : T] [failed : REASON]
//
// "claimed" and "renewed" are the times (UTC) of the claim and of its last
// renewal while the frame renders; "done" when the frame was finished;
// "failed" (always last: the rest of the stamp) why the frame was given up.
// Fields this version does not know are passed over.
#pragma once

#include <string>

struct JobClaim
{
    std::string computer, user, process, since, claimed, renewed, done, task, cluster, failed;

    static JobClaim Parse(const std::string& stamp);

    /// The time of the last sign of life, claimed or renewed (seconds since
    /// 1970); false when the stamp holds no readable time.
    bool last_heard(long long& seconds) const;
    /// Made by this very process of this computer.
    bool is_this_process() const;

    /// This computer's and user's names as stamps hold them.
    static std::string ThisComputer();
    static std::string ThisUser();

    /// "2026-12-31T03:12:09Z" for seconds since 1970, and back.
    static std::string IsoTime(long long seconds);
    static bool ParseIsoTime(const std::string& text, long long& seconds);
    /// "2026-12-31 03:12:09 UTC" for an IsoTime text (other texts as they are).
    static std::string ReadableTime(const std::string& iso);

    /// `stamp` with its field `key` set to `value`: replaced where it stands,
    /// else added before a "failed" field or at the end.
    static std::string WithField(const std::string& stamp, const char* key,
                                 const std::string& value);
    /// A reason as a stamp or comment line holds it: one line of printable
    /// characters, at most `limit` of them.
    static std::string OneLine(const std::string& text, size_t limit);
};
