// Responder and behaviour classes of the responder tests.
#pragma once

#include "base/pstream.h"
#include "gui/GBehaviour.h"
#include "gui/GResponder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace guitest
{
/// What the test responders and behaviours did, in order.
std::vector<std::string>& Log();

/// A responder with a number field, a settable priority and a log of the
/// events it handles.
class TestNode : public GResponder
{
public:
    TestNode() = default;
    explicit TestNode(const char* name) { set_label(name); }
    ~TestNode() override;

    uint16_t Priority() override { return priority ? priority : GResponder::Priority(); }
    void handle_event(GEvent& event) override;
    void mouse_ran_round(const GEvent& event) override;

    int32_t number = 0;
    uint16_t priority = 0;
    /// Run by handle_event before the default handling.
    std::function<void(TestNode*, GEvent&)> onEvent;

    G_DECLARE_META()
};

/// A behaviour that logs its calls under a name, answers mouse_ran_round
/// with `answer` and clears the events it sees when asked to.
class TestBehaviour : public GBehaviour
{
public:
    TestBehaviour() = default;
    TestBehaviour(const char* name, uint8_t flags, bool answer = false, bool clears = false)
        : name(name), answer(answer), clears(clears)
    {
        set_flags(flags);
    }
    ~TestBehaviour() override;

    void handle_event(GEvent& event) override;
    int mouse_ran_round(const GEvent& event) override;

    std::string name;
    bool answer = false;
    bool clears = false;
};
} // namespace guitest
