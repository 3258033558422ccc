// The landscape painter's mouse tools: contexts of the action framework
// that, while current, take the mouse of the painter's draw area. The
// painter's context manager keeps the painter's actions (found among the
// scene's) and the current context, and hands it the draw area's events.
// A tool that changes a layer keeps a snapshot command from the press and
// runs it at the release, so that each drag is one undo step.
//
// The mouse tools are actions of the scene's context manager (`AbstractPainterContext`:
// `SelectionPainterContext`, `MovePainterContext`, `ZoomPainterContext`, `BrushPainterContext`,
// `PickColorPainterContext`, `CreateProfilePainterContext`). `PainterContextManager` is a plain
// object, not a second `ActionManager` (whose constructor would take over `ActionManager::Get`): it
// keeps weak references to the scene's painter actions, the current context, and hands it the draw
// area's mouse; the painter routes action ids 2024 to 4072 to it. A press that changes a layer
// makes a pending `BaseGreyscaleModifyCommand`, run at the release, so a drag is one undo step; a
// resize drag resamples from that snapshot at every move. With "Apply In Realtime" a stroke
// re-applies the layer once per idle pass and once at the release. The pressured brush size is at
// least 1, and the zoom stops at a canvas of 8 pixels.
#pragma once

#include "app/commands/ActionFrame.h"
#include "app/module/Forward.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "platform/mfc/afxgeometry.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <array>
#include <memory>
#include <vector>

class CCmdUI;
class CDC;
class GCursor;

class AbstractPainterContext : public AbstractAction, public GIdler
{
public:
    AbstractPainterContext();
    AbstractPainterContext(const AbstractPainterContext& other);
    AbstractPainterContext& operator=(const AbstractPainterContext& other);
    ~AbstractPainterContext() override;

    /// Becomes the painter's current context; true.
    bool activate() override;
    bool isEnable() override { return true; }
    /// This is the current context.
    bool getCheck() override;

