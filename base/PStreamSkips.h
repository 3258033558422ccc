// Records left out of a read. A reader that goes on past an object of a
// class this program cannot make (a newer file, a plug-in that is missing)
// tells it here; whoever reads a whole file, a project, collects on its
// own thread what was left out and says so.
#pragma once

#include <string>
#include <utility>
#include <vector>

class PStreamSkips
{
public:
    /// Collects what this thread leaves out while the object lives.
    PStreamSkips();
    ~PStreamSkips();
    PStreamSkips(const PStreamSkips&) = delete;
    PStreamSkips& operator=(const PStreamSkips&) = delete;

    /// The classes left out with their counts, in the order first met.
    const std::vector<std::pair<std::string, int>>& classes() const { return m_classes; }

    /// Whether this thread collects: only then may a reader go on past an
    /// object of an unknown class; without a collector it refuses it.
    static bool Collecting();
    /// One object left out because of the class; told to this thread's
    /// collector, if any.
    static void Note(const char* className);
    /// The class of the last record this thread refused as unknown.
    static const char* LastUnknown();
    static void SetLastUnknown(const char* className);

private:
    std::vector<std::pair<std::string, int>> m_classes;
    PStreamSkips* m_outer;
};
