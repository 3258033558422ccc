// The line-script runner of the host drivers.
#include "hostsdk/common/LineScript.h"

#include <istream>
#include <ostream>

namespace hostsdk
{
// Cuts a script line into words and runs the verb that the first one names. Run splits each line
// into one reused vector and looks the verb up in the map that Register fills, so a host registers
// its verbs before it runs a script. Words found before an unclosed quote stay in `words`, so a
// caller uses them only on true.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    std::size_t at = 0;
    while (at < line.size())
    {
        if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')
        {
            ++at;
            continue;
        }
        if (line[at] == '"')
        {
            const std::size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const std::size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return true;
}

void LineScript::Register(const std::string& verb, Verb run)
{
    m_verbs[verb] = std::move(run);
}

int LineScript::Run(std::istream& script, std::ostream& errors) const
{
    std::string line;
    std::vector<std::string> words;
    for (int number = 1; std::getline(script, line); ++number)
    {
        const bool split = SplitScriptLine(line, words);
        // The split result is tested first, as a failed split can leave no words at all. A quoted
        // empty first word is no comment: its index 0 reads the terminating null, and the lookup
        // decides.
        if (split && (words.empty() || words[0][0] == '#'))
            continue;
        const auto verb = split ? m_verbs.find(words[0]) : m_verbs.end();
        if (!split)
            errors << "a quote is not closed";
        else if (verb == m_verbs.end())
            errors << "unknown verb \"" << words[0] << "\"";
        else if (verb->second({words.begin() + 1, words.end()}, errors))
            continue;
        errors << " at line " << number << ": " << line << "\n";
        return number;
    }
    return 0;
}
} // namespace hostsdk
