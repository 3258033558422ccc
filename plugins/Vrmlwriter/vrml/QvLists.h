// The two pointer lists of the node library. QvPtrList holds plain
// pointers; QvNodeList, a group's children and the like, holds a reference
// on each node it lists (QvNode::ref), once per time a node stands in it.
// Both grow by doubling from four items and never shrink.
#pragma once

#include <memory>

class QvNode;

class QvPtrList
{
public:
    QvPtrList() = default;
    QvPtrList(const QvPtrList&) = delete;
    QvPtrList& operator=(const QvPtrList&) = delete;

    /// Appends the pointer; no reference is taken.
    void append(void* item);
    /// The index of the first item equal to `item`, or -1.
    int find(const void* item) const;
    /// Removes the item at `index`; later items move down, the capacity
    /// stays.
    void remove(int index);
    /// Keeps the first `count` items.
    void truncate(int count);
    int getLength() const { return m_count; }
    int capacity() const { return m_capacity; }
    void* operator[](int index) const { return m_items[index]; }

private:
    std::unique_ptr<void*[]> m_items;
    int m_count = 0;
    int m_capacity = 0;
};

class QvNodeList : private QvPtrList
{
public:
    QvNodeList() = default;
    /// Releases every node it holds.
    ~QvNodeList() { truncate(0); }

    /// Appends the node and takes a reference on it.
    void append(QvNode* node);
    /// Releases the node at `index` and removes it.
    void remove(int index);
    /// Releases the nodes from `count` on and keeps the first `count`.
    void truncate(int count);
    int find(const QvNode* node) const { return QvPtrList::find(node); }
    using QvPtrList::capacity;
    using QvPtrList::getLength;
    QvNode* operator[](int index) const
    {
        return static_cast<QvNode*>(QvPtrList::operator[](index));
    }
};
