// System queries: processors and memory, and the calls of rendering threads
// that have nothing to do here (shared input queues, GDI batching).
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

/// Accepted for two different, non-zero thread ids; FALSE otherwise
/// (ERROR_INVALID_PARAMETER). Input queues stay per thread: keyboard state
/// and focus are never shared, so attaching and detaching change nothing.
BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL attach);

/// The calling thread's batch limit is remembered (0 restores the default,
/// 20) and the previous one returned. Drawing is never batched: every call
/// reaches the raster at once, under the GDI lock.
DWORD GdiSetBatchLimit(DWORD limit);
DWORD GdiGetBatchLimit();
