// The scene window's splitters and layouts: the two script languages, the
// sizes a layout gives its splitters, recording and storing the sizes,
// and the splitter's own rules (size limits, fixed bars, its owner's
// messages) driven by the mouse.
#include "app/viewports/MainSplitter.h"
#include "app/viewports/SplitterLayout.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The peek leaves the message in the queue for AfxPumpMessage to fetch and dispatch. Taking it out
// here would lose it. The loop ends once the queue is empty, so state that depends on posted
// messages can be checked straight after.
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

/// A layout whose frame-side operations the tests call.
class TestLayout : public SplitterLayout
{
public:
    using SplitterLayout::AttachLayout;
    using SplitterLayout::DetachLayout;
    using SplitterLayout::ExecuteLayoutScript;
    using SplitterLayout::ExecuteParamScript;
    using SplitterLayout::IsWindowAttached;
    using SplitterLayout::SaveWindowSizes;
    using SplitterLayout::SplitterLayout;
};

/// A borderless frame whose client area is width x height, with ten
/// windows for the slots.
struct PaneArea
{
    // WS_POPUP without a border makes the client area equal to the window rectangle, so the
    // layout's fractions are taken of exactly width x height.
    PaneArea(int width, int height)
    {
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Layout", WS_POPUP | WS_VISIBLE,
                                  CRect(50, 50, 50 + width, 50 + height)));
        for (int i = 0; i < SplitterLayout::kSlots; ++i)
        {
            windows.push_back(std::make_unique<CWnd>());
            EXPECT_TRUE(windows.back()->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10),
                                               frame, UINT(100 + i)));
        }
    }
    ~PaneArea()
    {
        // A window may be gone already: a test destroyed it, or it went with the splitter that had
        // become its parent. Its m_hWnd is then null and it is passed over.
        for (auto& w : windows)
            if (w->m_hWnd)
                w->DestroyWindow();
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        Pump();
    }
    /// The slots want their windows.
    void Bind(SplitterLayout& layout)
    {
        // The layout gets plain pointers, set before AttachLayout needs them. Each test declares
        // its area before its layout, so the windows are still there when the layout is destroyed.
        for (int i = 0; i < SplitterLayout::kSlots; ++i)
            layout.getAttachEntry(i).window = windows[size_t(i)].get();
    }
    /// "RxC(cells)" for a splitter, "Wi" for slot i's window, "E" for a
    /// placeholder.
    std::string Tree(CWnd* w)
    {
        if (!w)
            return "-";
        if (auto* s = dynamic_cast<GMainSplitter*>(w))
        {
            std::string text =
                std::to_string(s->GetRowCount()) + "x" + std::to_string(s->GetColumnCount()) + "(";
            // Cells are written row by row with a space before each but the first. Nested
            // splitters recurse, so a 2 x 1 splitter in the first cell of a 1 x 2 one gives
            // "1x2(2x1(W0 W1) W2)".
            for (int r = 0; r < s->GetRowCount(); ++r)
                for (int c = 0; c < s->GetColumnCount(); ++c)
                    text += (r || c ? " " : "") + Tree(s->GetPane(r, c));
            return text + ")";
        }
        // Slots are told by identity, not by type, so the same window can be followed through the
        // splitters. "?" marks a pane that is neither a splitter, a slot's window nor a
        // placeholder.
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].get() == w)
                return "W" + std::to_string(i);
        return dynamic_cast<GEmptyWnd*>(w) ? "E" : "?";
    }
    // Not deleted by the destructor: a CFrameWnd deletes itself once its window is destroyed.
    CFrameWnd* frame;
    std::vector<std::unique_ptr<CWnd>> windows;
};

