// Children that run what came from outside (a plant script), confined.
//
// The starting side keeps such a child in a process group of its own,
// which it ends whole, bounds its memory and watches what it holds. The
// child confines itself once it has loaded what it needs: from then on the
// calls by which a program reaches beyond itself end it with a report, its
// opens for writing fail, and where the kernel offers it only the folders
// and files it names may be read.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <vector>

/// Creation flag of CreateProcessA (platform/processes.h): the child leads
/// a process group of its own, which MrvEndProcessGroup ends whole.
#define MRV_OWN_PROCESS_GROUP 0x40000000u

/// Kills the child's whole process group and every process it started at
/// once (a kill no process can catch); the child's exit code becomes
/// `exitCode`. Returns at once: wait on the handle for the end. FALSE for a
/// handle that is no process.
BOOL MrvEndProcessGroup(HANDLE process, UINT exitCode);
/// The running processes of the process group that the process `leader`
/// leads (its own id), the leader among them while it runs, in the order
/// of their ids.
std::vector<DWORD> MrvProcessGroup(DWORD leader);
/// Kills what the child started (the processes it and they started, which
/// a confined child keeps as its descendants; where the kernel lists no
/// children, the other members of its process group) but those `spared`;
/// how many it killed. Cheap when there are none.
int MrvEndOtherGroupMembers(HANDLE process, const std::vector<DWORD>& spared);
/// From now on the running child may take at most `bytes` more memory,
/// beside what it holds and MrvRuntimeMemoryMargin: its allocations fail
/// past that. Counted is its data (in builds with a sanitiser, whose
/// runtime reserves vast address space at its start) or else its whole
/// address space. FALSE when it has ended.
BOOL MrvLimitProcessMemory(HANDLE process, std::uint64_t bytes);
/// The bytes the child holds in memory now (its resident set), or this
/// process when `process` is null; 0 when it has ended.
std::uint64_t MrvProcessResidentBytes(HANDLE process);
/// What a program's run-time may take beside what the program asks for: a
/// sanitiser's shadow, red zones and quarantine, thread stacks, arenas.
std::uint64_t MrvRuntimeMemoryMargin();

/// The kinds of call that end a confined process.
enum MrvRefusal
{
    MrvRefusedProgram,    ///< fork, vfork, a clone that is no thread, execve
    MrvRefusedSignal,     ///< a signal to another process
    MrvRefusedConnection, ///< a socket
    MrvRefusedTrace,      ///< tracing or reading another process
    MrvRefusalKinds
};

/// What a process confines itself to.
struct MrvConfinement
{
    /// The folders (with what they hold) and files it may still read where
    /// the kernel offers Landlock; the libraries it has loaded and its own
    /// entries of /proc are added. Names that do not exist are passed over.
    std::vector<std::string> readable;
    /// Whether reads are limited where the kernel offers it (false: as on
    /// a kernel without Landlock).
    bool limitReads = true;
    /// Written whole on `reportDescriptor` when a refused call of that kind
    /// ends the process (at most MrvLongestRefusalReport bytes each); the
    /// process then ends with `refusedExitCode`.
    std::string reports[MrvRefusalKinds];
    int reportDescriptor = -1;
    int refusedExitCode = 4;
};
constexpr size_t MrvLongestRefusalReport = 512;

/// What a confinement got from the kernel.
struct MrvConfined
{
    /// The Landlock version that limits its reads; 0 when the kernel offers
    /// none (or it was not asked for): then reads are not limited.
    int landlock = 0;
    /// What it may read, when limited.
    std::vector<std::string> readable;
    /// False when the process must end without its sanitiser's leak check
    /// (std::_Exit): the check traces the process's threads, which only
    /// Landlock keeps from tracing others.
    bool leakCheckAtExit = true;
};

/// Confines the calling process for good, before it starts threads of its
/// own: it reaps its descendants' orphans, takes no new privileges, keeps
/// no capabilities, filters its system calls (a call of a kind of
/// MrvRefusal waits for a thread of the process that writes its report and
/// ends the process, whatever signals the caller blocked; clone3 answers
/// ENOSYS, so that the C library makes its threads with clone; opens for
/// writing and changes of files, limits, its process group, mounts and the
/// like fail with EACCES or EPERM) and, where offered, limits its reads. A
/// sanitiser's symboliser is started before, since it is a program of its
/// own. False, with the reason, when the filter could not be installed:
/// nothing outside must run then.
bool MrvConfine(const MrvConfinement& rules, MrvConfined& got, std::string& why);
