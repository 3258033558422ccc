// Child processes and anonymous pipes.
//
// A process handle is a kernel object: WaitForSingleObject waits for the
// process to end, CloseHandle gives the handle back (the process runs on).
// Pipe ends are file handles for ReadFile, WriteFile and CloseHandle.
#pragma once

#include "platform/fileapi.h"

#include <string>
#include <vector>

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_FORCEONFEEDBACK 0x00000040
#define STARTF_USESTDHANDLES 0x00000100

typedef struct _STARTUPINFOA
{
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

/// A command line cut into words as the desktop system's C runtime does:
/// blanks part words, double quotes hold blanks, backslashes before a quote
/// escape it.
std::vector<std::string> MrvSplitCommandLine(LPCSTR line);

/// Starts a program; no shell is involved. The command line is split into
/// arguments as the desktop system's C runtime does: blanks separate them,
/// double quotes group, a backslash escapes a quote. The program is
/// `application` when given, else the first argument, looked for in the
/// folders of PATH when it holds no '/'. `environment` is a block as
/// GetEnvironmentStringsA makes (null: this process's environment);
/// `directory` the child's current folder (null: this one's). With
/// STARTF_USESTDHANDLES the child's standard input, output and error are the
/// given handles (a null one keeps this process's); other handles never
/// reach the child. Of the creation flags only MRV_ENDS_WITH_PARENT is used;
/// the thread handle is not (hThread is null). Fails with
/// ERROR_FILE_NOT_FOUND when there is no such program.
/// Creation flag of our own: the child is killed when the thread that
/// started it ends, however it ends (a crash too), so that no helper program
/// outlives a test that died.
#define MRV_ENDS_WITH_PARENT 0x80000000u
/// Accepted and without effect here.
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define NORMAL_PRIORITY_CLASS 0x00000020u

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                    LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                    LPPROCESS_INFORMATION information);
/// Waits until a program started by CreateProcessA (without an
/// environment of its own) is first idle for input: its message loop waits
/// for a message. 0 then; WAIT_TIMEOUT when `milliseconds` passed first;
/// WAIT_FAILED when it ended before, or for a handle this process did not
/// start. Asked again it answers 0 at once once the program was idle.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
/// A program's message loop reports its first idle moment to the program
/// that started it (the queue calls it; once per process).
void MrvReportInputIdle();
/// STILL_ACTIVE while the process runs; then its exit status (128 plus the
/// signal's number when a signal ended it), or the code given to
/// TerminateProcess.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
/// Ends the process: it is asked to end (SIGTERM, so that it can tidy up)
/// and killed when it has not ended a few seconds later. Returns at once;
/// wait on the handle for the end. Its exit code becomes `exitCode`.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

/// A pipe: bytes written to `write` are read from `read`.
BOOL CreatePipe(LPHANDLE read, LPHANDLE write, LPSECURITY_ATTRIBUTES attributes, DWORD size);
/// Looks into a pipe without taking anything: `available` gets the number of
/// bytes waiting. FALSE with ERROR_BROKEN_PIPE when none wait and the writer
/// has gone. Copying bytes into `buffer` is not offered (pass null, 0).
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read, LPDWORD available,
                   LPDWORD leftThisMessage);
