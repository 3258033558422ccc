// The responder tree: the objects that receive user events and commands,
// with their children, current child, state, behaviours, palette colours,
// notification receivers, and the application's command states.
//
// Scene objects and view ports are `GResponder`s: a node with ordered children (inserted in front
// of the first child of equal or lower priority, at most 32,767), one current child, state bits
// that spread down (disabled, exposed, visible, focus along the current children), a label, a
// palette looked up towards the root, and weak notification receivers. `GResponder::Message` routes
// a `GEvent` to one responder: its pre-behaviours, the responder's `handle_event` (which selects on
// a mouse press and passes other than mouse, key and command events to the children, the current
// one first), then its post-behaviours.
//
// Key events come from `GEvent::translate_key_event` with the thread's key state (`GetKeyState`).
// Derived classes write the responder block (`old_write`), their own fields and the sub-object
// block (`write_subobjects`: the children as owning pointer records, last first, and the current
// child); readers take every older block version and refuse counts larger than their record and
// children of other classes. A responder's behaviour list is read as its own (an owning pointer
// read), so a record that names a behaviour another responder took already is refused rather than
// leaving two owners.
#pragma once

#include "base/GCollection.h"
#include "base/GException.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "gui/responders/GCommandSet.h"
#include "gui/responders/GEvent.h"
#include "image/Colors.h"

#include <cstdint>

class GBehaviour;
class PaletteCollection;

/// A palette index that no responder up the tree has.
class PaletteIndexIsAbsent_Exception : public GLibraryException
{
public:
    explicit PaletteIndexIsAbsent_Exception(long index);
    ~PaletteIndexIsAbsent_Exception() override;
};

/// An entry of a responder's notification list: who gets which message.
struct GNotificationReceiver
{
    TGPointer<GResponder> receiver;
    GEvent::GEventType kind = 0;
    unsigned long command = 0;
};

class GResponder : public GStreamable, public GIdler
{
public:
    /// State bits the tree gives meaning to; other bits belong to derived classes.
    enum : unsigned long
    {
        sfShown = 0x0001,
        sfInserted = 0x0004, // inserted with notification
        sfSelected = 0x0020,
        sfFocused = 0x0040,
        sfDisabled = 0x0100,
        sfKeepPosition = 0x0200, // inserted where asked, without the priority rule
        sfStored = 0x0400,
        sfExposed = 0x0800,
        sfVisible = 0x1000, // shown, exposed, and the owner visible
        sfPassedDown = 0x0198,
        sfWritten = 0x0709, // the bits kept in streams
    };
    enum : unsigned long
    {
        ofSelectable = 0x0001,
        ofTopSelect = 0x0002,  // select brings it to the front of its priority class
        ofFirstClick = 0x0004, // the press that selects is not consumed
        ofIdleWhileExposed = 0x0800,
        ofHighPriority = 0x2000,
    };
    /// The most children a responder holds.
    static const long kMaxChildren = 0x7FFFFFFF;

    typedef bool (*Test)(GResponder* child, void* data);
    typedef short (*Compare)(const GResponder* a, const GResponder* b);

    GResponder();
    /// Copies regime, the stored state bits, options, label, the writable
    /// behaviours and the palette; not the place in a tree.
    GResponder(const GResponder& other);
    GResponder& operator=(const GResponder&) = delete;
    ~GResponder() override;

    /// Destroys the children and behaviours, leaves the owner.
    void shut_down() override;
    void idle() override {}

    // --- events -------------------------------------------------------------------------
    /// The default handling: selects on a mouse press, passes what is not
    /// meant for one receiver on to the children.
    virtual void handle_event(GEvent& event);
    virtual void mouse_ran_round(const GEvent& event);
    /// True only when every child finds the command valid.
    virtual bool valid(unsigned long command);
    /// Marks the event handled by this responder (a broadcast alone stays).
    void clear_event(GEvent& event);

    /// Routes one event to a receiver through its behaviours; the responder
    /// that cleared it, or null.
    static GResponder* Message(GResponder* receiver, GEvent& event);
    static GResponder* Message(GResponder* receiver, GEvent::GEventType kind, unsigned long command,
                               long data);
    static GResponder* Message(GResponder* receiver, GEvent::GEventType kind, unsigned long command,
                               void* data);
    static GResponder* message(GResponder* receiver, GEvent& event)
    {
        return Message(receiver, event);
    }
    static GResponder* message(GResponder* receiver, GEvent::GEventType kind, unsigned long command,
                               long data)
    {
        return Message(receiver, kind, command, data);
    }
    static GResponder* message(GResponder* receiver, GEvent::GEventType kind, unsigned long command,
                               void* data)
    {
        return Message(receiver, kind, command, data);
    }

