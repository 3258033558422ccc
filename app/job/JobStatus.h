// What the program does for render jobs before any project opens: the
// settings of the job file (section "Job") and `morvane -jobstatus JOB`.
#pragma once

/// Section "Job" of the settings: "ClaimTimeoutMinutes", how old a claim
/// that nobody can judge may grow before another run takes its frame (30;
/// 0: never), and "FileLocks", the locks the job file takes ("flock", the
/// default, or "fcntl"; every computer of a farm must use the same).
/// A value that cannot be used is refused with a line on the standard
/// error, and the default stands.
void ApplyJobSettings();

/// Prints the frames of the job free, claimed (by whom, since when, and
/// whether the claim is stale) and done on the standard output, without
/// taking the job; the exit status: 0, or 2 (with its line on the standard
/// error) when the job cannot be read.
int PrintJobStatus(const char* job);
