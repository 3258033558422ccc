/*
 * Keeps a tree of responders, each owner holding its children in an ordered array, and sends
 * events through it. Message is the way in: it runs a receiver's behaviours around its
 * handle_event, which hands events other than focused ones on to the children, the current child
 * first. Children enter through insert_to_list and leave through erase_at, while set_state carries
 * state bits down the tree; colours are looked up the other way, from a responder towards its
 * root. Modified objects notify registered receivers through Message as well, and one set of
 * command states serves the whole process. shut_down destroys the children, whereas the destructor
 * alone only unlinks them.
 */
#include "gui/responders/GResponder.h"

#include "base/MSort.h"
#include "gui/GuiModule.h"
#include "gui/responders/GBehaviour.h"
#include "image/ColorCollections.h"

#include <cstring>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(GResponder, GStreamable, &g_hGuiModule)

PaletteIndexIsAbsent_Exception::PaletteIndexIsAbsent_Exception(long index)
    : GLibraryException(GString().format("Palette index #%i is absent", int(index)))
{
}

PaletteIndexIsAbsent_Exception::~PaletteIndexIsAbsent_Exception() = default;

namespace
{
// The command states shared by all responders, with a mark that is raised when a setter really
// alters the set.
struct CommandStates
{
    GCommandSet set;
    bool changed = false;
};

// Made when the library loads, kept for the life of the process.
CommandStates& Commands()
{
    // Allocated and not deleted, so code that runs while static objects are being destroyed can
    // still reach the set.
    static CommandStates* states = new CommandStates;
    return *states;
}
// The comma expression is there for its call: initialising this constant creates the set at load
// time instead of at the first query.
const bool kCommandsMade = (Commands(), true);
} // namespace

// --- construction ---------------------------------------------------------------------------

GResponder::GResponder() : GIdler(false) {}

GResponder::GResponder(StreamableInit s) : GStreamable(s), GIdler(false) {}

// Copies the responder alone: the new one starts without owner, children, current child or
// receivers. Of the state only the sfWritten bits are taken, since bits describing a place in a
// tree would be untrue for a responder that has none yet.
GResponder::GResponder(const GResponder& other)
    : GStreamable(other), GIdler(false), m_regime(other.m_regime),
      m_useParentColor(other.m_useParentColor),
      m_useParentSelectColor(other.m_useParentSelectColor), m_state(other.m_state & sfWritten),
      m_options(other.m_options)
{
    // Both destructors call delete[] on their label, so the text has to be duplicated.
    m_label = other.m_label ? gnewstr(other.m_label) : nullptr;
    GBehaviour* b = other.m_behaviours;
    while (b && !b->shouldWrite())
        b = b->m_next;
    if (b)
    {
        // The clone of the first writable behaviour brings the rest of the
        // writable chain with it.
        GStreamable* copy = b->clone(true);
        m_behaviours = g_cast<GBehaviour>(copy);
        // A clone that is not a GBehaviour cannot be attached, so it is destroyed here instead of
        // being leaked.
        if (!m_behaviours && copy)
            GStreamable::destroy(copy);
        // The cloned chain is linked already; what remains is to tell each behaviour its new
        // object. attach_behaviour would relink them and reverse their order.
        for (GBehaviour* c = m_behaviours; c; c = c->m_next)
            c->attaching_to_object(this, true);
    }
    if (other.m_palette)
        m_palette = new PaletteCollection(*other.m_palette);
}

// Children are not deleted here. The links in both directions are cut directly, without the
// set_state calls that silent_remove makes.
GResponder::~GResponder()
{
    destroy_all_behaviours();
    destroy_receivers();
    delete m_palette;
    delete[] m_label;
    // A responder deleted without shut_down leaves no pointer to itself
    // behind: its owner forgets it, its children become roots.
    if (m_owner)
    {
        GResponder* owner = m_owner;
        long i = owner->index_of(this);
        // index_of answers m_count when this responder is not in the list, and erase_at must not
        // be given that index.
        if (i < owner->m_count)
            owner->erase_at(i);
        if (owner->m_current == this)
            owner->m_current = nullptr;
    }
    for (long i = 0; i < m_count; ++i)
        m_children[i]->m_owner = nullptr;
    // m_children points at the first child, which may lie m_front entries into the block; delete[]
    // needs the start of the block.
    delete[](m_children - m_front);
    allow_idle(false);
}

