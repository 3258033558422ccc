#include "LWFiles.h"

#include "base/FileSystem.h"

#include <fstream>
#include <iterator>

bool LightWave::ReadWholeFile(const char* path, std::string& bytes)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in || !FileSystem::IsRegularFile(path ? path : ""))
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