// "Crc" opens a splitter of r rows and c columns, and the items after it fill its cells. Brackets
// are optional because the cell count tells where a splitter ends: in "C12 C21 W0 W1 W2" the inner
// one takes W0 and W1, and W2 falls to the outer one.
TEST(SplitterScripts, LayoutAndParameterScriptsReadAsWritten)
{
    struct LayoutRow
    {
        const char* script;
        const char* tree; ///< "" for none
    } layouts[] = {
        {"C12 [C21 W0 W1] W2", "1x2(2x1(W0 W1) W2)"},
        {"C12 C21 W0 W1 W2", "1x2(2x1(W0 W1) W2)"},
        {"C22 W0 W1 W2 W3", "2x2(W0 W1 W2 W3)"},
        {"C11 W0", "1x1(W0)"},
        // A window named twice is placed once; a cell the script leaves out
        // and one whose nested splitter fails are empty.
        {"C13 W1 W1", "1x3(W1 E E)"},
        {"C12 C01 W2", "1x2(E W2)"},
        {"C01 W0", ""},
        {"C1x W0", ""},
        {"X11 W0", ""},
    };
    for (const LayoutRow& row : layouts)
    {
        SCOPED_TRACE(row.script);
        PaneArea area(400, 300);
        TestLayout layout("t", row.script, "", nullptr);
        area.Bind(layout);
        GMainSplitter* root =
            layout.AttachLayout(area.frame, nullptr, SplitterLayout::kFirstPaneId);
        // A script whose outermost splitter fails gives a null root, which is compared as "".
        EXPECT_EQ(root ? area.Tree(root) : std::string(), row.tree);
        EXPECT_EQ(layout.getRootSplitter(), root);
    }

    // An entry is "Wslot=width,height" with an optional kind, '!' if left out; "V3" and "3" name
    // the same kind. Signs and a leading point count for nothing, so ".5" reads as 5 and "-1" as
    // 1. In a refused script the entries before the bad one stay: "W0=1,1,3 Q1=1,1" returns false
    // with slot 0 set.
    struct ParamRow
    {
        const char* script;
        bool accepted;
        int count;
        int slot; ///< the slot checked
        int32_t kind;
        float width, height;
    } params[] = {
        {"W4=0,0,X W5=1,0.1,T W6=0.1,1,P", true, 3, 5, 'T', 1.0f, 0.1f},
        {"W4=0,0,X W5=1,0.1,T W6=0.1,1,P", true, 3, 4, 'X', 0.0f, 0.0f},
        {"W4=0,0,X W5=1,0.1,T W6=0.1,1,P", true, 3, 6, 'P', 0.1f, 1.0f},
        {"W0=0.5,0.5 W1=0.5,1.0", true, 2, 0, '!', 0.5f, 0.5f},
        {"W0=0.5,0.5 W1=0.5,1.0", true, 2, 1, '!', 0.5f, 1.0f},
        {"W2=1,1,V3", true, 1, 2, '3', 1.0f, 1.0f},
        {"W2=1,1,3", true, 1, 2, '3', 1.0f, 1.0f},
        {"W0=.5,-1", true, 1, 0, '!', 5.0f, 1.0f},
        {"W0=1e-1,1", true, 1, 0, '!', 0.1f, 1.0f},
        {"W0=1,1 W0=0.5,0.5", true, 2, 0, '!', 0.5f, 0.5f},
        {"W0=a,1", false, 0, 0, 0, 0.0f, 0.0f},
        {"Wx=1,1", false, 0, 0, 0, 0.0f, 0.0f},
        {"W0=1,1,3 Q1=1,1", false, 1, 0, '3', 1.0f, 1.0f},
        {"w0=1,1", false, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const ParamRow& row : params)
    {
        SCOPED_TRACE(row.script);
        TestLayout layout("t", "C11 W0", row.script, nullptr);
        EXPECT_EQ(layout.ExecuteParamScript(), row.accepted);
        // The count is of entries read, not of different slots: "W0=1,1 W0=0.5,0.5" gives 2, and
        // slot 0 keeps the later sizes.
        EXPECT_EQ(layout.getWindowCount(), row.count);
        const LayoutWindowInfo& info = layout.getWinInfo(row.slot);
        EXPECT_EQ(info.kind, row.kind);
        // A slot no entry has set keeps kind 0 and is not defined.
        EXPECT_EQ(info.defined, row.kind ? 1 : 0);
        EXPECT_FLOAT_EQ(info.width, row.width);
        EXPECT_FLOAT_EQ(info.height, row.height);
    }
}

// An ideal size is the fraction of the whole area, rounded by 0.5, less the pane's share of gaps
// and borders. With n panes side by side that share is ((n - 1) x 7 + 4) / n in whole numbers, so
// two columns give 11 / 2 = 5. A nested pane too is measured against the whole area, not against
// its cell.
TEST(SplitterScripts, FractionsOfTheWholeAreaGiveTheIdealSizes)
{
    PaneArea area(1000, 800);
    {
        // Two columns and one row: shares (7 + 4) / 2 = 5 and 4 / 1 = 4;
        // 1000 x 0.5 + 0.5 - 5 = 495 and 800 x 1.0 + 0.5 - 4 = 796.
        TestLayout layout("t", "C12 W0 W1", "W0=0.5,1.0 W1=0.5,1.0", nullptr);
        area.Bind(layout);
        // Limits are set before AttachLayout, which hands them on to the splitter's columns.
        layout.getAttachEntry(1).min_width = 300;
        GMainSplitter* s = layout.AttachLayout(area.frame, nullptr, SplitterLayout::kFirstPaneId);
        ASSERT_NE(s, nullptr);
        int ideal = 0, minimum = 0, maximum = 0;
        s->GetColInfo(0, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 495);
        EXPECT_EQ(maximum, GMainSplitter::kNoMaximum);
        s->GetColInfo(1, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 495);
        EXPECT_EQ(minimum, 300);
        s->GetRowInfo(0, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 796);
        EXPECT_EQ(layout.getAttachEntry(0).x_share, 5);
        EXPECT_EQ(layout.getAttachEntry(0).y_share, 4);
        // The splitter goes first here and takes its child windows with it, so DetachLayout has to
        // cope with panes that are already destroyed. The test of recorded sizes uses the other
        // order.
        s->DestroyWindow();
        layout.DetachLayout(area.frame);
    }
    {
        // The nested 2 x 1 splitter: shares 4 and (7 + 4) / 2 = 5, cell 0
        // 496 x 395; its totals 4 + 496 = 500 wide and
        // 4 + 395 = 399 high (W4's ideal of 0.5 - 5, truncated, leaves its
        // row at 0 and adds no gap) are merged into the outer cells.
        TestLayout layout("t", "C12 [C21 W0 W4] W2", "W0=0.5,0.5 W4=0,0,X W2=0.5,1.0", nullptr);
        area.Bind(layout);
        GMainSplitter* s = layout.AttachLayout(area.frame, nullptr, SplitterLayout::kFirstPaneId);
        ASSERT_NE(s, nullptr);
        auto* nested = dynamic_cast<GMainSplitter*>(s->GetPane(0, 0));
        ASSERT_NE(nested, nullptr);
        // The root splitter is linked to the nested one, so the splitters can be walked without
        // going through the panes.
        EXPECT_EQ(s->GetNext(), nested);
        int ideal = 0, minimum = 0, maximum = 0;
        nested->GetColInfo(0, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 496);
        nested->GetRowInfo(1, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 0);
        nested->GetRowInfo(0, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 395);
        s->GetColInfo(0, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 500);
        // W2 stands directly in the outer splitter beside one other column, so its share is 5:
        // 1000 x 0.5 + 0.5 - 5 = 495.
        s->GetColInfo(1, ideal, minimum, maximum);
        EXPECT_EQ(ideal, 495);
        s->DestroyWindow();
        layout.DetachLayout(area.frame);
    }
}

TEST(SplitterLayouts, RecordedSizesDetachAndStoredRecords)
{
    PaneArea area(1000, 800);
    TestLayout layout("Quad", "C22 W0 W1 W2 W3", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,0.5 W3=0.5,0.5",
                      nullptr);
    area.Bind(layout);
    area.windows[3]->DestroyWindow(); // a slot whose window is gone
    GMainSplitter* s = layout.AttachLayout(area.frame, nullptr, SplitterLayout::kFirstPaneId);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(area.Tree(s), "2x2(W0 W1 W2 E)");
    // The splitter must really have the area's size, and its panes be laid out, before sizes are
    // recorded: recording works from the actual pane sizes, not from the ideal ones.
    s->MoveWindow(0, 0, 1000, 800);
    s->RecalcLayout();
    Pump();
    // Columns of 495 and 996 - 495 - 7 = 494, each with its share of 5.
    layout.SaveWindowSizes(nullptr);
    // Recording adds the share back before dividing, so an untouched layout returns its own
    // fractions: (495 + 5) / 1000 = 0.5. The second column has one pixel less: (494 + 5) / 1000 =
    // 0.499.
    EXPECT_FLOAT_EQ(layout.getWinInfo(0).width, 0.5f);
    EXPECT_FLOAT_EQ(layout.getWinInfo(1).width, 0.499f);
    EXPECT_FLOAT_EQ(layout.getWinInfo(0).height, 0.5f);
    EXPECT_FLOAT_EQ(layout.getWinInfo(2).height, (5.0f + 394.0f) / 800.0f);
    // An empty area gives nothing to divide by, so the recorded sizes must stay. The 0.25 differs
    // from the 0.5 a recording would write, which makes an overwrite show.
    CRect empty(0, 0, 0, 0);
    layout.getWinInfo(0).width = 0.25f;
    layout.SaveWindowSizes(&empty);
    EXPECT_FLOAT_EQ(layout.getWinInfo(0).width, 0.25f);

    EXPECT_TRUE(layout.IsWindowAttached(area.windows[1].get()));
    EXPECT_TRUE(layout.getAttachEntry(3).placeholder);
    // Detaching before the splitter is destroyed moves the windows back to the frame, hidden.
    // Still inside the splitter, they would be destroyed with it.
    layout.DetachLayout(area.frame);
    for (int i = 0; i < 3; ++i)
    {
        CWnd* w = area.windows[size_t(i)].get();
        EXPECT_EQ(w->GetParent(), area.frame);
        EXPECT_EQ(w->GetDlgCtrlID(), int(SplitterLayout::kFirstPaneId));
        EXPECT_FALSE(w->IsWindowVisible());
    }
    EXPECT_EQ(layout.getAttachEntry(3).pane, nullptr);
    EXPECT_EQ(layout.getRootSplitter(), nullptr);
    s->DestroyWindow();

    // Stored and read back into a layout of other sizes and kinds.
    layout.getWinInfo(5) = LayoutWindowInfo{'L', 1, 0.125f, 0.75f};
    ompstream os;
    layout.save(os);
    // The bytes are copied out so that the damage cases below can each spoil a copy of one sound
    // record.
    const std::string bytes(os.buffer(), size_t(os.length()));
    TestLayout other("Other", "C11 W0", "W0=1.0,1.0", nullptr);
    {
        impstream is(bytes.data(), long(bytes.size()));
        other.load(is);
    }
    // The record carries the name "Quad", but loading leaves the layout's own name alone.
    EXPECT_STREQ(other.getName(), "Other");
    for (int i = 0; i < SplitterLayout::kSlots; ++i)
    {
        EXPECT_EQ(other.getWinInfo(i).kind, layout.getWinInfo(i).kind) << i;
        EXPECT_EQ(other.getWinInfo(i).width, layout.getWinInfo(i).width) << i;
        EXPECT_EQ(other.getWinInfo(i).height, layout.getWinInfo(i).height) << i;
        EXPECT_EQ(other.getWinInfo(i).defined, layout.getWinInfo(i).defined) << i;
    }

    // Version 1 has no kinds: the sizes come back, the kinds stay.
    {
        ompstream v1;
        v1.writeByte(1);
        v1.writeString("Old");
        // A version 1 slot is width, height and the defined flag, with no kind in front. Slots 4
        // and 5 therefore keep the kinds of their parameter script, and slot 0, which the script
        // does not name, stays at 0.
        for (int i = 0; i < SplitterLayout::kSlots; ++i)
            v1 << 0.5f << 0.25f << 1;
        TestLayout top("TopLayout", "C11 W4", "W4=0,0,X W5=1,0.1,T", nullptr);
        impstream is(v1.buffer(), v1.length());
        top.load(is);
        EXPECT_EQ(top.getWinInfo(4).kind, 'X');
        EXPECT_EQ(top.getWinInfo(5).kind, 'T');
        EXPECT_EQ(top.getWinInfo(0).kind, 0);
        EXPECT_FLOAT_EQ(top.getWinInfo(4).width, 0.5f);
        EXPECT_FLOAT_EQ(top.getWinInfo(9).height, 0.25f);
    }

    // Records that are no layout of ours are refused and change nothing.
    struct Damage
    {
        const char* what;
        size_t offset; ///< into the first slot, after the version and name
        uint32_t value;
    } damages[] = {
        {"a width above 1", 4, 0x3FC00000u},   // 1.5f
        {"a negative height", 8, 0xBF800000u}, // -1.0f
        {"a width that is no number", 4, 0x7FC00000u},
        {"an infinite height", 8, 0x7F800000u},
        {"an unknown kind", 0, 'Q'},
    };
    // The slots end the record, 16 bytes each: kind, width, height and defined, 4 bytes apiece.
    // Counting back from the end finds the first slot whatever the version and name take up.
    const size_t slots = bytes.size() - size_t(SplitterLayout::kSlots) * 16;
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.what);
        std::string bad = bytes;
        // The value goes in low byte first: 0x3FC00000 becomes 00 00 C0 3F.
        for (int b = 0; b < 4; ++b)
            bad[slots + d.offset + size_t(b)] = char((d.value >> (8 * b)) & 0xFF);
        TestLayout kept("Kept", "C11 W0", "W0=1.0,1.0", nullptr);
        impstream is(bad.data(), long(bad.size()));
        // The value that is no number is the subtle case. Comparisons with it are false, so a
        // check for "below 0 or above 1" would let it through; the range has to be confirmed
        // instead.
        EXPECT_THROW(kept.load(is), InvalidPStream_Exception);
        EXPECT_EQ(kept.getWinInfo(0).kind, '!');
        EXPECT_FLOAT_EQ(kept.getWinInfo(0).width, 1.0f);
        // Slot 5 is sound in the spoiled record and has the kind 'L' there. Finding 0 shows that
        // loading takes nothing over until the whole record has passed.
        EXPECT_EQ(kept.getWinInfo(5).kind, 0);
    }
    for (uint8_t version : {uint8_t(0), uint8_t(3)})
    {
        std::string bad = bytes;
        bad[0] = char(version);
        TestLayout kept("Kept", "C11 W0", "W0=1.0,1.0", nullptr);
        impstream is(bad.data(), long(bad.size()));
        EXPECT_THROW(kept.load(is), InvalidPStream_Exception) << int(version);
        EXPECT_FLOAT_EQ(kept.getWinInfo(0).width, 1.0f);
    }
    {
        TestLayout kept("Kept", "C11 W0", "W0=1.0,1.0", nullptr);
        // Three bytes short, the record breaks off inside the last slot's last value, after the
        // other slots have been read whole. Slot 0 must still be unchanged.
        impstream is(bytes.data(), long(bytes.size() - 3));
        EXPECT_THROW(kept.load(is), InvalidPStream_Exception);
        EXPECT_FLOAT_EQ(kept.getWinInfo(0).width, 1.0f);
    }
}