// Takes the responder apart while it is still a complete object: children first, then behaviours,
// then the place in the owner. Leaving through remove gives the usual state changes, which the
// destructor skips.
void GResponder::shut_down()
{
    destroy_all();
    destroy_all_behaviours();
    if (m_owner)
        m_owner->remove(this);
    destroy_receivers();
}

// --- events ---------------------------------------------------------------------------------

void GResponder::mouse_ran_round(const GEvent&) {}

// Asks the subtree whether the command is acceptable. The first child that refuses ends the
// search, and a responder without children agrees.
bool GResponder::valid(unsigned long command)
{
    for (long i = 0; i < m_count; ++i)
        if (!m_children[i]->valid(command))
            return false;
    return true;
}

// Marks the event as consumed and records who did it; Message returns that handler. An event that
// is purely a broadcast stays as it is, so one receiver cannot keep it from the others. An event
// already cleared keeps its first handler.
void GResponder::clear_event(GEvent& event)
{
    if (event.what & ~GEvent::GEventType(GEvent::evBroadcast))
    {
        event.what = GEvent::evNothing;
        event.handler = this;
    }
}

void GResponder::handle_event(GEvent& event)
{
    // A mouse press on a selectable responder that is neither selected nor disabled selects it
    // first. Without ofFirstClick that press is used up by the selection, and the Message calls
    // below then do nothing with it.
    if (event.what == GEvent::evMouseDown && !(m_state & (sfSelected | sfDisabled)) &&
        (m_options & (ofSelectable | ofTopSelect)))
    {
        select();
        if (!(m_options & ofFirstClick))
            clear_event(event);
    }
    if ((event.what & GEvent::evFocused) || m_count == 0)
        return;
    // Remembered before any child runs: if handling changes m_current, the loop still skips the
    // child that has already had the event.
    GResponder* current = m_current;
    Message(current, event);
    // Children may leave while handling: the count is read each time.
    for (long i = 0; i < m_count; ++i)
        if (m_children[i] != current)
            Message(m_children[i], event);
}

// Delivers one event: behaviours flagged bfBefore, then the receiver, then those flagged bfAfter.
// The result is the handler when the event ends up cleared, else null. Clearing does not stop the
// sequence, so later handlers must expect an event whose what is 0.
GResponder* GResponder::Message(GResponder* receiver, GEvent& event)
{
    if (!receiver)
        return nullptr;
    // Disabled receivers are passed over for focused events only; other kinds, such as broadcasts,
    // still reach them.
    if ((receiver->m_state & sfDisabled) && (event.what & GEvent::evFocused))
        return nullptr;
    if (event.what != 0)
    {
        bool answered = false;
        bool postHandler = false;
        for (GBehaviour* b = receiver->m_behaviours; b;)
        {
            // Read before the behaviour runs, because it may detach itself while handling and
            // detaching resets its m_next.
            GBehaviour* next = b->m_next;
            if ((event.what & GEvent::evMouse) && !answered)
                answered = b->mouse_ran_round(event) != 0;
            if (b->m_flags & GBehaviour::bfBefore)
                b->handle_event(event);
            else if (b->m_flags & GBehaviour::bfAfter)
                postHandler = true;
            b = next;
        }
        // Owner and a guarded pointer are taken before the receiver runs, since its handler may
        // delete it or move it elsewhere. The test after handle_event compares against them before
        // touching the receiver again.
        GResponder* owner = receiver->m_owner;
        TGPointer<GResponder> alive;
        if (postHandler)
            alive = receiver;
        // The receiver's own mouse_ran_round is a fallback, called when no behaviour returned
        // nonzero for this mouse event.
        if ((event.what & GEvent::evMouse) && !answered)
            receiver->mouse_ran_round(event);
        receiver->handle_event(event);
        // Not after a receiver that was destroyed or left its owner.
        if (postHandler && alive && (!owner || receiver->m_owner == owner))
            for (GBehaviour* b = receiver->m_behaviours; b;)
            {
                GBehaviour* next = b->m_next;
                if (b->m_flags & GBehaviour::bfAfter)
                    b->handle_event(event);
                b = next;
            }
    }
    return event.what == 0 ? event.handler : nullptr;
}

