#include "hostlink/maya/SceneHelpers.h"

#include "hostsdk/maya/include/MGlobal.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace maya
{
namespace
{
bool IsNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

std::string mayaNameFromLink(const std::string& name)
{
    std::string cleaned;
    for (unsigned char c : name)
        if (c != '[' && c != ']')
            cleaned += IsNameCharacter(c) ? char(c) : '_';
    if (!cleaned.empty() && cleaned[0] != '_' &&
        !std::isalpha(static_cast<unsigned char>(cleaned[0])))
        cleaned.insert(cleaned.begin(), '_');
    return cleaned;
}

std::string linkNameFromMaya(const std::string& name)
{
    std::string cleaned;
    for (unsigned char c : name)
        cleaned += IsNameCharacter(c) ? char(c) : '_';
    return cleaned;
}

std::string melString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string formatCommand(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::vector<char> text(length > 0 ? std::size_t(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return text.data();
}

WaitCursor::WaitCursor()
{
    MGlobal::executeCommand("waitCursor -state on;");
}

WaitCursor::~WaitCursor()
{
    MGlobal::executeCommand("waitCursor -state off;");
}
} // namespace maya
