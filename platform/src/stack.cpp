// Own stacks through ucontext, told to the sanitizers as fibers.
#include "platform/stack.h"

#include <algorithm>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define MRV_ASAN_FIBERS 1
#endif
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define MRV_TSAN_FIBERS 1
#endif

namespace
{
struct Mapping
{
    char* base = nullptr;
    size_t size = 0;
};

/// A switch to one own stack and back.
struct Switch
{
    void (*fn)(void*);
    void* data;
    ucontext_t caller;
    ucontext_t callee;
    Mapping stack;
    Switch* outer;
    void* fakeStack = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
    void* callerFiber = nullptr;
    void* fiber = nullptr;
};

thread_local Switch* tCurrent = nullptr;

/// The part of a kept stack that stays committed between calls.
const size_t kKeptTop = size_t(1) << 20;

/// The thread's stack kept for the next outermost call.
struct KeptStack
{
    Mapping mapping;
    ~KeptStack()
    {
        if (mapping.base)
            munmap(mapping.base, mapping.size);
    }
};
thread_local KeptStack tKept;

size_t PageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? size_t(page) : 4096;
}

Mapping Reserve(size_t size)
{
    const size_t page = PageSize();
    size = (size + page - 1) / page * page + page;
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return Mapping{};
    mprotect(base, page, PROT_NONE); // the guard page
    return Mapping{static_cast<char*>(base), size};
}

void Trampoline()
{
    Switch* s = tCurrent;
#if MRV_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &s->callerBottom, &s->callerSize);
#endif
    s->fn(s->data);
#if MRV_ASAN_FIBERS
    __sanitizer_start_switch_fiber(nullptr, s->callerBottom, s->callerSize);
#endif
    // Returning resumes the caller through uc_link. ThreadSanitizer is told
    // of the switch back there, not here: this function's own exit must
    // leave the shadow stack of the fiber it entered, not the caller's.
}
} // namespace

bool MrvRunOnOwnStack(size_t size, void (*fn)(void*), void* data)
{
    if (!fn)
        return false;
    const size_t page = PageSize();
    const size_t wanted = (size + page - 1) / page * page + page;
    Switch s{};
    s.fn = fn;
    s.data = data;
    s.outer = tCurrent;
    const bool useKept = !s.outer && tKept.mapping.base && tKept.mapping.size == wanted;
    if (useKept)
        s.stack = tKept.mapping;
    else
        s.stack = Reserve(size);
    if (!s.stack.base)
        return false;
    if (getcontext(&s.callee) != 0)
    {
        if (!useKept)
            munmap(s.stack.base, s.stack.size);
        return false;
    }
#if MRV_ASAN_FIBERS
    // Frames that ended with a switch left their poison behind.
    __asan_unpoison_memory_region(s.stack.base + page, s.stack.size - page);
#endif
    s.callee.uc_stack.ss_sp = s.stack.base + page;
    s.callee.uc_stack.ss_size = s.stack.size - page;
    s.callee.uc_link = &s.caller;
    makecontext(&s.callee, &Trampoline, 0);

    tCurrent = &s;
#if MRV_TSAN_FIBERS
    s.callerFiber = __tsan_get_current_fiber();
    s.fiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(s.fiber, 0);
#endif
#if MRV_ASAN_FIBERS
    __sanitizer_start_switch_fiber(&s.fakeStack, s.stack.base + page, s.stack.size - page);
#endif
    swapcontext(&s.caller, &s.callee);
#if MRV_TSAN_FIBERS
    __tsan_switch_to_fiber(s.callerFiber, 0);
#endif
#if MRV_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(s.fakeStack, nullptr, nullptr);
#endif
#if MRV_TSAN_FIBERS
    __tsan_destroy_fiber(s.fiber);
#endif
    tCurrent = s.outer;

    if (s.outer)
        munmap(s.stack.base, s.stack.size);
    else
    {
        if (!useKept)
        {
            if (tKept.mapping.base)
                munmap(tKept.mapping.base, tKept.mapping.size);
            tKept.mapping = s.stack;
        }
        // What a deep call touched goes back; the top stays for the next.
        const size_t top = std::min(s.stack.size - page, kKeptTop);
        madvise(s.stack.base + page, s.stack.size - page - top, MADV_DONTNEED);
    }
    return true;
}

size_t MrvOwnStackLeft()
{
    const Switch* s = tCurrent;
    if (!s)
        return 0;
    char here = 0;
    const char* low = s->stack.base + PageSize();
    return &here > low ? size_t(&here - low) : 0;
}
