// Objects dragged from one window to another by injected input: the drop
// side finds the mover and its objects, only during the drag and only for
// this process; dragged objects look and take; the drop target scrolls its
// window near the border.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/ResponderTestSupport.h"

#include "base/GObjectPlace.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GMover.h"
#include "gui/responders/GWndDropTarget.h"
#include "image/PixelMap.h"
#include "platform/kernel.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using guitest::TestNode;

namespace
{
// Frees an object taken from a drag in the way its type requires: streamable ones through
// GStreamable::Destroy, others by plain delete. unique_ptr does not call its deleter for null, so
// the cast gets a real object.
struct ObjectDeleter
{
    void operator()(GObject* object) const
    {
        if (GStreamable* s = g_cast<GStreamable>(object))
            GStreamable::Destroy(s);
        else
            delete object;
    }
};
using Owned = std::unique_ptr<GObject, ObjectDeleter>;

// Counts the loads from its place.
class CountingDraggedObject : public DraggedObject
{
public:
    // Shows when a dragged object really loads: copy_object raises it before calling the base
    // class, so a load that yields nothing counts too.
    int loads = 0;

protected:
    GObject* copy_object() override
    {
        ++loads;
        return DraggedObject::copy_object();
    }
};

// Starts the drag from its button-down handler, as a browser window does.
class SourceWnd : public CWnd
{
public:
    // Not owned. While it is null, a button press goes to the ordinary window handling and starts
    // no drag.
    GMover* mover = nullptr;
    // 0xBAD marks a drag that has not finished. Run keeps dispatching while it stands, so it has
    // to be set again before each drag.
    DROPEFFECT result = 0xBAD;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && mover)
        {
            // Returns when the drag is over. The target's callbacks, and with them the checks
            // inside onDrop, run within this call.
            result = mover->do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            return 0;
        }
        if (message == WM_VSCROLL)
        {
            ::SetScrollPos(m_hWnd, SB_VERT, HIWORD(wParam), TRUE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A window that scrolls by its scroll-bar messages, with an optional
// scroll-bar control standing in for its vertical bar.
class TargetWnd : public CWnd
{
public:
    // Not owned; null means that the window's own bar is used. A test that sets it must clear it
    // before the control goes away.
    CScrollBar* control = nullptr;
    // The lParam of each scroll message in order of arrival: 0 for the window's own bar, the
    // control's handle for a scroll-bar control.
    std::vector<LPARAM> scrollControls;
    CScrollBar* GetScrollBarCtrl(int bar) const override
    {
        return bar == SB_VERT ? control : nullptr;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes the new position from the high word and ignores the scroll code in the low word,
        // so the bar moves to exactly what the sender worked out.
        if (message == WM_VSCROLL)
        {
            scrollControls.push_back(lParam);
            if (control)
                control->SetScrollPos(HIWORD(wParam));
            else
                ::SetScrollPos(m_hWnd, SB_VERT, HIWORD(wParam), TRUE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Accepts drags that carry a mover of this process; the drop runs `onDrop`.
class Target : public GWndDropTarget
{
public:
    std::vector<std::string> log;
    std::function<void(COleDataObject*)> onDrop;
    // DROPEFFECT_SCROLL lets the base class decide; another value is returned in its place, which
    // is how a test declines scrolling.
    DROPEFFECT scrollAnswer = DROPEFFECT_SCROLL;

    DROPEFFECT Answer(COleDataObject* data)
    {
        // The iterator is true when the data leads to a mover with at least one object. Data
        // without a mover and a mover without objects are therefore both refused.
        return DraggedObjectsIterator(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD, CPoint) override
    {
        log.push_back("enter");
        return Answer(data);
    }
    // Kept out of the log because it repeats as the mouse moves or rests, which would make the log
    // depend on timing.
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD, CPoint) override { return Answer(data); }
    void OnDragLeave() override { log.push_back("leave"); }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT, CPoint) override
    {
        log.push_back("drop");
        if (onDrop)
            onDrop(data);
        return TRUE;
    }
    DROPEFFECT OnDragScroll(DWORD keyState, CPoint point) override
    {
        return scrollAnswer == DROPEFFECT_SCROLL ? GWndDropTarget::OnDragScroll(keyState, point)
                                                 : scrollAnswer;
    }
    long Count(const char* what) const { return std::count(log.begin(), log.end(), what); }
};

// The source covers screen points 0 to 100 both ways; the target starts at x = 200 and is 150 wide
// and high. The gap between them means a drag has to leave the one before it enters the other.
struct Windows
{
    SourceWnd source;
    TargetWnd target;
    Target drop;

    Windows()
    {
        source.CreateEx(0, nullptr, "S", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
        target.CreateEx(0, nullptr, "T", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 200, 0, 150, 150,
                        nullptr, nullptr);
        // EXPECT and not ASSERT, because ASSERT returns from the function and does not compile in
        // a constructor.
        EXPECT_TRUE(drop.Register(&target));
        EXPECT_EQ(drop.GetHwnd(), target.m_hWnd);
        ::SetFocus(source.m_hWnd);
    }
    ~Windows()
    {
        // The registration belongs to a live window, so it is withdrawn before the windows are
        // destroyed.
        drop.Revoke();
        for (CWnd* w : {static_cast<CWnd*>(&source), static_cast<CWnd*>(&target)})
            if (w->m_hWnd)
                w->DestroyWindow();
        // Handles the messages still queued, so they do not leak into the next test or table row.
        guitest::Pump();
    }
    // Presses in the source at (press, press), moves onto the target and
    // lets go at (x, y). Presses close in time and place make a double click.
    DROPEFFECT Drag(GMover& mover, int press = 20, int x = 260, int y = 70)
    {
        source.mover = &mover;
        source.result = 0xBAD;
        // The whole gesture is queued before anything is dispatched. Run then delivers the button
        // press, which starts the drag, and the drag's own loop takes the remaining moves and the
        // release.
        MrvInjectMouse(WM_MOUSEMOVE, press, press, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, press, press, 0);
        // Still inside the source but well away from the press. With the default arguments the
        // next point, (250, 60), enters the target, and the button is released at (260, 70).
        MrvInjectMouse(WM_MOUSEMOVE, 60, 60, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, x - 10, y - 10, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, x, y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, x, y, 0);
        return Run();
    }
    DROPEFFECT Run()
    {
        MSG m;
        // PeekMessage does not wait: if the queue runs dry without a drag, the loop ends and 0xBAD
        // is returned, so the caller's comparison fails instead of the test hanging.
        while (source.result == 0xBAD && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        return source.result;
    }
};

// A data object over a source holding a copy of `payload` under "MRV2",
// with its process id replaced when `process` is not 0.
struct Payload
{
    // Declared before `data`, which is attached to it, and so destroyed after it.
    COleDataSource source;
    COleDataObject data;
    Payload(HGLOBAL payload, DWORD process = 0, CLIPFORMAT format = GMover::DragFormat())
    {
        size_t size = GlobalSize(payload);
        // A block of its own is needed because the source takes over the handle it is given, while
        // the caller's payload stays the caller's to free.
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(copy), GlobalLock(payload), size);
        // The process id fills the first four bytes of the payload; the rest stays as it was
        // copied.
        if (process)
            std::memcpy(GlobalLock(copy), &process, sizeof process);
        GlobalUnlock(copy);
        GlobalUnlock(payload);
        source.CacheGlobalData(format, copy);
        data.Attach(&source);
    }
};

// A small object file holding one labelled responder.
std::string LibraryItem(const mrvtest::ScratchFolder& folder)
{
    std::string path = folder.file("item.3oz");
    TestNode node("stored");
    // Differs from the 5 that the dragged node carries, so a test can tell a loaded object from
    // the live one.
    node.number = 77;
    // The tests build their places with the same three arguments and so read this object back.
    GObjectPlace place(path.c_str(), 1, nullptr);
    EXPECT_TRUE(place.put(&node, false));
    return path;
}
} // namespace

TEST(DragDrop, ADragDeliversTheMoversObjectsToAnotherWindow)
{
    // Declared first so that it is destroyed last, after the mover whose place refers to a file
    // inside it.
    mrvtest::ScratchFolder folder;
    std::string path = LibraryItem(folder);
    TestNode node("dragged");
    node.number = 5;

    Windows w;
    // 17 and 42 are the data type and the data that the drop side reads back from the mover.
    GMover mover(&w.source, 17, 42);
    // The wrapper refers to the node and does not copy it, so the node is declared ahead of the
    // mover and outlives the drag.
    mover.add_dragged_object(new StreamableDraggedObject(&node));
    // A plain pointer kept to read the load counter. The mover receives the object and nothing in
    // this test deletes it, so the pointer is good while the mover lives.
    auto* library = new CountingDraggedObject;
    library->set_object_place(new GObjectPlace(path.c_str(), 1, nullptr));
    library->set_object_name("from the library");
    library->set_icon(new PixelMap(4, 3), true);
    mover.add_dragged_object(library);

    // The checks sit in a callback, and a drop that did not happen would skip them all without a
    // failure. This flag catches that.
    bool checked = false;
    HGLOBAL kept = nullptr;
    w.drop.onDrop = [&](COleDataObject* data)
    {
        checked = true;
        ASSERT_EQ(GMover::GetMover(data), &mover);
        ASSERT_EQ(GMover::GetMover(data, GMover::DragFormat()), &mover);
        // The handle is kept beyond the drag to show later that an old payload finds nothing; it
        // is freed at the end of the test.
        kept = data->GetGlobalData(GMover::DragFormat());
        ASSERT_EQ(GlobalSize(kept), 8u);
        DWORD process = 0;
        std::memcpy(&process, GlobalLock(kept), 4);
        GlobalUnlock(kept);
        EXPECT_EQ(process, GetCurrentProcessId());

        // The same payload from another process, or under another format,
        // finds nothing even now.
        Payload foreign(kept, GetCurrentProcessId() + 1);
        EXPECT_EQ(GMover::GetMover(&foreign.data), nullptr);
        EXPECT_FALSE(DraggedObjectsIterator(&foreign.data));
        // A process of 0 leaves this process's id in place, so the format name is the one thing
        // that can cause the refusal.
        Payload otherFormat(kept, 0, CLIPFORMAT(RegisterClipboardFormatA("NotMRV2")));
        EXPECT_EQ(GMover::GetMover(&otherFormat.data), nullptr);
        EXPECT_EQ(GMover::GetMover(nullptr), nullptr);

        // Starts at the object added first, the streamable one.
        DraggedObjectsIterator it(data);
        ASSERT_TRUE(it);
        EXPECT_EQ(it.mover(), &mover);
        EXPECT_EQ(it.mover()->get_sender(), &w.source);
        EXPECT_EQ(it.mover()->get_data_type(), 17u);
        EXPECT_EQ(it.mover()->get_data(), 42u);

        // The streamable object: looked at, itself; taken, a clone each time.
        EXPECT_EQ(it.name(), GString("dragged"));
        EXPECT_TRUE(it.hasTheSameClassAs(&TestNode::gMetaClass_));
        EXPECT_TRUE(it.isKindOf(&GResponder::gMetaClass_));
        EXPECT_EQ(it.place(), nullptr);
        EXPECT_EQ(it.icon(), nullptr);
        // An object obtained with false is lent and stays with its holder; one obtained with true
        // belongs to the caller, which is why those go into Owned.
        EXPECT_EQ(it.get(false), &node);
        EXPECT_EQ(it.get(false), &node);
        // The second form also filters by class. GResponder is a base of TestNode, so the object
        // passes.
        Owned a(it.get(true)), b(it.get(&GResponder::gMetaClass_, true));
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        EXPECT_NE(a.get(), static_cast<GObject*>(&node));
        EXPECT_EQ(g_cast<TestNode>(a.get())->number, 5);
        EXPECT_EQ(g_cast<TestNode>(b.get())->number, 5);

        // The library object: loaded once for looks, again for each take; a
        // class it is no kind of loads nothing.
        auto* current = (++it).current();
        ASSERT_TRUE(it);
        EXPECT_EQ(current, library);
        EXPECT_EQ(it.name(), GString("from the library"));
        EXPECT_EQ(it.get_class_id(), &TestNode::gMetaClass_);
        // TestNode is no GCollection, and its class is known without loading it. The counter is
        // still 0 after all of these questions.
        EXPECT_EQ(it.get(&GCollection::gMetaClass_, false), nullptr);
        EXPECT_EQ(it.get(&GCollection::gMetaClass_, true), nullptr);
        EXPECT_FALSE(it.isKindOf(nullptr));
        EXPECT_EQ(library->loads, 0);
        Owned first(it.get(true)), second(it.get(true));
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(g_cast<TestNode>(second.get())->number, 77);
        EXPECT_EQ(library->loads, 2);
        GObject* look = it.get(false);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(it.get(false), look);
        EXPECT_EQ(g_cast<TestNode>(look)->number, 77);
        // The two takes made two loads and the first look the third; the second look returned the
        // object already held.
        EXPECT_EQ(library->loads, 3);
        // Taking the object held for looks hands it over.
        Owned handed(it.get(true));
        EXPECT_EQ(handed.get(), look);
        EXPECT_EQ(library->loads, 3);
        // The caller frees the icon it gets, although the dragged object owns one too, so this has
        // to be a separate copy.
        std::unique_ptr<PixelMap> icon(it.icon());
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->get_width(), 4);
        EXPECT_EQ(icon->get_height(), 3);

        // There are two objects, so one more step ends the walk and makes the iterator false.
        // After restart the same iterator can be used again.
        EXPECT_FALSE(++it);
        it.restart();
        EXPECT_EQ(it.current(), mover.dragged_object(0));
    };

    // The source offers copy and move, the target answers copy, and that answer comes back as the
    // result of the drag.
    EXPECT_EQ(w.Drag(mover), DROPEFFECT_COPY);
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.drop.Count("drop"), 1);
    EXPECT_EQ(w.drop.Count("enter"), 1);
    // A drop ends the visit by itself, so enter is not followed by leave here.
    EXPECT_EQ(w.drop.Count("leave"), 0);
    ASSERT_NE(kept, nullptr);

    // After the drag the mover still holds its payload, and the payload was
    // kept: neither finds the mover any more, alive or gone.
    COleDataObject own;
    // The mover is itself the data source. Its data is still available while GetMover finds
    // nothing, so it is the running drag that counts and not the data alone.
    own.Attach(&mover);
    EXPECT_TRUE(own.IsDataAvailable(GMover::DragFormat()));
    EXPECT_EQ(GMover::GetMover(&own), nullptr);
    // This payload carries the right format and the right process id, and is refused all the same
    // because its drag is over.
    Payload later(kept);
    EXPECT_EQ(GMover::GetMover(&later.data), nullptr);
    EXPECT_FALSE(DraggedObjectsIterator(&later.data));
    {
        // A new drag (possibly at the same address) does not revive the old payload.
        GMover next;
        bool sawNext = false;
        // Asked while another drag is running: the new data leads to `next`, but the old payload
        // must not, so a payload counts for its own drag and not for whichever one is active.
        w.drop.onDrop = [&](COleDataObject* data)
        {
            sawNext = GMover::GetMover(data) == &next;
            EXPECT_EQ(GMover::GetMover(&later.data), nullptr);
        };
        next.add_dragged_object(new StreamableDraggedObject(&node));
        // The press at (50, 50) lies 30 pixels from the earlier one each way. A double click could
        // arrive as a different message from the WM_LBUTTONDOWN that SourceWnd waits for, and no
        // drag would start.
        EXPECT_EQ(w.Drag(next, 50), DROPEFFECT_COPY);
        EXPECT_TRUE(sawNext);
    }
    GlobalFree(kept);
}

TEST(DragDrop, ADragWithoutAMoverIsRefusedByTheTarget)
{
    // A plain data source under "MRV2" with a payload of this process but
    // no drag behind it.
    Windows w;
    GMover empty;
    // Has the size and the process id of a real payload, so size and id alone must not be enough
    // to find a mover.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    DWORD process = GetCurrentProcessId();
    std::memcpy(GlobalLock(block), &process, 4);
    GlobalUnlock(block);
    COleDataSource plain;
    // From here on the block belongs to the data source, so the test does not free it.
    plain.CacheGlobalData(GMover::DragFormat(), block);
    COleDataObject data;
    data.Attach(&plain);
    EXPECT_EQ(GMover::GetMover(&data), nullptr);

    // A short block is no payload.
    HGLOBAL shortBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3);
    // Three bytes cannot hold even the process id, so the size has to be checked before the
    // contents are read.
    plain.CacheGlobalData(GMover::DragFormat(), shortBlock);
    EXPECT_EQ(GMover::GetMover(&data), nullptr);

    // An empty mover is found, but its iterator is false at once; the
    // target refuses it.
    bool found = false;
    w.drop.onDrop = [&](COleDataObject*) { found = true; };
    // The target answers none, so releasing the button ends the visit with leave and OnDrop is not
    // called.
    EXPECT_EQ(w.Drag(empty), DROPEFFECT_NONE);
    EXPECT_FALSE(found);
    EXPECT_EQ(w.drop.Count("enter"), 1);
    EXPECT_EQ(w.drop.Count("leave"), 1);
}

TEST(DragDrop, DraggedObjectsOwnWhatTheyHoldAndCopyIt)
{
    GMover mover;
    EXPECT_EQ(mover.get_sender(), nullptr);
    EXPECT_EQ(mover.get_data_type(), 0u);
    mover.set_data_type(3);
    mover.set_data(9);
    EXPECT_EQ(mover.get_data_type(), 3u);
    EXPECT_EQ(mover.get_data(), 9u);
    auto* object = new DraggedObject;
    mover.add_dragged_object(object);
    EXPECT_EQ(mover.get_dragged_object_count(), 1);
    EXPECT_EQ(mover.dragged_object(0), object);
    // An index below 0 or past the last object gives null, so a caller need not check the range
    // first.
    EXPECT_EQ(mover.dragged_object(-1), nullptr);
    EXPECT_EQ(mover.dragged_object(1), nullptr);

    // Nothing to give without a place.
    EXPECT_EQ(object->get_object_class_id(), nullptr);
    // Without a place both kinds of request give null, so callers have to expect that from a
    // dragged object.
    EXPECT_EQ(object->get_object(false), nullptr);
    EXPECT_EQ(object->get_object(true), nullptr);
    EXPECT_EQ(object->get_icon(), nullptr);

    // Type checks answer each class and its bases only.
    TestNode node;
    StreamableDraggedObject streamable(&node);
    // A cast to a more derived class than the object's own gives null, while a cast to its own
    // class or a base gives the object.
    EXPECT_EQ(object->cast_to_(StreamableDraggedObject::gTypeInfo_), nullptr);
    EXPECT_EQ(object->cast_to_(DraggedObject::gTypeInfo_), object);
    EXPECT_EQ(streamable.cast_to_(StreamableDraggedObject::gTypeInfo_), &streamable);
    EXPECT_EQ(streamable.cast_to_(DraggedObject::gTypeInfo_),
              static_cast<DraggedObject*>(&streamable));
    EXPECT_EQ(streamable.getTypeInfo_(), StreamableDraggedObject::gTypeInfo_);

    // A copy owns copies of the object, place and owned icon (each frees
    // its own: the sanitizer build catches a double free).
    mrvtest::ScratchFolder folder;
    std::string path = LibraryItem(folder);
    object->set_object_place(new GObjectPlace(path.c_str(), 1, nullptr));
    // Set twice on purpose, like the icon below: the second call has to free what the first one
    // left, and the later value is the one that counts. The icon read from the copy is 5 wide, not
    // 2.
    object->set_object_place(new GObjectPlace(path.c_str(), 1, nullptr));
    object->set_icon(new PixelMap(2, 2), true);
    object->set_icon(new PixelMap(5, 5), true);
    // Lives on the stack and is handed over below as not owned, so freeing it through a dragged
    // object would be an error.
    PixelMap shared(1, 1);
    // Loaded before the copy is made, so the copy is taken from an object that already holds
    // something.
    GObject* held = object->get_object(false);
    ASSERT_NE(held, nullptr);
    {
        DraggedObject copy(*object);
        EXPECT_NE(copy.get_object_place(), object->get_object_place());
        EXPECT_TRUE(*copy.get_object_place() == *object->get_object_place());
        // The copy has its own place and object: a different pointer with the same 77 stored in
        // it.
        GObject* copied = copy.get_object(false);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, held);
        EXPECT_EQ(g_cast<TestNode>(copied)->number, 77);
        std::unique_ptr<PixelMap> icon(copy.get_icon());
        EXPECT_EQ(icon->get_width(), 5);
        DraggedObject assigned;
        assigned.set_icon(&shared, false);
        // Assigning over an icon that is not owned must leave `shared` alone and still take copies
        // of what `copy` owns.
        assigned = copy;
        DraggedObject& same = assigned;
        // Self-assignment: freeing the old place before copying from it would destroy the source
        // as well. The class id asked for next shows that the place survived.
        assigned = same;
        EXPECT_EQ(assigned.get_object_class_id(), &TestNode::gMetaClass_);
    }
    // Both copies are gone by now, and the original must still hold the very object it held
    // before.
    EXPECT_EQ(object->get_object(false), held);
}

TEST(DragDrop, AStreamableObjectIsNamedByItsLabelElseByItsClass)
{
    // The name table is shared by the whole program, so it is emptied before and after, lest names
    // from one test reach another.
    NamesMapper::Reset();
    // Gives the class TestNode the user name "Test node"; the brackets are not part of the name.
    NamesMapper::Initialize(CString("TestNode=(Test node)"));
    struct Case
    {
        const char* label;
        const char* name;
    } cases[] = {{"Oak", "Oak"}, {nullptr, "Test node"}, {"", "Test node"}};
    // A null label and an empty one count alike as no label and fall through to the class's user
    // name.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestNode node(c.label);
        StreamableDraggedObject dragged(&node);
        EXPECT_EQ(dragged.get_object_name(), GString(c.name));
        EXPECT_EQ(dragged.get_object_class_id(), &TestNode::gMetaClass_);
    }
    // Not a responder: the class's name when it has no user name.
    GText text("x");
    EXPECT_EQ(StreamableDraggedObject(&text).get_object_name(), GString("GText"));
    NamesMapper::Reset();
}

TEST(DragDrop, ADragRestingAtTheBorderScrollsTheTargetWindow)
{
    // These are static members that apply to all drop targets, so the old values are kept and put
    // back at the end.
    UINT delay = COleDropTarget::nScrollDelay, interval = COleDropTarget::nScrollInterval;
    // With no delay and no interval, scrolling starts as soon as the drag rests at the border and
    // the test need not wait for it.
    COleDropTarget::nScrollDelay = 0;
    COleDropTarget::nScrollInterval = 0;
    enum Bar
    {
        Own,
        Control,
        DisabledControl
    };
    // The target spans screen y from 0 to 150, so 140 and 3 lie close to its edges and 70 near the
    // middle.
    struct Case
    {
        const char* name;
        int y;      // screen y of the resting point
        int start;  // scroll position before the drag
        int expect; // -1 less, 0 same, 1 more
        Bar bar;
        DROPEFFECT answer;
    } cases[] = {
        {"bottom border scrolls down", 140, 0, 1, Own, DROPEFFECT_SCROLL},
        {"top border scrolls up", 3, 50, -1, Own, DROPEFFECT_SCROLL},
        {"bottom border at the end stays", 140, 90, 0, Own, DROPEFFECT_SCROLL},
        {"middle stays", 70, 50, 0, Own, DROPEFFECT_SCROLL},
        {"the target declines scrolling", 140, 0, 0, Own, DROPEFFECT_NONE},
        {"a scroll-bar control scrolls", 140, 0, 1, Control, DROPEFFECT_SCROLL},
        {"a disabled control stays", 140, 0, 0, DisabledControl, DROPEFFECT_SCROLL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestNode node;
        GMover mover;
        mover.add_dragged_object(new StreamableDraggedObject(&node));
        Windows w;
        w.drop.scrollAnswer = c.answer;
        CScrollBar control;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // With positions up to 99 and a page of 10 the greatest reachable position is 99 - 10 + 1
        // = 90, the start value of the row that is already at the end.
        si.nMax = 99;
        si.nPage = 10;
        si.nPos = c.start;
        if (c.bar == Own)
            SetScrollInfo(w.target.m_hWnd, SB_VERT, &si, TRUE);
        else
        {
            // The control is a child of the source window. The target knows it just through
            // GetScrollBarCtrl, which is the link being tested.
            ASSERT_TRUE(control.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 10, 10), &w.source, 7));
            control.SetScrollInfo(&si);
            control.EnableWindow(c.bar == Control);
            w.target.control = &control;
        }
        auto position = [&]
        { return c.bar == Own ? GetScrollPos(w.target.m_hWnd, SB_VERT) : control.GetScrollPos(); };

        RECT client;
        GetClientRect(w.target.m_hWnd, &client);
        // Half the client width, which leaves out the scroll bar, so the point stays inside the
        // client area. Its y is replaced by the row's screen position.
        POINT p{client.right / 2, 0};
        ClientToScreen(w.target.m_hWnd, &p);
        p.y = c.y;
        w.source.mover = &mover;
        MrvInjectMouse(WM_MOUSEMOVE, 20, 20, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, 20, 20, 0);
        MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
        // Static because a timer callback has a fixed signature and its lambda cannot capture;
        // each row stores its own point before starting the timer.
        static POINT release;
        release = p;
        // Lets the drag rest at the point for 200 ms before the button is released, which gives
        // the scrolling time to happen. The callback removes its timer, so one release is injected
        // per row.
        SetTimer(nullptr, 0, 200,
                 [](HWND, UINT, UINT_PTR id, DWORD)
                 {
                     KillTimer(nullptr, id);
                     MrvInjectMouse(WM_LBUTTONUP, release.x, release.y, 0);
                 });
        // Drag is not used here because it would queue the release at once. The drop still
        // succeeds after scrolling.
        EXPECT_EQ(w.Run(), DROPEFFECT_COPY);
        int pos = position();
        // The difference of the two comparisons is the direction: from 0 to 90 gives 1, from 50 to
        // 0 gives -1, no movement gives 0.
        EXPECT_EQ((pos > c.start) - (pos < c.start), c.expect) << pos;
        if (c.expect == 0)
        {
            // Never out of the normal drag state.
            EXPECT_EQ(w.drop.Count("leave"), 0);
            EXPECT_EQ(w.drop.Count("enter"), 1);
        }
        else
        {
            // Going over to scrolling is reported to the target as a leave, even though the mouse
            // is still in its window.
            EXPECT_GE(w.drop.Count("leave"), 1);
            // A message from the window's own bar carries 0, and one for a scroll-bar control
            // carries the control's handle.
            LPARAM expected = c.bar == Own ? 0 : reinterpret_cast<LPARAM>(control.m_hWnd);
            ASSERT_FALSE(w.target.scrollControls.empty());
            EXPECT_EQ(w.target.scrollControls.front(), expected);
        }
        // The control is declared after the windows and so destroyed before them. The windows'
        // destructor still handles messages, which must not reach a control that is gone.
        w.target.control = nullptr;
    }
    COleDropTarget::nScrollDelay = delay;
    COleDropTarget::nScrollInterval = interval;
}

