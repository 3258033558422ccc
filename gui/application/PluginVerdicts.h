// What the plug-in loader learned of each plug-in file by loading it in a
// short-lived child process first: whether it loads, and the version of the
// libraries it was built against, or why it does not load. Kept in a file
// beside the user's settings, so that a file seen before (same path, size
// and time, or the same size and content) costs a file status only. The
// verdicts on files gone (a program folder removed) are let go whenever a
// new verdict is written.
//
// `mrv_plugin` compiles `platform/program/PluginVersion.cpp` into every plug-in: it exports the
// text `MrvPluginLibraryVersion`, the version of the libraries the plug-in was built against
// (`MRV_LIBRARY_VERSION`, the project's version; `LIBRARY_VERSION` builds a test plug-in against
// another).
#pragma once

#include <string>
#include <vector>

class PluginVerdicts
{
public:
    struct Verdict
    {
        bool loads = false;
        /// The version of the libraries it was built against when it loads
        /// (empty: it exports none); else the reason it does not load.
        std::string text;
    };

    /// The verdicts kept in `file` (read now; a damaged line is passed over).
    explicit PluginVerdicts(std::string file);
    /// The file beside the user's settings.
    static std::string DefaultFile();

    /// The verdict on a plug-in file: the kept one when the file is known,
    /// else one from a child process, which is kept (and written at once).
    Verdict of(const std::string& path);
    /// How many verdicts `of` asked a child process for.
    int trials() const { return m_trials; }
    /// How many verdicts are kept.
    size_t kept() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::string path;
        unsigned long long size = 0;
        long long time = 0;
        unsigned hash = 0;
        Verdict verdict;
    };
    void read();
    void write() const;

    std::string m_file;
    std::vector<Entry> m_entries;
    int m_trials = 0;
};
