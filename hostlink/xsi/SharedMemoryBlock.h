// The named block of shared memory in which a render request hands its
// parameters to the link's mental ray shaders, which open it by name. A
// block is made for one request and removed when it closes; the names are
// per user (platform/filemap.h), and a block that someone still holds
// under the name (another request, of this or of another XSI process) is
// not taken over: Create then fails and the request is refused.
#pragma once

#include "platform/filemap.h"

#include <cstdint>

class SharedMemoryBlock
{
public:
    SharedMemoryBlock() { Reset(); }
    ~SharedMemoryBlock() { Close(); }
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    /// Forgets the handle and the view without releasing them.
    void Reset();
    /// Makes the block and maps all of it for reading and writing; false
    /// when it cannot be made, is held already, or cannot be mapped (the
    /// handle then stays until Close).
    bool Create(const char* name, std::uint32_t size);
    void* View() const { return m_view; }
    /// The bytes of the view; 0 when none is mapped.
    std::uint32_t Size() const { return m_view ? m_size : 0; }
    /// Unmaps the view and closes the handle when one is held.
    void Close();

private:
    HANDLE m_mapping;
    void* m_view;
    std::uint32_t m_size;
};
