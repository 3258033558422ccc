// Running a function on a stack of its own, on the calling thread: deep
// recursions get room that the thread's own stack does not have.
#pragma once

#include <cstddef>

/// Calls fn(data) on a stack of `size` bytes (reserved, committed as it is
/// touched, with a guard page below it) and returns when fn returns; the
/// thread, its thread-local data and its message queue stay the same. fn
/// must not let an exception out. A thread keeps its stack for the next
/// call; a call made while one runs gets a stack of its own. False, without
/// calling fn, when no stack could be reserved.
bool MrvRunOnOwnStack(size_t size, void (*fn)(void* data), void* data);

/// The bytes of the calling thread's current own stack still free below
/// the caller's frame; 0 when the caller runs on the thread's own stack.
size_t MrvOwnStackLeft();