// Builds the event on the stack and delivers it at once, so the result is known when the call
// returns. The command is cut to 32 bits.
GResponder* GResponder::Message(GResponder* receiver, GEvent::GEventType kind,
                                unsigned long command, long data)
{
    GEvent event;
    event.what = kind;
    event.command = uint32_t(command);
    event.data = intptr_t(data);
    return Message(receiver, event);
}

GResponder* GResponder::Message(GResponder* receiver, GEvent::GEventType kind,
                                unsigned long command, void* data)
{
    GEvent event;
    event.what = kind;
    event.command = uint32_t(command);
    event.data = reinterpret_cast<intptr_t>(data);
    return Message(receiver, event);
}

// --- tree queries ---------------------------------------------------------------------------

uint16_t GResponder::Priority()
{
    return (m_options & ofHighPriority) ? 0x8001 : 0x8000;
}

// Gives m_count, not a negative number, for a responder that is not a child; callers test for i >=
// m_count.
long GResponder::index_of(const GResponder* child) const
{
    // The last child at once: lists are emptied from the back.
    if (m_count > 0 && m_children[m_count - 1] == child)
        return m_count - 1;
    for (long i = 0; i < m_count; ++i)
        if (m_children[i] == child)
            return i;
    return m_count;
}

// Goes round: after the last child comes the first, and an only child is its own successor. Null
// means that child is not in the list. next_object, by contrast, stops at the end.
GResponder* GResponder::next(const GResponder* child) const
{
    long i = index_of(child);
    if (i >= m_count)
        return nullptr;
    return m_children[i + 1 < m_count ? i + 1 : 0];
}

GResponder* GResponder::prev(const GResponder* child) const
{
    long i = index_of(child);
    if (i >= m_count)
        return nullptr;
    return m_children[i > 0 ? i - 1 : m_count - 1];
}

GResponder* GResponder::next_view() const
{
    if (!m_owner)
        return nullptr;
    // If the owner does not list this responder, index_of gives m_count and next_object turns that
    // into null.
    return m_owner->next_object(m_owner->index_of(this));
}

GResponder* GResponder::prev_view() const
{
    if (!m_owner)
        return nullptr;
    return m_owner->prev_object(m_owner->index_of(this));
}

GResponder* GResponder::next_object(long i) const
{
    if (i < 0 || i >= m_count - 1)
        return nullptr;
    return m_children[i + 1];
}

GResponder* GResponder::prev_object(long i) const
{
    if (i < 1 || i > m_count - 1)
        return nullptr;
    return m_children[i - 1];
}

// Follows the current children down to the end of the chain; a responder without a current child
// is its own answer.
GResponder* GResponder::topmost()
{
    return m_current ? m_current->topmost() : this;
}

// Tells whether other is a proper ancestor. Null counts as lying above everything, and a responder
// is not its own subobject, which is why insert_to_list tests child == this separately.
bool GResponder::isSubobject(const GResponder* other) const
{
    if (!other)
        return true;
    for (const GResponder* o = m_owner; o; o = o->m_owner)
        if (o == other)
            return true;
    return false;
}

// Searches from the last child to the first, so the later of two matching children wins;
// first_match goes the opposite way.
GResponder* GResponder::first_that(Test test, void* data) const
{
    if (!test)
        return nullptr;
    for (long i = m_count - 1; i >= 0; --i)
        if (test(m_children[i], data))
            return m_children[i];
    return nullptr;
}

// A child must have all the bits of both masks; a mask of 0 asks for nothing.
GResponder* GResponder::first_match(unsigned long stateBits, unsigned long optionBits) const
{
    for (long i = 0; i < m_count; ++i)
    {
        GResponder* c = m_children[i];
        if ((c->m_state & stateBits) == stateBits && (c->m_options & optionBits) == optionBits)
            return c;
    }
    return nullptr;
}

