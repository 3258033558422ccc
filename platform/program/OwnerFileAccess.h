// The tests' view of file modes as an ordinary user has it: while one
// lives, the calling thread opens files as their modes allow and no more,
// without the override an administrator's process has (so a read-only file
// cannot be opened for writing even by root). Other threads keep theirs,
// and a thread without the override runs as it did.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mrvtest
{
class OwnerFileAccess
{
public:
    OwnerFileAccess()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~OwnerFileAccess()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    OwnerFileAccess(const OwnerFileAccess&) = delete;
    OwnerFileAccess& operator=(const OwnerFileAccess&) = delete;

private:
    // Pid 0: the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
} // namespace mrvtest
