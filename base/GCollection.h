// Pointer collections.
//
// GCollection is a growable vector of untyped item pointers. An owning
// collection releases its items through the virtual freeItem; which calls
// release items:
//   remove, at_remove, remove_all ........ never (the items are forgotten)
//   free, at_free, free_all .............. always (an explicit release)
//   empty, shut_down, the destructor ..... when the collection owns them
// The base treats items as GStreamable objects (freeItem destroys them,
// write_item/read_item stream them as object pointers). A collection of
// anything else overrides those three, and its destructor calls
// shut_down(): a base destructor cannot reach a derived freeItem.
#pragma once

#include "base/GObject.h"
#include "base/pstream.h"

#include <type_traits>

class GCollection : public GStreamable
{
public:
    /// `limit` is the initial room, `delta` the growth step (at least one
    /// item is added when it is 0), `owns` whether the collection owns its
    /// items.
    GCollection(long limit = 10, long delta = 10, bool owns = true);
    explicit GCollection(StreamableInit);
    GCollection(const GCollection&) = delete;
    GCollection& operator=(const GCollection&) = delete;
    ~GCollection() override;

    long getCount() const { return m_count; }
    long getLimit() const { return m_limit; }
    long getDelta() const { return m_delta; }
    void setDelta(long delta) { m_delta = delta < 0 ? 0 : delta; }
    bool isEmpty() const { return m_count == 0; }
    bool isOwner() const { return m_owns; }
    /// Switches ownership of the items on or off; nothing is released.
    void setOwner(bool owns) { m_owns = owns; }

    /// Item i; throws IndexOutOfRange_Exception outside 0 ... count - 1.
    /// Inline: the renderers ask for items in their inner loops.
    void* at(long i) const
    {
        if (i < 0 || i >= m_count)
            outOfRange(i);
        return m_items[i];
    }
    void* operator[](long i) const { return at(i); }
    void** items() const { return m_items; }

    /// Index of the item, -1 when absent.
    long indexOf(const void* item) const { return v_index_of(item); }
    bool contains(const void* item) const { return indexOf(item) >= 0; }
    /// Appends (a sorted collection puts it in order); returns its index.
    long insert(void* item) { return v_insert(item); }
    /// Puts the item at index i (0 ... count); later items move up.
    void at_insert(long i, void* item) { v_at_insert(i, item); }
    /// Replaces item i without releasing it.
    void at_put(long i, void* item) { v_at_put(i, item); }
    void at_remove(long i) { v_at_remove(i); }
    void remove(void* item) { v_remove(item); }
    void remove_all();
    /// Removes the item and releases it.
    void free(void* item);
    void at_free(long i);
    void free_all();
    /// Releases the items when owning, forgets them otherwise.
    void empty();

    void* firstThat(bool (*test)(void* item, void* data), void* data) const;
    void* lastThat(bool (*test)(void* item, void* data), void* data) const;
    void forEach(void (*action)(void* item, void* data), void* data) const;

    /// Empties the collection (see empty).
    void shut_down() override;
    /// Version byte, count, growth step, then every item through
    /// write_item (nulls included).
    void write(opstream& os) override;
    /// Replaces the content (emptying it first) with items made by read_item.
    void read(ipstream& is) override;

    /// Drops null items.
    virtual void pack();
    /// Sets the room (never below the count).
    virtual void setLimit(long limit);
    virtual long v_index_of(const void* item) const;
    /// Throws IndexOutOfRange_Exception unless 0 <= i <= count.
    virtual void v_at_insert(long i, void* item);
    virtual void v_at_insert_range(long i, void* const* items, long count);
    virtual void v_at_put(long i, void* item);
    virtual long v_insert(void* item);
    virtual void v_at_remove(long i);
    virtual void v_at_remove_range(long i, long count);
    virtual void v_remove(void* item);
    /// Releases one item; null is ignored. The base destroys a GStreamable.
    virtual void freeItem(void* item);
    virtual void write_item(opstream& os, void* item);
    virtual void* read_item(ipstream& is);

    G_DECLARE_META()

protected:
    void checkIndex(long i, long high) const;

private:
    [[noreturn]] void outOfRange(long i) const;
    void grow(long needed);

    void** m_items = nullptr;
    long m_count = 0;
    long m_limit = 0;
    long m_delta = 10;
    bool m_owns = true;
};

