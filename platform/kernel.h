// Kernel services: threads, thread-local storage, interlocked operations,
// critical sections, events, mutexes, waits, time and error codes.
//
// Kernel objects (threads, events, mutexes) are reference counted: every
// handle returned must be given back with CloseHandle; an object lives while
// a handle or (for threads) the running thread holds it. Named objects live
// in one process-wide name space shared by events and mutexes; named mutexes
// are also shared with the other processes of the user's window session
// (platform/windows_ui.h).
//
// One process-wide lock guards the kernel objects' states and all message queues; each thread
// sleeps on a condition variable of its own. Waits take any or all of up to 64 objects; a mutex
// whose owner ends is reported abandoned. Thread ids are our own numbers; priorities are recorded
// only. Left out, having no caller: inter-process objects other than named mutexes, `ExitThread`,
// `TerminateThread`, `SuspendThread`, semaphores and thread attach calls.
//
// Processor faults (`MrvInstallFaultHandler`) are caught on every thread, also while the process
// ends; threads of `CreateThread` get an alternate stack, so stack overflows are caught too. The
// fault program runs in a process of its own (a raw clone and `execve`), and an exit that meets a
// fault being reported waits for the report, so the process never ends with status 0 after a fault.
// Faults are never turned into C++ exceptions: that cannot be done safely on Linux.
#pragma once

#include "platform/windef.h"

// ---- errors ----------------------------------------------------------------
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NOT_OWNER 288L
#define ERROR_TIMEOUT 1460L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_BADKEY 1010L
#define ERROR_KEY_DELETED 1018L

DWORD GetLastError();
void SetLastError(DWORD error);

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
/// The system's text of an error code, as FORMAT_MESSAGE_FROM_SYSTEM with
/// FORMAT_MESSAGE_IGNORE_INSERTS gives it, without the line end: the count
/// of characters written (cut to size - 1 and ended by a zero). 0 for other
/// flags, a code without a text, or no buffer.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments);

BOOL CloseHandle(HANDLE object);

// ---- threads ---------------------------------------------------------------
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

typedef struct _SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define CREATE_SUSPENDED 0x00000004
#define STILL_ACTIVE 259
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7fffffff

/// Starts a thread; with CREATE_SUSPENDED it waits for ResumeThread.
/// The handle is signalled when the thread has ended.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId);
/// Previous suspend count; the thread runs when it reaches 0. (DWORD)-1 on error.
DWORD ResumeThread(HANDLE thread);
/// Priorities are recorded and reported, not applied.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetThreadId(HANDLE thread);
/// A pseudo handle that stands for the calling thread; needs no CloseHandle.
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// ---- thread-local storage ----------------------------------------------------
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

// ---- interlocked -------------------------------------------------------------
LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LPVOID InterlockedExchangePointer(LPVOID volatile* target, LPVOID value);
LPVOID InterlockedCompareExchangePointer(LPVOID volatile* target, LPVOID exchange,
                                         LPVOID comparand);

// ---- critical sections (re-entrant) ----------------------------------------
typedef struct _CRITICAL_SECTION
{
    alignas(8) unsigned char storage[64]; // the lock itself, built by Initialize
    DWORD owner;                          // thread id of the owner, 0 when free
    LONG recursion;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---- events and mutexes ------------------------------------------------------
#define SYNCHRONIZE 0x00100000L
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x1F0003
#define MUTEX_ALL_ACCESS 0x1F0001

/// A null name makes an unnamed object. A name already in use returns the
/// existing object with ERROR_ALREADY_EXISTS (or null with
/// ERROR_INVALID_HANDLE when that object is of another kind).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
#define CreateEvent CreateEventA
#define OpenEvent OpenEventA

/// A named mutex is one for every process of the window session: one that
/// another process holds gives ERROR_ALREADY_EXISTS (and is not taken for
/// initialOwner), and when its owner's process ends holding it, the next
/// owner's wait returns WAIT_ABANDONED.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
/// Fails with ERROR_NOT_OWNER when the caller does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA

// ---- waits -------------------------------------------------------------------
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

/// Waits for threads, events and mutexes. A mutex owned by the calling
/// thread counts as signalled (it is re-entered); one whose owner ended
/// without releasing it is taken with WAIT_ABANDONED. Sent messages are not
/// processed here (use MsgWaitForMultipleObjects for that).
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
/// waitAll: returns when every object is signalled at the same time and takes
/// them together; otherwise the lowest signalled index wins.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);

// ---- time --------------------------------------------------------------------
/// Milliseconds of a monotonic clock; wraps after 49.7 days.
DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

typedef struct _SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;     // 1 January
    WORD wDayOfWeek; // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

/// The date and time now in the local time zone.
void GetLocalTime(LPSYSTEMTIME time);

// ---- strings -------------------------------------------------------------------
/// printf-style formatting into a buffer of at most 1024 characters and the
/// terminating NUL; returns the length written.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
#define wsprintf wsprintfA

// ---- processor faults ----------------------------------------------------------
/// Installs handlers of SIGSEGV, SIGBUS, SIGFPE and SIGILL for the process.
/// A fault on any thread, also while the process ends, writes a crash note
/// to stderr and appends it to the file `logPath` (opened now; none when
/// null), shows `text` through the fatal message program (on stderr when
/// none is set) and ends the process with exit code 3: a processor fault
/// cannot be resumed safely. The handler only writes and starts that
/// program: it takes no lock and allocates nothing.
void MrvInstallFaultHandler(const char* text, const char* logPath);
/// The program that shows the fault text, run in a process of its own with
/// the text as its only argument; the fault waits until it ends. Null or
/// empty: none. The window layer sets its message box program once a
/// display is open.
void MrvSetFatalMessageProgram(const char* path);