// Searches depth first, beginning with this responder, so a match deep under the first child comes
// before one that is itself the second child. A null label finds the first responder without a
// label.
GResponder* GResponder::find_sub_object(const char* label)
{
    const char* own = get_label();
    if (own && label ? std::strcmp(own, label) == 0 : own == label)
        return this;
    for (long i = 0; i < m_count; ++i)
        if (GResponder* found = m_children[i]->find_sub_object(label))
            return found;
    return nullptr;
}

// --- tree changes ---------------------------------------------------------------------------

bool GResponder::insert_before(GResponder* child, GResponder* before)
{
    return insert_to_list(child, before, true) != 0;
}

// The one place where a child is linked in. It returns 0 and changes nothing when the child is
// null or already owned, when before is not a child here, when a cycle would arise or when the
// list is full. With notify the child learns of its insertion only after array, count and owner
// agree, so its set_state may use the tree.
unsigned char GResponder::insert_to_list(GResponder* child, GResponder* before,
                                         unsigned char notify)
{
    if (!child || child->m_owner || (before && !contains(before)))
        return 0;
    // A responder cannot hold itself or the root of its own tree.
    if (child == this || isSubobject(child))
        return 0;
    if (m_count >= kMaxChildren)
        return 0;
    long place = before ? index_of(before) : m_count;
    // Moves the place back past children of higher priority. With priorities 0x8001, 0x8001,
    // 0x8000 and an ordinary child asked for place 0, the place becomes 2. The place is only ever
    // moved towards the end, and sfKeepPosition leaves it as asked.
    if (!(child->m_state & sfKeepPosition))
    {
        const uint16_t p = child->Priority();
        while (place < m_count && m_children[place]->Priority() > p)
            ++place;
    }
    if (place == 0 && m_front > 0)
    {
        // Into the room before the first child.
        --m_children;
        --m_front;
    }
    else
    {
        // A large list without room before its first child makes room
        // when a child goes first: moving every child would cost more.
        if (m_front + m_count == m_capacity || (place == 0 && m_count >= kFrontRoomFrom))
        {
            // Four more entries for small lists; large ones get half as
            // much again, half of it before the first child, so that
            // filling a list at either end does not move it at every insert.
            long capacity = m_count < kFrontRoomFrom ? m_count + 4 : (m_count * 3 / 2 + 3) / 4 * 4;
            // m_count is below kMaxChildren at this point, so even the capped capacity has room
            // for one more child.
            if (capacity > kMaxChildren)
                capacity = kMaxChildren;
            // The entry subtracted keeps a free one behind the children, which the shift below
            // needs. If 100 children count as a large list, the capacity is (150 + 3) / 4 * 4 =
            // 152 and the front room (152 - 100 - 1) / 2 = 25.
            const long front = m_count < kFrontRoomFrom ? 0 : (capacity - m_count - 1) / 2;
            GResponder** block = new GResponder*[size_t(capacity)];
            if (m_count)
                std::memcpy(block + front, m_children, sizeof(GResponder*) * size_t(m_count));
            delete[](m_children - m_front);
            m_children = block + front;
            m_front = front;
            m_capacity = capacity;
        }
        std::memmove(m_children + place + 1, m_children + place,
                     sizeof(GResponder*) * size_t(m_count - place));
    }
    m_children[place] = child;
    ++m_count;
    child->m_owner = this;
    if (notify)
    {
        child->set_state(sfInserted, true);
        if (m_state & sfExposed)
            child->set_state(sfExposed, true);
    }
    return 1;
}

// Only closes the gap in the array; the child's m_owner and a matching m_current are left to the
// caller. The index must be that of a child.
void GResponder::erase_at(long i)
{
    // The first child leaves room before the others.
    if (i == 0)
    {
        // The freed entry is counted in m_front, so the start of the block can still be computed
        // and a later insert in first place can use it.
        ++m_children;
        ++m_front;
    }
    else
        std::memmove(m_children + i, m_children + i + 1,
                     sizeof(GResponder*) * size_t(m_count - i - 1));
    --m_count;
}

// Null for after means a plain insert; a responder that is not a child here makes the call fail.
bool GResponder::insert_after(GResponder* child, GResponder* after)
{
    if (!after)
        return insert(child);
    long i = index_of(after);
    if (i >= m_count)
        return false;
    return insert_before(child, i + 1 < m_count ? m_children[i + 1] : nullptr);
}

