// Reading VRML 1.0 text: the character input with its header check,
// comments and line count, the tokens of the format, and the reading of
// nodes with "DEF" and "USE". The input reads the stream it is given (a
// file opened for reading, a string stream); it never touches the
// process's standard input.
//
// Every failure is reported once on the library's error stream,
//   VRML read error: <message>
//   	Occurred at line <n>
// and makes the read return false; nothing is thrown. Texts keep the
// format's limits: the header line 255 characters, identifiers 255 (further
// characters are dropped), numbers 31 (a longer one is refused). Nodes nest
// at most kMaxDepth deep, and a "USE" of a node that is still being read is
// refused, so that a graph never holds itself.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvFields.h"
#include "plugins/Vrmlwriter/vrml/QvNames.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class QvNode;

class QvTextInput
{
public:
    static constexpr int kMaxDepth = 256;

    explicit QvTextInput(std::istream& in) { setStream(in); }
    QvTextInput(const QvTextInput&) = delete;
    QvTextInput& operator=(const QvTextInput&) = delete;

    /// Reads `in` from its start: line 1, version 1.0, header not read, no
    /// references.
    void setStream(std::istream& in);
    /// The version of the header (checked first when not yet read).
    float getVersion();
    int getLineNumber() const { return m_line; }
    /// "\tOccurred at line %3d".
    std::string locationText() const;

    /// The next character; false at the end of the input or when the
    /// header, checked before the first character, is not valid.
    bool get(char& c);
    void putBack(char c);
    void putBack(const char* text);
    /// Skips white space and comments; false only when the header is not
    /// valid.
    bool skipSpace();
    /// The next character after white space and comments.
    bool read(char& c);
    /// A name with the rules of identifiers (empty when none begins here);
    /// false only when the header is not valid.
    bool readIdentifier(QvText& name);
    /// A string token: quoted, or running to the next white space; false
    /// when there is none.
    bool read(QvText& text);
    bool read(int32_t& value);
    bool read(uint32_t& value);
    bool read(float& value);
    bool read(double& value);
    /// True when nothing is left to read.
    bool eof() const;
    /// Checks the first line; false, after the report, when it is not the
    /// header "#VRML V1.0 ascii".
    bool checkHeader();

    /// Records the node under the name as written and names the node.
    void defineReference(const QvText& name, QvNode* node);
    QvNode* findReference(const QvText& name) const;
    /// Forgets every reference (the nodes stay as they are).
    void clearReferences() { m_references.clear(); }

    /// Reads a node, "DEF" included, or a "USE"; no node (and true) at the
    /// end of the input, before a closing brace and for "NULL".
    bool readNodeOrReference(QvNode*& node);

private:
    int nextByte();
    int peekByte() const;
    bool readInteger(int64_t& value, bool isSigned);
    bool resolveUse(QvNode*& node);
    bool readNamedNode(const QvText& name, QvNode*& node);
    bool readNodeOfClass(const QvText& className, const QvText& referenceName, QvNode*& node);
    QvNode* makeNodeForClass(const QvText& className);
    void skipToClosingBrace();

    std::istream* m_in = nullptr;
    int m_line = 1;
    float m_version = 1.0f;
    bool m_headerRead = false;
    bool m_headerValid = true;
    QvKeyDict m_references{251};
    /// Characters put back, the next one last.
    std::string m_back;
    /// The nodes whose bodies are being read, outermost first.
    std::vector<QvNode*> m_open;
};

/// Prints "VRML read error: <message>\n<location>\n" on the error stream.
void reportReadError(const QvTextInput& in, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
