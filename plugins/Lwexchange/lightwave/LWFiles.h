// Whole files for the LightWave file layer: read into memory, and written
// through a temporary file beside the target that then replaces it, so a
// target is replaced whole or left as it was.
#pragma once

#include <cstddef>
#include <string>

namespace LightWave
{
/// The bytes of a plain file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::string& bytes);
/// Writes the bytes as the file; false (the target unchanged) on failure.
bool WriteWholeFile(const char* path, const void* data, size_t size);
} // namespace LightWave
