// GInitializationFile: the program's settings file (mrv.ini), a set of
// topics, each a named multi-line text.
//
// File layout (plain text, UTF-8 or any byte encoding):
//
//   # lines before the first topic are kept as they are
//   [Redirection]
//   *.tif = /data/textures
//   [Shortcut]
//   ...
//
// A line "[name]" starts a topic; the lines up to the next topic line are
// its text, joined with "\n" (a text that ends with "\n" is followed by an
// empty line). A text line that would begin with '[' or '\' is stored with
// a '\' in front. Carriage returns at line ends are dropped when reading.
// Topic names are found without regard to the case of ASCII letters.
//
// One file at a time is the current one (SetFile/GetFile); it lives until
// the program ends and keeps its address when another name is set, so the
// pointer GetFile gives stays usable while that name is current.
// Changes stay in memory until update() writes them. The object takes no
// lock: use it from one thread at a time (the user-interface thread).
#pragma once

#include "base/GString.h"

#include <vector>

class GInitializationFile
{
public:
    GInitializationFile();
    /// Reads the file; a missing file gives no topics and is not an error.
    explicit GInitializationFile(const char* path);
    ~GInitializationFile();
    GInitializationFile(const GInitializationFile&) = delete;
    GInitializationFile& operator=(const GInitializationFile&) = delete;

    /// Makes `path` the current file and reads it (unsaved changes of the
    /// previous one are dropped). Null or empty: no current file.
    static void SetFile(const char* path);
    /// The current file, null when none is set.
    static GInitializationFile* GetFile();

    const GString& getName() const { return m_name; }
    /// Switches this object to another file and reads it.
    void setName(const char* path);

    bool hasTopic(const char* topic) const;
    /// The text of a topic; false (and text emptied) when there is none.
    bool getTopic(const char* topic, GString& text) const;
    GString getTopic(const char* topic) const;
    /// Sets (or adds) a topic; written by update(). False for a name that
    /// is empty or holds ']' or a line break.
    bool setTopic(const char* topic, const char* text);
    bool removeTopic(const char* topic);
    int getTopicCount() const { return int(m_topics.size()); }
    GString getTopicName(int index) const;

    /// Writes the file (through a temporary file that replaces it);
    /// false when it cannot be written.
    bool update();
    /// Reads the file again, dropping changes not written.
    bool refresh();
    bool isModified() const { return m_modified; }

    /// The text form of the whole file, and its parser.
    GString to_text() const;
    void from_text(const char* text);

private:
    struct Topic
    {
        GString name;
        GString text;
    };
    int find(const char* topic) const;
    void parse(const std::string& text);

    GString m_name;
    GString m_preamble;
    std::vector<Topic> m_topics;
    bool m_modified = false;
};
