// A process confining itself: no new privileges, no capabilities, Landlock
// where the kernel offers it, and a seccomp filter (libseccomp).
#include "platform/sandbox.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_SANDBOX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MRV_SANDBOX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MRV_SANDBOX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRV_SANDBOX_LEAK_CHECKED 1
#endif
#endif

#ifdef MRV_SANDBOX_SANITIZED
// The sanitisers' symboliser is a program: it is started before the
// filter refuses programs, by one symbolisation.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size)
    __attribute__((weak));
#endif

namespace
{
// ---- Landlock, through its system calls (its layout is the kernel's) ----

constexpr uint32_t kLandlockVersion = 1u << 0; // LANDLOCK_CREATE_RULESET_VERSION
constexpr int kLandlockPathBeneath = 1;        // LANDLOCK_RULE_PATH_BENEATH
constexpr uint64_t kLandlockReadFile = 1ull << 2;
constexpr uint64_t kLandlockReadDir = 1ull << 3;
/// The file rights of each version: 13 in the first, then REFER (2),
/// TRUNCATE (3) and IOCTL_DEV (5).
constexpr uint64_t kLandlockFirstRights = (1ull << 13) - 1;
constexpr uint64_t kLandlockRefer = 1ull << 13;
constexpr uint64_t kLandlockTruncate = 1ull << 14;
constexpr uint64_t kLandlockIoctlDev = 1ull << 15;
/// TCP binding and connecting (version 4).
constexpr uint64_t kLandlockTcp = 3;
/// Abstract sockets and signals outside the domain (version 6).
constexpr uint64_t kLandlockScopes = 3;

struct LandlockRuleset
{
    uint64_t handledFs;
    uint64_t handledNet;
    uint64_t scoped;
};

struct __attribute__((packed)) LandlockPathBeneath
{
    uint64_t allowed;
    int32_t parent;
};

#ifdef SYS_landlock_create_ruleset
constexpr long kLandlockCreate = SYS_landlock_create_ruleset;
constexpr long kLandlockAddRule = SYS_landlock_add_rule;
constexpr long kLandlockRestrict = SYS_landlock_restrict_self;
#else
constexpr long kLandlockCreate = 444;
constexpr long kLandlockAddRule = 445;
constexpr long kLandlockRestrict = 446;
#endif

int LandlockVersion()
{
    const long version = ::syscall(kLandlockCreate, nullptr, 0, kLandlockVersion);
    return version > 0 ? int(version) : 0;
}

/// The files the process has mapped: its program and libraries.
std::set<std::string> LoadedFiles()
{
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        std::string path = line.substr(slash);
        const char* const deleted = " (deleted)";
        if (path.size() > std::strlen(deleted) &&
            path.compare(path.size() - std::strlen(deleted), std::string::npos, deleted) == 0)
            continue;
        files.insert(path);
    }
    return files;
}

