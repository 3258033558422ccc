/*
 * Moves whole files between disk and memory. Both functions report a failure only by their result
 * and show no message, so telling the user is left to the caller.
 */
#include "plugins/Lwexchange/lightwave/LWFiles.h"

#include "base/FileSystem.h"

#include <fstream>

bool LightWave::ReadWholeFile(const char* path, std::string& bytes)
{
    // Only a regular file is opened: opening a pipe would wait for a writer.
    if (!FileSystem::IsRegularFile(path ? path : ""))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.clear();
    // In blocks, as the file's size may change while it is read.
    constexpr size_t kBlock = size_t(1) << 20;
    for (;;)
    {
        const size_t had = bytes.size();
        bytes.resize(had + kBlock);
        in.read(&bytes[had], std::streamsize(kBlock));
        // The last block comes back short, which sets the end-of-file and fail bits and ends the
        // loop; the buffer is cut to the bytes that arrived.
        bytes.resize(had + size_t(in.gcount()));
        if (!in)
            break;
    }
    return !in.bad();
}

bool LightWave::WriteWholeFile(const char* path, const void* data, size_t size)
{
    if (!path || !*path)
        return false;
    const std::string temporary = std::string(path) + ".mrv-writing";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(static_cast<const char*>(data), std::streamsize(size));
        // Flushed before the test, so that an error in writing buffered bytes shows before the
        // target is replaced.
        out.flush();
        if (!out)
        {
            out.close();
            FileSystem::Remove(temporary.c_str());
            return false;
        }
    }
    if (FileSystem::Rename(temporary.c_str(), path))
        return true;
    FileSystem::Remove(temporary.c_str());
    return false;
}
