// Which kind of lock LockFileEx (platform/fileapi.h) takes.
#pragma once

/// The kind of lock LockFileEx takes from now on, for the whole process.
/// Both cover the whole file for every handle of every process, and network
/// file systems that lock (NFS version 4) carry both; on a local disk locks
/// of one kind do not see locks of the other, so all the processes that
/// share a file take one kind.
/// - MRV_FILE_LOCKS_FLOCK (the default): the system's whole-file locks,
///   which network clients that lock map to the server's locks.
/// - MRV_FILE_LOCKS_FCNTL: record locks of the open file over all its
///   bytes, which also file systems without whole-file locks carry; an
///   exclusive one needs a handle open for writing (else ERROR_ACCESS_DENIED).
enum MrvFileLockKind
{
    MRV_FILE_LOCKS_FLOCK = 0,
    MRV_FILE_LOCKS_FCNTL = 1
};
/// Returns the kind before.
MrvFileLockKind MrvSetFileLockKind(MrvFileLockKind kind);
/// The kind LockFileEx takes now.
MrvFileLockKind MrvGetFileLockKind();
