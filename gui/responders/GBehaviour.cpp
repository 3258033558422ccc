#include "gui/responders/GBehaviour.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/GuiModule.h"
#include "gui/responders/GResponder.h"

G_IMPLEMENT_META(GBehaviour, GStreamable, &g_hGuiModule)

namespace
{
const uint8_t kVersion = 3;
}

GBehaviour::GBehaviour() = default;

GBehaviour::GBehaviour(StreamableInit s) : GStreamable(s) {}

GBehaviour::~GBehaviour() = default;

void GBehaviour::shut_down()
{
    if (m_owner)
        m_owner->detach_behaviour(this);
}

void GBehaviour::handle_event(GEvent&) {}

int GBehaviour::mouse_ran_round(const GEvent&)
{
    return 0;
}

void GBehaviour::attaching_to_object(GResponder* responder, unsigned char attach)
{
    m_owner = attach ? responder : nullptr;
}

void GBehaviour::write(opstream& os)
{
    os.writeByte(kVersion);
    GStreamable::write(os);
    os.writeByte(m_flags);
    WriteList(os, m_next);
    os.writeDWord(m_value);
}

void GBehaviour::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (version <= 1)
        GSUSInfo::InputScale(1.0);
    else
        GStreamable::read(is);
    if (version == 0)
    {
        m_owner = is.readPointer<GResponder>();
        m_next = is.readPointer<GBehaviour>();
        m_flags = is.readByte();
        return;
    }
    m_flags = is.readByte();
    m_next = ReadList(is);
    if (version >= 3)
        m_value = is.readDWord();
}

void GBehaviour::WriteList(opstream& os, GBehaviour* first)
{
    while (first && !first->shouldWrite())
        first = first->m_next;
    os.writeStreamablePointer(first, false);
}

GBehaviour* GBehaviour::ReadList(ipstream& is)
{
    // The list belongs to its reader: a record that hands it a behaviour
    // of another responder is refused, never shared.
    return is.readOwnedPointer<GBehaviour>();
}
