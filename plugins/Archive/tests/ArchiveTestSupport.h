// What the archive tests count in a folder.
#pragma once

#include <cstddef>
#include <filesystem>

namespace archivetest
{
/// The regular files in the folder and below it.
inline size_t FilesBelow(const std::filesystem::path& folder)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}
} // namespace archivetest
