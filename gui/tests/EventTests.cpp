// Events: key codes from injected keys, routing through behaviours,
// disabled responders, broadcasts and clearing.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/ResponderTestSupport.h"

#include "gui/responders/GBehaviour.h"
#include "gui/responders/GEvent.h"
#include "gui/responders/GResponder.h"
#include "platform/windows.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using guitest::Log;
using guitest::TestBehaviour;
using guitest::TestNode;

namespace
{
// One key press as the window procedure got it. The raw virtual key is kept beside the translated
// event so that a test can tell its own key from the modifiers pressed around it.
struct KeySeen
{
    UINT vk;
    GEvent event;
};
// Filled by KeyProc while messages are dispatched and shared by every case, so it has to be
// emptied before keys are injected.
std::vector<KeySeen> gSeen;

LRESULT CALLBACK KeyProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
    {
        // Translate while the message is being handled. The call gets just the virtual key, so the
        // modifiers must come from the keyboard state, and by the time the pump returns they have
        // been released again.
        GEvent e;
        e.translate_key_event(unsigned(wp));
        gSeen.push_back({UINT(wp), e});
    }
    // With Alt held, a key arrives as a system key message. Passing it on would let DefWindowProc
    // treat it as a menu command, so it ends here once recorded.
    if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR)
        return 0;
    return DefWindowProc(h, m, wp, lp);
}

// Gives a focused window with an empty record. The caller destroys it.
HWND KeyWindow()
{
    static bool registered = false;
    // A second registration under the same class name would fail, so the class is registered once
    // and kept for later calls.
    if (!registered)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = KeyProc;
        wc.lpszClassName = "GEventKeys";
        RegisterClass(&wc);
        registered = true;
    }
    HWND w = CreateWindowEx(0, "GEventKeys", "keys", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                            nullptr, nullptr, nullptr, nullptr);
    // Keyboard messages go to the window with the focus, so without this the injected keys would
    // not reach KeyProc.
    SetFocus(w);
    guitest::Pump();
    gSeen.clear();
    return w;
}

// Owns the root of a responder tree for one test. Nodes still inserted go with the root, so the
// tests destroy by hand just what they have detached or removed.
struct Router
{
    TestNode* root = new TestNode("root");
    ~Router() { GStreamable::destroy(root); }
};
} // namespace

TEST(KeyEvents, VirtualKeysAndModifiersGiveTheirCodes)
{
    struct Case
    {
        // Pressed in this order before the key and released in reverse order after it.
        std::vector<UINT> modifiers;
        UINT vk;
        unsigned code; // 0: no event
        ShiftState shift;
    };
    // Shift changes the character of a printing key ('1' becomes '!') but adds kcShift to the code
    // of a function or arrow key. Function keys count up from 0xF0, so F5 is 0xF0 + 4 = 0xF4 and
    // F12 is 0xF0 + 11 = 0xFB. The punctuation follows the US layout.
    const Case cases[] = {
        {{}, 'A', 'a', 0},
        {{VK_SHIFT}, 'A', 'A', kbShift},
        {{VK_CONTROL}, 'A', 'a' + kcCtrl, kbCtrl},
        {{VK_CONTROL, VK_SHIFT}, 'A', 'A', kbShift | kbCtrl}, // Ctrl is dropped
        {{VK_MENU}, 'X', 'x' + kcAlt, kbAlt},
        {{VK_CONTROL, VK_MENU}, '7', '7' + kcCtrl + kcAlt, kbCtrl | kbAlt},
        {{VK_SHIFT}, '1', '!', kbShift},
        {{VK_SHIFT}, VK_OEM_5, '|', kbShift},
        {{VK_SHIFT}, VK_OEM_PLUS, '+', kbShift},
        {{VK_SHIFT}, VK_OEM_3, '~', kbShift},
        {{}, VK_OEM_3, '`', 0},
        {{}, VK_F1, 0xF0, 0},
        {{}, VK_F12, 0xFB, 0},
        {{VK_SHIFT}, VK_F1, 0xF0 + kcShift, kbShift},
        {{VK_CONTROL}, VK_F5, 0xF4 + kcCtrl, kbCtrl},
        {{}, VK_LEFT, 0x1C, 0},
        {{VK_SHIFT}, VK_DOWN, 0x1F + kcShift, kbShift},
        {{}, VK_HOME, 0x01, 0},
        {{}, VK_DELETE, 0x7F, 0},
        {{}, VK_RETURN, 0x0D, 0},
        {{}, VK_NUMPAD5, '5', 0},
        {{}, VK_DIVIDE, '/', 0},
        {{}, VK_SEPARATOR, '/', 0},
        // Keys without a code: no event.
        {{}, VK_SHIFT, 0, 0},
        {{}, VK_OEM_7, 0, 0},
        {{}, VK_APPS, 0, 0},
        {{VK_CONTROL}, VK_PAUSE, 0, 0},
    };
    HWND w = KeyWindow();
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        gSeen.clear();
        for (UINT m : c.modifiers)
            MrvInjectKey(m, TRUE);
        MrvInjectKey(c.vk, TRUE);
        MrvInjectKey(c.vk, FALSE);
        // The index is tested before it is decremented, so the unsigned counter is never used
        // after wrapping, and an empty list releases nothing.
        for (size_t i = c.modifiers.size(); i-- > 0;)
            MrvInjectKey(c.modifiers[i], FALSE);
        guitest::Pump();
        // Modifiers leave entries too: Ctrl+Shift+A records three key-downs, and the one whose
        // virtual key is 'A' is wanted.
        const KeySeen* seen = nullptr;
        for (const KeySeen& s : gSeen)
            if (s.vk == c.vk)
                seen = &s;
        // The message must have arrived even for keys without a code. Otherwise a lost key would
        // look the same as one translated to no event.
        ASSERT_NE(seen, nullptr);
        if (c.code == 0)
        {
            EXPECT_EQ(seen->event.what, 0u);
            continue;
        }
        EXPECT_EQ(seen->event.what, GEvent::evKeyDown);
        EXPECT_EQ(seen->event.keyCode(), c.code);
        EXPECT_EQ(seen->event.data & 0x07, c.shift);
    }
    DestroyWindow(w);
    guitest::Pump();
    // A modifier left down here would change the codes seen by later tests.
    EXPECT_EQ(GEvent::GetShiftState(false) & 0x07, 0);
}

