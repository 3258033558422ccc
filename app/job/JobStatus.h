// What the program does for render jobs before any project opens: the
// settings of the job file (section "Job") and `morvane -jobstatus JOB`.
#pragma once

/// Section "Job" of the settings: "ClaimTimeoutMinutes", how long a claim
/// that nobody can judge may go unrenewed before another run takes its
/// frame (30; 0: never), and "FileLocks", the locks the job file takes
/// ("flock", the default, or "fcntl"; every computer of a farm must use
/// the same: the first to open a job records its kind beside it, and the
/// others are held to it).
/// A value that cannot be used is refused with a line on the standard
/// error, and the default stands.
void ApplyJobSettings();

/// Prints the frames of the job free, claimed (by whom, since when, and
/// whether the claim is stale), failed and done on the standard output,
/// with how the claims were judged (the cluster's scheduler is asked
/// wherever it answers), without taking the job; the exit status: 0, or 2
/// (with its line on the standard error) when the job cannot be read or
/// is damaged.
int PrintJobStatus(const char* job);
