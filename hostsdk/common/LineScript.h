// The line scripts that the host drivers run: one command a line, its
// first word the verb, the words after it its arguments. Blanks part the
// words; a word in double quotes keeps its blanks; a line whose first word
// begins with "#" is a comment. Each host registers its own verbs.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace hostsdk
{
/// The words of one line; false when a quote is not closed.
bool SplitScriptLine(const std::string& line, std::vector<std::string>& words);

class LineScript
{
public:
    /// Runs a verb with the words after it; false fails the line, with
    /// what it wrote to `errors`.
    using Verb =
        std::function<bool(const std::vector<std::string>& arguments, std::ostream& errors)>;

    /// A verb registered twice keeps the later one.
    void Register(const std::string& verb, Verb run);

    /// Runs the lines in order until one fails: an unknown verb, a quote
    /// not closed, or a verb that fails. 0 when every line ran, else the
    /// number of the failing line (from 1), named in `errors` with the
    /// line itself.
    int Run(std::istream& script, std::ostream& errors) const;

private:
    std::map<std::string, Verb> m_verbs;
};
} // namespace hostsdk