TEST(EventRouting, PreBehavioursRunBeforeTheResponderAndPostBehavioursAfter)
{
    Router r;
    TestNode* node = new TestNode("node");
    r.root->insert(node);
    // A newly attached behaviour goes to the front of the chain, so "first" is attached last. The
    // post-behaviour runs at the end because of its flag, not its place.
    node->attach(new TestBehaviour("post", GBehaviour::bfAfter));
    node->attach(new TestBehaviour("answers", GBehaviour::bfBefore, true));
    node->attach(new TestBehaviour("first", GBehaviour::bfBefore));

    Log().clear();
    GEvent e;
    e.what = GEvent::evMouseMove;
    // Nobody cleared the event, so there is no handler to return, and the same event can be used
    // again below.
    EXPECT_EQ(GResponder::Message(node, e), nullptr);
    // The answering behaviour stops the question for the responder.
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.mouse", "first.handle", "answers.mouse",
                                               "answers.handle", "node.handle", "post.handle"}));

    // A key event is no mouse event: nobody is asked.
    Log().clear();
    e.what = GEvent::evKeyDown;
    GResponder::Message(node, e);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.handle", "answers.handle", "node.handle",
                                               "post.handle"}));

    // Cleared by the first behaviour: the others still see it (cleared),
    // the post-behaviour too, and the handler is the responder.
    static_cast<TestBehaviour*>(node->get_behaviours())->clears = true;
    Log().clear();
    e.what = GEvent::evMouseDown;
    // The node is reported as handler although its own handling is skipped: "node.handle" is
    // missing from the log below.
    EXPECT_EQ(GResponder::Message(node, e), node);
    EXPECT_EQ(e.what, 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.mouse", "first.handle",
                                               "answers.handle(cleared)", "post.handle(cleared)"}));

    // Detaching takes a behaviour out of the chain.
    GBehaviour* first = node->get_behaviours();
    // After detaching, the behaviour no longer goes with the node, so the pointer is kept and
    // destroyed at the end of the test.
    node->detach(first);
    EXPECT_EQ(first->get_owner(), nullptr);
    EXPECT_EQ(static_cast<TestBehaviour*>(node->get_behaviours())->name, "answers");
    GStreamable::destroy(first);
}

TEST(EventRouting, NoPostBehaviourAfterTheResponderLeftItsOwner)
{
    Router r;
    TestNode* node = new TestNode("node");
    r.root->insert(node);
    node->attach(new TestBehaviour("post", GBehaviour::bfAfter));
    // The node takes itself out of the tree while it handles the event. The check keeps the second
    // message from removing it again.
    node->onEvent = [](TestNode* self, GEvent&)
    {
        if (self->get_owner())
            self->get_owner()->remove(self);
    };
    Log().clear();
    // The node has an owner when the message starts and none when its handler returns. That loss
    // is what skips the post-behaviour; lacking an owner from the start does not, as the second
    // message shows.
    GResponder::Message(node, GEvent::evCommand, 5, 0L);
    EXPECT_EQ(Log(), (std::vector<std::string>{"node.handle"}));
    // Without an owner the post-behaviour runs.
    Log().clear();
    GResponder::Message(node, GEvent::evCommand, 5, 0L);
    EXPECT_EQ(Log(), (std::vector<std::string>{"node.handle", "post.handle"}));
    // The node has left the root, so Router will not destroy it.
    GStreamable::destroy(node);
}

