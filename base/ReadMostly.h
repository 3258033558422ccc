// Objects read by many threads at once and replaced seldom, without a lock
// for the readers.
//
// GReadSection   marks the calling thread as reading published objects for
//                a scope. Entering and leaving write only the thread's own
//                slot, so readers on many threads never contend. Sections
//                nest.
// GPublished<T>  owns one object (or none) that readers load inside a
//                section. `replace` publishes a new object whole and frees
//                the old one once every section that was open when it was
//                replaced has closed (readers that started later already see
//                the new object), so no reader ever sees one being freed.
//                A thread must not replace an object while it is itself in a
//                section (it would wait for itself): `replace` and
//                GWaitForReaders refuse that with std::logic_error, and
//                `replace` then keeps the present object.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>

/// Returns once every read section that was open on another thread when it
/// was called has closed.
void GWaitForReaders();
/// The calling thread is inside a read section.
bool GInReadSection();

class GReadSection
{
public:
    GReadSection();
    ~GReadSection();
    GReadSection(const GReadSection&) = delete;
    GReadSection& operator=(const GReadSection&) = delete;
};

template <class T> class GPublished
{
public:
    GPublished() = default;
    /// The owner is destroyed once no thread can read it any more.
    ~GPublished() { delete m_object.load(std::memory_order_acquire); }
    GPublished(const GPublished&) = delete;
    GPublished& operator=(const GPublished&) = delete;

    /// The present object (null without one); valid while the caller's
    /// read section lasts.
    const T* read() const { return m_object.load(std::memory_order_seq_cst); }
    /// The same, for the thread that replaces the object (no section
    /// needed: only it frees).
    T* get() const { return m_object.load(std::memory_order_acquire); }
    /// Publishes `object` (null removes it); the old object is freed after
    /// the readers that may hold it have left.
    void replace(std::unique_ptr<T> object)
    {
        if (GInReadSection())
            throw std::logic_error("an object is replaced inside a read section");
        std::unique_ptr<T> old(m_object.exchange(object.release(), std::memory_order_seq_cst));
        if (old)
            GWaitForReaders();
    }

private:
    std::atomic<T*> m_object{nullptr};
};
