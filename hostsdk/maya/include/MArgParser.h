// MArgParser: a command's words read against its syntax.
#pragma once

#include "hostsdk/maya/include/MArgList.h"
#include "hostsdk/maya/include/MSyntax.h"

#include <map>
#include <string>

class MArgParser
{
public:
    /// A word that names no flag, a flag without its argument, -query or
    /// -edit where the syntax does not enable them fail `status`.
    MArgParser(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr);

    bool isFlagSet(const char* flag, MStatus* status = nullptr) const;
    bool isQuery(MStatus* status = nullptr) const;
    bool isEdit(MStatus* status = nullptr) const;
    unsigned int numberOfFlagsUsed() const { return static_cast<unsigned int>(m_used.size()); }
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& value) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, bool& value) const;

private:
    const MSyntax::Flag* lookUp(const char* flag) const;

    MSyntax m_syntax;
    bool m_valid = true;
    bool m_query = false;
    bool m_edit = false;
    std::map<std::string, MString> m_used; // by long name: the argument
};