/// Limits reads to the named folders and files; the version applied, 0
/// when the kernel offers none.
int LimitReads(const std::vector<std::string>& named, std::vector<std::string>& allowed,
               std::string& why)
{
    const int version = LandlockVersion();
    if (version == 0)
        return 0;
    uint64_t rights = kLandlockFirstRights;
    if (version >= 2)
        rights |= kLandlockRefer;
    if (version >= 3)
        rights |= kLandlockTruncate;
    if (version >= 5)
        rights |= kLandlockIoctlDev;
    LandlockRuleset ruleset{rights, version >= 4 ? kLandlockTcp : 0,
                            version >= 6 ? kLandlockScopes : 0};
    const size_t size = version >= 6   ? sizeof ruleset
                        : version >= 4 ? offsetof(LandlockRuleset, scoped)
                                       : offsetof(LandlockRuleset, handledNet);
    const int fd = int(::syscall(kLandlockCreate, &ruleset, size, 0u));
    if (fd < 0)
    {
        why = std::string("no Landlock rule set: ") + std::strerror(errno);
        return -1;
    }
    std::set<std::string> paths(named.begin(), named.end());
    const std::set<std::string> loaded = LoadedFiles();
    paths.insert(loaded.begin(), loaded.end());
    // Its own entries (the sanitisers' leak check lists its threads there).
    paths.insert("/proc/self");
    for (const std::string& path : paths)
    {
        const int at = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        struct stat st;
        if (at < 0)
            continue;
        if (::fstat(at, &st) == 0)
        {
            LandlockPathBeneath rule{
                S_ISDIR(st.st_mode) ? kLandlockReadFile | kLandlockReadDir : kLandlockReadFile, at};
            if (::syscall(kLandlockAddRule, fd, kLandlockPathBeneath, &rule, 0u) == 0)
                allowed.push_back(path);
        }
        ::close(at);
    }
    const bool restricted = ::syscall(kLandlockRestrict, fd, 0u) == 0;
    const int error = errno;
    ::close(fd);
    if (!restricted)
    {
        why = std::string("Landlock refused: ") + std::strerror(error);
        return -1;
    }
    return version;
}

// ---- capabilities ----

