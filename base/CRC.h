// 32-bit cyclic redundancy check.
#pragma once

#include <cstddef>
#include <cstdint>

/// The CRC-32 of ISO 3309 / zlib (polynomial 0xEDB88320, reflected, with
/// the usual inversions). `start` is 0 for a new check, or the result over
/// the bytes before, so that checks can run in pieces:
/// g_mem_CRC32(b, nb, g_mem_CRC32(a, na, 0)) is the check of a then b.
uint32_t g_mem_CRC32(const void* data, size_t length, uint32_t start = 0);
