// System queries: processors and memory, the names of the computer and the
// user, whether a process runs, and the calls of rendering threads
// that have nothing to do here (shared input queues, GDI batching).
//
// `GetSystemInfo` reports the processors of the process's affinity, `GlobalMemoryStatus` the
// machine's memory and swap. `AttachThreadInput` accepts two different thread ids and changes
// nothing (input stays per thread); `GdiSetBatchLimit` keeps a per-thread value but drawing is
// never batched. There is no tablet library.
#pragma once

#include "platform/windef.h"

typedef ULONG_PTR SIZE_T;

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

typedef struct _SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

/// The processors this process may run on (its affinity), the page size.
void GetSystemInfo(LPSYSTEM_INFO info);
/// Holds the calling thread (`thread` is GetCurrentThread()) to the
/// processors of `mask` (bit i: processor i, of the first 64); a process it
/// starts afterwards is held to them too. The thread's mask before, or 0
/// when another thread is given or the mask names no processor it may use.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);
/// The system's version word: major version in the low byte, minor in the
/// next; the high bit is clear, as on the NT family.
DWORD GetVersion();

typedef struct _MEMORYSTATUS
{
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent in use
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

/// Physical memory and swap of the machine; the virtual figures are the
/// address space's. Sizes saturate at the largest SIZE_T.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

/// The bytes the process's heap has handed out and not had back.
SIZE_T MrvHeapBytesInUse();

/// The processor time the calling thread has used, in seconds.
double MrvThreadProcessorSeconds();

/// Accepted for two different, non-zero thread ids; FALSE otherwise
/// (ERROR_INVALID_PARAMETER). Input queues stay per thread: keyboard state
/// and focus are never shared, so attaching and detaching change nothing.
BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL attach);

/// The calling thread's batch limit is remembered (0 restores the default,
/// 20) and the previous one returned. Drawing is never batched: every call
/// reaches the raster at once, under the GDI lock.
DWORD GdiSetBatchLimit(DWORD limit);
DWORD GdiGetBatchLimit();

// ---- names and processes -------------------------------------------------------
#define MAX_COMPUTERNAME_LENGTH 15
#define ERROR_BUFFER_OVERFLOW 111L

/// The computer's network name (the host name up to its first dot). On
/// entry *size is the buffer's size; on success the length without the
/// terminating zero. A buffer too small fails with ERROR_BUFFER_OVERFLOW and
/// sets *size to the size needed, zero included.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
/// The login name of the process's user. On success *size is the length
/// with the terminating zero; a buffer too small fails with
/// ERROR_INSUFFICIENT_BUFFER and sets *size to the size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
/// TRUE while the process runs on this computer, with its start time (an
/// opaque count: a later process of the same id starts at another time).
/// FALSE when no such process runs.
BOOL MrvGetProcessStartTime(DWORD processId, ULONGLONG* startTime);
