/*
 * Keeps the pointer array of QvPtrList and, on top of it, the references of QvNodeList. Each
 * change to a node list pairs one ref or unref with one slot gained or lost, so the two must stay
 * in step.
 */
#include "plugins/Vrmlwriter/vrml/QvLists.h"

#include "plugins/Vrmlwriter/vrml/QvNode.h"

#include <algorithm>

namespace
{
constexpr int kFirstCapacity = 4;
} // namespace

void QvPtrList::append(void* item)
{
    if (m_count == m_capacity)
    {
        // A fifth item finds capacity 4 full and moves the list to 8.
        int capacity = m_capacity == 0 ? kFirstCapacity : m_capacity;
        while (capacity < m_count + 1)
            capacity *= 2;
        auto items = std::make_unique<void*[]>(size_t(capacity));
        std::copy(m_items.get(), m_items.get() + m_count, items.get());
        m_items = std::move(items);
        m_capacity = capacity;
    }
    m_items[m_count++] = item;
}

int QvPtrList::find(const void* item) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] == item)
            return i;
    return -1;
}

void QvPtrList::remove(int index)
{
    // The index is not checked and must be from 0 to the length less one.
    std::copy(m_items.get() + index + 1, m_items.get() + m_count, m_items.get() + index);
    --m_count;
}

void QvPtrList::truncate(int count)
{
    m_count = std::min(m_count, std::max(count, 0));
}

void QvNodeList::append(QvNode* node)
{
    node->ref();
    QvPtrList::append(node);
}

void QvNodeList::remove(int index)
{
    QvNode* node = (*this)[index];
    QvPtrList::remove(index);
    node->unref();
}

// A negative count empties the list; one beyond the length changes nothing.
void QvNodeList::truncate(int count)
{
    // Released from the end, each after it left the list, so that a node
    // deleted here never meets itself in the list again.
    while (getLength() > count && getLength() > 0)
    {
        QvNode* node = (*this)[getLength() - 1];
        QvPtrList::truncate(getLength() - 1);
        node->unref();
    }
}
