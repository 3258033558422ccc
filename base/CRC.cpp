#include "base/CRC.h"

#include <zlib.h>

#include <climits>

uint32_t g_mem_CRC32(const void* data, size_t length, uint32_t start)
{
    if (!data)
        return start;
    const Bytef* p = static_cast<const Bytef*>(data);
    uLong crc = start;
    while (length > 0)
    {
        uInt piece = length > UINT_MAX ? UINT_MAX : uInt(length);
        crc = crc32(crc, p, piece);
        p += piece;
        length -= piece;
    }
    return uint32_t(crc);
}
