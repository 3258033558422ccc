// Responder and behaviour classes of the responder tests.
#pragma once

#include "base/pstream.h"
#include "gui/responders/GBehaviour.h"
#include "gui/responders/GResponder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace guitest
{
/// What the test responders and behaviours did, in order.
std::vector<std::string>& Log();

/// A responder with a number field, a settable priority and a log of the
/// events it handles. Its stream: the responder block, a version byte, the
/// number, the sub-object block.
class TestNode : public GResponder
{
public:
    TestNode() = default;
    explicit TestNode(const char* name) { set_label(name); }
    ~TestNode() override;

    void read(ipstream& is) override;
    void write(opstream& os) override;

    uint16_t Priority() override { return priority ? priority : GResponder::Priority(); }
    void handle_event(GEvent& event) override;
    void mouse_ran_round(const GEvent& event) override;

    using GResponder::ForceReadSubobjects;
    using GResponder::old_read;
    using GResponder::old_write;
    using GResponder::read_subobjects;
    using GResponder::write_subobjects;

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

/// A tree of 1,000 responders with everything a stream keeps (made the
/// same way every time).
TestNode* BuildBigTree();
/// A text of everything a stream keeps of a tree: as a writer keeps it
/// (`asWritten`) or as a reader has it.
std::string Fingerprint(GResponder* root, bool asWritten);

/// A record written by hand: the class name of `meta`, whatever `body` writes.
class HandMade : public GStreamable
{
public:
    HandMade(const GMetaClass& meta, std::function<void(opstream&)> body)
        : m_meta(meta), m_body(std::move(body))
    {
    }
    const GMetaClass* getMetaClass() const override { return &m_meta; }
    void write(opstream& os) override { m_body(os); }

private:
    const GMetaClass& m_meta;
    std::function<void(opstream&)> m_body;
};
} // namespace guitest