    virtual void onMouseMove(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onLButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onLButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onRButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onRButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onMButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual void onMButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    virtual BOOL onMouseWheel(UINT flags, short delta, CPoint point, DrawAreaInfo* info);
    virtual BOOL onSetCursor(CPoint point, DrawAreaInfo* info);
    virtual void onDraw(CDC* dc);
    virtual void onDraw(CDC* dc, DrawAreaInfo* info);
    virtual bool start_dragging(CPoint point);
    /// Runs the pending command, if any; true.
    virtual bool stop_dragging(CPoint point);
    virtual bool during_dragging(CPoint point);
    virtual bool isIdleProceeding() { return false; }
    /// While idle proceeding: every repeat-speed calls, the drag step again.
    void idle() override;
    /// What the context sets up when it becomes current.
    virtual void onActivate() {}

    bool isDragging() const { return m_dragging; }
    int getRepeatSpeed() const { return m_repeatSpeed; }
    void setRepeatSpeed(int speed) { m_repeatSpeed = speed; }
    int getMode() const { return m_mode; }

    G_DECLARE_META()

protected:
    void setDragging(bool on);
    /// A pending snapshot of the layer, run at the release.
    void initCommand(LandscapePictureProfileNew* layer);
    /// With apply in real time: the terrain's views redraw, the draw area
    /// repaints at once.
    void invlidateSceneViews();
    /// Window pixel to canvas cell with the last view.
    CPoint toCanvas(CPoint point) const;
    void invalidateArea() const;
    void setCursor(const GCursor& cursor) const;
    void buttonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    void buttonUp(UINT flags, CPoint point, DrawAreaInfo* info);

    CPoint m_last{0, 0};
    bool m_dragging = false;
    DrawAreaInfo* m_info = nullptr;
    std::unique_ptr<BaseGreyscaleModifyCommand> m_pending;
    UINT m_flags = 0;
    int m_repeatSpeed = 1000;
    int m_idleCount = 0;
    int m_mode = 0;
};

/// Selects the layer under the pointer, moves it and resizes it by eight
/// handles.
class SelectionPainterContext : public AbstractPainterContext
{
public:
    /// Modes 0 to 7 are the handles, 8 inside the current layer, 9 over
    /// another layer, 10 nowhere to act.
    enum Mode
    {
        OverLayer = 8,
        OverOtherLayer = 9,
        Nowhere = 10,
    };
    void onActivate() override { m_mode = Nowhere; }
    BOOL onSetCursor(CPoint point, DrawAreaInfo* info) override;
    void onDraw(CDC* dc) override;
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    /// The eight handles of a layer's rectangle on screen.
    void calculateManipRects(const CRect& screen);
    APP_ACTION_FRAME_WITH_HELP()

private:
    void hover(CPoint point);
    std::array<RECT, 8> m_handles{};
};

/// Pans the canvas.
class MovePainterContext : public AbstractPainterContext
{
public:
    BOOL onSetCursor(CPoint point, DrawAreaInfo* info) override;
    bool start_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override { return false; }
    bool during_dragging(CPoint point) override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Zooms the canvas by a vertical drag, down to 8 pixels a side.
class ZoomPainterContext : public AbstractPainterContext
{
public:
    static constexpr int kMinCanvasSide = 8;
    BOOL onSetCursor(CPoint point, DrawAreaInfo* info) override;
    bool start_dragging(CPoint) override { return false; }
    bool stop_dragging(CPoint) override { return false; }
    bool during_dragging(CPoint point) override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Paints the current layer with the brush; the left and right buttons
/// take the painter's two brush actions, the wheel turns the stamp.
class BrushPainterContext : public AbstractPainterContext
{
public:
    /// The turn of the stamp per unit of wheel delta.
    static constexpr double kWheelTurn = 0.0002;
    BrushPainterContext();
    void onActivate() override;
    BOOL onSetCursor(CPoint point, DrawAreaInfo* info) override;
    BOOL onMouseWheel(UINT flags, short delta, CPoint point, DrawAreaInfo* info) override;
    void onDraw(CDC* dc) override;
    bool start_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    /// With apply in real time, the layer changed by the moves since the
    /// last idle pass is applied once.
    void idle() override;
    /// How often the layer was applied to the terrain during strokes.
    long getReapplyCount() const { return m_reapplies; }
    APP_ACTION_FRAME_WITH_HELP()

private:
    void reapplyLayer();
    GreyscaleMap m_coverage;
    int32_t m_savedSize = 10;
    float m_savedColor = 0;
    bool m_reapplyPending = false;
    long m_reapplies = 0;
};

/// Takes the brush colour from the total height under the pointer.
class PickColorPainterContext : public AbstractPainterContext
{
public:
    void onActivate() override { m_mode = 0; }
    bool start_dragging(CPoint point) override;
    bool stop_dragging(CPoint) override { return false; }
    bool during_dragging(CPoint point) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    bool pick(CPoint point);
};

/// Drags a rectangle of the canvas into a new layer.
class CreateProfilePainterContext : public AbstractPainterContext
{
public:
    void onActivate() override { m_mode = 1; }
    void onDraw(CDC* dc) override;
    bool start_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    /// The rectangle from the start to the last point, clipped to the
    /// canvas on screen.
    CRect creationRect() const;
    CPoint m_start{0, 0};
};

/// The painter's actions and its current context.
class PainterContextManager
{
public:
    static PainterContextManager* Get();
    static AbstractPainterContext* GetCurrentContext();

    /// Both collect the painter's actions.
    void Init();
    void Reset();
    /// The scene's actions that are painter contexts, painter commands or
    /// painter choosers, in the scene's order.
    void collect_contexts();
    /// The collected actions that still live.
    std::vector<AbstractAction*> getActions() const;
    void activate_context(const char* name);
    void activate_context(AbstractPainterContext* context);
    /// Runs the painter's action of the command id.
    void ProcessCommand(unsigned id);
    void UpdateCommand(CCmdUI* ui);

    void onMouseMove(UINT flags, CPoint point, DrawAreaInfo* info);
    void onLButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    void onLButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    void onRButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    void onRButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    void onMButtonDown(UINT flags, CPoint point, DrawAreaInfo* info);
    void onMButtonUp(UINT flags, CPoint point, DrawAreaInfo* info);
    BOOL onMouseWheel(UINT flags, short delta, CPoint point, DrawAreaInfo* info);
    BOOL onSetCursor(CPoint point, DrawAreaInfo* info);
    void onDraw(CDC* dc, DrawAreaInfo* info);

private:
    AbstractAction* actionFor(unsigned id) const;
    std::vector<TGPointer<AbstractAction>> m_actions;
};
