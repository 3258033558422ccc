#include "platform/mfc/afx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gLog;
UINT gRegistered = 0xC123;
const UINT kCommand = 0x0111, kNotify = 0x004E;
const int kEnUpdate = 0x0400, kTvnSelChanged = -402, kSpinDelta = -722;

void Log(const std::string& s)
{
    gLog.push_back(s);
}
} // namespace

class CBaseTarget : public CCmdTarget
{
    DECLARE_MESSAGE_MAP()
public:
    void OnBaseCommand() { Log("base 100"); }
    void OnOverridden() { Log("base 101"); }
    void OnUpdateBase(CCmdUI* ui) { ui->SetCheck(2); }
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(100, OnBaseCommand)
ON_COMMAND(101, OnOverridden)
ON_UPDATE_COMMAND_UI(100, OnUpdateBase)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget
{
    DECLARE_MESSAGE_MAP()
public:
    void OnDerived101() { Log("derived 101"); }
    void OnRange(UINT id) { Log("range " + std::to_string(id)); }
    BOOL OnEx(UINT id)
    {
        Log("ex " + std::to_string(id));
        return id % 2;
    }
    void OnUpdateOne(CCmdUI* ui)
    {
        ui->Enable(FALSE);
        ui->SetText("one");
    }
    void OnUpdateRange(CCmdUI* ui) { ui->SetCheck(int(ui->m_nID - 37911)); }
    void OnUpdatePassOn(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->ContinueRouting();
    }
    void OnButton() { Log("button 14500 clicked twice"); }
    void OnSelChanged(tagNMHDR* header, LRESULT* result)
    {
        Log("tree " + std::to_string(header != nullptr));
        *result = 5;
    }
    void OnAnyNotify(UINT id, tagNMHDR*, LRESULT*) { Log("notify range " + std::to_string(id)); }
    BOOL OnNotifyEx(UINT id, tagNMHDR*, LRESULT* result)
    {
        *result = 9;
        return id == 300;
    }
    void OnEditUpdate() { Log("reflected update"); }
    void OnSpinDelta(tagNMHDR*, LRESULT* result) { *result = 1; }
    LRESULT OnRedraw(WPARAM w, LPARAM l) { return LRESULT(w + l); }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 42; }
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(101, OnDerived101)
ON_COMMAND(102, OnBaseCommand) // the base class's handler under another id
ON_COMMAND_RANGE(37070, 37080, OnRange)
ON_COMMAND_EX_RANGE(200, 210, OnEx)
ON_COMMAND_EX(205, OnEx) // never reached: the range before it takes 205
ON_UPDATE_COMMAND_UI(103, OnUpdateOne)
ON_UPDATE_COMMAND_UI_RANGE(37911, 37942, OnUpdateRange)
ON_UPDATE_COMMAND_UI(104, OnUpdatePassOn)
ON_CONTROL(5, 14500, OnButton)
ON_NOTIFY(kTvnSelChanged, 14061, OnSelChanged)
ON_NOTIFY_RANGE(kTvnSelChanged, 14070, 14079, OnAnyNotify)
ON_NOTIFY_EX(-12, 300, OnNotifyEx)
ON_NOTIFY_EX(-12, 301, OnNotifyEx)
ON_CONTROL_REFLECT(kEnUpdate, OnEditUpdate)
ON_NOTIFY_REFLECT(kSpinDelta, OnSpinDelta)
ON_MESSAGE(1026, OnRedraw)
ON_REGISTERED_MESSAGE(gRegistered, OnRegistered)
END_MESSAGE_MAP()

namespace
{
/// Records what the handlers set.
class CRecordingCmdUI : public CCmdUI
{
public:
    explicit CRecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    void SetText(LPCSTR t) override { text = t; }
    int enabled = -1;
    int checked = -1;
    CString text;
};

class CommandMapTest : public ::testing::Test
{
protected:
    void SetUp() override { gLog.clear(); }
    BOOL Command(UINT id, int code = CN_COMMAND)
    {
        return target.OnCmdMsg(id, code, nullptr, nullptr);
    }
    CDerivedTarget target;
};

TEST_F(CommandMapTest, CommandsTakeTheFirstEntryOfTheMostDerivedMap)
{
    struct Case
    {
        UINT id;
        BOOL handled;
        const char* logged;
    };
    const Case cases[] = {
        {100, TRUE, "base 100"},    // only in the base map
        {101, TRUE, "derived 101"}, // the derived map hides the base entry
        {102, TRUE, "base 100"},    // the base's handler, mapped here
        {37070, TRUE, "range 37070"}, {37080, TRUE, "range 37080"}, {37081, FALSE, nullptr},
        {201, TRUE, "ex 201"},        {204, FALSE, "ex 204"}, // an _EX handler may decline
        {205, TRUE, "ex 205"},        {999, FALSE, nullptr},
    };
    for (const Case& c : cases)
    {
        gLog.clear();
        EXPECT_EQ(Command(c.id), c.handled) << c.id;
        if (c.logged)
            EXPECT_EQ(gLog, std::vector<std::string>{c.logged}) << c.id;
        else
            EXPECT_TRUE(gLog.empty()) << c.id;
    }
    // A control notification with its code; the wrong code finds nothing.
    EXPECT_TRUE(Command(14500, 5));
    EXPECT_FALSE(Command(14500, 6));
    EXPECT_EQ(gLog.back(), "button 14500 clicked twice");
}

TEST_F(CommandMapTest, ProbingReportsTheHandlerWithoutRunningIt)
{
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    EXPECT_TRUE(target.OnCmdMsg(37075, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_EQ(info.pmf,
              AfxToPmsg(static_cast<void (CCmdTarget::*)(UINT)>(
                  static_cast<void (CDerivedTarget::*)(UINT)>(&CDerivedTarget::OnRange))));
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(target.OnCmdMsg(999, CN_COMMAND, nullptr, &info));
}

TEST_F(CommandMapTest, UpdateHandlersAndDisableWithoutHandler)
{
    struct Case
    {
        UINT id;
        BOOL disableIfNoHandler;
        BOOL updated;
        int enabled, checked;
    };
    const Case cases[] = {
        {103, TRUE, TRUE, FALSE, -1},  // its update handler disables it
        {100, TRUE, TRUE, TRUE, 2},    // base update handler checks; the command enables
        {101, TRUE, FALSE, TRUE, -1},  // no update handler, a command handler: enabled
        {999, TRUE, FALSE, FALSE, -1}, // neither: disabled
        {999, FALSE, FALSE, -1, -1},   // neither, but left alone
        {37911, TRUE, TRUE, FALSE, 0}, // range handler; no command handler for it
        {37942, FALSE, TRUE, -1, 31},
        {104, TRUE, FALSE, TRUE, -1}, // handler asks to continue routing
        {0, TRUE, TRUE, -1, -1},      // separators are not updated
    };
    for (const Case& c : cases)
    {
        CRecordingCmdUI ui(c.id);
        EXPECT_EQ(ui.DoUpdate(&target, c.disableIfNoHandler), c.updated) << c.id;
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
        EXPECT_EQ(ui.checked, c.checked) << c.id;
    }
    CRecordingCmdUI one(103);
    one.DoUpdate(&target, TRUE);
    EXPECT_EQ(one.text, "one");
}

TEST_F(CommandMapTest, NotificationsAndReflections)
{
    LRESULT result = 0;
    char header[24] = {};
    AFX_NOTIFY notify = {&result, reinterpret_cast<tagNMHDR*>(header)};
    EXPECT_TRUE(target.OnCmdMsg(14061, MAKELONG(WORD(kTvnSelChanged), kNotify), &notify, nullptr));
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(target.OnCmdMsg(14072, MAKELONG(WORD(kTvnSelChanged), kNotify), &notify, nullptr));
    EXPECT_EQ(gLog, (std::vector<std::string>{"tree 1", "notify range 14072"}));
    // The same code as a command is a different message.
    EXPECT_FALSE(target.OnCmdMsg(14061, MAKELONG(WORD(kTvnSelChanged), 0), nullptr, nullptr));
    // _EX: FALSE lets the notification go on; the result is still set.
    result = 0;
    EXPECT_TRUE(target.OnCmdMsg(300, MAKELONG(WORD(-12), kNotify), &notify, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(301, MAKELONG(WORD(-12), kNotify), &notify, nullptr));
    EXPECT_EQ(result, 9);

    // Reflected messages reach the control's own map with id 0.
    gLog.clear();
    EXPECT_TRUE(
        target.OnCmdMsg(0, MAKELONG(kEnUpdate, WM_REFLECT_BASE + kCommand), nullptr, nullptr));
    EXPECT_EQ(gLog, std::vector<std::string>{"reflected update"});
    EXPECT_FALSE(
        target.OnCmdMsg(0, MAKELONG(0x0300, WM_REFLECT_BASE + kCommand), nullptr, nullptr));
    result = 0;
    EXPECT_TRUE(target.OnCmdMsg(0, MAKELONG(WORD(kSpinDelta), WM_REFLECT_BASE + kNotify), &notify,
                                nullptr));
    EXPECT_EQ(result, 1);
    // Unreflected, the same code is the parent's business.
    EXPECT_FALSE(target.OnCmdMsg(0, MAKELONG(WORD(kSpinDelta), kNotify), &notify, nullptr));
}

TEST_F(CommandMapTest, WindowAndRegisteredMessages)
{
    const AFX_MSGMAP* map = target.GetMessageMap();
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map, 1026);
    ASSERT_NE(e, nullptr);
    AFX_CALL call;
    call.message = 1026;
    call.wParam = 40;
    call.lParam = 2;
    EXPECT_TRUE(target.DispatchEntry(e, call));
    EXPECT_EQ(call.result, 42);

    ASSERT_NE(AfxFindMessageEntry(map, 0xC123), nullptr);
    EXPECT_EQ(AfxFindMessageEntry(map, 0xC124), nullptr);
    // The id is read when a message arrives, so a registration made after
    // the map was built counts.
    gRegistered = 0xC124;
    EXPECT_EQ(AfxFindMessageEntry(map, 0xC123), nullptr);
    e = AfxFindMessageEntry(map, 0xC124);
    ASSERT_NE(e, nullptr);
    AFX_CALL reg;
    target.DispatchEntry(e, reg);
    EXPECT_EQ(reg.result, 42);
    gRegistered = 0xC123;
    // Command entries are not window-message entries.
    EXPECT_EQ(AfxFindMessageEntry(map, kCommand), nullptr);
    EXPECT_EQ(AfxFindMessageEntry(map, 0), nullptr);
}

// ---- routing between targets ----

/// Passes what its own map does not handle to the next targets, as frames,
/// views and documents do.
class CRouter : public CCmdTarget
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CRouter(std::string name) : m_name(std::move(name)) {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (code == CN_COMMAND && !info)
            Log(m_name + " asked " + std::to_string(id));
        if (CCmdTarget::OnCmdMsg(id, code, extra, info))
            return TRUE;
        for (CCmdTarget* next : m_next)
            if (next->OnCmdMsg(id, code, extra, info))
                return TRUE;
        return FALSE;
    }
    void OnOwn() { Log(m_name + " ran"); }
    void OnUpdateOwn(CCmdUI* ui) { ui->SetText(m_name.c_str()); }
    std::string m_name;
    std::vector<CCmdTarget*> m_next;
};

BEGIN_MESSAGE_MAP(CRouter, CCmdTarget)
ON_COMMAND(500, OnOwn)
ON_UPDATE_COMMAND_UI(500, OnUpdateOwn)
END_MESSAGE_MAP()

class CDocTarget : public CRouter
{
    DECLARE_MESSAGE_MAP()
public:
    using CRouter::CRouter;
    void OnDocOnly() { Log("doc ran"); }
};

BEGIN_MESSAGE_MAP(CDocTarget, CRouter)
ON_COMMAND(600, OnDocOnly)
END_MESSAGE_MAP()

TEST(CommandRoutingTest, FrameViewDocumentApplicationOrder)
{
    gLog.clear();
    CRouter frame("frame"), view("view"), app("app");
    CDocTarget doc("doc");
    frame.m_next = {&view, &app};
    view.m_next = {&doc};
    // The frame handles its own command; nobody else is asked.
    EXPECT_TRUE(frame.OnCmdMsg(500, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(gLog, (std::vector<std::string>{"frame asked 500", "frame ran"}));

    gLog.clear();
    EXPECT_TRUE(frame.OnCmdMsg(600, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(gLog, (std::vector<std::string>{"frame asked 600", "view asked 600", "doc asked 600",
                                              "doc ran"}));
    gLog.clear();
    EXPECT_FALSE(frame.OnCmdMsg(700, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(gLog, (std::vector<std::string>{"frame asked 700", "view asked 700", "doc asked 700",
                                              "app asked 700"}));

    // The probe finds the document's handler through the same route.
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    EXPECT_TRUE(frame.OnCmdMsg(600, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &doc);

    // Update requests travel the same way; the first handler answers.
    CRecordingCmdUI ui(600);
    EXPECT_FALSE(ui.DoUpdate(&frame, TRUE));
    EXPECT_EQ(ui.enabled, TRUE);
    CRecordingCmdUI own(500);
    EXPECT_TRUE(own.DoUpdate(&view, TRUE));
    EXPECT_EQ(own.text, "view");
    EXPECT_EQ(own.enabled, TRUE);
}
} // namespace
