// RegularExpression: a name filter, as object libraries use for their
// content filters.
//
// Two forms:
//  - a wildcard pattern (the usual case): '*' and '?' as in file masks,
//    case of ASCII letters ignored, matched against the whole name
//    ("oak*" takes "Oak tree"); several patterns may be given separated by
//    ';'; an empty pattern takes every name;
//  - a regular expression between slashes, "/^oak|pine$/": ECMAScript
//    syntax, case ignored, found anywhere in the name unless anchored.
//    An expression that does not compile (or would need back-references)
//    takes no name; matching runs in polynomial time.
#pragma once

#include "base/GString.h"

class opstream;
class ipstream;

class RegularExpression
{
public:
    RegularExpression();
    explicit RegularExpression(const char* pattern);
    RegularExpression(const RegularExpression& other);
    RegularExpression& operator=(const RegularExpression& other);
    ~RegularExpression();

    void setPattern(const char* pattern);
    const GString& getPattern() const { return m_pattern; }
    /// False for a slash-form expression that did not compile.
    bool isValid() const;
    bool isRegular() const { return m_compiled != nullptr || m_invalid; }

    bool match(const char* name) const;
    bool operator==(const char* name) const { return match(name); }
    bool operator!=(const char* name) const { return !match(name); }

private:
    struct Compiled;
    GString m_pattern;
    Compiled* m_compiled = nullptr;
    bool m_invalid = false;
};

/// Stream form: a version byte (1) and the pattern as a string.
opstream& operator<<(opstream& out, const RegularExpression& expression);
/// Throws InvalidPStream_Exception for an unknown version.
ipstream& operator>>(ipstream& in, RegularExpression& expression);
