/*
 * Starts and ends the library's process-wide state, and wraps its reader, writers and graph
 * searches in plain functions. A write puts out the header and then lets the root write itself
 * between calls that set up and close the per-file write state. A read goes through
 * QvLibrary::read, which turns leftover characters into a failure. The searches share one
 * remembered node, so only one findNode and findNextNode sequence can run at a time.
 */
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"

#include "plugins/Vrmlwriter/vrml/QvErrors.h"
#include "plugins/Vrmlwriter/vrml/QvWrite.h"

#include <fstream>
#include <istream>
#include <ostream>

namespace
{
const char kFileHeader[] = "#VRML V1.0 ascii\n\n";

// Held without a reference. Null means the next findNextNode starts from the top.
QvNode* g_lastFound = nullptr;

QvNode* Found(QvNode* result)
{
    // The search can hand back kSearchMarker instead of a node; callers must see that as nothing
    // found.
    g_lastFound = result == QvNode::kSearchMarker ? nullptr : result;
    return g_lastFound;
}
} // namespace

void QvLibrary::init()
{
    QvNameDictionary::create();
}

bool QvLibrary::finish()
{
    if (const int alive = QvNode::liveNodes())
    {
        reportLibraryError("QvLibrary::finish", "%d nodes are still alive", alive);
        return false;
    }
    // Symbols go last, because releaseAll frees the entries that each QvSymbol points to.
    freeClassTables();
    QvNameDictionary::destroy();
    QvSymbol::releaseAll();
    g_lastFound = nullptr;
    return true;
}

bool QvLibrary::read(QvTextInput& in, QvNode*& node)
{
    bool read = in.readNodeOrReference(node);
    // A true result without a node also comes before a closing brace, so only the end of the input
    // makes it a success here.
    if (read && !node && !in.eof())
    {
        char c = 0;
        in.get(c);
        reportReadError(in, "Extra characters ('%c') found in input", c);
        read = false;
    }
    // Nodes released on a failure must not be found again through their
    // names.
    if (!read)
        in.clearReferences();
    return read;
}

std::ostream* QvLibrary::setErrorStream(std::ostream* stream)
{
    return qvSetErrorStream(stream);
}

bool writeVrml(std::ostream& out, QvNode* root)
{
    // The size less one leaves out the terminating zero, so 18 characters are written.
    out.write(kFileHeader, sizeof kFileHeader - 1);
    if (root)
    {
        QvTraversalState state;
        qvSetWriteLevel(0);
        qvBeginWrittenNodes();
        root->write(out, &state);
        qvEndWrittenNodes();
    }
    out.flush();
    // Tested after the flush, so that a failure to pass on buffered output counts too.
    return bool(out);
}

bool writeVrmlFile(QvNode* root, const char* path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const bool written = writeVrml(file, root);
    // Closed by hand because the destructor would hide a failure of the last write.
    file.close();
    return written && !file.fail();
}

QvNode* readVrml(std::istream& in)
{
    QvTextInput input(in);
    QvNode* node = nullptr;
    if (!QvLibrary::read(input, node) || !node)
    {
        if (node)
        {
            node->ref();
            node->unref();
        }
        return nullptr;
    }
    // This reference belongs to the caller, who has to unref the root when done.
    node->ref();
    return node;
}

QvNode* readVrmlFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        reportLibraryError("readVrmlFile", "Cannot open \"%s\" for reading", path);
        return nullptr;
    }
    return readVrml(file);
}

QvNode* findNode(QvNode* root, const char* name, const char* className)
{
    g_lastFound = nullptr;
    if (!root)
        return nullptr;
    QvNode* result = nullptr;
    root->findFirst(name, className, result);
    return Found(result);
}

QvNode* findNextNode(QvNode* root, const char* name, const char* className)
{
    // After a search has run out, the next call lands here and begins again at the first match.
    if (!g_lastFound)
        return findNode(root, name, className);
    if (!root)
        return Found(nullptr);
    QvNode* previous = g_lastFound;
    QvNode* result = nullptr;
    root->findNext(name, className, previous, result);
    return Found(result);
}

int countNodes(QvNode* root, const char* name, const char* className)
{
    int count = 0;
    if (root)
        root->countMatching(name, className, count);
    return count;
}
