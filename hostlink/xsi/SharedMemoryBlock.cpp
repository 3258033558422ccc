/*
 * Creates a named file mapping backed by the paging file and maps it whole; Close releases the
 * view before the handle.
 */
#include "hostlink/xsi/SharedMemoryBlock.h"

#include "platform/kernel.h"

void SharedMemoryBlock::Reset()
{
    m_mapping = nullptr;
    m_view = nullptr;
    m_size = 0;
}

bool SharedMemoryBlock::Create(const char* name, std::uint32_t size)
{
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (!m_mapping)
        return false;
    // Windows returns a valid handle for an existing name too, so only the last error, read before
    // another call, tells.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        // Another request holds it: its size and its contents are its own.
        CloseHandle(m_mapping);
        m_mapping = nullptr;
        return false;
    }
    m_size = size;
    m_view = MapViewOfFile(m_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
    return m_view != nullptr;
}

void SharedMemoryBlock::Close()
{
    if (m_mapping)
    {
        if (m_view)
            UnmapViewOfFile(m_view);
        CloseHandle(m_mapping);
    }
    Reset();
}
