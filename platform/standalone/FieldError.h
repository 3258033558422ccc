// The text of an error about one field of stored or sent data, naming the
// field and the value found there:
//
//   mrv::FieldError("CMessageArchive", "count", 70000, "does not fit the message")
//   // "CMessageArchive: count 70000 does not fit the message"
//
// The readers of our own streams and of the link throw it in their own
// exceptions (InvalidPStream_Exception, comm::ESceneException). Texts the
// program is given word for word keep their words; this is for our own.
// Header-only on the standard library, so that the link's library, which
// links none of ours, words its errors as the streams do.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace mrv
{
/// A value as an error shows it: a number in decimal (a byte as a number,
/// not a character), a text in quotes.
template <class T> std::string FieldValueText(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_enum_v<T>)
        return std::to_string(+static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(+value);
    else if constexpr (std::is_floating_point_v<T>)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", double(value));
        return text;
    }
    else
        return "\"" + std::string(std::string_view(value)) + "\"";
}

/// "<where>: <field> <value> <rule>"; without `where`, from the field on.
template <class T>
std::string FieldError(std::string_view where, std::string_view field, const T& value,
                       std::string_view rule)
{
    std::string text;
    if (!where.empty())
        text.append(where).append(": ");
    text.append(field).append(" ").append(FieldValueText(value));
    if (!rule.empty())
        text.append(" ").append(rule);
    return text;
}
} // namespace mrv