bool GResponder::at_insert(long index, GResponder* child)
{
    // Out-of-range indices are brought into range: a negative one means the first place, one at or
    // past the count means the end.
    if (index < 0)
        index = 0;
    return insert_before(child, index < m_count ? m_children[index] : nullptr);
}

bool GResponder::silent_insert(GResponder* child)
{
    // Asks for the first place, but insert_to_list still puts children of higher priority ahead
    // unless sfKeepPosition is set.
    return insert_to_list(child, first(), true) != 0;
}

bool GResponder::remove(GResponder* child)
{
    return silent_remove(child);
}

// The child hears that it is no longer exposed and then no longer inserted while it is still
// linked, so its set_state can still use the owner. Only then are the array entry and the links
// dropped.
bool GResponder::silent_remove(GResponder* child)
{
    if (!child || !contains(child))
        return false;
    if (m_state & sfExposed)
        child->set_state(sfExposed, false);
    child->set_state(sfInserted, false);
    // The state changes may have moved it.
    long i = index_of(child);
    // If the state changes have already taken the child out, there is nothing left to erase and
    // the answer is false.
    if (i >= m_count)
        return false;
    erase_at(i);
    child->m_owner = nullptr;
    if (m_current == child)
        m_current = nullptr;
    return true;
}

// Moves a child to the index the target has now, or to the first place for a null target. In A B C
// D, moving A to C gives B C A D, and moving D to B gives A D B C. Priorities are not consulted
// and no state changes.
bool GResponder::rearrange(GResponder* child, GResponder* target)
{
    long from = index_of(child);
    long to = target ? index_of(target) : 0;
    if (!child || from >= m_count || to >= m_count)
        return false;
    if (from < to)
        std::memmove(m_children + from, m_children + from + 1,
                     sizeof(GResponder*) * size_t(to - from));
    else if (from > to)
        std::memmove(m_children + to + 1, m_children + to, sizeof(GResponder*) * size_t(from - to));
    m_children[to] = child;
    return true;
}

void GResponder::destroy_all()
{
    while (m_count > 0)
    {
        // Each destroyed child leaves the list, so index 0 is the next one, and erasing there
        // shifts no other entries.
        GResponder* child = m_children[0];
        GStreamable::destroy(child);
        // A child whose shut_down kept it in the list has been deleted:
        // its destructor took it out.
    }
}

// Sorts the array in place. The context holds the array pointer, so compare must not insert or
// remove children of this responder. Afterwards the first child that is shown and selectable
// becomes current.
void GResponder::sort(Compare compare)
{
    if (!compare || m_count < 2)
        return;
    struct Context
    {
        GResponder** children;
        Compare compare;
    } context{m_children, compare};
    MSort::HSort(
        m_count,
        [](long i, long j, void* d)
        {
            Context* c = static_cast<Context*>(d);
            return c->compare(c->children[i], c->children[j]);
        },
        [](long i, long j, void* d)
        {
            Context* c = static_cast<Context*>(d);
            std::swap(c->children[i], c->children[j]);
        },
        &context);
    reset_current();
}

// Moves this responder to the front of its owner's list without any set_state call. It answers
// false when there is no owner, when it is first already or when the child just before it has
// higher priority.
bool GResponder::makeFirst()
{
    if (!m_owner)
        return false;
    GResponder* owner = m_owner;
    long i = owner->index_of(this);
    if (i == 0 || i >= owner->m_count)
        return false;
    if (owner->m_children[i - 1]->Priority() > Priority())
        return false;
    // sfShown is cleared directly and put back after the move, so the responder does not count as
    // shown while it is out of the list.
    const unsigned long shown = m_state & sfShown;
    m_state &= ~sfShown;
    owner->erase_at(i);
    // insert_to_list refuses a child that has an owner, so the link has to go first.
    m_owner = nullptr;
    owner->insert_to_list(this, owner->first(), false);
    m_state |= shown;
    return true;
}

// --- current child and state ----------------------------------------------------------------