TEST(DragDrop, CallbacksForAnotherWindowGetTheFrameworksBehaviour)
{
    Windows w;
    // The framework knows the window's target as a GOleDropTarget, which passes its callbacks on
    // to the GWndDropTarget registered for that window.
    auto* ole = dynamic_cast<GOleDropTarget*>(COleDropTarget::FromHandle(w.target.m_hWnd));
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->GetHwnd(), w.target.m_hWnd);
    COleDataObject data;
    // Starts from an empty log, so the comparisons below see just the calls made here.
    w.drop.log.clear();
    // The source is not the window this target was registered for, so the call gets the default
    // answer and `drop` does not hear of it.
    EXPECT_EQ(ole->OnDragEnter(&w.source, &data, 0, CPoint(1, 1)), DROPEFFECT_NONE);
    ole->OnDragLeave(&w.source);
    EXPECT_TRUE(w.drop.log.empty());
    ole->OnDragEnter(&w.target, &data, 0, CPoint(1, 1));
    ole->OnDragLeave(&w.target);
    EXPECT_EQ(w.drop.log, (std::vector<std::string>{"enter", "leave"}));

    // The defaults of a plain target.
    GWndDropTarget plain;
    EXPECT_EQ(plain.GetHwnd(), nullptr);
    // A window takes one drop target. The refusal leaves `plain` unregistered, so it can still be
    // registered for the source further down.
    EXPECT_FALSE(plain.Register(&w.target)); // it has a target already
    EXPECT_FALSE(plain.Register(nullptr));
    EXPECT_EQ(plain.OnDragEnter(&data, 0, CPoint()), DROPEFFECT_NONE);
    EXPECT_EQ(plain.OnDragOver(&data, 0, CPoint()), DROPEFFECT_NONE);
    EXPECT_FALSE(plain.OnDrop(&data, DROPEFFECT_COPY, CPoint()));
    // An answer of -1 tells the framework that the extended drop was not handled and that it
    // should go on to the ordinary OnDrop.
    EXPECT_EQ(plain.OnDropEx(&data, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint()), DROPEFFECT(-1));
    EXPECT_EQ(plain.OnDragScroll(0, CPoint()), DROPEFFECT_SCROLL);
    EXPECT_FALSE(plain.OnScrollByDrag(0x0100, false)); // no window
    // The source was created without scroll bars, so the calls below have a window but nothing to
    // scroll. `plain` is declared after the windows and so goes before them.
    ASSERT_TRUE(plain.Register(&w.source));
    EXPECT_FALSE(plain.OnScrollByDrag(0xFFFF, false));
    EXPECT_FALSE(plain.OnScrollByDrag(0x0001, false)); // no scroll bars
}
