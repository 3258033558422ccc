// The node writers' shared state and rules. Writers print one node or
// field a line, indented by tabs to their nesting depth (the closing brace
// one tab deeper than its node's line), leave out default fields, print
// floats as the C library's "%.6g" does whatever the locale, and lay out
// each list type with a fixed number of values a line.
//
// A named node is written in full with "DEF" the first time it is met and
// as "USE <name>" later, as long as its name's latest "DEF" in the file is
// this node; a node whose name another node has taken since is written in
// full again, so that every "USE" means to a reader the node it stands for.
#pragma once

#include <iosfwd>

class QvNode;

/// The indentation level of the line being written: 0 when a file begins.
int qvWriteLevel();
void qvSetWriteLevel(int level);

/// Begins the record of the nodes a file write has defined.
void qvBeginWrittenNodes();
/// Ends it; writing then defines every named node it meets.
void qvEndWrittenNodes();

/// The "DEF"/"USE" decision for a named node: true when it is to be
/// written as "USE", false when in full with "DEF" (and then recorded as
/// its name's latest definition).
bool useOrDefine(QvNode* node);
