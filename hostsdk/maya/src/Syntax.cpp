// A command's flags and the reading of its words against them.
#include "hostsdk/maya/include/MArgParser.h"

// Collects the flags a command declares, then sorts the command's words against them in one pass,
// in the MArgParser constructor; the later queries just read what that pass stored. Names are
// compared whole, leading dash included, so a flag must be declared and asked for as it is typed.
// If either name is already taken, the new flag is refused.
MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType type)
{
    if (find(shortName) || find(longName))
        return MStatus::kFailure;
    m_flags.push_back(Flag{shortName, longName, type});
    return MStatus::kSuccess;
}

MStatus MSyntax::enableQuery(bool on)
{
    m_query = on;
    return MStatus::kSuccess;
}

MStatus MSyntax::enableEdit(bool on)
{
    m_edit = on;
    return MStatus::kSuccess;
}

const MSyntax::Flag* MSyntax::find(const std::string& name) const
{
    for (const Flag& flag : m_flags)
        if (name == flag.shortName || name == flag.longName)
            return &flag;
    return nullptr;
}

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status)
    : m_syntax(syntax)
{
    // The first word that doesn't fit ends the pass, but flags read before it stay recorded, so
    // the status is what tells a partial reading.
    for (unsigned int i = 0; i < args.length() && m_valid; ++i)
    {
        const std::string word = args.word(i).str();
        // Tested ahead of the declared flags, and in force from this word on: for a flag with an
        // argument, "-size -q" stores "-q" as its value, while "-q -size" stores an empty one.
        if (word == "-q" || word == "-query")
            m_valid = m_query = syntax.queryEnabled();
        else if (word == "-e" || word == "-edit")
            m_valid = m_edit = syntax.editEnabled();
        else if (const MSyntax::Flag* flag = syntax.find(word))
        {
            // In query mode a flag takes no argument.
            if (flag->type == MSyntax::kNoArg || m_query)
                m_used[flag->longName] = MString();
            else if (i + 1 < args.length())
                m_used[flag->longName] = args.word(++i);
            else
                m_valid = false;
        }
        else
            m_valid = false;
    }
    if (status)
        *status = m_valid ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

const MSyntax::Flag* MArgParser::lookUp(const char* flag) const
{
    return m_syntax.find(flag);
}

bool MArgParser::isFlagSet(const char* flag, MStatus* status) const
{
    const MSyntax::Flag* found = lookUp(flag);
    // The status tells whether the flag is declared, the result whether it was given.
    if (status)
        *status = found ? MStatus::kSuccess : MStatus::kInvalidParameter;
    return found && m_used.count(found->longName);
}

bool MArgParser::isQuery(MStatus* status) const
{
    if (status)
        *status = m_valid ? MStatus::kSuccess : MStatus::kInvalidParameter;
    return m_query;
}

bool MArgParser::isEdit(MStatus* status) const
{
    if (status)
        *status = m_valid ? MStatus::kSuccess : MStatus::kInvalidParameter;
    return m_edit;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& value) const
{
    const MSyntax::Flag* found = lookUp(flag);
    if (!found || index != 0 || found->type == MSyntax::kNoArg)
        return MStatus::kInvalidParameter;
    // Entries are keyed by long name, so both spellings reach the same one and a repeated flag
    // keeps its last value.
    auto used = m_used.find(found->longName);
    if (used == m_used.end() || m_query)
        return MStatus::kFailure;
    value = used->second;
    return MStatus::kSuccess;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& value) const
{
    // Read into a local first, so value keeps its old content on every failure. The match is
    // case-sensitive: "On" gives kInvalidParameter.
    MString text;
    const MStatus status = getFlagArgument(flag, index, text);
    if (!status)
        return status;
    const std::string& word = text.str();
    if (word == "on" || word == "true" || word == "yes" || word == "1")
        value = true;
    else if (word == "off" || word == "false" || word == "no" || word == "0")
        value = false;
    else
        return MStatus::kInvalidParameter;
    return MStatus::kSuccess;
}