/// A process of the super-user keeps its user, not its powers.
void DropCapabilities()
{
    for (int cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
}

// ---- the refused calls' reports ----

// A refused call waits in the kernel for the process's watch, a thread of
// its own that writes the report of the call's kind and ends the process:
// whatever signals the caller blocked (the C library blocks them all while
// it starts a program) and whatever handlers it set.
struct Report
{
    char bytes[MrvLongestRefusalReport];
    size_t length = 0;
};
Report gReports[MrvRefusalKinds];
int gReportDescriptor = -1;
int gRefusedExitCode = 4;

// The watch's notice, made before it starts, kept for the process's life.
seccomp_notif* gNotice = nullptr;
seccomp_notif_resp* gNoticeResponse = nullptr;

struct RefusedCall
{
    int call;
    MrvRefusal kind;
};
constexpr size_t kMostRefused = 32;
RefusedCall gRefused[kMostRefused];
size_t gRefusedCount = 0;

/// Writes the report of the call's kind and ends the process. Raw system
/// calls: the caller may hold a sanitiser's locks, which its wrappers of
/// the C library's calls would take.
[[noreturn]] void EndRefused(int call)
{
    MrvRefusal kind = MrvRefusedProgram;
    for (size_t i = 0; i < gRefusedCount; ++i)
        if (gRefused[i].call == call)
            kind = gRefused[i].kind;
    const Report& report = gReports[kind];
    size_t done = 0;
    while (gReportDescriptor >= 0 && done < report.length)
    {
        const long n =
            ::syscall(SYS_write, gReportDescriptor, report.bytes + done, report.length - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
    ::syscall(SYS_exit_group, gRefusedExitCode);
    __builtin_unreachable();
}

/// The watch: waits for the first refused call. Should its listener go
/// (a script closed it), the process ends too. It allocates nothing: the
/// caller may hold the C library's locks of its heap (fork takes them).
void WatchRefusedCalls(int listener, seccomp_notif* request)
{
    for (;;)
    {
        const int r = seccomp_notify_receive(listener, request);
        if (r == 0)
            EndRefused(request->data.nr);
        if (r != -EINTR && r != -ENOENT)
            ::syscall(SYS_exit_group, gRefusedExitCode);
    }
}

bool InstallReports(const MrvConfinement& rules, std::string& why)
{
    for (int kind = 0; kind < MrvRefusalKinds; ++kind)
    {
        const std::string& text = rules.reports[kind];
        if (text.size() > MrvLongestRefusalReport)
        {
            why = "a report is too long";
            return false;
        }
        std::memcpy(gReports[kind].bytes, text.data(), text.size());
        gReports[kind].length = text.size();
    }
    gReportDescriptor = rules.reportDescriptor;
    gRefusedExitCode = rules.refusedExitCode;
    return true;
}

// ---- the filter ----

class Filter
{
public:
    Filter() : m_context(seccomp_init(SCMP_ACT_ALLOW)) {}
    ~Filter()
    {
        if (m_context)
            seccomp_release(m_context);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    /// A call that ends the process with the report of `kind`.
    void trap(int call, MrvRefusal kind, std::initializer_list<scmp_arg_cmp> when = {})
    {
        add(SCMP_ACT_NOTIFY, call, when, true);
        bool known = false;
        for (size_t i = 0; i < gRefusedCount; ++i)
            known = known || gRefused[i].call == call;
        if (!known && gRefusedCount < kMostRefused)
            gRefused[gRefusedCount++] = RefusedCall{call, kind};
    }
    /// A call that fails with `error`; `needed` when the filter is no use
    /// without it (a call the installed library does not know is passed
    /// over otherwise).
    void refuse(int call, int error, std::initializer_list<scmp_arg_cmp> when = {},
                bool needed = false)
    {
        add(SCMP_ACT_ERRNO(uint32_t(error)), call, when, needed);
    }
    bool install(std::string& why)
    {
        if (!m_context)
            why = "no filter";
        else if (!m_failed.empty())
            why = "the filter of " + m_failed + " was not accepted";
        else if (seccomp_attr_set(m_context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0 ||
                 seccomp_attr_set(m_context, SCMP_FLTATR_CTL_NNP, 1) != 0 ||
                 seccomp_attr_set(m_context, SCMP_FLTATR_CTL_TSYNC, 1) != 0)
            why = "the filter's attributes were not accepted";
        else if (const int r = seccomp_load(m_context); r != 0)
            why = std::string("the filter was not installed: ") + std::strerror(-r);
        else if (const int listener = seccomp_notify_fd(m_context); listener < 0)
            why = "the filter has no listener";
        else if (!gNotice && seccomp_notify_alloc(&gNotice, &gNoticeResponse) != 0)
            why = "no room for the filter's notices";
        else
        {
            std::thread([listener] { WatchRefusedCalls(listener, gNotice); }).detach();
            return true;
        }
        return false;
    }

private:
    void add(uint32_t action, int call, std::initializer_list<scmp_arg_cmp> when, bool needed)
    {
        if (!m_context)
            return;
        const int r = seccomp_rule_add_array(m_context, action, call, unsigned(when.size()),
                                             when.size() ? when.begin() : nullptr);
        if (r != 0 && needed && m_failed.empty())
        {
            char* name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
            m_failed = name ? name : std::to_string(call);
            std::free(name);
        }
    }

    scmp_filter_ctx m_context;
    std::string m_failed;
};

/// Starting programs: fork, vfork, execve, and a clone that makes no
/// thread. The leak checker of a sanitised build stops the threads for its
/// check with a clone of its own (the process's memory, untraced, no
/// signal at its end), which stays allowed.
void RefuseStartingPrograms(Filter& f)
{
    f.trap(SCMP_SYS(fork), MrvRefusedProgram);
    f.trap(SCMP_SYS(vfork), MrvRefusedProgram);
    f.trap(SCMP_SYS(execve), MrvRefusedProgram);
    f.trap(SCMP_SYS(execveat), MrvRefusedProgram);
#ifdef MRV_SANDBOX_LEAK_CHECKED
    f.trap(SCMP_SYS(clone), MrvRefusedProgram,
           {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD | CLONE_VM, 0)});
    f.trap(SCMP_SYS(clone), MrvRefusedProgram,
           {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD | CLONE_UNTRACED, 0)});
    f.trap(SCMP_SYS(clone), MrvRefusedProgram,
           {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD | CSIGNAL, SIGCHLD)});
#else
    f.trap(SCMP_SYS(clone), MrvRefusedProgram, {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
#endif
    // Its flags lie in memory the filter cannot read: the C library then
    // falls back to clone.
    f.refuse(SCMP_SYS(clone3), ENOSYS, {}, true);
}

/// Signals to other processes; the process signals itself and its threads.
void RefuseSignals(Filter& f, scmp_datum_t self)
{
    for (const int call :
         {SCMP_SYS(kill), SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo),
          SCMP_SYS(rt_tgsigqueueinfo), SCMP_SYS(pidfd_open)})
        f.trap(call, MrvRefusedSignal, {SCMP_A0(SCMP_CMP_NE, self)});
    f.trap(SCMP_SYS(pidfd_send_signal), MrvRefusedSignal);
}

/// Sockets: a confined process talks to no one but through its pipes.
void RefuseConnections(Filter& f)
{
    f.trap(SCMP_SYS(socket), MrvRefusedConnection);
}

/// Tracing or reading other processes. The leak checker traces the
/// process's own threads; Landlock keeps tracing within the process's
/// domain, so with it tracing stays allowed in a leak-checked build.
void RefuseTracing(Filter& f, bool leakCheckTraces)
{
    if (!leakCheckTraces)
        f.trap(SCMP_SYS(ptrace), MrvRefusedTrace);
    f.trap(SCMP_SYS(process_vm_readv), MrvRefusedTrace);
    f.trap(SCMP_SYS(process_vm_writev), MrvRefusedTrace);
    f.trap(SCMP_SYS(pidfd_getfd), MrvRefusedTrace);
    f.refuse(SCMP_SYS(kcmp), EPERM);
}

/// Opens for writing, and every change of a file's name, contents or
/// attributes by its name.
void RefuseWriting(Filter& f)
{
    for (const int bit : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC})
    {
        const scmp_datum_t mask = scmp_datum_t(bit);
        f.refuse(SCMP_SYS(open), EACCES, {SCMP_A1(SCMP_CMP_MASKED_EQ, mask, mask)}, true);
        f.refuse(SCMP_SYS(openat), EACCES, {SCMP_A2(SCMP_CMP_MASKED_EQ, mask, mask)}, true);
    }
    f.refuse(SCMP_SYS(creat), EACCES, {}, true);
    // Its flags lie in memory the filter cannot read.
    f.refuse(SCMP_SYS(openat2), ENOSYS);
    for (const int call : {SCMP_SYS(unlink),       SCMP_SYS(unlinkat),    SCMP_SYS(rename),
                           SCMP_SYS(renameat),     SCMP_SYS(renameat2),   SCMP_SYS(mkdir),
                           SCMP_SYS(mkdirat),      SCMP_SYS(rmdir),       SCMP_SYS(link),
                           SCMP_SYS(linkat),       SCMP_SYS(symlink),     SCMP_SYS(symlinkat),
                           SCMP_SYS(mknod),        SCMP_SYS(mknodat),     SCMP_SYS(chmod),
                           SCMP_SYS(fchmod),       SCMP_SYS(fchmodat),    SCMP_SYS(chown),
                           SCMP_SYS(fchown),       SCMP_SYS(lchown),      SCMP_SYS(fchownat),
                           SCMP_SYS(truncate),     SCMP_SYS(utime),       SCMP_SYS(utimes),
                           SCMP_SYS(utimensat),    SCMP_SYS(futimesat),   SCMP_SYS(setxattr),
                           SCMP_SYS(lsetxattr),    SCMP_SYS(fsetxattr),   SCMP_SYS(removexattr),
                           SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr)})
        f.refuse(call, EACCES);
#ifdef __NR_fchmodat2
    f.refuse(SCMP_SYS(fchmodat2), EACCES);
#endif
}

/// What concerns the system rather than the process: limits, its group,
/// mounts, name spaces, modules, the clock, the kernel's log and keys,
/// terminals' input, and the ring of submissions, which makes calls the
/// filter does not see.
void RefuseSystemCalls(Filter& f)
{
    f.refuse(SCMP_SYS(setrlimit), EPERM, {}, true);
    // Its process group and session are those it is ended with.
    f.refuse(SCMP_SYS(setsid), EPERM, {}, true);
    f.refuse(SCMP_SYS(setpgid), EPERM, {}, true);
    f.refuse(SCMP_SYS(prlimit64), EPERM, {SCMP_A2(SCMP_CMP_NE, 0)}, true);
    f.refuse(SCMP_SYS(ioctl), EPERM, {SCMP_A1(SCMP_CMP_EQ, TIOCSTI)});
    for (const int call :
         {SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)})
        f.refuse(call, ENOSYS, {}, true);
    for (const int call : {SCMP_SYS(mount),
                           SCMP_SYS(umount2),
                           SCMP_SYS(pivot_root),
                           SCMP_SYS(chroot),
                           SCMP_SYS(unshare),
                           SCMP_SYS(setns),
                           SCMP_SYS(swapon),
                           SCMP_SYS(swapoff),
                           SCMP_SYS(reboot),
                           SCMP_SYS(kexec_load),
                           SCMP_SYS(kexec_file_load),
                           SCMP_SYS(init_module),
                           SCMP_SYS(finit_module),
                           SCMP_SYS(delete_module),
                           SCMP_SYS(sethostname),
                           SCMP_SYS(setdomainname),
                           SCMP_SYS(settimeofday),
                           SCMP_SYS(clock_settime),
                           SCMP_SYS(clock_adjtime),
                           SCMP_SYS(adjtimex),
                           SCMP_SYS(iopl),
                           SCMP_SYS(ioperm),
                           SCMP_SYS(quotactl),
                           SCMP_SYS(quotactl_fd),
                           SCMP_SYS(bpf),
                           SCMP_SYS(perf_event_open),
                           SCMP_SYS(userfaultfd),
                           SCMP_SYS(keyctl),
                           SCMP_SYS(add_key),
                           SCMP_SYS(request_key),
                           SCMP_SYS(syslog),
                           SCMP_SYS(open_by_handle_at),
                           SCMP_SYS(name_to_handle_at),
                           SCMP_SYS(fanotify_init),
                           SCMP_SYS(lookup_dcookie),
                           SCMP_SYS(mount_setattr),
                           SCMP_SYS(fsopen),
                           SCMP_SYS(fsconfig),
                           SCMP_SYS(fsmount),
                           SCMP_SYS(fspick),
                           SCMP_SYS(move_mount),
                           SCMP_SYS(open_tree),
                           SCMP_SYS(acct),
                           SCMP_SYS(uselib),
                           SCMP_SYS(vhangup),
                           SCMP_SYS(process_madvise)})
        f.refuse(call, EPERM);
}

} // namespace

bool MrvConfine(const MrvConfinement& rules, MrvConfined& got, std::string& why)
{
    got = MrvConfined();
#ifdef MRV_SANDBOX_SANITIZED
    if (__sanitizer_symbolize_pc)
    {
        char name[64];
        __sanitizer_symbolize_pc(__builtin_return_address(0), "%f", name, sizeof name);
    }
#endif
    // An orphan of what it started stays its descendant.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    {
        why = std::string("no_new_privs refused: ") + std::strerror(errno);
        return false;
    }
    if (rules.limitReads)
    {
        const int version = LimitReads(rules.readable, got.readable, why);
        if (version < 0)
            return false;
        got.landlock = version;
    }
    DropCapabilities();
    if (!InstallReports(rules, why))
        return false;
    Filter filter;
    RefuseStartingPrograms(filter);
    RefuseSignals(filter, scmp_datum_t(::getpid()));
    RefuseConnections(filter);
#ifdef MRV_SANDBOX_LEAK_CHECKED
    RefuseTracing(filter, got.landlock > 0);
    got.leakCheckAtExit = got.landlock > 0;
#else
    RefuseTracing(filter, false);
#endif
    RefuseWriting(filter);
    RefuseSystemCalls(filter);
    return filter.install(why);
}
