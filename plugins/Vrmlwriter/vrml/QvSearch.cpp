// The three searches of a subtree: a node is tested before its children,
// and each class says which children a search visits.
#include "plugins/Vrmlwriter/vrml/QvNode.h"

#include "plugins/Vrmlwriter/vrml/QvLists.h"

#include <cstring>

namespace
{
// A null name or className puts no condition on that part, so two nulls would match any node; the
// callers deal with that case before they ask.
bool Matches(const QvNode* node, const char* name, const char* className)
{
    if (className && std::strcmp(className, node->getClassName()) != 0)
        return false;
    return !name || std::strcmp(name, node->getName().getString()) == 0;
}
} // namespace

void QvNode::findFirst(const char* name, const char* className, QvNode*& result)
{
    if (!result)
    {
        // With neither given, no node is compared: kSearchMarker stands in the result instead of
        // the node's own address.
        if (!name && !className)
            result = kSearchMarker;
        else if (Matches(this, name, className))
            result = this;
    }
    // The walk goes on after a hit, but a result once set is not replaced, so the first match in
    // preorder stays.
    const auto [first, last] = searchedChildren(Search::First);
    for (int i = first; i < last; ++i)
        (*m_children)[i]->findFirst(name, className, result);
}

void QvNode::findNext(const char* name, const char* className, QvNode*& previous, QvNode*& result)
{
    if (!result)
    {
        if (!name && !className)
            result = kSearchMarker;
        else if (Matches(this, name, className))
            result = this;
    }
    // While previous is set, matches are dropped; meeting it clears both, so that the match after
    // it stays. For matches A, B, C with previous B: A is dropped, B clears both, C is the result.
    if (result)
    {
        if (result == previous)
            previous = result = nullptr;
        if (previous)
            result = nullptr;
    }
    const auto [first, last] = searchedChildren(Search::NextOrCount);
    for (int i = first; i < last; ++i)
        (*m_children)[i]->findNext(name, className, previous, result);
}

void QvNode::countMatching(const char* name, const char* className, int& count)
{
    // Two nulls count every node visited. A node reached by two paths counts twice.
    if ((!name && !className) || Matches(this, name, className))
        ++count;
    const auto [first, last] = searchedChildren(Search::NextOrCount);
    for (int i = first; i < last; ++i)
        (*m_children)[i]->countMatching(name, className, count);
}
