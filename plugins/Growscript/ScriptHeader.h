// The header of a script's parameter pages: "KEY=value;" entries in a
// comment of the script text, found by plain substring search, and the
// rewrites that store a page's value into the `PARAMETERS` statement and into
// the page's `DEFAULT` key. Texts (values that stand between double quotes)
// are read and replaced as a whole, whatever "," or ";" they hold.
#pragma once

#include <string>

namespace scriptheader
{
/// The key that ends a page.
inline constexpr const char* kEndPage = "ENDPAGE";

/// The value of the key's first occurrence after `start` (see the header's
/// rules: a key at `start` itself is not found, and only "PAGE=" and
/// "TYPE=" are found beyond the next "ENDPAGE"); `end` receives the
/// position of the ";" that ends it and is left alone when nothing is found.
std::string FieldByName(const std::string& text, const std::string& key, int start, int& end);

/// A value a page may write: anything but a text (a value between double
/// quotes) that holds a double quote itself.
bool IsWritableValue(const std::string& value);

/// Writes the value of the named parameter into the PARAMETERS statement
/// only; `written` receives the value as written (a decimal comma of a
/// number made a point). False, the text as it was, when the name is empty,
/// the value is not writable or the parameter is not found.
bool WriteStatement(std::string& text, const std::string& name, const std::string& value,
                    std::string& written);

/// Writes the value of the named parameter into the PARAMETERS statement
/// (a decimal comma of a number becomes a point) and, when that took
/// place, into its DEFAULT key. False, the text as it was, when the name is
/// empty, the value is not writable or the parameter is not found.
bool SetParameterValue(std::string& text, const std::string& name, const std::string& value,
                       const std::string& suffix);

/// Rewrites the DEFAULT key (with the suffix) of the header entry of the
/// parameter, without the value's quotes; false, the text as it was, when
/// there is none or the value holds a ";", which no header value can.
bool SetNewDefaultValue(std::string& text, const std::string& name, const std::string& value,
                        const std::string& suffix);

/// The current value of the parameter in the text (a text with its
/// quotes), blanks cut at both ends; empty when not found.
std::string RereadParameter(const std::string& text, const std::string& name);

/// The value without one leading and one trailing double quote.
std::string Unquoted(const std::string& value);
} // namespace scriptheader
