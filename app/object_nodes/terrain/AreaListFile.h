// Area-list files (*.arl): exactly one persistent pointer to an area
// collection, as the base library writes it, with nothing before or after.
// A list is read whole or not at all: another class anywhere in its frame
// (the collection, its areas, their outlines and contents), more areas or
// bytes than the bounds, or a damaged record frees everything read and
// gives none. Its lengths are in the system's unit, whatever a file read
// before declared.
//
// A file is exactly one persistent pointer record of the base library
// (`opstream::writeStreamablePointer`) to an `AreaCollection`, nothing before or after: the
// collection's version, its areas as pointers in order and its chart; each area its version,
// outline, contents, state, name and page values. A read takes the file whole or not at all: the
// top object must be exactly an `AreaCollection` holding only areas with `Polyangle` outlines and
// `Contents`, at most 4096 areas in at most 64 MiB; anything else (another class, a cut or damaged
// record) frees what was read and gives none.
//
// Taking a list over (`TakeOver`) moves every area of at least two outline points into the
// receiving collection in file order and frees the rest with the list. "Save Area" writes a list of
// one area taken back out of its temporary collection; "Save areas" writes the copies chosen in
// "Select areas to save". The fuzz target `fuzz_area_list` reads bytes as a list and checks that an
// accepted list writes, reads back and writes the same bytes.
#pragma once

#include "scene3d/module/Forward.h"

class CWnd;
class GFile;
class ipstream;
class opstream;

namespace arealist
{
/// The largest file read, and the most areas a list may hold.
inline constexpr long kMaxBytes = 64L * 1024 * 1024;
inline constexpr long kMaxAreas = 4096;
/// An area with fewer outline points is not taken over from a list.
inline constexpr int kMinPoints = 2;

/// The collection's record; false when the stream failed.
bool Write(opstream& os, AreaCollection& areas);
/// Writes the file; false when it cannot be written.
bool Write(const char* path, AreaCollection& areas);
/// One area alone in a list: it is taken out again before the list goes,
/// so it stays where it was.
bool WriteOne(const char* path, Area& area);

/// The caller's collection, or null.
AreaCollection* Read(ipstream& is);
AreaCollection* Read(const char* path);

/// The file box for "*.arl" ("Load Area List" or "Save Area List"); false
/// after Cancel.
bool AskPath(bool open, GFile& file);
/// The file asked for, read; null after Cancel or when it is refused,
/// which is told.
AreaCollection* AskAndRead();
/// A deep copy of the collection in "Select areas to save", then the file
/// asked for: the areas chosen are written to it. Every copy is freed.
bool AskAndSave(const AreaCollection& areas, CWnd* parent);

/// Moves every area of `loaded` that has at least kMinPoints points into
/// `into`, in order, frees the others and then `loaded`; the first area of
/// the file when it was taken, else null.
Area* TakeOver(AreaCollection* loaded, AreaCollection& into);
} // namespace arealist
