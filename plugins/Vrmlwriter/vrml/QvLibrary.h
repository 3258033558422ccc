// The entry points of the VRML 1.0 node library, built on the standard
// library alone.
//
// Process-wide state, for one export (or read) at a time: the symbol table
// (QvNames.h), the name dictionary, the class field tables (QvNode.h), the
// record of nodes defined while a file is written, the node the last
// findNode found, and the error stream. QvLibrary::init begins an export;
// QvLibrary::finish, once its nodes are gone, frees all of it, so that the
// next export, or test, starts from a clean library.
//
// Streams are explicit: the writers write to the stream they are given and
// the reader reads the one it is given; the process's standard streams are
// never redirected or reopened. Reports go to the error stream.
#pragma once

#include "plugins/Vrmlwriter/vrml/QvInput.h"
#include "plugins/Vrmlwriter/vrml/QvLists.h"
#include "plugins/Vrmlwriter/vrml/QvNodes.h"
#include "plugins/Vrmlwriter/vrml/QvState.h"

#include <iosfwd>

struct QvLibrary
{
    /// Makes the name dictionary unless it exists.
    static void init();
    /// Frees the class tables, the name dictionary and every symbol; false,
    /// after a report, and nothing freed while nodes are still alive.
    static bool finish();
    /// Reads one node (or none, at the end of the input); false, after the
    /// report, when the text is not VRML 1.0 or holds characters where a
    /// node was expected.
    static bool read(QvTextInput& in, QvNode*& node);
    /// Makes `stream` the error stream (null: the standard error stream)
    /// and gives back the one it replaces.
    static std::ostream* setErrorStream(std::ostream* stream);
};

/// Writes "#VRML V1.0 ascii", an empty line and the graph under `root`
/// (none for a null root); false when the stream failed.
bool writeVrml(std::ostream& out, QvNode* root);
/// The same into a new file at `path`; false when it cannot be made or
/// written.
bool writeVrmlFile(QvNode* root, const char* path);

/// Reads the graph of a VRML 1.0 file opened for reading; its root with a
/// reference taken, or null (after the report) when there is none.
QvNode* readVrmlFile(const char* path);
/// The same from a stream.
QvNode* readVrml(std::istream& in);

/// The first node of the graph, depth first, with this name and this class
/// name ("QvSeparator"); either may be null, not both.
QvNode* findNode(QvNode* root, const char* name, const char* className);
/// The next match after the last node findNode or findNextNode found, in
/// the order of findNext (QvNode.h).
QvNode* findNextNode(QvNode* root, const char* name, const char* className);
/// The matching nodes of the graph.
int countNodes(QvNode* root, const char* name, const char* className);
