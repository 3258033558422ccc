// Behaviours: persistent objects a responder carries to handle its events
// before or after it does.
#pragma once

#include "base/GObject.h"
#include "gui/responders/GEvent.h"

#include <cstdint>

class GResponder;

class GBehaviour : public GStreamable
{
public:
    enum : uint8_t
    {
        bfBefore = 0x01, // handles events before its responder
        bfAfter = 0x02,  // handles events after it
    };

    GBehaviour();
    /// Copies every field, the owner and the next behaviour included.
    GBehaviour(const GBehaviour&) = default;
    GBehaviour& operator=(const GBehaviour&) = default;
    ~GBehaviour() override;

    /// Detaches from the owner.
    void shut_down() override;
    void read(ipstream& is) override;
    void write(opstream& os) override;

    virtual void handle_event(GEvent& event);
    /// Non-zero stops the question for the later behaviours and the responder.
    virtual int mouse_ran_round(const GEvent& event);
    /// The owner while attached, null after detaching.
    virtual void attaching_to_object(GResponder* responder, unsigned char attach);

    GResponder* get_owner() const { return m_owner; }
    GBehaviour* get_next() const { return m_next; }
    uint8_t get_flags() const { return m_flags; }
    void set_flags(uint8_t flags) { m_flags = flags; }
    uint32_t get_value() const { return m_value; }
    void set_value(uint32_t value) { m_value = value; }

    /// The chain from `first` on, without the behaviours that should not be
    /// written; a null pointer for an empty chain.
    static void WriteList(opstream& os, GBehaviour* first);
    static GBehaviour* ReadList(ipstream& is);

    G_DECLARE_META()

protected:
    explicit GBehaviour(StreamableInit);

private:
    friend class GResponder;
    GResponder* m_owner = nullptr;
    uint8_t m_flags = bfBefore;
    uint32_t m_value = 0;
    GBehaviour* m_next = nullptr;
};