/// A collection kept in the order of its items' keys.
class GSortedCollection : public GCollection
{
public:
    GSortedCollection(long limit = 10, long delta = 10, bool owns = true);
    explicit GSortedCollection(StreamableInit s) : GCollection(s) {}
    ~GSortedCollection() override;

    /// The key of an item: the item itself in the base.
    virtual const void* keyOf(const void* item) const;
    /// Order of two keys: negative, 0 or positive; the base compares the
    /// pointers.
    virtual int compare(const void* key1, const void* key2) const;

    /// True when an item has the key; `index` is its position (the first of
    /// equal ones), else where the key belongs.
    bool search(const void* key, long& index) const;

    /// Equal keys are refused unless this is on (default off).
    bool getDuplicates() const { return m_duplicates; }
    void setDuplicates(bool allow) { m_duplicates = allow; }

    /// Puts the item in order (after items of equal key when duplicates are
    /// allowed) and returns its index. A refused item (equal key, no
    /// duplicates) is not inserted and not released: the answer is the
    /// index of the equal item, so at(answer) != item tells the refusal.
    long v_insert(void* item) override;
    long v_index_of(const void* item) const override;
    /// Version byte, the duplicates switch, then the collection's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    bool m_duplicates = false;
};

/// A collection of T*. Items are deleted (GStreamable ones destroyed) and,
/// when T is persistent, streamed as object pointers.
template <class T> class TGCollection : public GCollection
{
public:
    TGCollection(long limit = 10, long delta = 10, bool owns = true)
        : GCollection(limit, delta, owns)
    {
    }
    ~TGCollection() override { shut_down(); }

    T* at(long i) const { return static_cast<T*>(GCollection::at(i)); }
    T* operator[](long i) const { return at(i); }
    long insert(T* item) { return GCollection::insert(item); }
    long indexOf(const T* item) const { return GCollection::indexOf(item); }

    void freeItem(void* item) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            GStreamable::destroy(static_cast<T*>(item));
        else
            delete static_cast<T*>(item);
    }
    void write_item(opstream& os, void* item) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            os.writeStreamablePointer(static_cast<T*>(item), isOwner());
        else
            GCollection::write_item(os, item);
    }
    void* read_item(ipstream& is) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            return isOwner() ? is.readOwnedPointer<T>() : is.readPointer<T>();
        else
            return GCollection::read_item(is);
    }
};

/// A sorted collection of T*, released like TGCollection's items.
template <class T> class TGSortedCollection : public GSortedCollection
{
public:
    TGSortedCollection(long limit = 10, long delta = 10, bool owns = true)
        : GSortedCollection(limit, delta, owns)
    {
    }
    ~TGSortedCollection() override { shut_down(); }

    T* at(long i) const { return static_cast<T*>(GCollection::at(i)); }
    T* operator[](long i) const { return at(i); }
    long insert(T* item) { return GCollection::insert(item); }
    long indexOf(const T* item) const { return GCollection::indexOf(item); }

    void freeItem(void* item) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            GStreamable::destroy(static_cast<T*>(item));
        else
            delete static_cast<T*>(item);
    }
    void write_item(opstream& os, void* item) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            os.writeStreamablePointer(static_cast<T*>(item), isOwner());
        else
            GSortedCollection::write_item(os, item);
    }
    void* read_item(ipstream& is) override
    {
        if constexpr (std::is_base_of_v<GStreamable, T>)
            return isOwner() ? is.readOwnedPointer<T>() : is.readPointer<T>();
        else
            return GSortedCollection::read_item(is);
    }
};

/// Strings (GString*), owned by default, compared byte-wise (a different
/// case is a different string). insert() keeps them sorted and refuses an
/// equal one; at_insert() and append() keep the caller's order.
class GStringCollection : public GSortedCollection
{
public:
    GStringCollection(long limit = 10, long delta = 10, bool owns = true);
    ~GStringCollection() override;

    GString* at(long i) const { return static_cast<GString*>(GCollection::at(i)); }
    GString* operator[](long i) const { return at(i); }
    /// A copy of the text in order; an equal text already there is kept
    /// and its index returned.
    long add(const char* text);
    /// A copy of the text at the end, whatever the order.
    long append(const char* text);
    /// Index of an equal text, -1 when absent.
    long find(const char* text) const;

    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};
