// System queries.
#include "platform/sysinfo.h"
#include "platform/kernel.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_SYSINFO_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The nested test keeps __has_feature(...) away from compilers that do not define it and could not
// parse the expression.
#define MRV_SYSINFO_SANITIZED_HEAP 1
#endif
#endif
#ifdef MRV_SYSINFO_SANITIZED_HEAP
// The sanitizer runtimes' own count (every compiler's runtime has it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <pwd.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{

/// The processors an affinity mask names.
constexpr int kMaskBits = int(sizeof(DWORD_PTR) * 8);

/// The first processors of a set as a mask.
DWORD_PTR MaskOf(const cpu_set_t& set)
{
    // Bit i stands for processor i, so processors 0 and 2 give 5. Processors numbered beyond the
    // width of the mask are left out.
    DWORD_PTR mask = 0;
    for (int i = 0; i < kMaskBits; ++i)
        if (CPU_ISSET(i, &set))
            mask |= DWORD_PTR(1) << i;
    return mask;
}

// Counts the processors this thread may run on, not those installed: an affinity of 0 and 2 gives
// a count of 2 and a mask of 5. The count covers the whole set, so on large machines it can exceed
// the number of bits in the mask. The mask pointer must not be null.
DWORD ProcessorCount(DWORD_PTR* mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    DWORD count = 0;
    *mask = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
    {
        count = DWORD(CPU_COUNT(&set));
        *mask = MaskOf(set);
    }
    if (count == 0)
    {
        // If the affinity is not available, the online processors are taken as numbered from 0:
        // four give the mask 0xF. The full-width case is handled apart because shifting by the
        // width of the type is undefined. The count is never less than 1.
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        count = n > 0 ? DWORD(n) : 1;
        *mask = count >= DWORD(kMaskBits) ? ~DWORD_PTR(0) : (DWORD_PTR(1) << count) - 1;
    }
    return count;
}

// Matters where SIZE_T has 32 bits: 8 GB then reads as the largest value instead of wrapping to 0.
SIZE_T Clamp(unsigned long long value)
{
    return SIZE_T(std::min<unsigned long long>(value, std::numeric_limits<SIZE_T>::max()));
}

constexpr DWORD kDefaultBatchLimit = 20;
// One limit per thread, so a change in one thread is not seen in another.
thread_local DWORD t_batchLimit = kDefaultBatchLimit;

} // namespace

DWORD GetVersion()
{
    // Windows 10 (10.0), build 19041 in the high word.
    constexpr DWORD kVersionMajor = 10, kVersionMinor = 0, kVersionBuild = 19041;
    // The major version is in the lowest byte and the minor in the next, which makes the result
    // 0x4A61000A.
    return kVersionMajor | (kVersionMinor << 8) | (kVersionBuild << 16);
}

// Returns the mask that was in force before, or 0 on failure with the last error set. Only the
// handle GetCurrentThread gives is accepted, since every call below works on the calling thread.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (thread != GetCurrentThread() || sched_getaffinity(0, sizeof set, &set) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Taken before the set is emptied and reused for the new mask.
    const DWORD_PTR before = MaskOf(set);
    // Without this, the processors read above would stay in the set and the new mask could only
    // add to them.
    CPU_ZERO(&set);
    for (int i = 0; i < kMaskBits; ++i)
        if (mask & (DWORD_PTR(1) << i))
            CPU_SET(i, &set);
    // The calling thread's own mask; the processes it starts inherit it.
    if (mask == 0 || sched_setaffinity(0, sizeof set, &set) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return before;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    // Fields not assigned below therefore read as zero.
    std::memset(info, 0, sizeof *info);
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__i386__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? DWORD(page) : 4096;
    info->dwAllocationGranularity = 65536;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    // In a 64-bit build this leaves 47 one bits, 0x7FFFFFFFFFFF.
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(~uintptr_t(0) >> 17);
    // Count and mask come from the same call, so they describe the same affinity.
    info->dwNumberOfProcessors = ProcessorCount(&info->dwActiveProcessorMask);
    info->wProcessorLevel = 6;
}

// If the system query fails, the physical and page file fields stay zero, while the length and the
// virtual sizes are still filled in.
void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    // The struct keyword is required: a function of the same name would otherwise hide the type.
    struct sysinfo si
    {
    };
    if (sysinfo(&si) == 0)
    {
        // The kernel reports sizes in multiples of mem_unit bytes; a unit of zero is read as 1 so
        // that the products do not vanish.
        unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
        unsigned long long total = si.totalram * unit;
        unsigned long long avail = (si.freeram + si.bufferram) * unit;
        status->dwTotalPhys = Clamp(total);
        status->dwAvailPhys = Clamp(std::min(avail, total));
        status->dwTotalPageFile = Clamp(total + si.totalswap * unit);
        status->dwAvailPageFile = Clamp(std::min(avail, total) + si.freeswap * unit);
        // The percentage in use: with 2000 of 8000 available it is 100 - 25 = 75. The cap on avail
        // keeps the subtraction from going below zero, and a total of zero is not divided by.
        status->dwMemoryLoad = total ? DWORD(100 - std::min(avail, total) * 100 / total) : 0;
    }
    status->dwTotalVirtual = Clamp(~uintptr_t(0) >> 17);
    status->dwAvailVirtual = status->dwTotalVirtual;
}

