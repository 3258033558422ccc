/*
 * Reads and rewrites values in a script's text by searching for positions, without parsing the
 * language. FieldByName reads the header's page entries, while WriteStatement and
 * SetNewDefaultValue store a value in the statement and in the header; SetParameterValue calls
 * them in that order. OldValueSpan decides where a statement's value begins and ends, for reading
 * as well as writing. Both writers finish their checks before they change the text, so a failure
 * leaves it as it was.
 */
#include "plugins/Growscript/ScriptHeader.h"

namespace scriptheader
{
namespace
{
const char kHeaderBlanks[] = " \t\r\n";
const std::string::size_type kNone = std::string::npos;

bool IsHeaderBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsQuotedText(const std::string& value)
{
    // The length test keeps a lone double quote from counting as both the opening and the closing
    // one.
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

/// The old value after the "=" at `equals`: [first, last) without the
/// blanks around it, ended by the first "," or ";" (after the closing
/// quote of a text); false without a ";".
bool OldValueSpan(const std::string& text, std::string::size_type equals,
                  std::string::size_type& first, std::string::size_type& last)
{
    std::string::size_type from = equals + 1;
    const std::string::size_type lead = text.find_first_not_of(kHeaderBlanks, from);
    // The search for the end starts behind the closing quote, so in t="a;b",u=1; the value is
    // "a;b" with its quotes. Without a closing quote the value is treated like a number and ends
    // at the first separator.
    if (lead != kNone && text[lead] == '"')
    {
        const std::string::size_type closing = text.find('"', lead + 1);
        if (closing != kNone)
            from = closing + 1;
    }
    const std::string::size_type semicolon = text.find(';', from);
    if (semicolon == kNone)
        return false;
    const std::string::size_type comma = text.find(',', from);
    // A missing comma is npos, the largest value, so the semicolon then wins. For "w= 2.5 ,h=3;"
    // the stop is 7, and trimming the blanks gives [3, 6), which is "2.5".
    const std::string::size_type stop = comma < semicolon ? comma : semicolon;
    first = equals + 1;
    while (first < stop && IsHeaderBlank(text[first]))
        ++first;
    last = stop;
    while (last > first && IsHeaderBlank(text[last - 1]))
        --last;
    return true;
}
} // namespace

std::string FieldByName(const std::string& text, const std::string& key, int start, int& end)
{
    const std::string::size_type from = start < 0 ? 0 : std::string::size_type(start);
    if (key.empty() || from > text.size())
        return {};
    const std::string::size_type p = text.find(key, from);
    const std::string::size_type e = text.find(kEndPage, from);
    // The comparison uses the caller's signed `start`: with 0 a key at position 0 is passed over,
    // with a negative start it is found.
    if (p == kNone || long(p) <= long(start))
        return {};
    // A key beyond the end of the page belongs to a later page and must not stand in for one this
    // page lacks. PAGE= and TYPE= are exempt because the scan for the next page starts inside the
    // current one.
    if ((e == kNone || p > e) && key != "PAGE=" && key != "TYPE=")
        return {};
    const std::string::size_type begin = p + key.size();
    const std::string::size_type semicolon = text.find(';', begin);
    if (semicolon == kNone)
        return {};
    end = int(semicolon);
    return text.substr(begin, semicolon - begin);
}

bool IsWritableValue(const std::string& value)
{
    // Only the enclosing pair of quotes is taken off, so "a"b" is refused for the quote in its
    // middle.
    const std::string inner = IsQuotedText(value) ? value.substr(1, value.size() - 2) : value;
    // A quote would end the text early, a line break the header's comment.
    return inner.find_first_of("\"\r\n") == kNone;
}

bool WriteStatement(std::string& text, const std::string& name, const std::string& value,
                    std::string& written)
{
    if (name.empty() || !IsWritableValue(value))
        return false;
    written = value;
    if (!IsQuotedText(written))
    {
        // A comma separates parameters in the statement, so "2,5" is written as "2.5". In a quoted
        // text the comma is content and stays.
        const std::string::size_type comma = written.find(',');
        if (comma != kNone)
            written[comma] = '.';
    }
    const std::string::size_type object = text.find("OBJECT");
    // The search starts behind OBJECT so that the same name in a header comment above it is not
    // hit. A text without OBJECT is searched from its beginning.
    std::string::size_type at = text.find(name, object == kNone ? 0 : object + 1);
    for (; at != kNone; at = text.find(name, at + 1))
    {
        const std::string::size_type after = at + name.size();
        const bool before_ok = at > 0 && (text[at - 1] == ' ' || text[at - 1] == ',');
        const bool after_ok = after < text.size() && (text[after] == ' ' || text[after] == '=');
        // The neighbours must show a whole name. For "len" in " xlen=1,len=2;" the first hit fails
        // because of the "x" before it, and the second passes between "," and "=".
        if (before_ok && after_ok)
            break;
    }
    if (at == kNone)
        return false;
    const std::string::size_type equals = text.find('=', at);
    std::string::size_type first = 0, last = 0;
    if (equals == kNone || !OldValueSpan(text, equals, first, last))
        return false;
    // The span excludes the blanks around the old value, so the statement keeps its spacing.
    text = text.substr(0, first) + written + text.substr(last);
    return true;
}

bool SetParameterValue(std::string& text, const std::string& name, const std::string& value,
                       const std::string& suffix)
{
    std::string written;
    if (!WriteStatement(text, name, value, written))
        return false;
    // The default receives `written`, not `value`, so both places hold the same decimal point. Its
    // result is ignored on purpose: a parameter without a DEFAULT key still counts as stored.
    SetNewDefaultValue(text, name, written, suffix);
    return true;
}

bool SetNewDefaultValue(std::string& text, const std::string& name, const std::string& value,
                        const std::string& suffix)
{
    // A ";" would end the key's value early and leave the rest in the page.
    const std::string shown = Unquoted(value);
    if (name.empty() || shown.find(';') != kNone)
        return false;
    // The suffix ties the keys of one parameter together. With suffix "2", name "w" and value "3",
    // "PARAMETER2=w;DEFAULT2=1;ENDPAGE" becomes "PARAMETER2=w;DEFAULT2=3;ENDPAGE".
    const std::string entry = "PARAMETER" + suffix + "=" + name;
    const std::string::size_type at = text.find(entry);
    if (at == kNone)
        return false;
    const std::string::size_type after = at + entry.size();
    const std::string key = "DEFAULT" + suffix + "=";
    const std::string::size_type found = text.find(key, after);
    const std::string::size_type page_end = text.find(kEndPage, after);
    // The DEFAULT key has to follow its PARAMETER entry within the same page; otherwise the
    // default of another page would be overwritten.
    if (found == kNone || page_end == kNone || found > page_end)
        return false;
    const std::string::size_type begin = found + key.size();
    const std::string::size_type semicolon = text.find(';', begin);
    if (semicolon == kNone)
        return false;
    text = text.substr(0, begin) + shown + text.substr(semicolon);
    return true;
}

std::string RereadParameter(const std::string& text, const std::string& name)
{
    if (name.empty())
        return {};
    const std::string::size_type at = text.find(name);
    const std::string::size_type equals = at == kNone ? kNone : text.find('=', at);
    std::string::size_type first = 0, last = 0;
    // Using the same span as WriteStatement means that a text holding "," or ";" is read back
    // whole.
    if (equals == kNone || !OldValueSpan(text, equals, first, last))
        return {};
    return text.substr(first, last - first);
}

std::string Unquoted(const std::string& value)
{
    std::string result = value;
    if (!result.empty() && result.front() == '"')
        result.erase(0, 1);
    // Each end is tested by itself, so "abc with only an opening quote loses that one. The second
    // empty test matters for a lone quote, which the first step has already removed.
    if (!result.empty() && result.back() == '"')
        result.pop_back();
    return result;
}
} // namespace scriptheader
