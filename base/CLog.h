// CLog: the program's log, switched on by the command-line flag "uselog".
//
// Each entry is one line (or more, when the text holds line breaks) that
// names the source file and line it comes from:
//
//   2024-05-01 12:00:00.123 [thread 3] app.cpp(42): MRV started
//
// Callers write an entry in two steps, so that nothing is formatted while
// the log is off:
//
//   if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
//       CLog::output("count=%d", n);
//
// or simply MRV_LOG("count=%d", n). The source set by setFileName belongs
// to the calling thread. Entries go to "mrv.log" in the user's own state
// folder (see MrvGetStateFolder; none when that folder is not the user's
// alone) unless setPath names another file; the file is opened for
// appending at the first entry, never through a link. Thread-safe.
// Everything is static; get() gives the one log for callers that write
// CLog::get().setEnabled(true).
#pragma once

#include "base/GString.h"

class CLog
{
public:
    static CLog& get();

    static bool getEnabled();
    static void setEnabled(bool enabled);

    /// Notes where the next entry comes from; true when it is to be written.
    static bool setFileName(const char* source, int line);
    /// Writes one entry with the source noted last by this thread.
    static void output(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /// The log file; an empty name returns to the default.
    static void setPath(const char* path);
    static GString getPath();
    /// Writes what is buffered and closes the file (it reopens on demand).
    static void close();

private:
    CLog() = default;
};

#define MRV_LOG(...)                                                                               \
    do                                                                                             \
    {                                                                                              \
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))                           \
            CLog::output(__VA_ARGS__);                                                             \
    } while (0)
