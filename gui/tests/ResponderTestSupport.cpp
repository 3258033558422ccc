/*
 * Gives the tests a responder and a behaviour that record their calls in one shared log. The
 * responder's write and read must keep the same field order: responder block, version byte,
 * number, sub-objects.
 */
#include "gui/tests/ResponderTestSupport.h"

namespace guitest
{
G_IMPLEMENT_META(TestNode, GResponder, nullptr)

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

TestNode::~TestNode() = default;

void TestNode::write(opstream& os)
{
    old_write(os);
    os.writeByte(1);
    os.writeDWord(uint32_t(number));
    write_subobjects(os);
}

void TestNode::read(ipstream& is)
{
    // Fetched and cleared before anything is read, so the flag applies to this node and not to
    // nodes nested in it.
    const bool force = ForceReadSubobjects();
    ForceReadSubobjects(false);
    old_read(is);
    const uint8_t version = is.readByte();
    number = int32_t(is.readDWord());
    // Version 0 has no sub-objects unless the flag demands them.
    if (version >= 1 || force)
        read_subobjects(is);
}

void TestNode::handle_event(GEvent& event)
{
    if (event.what)
        Log().push_back(std::string(get_label() ? get_label() : "?") + ".handle");
    if (onEvent)
        onEvent(this, event);
    GResponder::handle_event(event);
}

void TestNode::mouse_ran_round(const GEvent&)
{
    Log().push_back(std::string(get_label() ? get_label() : "?") + ".mouse");
}

TestBehaviour::~TestBehaviour() = default;

void TestBehaviour::handle_event(GEvent& event)
{
    Log().push_back(name + (event.what ? ".handle" : ".handle(cleared)"));
    if (clears && event.what && get_owner())
        get_owner()->clear_event(event);
}

int TestBehaviour::mouse_ran_round(const GEvent&)
{
    Log().push_back(name + ".mouse");
    return answer ? 1 : 0;
}
} // namespace guitest