    // --- tree ---------------------------------------------------------------------------
    virtual uint16_t Priority();

    long getCount() const { return m_count; }
    /// No range check.
    GResponder* at(long index) const { return m_children[index]; }
    GResponder* first() const { return m_count ? m_children[0] : nullptr; }
    GResponder* last() const { return m_count ? m_children[m_count - 1] : nullptr; }
    GResponder* get_current() const { return m_current; }
    GResponder* get_owner() const { return m_owner; }
    /// The count when the child is not ours.
    long index_of(const GResponder* child) const;
    bool contains(const GResponder* child) const { return index_of(child) < m_count; }
    /// The child after (before) `child`, wrapping round; null when not ours.
    GResponder* next(const GResponder* child) const;
    GResponder* prev(const GResponder* child) const;
    /// This responder's neighbours within its owner.
    GResponder* next() const { return m_owner ? m_owner->next(this) : nullptr; }
    GResponder* prev() const { return m_owner ? m_owner->prev(this) : nullptr; }
    /// Without wrapping: null at the last (first) child.
    GResponder* next_view() const;
    GResponder* prev_view() const;
    GResponder* next_object(long i) const;
    GResponder* prev_object(long i) const;
    /// The current child's topmost, or this responder.
    virtual GResponder* topmost();
    /// True when `other` is an owner of this responder, at any height, or null.
    bool isSubobject(const GResponder* other) const;
    /// The first child, walking from the last, that passes the test.
    GResponder* first_that(Test test, void* data) const;
    GResponder* first_match(unsigned long stateBits, unsigned long optionBits) const;
    /// Depth first; a null label finds a responder without label.
    GResponder* find_sub_object(const char* label);

    /// In front of the first child of equal or lower priority.
    bool insert(GResponder* child) { return insert_before(child, first()); }
    GResponder& operator+(GResponder* child)
    {
        insert(child);
        return *this;
    }
    virtual bool insert_before(GResponder* child, GResponder* before);
    bool insert_after(GResponder* child, GResponder* after);
    bool at_insert(long index, GResponder* child);
    bool silent_insert(GResponder* child);
    virtual bool remove(GResponder* child);
    GResponder& operator-(GResponder* child)
    {
        remove(child);
        return *this;
    }
    bool silent_remove(GResponder* child);
    /// Moves a child to the place of `target` (null: the front).
    bool rearrange(GResponder* child, GResponder* target);
    void destroy_all();
    virtual void sort(Compare compare);
    /// Moves this responder to the front of its priority class.
    virtual bool makeFirst();

    // --- current child and state --------------------------------------------------------
    virtual void set_current(GResponder* child);
    void reset_current();
    virtual void select();
    void select_next(bool forward);

    unsigned long get_state() const { return m_state; }
    bool get_state(unsigned long bits) const { return (m_state & bits) == bits; }
    virtual void set_state(unsigned long bits, unsigned char on);
    unsigned long get_options() const { return m_options; }
    void set_options(unsigned long bits, bool on);
    bool is_shown() const { return (m_state & sfShown) != 0; }
    bool is_disabled() const { return (m_state & sfDisabled) != 0; }
    bool exposed() const { return (m_state & sfExposed) != 0; }
    bool is_exposed() const { return exposed(); }
    bool is_visible() const { return (m_state & sfVisible) != 0; }

    bool change_regime(unsigned long regime);
    virtual unsigned long get_regime() const { return m_regime; }

    // --- behaviours ---------------------------------------------------------------------
    void attach(GBehaviour* behaviour) { attach_behaviour(behaviour); }
    void detach(GBehaviour* behaviour) { detach_behaviour(behaviour); }
    virtual void attach_behaviour(GBehaviour* behaviour);
    virtual void detach_behaviour(GBehaviour* behaviour);
    GBehaviour* get_behaviours() const { return m_behaviours; }
    void destroy_all_behaviours();
    void write_behaviours(opstream& os);
    void read_behaviours(ipstream& is);

