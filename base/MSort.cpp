/*
 * Sorts elements by position only, comparing and exchanging them through callbacks. QSort runs a
 * quicksort that hands a range to heap sort when its budget of passes is spent and finishes short
 * ranges by insertion; both HSort forms go straight to the heap. Ranges are inclusive, [lo, hi],
 * and an empty one has hi < lo. Equal elements may change their relative order.
 */
#include "base/MSort.h"

namespace
{
struct IndexSort
{
    MSort::Before before;
    MSort::Swap swap;
    void* data;

    void insertion(long lo, long hi)
    {
        for (long i = lo + 1; i <= hi; ++i)
            for (long j = i; j > lo && before(j, j - 1, data); --j)
                swap(j, j - 1, data);
    }

    // Lomuto partition around the median of three, moved to hi. Indices stay
    // within [lo, hi] whatever the test answers.
    long partition(long lo, long hi)
    {
        long mid = lo + (hi - lo) / 2;
        if (before(mid, lo, data))
            swap(mid, lo, data);
        if (before(hi, lo, data))
            swap(hi, lo, data);
        // After this third test hi holds the median and lo the least: 9, 5, 7 at lo, mid, hi end
        // as 5, 9, 7.
        if (before(mid, hi, data))
            swap(mid, hi, data);
        // Before each step, lo ... store - 1 come before the pivot and store ... i - 1 do not; the
        // pivot stays at hi until the scan ends.
        long store = lo;
        for (long i = lo; i < hi; ++i)
            if (before(i, hi, data))
            {
                if (i != store)
                    swap(i, store, data);
                ++store;
            }
        if (store != hi)
            swap(store, hi, data);
        return store;
    }

    void sort(long lo, long hi, int depth)
    {
        while (hi - lo > 16)
        {
            // With all elements equal, p is lo on every pass and the range shrinks by just one;
            // the budget stops that from taking quadratic time.
            if (depth-- <= 0)
            {
                heap(lo, hi);
                return;
            }
            long p = partition(lo, hi);
            // The smaller side recursively, the larger in the loop.
            if (p - lo < hi - p)
            {
                // Less than half the range, so the stack grows only with the logarithm of the
                // count.
                sort(lo, p - 1, depth);
                lo = p + 1;
            }
            else
            {
                sort(p + 1, hi, depth);
                hi = p - 1;
            }
        }
        insertion(lo, hi);
    }

    void sift(long lo, long root, long end)
    {
        for (;;)
        {
            // Heap positions count from lo: with lo 10, root 12 has the children 15 and 16.
            long child = 2 * (root - lo) + 1 + lo;
            if (child > end)
                return;
            if (child + 1 <= end && before(child, child + 1, data))
                ++child;
            if (!before(root, child, data))
                return;
            swap(root, child, data);
            root = child;
        }
    }

    void heap(long lo, long hi)
    {
        // Starts at the last position that has a child: 4 for the range 0 ... 9.
        for (long start = lo + (hi - lo - 1) / 2; start >= lo; --start)
            sift(lo, start, hi);
        for (long end = hi; end > lo; --end)
        {
            swap(lo, end, data);
            sift(lo, lo, end - 1);
        }
    }
};

struct OrderContext
{
    short (*order)(long, long, void*);
    void* data;
};
} // namespace

void MSort::QSort(long count, Before before, Swap swap, void* data)
{
    if (count < 2 || !before || !swap)
        return;
    int depth = 0;
    // Two passes for each halving: 1000 halves 9 times before it reaches 1, which gives 18.
    for (long n = count; n > 1; n >>= 1)
        depth += 2;
    IndexSort{before, swap, data}.sort(0, count - 1, depth);
}

void MSort::HSort(long count, short (*order)(long, long, void*), Swap swap, void* data)
{
    if (count < 2 || !order || !swap)
        return;
    OrderContext context{order, data};
    // The swap gets the caller's data, the test the context.
    struct Both
    {
        OrderContext* context;
        Swap swap;
        void* data;
    } both{&context, swap, data};
    // Lambdas without captures convert to the plain function pointers, so all they need comes
    // through the one data pointer. `both` may be a local because the sort ends before this
    // returns.
    IndexSort h{[](long i, long j, void* d)
                {
                    Both* b = static_cast<Both*>(d);
                    return b->context->order(i, j, b->context->data) < 0;
                },
                [](long i, long j, void* d)
                {
                    Both* b = static_cast<Both*>(d);
                    b->swap(i, j, b->data);
                },
                &both};
    h.heap(0, count - 1);
}

void MSort::HSort(void** items, long count, Order order)
{
    if (!items || !order)
        return;
    struct Context
    {
        void** items;
        Order order;
    } context{items, order};
    // Only the pointers move, never what they point to. Counts below 2 are caught in the overload
    // called here.
    HSort(
        count,
        [](long i, long j, void* d)
        {
            Context* c = static_cast<Context*>(d);
            return c->order(c->items[i], c->items[j]);
        },
        [](long i, long j, void* d)
        {
            Context* c = static_cast<Context*>(d);
            void* t = c->items[i];
            c->items[i] = c->items[j];
            c->items[j] = t;
        },
        &context);
}