void GResponder::set_current(GResponder* child)
{
    if (child == m_current)
        return;
    // A child that is hidden or not selectable is refused and the old one stays current; null
    // passes and leaves no current child.
    if (child && (!(child->m_options & ofSelectable) || !(child->m_state & sfShown)))
        return;
    const bool focused = (m_state & sfFocused) != 0;
    GResponder* old = m_current;
    // Focus leaves before selection and arrives after it, so a focused child is a selected one
    // throughout. Focus moves only when this responder has it itself.
    if (focused && old)
        old->set_state(sfFocused, false);
    if (old)
        old->set_state(sfSelected, false);
    if (child)
        child->set_state(sfSelected, true);
    if (focused && child)
        child->set_state(sfFocused, true);
    // Checked last, because the state changes above may have made the child leave the list.
    if (!child || contains(child))
        m_current = child;
}

void GResponder::reset_current()
{
    set_current(first_match(sfShown, ofSelectable));
}

void GResponder::simply_assign_current(GResponder* child)
{
    if (!child || contains(child))
        m_current = child;
}

// With ofTopSelect the responder first moves to the front of its siblings. Without an owner
// nothing gets selected.
void GResponder::select()
{
    if (m_options & ofTopSelect)
        makeFirst();
    if (m_owner)
        m_owner->set_current(this);
}

// Steps round the siblings to the next one that is shown, enabled and selectable. If there is
// none, the walk ends back at the current child. Without a current child nothing happens.
void GResponder::select_next(bool forward)
{
    if (!m_current)
        return;
    GResponder* c = m_current;
    do
    {
        c = forward ? next(c) : prev(c);
    } while (
        c && c != m_current &&
        !((c->m_state & sfShown) && !(c->m_state & sfDisabled) && (c->m_options & ofSelectable)));
    if (c)
        c->select();
}

// Sets or clears bits here and then passes on what follows from them. Own bits change before the
// children are told, because a child computes its visibility from its owner's state.
void GResponder::set_state(unsigned long bits, unsigned char on)
{
    if (m_owner && (bits & sfVisible) && ((m_state ^ m_owner->m_state) & 0x0010))
        set_state(0x0010, on);
    if (on)
        m_state |= bits;
    else
        m_state &= ~bits;
    if ((bits & sfExposed) && (m_options & ofIdleWhileExposed))
        allow_idle(on != 0);
    if (bits & (sfShown | sfExposed))
    {
        // Visibility is derived: shown, exposed and under a visible owner, if there is one. A
        // shown child exposed under an invisible owner stays invisible until the owner passes
        // sfVisible down. The nested call is made only on a difference, which ends the recursion.
        const bool visible = (m_state & sfShown) && (m_state & sfExposed) &&
                             (!m_owner || (m_owner->m_state & sfVisible));
        if (visible != ((m_state & sfVisible) != 0))
            set_state(sfVisible, visible);
    }
    // The loops run backwards and test i again each time, because a child's set_state may shorten
    // the list.
    if (bits & sfPassedDown)
        for (long i = m_count - 1; i >= 0; --i)
            if (i < m_count)
                m_children[i]->set_state(bits, on);
    // Focus follows the chain of current children and does not spread to their siblings.
    if ((bits & sfFocused) && m_current)
        m_current->set_state(sfFocused, on);
    if (bits & sfExposed)
        for (long i = m_count - 1; i >= 0; --i)
            if (i < m_count && ((m_children[i]->m_state & sfExposed) != 0) != (on != 0))
                m_children[i]->set_state(sfExposed, on);
    if (bits & sfVisible)
        for (long i = m_count - 1; i >= 0; --i)
            if (i < m_count && (m_children[i]->m_state & sfShown))
                m_children[i]->set_state(sfVisible, on);
}

void GResponder::set_options(unsigned long bits, bool on)
{
    if (on)
        m_options |= bits;
    else
        m_options &= ~bits;
}

// Asks first and changes afterwards: the regime number goes through valid as if it were a command,
// and one refusal in the subtree leaves all regimes as they were.
bool GResponder::change_regime(unsigned long regime)
{
    if (!valid(regime))
        return false;
    set_regime(regime);
    return true;
}

void GResponder::set_regime(unsigned long regime)
{
    m_regime = regime;
    for (long i = m_count - 1; i >= 0; --i)
        if (i < m_count)
            m_children[i]->set_regime(regime);
}

