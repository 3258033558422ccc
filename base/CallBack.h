// Call-backs by reason.
//
// A GCallBackReason is a number. Classes number their own reasons from 0;
// reasons shared across libraries are made unique when the library loads:
//
//   const GCallBackReason Reason_FocusChanged = GCallBackReason::Unique();
//
// (a default-constructed reason is also a fresh unique one). GAnyReason
// registers a function for every reason, and detaching with it removes
// the function (with that data) whatever its reasons.
//
// A function is called as f(reason, info, data): the reason of the call,
// the call's information and the data given when it was attached.
#pragma once

#include <memory>
#include <vector>

class GCriticalSection;

class GCallBackReason
{
public:
    /// A fresh reason, unequal to every number and every other fresh one.
    GCallBackReason();
    constexpr GCallBackReason(int value) : m_value(value) {}

    static GCallBackReason Unique();
    constexpr operator int() const { return m_value; }
    constexpr int value() const { return m_value; }

private:
    int m_value;
};

/// The reason that stands for every reason.
inline constexpr GCallBackReason GAnyReason(-1);

typedef void (*GCallBackFunction)(GCallBackReason reason, void* info, void* data);

/// A list of functions by reason. Functions may attach and detach others,
/// or themselves, while the list calls them: a function detached during a
/// call is not called afterwards, one attached during a call is called from
/// the next call on. Threads may attach, detach and call at once: the lists
/// lock their entries, never while a function runs. Attaching, detaching
/// and asking take a time independent of the list's length (a table by
/// function and data), so lists of every object of a large scene stay
/// cheap; a call walks the list in the order of attaching.
class GCallBackList
{
public:
    GCallBackList();
    ~GCallBackList();
    GCallBackList(const GCallBackList&) = delete;
    GCallBackList& operator=(const GCallBackList&) = delete;

    /// Attaches f for the reason (GAnyReason: all reasons) with its data;
    /// false when the same function, reason and data are already attached.
    bool attach_callback(GCallBackFunction f, GCallBackReason reason, void* data);
    /// Detaches f with this reason and data; GAnyReason detaches f with
    /// this data for every reason. Returns the number detached.
    int detach_callback(GCallBackFunction f, GCallBackReason reason, void* data);
    /// Detaches every function.
    void detach_all();

    /// Calls every function attached for this reason or for all reasons.
    /// Returns the number of functions called.
    int call(GCallBackReason reason, void* info = nullptr);

    int getCount() const;
    bool isAttached(GCallBackFunction f, GCallBackReason reason, void* data) const;

private:
    struct Entry
    {
        GCallBackFunction function;
        int reason;
        void* data;
        bool alive;
    };
    /// The living entry of the function, reason and data; -1 when none.
    long find(GCallBackFunction f, int reason, void* data) const;
    void kill(Entry& e);
    /// Puts entry i into the table.
    void place(long i);
    /// The table made anew for the living entries.
    void rehash();
    /// Drops detached entries once they outnumber the living ones (or
    /// always, when asked), unless a call is in progress.
    void compact(bool always = false);

    std::vector<Entry> m_entries; // in the order of attaching
    std::vector<long> m_slots;    // entry indexes by function and data; -1 free
    long m_filled = 0;            // slots in use
    long m_living = 0;
    long m_dead = 0;   // detached entries waiting for removal
    int m_calling = 0; // depth of calls in progress
};

/// The call-back list of a whole class, which every object of the class
/// raises its reasons in. A class declares it with
/// G_DECLARE_CLASS_CALLBACKS() and defines it in its source file with
/// G_IMPLEMENT_CLASS_CALLBACKS(Class); the list is made on first use and
/// never destroyed, since static objects still call back while the program
/// ends. Made OneAtATime, its functions run one at a time over all threads,
/// and attaching or detaching waits for a call in progress.
class GClassCallBacks
{
public:
    enum Calls
    {
        Concurrent,
        OneAtATime
    };
    explicit GClassCallBacks(Calls calls = Concurrent);
    ~GClassCallBacks();
    GClassCallBacks(const GClassCallBacks&) = delete;
    GClassCallBacks& operator=(const GClassCallBacks&) = delete;

    /// False when f is already attached for the reason with the data.
    bool attach(GCallBackReason reason, GCallBackFunction f, void* data);
    /// The number detached (GAnyReason: for every reason).
    int detach(GCallBackReason reason, GCallBackFunction f, void* data);
    /// The number of functions called.
    int call(GCallBackReason reason, void* info);

private:
    GCallBackList m_list;
    std::unique_ptr<GCriticalSection> m_serial;
};

/// Declares the class call-backs in a class: RegisterCallback answers false
/// when the function is already registered for the reason with the data,
/// UnRegisterCallback the number unregistered, EvokeCallback the number of
/// functions called.
#define G_DECLARE_CLASS_CALLBACKS()                                                                \
    static GClassCallBacks& ClassCallBacks();                                                      \
    static bool RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);         \
    static int UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data);        \
    static int EvokeCallback(GCallBackReason reason, void* info = nullptr);

/// Defines them; a second argument GClassCallBacks::OneAtATime makes the
/// calls one at a time.
#define G_IMPLEMENT_CLASS_CALLBACKS(Class, ...)                                                    \
    G_IMPLEMENT_CLASS_CALLBACK_LIST(Class, __VA_ARGS__)                                            \
    int Class::EvokeCallback(GCallBackReason reason, void* info)                                   \
    {                                                                                              \
        return ClassCallBacks().call(reason, info);                                                \
    }

/// Defines all but EvokeCallback, for a class that does more when it calls
/// (through ClassCallBacks().call).
#define G_IMPLEMENT_CLASS_CALLBACK_LIST(Class, ...)                                                \
    GClassCallBacks& Class::ClassCallBacks()                                                       \
    {                                                                                              \
        static GClassCallBacks* const list = new GClassCallBacks(__VA_ARGS__);                     \
        return *list;                                                                              \
    }                                                                                              \
    bool Class::RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)          \
    {                                                                                              \
        return ClassCallBacks().attach(reason, f, data);                                           \
    }                                                                                              \
    int Class::UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)         \
    {                                                                                              \
        return ClassCallBacks().detach(reason, f, data);                                           \
    }
