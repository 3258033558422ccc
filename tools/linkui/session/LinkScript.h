// LinkUI without a window: the same requests as lines of a script, for
// tests and batch work. One command a line, blanks part its words, a word
// in double quotes keeps its blanks, a line beginning with "#" is a
// comment; clients are named by their UID, objects by their names in
// their client's list:
//   wait <n> [seconds]        until the session has n clients (30 s)
//   clients                   the session's clients
//   objects <uid>             the client's objects: name, type, parent
//   copy <uid> <name> <uid>   the object (and what lies below it) to the
//                             second client
//   remove <uid> <name>
//   key <uid> <name> <frame>  Set Key Frame of the object at the frame
//   render <uid> <camera> <frame> <width> <height> [depth|shadows|coverage]
//          [file]             every client renders through the camera; the
//                             picture goes to the file (binary PPM)
// Each line is answered by one line, "ok <words>" or "failed <words>"; the
// first failure ends the script, and the last line is "status 0" or
// "status 1".
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace linkui
{
class LinkSession;
struct RenderedPicture;

/// Runs the script over an open session; 0 when every line succeeded.
int RunScript(LinkSession& session, std::istream& script, std::ostream& out);

/// The words of a line; false when a quote is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>& words);

/// Writes the picture as a binary PPM; false when it cannot.
bool WritePicture(const RenderedPicture& picture, const std::string& path);
} // namespace linkui