    // --- label --------------------------------------------------------------------------
    virtual const char* get_label() const { return m_label; }
    virtual void set_label(const char* label);

    // --- colours ------------------------------------------------------------------------
    PaletteCollection* get_palette() const { return m_palette; }
    /// Takes ownership.
    void set_palette(PaletteCollection* palette);
    void set_palette_entry(long index, const RGB_Color& color);
    void remove_palette_entry(long index);
    /// The own palette's colour, else the owner's, else the default.
    virtual RGB_Color get_palette_entry(long index);
    RGB_Color get_pal(long index) { return get_color(get_palette_entry(index)); }
    virtual RGB_Color get_color(RGB_Color color) { return color; }
    virtual RGB_Color get_default_color(long index);
    virtual bool use_parent_color() const { return m_useParentColor; }
    virtual void set_use_parent_color(bool use) { m_useParentColor = use; }
    virtual bool use_parent_select_color() const { return m_useParentSelectColor; }
    virtual void set_use_parent_select_color(bool use) { m_useParentSelectColor = use; }

    // --- notification -------------------------------------------------------------------
    void notify_when_modified(GResponder* receiver, GEvent::GEventType kind, unsigned long command);
    void cancel_notification(GResponder* receiver, GEvent::GEventType kind, unsigned long command);
    /// Sends every receiver its message, with this responder as the data.
    virtual void object_modified();
    /// Fills `out` (made not owning) with the live entries (GNotificationReceiver*).
    void get_notification_receivers(GCollection& out);
    void pack_collection_of_notification_receivers();

    // --- command states -----------------------------------------------------------------
    static GCommandState GetCommandState(unsigned long id);
    /// The changed flag is set only when the state differs.
    static void SetCommandState(unsigned long id, GCommandState state);
    static bool CommandEnabled(unsigned long id) { return GetCommandState(id) != gcsDisabled; }
    static void DisableCommand(unsigned long id) { SetCommandState(id, gcsDisabled); }
    static void EnableCommand(unsigned long id) { SetCommandState(id, gcsEnabled); }
    static void EnableCommand(unsigned long id, bool on)
    {
        SetCommandState(id, on ? gcsEnabled : gcsDisabled);
    }
    static void SelectCommand(unsigned long id, bool on)
    {
        SetCommandState(id, on ? gcsSelected : gcsEnabled);
    }
    static void CheckCommand(unsigned long id, bool on)
    {
        SetCommandState(id, on ? gcsChecked : gcsEnabled);
    }
    static bool CommandSelected(unsigned long id) { return GetCommandState(id) == gcsSelected; }
    static bool CommandChecked(unsigned long id) { return GetCommandState(id) == gcsChecked; }
    static void GetCommands(GCommandSet& out);
    static void SetCommands(const GCommandSet& in);
    /// Set by every change, never cleared here.
    static bool CommandSetChanged();

    static GCommandState get_command_state(unsigned long id) { return GetCommandState(id); }
    static void set_command_state(unsigned long id, GCommandState state)
    {
        SetCommandState(id, state);
    }
    static bool command_enabled(unsigned long id) { return CommandEnabled(id); }
    static void disable_command(unsigned long id) { DisableCommand(id); }
    static void enable_command(unsigned long id) { EnableCommand(id); }
    static void enable_command(unsigned long id, bool on) { EnableCommand(id, on); }
    static void select_command(unsigned long id, bool on) { SelectCommand(id, on); }
    static void check_command(unsigned long id, bool on) { CheckCommand(id, on); }
    static bool command_selected(unsigned long id) { return CommandSelected(id); }
    static bool command_checked(unsigned long id) { return CommandChecked(id); }
    static void get_commands(GCommandSet& out) { GetCommands(out); }
    static void set_commands(const GCommandSet& in) { SetCommands(in); }

    G_DECLARE_META()

protected:
    explicit GResponder(StreamableInit);

    virtual void set_regime(unsigned long regime);
    /// Inserts without the checks of derived classes; 1 when done.
    virtual unsigned char insert_to_list(GResponder* child, GResponder* before,
                                         unsigned char notify);
    /// Sets the current child without any state change.
    void simply_assign_current(GResponder* child);