// --- behaviours -----------------------------------------------------------------------------

void GResponder::attach_behaviour(GBehaviour* behaviour)
{
    if (!behaviour)
        return;
    // Put in front, so the behaviour attached last is the first to see an event. The behaviour
    // must not be in another chain, since its m_next is overwritten.
    behaviour->m_next = m_behaviours;
    m_behaviours = behaviour;
    behaviour->attaching_to_object(this, true);
}

// Unlinks the behaviour before telling it, so it is out of the chain when attaching_to_object
// runs. It is not destroyed; the caller has it afterwards.
void GResponder::detach_behaviour(GBehaviour* behaviour)
{
    if (!behaviour || behaviour->m_owner != this)
        return;
    for (GBehaviour** link = &m_behaviours; *link; link = &(*link)->m_next)
        if (*link == behaviour)
        {
            *link = behaviour->m_next;
            behaviour->m_next = nullptr;
            break;
        }
    behaviour->attaching_to_object(this, false);
}

void GResponder::destroy_all_behaviours()
{
    while (GBehaviour* b = m_behaviours)
    {
        detach_behaviour(b);
        // The loop ends only when the chain is empty, so a behaviour that stayed in it would be
        // met again after being destroyed.
        if (m_behaviours == b)
        {
            // Not taken out by an override: unlink it here.
            m_behaviours = b->m_next;
            b->m_next = nullptr;
            b->m_owner = nullptr;
        }
        GStreamable::destroy(b);
    }
}

// --- label and colours ----------------------------------------------------------------------

void GResponder::set_label(const char* label)
{
    // Copied before the old text is freed, so the responder's own current label may be passed in.
    char* copy = label ? gnewstr(label) : nullptr;
    delete[] m_label;
    m_label = copy;
}

// Takes ownership of the palette; null removes the old one. Passing the palette already held must
// do nothing, or it would be deleted and then kept.
void GResponder::set_palette(PaletteCollection* palette)
{
    if (palette == m_palette)
        return;
    delete m_palette;
    m_palette = palette;
}

void GResponder::set_palette_entry(long index, const RGB_Color& color)
{
    if (!m_palette)
        m_palette = new PaletteCollection;
    m_palette->add_entry(index, color);
}

void GResponder::remove_palette_entry(long index)
{
    if (!m_palette)
        return;
    long i = m_palette->find_color(index);
    if (i >= 0)
        m_palette->at_free(i);
}

// The nearest palette wins: this responder's own, then its owner's and so on upwards. When none
// has the index, the default comes from the root, not from the responder first asked.
RGB_Color GResponder::get_palette_entry(long index)
{
    if (m_palette)
    {
        long i = m_palette->find_color(index);
        if (i >= 0)
            return m_palette->at(i)->color;
    }
    if (m_owner)
        return m_owner->get_palette_entry(index);
    return get_default_color(index);
}

RGB_Color GResponder::get_default_color(long)
{
    return RGB_Color(0, 0, 0);
}

// --- notification ---------------------------------------------------------------------------

void GResponder::destroy_receivers()
{
    // Reset to null because shut_down and the destructor both come through here.
    delete m_receivers;
    m_receivers = nullptr;
}

void GResponder::notify_when_modified(GResponder* receiver, GEvent::GEventType kind,
                                      unsigned long command)
{
    if (!receiver)
        return;
    if (m_receivers)
    {
        pack_collection_of_notification_receivers();
        // The same receiver may be registered several times with different kinds or commands; only
        // an exact repeat is dropped, so one change does not send the same message twice.
        for (long i = m_receivers->getCount() - 1; i >= 0; --i)
        {
            const GNotificationReceiver* r = m_receivers->at(i);
            if (r->receiver.get() == receiver && r->kind == kind && r->command == command)
                return;
        }
    }
    else
        m_receivers = new TGCollection<GNotificationReceiver>(0, 2);
    GNotificationReceiver* entry = new GNotificationReceiver;
    entry->receiver = receiver;
    entry->kind = kind;
    entry->command = command;
    m_receivers->insert(entry);
}

