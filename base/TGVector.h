// Growable vectors of values.
#pragma once

#include "base/GException.h"
#include "base/MSort.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

/// A vector of T with a count, a capacity that grows by a fixed step and a
/// raw-copy flag (copies use memcpy when set and T allows it).
template <class T> class TGVector
{
public:
    typedef int (*Compare)(const T& a, const T& b);

    explicit TGVector(long delta = 8) : m_delta(delta > 0 ? delta : 0) {}
    TGVector(const TGVector& other) : m_delta(other.m_delta), m_rawCopy(other.m_rawCopy)
    {
        copy(other);
    }
    TGVector& operator=(const TGVector& other)
    {
        if (this != &other)
            copy(other);
        return *this;
    }
    /// Takes the other's elements; the other is left empty.
    TGVector(TGVector&& other) noexcept
        : m_items(std::move(other.m_items)), m_count(other.m_count), m_delta(other.m_delta),
          m_rawCopy(other.m_rawCopy)
    {
        other.m_items.clear();
        other.m_count = 0;
    }
    TGVector& operator=(TGVector&& other) noexcept
    {
        if (this != &other)
        {
            if (other.m_delta > 0)
                m_delta = other.m_delta;
            m_items = std::move(other.m_items);
            m_count = other.m_count;
            other.m_items.clear();
            other.m_count = 0;
        }
        return *this;
    }
    virtual ~TGVector() = default;

    long getCount() const { return m_count; }
    long count() const { return m_count; }
    bool isEmpty() const { return m_count <= 0; }
    long getCapacity() const { return long(m_items.capacity()); }
    long getDelta() const { return m_delta; }
    void setDelta(long delta) { m_delta = delta > 0 ? delta : 0; }
    bool getRawCopy() const { return m_rawCopy; }
    void setRawCopy(bool raw) { m_rawCopy = raw; }

    /// Element i; throws TGVector_IndexOutOfRange_Exception outside
    /// 0 ... count - 1.
    T& at(long i)
    {
        check(i);
        return m_items[size_t(i)];
    }
    const T& at(long i) const
    {
        check(i);
        return m_items[size_t(i)];
    }
    T& operator[](long i) { return at(i); }
    const T& operator[](long i) const { return at(i); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    T* begin() { return m_items.data(); }
    T* end() { return m_items.data() + size(); }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + size(); }

    /// Adds at the end; returns the index.
    virtual long append(const T& item)
    {
        if (m_count < 0)
            throw TGVector_IndexOutOfRange_Exception(m_count, 0, m_count - 1);
        room(m_count + 1);
        m_items.push_back(item);
        return m_count++;
    }
    /// Puts the item before element i (later ones move up); at or past the
    /// end it lands at i and the count becomes i + 1.
    void insert(long i, const T& item)
    {
        if (i < 0 || m_count < 0)
            throw TGVector_IndexOutOfRange_Exception(i, 0, m_count - 1);
        if (i >= m_count)
        {
            resize(i + 1);
            m_items[size_t(i)] = item;
            return;
        }
        room(m_count + 1);
        m_items.insert(m_items.begin() + i, item);
        ++m_count;
    }
    void remove(long i)
    {
        check(i);
        m_items.erase(m_items.begin() + i);
        --m_count;
    }
    /// Index of the first element equal to item, -1 when none.
    long indexOf(const T& item) const
    {
        for (long i = 0; i < m_count; ++i)
            if (m_items[size_t(i)] == item)
                return i;
        return -1;
    }

    /// Room for at least n elements.
    void reserve(long n)
    {
        if (n > getCapacity())
            m_items.reserve(size_t(n));
    }
    /// Sets the room; 0 with setCount(0) empties the vector.
    void setCapacity(long n)
    {
        if (n < 0)
            throw TGVector_IndexOutOfRange_Exception(n, 0, m_count - 1);
        if (n < size())
            resize(n);
        if (n < getCapacity())
        {
            std::vector<T> shrunk;
            shrunk.reserve(size_t(n));
            for (T& item : m_items)
                shrunk.push_back(std::move(item));
            m_items.swap(shrunk);
        }
        else
            m_items.reserve(size_t(n));
    }
    /// Sets the count: new elements are default values.
    void resize(long n)
    {
        if (n < 0)
            throw TGVector_IndexOutOfRange_Exception(n, 0, m_count - 1);
        if (n > getCapacity())
            room(n);
        m_items.resize(size_t(n));
        m_count = n;
    }
    void setCount(long n) { resize(n); }
    void clear()
    {
        m_items.clear();
        m_count = 0;
    }

    /// Copies the elements (and the growth step when it is positive).
    void copy(const TGVector& other)
    {
        if (other.m_delta > 0)
            m_delta = other.m_delta;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (m_rawCopy || other.m_rawCopy)
            {
                m_items.resize(other.m_items.size());
                if (!other.m_items.empty())
                    std::memcpy(m_items.data(), other.m_items.data(),
                                other.m_items.size() * sizeof(T));
                m_count = other.m_count;
                return;
            }
        }
        m_items = other.m_items;
        m_count = other.m_count;
    }

    /// Sorts with a comparison answering negative, 0 or positive.
    virtual void QSort(Compare compare)
    {
        MSort::QSort(m_items.data(), size(),
                     [compare](const T& a, const T& b) { return compare(a, b) < 0; });
    }

protected:
    void check(long i) const
    {
        if (i < 0 || i >= m_count)
            throw TGVector_IndexOutOfRange_Exception(i, 0, m_count - 1);
    }
    long size() const { return long(m_items.size()); }
    // Grows the room by whole steps.
    void room(long needed)
    {
        long capacity = getCapacity();
        if (needed <= capacity)
            return;
        long step = m_delta > 0 ? m_delta : std::max(1L, capacity);
        long target = capacity;
        while (target < needed)
            target = target > needed ? needed : target + step;
        m_items.reserve(size_t(target));
    }

    std::vector<T> m_items;
    long m_count = 0;
    long m_delta = 8;
    bool m_rawCopy = false;
};

/// A vector kept in the order of T::operator<; an element is added only
/// when no element equal to it (T::operator==) is there.
template <class T> class TGSortedVector : public TGVector<T>
{
public:
    explicit TGSortedVector(long delta = 8) : TGVector<T>(delta) {}

    /// Inserts in order; returns the index, or -1 when an equal element
    /// is already there.
    long insert(const T& item)
    {
        long i = lowerBound(item);
        if (i < this->m_count && this->m_items[size_t(i)] == item)
            return -1;
        if (i > 0 && this->m_items[size_t(i - 1)] == item)
            return -1;
        TGVector<T>::insert(i, item);
        return i;
    }
    long append(const T& item) override { return insert(item); }
    /// Index of an element equal to item, -1 when none.
    long find(const T& item) const
    {
        long i = lowerBound(item);
        if (i < this->m_count && this->m_items[size_t(i)] == item)
            return i;
        return this->indexOf(item);
    }

private:
    long lowerBound(const T& item) const
    {
        const T* first = this->m_items.data();
        return long(std::lower_bound(first, first + this->m_count, item) - first);
    }
};
