// File handles shared by the file, pipe and process calls.
#pragma once

#include "platform/fileapi.h"

namespace mrv
{
/// Makes a file handle that owns the descriptor.
HANDLE NewFileHandle(int fd);
/// The descriptor behind a file handle, or -1 (ERROR_INVALID_HANDLE set).
int FileDescriptor(HANDLE file);
/// Closes a file handle; false when it is none.
bool CloseFileHandle(HANDLE file);
/// Closes a file-mapping handle; false when it is none.
bool CloseMappingHandle(HANDLE mapping);
/// The last error for an errno value.
DWORD ErrorFromErrno(int error);
} // namespace mrv