// Removes the exact registration and, on the way, entries whose receiver is gone. Going backwards
// keeps the indices still to be visited valid after at_free.
void GResponder::cancel_notification(GResponder* receiver, GEvent::GEventType kind,
                                     unsigned long command)
{
    if (!m_receivers)
        return;
    for (long i = m_receivers->getCount() - 1; i >= 0; --i)
    {
        const GNotificationReceiver* r = m_receivers->at(i);
        GResponder* who = r->receiver.get();
        if (!who || (who == receiver && r->kind == kind && r->command == command))
            m_receivers->at_free(i);
    }
}

void GResponder::pack_collection_of_notification_receivers()
{
    if (!m_receivers)
        return;
    for (long i = m_receivers->getCount() - 1; i >= 0; --i)
        if (!m_receivers->at(i)->receiver.get())
            m_receivers->at_free(i);
}

void GResponder::get_notification_receivers(GCollection& out)
{
    pack_collection_of_notification_receivers();
    // Emptied under its previous ownership setting, then made non-owning: the entries put in are
    // this responder's own and last only as long as they stay in its list.
    out.empty();
    out.setOwner(false);
    if (!m_receivers)
        return;
    for (long i = 0; i < m_receivers->getCount(); ++i)
        out.insert(m_receivers->at(i));
}

void GResponder::object_modified()
{
    if (!m_receivers)
        return;
    // Receivers may change the list while they handle their message.
    std::vector<GNotificationReceiver> entries;
    // The copies hold guarded pointers, so a receiver destroyed by an earlier message is skipped.
    // One that is merely cancelled during the round still gets its message.
    for (long i = 0; i < m_receivers->getCount(); ++i)
        entries.push_back(*m_receivers->at(i));
    for (const GNotificationReceiver& e : entries)
        if (GResponder* receiver = e.receiver.get())
            Message(receiver, e.kind, e.command, static_cast<void*>(this));
}

// --- command states -------------------------------------------------------------------------

GCommandState GResponder::GetCommandState(unsigned long id)
{
    return Commands().set[id];
}

void GResponder::SetCommandState(unsigned long id, GCommandState state)
{
    CommandStates& c = Commands();
    // Setting the state a command already has does not raise the changed mark.
    if (c.set[id] == state)
        return;
    c.set.set(id, state);
    c.changed = true;
}

void GResponder::GetCommands(GCommandSet& out)
{
    out = Commands().set;
}

void GResponder::SetCommands(const GCommandSet& in)
{
    CommandStates& c = Commands();
    if (c.set == in)
        return;
    c.set = in;
    c.changed = true;
}

// Only reads the mark; asking does not reset it.
bool GResponder::CommandSetChanged()
{
    return Commands().changed;
}

// --- iterators ------------------------------------------------------------------------------

GResponder_Iterator::GResponder_Iterator(const GResponder* responder, const GResponder* child)
    : m_index(responder->index_of(child)), m_responder(responder)
{
}

GResponder_ReverseIterator::GResponder_ReverseIterator(const GResponder* responder,
                                                       const GResponder* child)
    : m_index(responder->index_of(child)), m_responder(responder)
{
    // A responder that is not a child gives m_count, which becomes -1, the position before the
    // first child, since this iterator runs towards the front.
    if (m_index >= responder->getCount())
        m_index = -1;
}

// Collects the nodes once, at construction: responders inserted later are not met, and those
// collected must stay alive during the walk. The collection does not own them.
GResponder_Traverser::GResponder_Traverser(GResponder* responder, bool withInner)
    : m_nodes(new GCollection(10, 0, false))
{
    if (responder)
        gather(responder, responder, withInner);
}

GResponder_Traverser::~GResponder_Traverser()
{
    GStreamable::Destroy(m_nodes);
}

// Adds leaves in tree order and, with withInner, each inner node ahead of its children, except the
// start. For a root with A (holding a1, a2) and B this gives a1, a2, B, or with inner nodes A, a1,
// a2, B. A start without children is itself the only entry.
void GResponder_Traverser::gather(GResponder* node, GResponder* start, bool withInner)
{
    if (node->getCount() == 0)
    {
        m_nodes->insert(node);
        return;
    }
    if (withInner && node != start)
        m_nodes->insert(node);
    for (long i = 0; i < node->getCount(); ++i)
        gather(node->at(i), start, withInner);
}
