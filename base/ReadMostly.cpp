#include "base/ReadMostly.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Each thread that reads owns a slot holding 0 outside sections, or the
// replacement period in which its outermost section opened. A replacement
// publishes the new object, starts a new period, then waits for every slot
// that shows an older period. The slot is written before the object is
// loaded and the period is counted after the object is swapped (all
// sequentially consistent), so a reader that loaded the old object shows an
// older period until it leaves.
namespace
{
struct alignas(64) ReaderSlot
{
    std::atomic<uint64_t> period{0};
    /// A living thread owns the slot.
    bool taken = false;
};

struct ReaderSlots
{
    std::mutex lock;
    /// Every slot ever made: slots are handed on to later threads, never
    /// freed, so a replacement waits on them without the lock (a thread
    /// that starts reading meanwhile is not held up).
    std::vector<ReaderSlot*> slots;
    std::atomic<uint64_t> period{1};
};

ReaderSlots& Readers()
{
    // Never destroyed: threads may leave after the statics are gone.
    static ReaderSlots* readers = new ReaderSlots;
    return *readers;
}

/// The calling thread's slot, taken on its first section and given back
/// when the thread ends.
struct OwnReaderSlot
{
    ReaderSlot* slot = nullptr;
    OwnReaderSlot()
    {
        ReaderSlots& r = Readers();
        std::lock_guard<std::mutex> guard(r.lock);
        for (ReaderSlot* free : r.slots)
            if (!free->taken)
            {
                slot = free;
                break;
            }
        if (!slot)
        {
            slot = new ReaderSlot;
            r.slots.push_back(slot);
        }
        slot->taken = true;
    }
    ~OwnReaderSlot()
    {
        ReaderSlots& r = Readers();
        std::lock_guard<std::mutex> guard(r.lock);
        slot->taken = false;
    }
};

thread_local int tReadNesting = 0;

ReaderSlot& OwnSlot()
{
    thread_local OwnReaderSlot own;
    return *own.slot;
}
} // namespace

GReadSection::GReadSection()
{
    if (tReadNesting++ == 0)
        OwnSlot().period.store(Readers().period.load(std::memory_order_seq_cst),
                               std::memory_order_seq_cst);
}

GReadSection::~GReadSection()
{
    if (--tReadNesting == 0)
        OwnSlot().period.store(0, std::memory_order_release);
}

bool GInReadSection()
{
    return tReadNesting != 0;
}

void GWaitForReaders()
{
    if (GInReadSection())
        throw std::logic_error("a thread waits for readers inside its own read section");
    ReaderSlots& r = Readers();
    const uint64_t now = r.period.fetch_add(1, std::memory_order_seq_cst) + 1;
    std::vector<ReaderSlot*> slots;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        slots = r.slots;
    }
    // A slot made after the copy belongs to a thread that started reading
    // after the new period began, so it holds nothing older.
    for (ReaderSlot* slot : slots)
        for (;;)
        {
            const uint64_t seen = slot->period.load(std::memory_order_seq_cst);
            if (seen == 0 || seen >= now)
                break;
            std::this_thread::yield();
        }
}