// ---------------------------------------------------------------- the splitter

/// A window that notes the splitter messages it receives.
class Owner : public CWnd
{
public:
    // The position is unpacked through short to keep its sign: left of or above the screen's
    // origin a coordinate is negative, and 0xFFF6 must read as -10, not 65526.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MRV_SPLITTER_RCLICK || message == WM_MRV_SPLITTER_DBLCLK)
            received.push_back({message, CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Note
    {
        UINT message;
        CPoint screen;
    };
    std::vector<Note> received;
};

/// A 1 x 3 splitter of placeholders in a 600 x 200 frame.
struct Bars
{
    Bars()
    {
        EXPECT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        frame = new CFrameWnd;
        EXPECT_TRUE(
            frame->Create(nullptr, "Bars", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 300)));
        layout = std::make_unique<TestLayout>("t", "C13 W0 W1 W2", "W0=0.33,1 W1=0.33,1 W2=0.34,1",
                                              &owner);
        layout->getAttachEntry(0).min_width = 100;
        layout->getAttachEntry(0).max_width = 250;
        split = layout->AttachLayout(frame, nullptr, SplitterLayout::kFirstPaneId);
        // ASSERT_NE cannot be used in a constructor, so a failed attach is only noted here. Each
        // test therefore checks split itself before using it.
        EXPECT_NE(split, nullptr);
        if (split)
        {
            split->MoveWindow(0, 0, 600, 200);
            split->RecalcLayout();
        }
        Pump();
    }
    // Destroying the frame takes the splitter and its panes along, so split must not be used after
    // this.
    ~Bars()
    {
        frame->DestroyWindow();
        owner.DestroyWindow();
        Pump();
    }
    // This is the width the column has now, in contrast to GetColInfo, which returns the ideal
    // one.
    int Width(int col)
    {
        int cur = 0, min = 0;
        split->GetColumnInfo(col, cur, min);
        return cur;
    }
    /// The middle of the bar right of column `col`, in client coordinates.
    CPoint Bar(int col)
    {
        // Adds the left border, the widths up to and including `col`, the gaps between those
        // columns and half a gap more. The result depends on the current widths, so it has to be
        // asked for again after each drag.
        int x = split->GetXBorder();
        for (int c = 0; c <= col; ++c)
            x += Width(c) + (c < col ? split->GetColumnGap() : 0);
        return CPoint(x + split->GetColumnGap() / 2, 100);
    }
    void Drag(CPoint from, CPoint to) { mrvtest::DragInWindow(split->m_hWnd, from, to, Pump); }
    // Declared before the layout, which holds a pointer to it, so that it is destroyed after the
    // layout.
    Owner owner;
    CFrameWnd* frame;
    std::unique_ptr<TestLayout> layout;
    GMainSplitter* split = nullptr;
};

TEST(MainSplitter, BarsDraggedByTheMouseStopAtTheLimits)
{
    Bars b;
    ASSERT_NE(b.split, nullptr);
    // 600 x 0.33 + 0.5 - (2 x 7 + 4) / 3 = 192.
    EXPECT_EQ(b.Width(0), 192);
    // Let go at x, the column ends at x less the tracker's offset 2, its
    // border 1 and the pane's left 2, held to 100 to 250.
    struct Row
    {
        int to;    ///< where the bar is let go, client x
        int width; ///< column 0 afterwards
    } rows[] = {{30, 100}, {500, 250}, {170, 165}};
    // Let go at 30 the column would be 30 - 5 = 25 wide and is held at 100; at 500 it would be 495
    // and is held at 250; at 170 it gets 165. Each drag starts from the width the one before left.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.to);
        const int third = b.Width(0) + b.Width(1);
        b.Drag(b.Bar(0), CPoint(row.to, 100));
        EXPECT_EQ(b.Width(0), row.width);
        // The second column gives or takes what the first took.
        EXPECT_EQ(b.Width(0) + b.Width(1), third);
    }
    // A fixed column's bars do not react.
    b.split->SetColFlag(1, GMainSplitter::Fixed);
    const int before = b.Width(0);
    EXPECT_EQ(b.split->HitTest(b.Bar(0)), 0);
    EXPECT_EQ(b.split->HitTest(b.Bar(1)), 0);
    // The target lies 40 to the left of 165, well inside the limits of 100 and 250, so only the
    // fixed flag can keep the column where it is.
    b.Drag(b.Bar(0), CPoint(before - 40, 100));
    EXPECT_EQ(b.Width(0), before);
}

