/*
 * Keeps a text file of [topic] sections in memory and writes it back as a whole. refresh reads the
 * file and parse splits it into a preamble and a list of named topics; the topic methods change
 * only that list and mark it modified, and nothing reaches the disk until update. to_text and
 * parse mirror each other, so a change to the line format must be made in both. SetFile and
 * GetFile share one current object for the program, guarded by a lock that must outlive the other
 * static objects.
 */
#include "base/GInitializationFile.h"

#include "base/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/fileapi.h"

namespace
{
std::mutex* gCurrentLock = new std::mutex; // used until the process ends
GInitializationFile* gCurrent = nullptr;   // the object behind GetFile
bool gCurrentSet = false;

// Drops the current file when the program ends.
struct ResetAtExit
{
    ~ResetAtExit()
    {
        std::lock_guard<std::mutex> guard(*gCurrentLock);
        gCurrentSet = false;
        delete gCurrent;
        gCurrent = nullptr;
    }
} gResetAtExit;

bool ValidTopicName(const char* name)
{
    // The name is written between brackets on one line, so a line break in it would split the
    // header when the file is read again.
    return name && *name && !std::strpbrk(name, "]\r\n");
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (true)
    {
        size_t j = text.find('\n', i);
        if (j == std::string::npos)
        {
            // The text after the last line feed is added even when empty: "a\n" gives "a" and "",
            // and an empty text gives one empty line. Callers have to allow for that.
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return lines;
}

bool IsTopicLine(const std::string& line, std::string& name)
{
    size_t end = line.find_last_not_of(" \t");
    // Blanks after the bracket are ignored, and spaces inside are trimmed: "[ Scan ] " gives
    // "Scan". The npos test must come before line[end] is read.
    if (line.empty() || line[0] != '[' || end == std::string::npos || line[end] != ']' || end < 1)
        return false;
    name = GString(line.substr(1, end - 1)).trim().str();
    return !name.empty();
}
} // namespace

GInitializationFile::GInitializationFile() = default;

GInitializationFile::GInitializationFile(const char* path)
{
    setName(path);
}

GInitializationFile::~GInitializationFile() = default;

void GInitializationFile::SetFile(const char* path)
{
    std::lock_guard<std::mutex> guard(*gCurrentLock);
    if (!path || !*path)
    {
        // Only the flag is dropped. The object stays alive until the program ends, so pointers
        // that GetFile gave out earlier remain valid.
        gCurrentSet = false;
        return;
    }
    if (!gCurrent)
        gCurrent = new GInitializationFile;
    gCurrent->setName(path);
    gCurrentSet = true;
}

GInitializationFile* GInitializationFile::GetFile()
{
    std::lock_guard<std::mutex> guard(*gCurrentLock);
    return gCurrentSet ? gCurrent : nullptr;
}

void GInitializationFile::setName(const char* path)
{
    m_name = path ? path : "";
    // The result is ignored on purpose of the interface: a name whose file does not exist yet
    // gives an empty object, and update can create the file.
    refresh();
}

int GInitializationFile::find(const char* topic) const
{
    if (!topic)
        return -1;
    for (size_t i = 0; i < m_topics.size(); ++i)
        if (m_topics[i].name.compareNoCase(topic) == 0)
            return int(i);
    return -1;
}

bool GInitializationFile::hasTopic(const char* topic) const
{
    return find(topic) >= 0;
}

bool GInitializationFile::getTopic(const char* topic, GString& text) const
{
    int i = find(topic);
    if (i < 0)
    {
        text.clear();
        return false;
    }
    text = m_topics[size_t(i)].text;
    return true;
}

GString GInitializationFile::getTopic(const char* topic) const
{
    GString text;
    getTopic(topic, text);
    return text;
}

bool GInitializationFile::setTopic(const char* topic, const char* text)
{
    if (!ValidTopicName(topic))
        return false;
    // Names read from a file are trimmed as well, so an untrimmed one would no longer match after
    // saving and reading back.
    GString name = GString(topic).trim();
    if (name.isEmpty())
        return false;
    int i = find(name);
    if (i < 0)
        m_topics.push_back(Topic{name, GString(text)});
    else
        m_topics[size_t(i)].text = text;
    m_modified = true;
    return true;
}

bool GInitializationFile::removeTopic(const char* topic)
{
    int i = find(topic);
    if (i < 0)
        return false;
    m_topics.erase(m_topics.begin() + i);
    m_modified = true;
    return true;
}

GString GInitializationFile::getTopicName(int index) const
{
    if (index < 0 || size_t(index) >= m_topics.size())
        return GString();
    return m_topics[size_t(index)].name;
}

GString GInitializationFile::to_text() const
{
    std::string out = m_preamble.str();
    for (const Topic& topic : m_topics)
    {
        out += '[';
        out += topic.name.str();
        out += "]\n";
        // SplitLines would turn an empty text into one empty line, and a blank line would appear
        // in the file.
        if (topic.text.isEmpty())
            continue;
        for (const std::string& line : SplitLines(topic.text.str()))
        {
            // A text line starting with '[' could be read as a topic, so it gets a '\' in front.
            // Lines that already start with '\' get one too, because parse always removes one:
            // "[x" is stored as "\[x" and comes back as "[x".
            if (!line.empty() && (line[0] == '[' || line[0] == '\\'))
                out += '\\';
            out += line;
            out += '\n';
        }
    }
    return GString(out);
}

void GInitializationFile::from_text(const char* text)
{
    parse(text ? text : "");
}

void GInitializationFile::parse(const std::string& text)
{
    m_preamble.clear();
    m_topics.clear();
    std::vector<std::string> lines = SplitLines(text);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // the end of the last line
    Topic* topic = nullptr;
    std::string body;
    bool hasBody = false;
    // Stores the collected lines in the open topic. It must run before m_topics changes, since
    // topic points into that vector and erase or push_back can make the pointer invalid.
    auto close = [&]
    {
        if (topic)
            topic->text = GString(body);
        body.clear();
        hasBody = false;
    };
    for (std::string& line : lines)
    {
        // Every carriage return before the line feed ends the line: files
        // converted twice carry several, and none of them can be written back.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        if (IsTopicLine(line, name))
        {
            close();
            int i = find(name.c_str());
            if (i >= 0) // a repeated topic replaces the earlier one
            {
                // The later topic goes to the end of the list, not to the place of the earlier
                // one.
                m_topics.erase(m_topics.begin() + i);
            }
            m_topics.push_back(Topic{GString(name), GString()});
            topic = &m_topics.back();
            continue;
        }
        if (!topic)
        {
            m_preamble.str() += line;
            m_preamble.str() += '\n';
            continue;
        }
        if (!line.empty() && line[0] == '\\')
            line.erase(0, 1);
        // hasBody, not body.empty(), decides about the separator, so a text that begins with an
        // empty line keeps it: "" and "x" give "\nx".
        if (hasBody)
            body += '\n';
        body += line;
        hasBody = true;
    }
    close();
    m_modified = false;
}

bool GInitializationFile::refresh()
{
    // The old content goes first, so unsaved changes are lost and a file that cannot be opened
    // leaves the object empty.
    m_preamble.clear();
    m_topics.clear();
    m_modified = false;
    if (m_name.isEmpty())
        return false;
    std::ifstream in(m_name.c_str(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    parse(text.str()); // all bytes, a stray zero byte included
    return true;
}

bool GInitializationFile::update()
{
    if (m_name.isEmpty())
        return false;
    GString text = to_text();
    // The text goes to a second file in the same folder, so a failed write leaves the old file
    // untouched. The process number keeps two programs saving the same file from sharing a
    // temporary one.
    std::string temporary = m_name.str() + ".tmp" + std::to_string(GetCurrentProcessId());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.c_str(), std::streamsize(text.length()));
        // A full disk may show only when the stream's buffer is written, so the state is tested
        // after the flush.
        out.flush();
        if (!out)
        {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now; an open file could not be moved on Windows.
    // m_modified is cleared only after the move succeeds.
    if (!MoveFileExA(temporary.c_str(), m_name.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        std::remove(temporary.c_str());
        return false;
    }
    m_modified = false;
    return true;
}
