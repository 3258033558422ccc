/*
 * Makes random UUIDs from the kernel's random source and formats them as text. The text is an
 * array from new[] that passes to the caller, who gives it back through RpcStringFreeA so that
 * delete[] matches.
 */
#include "platform/rpc.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (!uuid)
        return RPC_S_INVALID_ARG;
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes)
    {
        // May return fewer bytes than asked or be interrupted by a signal, so the loop continues
        // from got.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return RPC_S_UUID_NO_ADDRESS;
        got += size_t(n);
    }
    // Keeps the low four bits: 0xAB becomes 0x4B.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80); // variant 10
    // Takes the bytes high first, so the printed digits follow their order in the array.
    uuid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) |
                  DWORD(bytes[3]);
    uuid->Data2 = WORD((bytes[4] << 8) | bytes[5]);
    uuid->Data3 = WORD((bytes[6] << 8) | bytes[7]);
    std::memcpy(uuid->Data4, bytes + 8, 8);
    return RPC_S_OK;
}

RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* string)
{
    if (!uuid || !string)
        return RPC_S_INVALID_ARG;
    // 32 hex digits and 4 hyphens; the terminator is added below.
    constexpr size_t kLength = 36;
    auto* text = new (std::nothrow) unsigned char[kLength + 1];
    if (!text)
        return RPC_S_OUT_OF_MEMORY;
    const BYTE* d = uuid->Data4;
    std::snprintf(reinterpret_cast<char*>(text), kLength + 1,
                  "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(uuid->Data1),
                  unsigned(uuid->Data2), unsigned(uuid->Data3), d[0], d[1], d[2], d[3], d[4], d[5],
                  d[6], d[7]);
    *string = text;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(RPC_CSTR* string)
{
    if (!string)
        return RPC_S_INVALID_ARG;
    delete[] * string;
    *string = nullptr;
    return RPC_S_OK;
}
