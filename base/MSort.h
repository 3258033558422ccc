// Sorting helpers.
//
// QSort orders with a "comes before" test: before(a, b) is true when a must
// come before b. The result is ascending for "a < b" (nearest first for
// "depth of a < depth of b"). A test that is not a strict order gives some
// order but never reads outside the data.
#pragma once

#include <utility>

class MSort
{
public:
    typedef bool (*Before)(long i, long j, void* data);
    typedef void (*Swap)(long i, long j, void* data);
    /// Heap-sort order: negative when a goes first, 0 equal, positive after.
    typedef short (*Order)(const void* a, const void* b);

    /// Sorts `count` elements known by index: before(i, j) compares two
    /// positions, swap(i, j) exchanges them.
    static void QSort(long count, Before before, Swap swap, void* data);

    /// Sorts an array with before(const T& a, const T& b).
    template <class T, class BeforeT> static void QSort(T* items, long count, BeforeT before)
    {
        struct Context
        {
            T* items;
            BeforeT* before;
        } context{items, &before};
        QSort(
            count,
            [](long i, long j, void* d)
            {
                Context* c = static_cast<Context*>(d);
                return bool((*c->before)(c->items[i], c->items[j]));
            },
            [](long i, long j, void* d)
            {
                Context* c = static_cast<Context*>(d);
                using std::swap;
                swap(c->items[i], c->items[j]);
            },
            &context);
    }

    /// Heap sort of an array of pointers by a 16-bit signed order
    /// (ascending: negative means a before b).
    static void HSort(void** items, long count, Order order);
    /// Heap sort of `count` elements known by index: order(i, j) as above.
    static void HSort(long count, short (*order)(long i, long j, void* data), Swap swap,
                      void* data);
};