TEST(MainSplitter, RightClicksAndDoubleClicksOnABarReachTheOwner)
{
    Bars b;
    ASSERT_NE(b.split, nullptr);
    CPoint bar = b.Bar(1), screen = bar, pane(40, 100), paneScreen = pane;
    b.split->ClientToScreen(&screen);
    b.split->ClientToScreen(&paneScreen);
    // Injected mouse input passes through the message queue and needs the Pump below, while
    // SendMessage calls the window procedure at once. The splitter gets client coordinates and
    // reports screen ones to its owner.
    MrvInjectMouse(WM_MOUSEMOVE, screen.x, screen.y, 0);
    MrvInjectMouse(WM_RBUTTONDOWN, screen.x, screen.y, 0);
    MrvInjectMouse(WM_RBUTTONUP, screen.x, screen.y, 0);
    Pump();
    b.split->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(bar.x, bar.y));
    // Away from the bars nothing is sent.
    b.split->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(pane.x, pane.y));
    b.split->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(pane.x, pane.y));
    Pump();
    // Exactly two notes also show that the clicks inside the pane sent nothing. The assertion
    // stops the test before the indexing below if one is missing.
    ASSERT_EQ(b.owner.received.size(), 2u);
    EXPECT_EQ(b.owner.received[0].message, UINT(WM_MRV_SPLITTER_RCLICK));
    EXPECT_EQ(b.owner.received[0].screen, screen);
    EXPECT_EQ(b.owner.received[1].message, UINT(WM_MRV_SPLITTER_DBLCLK));
    EXPECT_EQ(b.owner.received[1].screen, screen);
}

