// GObject: objects with weak pointers and deferred destruction;
// GStreamable: objects that write themselves to persistent streams.
#pragma once

#include "base/GRTTIObject.h"
#include "base/GString.h"

#include <memory>

class opstream;
class ipstream;
struct GPointerLink;

class GObject : public GRTTIObject
{
public:
    GObject();
    /// A copy is a new object: weak pointers to the original stay with it.
    GObject(const GObject&);
    GObject& operator=(const GObject&);
    ~GObject() override;

    /// false: every weak pointer to this object reads null until true
    /// links them again.
    virtual void enableSmartPointers(bool enable);

    /// Destroys the object later, at the next SuspendedDestruction::DestroyAll
    /// (the GUI's idle pass); at once while suspended destruction is off.
    /// Persistent objects go through GStreamable::destroy. An object deleted
    /// otherwise while it waits simply leaves the queue.
    void condemn();
    bool isCondemned() const;

    G_DECLARE_META()

private:
    friend class GPointer;
    friend class SuspendedDestruction;
    /// The object's link, made at the first call; `extra` more references
    /// are taken for the caller.
    GPointerLink* link(int extra = 0) const;
    mutable GPointerLink* m_link = nullptr;
    bool m_condemned = false;
};

/// A weak pointer: reads null once its object is destroyed.
class GPointer
{
public:
    GPointer() = default;
    GPointer(const GObject* object);
    GPointer(const GPointer& other);
    GPointer(GPointer&& other) noexcept : m_link(other.m_link) { other.m_link = nullptr; }
    GPointer& operator=(const GPointer& other);
    GPointer& operator=(GPointer&& other) noexcept;
    GPointer& operator=(const GObject* object);
    ~GPointer();

    GObject* get() const;
    GObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const GPointer& other) const { return get() == other.get(); }
    bool operator!=(const GPointer& other) const { return get() != other.get(); }
    void reset() { *this = GPointer(); }
    /// The object is gone (whether or not its weak pointers are enabled);
    /// false for a pointer that never pointed anywhere.
    bool expired() const;

private:
    GPointerLink* m_link = nullptr;
};

/// A typed weak pointer.
template <class T> class TGPointer
{
public:
    TGPointer() = default;
    TGPointer(T* object) : m_pointer(object), m_object(object) {}
    TGPointer& operator=(T* object)
    {
        m_pointer = object;
        m_object = object;
        return *this;
    }
    T* get() const { return m_pointer.get() ? m_object : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const TGPointer& other) const { return get() == other.get(); }
    bool operator!=(const TGPointer& other) const { return get() != other.get(); }
    void reset() { *this = nullptr; }
    /// The object is gone (see GPointer::expired).
    bool expired() const { return m_pointer.expired(); }

private:
    GPointer m_pointer;
    T* m_object = nullptr;
};

/// Objects condemned while suspended destruction is on wait here until
/// DestroyAll, which destroys them in the order they came, and also those
/// condemned while it runs. It is off until the application switches it on;
/// switching it off destroys whatever waits.
class SuspendedDestruction
{
public:
    static void Enable(bool enable);
    static bool IsEnabled();
    static void DestroyAll();
    /// Number of objects waiting.
    static int Count();
};

/// The base of every persistent class.
class GStreamable : public GObject
{
public:
    /// Tag for the bare constructor that class builders use before read.
    struct StreamableInit
    {
    };
    static constexpr StreamableInit streamableInit{};

    GStreamable() = default;
    explicit GStreamable(StreamableInit) {}
    GStreamable(const GStreamable&) = default;
    GStreamable& operator=(const GStreamable&) = default;
    ~GStreamable() override;

    /// Releases what the object holds before deletion; may run twice.
    virtual void shut_down();
    /// Reads (writes) the base part: the writer's unit information, which
    /// sets the stream's input scale for the lengths read after it.
    virtual void read(ipstream& is);
    virtual void write(opstream& os);
    /// A new copy made through a memory stream (write, then read back), so
    /// that everything the object writes is copied; objects it refers to
    /// whose shouldWrite is false come back null. The base makes no
    /// difference between deep and shallow; classes may. The input scale is
    /// left as it was.
    virtual GStreamable* clone(bool deep = true) const;

    /// Writers leave out objects whose flag is false.
    bool shouldWrite() const { return m_shouldWrite; }
    void shouldWrite(bool write) { m_shouldWrite = write; }

    /// shut_down, then delete.
    static void destroy(GStreamable* object);
    static void Destroy(GStreamable* object) { destroy(object); }

    G_DECLARE_META()

private:
    bool m_shouldWrite = true;
};

/// Destroys what it is given as GStreamable::destroy does.
struct GStreamableDestroyer
{
    void operator()(GStreamable* object) const { GStreamable::destroy(object); }
};

/// An owning pointer to a persistent object: shut down, then deleted.
template <class T> using GOwned = std::unique_ptr<T, GStreamableDestroyer>;

/// A free text that travels embedded in records.
class GText : public GStreamable
{
public:
    GText() = default;
    explicit GText(const char* text);
    ~GText() override;
    void read(ipstream& is) override;
    void write(opstream& os) override;
    GStreamable* clone(bool deep = true) const override;
    const GString& getText() const { return m_text; }
    void setText(const char* text) { m_text = text; }

    G_DECLARE_META()

private:
    GString m_text;
};
