/*
 * Keeps each stack as a linked list, newest element first, with every element stamped with the
 * depth at which it was added. Popping lowers the one depth shared by all stacks and deletes what
 * was stamped deeper. The state owns its elements from addElement on, so they must come from new
 * and must not be deleted or added again elsewhere.
 */
#include "plugins/Vrmlwriter/vrml/QvState.h"

#include <cstdio>
#include <ostream>

namespace
{
// Indexed by QvStateElement::Type, so the order must follow that enumeration; no assertion guards
// this table's length.
const char* const kElementTypeNames[] = {
    "Unknown",   "OrthographicCamera", "PerspectiveCamera", "DirectionalLight", "PointLight",
    "SpotLight", "NoOpTransform",      "MatrixTransform",   "Rotation",         "Scale",
    "Transform", "Translation",
};

const char* const kStackNames[] = {
    "Camera",          "Coordinate3", "FontStyle",         "Light",
    "MaterialBinding", "Material",    "NormalBinding",     "Normal",
    "ShapeHints",      "Texture2",    "Texture2Transform", "TextureCoordinate2",
    "Transformation",
};
static_assert(sizeof kStackNames / sizeof kStackNames[0] == QvTraversalState::NumStacks);
} // namespace

void QvStateElement::print(std::ostream& out) const
{
    out << "\t\tElement of type " << kElementTypeNames[type] << "\n";
}

QvTraversalState::~QvTraversalState()
{
    while (m_depth > 0)
        pop();
    // Elements added at depth 0 go with the state.
    for (QvStateElement*& top : m_stacks)
        while (top)
        {
            QvStateElement* below = top->next;
            delete top;
            top = below;
        }
}

void QvTraversalState::pop()
{
    --m_depth;
    // Depths never increase from the top of a stack downwards, so the loop can stop at the first
    // element that is shallow enough.
    for (QvStateElement*& top : m_stacks)
        while (top && top->depth > m_depth)
        {
            QvStateElement* below = top->next;
            delete top;
            top = below;
        }
}

void QvTraversalState::addElement(Stack stack, QvStateElement* element)
{
    element->depth = m_depth;
    element->next = m_stacks[stack];
    m_stacks[stack] = element;
}

void QvTraversalState::print(std::ostream& out) const
{
    out << "Traversal state:\n";
    for (int i = 0; i < NumStacks; ++i)
    {
        char line[80];
        std::snprintf(line, sizeof line, "\tStack [%2d] (%s):\n", i, kStackNames[i]);
        out << line;
        if (!m_stacks[i])
            out << "\t\tNULL\n";
        for (const QvStateElement* e = m_stacks[i]; e; e = e->next)
            e->print(out);
    }
}