    // Building blocks of derived classes' streams.
    /// The responder block: state, options, regime, behaviours, label,
    /// notification receivers, palette and colour flags.
    void old_write(opstream& os);
    void old_read(ipstream& is);
    /// The children that should be written and the current child: their
    /// count in a word, or from 65535 on the word 65535 and the count in a
    /// double word.
    void write_subobjects(opstream& os);
    void read_subobjects(ipstream& is);
    /// One receiver reference; null for a reference to the reader itself.
    static GResponder* read_linked_object(ipstream& is);
    /// Tells a reader of an old stream to read its sub-objects.
    static void ForceReadSubobjects(bool force);
    static bool ForceReadSubobjects();

private:
    void destroy_receivers();
    /// Writes one receiver reference.
    void write_linked_object(opstream& os, GResponder* receiver);
    /// A child's pointer record, read as one this responder is to own
    /// (`owned`) or as a reference to one; `made` tells that it built a
    /// new object.
    GResponder* read_child(ipstream& is, bool& made, bool owned);

    GBehaviour* m_behaviours = nullptr;
    char* m_label = nullptr;
    unsigned long m_regime = 0;
    TGCollection<GNotificationReceiver>* m_receivers = nullptr;
    PaletteCollection* m_palette = nullptr;
    bool m_useParentColor = false;
    bool m_useParentSelectColor = false;
    GResponder* m_current = nullptr;
    /// Takes entry i out of the list (not its owner link).
    void erase_at(long i);
    /// Lists of this many children keep room before the first.
    static constexpr long kFrontRoomFrom = 64;
    /// The children, inside a block of m_capacity entries that has
    /// m_front free entries before them.
    GResponder** m_children = nullptr;
    long m_count = 0;
    long m_capacity = 0;
    long m_front = 0;
    GResponder* m_owner = nullptr;
    unsigned long m_state = sfShown;
    unsigned long m_options = 0;
};

/// Walks the children from the first.
class GResponder_Iterator
{
public:
    explicit GResponder_Iterator(const GResponder* responder) : m_responder(responder) {}
    /// From the child's place, or past the end when it is not one of ours.
    GResponder_Iterator(const GResponder* responder, const GResponder* child);
    void restart() { m_index = 0; }
    GResponder_Iterator& operator++()
    {
        ++m_index;
        return *this;
    }
    GResponder_Iterator operator++(int)
    {
        GResponder_Iterator old = *this;
        ++m_index;
        return old;
    }
    bool operator()() const { return m_index < m_responder->getCount(); }
    GResponder* object() const { return (*this)() ? m_responder->at(m_index) : nullptr; }
    operator GResponder*() const { return object(); }

private:
    long m_index = 0;
    const GResponder* m_responder;
};

/// Walks the children from the last.
class GResponder_ReverseIterator
{
public:
    explicit GResponder_ReverseIterator(const GResponder* responder)
        : m_index(responder->getCount() - 1), m_responder(responder)
    {
    }
    /// From the child's place, or -1 when it is not one of ours.
    GResponder_ReverseIterator(const GResponder* responder, const GResponder* child);
    void restart() { m_index = m_responder->getCount() - 1; }
    GResponder_ReverseIterator& operator--()
    {
        --m_index;
        return *this;
    }
    GResponder_ReverseIterator operator--(int)
    {
        GResponder_ReverseIterator old = *this;
        --m_index;
        return old;
    }
    bool operator()() const { return m_index >= 0 && m_index < m_responder->getCount(); }
    GResponder* object() const { return (*this)() ? m_responder->at(m_index) : nullptr; }
    operator GResponder*() const { return object(); }

private:
    long m_index;
    const GResponder* m_responder;
};

/// The nodes below a responder, depth first: the leaves, and with
/// `withInner` the inner nodes too (before their children).
class GResponder_Traverser
{
public:
    GResponder_Traverser(GResponder* responder, bool withInner);
    ~GResponder_Traverser();
    GResponder_Traverser(const GResponder_Traverser&) = delete;
    GResponder_Traverser& operator=(const GResponder_Traverser&) = delete;

    bool operator()() const { return m_position < m_nodes->getCount(); }
    GResponder* object() const
    {
        return (*this)() ? static_cast<GResponder*>(m_nodes->at(m_position)) : nullptr;
    }
    operator GResponder*() const { return object(); }
    GResponder_Traverser& operator++()
    {
        ++m_position;
        return *this;
    }
    void restart() { m_position = 0; }

private:
    void gather(GResponder* node, GResponder* start, bool withInner);
    GCollection* m_nodes;
    long m_position = 0;
};
