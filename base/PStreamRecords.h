// Inside the base library: a look at object records without reading them.
#pragma once

class ipstream;
class GString;

/// Reads the head of a pointer or embedded record at the stream's position
/// and gives the class name it records. False (and an empty name) for a
/// null record, a reference or anything that is not a record. The stream
/// is left after the name.
bool PStreamPeekClassName(ipstream& is, GString& name);
