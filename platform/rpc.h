// The RPC run time's identifiers: new version-4 UUIDs from the system's
// random source and their Win32 string form
// ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case hex).
#pragma once

#include "platform/windef.h"

typedef LONG RPC_STATUS;
#define RPC_S_OK 0
#define RPC_S_OUT_OF_MEMORY 14
#define RPC_S_UUID_LOCAL_ONLY 1824
#define RPC_S_UUID_NO_ADDRESS 1739
#define RPC_S_INVALID_ARG 87

typedef struct _GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, UUID;

typedef unsigned char* RPC_CSTR;

/// A new random identifier (version 4, variant 10); RPC_S_UUID_NO_ADDRESS
/// when the system's random source gives nothing.
RPC_STATUS UuidCreate(UUID* uuid);
/// The identifier's string form, allocated for RpcStringFreeA.
RPC_STATUS UuidToStringA(const UUID* uuid, RPC_CSTR* string);
/// Frees a string of UuidToStringA and clears the pointer.
RPC_STATUS RpcStringFreeA(RPC_CSTR* string);
