// Shared by the fuzz targets: a scratch folder of the process, files
// written whole, the CRC that seals an outermost object record, the object
// such a record holds, and the checks that such an object survives being
// written again.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GStreamable;

namespace fuzz
{
/// A folder of this process, made on first use and removed at exit.
const std::string& ScratchFolder();
/// Removes everything inside the scratch folder.
void ClearScratch();
/// Writes the bytes as the whole file.
void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);

/// Loads the plug-ins of a list of paths separated by ',' (a fuzz target's
/// MRV_FUZZ_PLUGINS) and keeps them loaded; a plug-in that does not load
/// ends the process with its reason, as the target could not do its work.
/// Their module handles, in the list's order.
std::vector<HINSTANCE> LoadPlugins(const char* paths);

/// Makes the CRC that ends each outermost record of the bytes (one after
/// the other from the start) right again, where the record's header says it
/// stands; stops at a header that does not fit.
void ResealRecords(std::vector<uint8_t>& bytes);
/// The object of the first record of the bytes, resealed first so that the
/// reader sees the damaged content; null when the reader refuses it. The
/// object is the caller's.
GStreamable* ReadResealedObject(const uint8_t* data, size_t size);

/// Whether an object read from the bytes is of the kind a target checks.
using TakesObject = bool (*)(const GStreamable& read);
/// Whether the copy read back after writing `read` again holds the same.
using AlikeObjects = bool (*)(const GStreamable& read, const GStreamable& back);
/// The body of a record target: the object of the bytes (see
/// ReadResealedObject), when `takes` it, is written again and read back;
/// the process traps when that copy cannot be read or is not `alike`.
void CheckObjectRewrite(const uint8_t* data, size_t size, TakesObject takes, AlikeObjects alike);
/// The check of a record target whose reader may settle damaged values once:
/// the object is written, read back as an object of its class, written and
/// read again, and that last copy must write the same record; each reading
/// is at a unit scale of 1, whatever an earlier record left. The process
/// traps otherwise.
void CheckRecordSettles(GStreamable& object);
} // namespace fuzz
