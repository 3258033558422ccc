// The lines an unattended run says: one on the standard error a failure,
// one on the standard output a step of progress, each also in the log.
// Each begins "morvane: COMPUTER: ", so that the lines of several
// computers gathered in one log say where they were said.
#pragma once

struct Console
{
    /// One line on the standard error and in the log.
    static void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// One line of progress (a frame rendered, a job finished) on the
    /// standard output and in the log: the standard error keeps one line
    /// a failure.
    static void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
