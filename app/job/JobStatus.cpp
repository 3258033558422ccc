/*
 * Settings are turned into process-wide choices for job files, and a job's state is printed from a
 * single reading of its file. Failures go through Console::Report, while the status text goes to
 * the standard output without the console's prefix.
 */
#include "app/job/JobStatus.h"

#include "app/job/Console.h"
#include "base/GFile.h"
#include "gui/RegistryManager.h"
#include "platform/filelocks.h"
#include "platform/windows_ui.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/document/SchedulerTasks.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kJobSection = "Job";
const char* const kTimeoutEntry = "ClaimTimeoutMinutes";
const char* const kLocksEntry = "FileLocks";
const long kDefaultTimeoutMinutes = 30;
} // namespace

void ApplyJobSettings()
{
    RegistryManager& settings = RegistryManager::get();
    GString refusal;
    JobFile::SetClaimTimeout(
        settings.GetProfileLimit(kJobSection, kTimeoutEntry, kDefaultTimeoutMinutes, 0, &refusal));
    if (refusal.length())
        Console::Report("%s", refusal.c_str());

    // A missing entry reads as "flock", so it brings no complaint.
    const CString locks = settings.GetProfileString(kJobSection, kLocksEntry, "flock");
    if (std::strcmp(locks, "fcntl") == 0)
        MrvSetFileLockKind(MRV_FILE_LOCKS_FCNTL);
    else
    {
        // The comparison is exact: "Flock" is reported too, and then handled as "flock".
        if (std::strcmp(locks, "flock") != 0)
            Console::Report("The setting %s in [%s] is \"%s\", but it can only be \"flock\" "
                            "or \"fcntl\"; \"flock\" is used",
                            kLocksEntry, kJobSection, LPCSTR(locks));
        MrvSetFileLockKind(MRV_FILE_LOCKS_FLOCK);
    }
}

int PrintJobStatus(const char* name)
{
    // Nothing else of the program runs, and nobody is asked anything.
    MrvSetUnattended(TRUE);
    if (!name || !*name)
    {
        Console::Report("usage: morvane -jobstatus FILE");
        return 2;
    }
    GFile path(name);
    path.expand();
    JobFile job;
    if (!job.read(path))
    {
        // A positive line number means that the text was read but couldn't be parsed; otherwise
        // the file's own error is told.
        if (job.get_error_line() > 0)
            Console::Report("Job %s has a syntax error in line %d: %s", path.c_str(),
                            job.get_error_line(), job.get_error_text().c_str());
        else
            Console::Report("Job %s can't be read: %s", path.c_str(), job.get_file_error().c_str());
        return 2;
    }
    // Claims of cluster tasks are judged by the scheduler wherever it
    // answers, as the renderers judge them.
    SchedulerTasks tasks;
    const bool asked = job.ask_scheduler(tasks);
    // Without an answer from the scheduler the job gets null rather than an unfilled task list.
    const GString text = job.status_text(asked ? &tasks : nullptr, JobFile::Now());
    // The text is no format string, so a percent sign in a name prints as it stands.
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}
