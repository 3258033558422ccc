// Streams of responders: the responder block, the sub-object block and the
// old view format.
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/Geometry.h"
#include "base/PStreamSkips.h"
#include "base/pstream.h"
#include "gui/GuiModule.h"
#include "gui/responders/GBehaviour.h"
#include "gui/responders/GResponder.h"
#include "gui/responders/GView.h"
#include "image/ColorCollections.h"

G_IMPLEMENT_META(GView, GResponder, &g_hGuiModule)

namespace
{
const uint8_t kBlockVersion = 7;
// Receiver references: the responder itself, or a pointer that follows.
const uint8_t kLinkPointer = 0;
const uint8_t kLinkSelf = 4;
// The least an entry of the receiver list takes: kind, event kind, command.
const uint64_t kMinReceiverEntry = 1 + 2 + 4;
// The mark of a count in a double word.
const uint16_t kWideCount = 0xFFFF;
// The tag of a pointer record that builds an object its reader owns.
const uint8_t kOwnedObjectRecord = 0xB2;

bool gForceReadSubobjects = false;

[[noreturn]] void Damaged()
{
    throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
}

/// A count in a word, or from kWideCount on the mark and the count in a
/// double word: the counts of smaller lists are written as they always were.
void WriteCount(opstream& os, uint32_t n)
{
    if (n < kWideCount)
        os.writeWord(uint16_t(n));
    else
    {
        os.writeWord(kWideCount);
        os.writeDWord(n);
    }
}

uint32_t ReadCount(ipstream& is)
{
    uint32_t n = is.readWord();
    if (n == kWideCount)
        n = is.readDWord();
    is.check();
    return n;
}
} // namespace

void GResponder::ForceReadSubobjects(bool force)
{
    gForceReadSubobjects = force;
}

bool GResponder::ForceReadSubobjects()
{
    return gForceReadSubobjects;
}

void GResponder::write_behaviours(opstream& os)
{
    GBehaviour::WriteList(os, m_behaviours);
}

void GResponder::read_behaviours(ipstream& is)
{
    destroy_all_behaviours();
    m_behaviours = GBehaviour::ReadList(is);
    for (GBehaviour* b = m_behaviours; b; b = b->m_next)
        b->attaching_to_object(this, true);
}

// --- the responder block ----------------------------------------------------------------------

void GResponder::write_linked_object(opstream& os, GResponder* receiver)
{
    if (receiver && receiver == this)
    {
        os.writeByte(kLinkSelf);
        return;
    }
    os.writeByte(kLinkPointer);
    os.writePointer(receiver);
}

GResponder* GResponder::read_linked_object(ipstream& is)
{
    const uint8_t kind = is.readByte();
    if (kind == kLinkSelf)
        return nullptr;
    if (kind != kLinkPointer)
        Damaged();
    return is.readPointer<GResponder>();
}

void GResponder::old_write(opstream& os)
{
    os.writeByte(kBlockVersion);
    GStreamable::write(os);
    os.writeDWord(uint32_t(m_state & sfWritten));
    os.writeDWord(uint32_t(m_options));
    os.writeDWord(uint32_t(m_regime));
    GBehaviour::WriteList(os, m_behaviours);
    os.writeString(m_label);
    const long count = m_receivers ? m_receivers->getCount() : 0;
    WriteCount(os, uint32_t(count));
    for (long i = 0; i < count; ++i)
    {
        const GNotificationReceiver* r = m_receivers->at(i);
        write_linked_object(os, r->receiver.get());
        os.writeWord(uint16_t(r->kind));
        os.writeDWord(uint32_t(r->command));
    }
    os.writeStreamablePointer(m_palette, false);
    os.writeDWord(m_useParentColor ? 1 : 0);
    os.writeDWord(m_useParentSelectColor ? 1 : 0);
}

