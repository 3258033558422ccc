// Contexts and the context manager: activation, remembering and going back
// over transient contexts, refusal by disabled contexts, the selection's
// effect, drag-and-drop contexts by class and the drop rules.
#include "scene3d/tests/SceneTestSupport.h"

#include "gui/dialogs/GMenu.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/Shortcuts.h"
#include "scene3d/actions/tests/GivenKeys.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "gui/dialogs/MsgBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class SelectionContext : public AbstractContext
{
public:
    void shut_down() override { ++shutDowns; }
    bool isEnable() override { return enabled; }
    int shutDowns = 0;
    bool enabled = true;
    G_DECLARE_META()
};

// Remembers what was current and goes back to it.
class MoveContext : public SelectionContext
{
public:
    MoveContext() { set_style(AC_Backup, true); }
    G_DECLARE_META()
};

// Transient, remembered over by the next context; redraws when it comes.
class ZoomContext : public SelectionContext
{
public:
    ZoomContext() { set_style(AC_Backup | AC_Transient | AC_Redraw, true); }
    GString status_prompt() const override { return "Drag to zoom."; }
    G_DECLARE_META()
};

constexpr unsigned ID_STRETCH_EVEN = 33001;

// Counts its drag steps; the hand cursor; one command with its update.
class StretchContext : public AbstractDraggingContext
{
public:
    bool during_dragging(const GPoint& point) override
    {
        ++steps;
        setLastPoint(point);
        return true;
    }
    void onSetCursor(const GPoint&) override { ::SetCursor(HandCursor()); }
    void do_draw(GRenderer&, RendererType type) override
    {
        drawnIn = get_viewport();
        drawnType = type;
    }
    void OnEven() { ++evens; }
    void OnUpdateEven(CCmdUI* ui) { ui->Enable(steps % 2 == 0); }
    static HCURSOR HandCursor()
    {
        static const GCursor hand("IDC_STD_HAND");
        return hand;
    }
    int steps = 0;
    int evens = 0;
    WorldViewPort* drawnIn = nullptr;
    RendererType drawnType = RendererType::AboveAll; // none yet
    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

// A background tool that takes left clicks unless told not to, and
// notes whether it was in background mode when asked.
// Takes background clicks only while its test runs.
class ClickBackgroundContext : public BackgroundContext
{
public:
    ClickBackgroundContext() { set_style(AC_Backup, true); }
    bool preTranslateEvent(WorldViewPort* port) override
    {
        return active && BackgroundContext::preTranslateEvent(port);
    }
    static inline bool active = false;
    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override
    {
        askedInBackground.push_back(isBackgroundMode());
        return !refuse && BackgroundContext::onLButtonDown(flags, point, port);
    }
    bool refuse = false;
    std::vector<bool> askedInBackground;
    G_DECLARE_META()
};

// Records the enabled state a command update gives.
struct ContextRecordingCmdUI : CCmdUI
{
    void Enable(BOOL on) override
    {
        enabled = on;
        CCmdUI::Enable(on);
    }
    int enabled = -1;
};

class PlainRenderer : public GRenderer
{
};

// A cursor's hot spot and pixels, to tell cursors apart by their picture.
std::vector<uint32_t> CursorPicture(HCURSOR cursor)
{
    ICONINFO info{};
    if (!cursor || !::GetIconInfo(cursor, &info))
        return {};
    HBITMAP picture = info.hbmColor ? info.hbmColor : info.hbmMask;
    BITMAP bm{};
    ::GetObject(picture, sizeof(bm), &bm);
    std::vector<uint32_t> result{info.xHotspot, info.yHotspot, uint32_t(bm.bmWidth),
                                 uint32_t(bm.bmHeight)};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::GetDIBits(dc, picture, 0, UINT(bm.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    for (HBITMAP b : {info.hbmColor, info.hbmMask})
        if (b)
            ::DeleteObject(b);
    result.insert(result.end(), pixels.begin(), pixels.end());
    return result;
}

class DroppedThing : public GObject
{
    G_DECLARE_META()
};
class SpecialThing : public DroppedThing
{
    G_DECLARE_META()
};

class ThingDropContext : public AbstractDragDropContext
{
public:
    int onDragOver(void*, unsigned, const GPoint&, GObject*) override { return 7; }
    int onDrop(void*, unsigned, const GPoint&, GObject* o) override
    {
        dropped = o;
        return 0;
    }
    GObject* dropped = nullptr;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(SelectionContext, AbstractContext, &g_h3DModule)
G_IMPLEMENT_META(MoveContext, SelectionContext, &g_h3DModule)
G_IMPLEMENT_META(ZoomContext, SelectionContext, &g_h3DModule)
G_IMPLEMENT_META(StretchContext, AbstractDraggingContext, &g_h3DModule)
G_IMPLEMENT_META(ClickBackgroundContext, BackgroundContext, &g_h3DModule)
BEGIN_MESSAGE_MAP(StretchContext, CCmdTarget)
ON_COMMAND(ID_STRETCH_EVEN, OnEven)
ON_UPDATE_COMMAND_UI(ID_STRETCH_EVEN, OnUpdateEven)
END_MESSAGE_MAP()
G_IMPLEMENT_META(DroppedThing, GObject, &g_h3DModule)
G_IMPLEMENT_META(SpecialThing, DroppedThing, &g_h3DModule)
G_IMPLEMENT_META(ThingDropContext, AbstractDragDropContext, &g_h3DModule)

// The move context has F6 without modifiers.
ACTION_SHORTCUT(MoveContext, VK_F6, 0, nullptr)

namespace
{
const AbstractDragDropContextRegistrator gThingDrops(ThingDropContext::gMetaClass_,
                                                     DroppedThing::gMetaClass_);

struct ContextFixture : ::testing::Test
{
    ContextFixture() { manager.Init(); }
    template <class T> T* context()
    {
        return g_cast<T>(manager.get_action_for_meta(&T::gMetaClass_));
    }
    ContextManager manager;
};
using SceneContexts = ContextFixture;
} // namespace

TEST_F(SceneContexts, InitMakesTheSelectionContextCurrentAndActionsSeeIt)
{
    EXPECT_EQ(ContextManager::Get(), &manager);
    auto* selection = context<SelectionContext>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    EXPECT_TRUE(selection->isActive());
    EXPECT_FALSE(context<MoveContext>()->isActive());
}

TEST_F(SceneContexts, StackingSkipsTransientContextsAndDisabledOnesRefuse)
{
    auto* selection = context<SelectionContext>();
    auto* zoom = context<ZoomContext>();
    auto* move = context<MoveContext>();
    const long redraws = ViewPortSettings::RedrawRequests();
    manager.activate_context(zoom, true);
    EXPECT_GT(ViewPortSettings::RedrawRequests(), redraws);
    EXPECT_EQ(selection->shutDowns, 1);
    EXPECT_EQ(zoom->getPreviousContext(), selection);
    // Over the transient zoom, the move remembers the selection.
    manager.activate_context(move, false);
    EXPECT_EQ(move->getPreviousContext(), selection);
    move->RestoreContext();
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);

    // A disabled context is not made current, and the current one is not
    // shut down.
    move->enabled = false;
    const int shutDowns = selection->shutDowns;
    EXPECT_TRUE(move->activate());
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    EXPECT_EQ(selection->shutDowns, shutDowns);
    // No context of that name, and no remembered context: nothing changes.
    manager.activate_context(GString("NoSuchContext"), true);
    zoom->RestoreContext();
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    manager.activate_context(nullptr, true);
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
}

// A tool says in the status line how it is used while it is current; the
// next one without a text of its own leaves the line empty.
TEST_F(SceneContexts, TheCurrentContextsPromptStandsInTheStatusLine)
{
    MsgBox::PutInfo("%s", "Ready");
    manager.activate_context(context<ZoomContext>(), false);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Drag to zoom.");
    manager.activate_context(context<MoveContext>(), false);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "");
    // A tool without a text leaves what others said.
    MsgBox::PutInfo("%s", "Saved");
    manager.activate_context(context<SelectionContext>(), false);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Saved");
    MsgBox::PutInfo();
}

TEST_F(SceneContexts, DraggingFollowsTheButtonsAndRefusesReservedKeysAndLockedPorts)
{
    auto* stretch = context<StretchContext>();
    ASSERT_NE(stretch, nullptr);
    WorldViewPort view;
    view.set_renderer_type(RendererType::Wireframe);
    EXPECT_TRUE(stretch->preTranslateEvent(&view));

    // Moves before a drag are no steps; a middle drag runs from down to up.
    stretch->onMouseMove(0, GPoint(1, 1), &view);
    EXPECT_TRUE(stretch->onMButtonDown(0, GPoint(3, 4), &view));
    EXPECT_EQ(stretch->get_viewport(), &view);
    EXPECT_EQ(stretch->getDragButton(), 16);
    stretch->onMouseMove(0, GPoint(5, 9), &view);
    EXPECT_EQ(stretch->getStartPoint(), GPoint(3, 4));
    EXPECT_EQ(stretch->getLastPoint(), GPoint(5, 9));
    stretch->onMButtonUp(0, GPoint(5, 9), &view);
    EXPECT_FALSE(stretch->isDragging());
    EXPECT_EQ(stretch->getDragButton(), 0);
    EXPECT_EQ(stretch->steps, 1);

    // A left click while dragging cancels the drag; the right button too.
    EXPECT_TRUE(stretch->onLButtonDown(0, GPoint(), &view));
    EXPECT_TRUE(stretch->onLButtonDown(0, GPoint(), &view));
    EXPECT_FALSE(stretch->isDragging());
    EXPECT_TRUE(stretch->onLButtonDown(0, GPoint(), &view));
    stretch->onRButtonDown(0, GPoint(), &view);
    EXPECT_FALSE(stretch->isDragging());

    // Alt, or Shift with Ctrl, is not for dragging.
    const struct
    {
        std::vector<int> keys;
        bool reserved;
    } cases[] = {{{}, true},
                 {{VK_SHIFT}, true},
                 {{VK_CONTROL}, true},
                 {{VK_MENU}, false},
                 {{VK_SHIFT, VK_CONTROL}, false}};
    scenetest::GivenKeys given;
    ASSERT_TRUE(given.ready());
    for (const auto& c : cases)
    {
        for (int key : c.keys)
            MrvInjectKey(key, TRUE);
        given.take(int(c.keys.size()));
        EXPECT_EQ(stretch->isReservedKeys(), c.reserved) << c.keys.size();
        EXPECT_EQ(stretch->onLButtonDown(0, GPoint(), &view), c.reserved) << c.keys.size();
        stretch->onLButtonUp(0, GPoint(), &view);
        for (int key : c.keys)
            MrvInjectKey(key, FALSE);
        given.take(int(c.keys.size()));
    }

    // Rendered, preview or locked view ports take no events.
    view.set_renderer_type(RendererType::OpenGL);
    EXPECT_FALSE(stretch->preTranslateEvent(&view));
    struct Preview : WorldViewPort
    {
        bool isPreviewWVP() override { return true; }
    } preview;
    preview.set_renderer_type(RendererType::Wireframe);
    EXPECT_FALSE(stretch->preTranslateEvent(&preview));
    view.set_renderer_type(RendererType::Wireframe);
    view.lock_viewport(true);
    EXPECT_FALSE(stretch->preTranslateEvent(&view));
    EXPECT_FALSE(stretch->preTranslateEvent(nullptr));
}

TEST_F(SceneContexts, ViewPortEventsReachOnlyACurrentDraggingContextThatAcceptsThem)
{
    auto* stretch = context<StretchContext>();
    WorldViewPort first, second;
    first.set_renderer_type(RendererType::Wireframe);
    second.set_renderer_type(RendererType::Wireframe);
    // The selection context is no dragging context.
    EXPECT_EQ(manager.onMouseWheel(0, 120, GPoint(), &first), 0);

    manager.activate_context(stretch, false);
    EXPECT_EQ(manager.onMouseWheel(0, 120, GPoint(), &first), 1);
    manager.onLButtonDown(0, GPoint(2, 2), &first);
    EXPECT_TRUE(stretch->isDragging());
    // A move elsewhere is a step, and the context keeps its view port.
    manager.onMouseMove(0, GPoint(4, 6), &second);
    EXPECT_EQ(stretch->steps, 1);
    EXPECT_EQ(stretch->get_viewport(), &first);

    // Locked view ports and running renderings drop the events.
    second.lock_viewport(true);
    manager.onMouseMove(0, GPoint(5, 5), &second);
    manager.onLButtonUp(0, GPoint(5, 5), &second);
    EXPECT_TRUE(stretch->isDragging());
    ViewPortSettings::SequentialRendering(true);
    manager.onLButtonUp(0, GPoint(5, 5), &first);
    EXPECT_TRUE(stretch->isDragging());
    ViewPortSettings::SequentialRendering(false);
    manager.onLButtonUp(0, GPoint(5, 5), &first);
    EXPECT_FALSE(stretch->isDragging());
    EXPECT_EQ(stretch->steps, 1);
}

TEST_F(SceneContexts, ARefusedClickGoesToABackgroundContextThatReturnsAfterItsDrag)
{
    auto* selection = context<SelectionContext>();
    auto* pan = context<ClickBackgroundContext>();
    bool listed = false;
    for (long i = 0; i < manager.background_count(); ++i)
        listed |= manager.background_at(i) == pan;
    EXPECT_TRUE(listed);
    ClickBackgroundContext::active = true;
    struct Off
    {
        ~Off() { ClickBackgroundContext::active = false; }
    } off;
    WorldViewPort view;
    view.set_renderer_type(RendererType::Wireframe);

    // Taken by nobody: nothing changes and the mode is off again.
    pan->refuse = true;
    manager.onLButtonDown(0, GPoint(1, 1), &view);
    EXPECT_EQ(pan->askedInBackground, std::vector<bool>{true});
    EXPECT_FALSE(pan->isBackgroundMode());
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    // Alt held as the click was given: the drag is refused, so the click
    // is not taken either.
    pan->refuse = false;
    {
        scenetest::GivenKeys keys;
        ASSERT_TRUE(keys.ready());
        keys.give({VK_MENU}, true);
        keys.take(1);
        manager.onLButtonDown(0, GPoint(1, 1), &view);
        keys.give({VK_MENU}, false);
        keys.take(1);
    }
    EXPECT_FALSE(pan->isBackgroundMode());
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);

    // Taken: the background context is current until its drag ends.
    manager.onLButtonDown(0, GPoint(2, 3), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), pan);
    EXPECT_TRUE(pan->isBackgroundMode());
    EXPECT_TRUE(pan->isDragging());
    EXPECT_EQ(pan->getStartPoint(), GPoint(2, 3));
    manager.onMouseMove(0, GPoint(5, 5), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), pan);
    manager.onLButtonUp(0, GPoint(5, 5), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    EXPECT_FALSE(pan->isBackgroundMode());

    // A cancelled background drag returns too; one started as the current
    // context does not.
    manager.onLButtonDown(0, GPoint(2, 3), &view);
    ASSERT_EQ(ContextManager::GetCurrentContext(), pan);
    manager.onRButtonDown(0, GPoint(2, 3), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    manager.activate_context(pan, false);
    manager.onLButtonDown(0, GPoint(2, 3), &view);
    EXPECT_FALSE(pan->isBackgroundMode());
    manager.onLButtonUp(0, GPoint(2, 3), &view);
    EXPECT_EQ(ContextManager::GetCurrentContext(), pan);
}

TEST_F(SceneContexts, TheCursorIsTheContextsOrTheArrowWhereNoEventReachesIt)
{
    const auto arrow = CursorPicture(GCursor("IDC_GCARROW"));
    const HCURSOR hand = StretchContext::HandCursor();
    ASSERT_GT(arrow.size(), 4u);
    ASSERT_NE(arrow, CursorPicture(hand));
    auto* stretch = context<StretchContext>();
    WorldViewPort view;
    view.set_renderer_type(RendererType::Wireframe);

    // The selection context is no dragging context.
    ::SetCursor(hand);
    EXPECT_EQ(manager.onSetCursor(GPoint(3, 3), &view), 0);
    EXPECT_EQ(CursorPicture(::GetCursor()), arrow);

    manager.activate_context(stretch, false);
    EXPECT_EQ(manager.onSetCursor(GPoint(3, 3), &view), 1);
    EXPECT_EQ(::GetCursor(), hand);

    const struct
    {
        RendererType rendererType;
        bool locked;
        bool rendering;
    } refused[] = {{RendererType::OpenGL, false, false},
                   {RendererType::Wireframe, true, false},
                   {RendererType::Wireframe, false, true}};
    for (const auto& c : refused)
    {
        view.set_renderer_type(c.rendererType);
        view.lock_viewport(c.locked);
        ViewPortSettings::SequentialRendering(c.rendering);
        ::SetCursor(hand);
        EXPECT_EQ(manager.onSetCursor(GPoint(3, 3), &view), 0) << int(c.rendererType);
        EXPECT_EQ(CursorPicture(::GetCursor()), arrow) << int(c.rendererType);
        ViewPortSettings::SequentialRendering(false);
    }
}

TEST_F(SceneContexts, CommandsReachTheCurrentContextsMessageMap)
{
    auto* stretch = context<StretchContext>();
    WorldViewPort view;
    view.set_renderer_type(RendererType::Wireframe);
    EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, nullptr, &view), 0);

    manager.activate_context(stretch, false);
    EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, nullptr, &view), 1);
    EXPECT_EQ(stretch->evens, 1);
    EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN + 1, CN_COMMAND, nullptr, nullptr, &view), 0);
    // The handler is reported, not called, when asked for it.
    AFX_CMDHANDLERINFO info{};
    EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, &info, &view), 1);
    EXPECT_EQ(info.pTarget, static_cast<CCmdTarget*>(stretch));
    EXPECT_EQ(stretch->evens, 1);

    for (int steps : {0, 1})
    {
        stretch->steps = steps;
        ContextRecordingCmdUI ui;
        ui.m_nID = ID_STRETCH_EVEN;
        EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN, CN_UPDATE_COMMAND_UI, &ui, nullptr, &view), 1);
        EXPECT_EQ(ui.enabled, steps == 0);
    }

    // The view port's own routing offers its commands to the context first.
    ASSERT_EQ(ContextManager::Get(), &manager);
    EXPECT_TRUE(view.OnCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(stretch->evens, 2);

    // A locked view port's commands do not reach the context.
    view.lock_viewport(true);
    EXPECT_EQ(manager.onCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, nullptr, &view), 0);
    EXPECT_FALSE(view.OnCmdMsg(ID_STRETCH_EVEN, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(stretch->evens, 2);
}

TEST_F(SceneContexts, ADraggingContextDrawsInTheGivenViewPortAndKeepsItsOwn)
{
    auto* stretch = context<StretchContext>();
    PlainRenderer renderer;
    WorldViewPort own, other;
    // The selection context draws nothing.
    manager.do_draw(renderer, RendererType::Wireframe, &other);
    EXPECT_EQ(stretch->drawnIn, nullptr);
    manager.activate_context(stretch, false);
    stretch->set_viewport(&own);
    manager.do_draw(renderer, RendererType::OpenGL, &other);
    EXPECT_EQ(stretch->drawnIn, &other);
    EXPECT_EQ(stretch->drawnType, RendererType::OpenGL);
    EXPECT_EQ(stretch->get_viewport(), &own);
}

TEST_F(SceneContexts, TheSelectorGivesTheManagersFolders)
{
    manager.setStylePath("/styles/dark");
    manager.setUIPath("/ui");
    EXPECT_STREQ(ObjectSelector::Get()->getStylePath().c_str(), "/styles/dark");
    EXPECT_STREQ(ObjectSelector::Get()->getUIPath().c_str(), "/ui");
}

TEST_F(SceneContexts, ADraggingContextForgetsADestroyedViewPort)
{
    auto* stretch = context<StretchContext>();
    {
        WorldViewPort view;
        stretch->onLButtonDblClk(0, GPoint(), &view);
        EXPECT_EQ(stretch->get_viewport(), &view);
    }
    EXPECT_EQ(stretch->get_viewport(), nullptr);
}

TEST_F(SceneContexts, AShortcutActivatesItsContextAndOtherKeysAreLeft)
{
    ShortcutManager::Get()->RestoreDefaults();
    auto* selection = context<SelectionContext>();
    EXPECT_FALSE(manager.processShortcut(VK_F5));
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
    EXPECT_TRUE(manager.processShortcut(VK_F6));
    EXPECT_EQ(ContextManager::GetCurrentContext(), context<MoveContext>());
    // Ctrl held with the key: another combination, no action.
    manager.activate_context(selection, false);
    scenetest::GivenKeys keys;
    ASSERT_TRUE(keys.ready());
    keys.give({VK_CONTROL}, true);
    keys.take(1);
    EXPECT_FALSE(manager.processShortcut(VK_F6));
    keys.give({VK_CONTROL}, false);
    keys.take(1);
    EXPECT_EQ(ContextManager::GetCurrentContext(), selection);
}

// The modifiers are those of the message being handled: keys let go after
// it, their releases still waiting, still count as held; once taken they
// do not.
TEST(ContextModifiers, AsTheMessageBeingHandledWasGiven)
{
    scenetest::GivenKeys keys;
    ASSERT_TRUE(keys.ready());
    keys.give({VK_CONTROL, VK_SHIFT}, true);
    keys.take(2);
    keys.give({VK_CONTROL, VK_SHIFT}, false);
    EXPECT_TRUE(AbstractContext::isCtrl());
    EXPECT_TRUE(AbstractContext::isShift());
    EXPECT_FALSE(AbstractContext::isAlt());
    keys.take(2);
    EXPECT_FALSE(AbstractContext::isCtrl());
    EXPECT_FALSE(AbstractContext::isShift());
}

TEST_F(SceneContexts, DropsGoToTheContextOfTheDraggedClass)
{
    auto* drops = context<ThingDropContext>();
    ASSERT_NE(drops, nullptr);
    SpecialThing special;
    GObject plain;
    EXPECT_EQ(ContextManager::SelectAbstractDragDropContextFor(&SpecialThing::gMetaClass_),
              &ThingDropContext::gMetaClass_);
    EXPECT_EQ(ContextManager::GetAbstractDragDropContextFor(&special), drops);
    EXPECT_EQ(ContextManager::GetAbstractDragDropContextFor(static_cast<GObject*>(nullptr)),
              nullptr);
    EXPECT_EQ(manager.onDragOver(nullptr, 0, GPoint(1, 2), &special), 7);
    EXPECT_EQ(manager.onDrop(nullptr, 0, GPoint(1, 2), &special), 0);
    EXPECT_EQ(drops->dropped, &special);
    // Without a context for the class: no drop effect, and the drop is
    // reported as done.
    EXPECT_EQ(manager.onDragOver(nullptr, 0, GPoint(), &plain), 0);
    EXPECT_EQ(manager.onDrop(nullptr, 0, GPoint(), &plain), 1);
}

TEST(SceneDropRules, TheFirstMatchingRowDecidesAndTheNearestRowGivesTheDistance)
{
    const AcceptDropTable rows[] = {{&DroppedThing::gMetaClass_, 0},
                                    {&SpecialThing::gMetaClass_, 2},
                                    {&SelectionContext::gMetaClass_, 1},
                                    {nullptr, 0}};
    AcceptDropMeta rules(&ZoomContext::gMetaClass_, rows);
    EXPECT_EQ(AcceptDropMeta::Find(&ZoomContext::gMetaClass_), &rules);
    const struct
    {
        const GMetaClass* dropped;
        bool extended;
        int accept;
        unsigned distance;
    } cases[] = {
        {&DroppedThing::gMetaClass_, false, 1, 0},
        {&SpecialThing::gMetaClass_, false, 1, 0xFFFFFFFFu},
        {&MoveContext::gMetaClass_, false, 2, 0xFFFFFFFFu},
        {&MoveContext::gMetaClass_, true, 1, 1},
        {&GObject::gMetaClass_, false, 2, 0xFFFFFFFFu},
        {nullptr, false, 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(int(rules.can_accept(c.dropped, c.extended)), c.accept)
            << (c.dropped ? c.dropped->getName() : "null") << c.extended;
        EXPECT_EQ(rules.distance_to(c.dropped, c.extended), c.distance)
            << (c.dropped ? c.dropped->getName() : "null") << c.extended;
    }
    AcceptDropMeta none(&MoveContext::gMetaClass_, nullptr);
    EXPECT_EQ(int(none.can_accept(&DroppedThing::gMetaClass_, false)), 2);
}
