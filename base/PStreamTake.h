// Taking, for the caller, an object that an object stream built from a
// pointer that did not own it.
#pragma once

class ipstream;
class GStreamable;

/// Takes the object for the caller as an owning pointer of the stream
/// would: an owning pointer to it that comes later is refused, and a failed
/// read leaves the object to the caller. False, and nothing taken, when an
/// owning read of the stream has the object already or the stream did not
/// read it.
bool PStreamTakeObject(ipstream& is, const GStreamable* object);
