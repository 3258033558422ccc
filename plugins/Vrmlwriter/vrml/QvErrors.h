// Where the node library reports what went wrong: one process-wide error
// stream (the standard error stream unless QvLibrary::setErrorStream gave
// another) and the library's own report, "VRML error in <method>(): ...".
#pragma once

#include <cstdarg>
#include <iosfwd>
#include <string>

/// The stream every report of the library goes to.
std::ostream& qvErrorStream();

/// Makes `stream` the library's error stream (null: the standard error
/// stream again) and gives back the one it replaces.
std::ostream* qvSetErrorStream(std::ostream* stream);

/// printf formatting into a message of at most 10,000 characters.
std::string qvFormat(const char* format, std::va_list args);

/// Prints "VRML error in <method>(): <message>" on the error stream.
void reportLibraryError(const char* method, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