TEST(EventRouting, DisabledRespondersGetBroadcastsButNoFocusedEvents)
{
    Router r;
    TestNode* a = new TestNode("a");
    TestNode* b = new TestNode("b");
    TestNode* b1 = new TestNode("b1");
    // Inserting before null appends, which gives the order a, b that the logs below rely on.
    r.root->insert_before(a, nullptr);
    r.root->insert_before(b, nullptr);
    b->insert(b1);
    b->set_state(GResponder::sfDisabled, true);

    Log().clear();
    EXPECT_EQ(GResponder::Message(b, GEvent::evKeyDown, 'x', 0L), nullptr);
    // b1 was not disabled itself; its disabled owner is enough to keep the command from it.
    EXPECT_EQ(GResponder::Message(b1, GEvent::evCommand, 1, 0L), nullptr);
    EXPECT_TRUE(Log().empty());

    // A broadcast reaches every responder, disabled ones included, and
    // cannot be cleared.
    a->onEvent = [](TestNode* self, GEvent& e) { self->clear_event(e); };
    GEvent e;
    e.what = GEvent::evBroadcast;
    EXPECT_EQ(GResponder::Message(r.root, e), nullptr);
    EXPECT_EQ(e.what, GEvent::evBroadcast);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"root.handle", "a.handle", "b.handle", "b1.handle"}));

    // Other kinds go down too, and stop where they are cleared.
    Log().clear();
    e.what = 0x0400;
    EXPECT_EQ(GResponder::Message(r.root, e), a);
    EXPECT_EQ(e.what, 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"root.handle", "a.handle"}));

    // Events meant for one receiver are not passed down.
    Log().clear();
    GResponder::Message(r.root, GEvent::evCommand, 3, 0L);
    EXPECT_EQ(Log(), (std::vector<std::string>{"root.handle"}));

    // The current child hears first.
    Log().clear();
    b->set_state(GResponder::sfDisabled, false);
    b->set_options(GResponder::ofSelectable, true);
    r.root->set_current(b);
    // The handler of a still clears the event, but a now comes last, so the log is not cut short.
    GResponder::Message(r.root, 0x0400, 0, 0L);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"root.handle", "b.handle", "b1.handle", "a.handle"}));
}

TEST(EventRouting, MousePressSelectsAndIsConsumedUnlessFirstClick)
{
    Router r;
    TestNode* a = new TestNode("a");
    TestNode* b = new TestNode("b");
    r.root->insert_before(a, nullptr);
    r.root->insert_before(b, nullptr);
    a->set_options(GResponder::ofSelectable, true);
    b->set_options(GResponder::ofSelectable | GResponder::ofFirstClick, true);

    GEvent e;
    e.what = GEvent::evMouseDown;
    EXPECT_EQ(GResponder::Message(a, e), a);
    EXPECT_EQ(r.root->get_current(), a);
    // Clearing set the kind to 0, so it must be set again before the event is reused.
    e.what = GEvent::evMouseDown;
    // With ofFirstClick the press selects b and still survives, so no handler is returned.
    EXPECT_EQ(GResponder::Message(b, e), nullptr);
    EXPECT_EQ(r.root->get_current(), b);
    EXPECT_EQ(e.what, GEvent::evMouseDown);
    // Selecting consumes the press; once selected, a press is left alone.
    e.what = GEvent::evMouseDown;
    EXPECT_EQ(GResponder::Message(a, e), a);
    EXPECT_EQ(r.root->get_current(), a);
    e.what = GEvent::evMouseDown;
    EXPECT_EQ(GResponder::Message(a, e), nullptr);
    EXPECT_EQ(e.what, GEvent::evMouseDown);
}

TEST(EventRouting, ClearEventLeavesABroadcastAlone)
{
    TestNode n("n");
    struct Case
    {
        GEvent::GEventType kind;
        bool cleared;
    };
    // 0x0801 differs from the spared kind 0x0800 by one extra bit and is cleared, so the whole
    // value counts and not the single bit. For kind 0 the value is 0 either way; the null handler
    // shows that nothing was done.
    for (const Case& c : {Case{0x0800, false}, Case{0x0801, true}, Case{0x0200, true},
                          Case{0x4000, true}, Case{0, false}})
    {
        GEvent e;
        e.what = c.kind;
        n.clear_event(e);
        EXPECT_EQ(e.what, c.cleared ? 0u : c.kind) << c.kind;
        EXPECT_EQ(e.handler, c.cleared ? &n : nullptr) << c.kind;
    }
}