void GResponder::old_read(ipstream& is)
{
    const unsigned long before = m_state;
    destroy_receivers();
    uint8_t version = is.readByte();
    if (version > kBlockVersion)
        version = kBlockVersion;
    if (version <= 5)
        GSUSInfo::InputScale(1.0);
    else
        GStreamable::read(is);
    unsigned long state;
    if (version <= 4)
    {
        state = is.readWord();
        m_options = is.readWord();
    }
    else
    {
        state = is.readDWord();
        m_options = is.readDWord();
    }
    m_regime = version == 0 ? is.readWord() : is.readDWord();
    destroy_all_behaviours();
    m_behaviours = GBehaviour::ReadList(is);
    // The old label goes only once the new one has been read.
    char* label = version >= 2 ? is.readString() : nullptr;
    delete[] m_label;
    m_label = label;
    if (version >= 3)
    {
        const uint32_t n = ReadCount(is);
        is.checkCount(n, kMinReceiverEntry);
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint8_t kind = is.readByte();
            GResponder* receiver = nullptr;
            if (kind == kLinkSelf)
                receiver = this;
            else if (kind == kLinkPointer)
            {
                // A receiver is only linked: a record that makes an object
                // for its reader to own leaves it with nobody.
                const long start = is.tellg();
                uint8_t tag = 0;
                if (start >= 0)
                {
                    tag = is.readByte();
                    is.check();
                    is.seekg(start);
                }
                receiver = is.readPointer<GResponder>();
                if (tag == kOwnedObjectRecord)
                {
                    GStreamable::destroy(receiver);
                    Damaged();
                }
            }
            else
                Damaged();
            const GEvent::GEventType event = is.readWord();
            const unsigned long command = is.readDWord();
            notify_when_modified(receiver, event, command);
        }
    }
    if (version >= 4)
    {
        delete m_palette;
        m_palette = nullptr;
        m_palette = is.readPointer<PaletteCollection>();
    }
    if (version >= 7)
    {
        m_useParentColor = is.readDWord() != 0;
        m_useParentSelectColor = is.readDWord() != 0;
    }
    // Only the stored bits come from the stream; reading never shows a
    // hidden responder.
    state = (state & sfWritten) | (before & ~sfWritten);
    if ((state ^ before) & sfShown)
        state &= ~sfShown;
    m_state = state;
    for (GBehaviour* b = m_behaviours; b; b = b->m_next)
        b->attaching_to_object(this, true);
}

// --- the sub-object block ---------------------------------------------------------------------

void GResponder::write_subobjects(opstream& os)
{
    uint32_t n = 0;
    for (long i = 0; i < m_count; ++i)
        if (m_children[i]->shouldWrite())
            ++n;
    WriteCount(os, n);
    for (long i = m_count - 1; i >= 0; --i)
        if (m_children[i]->shouldWrite())
            os.writeStreamablePointer(m_children[i], false);
    os.writeByte(1);
    if (n > 0)
        os.writeStreamablePointer(m_current && m_current->shouldWrite() ? m_current : nullptr,
                                  false);
}

GResponder* GResponder::read_child(ipstream& is, bool& made, bool owned)
{
    // A null record is one byte, a reference five (nine with the check sum
    // of an outermost record), an object's record longer: that object is
    // new and ours until it is placed. A record that gives no responder
    // held an object of another class.
    const long start = is.tellg();
    GResponder* child = owned ? is.readOwnedPointer<GResponder>() : is.readPointer<GResponder>();
    const long length = start >= 0 ? is.tellg() - start : -1;
    made = length > 9;
    if (!child && length > 1)
        Damaged();
    return child;
}

void GResponder::read_subobjects(ipstream& is)
{
    m_current = nullptr;
    // Away from the owner while the children come (back at the end, also
    // when reading fails).
    struct OwnerBack
    {
        GResponder* self;
        GResponder* owner;
        ~OwnerBack() { self->m_owner = owner; }
    } back{this, m_owner};
    m_owner = nullptr;
    destroy_all();
    const uint32_t n = ReadCount(is);
    if (n > uint32_t(kMaxChildren))
        Damaged();
    is.checkCount(n);
    bool made = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        GResponder* child = nullptr;
        try
        {
            child = read_child(is, made, true);
        }
        catch (const UnknownStreamableType_Exception&)
        {
            // A child that holds a class this program cannot make (a newer
            // project, a plug-in that is missing) is left out where the
            // reader collects what it leaves out, to tell it; the stream is
            // after its record. Other readers refuse it.
            if (!is.good() || !PStreamSkips::Collecting())
                throw;
            PStreamSkips::Note(PStreamSkips::LastUnknown());
            continue;
        }
        if (child && !insert(child) && made)
            GStreamable::destroy(child);
    }
    const uint8_t marker = is.readByte();
    if (n > 0 || marker == 0)
    {
        GResponder* current = read_child(is, made, false);
        if (current && !contains(current))
        {
            if (made)
                GStreamable::destroy(current);
            Damaged();
        }
        set_current(current);
    }
    if (marker == 0)
        is.readByte();
}

// --- GView ------------------------------------------------------------------------------------

GView::GView() = default;

GView::GView(const GView& other) = default;

GView::~GView()
{
    shut_down();
}

void GView::write(opstream& os)
{
    // The form read() reads, so that a view read from an old stream and
    // saved again is not lost: view part version 1 with its sub-objects.
    old_write(os);
    os.writeByte(1);
    GRect().write_old(os);
    os.writeWord(0);
    write_subobjects(os);
}

void GView::read(ipstream& is)
{
    const bool force = ForceReadSubobjects();
    ForceReadSubobjects(false);
    old_read(is);
    const uint8_t version = is.readByte();
    GRect bounds;
    bounds.read_old(is);
    is.readWord();
    if (version >= 1 || force)
        read_subobjects(is);
    if (version == 2 || version == 3)
        delete[] is.readString();
    if (version >= 3 && is.readByte() != 0)
        ReadOldGFont(is);
}

void GView::ReadOldGFont(ipstream& is)
{
    is.readByte();
    delete[] is.readString();
    is.readWord();
    is.readWord();
}