SIZE_T MrvHeapBytesInUse()
{
#ifdef MRV_SYSINFO_SANITIZED_HEAP
    // The sanitizer's heap stands in for the C library's.
    return SIZE_T(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    // Large blocks that the C library maps on their own are counted in hblkhd, not in uordblks, so
    // the sum needs both.
    return SIZE_T(heap.uordblks + heap.hblkhd);
#endif
}

// Counts the processor time of the calling thread, so time spent asleep or waiting does not show.
// Differences are meaningful only between calls on the same thread. A failed clock reads as 0.
double MrvThreadProcessorSeconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL)
{
    if (idAttach == 0 || idAttachTo == 0 || idAttach == idAttachTo)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Returns the limit that applied before. Zero is not stored but restores the default, so a
// following GdiGetBatchLimit answers 20.
DWORD GdiSetBatchLimit(DWORD limit)
{
    DWORD previous = t_batchLimit;
    t_batchLimit = limit ? limit : kDefaultBatchLimit;
    return previous;
}

DWORD GdiGetBatchLimit()
{
    return t_batchLimit;
}

namespace
{

// Copies a name into a caller's buffer; `withZero`: the length reported on
// success counts the terminating zero.
BOOL ReturnName(const std::string& name, LPSTR buffer, LPDWORD size, bool withZero, DWORD error)
{
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null buffer is a question for the size. The answer includes the terminating zero for
    // either caller: "host" needs 5, though on success the reported length is 4 or 5 depending on
    // withZero.
    if (!buffer || *size < name.size() + 1)
    {
        *size = DWORD(name.size() + 1);
        SetLastError(error);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size() + (withZero ? 1 : 0));
    return TRUE;
}

} // namespace

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    char host[256] = {};
    // The last byte is never offered to gethostname and stays zero, so a name cut short is still
    // terminated.
    if (gethostname(host, sizeof host - 1) != 0)
        std::strcpy(host, "localhost");
    std::string name(host);
    // Only the part before the first dot is reported: "box.local" becomes "box". A name that
    // begins with a dot is kept whole rather than cut to nothing.
    std::string::size_type dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return ReturnName(name, buffer, size, false, ERROR_BUFFER_OVERFLOW);
}

// Tries the account database, then the USER variable, then the plain user number, so there is a
// name even for an account without an entry.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    std::string name;
    struct passwd entry;
    struct passwd* found = nullptr;
    char text[1024];
    // A return of 0 with a null result means that no entry exists, so both are checked. The
    // entry's strings lie in the text buffer, which is why the name is copied out of it.
    if (getpwuid_r(geteuid(), &entry, text, sizeof text, &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
    else
        name = std::to_string(unsigned(geteuid()));
    return ReturnName(name, buffer, size, true, ERROR_INSUFFICIENT_BUFFER);
}

// Reads the start time as the kernel gives it, in clock ticks since boot. A process that is
// missing, has ended without being collected, or whose line cannot be read gives FALSE and leaves
// the output untouched. With a null output the call just tells whether the process is running.
BOOL MrvGetProcessStartTime(DWORD processId, ULONGLONG* startTime)
{
    if (processId == 0)
        return FALSE;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%u/stat", unsigned(processId));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return FALSE;
    char text[1024];
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The command name is in parentheses and may hold blanks: count fields
    // from the last ')'. The state is field 3, the start time field 22.
    const char* p = std::strrchr(text, ')');
    if (!p)
        return FALSE;
    ++p;
    // The scan starts just behind field 2. For "7 (a b) S 1" the first pass skips the blank,
    // counts to 3 and finds 'S'.
    int field = 2;
    unsigned long long start = 0;
    bool zombie = false;
    while (*p && field < 22)
    {
        while (*p == ' ')
            ++p;
        ++field;
        // Z and X mark a process that has ended though its entry is still there.
        if (field == 3)
            zombie = (*p == 'Z' || *p == 'X');
        if (field == 22)
            start = std::strtoull(p, nullptr, 10);
        while (*p && *p != ' ')
            ++p;
    }
    // A line that broke off before the start time is refused, as start would still be 0.
    if (field < 22 || zombie)
        return FALSE;
    if (startTime)
        *startTime = start;
    return TRUE;
}
