// Stored files as today's code writes them: what a stored file becomes
// after one read and one write, and the keeping of new fixtures.
//
// The fixture folder (tests/data/stored) holds, by extension:
//   .rec    an object record (a pointer record, as projects hold them)
//   .mrv    a project of the scene document
//   .job    a render job file
//   .zbuf   a depth buffer's stream; .pzbuf the pyramidal one's;
//   .zpack  a depth buffer's packed form
//   .out    beside a file whose bytes today's code does not write back as
//           they are: the bytes it writes after one read
//   drifting.txt  the files whose written-back bytes change again when
//           they are read and written once more (one name a line)
//
// The fixtures are written only when MRV_WRITE_STORED names a folder
// (scripts/write-stored-files.sh): the record tests keep the records of
// the versions they build, and StoredFilesWriter writes the rest.
#pragma once

#include <functional>
#include <string>

class opstream;

namespace storedfiles
{
/// The fixture's list of files that do not come to rest after one read.
extern const char* const kDriftingList;

/// The folder MRV_WRITE_STORED names; empty when fixtures are not written.
std::string FolderToWrite();

/// The kind of stored file a name has (its extension), or null for a name
/// no reader here takes.
const char* KindOf(const std::string& name);

/// The bytes today's writer makes after today's reader read `bytes` as
/// the stored file `name` is; false with the reason in `error` when the
/// reader refuses them or leaves some unread.
bool WriteBack(const std::string& name, const std::string& bytes, std::string& written,
               std::string& error);

/// Keeps `bytes` as the stored file `name` in the folder to write, and
/// `<stem>.out` when they are not written back as they are; names it in
/// the drifting list when what is written back changes again. Nothing
/// when no folder is to be written.
void Keep(const std::string& name, const std::string& bytes);

/// Keeps `<stem>.rec`: a record of the class recorded as `className`
/// whose body `body` writes.
void KeepRecord(const std::string& stem, const char* className,
                const std::function<void(opstream&)>& body);
} // namespace storedfiles
