// What the scene exchange shares in its work with Maya: names, MEL
// commands and the wait cursor.
#pragma once

#include "hostsdk/maya/include/MStatus.h"

#include <string>

namespace maya
{
/// "[" and "]" dropped, every other character outside a-z, A-Z and 0-9
/// made "_", and "_" put in front of a first character that is neither
/// "_" nor a letter.
std::string mayaNameFromLink(const std::string& name);
/// Every character outside a-z, A-Z and 0-9 made "_".
std::string linkNameFromMaya(const std::string& name);
/// A MEL string literal of the text, quotes, backslashes and line breaks
/// escaped: nothing in it can end the string or start a command.
std::string melString(const std::string& text);
/// printf into a text that grows as needed.
std::string formatCommand(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// "waitCursor -state on;" while it lives, "... off;" at its end.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace maya