TEST(MainSplitter, SizeRuleAndLayoutFromEitherEnd)
{
    Bars b;
    ASSERT_NE(b.split, nullptr);
    GMainSplitter& s = *b.split;
    // The ideal size is held between the limits: 300 becomes 200, and 10 becomes 50. A negative
    // ideal is stored as 0 and not raised to the minimum. A maximum of 0 means no limit and is
    // reported as 65535.
    struct Row
    {
        int ideal, minimum, maximum;
        int stored, reported;
    } rows[] = {
        {300, 50, 200, 200, 200},
        {10, 50, 200, 50, 200},
        {-5, 50, 0, 0, 65535},
        {80, 50, 0, 80, 65535},
    };
    for (const Row& row : rows)
    {
        s.SetColInfo(2, row.ideal, row.minimum, row.maximum);
        int ideal = 0, minimum = 0, maximum = 0;
        s.GetColInfo(2, ideal, minimum, maximum);
        EXPECT_EQ(ideal, row.stored) << row.ideal;
        EXPECT_EQ(maximum, row.reported) << row.ideal;
    }
    // Widened from 600 to 800: the last column grows, or with columns
    // laid out from the last, the first.
    s.SetColInfo(2, 150, 0, 0);
    for (bool fromLast : {false, true})
    {
        SCOPED_TRACE(fromLast);
        s.SetSplitterFlag(fromLast ? GMainSplitter::ColumnsFromLast : 0);
        // Back to 600 in each pass, so that both start from the same width and the 200 added below
        // are the whole difference.
        s.MoveWindow(0, 0, 600, 200);
        s.RecalcLayout();
        const int first = b.Width(0), last = b.Width(2);
        s.MoveWindow(0, 0, 800, 200);
        s.RecalcLayout();
        // The column laid out last takes the whole remainder. The first one then goes past its
        // maximum of 250, so that limit does not hold for a column that takes up the rest.
        EXPECT_EQ(b.Width(0), fromLast ? first + 200 : first);
        EXPECT_EQ(b.Width(2), fromLast ? last : last + 200);
    }
}
} // namespace
