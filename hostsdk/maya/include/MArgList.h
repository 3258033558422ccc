// MArgList: the words a command was given, as MEL read them.
#pragma once

#include "hostsdk/maya/include/MString.h"

#include <vector>

class MArgList
{
public:
    MArgList() = default;
    explicit MArgList(std::vector<MString> words) : m_words(std::move(words)) {}
    unsigned int length() const { return static_cast<unsigned int>(m_words.size()); }
    const MString& word(unsigned int i) const { return m_words[i]; }

private:
    std::vector<MString> m_words;
};
