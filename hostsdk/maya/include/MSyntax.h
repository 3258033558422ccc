// MSyntax: the flags a command takes.
#pragma once

#include "hostsdk/maya/include/MStatus.h"

#include <string>
#include <vector>

class MSyntax
{
public:
    enum MArgType
    {
        kNoArg = 0,
        kBoolean,
        kLong,
        kDouble,
        kString,
    };
    struct Flag
    {
        std::string shortName;
        std::string longName;
        MArgType type;
    };

    MStatus addFlag(const char* shortName, const char* longName, MArgType type = kNoArg);
    MStatus enableQuery(bool on = true);
    MStatus enableEdit(bool on = true);

    const std::vector<Flag>& flags() const { return m_flags; }
    bool queryEnabled() const { return m_query; }
    bool editEnabled() const { return m_edit; }
    /// The flag named by its short or long name (with its "-"); null when
    /// the syntax has none such.
    const Flag* find(const std::string& name) const;

private:
    std::vector<Flag> m_flags;
    bool m_query = false;
    bool m_edit = false;
};
